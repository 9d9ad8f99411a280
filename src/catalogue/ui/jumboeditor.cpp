/*
 * Edits one bundle: a head with group and name above a grid of item lines held in JumboLineModel,
 * loaded and stored through JumboStore. showJumbo puts a record on screen with m_filling raised,
 * so the model and field signals it sets off do not mark the window modified; contentChanged marks
 * it otherwise. m_state records whether the screen holds an untouched new bundle, a loaded one or
 * a just-saved one, and newRecord and deleteRecord consult it. The grid's event filter adds line
 * navigation: Down and Enter open new lines, Right and Tab wait for an item, Ctrl+Delete removes a
 * line, and Ctrl+Q closes without storing.
 */
#include "catalogue/ui/jumboeditor.h"
#include "data/datamodule.h"
#include "data/listreports.h"
#include "catalogue/jumbolinemodel.h"
#include "catalogue/searches.h"
#include "catalogue/ui/jumbogriddelegate.h"
#include "catalogue/ui/jumbogroupeditor.h"
#include "common/asktosave.h"
#include "common/colours.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "common/searchdefinitions.h"
#include "widgets/fieldlimits.h"
#include "widgets/simplesearch.h"
#include "widgets/sounds.h"
#include "widgets/windowutils.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmo {

TfrmJumbos::TfrmJumbos(TdmAllData &data, QWidget *parent)
    : EditorWindow(parent), m_data(data), m_store(data), m_lines(new JumboLineModel(data, this))
{
    setObjectName(QStringLiteral("frmJumbos"));
    setWindowTitle(QStringLiteral("Jumbos"));
    applyStandardSize(this);
    // Users without write rights on JUMBOS only read; applyReadOnly applies this once the widgets
    // exist.
    m_readOnly = !run().rightsOf(QStringLiteral("JUMBOS")).canWrite();

    // The "Alles löschen" button is created but stays disabled and hidden.
    QToolButton *deleteAll = addToolButton(QStringLiteral("tbtnDeleteAll"), QStringLiteral("Alles löschen"), QIcon());
    deleteAll->setEnabled(false);
    if (auto *toolBar = qobject_cast<QToolBar *>(deleteAll->parentWidget()))  // a toolbar widget hides by its action
        for (QAction *action : toolBar->actions())
            if (toolBar->widgetForAction(action) == deleteAll)
                action->setVisible(false);
    QToolButton *workSheet = addToolButton(QStringLiteral("tbtnLaufzettel"), QStringLiteral("Laufzettel"),
                                             QIcon::fromTheme(QStringLiteral("x-office-document"),
                                                              style()->standardIcon(QStyle::SP_FileDialogInfoView)));
    // The work sheet prints only a stored bundle: pending changes are saved first, a refused save
    // stops it, and a bundle that still has no positive number gets a note instead.
    connect(workSheet, &QToolButton::clicked, this, [this] {
        playSound(Sound::Click);
        if (!saveBeforePrinting())
            return;
        if (m_nr > 0)
            m_data.services().printList(listkind::LaufzettelJumbo, ListArguments{.number = m_nr});
        else
            showInformation(QStringLiteral("Bitte speichern Sie den Jumbo zuerst."));
    });

    // The setUp helpers cast parent->layout() to QVBoxLayout and append to it, so the layout is
    // created first, and their call order (head, line buttons, grid) is the order on screen.
    auto *content = new QWidget;
    new QVBoxLayout(content);
    setUpHead(content);
    setUpLineButtons(content);
    setUpGrid(content);
    setContent(content);

    // The model colours private lines with the colour read as a number from the run settings.
    m_lines->setPrivateColour(colourFromWindows(run().readNumber(QStringLiteral("AARKPrivatColor"))));
    // Every change to the lines (edits, inserts, removals, moves) and every typed name or chosen
    // group goes to contentChanged, which ignores it while filling or read-only.
    connect(m_lines, &QAbstractItemModel::dataChanged, this, &TfrmJumbos::contentChanged);
    connect(m_lines, &QAbstractItemModel::rowsInserted, this, &TfrmJumbos::contentChanged);
    connect(m_lines, &QAbstractItemModel::rowsRemoved, this, &TfrmJumbos::contentChanged);
    connect(m_lines, &QAbstractItemModel::rowsMoved, this, &TfrmJumbos::contentChanged);
    // After an item is entered on a line, the cursor jumps to that line's "Menge" cell.
    connect(m_lines, &JumboLineModel::itemEntered, this,
            [this](int row) { m_grid->setCurrentIndex(m_lines->index(row, JumboLineModel::ColMenge)); });
    connect(m_name, &QLineEdit::textEdited, this, &TfrmJumbos::contentChanged);
    connect(m_group, &QComboBox::activated, this, &TfrmJumbos::contentChanged);

    // Groups are loaded before startNewJumbo, so selectGroup has a list to search; applyReadOnly
    // runs after all widgets exist.
    reloadGroups();
    applyReadOnly();
    startNewJumbo();
}

