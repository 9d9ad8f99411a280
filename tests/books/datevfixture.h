#pragma once
// A month of books for the DATEV export: March 2024 with invoices at 7 % and 19 % (one with both), a credit
// note, a partial transfer with a discount, a cash payment booked into the cash book and cash-book entries
// of their own; and the reader that takes a DATEV file apart again.
#include "books/cashbookstore.h"
#include "books/datevsettings.h"
#include "books/payments.h"
#include "data/datamodule.h"
#include "data/fb/database.h"
#include "support/fixtures.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

namespace velmo::test::datev {

inline const QDate kFrom(2024, 3, 1);
inline const QDate kTo(2024, 3, 31);
inline constexpr int kMuessig = 3;          // the customer with umlauts and an own debtor account
inline constexpr int kMuessigAccount = 12345;

// The settings of the tests: SKR03, advisor 1234567, client 42, fiscal year from January.
inline DatevSettings settings()
{
    DatevSettings s = DatevSettings::defaults(DatevChart::Skr03);
    s.advisor = 1234567;
    s.client = 42;
    return s;
}

// One field of a line: the text without its quotes (doubled quotes made single), and whether it was quoted.
struct Field
{
    QString text;
    bool quoted = false;
};

inline QList<Field> fields(const QString &line)
{
    QList<Field> result;
    Field current;
    bool inQuotes = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (inQuotes) {
            if (c == QLatin1Char('"') && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                current.text += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                inQuotes = false;
            } else {
                current.text += c;
            }
        } else if (c == QLatin1Char('"')) {
            inQuotes = current.quoted = true;
        } else if (c == QLatin1Char(';')) {
            result << current;
            current = Field();
        } else {
            current.text += c;
        }
    }
    result << current;
    return result;
}

