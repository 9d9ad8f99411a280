/*
 * Tests how the laboratory's master data is stored through LaborDatenStore, and how the
 * payment-terms sentence is built from its switches. The store is built anew from m_data and the
 * installation's cipher key each time it is used. The cases check that the SMTP password is
 * enciphered when stored and that an empty one stays empty. They check that IBAN and BIC are
 * validated before anything is written and normalized on storing, and that e-invoice fields are
 * trimmed. They check that both switches are stored as "T" or "F", with a null value read as on. A
 * last case drops the e-invoice columns from a separate installation and checks that the structure
 * update adds them back.
 */
#include "common/messages.h"
#include "common/runvalues.h"
#include "common/textcipher.h"
#include "exchange/bankaccount.h"
#include "shell/labordatenstore.h"
#include "common/paymentterms.h"
#include "support/testdatabase.h"
#include "support/subsystemfixtures.h"

#include <QtTest>

using namespace velmo;

class TestLabordaten : public QObject, private test::LabordatenFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void paymentTerms_data();
    void paymentTerms();
    void smtpPasswordIsStoredEncipheredAndNoneStaysNone();
    void bankAccountIsCheckedBeforeStoring_data();
    void bankAccountIsCheckedBeforeStoring();
    void eInvoiceFieldsAreStoredAndSwitchesStartOn();
    void anOlderDatabaseGetsTheEInvoiceColumns();

private:
    // Each call builds a new store, so every load reads the database afresh instead of reusing the
    // state of an earlier store.
    LaborDatenStore store() { return LaborDatenStore(*m_data, m_inst.cipherKey); }
};

void TestLabordaten::initTestCase() { install(QStringLiteral("labordaten")); }
void TestLabordaten::init() { startLabordatenCase(); }
void TestLabordaten::cleanup() { endCase(); }

void TestLabordaten::paymentTerms_data()
{
    // The sentence is an opening, either by number of days or by a target date, followed by an
    // object naming services, materials or both.
    const QString byDays = QStringLiteral("Bei Zahlung innerhalb <ZAHLUNGSZIEL> Tagen gewähren wir Ihnen <SKONTO>% Skonto auf ");
    const QString byDate = QStringLiteral("Bei Zahlung bis <ZIELDATUM> gewähren wir Ihnen <SKONTO>% Skonto auf ");
    const QString both = QStringLiteral("die erbrachten Leistungen und verwendeten Materialien:");
    const QString services = QStringLiteral("die erbrachten Leistungen:");
    const QString materials = QStringLiteral("die verwendeten Materialien:");
    QTest::addColumn<bool>("service");
    QTest::addColumn<bool>("material");
    QTest::addColumn<bool>("withTargetDate");
    QTest::addColumn<QString>("text");
    QTest::newRow("days, both") << true << true << false << byDays + both;
    QTest::newRow("days, services") << true << false << false << byDays + services;
    QTest::newRow("days, materials") << false << true << false << byDays + materials;
    // With neither services nor materials, there is no sentence at all, not even the opening.
    QTest::newRow("days, neither") << false << false << false << QString();
    QTest::newRow("date, both") << true << true << true << byDate + both;
    QTest::newRow("date, services") << true << false << true << byDate + services;
    QTest::newRow("date, materials") << false << true << true << byDate + materials;
    QTest::newRow("date, neither") << false << false << true << QString();
}

void TestLabordaten::paymentTerms()
{
    QFETCH(bool, service);
    QFETCH(bool, material);
    QFETCH(bool, withTargetDate);
    QFETCH(QString, text);
    QCOMPARE(paymentTermsText(service, material, withTargetDate), text);
}

void TestLabordaten::smtpPasswordIsStoredEncipheredAndNoneStaysNone()
{
    LaborDaten data = store().load();
    data.smtpPassword = QStringLiteral("Mail-Geheim");
    store().save(data);
    // The stored value must be non-empty, must not contain the plain text, and must decipher back
    // to it with the installation's key.
    const QString stored = column(QStringLiteral("SMTPPASSWORD")).toString();
    QVERIFY(!stored.isEmpty());
    QVERIFY(!stored.contains(QStringLiteral("Mail-Geheim")));
    QCOMPARE(decipherText(m_inst.cipherKey, stored), QStringLiteral("Mail-Geheim"));
    QCOMPARE(store().load().smtpPassword, QStringLiteral("Mail-Geheim"));

    // No password stays no password (an enciphered empty text would later pass for a plain one).
    data = store().load();
    data.smtpPassword.clear();
    store().save(data);
    QCOMPARE(column(QStringLiteral("SMTPPASSWORD")).toString(), QString());
    QCOMPARE(store().load().smtpPassword, QString());
}

void TestLabordaten::bankAccountIsCheckedBeforeStoring_data()
{
    QTest::addColumn<QString>("iban");
    QTest::addColumn<QString>("bic");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("storedIban");
    // Spaces and small letters are accepted and stored compact and upper case. An Austrian IBAN is
    // shorter than a German one and is still valid. No IBAN and no BIC together are also accepted.
    QTest::newRow("valid, grouped") << "DE89 3704 0044 0532 0130 00" << "COBADEFFXXX" << true << "DE89370400440532013000";
    QTest::newRow("valid, small letters") << "de89370400440532013000" << "cobadeff" << true << "DE89370400440532013000";
    QTest::newRow("valid, Austria") << "AT61 1904 3002 3457 3201" << "" << true << "AT611904300234573201";
    QTest::newRow("none") << "" << "" << true << "";
    // A single wrong digit and a swap of two digits are both caught by the IBAN's mod-97 check
    // digits.
    QTest::newRow("one digit wrong") << "DE89 3704 0044 0532 0130 01" << "" << false << "";
    QTest::newRow("digits swapped") << "DE89 3704 0044 0532 0131 00" << "" << false << "";
    QTest::newRow("no country") << "8937040044053201300012" << "" << false << "";
    QTest::newRow("too short") << "DE89 3704" << "" << false << "";
    // A BIC is refused here when it has 9 characters, or when there are digits among its first
    // four letters.
    QTest::newRow("bic of 9 characters") << "DE89370400440532013000" << "COBADEFFX" << false << "";
    QTest::newRow("bic with digits in bank code") << "DE89370400440532013000" << "CO1ADEFF" << false << "";
}

