// ctest-labels: server
// Backup and restore of the embedded database (and, where the test server runs, of a database on the server):
// what comes back, what is refused, what stays unchanged.
#include "common/messages.h"
#include "common/progress.h"
#include "data/datamodule.h"
#include "data/fb/database.h"
#include "maintenance/backupfiles.h"
#include "maintenance/compressedfile.h"
#include "maintenance/databasebackup.h"
#include "maintenance/databaserestore.h"
#include "support/testdatabase.h"
#include "support/testserver.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <zlib.h>

using namespace velmo;

namespace {

// The number of rows of every table of the program, by table.
QMap<QString, int> rowCounts(const test::TestInstallation &inst)
{
    fb::Database db;
    db.attach(TdmAllData::configuredConnection(inst.paths, inst.cipherKey));
    QMap<QString, int> counts;
    const QList<fb::Row> tables = db.query(
        "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 AND RDB$VIEW_BLR IS NULL");
    for (const fb::Row &table : tables) {
        const QString name = table.value(0).toString();
        counts.insert(name, db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(name)).toInt());
    }
    db.detach();
    return counts;
}

// A laboratory with customers, an invoice with positions, a letter with an umlaut and a logo.
void fillLaboratory(TdmAllData &data, int invoices)
{
    fb::Database &db = data.db();
    for (int k = 1; k <= 5; ++k)
        db.execute("INSERT INTO KUNDEN (NR, KRZ, NAME) VALUES (?, ?, ?)", {k, QStringLiteral("K%1").arg(k), QStringLiteral("Dr. Müller %1").arg(k)});
    db.execute("INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG, MWSTSATZ) VALUES (1, '0010', 2, 'Krone', 7)");
    for (int i = 1; i <= invoices; ++i) {
        const QString nr = QStringLiteral("R20110305%1").arg(i, 3, 10, QChar('0'));
        db.execute("INSERT INTO RECHNUNG (NR, KUNDENNR, PREISLISTENNR, PATIENTENNAME) VALUES (?, 1, 1, 'Erika Mustermann')", {nr});
        for (int p = 1; p <= 3; ++p)
            db.execute("INSERT INTO POSITIONEN (BELEGNR, POSNR, BEBSATZNR, MENGE, EINZELPREIS, PREIS, MWSTSATZ, STATUS) "
                       "VALUES (?, ?, 1, 1, 10.5, 10.5, 7, 0)",
                       {nr, p});
        db.execute("EXECUTE PROCEDURE SP_UPD_RECHNUNG_SUMMEN(?)", {nr});
    }
    db.execute("INSERT INTO BRIEFE (NR, BEZEICHNUNG, TEXT) VALUES (1, 'Grüße', 'Sehr geehrte Frau Müller, „Zähne“ – 100 €')");
    db.execute("UPDATE LABORDATEN SET LOGO = ?", {QByteArray(5000, '\x7f')});
    data.CommitChanges();
}

QByteArray compressed(const QByteArray &content)
{
    uLongf size = compressBound(uLong(content.size()));
    QByteArray out(int(size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(content.constData()),
              uLong(content.size()), Z_BEST_COMPRESSION);
    out.resize(int(size));
    return out;
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Asks every piece of work to stop at once.
struct StoppingProgress : NoProgress
{
    bool stopRequested() const override { return true; }
};

// What the backup left in a folder besides the files named.
QStringList leftovers(const QString &folder, const QStringList &expected)
{
    QStringList found = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : expected)
        found.removeAll(name);
    return found;
}

// Records the progress it is given.
struct RecordedProgress : Progress
{
    int maximum = 0;
    int position = 0;
    int highest = 0;
    void setMaximum(int m) override { maximum = m; }
    void setPosition(int p) override { position = p; highest = std::max(highest, p); }
    void step(int by) override { setPosition(position + by); }
};

}

