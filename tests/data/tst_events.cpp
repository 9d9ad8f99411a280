// Changes committed on one connection arrive as Firebird events on another: the lists of a workstation
// learn that another one saved something.
#include "data/datamodule.h"
#include "data/fb/eventlistener.h"
#include "support/testdatabase.h"

#include <QSignalSpy>
#include <QtTest>

using namespace velmo;

namespace {

// How many changes the deliveries announced in all.
int announced(const QSignalSpy &spy)
{
    // Each spy entry holds the arguments of one eventPosted emission. Argument 1 is read as a
    // count, and the counts are summed rather than the entries counted, because one delivery can
    // carry a count above 1: three commits announced together make a single entry with 3, and the
    // total is still 3.
    int count = 0;
    for (const QList<QVariant> &signal : spy)
        count += signal.at(1).toInt();
    return count;
}

// Collects argument 0, the event name, of each delivery in the order received. Duplicates are
// kept, so comparing against a one-element list fails if the same name arrived twice.
QStringList namesIn(const QSignalSpy &spy)
{
    QStringList names;
    for (const QList<QVariant> &signal : spy)
        names << signal.at(0).toString();
    return names;
}

}

// Most tests attach two connections to a fresh installation. One connection carries an
// fb::EventListener and the other executes and commits. A QSignalSpy records the deliveries, and
// every wait allows 10 seconds because they arrive asynchronously.
class TestEvents : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { test::prepareEmbeddedEngineForTests(); }

    void aCommittedChangeArrivesOnTheOtherConnection_data();
    void aCommittedChangeArrivesOnTheOtherConnection();
    void aRolledBackChangeIsNotAnnounced();
    void listeningGoesOnAfterAReconnect_data();
    void listeningGoesOnAfterAReconnect();
    void theStructureRepairAddsTheEventsToAnOlderDatabase();
    void namesAreChecked();
};

// Each row pairs one statement with the single event name expected after it is committed. Inserts,
// updates and deletes on RECHNUNG all expect VELMO_RECHNUNG.
void TestEvents::aCommittedChangeArrivesOnTheOtherConnection_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("event");

    QTest::newRow("new invoice") << "INSERT INTO RECHNUNG (KUNDENNR, GUID) VALUES (1, 1)" << "VELMO_RECHNUNG";
    QTest::newRow("new quote") << "INSERT INTO ANGEBOT (KUNDENNR, GUID) VALUES (1, 1)" << "VELMO_ANGEBOT";
    QTest::newRow("new order") << "INSERT INTO AUFTRAG (KUNDENNR, GUID) VALUES (1, 1)" << "VELMO_AUFTRAG";
    QTest::newRow("new goodwill case") << "INSERT INTO KULANZ (KUNDENNR, GUID) VALUES (1, 1)" << "VELMO_KULANZ";
    QTest::newRow("changed invoice") << "UPDATE RECHNUNG SET PATIENTENNAME = 'Meier'" << "VELMO_RECHNUNG";
    QTest::newRow("deleted invoice") << "DELETE FROM RECHNUNG" << "VELMO_RECHNUNG";
    QTest::newRow("customer") << "INSERT INTO KUNDEN (NR, KRZ, NAME) VALUES (7, 'K7', 'Dr. Sieben')" << "VELMO_KUNDEN";
    QTest::newRow("technician") << "INSERT INTO TECHNIKER (NR, KRZ) VALUES (3, 'T3')" << "VELMO_TECHNIKER";
    QTest::newRow("cash book") << "INSERT INTO KASSENBUCH (SATZNR, DATUM, BETRAG) VALUES (1, CURRENT_DATE, 5)"
                               << "VELMO_KASSENBUCH";
    QTest::newRow("letter") << "INSERT INTO BRIEFE (NR, BEZEICHNUNG) VALUES (1, 'Brief')" << "VELMO_BRIEFE";
}

