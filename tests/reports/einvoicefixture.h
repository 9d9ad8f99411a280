#pragma once
// A laboratory ready for electronic invoices (address, VAT id, bank account), its customers and a small
// catalogue with units, for the tests of the e-invoice XML, the hybrid PDF, the GiroCode and the mailing.
#include "common/textutils.h"
#include "data/datamodule.h"
#include "data/fb/database.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QtTest>

namespace velmo::test {

struct EInvoiceFixture
{
    // Catalogue entries (BEB.SATZNR).
    static constexpr int kModell = 1;     // BEL service 0010, pieces, 7 %
    static constexpr int kKrone = 2;      // BEL service 1022, pieces, 7 %
    static constexpr int kPrivat = 3;     // private service P100, pieces, 19 %
    static constexpr int kLegierung = 4;  // alloy M1, grams, 7 %
    static constexpr int kRabatt = 5;     // discount R1, no unit, 7 %
    static constexpr int kBote = 6;       // courier B1, lump sum, 0 %
    static constexpr int kKombi = 7;      // material of a combination row, pieces, 7 %

    // Customers (KUNDEN.NR).
    static constexpr int kDrZahn = 1;     // full address, mail, 14 days, 2 % discount
    static constexpr int kOhneStrasse = 2;  // no street
    static constexpr int kWien = 3;       // in Austria

    static constexpr const char *kIban = "DE89370400440532013000";
    static constexpr const char *kBic = "COBADEFFXXX";
    static constexpr const char *kLabName = "Dentallabor Zahnwerk GmbH";

    struct Line {
        int beb;
        double menge;
        double einzelpreis;
        double mwstSatz;
        int status = 0;
    };

    static void insertMasterData(TdmAllData &data)
    {
        fb::Database &db = data.db();
        db.execute(QStringLiteral("UPDATE LABORDATEN SET NAME = ?, STRASSE = ?, PLZ = ?, ORT = ?, USTIDNR = ?, "
                                  "STEUERNR = ?, IBAN = ?, BIC = ?, BANK = ?, ZAHLUNGSBEDINGUNGEN = ?"),
                   {QString::fromLatin1(kLabName), QStringLiteral("Werkstraße 5"), QStringLiteral("50667"),
                    QStringLiteral("Köln"), QStringLiteral("DE123456789"), QStringLiteral("214/5678/0815"),
                    QString::fromLatin1(kIban), QString::fromLatin1(kBic), QStringLiteral("Commerzbank Köln"),
                    QStringLiteral("Bei Zahlung innerhalb <ZAHLUNGSZIEL> Tagen gewähren wir Ihnen <SKONTO>% Skonto "
                                   "auf die erbrachten Leistungen:")});
        const QString customerSql = QStringLiteral(
            "INSERT INTO KUNDEN (NR, KRZ, NAME, STRASSE, PLZ, ORT, LAND, EMAIL, ZAHLUNGSZIEL, SKONTO) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        db.execute(customerSql, {kDrZahn, "ZAHN", QStringLiteral("Dr. Xaver Zahn"), QStringLiteral("Hauptstraße 1"),
                                 "50668", QStringLiteral("Köln"), QStringLiteral("Deutschland"),
                                 QStringLiteral("praxis@zahn.example, abrechnung@zahn.example"), 14, 2});
        db.execute(customerSql, {kOhneStrasse, "LEER", QStringLiteral("Dr. Leer"), QVariant(), "10115",
                                 QStringLiteral("Berlin"), QVariant(), QStringLiteral("leer@praxis.example"), 30, 0});
        db.execute(customerSql, {kWien, "WIEN", QStringLiteral("Dr. Wiener"), QStringLiteral("Ring 3"), "1010",
                                 QStringLiteral("Wien"), QStringLiteral("Österreich"), QVariant(), 0, 0});
        const QString bebSql = QStringLiteral(
            "INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG, ISTPRIVAT, MATTYP, MWSTSATZ, MENR) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        db.execute(bebSql, {kModell, "0010", 2, QStringLiteral("Modell"), "F", QVariant(), 7, 1});
        db.execute(bebSql, {kKrone, "1022", 2, QStringLiteral("Vollkrone/Metall"), "F", QVariant(), 7, 1});
        db.execute(bebSql, {kPrivat, "P100", 2, QStringLiteral("Individuelle Charakterisierung"), "T", QVariant(), 19, 1});
        db.execute(bebSql, {kLegierung, "M1", 1, QStringLiteral("Goldlegierung Typ 4"), "F", 0, 7, 2});
        db.execute(bebSql, {kRabatt, "R1", 2, QStringLiteral("Treuerabatt"), "F", QVariant(), 7, QVariant()});
        db.execute(bebSql, {kBote, "B1", 2, QStringLiteral("Botendienst"), "F", QVariant(), 0, QVariant()});
        db.execute(bebSql, {kKombi, "K1", 1, QStringLiteral("Kombi-Material"), "F", 3, 7, 1});
        data.CommitChanges();
    }

    // An invoice as the editor stores it; a credit note (convertiert) is the exact negation of its lines
    // (quantities and line totals) and names the invoice it corrects in GUTSCHRIFTZU.
    static QString addInvoice(TdmAllData &data, int kunde, const QList<Line> &lines, const QDate &gedrucktAm,
                              bool creditNote = false, const QString &sourceInvoice = QString())
    {
        const qint64 guid = data.GetBelegGUID();
        data.insertNumberedDocument(
            "INSERT INTO RECHNUNG (KUNDENNR, PREISLISTENNR, PATIENTENNAME, GEDRUCKTAM, CONVERTIERTAM, GUTSCHRIFTZU, GUID) "
            "VALUES (?, 1, ?, ?, ?, ?, ?)",
            {kunde, QStringLiteral("Erika Mustermann"), gedrucktAm, creditNote ? QVariant(gedrucktAm) : QVariant(),
             sourceInvoice.isEmpty() ? QVariant() : QVariant(sourceInvoice), guid});
        const QString nr = data.GetBelegNrFromGuid("RECHNUNG", guid);
        int pos = 0;
        const double sign = creditNote ? -1 : 1;
        for (const Line &l : lines)
            data.db().execute("INSERT INTO POSITIONEN (BELEGNR, POSNR, BEBSATZNR, MENGE, EINZELPREIS, PREIS, MWSTSATZ, STATUS) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                              {nr, ++pos, l.beb, sign * l.menge, l.einzelpreis, roundCents(sign * l.menge * l.einzelpreis),
                               l.mwstSatz, l.status});
        data.db().execute("EXECUTE PROCEDURE SP_UPD_RECHNUNG_SUMMEN(?)", {nr});
        data.CommitChanges();
        return nr;
    }

    // The checker of CII e-invoices, or empty when this machine has none.
    static QString validator()
    {
        const QString path = qEnvironmentVariable("VELMO_VALIDATE_CII");
        return QFile::exists(path) ? path : QString();
    }

    // Runs the checker on a file: empty when it passes, else its report.
    static QString validationErrors(const QString &file)
    {
        QProcess checker;
        checker.setProcessChannelMode(QProcess::MergedChannels);
        checker.start(validator(), {file});
        if (!checker.waitForFinished(180000))
            return QStringLiteral("validate-cii did not finish");
        if (checker.exitStatus() == QProcess::NormalExit && checker.exitCode() == 0)
            return QString();
        return QString::fromUtf8(checker.readAll());
    }
};

}
