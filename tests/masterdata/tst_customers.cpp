/*
 * Checks CustomerStore and firstMissingCustomerField against a test database. It covers which
 * required field is reported first, whether saving and loading keep every field and the change
 * stamps, where new numbers come from, and when deleting or saving is refused. initTestCase
 * installs the database once, and each case then starts through startCustomerCase and ends through
 * endCase. Refusals come in two ways: a StoreRefusal carries a German message that is compared
 * word for word, and an fb::Error comes from the database itself.
 */
#include "common/messages.h"
#include "common/runvalues.h"
#include "data/fb/error.h"
#include "common/storerefusal.h"
#include "masterdata/customerstore.h"
#include "support/testdatabase.h"
#include "support/testsupport.h"
#include "support/subsystemfixtures.h"

#include <QtTest>

using namespace velmo;

namespace {

// A customer with every edited field filled, the name with an apostrophe and umlauts.
CustomerRecord fullCustomer()
{
    CustomerRecord r;
    r.krz = QStringLiteral("OBRIEN");
    r.anrede = 3;
    r.titel = 2;
    r.name = QStringLiteral("O'Brien & Söhne");
    r.strasse = QStringLiteral("Hauptstraße 1");
    r.plz = QStringLiteral("50667");
    r.ort = QStringLiteral("Köln");
    r.land = QStringLiteral("Deutschland");
    r.tel1 = QStringLiteral("0221 1");
    r.tel2 = QStringLiteral("0171 2");
    r.tel3 = QStringLiteral("0221 3");
    r.tel4 = QStringLiteral("0221 4");
    r.fax = QStringLiteral("0221 5");
    r.email = QStringLiteral("praxis@example.de");
    r.kzvnr = QStringLiteral("1234567890");
    r.zanr = QStringLiteral("ZA-4711");
    r.abrbereich = QStringLiteral("NR");
    r.blz = QStringLiteral("37050198");
    r.kontonr = QStringLiteral("123456789012");
    r.bank = QStringLiteral("Sparkasse Köln");
    r.plGesetzlich = 1;
    r.skonto = 2.5;
    r.zahlungsziel = 30;
    // A leap day, and a photo with a zero byte inside; the explicit length of 11 keeps the bytes
    // after the zero.
    r.geburtstag = QDate(1960, 2, 29);
    r.infotext = QStringLiteral("Bitte nur 'vormittags' anrufen - äöüß");
    r.photo = QByteArray("\x89PNG\r\n\x1a\n\x00\x01\x02", 11);
    return r;
}

}

class TestCustomers : public QObject, private test::CustomerFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void requiredFieldsInOrder_data();
    void requiredFieldsInOrder();
    void storeRoundTripKeepsEveryField();
    void newCustomerNumberComesFromTheGenerator();
    void refusedCharacterStoresNothing();
    void deleteRemovesOnlyTheCustomersPrices();
    void aCustomerOfDocumentsIsNotDeleted();
    void shortNamesAreUnique();
    void bankAccountsAreCheckedAndStoredInMachineForm_data();
    void bankAccountsAreCheckedAndStoredInMachineForm();
};

void TestCustomers::initTestCase() { installCustomers(QStringLiteral("masterdata-customers")); }
void TestCustomers::init() { startCustomerCase(); }
void TestCustomers::cleanup() { endCase(); }

void TestCustomers::requiredFieldsInOrder_data()
{
    QTest::addColumn<QString>("krz");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("message");
    // The short name is checked before the name, and text made only of blanks counts as empty.
    QTest::newRow("both empty: short name first") << "" << "" << "Krz" << "Das Feld Kürzel muß einen Wert haben.";
    QTest::newRow("blank short name") << "   " << "Dr. Alpha" << "Krz" << "Das Feld Kürzel muß einen Wert haben.";
    QTest::newRow("no name") << "ALPHA" << "" << "Name" << "Das Feld Name muß einen Wert haben.";
    QTest::newRow("blank name") << "ALPHA" << " " << "Name" << "Das Feld Name muß einen Wert haben.";
    // With both given no field is missing, so the expected control and message are empty.
    QTest::newRow("both given") << "ALPHA" << "Dr. Alpha" << "" << "";
}

