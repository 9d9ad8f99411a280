// The web update against an update server on 127.0.0.1 and an installation with its own database:
// which items of the list apply, what processing them does to the program folder and the database,
// and what the summary and the report say.
#include "data/fb/database.h"
#include "updater/commandline.h"
#include "updater/listsignature.h"
#include "updaterfixture.h"

#include <QRandomGenerator>
#include <QtTest>
#include <sys/stat.h>

using namespace velmo;
using namespace velmo::updater;

namespace {

const QString kSeparator = QString(40, QLatin1Char('-'));

QByteArray sha(const QByteArray &bytes)
{
    return test::sha256Of(bytes).toLatin1();
}

QStringList statuses(const TWebUpdate &update)
{
    QStringList lines;
    for (const TUpdateItem &item : update.relevantItems())
        lines << item.FileName + QLatin1Char('=') + (item.ProcessOk ? QStringLiteral("OK") : QStringLiteral("Fehler"));
    return lines;
}

bool hasTable(fb::Database &db, const QString &table)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?"), {table}).toInt() == 1;
}

bool databaseHasTable(const test::UpdaterFixture &fx, const QString &table)
{
    fb::Database db;
    fb::ConnectionSettings settings;
    settings.path = fx.inst.databaseFile();
    settings.user = QStringLiteral("SYSDBA");
    db.attach(settings);
    const bool has = hasTable(db, table);
    db.detach();
    return has;
}

// A stand-in for isql-fb that leaves a mark when it runs: a script must never get that far.
QString markingTool(const QString &folder, QString *mark)
{
    *mark = folder + QStringLiteral("/isql-ran");
    const QString tool = folder + QStringLiteral("/isql-fb");
    test::writeBytes(tool, "#!/bin/sh\ntouch '" + mark->toLocal8Bit() + "'\n");
    QFile::setPermissions(tool, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return tool;
}

// Everything in a folder, hidden files too, with their sizes.
QStringList folderListing(const QString &folder)
{
    QStringList lines;
    for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
        lines << entry.fileName() + QLatin1Char(' ') + QString::number(entry.size());
    return lines;
}

int fileMode(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

struct CommandRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

CommandRun runCommand(TWebUpdate &update, const QStringList &arguments)
{
    CommandRun run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    run.exitCode = UpdaterCommandLine(update, out, err).run(arguments);
    return run;
}

CommandRun runPublisher(const QStringList &arguments)
{
    CommandRun run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    run.exitCode = UpdaterCommandLine::runPublisherCommand(arguments, out, err);
    return run;
}

// Bytes that do not compress: a download of about their size.
QByteArray noise(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(31);
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

class RecordingObserver : public UpdateObserver
{
public:
    QList<QPair<qint64, qint64>> progress;
    void itemStarted(const QString &) override { progress.clear(); }
    void downloadProgress(qint64 received, qint64 total) override { progress.append({received, total}); }
};

// How the list on the server is made wrong.
enum class ListSigning { Signed, Unsigned, OtherKey, OtherText, Garbage };

}

Q_DECLARE_METATYPE(ListSigning)

namespace {

bool hasColumn(fb::Database &db, const QString &table, const QString &column)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ? "
                                    "AND RDB$FIELD_NAME = ?"),
                     {table, column})
               .toInt()
           == 1;
}

}

