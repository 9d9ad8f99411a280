// The rules of the web updater that need no server: the list reader, version numbers and prefixes, the
// destination paths, the zlib inflater and its bound, the version marker, isql-fb's error output, the
// update server's address and the forms of keys and signatures.
#include "support/testsupport.h"
#include "updater/isqlerrors.h"
#include "updater/listsignature.h"
#include "updater/updateini.h"
#include "updater/updateitem.h"
#include "updater/updatepaths.h"
#include "updater/versionmarker.h"
#include "updater/versionrules.h"
#include "updater/webupdate.h"
#include "updater/zlibinflate.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <zlib.h>

using namespace velmo;
using namespace velmo::updater;

namespace {

// Compresses at level 9 into a buffer of compressBound's size, then trims it to the size compress2
// reports. The result is a whole zlib stream, header and check sum included.
QByteArray zlibStream(const QByteArray &bytes)
{
    uLongf size = compressBound(uLong(bytes.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(bytes.constData()),
              uLong(bytes.size()), 9);
    out.resize(qsizetype(size));
    return out;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // The parent folders are made first, so a path into a new folder can be written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // Empty when the file cannot be opened, so a test can compare with it without checking first
    // that it exists.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}

// Each private slot is one case; a slot with a matching _data slot runs once for every row added
// there.
class TestUpdateRules : public QObject
{
    Q_OBJECT

private slots:
    void iniKeepsOrderAndRawValues()
    {
        // The input mixes a comment line, a key before any section, three sections with [Z] twice,
        // a doubled key in another case and CR LF line ends.
        const QByteArray text = "; Kommentar\r\nVORHER=1\r\n[Z]\r\nproject=DENTAL\r\nSQL=UPDATE T SET A = 'x=y'\r\n"
                                "Sql=zweites\r\n[A]\r\n  Description =  Vorlage f\xfcr Br\x9f\x80  \r\n[Z]\r\nTYPE=FILE\r\n";
        const UpdateIni ini = UpdateIni::fromBytes(text);
        // Three sections: the key before the first section belongs to none of them, and the two
        // [Z] sections stay apart in file order.
        QCOMPARE(ini.sections().size(), 3);
        QCOMPARE(ini.sections().at(0).name, QStringLiteral("Z"));
        QCOMPARE(ini.sections().at(1).name, QStringLiteral("A"));
        QCOMPARE(ini.sections().at(2).name, QStringLiteral("Z"));
        // Keys in any case; the value after the first "=" as written; the first of a doubled key.
        QCOMPARE(ini.sections().at(0).value(QStringLiteral("PROJECT")), QStringLiteral("DENTAL"));
        QCOMPARE(ini.sections().at(0).value(QStringLiteral("sql")), QStringLiteral("UPDATE T SET A = 'x=y'"));
        // Windows-1252 (0x9F "Ÿ", 0x80 "€"), blanks around the value kept.
        QCOMPARE(ini.sections().at(1).value(QStringLiteral("DESCRIPTION")),
                 QStringLiteral("  Vorlage für Br") + QChar(0x178) + QChar(0x20AC) + QStringLiteral("  "));
        QCOMPARE(ini.sections().at(2).value(QStringLiteral("Type")), QStringLiteral("FILE"));
        // The second [Z] does not see the first one's PROJECT, since sections of one name are not
        // merged.
        QVERIFY(ini.sections().at(2).value(QStringLiteral("PROJECT")).isEmpty());
    }

    void versionNumbers_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("number");
        QTest::newRow("empty") << QString() << 0;
        // The expected numbers fit major × 500 + minor × 50 + third part: 6.1.0 gives 3000 + 50 +
        // 0 = 3050, the same as 6.0.50. A lone 7 gives 3500, a part that is no number counts as 0,
        // and a fourth part adds nothing.
        QTest::newRow("three parts") << QStringLiteral("6.1.0") << 3050;
        QTest::newRow("same number") << QStringLiteral("6.0.50") << 3050;
        QTest::newRow("one below") << QStringLiteral("6.0.49") << 3049;
        QTest::newRow("fourth part ignored") << QStringLiteral("6.0.12.3") << 3012;
        QTest::newRow("one part") << QStringLiteral("7") << 3500;
        QTest::newRow("not a number") << QStringLiteral("6.x.2") << 3002;
    }
    void versionNumbers()
    {
        QFETCH(QString, version);
        QFETCH(int, number);
        QCOMPARE(versionNumber(version), number);
    }

    void versionPrefixes_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("applies");
        QTest::newRow("6.0") << QStringLiteral("6.0") << true;
        QTest::newRow("6.1") << QStringLiteral("6.1") << false;
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("whole version") << QStringLiteral("6.0.12.3") << true;
        QTest::newRow("longer than installed") << QStringLiteral("6.0.12.34") << false;
    }
    void versionPrefixes()
    {
        QFETCH(QString, prefix);
        QFETCH(bool, applies);
        QCOMPARE(versionApplies(QStringLiteral("6.0.12.3"), prefix), applies);
    }

    void destinations_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("expected");  // relative to the program folder; "-" refused
        // An empty destination puts the file straight into the program folder; backslashes become
        // slashes, and a leading ".\" or a trailing "\" is dropped.
        QTest::newRow("empty") << QString() << QStringLiteral("velmodental") << QStringLiteral("velmodental");
        QTest::newRow("one character") << QStringLiteral(".") << QStringLiteral("a.txt") << QStringLiteral("a.txt");
        QTest::newRow("dot backslash") << QStringLiteral(".\\vorlagen") << QStringLiteral("rechnung.rtf")
                                       << QStringLiteral("vorlagen/rechnung.rtf");
        QTest::newRow("nested") << QStringLiteral("vorlagen\\briefe\\") << QStringLiteral("b.rtf")
                                << QStringLiteral("vorlagen/briefe/b.rtf");
        // Refused rows: any ".." that climbs, absolute paths with either slash, drive letters, and
        // a file name that holds a folder or is empty.
        QTest::newRow("climbing") << QStringLiteral("..\\..\\etc") << QStringLiteral("passwd") << QStringLiteral("-");
        QTest::newRow("climbing after dot") << QStringLiteral(".\\..\\x") << QStringLiteral("a") << QStringLiteral("-");
        QTest::newRow("climbing inside") << QStringLiteral("a\\..\\..\\x") << QStringLiteral("a") << QStringLiteral("-");
        QTest::newRow("absolute") << QStringLiteral("\\etc") << QStringLiteral("passwd") << QStringLiteral("-");
        QTest::newRow("absolute slash") << QStringLiteral("/etc") << QStringLiteral("passwd") << QStringLiteral("-");
        QTest::newRow("drive") << QStringLiteral("C:\\Windows") << QStringLiteral("a.dll") << QStringLiteral("-");
        QTest::newRow("name with folder") << QString() << QStringLiteral("..\\velmodental") << QStringLiteral("-");
        QTest::newRow("name with slash") << QString() << QStringLiteral("x/../../a") << QStringLiteral("-");
        QTest::newRow("name dot dot") << QString() << QStringLiteral("..") << QStringLiteral("-");
        QTest::newRow("empty name") << QStringLiteral("vorlagen") << QString() << QStringLiteral("-");
        // "aussen" is the symbolic link that destinations() makes to a folder outside the program
        // folder, so a path through it is refused although it reads as relative.
        QTest::newRow("through a link") << QStringLiteral("aussen") << QStringLiteral("a") << QStringLiteral("-");
    }
    void destinations()
    {
        QFETCH(QString, destination);
        QFETCH(QString, fileName);
        QFETCH(QString, expected);
        // The folder is emptied for every row, so the QFile::link below does not fail on the link
        // left by the previous row.
        const QString root = test::freshWorkFolder(QStringLiteral("updater-destinations"));
        const QString program = root + QStringLiteral("/programm/");
        QDir().mkpath(program);
        QDir().mkpath(root + QStringLiteral("/anderswo"));
        QVERIFY(QFile::link(root + QStringLiteral("/anderswo"), program + QStringLiteral("aussen")));
        // No value means refused; on a wrong pass, the QVERIFY2 message shows the path that was
        // given.
        const std::optional<QString> path = destinationPath(program, destination, fileName);
        if (expected == QLatin1String("-"))
            QVERIFY2(!path, qPrintable(path.value_or(QString())));
        else
            QCOMPARE(path.value_or(QStringLiteral("refused")), program + expected);
    }

