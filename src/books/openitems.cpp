/*
 * Builds the open-items report from invoice balances and renders it as CSV or as lines of text.
 * openItemsReport groups the invoices that still have an open amount by customer. It gives each
 * invoice its days overdue and age band, and adds the amounts up per customer, per band and in
 * total. The CSV and the lines only read the finished report.
 */
#include "books/openitems.h"

#include <QLocale>
#include <QMap>
#include <algorithm>

namespace velmo {

QString ageBandText(AgeBand band)
{
    switch (band) {
    case AgeBand::NotDue: return QStringLiteral("nicht fällig");
    case AgeBand::Days1To30: return QStringLiteral("1–30 Tage");
    case AgeBand::Days31To60: return QStringLiteral("31–60 Tage");
    case AgeBand::Days61To90: return QStringLiteral("61–90 Tage");
    case AgeBand::Over90: return QStringLiteral("über 90 Tage");
    }
    // Reached only for a value outside the enumerators, and gives an empty text.
    return {};
}

// Days after the due date decide the band: 0 or less is not due, 30 is still in 1–30, 31 starts
// 31–60, and 91 or more is over 90.
AgeBand ageBandOf(int daysOverdue)
{
    if (daysOverdue <= 0)
        return AgeBand::NotDue;
    if (daysOverdue <= 30)
        return AgeBand::Days1To30;
    if (daysOverdue <= 60)
        return AgeBand::Days31To60;
    if (daysOverdue <= 90)
        return AgeBand::Days61To90;
    return AgeBand::Over90;
}

int OpenItemsReport::invoiceCount() const
{
    int count = 0;
    for (const CustomerOpenItems &customer : customers)
        count += int(customer.items.size());
    return count;
}

OpenItemsReport openItemsReport(const QList<InvoiceBalance> &openInvoices, const QDate &asOf)
{
    OpenItemsReport report;
    report.asOf = asOf;
    QMap<QString, CustomerOpenItems> byCustomer;  // sorted by short name, then number
    for (const InvoiceBalance &invoice : openInvoices) {
        // Invoices with a zero or negative open amount are left out entirely, including their
        // customer if nothing else is open.
        if (invoice.open() <= 0)
            continue;
        OpenItem item;
        item.invoice = invoice;
        // Days from the due date to the report's day, never below 0. An invoice due five days
        // after asOf gives 0; one due ten days before gives 10 and the band 1–30.
        item.daysOverdue = qMax<qint64>(0, invoice.dueDate().daysTo(asOf));
        item.band = ageBandOf(item.daysOverdue);
        // The key orders the map: the upper-cased short name, then a control character below every
        // printable one, then the number padded to ten digits. "abc" with number 42 becomes "ABC",
        // separator, "0000000042". So "AB" sorts before "ABC", and for the same short name number
        // 9 comes before 10.
        const QString key = invoice.kundenKrz.toUpper() + QLatin1Char('\x1f') + QString::number(invoice.kundenNr).rightJustified(10, QLatin1Char('0'));
        CustomerOpenItems &customer = byCustomer[key];
        customer.kundenNr = invoice.kundenNr;
        customer.krz = invoice.kundenKrz;
        customer.name = invoice.kundenName;
        customer.items << item;
        customer.bands[int(item.band)] += invoice.open();
        customer.total += invoice.open();
        report.bands[int(item.band)] += invoice.open();
        report.total += invoice.open();
    }
    // Items are sorted only once all are collected, by invoice date and then by number. Customers
    // are copied in the map's key order.
    for (CustomerOpenItems &customer : byCustomer) {
        std::sort(customer.items.begin(), customer.items.end(), [](const OpenItem &a, const OpenItem &b) {
            return a.invoice.datum != b.invoice.datum ? a.invoice.datum < b.invoice.datum : a.invoice.nr < b.invoice.nr;
        });
        report.customers << customer;
    }
    return report;
}

// Returns the first customer with that number; 0 when the customer is not in the report.
Cents openAmountOf(const OpenItemsReport &report, int kundenNr)
{
    for (const CustomerOpenItems &customer : report.customers)
        if (customer.kundenNr == kundenNr)
            return customer.total;
    return 0;
}

namespace {

// German format with a decimal comma and two decimals: 11900 cents gives "119,00".
QString number(Cents cents) { return QLocale(QLocale::German, QLocale::Germany).toString(fromCents(cents), 'f', 2); }
QString day(const QDate &d) { return d.toString(QStringLiteral("dd.MM.yyyy")); }

// A field of a CSV line: quoted when it holds the separator, a quote or a line break.
QString field(QString text)
{
    if (text.contains(QLatin1Char(';')) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n')))
        return QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return text;
}

QStringList bandFields(const BandAmounts &bands)
{
    QStringList fields;
    for (Cents amount : bands)
        fields << number(amount);
    return fields;
}

}

QByteArray openItemsCsv(const OpenItemsReport &report)
{
    QStringList header{QStringLiteral("Kunde"), QStringLiteral("Name"), QStringLiteral("Rechnung"), QStringLiteral("Datum"),
                       QStringLiteral("Fällig"), QStringLiteral("Tage überfällig"), QStringLiteral("Brutto"),
                       QStringLiteral("Offen")};
    for (int band = 0; band < kAgeBands; ++band)
        header << ageBandText(AgeBand(band));
    QStringList lines{header.join(QLatin1Char(';'))};
    for (const CustomerOpenItems &customer : report.customers) {
        for (const OpenItem &item : customer.items) {
            // Each invoice line puts its open amount into its own band's column and 0,00 into the
            // other four.
            BandAmounts bands{};
            bands[int(item.band)] = item.invoice.open();
            lines << (QStringList{field(customer.krz), field(customer.name), item.invoice.printedNr, day(item.invoice.datum),
                                  day(item.invoice.dueDate()), QString::number(item.daysOverdue), number(item.invoice.gross),
                                  number(item.invoice.open())}
                      + bandFields(bands))
                         .join(QLatin1Char(';'));
        }
        // The customer's sum line leaves the invoice columns empty and carries the customer's band
        // sums.
        lines << (QStringList{field(customer.krz), field(QStringLiteral("Summe ") + customer.name), QString(), QString(),
                              QString(), QString(), QString(), number(customer.total)}
                  + bandFields(customer.bands))
                     .join(QLatin1Char(';'));
    }
    lines << (QStringList{QString(), QStringLiteral("Gesamt"), QString(), QString(), QString(), QString(), QString(),
                          number(report.total)}
              + bandFields(report.bands))
                 .join(QLatin1Char(';'));
    // The byte order mark lets spreadsheet programs detect UTF-8. Every line ends with CR LF, the
    // last one included.
    return QByteArray("\xEF\xBB\xBF") + lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
}

QStringList openItemsLines(const OpenItemsReport &report)
{
    QStringList lines;
    lines << QStringLiteral("Offene Posten am %1").arg(day(report.asOf));
    for (const CustomerOpenItems &customer : report.customers) {
        lines << QStringLiteral("%1 %2").arg(customer.krz, customer.name);
        for (const OpenItem &item : customer.items)
            lines << QStringLiteral("  %1  %2  fällig %3  %4  offen %5")
                         .arg(item.invoice.printedNr, day(item.invoice.datum), day(item.invoice.dueDate()),
                              item.daysOverdue > 0 ? QStringLiteral("%1 Tage überfällig").arg(item.daysOverdue)
                                                   : QStringLiteral("nicht fällig"),
                              centsText(item.invoice.open()));
        lines << QStringLiteral("  Summe %1: %2").arg(customer.krz, centsText(customer.total));
    }
    QStringList bands;
    for (int band = 0; band < kAgeBands; ++band)
        bands << QStringLiteral("%1 %2").arg(ageBandText(AgeBand(band)), centsText(report.bands[band]));
    // The last line gives the total, the invoice count over all customers, and each band's sum.
    lines << QStringLiteral("Gesamt: %1 in %2 Rechnungen (%3)")
                 .arg(centsText(report.total))
                 .arg(report.invoiceCount())
                 .arg(bands.join(QStringLiteral(", ")));
    return lines;
}

}
