/*
 * Shows the stored price lists above the prices of the current list; the price column is editable
 * only for users who may write PREISLISTEN. An edited price stays in PriceTableModel until
 * writeEditedPrice stores it. That happens before the cursor leaves its row or list and before
 * new, download, save and delete; when storing fails, the cursor is put back. m_moving marks
 * cursor moves made by the code, so listChanged and priceCellChanged ignore them. Creating or
 * downloading lists commits the data module's changes and then reloads the lists.
 */
#include "catalogue/ui/pricelistwindow.h"
#include "data/listreports.h"
#include "catalogue/ui/numberrangedialog.h"
#include "catalogue/pricetablemodels.h"
#include "catalogue/ui/downloadwindow.h"
#include "catalogue/ui/pricelistdialog.h"
#include "catalogue/ui/pricewindows.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "widgets/sounds.h"
#include "widgets/windowutils.h"
#include "data/datamodule.h"

#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>

namespace velmo {

namespace {

// The price editor: a unit price with up to four decimals that hands every change to the model at once,
// so that "Speichern" follows the typing.
class PriceDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The editor is a frameless spin box with no arrows, right-aligned, using the unit price's
    // number of decimals.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *editor = new QDoubleSpinBox(parent);
        editor->setFrame(false);
        editor->setDecimals(kUnitPriceDecimals);
        editor->setRange(-9999999.9999, 9999999.9999);
        editor->setButtonSymbols(QAbstractSpinBox::NoButtons);
        editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // valueChanged also fires when setValue fills the editor. The focus check passes on only
        // typed changes, and const_cast is needed because createEditor is const while commitData
        // is a signal.
        connect(editor, &QDoubleSpinBox::valueChanged, this, [this, editor] {
            if (editor->hasFocus())  // typed, not the editor being filled or closed
                emit const_cast<PriceDelegate *>(this)->commitData(editor);
        });
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *spin = static_cast<QDoubleSpinBox *>(editor);
        const double price = index.data(Qt::EditRole).toDouble();
        if (spin->value() != price)  // the value the user is typing comes back: leave the text alone
            spin->setValue(price);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // The model decides what to do with the value; its editedRow and editChanged drive the
        // window's modified state.
        model->setData(index, static_cast<QDoubleSpinBox *>(editor)->value(), Qt::EditRole);
    }
};

const QString kDeleteQuestion = QStringLiteral("Sind Sie sicher, daß Sie diesen Datensatz löschen wollen?");

}