    void inflating_data()
    {
        QTest::addColumn<QByteArray>("download");
        QTest::addColumn<qint64>("maxBytes");
        QTest::addColumn<bool>("ok");
        // The content is 14 + 200000 + 4 = 200018 bytes; the bound rows use exactly that size and
        // one byte less.
        const QByteArray content = QByteArray("Programmdatei ") + QByteArray(200000, 'x') + QByteArray("Ende");
        const QByteArray stream = zlibStream(content);
        QTest::newRow("whole stream") << stream << kUpdateFileCap << true;
        QTest::newRow("exactly the bound") << stream << qint64(content.size()) << true;
        QTest::newRow("one byte past the bound") << stream << qint64(content.size() - 1) << false;
        // A stream cut in half, one without its last four bytes (zlib's Adler-32 trailer), one
        // with a flipped byte and one with bytes after its end must all fail.
        QTest::newRow("cut stream") << stream.left(stream.size() / 2) << kUpdateFileCap << false;
        QTest::newRow("without its check sum") << stream.left(stream.size() - 4) << kUpdateFileCap << false;
        QByteArray damaged = stream;
        damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x55);
        QTest::newRow("damaged") << damaged << kUpdateFileCap << false;
        QTest::newRow("bytes after the end") << stream + QByteArray("GARBAGE") << kUpdateFileCap << false;
        QTest::newRow("not zlib") << QByteArray("just text, no stream") << kUpdateFileCap << false;
        QTest::newRow("empty file") << QByteArray() << kUpdateFileCap << false;
        // 64 KiB that would become 64 MiB: stopped at the bound, long before the disk fills.
        QTest::newRow("a bomb") << zlibStream(QByteArray(64 * 1024 * 1024, '\0')) << qint64(1024 * 1024) << false;
    }
    void inflating()
    {
        QFETCH(QByteArray, download);
        QFETCH(qint64, maxBytes);
        QFETCH(bool, ok);
        const QString folder = test::freshWorkFolder(QStringLiteral("updater-inflate"));
        writeFile(folder + QStringLiteral("/download.z"), download);
        // The target starts with other content, so a failure can be shown to leave it untouched.
        writeFile(folder + QStringLiteral("/target"), "old content");
        // Starting at -1 shows that the inflater set the count on success.
        qint64 inflated = -1;
        const QString error =
            inflateZlibFile(folder + QStringLiteral("/download.z"), folder + QStringLiteral("/target"), maxBytes, &inflated);
        QCOMPARE(error.isEmpty(), ok);
        if (ok)
            QCOMPARE(readFile(folder + QStringLiteral("/target")),
                     QByteArray("Programmdatei ") + QByteArray(200000, 'x') + QByteArray("Ende"));
        if (ok)
            QCOMPARE(inflated, qint64(200018));
        else
            QCOMPARE(readFile(folder + QStringLiteral("/target")), QByteArray("old content"));
        // Exactly download.z and target remain, hidden files included, after success and after
        // failure alike.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);  // no temporary file left
    }

    void versionMarker_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("version");
        const QByteArray marker(kVersionMarkerPrefix);
        // The marker comes after 1000 bytes of filler and ends at the first NUL; what follows it
        // is ignored.
        QTest::newRow("marker") << QByteArray(1000, '\x7f') + marker + "6.0.12.3" + '\0' + "rest" << QStringLiteral("6.0.12.3");
        // The updater's own file holds the bare prefix as a search text: it is skipped.
        QTest::newRow("bare prefix first") << marker + '\0' + QByteArray(50, 'a') + marker + "6.1.0" + '\0'
                                           << QStringLiteral("6.1.0");
        // The marker starts 10 bytes before the 4 MiB point and runs past it; the row expects it
        // to be found all the same.
        QTest::newRow("across a 4 MiB border")
            << QByteArray(4 * 1024 * 1024 - 10, 'a') + marker + "6.0.7" + '\0' << QStringLiteral("6.0.7");
        QTest::newRow("no marker") << QByteArray("ELF without marker") << QString();
        // Without a closing NUL, no version is read, even though the prefix is there.
        QTest::newRow("unterminated") << marker + "6.0.1" << QString();
    }
    void versionMarker()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, version);
        const QString file = test::freshWorkFolder(QStringLiteral("updater-marker")) + QStringLiteral("/velmodental");
        writeFile(file, content);
        // An empty QString is expected when no marker is found.
        QCOMPARE(readVersionMarker(file), version);
    }

    void builtProgramCarriesItsVersion()
    {
        // This test program links no marker; the updater built beside it does.
        const QString updater = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/velmowu");
        // QSKIP marks the case skipped, not failed, when the updater has not been built.
        if (!QFile::exists(updater))
            QSKIP("velmowu is not built beside the tests");
        // The marker in the built updater must equal the version text this test is compiled with.
        QCOMPARE(readVersionMarker(updater), QStringLiteral(VELMO_VERSION_TEXT));
    }

    void isqlErrorOutput_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<int>("tolerated");
        // Each list is one isql error block, starting with its "Statement failed" line.
        const QStringList exists{QStringLiteral("Statement failed, SQLSTATE = 42S01"),
                                 QStringLiteral("unsuccessful metadata update"),
                                 QStringLiteral("-CREATE TABLE T1 failed"), QStringLiteral("-Table T1 already exists"),
                                 QStringLiteral("After line 0 in file s1.sql")};
        const QStringList unknown{QStringLiteral("Statement failed, SQLSTATE = 42S02"),
                                  QStringLiteral("Dynamic SQL Error"), QStringLiteral("-SQL error code = -204"),
                                  QStringLiteral("-Table unknown"), QStringLiteral("-NOSUCH"),
                                  QStringLiteral("At line 3 in file s1.sql")};
        const QStringList otherMetadata{QStringLiteral("Statement failed, SQLSTATE = 42S22"),
                                        QStringLiteral("unsuccessful metadata update"),
                                        QStringLiteral("-ALTER TABLE T1 failed"),
                                        QStringLiteral("-Column unknown"), QStringLiteral("-X")};
        const QStringList ioError{QStringLiteral("Statement failed, SQLSTATE = 08001"),
                                  QStringLiteral("I/O error during \"open\" operation for file \"/x.fdb\""),
                                  QStringLiteral("-No such file or directory")};
        QTest::newRow("nothing") << QStringList() << QStringList() << 0;
        // An "already exists" block is counted as tolerated and kept out of the errors; any other
        // block comes through line by line in full, before or after it.
        QTest::newRow("only an existing table") << exists << QStringList() << 1;
        QTest::newRow("existing table, then unknown table") << exists + unknown << unknown << 1;
        QTest::newRow("unknown table, then existing table") << unknown + exists << unknown << 1;
        QTest::newRow("another metadata failure") << otherMetadata << otherMetadata << 0;
        QTest::newRow("database not found") << ioError << ioError << 0;
        // A line that belongs to no block is still reported as an error.
        QTest::newRow("line outside a block") << QStringList{QStringLiteral("Use CONNECT or CREATE DATABASE")}
                                              << QStringList{QStringLiteral("Use CONNECT or CREATE DATABASE")} << 0;
    }
    void isqlErrorOutput()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, errors);
        QFETCH(int, tolerated);
        const IsqlErrorScan scan = scanIsqlErrors(lines);
        QCOMPARE(scan.errorLines, errors);
        QCOMPARE(scan.toleratedBlocks, tolerated);
    }

    void serverAddresses_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("https");
        QTest::newRow("no scheme") << "update.example.de" << "https://update.example.de" << true;
        QTest::newRow("no scheme, port and folder") << " update.example.de:8443/velmo " << "https://update.example.de:8443/velmo"
                                                    << true;
        QTest::newRow("https") << "https://update.example.de" << "https://update.example.de" << true;
        QTest::newRow("HTTPS") << "HTTPS://update.example.de" << "HTTPS://update.example.de" << true;
        QTest::newRow("http stays http") << "http://update.example.de" << "http://update.example.de" << false;
        QTest::newRow("a host beginning with http") << "httpupdate.example.de" << "https://httpupdate.example.de" << true;
        QTest::newRow("another scheme") << "ftp://update.example.de" << "ftp://update.example.de" << false;
        // Empty stays empty instead of becoming a bare scheme.
        QTest::newRow("empty") << "" << "" << false;
    }
    void serverAddresses()
    {
        QFETCH(QString, server);
        QFETCH(QString, address);
        QFETCH(bool, https);
        QCOMPARE(updateServerAddress(server), address);
        // isHttpsAddress is checked on the normalized address, the form a caller would pass on.
        QCOMPARE(isHttpsAddress(updateServerAddress(server)), https);
    }

    void trustedKeys_data()
    {
        QTest::addColumn<QString>("setting");  // "{a}" and "{b}" stand for two keys
        QTest::addColumn<int>("keys");
        QTest::addColumn<QStringList>("invalid");
        QTest::newRow("one") << "{a}" << 1 << QStringList();
        QTest::newRow("comma") << "{a},{b}" << 2 << QStringList();
        QTest::newRow("comma and blanks") << " {a} , {b} " << 2 << QStringList();
        // Keys are split at commas and blanks, and a key given twice counts once.
        QTest::newRow("the same twice") << "{a}, {a}" << 1 << QStringList();
        QTest::newRow("empty") << "" << 0 << QStringList();
        // Each token that is no valid key comes back as written, while the valid ones are still
        // taken.
        QTest::newRow("one mistyped") << "{a}, {b}x" << 1 << QStringList{"{b}x"};
        // "AAAA" is valid base64 but decodes to only 3 bytes, far short of a key.
        QTest::newRow("too short") << "AAAA" << 0 << QStringList{"AAAA"};
        // Split at the blank, both words come back as invalid tokens.
        QTest::newRow("no base64") << "kein Schlüssel" << 0 << QStringList{"kein", "Schlüssel"};
    }
    void trustedKeys()
    {
        QFETCH(QString, setting);
        QFETCH(int, keys);
        QFETCH(QStringList, invalid);
        const QString folder = test::freshWorkFolder(QStringLiteral("updater-keys"));
        QString a;
        QString b;
        // Two fresh key pairs for every row; an empty QString from makeKeyPair means success.
        QCOMPARE(makeKeyPair(folder + QStringLiteral("/a.key"), &a), QString());
        QCOMPARE(makeKeyPair(folder + QStringLiteral("/b.key"), &b), QString());
        // 44 base64 characters hold a 32-byte Ed25519 public key: 32 bytes fill 11 groups of
        // three, the last one padded, and 11 × 4 = 44.
        QCOMPARE(a.size(), 44);
        // QFETCH gives a local copy, so replace() edits it in place to put the real keys in.
        const QString written = setting.replace(QStringLiteral("{a}"), a).replace(QStringLiteral("{b}"), b);
        QStringList wrong;
        const QList<QByteArray> trusted = trustedKeysFromSetting(written, &wrong);
        QCOMPARE(trusted.size(), keys);
        QStringList expected = invalid;
        // "{b}" in an expected token stands for the real key b, so "{b}x" becomes b followed by x.
        expected.replaceInStrings(QStringLiteral("{b}"), b);
        QCOMPARE(wrong, expected);
        for (const QByteArray &key : trusted)
            QCOMPARE(key.size(), kEd25519PublicKeyBytes);
    }

    void signatureTexts_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("signature");
        // 64 signature bytes in base64 make an 88-character line, 22 groups of four; a trailing LF
        // or CR LF is accepted.
        QTest::newRow("base64 line") << QByteArray(64, 'x').toBase64() + '\n' << true;
        QTest::newRow("with CR LF") << QByteArray(64, 'x').toBase64() + "\r\n" << true;
        // 63 bytes give a signature one byte too short.
        QTest::newRow("too short") << QByteArray(63, 'x').toBase64() << false;
        // The signature has to arrive as base64 text; its bytes sent as they are do not count.
        QTest::newRow("raw bytes") << QByteArray(64, 'x') << false;
        QTest::newRow("empty") << QByteArray() << false;
        // A web page returned in place of a signature text is refused.
        QTest::newRow("an HTML page") << QByteArray("<html><body>404</body></html>") << false;
    }
    void signatureTexts()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, signature);
        QCOMPARE(signatureFromText(text).size() == kEd25519SignatureBytes, signature);
    }

    void versionOrDate_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("byVersion");
        // Executables and libraries, by extension in either case, and the two program files
        // without an extension are compared by version; the other files are not.
        QTest::newRow("exe") << QStringLiteral("VelmoDental.EXE") << true;
        QTest::newRow("dll") << QStringLiteral("fbclient.dll") << true;
        QTest::newRow("the program") << QStringLiteral("velmodental") << true;
        QTest::newRow("the updater") << QStringLiteral("velmowu") << true;
        QTest::newRow("template") << QStringLiteral("rechnung.rtf") << false;
        QTest::newRow("script") << QStringLiteral("update.sql") << false;
    }
    void versionOrDate()
    {
        QFETCH(QString, fileName);
        QFETCH(bool, byVersion);
        QCOMPARE(comparesByVersion(fileName), byVersion);
    }
};

// The QObject class is declared in this source, so its moc output is included after the main
// function.
QTEST_GUILESS_MAIN(TestUpdateRules)
#include "tst_updaterules.moc"