void TestCustomers::requiredFieldsInOrder()
{
    QFETCH(QString, krz);
    QFETCH(QString, name);
    QFETCH(QString, control);
    QFETCH(QString, message);
    CustomerRecord r;
    r.krz = krz;
    r.name = name;
    const std::optional<MissingField> missing = firstMissingCustomerField(r);
    // A missing result is turned into empty strings so that the row with both fields given
    // compares too.
    QCOMPARE(missing ? missing->control : QString(), control);
    QCOMPARE(missing ? missing->message : QString(), message);
}

void TestCustomers::storeRoundTripKeepsEveryField()
{
    CustomerStore store(*m_data);
    CustomerRecord written = fullCustomer();
    const test::StepDays storing;  // the database server stamps the day
    // save fills in written.nr, which the update below and load then use.
    store.save(written);
    // Columns the editor does not know keep what another program wrote.
    m_data->db().execute(QStringLiteral("UPDATE KUNDEN SET PLPRIVAT = 5, ISTMWSTAUFSR = 'T' WHERE NR = ?"),
                         {written.nr});

    // load returns no value for a number without a customer, which the delete test relies on.
    std::optional<CustomerRecord> read = store.load(written.nr);
    QVERIFY(read);
    QCOMPARE(read->name, written.name);
    QCOMPARE(read->infotext, written.infotext);
    QCOMPARE(read->anrede, written.anrede);
    QCOMPARE(read->titel, written.titel);
    QCOMPARE(read->plGesetzlich, written.plGesetzlich);
    QCOMPARE(read->abrbereich, written.abrbereich);
    QCOMPARE(read->skonto, 2.5);
    QCOMPARE(read->zahlungsziel, 30);
    QCOMPARE(read->geburtstag, QDate(1960, 2, 29));
    QCOMPARE(read->photo, written.photo);
    QCOMPARE((QStringList{read->krz, read->strasse, read->plz, read->ort, read->land, read->tel1, read->tel2,
                          read->tel3, read->tel4, read->fax, read->email, read->kzvnr, read->zanr, read->blz,
                          read->kontonr, read->bank}),
             (QStringList{written.krz, written.strasse, written.plz, written.ort, written.land, written.tel1,
                          written.tel2, written.tel3, written.tel4, written.fax, written.email, written.kzvnr,
                          written.zanr, written.blz, written.kontonr, written.bank}));
    // The first save stamps the day and user of creation and leaves the change day empty.
    QVERIFY(storing.contains(read->stamps.createdOn));
    QCOMPARE(read->stamps.createdBy, QStringLiteral("anna"));
    QVERIFY(!read->stamps.changedOn.isValid());

    // Emptied fields are stored as NULL; the change is stamped.
    read->name = QStringLiteral("Zahnarztpraxis Müller");
    // Clearing the strings, resetting the optional salutation and setting an invalid date each
    // empty a field.
    read->strasse.clear();
    read->anrede.reset();
    read->geburtstag = QDate();
    read->photo.clear();
    store.save(*read);
    // One row must match all conditions at once: the emptied fields are NULL, and the two columns
    // set outside the store are unchanged.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM KUNDEN WHERE NR = ? AND STRASSE IS NULL AND ANREDE IS NULL "
                                  "AND GEBURTSTAG IS NULL AND PHOTO IS NULL AND PLPRIVAT = 5 AND ISTMWSTAUFSR = 'T'"),
                   {written.nr}),
             1);
    const std::optional<CustomerRecord> changed = store.load(written.nr);
    QCOMPARE(changed->name, QStringLiteral("Zahnarztpraxis Müller"));
    // The second save stamps the change day and user and keeps the creation user.
    QVERIFY(storing.contains(changed->stamps.changedOn));
    QCOMPARE(changed->stamps.changedBy, QStringLiteral("anna"));
    QCOMPARE(changed->stamps.createdBy, QStringLiteral("anna"));
}

