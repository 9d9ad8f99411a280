/*
 * Tests the window that mails each customer's waiting XML files: how it lists them, what it says
 * when there are none, that incomplete mail settings stop it before any mail, and that a run goes
 * on in the background while the window stays usable. Each test starts from a fresh installation
 * holding the fixture's customers and files, a local SMTP server that drops received mails into a
 * folder, and a scripted prompter that records every message instead of showing it. init sets up
 * all of these, and newWindow depends on them, so windows are built only inside the test slots.
 */
#include "common/messages.h"
#include "common/runvalues.h"
#include "exchange/ui/xmlmailwindow.h"
#include "exchange/xmlmailfixture.h"
#include "support/testdatabase.h"

#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

using namespace velmo;

class TestXmlMailWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listsTheFilesGroupedByCustomer();
    void withoutFilesTheWindowSaysSo();
    void incompleteSettingsStopBeforeAnyMail();
    void sendingRunsWhileTheWindowStaysResponsive();

private:
    // Reads the fixture's XML folder when the window is built, so a test that changes the folders
    // must do so before calling this.
    std::unique_ptr<TfrmSendXMLFilesAsEmail> newWindow()
    {
        return std::make_unique<TfrmSendXMLFilesAsEmail>(
            XmlMailing(*m_data, m_fixture.xmlFolder, m_inst.cipherKey, QString()));
    }
    // Searches the customer groups and then their children, one level deep, and returns the first
    // item whose first column matches, or nullptr.
    static QTreeWidgetItem *itemNamed(QTreeWidget *list, const QString &text);

    test::TestInstallation m_inst;
    std::unique_ptr<TdmAllData> m_data;
    test::XmlMailFixture m_fixture;
    test::LocalServer m_server;
    // Created last in init and reset first in cleanup, so it records only the messages raised
    // during one test.
    std::unique_ptr<ScopedScriptedPrompter> m_prompter;
};

void TestXmlMailWindow::init()
{
    m_inst = test::freshInstallation(QStringLiteral("xmlmailwindow"));
    m_data = m_inst.connect();
    // Each test runs with today's date, and the run's cipher key is the installation's, because
    // the SMTP password in the settings is stored with that same key.
    run().reset(QDate::currentDate());
    run().cipherKey = m_inst.cipherKey;
    m_fixture.insert(*m_data, m_inst.folder);
    // Stops the test right away with the server's own error text if the SMTP server did not start.
    QVERIFY2(test::XmlMailFixture::startServer(m_server, m_inst.folder), qPrintable(m_server.error()));
    // Needs the port of the running server, so it has to come after startServer.
    test::XmlMailFixture::setMailSettings(*m_data, m_inst.cipherKey, m_server.port());
    m_prompter = std::make_unique<ScopedScriptedPrompter>();
}

void TestXmlMailWindow::cleanup()
{
    // Tears down in reverse order of init: prompter, then server, then the database connection.
    m_prompter.reset();
    m_server.stop();
    m_data.reset();
}

QTreeWidgetItem *TestXmlMailWindow::itemNamed(QTreeWidget *list, const QString &text)
{
    for (int g = 0; g < list->topLevelItemCount(); ++g) {
        QTreeWidgetItem *group = list->topLevelItem(g);
        if (group->text(0) == text)
            return group;
        for (int i = 0; i < group->childCount(); ++i)
            if (group->child(i)->text(0) == text)
                return group->child(i);
    }
    return nullptr;
}

