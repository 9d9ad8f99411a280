/*
 * Builds the page's toolbar, month calendars and planner, and keeps them in step. A calendar
 * click, or an appointment stored on a day not shown, goes through selectDay, which moves the
 * month group, sets the planner's days and reloads the items. Toolbar actions only emit
 * command(number) for the owner, while the grid's signals go straight to the edit, delete and
 * store methods. Every write checks the write right first and reloads afterwards. Database errors
 * are shown, except in the alarm check, which retries silently on the next tick.
 */
#include "calendar/ui/calendarpage.h"

#include "calendar/plannerprint.h"
#include "calendar/plannersearch.h"
#include "calendar/plannerstore.h"
#include "data/datamodule.h"
#include "reports/reportdocument.h"
#include "calendar/ui/itemeditor.h"
#include "calendar/ui/plannerwidget.h"
#include "calendar/ui/printoptions.h"
#include "common/colours.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "widgets/sounds.h"
#include "widgets/stringinput.h"

#include <QAction>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextCharFormat>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmo {

namespace {

// Reads the option as a number and turns it into a colour with colourFromWindows; every planner
// and calendar colour of the page comes through here, read anew on each call.
QColor optionColour(const char *name)
{
    return colourFromWindows(run().readNumber(QLatin1String(name)));
}

}

CalendarPage::CalendarPage(TdmAllData &data, QWidget *parent)
    : QWidget(parent), m_data(data), m_calendarGroup(new QWidget(this)), m_calendarLayout(new QHBoxLayout(m_calendarGroup)),
      m_planner(new PlannerWidget(this)), m_alarmTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("tabKalender"));
    auto *title = new QLabel(QStringLiteral("KONTAKTE & TERMINE"), this);
    title->setObjectName(QStringLiteral("lblHeadingKalender"));
    title->setTextFormat(Qt::PlainText);
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    title->setFont(big);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tbrKalender"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each action keeps its number in the "command" property and, when triggered, only emits
    // command(number). The call order is the toolbar order, so Drucken (905) stands before Löschen
    // (904).
    const auto add = [&](const char *name, const char *text, int number) {
        QAction *action = bar->addAction(QString::fromUtf8(text));
        action->setObjectName(QLatin1String(name));
        action->setProperty("command", number);
        connect(action, &QAction::triggered, this, [this, number] { emit command(number); });
        m_actions << action;
    };
    add("tbtnNewKalender", "Neu", 901);
    add("tbtnOpenKalender", "Öffnen", 902);
    add("tbtnFindKalender", "Suchen", 903);
    add("tbtnPrintKalender", "Drucken", 905);
    add("tbtnDeleteKalender", "Löschen", 904);
    bar->addSeparator();
    add("tbtnBackKalender", "Zurück", 991);

    m_calendarGroup->setObjectName(QStringLiteral("calgrpKalender"));
    m_calendarLayout->setContentsMargins(0, 0, 0, 0);
    m_calendarLayout->setSpacing(4);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(bar);
    layout->addWidget(m_calendarGroup);
    layout->addWidget(m_planner, 1);

    PlannerGrid *grid = m_planner->grid();
    connect(grid, &PlannerGrid::insertRequested, this, &CalendarPage::newAppointment);
    connect(grid, &PlannerGrid::itemActivated, this, &CalendarPage::editItem);
    connect(grid, &PlannerGrid::deleteRequested, this, &CalendarPage::askToDelete);
    // A box moved or resized with the mouse comes back as an update of an existing appointment,
    // never as an insert.
    connect(grid, &PlannerGrid::itemChanged, this, [this](const PlannerItem &item) { store(item, false); });

    connect(m_alarmTimer, &QTimer::timeout, this, [this] { checkAlarms(QDateTime::currentDateTime()); });
    m_alarmTimer->start(30 * 1000);
    applyOptions(run().currentDay());
}

void CalendarPage::applyOptions(const QDate &today)
{
    PlannerColours colours;
    colours.caption = optionColour("PlannerCaptionColor");
    colours.captionTo = optionColour("PlannerCaptionColorTo");
    colours.band1 = optionColour("PlannerBand1Color");
    colours.band2 = optionColour("PlannerBand2Color");
    colours.inactive1 = optionColour("PlannerBandInactive1Color");
    colours.inactive2 = optionColour("PlannerBandInactive2Color");
    m_planner->setColours(colours);
    m_planner->grid()->setRowHeight(run().readNumber(QStringLiteral("PlannerRowHeight")));
    rebuildCalendars(today);
    selectDay(today);
    // Opens the view at 07:00, where the working day that the grid paints in band colours begins.
    m_planner->scrollToTime(QTime(7, 0));
}

