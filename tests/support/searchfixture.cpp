/*
 * Fills an open database with a small, fixed set of records for the search tests: three customers
 * with numbers 1 to 3, four invoices, their positions, one quote, order and goodwill document, and
 * three technicians. The invoices and the other documents refer to the customers by these fixed
 * numbers, and the positions refer to the invoices by number, so the rows are written in that
 * order. Each invoice number carries its creation date (R + year, month, day + sequence). Only
 * R20110305002 gets a collective-invoice print time; the others get NULL. Everything is written
 * through the data module's database and committed once at the end, so a failed statement leaves
 * nothing committed by this function.
 */
#include "support/searchfixture.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <utility>

namespace velmo::test {

void insertSearchFixture(TdmAllData &data)
{
    auto &db = data.db();
    const QVariantList customers[] = {{1, "ALPHA", "Dr. Alpha"}, {2, "BETA", "Dr. Beta"}, {3, "GAMMA", "Dr. Gamma"}};
    for (const QVariantList &c : customers)
        db.execute(QStringLiteral("INSERT INTO KUNDEN (NR, KRZ, NAME) VALUES (?, ?, ?)"), c);

    const QString insertInvoice = QStringLiteral(
        "INSERT INTO RECHNUNG (NR, KUNDENNR, PATIENTENNAME, NETTOSUMME, ANGELEGTAM, SRGEDRUCKTAMUM) "
        "VALUES (?, ?, ?, ?, ?, ?)");
    const QDateTime collectivePrinted(QDate(2011, 4, 1), QTime(10, 0));
    // The dates match the numbers, e.g. R20110305001 is created on 5 March 2011; the net sums
    // differ so that each invoice can be told apart.
    db.execute(insertInvoice, {"R20110305001", 1, "Schaf", 1234.5, QDate(2011, 3, 5), QVariant()});
    db.execute(insertInvoice, {"R20110305002", 2, "Schmidt", 200.0, QDate(2011, 3, 5), collectivePrinted});
    db.execute(insertInvoice, {"R20110503001", 3, QString::fromUtf8("Müller"), 300.0, QDate(2011, 5, 3), QVariant()});
    db.execute(insertInvoice, {"R20110601001", 2, "Zander", 50.0, QDate(2011, 6, 1), QVariant()});

    const QString insertPosition = QStringLiteral(
        "INSERT INTO POSITIONEN (BELEGNR, POSNR, STATUS, ISTREKLAMIERT) VALUES (?, ?, ?, ?)");
    // The rows pair STATUS 0 or 1 with ISTREKLAMIERT "F", "T" or NULL. R20110601001 has STATUS 1
    // on one position and "T" on the other.
    const QVariantList positions[] = {
        {"R20110305001", 1, 0, "F"}, {"R20110305001", 2, 1, "F"},
        {"R20110305002", 1, 0, "T"},
        {"R20110503001", 1, 0, QVariant()},
        {"R20110601001", 1, 1, "F"}, {"R20110601001", 2, 0, "T"},
    };
    for (const QVariantList &p : positions)
        db.execute(insertPosition, p);

    const std::pair<const char *, const char *> otherDocuments[] = {
        {"ANGEBOT", "K20110305001"}, {"AUFTRAG", "A20110305001"}, {"KULANZ", "U20110305001"}};
    // The table name is put into the text, since SQL cannot take a table name as a parameter;
    // number and date are passed as parameters.
    for (const auto &[table, nr] : otherDocuments)
        db.execute(QStringLiteral("INSERT INTO %1 (NR, KUNDENNR, PATIENTENNAME, NETTOSUMME, ANGELEGTAM) "
                                  "VALUES (?, 1, 'Schaf', 10, ?)").arg(QLatin1String(table)),
                   {QString::fromLatin1(nr), QDate(2011, 3, 5)});

    const QVariantList technicians[] = {{1, "MAIER", "Maier", "Anna"}, {2, "MUELLER", "Müller", "Bernd"},
                                        {3, "SCHULZE", "Schulze", "Carla"}};
    for (const QVariantList &t : technicians)
        db.execute(QStringLiteral("INSERT INTO TECHNIKER (NR, KRZ, NAME, VORNAME) VALUES (?, ?, ?, ?)"), t);
    data.CommitChanges();
}

}
