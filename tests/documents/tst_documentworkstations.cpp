// ctest-labels: server
// Two workstations edit the same document on one Firebird server: each process plays one workstation.
#include "common/localsettings.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "data/datamodule.h"
#include "documents/documentsession.h"
#include "support/scriptedchooser.h"
#include "support/testserver.h"

#include <QProcess>
#include <QtTest>

using namespace velmo;

namespace {

// Sets the run values this process needs: today's date, user 7 and the "RECHNUNGEN" right. The
// child process has its own run state, so addAlloy calls this too. User 7 matches the BENUTZER row
// with KRZ 'CH', which is the short name the conflict message names.
void allowEverything()
{
    run().reset(QDate::currentDate());
    run().userNr = 7;
    run().rights.setValue(QStringLiteral("RECHNUNGEN"), QStringLiteral("11"));
}

// Each process builds its own data module from the same installation folder, so both workstations
// reach the same server database. The cipher key comes from that folder's local settings file.
std::unique_ptr<TdmAllData> connectTo(const QString &programFolder)
{
    test::prepareEmbeddedEngineForTests();
    const AppPaths paths = AppPaths::resolve(programFolder, QString());
    auto data = std::make_unique<TdmAllData>(paths, LocalSettings(paths.settingsFile()).cipherKey(), run());
    data->connect();
    return data;
}

// The other workstation: opens the invoice, adds the alloy and stores it.
int addAlloy(const QString &programFolder, const QString &nr)
{
    // Returns 0 only if the invoice opens, M1 is entered and the save reports Saved without any
    // prompt text. It returns 2 if opening or entering fails and 3 otherwise. The parent checks
    // only for exit code 0.
    allowEverything();
    ScopedScriptedPrompter prompter;
    auto data = connectTo(programFolder);
    test::ScriptedChooser chooser;
    // The position index is the current number of positions, so M1 is appended after the existing
    // 0010 position rather than replacing it.
    DocumentSession session(*data, TBelegType::btRechnung, chooser);
    if (!session.open(nr) || !session.enterCatalogueNumber(int(session.positions().positions().size()), "M1"))
        return 2;
    // The header is stored unchanged. Any prompt shown during the save counts as failure, because
    // this workstation must store the invoice without a conflict question.
    TBelegHeader header = session.header();
    return session.save(header) == DocumentSession::SaveResult::Saved && prompter->texts().isEmpty() ? 0 : 3;
}

}

class TestDocumentWorkstations : public QObject
{
    Q_OBJECT

private slots:
    void aDocumentStoredOnAnotherWorkstationIsNotOverwritten();
};

void TestDocumentWorkstations::aDocumentStoredOnAnotherWorkstationIsNotOverwritten()
{
    const test::TestServer server = test::TestServer::fromEnvironment();
    if (!server.available())
        QSKIP("No Firebird server for the multi-workstation tests (./test starts one as root on 127.0.0.1).");
    test::TestInstallation inst = test::serverInstallation(server, "document-workstations");
    allowEverything();
    auto data = connectTo(inst.folder);
    fb::Database &db = data->db();
    // Price list 101 prices 0010 at 100 and M1 at 40. These two prices make the 140 net sum
    // expected at the end.
    db.execute("INSERT INTO PREISLST (NR, BEZEICHNUNG, FAKTOR, BEL2PL, BEL2FAKTOR, PRIVATPL, PRIVATFAKTOR, MATERIALPL, "
               "MATERIALFAKTOR) VALUES (101, 'Kasse', 1, 99999, 0, 99999, 0, 99999, 0)");
    db.execute("INSERT INTO KUNDEN (NR, KRZ, NAME) VALUES (1, 'DRX', 'Dr. X')");
    db.execute("INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG, ISTPRIVAT, MWSTSATZ) VALUES (10, '0010', 2, 'Krone', 'F', 19)");
    db.execute("INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG, ISTPRIVAT, MWSTSATZ) VALUES (11, 'M1', 1, 'Legierung', 'F', 7)");
    db.execute("INSERT INTO PREISE (PREISLISTENNR, BEBSATZNR, BEBNR, PREIS) VALUES (101, 10, '0010', 100)");
    db.execute("INSERT INTO PREISE (PREISLISTENNR, BEBSATZNR, BEBNR, PREIS) VALUES (101, 11, 'M1', 40)");
    db.execute("INSERT INTO BENUTZER (NR, KRZ, NAME) VALUES (7, 'CH', 'Chefin')");
    // Committing here lets the child process, on its own connection, see the price list, customer,
    // catalogue and user rows.
    data->CommitChanges();

    test::ScriptedChooser chooser;
    DocumentSession mine(*data, TBelegType::btRechnung, chooser);
    // Starts a new invoice for customer 1 on price list 101.
    mine.startNew(1, 101);
    QVERIFY(mine.enterCatalogueNumber(0, "0010"));
    TBelegHeader header = mine.header();
    header.kundenNr = 1;
    header.preislistenNr = 101;
    QCOMPARE(mine.save(header), DocumentSession::SaveResult::Saved);
    // The number is read back from the session after the save, so the save is what assigns it. The
    // child opens the invoice by this number.
    const QString nr = mine.header().nr;

    // While this workstation still shows the invoice, the other one adds a position and stores it.
    QProcess other;
    // The child's output and errors appear in this test's log.
    other.setProcessChannelMode(QProcess::ForwardedChannels);
    // Runs this same executable again. main routes the "--add-alloy" arguments to addAlloy instead
    // of the test runner.
    other.start(QCoreApplication::applicationFilePath(), {"--add-alloy", inst.folder, nr});
    QVERIFY(other.waitForFinished(60000));
    QCOMPARE(other.exitCode(), 0);

    ScopedScriptedPrompter prompter;
    // This is the answer to the single question the conflicting save raises; with No, the save
    // ends as Failed.
    prompter->answerNext(Answer::No);
    QVERIFY(mine.enterQuantity(0, 3));
    header = mine.header();
    header.patientenName = QStringLiteral("Schulze");
    QCOMPARE(mine.save(header), DocumentSession::SaveResult::Failed);
    QCOMPARE(prompter->texts().size(), 1);
    QVERIFY(prompter->texts().first().startsWith(QStringLiteral("Rechnung %1 wurde inzwischen an einem anderen "
                                                                "Arbeitsplatz von CH").arg(nr)));
    // Only the other workstation's state is stored: two positions, 0010 at 100 and M1 at 40, net
    // 140. This workstation's quantity and patient name never reach the database.
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM POSITIONEN WHERE BELEGNR = ?", {nr}).toInt(), 2);
    QCOMPARE(db.scalar("SELECT NETTOSUMME FROM RECHNUNG WHERE NR = ?", {nr}).toDouble(), 140.0);
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Exactly four arguments are accepted: program path, flag, installation folder and invoice
    // number. Anything else runs the normal test object.
    if (args.size() == 4 && args.at(1) == QLatin1String("--add-alloy"))
        return addAlloy(args.at(2), args.at(3));
    TestDocumentWorkstations test;
    return velmo::test::runTestObject(&test, argc, argv);
}

#include "tst_documentworkstations.moc"
