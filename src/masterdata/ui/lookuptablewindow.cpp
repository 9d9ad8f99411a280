/*
 * Edits one lookup table in a grid. A QTableView shows a LookupTableModel fed by LookupTableStore,
 * with a status label below it. CellDelegate hands each keystroke to the model, and the model's
 * changesChanged signal drives the window's modified flag. Moving to another row goes through
 * currentRowChanged: it stores or drops the row being left, and returns to that row when storing
 * fails. m_moving is set around every row change the window makes itself, so that those changes
 * skip this check. Inserts, changes and deletes all pass through storeOrAskOnUpdateError, which
 * receives the row's edited and stored values.
 */
#include "masterdata/ui/lookuptablewindow.h"
#include "common/runvalues.h"
#include "widgets/sounds.h"
#include "widgets/fieldlimits.h"
#include "widgets/windowutils.h"
#include "masterdata/lookuptablemodel.h"
#include "data/recordvalues.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmo {

namespace {

// Cell editors limited to what the column holds that hand every keystroke to the model at once, so that
// "&Speichern" follows the typing.
class CellDelegate : public QStyledItemDelegate
{
public:
    // The column lengths are read once from the data module and shared by every editor this
    // delegate creates.
    CellDelegate(ColumnLengths lengths, QObject *parent) : QStyledItemDelegate(parent), m_lengths(std::move(lengths)) {}

    // The editor's maximum length comes from the table column bound to the grid column. The model
    // is cast to LookupTableModel because this delegate is only installed on grids of this window.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        auto *editor = new QLineEdit(parent);
        editor->setFrame(false);
        limitToColumn(editor, m_lengths, static_cast<const LookupTableModel *>(index.model())->boundColumn(index.column()));
        // commitData is a signal, and createEditor is const, hence the const_cast. textEdited
        // fires only for user typing, not for setText. Committing on each edit puts the text into
        // the model before the editor closes, so changedRow() and "&Speichern" follow at once.
        connect(editor, &QLineEdit::textEdited, this, [this, editor] {
            emit const_cast<CellDelegate *>(this)->commitData(editor);
        });
        return editor;
    }

private:
    ColumnLengths m_lengths;
};

}

TfrmLookupTable::TfrmLookupTable(TdmAllData &data, const LookupTableDefinition &definition, QWidget *parent)
    : EditorWindow(parent), m_store(data, definition), m_readOnly(!run().rightsOf(QStringLiteral("STAMMDATEN")).canWrite())
{
    setObjectName(definition.windowName);
    setWindowTitle(definition.caption);
    setCaptions();

    m_model = new LookupTableModel(m_store, this);
    // The model is made read-only as well as the grid's edit triggers, so edits that do not come
    // from the grid are also refused.
    m_model->setReadOnly(m_readOnly);
    m_grid = new QTableView(this);
    m_grid->setObjectName(definition.gridName);
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(new CellDelegate(ColumnLengths::of(data), m_grid));
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Writable grids start editing on any key typed into a cell, besides double click and the
    // platform edit key.
    m_grid->setEditTriggers(m_readOnly ? QAbstractItemView::NoEditTriggers
                                       : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                             | QAbstractItemView::AnyKeyPressed);
    // Leaving a row is detected here, not in the model: this is where changed rows are stored.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmLookupTable::currentRowChanged);
    connect(m_model, &LookupTableModel::changesChanged, this, &TfrmLookupTable::followChanges);

    auto *statusBar = new QStatusBar(this);
    statusBar->setObjectName(QStringLiteral("StatusBar1"));
    statusBar->setSizeGripEnabled(false);
    m_status = new QLabel(statusBar);
    m_status->setObjectName(QStringLiteral("pnlStatus"));
    statusBar->addWidget(m_status, 1);

    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_grid, 1);
    layout->addWidget(statusBar);
    setContent(content);

    // The grid always shows the whole table, so "Öffnen" and "Suchen" have nothing to do.
    // "Löschen" needs both a delete rule in the definition and the write right.
    const bool deletes = definition.deleteRule != LookupDeleteRule::None;
    setCommandEnabled(Open, false);
    setCommandEnabled(Find, false);
    setCommandEnabled(Delete, deletes && !m_readOnly);
    if (m_readOnly) {
        setCommandEnabled(New, false);
        setCommandEnabled(Save, false);
    }

    applyStandardSize(this);
    // The first row is selected with m_moving set, so this initial selection is not treated as
    // leaving a row.
    if (m_model->rowCount() > 0) {
        QScopedValueRollback guard(m_moving, true);
        m_grid->setCurrentIndex(m_model->index(0, 0));
    }
    m_grid->setFocus();
}

