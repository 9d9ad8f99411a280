#pragma once
#include "books/revenueservices.h"

#include <QDate>
#include <QList>
#include <QString>

#include <array>
#include <functional>

namespace velmo {

class Progress;
class TdmAllData;

// Whose revenue a statistic lists.
enum class RevenueSubject { Customers, Technicians };

// What the range dialog gives: two short names and two days, both bounds included. An empty short name is
// no bound, so that every name is listed, also those beginning with "Ä", "Ö" or "Ü".
struct RevenueRange
{
    QString krzFrom;
    QString krzTo;
    QDate from;
    QDate to;

    // A day that is missing (or cannot be read) becomes 1 January (from) or 31 December (to) of the year of
    // `today`.
    RevenueRange withDefaultDays(const QDate &today) const;
    // The first and the last day of the month of `day`, and of its year.
    static RevenueRange monthOf(const QDate &day);
    static RevenueRange yearOf(const QDate &day);
};

// One row of the customers' period statistics (services, material and their sum); technicians fill the
// services and the sum only.
struct PeriodRevenue
{
    int nr = 0;
    QString krz;
    double services = 0;
    double material = 0;
    double total = 0;
};

// One row of the technicians' window: invoiced, complained (negative) and goodwill revenue.
struct TechnicianRevenue
{
    int nr = 0;
    QString krz;
    double total = 0;
    double complaints = 0;
    double goodwill = 0;
};

// The sums of a statistic's columns, in the order of its row type.
struct RevenueSums
{
    double first = 0;
    double second = 0;
    double third = 0;
};

// A line of a printed list: the name of the customer or technician and its amounts.
struct PeriodRevenueLine
{
    QString name;
    double services = 0;
    double material = 0;
    double total = 0;
};

struct YearRevenueLine
{
    QString name;
    std::array<double, 12> months{};
    double total() const;
};

// What the revenue reports (19 annual list, 24 and 26 period lists, 32 services statistics) print besides the
// work tables of the session: the period of the headings, whether the annual list is of customers or
// technicians, and the choices of the services statistics.
struct RevenueReportArguments
{
    QDate from;
    QDate to;
    RevenueSubject subject = RevenueSubject::Customers;  // the annual list (the period lists know by their kind)
    ServiceRevenueRequest services;
};

// Prints a revenue report of the kind as a preview or at once, as the user's options say. The program gives
// the report form's; tests record.
using RevenueReportPrint = std::function<void(int kind, const RevenueReportArguments &arguments)>;

// The revenue statistics of customers and technicians. Each computation fills a work table for this
// workstation's session (so that several workstations compute side by side) with a few statements over
// the whole data (grouped sums), all or nothing: a failing computation leaves the figures of the one
// before and throws, so that nothing half-computed is shown or printed. Customers or technicians without
// revenue get 0, not an empty value.
class RevenueFigures
{
public:
    explicit RevenueFigures(TdmAllData &data);

    // The texts of the progress window.
    static QString periodProgressText(RevenueSubject subject);
    static QString yearProgressText(RevenueSubject subject);

    // Revenue of a period, by the day an invoice was created. Customers: services (everything but the
    // material group) and material. Technicians: the services of the positions they made, taken from the
    // invoices whose number carries a day of the period; material stays 0 and the sum is the services.
    void computePeriod(RevenueSubject subject, const RevenueRange &range, Progress &progress);
    // The texts of the running display: "Gesamt: ", "Material: ", "Leistung: " with the amount in ten places and
    // the currency symbol.
    static QStringList periodDisplayTexts(const RevenueSums &sums);
    // "Gesamt: ", "Reklamation: ", "Kulanz: " with the amount as the reports print it.
    static QStringList technicianDisplayTexts(const RevenueSums &sums);

    // Removes the customers without revenue from the period statistics.
    int removeWithoutRevenue();
    QList<PeriodRevenue> periodRevenue();
    // Services, material, total.
    RevenueSums periodSums();
    // The printed list: names from the customers or technicians, ordered by name.
    QList<PeriodRevenueLine> periodLines(RevenueSubject subject);

    // Revenue per month of the year of `range.from`, by the month in the invoice number (an invoice
    // numbered in March counts for March, whenever it was created).
    void computeYear(RevenueSubject subject, const RevenueRange &range, Progress &progress);
    QList<YearRevenueLine> yearLines(RevenueSubject subject);

    // The technicians' window: invoiced positions without complaint, complained positions (negated) and
    // goodwill positions without complaint, by the day the document was created.
    void computeTechnicianChart(const RevenueRange &range, Progress &progress);
    QList<TechnicianRevenue> technicianRevenue();
    // Total, complaints, goodwill.
    RevenueSums technicianSums();
    void clearTechnicianChart();
    // Removes every work row of this session (period, year and chart figures).
    void clearSession();

private:
    qint64 session() const;

    TdmAllData &m_data;
};

}
