/*
 * Provides the test base classes of each subsystem, each deriving from DatabaseFixture. The calls
 * follow one pattern. An install… method runs once and adds rows every case needs. A start…Case
 * method empties the tables the subsystem touches, puts back rows a test may have deleted,
 * commits, and then calls startCase with the modules to open and, where needed, a fixed date. The
 * add… helpers write single records, either through the subsystem's own store (so store rules
 * apply and the new number comes back) or with direct SQL. The column and count helpers read
 * results back for assertions. Several fixtures also set fields on run(), such as the logged-in
 * user or the cipher key.
 */
#include "support/subsystemfixtures.h"
#include "common/runvalues.h"
#include "masterdata/customerstore.h"
#include "masterdata/technicianstore.h"
#include "shell/optionsform.h"
#include "support/fixtures.h"

#include <QLocale>

namespace velmo::test {

// ---- books ----

CashBookEntry cashBookEntry(const QDate &datum, double betrag, const QString &text)
{
    CashBookEntry entry;
    entry.datum = datum;
    entry.betrag = betrag;
    entry.text = text;
    return entry;
}

void CashBookFixture::startCashBookCase()
{
    resetTables({"DELETE FROM KASSENBUCH"});
    startCase({QStringLiteral("KASSENBUCH")});
}

int CashBookFixture::store(CashBookEntry entry)
{
    // The entry is taken by value, so the number that save() leaves in it is returned without
    // changing the caller's entry.
    CashBookStore(*m_data).save(entry);
    return entry.satzNr;
}

int CashBookFixture::rowCount()
{
    return count(QStringLiteral("SELECT COUNT(*) FROM KASSENBUCH"));
}

double CashBookFixture::storedAmount(int satzNr)
{
    return db().scalar(QStringLiteral("SELECT BETRAG FROM KASSENBUCH WHERE SATZNR = ?"), {satzNr}).toDouble();
}

void PaymentFixture::installPayments(const QString &name)
{
    install(name);
    // These customers are written once at install. startPaymentCase does not empty KUNDEN, so they
    // stay for every case.
    db().execute(QStringLiteral("INSERT INTO KUNDEN (NR, KRZ, NAME, ZAHLUNGSZIEL, SKONTO) VALUES (?, 'DRA', 'Dr. Anders', 14, 2)"),
                 {kDrA});
    db().execute(QStringLiteral("INSERT INTO KUNDEN (NR, KRZ, NAME, ZAHLUNGSZIEL, SKONTO) VALUES (?, 'DRB', 'Dr. Berg', 30, 0)"),
                 {kDrB});
    m_data->CommitChanges();
}

void PaymentFixture::startPaymentCase()
{
    // Invoices, their positions, payments, bank statement entries and cash-book entries are all
    // cleared, so each case starts with no open items.
    resetTables({"DELETE FROM ZAHLUNG", "DELETE FROM BANKUMSATZ", "DELETE FROM KASSENBUCH", "DELETE FROM POSITIONEN",
                 "DELETE FROM RECHNUNG"});
    startCase({QStringLiteral("ZAHLUNGEN"), QStringLiteral("RECHNUNGEN")}, today());
    // The run's user matches the login "anna" that context() hands to PaymentBook.
    run().userNr = 0;
    run().userKrz = QStringLiteral("anna");
}

QString PaymentFixture::addInvoice(int kundenNr, const QDate &datum, double serviceGross, double materialGross)
{
    const QString nr = insertDocument(*m_data, QStringLiteral("RECHNUNG"), datum, kundenNr);
    // The gross total is the sum of both parts, e.g. serviceGross 100 and materialGross 19 give
    // BRUTTOSUMME 119. GEDRUCKTAM is set to the invoice date, so the invoice counts as printed
    // that day.
    db().execute(QStringLiteral("UPDATE RECHNUNG SET GEDRUCKTAM = ?, BRUTTOSUMME = ?, LEIBRUTTOSUMME = ?, MATBRUTTOSUMME = ? "
                                "WHERE NR = ?"),
                 {datum, serviceGross + materialGross, serviceGross, materialGross, nr});
    m_data->CommitChanges();
    return nr;
}

QString PaymentFixture::addCreditNote(const QString &invoice, double gross)
{
    // A credit note is always written for customer DRA and dated today(), whichever invoice it
    // refers to. All of `gross` is booked as services (LEIBRUTTOSUMME).
    const QString nr = insertDocument(*m_data, QStringLiteral("RECHNUNG"), today(), kDrA);
    db().execute(QStringLiteral("UPDATE RECHNUNG SET CONVERTIERTAM = ?, GUTSCHRIFTZU = ?, BRUTTOSUMME = ?, "
                                "LEIBRUTTOSUMME = ? WHERE NR = ?"),
                 {today(), invoice, gross, gross, nr});
    m_data->CommitChanges();
    return nr;
}

PaymentContext PaymentFixture::context(bool mayWrite) const
{
    PaymentContext c;
    c.login = QStringLiteral("anna");
    c.rights = mayWrite ? Rights::full() : Rights::readOnly();
    // "Now" is today() at 10:00, so every payment booked in a case carries the same fixed time.
    c.now = QDateTime(today(), QTime(10, 0));
    return c;
}

qint64 PaymentFixture::open(const QString &invoice)
{
    const std::optional<InvoiceBalance> b = PaymentBook(*m_data, context()).balance(invoice);
    // -1 stands for "no balance found for this invoice".
    return b ? b->open() : -1;
}

// ---- master data ----

void CustomerFixture::installCustomers(const QString &name)
{
    install(name);
    // User 7 is inserted once here, and startCustomerCase logs that same number in.
    db().execute(QStringLiteral("INSERT INTO BENUTZER (NR, KRZ, NAME) VALUES (7, 'anna', 'Anna')"));
    m_data->CommitChanges();
}

void CustomerFixture::startCustomerCase()
{
    resetTables({"DELETE FROM PREISE", "DELETE FROM RECHNUNG", "DELETE FROM KUNDEN"});
    startCase({QStringLiteral("KUNDEN")});
    run().userNr = 7;
}

int CustomerFixture::addCustomer(const QString &krz, const QString &name, QVariant anrede)
{
    CustomerRecord r;
    r.krz = krz;
    r.name = name;
    r.anrede = optionalNumber(anrede);
    // save() fills r.nr, which the method returns as the new customer's number. An empty `anrede`
    // is handed to optionalNumber as it is.
    CustomerStore(*m_data).save(r);
    return r.nr;
}

void TechnicianFixture::installTechnicians(const QString &name)
{
    install(name);
    // User 3 is inserted once here, and startTechnicianCase logs that same number in.
    db().execute(QStringLiteral("INSERT INTO BENUTZER (NR, KRZ, NAME) VALUES (3, 'chef', 'Chef')"));
    m_data->CommitChanges();
}

void TechnicianFixture::startTechnicianCase()
{
    resetTables({"DELETE FROM POSITIONEN", "DELETE FROM TECHNIKER"});
    startCase({QStringLiteral("TECHNIKER")});
    run().userNr = 3;
}

int TechnicianFixture::addTechnician(const QString &krz)
{
    TechnicianRecord r;
    r.krz = krz;
    // The name is built from the abbreviation, e.g. "MAIER" gives "MAIERmann".
    r.name = krz + QStringLiteral("mann");
    TechnicianStore(*m_data).save(r);
    return r.nr;
}

const LookupTableDefinition &lookupTableOf(int command)
{
    const LookupTableDefinition *definition = lookupTableForCommand(command);
    if (!definition)
        qFatal("no lookup table for command %d", command);
    return *definition;
}

void LookupTableFixture::startLookupTableCase()
{
    resetTables({"DELETE FROM POSITIONEN", "DELETE FROM RECHNUNG", "DELETE FROM ANGEBOT", "DELETE FROM KASSEN",
                 "DELETE FROM PREISE", "DELETE FROM BEBKOMBI", "DELETE FROM BEBKNKOMBI", "DELETE FROM JPOSITIONEN",
                 "DELETE FROM JUMBO", "DELETE FROM BEB", "DELETE FROM BEBGRP WHERE NR > 4"});
    // The departments of a new database, whichever a test deleted.
    const QVariantList departments[] = {{2, QStringLiteral("Kronen und Brücken")}, {3, QStringLiteral("Prothetik")},
                                        {4, QStringLiteral("Kieferorthopädie")}};
    for (const QVariantList &department : departments)
        db().execute(QStringLiteral("UPDATE OR INSERT INTO BEBGRP (NR, BEZEICHNUNG) VALUES (?, ?) MATCHING (NR)"),
                     department);
    // The restored departments are committed before startCase, which then opens the master data.
    m_data->CommitChanges();
    startCase({QStringLiteral("STAMMDATEN")});
}

int LookupTableFixture::generatorValue(const QString &generator)
{
    // The generator names come from the definitions of the code.
    return count(QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(generator));
}

// ---- letters ----

void LetterFixture::startLetterCase()
{
    letters::prepare(*m_data);
    startCase({QStringLiteral("STAMMDATEN")}, today());
}

int LetterFixture::stored(Letter l)
{
    // A failed save only gives a warning. The number returned is then whatever `l.nr` held before
    // the call.
    if (!LetterStore(*m_data).save(l))
        qWarning("letter not stored");
    return l.nr;
}

QVariant LetterFixture::column(int nr, const QString &name)
{
    // Column names come from the tests' constants only.
    return db().scalar(QStringLiteral("SELECT ") + name + QStringLiteral(" FROM BRIEFE WHERE NR = ?"), {nr});
}

void LetterFixture::addCustomer(int nr, const QString &krz, const QVariant &anrede, const QVariant &titel,
                                const QString &name)
{
    letters::addCustomer(*m_data, nr, krz, anrede, titel, name);
}

void LetterFixture::addTechnician(int nr, const QString &krz, const QVariant &anrede, const QVariant &vorname,
                                  const QString &name)
{
    letters::addTechnician(*m_data, nr, krz, anrede, vorname, name);
}

void LetterFixture::addTemplate(int nr, const QString &text)
{
    letters::addTemplate(*m_data, nr, text);
}

// ---- shell ----

void UserFixture::startUserCase()
{
    resetTables({"DELETE FROM BENUTZER"});
    // The cipher key is set before startCase, so the case starts with the installation's key.
    run().cipherKey = m_inst.cipherKey;
    startCase();
}

int UserFixture::addUser(const QString &krz, const QString &usersRight, const QString &password)
{
    UserRecord user;
    user.krz = krz;
    user.name = krz + QStringLiteral(" Muster");
    user.newPassword = password;
    // The right is written as text, e.g. "11" gives "BENUTZER=11".
    user.rights = UserRights::fromText(QStringLiteral("BENUTZER=") + usersRight);
    store().save(user);
    return user.nr;
}

QString UserFixture::column(int nr, const QString &name)
{
    // Column names come from the tests' constants only.
    return db().scalar(QStringLiteral("SELECT ") + name + QStringLiteral(" FROM BENUTZER WHERE NR = ?"), {nr}).toString();
}

bool UserFixture::passwordIs(const QString &krz, const QString &password)
{
    // A login with the installation's cipher key and an empty third argument. The password matches
    // when check() returns a value.
    return Login(*m_data, m_inst.cipherKey, QString()).check(krz, password).has_value();
}

void LabordatenFixture::startLabordatenCase()
{
    // resetTables is given both the delete and the insert, so the table holds exactly this one row
    // when the case starts.
    resetTables({"DELETE FROM LABORDATEN",
                 "INSERT INTO LABORDATEN (NAME, VORDRUCKVERWENDEN, UMSATZSTEUER, LOGOSTRECH, SMTPPORT, SMTPTIMEOUT, "
                 "SMTPSSL, SMTPTLS, SMTPAUTH) VALUES ('Mein Dentallabor', 'F', 19, 'F', 25, 30000, -1, 0, 0)"});
    run().cipherKey = m_inst.cipherKey;
    startCase();
}

QVariant LabordatenFixture::column(const QString &name)
{
    // Column names come from the tests' constants only.
    return db().scalar(QStringLiteral("SELECT FIRST 1 ") + name + QStringLiteral(" FROM LABORDATEN"));
}

void OptionsFixture::installOptions(const QString &name)
{
    // The default locale is set for the whole test process before install, so every later
    // QLocale() there formats numbers the German way.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    install(name);
}

void OptionsFixture::startOptionsCase()
{
    resetTables({"DELETE FROM BENUTZER"});
    startCase({}, QDate(2011, 3, 7));
    // User 7 is logged in while BENUTZER is empty; storeUser writes that user later.
    run().userNr = kUserNr;
}

void OptionsFixture::storeUser(const QVariant &options)
{
    // `options` goes into OPTIONEN as it is, so an empty QVariant stores NULL.
    db().execute(QStringLiteral("INSERT INTO BENUTZER (NR, KRZ, NAME, OPTIONEN) VALUES (?, ?, ?, ?)"),
                 {kUserNr, QStringLiteral("TE"), QStringLiteral("Tester"), options});
    m_data->CommitChanges();
}

QString OptionsFixture::storedText()
{
    return OptionsForm::readStoredText(db(), kUserNr);
}

// ---- catalogue ----

void CatalogueFixture::installCatalogue(const QString &name)
{
    install(name);
    // The items the tests write themselves have numbers below 1000.
    db().execute(QStringLiteral("ALTER SEQUENCE GEN_BEBSATZNR RESTART WITH 1000"));
    // The sequence change is committed at once, so the code under test sees the new start.
    m_data->CommitChanges();
}

void CatalogueFixture::startCatalogueCase()
{
    resetTables({"DELETE FROM POSITIONEN", "DELETE FROM RECHNUNG", "DELETE FROM AUFTRAG", "DELETE FROM ANGEBOT",
                 "DELETE FROM KULANZ", "DELETE FROM PREISE", "DELETE FROM JPOSITIONEN", "DELETE FROM JUMBO",
                 "DELETE FROM BEBKOMBI", "DELETE FROM BEBKNKOMBI", "DELETE FROM BEB",
                 // A test may have deleted a group of the new database.
                 "UPDATE OR INSERT INTO BEBGRP (NR, BEZEICHNUNG) VALUES (2, 'Kronen und Brücken') MATCHING (NR)"});
    startCase({QStringLiteral("LEISTUNGEN")});
}

void CatalogueFixture::addItem(int satzNr, const QString &nr, int grpNr, const QString &bezeichnung,
                               const QString &privat, double preis)
{
    // Items written here always carry VAT 19.
    insertCatalogueItem(db(), {satzNr, nr, grpNr, bezeichnung, privat, preis, 19});
}

void BundleFixture::startBundleCase()
{
    resetTables({"DELETE FROM JPOSITIONEN", "DELETE FROM JUMBO", "DELETE FROM JUMBOGRP", "DELETE FROM POSITIONEN",
                 "DELETE FROM BEB"});
    // The items are committed before startCase, so the opened module finds them.
    bundles::insertItems(db());
    m_data->CommitChanges();
    startCase({QStringLiteral("JUMBOS")});
}

QStringList BundleFixture::tableState()
{
    return bundles::tableState(db());
}

void CombinationFixture::startCombinationCase()
{
    // DUMMYKOMBI is cleared together with the two rule tables.
    resetTables({"DELETE FROM BEBKOMBI", "DELETE FROM BEBKNKOMBI", "DELETE FROM DUMMYKOMBI", "DELETE FROM BEB"});
    combinations::insertItems(db());
    m_data->CommitChanges();
    startCase();
}

void CombinationFixture::addRule(TKombiType kind, int owner, int partner)
{
    combinations::addRule(*m_data, kind, owner, partner);
}

QList<int> CombinationFixture::storedPartners(TKombiType kind, int owner)
{
    return combinations::storedPartners(*m_data, kind, owner);
}

int CombinationFixture::counter(TKombiType kind, int owner)
{
    return combinations::counter(db(), kind, owner);
}

int CombinationFixture::scratchRows(qint64 guid)
{
    return combinations::scratchRows(db(), guid);
}

void PriceFixture::installPrices(const QString &name)
{
    install(name);
    // The price helper exists only after installPrices, so every price method needs installPrices
    // to have run first. Its record counter lives as long as the helper. As startPriceCase empties
    // BEB, numbers keep rising across cases: after standardItems (1 to 5) in one case, the first
    // item of the next case gets 6.
    m_prices = std::make_unique<PriceListFixture>(*m_data);
}

void PriceFixture::startPriceCase()
{
    // Every price list but number 1 is deleted; list 1 stays.
    resetTables({"DELETE FROM PREISE", "DELETE FROM BEB", "DELETE FROM KUNDEN", "DELETE FROM PREISLST WHERE NR <> 1"});
    startCase({QStringLiteral("PREISLISTEN")});
}

int PriceFixture::addItem(const QString &nr, int group, const QVariant &istPrivat, double price)
{
    return m_prices->addItem(nr, group, istPrivat, price);
}

int PriceFixture::addList(const QString &name, int belSource, double belPercent, double faktor)
{
    return m_prices->addList(name, belSource, belPercent, faktor);
}

int PriceFixture::createList(const TPreislisteData &settings, const QStringList &download)
{
    return m_prices->createList(settings, download);
}

}
