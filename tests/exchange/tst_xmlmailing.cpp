/*
 * Tests the XML mailing: listing each customer's waiting XML files, reading the SMTP settings, and
 * a run that mails the checked files and moves the sent ones into an archive folder. Each test
 * starts from a fresh installation filled by XmlMailFixture, with a local mail server whose
 * received mails are read back from the "received" folder under the installation. XmlMailing reads
 * customers and settings from the database, and runWith hands them to an XmlMailRun, collecting
 * its signals, outcomes and allSent into a RunResult. Database changes must be committed before
 * mailing() is called so that the new values are read.
 */
#include "common/runvalues.h"
#include "exchange/xmlmailfixture.h"
#include "exchange/xmlmailing.h"
#include "support/testdatabase.h"

#include <QSignalSpy>
#include <QtTest>

using namespace velmo;

class TestXmlMailing : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listsEveryCustomerWithItsWaitingFiles();
    void eachCustomerGetsOnlyItsOwnInvoicesFiles();
    void settingsAreCompleteOnlyWithEverythingGiven_data();
    void settingsAreCompleteOnlyWithEverythingGiven();
    void oneMailPerCustomerWithItsCheckedFiles();
    void aFailedMailLeavesTheFilesWhereTheyAre();
    void theArchivedCountIsWhatWasReallyMoved();
    void anAddressWithALineBreakIsNotSentTo();

private:
    // Everything one XmlMailRun reports, gathered from its signals and its state after execute
    // returns.
    struct RunResult
    {
        QStringList report;
        QStringList missing;
        QList<int> progress;
        QList<XmlMailOutcome> outcomes;
        bool allSent = false;
    };
    RunResult runWith(const QList<XmlMailCustomer> &customers);
    // A new XmlMailing on each call, so customers and settings reflect the database at the moment
    // of the call.
    XmlMailing mailing() { return XmlMailing(*m_data, m_fixture.xmlFolder, m_inst.cipherKey, QString()); }
    // Finds the customer with the given short name and returns it by reference, so callers can
    // uncheck its files before a run.
    static XmlMailCustomer &customer(QList<XmlMailCustomer> &customers, const QString &krz);

    // Recreated in each init, so no test sees another's database rows, files or mails.
    test::TestInstallation m_inst;
    // Owned here and released in cleanup after the server has stopped.
    std::unique_ptr<TdmAllData> m_data;
    // Installation folder; received mails are read from its "received" subfolder.
    QString m_root;
    test::XmlMailFixture m_fixture;
    test::LocalServer m_server;
};

void TestXmlMailing::init()
{
    // A fresh installation per test, filled by the fixture with the customers and files the tests
    // expect.
    m_inst = test::freshInstallation(QStringLiteral("xmlmailing"));
    m_data = m_inst.connect();
    m_root = m_inst.folder;
    m_fixture.insert(*m_data, m_root);
    // Fails the test at once with the server's own error when the local server cannot start.
    QVERIFY2(test::XmlMailFixture::startServer(m_server, m_root), qPrintable(m_server.error()));
    // Points the stored mail settings at the local server's port, enciphered with this
    // installation's key.
    test::XmlMailFixture::setMailSettings(*m_data, m_inst.cipherKey, m_server.port());
}

void TestXmlMailing::cleanup()
{
    // The server is stopped before the database is released.
    m_server.stop();
    m_data.reset();
}

XmlMailCustomer &TestXmlMailing::customer(QList<XmlMailCustomer> &customers, const QString &krz)
{
    for (XmlMailCustomer &c : customers)
        if (c.krz == krz)
            return c;
    // qFatal aborts the whole test program, since every caller asks for a customer the fixture or
    // the test itself inserted.
    qFatal("no customer %s", qPrintable(krz));
}

