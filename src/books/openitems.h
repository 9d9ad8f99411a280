#pragma once
#include "books/payments.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

namespace velmo {

// How long an open invoice is overdue, in the bands of the open-items list.
enum class AgeBand { NotDue, Days1To30, Days31To60, Days61To90, Over90 };
inline constexpr int kAgeBands = 5;
QString ageBandText(AgeBand band);  // "nicht fällig", "1–30 Tage", "31–60 Tage", "61–90 Tage", "über 90 Tage"
AgeBand ageBandOf(int daysOverdue);

using BandAmounts = std::array<Cents, kAgeBands>;

struct OpenItem
{
    InvoiceBalance invoice;
    int daysOverdue = 0;  // 0 while not due
    AgeBand band = AgeBand::NotDue;
};

struct CustomerOpenItems
{
    int kundenNr = 0;
    QString krz;
    QString name;
    QList<OpenItem> items;  // oldest first
    BandAmounts bands{};
    Cents total = 0;
};

// The open items on a day: per customer (by short name) and in total, each in the age bands.
struct OpenItemsReport
{
    QDate asOf;
    QList<CustomerOpenItems> customers;
    BandAmounts bands{};
    Cents total = 0;
    int invoiceCount() const;
};

OpenItemsReport openItemsReport(const QList<InvoiceBalance> &openInvoices, const QDate &asOf);
// The open amount of one customer in the report; 0 when the customer owes nothing.
Cents openAmountOf(const OpenItemsReport &report, int kundenNr);

// CSV for a spreadsheet (UTF-8 with BOM, ";" between fields, decimal comma): one line per invoice, a line per
// customer and one of the total.
QByteArray openItemsCsv(const OpenItemsReport &report);
// The report as lines of text for the command line.
QStringList openItemsLines(const OpenItemsReport &report);

}
