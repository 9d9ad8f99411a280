/*
 * Checks how AppPaths::locate picks data and settings folders from a Locations value built under a
 * fresh work folder, and how LocalSettings treats the cipher key in its settings file. The key
 * cases prepare the file's content and Unix mode, then call cipherKey with true only when
 * dbconf.ini is absent. They expect either a key that a second LocalSettings reads back unchanged,
 * or an exception whose message names the file, dbconf.ini and the fault, with the file left as it
 * was. A last case checks that a service password written in clear is no longer stored as clear
 * text.
 */
#include "common/localsettings.h"
#include "common/passwordhash.h"
#include "common/paths.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <sys/stat.h>

using namespace velmo;

// Where an installation keeps its data and settings, and its key file.
class TestInstallationFiles : public QObject
{
    Q_OBJECT

private slots:
    void dataAndSettingsFolders_data();
    void dataAndSettingsFolders();
    void theKeyFileIsNeverMadeAnewOrOverwritten_data();
    void theKeyFileIsNeverMadeAnewOrOverwritten();
    void aClearServicePasswordIsReplacedByItsHash();
};

void TestInstallationFiles::dataAndSettingsFolders_data()
{
    QTest::addColumn<QStringList>("beside");   // files found beside the program
    QTest::addColumn<bool>("programData");     // PROGRAMDATA set
    QTest::addColumn<QString>("dataRoot");     // relative to the work folder
    QTest::addColumn<QString>("configFolder");
    // With nothing beside the program and no PROGRAMDATA, data goes to a versioned folder under
    // the XDG data home and settings go to the XDG config home.
    QTest::newRow("a new installation: the XDG folders") << QStringList() << false << "home/data/VelmoDental/6.0/"
                                                        << "home/config/VelmoDental/";
    QTest::newRow("PROGRAMDATA: data there, settings in the XDG folder") << QStringList() << true
                                                                        << "programdata/VelmoDental/6.0/"
                                                                        << "home/config/VelmoDental/";
    // Either file beside the program makes bin/ the settings folder. The data also stays in bin/
    // unless PROGRAMDATA is set, as the last row shows.
    QTest::newRow("an older installation beside the program") << QStringList{"dbconf.ini", "velmodental.conf"} << false
                                                              << "bin/" << "bin/";
    QTest::newRow("only the key file copied beside the program") << QStringList{"velmodental.conf"} << false << "bin/"
                                                                 << "bin/";
    QTest::newRow("an older installation with PROGRAMDATA") << QStringList{"dbconf.ini"} << true
                                                            << "programdata/VelmoDental/6.0/" << "bin/";
}

void TestInstallationFiles::dataAndSettingsFolders()
{
    QFETCH(QStringList, beside);
    QFETCH(bool, programData);
    QFETCH(QString, dataRoot);
    QFETCH(QString, configFolder);
    const QString work = test::freshWorkFolder("locations");
    QDir().mkpath(work + "/bin");
    for (const QString &name : beside)
        QVERIFY(QFile(work + "/bin/" + name).open(QIODevice::WriteOnly));
    Locations where;
    where.programFolder = work + "/bin";
    where.programData = programData ? work + "/programdata" : QString();
    where.dataHome = work + "/home/data";
    where.configHome = work + "/home/config";

    // Every other folder is derived from dataRoot with a trailing slash. For example, the database
    // folder is dataRoot + "db/".
    const AppPaths paths = AppPaths::locate(where);
    QCOMPARE(paths.dataRoot, work + "/" + dataRoot);
    QCOMPARE(paths.configFolder, work + "/" + configFolder);
    QCOMPARE(paths.databaseFolder, paths.dataRoot + "db/");
    QCOMPARE(paths.logFolder, paths.dataRoot + "log/");
    QCOMPARE(paths.xmlFolder, paths.dataRoot + "xml/");
    QCOMPARE(paths.backupFolder, paths.dataRoot + "db.backup/");
    QCOMPARE(paths.databaseClientFolder, paths.dataRoot + "firebird/");
    QCOMPARE(paths.dbConfFile(), paths.configFolder + "dbconf.ini");
    QCOMPARE(paths.settingsFile(), paths.configFolder + "velmodental.conf");
    QCOMPARE(paths.programFolder, work + "/bin/");

    // Nothing is moved: the files beside the program stay where they were.
    QVERIFY(paths.createMissingFolders());
    for (const QString &name : beside)
        QVERIFY(QFile::exists(work + "/bin/" + name));
    QVERIFY(QDir(paths.configFolder).exists());
    QVERIFY(QDir(paths.databaseFolder).exists());
}

namespace {

const QByteArray kGoodKey = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!#$%";

}