TfrmPreislisten::TfrmPreislisten(TdmAllData &data, QWidget *parent)
    : EditorWindow(parent), m_data(data), m_store(data)
{
    setObjectName(QStringLiteral("frmPreislisten"));
    setWindowTitle(QStringLiteral("Preislisten"));
    // Write rights decide whether the prices can be edited and whether New, Save, Delete and the
    // download can be used.
    m_readOnly = !run().rightsOf(QStringLiteral("PREISLISTEN")).canWrite();

    QToolButton *download = addToolButton(
        QStringLiteral("tbtnDownload"), QStringLiteral("Herunterladen"),
        QIcon::fromTheme(QStringLiteral("go-down"), style()->standardIcon(QStyle::SP_ArrowDown)));
    connect(download, &QToolButton::clicked, this, &TfrmPreislisten::downloadPriceLists);
    // Open and Find are off for every user.
    setCommandEnabled(Open, false);
    setCommandEnabled(Find, false);
    if (m_readOnly) {
        setCommandEnabled(New, false);
        setCommandEnabled(Save, false);
        setCommandEnabled(Delete, false);
        download->setEnabled(false);
    }

    m_listModel = new PriceListTableModel(this);
    m_lists = new QTableView(this);
    m_lists->setObjectName(QStringLiteral("gridPreislisten"));
    m_lists->setModel(m_listModel);
    m_lists->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lists->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lists->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lists->verticalHeader()->hide();
    // Columns fit their contents, except the name, which takes the remaining width.
    m_lists->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_lists->horizontalHeader()->setSectionResizeMode(PriceListTableModel::Bezeichnung, QHeaderView::Stretch);
    connect(m_lists->selectionModel(), &QItemSelectionModel::currentChanged, this, &TfrmPreislisten::listChanged);

    m_priceModel = new PriceTableModel(m_store, this);
    // The model is set read-only too, not just the view.
    m_priceModel->setReadOnly(m_readOnly);
    m_prices = new QTableView(this);
    m_prices->setObjectName(QStringLiteral("gridPreise"));
    m_prices->setModel(m_priceModel);
    m_prices->setItemDelegateForColumn(PriceTableModel::Preis, new PriceDelegate(m_prices));
    m_prices->setSelectionMode(QAbstractItemView::SingleSelection);
    // Read-only users select whole rows; editors get single cells so the cursor can sit on the
    // price.
    m_prices->setSelectionBehavior(m_readOnly ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    // AnyKeyPressed lets typing on the price cell start editing at once.
    m_prices->setEditTriggers(m_readOnly ? QAbstractItemView::NoEditTriggers
                                         : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                               | QAbstractItemView::AnyKeyPressed);
    m_prices->verticalHeader()->hide();
    m_prices->horizontalHeader()->setSectionResizeMode(PriceTableModel::Bezeichnung, QHeaderView::Stretch);
    m_prices->setColumnWidth(PriceTableModel::Nr, 110);
    m_prices->setColumnWidth(PriceTableModel::Preis, 130);
    connect(m_prices->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TfrmPreislisten::priceCellChanged);
    // The window counts as modified exactly while a row holds an unsaved edit.
    connect(m_priceModel, &PriceTableModel::editChanged, this,
            [this] { setModified(m_priceModel->editedRow() >= 0); });

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(m_lists);
    splitter->addWidget(m_prices);
    // The price grid gets twice the height of the list grid.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 2);
    splitter->setChildrenCollapsible(false);
    setContent(splitter);

    applyStandardSize(this);
    // 0 selects no particular list, so the first row is taken.
    reloadLists(0);
    m_lists->setFocus();
}

int TfrmPreislisten::currentListNr() const
{
    const QModelIndex current = m_lists->currentIndex();
    // 0 stands for no current list; delete and print test for it.
    return current.isValid() ? m_listModel->nrOf(current.row()) : 0;
}

void TfrmPreislisten::reloadLists(int selectNr)
{
    {
        // Resetting the model and moving the cursor must not reach listChanged, which would try to
        // write an edit.
        QScopedValueRollback guard(m_moving, true);
        m_listModel->setLists(m_store.lists());
        // A number that is not found falls back to the first row; an empty table leaves no current
        // row, and the prices are loaded for list 0.
        int row = selectNr > 0 ? m_listModel->rowOf(selectNr) : -1;
        if (row < 0 && m_listModel->rowCount() > 0)
            row = 0;
        if (row >= 0)
            m_lists->setCurrentIndex(m_listModel->index(row, 0));
    }
    showPricesOfCurrentList();
}

void TfrmPreislisten::showPricesOfCurrentList()
{
    QScopedValueRollback guard(m_moving, true);
    // currentListNr gives 0 when no list is current.
    m_priceModel->load(currentListNr());
    // Editors start on the price column, so typing edits the first price at once.
    if (m_priceModel->rowCount() > 0)
        m_prices->setCurrentIndex(m_priceModel->index(0, m_readOnly ? 0 : int(PriceTableModel::Preis)));
}

// A price the database refuses goes through the update-error window; Cancel keeps the edit on screen.
bool TfrmPreislisten::writeEditedPrice()
{
    try {
        // The result of storeOrAskOnUpdateError is passed on; an exception is shown and counts as
        // a failure.
        return storeOrAskOnUpdateError(TUpdateKind::ukModify, [this] { m_priceModel->writeEdit(); });
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
        return false;
    }
}

void TfrmPreislisten::listChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // A move within the same row only changed the column, so there is nothing to store or reload.
    if (m_moving || (previous.isValid() && current.row() == previous.row()))
        return;
    // The edit could not be stored: the list cursor goes back, under the guard, so this handler
    // does not run again.
    if (!writeEditedPrice()) {
        QScopedValueRollback guard(m_moving, true);
        m_lists->setCurrentIndex(previous);
        return;
    }
    showPricesOfCurrentList();
}

