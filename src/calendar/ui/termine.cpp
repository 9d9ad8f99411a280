/*
 * Shows the reminder list for a period and prints it. search() runs ReminderSearch for a DayPeriod
 * on the data module's database and stores the period and the entries. fill() then rebuilds the
 * table model from the stored entries and sets the period label. The constructor and both toolbar
 * commands always call search() before fill(), and print() uses what the last search stored.
 * openTermine builds the window, whose constructor has already searched the week, so quiet callers
 * can skip a window with no entries.
 */
#include "calendar/ui/termine.h"

#include "calendar/plannerprint.h"
#include "data/datamodule.h"
#include "reports/reportdocument.h"
#include "common/messages.h"

#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmo {

// The model starts with no rows and three columns and is parented to the dialog, which deletes it.
TfrmTermineSimple::TfrmTermineSimple(TdmAllData &data, const QDate &today, QWidget *parent)
    : QDialog(parent), m_data(data), m_today(today), m_model(new QStandardItemModel(0, 3, this)), m_grid(new QTableView(this))
{
    setObjectName(QStringLiteral("frmTermineSimple"));
    setWindowTitle(QStringLiteral("Termine"));
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tbrTermine"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The lambda captures the local toolbar by reference; this is sound only because it runs
    // inside the constructor.
    const auto command = [&](const char *name, const QString &text, void (TfrmTermineSimple::*slot)()) {
        QAction *action = bar->addAction(text);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, slot);
    };
    command("tbtnWochenansicht", QStringLiteral("Wochenansicht"), &TfrmTermineSimple::showWeek);
    command("tbtnMonatsansicht", QStringLiteral("Monatsansicht"), &TfrmTermineSimple::showMonth);
    command("tbtnDrucken", QStringLiteral("Drucken"), &TfrmTermineSimple::print);
    bar->addSeparator();
    QAction *close = bar->addAction(QStringLiteral("Schließen"));
    close->setObjectName(QStringLiteral("tbtnSchliessen"));
    connect(close, &QAction::triggered, this, &QDialog::accept);

    // The third column carries each entry's sortDate() text but is hidden at once, so only date
    // and description are visible.
    m_model->setHorizontalHeaderLabels({QStringLiteral("Datum"), QStringLiteral("Beschreibung"), QStringLiteral("Sort-Date")});
    m_grid->setObjectName(QStringLiteral("AdvColumnGrid1"));
    m_grid->setModel(m_model);
    m_grid->setColumnHidden(2, true);
    m_grid->setColumnWidth(0, 120);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->verticalHeader()->hide();
    m_grid->setAlternatingRowColors(true);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setStyleSheet(QStringLiteral("QTableView { alternate-background-color: #E6F0FF; }"));

    m_periodLabel = new QLabel(this);
    m_periodLabel->setObjectName(QStringLiteral("lblZeitraum"));
    QFont bold = m_periodLabel->font();
    bold.setBold(true);
    m_periodLabel->setFont(bold);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(bar);
    layout->addWidget(m_periodLabel);
    layout->addWidget(m_grid, 1);
    resize(520, 420);
    // The week search runs before the dialog is shown, so found() is already valid when
    // openTermine checks it.
    search(reminderWeek(m_today));
    fill();
}

void TfrmTermineSimple::search(const DayPeriod &period)
{
    m_period = period;
    // On a database error the entries are emptied and the error is shown. m_period was already
    // set, so the label still names the requested period over an empty table.
    try {
        m_entries = ReminderSearch(m_data.db(), run().shortDateFormat).search(period);
    } catch (const std::exception &e) {
        m_entries.clear();
        showDatabaseError(e);
    }
}

void TfrmTermineSimple::fill()
{
    // All earlier rows are removed first, so switching between week and month never mixes the two
    // result lists.
    m_model->removeRows(0, m_model->rowCount());
    for (const ReminderEntry &entry : m_entries) {
        QList<QStandardItem *> row{new QStandardItem(entry.datum), new QStandardItem(entry.beschreibung),
                                   new QStandardItem(entry.sortDate())};
        // Any entry that is not an appointment gets a dark red description, which marks it apart
        // from the appointments.
        if (entry.kind != ReminderEntry::Appointment)
            row[1]->setForeground(QColor(0x80, 0x00, 0x40));
        m_model->appendRow(row);
    }
    // Both ends use dd.MM.yyyy, so the label reads like "03.01.2000 - 09.01.2000" for a seven-day
    // period.
    m_periodLabel->setText(QStringLiteral("%1 - %2").arg(m_period.first.toString(QStringLiteral("dd.MM.yyyy")),
                                                        m_period.last.toString(QStringLiteral("dd.MM.yyyy"))));
}

void TfrmTermineSimple::showWeek()
{
    search(reminderWeek(m_today));
    fill();
}

void TfrmTermineSimple::showMonth()
{
    search(reminderMonth(m_today));
    fill();
}

void TfrmTermineSimple::print()
{
    // This prints the entries and period of the last search, whether that was the week or the
    // month.
    m_data.services().printCalendar(reminderReport(m_entries, m_period));
}

bool openTermine(QWidget *owner, TdmAllData &data, bool quiet, const QDate &today)
{
    // The window is a local object and is destroyed when the function returns. exec() blocks until
    // it closes, and the result is true however the user closes it.
    TfrmTermineSimple window(data, today, owner);
    if (quiet && !window.found())
        return false;
    window.exec();
    return true;
}

}