TestXmlMailing::RunResult TestXmlMailing::runWith(const QList<XmlMailCustomer> &customers)
{
    RunResult result;
    // Settings are read here, at run time, so settings changed after the customers were listed
    // still take effect.
    XmlMailRun run(mailing().settings(), customers);
    QObject::connect(&run, &XmlMailRun::reportLine, [&](const QString &line) { result.report << line; });
    QObject::connect(&run, &XmlMailRun::missingAddress, [&](const QString &krz) { result.missing << krz; });
    // Only the running count is kept; the total is ignored.
    QObject::connect(&run, &XmlMailRun::customerDone, [&](int done, int) { result.progress << done; });
    QSignalSpy finished(&run, &XmlMailRun::finished);
    run.execute();
    result.outcomes = run.outcomes();
    result.allSent = run.allSent();
    // A finished signal count other than one only warns; it does not fail the test.
    if (finished.size() != 1)
        qWarning("finished %d times", int(finished.size()));
    return result;
}

void TestXmlMailing::listsEveryCustomerWithItsWaitingFiles()
{
    const QList<XmlMailCustomer> customers = mailing().customers();
    QStringList order;
    for (const XmlMailCustomer &c : customers)
        order << c.krz;
    // Expected order is alphabetical by short name.
    QCOMPARE(order, (QStringList{"ALPHA", "BETA", "DELTA", "GAMMA"}));

    const XmlMailCustomer &alpha = customers.first();
    QStringList names;
    for (const XmlMailFile &file : alpha.files) {
        names << file.fileName;
        QVERIFY(file.checked);
    }
    // Not the note, not the folder, nothing already sent.
    QCOMPARE(names, (QStringList{"R1.xml", "R2.xml", "R3.xml"}));
    QCOMPARE(alpha.subtitle(), QStringLiteral("Dr. Alpha (praxis@alpha.de, abrechnung@alpha.de)"));
    QCOMPARE(alpha.footer(), QStringLiteral("Insgesamt 3 XML-Dateien gefunden"));
    QCOMPARE(alpha.archiveFolder(), m_fixture.xmlFolder + "ALPHA/gesendet");
    // Index 3 is GAMMA, a customer with no waiting files.
    QCOMPARE(customers.at(3).footer(), QStringLiteral("Insgesamt 0 XML-Dateien gefunden"));
    // BETA has no address, so its parentheses stay empty.
    QCOMPARE(customers.at(1).subtitle(), QStringLiteral("Dr. Beta ()"));
    // 3 files for ALPHA plus 1 each for BETA and DELTA make 5.
    QCOMPARE(XmlMailing::fileCount(customers), 5);
}

void TestXmlMailing::eachCustomerGetsOnlyItsOwnInvoicesFiles()
{
    // Two short names that lead to one folder name ("MÜ/1" and "MÜ_1" both write into "MÜ_1"): each customer
    // gets the files of its own invoices, and a file no invoice claims goes to neither.
    auto &db = m_data->db();
    db.execute(QStringLiteral("INSERT INTO KUNDEN (NR, KRZ, NAME, EMAIL) VALUES (11, 'MÜ/1', 'Dr. Müller', 'm1@praxis.de')"));
    db.execute(QStringLiteral("INSERT INTO KUNDEN (NR, KRZ, NAME, EMAIL) VALUES (12, 'MÜ_1', 'Dr. Mueller', 'm2@praxis.de')"));
    // Each invoice gets a RECHNUNG row for its customer, a RECHNUNGXML row naming its file
    // relative to the XML folder, and the file itself in the shared folder.
    for (const auto &[nr, kunde] : {std::pair{QStringLiteral("R20260101001"), 11}, std::pair{QStringLiteral("R20260101002"), 12}}) {
        db.execute(QStringLiteral("INSERT INTO RECHNUNG (NR, KUNDENNR) VALUES (?, ?)"), {nr, kunde});
        db.execute(QStringLiteral("INSERT INTO RECHNUNGXML (NR, DATEI) VALUES (?, ?)"), {nr, QStringLiteral("MÜ_1/") + nr + ".xml"});
        test::writeXmlFile(m_fixture.xmlFolder + "MÜ_1/" + nr + ".xml");
    }
    test::writeXmlFile(m_fixture.xmlFolder + "MÜ_1/unbekannt.xml");
    // Committed so the XmlMailing built next reads the new rows.
    m_data->CommitChanges();

    QList<XmlMailCustomer> customers = mailing().customers();
    const auto names = [](const XmlMailCustomer &c) {
        QStringList list;
        for (const XmlMailFile &file : c.files)
            list << file.fileName;
        return list;
    };
    QCOMPARE(names(customer(customers, QStringLiteral("MÜ/1"))), QStringList{"R20260101001.xml"});
    QCOMPARE(names(customer(customers, QStringLiteral("MÜ_1"))), QStringList{"R20260101002.xml"});
    // A folder of one customer alone still offers the files of an earlier version.
    QCOMPARE(names(customer(customers, QStringLiteral("ALPHA"))), (QStringList{"R1.xml", "R2.xml", "R3.xml"}));

    runWith(customers);
    int checked = 0;
    // Mails to other customers are skipped; checked counts only the two addresses under test.
    for (const test::ReceivedMail &mail : test::receivedMails(m_root + "/received")) {
        if (mail.recipients == QStringList{"m1@praxis.de"}) {
            QVERIFY(mail.content.contains("R20260101001.xml"));
            QVERIFY(!mail.content.contains("R20260101002.xml"));
            ++checked;
        } else if (mail.recipients == QStringList{"m2@praxis.de"}) {
            QVERIFY(mail.content.contains("R20260101002.xml"));
            QVERIFY(!mail.content.contains("R20260101001.xml"));
            ++checked;
        }
    }
    QCOMPARE(checked, 2);
    // Both claimed files were moved away after sending; only the unclaimed file remains, and
    // QDir::Files leaves any archive subfolder out of the list.
    QCOMPARE(QDir(m_fixture.xmlFolder + "MÜ_1").entryList(QDir::Files, QDir::Name), QStringList{"unbekannt.xml"});
}

