/*
 * Implements the services window: a QTableView over a BebTableModel with BebGridDelegate editors,
 * plus toolbar actions for deleting everything, refreshing price lists and changing VAT rates. The
 * model has one edit row (editRow, −1 when none). leaveEditRow, storeEditRow and
 * settleEditRowBeforeClose decide whether that row is stored, dropped or asked about, and actions
 * that reload or move away call one of them first. m_moving mutes currentRowChanged while the
 * window moves the cursor itself. Keys reach handleGridKey through eventFilter.
 */
#include "catalogue/ui/bebwindow.h"
#include "catalogue/pricelistgenerator.h"
#include "catalogue/ui/kombiwindows.h"
#include "catalogue/ui/pricewindows.h"
#include "catalogue/ui/vatchangedialog.h"
#include "data/datamodule.h"
#include "data/listreports.h"
#include "catalogue/bebcatalogue.h"
#include "catalogue/bebdeletion.h"
#include "catalogue/bebsortorder.h"
#include "catalogue/bebtablemodel.h"
#include "catalogue/ui/bebgriddelegate.h"
#include "catalogue/ui/bebitemdeletion.h"
#include "common/asktosave.h"
#include "common/colours.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "widgets/sounds.h"
#include "common/trace.h"
#include "widgets/progresswindow.h"
#include "widgets/windowutils.h"
#include "data/recordvalues.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTableView>
#include <QToolButton>

namespace velmo {

namespace {

const QString kDeleteAllQuestion = QStringLiteral(
    "Wennn Sie alle BEB-Positionen löschen, werden alle Daten in \rAngeboten, Auftraegen, Rechnungen, Kulanzen "
    "\rund Kundenpreisen auch gelöscht.\r\rSind Sie sicher, daß Sie alles löschen wollen?");
const QString kGridDeleteQuestion = QStringLiteral(
    "Wenn Sie diese BEB-Position löschen,\rwird sie auch von Jumbos und Kundenpreisen gelöscht.\r\r"
    "Sind sie sicher, daß Sie weitermachen möchten?");

// Windows system colour 11, the inactive border: marks "KN-Kombi" cells that cannot have rules.
constexpr qint64 kInactiveBorderColour = 0x8000000B;

// Opening: the combination rules are tidied first (unless another workstation holds the rows), then the
// group for new services is read.
std::optional<int> tidyCatalogueAndReadDefaultGroup(TdmAllData &data)
{
    // Runs inside the constructor's initialiser list before m_store is built, so the tidied rules
    // and the read group are in place when the model first loads.
    BebCatalogue catalogue(data);
    catalogue.tidyCombinationsUnlessLocked();
    return catalogue.defaultServiceGroup();
}

// Both the main Return key and the keypad Enter key count. The keypad modifier is stripped
// separately in handleGridKey.
bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

}

// m_readOnly comes from the LEISTUNGEN write right and is fixed for the window's life. It disables
// the writing commands and editing, and it selects whole rows.
TfrmBEBTabelle::TfrmBEBTabelle(TdmAllData &data, QWidget *parent)
    : EditorWindow(parent), m_data(data), m_store(data, tidyCatalogueAndReadDefaultGroup(data)),
      m_readOnly(!run().rightsOf(QStringLiteral("LEISTUNGEN")).canWrite())
{
    setObjectName(QStringLiteral("frmBEBTabelle"));
    m_model = new BebTableModel(m_store, this);
    m_model->setReadOnly(m_readOnly);
    m_model->setColours(colourFromWindows(run().readNumber(QStringLiteral("AARKPrivatColor"))),
                        colourFromWindows(kInactiveBorderColour));
    // The first load uses the initial value of m_sortCode.
    m_model->reload(bebOrderBy(m_sortCode));
    setUpToolBar();
    setUpGrid();
    setContent(m_grid);

    connect(m_model, &BebTableModel::editStateChanged, this, [this] {
        // The window counts as modified exactly while the model has an edit row.
        setModified(m_model->editRow() >= 0);
        updateCaption();
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, &TfrmBEBTabelle::updateCaption);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &TfrmBEBTabelle::updateCaption);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &TfrmBEBTabelle::updateCaption);
    updateCaption();

    applyStandardSize(this);
    // Row 0, column 0 becomes current when the grid has rows. On an empty grid moveTo does
    // nothing.
    moveTo(0, 0);
    m_grid->setFocus();
}