void TestCustomers::newCustomerNumberComesFromTheGenerator()
{
    // After a restart with 41, the first save gets 42. The second save of the same record updates
    // it, so there is still one row and the generator stays at 42.
    m_data->db().execute(QStringLiteral("ALTER SEQUENCE GEN_KUNDENNR RESTART WITH 41"));
    m_data->CommitChanges();
    CustomerStore store(*m_data);
    CustomerRecord r;
    r.krz = QStringLiteral("NEU");
    r.name = QStringLiteral("Neu");
    store.save(r);
    QCOMPARE(r.nr, 42);
    r.name = QStringLiteral("Neu, zweimal gespeichert");
    store.save(r);
    QCOMPARE(r.nr, 42);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM KUNDEN")), 1);
    QCOMPARE(count(QStringLiteral("SELECT GEN_ID(GEN_KUNDENNR, 0) FROM RDB$DATABASE")), 42);
}

void TestCustomers::refusedCharacterStoresNothing()
{
    CustomerStore store(*m_data);
    CustomerRecord r;
    r.krz = QStringLiteral("EURO");
    // The name holds ř, which the database refuses; the resulting fb::Error must be a
    // transliteration error whose message names that character.
    r.name = QStringLiteral("Praxis Dvořák");
    bool refused = false;
    try {
        store.save(r);
    } catch (const fb::Error &e) {
        refused = e.isTransliterationError();
        QVERIFY2(e.message().contains(QStringLiteral("ř")), qPrintable(e.message()));
    }
    QVERIFY(refused);
    // The failed save leaves the number at 0 and no row behind, and the same record saves once the
    // character is gone.
    QCOMPARE(r.nr, 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM KUNDEN")), 0);

    r.name = QStringLiteral("Praxis Euro");
    store.save(r);
    QVERIFY(r.nr > 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM KUNDEN")), 1);
}

void TestCustomers::deleteRemovesOnlyTheCustomersPrices()
{
    const int alpha = addCustomer(QStringLiteral("ALPHA"), QStringLiteral("Alpha"));
    const int beta = addCustomer(QStringLiteral("BETA"), QStringLiteral("Beta"));
    const QString insertPrice = QStringLiteral("INSERT INTO PREISE (PREISLISTENNR, BEBSATZNR, PREIS, KUNDENNR) "
                                               "VALUES (1, ?, 10, ?)");
    // Two prices belong to alpha, one to beta and one to no customer; after alpha is removed, the
    // other two remain.
    m_data->db().execute(insertPrice, {1, alpha});
    m_data->db().execute(insertPrice, {2, alpha});
    m_data->db().execute(insertPrice, {3, beta});
    m_data->db().execute(insertPrice, {4, QVariant()});
    m_data->CommitChanges();

    // Each call builds its own CustomerStore over the same data module.
    CustomerStore(*m_data).remove(alpha);

    QVERIFY(!CustomerStore(*m_data).load(alpha));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PREISE WHERE KUNDENNR = ?"), {alpha}), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PREISE")), 2);
    QVERIFY(CustomerStore(*m_data).load(beta));
}

void TestCustomers::aCustomerOfDocumentsIsNotDeleted()
{
    const int alpha = addCustomer(QStringLiteral("ALPHA"), QStringLiteral("Alpha"));
    m_data->db().execute(QStringLiteral("INSERT INTO PREISE (PREISLISTENNR, BEBSATZNR, PREIS, KUNDENNR) VALUES (1, 1, 10, ?)"), {alpha});
    // Numbers starting with R go into RECHNUNG and the one starting with K into ANGEBOT. The
    // refusal counts these as 2 Rechnungen and 1 Angebot.
    for (const char *nr : {"R20240102001", "R20240102002", "K20240102001"})
        m_data->db().execute(QStringLiteral("INSERT INTO %1 (NR, KUNDENNR) VALUES (?, ?)")
                                 .arg(QLatin1String(nr[0] == 'R' ? "RECHNUNG" : "ANGEBOT")),
                             {QLatin1String(nr), alpha});
    m_data->CommitChanges();
    try {
        CustomerStore(*m_data).remove(alpha);
        QFAIL("deleted");
    } catch (const StoreRefusal &refused) {
        QCOMPARE(QString::fromUtf8(refused.what()),
                 QStringLiteral("Der Kunde \"ALPHA\" kann nicht gelöscht werden: zu ihm gibt es noch 2 Rechnungen und 1 Angebot."));
    }
    // The refused delete keeps both the customer and its price.
    QVERIFY(CustomerStore(*m_data).load(alpha));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PREISE WHERE KUNDENNR = ?"), {alpha}), 1);
}