void TestEvents::aCommittedChangeArrivesOnTheOtherConnection()
{
    QFETCH(QString, statement);
    QFETCH(QString, event);
    test::TestInstallation inst = test::freshInstallation("events");
    auto listening = inst.connect();
    auto saving = inst.connect();
    // Gives the UPDATE and DELETE rows an invoice to act on. It is committed before the listener
    // and the spy exist, so its own announcement cannot reach the spy.
    saving->db().execute("INSERT INTO RECHNUNG (NR, KUNDENNR) VALUES ('R20110307001', 1)");
    saving->CommitChanges();

    fb::EventListener listener(listening->db(), changeEvents());
    QVERIFY(listener.isListening());
    // The spy is created and the statement executed only after isReady holds, so the only
    // deliveries recorded are those following the statement's commit.
    QTRY_VERIFY_WITH_TIMEOUT(listener.isReady(), 10000);
    QSignalSpy posted(&listener, &fb::EventListener::eventPosted);
    saving->db().execute(statement);
    saving->CommitChanges();

    QTRY_VERIFY_WITH_TIMEOUT(namesIn(posted).contains(event), 10000);
    // Once the expected name has arrived, it must also be the only one, so no other table's event
    // may be raised by the statement.
    QCOMPARE(namesIn(posted), QStringList{event});
    // Only at least 1 is required, since a delivery can report more than one posting.
    QVERIFY(posted.first().at(1).toInt() >= 1);
}

void TestEvents::aRolledBackChangeIsNotAnnounced()
{
    test::TestInstallation inst = test::freshInstallation("events-rollback");
    auto listening = inst.connect();
    auto saving = inst.connect();
    fb::EventListener listener(listening->db(), changeEvents());
    QTRY_VERIFY_WITH_TIMEOUT(listener.isReady(), 10000);
    QSignalSpy posted(&listener, &fb::EventListener::eventPosted);

    saving->db().execute("INSERT INTO KUNDEN (NR, KRZ) VALUES (1, 'K1')");
    // rollbackRetaining discards the KUNDEN insert but keeps the transaction, so the TECHNIKER
    // insert and the following commit run in it. The commit must announce only the technician.
    saving->db().rollbackRetaining();
    saving->db().execute("INSERT INTO TECHNIKER (NR, KRZ) VALUES (1, 'T1')");
    saving->CommitChanges();

    // The TECHNIKER delivery acts as a marker: once anything has arrived, the names list must lack
    // VELMO_KUNDEN.
    QTRY_VERIFY_WITH_TIMEOUT(!posted.isEmpty(), 10000);
    QCOMPARE(namesIn(posted), QStringList{"VELMO_TECHNIKER"});
}

void TestEvents::listeningGoesOnAfterAReconnect_data()
{
    QTest::addColumn<bool>("replaced");  // the database file was replaced meanwhile (a restore)
    QTest::newRow("Aktualisieren: commit and attach again") << false;
    QTest::newRow("a restore: the database replaced, both attach again") << true;
}