void TfrmJumbos::setUpHead(QWidget *parent)
{
    auto *box = new QGroupBox(QStringLiteral("Kopfdaten"), parent);
    box->setObjectName(QStringLiteral("gbKopfdaten"));
    m_group = new QComboBox(box);
    m_group->setObjectName(QStringLiteral("JumboGrp"));
    m_group->setMinimumWidth(250);
    m_groupButton = new QToolButton(box);
    m_groupButton->setObjectName(QStringLiteral("btnJumboGruppen"));
    m_groupButton->setText(QStringLiteral("…"));
    m_groupButton->setToolTip(QStringLiteral("Jumbogruppen"));
    m_name = new QLineEdit(box);
    m_name->setObjectName(QStringLiteral("JumboBezeichnung"));
    // The name field is limited to the length of JUMBO.BEZEICHNUNG.
    limitToColumn(m_name, m_data, {QStringLiteral("JUMBO"), QStringLiteral("BEZEICHNUNG")});
    auto *groupRow = new QHBoxLayout;
    groupRow->addWidget(m_group);
    groupRow->addWidget(m_groupButton);
    groupRow->addStretch();
    auto *form = new QFormLayout(box);
    form->addRow(QStringLiteral("Gruppe:"), groupRow);
    form->addRow(QStringLiteral("Bezeichnung:"), m_name);
    qobject_cast<QVBoxLayout *>(parent->layout())->addWidget(box);

    connect(m_groupButton, &QToolButton::clicked, this, [this] {
        playSound(Sound::Click);
        // The group editor can change the groups, so the list is reread after it closes;
        // reloadGroups keeps the selected group when it still exists.
        openJumboGroups(this, m_data);
        reloadGroups();
    });
}

void TfrmJumbos::setUpLineButtons(QWidget *parent)
{
    auto *row = new QHBoxLayout;
    // Each line button is described by object name, caption and action and built in one loop; all
    // of them land in m_lineButtons, which applyReadOnly disables.
    const struct {
        const char *name;
        const char *caption;
        std::function<void()> action;
    } buttons[] = {
        {"btnUp", "Nach oben verschieben", [this] { moveCurrentLine(-1); }},
        {"btnDown", "Nach unten verschieben", [this] { moveCurrentLine(+1); }},
        {"btnDelPos", "Einzelne Posistion löschen", [this] { m_lines->removeLine(currentLine()); }},
        {"btnDelAllPos", "Alle Positionen löschen", [this] { m_lines->removeAllLines(); }},
    };
    for (const auto &b : buttons) {
        auto *button = new QPushButton(QString::fromUtf8(b.caption), parent);
        button->setObjectName(QLatin1String(b.name));
        // With autoDefault off, none of these buttons becomes the dialog's default, so Enter in
        // the grid or the fields does not press them.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, b.action);
        row->addWidget(button);
        m_lineButtons.append(button);
    }
    row->addStretch();
    qobject_cast<QVBoxLayout *>(parent->layout())->addLayout(row);
}