void TfrmBEBTabelle::setUpToolBar()
{
    const QStyle *s = style();
    QToolButton *deleteAll = addToolButton(QStringLiteral("tbtnDeleteAll"), QStringLiteral("Alles löschen"),
                                           s->standardIcon(QStyle::SP_DialogDiscardButton));
    connect(deleteAll, &QToolButton::clicked, this, [this] {
        playSound(Sound::Click);
        deleteAllServices();
    });
    QToolButton *priceUpdate = addToolButton(QStringLiteral("tbtnPriceUpdate"), QStringLiteral("Preislisten akt."),
                                             s->standardIcon(QStyle::SP_BrowserReload));
    priceUpdate->setToolTip(QStringLiteral("Preislisten aktualisieren"));
    connect(priceUpdate, &QToolButton::clicked, this, [this] {
        playSound(Sound::Click);
        refreshPriceLists();
    });
    QToolButton *vat = addToolButton(QStringLiteral("tbtnUSt"), QStringLiteral("USt"),
                                     s->standardIcon(QStyle::SP_FileDialogListView));
    vat->setToolTip(QStringLiteral("USt-Sätze"));
    connect(vat, &QToolButton::clicked, this, [this] {
        playSound(Sound::Click);
        changeVatRates();
    });

    // Open and Find are disabled in every case. Read-only access also disables New, Save, Delete
    // and the three toolbar buttons.
    for (Command command : {Open, Find})
        setCommandEnabled(command, false);
    if (m_readOnly) {
        for (Command command : {New, Save, Delete})
            setCommandEnabled(command, false);
        deleteAll->setEnabled(false);
        priceUpdate->setEnabled(false);
        vat->setEnabled(false);
    }
}

void TfrmBEBTabelle::setUpGrid()
{
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("gridBEB"));
    m_grid->setModel(m_model);
    auto *delegate = new BebGridDelegate(ColumnLengths::of(m_data), m_grid);
    m_grid->setItemDelegate(delegate);
    connect(delegate, &BebGridDelegate::ellipsisClicked, this, [this](const QModelIndex &index) {
        // KN-Kombi opens the KN rules, and the other ellipsis column opens the material rules.
        openCombinations(index.row(), index.column() == BebTableModel::ColKnKombi ? TKombiType::ktKNKombi
                                                                                   : TKombiType::ktMatKombi);
    });
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setSelectionBehavior(m_readOnly ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    // Read-only allows no editing. Otherwise a double click, the edit key or any typed key opens
    // the cell editor.
    m_grid->setEditTriggers(m_readOnly ? QAbstractItemView::NoEditTriggers
                                       : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                             | QAbstractItemView::AnyKeyPressed);
    m_grid->verticalHeader()->hide();
    // Row height is the font height plus 8 pixels.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 8);
    m_grid->setColumnHidden(BebTableModel::ColPlanzeit, true);

    QHeaderView *header = m_grid->horizontalHeader();
    // Widths by column index. A 0 leaves that column at its default width.
    const int widths[] = {70, 0, 140, 45, 65, 85, 85, 75, 75};
    for (int column = 0; column < int(std::size(widths)); ++column) {
        if (widths[column] > 0)
            header->resizeSection(column, widths[column]);
    }
    header->setSectionResizeMode(BebTableModel::ColBezeichnung, QHeaderView::Stretch);
    header->setSectionsClickable(true);
    connect(header, &QHeaderView::sectionClicked, this, &TfrmBEBTabelle::sortByColumn);

    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmBEBTabelle::currentRowChanged);
    connect(m_grid, &QAbstractItemView::clicked, this, &TfrmBEBTabelle::gridClicked);
}

void TfrmBEBTabelle::updateCaption()
{
    // The caption shows the row count, for example "Leistungen (250)". It is refreshed on reset,
    // on inserted or removed rows, on edit-state changes and on activation.
    setWindowTitle(QStringLiteral("Leistungen (%1)").arg(m_model->rowCount()));
}

void TfrmBEBTabelle::changeEvent(QEvent *event)
{
    EditorWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        updateCaption();
}

int TfrmBEBTabelle::currentRow() const
{
    const QModelIndex current = m_grid->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TfrmBEBTabelle::moveTo(int row, int column)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    // m_moving is true only for this call, so currentRowChanged ignores the move the window makes
    // itself.
    QScopedValueRollback guard(m_moving, true);
    m_grid->setCurrentIndex(m_model->index(row, column));
}

void TfrmBEBTabelle::selectColumn(int column)
{
    // With an edit row the cursor goes there, so a refused store puts it back on the failing row.
    // A negative column becomes column 0.
    const int row = m_model->editRow() >= 0 ? m_model->editRow() : currentRow();
    moveTo(row, column >= 0 ? column : 0);
    m_grid->setFocus();
}

// ---- storing ----