void TestXmlMailing::settingsAreCompleteOnlyWithEverythingGiven_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("authentication");  // SMTPAUTH: 0 none, 1 default
    QTest::addColumn<bool>("complete");
    // An empty column means only SMTPAUTH is set and the fixture's values stay as stored.
    QTest::newRow("as set") << "" << QVariant() << 1 << true;
    QTest::newRow("port 0") << "SMTPPORT" << QVariant(0) << 1 << false;
    QTest::newRow("no sender") << "EMAIL" << QVariant(QString()) << 1 << false;
    // A server name of spaces alone counts as missing.
    QTest::newRow("no server") << "SMTPSERVER" << QVariant(QStringLiteral("  ")) << 1 << false;
    QTest::newRow("no user") << "SMTPUSER" << QVariant(QString()) << 1 << false;
    QTest::newRow("no password") << "SMTPPASSWORD" << QVariant() << 1 << false;
    // A server that takes mail without a login.
    QTest::newRow("no user, no login") << "SMTPUSER" << QVariant(QString()) << 0 << true;
    // With SMTPAUTH 0, a missing user or password still leaves the settings complete; a missing
    // server does not.
    QTest::newRow("no password, no login") << "SMTPPASSWORD" << QVariant() << 0 << true;
    QTest::newRow("no server, no login") << "SMTPSERVER" << QVariant(QString()) << 0 << false;
    // Enciphered with the key of another installation: not readable here.
    QTest::newRow("password of another key")
        << "SMTPPASSWORD" << QVariant(plainSecretToStored(QString(66, QLatin1Char('k')), QStringLiteral("geheim")))
        << 1 << false;
}

void TestXmlMailing::settingsAreCompleteOnlyWithEverythingGiven()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(int, authentication);
    QFETCH(bool, complete);
    // SMTPAUTH is set for every row, including "as set", before the one column of that row is
    // changed.
    m_data->db().execute(QStringLiteral("UPDATE LABORDATEN SET SMTPAUTH = ?"), {authentication});
    if (!column.isEmpty()) {
        // The column names come from the table above.
        m_data->db().execute(QStringLiteral("UPDATE LABORDATEN SET %1 = ?").arg(column), {value});
    }
    m_data->CommitChanges();
    const XmlMailSettings settings = mailing().settings();
    QCOMPARE(settings.complete(), complete);
    // Only rows with default login and complete settings check the actual values written by
    // setMailSettings.
    if (complete && authentication == 1) {
        QCOMPARE(settings.sender, QStringLiteral("labor@dentallabor.de"));
        QCOMPARE(settings.smtp.password, QStringLiteral("geheim"));
        QCOMPARE(settings.smtp.login, SmtpLogin::Default);
        QCOMPARE(settings.smtp.tls, SmtpTls::None);
        QCOMPARE(settings.smtp.connectTimeoutMs, 10000);
    }
}