void TfrmJumbos::setUpGrid(QWidget *parent)
{
    m_grid = new QTableView(parent);
    m_grid->setObjectName(QStringLiteral("gridPos"));
    m_grid->setModel(m_lines);
    // The delegate gets searchItem as its way to pick an item for a row, and the database's column
    // lengths for its editors.
    m_grid->setItemDelegate(new JumboGridDelegate([this](int row) { searchItem(row); }, ColumnLengths::of(m_data), m_grid));
    m_grid->verticalHeader()->hide();
    m_grid->setColumnWidth(JumboLineModel::ColPos, 40);
    m_grid->setColumnWidth(JumboLineModel::ColNr, 80);
    m_grid->setColumnWidth(JumboLineModel::ColBezeichnung, 420);
    m_grid->setColumnWidth(JumboLineModel::ColMenge, 80);
    for (int column = JumboLineModel::ColBebSatzNr; column < JumboLineModel::ColumnCount; ++column)
        m_grid->setColumnHidden(column, true);  // the line's keys and flags: the private colour shows them
    m_grid->horizontalHeader()->setSectionResizeMode(JumboLineModel::ColBezeichnung, QHeaderView::Stretch);
    // AnyKeyPressed lets typing start editing a cell at once.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    // The filter lets eventFilter see the grid's keys before the view does.
    m_grid->installEventFilter(this);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this, &TfrmJumbos::currentLineChanged);
    qobject_cast<QVBoxLayout *>(parent->layout())->addWidget(m_grid, 1);
}

void TfrmJumbos::applyReadOnly()
{
    // Only ever switches to read-only: the commands and fields are disabled, the model refuses
    // changes, and the grid edits nothing and selects whole rows.
    if (!m_readOnly)
        return;
    for (Command c : {New, Save, Delete})
        setCommandEnabled(c, false);
    m_name->setEnabled(false);
    m_group->setEnabled(false);
    m_groupButton->setEnabled(false);
    for (QPushButton *b : m_lineButtons)
        b->setEnabled(false);
    m_lines->setReadOnly(true);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
}

void TfrmJumbos::reloadGroups()
{
    // Remembers the selected group by its number rather than its index, so it survives the
    // rebuild; a group no longer in the list leaves nothing selected.
    const QVariant selected = m_group->currentData();
    // m_filling is raised for the rebuild and then restored, not cleared, since a caller may
    // already be filling.
    const bool filling = std::exchange(m_filling, true);
    m_group->clear();
    for (const JumboGroup &g : m_store.groups())
        m_group->addItem(g.bezeichnung, g.nr);
    m_group->setCurrentIndex(selected.isValid() ? m_group->findData(selected) : -1);
    m_filling = filling;
}

void TfrmJumbos::startNewJumbo()
{
    // An empty record on screen counts as a new bundle; focus then goes to the name.
    JumboRecord empty;
    showJumbo(empty);
    m_state = State::New;
    m_name->setFocus();
}

void TfrmJumbos::showJumbo(const JumboRecord &jumbo)
{
    // m_filling covers every step that changes fields or lines, so none of them marks the window;
    // setModified(false) then clears the flag explicitly.
    m_filling = true;
    m_nr = jumbo.nr;
    m_name->setText(jumbo.bezeichnung);
    selectGroup(jumbo.grpNr);
    m_lines->setLines(jumbo.lines);
    // The cursor starts on the first line's item-number column.
    m_grid->setCurrentIndex(m_lines->index(0, JumboLineModel::ColNr));
    m_filling = false;
    setModified(false);
}