class TestBackupRestore : public QObject
{
    Q_OBJECT

private slots:
    void aRestoredBackupHasEveryRowOfTheBackedUpDatabase();
    void aBackupIsOneCompressedStreamUnderTheNameOfItsMinute();
    void aBackupThatFailsLeavesNoFileAndKeepsAnOlderOne();
    void eachWayOfTheEmbeddedBackupRestoresTheSameRows_data();
    void eachWayOfTheEmbeddedBackupRestoresTheSameRows();
    void aStoppedBackupLeavesNoFileAndTheEngineFree_data();
    void aStoppedBackupLeavesNoFileAndTheEngineFree();
    void aCompressedFileGivesBackWhatWasWritten_data();
    void aCompressedFileGivesBackWhatWasWritten();
    void unusableBackupFilesLeaveTheDatabaseUnchanged_data();
    void unusableBackupFilesLeaveTheDatabaseUnchanged();
    void aRestoreIsRefusedWhileAnotherConnectionIsAttached_data();
    void aRestoreIsRefusedWhileAnotherConnectionIsAttached();
    void aRestoreShutsTheDatabaseDownForOthersWhenAllowed();
    void aCompressedDatabaseFileIsRestoredToo();
    void theRestoreListShowsTheNewestBackupFirst();
};

void TestBackupRestore::aRestoredBackupHasEveryRowOfTheBackedUpDatabase()
{
    test::TestInstallation inst = test::freshInstallation("backup-roundtrip");
    {
        auto data = inst.connect();
        fillLaboratory(*data, 40);
    }
    const QMap<QString, int> before = rowCounts(inst);
    QVERIFY(before.value("POSITIONEN") == 120);

    const DatabaseLocation location = DatabaseLocation::configured(inst.paths, inst.cipherKey);
    // A database for the owner and the group: its backup is readable by no one else either.
    const QFileDevice::Permissions ownerAndGroup = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                                   | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::WriteGroup;
    QVERIFY(QFile::setPermissions(inst.databaseFile(), ownerAndGroup));
    RecordedProgress progress;
    const QString file = DatabaseBackup(location).run(progress, QString(), QDateTime(QDate(2011, 3, 5), QTime(14, 7)));
    QCOMPARE(file, inst.paths.backupFolder + "2011_03_05_14_07_velmodental6.fdb.zip");
    QCOMPARE(progress.position, progress.maximum);
    QCOMPARE(QFile::permissions(file), ownerAndGroup);

    // Work after the backup is undone by the restore.
    {
        auto data = inst.connect();
        data->db().execute("DELETE FROM POSITIONEN WHERE POSNR = 2");
        data->db().execute("INSERT INTO KUNDEN (NR, KRZ, NAME) VALUES (99, 'NEU', 'Neu')");
        data->db().execute("UPDATE BRIEFE SET TEXT = 'anders'");
        data->CommitChanges();
    }
    QVERIFY(rowCounts(inst) != before);

    ScopedScriptedPrompter prompter;
    DatabaseRestore restore(location);
    QStringList statuses;
    restore.setStatusReport([&](const QString &status) { statuses << status; });
    RecordedProgress restoreProgress;
    const DatabaseRestore::Result result = restore.run(file, restoreProgress);
    QCOMPARE(rowCounts(inst), before);
    QVERIFY(statuses.contains("DB wird wiederhergestellt..."));
    QCOMPARE(restoreProgress.highest, restoreProgress.maximum);
    QVERIFY(prompter->texts().isEmpty());

    auto data = inst.connect();
    QCOMPARE(data->db().scalar("SELECT TEXT FROM BRIEFE WHERE NR = 1").toString(),
             QString("Sehr geehrte Frau Müller, „Zähne“ – 100 €"));
    QCOMPARE(data->db().scalar("SELECT LOGO FROM LABORDATEN").toByteArray(), QByteArray(5000, '\x7f'));
    // 31.50 at 7 % is 2.21 VAT per invoice.
    QCOMPARE(data->db().scalar("SELECT SUM(BRUTTOSUMME) FROM RECHNUNG").toDouble(), 40 * 33.71);
    // The replaced database is kept beside it, nothing else is left.
    QCOMPARE(result.previousDatabase, inst.databaseFile() + ".vorher");
    QVERIFY(QFile::exists(result.previousDatabase));
    QVERIFY(!QFile::exists(restore.restoringPath()));
    QCOMPARE(QDir(inst.paths.databaseFolder).entryList(QDir::Files),
             (QStringList{"velmodental6.fdb", "velmodental6.fdb.vorher"}));
    // The restored database has the mode of the one it replaced.
    QCOMPARE(QFile::permissions(inst.databaseFile()), ownerAndGroup);
    data->disconnect();

    // The kept database is put back by a rename: it opens for work, with the rows of before the restore.
    QVERIFY(QFile::remove(inst.databaseFile()));
    QVERIFY(QFile::rename(result.previousDatabase, inst.databaseFile()));
    fb::Database previous;
    previous.attach(fb::ConnectionSettings::embeddedFile(inst.databaseFile()));
    QCOMPARE(previous.scalar("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE").toInt(), 0);
    QCOMPARE(previous.scalar("SELECT COUNT(*) FROM KUNDEN WHERE NR = 99").toInt(), 1);
    previous.detach();
}

