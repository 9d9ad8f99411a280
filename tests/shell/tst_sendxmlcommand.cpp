/*
 * Runs the nightly --send-xml command, in-process through runAdminCommand and through the built
 * program without a display, against a fixture of waiting XML files for the customers ALPHA, BETA
 * and DELTA. init gives each case a fresh installation, puts the files into its XML folder, starts
 * a local mail server and stores mail settings that point to the server's port, given the
 * installation's key. cleanup stops the server and drops the connection. The mails the server
 * receives land in the installation's received folder, which the cases count.
 */
#include "exchange/xmlmailfixture.h"
#include "shell/admincommands.h"
#include "support/admincommandrun.h"
#include "support/testdatabase.h"

#include <QProcess>
#include <QtTest>

using namespace velmo;

// "velmodental --send-xml": the nightly mailing of the waiting XML files, without a window.
class TestSendXmlCommand : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void isACommandThatNeedsTheKey();
    void sendsEveryWaitingFileAndSaysSoPerCustomer();
    void withoutFilesThereIsNothingToDo();
    void incompleteSettingsFail();
    void theProgramRunsItWithoutADisplay();

private:
    using Result = test::CommandResult;
    // The command runs in the test's installation; out holds its standard output line by line.
    Result runCommand() { return test::runAdminCommand(m_inst, {QStringLiteral("--send-xml")}); }

    test::TestInstallation m_inst;
    std::unique_ptr<TdmAllData> m_data;
    test::XmlMailFixture m_fixture;
    test::LocalServer m_server;
};

void TestSendXmlCommand::init()
{
    m_inst = test::freshInstallation(QStringLiteral("sendxmlcommand"));
    m_data = m_inst.connect();
    // The program's XML folder: the installation's own.
    m_fixture.insert(*m_data, m_inst.folder);
    // The command looks for the files in the installation's own XML folder, so the fixture must
    // have put them there.
    QCOMPARE(m_fixture.xmlFolder, m_inst.paths.xmlFolder);
    QVERIFY2(test::XmlMailFixture::startServer(m_server, m_inst.folder), qPrintable(m_server.error()));
    test::XmlMailFixture::setMailSettings(*m_data, m_inst.cipherKey, m_server.port());
}

void TestSendXmlCommand::cleanup()
{
    m_server.stop();
    m_data.reset();
}

void TestSendXmlCommand::isACommandThatNeedsTheKey()
{
    QVERIFY(AdminCommands::isAdminCommand({"velmodental", "--send-xml"}));
    QVERIFY(AdminCommands::needsCipherKey({"velmodental", "--send-xml"}));
}

void TestSendXmlCommand::sendsEveryWaitingFileAndSaysSoPerCustomer()
{
    const QString alphaArchive = QDir::toNativeSeparators(m_fixture.xmlFolder + "ALPHA/gesendet");
    const QString deltaArchive = QDir::toNativeSeparators(m_fixture.xmlFolder + "DELTA/gesendet");
    Result result = runCommand();
    // One customer without an address makes the whole run fail with exit 1, yet ALPHA and DELTA
    // are still sent.
    QCOMPARE(result.exitCode, 1);  // BETA has no address
    QCOMPARE(result.out,
             (QStringList{"ALPHA: 3 Dateien an praxis@alpha.de, abrechnung@alpha.de gesendet, 3 in [" + alphaArchive
                              + "] archiviert",
                          "BETA: Email-Adresse des Kunden fehlt",
                          "DELTA: 1 Dateien an delta@praxis.de gesendet, 1 in [" + deltaArchive + "] archiviert"}));
    // Two mails for ALPHA and DELTA, so each customer gets one mail however many files it has.
    QCOMPARE(test::receivedMails(m_inst.folder + "/received").size(), 2);
    // Sent XML files move into the archive; notiz.txt, which is no XML file, stays where it was,
    // and BETA's file still waits.
    QCOMPARE(m_fixture.filesIn("ALPHA"), QStringList{"notiz.txt"});
    QCOMPARE(m_fixture.filesIn("BETA"), QStringList{"B1.xml"});

    // The next night, with BETA's address given, only BETA's file is left to send.
    m_data->db().execute(QStringLiteral("UPDATE KUNDEN SET EMAIL = 'beta@praxis.de' WHERE KRZ = 'BETA'"));
    m_data->CommitChanges();
    result = runCommand();
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, (QStringList{"BETA: 1 Dateien an beta@praxis.de gesendet, 1 in ["
                                      + QDir::toNativeSeparators(m_fixture.xmlFolder + "BETA/gesendet")
                                      + "] archiviert"}));
    QCOMPARE(test::receivedMails(m_inst.folder + "/received").size(), 3);
}

void TestSendXmlCommand::withoutFilesThereIsNothingToDo()
{
    // With no customer folders left there is nothing to send, which counts as success.
    for (const char *folder : {"ALPHA", "BETA", "DELTA"})
        QDir(m_fixture.xmlFolder + QLatin1String(folder)).removeRecursively();
    const Result result = runCommand();
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, QStringList{"Keine XML-Dateien gefunden."});
}

void TestSendXmlCommand::incompleteSettingsFail()
{
    // A port of 0 leaves the mail settings incomplete: the command stops before any customer,
    // writes the error to standard error and exits with 1.
    m_data->db().execute(QStringLiteral("UPDATE LABORDATEN SET SMTPPORT = 0"));
    m_data->CommitChanges();
    const Result result = runCommand();
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.err, QStringLiteral("Email-Konfiguration in System/Labordaten muss korigiert werden."));
    QVERIFY(result.out.isEmpty());
    QVERIFY(test::receivedMails(m_inst.folder + "/received").isEmpty());
}

void TestSendXmlCommand::theProgramRunsItWithoutADisplay()
{
    const QString program = QCoreApplication::applicationDirPath() + "/../bin/velmodental";
    if (!QFile::exists(program))
        QSKIP("the program is not built");
    const QString copy = test::placeProgramBeside(m_inst, program);
    QVERIFY(!copy.isEmpty());
    m_data.reset();  // the program opens the database itself

    QProcess process;
    process.setProcessEnvironment(test::environmentWithoutDisplay(m_inst));
    process.start(copy, {QStringLiteral("--send-xml")});
    QVERIFY(process.waitForFinished(120000));
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(process.exitCode(), 1);
    // Three lines, as in-process, and exit 1 again because BETA has no address.
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines.at(0).startsWith(QStringLiteral("ALPHA: 3 Dateien an")), qPrintable(lines.join('\n')));
    QCOMPARE(lines.at(1), QStringLiteral("BETA: Email-Adresse des Kunden fehlt"));
    QCOMPARE(test::receivedMails(m_inst.folder + "/received").size(), 2);
}

QTEST_GUILESS_MAIN(TestSendXmlCommand)
#include "tst_sendxmlcommand.moc"