void CalendarPage::rebuildCalendars(const QDate &today)
{
    // An option of 0 gives one calendar, and 20 gives twelve.
    const int months = qBound(1, run().readNumber(QStringLiteral("PlannerVisibleMonths")), 12);
    // Surplus calendars go from the end, so those kept stay in place with their connections;
    // missing ones are added after them.
    while (m_calendars.size() > months)
        delete m_calendars.takeLast();
    const QColor from = optionColour("CalenderGradientStart");
    const QColor to = optionColour("CalenderGradientEnd");
    while (m_calendars.size() < months) {
        auto *calendar = new QCalendarWidget(m_calendarGroup);
        calendar->setObjectName(QStringLiteral("calKalender%1").arg(m_calendars.size() + 1));
        calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        calendar->setNavigationBarVisible(true);
        calendar->setGridVisible(false);
        calendar->setLocale(QLocale(QLocale::German, QLocale::Germany));
        calendar->setFirstDayOfWeek(Qt::Monday);
        calendar->setMaximumHeight(200);
        connect(calendar, &QCalendarWidget::clicked, this, &CalendarPage::selectDay);
        m_calendarLayout->addWidget(calendar, 1);
        m_calendars << calendar;
    }
    QTextCharFormat header;
    // The header background is the channel-wise middle of the two gradient colours, made lighter:
    // red 0.2 and 0.6 give 0.4 before lightening.
    header.setBackground(QColor::fromRgbF((from.redF() + to.redF()) / 2, (from.greenF() + to.greenF()) / 2, (from.blueF() + to.blueF()) / 2)
                             .lighter(130));
    header.setFontWeight(QFont::Bold);
    for (QCalendarWidget *calendar : m_calendars) {
        calendar->setHeaderTextFormat(header);
        calendar->setStyleSheet(QStringLiteral("QCalendarWidget QWidget#qt_calendar_navigationbar { background: %1; }")
                                    .arg(from.name()));
    }
    // The first month shown is the previous one.
    m_firstMonth = QDate(today.year(), today.month(), 1).addMonths(m_calendars.size() > 1 ? -1 : 0);
    // With three calendars on 15 March the group shows February, March and April; with one it
    // shows March alone.
    showMonths();
}

void CalendarPage::showMonths()
{
    for (int i = 0; i < m_calendars.size(); ++i) {
        const QDate month = m_firstMonth.addMonths(i);
        const QSignalBlocker block(m_calendars[i]);
        m_calendars[i]->setCurrentPage(month.year(), month.month());
    }
}

void CalendarPage::selectDay(const QDate &day)
{
    // A null or invalid date changes nothing.
    if (!day.isValid())
        return;
    m_selectedDay = day;
    // The group keeps its months while the day is among them; otherwise the day's month moves in.
    const QDate month(day.year(), day.month(), 1);
    // Example: three calendars show February to April. Selecting 10 May finds May at February plus
    // three months, so the group moves and starts with April. With one or two calendars it starts
    // with May itself.
    if (month < m_firstMonth || month >= m_firstMonth.addMonths(int(m_calendars.size())))
        m_firstMonth = month.addMonths(m_calendars.size() > 2 ? -1 : 0);
    for (QCalendarWidget *calendar : m_calendars) {
        const QSignalBlocker block(calendar);
        calendar->setSelectedDate(day);
    }
    showMonths();
    const int days = qBound(1, run().readNumber(QStringLiteral("PlannerVisibleDays")), 31);
    m_planner->setDays(day, days);
    PlannerGrid *grid = m_planner->grid();
    const QTime selected = grid->selectionStart().time();
    // The selected time of day moves to the new day as a single slot: 09:40 gives 9 × 2 + 40 / 30
    // = 19. selectTime also drops any selected appointment.
    grid->selectTime(day, selected.hour() * 2 + selected.minute() / 30, selected.hour() * 2 + selected.minute() / 30);
    // Read after setDays, so the query covers the new days.
    reload();
}

void CalendarPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    reload();
}

void CalendarPage::reload()
{
    if (!m_data.isConnected())
        return;
    PlannerGrid *grid = m_planner->grid();
    try {
        // Both ends are shown days: seven days from Monday 3 March ask for 3 to 9 March. On an
        // error the grid keeps its previous items.
        grid->setItems(PlannerStore(m_data).startingBetween(grid->firstDay(), grid->firstDay().addDays(grid->days() - 1)));
    } catch (const std::exception &e) {
        showDatabaseError(e);
    }
}

bool CalendarPage::mayChange() const
{
    if (run().rightsOf(QLatin1String(kLettersAndAppointmentsModule)).canWrite())
        return true;
    showWarning(noWriteAccessMessage());
    return false;
}

void CalendarPage::newAppointment()
{
    if (!mayChange())
        return;
    PlannerGrid *grid = m_planner->grid();
    // The new appointment spans the grid's slot selection, from its first slot's start to the end
    // of its last slot.
    const PlannerItem item = newPlannerItem(grid->selectionStart(), grid->selectionEnd());
    TfrmPlannerItemEditor editor(item, this);
    if (editor.exec() != QDialog::Accepted)
        return;
    store(editor.item(), true);
}

void CalendarPage::openAppointment()
{
    editItem(m_planner->grid()->selectedKey());
}

