/*
 * Writes the rows that several test programs put into their database, built on three row writers
 * (customers, technicians, catalogue items) that the other helpers reuse. The whole-installation
 * builders start from freshInstallation(name).connect(), add their rows and commit them through
 * the data module before they hand the module back. The per-subject namespaces add committed rows
 * to an existing module or read table contents back as text for comparison. laboratoryWithLists
 * also changes the shared run values: it resets them to today and then applies a login with every
 * right.
 */
#include "support/fixtures.h"
#include "common/dates.h"
#include "common/defaults.h"
#include "common/passwordhash.h"
#include "common/textcipher.h"
#include "documents/belegstore.h"
#include "documents/position.h"
#include "common/runvalues.h"
#include "shell/login.h"
#include "support/testdatabase.h"

#include <QDate>

namespace velmo::test {

namespace {

QVariant textOrNull(const QString &text)
{
    // isEmpty() is true for null and for empty strings alike, so both become an invalid variant,
    // which the insert helpers bind as NULL.
    return text.isEmpty() ? QVariant() : QVariant(text);
}

}

// Only name, street, postcode and town go through textOrNull; krz is bound as given, and the
// QVariant fields are passed on unchanged, so an invalid one stays invalid. The eleven parameters
// follow the column list in order.
void insertCustomer(fb::Database &db, const Customer &c)
{
    db.execute(QStringLiteral("INSERT INTO KUNDEN (NR, KRZ, NAME, ANREDE, TITEL, STRASSE, PLZ, ORT, KZVNR, ZANR, "
                              "PLGESETZLICH) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {c.nr, c.krz, textOrNull(c.name), c.anrede, c.titel, textOrNull(c.strasse), textOrNull(c.plz),
                textOrNull(c.ort), c.kzvnr, c.zanr, c.plGesetzlich});
}

// Same pattern as insertCustomer: name, street, postcode and town become NULL when empty, and
// anredeNr and vorname are passed through as variants.
void insertTechnician(fb::Database &db, const Technician &t)
{
    db.execute(QStringLiteral("INSERT INTO TECHNIKER (NR, KRZ, NAME, ANREDENR, VORNAME, STRASSE, PLZ, ORT) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
               {t.nr, t.krz, textOrNull(t.name), t.anredeNr, t.vorname, textOrNull(t.strasse), textOrNull(t.plz),
                textOrNull(t.ort)});
}

std::unique_ptr<TdmAllData> laboratoryWithLists(const QString &name)
{
    auto data = freshInstallation(name).connect();
    fb::Database &db = data->db();
    // ABEL carries both KZVNR and ZANR; the five empty braces leave anrede, titel, street,
    // postcode and town unset.
    insertCustomer(db, {1, QStringLiteral("ABEL"), QStringLiteral("Dr. Abel"), {}, {}, {}, {}, {}, QStringLiteral("123"),
                        QStringLiteral("456")});
    // BERG's ZANR is an empty text passed straight through as a variant; unlike name or street, it
    // does not go through textOrNull.
    insertCustomer(db, {2, QStringLiteral("BERG"), QStringLiteral("Dr. Berg"), {}, {}, {}, {}, {}, QStringLiteral("789"),
                        QStringLiteral("")});
    const QDate today = QDate::currentDate();
    // The two quotes are dated 61 and 10 days before today, so a date filter can catch one of them
    // and not the other.
    insertDocument(*data, QStringLiteral("ANGEBOT"), today.addDays(-61));
    insertDocument(*data, QStringLiteral("ANGEBOT"), today.addDays(-10));
    // The four invoices take the default customer 1, which is ABEL.
    for (int i = 0; i < 4; ++i)
        insertDocument(*data, QStringLiteral("RECHNUNG"), today);
    // Cash-book entries are placed relative to the first of the current month. Example: today 15
    // March gives the dates 26 February (50), 1 March (100) and 2 March (-30), so the entries
    // inside the month sum to 70. On the first day of a month, the -30 entry falls on tomorrow.
    const QDate first = monthBounds(today).firstOfMonth;
    db.execute(QStringLiteral("INSERT INTO KASSENBUCH (SATZNR, DATUM, BETRAG, TEXT) VALUES (1, ?, 50, 'vorher')"),
               {first.addDays(-3)});
    db.execute(QStringLiteral("INSERT INTO KASSENBUCH (SATZNR, DATUM, BETRAG, TEXT) VALUES (2, ?, 100, 'Bar')"), {first});
    db.execute(QStringLiteral("INSERT INTO KASSENBUCH (SATZNR, DATUM, BETRAG, TEXT) VALUES (3, ?, -30, 'Porto')"),
               {first.addDays(1)});
    // The rows are committed before the run values are touched, so every row is already stored
    // when the test starts.
    data->CommitChanges();
    // run() is shared state; reset(today) comes before applyLogin, so the user and rights are set
    // on top of the reset values.
    run().reset(today);
    LoggedInUser user;
    user.nr = 1;
    user.krz = QStringLiteral("chef");
    user.name = QStringLiteral("Chefin");
    user.rights = fullRightsText();
    applyLogin(user, run());
    return data;
}

QString insertDocument(TdmAllData &data, const QString &table, const QDate &created, int customer)
{
    // The GUID is fetched first because the document number is assigned during insertion; the GUID
    // is the only key the code knows in advance for finding the row again.
    const qint64 guid = data.GetBelegGUID();
    // The table name is spliced in with %1, so `table` must be a literal table name. NETTOSUMME is
    // always 10.
    data.insertNumberedDocument(QStringLiteral("INSERT INTO %1 (KUNDENNR, NETTOSUMME, GUID) VALUES (?, 10, ?)").arg(table),
                                {customer, guid});
    // A document of an earlier day: the database dates a new one itself.
    data.db().execute(QStringLiteral("UPDATE %1 SET ANGELEGTAM = ? WHERE GUID = ?").arg(table), {created, guid});
    // The number is looked up through the GUID after the date update, and this number is returned.
    return data.GetBelegNrFromGuid(table, guid);
}

std::unique_ptr<TdmAllData> installationWithUsers(const QString &name, const QString &key)
{
    auto data = freshInstallation(name).connect();
    // The three users store their passwords in different ways: anna and bernd are enciphered with
    // `key`, and Zoë's is a hash. Only anna gets rights and options.
    data->db().execute(QStringLiteral("INSERT INTO BENUTZER (NR, KRZ, NAME, PASSWORT, RECHTE, OPTIONEN) "
                                      "VALUES (1, 'anna', 'Anna Alt', ?, ?, ?)"),
                       {encipherText(key, QStringLiteral("Geheim1")), fullRightsText(), QStringLiteral("MwSt=19")});
    // bernd's password has two trailing blanks before it is enciphered, and RECHTE and OPTIONEN
    // are not given.
    data->db().execute(QStringLiteral("INSERT INTO BENUTZER (NR, KRZ, NAME, PASSWORT) VALUES (2, 'bernd', 'Bernd Bau', ?)"),
                       {encipherText(key, QStringLiteral("pass  "))});
    // The short name "Zoë" is bound as a parameter rather than written into the SQL text, unlike
    // the other two.
    data->db().execute(QStringLiteral("INSERT INTO BENUTZER (NR, KRZ, NAME, PASSWORT) VALUES (3, ?, 'Zoë Zahn', ?)"),
                       {QStringLiteral("Zoë"), userPasswordHash(QStringLiteral("Zahn3"))});
    data->CommitChanges();
    return data;
}

namespace letters {

void prepare(TdmAllData &data)
{
    fb::Database &db = data.db();
    // Clears the four tables with one unconditional DELETE each.
    for (const char *table : {"BRIEFE", "KUNDEN", "TECHNIKER", "TEXTVORLAGEN"})
        db.execute(QStringLiteral("DELETE FROM ") + QLatin1String(table));
    // The UPDATE has no WHERE, so every LABORDATEN row gets this address.
    db.execute(QStringLiteral("UPDATE LABORDATEN SET NAME = ?, STRASSE = ?, PLZ = ?, ORT = ?"),
               {QStringLiteral("Zahnlabor Weiß"), QStringLiteral("Hauptstraße 5"), QStringLiteral("80331"),
                QStringLiteral("München")});
    data.CommitChanges();
}

Letter letter(const QString &bezeichnung, const QString &text)
{
    Letter l;
    l.bezeichnung = bezeichnung;
    // The sender line repeats the address that prepare() stores in LABORDATEN.
    l.absender = QStringLiteral("Zahnlabor Weiß - Hauptstraße 5, 80331 München");
    // The address lines are separated by '\n' and include umlauts and an apostrophe.
    l.adressat = QStringLiteral("Frau\nDr. Özlem O'Brien\nMühlweg 3\n12345 Köln");
    l.betreff = QStringLiteral("Ihr Auftrag");
    l.datum = QDate(2011, 5, 3);
    l.text = text;
    return l;
}

void addCustomer(TdmAllData &data, int nr, const QString &krz, const QVariant &anrede, const QVariant &titel,
                 const QString &name)
{
    // Each call commits on its own, so each customer is stored before the next call.
    insertCustomer(data.db(), {nr, krz, name, anrede, titel, QStringLiteral("Am Markt 1"), QStringLiteral("50667"),
                               QStringLiteral("Köln")});
    data.CommitChanges();
}

void addTechnician(TdmAllData &data, int nr, const QString &krz, const QVariant &anrede, const QVariant &vorname,
                   const QString &name)
{
    insertTechnician(data.db(), {nr, krz, name, anrede, vorname, QStringLiteral("Lindenweg 7"), QStringLiteral("53111"),
                                 QStringLiteral("Bonn")});
    data.CommitChanges();
}

void addTemplate(TdmAllData &data, int nr, const QString &text)
{
    // BEZEICHNUNG is always 'Vorlage'; only the number and text vary.
    data.db().execute(QStringLiteral("INSERT INTO TEXTVORLAGEN (NR, BEZEICHNUNG, TEXT) VALUES (?, 'Vorlage', ?)"),
                      {nr, text});
    data.CommitChanges();
}

}

void insertCatalogueItem(fb::Database &db, const CatalogueItem &item)
{
    // KOMBI and KNKOMBI always start at 0, even when rule rows are added later with plain INSERTs;
    // counter() reads these columns.
    db.execute(QStringLiteral("INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG, ISTPRIVAT, PREIS, MWSTSATZ, ANZAHLINPOS, "
                              "KOMBI, KNKOMBI) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 0)"),
               {item.satzNr, item.nr, item.grpNr, item.bezeichnung, item.istPrivat, item.preis, item.mwstSatz,
                item.anzahlInPos});
}

void insertCrownWithUncountedRules(fb::Database &db)
{
    // The crown is priced at 45, gold at 5 and solder at 2; satzNr 1 owns both material rules.
    insertCatalogueItem(db, {1, QStringLiteral("0120"), 2, QStringLiteral("Krone"), QStringLiteral("F"), 45});
    insertCatalogueItem(db, {2, QStringLiteral("M1"), 1, QStringLiteral("Gold"), QStringLiteral("F"), 5});
    insertCatalogueItem(db, {3, QStringLiteral("M2"), 1, QStringLiteral("Lot"), QStringLiteral("F"), 2});
    // The BEBKOMBI rows are inserted directly, so the crown's KOMBI counter stays 0 while two
    // rules exist.
    db.execute(QStringLiteral("INSERT INTO BEBKOMBI (BEBSATZNR, KOMBISATZNR) VALUES (1, 2)"));
    db.execute(QStringLiteral("INSERT INTO BEBKOMBI (BEBSATZNR, KOMBISATZNR) VALUES (1, 3)"));
}

void insertPosition(fb::Database &db, const QString &belegNr, int posNr, int satzNr, double preis)
{
    // Only PREIS is filled (EINZELPREIS is not); MENGE is 1, MWSTSATZ 19 and STATUS 0.
    db.execute(QStringLiteral("INSERT INTO POSITIONEN (BELEGNR, POSNR, BEBSATZNR, MENGE, PREIS, MWSTSATZ, STATUS) "
                              "VALUES (?, ?, ?, 1, ?, 19, 0)"),
               {belegNr, posNr, satzNr, preis});
}

void insertManyInvoices(fb::Database &db, int invoices, int positions)
{
    // Customer 1 and catalogue row 1 are inserted without a commit; the db.commit() at the end
    // stores them together with the invoices.
    db.execute(QStringLiteral("INSERT INTO KUNDEN (NR, KRZ, NAME) VALUES (1, 'K1', 'Dr. Müller')"));
    db.execute(QStringLiteral("INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG, MWSTSATZ) VALUES (1, '0010', 2, 'Krone', 7)"));
    // A single EXECUTE BLOCK runs both loops on the server, so invoices × positions rows cost one
    // statement. LPAD(I, 5, '0') gives 1 → R2011030500001. Seven UUID texts of 36 characters make
    // 252 characters, which LEFT cuts to 250 for HINWEIS.
    db.execute(QStringLiteral(
                   "EXECUTE BLOCK (INVOICES INTEGER = ?, POSITIONS INTEGER = ?) AS "
                   "DECLARE I INTEGER = 1; DECLARE P INTEGER; DECLARE NR VARCHAR(20); DECLARE NOTE VARCHAR(255); "
                   "BEGIN "
                   "  WHILE (I <= INVOICES) DO BEGIN "
                   "    NR = 'R20110305' || LPAD(I, 5, '0'); "
                   "    INSERT INTO RECHNUNG (NR, KUNDENNR, PREISLISTENNR, PATIENTENNAME) VALUES (:NR, 1, 1, 'Erika Mustermann'); "
                   "    P = 1; "
                   "    WHILE (P <= POSITIONS) DO BEGIN "
                   "      NOTE = LEFT(UUID_TO_CHAR(GEN_UUID()) || UUID_TO_CHAR(GEN_UUID()) || UUID_TO_CHAR(GEN_UUID()) || "
                   "             UUID_TO_CHAR(GEN_UUID()) || UUID_TO_CHAR(GEN_UUID()) || UUID_TO_CHAR(GEN_UUID()) || "
                   "             UUID_TO_CHAR(GEN_UUID()), 250); "
                   "      INSERT INTO POSITIONEN (BELEGNR, POSNR, BEBSATZNR, MENGE, EINZELPREIS, PREIS, MWSTSATZ, STATUS, HINWEIS) "
                   "      VALUES (:NR, :P, 1, 1, 10.5, 10.5, 7, 0, :NOTE); "
                   "      P = P + 1; "
                   "    END "
                   "    I = I + 1; "
                   "  END "
                   "END"),
               {invoices, positions});
    db.commit();
}

namespace bundles {

void insertItems(fb::Database &db)
{
    // Items inherit the default price of 10; MWSTSATZ and ANZAHLINPOS stay unset.
    insertCatalogueItem(db, {kModel, QStringLiteral("0010"), 2, QStringLiteral("Modell"), QStringLiteral("F")});
    insertCatalogueItem(db, {kCrown, QStringLiteral("0101"), 2, QStringLiteral("Krone privat"), QStringLiteral("T")});
    insertCatalogueItem(db, {kGold, QStringLiteral("M10"), 1, QStringLiteral("Goldlegierung"), QStringLiteral("F")});
}

JumboLine line(int satzNr, double menge)
{
    // Only bebSatzNr and menge are set; the other fields keep their defaults.
    JumboLine l;
    l.bebSatzNr = satzNr;
    l.menge = menge;
    return l;
}

QStringList describe(const QList<JumboLine> &lines)
{
    QStringList text;
    // Example: line(11, 1.5) gives "11 x 1.5".
    for (const JumboLine &l : lines)
        text << QStringLiteral("%1 x %2").arg(l.bebSatzNr).arg(l.menge);
    return text;
}

QStringList tableState(fb::Database &db)
{
    QStringList state;
    // Each query is ordered by its key, so the list is stable and can be compared as a whole. A
    // line reads like "J1/2: 11 x 3".
    for (const fb::Row &row : db.query(QStringLiteral("SELECT NR, BEZEICHNUNG FROM JUMBOGRP ORDER BY NR")))
        state << QStringLiteral("G%1 %2").arg(row[0].toInt()).arg(row[1].toString());
    for (const fb::Row &row : db.query(QStringLiteral("SELECT NR, BEZEICHNUNG, GRPNR FROM JUMBO ORDER BY NR")))
        state << QStringLiteral("J%1 %2 in G%3").arg(row[0].toInt()).arg(row[1].toString()).arg(row[2].toInt());
    for (const fb::Row &row :
         db.query(QStringLiteral("SELECT JUMBONR, POSNR, BEBSATZNR, MENGE FROM JPOSITIONEN ORDER BY JUMBONR, POSNR")))
        state << QStringLiteral("J%1/%2: %3 x %4")
                     .arg(row[0].toInt())
                     .arg(row[1].toInt())
                     .arg(row[2].toInt())
                     .arg(row[3].toDouble());
    return state;
}

}

namespace combinations {

void insertItems(fb::Database &db)
{
    insertCatalogueItem(db, {kCrown, QStringLiteral("0101"), 2, QStringLiteral("Krone privat"), QStringLiteral("T")});
    insertCatalogueItem(db, {kVeneer, QStringLiteral("0102"), 2, QStringLiteral("Verblendung privat"), QStringLiteral("T")});
    insertCatalogueItem(db, {kBelCrown, QStringLiteral("0120"), 3, QStringLiteral("Vollkrone BEL"), QStringLiteral("F")});
    insertCatalogueItem(db, {kGold, QStringLiteral("M10"), 1, QStringLiteral("Goldlegierung"), QStringLiteral("F")});
    insertCatalogueItem(db, {kSolder, QStringLiteral("M20"), 1, QStringLiteral("Lot"), QStringLiteral("F")});
    insertCatalogueItem(db, {kTooth, QStringLiteral("M30"), 1, QStringLiteral("Zahn"), QStringLiteral("T")});
}

void addRule(TdmAllData &data, TKombiType kind, int owner, int partner)
{
    // ktMatKombi writes to BEBKOMBI, and any other kind writes to BEBKNKOMBI. The plain INSERT
    // leaves the owner's counter in BEB as it was.
    data.db().execute(kind == TKombiType::ktMatKombi
                          ? QStringLiteral("INSERT INTO BEBKOMBI (BEBSATZNR, KOMBISATZNR) VALUES (?, ?)")
                          : QStringLiteral("INSERT INTO BEBKNKOMBI (BEBSATZNR, KOMBISATZNR) VALUES (?, ?)"),
                      {owner, partner});
    data.CommitChanges();
}

int counter(fb::Database &db, TKombiType kind, int owner)
{
    // The kind selects KOMBI or KNKOMBI in the same way as addRule. toInt() gives 0 for an invalid
    // variant.
    return db.scalar(kind == TKombiType::ktMatKombi ? QStringLiteral("SELECT KOMBI FROM BEB WHERE SATZNR = ?")
                                                    : QStringLiteral("SELECT KNKOMBI FROM BEB WHERE SATZNR = ?"),
                     {owner})
        .toInt();
}

QList<int> satzNrs(const QList<KombiPartner> &partners)
{
    QList<int> numbers;
    for (const KombiPartner &p : partners)
        numbers << p.satzNr;
    return numbers;
}

QList<int> storedPartners(TdmAllData &data, TKombiType kind, int owner)
{
    // Reads the partners through the program's combinationPartners and keeps only their numbers,
    // in the order returned.
    return satzNrs(combinationPartners(data, kind, owner));
}

int scratchRows(fb::Database &db, qint64 guid)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM DUMMYKOMBI WHERE GUID = ?"), {guid}).toInt();
}

}

namespace documents {

void insertPricedCatalogue(fb::Database &db)
{
    // Both price lists get FAKTOR 1 and the same fixed values in the remaining columns; only the
    // number and name differ.
    const QString list = QStringLiteral("INSERT INTO PREISLST (NR, BEZEICHNUNG, FAKTOR, BEL2PL, BEL2FAKTOR, PRIVATPL, "
                                        "PRIVATFAKTOR, MATERIALPL, MATERIALFAKTOR) VALUES (?, ?, 1, 99999, 0, 99999, 0, 99999, 0)");
    db.execute(list, {kKasse, QStringLiteral("Kasse")});
    db.execute(list, {kPrivat, QStringLiteral("Privat")});
    // The trailing kKasse fills plGesetzlich, so DRX's statutory patients are billed by "Kasse".
    insertCustomer(db, {kKunde, QStringLiteral("DRX"), QStringLiteral("Dr. X"), {}, {}, {}, {}, {}, QStringLiteral("12345"),
                        QStringLiteral("678"), kKasse});
    // The {} for preis overrides the CatalogueItem default of 10 with an invalid variant, so BEB
    // holds no price and prices come only from PREISE.
    insertCatalogueItem(db, {kKrone, QStringLiteral("0010"), 2, QStringLiteral("Krone"), QStringLiteral("F"), {}, 19, 2});
    insertCatalogueItem(db, {kLegierung, QStringLiteral("M1"), 1, QStringLiteral("Legierung"), QStringLiteral("F"), {}, 7, 0});
    insertCatalogueItem(db, {kVerblendung, QStringLiteral("0020"), 2, QStringLiteral("Verblendung"), QStringLiteral("T"), {},
                             19, 0});
    const QString price = QStringLiteral("INSERT INTO PREISE (PREISLISTENNR, BEBSATZNR, BEBNR, PREIS) VALUES (?, ?, ?, ?)");
    db.execute(price, {kKasse, kKrone, QStringLiteral("0010"), 12.345});
    db.execute(price, {kKasse, kLegierung, QStringLiteral("M1"), 40.0});
    db.execute(price, {kKasse, kVerblendung, QStringLiteral("0020"), 20.0});
    // "Privat" has no row for the alloy, so M1 is priced in "Kasse" only.
    db.execute(price, {kPrivat, kKrone, QStringLiteral("0010"), 15.0});
    db.execute(price, {kPrivat, kVerblendung, QStringLiteral("0020"), 25.0});
    insertTechnician(db, {kTechniker, QStringLiteral("TK"), QStringLiteral("Techniker")});
}

QString insertInvoice(TdmAllData &data, const QString &patient)
{
    TBelegHeader header;
    header.kundenNr = kKunde;
    header.preislistenNr = kKasse;
    header.patientenName = patient;
    PositionList list;
    TPosition p;
    p.nr = QStringLiteral("0010");
    p.bebSatzNr = kKrone;
    // Two crowns at 12.345 each make 24.69, which is stored as the position's PREIS.
    p.menge = 2;
    p.einzelpreis = 12.345;
    p.preis = 24.69;
    p.mwstSatz = 19;
    list.positions() << p;
    BelegStore(data, TBelegType::btRechnung, 1).save(header, list);
    // The number is read from `header` after save(), so save() must write it there.
    return header.nr;
}

}

namespace catalogueInUse {

void insert(TdmAllData &data)
{
    fb::Database &db = data.db();
    insertCatalogueItem(db, {kCrown, QStringLiteral("0101"), 2, QStringLiteral("Krone"), QStringLiteral("T"), 100, 19});
    insertCatalogueItem(db, {kBridge, QStringLiteral("0102"), 3, QStringLiteral("Brücke"), QStringLiteral("F"), 200, 19});
    // Group 9 is given to the item meant to have a missing group.
    insertCatalogueItem(db, {kOrphanGroup, QStringLiteral("0103"), 9, QStringLiteral("Ohne Gruppe"), QStringLiteral("F"),
                             30, 19});
    insertCatalogueItem(db, {kGold, QStringLiteral("M1"), 1, QStringLiteral("Gold"), QStringLiteral("F"), 5, 19});
    // kVanished (999) gets a price row but no BEB row; kOrphanGroup gets no price at all.
    for (int item : {int(kCrown), int(kBridge), int(kGold), int(kVanished)})
        db.execute(QStringLiteral("INSERT INTO PREISE (PREISLISTENNR, BEBSATZNR, PREIS) VALUES (1, ?, 1)"), {item});
    for (int jumbo : {1, 2, 3})
        db.execute(QStringLiteral("INSERT INTO JUMBO (NR, BEZEICHNUNG) VALUES (?, 'J')"), {jumbo});
    // Bundle 1 holds the crown, bundle 2 the crown and the bridge, and bundle 3 has no lines.
    const QVariantList lines[] = {{1, 1, int(kCrown)}, {2, 1, int(kCrown)}, {2, 2, int(kBridge)}};  // jumbo 3: empty
    for (const QVariantList &line : lines)
        db.execute(QStringLiteral("INSERT INTO JPOSITIONEN (JUMBONR, POSNR, BEBSATZNR) VALUES (?, ?, ?)"), line);
    // The crown is an owner (gold, in both rule tables) and also a partner (of the bridge), so
    // deleting it touches both sides.
    db.execute(QStringLiteral("INSERT INTO BEBKOMBI (BEBSATZNR, KOMBISATZNR) VALUES (?, ?)"), {int(kCrown), int(kGold)});
    db.execute(QStringLiteral("INSERT INTO BEBKOMBI (BEBSATZNR, KOMBISATZNR) VALUES (?, ?)"), {int(kBridge), int(kCrown)});
    db.execute(QStringLiteral("INSERT INTO BEBKNKOMBI (BEBSATZNR, KOMBISATZNR) VALUES (?, ?)"), {int(kCrown), int(kGold)});
    // The documents get only a number; the positions added below give content only to kInvoiceUsed
    // and kOrderMaterial.
    for (const QString &nr : {kInvoiceUsed, kInvoiceEmpty})
        db.execute(QStringLiteral("INSERT INTO RECHNUNG (NR) VALUES (?)"), {nr});
    db.execute(QStringLiteral("INSERT INTO AUFTRAG (NR) VALUES (?)"), {kOrderMaterial});
    db.execute(QStringLiteral("INSERT INTO ANGEBOT (NR) VALUES (?)"), {kQuoteEmpty});
    db.execute(QStringLiteral("INSERT INTO KULANZ (NR) VALUES (?)"), {kGoodwillEmpty});
    insertPosition(db, kInvoiceUsed, 1, kBridge, 200);
    insertPosition(db, kInvoiceUsed, 2, kGold, 5);
    insertPosition(db, kOrderMaterial, 1, kGold, 5);
    data.CommitChanges();
}

QStringList tableCounts(fb::Database &db)
{
    QStringList counts;
    for (const char *table : {"BEB", "PREISE", "JUMBO", "JPOSITIONEN", "BEBKOMBI", "BEBKNKOMBI", "POSITIONEN", "RECHNUNG",
                              "AUFTRAG", "ANGEBOT", "KULANZ"})
        counts << QStringLiteral("%1=%2").arg(QLatin1String(table),
                                             db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).toString());
    // COALESCE turns each NULL NETTOSUMME into -1, so an unset total is counted instead of being
    // skipped; two invoices with NULL totals give "totals=-2".
    counts << QStringLiteral("totals=") + db.scalar(QStringLiteral("SELECT SUM(COALESCE(NETTOSUMME, -1)) FROM RECHNUNG")).toString();
    return counts;
}

}

}
