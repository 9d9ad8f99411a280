/*
 * Shows the invoices from ComplaintMarks::invoiceList in a list model on the left and the
 * positions of the current invoice in a standard item model on the right. Changing the current
 * invoice reloads the positions through m_complaints. A double click toggles one position's mark
 * in the database and reloads the positions again. m_shown holds the positions behind the rows of
 * the right grid, row for row. done calls m_complaints.finish on every way the dialog can close.
 */
#include "books/ui/complaintswindow.h"
#include "common/messages.h"
#include "widgets/windowutils.h"
#include "data/listmodel.h"

#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmo {

namespace {

// The order of these values matches the header labels set below. ColumnCount, the last value, is
// the number of columns (7).
enum PositionColumn { PosNr, Nr, Bezeichnung, Krz, Menge, Preis, Reklamiert, ColumnCount };

QTableView *newGrid(QWidget *parent, const QString &name)
{
    auto *grid = new QTableView(parent);
    grid->setObjectName(name);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    return grid;
}

QStandardItem *cell(const QString &text, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *item = new QStandardItem(text);
    item->setTextAlignment(alignment);
    item->setEditable(false);
    return item;
}

}

TfrmReklamationen::TfrmReklamationen(TdmAllData &data, QWidget *parent) : QDialog(parent), m_complaints(data)
{
    setObjectName(QStringLiteral("frmReklamationen"));
    setWindowTitle(QStringLiteral("Reklamationen"));
    applyStandardSize(this);

    auto *toolBar = new QToolBar(this);
    QAction *close = toolBar->addAction(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Schließen"));
    close->setObjectName(QStringLiteral("actClose"));
    connect(close, &QAction::triggered, this, &QDialog::accept);

    m_invoices = new ListModel(data, this);
    m_invoices->setQuery(ComplaintMarks::invoiceList());
    m_gridRechnung = newGrid(this, QStringLiteral("gridRechnung"));
    m_gridRechnung->setModel(m_invoices);
    // Every column of the invoice query except column 0 is hidden, so the left grid shows only the
    // first value of each row.
    for (int column = 1; column < m_invoices->columnCount(); ++column)
        m_gridRechnung->hideColumn(column);
    m_gridRechnung->horizontalHeader()->setStretchLastSection(true);

    m_positions = new QStandardItemModel(0, ColumnCount, this);
    m_positions->setHorizontalHeaderLabels({QStringLiteral("Pos."), QStringLiteral("Nr."), QStringLiteral("Bezeichnung"),
                                            QStringLiteral("Kürzel"), QStringLiteral("Menge"), QStringLiteral("Preis"),
                                            QStringLiteral("Reklamiert")});
    m_gridPos = newGrid(this, QStringLiteral("gridPos"));
    m_gridPos->setModel(m_positions);
    m_gridPos->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    auto *splitter = new QSplitter(this);
    splitter->addWidget(m_gridRechnung);
    splitter->addWidget(m_gridPos);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 4);

    auto *statusBar = new QStatusBar(this);
    statusBar->setSizeGripEnabled(false);
    m_sumPanel = new QLabel(this);
    m_sumPanel->setObjectName(QStringLiteral("pnlSumme"));
    statusBar->addWidget(new QLabel(this), 1);
    statusBar->addWidget(m_sumPanel, 1);
    statusBar->addWidget(new QLabel(this), 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolBar);
    layout->addWidget(splitter, 1);
    layout->addWidget(statusBar);

    // This connection is made before the first row is selected below, so that selection already
    // fills the right grid through showInvoice.
    connect(m_gridRechnung->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { showInvoice(current.row()); });
    connect(m_gridPos, &QTableView::doubleClicked, this, [this](const QModelIndex &index) { togglePosition(index.row()); });

    try {
        m_invoices->reload();
    } catch (const std::exception &e) {
        showDatabaseError(e);
    }
    // When loading fails or there are no invoices, nothing is selected and the right grid stays
    // empty.
    if (m_invoices->rowCount() > 0)
        m_gridRechnung->setCurrentIndex(m_invoices->index(0, 0));
}

TfrmReklamationen::~TfrmReklamationen() = default;

QString TfrmReklamationen::sumPanelText() const { return m_sumPanel->text(); }

void TfrmReklamationen::showInvoice(int row)
{
    // A row of -1 (no current row) leaves the positions and the sum as they were.
    if (row < 0)
        return;
    const QVariantList values = m_invoices->rowValues(row);
    // Column 0 of the invoice row is the invoice number that the position queries use. Column 2
    // supplies the sum shown in the status bar.
    m_invoiceNr = values.value(0).toString();
    m_sumPanel->setText(ComplaintMarks::sumText(values.value(2).toDouble()));
    showPositions();
}

void TfrmReklamationen::showPositions()
{
    try {
        m_shown = m_complaints.positions(m_invoiceNr);
    } catch (const std::exception &e) {
        showDatabaseError(e);
        // On error m_shown is cleared, so the grid is emptied too and stays in step with it.
        m_shown.clear();
    }
    // The current row is remembered before the rows are rebuilt, so after a toggle the same
    // position stays current. If the new list is shorter, no row is made current.
    const int current = m_gridPos->currentIndex().row();
    m_positions->removeRows(0, m_positions->rowCount());
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    for (const ComplaintPosition &p : std::as_const(m_shown)) {
        auto *mark = cell(QString());
        mark->setCheckable(true);
        mark->setCheckState(p.reklamiert ? Qt::Checked : Qt::Unchecked);
        // The flags leave out ItemIsUserCheckable, so a click on the box itself changes nothing.
        // Only the double click, through togglePosition, changes the mark.
        mark->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        m_positions->appendRow({cell(QString::number(p.posNr), right), cell(p.nr), cell(p.bezeichnung), cell(p.techniker),
                                cell(QLocale().toString(p.menge, 'f', 2), right), cell(QLocale().toString(p.preis, 'f', 2), right), mark});
    }
    if (current >= 0 && current < m_positions->rowCount())
        m_gridPos->setCurrentIndex(m_positions->index(current, 0));
}

void TfrmReklamationen::togglePosition(int row)
{
    // The row is checked against m_shown because the grid's rows were built from it in the same
    // order.
    if (row < 0 || row >= m_shown.size())
        return;
    try {
        m_complaints.toggle(m_invoiceNr, m_shown.at(row).posNr);
    } catch (const std::exception &e) {
        showDatabaseError(e);
        return;
    }
    // The grid is rebuilt from the database, so the check box shows the stored state rather than
    // an assumed one.
    showPositions();
}

void TfrmReklamationen::done(int result)
{
    // accept, reject and Escape all end in done, so finish runs on every close. An error is shown,
    // but the dialog still closes.
    try {
        m_complaints.finish();
    } catch (const std::exception &e) {
        showDatabaseError(e);
    }
    QDialog::done(result);
}

void openComplaints(QWidget *owner, TdmAllData &data)
{
    TfrmReklamationen window(data, owner);
    window.exec();
}

}