// The lines of a file in Windows-1252 with CR LF line ends; empty when a line ends otherwise.
inline QStringList lines(const QByteArray &bytes)
{
    if (!bytes.endsWith("\r\n"))
        return {};
    QString text;
    for (char c : bytes)
        text += QChar(ushort(uchar(c)));  // Latin-1 is enough for the texts of these tests
    QStringList result = text.split(QStringLiteral("\r\n"));
    result.removeLast();
    for (const QString &line : result)
        if (line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')))
            return {};
    return result;
}

// The documents of the month, by name: "A" (DRA, 5 March: 100 € at 7 % and 50 € at 19 %), "B" (Müßig, 8 March:
// twice 33,33 € at 19 %), "C" (DRB, 10 March: 200 € at 7 %), "G" (a credit note of 10 € at 19 % for B, 12 March),
// "F" (DRA, 28 February: 100 € at 19 %, outside the month), "U" (DRB, 20 March, never printed).
struct Month
{
    QHash<QString, QString> numbers;
};

inline QString addDocument(TdmAllData &data, int kunde, const QDate &datum, const QList<QPair<double, double>> &lines,
                           bool printed = true, const QString &creditFor = {})
{
    const QString nr = insertDocument(data, QStringLiteral("RECHNUNG"), datum, kunde);
    int pos = 0;
    for (const auto &line : lines)
        data.db().execute(QStringLiteral("INSERT INTO POSITIONEN (BELEGNR, POSNR, MENGE, EINZELPREIS, PREIS, MWSTSATZ, STATUS) "
                                         "VALUES (?, ?, 1, ?, ?, ?, 0)"),
                          {nr, ++pos, line.first, line.first, line.second});
    data.db().execute(QStringLiteral("EXECUTE PROCEDURE SP_UPD_RECHNUNG_SUMMEN(?)"), {nr});
    if (!creditFor.isEmpty())
        data.db().execute(QStringLiteral("UPDATE RECHNUNG SET CONVERTIERTAM = ?, GUTSCHRIFTZU = ? WHERE NR = ?"),
                          {datum, creditFor, nr});
    else if (printed)
        data.db().execute(QStringLiteral("UPDATE RECHNUNG SET GEDRUCKTAM = ? WHERE NR = ?"), {datum, nr});
    data.CommitChanges();
    return nr;
}

// Customers DRA (1) and DRB (2) are there already; Müßig is added once.
inline Month bookMonth(TdmAllData &data, const PaymentContext &context)
{
    fb::Database &db = data.db();
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM KUNDEN WHERE NR = ?"), {kMuessig}).toInt() == 0)
        db.execute(QStringLiteral("INSERT INTO KUNDEN (NR, KRZ, NAME, STRASSE, PLZ, ORT, DEBITORKONTO) "
                                  "VALUES (?, 'MÜSSIG', 'Zahnärzte Müßig & \"Söhne\"', 'Öschweg 1', '12345', 'Fürth', ?)"),
                   {kMuessig, kMuessigAccount});
    Month m;
    m.numbers["F"] = addDocument(data, 1, QDate(2024, 2, 28), {{100.0, 19.0}});
    m.numbers["A"] = addDocument(data, 1, QDate(2024, 3, 5), {{100.0, 7.0}, {50.0, 19.0}});
    m.numbers["B"] = addDocument(data, kMuessig, QDate(2024, 3, 8), {{33.33, 19.0}, {33.33, 19.0}});
    m.numbers["C"] = addDocument(data, 2, QDate(2024, 3, 10), {{200.0, 7.0}});
    m.numbers["G"] = addDocument(data, kMuessig, QDate(2024, 3, 12), {{-10.0, 19.0}}, true, m.numbers["B"]);
    m.numbers["U"] = addDocument(data, 2, QDate(2024, 3, 20), {{80.0, 7.0}}, false);

    // A: 100 € by transfer and a discount of 3,33 € on 14 March; F: 50 € by offset on 2 March.
    const auto payment = [&](const QString &invoice, const QDate &day, double amount, const char *kind) {
        db.execute(QStringLiteral("INSERT INTO ZAHLUNG (NR, RECHNUNGNR, DATUM, BETRAG, ART, GEBUCHTVON, GEBUCHTAM) "
                                  "VALUES (NEXT VALUE FOR GEN_ZAHLUNGNR, ?, ?, ?, ?, 'anna', ?)"),
                   {invoice, day, amount, QString::fromLatin1(kind), QDateTime(day, QTime(9, 0))});
    };
    payment(m.numbers["A"], QDate(2024, 3, 14), 100.0, "UEB");
    payment(m.numbers["A"], QDate(2024, 3, 14), 3.33, "SKTO");
    payment(m.numbers["F"], QDate(2024, 3, 2), 50.0, "VERR");
    data.CommitChanges();
    // C: 50 € cash on 15 March, into the cash book with it.
    PaymentRequest cash;
    cash.invoices = {m.numbers["C"]};
    cash.datum = QDate(2024, 3, 15);
    cash.amount = 5000;
    cash.kind = PaymentKind::Cash;
    cash.intoCashBook = true;
    PaymentBook(data, context).book(cash);
    // Cash-book entries of their own: old gold sold (no counter account), office supplies (4930, input VAT 19 %),
    // and one of April.
    CashBookStore store(data);
    CashBookEntry gold{CashBookEntry::kNewEntry, QDate(2024, 3, 20), 20.0, QString(), QStringLiteral("KB-7"), 19.0,
                       QStringLiteral("Altgold verkauft")};
    store.save(gold);
    CashBookEntry office{CashBookEntry::kNewEntry, QDate(2024, 3, 21), -11.9, QStringLiteral("4930"), QString(), 19.0,
                         QStringLiteral("Bürobedarf")};
    store.save(office);
    CashBookEntry april{CashBookEntry::kNewEntry, QDate(2024, 4, 2), 5.0, QString(), QString(), 0.0, QStringLiteral("April")};
    store.save(april);
    m.numbers["KB"] = QString::number(office.satzNr);
    return m;
}

}