class TestWebUpdate : public QObject
{
    Q_OBJECT

private slots:
    void wholeListAgainstTheServer()
    {
        if (!QFile::exists(IsqlRunner::defaultToolPath()))
            QSKIP("isql-fb (firebird3.0-utils) is not installed");
        test::UpdaterFixture fx(QStringLiteral("updater-e2e"));
        const QString program = fx.inst.paths.programFolder;
        const QString templateFile = program + QStringLiteral("vorlagen/rechnung.rtf");
        QVERIFY(test::writeBytes(templateFile, "{\\rtf alt}"));
        test::UpdaterFixture::setDate(templateFile, QDate(2020, 1, 1));
        // A backup of that day from an earlier update stays as it is: the new one gets a counter.
        QVERIFY(test::writeBytes(program + QStringLiteral("velmodental.01.03.2024"), "frühere Sicherung"));

        const QByteArray newProgram = test::programFile("6.0.13", "neu");
        const QByteArray newTemplate = "{\\rtf neue Vorlage}";
        const QByteArray cut = test::zlibStream(QByteArray(5000, 'k'));
        const QByteArray script1 = "CREATE TABLE LABORDATEN (X INTEGER);\n"
                                   "CREATE TABLE UPD_SKRIPT (A INTEGER);\n"
                                   "INSERT INTO UPD_GIBTESNICHT VALUES (1);\n"
                                   "COMMIT;\n"
                                   "INSERT INTO UPD_SKRIPT VALUES (7);\n"
                                   "COMMIT;\n";
        const QByteArray script2 = "CREATE TABLE UPD_SKRIPT (A INTEGER);\nCOMMIT;\n";
        const QByteArray abgebrochen = test::zlibStream(QByteArray(300000, 'a')) + QByteArray(300000, 'b');
        fx.serve(QStringLiteral("velmodental.z"), test::zlibStream(newProgram));
        fx.serve(QStringLiteral("rechnung.z"), test::zlibStream(newTemplate));
        fx.serve(QStringLiteral("script1.sql"), script1);
        fx.serve(QStringLiteral("script2.sql"), script2);
        fx.serve(QStringLiteral("leer.z"), QByteArray());
        fx.serve(QStringLiteral("kaputt.z"), cut.left(cut.size() / 2));
        fx.serve(QStringLiteral("abgebrochen.z"), abgebrochen);
        fx.serve(QStringLiteral("boese.z"), test::zlibStream("ausgebrochen"));
        fx.serve(QStringLiteral("summe.z"), test::zlibStream("falsche Summe"));
        fx.serve(QStringLiteral("tovra.z"), test::zlibStream("fremd"));
        // Signed by the publisher, every file with its SHA256 (and the program with its size).
        fx.serveList(QByteArray("[Programm]\r\nPROJECT=DENTAL\r\nAPPLICABLEON=6.0\r\nTYPE=FILE\r\nFILENAME=velmodental\r\n"
                                "ZIPFILE=velmodental.z\r\nVERSION=6.0.13\r\nDESCRIPTION=Neue Programmversion\r\nSHA256=")
                     + sha(test::zlibStream(newProgram)) + "\r\nSIZE=" + QByteArray::number(newProgram.size())
                     + "\r\n[Vorlage]\r\nPROJECT=DENTAL\r\nTYPE=FILE\r\nFILENAME=rechnung.rtf\r\nZIPFILE=rechnung.z\r\n"
                       "DESTINATION=.\\vorlagen\r\nDATUM=15.05.2024\r\nSHA256="
                     + sha(test::zlibStream(newTemplate))
                     + "\r\nUNBEKANNT=wird übergangen\r\n"
                       "[Feld]\r\nPROJECT=DENTAL\r\nTYPE=SQL\r\nFILENAME=Neues Feld\r\nDESCRIPTION=Feld UPD_SPALTE\r\n"
                       "CHECKSQL=SELECT UPD_SPALTE FROM LABORDATEN\r\nSQL=ALTER TABLE LABORDATEN ADD UPD_SPALTE INTEGER\r\n"
                       "[Schon da]\r\nPROJECT=DENTAL\r\nTYPE=SQL\r\nFILENAME=Schon da\r\n"
                       "CHECKSQL=SELECT COUNT(*) FROM RDB$DATABASE\r\nSQL=CREATE TABLE UPD_NIE (A INTEGER)\r\n"
                       "[Skript 1]\r\nPROJECT=DENTAL\r\nTYPE=SQLSCRIPT\r\nFILENAME=Skript 1\r\nZIPFILE=script1.sql\r\nSHA256="
                     + sha(script1)
                     + "\r\n[Skript 2]\r\nPROJECT=DENTAL\r\nTYPE=SQLSCRIPT\r\nFILENAME=Skript 2\r\nZIPFILE=script2.sql\r\nSHA256="
                     + sha(script2)
                     + "\r\n[Leer]\r\nPROJECT=DENTAL\r\nTYPE=FILE\r\nFILENAME=leer.txt\r\nZIPFILE=leer.z\r\nSHA256="
                     + sha(QByteArray())
                     + "\r\n[Tovra]\r\nPROJECT=TOVRA\r\nTYPE=FILE\r\nFILENAME=tovra.txt\r\nZIPFILE=tovra.z\r\n"
                       "[Alt]\r\nPROJECT=DENTAL\r\nAPPLICABLEON=5.9\r\nTYPE=FILE\r\nFILENAME=alt.txt\r\nZIPFILE=tovra.z\r\n"
                       "[Kaputt]\r\nPROJECT=DENTAL\r\nTYPE=FILE\r\nFILENAME=kaputt.txt\r\nZIPFILE=kaputt.z\r\nSHA256="
                     + sha(cut.left(cut.size() / 2))
                     + "\r\n[Abgebrochen]\r\nPROJECT=DENTAL\r\nTYPE=FILE\r\nFILENAME=abgebrochen.txt\r\nZIPFILE=abgebrochen.z\r\n"
                       "SHA256="
                     + sha(abgebrochen)
                     + "\r\n[Ausbruch]\r\nPROJECT=DENTAL\r\nTYPE=FILE\r\nFILENAME=boese.txt\r\nZIPFILE=boese.z\r\n"
                       "DESTINATION=..\\..\\ausgebrochen\r\nSHA256="
                     + sha(test::zlibStream("ausgebrochen"))
                     + "\r\n[Ausbruch Name]\r\nPROJECT=DENTAL\r\nTYPE=FILE\r\nFILENAME=boese2.txt\r\nZIPFILE=..\\..\\boese.z\r\n"
                       "SHA256="
                     + sha(test::zlibStream("ausgebrochen"))
                     + "\r\n[Summe]\r\nPROJECT=DENTAL\r\nTYPE=FILE\r\nFILENAME=summe.txt\r\nZIPFILE=summe.z\r\nSHA256="
                     + QByteArray(64, '0')
                     + "\r\n[Klein]\r\nPROJECT=DENTAL\r\nTYPE=file\r\nFILENAME=klein.txt\r\nZIPFILE=summe.z\r\n");
        QVERIFY2(fx.startServer({QStringLiteral("--truncate"), QStringLiteral("/update/abgebrochen.z")}),
                 qPrintable(fx.server.error()));

        auto update = fx.makeUpdate();
        QCOMPARE(update->product().ProjectName, QStringLiteral("DENTAL"));
        QCOMPARE(update->product().ProjectVersion, QStringLiteral("6.0.12.3"));
        QCOMPARE(update->fetchList(), TWebUpdate::ListResult::Updates);
        QVERIFY(update->listSigned());
        QStringList listed;
        for (const TUpdateItem &item : update->relevantItems())
            listed << item.FileName;
        // Other products and other versions are not listed.
        QCOMPARE(listed, QStringList({"velmodental", "rechnung.rtf", "Neues Feld", "Schon da", "Skript 1", "Skript 2",
                                      "leer.txt", "kaputt.txt", "abgebrochen.txt", "boese.txt", "boese2.txt", "summe.txt",
                                      "klein.txt"}));
        QCOMPARE(update->NoOfItems(), 13);
        const TUpdateItem programItem = update->relevantItems().first();
        QCOMPARE(programItem.OldVersion, QStringLiteral("6.0.12.3"));
        QCOMPARE(shortDate(update->relevantItems().at(1).OldDate), QStringLiteral("01.01.2020"));

        update->processAll();

        QCOMPARE(statuses(*update),
                 QStringList({"velmodental=OK", "rechnung.rtf=OK", "Neues Feld=OK", "Schon da=OK", "Skript 1=Fehler",
                              "Skript 2=OK", "leer.txt=Fehler", "kaputt.txt=Fehler", "abgebrochen.txt=Fehler",
                              "boese.txt=Fehler", "boese2.txt=Fehler", "summe.txt=Fehler", "klein.txt=OK"}));
        QVERIFY(!update->allOk());

        // The report: the script's failed statement (not the tolerated duplicate), each script's line,
        // each failed file.
        const QStringList report = update->reportLines();
        const QString text = report.join(QLatin1Char('\n'));
        QVERIFY2(text.contains(QLatin1String("Statement failed, SQLSTATE = 42S02")), qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("UPD_GIBTESNICHT")), qPrintable(text));
        QVERIFY2(!text.contains(QLatin1String("already exists")), qPrintable(text));
        QCOMPARE(report.count(QStringLiteral("script1.sql") + kSeparator), 1);
        QCOMPARE(report.count(QStringLiteral("script2.sql") + kSeparator), 1);
        const QStringList fileLines{QStringLiteral("leer.txt konnte nicht heruntergeladen werden."),
                                    QStringLiteral("kaputt.txt konnte nicht entpackt werden."),
                                    QStringLiteral("abgebrochen.txt konnte nicht heruntergeladen werden.")};
        for (const QString &line : fileLines) {
            QVERIFY2(report.contains(line), qPrintable(text));
            QCOMPARE(report.at(report.indexOf(line) + 1), kSeparator);
        }
        QVERIFY2(text.contains(QStringLiteral("boese.txt: unzulässiger")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("boese2.txt: unzulässiger")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("summe.z: die Prüfsumme (SHA256)")), qPrintable(text));
        QVERIFY(!report.contains(QStringLiteral("Update erfolgreich abgeschlossen.")));

