#pragma once
// A small laboratory whose revenue in March and April 2011 the statistics tests know by heart.
#include "data/datamodule.h"
#include "data/fb/database.h"

#include <QDate>
#include <QVariant>

namespace velmo::test::revenue {

// Customers (KUNDEN.NR) and technicians (TECHNIKER.NR).
enum Customer { kAbel = 1, kBerg = 2, kAehm = 3, kZorn = 4 };
enum Technician { kAnna = 1, kOetzi = 2, kZeno = 3 };
// Catalogue: a service and a private service of group 2, a service of group 3, a service that never earns
// anything, and an alloy of the material group 1.
enum Item { kKrone = 10, kVeneer = 11, kPlate = 12, kFree = 13, kGold = 20 };

inline const QDate kMarchFirst(2011, 3, 1);
inline const QDate kMarchLast(2011, 3, 31);

struct Line {
    int item;
    double menge;
    double preis;
    QVariant techniker;
    bool complaint = false;
};

inline void addDocument(fb::Database &db, const QString &table, const QString &nr, int customer, const QDate &created,
                        const QList<Line> &lines)
{
    db.execute(QStringLiteral("INSERT INTO %1 (NR, KUNDENNR, ANGELEGTAM) VALUES (?, ?, ?)").arg(table),
               {nr, customer, created});
    int pos = 0;
    for (const Line &l : lines)
        db.execute(QStringLiteral("INSERT INTO POSITIONEN (BELEGNR, POSNR, BEBSATZNR, MENGE, EINZELPREIS, PREIS, "
                                  "MWSTSATZ, STATUS, TECHNIKERNR, ISTREKLAMIERT) VALUES (?, ?, ?, ?, ?, ?, 19, 0, ?, ?)"),
                   {nr, ++pos, l.item, l.menge, l.preis / l.menge, l.preis, l.techniker,
                    l.complaint ? QStringLiteral("T") : QStringLiteral("F")});
}

// March 2011 (by day of creation):
//   ABEL  R20110310001  Krone 100 (Anna), gold 50 (Anna), Krone 100 (Anna, complained)
//   ÄHM   R20110315001  private veneer 5 × 16 = 80 (Ötzi)             — services only
//   BERG  R201103311000 Krone 5 (Ötzi)                               — a counter of four digits
//         R20110331001  Krone 30 (Ötzi), numbered in March but created on 2 April
//   ABEL  U20110312001  goodwill: Krone 40 (Anna), Krone 7 (Anna, complained)
//   ABEL  R20110325001  plate 1 (no technician), free 0
// Outside March: ABEL R20110228001 Krone 999 (Anna) on 28 February; BERG R20110401001 gold 20 on 1 April.
// ZORN and ZENO have nothing.
inline void insertLaboratory(TdmAllData &data)
{
    fb::Database &db = data.db();
    for (const auto &[nr, krz, name] : QList<std::tuple<int, QString, QString>>{
             {kAbel, "ABEL", "Dr. Abel"}, {kBerg, "BERG", "Dr. Berg"}, {kAehm, "ÄHM", "Dr. Ähm"}, {kZorn, "ZORN", "Dr. Zorn"}})
        db.execute(QStringLiteral("INSERT INTO KUNDEN (NR, KRZ, NAME) VALUES (?, ?, ?)"), {nr, krz, name});
    for (const auto &[nr, krz, name] : QList<std::tuple<int, QString, QString>>{
             {kAnna, "ANNA", "Arndt"}, {kOetzi, "ÖTZI", "Öttinger"}, {kZeno, "ZENO", "Zeller"}})
        db.execute(QStringLiteral("INSERT INTO TECHNIKER (NR, KRZ, NAME) VALUES (?, ?, ?)"), {nr, krz, name});
    for (const auto &[satzNr, nr, grp, privat, bez] : QList<std::tuple<int, QString, int, QString, QString>>{
             {kKrone, "0010", 2, "F", "Krone"},
             {kVeneer, "0020", 2, "T", "Verblendung"},
             {kPlate, "0030", 3, "F", "Basisplatte"},
             {kFree, "0040", 2, "F", "Kulanzleistung"},
             {kGold, "M1", 1, "F", "Goldlegierung"}})
        db.execute(QStringLiteral("INSERT INTO BEB (SATZNR, NR, GRPNR, ISTPRIVAT, BEZEICHNUNG) VALUES (?, ?, ?, ?, ?)"),
                   {satzNr, nr, grp, privat, bez});
    addDocument(db, "RECHNUNG", "R20110310001", kAbel, QDate(2011, 3, 10),
                {{kKrone, 1, 100, kAnna}, {kGold, 1, 50, kAnna}, {kKrone, 1, 100, kAnna, true}});
    addDocument(db, "RECHNUNG", "R20110315001", kAehm, QDate(2011, 3, 15), {{kVeneer, 5, 80, kOetzi}});
    addDocument(db, "RECHNUNG", "R201103311000", kBerg, QDate(2011, 3, 31), {{kKrone, 1, 5, kOetzi}});
    addDocument(db, "RECHNUNG", "R20110331001", kBerg, QDate(2011, 4, 2), {{kKrone, 1, 30, kOetzi}});
    addDocument(db, "KULANZ", "U20110312001", kAbel, QDate(2011, 3, 12), {{kKrone, 1, 40, kAnna}, {kKrone, 1, 7, kAnna, true}});
    addDocument(db, "RECHNUNG", "R20110325001", kAbel, QDate(2011, 3, 25), {{kPlate, 1, 1, {}}, {kFree, 1, 0, {}}});
    addDocument(db, "RECHNUNG", "R20110228001", kAbel, QDate(2011, 2, 28), {{kKrone, 1, 999, kAnna}});
    addDocument(db, "RECHNUNG", "R20110401001", kBerg, QDate(2011, 4, 1), {{kGold, 1, 20, {}}});
    data.CommitChanges();
}

}