void TestLabordaten::bankAccountIsCheckedBeforeStoring()
{
    QFETCH(QString, iban);
    QFETCH(QString, bic);
    QFETCH(bool, accepted);
    QFETCH(QString, storedIban);
    LaborDaten data = store().load();
    data.name = QStringLiteral("Dentallabor Muster");
    data.iban = iban;
    data.bic = bic;
    // A refused save throws std::runtime_error. Its message names IBAN when the IBAN is invalid,
    // and BIC when the IBAN is empty or valid but the BIC is not.
    bool refused = false;
    try {
        store().save(data);
    } catch (const std::runtime_error &e) {
        refused = true;
        QVERIFY2(QString::fromUtf8(e.what()).contains(iban.isEmpty() || isValidIban(iban) ? QStringLiteral("BIC")
                                                                                           : QStringLiteral("IBAN")),
                 e.what());
    }
    QCOMPARE(!refused, accepted);
    if (accepted) {
        QCOMPARE(column(QStringLiteral("IBAN")).toString(), storedIban);
        // The BIC is stored in upper case; for example, "cobadeff" is stored as "COBADEFF".
        QCOMPARE(column(QStringLiteral("BIC")).toString(), bic.toUpper());
    } else {
        // Nothing of the refused record was written.
        QVERIFY(column(QStringLiteral("NAME")).toString() != QStringLiteral("Dentallabor Muster"));
    }
}

void TestLabordaten::eInvoiceFieldsAreStoredAndSwitchesStartOn()
{
    // A row from before the switches existed (null) counts as on, as does a new one.
    m_data->db().execute(QStringLiteral("UPDATE LABORDATEN SET ERECHNUNGEINBETTEN = NULL, GIROCODEAUFRECHNUNG = NULL"));
    LaborDaten data = store().load();
    QVERIFY(data.eRechnungEinbetten);
    QVERIFY(data.giroCodeAufRechnung);

    // The spaces around the VAT number must be trimmed before storing.
    data.ustIdNr = QStringLiteral(" DE123456789 ");
    data.steuerNr = QStringLiteral("12/345/67890");
    data.bank = QStringLiteral("Commerzbank Köln");
    data.eRechnungEinbetten = false;
    data.giroCodeAufRechnung = true;
    store().save(data);
    QCOMPARE(column(QStringLiteral("USTIDNR")).toString(), QStringLiteral("DE123456789"));
    // The switches are stored as the characters "F" and "T".
    QCOMPARE(column(QStringLiteral("ERECHNUNGEINBETTEN")).toString(), QStringLiteral("F"));
    QCOMPARE(column(QStringLiteral("GIROCODEAUFRECHNUNG")).toString(), QStringLiteral("T"));
    const LaborDaten back = store().load();
    QCOMPARE(back.steuerNr, QStringLiteral("12/345/67890"));
    QCOMPARE(back.bank, QStringLiteral("Commerzbank Köln"));
    QVERIFY(!back.eRechnungEinbetten);
    QVERIFY(back.giroCodeAufRechnung);
}

void TestLabordaten::anOlderDatabaseGetsTheEInvoiceColumns()
{
    // A separate installation, so that dropping columns does not touch the database the other
    // cases share.
    const test::TestInstallation inst = test::freshInstallation(QStringLiteral("labordaten-older"));
    const QStringList columns{"USTIDNR", "STEUERNR", "IBAN", "BIC", "BANK", "ERECHNUNGEINBETTEN", "GIROCODEAUFRECHNUNG"};
    {
        auto data = inst.connect();
        for (const QString &column : columns)
            data->db().execute(QStringLiteral("ALTER TABLE LABORDATEN DROP ") + column);
        // The drops are committed, and the block releases this connection before the structure
        // update below opens the database again.
        data->db().commit();
    }
    TdmAllData data(inst.paths, inst.cipherKey);
    // The structure update runs before connecting and must add back all seven dropped columns.
    data.UpdateDBStructure();
    data.connect();
    // Counts the LABORDATEN columns in the Firebird system table RDB$RELATION_FIELDS; all seven
    // must exist again.
    QCOMPARE(data.db().scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'LABORDATEN' "
                                             "AND RDB$FIELD_NAME IN ('USTIDNR', 'STEUERNR', 'IBAN', 'BIC', 'BANK', "
                                             "'ERECHNUNGEINBETTEN', 'GIROCODEAUFRECHNUNG')"))
                 .toInt(),
             int(columns.size()));
    // The row of before keeps its data and has both switches on.
    const LaborDaten lab = LaborDatenStore(data, inst.cipherKey).load();
    QVERIFY(lab.eRechnungEinbetten);
    QVERIFY(lab.giroCodeAufRechnung);
    // The new IBAN column is empty, while the laboratory's name, stored before the update, is
    // still there.
    QVERIFY(lab.iban.isEmpty());
    QVERIFY(!lab.name.isEmpty());
}

QTEST_GUILESS_MAIN(TestLabordaten)
#include "tst_labordaten.moc"