void TfrmBEBTabelle::openCombinations(int row, TKombiType kind)
{
    // The rules belong to the catalogue: without its write right they stay as they are.
    if (m_readOnly) {
        showWarning(noWriteAccessMessage());
        return;
    }
    // A row being typed in is stored first, so its rules have an owner.
    if (m_model->editRow() >= 0 && !storeEditRow())
        return;
    // A row out of range or with satzNr 0 opens nothing.
    if (row < 0 || row >= m_model->rowCount() || m_model->record(row).satzNr == 0)
        return;
    const BebRecord &item = m_model->record(row);
    if (kind == TKombiType::ktKNKombi && item.istPrivat != QLatin1String("T")) {
        showWarning(QStringLiteral("Kostennachweiskombis können nur für private Leistungen oder Materialien angelegt werden."));
        return;
    }
    openCombinationRules(this, m_data, kind, item.satzNr);
    // The row is read again so its combination cells show the rules just edited.
    m_model->refreshRow(row);
}

bool TfrmBEBTabelle::storeEditRow()
{
    try {
        // A row the database refuses goes through the update-error window; Cancel keeps it in editing.
        int satzNr = 0;
        if (!storeOrAskOnUpdateError(m_model->isInserting() ? TUpdateKind::ukInsert : TUpdateKind::ukModify,
                                     [&] { satzNr = m_model->storeEditRow(); }, [this] { return m_model->editRowFields(); })) {
            // storeOrAskOnUpdateError returned false, so the cursor goes back onto the edit row
            // and the row stays in editing.
            selectColumn(m_grid->currentIndex().column());
            return false;
        }
        // A stored item gets its price in every price list at once.
        if (satzNr > 0)
            PriceListGenerator(m_data).repriceItem(satzNr);
        return true;
    } catch (const BebRefusal &refusal) {
        showError(refusal.message());
        selectColumn(BebTableModel::columnOfField(refusal.column()));
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
        selectColumn(m_grid->currentIndex().column());
    }
    return false;
}

bool TfrmBEBTabelle::leaveEditRow()
{
    if (m_model->editRow() < 0)
        return true;
    // An untouched edit row is dropped without asking. m_moving keeps the cursor changes of
    // cancelEdit from coming back through currentRowChanged.
    if (!m_model->hasChanges()) {
        QScopedValueRollback guard(m_moving, true);
        m_model->cancelEdit();
        return true;
    }
    return storeEditRow();
}

void TfrmBEBTabelle::currentRowChanged(const QModelIndex &current, const QModelIndex &previous)
{
    Q_UNUSED(current);
    // Acts only when the user leaves the edit row. Moves made by the window, an invalid previous
    // index and leaving any other row are ignored.
    if (m_moving || !previous.isValid() || previous.row() != m_model->editRow())
        return;
    leaveEditRow();  // refused: back on the row (storeEditRow moves there)
}

void TfrmBEBTabelle::newRecord()
{
    // A refused store keeps the cursor on the edit row and adds no new row.
    if (!leaveEditRow())
        return;
    const int row = m_model->appendRow();
    moveTo(row, 0);
    m_grid->setFocus();
}

// With no edit row there is nothing to store, and saving succeeds.
bool TfrmBEBTabelle::saveRecord() { return m_model->editRow() < 0 || storeEditRow(); }

bool TfrmBEBTabelle::settleEditRowBeforeClose(bool dropNewRow)
{
    if (m_model->editRow() < 0)
        return true;
    // A new row is dropped when Ctrl+Q asked for it or when nothing was typed. Otherwise it is
    // stored without asking.
    if (m_model->isInserting()) {
        if (dropNewRow || !m_model->hasChanges()) {
            m_model->cancelEdit();
            return true;
        }
        return storeEditRow();  // refused: the window stays open with the row on screen
    }
    if (!m_model->hasChanges()) {
        m_model->cancelEdit();
        return true;
    }
    // A changed existing row asks first. Close returns true without storing or cancelling.
    switch (askToSave(true)) {
    case CloseDecision::SaveAndClose: return storeEditRow();
    case CloseDecision::CloseWithoutSaving: m_model->cancelEdit(); return true;
    case CloseDecision::StayOpen: return false;
    case CloseDecision::Close: return true;
    }
    return false;
}

