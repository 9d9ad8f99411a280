#pragma once
#include "calendar/alarms.h"
#include "calendar/planneritem.h"

#include <QDate>
#include <QWidget>

class QAction;
class QCalendarWidget;
class QHBoxLayout;
class QTimer;

namespace velmo {

class PlannerWidget;
class TdmAllData;

// The calendar page of the main window ("KONTAKTE & TERMINE"): the toolbar, the calendar group of
// PlannerVisibleMonths months and the planner of PlannerVisibleDays days from the selected day. The main
// window runs the page commands through newAppointment() … deleteAppointment(). While the page lives,
// a timer looks for due appointment alarms.
class CalendarPage : public QWidget
{
    Q_OBJECT
public:
    CalendarPage(TdmAllData &data, QWidget *parent = nullptr);

    // The planner's days, row height and colours, and the calendar group, from the user's options;
    // shows the previous month first and selects `today`.
    void applyOptions(const QDate &today);
    void selectDay(const QDate &day);
    QDate selectedDay() const { return m_selectedDay; }
    PlannerWidget *planner() const { return m_planner; }
    QList<QAction *> commandActions() const { return m_actions; }

    void newAppointment();
    void openAppointment();
    void findAppointment();
    void printPlanner();
    void deleteAppointment();
    // Shows the alarms due at `now` (each once per run).
    void checkAlarms(const QDateTime &now);
    // Reads the shown days again.
    void reload();

signals:
    void command(int number);

protected:
    // The page reads its days again whenever it comes to the front (another workstation may have changed them).
    void showEvent(QShowEvent *event) override;

private:
    void rebuildCalendars(const QDate &today);
    void showMonths();
    void editItem(const QString &key);
    void store(const PlannerItem &item, bool isNew);
    void askToDelete(const QString &key);
    // The write right of the appointments; without it the user is told so.
    bool mayChange() const;

    TdmAllData &m_data;
    QDate m_selectedDay;
    QDate m_firstMonth;  // of the calendar group
    QList<QAction *> m_actions;
    QWidget *m_calendarGroup;
    QHBoxLayout *m_calendarLayout;
    QList<QCalendarWidget *> m_calendars;
    PlannerWidget *m_planner;
    QTimer *m_alarmTimer;
    AlarmSchedule m_alarms;
    bool m_showingAlarm = false;
};

}