JumboRecord TfrmJumbos::onScreen() const
{
    JumboRecord jumbo;
    jumbo.nr = m_nr;
    // The name is trimmed; the group is set only when one is selected, otherwise grpNr keeps
    // JumboRecord's default.
    jumbo.bezeichnung = m_name->text().trimmed();
    if (m_group->currentIndex() >= 0)
        jumbo.grpNr = m_group->currentData().toInt();
    jumbo.lines = m_lines->lines();
    return jumbo;
}

void TfrmJumbos::selectGroup(std::optional<int> grpNr)
{
    // No group, or a number missing from the list, leaves the combo empty, since findData then
    // gives -1.
    m_group->setCurrentIndex(grpNr ? m_group->findData(*grpNr) : -1);
}

void TfrmJumbos::loadJumbo(int nr)
{
    const std::optional<JumboRecord> jumbo = m_store.load(nr);
    // A number the store cannot find changes nothing on screen.
    if (!jumbo)
        return;
    showJumbo(*jumbo);
    m_state = State::Loaded;
}

void TfrmJumbos::newRecord()
{
    if (isModified()) {
        // Only the question: "Nein" and "Abbrechen" leave the bundle on screen with its changes.
        if (askToSave(true) == CloseDecision::SaveAndClose)
            runCommand(Save);
        return;
    }
    if (m_state == State::New)
        return;  // already an untouched new bundle
    startNewJumbo();
}

void TfrmJumbos::openRecord()
{
    // Pending changes are settled first, and a cancelled question stops the search; only a
    // confirmed choice (modal result 1) with a positive number is loaded.
    if (!askToSavePendingChanges())
        return;
    const SearchResult chosen = ShowSimpleSearch(this, m_data, searchdefs::bundles());
    if (chosen.modalResult == 1 && chosen.value > 0)
        loadJumbo(int(chosen.value));
}

bool TfrmJumbos::saveRecord()
{
    JumboRecord jumbo = onScreen();
    // A non-empty refusal text stops the save before anything is stored.
    const QString refused = JumboStore::refusal(jumbo);
    if (!refused.isEmpty()) {
        showInformation(refused);
        return false;
    }
    // A bundle the database refuses goes through the update-error window; Cancel keeps it on screen.
    if (!storeOrAskOnUpdateError(jumbo.nr < 0 ? TUpdateKind::ukInsert : TUpdateKind::ukModify,
                                 [&] { m_store.save(jumbo); }))
        return false;
    // Shows the record again as save left it, which sets m_nr from it and clears the modified
    // flag.
    showJumbo(jumbo);
    m_state = State::Saved;
    return true;
}

void TfrmJumbos::afterSave()
{
    // With the run switch CloseOnSave on, the window closes as accepted.
    if (run().readSwitch(QStringLiteral("CloseOnSave")))
        accept();
}

void TfrmJumbos::deleteRecord()
{
    // A new bundle has nothing stored and is simply discarded; a stored one is removed by its
    // number through the update-error window first.
    if (m_state != State::New && !storeOrAskOnUpdateError(TUpdateKind::ukDelete, [this] { m_store.remove(m_nr); }))
        return;  // Cancel: the bundle stays on screen
    setModified(false);
    startNewJumbo();
}

int TfrmJumbos::currentLine() const
{
    // Without a current cell, the first line is taken.
    return m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : 0;
}

void TfrmJumbos::moveCurrentLine(int by)
{
    const int row = currentLine();
    const int column = m_grid->currentIndex().isValid() ? m_grid->currentIndex().column() : JumboLineModel::ColNr;
    m_lines->moveLine(row, by);
    const int target = qBound(0, row + by, m_lines->rowCount() - 1);
    m_grid->setCurrentIndex(m_lines->index(target, column));
}

void TfrmJumbos::searchItem(int row)
{
    const SearchResult chosen = ShowSimpleSearch(this, m_data, searchdefs::catalogueAllGroups());
    // A confirmed choice with a positive number enters that item's record number into the line.
    if (chosen.modalResult == 1 && chosen.value > 0)
        m_lines->enterItemSatzNr(row, int(chosen.value));
}