void CalendarPage::editItem(const QString &key)
{
    if (key.isEmpty())
        return;
    std::optional<PlannerItem> item;
    try {
        item = PlannerStore(m_data).load(key);
    } catch (const std::exception &e) {
        showDatabaseError(e);
        return;
    }
    // No appointment under the key: the grid is read again so it matches the database.
    if (!item) {
        reload();
        return;
    }
    const bool writable = run().rightsOf(QLatin1String(kLettersAndAppointmentsModule)).canWrite();
    // Without the write right the editor opens read-only, and even an accepted dialog stores
    // nothing.
    TfrmPlannerItemEditor editor(*item, this, !writable);
    if (editor.exec() == QDialog::Accepted && writable)
        store(editor.item(), false);
}

void CalendarPage::store(const PlannerItem &item, bool isNew)
{
    if (!mayChange()) {
        reload();  // an appointment moved with the mouse goes back where it was
        return;
    }
    try {
        PlannerStore planner(m_data);
        // An update returning false is taken as the row being gone, and the message says so.
        if (isNew)
            planner.insert(item);
        else if (!planner.update(item))
            showInformation(QStringLiteral("Der Termin wurde inzwischen an einem anderen Arbeitsplatz gelöscht."));
    } catch (const std::exception &e) {
        showDatabaseError(e);
    }
    // The planner follows the stored appointment. If it now starts outside the shown days (shown
    // 1–7 March, moved to 9 March), selectDay brings its day in and reloads; otherwise a reload
    // suffices. This also runs after a database error.
    if (item.start.date() < m_planner->grid()->firstDay() || item.start.date() >= m_planner->grid()->firstDay().addDays(m_planner->grid()->days()))
        selectDay(item.start.date());
    else
        reload();
    // Selecting comes after the reload, because setItems drops a selection whose item has no box.
    m_planner->grid()->selectItem(item.key);
}

void CalendarPage::findAppointment()
{
    const TextInputResult input = inputText(this, QStringLiteral("Suche nach..."), QStringLiteral("Suchtext:"), QString());
    // A cancelled dialog or an empty text starts no search.
    if (!input.accepted || input.text.isEmpty())
        return;
    QDateTime after;
    QString afterKey;
    // The search continues after the selected appointment, found in the grid's items by its key;
    // with nothing selected, `after` stays null.
    if (const QString selected = m_planner->grid()->selectedKey(); !selected.isEmpty())
        for (const PlannerItem &item : m_planner->grid()->items())
            if (item.key == selected) {
                after = item.start;
                afterKey = item.key;
            }
    try {
        PlannerStore store(m_data);
        // Each found appointment is shown with its day and item selected, its start an hour below
        // the top: 10:30 scrolls to 09:30.
        searchAppointments(store, input.text, [this](const PlannerItem &item) {
            selectDay(item.start.date());
            m_planner->grid()->selectItem(item.key);
            m_planner->scrollToTime(item.start.time().addSecs(-3600));
        }, after, afterKey);
    } catch (const std::exception &e) {
        showDatabaseError(e);
    }
}

void CalendarPage::printPlanner()
{
    TfrmPlannerPrtOptions dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The print takes the grid's first day, day count and row height, and prints the items the
    // grid holds now.
    PlannerView view;
    view.firstDay = m_planner->grid()->firstDay();
    view.days = m_planner->grid()->days();
    view.rowHeightPixels = m_planner->grid()->rowHeight();
    m_data.services().printCalendar(plannerReport(m_planner->grid()->items(), view, dialog.options()));
}

void CalendarPage::deleteAppointment()
{
    const QString key = m_planner->grid()->selectedKey();
    if (key.isEmpty()) {
        showInformation(QStringLiteral("Bitte wählen Sie zuerst einen Termin aus."));
        return;
    }
    askToDelete(key);
}

void CalendarPage::askToDelete(const QString &key)
{
    // The right is checked before the sound and the question, so a user without it hears nothing.
    if (!mayChange())
        return;
    playSound(Sound::Siren);
    if (askConfirmation(QStringLiteral("Sind Sie sicher, daß Sie diesen Datensatz löschen wollen?")) != Answer::Yes)
        return;
    try {
        PlannerStore(m_data).remove(key);
    } catch (const std::exception &e) {
        showDatabaseError(e);
    }
    reload();
}

void CalendarPage::checkAlarms(const QDateTime &now)
{
    // m_showingAlarm is set while the messages are up, so a tick arriving meanwhile returns at
    // once rather than stacking more messages.
    if (m_showingAlarm || !m_data.isConnected())
        return;
    QList<PlannerItem> due;
    // m_alarms lives as long as the page, which lets takeDue hand each alarm out once across
    // ticks.
    try {
        // Lead times reach up to a year in older rows.
        due = m_alarms.takeDue(PlannerStore(m_data).withAlarmStartingBetween(now.addDays(-1), now.addDays(367)), now);
    } catch (const std::exception &) {
        return;  // the next tick tries again
    }
    m_showingAlarm = true;
    for (const PlannerItem &item : due) {
        playSound(Sound::Remind);
        showInformation(AlarmSchedule::message(item, run().shortDateFormat));
    }
    m_showingAlarm = false;
}

}
