/*
 * Shows the result of a search definition in a grid and hands back one column of the row the user
 * picks. The constructor runs the query at once, fills a RowTableModel and then configures the
 * grid from the definition. Database errors escape the constructor, so ShowSimpleSearch builds the
 * dialog inside a try block. OK and double click both go through acceptWhenRowChosen, and
 * chosenValue reads the stored definition's ReturnField after exec returns.
 */
#include "widgets/simplesearch.h"
#include "common/messages.h"
#include "data/datamodule.h"
#include "widgets/dialogparts.h"
#include "widgets/dialogresult.h"
#include "widgets/rowtablemodel.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

namespace velmo {

namespace {
// Default row height used when the definition allows resizing, which also turns on word wrap.
constexpr int resizableRowHeight = 40;
}

TfrmSimpleSuche::TfrmSimpleSuche(QWidget *owner, TdmAllData &data, const TOpenRecordData &definition,
                                 const QString &pattern)
    : QDialog(owner), m_definition(definition), m_model(new RowTableModel(this)), m_grid(new QTableView(this))
{
    setObjectName(QStringLiteral("frmSimpleSuche"));
    setWindowTitle(QStringLiteral("Suchen"));
    resize(640, 420);

    const SimpleSearchQuery query = simpleSearchQuery(definition, pattern);
    m_model->setRows(data.db().query(query.sql, query.params));

    m_grid->setObjectName(QStringLiteral("gridSuche"));
    m_grid->setModel(m_model);
    setUpGrid(definition);

    auto *buttons = newOkCancelButtons(this);
    // With an empty result OK stays disabled, leaving only cancel.
    okButtonOf(buttons)->setEnabled(m_model->rowCount() > 0);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmSimpleSuche::acceptWhenRowChosen);
    connect(m_grid, &QTableView::doubleClicked, this, &TfrmSimpleSuche::acceptWhenRowChosen);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addWidget(buttons);
    m_grid->setFocus();
}

void TfrmSimpleSuche::setUpGrid(const TOpenRecordData &definition)
{
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setWordWrap(definition.AllowRowResizing);
    m_grid->verticalHeader()->hide();

    // Index of the first column the user sees; column 0 is hidden unless FirstFieldVisible is set.
    const int firstShown = definition.FirstFieldVisible ? 0 : 1;
    if (!definition.FirstFieldVisible && m_model->columnCount() > 0)
        m_grid->setColumnHidden(0, true);

    auto *rows = m_grid->verticalHeader();
    if (definition.AllowRowResizing) {
        rows->setSectionResizeMode(QHeaderView::Interactive);
        rows->setDefaultSectionSize(resizableRowHeight);
    } else {
        rows->setSectionResizeMode(QHeaderView::Fixed);
    }

    // Given widths for the visible columns from the left; the rest share what is left of the grid.
    auto *columns = m_grid->horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Stretch);
    const QList<int> widths = columnWidths(definition);
    // The last model column is excluded, so it keeps Stretch and takes the spare width. For
    // example, with five columns, the first hidden and widths {100, 80, 60, 50}, columns 1, 2 and
    // 3 get 100, 80 and 60, column 4 stretches and 50 goes unused.
    for (int i = 0; i < widths.size() && firstShown + i < m_model->columnCount() - 1; ++i) {
        columns->setSectionResizeMode(firstShown + i, QHeaderView::Interactive);
        columns->resizeSection(firstShown + i, widths[i]);
    }

    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, firstShown < m_model->columnCount() ? firstShown : 0));
}

qint64 TfrmSimpleSuche::chosenValue() const
{
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return -1;
    bool ok = false;
    // A result cell that is null or not a whole number also yields -1.
    const qint64 value = m_model->value(current.row(), m_definition.ReturnField).toLongLong(&ok);
    return ok ? value : -1;
}

void TfrmSimpleSuche::acceptWhenRowChosen()
{
    // Guards both OK and double click: without a current cell the dialog stays open.
    if (m_grid->currentIndex().isValid())
        accept();
}

SearchResult ShowSimpleSearch(QWidget *owner, TdmAllData &data, const TOpenRecordData &definition,
                              const QString &pattern)
{
    std::unique_ptr<TfrmSimpleSuche> dialog;
    try {
        dialog = std::make_unique<TfrmSimpleSuche>(owner, data, definition, pattern);
    } catch (const fb::Error &e) {  // e.g. a character the database cannot hold
        showError(e.message());
        return {mrCancel, -1};
    }
    if (dialog->exec() != QDialog::Accepted)
        return {mrCancel, -1};
    // An accepted dialog can still carry -1 when chosenValue cannot convert the cell.
    return {mrOk, dialog->chosenValue()};
}

}