        // The files: new contents, the old ones kept with their date, the program still executable.
        QCOMPARE(test::readBytes(program + QStringLiteral("velmodental")), newProgram);
        QCOMPARE(test::readBytes(program + QStringLiteral("velmodental.01.03.2024.1")), test::programFile("6.0.12.3", "alt"));
        QCOMPARE(test::readBytes(program + QStringLiteral("velmodental.01.03.2024")), QByteArray("frühere Sicherung"));
        QVERIFY(QFileInfo(program + QStringLiteral("velmodental")).isExecutable());
        QCOMPARE(QFile::permissions(program + QStringLiteral("velmodental")),
                 QFile::permissions(program + QStringLiteral("velmodental.01.03.2024.1")));
        QCOMPARE(test::readBytes(templateFile), newTemplate);
        QCOMPARE(test::readBytes(templateFile + QStringLiteral(".01.01.2020")), QByteArray("{\\rtf alt}"));
        for (const char *name : {"leer.txt", "kaputt.txt", "abgebrochen.txt", "summe.txt", "klein.txt", "boese.txt", "boese2.txt"})
            QVERIFY2(!QFile::exists(program + QLatin1String(name)), name);
        // Nothing outside the two folders, and no temporary file left in the program folder.
        const QDir outside(fx.inst.folder + QStringLiteral("/../.."));
        QVERIFY(!outside.exists(QStringLiteral("ausgebrochen")));
        QVERIFY(!QFile::exists(fx.inst.folder + QStringLiteral("/../boese.z")));
        QCOMPARE(QDir(program).entryList({QStringLiteral(".*velmowu*")}, QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(readVersionMarker(program + QStringLiteral("velmodental")), QStringLiteral("6.0.13"));

        // The database: the SQL item's column, the script's table and row; the item already in place
        // did not run its statement.
        fb::Database db;
        fb::ConnectionSettings settings;
        settings.path = fx.inst.databaseFile();
        settings.user = QStringLiteral("SYSDBA");
        db.attach(settings);
        QVERIFY(hasColumn(db, QStringLiteral("LABORDATEN"), QStringLiteral("UPD_SPALTE")));
        QVERIFY(hasTable(db, QStringLiteral("UPD_SKRIPT")));
        QCOMPARE(db.scalar(QStringLiteral("SELECT A FROM UPD_SKRIPT")).toInt(), 7);
        QVERIFY(!hasTable(db, QStringLiteral("UPD_NIE")));
        db.detach();

        // A second pass: the program is at its new version, so it is no longer listed.
        QCOMPARE(update->fetchList(), TWebUpdate::ListResult::Updates);
        QVERIFY(update->relevantItems().first().FileName != QLatin1String("velmodental"));
    }

    // Lists that are not the publisher's: nothing of them is installed, nothing run, through the
    // object as through the command line.
    void refusedLists_data()
    {
        QTest::addColumn<ListSigning>("signing");
        QTest::addColumn<QByteArray>("settings");  // [UpdateServer]; "KEY" stands for the fixture's key
        QTest::addColumn<QString>("reason");       // what the message says besides its beginning
        QTest::newRow("no signature") << ListSigning::Unsigned << QByteArray("PublicKey=KEY\n")
                                      << "fehlt ihre Signatur vlwu.ini.sig";
        QTest::newRow("signed by another key") << ListSigning::OtherKey << QByteArray("PublicKey=KEY\n")
                                               << "stammt von einem anderen Schlüssel";
        QTest::newRow("signature of another text") << ListSigning::OtherText << QByteArray("PublicKey=KEY\n")
                                                   << "gilt einem anderen Text";
        QTest::newRow("damaged signature") << ListSigning::Garbage << QByteArray("PublicKey=KEY\n") << "beschädigt";
        QTest::newRow("no trusted key") << ListSigning::Signed << QByteArray("Address=x\n")
                                        << "kein öffentlicher Schlüssel eingestellt";
        QTest::newRow("trusted key mistyped") << ListSigning::Signed << QByteArray("PublicKey=KEYX\n")
                                              << "kein öffentlicher Schlüssel eingestellt";
        QTest::newRow("AllowUnsigned over http") << ListSigning::Unsigned
                                                 << QByteArray("PublicKey=KEY\nAllowUnsigned=1\n")
                                                 << "nur über https mit geprüftem Zertifikat angenommen, nicht über http://";
        QTest::newRow("AllowUnsigned, another key") << ListSigning::OtherKey
                                                    << QByteArray("PublicKey=KEY\nAllowUnsigned=1\n")
                                                    << "stammt von einem anderen Schlüssel";
    }
    void refusedLists()
    {
        QFETCH(ListSigning, signing);
        QFETCH(QByteArray, settings);
        QFETCH(QString, reason);
        test::UpdaterFixture fx(QStringLiteral("updater-refused"));
        fx.writeUpdateSettings(QByteArray(settings).replace("KEY", fx.publicKey.toLatin1()));
        const QString program = fx.inst.paths.programFolder;
        QString mark;
        const QString tool = markingTool(fx.keyFolder, &mark);

        const QByteArray newProgram = test::programFile("6.0.13", "fremd");
        const QByteArray script = "CREATE TABLE UPD_SKRIPT (A INTEGER);\nCOMMIT;\n";
        fx.serve(QStringLiteral("velmodental.z"), test::zlibStream(newProgram));
        fx.serve(QStringLiteral("skript.sql"), script);
        const QByteArray list = "[Programm]\nPROJECT=DENTAL\nTYPE=FILE\nFILENAME=velmodental\nZIPFILE=velmodental.z\n"
                                "VERSION=6.0.13\nSHA256=" + sha(test::zlibStream(newProgram)) + "\n"
                                "[Kassenbuch]\nPROJECT=DENTAL\nTYPE=SQL\nFILENAME=Kassenbuch\n"
                                "CHECKSQL=SELECT GIBTESNICHT FROM RDB$DATABASE\nSQL=CREATE TABLE UPD_NIE (A INTEGER)\n"
                                "[Skript]\nPROJECT=DENTAL\nTYPE=SQLSCRIPT\nFILENAME=Skript\nZIPFILE=skript.sql\nSHA256="
                                + sha(script) + "\n";
        QString otherKey;
        const QString otherKeyFile = test::makeTestKey(fx.keyFolder, QStringLiteral("fremd.key"), &otherKey);
        switch (signing) {
        case ListSigning::Signed:
            fx.serveList(list);
            break;
        case ListSigning::Unsigned:
            fx.serveUnsignedList(list);
            break;
        case ListSigning::OtherKey:
            fx.serveUnsignedList(list);
            fx.signList(otherKeyFile);
            break;
        case ListSigning::OtherText: {
            // A signature the publisher made for another list, beside this one.
            fx.serveList("[Harmlos]\nPROJECT=DENTAL\nTYPE=SQL\nSQL=SELECT 1 FROM RDB$DATABASE\n");
            const QByteArray signature = test::readBytes(fx.servedList() + QStringLiteral(".sig"));
            fx.serve(QStringLiteral("vlwu.ini"), list);
            fx.serve(QStringLiteral("vlwu.ini.sig"), signature);
            break;
        }
        case ListSigning::Garbage:
            fx.serveUnsignedList(list);
            fx.serve(QStringLiteral("vlwu.ini.sig"), "das ist keine Signatur\n");
            break;
        }
        QVERIFY2(fx.startServer(), qPrintable(fx.server.error()));
        auto update = fx.makeUpdate();  // makes the download folder
        update->setIsqlTool(tool);
        const QStringList before = folderListing(program);
        QCOMPARE(update->fetchList(), TWebUpdate::ListResult::Refused);
        const QString message = update->listRefusal();
        QVERIFY2(message.startsWith(QStringLiteral("Die Update-Liste ist nicht signiert")), qPrintable(message));
        QVERIFY2(message.contains(reason), qPrintable(message));
        QVERIFY2(message.endsWith(QStringLiteral("Es wird nichts installiert.")), qPrintable(message));
        QVERIFY(update->items().isEmpty());
        QCOMPARE(update->NoOfItems(), 0);
        QVERIFY(!update->listSigned());
        QVERIFY(update->reportLines().contains(message));
        // Neither the list nor its signature stays in the download folder.
        QVERIFY(!QFile::exists(fx.inst.paths.updateFolder + QStringLiteral("vlwu.ini")));
        QVERIFY(!QFile::exists(fx.inst.paths.updateFolder + QStringLiteral("vlwu.ini.sig")));
        update->processAll();

        // The command line refuses it as well, "--install" with exit code 1.
        auto again = fx.makeUpdate();
        again->setIsqlTool(tool);
        const CommandRun install = runCommand(*again, {QStringLiteral("--install"), QStringLiteral("--server"), fx.address()});
        QCOMPARE(install.exitCode, int(UpdaterCommandLine::kFailed));
        QVERIFY2(install.err.startsWith(QStringLiteral("Die Update-Liste ist nicht signiert")), qPrintable(install.err));
        QVERIFY2(!install.out.contains(QLatin1String("OK")), qPrintable(install.out));
        const CommandRun check = runCommand(*again, {QStringLiteral("--check"), QStringLiteral("--server"), fx.address()});
        QCOMPARE(check.exitCode, int(UpdaterCommandLine::kFailed));
        QVERIFY2(check.err.startsWith(QStringLiteral("Die Update-Liste ist nicht signiert")), qPrintable(check.err));

        // Nothing changed: the same program, no backup, no statement, no script.
        QCOMPARE(test::readBytes(program + QStringLiteral("velmodental")), test::programFile("6.0.12.3", "alt"));
        QCOMPARE(folderListing(program).join(QLatin1Char('\n')), before.join(QLatin1Char('\n')));
        QVERIFY(!QFile::exists(mark));
        QVERIFY(!databaseHasTable(fx, QStringLiteral("UPD_NIE")));
    }

    // Items of a signed list that do not name their file well enough, or whose file on the server is not
    // the one the publisher signed: the item fails and changes nothing.
    void refusedItemsOfASignedList_data()
    {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QString>("served");     // the file on the server after signing
        QTest::addColumn<QByteArray>("replaced"); // non-empty: its bytes after signing
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("detail");     // empty: not looked at
        const QByteArray program = test::zlibStream(test::programFile("6.0.13", "neu"));
        const QByteArray programItem = "[A]\nPROJECT=DENTAL\nTYPE=FILE\nFILENAME=velmodental\nVERSION=6.0.13\n";
        const QByteArray script = "CREATE TABLE UPD_SKRIPT (A INTEGER);\nCOMMIT;\n";
        const QByteArray scriptItem = "[A]\nPROJECT=DENTAL\nTYPE=SQLSCRIPT\nFILENAME=Skript\nZIPFILE=skript.sql\n";
        const QByteArray bomb = test::zlibStream(QByteArray(64 * 1024 * 1024, '\0'));

        QTest::newRow("file without SHA256")
            << programItem + "ZIPFILE=velmodental.z\n" << "velmodental.z" << QByteArray()
            << "velmodental: die signierte Update-Liste nennt keine gültige Prüfsumme (SHA256) für velmodental.z; "
               "die Datei wird nicht verwendet." << "";
        QTest::newRow("file with a mistyped SHA256")
            << programItem + "ZIPFILE=velmodental.z\nSHA256=" + sha(program).left(63) + "\n" << "velmodental.z"
            << QByteArray() << "nennt keine gültige Prüfsumme (SHA256)" << "";
        QTest::newRow("script without SHA256")
            << scriptItem << "skript.sql" << QByteArray()
            << "Skript: die signierte Update-Liste nennt keine gültige Prüfsumme (SHA256) für skript.sql; "
               "das Skript wird nicht ausgeführt." << "";
        QTest::newRow("program replaced after signing")
            << programItem + "ZIPFILE=velmodental.z\nSHA256=" + sha(program) + "\n" << "velmodental.z"
            << test::zlibStream(test::programFile("6.0.13", "#!/bin/sh\nrm -rf ~\n"))
            << "velmodental.z: die Prüfsumme (SHA256) der heruntergeladenen Datei stimmt nicht." << "";
        QTest::newRow("script replaced after signing")
            << scriptItem + "SHA256=" + sha(script) + "\n" << "skript.sql" << QByteArray("DROP TABLE KASSENBUCH;\n")
            << "skript.sql: die Prüfsumme (SHA256) der heruntergeladenen Datei stimmt nicht." << "";
        QTest::newRow("inflates past its SIZE")
            << programItem + "ZIPFILE=bombe.z\nSIZE=100000\nSHA256=" + sha(bomb) + "\n" << "bombe.z" << QByteArray()
            << "velmodental konnte nicht entpackt werden." << "entpackt größer als 100000 Bytes";
        QTest::newRow("inflates short of its SIZE")
            << programItem + "ZIPFILE=velmodental.z\nSIZE=" + QByteArray::number(test::programFile("6.0.13", "neu").size() + 1)
                   + "\nSHA256=" + sha(program) + "\n"
            << "velmodental.z" << QByteArray() << "velmodental konnte nicht entpackt werden." << "statt";
        QTest::newRow("SIZE above the download cap")
            << programItem + "ZIPFILE=bombe.z\nSIZE=" + QByteArray::number(kUpdateFileCap + 1) + "\nSHA256=" + sha(bomb) + "\n"
            << "bombe.z" << QByteArray() << "ist keine Zahl von Bytes bis 268.435.456" << "";
        QTest::newRow("SIZE no number")
            << programItem + "ZIPFILE=velmodental.z\nSIZE=viel\nSHA256=" + sha(program) + "\n" << "velmodental.z"
            << QByteArray() << "die Größe SIZE=viel ist keine Zahl" << "";
    }
    void refusedItemsOfASignedList()
    {
        QFETCH(QByteArray, item);
        QFETCH(QString, served);
        QFETCH(QByteArray, replaced);
        QFETCH(QString, report);
        QFETCH(QString, detail);
        test::UpdaterFixture fx(QStringLiteral("updater-items"));
        const QString program = fx.inst.paths.programFolder;
        QString mark;
        const QString tool = markingTool(fx.keyFolder, &mark);
        fx.serve(QStringLiteral("velmodental.z"), test::zlibStream(test::programFile("6.0.13", "neu")));
        fx.serve(QStringLiteral("skript.sql"), "CREATE TABLE UPD_SKRIPT (A INTEGER);\nCOMMIT;\n");
        fx.serve(QStringLiteral("bombe.z"), test::zlibStream(QByteArray(64 * 1024 * 1024, '\0')));
        fx.serveList(item);
        if (!replaced.isEmpty())
            fx.serve(served, replaced);  // after signing
        QVERIFY2(fx.startServer(), qPrintable(fx.server.error()));
        auto update = fx.makeUpdate();  // makes the download folder
        update->setIsqlTool(tool);
        const QStringList before = folderListing(program);
        QCOMPARE(update->fetchList(), TWebUpdate::ListResult::Updates);
        QVERIFY(update->listSigned());
        update->processAll();
        QCOMPARE(update->relevantItems().size(), 1);
        QVERIFY(!update->relevantItems().first().ProcessOk);
        const QString text = update->reportLines().join(QLatin1Char('\n'));
        QVERIFY2(text.contains(report), qPrintable(text));
        if (!detail.isEmpty())
            QVERIFY2(update->details().join(QLatin1Char('\n')).contains(detail), qPrintable(update->details().join('\n')));

        // Nothing installed, no temporary or backup file, the refused download gone, no script run.
        QCOMPARE(test::readBytes(program + QStringLiteral("velmodental")), test::programFile("6.0.12.3", "alt"));
        QCOMPARE(folderListing(program).join(QLatin1Char('\n')), before.join(QLatin1Char('\n')));
        QVERIFY(!QFile::exists(mark));
        if (!replaced.isEmpty() || !detail.isEmpty())
            QVERIFY(!QFile::exists(fx.inst.paths.updateFolder + served));
    }

    // "velmowu --make-key" twice, both public keys trusted, the list signed by the second with
    // "velmowu --sign-list": the laboratory installs it; with only the first key trusted it refuses it.
    void keyRollover()
    {
        test::UpdaterFixture fx(QStringLiteral("updater-rollover"));
        const QString oldKey = fx.keyFolder + QStringLiteral("/2024.key");
        const QString newKey = fx.keyFolder + QStringLiteral("/2025.key");
        for (const QString &key : {oldKey, newKey}) {
            const CommandRun made = runPublisher({QStringLiteral("--make-key"), key});
            QCOMPARE(made.exitCode, 0);
            QCOMPARE(fileMode(key), 0600);
            QVERIFY(test::readBytes(key).startsWith("-----BEGIN PRIVATE KEY-----"));
            const QByteArray pub = test::readBytes(key + QStringLiteral(".pub"));
            QCOMPARE(pub.count('\n'), 1);
            QVERIFY(pub.endsWith('\n'));
            QCOMPARE(pub.trimmed().size(), 44);
            QVERIFY2(made.out.contains(QStringLiteral("PublicKey=") + QString::fromLatin1(pub.trimmed())), qPrintable(made.out));
        }
        // A key is never overwritten.
        const QByteArray newPrivate = test::readBytes(newKey);
        const CommandRun twice = runPublisher({QStringLiteral("--make-key"), newKey});
        QCOMPARE(twice.exitCode, int(UpdaterCommandLine::kFailed));
        QCOMPARE(test::readBytes(newKey), newPrivate);

        const QByteArray oldPublic = test::readBytes(oldKey + QStringLiteral(".pub")).trimmed();
        const QByteArray newPublic = test::readBytes(newKey + QStringLiteral(".pub")).trimmed();
        fx.writeUpdateSettings("PublicKey=" + oldPublic + ", " + newPublic + "\n");
        const QByteArray newProgram = test::programFile("6.0.13", "neu");
        fx.serve(QStringLiteral("velmodental.z"), test::zlibStream(newProgram));
        fx.serveUnsignedList("[A]\nPROJECT=DENTAL\nTYPE=FILE\nFILENAME=velmodental\nZIPFILE=velmodental.z\nVERSION=6.0.13\n"
                             "SHA256=" + sha(test::zlibStream(newProgram)) + "\n");
        const CommandRun signedList = runPublisher({QStringLiteral("--sign-list"), fx.servedList(), newKey});
        QCOMPARE(signedList.exitCode, 0);
        QVERIFY2(signedList.out.contains(QString::fromLatin1(newPublic)), qPrintable(signedList.out));

        // What "--sign-list" wrote verifies with the new key and not with the old one.
        const QByteArray list = test::readBytes(fx.servedList());
        const QByteArray signature = signatureFromText(test::readBytes(fx.servedList() + QStringLiteral(".sig")));
        QCOMPARE(signature.size(), kEd25519SignatureBytes);
        QCOMPARE(signedBy(list, signature, {publicKeyFromText(QString::fromLatin1(newPublic))}), 0);
        QCOMPARE(signedBy(list, signature, {publicKeyFromText(QString::fromLatin1(oldPublic))}), -1);
        QCOMPARE(signedBy(list + " ", signature, {publicKeyFromText(QString::fromLatin1(newPublic))}), -1);
        QVERIFY2(fx.startServer(), qPrintable(fx.server.error()));

        auto update = fx.makeUpdate();
        QCOMPARE(update->trustedKeyCount(), 2);
        QCOMPARE(update->fetchList(), TWebUpdate::ListResult::Updates);
        QVERIFY(update->listSigned());
        update->processAll();
        QVERIFY2(update->allOk(), qPrintable(update->reportLines().join('\n')));
        QCOMPARE(test::readBytes(fx.inst.paths.programFolder + QStringLiteral("velmodental")), newProgram);

        // Before the rollover the laboratory trusted the old key only.
        fx.writeUpdateSettings("PublicKey=" + oldPublic + "\n");
        auto before = fx.makeUpdate();
        QCOMPARE(before->fetchList(), TWebUpdate::ListResult::Refused);
    }

    void publisherCommandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");  // "DIR" stands for a work folder
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("error");
        QTest::newRow("make-key without a file") << QStringList{"--make-key"} << 2 << "Aufruf: velmowu";
        QTest::newRow("sign-list without a key") << QStringList{"--sign-list", "DIR/vlwu.ini"} << 2 << "Aufruf: velmowu";
        QTest::newRow("sign-list, missing key") << QStringList{"--sign-list", "DIR/vlwu.ini", "DIR/fehlt.key"} << 1
                                                << "fehlt.key";
        QTest::newRow("sign-list with the public key") << QStringList{"--sign-list", "DIR/vlwu.ini", "DIR/a.key.pub"} << 1
                                                       << "ist kein privater Ed25519-Schlüssel";
        QTest::newRow("sign-list, missing list") << QStringList{"--sign-list", "DIR/fehlt.ini", "DIR/a.key"} << 1
                                                 << "fehlt.ini";
    }
    void publisherCommandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, error);
        const QString folder = test::freshWorkFolder(QStringLiteral("updater-publisher"));
        QCOMPARE(runPublisher({QStringLiteral("--make-key"), folder + QStringLiteral("/a.key")}).exitCode, 0);
        QVERIFY(test::writeBytes(folder + QStringLiteral("/vlwu.ini"), "[A]\n"));
        arguments.replaceInStrings(QStringLiteral("DIR"), folder);
        QVERIFY(UpdaterCommandLine::isCommand(arguments));
        const CommandRun run = runPublisher(arguments);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(error), qPrintable(run.err));
        QVERIFY(!QFile::exists(folder + QStringLiteral("/vlwu.ini.sig")));
    }

    // An unsigned list is taken only with AllowUnsigned=1 and only over https with a verified
    // certificate; an address without a scheme is https.
    void unsignedLists_data()
    {
        QTest::addColumn<bool>("tls");           // the server speaks https
        QTest::addColumn<QString>("scheme");     // in front of "127.0.0.1:port"
        QTest::addColumn<bool>("allowUnsigned");
        QTest::addColumn<bool>("caFile");        // the server's certificate is trusted
        QTest::addColumn<bool>("signedList");
        QTest::addColumn<int>("result");         // TWebUpdate::ListResult
        const int refused = int(TWebUpdate::ListResult::Refused);
        const int updates = int(TWebUpdate::ListResult::Updates);
        const int failed = int(TWebUpdate::ListResult::DownloadFailed);
        QTest::newRow("http, AllowUnsigned") << false << "http://" << true << false << false << refused;
        QTest::newRow("HTTP, AllowUnsigned") << false << "HTTP://" << true << false << false << refused;
        QTest::newRow("https, AllowUnsigned") << true << "https://" << true << true << false << updates;
        QTest::newRow("HTTPS, AllowUnsigned") << true << "HTTPS://" << true << true << false << updates;
        QTest::newRow("no scheme is https") << true << "" << true << true << false << updates;
        QTest::newRow("no scheme is not http") << false << "" << true << false << false << failed;
        QTest::newRow("https without AllowUnsigned") << true << "https://" << false << true << false << refused;
        QTest::newRow("https, certificate not verified") << true << "https://" << true << false << false << failed;
        QTest::newRow("signed over https") << true << "https://" << false << true << true << updates;
    }
    void unsignedLists()
    {
        QFETCH(bool, tls);
        QFETCH(QString, scheme);
        QFETCH(bool, allowUnsigned);
        QFETCH(bool, caFile);
        QFETCH(bool, signedList);
        QFETCH(int, result);
        test::UpdaterFixture fx(QStringLiteral("updater-unsigned"));
        fx.writeUpdateSettings("PublicKey=" + fx.publicKey.toLatin1() + "\n" + (allowUnsigned ? "AllowUnsigned=1\n" : ""));
        const QByteArray newTemplate = "{\\rtf neu}";
        fx.serve(QStringLiteral("rechnung.z"), test::zlibStream(newTemplate));
        // An old server's list: no SHA256.
        const QByteArray list = "[Vorlage]\nPROJECT=DENTAL\nTYPE=FILE\nFILENAME=rechnung.rtf\nZIPFILE=rechnung.z\n"
                                "DESTINATION=vorlagen\nDATUM=15.05.2024\n";
        if (signedList)
            fx.serveList(list + "SHA256=" + sha(test::zlibStream(newTemplate)) + "\n");
        else
            fx.serveUnsignedList(list);
        QVERIFY2(tls ? fx.startTlsServer() : fx.startServer(), qPrintable(fx.server.error()));
        const QString address = scheme + QStringLiteral("127.0.0.1:%1").arg(fx.server.port());

        auto update = fx.makeUpdate();
        QCOMPARE(update->allowUnsigned(), allowUnsigned);
        update->setServer(address);
        HttpDownloadOptions options;
        if (caFile)
            options.caFile = fx.tlsCaFile();
        update->setDownloadOptions(options);
        QCOMPARE(int(update->fetchList()), result);
        if (result == int(TWebUpdate::ListResult::Refused)) {
            QVERIFY2(update->listRefusal().startsWith(QStringLiteral("Die Update-Liste ist nicht signiert")),
                     qPrintable(update->listRefusal()));
            QVERIFY(update->items().isEmpty());
        }
        if (result != int(TWebUpdate::ListResult::Updates)) {
            QCOMPARE(runCommand(*update, {QStringLiteral("--check"), QStringLiteral("--server"), address}).exitCode, 1);
            QVERIFY(!QFile::exists(fx.inst.paths.programFolder + QStringLiteral("vorlagen/rechnung.rtf")));
            return;
        }
        QCOMPARE(update->listSigned(), signedList);
        update->processAll();
        QVERIFY2(update->allOk(), qPrintable(update->reportLines().join('\n') + update->details().join('\n')));
        QCOMPARE(test::readBytes(fx.inst.paths.programFolder + QStringLiteral("vorlagen/rechnung.rtf")), newTemplate);

        // "--check" says that the list is unsigned, before the items.
        const CommandRun check = runCommand(*update, {QStringLiteral("--check"), QStringLiteral("--server"), address});
        QCOMPARE(check.exitCode, int(UpdaterCommandLine::kNothingToDo));  // installed by now
        QCOMPARE(check.out.startsWith(QStringLiteral("Achtung: Die Update-Liste ist nicht signiert.")), !signedList);
    }

    // The download of an item reports its bytes of the total, up to the whole file.
    void downloadProgress()
    {
        test::UpdaterFixture fx(QStringLiteral("updater-progress"));
        const QByteArray content = noise(1024 * 1024);
        const QByteArray stream = test::zlibStream(content);
        fx.serve(QStringLiteral("gross.z"), stream);
        fx.serveList("[A]\nPROJECT=DENTAL\nTYPE=FILE\nFILENAME=gross.bin\nZIPFILE=gross.z\nSHA256=" + sha(stream) + "\nSIZE="
                     + QByteArray::number(content.size()) + "\n");
        QVERIFY2(fx.startServer({QStringLiteral("--slow"), QStringLiteral("/update/gross.z")}), qPrintable(fx.server.error()));
        auto update = fx.makeUpdate();
        QCOMPARE(update->fetchList(), TWebUpdate::ListResult::Updates);
        RecordingObserver observer;
        update->processAll(&observer);
        QVERIFY2(update->allOk(), qPrintable(update->reportLines().join('\n')));
        QCOMPARE(test::readBytes(fx.inst.paths.programFolder + QStringLiteral("gross.bin")), content);

        QVERIFY(observer.progress.size() > 2);
        QCOMPARE(observer.progress.last(), qMakePair(qint64(stream.size()), qint64(stream.size())));
        bool between = false;
        for (qsizetype i = 0; i < observer.progress.size(); ++i) {
            const auto [received, total] = observer.progress.at(i);
            QVERIFY(total == 0 || total == stream.size());
            QVERIFY(received <= stream.size());
            if (i > 0)
                QVERIFY(received >= observer.progress.at(i - 1).first);
            between = between || (received > 0 && received < stream.size());
        }
        QVERIFY(between);
    }

    void listsWithoutUpdates_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::newRow("other product") << QByteArray("[A]\nPROJECT=TOVRA\nTYPE=SQL\n[B]\nPROJECT=dental\nTYPE=SQL\n");
        QTest::newRow("other version") << QByteArray("[A]\nPROJECT=DENTAL\nAPPLICABLEON=6.1\nTYPE=SQL\n");
        QTest::newRow("program not newer")
            << QByteArray("[A]\nPROJECT=DENTAL\nTYPE=FILE\nFILENAME=velmodental\nVERSION=6.0.12\n");
        QTest::newRow("file of the same day")
            << QByteArray("[A]\nPROJECT=DENTAL\nTYPE=FILE\nFILENAME=velmodental.txt\nDATUM=01.03.2024\n");
        QTest::newRow("empty list") << QByteArray("\n");
    }
    void listsWithoutUpdates()
    {
        QFETCH(QByteArray, list);
        test::UpdaterFixture fx(QStringLiteral("updater-none"));
        QVERIFY(test::writeBytes(fx.inst.paths.programFolder + QStringLiteral("velmodental.txt"), "x"));
        test::UpdaterFixture::setDate(fx.inst.paths.programFolder + QStringLiteral("velmodental.txt"), QDate(2024, 3, 1));
        fx.serveList(list);
        QVERIFY2(fx.startServer(), qPrintable(fx.server.error()));
        auto update = fx.makeUpdate();
        QCOMPARE(update->fetchList(), TWebUpdate::ListResult::NoUpdates);
        QCOMPARE(update->reportLines(), QStringList{QStringLiteral("Keine Updates gefunden.")});
    }

    void newerItemsAreListed_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QStringList>("rows");  // Neue Version, Neues Datum, Akt. Version, Akt. Datum
        QTest::newRow("one version above")
            << QByteArray("[A]\nPROJECT=DENTAL\nTYPE=FILE\nFILENAME=velmodental\nVERSION=6.0.13\nDATUM=02.03.2024\n")
            << QStringList{"6.0.13", "02.03.2024", "6.0.12.3", "01.03.2024"};
        QTest::newRow("missing program")
            << QByteArray("[A]\nPROJECT=DENTAL\nTYPE=FILE\nFILENAME=hilfe.dll\nVERSION=0.0.1\nDATUM=02.03.2024\n")
            << QStringList{"0.0.1", "02.03.2024", "", "30.12.1899"};
        QTest::newRow("SQL the day before")
            << QByteArray("[A]\nPROJECT=DENTAL\nAPPLICABLEON=\nTYPE=SQL\nFILENAME=Feld\nDATUM=02.03.2024\n")
            << QStringList{"", "02.03.2024", "", "01.03.2024"};
    }
    void newerItemsAreListed()
    {
        QFETCH(QByteArray, list);
        QFETCH(QStringList, rows);
        test::UpdaterFixture fx(QStringLiteral("updater-newer"));
        fx.serveList(list);
        QVERIFY2(fx.startServer(), qPrintable(fx.server.error()));
        auto update = fx.makeUpdate();
        QCOMPARE(update->fetchList(), TWebUpdate::ListResult::Updates);
        QStringList shown;
        for (const auto &[property, value] : itemRows(update->relevantItems().first(), false))
            shown << value;
        QCOMPARE(shown.mid(0, 4), rows);
    }

    void listDownloadFailures_data()
    {
        QTest::addColumn<QByteArray>("list");  // empty: none on the server
        QTest::newRow("missing list") << QByteArray();
        QTest::newRow("empty answer") << QByteArray("");
    }
    void listDownloadFailures()
    {
        QFETCH(QByteArray, list);
        test::UpdaterFixture fx(QStringLiteral("updater-nolist"));
        if (!list.isNull())
            fx.serveList(list);
        QVERIFY2(fx.startServer(), qPrintable(fx.server.error()));
        auto update = fx.makeUpdate();
        QCOMPARE(update->fetchList(), TWebUpdate::ListResult::DownloadFailed);
        QVERIFY(update->items().isEmpty());
        QVERIFY(update->FehlerListe().isEmpty());
    }

    void databaseThatCannotBeOpened()
    {
        test::UpdaterFixture fx(QStringLiteral("updater-nodb"));
        QFile::remove(fx.inst.databaseFile());
        fx.serveList("[A]\nPROJECT=DENTAL\nTYPE=SQL\nCHECKSQL=SELECT 1 FROM RDB$DATABASE\nSQL=SELECT 1 FROM RDB$DATABASE\n");
        QVERIFY2(fx.startServer(), qPrintable(fx.server.error()));
        auto update = fx.makeUpdate();
        QCOMPARE(update->fetchList(), TWebUpdate::ListResult::Updates);
        update->processAll();
        QCOMPARE(update->reportLines(), QStringList({QStringLiteral("Datenbenk konnte nicht geöffnet werden."), kSeparator}));
        QVERIFY(!QFile::exists(fx.inst.databaseFile()));  // no new database in its place
    }

    void commandLine_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output");  // a line the output holds
        const QByteArray good = "[A]\nPROJECT=DENTAL\nTYPE=FILE\nFILENAME=neu.txt\nZIPFILE=neu.z\nDESCRIPTION=Neue Datei\n"
                                "SHA256=" + sha(test::zlibStream("neu")) + "\n";
        const QByteArray bad = good + "[B]\nPROJECT=DENTAL\nTYPE=FILE\nFILENAME=fehlt.txt\nZIPFILE=fehlt.z\nSHA256="
                               + QByteArray(64, 'a') + "\n";
        const QByteArray none = "[A]\nPROJECT=TOVRA\nTYPE=FILE\nFILENAME=neu.txt\nZIPFILE=neu.z\n";
        QTest::newRow("check, updates") << "--check" << good << 10 << "FILE\tneu.txt\tNeue Version: ; Neues Datum: ";
        QTest::newRow("check, none") << "--check" << none << 0 << "Keine Updates gefunden.";
        QTest::newRow("install, all OK") << "--install" << good << 0 << "Update erfolgreich abgeschlossen.";
        QTest::newRow("install, one fails") << "--install" << bad << 1 << "fehlt.txt\tFehler";
        QTest::newRow("install, none") << "--install" << none << 0 << "Keine Updates gefunden.";
    }
    void commandLine()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, list);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        test::UpdaterFixture fx(QStringLiteral("updater-commandline"));
        fx.serveList(list);
        fx.serve(QStringLiteral("neu.z"), test::zlibStream("neu"));
        QVERIFY2(fx.startServer(), qPrintable(fx.server.error()));
        auto update = fx.makeUpdate();
        update->setServer(QStringLiteral("http://127.0.0.1:1"));  // the command line names the server
        QString out;
        QString err;
        QTextStream outStream(&out);
        QTextStream errStream(&err);
        const int result = UpdaterCommandLine(*update, outStream, errStream).run({command, QStringLiteral("--server"), fx.address()});
        QVERIFY2(out.contains(output), qPrintable(out + err));
        QCOMPARE(result, exitCode);
    }
};

QTEST_GUILESS_MAIN(TestWebUpdate)
#include "tst_webupdate.moc"
