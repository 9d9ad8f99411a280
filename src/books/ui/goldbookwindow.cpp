/*
 * Runs the gold book dialog: the user picks a period, assemble() asks the GoldBook to gather the
 * alloys of that period and lists each one with an unchecked tick, and print() hands the SATZNRs
 * of the ticked rows, the period and the page-break choice to the list printer. Grid row i always
 * belongs to m_alloys[i]. The gathered rows are cleared in done(); the destructor clears them
 * again only when done() did not succeed, as m_cleared records.
 */
#include "books/ui/goldbookwindow.h"
#include "common/dates.h"
#include "common/messages.h"
#include "common/trace.h"
#include "data/datamodule.h"
#include "widgets/sounds.h"
#include "data/listreports.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velmo {

TfrmGoldbuch::TfrmGoldbuch(TdmAllData &data, qint64 sessionGuid, QWidget *parent)
    : QDialog(parent), m_data(data), m_book(data, sessionGuid), m_from(new QCalendarWidget(this)),
      m_to(new QCalendarWidget(this)), m_grid(new QTableWidget(1, 2, this)),
      m_pageBreak(new QCheckBox(QStringLiteral("Seitenumbruch bei jeder Legierung"), this)),
      m_print(new QPushButton(QStringLiteral("&Drucken"), this))
{
    setObjectName(QStringLiteral("frmGoldbuch"));
    setWindowTitle(QStringLiteral("Goldbuch"));
    m_from->setObjectName(QStringLiteral("DatumVon"));
    m_to->setObjectName(QStringLiteral("DatumBis"));
    // The default period is the current month: the end date is the day before the first of next
    // month, so months of 28 to 31 days all end correctly.
    const MonthBounds month = monthBounds(QDate::currentDate());
    m_from->setSelectedDate(month.firstOfMonth);
    m_to->setSelectedDate(month.firstOfNextMonth.addDays(-1));
    m_grid->setObjectName(QStringLiteral("gridMaterial"));
    m_grid->setHorizontalHeaderLabels({QString(), QStringLiteral("Legierung")});
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pageBreak->setObjectName(QStringLiteral("cbSeitenumbruch"));
    m_print->setObjectName(QStringLiteral("btnDrucken"));
    // Printing stays disabled until assemble() has succeeded once.
    m_print->setEnabled(false);

    auto *assembleButton = new QPushButton(QStringLiteral("Daten zusammenstellen"), this);
    assembleButton->setObjectName(QStringLiteral("btnZusammenstellen"));
    auto *all = new QPushButton(QStringLiteral("Alle"), this);
    all->setObjectName(QStringLiteral("btnAlle"));
    auto *none = new QPushButton(QStringLiteral("Keine"), this);
    none->setObjectName(QStringLiteral("btnKeine"));
    auto *close = new QPushButton(QStringLiteral("&Schließen"), this);
    close->setObjectName(QStringLiteral("btnSchliessen"));

    auto *period = new QGroupBox(QStringLiteral("Zeitraum"), this);
    auto *periodLayout = new QHBoxLayout(period);
    auto *fromColumn = new QVBoxLayout;
    fromColumn->addWidget(new QLabel(QStringLiteral("&von"), period));
    fromColumn->addWidget(m_from);
    auto *toColumn = new QVBoxLayout;
    toColumn->addWidget(new QLabel(QStringLiteral("&bis"), period));
    toColumn->addWidget(m_to);
    periodLayout->addLayout(fromColumn);
    periodLayout->addLayout(toColumn);
    periodLayout->addWidget(assembleButton, 0, Qt::AlignBottom);
    auto *choice = new QGroupBox(QStringLiteral("Material-Auswahl"), this);
    auto *choiceLayout = new QVBoxLayout(choice);
    choiceLayout->addWidget(m_grid);
    auto *tickButtons = new QHBoxLayout;
    tickButtons->addWidget(all);
    tickButtons->addWidget(none);
    tickButtons->addStretch();
    choiceLayout->addLayout(tickButtons);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_pageBreak);
    buttons->addStretch();
    buttons->addWidget(m_print);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(period);
    layout->addWidget(choice, 1);
    layout->addLayout(buttons);

    connect(assembleButton, &QPushButton::clicked, this, [this] {
        playSound(Sound::Click);
        assemble();
    });
    connect(all, &QPushButton::clicked, this, [this] { tickAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { tickAll(false); });
    connect(m_print, &QPushButton::clicked, this, [this] {
        playSound(Sound::Click);
        print();
    });
    // Closing goes through accept() and therefore done(), which clears the gathered rows.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

// Runs when done() never cleared successfully. Errors are only traced, because an exception must
// not leave a destructor and a message box cannot be shown here.
TfrmGoldbuch::~TfrmGoldbuch()
{
    if (m_cleared)
        return;
    try {
        m_book.clear();
    } catch (const std::exception &e) {
        trace(QStringLiteral("Goldbuch not cleared: ") + QString::fromUtf8(e.what()));
    }
}

// Clears before closing. On failure the error is shown, the dialog still closes, and m_cleared
// stays false so the destructor tries once more.
void TfrmGoldbuch::done(int result)
{
    try {
        m_book.clear();
        m_cleared = true;
    } catch (const std::exception &e) {
        showDatabaseError(e);
    }
    QDialog::done(result);
}

void TfrmGoldbuch::assemble()
{
    // Only a reversed period is refused; from and to on the same day is accepted.
    if (m_to->selectedDate() < m_from->selectedDate()) {
        showInformation(QStringLiteral("Bis-Datum ist kleiner als Von-Datum."));
        return;
    }
    try {
        // On failure m_alloys, the grid and the print button keep their previous state.
        m_alloys = m_book.assemble(m_from->selectedDate(), m_to->selectedDate());
    } catch (const std::exception &e) {
        showDatabaseError(e);
        return;
    }
    // Every rebuild unticks all rows, including alloys that were ticked before.
    m_grid->setRowCount(int(m_alloys.size()));
    for (int i = 0; i < m_alloys.size(); ++i) {
        auto *tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        tick->setCheckState(Qt::Unchecked);
        m_grid->setItem(i, 0, tick);
        m_grid->setItem(i, 1, new QTableWidgetItem(m_alloys.at(i).bezeichnung));
    }
    // Enabled even when no alloy was found; print() then reports that nothing is chosen.
    m_print->setEnabled(true);
}

void TfrmGoldbuch::tickAll(bool ticked)
{
    // Walks m_alloys, not the grid, and skips a row whose tick item is missing.
    for (int i = 0; i < m_alloys.size(); ++i)
        if (QTableWidgetItem *tick = m_grid->item(i, 0))
            tick->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

// Returns the SATZNRs of the ticked alloys in grid order.
QList<int> TfrmGoldbuch::tickedAlloys() const
{
    QList<int> ticked;
    for (int i = 0; i < m_alloys.size(); ++i)
        if (const QTableWidgetItem *tick = m_grid->item(i, 0); tick && tick->checkState() == Qt::Checked)
            ticked << m_alloys.at(i).satzNr;
    return ticked;
}

void TfrmGoldbuch::print()
{
    const QList<int> ticked = tickedAlloys();
    // With nothing ticked, nothing is printed.
    if (ticked.isEmpty()) {
        showError(QStringLiteral("Sie haben keine Leigierung ausgwählt."));
        return;
    }
    ListArguments arguments;
    arguments.ids = ticked;
    // The dates are read from the calendars at print time.
    arguments.from = m_from->selectedDate();
    arguments.to = m_to->selectedDate();
    arguments.pageBreak = m_pageBreak->isChecked();
    m_data.services().printList(listkind::Goldbuch, arguments);
}

}
