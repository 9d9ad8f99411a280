#pragma once
#include "calendar/remindersearch.h"

#include <QDialog>

class QLabel;
class QStandardItemModel;
class QTableView;

namespace velmo {

class TdmAllData;

// "Termine": the birthdays of customers and technicians and the appointments of the week or the month
// (toolbar "Wochenansicht", "Monatsansicht", "Drucken", "Schließen"). The periods come from the day
// given as today.
class TfrmTermineSimple : public QDialog
{
    Q_OBJECT
public:
    TfrmTermineSimple(TdmAllData &data, const QDate &today, QWidget *parent = nullptr);

    // Whether the search of the current period found anything.
    bool found() const { return !m_entries.isEmpty(); }
    const DayPeriod &period() const { return m_period; }
    QTableView *grid() const { return m_grid; }

    void showWeek();
    void showMonth();
    void print();

private:
    void search(const DayPeriod &period);
    void fill();

    TdmAllData &m_data;
    QDate m_today;
    DayPeriod m_period;
    QList<ReminderEntry> m_entries;
    QStandardItemModel *m_model;
    QTableView *m_grid;
    QLabel *m_periodLabel;
};

// Opens "Termine" over `owner`. Quiet: only when the week has birthdays or appointments (the start of
// the program); otherwise always. Returns whether the window was shown.
bool openTermine(QWidget *owner, TdmAllData &data, bool quiet, const QDate &today);

}