void TfrmPreislisten::priceCellChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // Ignored while the code itself moves the cursor, including the moves made below.
    if (m_moving)
        return;
    QScopedValueRollback guard(m_moving, true);
    // Only leaving a row writes the edit; moving between cells of the same row does not.
    if (previous.isValid() && current.row() != previous.row() && !writeEditedPrice()) {
        m_prices->setCurrentIndex(previous);
        return;
    }
    // Only the price can be edited: the cursor does not stay left of it.
    if (!m_readOnly && current.isValid() && current.column() < PriceTableModel::Preis)
        m_prices->setCurrentIndex(current.siblingAtColumn(PriceTableModel::Preis));
}

void TfrmPreislisten::newRecord()
{
    // A pending edit is stored first; if that fails, nothing else happens.
    if (!writeEditedPrice())
        return;
    TPreislisteData settings;
    // A fresh TPreislisteData in estNew mode, so the dialog removes the download source.
    settings.Modus = TEntryStatus::estNew;
    const PriceListInput input = askPriceListSettings(this, m_data, settings);
    if (input.modalResult != 1)
        return;
    // The list is created with progress shown, the changes are committed, and the lists are
    // reloaded from the first row.
    createPriceListWithProgress(this, m_data, input.settings);
    m_data.CommitChanges();
    reloadLists(0);
}

void TfrmPreislisten::downloadPriceLists()
{
    if (!writeEditedPrice())
        return;
    playSound(Sound::Click);
    openPriceListDownload(this, m_data);
    m_data.CommitChanges();
    // Reloads while keeping the list that was current before the download.
    reloadLists(currentListNr());
}

// Save has only the edited price to store.
bool TfrmPreislisten::saveRecord() { return writeEditedPrice(); }

void TfrmPreislisten::deleteRecord()
{
    const int nr = currentListNr();
    // Nothing to delete without a current list; a pending edit is stored before asking.
    if (nr == 0 || !writeEditedPrice())
        return;
    playSound(Sound::Siren);
    if (showMessage(MessageKind::Warning, kDeleteQuestion, BtnYes | BtnNo) != Answer::Yes)
        return;
    try {
        QString refusal;
        // removeUnlessUsed returns a non-empty text when it declines to delete, and that text is
        // shown below.
        if (!storeOrAskOnUpdateError(TUpdateKind::ukDelete, [&] { refusal = m_store.removeUnlessUsed(nr); }))
            return;  // Cancel: the list stays
        if (!refusal.isEmpty())
            showError(refusal);
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
    // Reloads whether or not the list was removed; reloadLists falls back to the first row when
    // the number is no longer found.
    reloadLists(nr);
}

// The price list chosen, from the first to the last catalogue number asked in the range dialog (empty
// bounds: the whole list).
void TfrmPreislisten::printRecord()
{
    const int nr = currentListNr();
    // Nothing to print without a current list.
    if (nr <= 0)
        return;
    const std::optional<CatalogueNumberRange> range = askCatalogueNumberRange(this);
    if (!range)
        return;
    ListArguments arguments;
    arguments.number = nr;
    arguments.numberFrom = range->from;
    arguments.numberTo = range->to;
    // The list number and the two bounds go to the list printing service as the Preisliste report.
    m_data.services().printList(listkind::Preisliste, arguments);
}

}