void TestInstallationFiles::theKeyFileIsNeverMadeAnewOrOverwritten_data()
{
    QTest::addColumn<QByteArray>("content");   // "<missing>": no file
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("dbconfExists");   // something is enciphered with the key already
    QTest::addColumn<QString>("outcome");     // "key", "new key" or the message's words
    QTest::addColumn<int>("modeAfter");
    const QByteArray good = "[Security]\nCipherKey=\"" + kGoodKey + "\"\n";
    // Modes are octal permission bits. In rows that write content, mode 0 means no permissions at
    // all. A modeAfter of 0 skips the final mode check.
    QTest::newRow("first start: a new key") << QByteArray("<missing>") << 0 << false << "new key" << 0600;
    QTest::newRow("missing while dbconf.ini exists") << QByteArray("<missing>") << 0 << true << "fehlt" << 0;
    QTest::newRow("a good key file") << good << 0600 << true << "key" << 0600;
    // A key file readable by group and others is still accepted, and its mode is narrowed to owner
    // read/write.
    QTest::newRow("a good key file readable by others") << good << 0644 << true << "key" << 0600;
    QTest::newRow("unreadable (mode 000)") << good << 0 << true << "kann nicht gelesen werden" << 0;
    QTest::newRow("a garbled key") << QByteArray("[Security]\nCipherKey=\"ABC\"\n") << 0600 << true
                                   << "keinen gültigen Schlüssel" << 0600;
    QTest::newRow("a garbled key before anything is enciphered") << QByteArray("[Security]\nCipherKey=\"ABC\"\n") << 0600
                                                                 << false << "keinen gültigen Schlüssel" << 0600;
    // A file that breaks off inside the quoted value is reported as damaged, not as a bad key.
    QTest::newRow("a garbled file") << QByteArray("[Security]\nCipherKey=\"" + kGoodKey.left(20) + "\n\xff\xfe\x01garbage")
                                    << 0600 << false << "beschädigt" << 0600;
    QTest::newRow("a line that is no setting") << QByteArray("[Security]\nCipherKey\n") << 0600 << false << "beschädigt"
                                               << 0600;
    // Without dbconf.ini, a file lacking the key gets a new one and keeps its service password.
    // With dbconf.ini present, the same file is an error.
    QTest::newRow("no key yet, only the service password") << QByteArray("[Security]\nServicePassword=Wartung\n")
                                                           << 0600 << false << "new key" << 0600;
    QTest::newRow("no key, but dbconf.ini exists") << QByteArray("[Security]\nServicePassword=Wartung\n") << 0600 << true
                                                   << "enthält keinen Schlüssel" << 0600;
    QTest::newRow("a folder that cannot be written") << QByteArray("<unwritable>") << 0 << false
                                                     << "kann nicht geschrieben werden" << 0;
}

void TestInstallationFiles::theKeyFileIsNeverMadeAnewOrOverwritten()
{
    QFETCH(QByteArray, content);
    QFETCH(int, mode);
    QFETCH(bool, dbconfExists);
    QFETCH(QString, outcome);
    QFETCH(int, modeAfter);
    if (mode == 0 && content != "<missing>" && content != "<unwritable>")
        VELMO_RUN_CASE_UNPRIVILEGED();  // root may read any file
    const QString folder = test::freshWorkFolder("keyfile");
    QString file = folder + "/velmodental.conf";
    if (content == "<unwritable>") {
        // Its folder is a file: nothing can be written there, not even by root.
        QVERIFY(QFile(folder + "/settings").open(QIODevice::WriteOnly));
        // The path now runs through a regular file, so creating the key file there fails.
        file = folder + "/settings/velmodental.conf";
    } else if (content != "<missing>") {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        // chmod comes after writing, so content can be written even in rows that then make the
        // file unreadable.
        QVERIFY(::chmod(QFile::encodeName(file).constData(), mode_t(mode)) == 0);
    }

    LocalSettings settings(file);
    QString key;
    QString error;
    try {
        // Errors arrive as exceptions. Their message is kept for the checks below, and key stays
        // empty.
        key = settings.cipherKey(!dbconfExists);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }

    if (outcome == "key" || outcome == "new key") {
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(key.size(), LocalSettings::kCipherKeyLength);
        if (outcome == "key")
            QCOMPARE(key.toLatin1(), kGoodKey);
        // What was returned is what the file holds, for the next start.
        QCOMPARE(LocalSettings(file).cipherKey(false), key);
        // Adding a key must not lose the service password that was already in the file.
        if (content.contains("ServicePassword"))
            QCOMPARE(LocalSettings(file).value("Security/ServicePassword"), QStringLiteral("Wartung"));
    } else {
        QVERIFY(key.isEmpty());
        QVERIFY2(error.contains(outcome), qPrintable(error));
        // The message names the key file and says what it is for.
        QVERIFY2(error.contains(file), qPrintable(error));
        QVERIFY2(error.contains("dbconf.ini"), qPrintable(error));
        // Nothing was made or overwritten.
        if (content == "<missing>" || content == "<unwritable>") {
            QVERIFY(!QFile::exists(file));
        } else {
            // Permissions go back to owner read/write first, so a mode-0 file can be read to
            // compare its content.
            QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), content);
        }
    }
    struct stat info {};
    // The mode is checked only where the row gives one and the file exists. Masking with 0777
    // keeps just the permission bits.
    if (modeAfter != 0 && ::stat(QFile::encodeName(file).constData(), &info) == 0)
        QCOMPARE(int(info.st_mode & 0777), modeAfter);
}

void TestInstallationFiles::aClearServicePasswordIsReplacedByItsHash()
{
    const QString file = test::freshWorkFolder("servicepassword") + "/velmodental.conf";
    LocalSettings settings(file);
    // cipherKey(true) creates the settings file with a new key before the password is written.
    settings.cipherKey(true);
    QVERIFY(settings.servicePasswordHash().isEmpty());  // the service account is off
    QVERIFY(settings.setValue("Security/ServicePassword", "Wartung!"));

    // After this call the returned value must be a hash that matches the clear password, and the
    // file holds no clear password but still holds its key.
    const QString hash = settings.servicePasswordHash();
    QVERIFY(isPasswordHash(hash));
    QVERIFY(passwordMatchesHash("Wartung!", hash));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    QVERIFY(!text.contains("Wartung!"));
    QVERIFY(text.contains("CipherKey"));
    // A hash stays as it is.
    QCOMPARE(LocalSettings(file).servicePasswordHash(), hash);
}

QTEST_GUILESS_MAIN(TestInstallationFiles)
#include "tst_installationfiles.moc"
