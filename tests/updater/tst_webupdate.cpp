// The web update against an update server on 127.0.0.1 and an installation with its own database:
// which items of the list apply, what processing them does to the program folder and the database,
// and what the summary and the report say.
#include "data/fb/database.h"
#include "updater/commandline.h"
#include "updaterfixture.h"

#include <QtTest>

using namespace velmo;
using namespace velmo::updater;

namespace {

const QString kSeparator = QString(40, QLatin1Char('-'));

QString sha256(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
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

        const QByteArray newProgram = test::programFile("6.0.13", "neu");
        const QByteArray newTemplate = "{\\rtf neue Vorlage}";
        const QByteArray cut = test::zlibStream(QByteArray(5000, 'k'));
        fx.serve(QStringLiteral("velmodental.z"), test::zlibStream(newProgram));
        fx.serve(QStringLiteral("rechnung.z"), test::zlibStream(newTemplate));
        fx.serve(QStringLiteral("script1.sql"), "CREATE TABLE LABORDATEN (X INTEGER);\n"
                                                "CREATE TABLE UPD_SKRIPT (A INTEGER);\n"
                                                "INSERT INTO UPD_GIBTESNICHT VALUES (1);\n"
                                                "COMMIT;\n"
                                                "INSERT INTO UPD_SKRIPT VALUES (7);\n"
                                                "COMMIT;\n");
        fx.serve(QStringLiteral("script2.sql"), "CREATE TABLE UPD_SKRIPT (A INTEGER);\nCOMMIT;\n");
        fx.serve(QStringLiteral("leer.z"), QByteArray());
        fx.serve(QStringLiteral("kaputt.z"), cut.left(cut.size() / 2));
        fx.serve(QStringLiteral("abgebrochen.z"), test::zlibStream(QByteArray(300000, 'a')) + QByteArray(300000, 'b'));
        fx.serve(QStringLiteral("boese.z"), test::zlibStream("ausgebrochen"));
        fx.serve(QStringLiteral("summe.z"), test::zlibStream("falsche Summe"));
        fx.serve(QStringLiteral("tovra.z"), test::zlibStream("fremd"));
        fx.serveList(QByteArray("[Programm]\r\nPROJECT=DENTAL\r\nAPPLICABLEON=6.0\r\nTYPE=FILE\r\nFILENAME=velmodental\r\n"
                                "ZIPFILE=velmodental.z\r\nVERSION=6.0.13\r\nDESCRIPTION=Neue Programmversion\r\n"
                                "[Vorlage]\r\nPROJECT=DENTAL\r\nTYPE=FILE\r\nFILENAME=rechnung.rtf\r\nZIPFILE=rechnung.z\r\n"
                                "DESTINATION=.\\vorlagen\r\nDATUM=15.05.2024\r\nSHA256=")
                     + sha256(test::zlibStream(newTemplate)).toLatin1()
                     + "\r\nUNBEKANNT=wird übergangen\r\n"
                       "[Feld]\r\nPROJECT=DENTAL\r\nTYPE=SQL\r\nFILENAME=Neues Feld\r\nDESCRIPTION=Feld UPD_SPALTE\r\n"
                       "CHECKSQL=SELECT UPD_SPALTE FROM LABORDATEN\r\nSQL=ALTER TABLE LABORDATEN ADD UPD_SPALTE INTEGER\r\n"
                       "[Schon da]\r\nPROJECT=DENTAL\r\nTYPE=SQL\r\nFILENAME=Schon da\r\n"
                       "CHECKSQL=SELECT COUNT(*) FROM RDB$DATABASE\r\nSQL=CREATE TABLE UPD_NIE (A INTEGER)\r\n"
                       "[Skript 1]\r\nPROJECT=DENTAL\r\nTYPE=SQLSCRIPT\r\nFILENAME=Skript 1\r\nZIPFILE=script1.sql\r\n"
                       "[Skript 2]\r\nPROJECT=DENTAL\r\nTYPE=SQLSCRIPT\r\nFILENAME=Skript 2\r\nZIPFILE=script2.sql\r\n"
                       "[Leer]\r\nPROJECT=DENTAL\r\nTYPE=FILE\r\nFILENAME=leer.txt\r\nZIPFILE=leer.z\r\n"
                       "[Tovra]\r\nPROJECT=TOVRA\r\nTYPE=FILE\r\nFILENAME=tovra.txt\r\nZIPFILE=tovra.z\r\n"
                       "[Alt]\r\nPROJECT=DENTAL\r\nAPPLICABLEON=5.9\r\nTYPE=FILE\r\nFILENAME=alt.txt\r\nZIPFILE=tovra.z\r\n"
                       "[Kaputt]\r\nPROJECT=DENTAL\r\nTYPE=FILE\r\nFILENAME=kaputt.txt\r\nZIPFILE=kaputt.z\r\n"
                       "[Abgebrochen]\r\nPROJECT=DENTAL\r\nTYPE=FILE\r\nFILENAME=abgebrochen.txt\r\nZIPFILE=abgebrochen.z\r\n"
                       "[Ausbruch]\r\nPROJECT=DENTAL\r\nTYPE=FILE\r\nFILENAME=boese.txt\r\nZIPFILE=boese.z\r\n"
                       "DESTINATION=..\\..\\ausgebrochen\r\n"
                       "[Ausbruch Name]\r\nPROJECT=DENTAL\r\nTYPE=FILE\r\nFILENAME=boese2.txt\r\nZIPFILE=..\\..\\boese.z\r\n"
                       "[Summe]\r\nPROJECT=DENTAL\r\nTYPE=FILE\r\nFILENAME=summe.txt\r\nZIPFILE=summe.z\r\nSHA256="
                     + QByteArray(64, '0')
                     + "\r\n[Klein]\r\nPROJECT=DENTAL\r\nTYPE=file\r\nFILENAME=klein.txt\r\nZIPFILE=summe.z\r\n");
        QVERIFY2(fx.startServer({QStringLiteral("--truncate"), QStringLiteral("/update/abgebrochen.z")}),
                 qPrintable(fx.server.error()));

        auto update = fx.makeUpdate();
        QCOMPARE(update->product().ProjectName, QStringLiteral("DENTAL"));
        QCOMPARE(update->product().ProjectVersion, QStringLiteral("6.0.12.3"));
        QCOMPARE(update->fetchList(), TWebUpdate::ListResult::Updates);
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
        QCOMPARE(test::readBytes(program + QStringLiteral("velmodental.01.03.2024")), test::programFile("6.0.12.3", "alt"));
        QVERIFY(QFileInfo(program + QStringLiteral("velmodental")).isExecutable());
        QCOMPARE(QFile::permissions(program + QStringLiteral("velmodental")),
                 QFile::permissions(program + QStringLiteral("velmodental.01.03.2024")));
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
        const QByteArray good = "[A]\nPROJECT=DENTAL\nTYPE=FILE\nFILENAME=neu.txt\nZIPFILE=neu.z\nDESCRIPTION=Neue Datei\n";
        const QByteArray bad = good + "[B]\nPROJECT=DENTAL\nTYPE=FILE\nFILENAME=fehlt.txt\nZIPFILE=fehlt.z\n";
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