void TfrmLookupTable::setCaptions()
{
    // The captions hold umlauts and are kept as UTF-8 literals, hence fromUtf8.
    const std::pair<Command, const char *> captions[] = {
        {New, "&Neu"}, {Open, "Ö&ffnen"}, {Save, "&Speichern"}, {Find, "S&uchen"},
        {Print, "&Drucken"}, {Delete, "&Löschen"}, {Help, "Hilfe"}, {Exit, "Schließen"}};
    for (const auto &[command, caption] : captions)
        commandButton(command)->setText(QString::fromUtf8(caption));
}

QString TfrmLookupTable::statusText() const { return m_status->text(); }

void TfrmLookupTable::setStatus(const QString &text) { m_status->setText(text); }

int TfrmLookupTable::currentRow() const
{
    const QModelIndex current = m_grid->currentIndex();
    // Returns -1 when no cell is current, for example on an empty table.
    return current.isValid() ? current.row() : -1;
}

// changedRow() is -1 when no row has unstored edits. Any other value marks the window modified.
void TfrmLookupTable::followChanges() { setModified(m_model->changedRow() >= 0); }

bool TfrmLookupTable::leaveRow(int row)
{
    // A new row with nothing typed into it is discarded rather than stored. This is how a row
    // added by Enter and then left again disappears.
    if (m_model->isNew(row) && !m_model->hasChanges(row)) {
        m_model->discardChanges(row);
        return true;
    }
    // Refusals that storeRow throws are shown here and reported as false, so that the caller keeps
    // the row current.
    try {
        return storeRow(row);
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
        return false;
    }
}

void TfrmLookupTable::currentRowChanged(const QModelIndex &current, const QModelIndex &previous)
{
    Q_UNUSED(current);
    // Only moves the user makes are checked. When the previous row cannot be stored, the selection
    // goes back to it; m_moving keeps that setCurrentIndex from starting this check again.
    if (m_moving || !previous.isValid())
        return;
    QScopedValueRollback guard(m_moving, true);
    if (!leaveRow(previous.row()))
        m_grid->setCurrentIndex(previous);
}

void TfrmLookupTable::startNewRow()
{
    // The current row has to be left successfully first: a row that cannot be stored blocks the
    // new one. With m_moving set, selecting the appended row does not run the leave check a second
    // time.
    QScopedValueRollback guard(m_moving, true);
    const int row = currentRow();
    if (row >= 0 && !leaveRow(row))
        return;
    const int added = m_model->appendRow();
    m_grid->setCurrentIndex(m_model->index(added, 0));
    m_grid->setFocus();
}

void TfrmLookupTable::discardUnsavedChanges()
{
    QScopedValueRollback guard(m_moving, true);
    const int row = m_model->changedRow();
    // Only the row changedRow() reports is reverted. The guard keeps row moves caused by
    // discarding from storing anything.
    if (row >= 0)
        m_model->discardChanges(row);
}

void TfrmLookupTable::newRecord()
{
    // Returns false when the user cancelled. When no changed row remains after the question,
    // discardUnsavedChanges finds nothing to revert.
    if (!askToSavePendingChanges())
        return;
    discardUnsavedChanges();  // the user answered "Nein"
    startNewRow();
}

bool TfrmLookupTable::saveRecord()
{
    const int row = m_model->changedRow();
    // With no changed row this still reports "Daten gespeichert.". Exceptions from storeRow are
    // not caught here, unlike in leaveRow, so they reach the caller.
    if (row >= 0 && !storeRow(row))
        return false;
    setStatus(QStringLiteral("Daten gespeichert."));
    return true;
}