void TestBackupRestore::aBackupIsOneCompressedStreamUnderTheNameOfItsMinute()
{
    test::TestInstallation inst = test::freshInstallation("backup-file");
    const DatabaseLocation location = DatabaseLocation::configured(inst.paths, inst.cipherKey);
    NoProgress progress;
    const QDateTime minute(QDate(2011, 3, 5), QTime(14, 7, 10));
    const QString first = DatabaseBackup(location).run(progress, QString(), minute);
    {
        auto data = inst.connect();
        data->db().execute("INSERT INTO KUNDEN (NR, KRZ, NAME) VALUES (1, 'K', 'Dr. K')");
        data->CommitChanges();
    }
    // A second backup of the same minute replaces the first.
    const QString second = DatabaseBackup(location).run(progress, QString(), minute.addSecs(40));
    QCOMPARE(second, first);
    QCOMPARE(QDir(inst.paths.backupFolder).entryList(QDir::Files), QStringList{"2011_03_05_14_07_velmodental6.fdb.zip"});

    // One zlib stream of the engine's backup format, at the default level 6 (header 78 9C).
    const QByteArray content = readFile(second);
    QCOMPARE(content.left(2), QByteArray("\x78\x9c"));
    CompressedFileReader reader(second);
    QByteArray unpacked(1 << 20, '\0');
    const qsizetype got = reader.read(unpacked.data(), unpacked.size());
    QVERIFY(got > 3);
    QCOMPARE(unpacked.left(3), QByteArray("\x00\x02\x04", 3));
    // The later backup holds the customer.
    ScopedScriptedPrompter prompter;
    DatabaseRestore(location).run(second, progress);
    QCOMPARE(rowCounts(inst).value("KUNDEN"), 1);
}

void TestBackupRestore::aBackupThatFailsLeavesNoFileAndKeepsAnOlderOne()
{
    test::TestInstallation inst = test::freshInstallation("backup-fails");
    DatabaseLocation location = DatabaseLocation::configured(inst.paths, inst.cipherKey);
    const QString target = inst.paths.backupFolder + "2011_03_05_14_07_velmodental6.fdb.zip";
    writeFile(target, "older backup");
    location.settings.path = inst.paths.databaseFolder + "missing.fdb";
    NoProgress progress;
    try {
        DatabaseBackup(location).run(progress, QString(), QDateTime(QDate(2011, 3, 5), QTime(14, 7)));
        QFAIL("a backup of a missing database succeeded");
    } catch (const std::runtime_error &e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains("konnte nicht gesichert werden"), e.what());
    }
    QCOMPARE(readFile(target), QByteArray("older backup"));
    QCOMPARE(QDir(inst.paths.backupFolder).entryList(QDir::Files | QDir::Hidden), QStringList{"2011_03_05_14_07_velmodental6.fdb.zip"});
}

// The embedded engine writes its backup into a named pipe in the work folder; where no pipe can be made there
// (or pipes are not allowed), the service streams it, as a server's. Every way gives a backup that restores the
// same rows and leaves nothing behind in the work folder.
void TestBackupRestore::eachWayOfTheEmbeddedBackupRestoresTheSameRows_data()
{
    QTest::addColumn<bool>("pipesAllowed");
    QTest::addColumn<bool>("workFolderUsable");
    QTest::newRow("through a pipe") << true << true;
    QTest::newRow("no pipe can be made in the work folder") << true << false;
    QTest::newRow("through the service's stream") << false << true;
}