void TestXmlMailWindow::listsTheFilesGroupedByCustomer()
{
    auto window = newWindow();
    QCOMPARE(window->windowTitle(), QStringLiteral("Email XML-Dateien"));
    auto *list = window->findChild<QTreeWidget *>(QStringLiteral("ListViewKunden"));
    QVERIFY(list);
    // Groups are sorted by the customer's short name, giving ALPHA, BETA, DELTA, GAMMA rather than
    // the order in which they were inserted.
    QCOMPARE(list->topLevelItemCount(), 4);
    QTreeWidgetItem *alpha = list->topLevelItem(0);
    QCOMPARE(alpha->text(0), QStringLiteral("ALPHA"));
    QCOMPARE(alpha->text(1), QStringLiteral("Dr. Alpha (praxis@alpha.de, abrechnung@alpha.de)"));
    QCOMPARE(alpha->childCount(), 4);  // three files and the footer
    // Only the plain .xml files directly in the folder are listed: the note, the folder named like
    // an XML file and the already sent R0.xml in gesendet are left out, which leaves three, each
    // checked by default.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(alpha->child(i)->text(0), QStringLiteral("R%1.xml").arg(i + 1));
        QCOMPARE(alpha->child(i)->checkState(0), Qt::Checked);
    }
    QCOMPARE(alpha->child(3)->text(0), QStringLiteral("Insgesamt 3 XML-Dateien gefunden"));
    // The footer cannot be checked, so it never counts as a file to send.
    QVERIFY(!(alpha->child(3)->flags() & Qt::ItemIsUserCheckable));
    QTreeWidgetItem *gamma = list->topLevelItem(3);
    QCOMPARE(gamma->text(0), QStringLiteral("GAMMA"));
    QCOMPARE(gamma->childCount(), 1);
    // A customer whose folder holds no files still gets a group, made up of just the footer.
    QCOMPARE(gamma->child(0)->text(0), QStringLiteral("Insgesamt 0 XML-Dateien gefunden"));
}

void TestXmlMailWindow::withoutFilesTheWindowSaysSo()
{
    // GAMMA's folder stays but is empty, so no customer has any XML file left.
    for (const char *folder : {"ALPHA", "BETA", "DELTA"})
        QDir(m_fixture.xmlFolder + QLatin1String(folder)).removeRecursively();
    auto window = newWindow();
    window->show();
    // The message appears some time after show, so the prompter is polled until it has been shown.
    QTRY_COMPARE((*m_prompter)->texts(), QStringList{"Keine XML-Dateien gefunden."});
    QCOMPARE((*m_prompter)->shown().first().kind, MessageKind::Information);
}

void TestXmlMailWindow::incompleteSettingsStopBeforeAnyMail()
{
    // Port 0 makes the mail settings incomplete; the commit lets the window read the change.
    m_data->db().execute(QStringLiteral("UPDATE LABORDATEN SET SMTPPORT = 0"));
    m_data->CommitChanges();
    auto window = newWindow();
    window->show();
    auto *send = window->findChild<QPushButton *>(QStringLiteral("btnSend"));
    QTest::mouseClick(send, Qt::LeftButton);
    // The error comes straight from the click, with no waiting.
    QCOMPARE((*m_prompter)->texts(), QStringList{"Email-Konfiguration in System/Labordaten muss korigiert werden."});
    QCOMPARE((*m_prompter)->shown().first().kind, MessageKind::Error);
    // Nothing was started: no run, the button is usable again, the report is empty, no mail
    // arrived and ALPHA's files are where they were.
    QVERIFY(!window->sending());
    QVERIFY(send->isEnabled());
    QVERIFY(window->findChild<QPlainTextEdit *>(QStringLiteral("memoSendebericht"))->toPlainText().isEmpty());
    QVERIFY(test::receivedMails(m_inst.folder + "/received").isEmpty());
    QCOMPARE(m_fixture.filesIn("ALPHA"), (QStringList{"R1.xml", "R2.xml", "R3.xml", "notiz.txt"}));
}