void TestXmlMailing::oneMailPerCustomerWithItsCheckedFiles()
{
    QList<XmlMailCustomer> customers = mailing().customers();
    // Index 1 is R2.xml, as the files come in the order R1, R2, R3.
    customer(customers, "ALPHA").files[1].checked = false;  // R2.xml stays
    const RunResult result = runWith(customers);

    const QList<test::ReceivedMail> mails = test::receivedMails(m_root + "/received");
    // Two mails, to ALPHA and DELTA: BETA has no address and GAMMA has no files.
    QCOMPARE(mails.size(), 2);
    const test::ReceivedMail &alpha = mails.at(0);
    QCOMPARE(alpha.from, QStringLiteral("labor@dentallabor.de"));
    QCOMPARE(alpha.recipients, (QStringList{"praxis@alpha.de", "abrechnung@alpha.de"}));
    QCOMPARE(alpha.login, QStringLiteral("labor"));
    QVERIFY(alpha.content.contains("Subject: XML-Dateien"));
    QVERIFY(alpha.content.contains("filename=\"R1.xml\""));
    QVERIFY(alpha.content.contains("filename=\"R3.xml\""));
    QVERIFY(!alpha.content.contains("R2.xml"));
    // One base64 part per attached file, R1.xml and R3.xml.
    QCOMPARE(alpha.content.count("Content-Transfer-Encoding: base64"), 2);
    QCOMPARE(mails.at(1).recipients, QStringList{"delta@praxis.de"});

    // Sent files are archived, the unchecked one waits, BETA (no address) keeps its file.
    QCOMPARE(m_fixture.filesIn("ALPHA"), (QStringList{"R2.xml", "notiz.txt"}));
    // R0.xml was already in the archive before the run.
    QCOMPARE(m_fixture.filesIn("ALPHA/gesendet"), (QStringList{"R0.xml", "R1.xml", "R3.xml"}));
    QCOMPARE(m_fixture.filesIn("BETA"), QStringList{"B1.xml"});
    QCOMPARE(m_fixture.filesIn("DELTA"), QStringList{});
    QCOMPARE(m_fixture.filesIn("DELTA/gesendet"), QStringList{"D1.xml"});

    const QString alphaArchive = QDir::toNativeSeparators(m_fixture.xmlFolder + "ALPHA/gesendet");
    const QString deltaArchive = QDir::toNativeSeparators(m_fixture.xmlFolder + "DELTA/gesendet");
    // Each mailed customer yields four lines: announcement, success, archive count and a blank
    // separator; BETA and GAMMA add none.
    QCOMPARE(result.report,
             (QStringList{"2 Dateien werden an praxis@alpha.de, abrechnung@alpha.de gesendet...",
                          "OK: 2 Dateien wurden an praxis@alpha.de, abrechnung@alpha.de gesendet...",
                          "2 Dateien wurden in [" + alphaArchive + "] archviert.", "",
                          "1 Dateien werden an delta@praxis.de gesendet...",
                          "OK: 1 Dateien wurden an delta@praxis.de gesendet...",
                          "1 Dateien wurden in [" + deltaArchive + "] archviert.", ""}));
    QCOMPARE(result.missing, QStringList{"BETA"});
    QCOMPARE(xmlMailMissingAddressMessage("BETA"), QStringLiteral("Email-Adresse des Kunden fehlt:\rBETA"));
    // customerDone fires for each of the four customers, also those that got no mail.
    QCOMPARE(result.progress, (QList<int>{1, 2, 3, 4}));
    QCOMPARE(result.outcomes.size(), 4);
    QCOMPARE(result.outcomes.at(0).kind, XmlMailOutcome::Sent);
    QCOMPARE(result.outcomes.at(0).archived, 2);
    QCOMPARE(result.outcomes.at(1).kind, XmlMailOutcome::NoAddress);
    QCOMPARE(result.outcomes.at(3).kind, XmlMailOutcome::NothingToSend);
    // With NoAddress and NothingToSend among the outcomes, allSent is false.
    QVERIFY(!result.allSent);
}