void TestEvents::listeningGoesOnAfterAReconnect()
{
    QFETCH(bool, replaced);
    test::TestInstallation inst = test::freshInstallation("events-reconnect");
    // The copy is taken before any customer is stored. In the replaced case it becomes the
    // database again, so numbering can restart at NR 1 without a duplicate key.
    const QString copy = inst.databaseFile() + ".kopie";
    QVERIFY(QFile::copy(inst.databaseFile(), copy));
    auto listening = inst.connect();
    auto saving = inst.connect();
    fb::EventListener listener(listening->db(), {"VELMO_KUNDEN"});
    QTRY_VERIFY_WITH_TIMEOUT(listener.isReady(), 10000);
    QSignalSpy posted(&listener, &fb::EventListener::eventPosted);
    int nr = 0;
    // Each call raises nr first, so the stored customers are NR 1, 2, 3 with KRZ K1, K2, K3.
    auto storeCustomer = [&] {
        ++nr;
        saving->db().execute("INSERT INTO KUNDEN (NR, KRZ) VALUES (?, ?)", {nr, QStringLiteral("K%1").arg(nr)});
        saving->CommitChanges();
    };
    // Some changes were announced before: the counts of this attachment are not those of the next.
    for (int i = 0; i < 3; ++i)
        storeCustomer();
    QTRY_COMPARE_WITH_TIMEOUT(announced(posted), 3, 10000);

    if (replaced) {
        // Both connections detach before the file is removed and the copy renamed into its place.
        listening->disconnect();
        saving->disconnect();
        QVERIFY(QFile::remove(inst.databaseFile()));
        QVERIFY(QFile::rename(copy, inst.databaseFile()));
        nr = 0;
        saving->connect();
        listening->connect();
    } else {
        // Only the listening connection goes through Commit_Open here; the saving connection stays
        // attached as it was.
        listening->Commit_Open();
    }
    // The same listener object, not a new one, must still be listening after its connection came
    // back.
    QVERIFY(listener.isListening());
    QTRY_VERIFY_WITH_TIMEOUT(listener.isReady(), 10000);
    // The three earlier announcements are dropped, and each new commit must raise the total by
    // exactly one (1, then 2). If the count of 3 from the old attachment leaked in, the first wait
    // would see 4.
    posted.clear();
    for (int i = 1; i <= 2; ++i) {
        storeCustomer();
        QTRY_COMPARE_WITH_TIMEOUT(announced(posted), i, 10000);
    }
    listening->disconnect();
    // Detaching the connection ends listening for the listener built on it.
    QVERIFY(!listener.isListening());
}

void TestEvents::theStructureRepairAddsTheEventsToAnOlderDatabase()
{
    test::TestInstallation inst = test::freshInstallation("events-repair");
    {
        auto older = inst.connect();
        // Dropping the trigger makes this database look like an older one whose cash book raises
        // no event. The connection is released at the closing brace, before the repair runs.
        older->db().execute("DROP TRIGGER KASSENBUCH_CHANGED");
        older->db().commit();
    }
    // The data module is built from the installation's paths and key so that UpdateDBStructure
    // runs before it connects.
    TdmAllData listening(inst.paths, inst.cipherKey);
    listening.UpdateDBStructure();
    listening.connect();
    auto saving = inst.connect();
    fb::EventListener listener(listening.db(), changeEvents());
    QTRY_VERIFY_WITH_TIMEOUT(listener.isReady(), 10000);
    QSignalSpy posted(&listener, &fb::EventListener::eventPosted);
    saving->db().execute("INSERT INTO KASSENBUCH (SATZNR, DATUM, BETRAG) VALUES (1, CURRENT_DATE, 5)");
    saving->CommitChanges();
    // A delivery for KASSENBUCH can only come from a trigger that the repair put back.
    QTRY_COMPARE_WITH_TIMEOUT(namesIn(posted), QStringList{"VELMO_KASSENBUCH"}, 10000);
}

void TestEvents::namesAreChecked()
{
    auto data = test::freshInstallation("events-names").connect();
    // Rejected names: an empty list, one name of 128 characters, and a list of sixteen names E0 to
    // E15.
    QVERIFY_THROWS_EXCEPTION(fb::Error, fb::EventListener(data->db(), {}));
    QVERIFY_THROWS_EXCEPTION(fb::Error, fb::EventListener(data->db(), {QString(128, 'E')}));
    QStringList sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen << QStringLiteral("E%1").arg(i);
    QVERIFY_THROWS_EXCEPTION(fb::Error, fb::EventListener(data->db(), sixteen));
    QCOMPARE(changeEventOf("RECHNUNG"), QStringLiteral("VELMO_RECHNUNG"));
    // RECHNUNG maps to its VELMO_ event name, while POSITIONEN gives an empty string.
    QCOMPARE(changeEventOf("POSITIONEN"), QString());
}

QTEST_GUILESS_MAIN(TestEvents)
#include "tst_events.moc"
