/*
 * Shows the goods movement journal. The filter fields select materials by a number range and
 * movements by a date range. refresh() reloads the material grid from the filter and keeps the
 * previously current material by SATZNR. Changing the current material lists its movements in the
 * lower grid. Delete and double-click edit act on the current movement and then refresh.
 * m_materials and m_shown mirror the two grids row by row, so every action checks a row index
 * against them before use. Print passes only the filter.
 */
#include "books/ui/goodsjournalwindow.h"
#include "books/ui/goodsdialog.h"
#include "common/dates.h"
#include "common/messages.h"
#include "data/datamodule.h"
#include "widgets/sounds.h"
#include "data/listreports.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velmo {

namespace {

// Grids are read-only and select one whole row at a time; the last column takes the spare width.
QTableWidget *makeGrid(const QString &objectName, const QStringList &heads, QWidget *parent)
{
    auto *grid = new QTableWidget(0, int(heads.size()), parent);
    grid->setObjectName(objectName);
    grid->setHorizontalHeaderLabels(heads);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

// Cells are left-aligned unless told otherwise; quantities pass right alignment.
QTableWidgetItem *cell(const QString &text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(align);
    return item;
}

}

TfrmWarenEinAusjournal::TfrmWarenEinAusjournal(TdmAllData &data, QWidget *parent)
    : QDialog(parent), m_data(data), m_movements(data), m_nrFrom(new QLineEdit(this)), m_nrTo(new QLineEdit(this)),
      m_from(new QDateEdit(this)), m_to(new QDateEdit(this)),
      m_materialGrid(makeGrid(QStringLiteral("gridMaterial"), {QStringLiteral("Nr"), QStringLiteral("Bezeichnung")}, this)),
      m_movementGrid(makeGrid(QStringLiteral("gridBewegungen"),
                              {QStringLiteral("Datum"), QStringLiteral("Menge"), QStringLiteral("Text")}, this))
{
    setObjectName(QStringLiteral("frmWarenEinAusjournal"));
    setWindowTitle(QStringLiteral("Waren-Ein-/Ausgans-Journal"));
    m_nrFrom->setObjectName(QStringLiteral("edVonNr"));
    m_nrTo->setObjectName(QStringLiteral("edBisNr"));
    m_from->setObjectName(QStringLiteral("dtVon"));
    m_to->setObjectName(QStringLiteral("dtBis"));
    // The default date range is the current month, from its first to its last day.
    const MonthBounds month = monthBounds(QDate::currentDate());
    m_from->setDate(month.firstOfMonth);
    m_to->setDate(month.firstOfNextMonth.addDays(-1));
    for (QDateEdit *edit : {m_from, m_to}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    auto *refreshButton = new QPushButton(QStringLiteral("&Aktualisieren"), this);
    refreshButton->setObjectName(QStringLiteral("btnAktualisieren"));
    auto *deleteButton = new QPushButton(QStringLiteral("Löschen"), this);
    deleteButton->setObjectName(QStringLiteral("btnLoeschen"));
    auto *printButton = new QPushButton(QStringLiteral("&Drucken"), this);
    printButton->setObjectName(QStringLiteral("btnDrucken"));
    auto *closeButton = new QPushButton(QStringLiteral("Schließen"), this);
    closeButton->setObjectName(QStringLiteral("btnSchliessen"));

    auto *filter = new QGridLayout;
    filter->addWidget(new QLabel(QStringLiteral("Von Material-Nr"), this), 0, 0);
    filter->addWidget(m_nrFrom, 0, 1);
    filter->addWidget(new QLabel(QStringLiteral("Bis Material-Nr"), this), 0, 2);
    filter->addWidget(m_nrTo, 0, 3);
    filter->addWidget(new QLabel(QStringLiteral("Von"), this), 1, 0);
    filter->addWidget(m_from, 1, 1);
    filter->addWidget(new QLabel(QStringLiteral("Bis"), this), 1, 2);
    filter->addWidget(m_to, 1, 3);
    filter->addWidget(refreshButton, 1, 4);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(deleteButton);
    buttons->addStretch();
    buttons->addWidget(printButton);
    buttons->addWidget(closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filter);
    layout->addWidget(m_materialGrid, 1);
    layout->addWidget(m_movementGrid, 2);
    layout->addLayout(buttons);
    resize(640, 560);

    connect(refreshButton, &QPushButton::clicked, this, [this] {
        playSound(Sound::Click);
        refresh();
    });
    connect(deleteButton, &QPushButton::clicked, this, [this] {
        playSound(Sound::Click);
        deleteMovement();
    });
    connect(printButton, &QPushButton::clicked, this, [this] {
        playSound(Sound::Click);
        print();
    });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    // currentCellChanged also fires on a column change within the same row, which reloads the same
    // movements.
    connect(m_materialGrid, &QTableWidget::currentCellChanged, this, [this] { listMovements(); });
    connect(m_movementGrid, &QTableWidget::cellDoubleClicked, this, [this] { changeMovement(); });
    // Runs once here so the window opens already filled.
    refresh();
}

// Read afresh on each call; the number texts are passed as typed, without trimming.
JournalFilter TfrmWarenEinAusjournal::filter() const
{
    return JournalFilter{m_nrFrom->text(), m_nrTo->text(), m_from->date(), m_to->date()};
}

void TfrmWarenEinAusjournal::refresh()
{
    // Remembers the current material's SATZNR before the list is replaced; 0 when no row is
    // current.
    const int chosen = m_materialGrid->currentRow() >= 0 && m_materialGrid->currentRow() < m_materials.size()
                           ? m_materials.at(m_materialGrid->currentRow()).satzNr
                           : 0;
    try {
        m_materials = m_movements.journalMaterials(filter());
    } catch (const std::exception &e) {
        // On failure the material list becomes empty, and so do both grids.
        showDatabaseError(e);
        m_materials.clear();
    }
    // Blocks currentCellChanged while rows are rebuilt, so listMovements() runs once, explicitly,
    // at the end.
    const QSignalBlocker block(m_materialGrid);
    m_materialGrid->setRowCount(int(m_materials.size()));
    int row = 0;
    for (int i = 0; i < m_materials.size(); ++i) {
        m_materialGrid->setItem(i, 0, cell(m_materials.at(i).nr));
        m_materialGrid->setItem(i, 1, cell(m_materials.at(i).bezeichnung));
        // Example: the material that was at row 3 now sits at row 1, so row 1 becomes current. If
        // it is gone, row stays 0 and the first material is chosen.
        if (m_materials.at(i).satzNr == chosen)
            row = i;
    }
    // Row -1 leaves no material current when the list is empty.
    m_materialGrid->setCurrentCell(m_materials.isEmpty() ? -1 : row, 0);
    listMovements();
}

void TfrmWarenEinAusjournal::listMovements()
{
    const int row = m_materialGrid->currentRow();
    // Cleared first, so no selection or a failed query leaves the movement grid empty.
    m_shown.clear();
    if (row >= 0 && row < m_materials.size()) {
        try {
            m_shown = m_movements.journalMovements(m_materials.at(row).satzNr, filter());
        } catch (const std::exception &e) {
            showDatabaseError(e);
        }
    }
    // Uses the default locale; under a German locale a quantity of 1234.5 shows as "1.234,50".
    const QLocale locale;
    m_movementGrid->setRowCount(int(m_shown.size()));
    for (int i = 0; i < m_shown.size(); ++i) {
        const GoodsMovement &m = m_shown.at(i);
        m_movementGrid->setItem(i, 0, cell(locale.toString(m.datum, QStringLiteral("dd.MM.yyyy hh:mm:ss"))));
        m_movementGrid->setItem(i, 1, cell(locale.toString(m.menge, 'f', 2), Qt::AlignRight | Qt::AlignVCenter));
        m_movementGrid->setItem(i, 2, cell(m.text));
    }
    // The first movement becomes current so delete and edit have a target without a click.
    if (!m_shown.isEmpty())
        m_movementGrid->setCurrentCell(0, 0);
}

void TfrmWarenEinAusjournal::deleteMovement()
{
    const int row = m_movementGrid->currentRow();
    // Nothing happens without a current movement row.
    if (row < 0 || row >= m_shown.size())
        return;
    playSound(Sound::Siren);
    if (askConfirmation(QStringLiteral("Sind Sie sicher, daß Sie diesen Datensatz löschen wollen?")) != Answer::Yes)
        return;
    try {
        // Errors are shown, but refresh() still runs so the grids reflect the database.
        m_movements.remove(m_shown.at(row));
    } catch (const std::exception &e) {
        showDatabaseError(e);
    }
    refresh();
}

void TfrmWarenEinAusjournal::changeMovement()
{
    const int row = m_movementGrid->currentRow();
    const int materialRow = m_materialGrid->currentRow();
    if (row < 0 || row >= m_shown.size() || materialRow < 0 || materialRow >= m_materials.size())
        return;
    // Copied because refresh() rebuilds m_shown, and change() needs the movement as it was.
    const GoodsMovement before = m_shown.at(row);
    // The dialog opens with the current material preselected; the user may choose another one.
    TfrmWarenEinAus dialog(m_data, TEntryStatus::estOpen, m_materials.at(materialRow).nr, before, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        m_movements.change(before, dialog.movement());
    } catch (const std::exception &e) {
        showDatabaseError(e);
    }
    refresh();
}

void TfrmWarenEinAusjournal::print()
{
    // Printing uses only the filter, not the selected material or movement.
    const JournalFilter f = filter();
    ListArguments arguments;
    arguments.numberFrom = f.nrFrom;
    arguments.numberTo = f.nrTo;
    arguments.from = f.from;
    arguments.to = f.to;
    m_data.services().printList(listkind::WEAJournal, arguments);
}

}