// Lookup tables have no report. The print command only clears the status.
void TfrmLookupTable::printRecord() { setStatus(QString()); }

void TfrmLookupTable::deleteRecord()
{
    const int row = currentRow();
    if (row < 0)
        return;
    QScopedValueRollback guard(m_moving, true);
    // A row never stored is dropped without a question.
    if (m_model->isNew(row)) {
        m_model->discardChanges(row);
        return;
    }
    const int nr = m_model->nrOf(row);
    const DeleteRefusal refusal = m_store.deleteRefusal(nr);
    // A non-empty refusal text from the store blocks the delete and is shown with the store's
    // message kind.
    if (!refusal.text.isEmpty()) {
        showMessage(refusal.kind, refusal.text, BtnOk);
        return;
    }
    const QString question = m_store.deleteQuestion();
    if (!question.isEmpty()) {
        playSound(Sound::Siren);
        if (showMessage(MessageKind::Information, question, BtnYes | BtnNo) != Answer::Yes)
            return;
    }
    // False means the user cancelled in the update-error window. The status then stays unchanged.
    if (!deleteRow(row))
        return;
    setStatus(m_store.definition().deletedStatus);
}

bool TfrmLookupTable::storeRow(int row)
{
    // A row the model marks as new is inserted, any other row is modified. The second lambda is
    // only evaluated by the update-error window, to list the fields.
    return storeOrAskOnUpdateError(m_model->isNew(row) ? TUpdateKind::ukInsert : TUpdateKind::ukModify,
                                   [this, row] { m_model->storeRow(row); }, [this, row] { return rowFields(row); });
}

bool TfrmLookupTable::deleteRow(int row)
{
    return storeOrAskOnUpdateError(TUpdateKind::ukDelete, [this, row] { m_model->deleteRow(row); },
                                   [this, row] { return rowFields(row); });
}

// One field per column of the grid: the value as edited and as stored.
QList<UpdateError::Field> TfrmLookupTable::rowFields(int row) const
{
    QList<UpdateError::Field> fields;
    const QStringList now = m_model->valuesOf(row);
    const QStringList stored = m_model->storedValuesOf(row);
    // The loop runs over the edited values. QStringList::value returns an empty string past the
    // end, so a row with fewer stored values, such as a new one, lists blanks as stored.
    for (int column = 0; column < now.size(); ++column)
        fields.append({m_model->headerData(column, Qt::Horizontal).toString(), now.value(column), stored.value(column)});
    return fields;
}

void TfrmLookupTable::reject()
{
    // The status is cleared before closing so that an old message does not remain.
    setStatus(QString());
    EditorWindow::reject();
}

void TfrmLookupTable::enterPressed()
{
    const QModelIndex current = m_grid->currentIndex();
    // With enterMovesAcrossColumns, Enter in column 0 of row 2 goes to column 1 of row 2; the next
    // Enter goes to column 0 of row 3. After the last row a new row is appended, but only when
    // writing is allowed. Each move goes through setCurrentIndex, so the row left is stored.
    if (current.isValid() && m_store.definition().enterMovesAcrossColumns && current.column() == 0
        && m_model->columnCount() > 1) {
        m_grid->setCurrentIndex(m_model->index(current.row(), 1));
    } else if (current.isValid() && current.row() + 1 < m_model->rowCount()) {
        m_grid->setCurrentIndex(m_model->index(current.row() + 1, 0));
    } else if (!m_readOnly) {
        startNewRow();
    }
}

bool TfrmLookupTable::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only a plain Enter counts; a keypad Enter is also accepted. Shift+Enter and other
        // combinations go on to the base class.
        const bool enter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                           && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        // The cell editor is a child of the grid, so Enter inside an open editor also moves on.
        // Nothing happens while the window is disabled.
        if (enter && isEnabled() && (widget == m_grid || m_grid->isAncestorOf(widget))) {
            enterPressed();
            return true;
        }
    }
    return EditorWindow::eventFilter(watched, event);
}

}
