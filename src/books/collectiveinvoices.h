#pragma once
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

namespace velmo {

class TdmAllData;

// The period of a collective invoice. An invoice belongs to it when its voucher date lies in it, or, when
// it has none, its day of creation; both bounds count.
struct CollectivePeriod
{
    QDate from;
    QDate to;
    // The current month.
    static CollectivePeriod monthOf(const QDate &day);
    bool isValid() const { return from.isValid() && to.isValid() && from <= to; }
};

// A customer offered for a collective invoice.
struct CollectiveCustomer
{
    int nr = 0;
    QString krz;
    QString name;
    QString ort;
    bool operator==(const CollectiveCustomer &other) const = default;
};

// What a collective statement prints: the customers in the order chosen and the period.
struct CollectiveRun
{
    QList<int> customers;
    CollectivePeriod period;
};

// Prints the collective statement (as a preview or to the printer); true when it was really printed (or
// saved from the preview). The program gives the report form's; tests record.
using CollectiveStatementPrint = std::function<bool(const CollectiveRun &run, bool preview)>;

// One statement per customer listing all the customer's invoices of a period. A run marks the invoices it
// covered with one timestamp of its own, later than every earlier run's, so that the last run can be undone.
class CollectiveInvoices
{
public:
    explicit CollectiveInvoices(TdmAllData &data);

    static QString periodError() { return QStringLiteral("Bis-Datum ist kleiner als Von-Datum."); }
    static QString noCustomersChosen() { return QStringLiteral("Sie haben keine Kunden ausgewählt."); }
    static QString markQuestion()
    {
        return QStringLiteral("Sollen die Rechnungen als \"in einer Sammelrechnung gedruckt\" markiert werden?");
    }

    // The customers with an invoice in the period, between two short names (an empty bound is no bound).
    QList<CollectiveCustomer> customers(const CollectivePeriod &period, const QString &krzFrom, const QString &krzTo);
    // Marks every invoice of the run with one timestamp and commits; returns the invoices marked.
    int mark(const CollectiveRun &run, const QDateTime &now = QDateTime::currentDateTime());
    // Takes the marks off the run's invoices (also marks of earlier runs) and commits.
    int unmark(const CollectiveRun &run);

private:
    int setMark(const CollectiveRun &run, const QVariant &timestamp);

    TdmAllData &m_data;
};

}