void TfrmJumbos::deleteGridLine()
{
    // The question is asked only when ConfirmPosDelete is on, and any answer but Yes keeps the
    // line.
    if (run().readSwitch(QStringLiteral("ConfirmPosDelete"))
        && askConfirmation(QStringLiteral("Sind Sie sicher, daß Sie diesen Datensatz löschen wollen?")) != Answer::Yes)
        return;
    m_lines->removeLine(currentLine());
}

void TfrmJumbos::currentLineChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // A line left without an item goes (the only line stays).
    if (m_readOnly || !previous.isValid() || current.row() == previous.row() || m_lines->rowCount() <= 1
        || m_lines->hasItem(previous.row()))
        return;
    const int row = previous.row();
    // Removal is queued so the view finishes its current change before the line it left
    // disappears. When it runs, the line is checked again, since it may have been filled, removed
    // or made current in the meantime.
    QMetaObject::invokeMethod(
        this,
        [this, row] {
            if (row < m_lines->rowCount() && !m_lines->hasItem(row) && currentLine() != row)
                m_lines->removeLine(row);
        },
        Qt::QueuedConnection);
}

void TfrmJumbos::contentChanged()
{
    // A read-only window is never marked modified.
    if (!m_filling && !m_readOnly)
        setModified(true);
}

bool TfrmJumbos::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == this) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only the keypad modifier is ignored, so Ctrl+Shift+Q does not close; this applies to any
        // widget of this window that the filter watches.
        if (key->key() == Qt::Key_Q && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
            // Ctrl+Q closes at once: no question, nothing stored.
            playSound(Sound::Click);
            setModified(false);
            QDialog::reject();
            return true;
        }
    }
    // Grid keys are handled only while editable; everything else passes on to EditorWindow.
    if (watched == m_grid && event->type() == QEvent::KeyPress && !m_readOnly) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QModelIndex current = m_grid->currentIndex();
        const int row = current.isValid() ? current.row() : 0;
        switch (key->key()) {
        case Qt::Key_Down:
            // Down on the last line adds a line only when that line already holds an item;
            // otherwise Down falls through to the view.
            if (row == m_lines->rowCount() - 1 && m_lines->hasItem(row)) {
                m_lines->appendEmptyLine();
                m_grid->setCurrentIndex(m_lines->index(row + 1, JumboLineModel::ColNr));
                return true;
            }
            break;
        case Qt::Key_Right:
        case Qt::Key_Tab:
            if (current.column() == JumboLineModel::ColNr && !m_lines->hasItem(row))
                return true;  // no further while the line has no item
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (current.column() == JumboLineModel::ColMenge) {  // leaving "Menge" goes on to the next line
                // On the last line an empty line is appended first, so row + 1 exists.
                if (row == m_lines->rowCount() - 1)
                    m_lines->appendEmptyLine();
                m_grid->setCurrentIndex(m_lines->index(row + 1, JumboLineModel::ColNr));
                return true;
            }
            break;
        case Qt::Key_Delete:
            // Plain Delete stays with the view; only Ctrl+Delete removes the current line.
            if (key->modifiers() & Qt::ControlModifier) {
                deleteGridLine();
                return true;
            }
            break;
        default:
            break;
        }
    }
    return EditorWindow::eventFilter(watched, event);
}

bool TfrmJumbos::saveBeforePrinting()
{
    // A read-only or unchanged bundle prints as it is; otherwise a refused save stops the
    // printing.
    if (m_readOnly || !isModified())
        return true;
    if (!saveRecord())
        return false;
    setModified(false);
    return true;
}

void TfrmJumbos::printRecord()
{
    // Prints the Jumbos list once any pending changes are stored.
    if (saveBeforePrinting())
        m_data.services().printList(listkind::Jumbos);
}

}
