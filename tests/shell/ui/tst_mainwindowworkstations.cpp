// ctest-labels: server
// The main window's lists on one workstation follow what another workstation process stores on the server.
#include "common/localsettings.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "data/datamodule.h"
#include "shell/mainlists.h"
#include "shell/ui/listpage.h"
#include "shell/ui/mainwindow.h"
#include "support/testserver.h"

#include <QApplication>
#include <QProcess>
#include <QtTest>

#include <functional>

using namespace velmo;

namespace {

// Builds and connects a data module for an installation folder, using the cipher key from that
// installation's local settings; both the test and the child process connect this way.
std::unique_ptr<TdmAllData> connectTo(const QString &programFolder)
{
    test::prepareEmbeddedEngineForTests();
    const AppPaths paths = AppPaths::resolve(programFolder, QString());
    auto data = std::make_unique<TdmAllData>(paths, LocalSettings(paths.settingsFile()).cipherKey());
    data->connect();
    return data;
}

// The other workstation: stores one invoice and ends.
int storeInvoice(const QString &programFolder)
{
    auto data = connectTo(programFolder);
    // A new GUID is taken for the row, and insertNumberedDocument inserts it as a numbered invoice
    // for customer 1, who is inserted by the test beforehand.
    const qint64 guid = data->GetBelegGUID();
    data->insertNumberedDocument(QStringLiteral("INSERT INTO RECHNUNG (KUNDENNR, GUID) VALUES (1, ?)"), {guid});
    data->CommitChanges();
    // Exit code 0 is what the parent process checks after the child finishes.
    return 0;
}

}

class TestMainWindowWorkstations : public QObject
{
    Q_OBJECT

private slots:
    void anInvoiceStoredOnAnotherWorkstationAppearsInTheList();
};

void TestMainWindowWorkstations::anInvoiceStoredOnAnotherWorkstationAppearsInTheList()
{
    const test::TestServer server = test::TestServer::fromEnvironment();
    // The test is skipped when no server is configured in the environment.
    if (!server.available())
        QSKIP("No Firebird server for the multi-workstation tests (./test starts one as root on 127.0.0.1).");
    // Both this process and the child connect to the same server installation through inst.folder.
    test::TestInstallation inst = test::serverInstallation(server, "livelists");
    auto data = connectTo(inst.folder);
    data->db().execute("INSERT INTO KUNDEN (NR, KRZ, NAME) VALUES (1, 'ABEL', 'Dr. Abel')");
    data->CommitChanges();
    run().reset(QDate::currentDate());
    ScopedScriptedPrompter prompter;
    TfrmMain window(*data, QString());
    window.openLists();
    ListModel *invoices = window.listPage(ListPage::Rechnungen)->model();
    QCOMPARE(invoices->rowCount(), 0);
    // Following must be active before the other process writes, or its change could be missed.
    QTRY_VERIFY_WITH_TIMEOUT(window.followsChanges(), 10000);

    // Runs this same executable with --store-invoice and the folder as a separate process,
    // forwarding its output and waiting without a time limit.
    const auto storeOnTheOtherWorkstation = [&] {
        QProcess other;
        other.setProcessChannelMode(QProcess::ForwardedChannels);
        other.start(QCoreApplication::applicationFilePath(), {"--store-invoice", inst.folder});
        QVERIFY(other.waitForFinished(-1));
        QCOMPARE(other.exitCode(), 0);
    };
    storeOnTheOtherWorkstation();
    // Nothing is done here: the list learns of the invoice by itself.
    QTRY_COMPARE_WITH_TIMEOUT(invoices->rowCount(), 1, 10000);

    // "Aktualisieren" attaches the database again: the list goes on following the other workstation.
    const auto waitUntil = [](const std::function<bool()> &done) {
        // Blocks on events with no timeout, so a list that never updates hangs the test instead of
        // failing it.
        while (!done())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    // After refresh the list still shows the one invoice, and following must resume before the
    // second store.
    window.refresh();
    QCOMPARE(invoices->rowCount(), 1);
    waitUntil([&] { return window.followsChanges(); });
    storeOnTheOtherWorkstation();
    waitUntil([&] { return invoices->rowCount() == 2; });
}

int main(int argc, char *argv[])
{
    const QStringList args = [&] {
        QStringList list;
        for (int i = 0; i < argc; ++i)
            list << QString::fromLocal8Bit(argv[i]);
        return list;
    }();
    // Exactly two extra arguments, "--store-invoice" and a folder, turn this run into the other
    // workstation: it uses a QCoreApplication with no widgets and returns storeInvoice's result;
    // any other arguments run the tests.
    if (args.size() == 3 && args.at(1) == QLatin1String("--store-invoice")) {
        QCoreApplication app(argc, argv);
        return storeInvoice(args.at(2));
    }
    QApplication app(argc, argv);
    TestMainWindowWorkstations test;
    return velmo::test::runTestObject(&test, argc, argv);
}

#include "tst_mainwindowworkstations.moc"
