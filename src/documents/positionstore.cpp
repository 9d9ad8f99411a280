/*
 * Loads and saves one document's rows of POSITIONEN. load reads the rows joined with BEB in POSNR
 * order and sorts each into a priced position or a combination row by its quantity and status.
 * store deletes every row of the document, then inserts the filled positions followed by the
 * combination rows, numbering POSNR consecutively across both. Since the delete runs first, an
 * interrupted store leaves the document incomplete unless the caller's transaction is rolled back.
 */
#include "documents/positionstore.h"

#include "catalogue/materialbatches.h"
#include "common/textutils.h"
#include "data/fb/database.h"
#include "documents/position.h"

namespace velmo::PositionStore {

namespace {

// The STATUS values that mark combination rows; a priced position never holds these.
constexpr int kMaterialKombi = 90;
constexpr int kCostStatementKombi = 91;
constexpr int kNoteLength = 255;  // POSITIONEN.HINWEIS

QVariant technicianOrNull(int technikerNr)
{
    // Technician 0 is written as SQL NULL.
    return technikerNr != 0 ? QVariant(technikerNr) : QVariant();
}

}

PositionList load(fb::Database &db, const QString &belegNr)
{
    // The inner join with BEB leaves out rows whose record is missing from BEB. The scalar
    // subquery yields NULL when no technician matches, which toString turns into an empty
    // abbreviation.
    const QList<fb::Row> rows = db.query(QStringLiteral(
        "SELECT B.NR, B.BEZEICHNUNG, (SELECT T.KRZ FROM TECHNIKER T WHERE (T.NR = P.TECHNIKERNR)), "
        "P.MENGE, P.EINZELPREIS, P.PREIS, P.BEBSATZNR, P.TECHNIKERNR, P.STATUS, B.ISTPRIVAT, "
        "B.KOMBI, P.KOMBISATZNR, P.ISTREKLAMIERT, B.GRPNR, P.MWSTSATZ, P.CHARGE "
        "FROM POSITIONEN P, BEB B WHERE (B.SATZNR = P.BEBSATZNR) AND (P.BELEGNR = ?) "
        "ORDER BY P.BELEGNR, P.POSNR"),
        {belegNr});
    PositionList list;
    for (const fb::Row &r : rows) {
        const double menge = r[3].toDouble();
        const int status = r[8].toInt();
        // A row with quantity 0 becomes a combination row even with an ordinary status, and that
        // status then becomes its typ.
        if (menge != 0 && status != kMaterialKombi && status != kCostStatementKombi) {
            TPosition p;
            p.nr = r[0].toString();
            p.bezeichnung = r[1].toString();
            p.technikerKrz = r[2].toString();
            p.menge = menge;
            p.einzelpreis = r[4].toDouble();
            p.preis = r[5].toDouble();
            p.bebSatzNr = r[6].toInt();
            p.technikerNr = r[7].toInt();
            p.status = status;
            p.istPrivat = r[9].toString();
            p.bebKombi = r[10].toInt();
            p.kombiSatzNr = r[11].toInt();
            // Any value other than "T", including NULL, reads as "F".
            p.istReklamiert = r[12].toString() == QLatin1String("T") ? QStringLiteral("T") : QStringLiteral("F");
            p.bebGrpNr = r[13].toInt();
            p.mwstSatz = r[14].toDouble();
            // Trimmed like setBatch does, so the same batch compares equal in compress.
            p.charge = r[15].toString().trimmed();
            list.positions().append(p);
        } else {
            TKombiPosition k;
            k.nr = r[0].toString();
            k.bezeichnung = r[1].toString();
            k.bebSatzNr = r[6].toInt();
            k.typ = status;
            k.menge = menge;
            k.kombiSatzNr = r[11].toInt();
            list.kombis().append(k);
        }
    }
    return list;
}

void store(fb::Database &db, const QString &belegNr, const PositionList &list, const QString &hinweis)
{
    static const QString insertSql = QStringLiteral(
        "INSERT INTO POSITIONEN (BELEGNR, POSNR, BEBSATZNR, MENGE, TECHNIKERNR, HINWEIS, "
        "EINZELPREIS, PREIS, STATUS, ISTREKLAMIERT, KOMBISATZNR, MWSTSATZ, CHARGE) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    db.execute(QStringLiteral("DELETE FROM POSITIONEN WHERE BELEGNR = ?"), {belegNr});
    fb::Statement insert = db.prepare(insertSql);

    // Works on a copy, so the caller's list keeps its blank rows.
    PositionList filled = list;
    filled.removeUnfilledRows();
    const QString note = hinweis.left(kNoteLength);
    int posNr = 0;
    for (const TPosition &p : filled.positions()) {
        ++posNr;
        // A position without a link gets POSNR + 1000; for example, the third row is stored with
        // link 1003.
        const int link = p.kombiSatzNr != 0 ? p.kombiSatzNr : posNr + 1000;
        insert.execute({belegNr, posNr, p.bebSatzNr, p.menge, technicianOrNull(p.technikerNr), note,
                               roundUnitPrice(p.einzelpreis), roundCents(p.preis),
                               p.status,
                               p.istReklamiert == QLatin1String("T") ? QStringLiteral("T") : QStringLiteral("F"),
                               link, p.mwstSatz, p.isMaterial() ? batchOrNull(p.charge) : QVariant()});
    }
    for (const TKombiPosition &k : filled.kombis()) {
        // Combination rows without a catalogue record are skipped and use no POSNR.
        if (k.bebSatzNr == 0)
            continue;
        ++posNr;
        // Combination rows carry no price; their rate is the one of the position they belong to.
        double rate = 0;
        // The last position with the same link decides the rate; with none, the rate is 0.
        for (const TPosition &p : filled.positions())
            if (p.kombiSatzNr == k.kombiSatzNr)
                rate = p.mwstSatz;
        insert.execute({belegNr, posNr, k.bebSatzNr, k.menge, QVariant(), QStringLiteral("NULL"), 0.0, 0.0,
                               k.typ, QStringLiteral("F"), k.kombiSatzNr, rate, QVariant()});
    }
}

}