void TestBackupRestore::eachWayOfTheEmbeddedBackupRestoresTheSameRows()
{
    QFETCH(bool, pipesAllowed);
    QFETCH(bool, workFolderUsable);
    test::TestInstallation inst = test::freshInstallation("backup-ways");
    {
        auto data = inst.connect();
        fillLaboratory(*data, 25);
    }
    const QMap<QString, int> before = rowCounts(inst);
    DatabaseLocation location = DatabaseLocation::configured(inst.paths, inst.cipherKey);
    const QStringList workFiles = QDir(location.workFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    if (!workFolderUsable) {
        // A file where the work folder should be: no folder (and no pipe) can be made in it.
        writeFile(inst.folder + "/arbeit", "kein Ordner");
        location.workFolder = inst.folder + "/arbeit/";
    }
    DatabaseBackup backup(location);
    backup.setPipesAllowed(pipesAllowed);
    RecordedProgress progress;
    const QString file = backup.run(progress, inst.folder + "/sicherung.fdb.zip");
    QCOMPARE(progress.position, progress.maximum);
    QCOMPARE(leftovers(location.workFolder, workFiles), QStringList());
    QCOMPARE(readFile(file).left(2), QByteArray("\x78\x9c"));

    {
        auto data = inst.connect();
        data->db().execute("DELETE FROM POSITIONEN");
        data->CommitChanges();
    }
    ScopedScriptedPrompter prompter;
    DatabaseRestore(DatabaseLocation::configured(inst.paths, inst.cipherKey)).run(file, progress);
    QCOMPARE(rowCounts(inst), before);
}

void TestBackupRestore::aStoppedBackupLeavesNoFileAndTheEngineFree_data()
{
    QTest::addColumn<bool>("pipesAllowed");
    QTest::newRow("through a pipe") << true;
    QTest::newRow("through the service's stream") << false;
}

// The program is asked to end while the engine backs the database up: the backup stops, an older file of the
// same name stays as it was, nothing is left in the work folder, and the engine backs the database up again at
// once (nothing of the stopped backup holds it).
void TestBackupRestore::aStoppedBackupLeavesNoFileAndTheEngineFree()
{
    QFETCH(bool, pipesAllowed);
    test::TestInstallation inst = test::freshInstallation("backup-stopped");
    {
        auto data = inst.connect();
        fillLaboratory(*data, 25);
    }
    const DatabaseLocation location = DatabaseLocation::configured(inst.paths, inst.cipherKey);
    const QStringList workFiles = QDir(location.workFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const QString target = inst.paths.backupFolder + "2011_03_05_14_07_velmodental6.fdb.zip";
    writeFile(target, "older backup");
    DatabaseBackup backup(location);
    backup.setPipesAllowed(pipesAllowed);
    StoppingProgress stopping;
    QVERIFY_THROWS_EXCEPTION(WorkStopped, backup.run(stopping, target));
    QCOMPARE(readFile(target), QByteArray("older backup"));
    QCOMPARE(leftovers(inst.paths.backupFolder, {}), QStringList{"2011_03_05_14_07_velmodental6.fdb.zip"});
    QCOMPARE(leftovers(location.workFolder, workFiles), QStringList());

    NoProgress progress;
    backup.run(progress, target);
    QCOMPARE(readFile(target).left(2), QByteArray("\x78\x9c"));
    QCOMPARE(leftovers(location.workFolder, workFiles), QStringList());
}

// The writer compresses in pieces of 8 MiB that follow each other in one zlib stream: contents that end within
// a piece, at its end or one byte after it, and pieces that cannot be compressed (stored as they are) come back
// whole through zlib, with the stream's checksum.
void TestBackupRestore::aCompressedFileGivesBackWhatWasWritten_data()
{
    constexpr int kPiece = 8 * 1024 * 1024;
    QByteArray text = QByteArray("Rechnung R20110305001 Krone 10,50 EUR Erika Mustermann\n").repeated(kPiece / 40);
    QByteArray noise(kPiece + kPiece / 2, Qt::Uninitialized);
    quint32 state = 12345;
    for (char &byte : noise) {
        state = state * 1103515245u + 12345u;
        byte = char(state >> 24);
    }
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QList<int>>("writes");  // the sizes of the writes, the rest in the last
    QTest::newRow("nothing") << QByteArray() << QList<int>{};
    QTest::newRow("a few bytes") << QByteArray("\x00\x02\x04 Sicherung", 13) << QList<int>{};
    QTest::newRow("exactly one piece") << text.left(kPiece) << QList<int>{1000, kPiece - 1000};
    QTest::newRow("one byte more than a piece") << text.left(kPiece + 1) << QList<int>{kPiece + 1};
    QTest::newRow("text, noise and text across three pieces") << text.left(kPiece / 3) + noise + text.left(kPiece)
                                                             << QList<int>{65536, 7, kPiece};
}

void TestBackupRestore::aCompressedFileGivesBackWhatWasWritten()
{
    QFETCH(QByteArray, content);
    QFETCH(QList<int>, writes);
    QTemporaryDir folder;
    const QString file = folder.filePath("inhalt.zip");
    {
        CompressedFileWriter writer(file);
        qsizetype at = 0;
        for (int size : writes) {
            writer.write(content.constData() + at, size);
            at += size;
        }
        writer.write(content.constData() + at, content.size() - at);
        writer.commit();
        QCOMPARE(writer.bytesWritten(), content.size());
        QCOMPARE(writer.compressedSize(), QFileInfo(file).size());
    }
    const QByteArray stored = readFile(file);
    QCOMPARE(stored.left(2), QByteArray("\x78\x9c"));
    // zlib's own one-call decompression: one stream, nothing after it.
    QByteArray unpacked(content.size() + 1, '\0');
    uLongf unpackedSize = uLongf(unpacked.size());
    uLong storedSize = uLong(stored.size());
    QCOMPARE(uncompress2(reinterpret_cast<Bytef *>(unpacked.data()), &unpackedSize,
                         reinterpret_cast<const Bytef *>(stored.constData()), &storedSize),
             Z_OK);
    QCOMPARE(storedSize, uLong(stored.size()));
    unpacked.resize(qsizetype(unpackedSize));
    QVERIFY(unpacked == content);
    // The restore's reader as well.
    CompressedFileReader reader(file);
    QByteArray read(content.size() + 1, '\0');
    qsizetype got = 0;
    for (qsizetype n; (n = reader.read(read.data() + got, std::min<qsizetype>(1 << 20, read.size() - got))) > 0;)
        got += n;
    QCOMPARE(got, content.size());
}

void TestBackupRestore::unusableBackupFilesLeaveTheDatabaseUnchanged_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");
    QTest::newRow("truncated") << "truncated" << "unvollständig";
    QTest::newRow("empty") << "empty" << "ist leer";
    QTest::newRow("text") << "text" << "keine Datensicherung";
    QTest::newRow("zip archive") << "zip" << "keine Datensicherung";
    QTest::newRow("compressed text") << "compressed text" << "keine Datensicherung";
    QTest::newRow("damaged") << "damaged" << "beschädigt";
    QTest::newRow("backup of another database") << "foreign database" << "keine Datensicherung";
    QTest::newRow("no such file") << "missing" << "gibt es nicht";
}

void TestBackupRestore::unusableBackupFilesLeaveTheDatabaseUnchanged()
{
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    test::TestInstallation inst = test::freshInstallation("backup-unusable");
    const DatabaseLocation location = DatabaseLocation::configured(inst.paths, inst.cipherKey);
    NoProgress progress;
    const QString good = DatabaseBackup(location).run(progress);
    {
        auto data = inst.connect();
        fillLaboratory(*data, 3);
    }
    const QMap<QString, int> before = rowCounts(inst);
    const QByteArray backup = readFile(good);

    const QString file = inst.paths.backupFolder + "2011_01_01_00_00_velmodental6.fdb.zip";
    if (kind == "truncated")
        writeFile(file, backup.left(backup.size() / 2));
    else if (kind == "empty")
        writeFile(file, QByteArray());
    else if (kind == "text")
        writeFile(file, "Einkaufsliste: Gips, Wachs, Legierung\n");
    else if (kind == "zip")
        writeFile(file, QByteArray("PK\x03\x04", 4) + QByteArray(200, 'x'));
    else if (kind == "compressed text")
        writeFile(file, compressed(QByteArray("Einkaufsliste: Gips, Wachs, Legierung\n").repeated(100)));
    else if (kind == "damaged") {
        QByteArray broken = backup;
        for (int i = broken.size() / 3; i < broken.size() / 3 + 64; ++i)
            broken[i] = char(broken[i] ^ 0x5a);
        writeFile(file, broken);
    } else if (kind == "foreign database") {
        // A complete backup of a database that is not one of this program.
        const QString other = inst.paths.databaseFolder + "fremd.fdb";
        {
            fb::ConnectionSettings settings;
            settings.path = other;
            settings.user = "SYSDBA";
            fb::Database db;
            db.create(settings);
            db.execute("CREATE TABLE EINKAUF (NR INTEGER, WAS VARCHAR(30))");
            db.commit();
            db.execute("INSERT INTO EINKAUF VALUES (1, 'Gips')");
            db.detach();
        }
        DatabaseLocation foreignLocation = location;
        foreignLocation.settings.path = other;
        DatabaseBackup(foreignLocation).run(progress, file);
        QFile::remove(other);
    }

    DatabaseRestore restore(location);
    try {
        restore.run(kind == "missing" ? inst.paths.backupFolder + "gibtsnicht.zip" : file, progress);
        QFAIL("an unusable backup was restored");
    } catch (const RestoreError &e) {
        QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
        QVERIFY2(e.message().contains("Die Datenbank wurde nicht verändert."), qPrintable(e.message()));
    }
    QCOMPARE(rowCounts(inst), before);
    QCOMPARE(QDir(inst.paths.databaseFolder).entryList(QDir::Files), QStringList{"velmodental6.fdb"});
}

void TestBackupRestore::aRestoreIsRefusedWhileAnotherConnectionIsAttached_data()
{
    QTest::addColumn<bool>("onServer");
    QTest::newRow("an embedded database") << false;
    QTest::newRow("a database on the server") << true;
}

// Another connection (another workstation, for a database on the server) is attached: the restore asks whether
// to close the database for it and is refused when the answer is no or when there is no one to ask; the other
// connection goes on working on the database as it was.
void TestBackupRestore::aRestoreIsRefusedWhileAnotherConnectionIsAttached()
{
    QFETCH(bool, onServer);
    const test::TestServer server = test::TestServer::fromEnvironment();
    if (onServer && !server.available())
        QSKIP("No Firebird server for the multi-workstation tests (./test starts one as root on 127.0.0.1).");
    test::TestInstallation inst = onServer ? test::serverInstallation(server, "restore-attached")
                                           : test::freshInstallation("backup-attached");
    const DatabaseLocation location = DatabaseLocation::configured(inst.paths, inst.cipherKey);
    NoProgress progress;
    const QString file = DatabaseBackup(location).run(progress, inst.folder + "/leer.fdb.zip");
    auto other = inst.connect();
    fillLaboratory(*other, 2);
    const QMap<QString, int> before = rowCounts(inst);

    DatabaseRestore restore(location);
    QStringList asked;
    restore.setShutDownQuestion([&](const QStringList &others) {
        asked = others;
        return false;
    });
    try {
        restore.run(file, progress);
        QFAIL("the restore went on while another connection was attached");
    } catch (const RestoreError &e) {
        QVERIFY2(e.message().contains("benutzt"), qPrintable(e.message()));
        QVERIFY2(e.message().contains("Die Datenbank wurde nicht verändert."), qPrintable(e.message()));
    }
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.first().contains("SYSDBA"), qPrintable(asked.first()));
    QCOMPARE(rowCounts(inst), before);
    QCOMPARE(other->db().scalar("SELECT COUNT(*) FROM KUNDEN").toInt(), 5);

    // Without anyone to ask, the restore is refused as well.
    try {
        DatabaseRestore(location).run(file, progress);
        QFAIL("the restore went on while another connection was attached");
    } catch (const RestoreError &e) {
        QVERIFY2(e.message().contains("benutzt"), qPrintable(e.message()));
    }
    QCOMPARE(rowCounts(inst), before);

    // The other connection goes on working.
    other->db().execute("INSERT INTO KUNDEN (NR, KRZ, NAME) VALUES (6, 'K6', 'Dr. Meier')");
    other->CommitChanges();
    QCOMPARE(other->db().scalar("SELECT COUNT(*) FROM KUNDEN").toInt(), 6);
}