void TfrmBEBTabelle::reject()
{
    // The flag is read and cleared at once, so only the close that Ctrl+Q started drops a new row.
    const bool dropNewRow = std::exchange(m_dropNewRowOnClose, false);
    if (!settleEditRowBeforeClose(dropNewRow))
        return;
    try {
        // A counting error is shown but does not keep the window open.
        BebCatalogue(m_data).recountCombinationsUnlessLocked();
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
    QDialog::reject();
}

void TfrmBEBTabelle::refreshPriceLists()
{
    // The lists are priced from the stored base prices: a changed row is stored first.
    if (!leaveEditRow())
        return;
    try {
        refreshAllPriceListsAfterWarning(this, m_data);
    } catch (const std::exception &e) {
        trace(QStringLiteral("Refreshing the price lists failed: ") + QString::fromUtf8(e.what()));
        showError(QString::fromUtf8(e.what()));
    }
}

// ---- deleting ----

bool TfrmBEBTabelle::runDeletion(const QString &caption, const std::function<void(Progress &)> &deletion)
{
    // The error text is carried out of the progress callback and reported after the window closes,
    // and the caller gets false.
    std::optional<QString> failure;
    runWithProgress(this, caption, [&](Progress &progress) {
        try {
            deletion(progress);
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
    });
    if (!failure)
        return true;
    trace(QStringLiteral("Deleting services failed: ") + *failure);
    showError(kBebDeleteFailed);
    return false;
}

void TfrmBEBTabelle::changeVatRates()
{
    // An edited row is stored first: the grid is read again afterwards to show the new rates.
    if (!saveRecord())
        return;
    const int row = currentRow();
    openVatChange(this, m_data, VatItemClass::Leistung);
    // The model is read again and the cursor stays on the same row, clamped to the new row count.
    reloadAt(row);
}

void TfrmBEBTabelle::reloadAt(int row)
{
    m_model->reload(bebOrderBy(m_sortCode));
    // A row past the end goes to the last row: row 10 of 8 rows becomes row 7. With no rows moveTo
    // gets −1 and does nothing.
    moveTo(std::min(row, m_model->rowCount() - 1), 0);
}

void TfrmBEBTabelle::deleteRecord()
{
    const int row = currentRow();
    if (row < 0)
        return;
    // A new row that was never stored is only cancelled, since there is no satzNr to delete.
    if (row == m_model->editRow() && m_model->isInserting()) {
        m_model->cancelEdit();  // a row never stored: nothing to delete
        return;
    }
    // The result is not used, because the grid is reloaded either way.
    deleteCatalogueItem(this, m_data, m_model->record(row).satzNr, QStringLiteral("Leistung wird gelöscht..."));
    reloadAt(row);  // a row that was not deleted keeps its changes
}

void TfrmBEBTabelle::deleteAllServices()
{
    playSound(Sound::Siren);
    if (askConfirmation(kDeleteAllQuestion, BtnYes | BtnNo | BtnCancel) != Answer::Yes)
        return;
    // Any edit row is dropped unstored before the deletion.
    m_model->cancelEdit();
    runDeletion(QStringLiteral("Leistungen wird gelöscht..."),
                [this](Progress &progress) { BebDeletion(m_data).deleteAllServices(progress); });
    // After the reload the cursor goes to row 0 when rows remain.
    reloadAt(0);
}

void TfrmBEBTabelle::deleteGridRow()
{
    const int row = currentRow();
    if (row < 0)
        return;
    if (row == m_model->editRow() && m_model->isInserting()) {
        m_model->cancelEdit();
        return;
    }
    // record refers into the model. It is used by the deletion before forgetRow removes the row.
    const BebRecord &record = m_model->record(row);
    BebDeletion deletion(m_data);
    // Positions would be left pointing to an item that no longer exists.
    if (deletion.isUsedInDocuments(record.satzNr)) {
        showError(kBebUsedInDocuments);
        return;
    }
    playSound(Sound::Siren);
    if (showMessage(MessageKind::Warning, kGridDeleteQuestion, BtnYes | BtnNo | BtnCancel) != Answer::Yes)
        return;
    try {
        if (!storeOrAskOnUpdateError(TUpdateKind::ukDelete, [&] { deletion.deleteRow(record.satzNr, record.nr); }))
            return;  // Cancel: the row stays
    } catch (const std::exception &e) {
        trace(QStringLiteral("Deleting a service row failed: ") + QString::fromUtf8(e.what()));
        showError(kBebDeleteFailed);
        return;
    }
    // The row is removed from the model without a reload. m_moving keeps this cursor change from
    // settling an edit row.
    QScopedValueRollback guard(m_moving, true);
    m_model->forgetRow(row);
    moveTo(std::min(row, m_model->rowCount() - 1), 0);
}

// ---- grid ----

void TfrmBEBTabelle::sortByColumn(int column)
{
    // Only columns up to ColPreis sort, and a pending edit must be settled first.
    if (column > BebTableModel::ColPreis || !leaveEditRow())
        return;
    m_sortCode = nextBebSortCode(m_sortCode, column);
    m_grid->horizontalHeader()->setSortIndicatorShown(true);
    // An odd sort code shows the descending indicator and an even one the ascending indicator:
    // code 3 is descending, code 4 ascending.
    m_grid->horizontalHeader()->setSortIndicator(column, m_sortCode % 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
    reloadAt(0);
}

void TfrmBEBTabelle::enterPressed()
{
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return;
    // Enter moves right, skipping hidden columns such as ColPlanzeit, then to column 0 of the next
    // row. Past the last cell it adds a new row unless the window is read-only.
    int next = current.column() + 1;
    while (next < BebTableModel::ColumnCount && m_grid->isColumnHidden(next))
        ++next;
    if (next < BebTableModel::ColumnCount) {
        m_grid->setCurrentIndex(m_model->index(current.row(), next));
    } else if (current.row() + 1 < m_model->rowCount()) {
        m_grid->setCurrentIndex(m_model->index(current.row() + 1, 0));
    } else if (!m_readOnly) {
        newRecord();
    }
}

void TfrmBEBTabelle::setPrivat(const QString &flag)
{
    const QModelIndex current = m_grid->currentIndex();
    const QString now = current.data(Qt::EditRole).toString();
    // An empty flag toggles: "T" becomes "F", and anything else, the empty value included, becomes
    // "T".
    const QString value = !flag.isEmpty() ? flag : (now == QLatin1String("T") ? QStringLiteral("F") : QStringLiteral("T"));
    m_model->setData(current, value);
}

void TfrmBEBTabelle::gridClicked(const QModelIndex &index)
{
    if (m_readOnly || index.column() != BebTableModel::ColGruppe)
        return;
    // The combo that edit() creates is found in the viewport and its list opened, so one click
    // chooses a group.
    m_grid->edit(index);
    if (auto *combo = m_grid->viewport()->findChild<QComboBox *>())
        combo->showPopup();
}

bool TfrmBEBTabelle::handleGridKey(QWidget *receiver, int key, Qt::KeyboardModifiers modifiers)
{
    // The keypad modifier is stripped, so keypad Enter with no other modifier counts as plain
    // Enter.
    const Qt::KeyboardModifiers mods = modifiers & ~Qt::KeypadModifier;
    const bool inEditor = receiver != m_grid;
    if (isEnter(key) && mods == Qt::NoModifier) {
        enterPressed();
        return true;
    }
    // With no edit row, Escape is not taken here and goes on to the editor or the window.
    if (key == Qt::Key_Escape && mods == Qt::NoModifier && m_model->editRow() >= 0) {
        m_model->cancelEdit();  // an open cell editor shows the stored values; the next Escape closes it
        return true;
    }
    if (m_readOnly)
        return false;
    // Ctrl+Del deletes a row only from the grid itself, not from inside a cell editor.
    if (key == Qt::Key_Delete && mods == Qt::ControlModifier && !inEditor) {
        deleteGridRow();
        return true;
    }
    // In the Privat column, Space toggles and T or F set the value directly, without opening an
    // editor.
    if (!inEditor && mods == Qt::NoModifier && m_grid->currentIndex().column() == BebTableModel::ColPrivat) {
        switch (key) {
        case Qt::Key_Space: setPrivat(QString()); return true;
        case Qt::Key_T: setPrivat(QStringLiteral("T")); return true;
        case Qt::Key_F: setPrivat(QStringLiteral("F")); return true;
        default: break;
        }
    }
    return false;
}

bool TfrmBEBTabelle::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() && isEnabled()) {
        auto *widget = static_cast<QWidget *>(watched);
        const auto *key = static_cast<QKeyEvent *>(event);
        // Ctrl+Q closes through Exit with m_dropNewRowOnClose set, so an unsaved new row is
        // dropped instead of stored.
        if (widget->window() == this && key->key() == Qt::Key_Q
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
            m_dropNewRowOnClose = true;
            runCommand(Exit);
            m_dropNewRowOnClose = false;
            return true;
        }
        QWidget *focus = QApplication::focusWidget();
        // Grid keys are handled only when both the event's target and the focus widget are the
        // grid or one of its editors.
        if (widget->window() == this && (widget == m_grid || m_grid->isAncestorOf(widget)) && focus
            && (focus == m_grid || m_grid->isAncestorOf(focus))
            && handleGridKey(focus, key->key(), key->modifiers()))
            return true;
    }
    return EditorWindow::eventFilter(watched, event);
}

void TfrmBEBTabelle::printRecord()
{
    m_data.services().printList(listkind::BEBListe);
}

}