void TestCustomers::shortNamesAreUnique()
{
    const int alpha = addCustomer(QStringLiteral("MUE"), QStringLiteral("Dr. Müller"));
    m_data->CommitChanges();
    CustomerStore store(*m_data);
    CustomerRecord second;
    // A leading blank and lower case still clash with MUE. The message quotes the trimmed mue and
    // names the owner, and the record keeps number 0.
    second.krz = QStringLiteral(" mue");
    second.name = QStringLiteral("Dr. Mueller");
    try {
        store.save(second);
        QFAIL("stored");
    } catch (const StoreRefusal &refused) {
        QCOMPARE(QString::fromUtf8(refused.what()),
                 QStringLiteral("Das Kürzel \"mue\" hat schon der Kunde \"Dr. Müller\" (MUE). Jeder Kunde braucht ein eigenes Kürzel."));
    }
    QCOMPARE(second.nr, 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM KUNDEN")), 1);
    // The customer itself may change the letter case of its own short name.
    std::optional<CustomerRecord> first = store.load(alpha);
    first->krz = QStringLiteral("Mue");
    store.save(*first);
    QCOMPARE(store.load(alpha)->krz, QStringLiteral("Mue"));
    // The database refuses it as well.
    QVERIFY_THROWS_EXCEPTION(fb::Error, m_data->db().execute(QStringLiteral("INSERT INTO KUNDEN (NR, KRZ) VALUES (99, 'MUE')")));
}

void TestCustomers::bankAccountsAreCheckedAndStoredInMachineForm_data()
{
    QTest::addColumn<QString>("iban");
    QTest::addColumn<QString>("bic");
    QTest::addColumn<QString>("storedIban");  // empty with a refusal
    QTest::addColumn<QString>("refusal");
    // A lowercase IBAN typed in groups is stored without blanks and in upper case, the BIC is read
    // back in upper case, and leaving both empty is allowed.
    QTest::newRow("typed in groups") << "de89 3704 0044 0532 0130 00" << "cobadeffxxx" << "DE89370400440532013000" << "";
    QTest::newRow("none") << "" << "" << "" << "";
    // Changed check digits make the IBAN invalid; the message quotes it as typed.
    QTest::newRow("wrong check digits") << "DE88 3704 0044 0532 0130 00" << "" << ""
                                        << "Die IBAN \"DE88 3704 0044 0532 0130 00\" ist ungültig: die Prüfziffern stimmen nicht.";
    // A BIC must have 8 or 11 characters, so 9 is refused.
    QTest::newRow("a BIC of 9 characters") << "" << "COBADEFFX" << ""
                                           << "Die BIC \"COBADEFFX\" ist ungültig: sie hat 8 oder 11 Zeichen (Bank, Land, Ort, Filiale).";
}

void TestCustomers::bankAccountsAreCheckedAndStoredInMachineForm()
{
    QFETCH(QString, iban);
    QFETCH(QString, bic);
    QFETCH(QString, storedIban);
    QFETCH(QString, refusal);
    CustomerStore store(*m_data);
    // A full customer, with only the bank fields varied per row.
    CustomerRecord record = fullCustomer();
    record.iban = iban;
    record.bic = bic;
    if (!refusal.isEmpty()) {
        try {
            store.save(record);
            QFAIL("stored");
        } catch (const StoreRefusal &refused) {
            QCOMPARE(QString::fromUtf8(refused.what()), refusal);
        }
        // A refused save leaves the table empty, so the case ends there.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM KUNDEN")), 0);
        return;
    }
    store.save(record);
    const std::optional<CustomerRecord> read = store.load(record.nr);
    QCOMPARE(read->iban, storedIban);
    QCOMPARE(read->bic, bic.toUpper());
}

// Runs without a GUI application.
QTEST_GUILESS_MAIN(TestCustomers)
#include "tst_customers.moc"