void TestXmlMailing::aFailedMailLeavesTheFilesWhereTheyAre()
{
    QList<XmlMailCustomer> customers = mailing().customers();
    // The server refuses the laboratory's login.
    test::XmlMailFixture::setMailSettings(*m_data, m_inst.cipherKey, m_server.port(), QStringLiteral("falsch"));
    // The run is limited to DELTA, whose single file must stay in place.
    customers = {customer(customers, "DELTA")};
    const RunResult result = runWith(customers);
    QVERIFY(test::receivedMails(m_root + "/received").isEmpty());
    QCOMPARE(m_fixture.filesIn("DELTA"), QStringList{"D1.xml"});
    // Announcement, error and blank line; no archive line after a failed send.
    QCOMPARE(result.report.size(), 3);
    QCOMPARE(result.report.at(0), QStringLiteral("1 Dateien werden an delta@praxis.de gesendet..."));
    QVERIFY2(result.report.at(1).startsWith(QStringLiteral("Fehler beim Senden der Dateien an delta@praxis.de: ")),
             qPrintable(result.report.at(1)));
    // The refused password does not appear in the error text.
    QVERIFY(!result.report.at(1).contains(QStringLiteral("falsch")));
    QCOMPARE(result.report.at(2), QString());
    QCOMPARE(result.outcomes.first().kind, XmlMailOutcome::Failed);
    QVERIFY(!result.allSent);
}

void TestXmlMailing::theArchivedCountIsWhatWasReallyMoved()
{
    // Something in the archive that a file cannot replace: a folder of the same name.
    QDir().mkpath(m_fixture.xmlFolder + "ALPHA/gesendet/R1.xml/inhalt");
    QList<XmlMailCustomer> customers = mailing().customers();
    const RunResult result = runWith({customer(customers, "ALPHA")});
    QCOMPARE(test::receivedMails(m_root + "/received").size(), 1);
    QCOMPARE(result.outcomes.first().kind, XmlMailOutcome::Sent);
    // Archived counts only R2.xml and R3.xml, which were moved; R1.xml stays in ALPHA, as checked
    // below.
    QCOMPARE(result.outcomes.first().archived, 2);
    QVERIFY(result.report.contains("2 Dateien wurden in ["
                                   + QDir::toNativeSeparators(m_fixture.xmlFolder + "ALPHA/gesendet") + "] archviert."));
    QCOMPARE(m_fixture.filesIn("ALPHA"), (QStringList{"R1.xml", "notiz.txt"}));
    // allSent is true, as the mail went out even though one file could not be archived.
    QVERIFY(result.allSent);
}

void TestXmlMailing::anAddressWithALineBreakIsNotSentTo()
{
    // An address holding CR LF followed by a second RCPT TO command.
    m_data->db().execute(QStringLiteral("UPDATE KUNDEN SET EMAIL = ? WHERE KRZ = 'DELTA'"),
                         {QStringLiteral("delta@praxis.de\r\nRCPT TO:<fremd@example.com>")});
    m_data->CommitChanges();
    QList<XmlMailCustomer> customers = mailing().customers();
    const RunResult result = runWith({customer(customers, "DELTA")});
    // The run fails before any mail reaches the server, and DELTA's file is not archived.
    QVERIFY(test::receivedMails(m_root + "/received").isEmpty());
    QCOMPARE(result.outcomes.first().kind, XmlMailOutcome::Failed);
    QCOMPARE(m_fixture.filesIn("DELTA"), QStringList{"D1.xml"});
}

// Runs the tests with a QCoreApplication, without a GUI; the moc include is needed because the
// Q_OBJECT class is declared in this file.
QTEST_GUILESS_MAIN(TestXmlMailing)
#include "tst_xmlmailing.moc"