void TestBackupRestore::aRestoreShutsTheDatabaseDownForOthersWhenAllowed()
{
    test::TestInstallation inst = test::freshInstallation("backup-shutdown");
    const DatabaseLocation location = DatabaseLocation::configured(inst.paths, inst.cipherKey);
    NoProgress progress;
    const QString file = DatabaseBackup(location).run(progress);
    const QMap<QString, int> empty = rowCounts(inst);
    ScopedScriptedPrompter prompter;
    auto other = inst.connect();
    fillLaboratory(*other, 2);

    DatabaseRestore restore(location);
    restore.setShutDownQuestion([](const QStringList &) { return true; });
    restore.run(file, progress);
    QCOMPARE(rowCounts(inst), empty);
    // The other connection was ended; a new one works on the restored database.
    QVERIFY_THROWS_EXCEPTION(fb::Error, other->db().scalar("SELECT COUNT(*) FROM KUNDEN"));
    auto again = inst.connect();
    QCOMPARE(again->db().scalar("SELECT COUNT(*) FROM KUNDEN").toInt(), 0);
}

void TestBackupRestore::aCompressedDatabaseFileIsRestoredToo()
{
    test::TestInstallation inst = test::freshInstallation("backup-rawfile");
    {
        auto data = inst.connect();
        fillLaboratory(*data, 4);
    }
    const QMap<QString, int> filled = rowCounts(inst);
    // The oldest form of a backup: the database file itself, compressed.
    const QString file = inst.paths.backupFolder + "2011_03_05_14_07_velmodental6.fdb.zip";
    writeFile(file, compressed(readFile(inst.databaseFile())));
    {
        auto data = inst.connect();
        data->db().execute("DELETE FROM POSITIONEN");
        data->CommitChanges();
    }
    ScopedScriptedPrompter prompter;
    NoProgress progress;
    DatabaseRestore(DatabaseLocation::configured(inst.paths, inst.cipherKey)).run(file, progress);
    QCOMPARE(rowCounts(inst), filled);
    QCOMPARE(QDir(inst.paths.databaseFolder).entryList(QDir::Files),
             (QStringList{"velmodental6.fdb", "velmodental6.fdb.vorher"}));
}

void TestBackupRestore::theRestoreListShowsTheNewestBackupFirst()
{
    const QString folder = test::freshWorkFolder("backup-list");
    for (const QString &name : QStringList{"2011_03_05_14_07_velmodental6.fdb.zip", "2012_01_01_08_00_velmodental6.fdb.zip",
                                "2010_12_31_23_59_velmodental6.fdb.zip", "kopie.zip", "notizen.txt",
                                "2011_03_05_14_08_vor_Wiederherstellung_velmodental6.fdb.zip"})
        writeFile(folder + "/" + name, "x");
    QCOMPARE(restoreCandidates(folder),
             (QStringList{"kopie.zip", "2012_01_01_08_00_velmodental6.fdb.zip",
                          "2011_03_05_14_08_vor_Wiederherstellung_velmodental6.fdb.zip",
                          "2011_03_05_14_07_velmodental6.fdb.zip", "2010_12_31_23_59_velmodental6.fdb.zip"}));
}

QTEST_GUILESS_MAIN(TestBackupRestore)
#include "tst_backuprestore.moc"
