/*
 * Tests the main window's "Info" and "Hilfe" commands against fresh installations served by the
 * embedded Firebird engine. firebirdEngineVersion reports the server version of a connection, and
 * an empty string once disconnected. programInfo gathers program, Qt, engine and path details, and
 * TfrmInfo shows them in labels named after each value. The help tests switch the module page of
 * TfrmMain and check which help page Help opens. The cleanup closes any help window left over,
 * because helpWindow() outlives a single test.
 */
#include "common/runvalues.h"
#include "common/paths.h"
#include "widgets/help.h"
#include "widgets/helpwindow.h"
#include "data/datamodule.h"
#include "shell/commands.h"
#include "shell/programinfo.h"
#include "shell/ui/aboutdialog.h"
#include "shell/ui/mainwindow.h"
#include "support/dialoganswer.h"
#include "support/testdatabase.h"

#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QtTest>

using namespace velmo;

// The main window's "Info" and "Hilfe".
class TestInfo : public QObject
{
    Q_OBJECT

private slots:
    // Prepares the embedded engine once, before any installation is created.
    void initTestCase() { test::prepareEmbeddedEngineForTests(); }
    // Resets the run values to today before each test so no state carries over.
    void init() { run().reset(QDate::currentDate()); }
    void cleanup()
    {
        // Closing may schedule the window's deletion; sending the deferred deletes at once runs it
        // before the next test asks for helpWindow().
        if (TfrmHilfe *window = helpWindow()) {
            window->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    void theEngineTellsItsVersion();
    void infoShowsProgramQtAndDatabaseVersions();
    void infoWithoutAConnectionSaysSo();
    void helpShowsThePageInFront_data();
    void helpShowsThePageInFront();
};

void TestInfo::theEngineTellsItsVersion()
{
    auto inst = test::freshInstallation(QStringLiteral("engine"));
    auto data = inst.connect();
    const QString version = firebirdEngineVersion(*data);
    // Debian 12 ships Firebird 3.0.x; the engine answers "major.minor.patch".
    QVERIFY2(QRegularExpression(QStringLiteral("^3\\.0\\.\\d+$")).match(version).hasMatch(), qPrintable(version));
    data->disconnect();
    // Once disconnected, the version query answers with an empty string rather than failing.
    QCOMPARE(firebirdEngineVersion(*data), QString());
}

void TestInfo::infoShowsProgramQtAndDatabaseVersions()
{
    auto inst = test::freshInstallation(QStringLiteral("info"));
    auto data = inst.connect();
    // The global paths are set to this installation so the dialog shows its data folder.
    paths() = inst.paths;
    TfrmMain main(*data, QString());
    QVERIFY(main.isEnabled(command::About, TfrmMain::PageStart));

    QHash<QString, QString> shown;
    // The callback runs when the dialog named "frmInfo" is shown. It collects the text of every
    // label that has an object name, then accepts, so the modal dialog returns.
    test::AnswerWhenShown answer(QStringLiteral("frmInfo"), [&](QDialog *info) {
        QCOMPARE(info->windowTitle(), QStringLiteral("Info"));
        for (QLabel *label : info->findChildren<QLabel *>())
            if (!label->objectName().isEmpty())
                shown.insert(label->objectName(), label->text());
        // A picture to look at: VELMO_SCREENSHOTS=<folder>.
        if (const QString folder = qEnvironmentVariable("VELMO_SCREENSHOTS"); !folder.isEmpty())
            info->grab().save(folder + QStringLiteral("/info.png"));
        info->accept();
    });
    main.runCommand(command::About);
    // The dialog must have been shown exactly once.
    QCOMPARE(answer.shown(), 1);
    QCOMPARE(shown.value("lblProgramm"), QStringLiteral("VelmoDental"));
    QCOMPARE(shown.value("lblVersion"), QStringLiteral(VELMO_VERSION_TEXT));
    QCOMPARE(shown.value("lblQt"), QString::fromLatin1(qVersion()));
    QVERIFY2(shown.value("lblFirebird").startsWith(QStringLiteral("3.0.")), qPrintable(shown.value("lblFirebird")));
    // The data folder is shown cleaned and with the platform's separators.
    QCOMPARE(shown.value("lblDatenordner"), QDir::toNativeSeparators(QDir::cleanPath(inst.paths.dataRoot)));
    QCOMPARE(shown.value("lblDatenbank"), data->databasePath());
    QVERIFY(data->databasePath().endsWith(QStringLiteral("velmodental6.fdb")));
}

void TestInfo::infoWithoutAConnectionSaysSo()
{
    auto inst = test::freshInstallation(QStringLiteral("noconnection"));
    auto data = inst.connect();
    data->disconnect();
    // Without a connection, programInfo still gives the program version but leaves the engine
    // version and database path empty.
    const ProgramInfo info = programInfo(*data, inst.paths);
    QCOMPARE(info.version, QStringLiteral(VELMO_VERSION_TEXT));
    QVERIFY(info.firebirdVersion.isEmpty());
    QVERIFY(info.database.isEmpty());
    TfrmInfo window(info);
    // An empty engine version makes the window show a notice instead of a blank label.
    QCOMPARE(window.findChild<QLabel *>("lblFirebird")->text(), QStringLiteral("keine Verbindung zur Datenbank"));
}

// Each row pairs the index of a pcModules page with the help file that Help must open for it.
void TestInfo::helpShowsThePageInFront_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("shown");
    QTest::newRow("start page") << 0 << "index.html";
    QTest::newRow("customers") << 1 << "kunden.html";
    QTest::newRow("technicians") << 2 << "techniker.html";
    QTest::newRow("quotes") << 3 << "angebote.html";
    QTest::newRow("orders") << 4 << "auftraege.html";
    QTest::newRow("invoices") << 5 << "rechnungen.html";
    QTest::newRow("goodwill") << 6 << "kulanzen.html";
    QTest::newRow("letters") << 7 << "briefe.html";
    QTest::newRow("cash book") << 8 << "kassenbuch.html";
    QTest::newRow("calendar") << 9 << "kontakte.html";
    QTest::newRow("master data") << 10 << "mw_stammdaten.html";
    QTest::newRow("system") << 11 << "mw_system.html";
}

void TestInfo::helpShowsThePageInFront()
{
    QFETCH(int, page);
    QFETCH(QString, shown);
    auto data = test::freshInstallation(QStringLiteral("help")).connect();
    TfrmMain main(*data, QString());
    // The page of the stacked widget that is in front decides which help file Help opens.
    main.findChild<QStackedWidget *>("pcModules")->setCurrentIndex(page);
    QVERIFY(main.isEnabled(command::Help, page));
    main.runCommand(command::Help);
    QVERIFY(helpWindow());
    QVERIFY(helpWindow()->isVisible());
    QCOMPARE(helpWindow()->currentPage(), shown);
}

QTEST_MAIN(TestInfo)
#include "tst_info.moc"