void TestXmlMailWindow::sendingRunsWhileTheWindowStaysResponsive()
{
    auto window = newWindow();
    window->show();
    // The window has to be on screen before it can be grabbed as an image during the run.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    auto *list = window->findChild<QTreeWidget *>(QStringLiteral("ListViewKunden"));
    auto *report = window->findChild<QPlainTextEdit *>(QStringLiteral("memoSendebericht"));
    auto *progress = window->findChild<QProgressBar *>(QStringLiteral("AdvProgress1"));
    auto *send = window->findChild<QPushButton *>(QStringLiteral("btnSend"));
    auto *close = window->findChild<QPushButton *>(QStringLiteral("btnClose"));
    // Leaves R1 and R3 as ALPHA's files to send; R2 must stay behind in the folder afterwards.
    itemNamed(list, QStringLiteral("R2.xml"))->setCheckState(0, Qt::Unchecked);

    // What the window looks like while the run is under way: its first report line has come in, the run
    // has not ended.
    bool seenWhileSending = false;
    bool sendEnabledWhileSending = true;
    bool closeEnabledWhileSending = true;
    bool closedWhileSending = false;
    // Runs on every change to the report but acts only once, on the first non-empty text that
    // arrives while the run is still going, and records how the buttons looked at that moment.
    connect(report, &QPlainTextEdit::textChanged, this, [&] {
        if (seenWhileSending || report->toPlainText().isEmpty() || !window->sending())
            return;
        seenWhileSending = true;
        sendEnabledWhileSending = send->isEnabled();
        closeEnabledWhileSending = close->isEnabled();
        // Tries to close the window while it is sending; the window must stay open.
        window->reject();
        closedWhileSending = !window->isVisible();
        window->grab().save(test::freshWorkFolder(QStringLiteral("xmlmailwindow-screens")) + "/sending.png");
    });
    // The spy has to exist before the click so that it catches the signal.
    QSignalSpy finished(window.get(), &TfrmSendXMLFilesAsEmail::sendFinished);
    QTest::mouseClick(send, Qt::LeftButton);
    // Waits for the end of the run, up to a minute, while events are processed.
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);

    QVERIFY(seenWhileSending);
    QVERIFY(!sendEnabledWhileSending);
    QVERIFY(!closeEnabledWhileSending);
    QVERIFY(!closedWhileSending);
    QVERIFY(send->isEnabled());
    QVERIFY(close->isEnabled());
    QCOMPARE(progress->maximum(), 4);
    QCOMPARE(progress->value(), 4);

    const QString alphaArchive = QDir::toNativeSeparators(m_fixture.xmlFolder + "ALPHA/gesendet");
    const QString deltaArchive = QDir::toNativeSeparators(m_fixture.xmlFolder + "DELTA/gesendet");
    // Each customer that was mailed has three report lines and an empty one; BETA has no address,
    // so it does not appear here and gets an error box instead.
    QCOMPARE(report->toPlainText().split(QLatin1Char('\n')),
             (QStringList{"2 Dateien werden an praxis@alpha.de, abrechnung@alpha.de gesendet...",
                          "OK: 2 Dateien wurden an praxis@alpha.de, abrechnung@alpha.de gesendet...",
                          "2 Dateien wurden in [" + alphaArchive + "] archviert.", "",
                          "1 Dateien werden an delta@praxis.de gesendet...",
                          "OK: 1 Dateien wurden an delta@praxis.de gesendet...",
                          "1 Dateien wurden in [" + deltaArchive + "] archviert.", ""}));
    // The missing address is reported with a carriage return between the text and the customer's
    // short name.
    QCOMPARE((*m_prompter)->texts(), QStringList{"Email-Adresse des Kunden fehlt:\rBETA"});
    QCOMPARE((*m_prompter)->shown().first().kind, MessageKind::Error);

    const QList<test::ReceivedMail> mails = test::receivedMails(m_inst.folder + "/received");
    // One mail for ALPHA, sent to both of its addresses, and one for DELTA.
    QCOMPARE(mails.size(), 2);
    QCOMPARE(mails.first().recipients, (QStringList{"praxis@alpha.de", "abrechnung@alpha.de"}));
    QCOMPARE(m_fixture.filesIn("ALPHA"), (QStringList{"R2.xml", "notiz.txt"}));
    // The two files that were sent join the older R0.xml in the archive folder.
    QCOMPARE(m_fixture.filesIn("ALPHA/gesendet"), (QStringList{"R0.xml", "R1.xml", "R3.xml"}));
    // The list stays as it was until the window is opened again.
    QVERIFY(itemNamed(list, QStringLiteral("R1.xml")));

    // Once the run is over, the window closes again.
    window->reject();
    QVERIFY(!window->isVisible());
}

QTEST_MAIN(TestXmlMailWindow)
#include "tst_xmlmailwindow.moc"
