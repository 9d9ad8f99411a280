#include "common/messages.h"
#include "common/runvalues.h"
#include "common/textcipher.h"
#include "shell/labordatenstore.h"
#include "shell/paymentterms.h"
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

private:
    LaborDatenStore store() { return LaborDatenStore(*m_data, m_inst.cipherKey); }
};

void TestLabordaten::initTestCase() { install(QStringLiteral("labordaten")); }
void TestLabordaten::init() { startLabordatenCase(); }
void TestLabordaten::cleanup() { endCase(); }

void TestLabordaten::paymentTerms_data()
{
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

QTEST_GUILESS_MAIN(TestLabordaten)
#include "tst_labordaten.moc"
