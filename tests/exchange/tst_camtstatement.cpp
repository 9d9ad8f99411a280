/*
 * Tests the reader for camt.052, camt.053 and camt.054 bank statements and the ZIP reader beneath
 * it, with no database. Support generators turn sample entries into XML messages or archives,
 * which are read back and compared field by field. Hostile, foreign or broken inputs must yield
 * exactly one German error and no entries. Archives go through readStatementFile from a file on
 * disk, while damaged ones go to readZipEntries with explicit size limits.
 */
#include "exchange/camtstatement.h"
#include "exchange/zipentries.h"
#include "support/camtfiles.h"
#include "support/testsupport.h"

#include <QFile>
#include <QtTest>

using namespace velmo;

// Reading bank statements (camt.052/053/054 of ISO 20022) and zip archives of them: no database.
class TestCamtStatement : public QObject
{
    Q_OBJECT

private slots:
    void readsEveryMessageAndVersion_data();
    void readsEveryMessageAndVersion();
    void referenceIsTheBanksElseAHash();
    void hostileOrForeignFilesAreRefusedInGerman_data();
    void hostileOrForeignFilesAreRefusedInGerman();
    void readsTheStatementsOfAZipArchive_data();
    void readsTheStatementsOfAZipArchive();
    void damagedOrOversizedArchivesAreRefused_data();
    void damagedOrOversizedArchivesAreRefused();
};

namespace {

// Three cases: a booked credit with the bank's reference and an end-to-end id, a booked debit, and
// a pending credit. The first remittance is longer than 35 characters, so the generator splits it.
QList<test::CamtEntry> sampleEntries()
{
    test::CamtEntry paid{QStringLiteral("1234.56"), QDate(2024, 3, 14),
                         QStringLiteral("Rechnung R20240301001 und R20240302001, Praxis Dr. Anders"),
                         QStringLiteral("2024031400042")};
    paid.endToEndId = QStringLiteral("KD4711-R20240301001");
    test::CamtEntry debit{QStringLiteral("80.00"), QDate(2024, 3, 14), QStringLiteral("Miete März")};
    debit.credit = false;
    test::CamtEntry pending{QStringLiteral("10.00"), QDate(2024, 3, 15), QStringLiteral("R20240303001")};
    pending.status = QStringLiteral("PDNG");
    return {paid, debit, pending};
}

}

void TestCamtStatement::readsEveryMessageAndVersion_data()
{
    QTest::addColumn<int>("message");
    QTest::addColumn<QString>("version");
    // Three messages times two versions give six rows, named like "camt.052.001.02".
    for (int message : {52, 53, 54})
        for (const char *version : {"02", "08"})
            QTest::addRow("camt.%03d.001.%s", message, version) << message << QString::fromLatin1(version);
}

void TestCamtStatement::readsEveryMessageAndVersion()
{
    QFETCH(int, message);
    QFETCH(QString, version);
    const StatementRead read = readCamtXml(test::camtMessage(message, version, sampleEntries()), QStringLiteral("a.xml"));
    QVERIFY2(read.errors.isEmpty(), qPrintable(read.errors.join('\n')));
    QCOMPARE(read.files, 1);
    QCOMPARE(read.entries.size(), 3);
    const StatementEntry &paid = read.entries.at(0);
    QCOMPARE(paid.account, test::kLabIban);
    // "1234.56" is read as 123456 cents.
    QCOMPARE(paid.amountCents, 123456);
    QCOMPARE(paid.currency, QStringLiteral("EUR"));
    QVERIFY(paid.credit);
    QVERIFY(paid.booked);
    QCOMPARE(paid.bookingDate, QDate(2024, 3, 14));
    QCOMPARE(paid.acctSvcrRef, QStringLiteral("2024031400042"));
    QCOMPARE(paid.endToEndId, QStringLiteral("KD4711-R20240301001"));
    QCOMPARE(paid.debtorName, QStringLiteral("Zahnarztpraxis Anders"));
    // The bank's lines of 35 characters, joined.
    QCOMPARE(paid.remittance, QStringLiteral("Rechnung R20240301001 und R20240302 001, Praxis Dr. Anders"));
    QCOMPARE(paid.source, QStringLiteral("a.xml"));
    QVERIFY(!read.entries.at(1).credit);
    QVERIFY(read.entries.at(1).booked);
    QCOMPARE(read.entries.at(1).remittance, QStringLiteral("Miete März"));
    QVERIFY(read.entries.at(2).credit);
    // The pending entry, with status PDNG, is read as not booked.
    QVERIFY(!read.entries.at(2).booked);
    QCOMPARE(read.entries.at(2).endToEndId, QString());  // NOTPROVIDED is none
}

void TestCamtStatement::referenceIsTheBanksElseAHash()
{
    StatementEntry entry;
    entry.account = test::kLabIban;
    entry.bookingDate = QDate(2024, 3, 14);
    entry.amountCents = 5000;
    entry.credit = true;
    entry.remittance = QStringLiteral("R20240301001");
    // Without a bank reference, reference() returns a hash marked "H:" of at most 80 characters.
    // Each change below, to amount, date, remittance or account, must alter it.
    const QString hashed = entry.reference();
    QVERIFY(hashed.startsWith(QStringLiteral("H:")));
    QVERIFY(hashed.size() <= 80);
    StatementEntry same = entry;
    QCOMPARE(same.reference(), hashed);
    // The unary plus turns each captureless lambda into a function pointer, so the braced list has
    // a single element type.
    for (auto change : {+[](StatementEntry &e) { e.amountCents = 5001; }, +[](StatementEntry &e) { e.bookingDate = e.bookingDate.addDays(1); },
                        +[](StatementEntry &e) { e.remittance += 'x'; }, +[](StatementEntry &e) { e.account.chop(1); }}) {
        StatementEntry other = entry;
        change(other);
        QVERIFY(other.reference() != hashed);
    }
    entry.acctSvcrRef = QStringLiteral("2024031400042");
    QCOMPARE(entry.reference(), QStringLiteral("2024031400042"));
    // NONREF counts as no reference, so the result falls back to the same hash.
    entry.acctSvcrRef = QStringLiteral("NONREF");
    QCOMPARE(entry.reference(), hashed);
}

void TestCamtStatement::hostileOrForeignFilesAreRefusedInGerman_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("error");
    // Base statement for the altered rows; each row changes one piece of it.
    const QByteArray statement = test::camt053(QStringLiteral("08"), sampleEntries());
    const QString dtd = QStringLiteral("x.xml: Die Datei enthält eine Dokumenttyp-Deklaration (DTD) und wird nicht gelesen.");
    // Entity a holds 10 characters, and each following one holds ten references to the one before,
    // so j would expand to 10^10 characters. Both entity rows expect the same DTD refusal.
    QByteArray laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE Document [\n<!ENTITY a \"aaaaaaaaaa\">\n";
    for (int i = 1; i < 10; ++i)
        laughs += QStringLiteral("<!ENTITY %1 \"&%2;&%2;&%2;&%2;&%2;&%2;&%2;&%2;&%2;&%2;\">\n")
                      .arg(QChar('a' + i)).arg(QChar('a' + i - 1)).toLatin1();
    laughs += "]>\n<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.08\"><BkToCstmrStmt><Stmt><Ntry>"
              "<Amt Ccy=\"EUR\">1.00</Amt><AddtlNtryInf>&j;</AddtlNtryInf></Ntry></Stmt></BkToCstmrStmt></Document>";
    QTest::newRow("entity expansion") << laughs << dtd;
    QTest::newRow("external entity")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE Document [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                      "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\">&x;</Document>")
        << dtd;
    QByteArray pain = statement;
    pain.replace("camt.053.001.08", "pain.001.001.03");
    // A payment-order namespace and an unknown camt version are both refused, with the namespace
    // quoted in the message.
    QTest::newRow("a transfer order, not a statement")
        << pain
        << "x.xml: Das ist kein Kontoauszug im Format camt.052, camt.053 oder camt.054 (Namensraum "
           "\"urn:iso:std:iso:20022:tech:xsd:pain.001.001.03\").";
    QByteArray unknownVersion = statement;
    unknownVersion.replace("camt.053.001.08", "camt.053.001.13");
    QTest::newRow("unknown version")
        << unknownVersion
        << "x.xml: Das ist kein Kontoauszug im Format camt.052, camt.053 oder camt.054 (Namensraum "
           "\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.13\").";
    QByteArray noNamespace = statement;
    noNamespace.replace(" xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.08\"", "");
    QTest::newRow("no namespace")
        << noNamespace << "x.xml: Das ist kein Kontoauszug im Format camt.052, camt.053 oder camt.054 (Namensraum \"\").";
    // For cut-off or empty input, the reader supplies the detail itself, so the test below checks
    // only the prefix or the message for an empty file.
    QTest::newRow("cut off") << statement.left(statement.size() / 2)
                             << QString();  // the reader's own message after "fehlerhaft"
    QByteArray badAmount = statement;
    // A comma decimal is refused as not a number.
    badAmount.replace(">1234.56<", ">12,34<");
    QTest::newRow("amount with a comma") << badAmount << "x.xml: Betrag \"12,34\" ist keine Zahl.";
    QTest::newRow("empty") << QByteArray() << QString();
}

void TestCamtStatement::hostileOrForeignFilesAreRefusedInGerman()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, error);
    const StatementRead read = readCamtXml(xml, QStringLiteral("x.xml"));
    QVERIFY(read.entries.isEmpty());
    QCOMPARE(read.files, 0);
    QCOMPARE(read.errors.size(), 1);
    if (error.isEmpty())
        QVERIFY2(read.errors.first().startsWith(QStringLiteral("x.xml: Die XML-Datei ist fehlerhaft (Zeile "))
                     || read.errors.first() == QStringLiteral("x.xml: Die Datei ist leer."),
                 qPrintable(read.errors.first()));
    else
        QCOMPARE(read.errors.first(), error);
}

void TestCamtStatement::readsTheStatementsOfAZipArchive_data()
{
    QTest::addColumn<bool>("deflate");
    QTest::newRow("deflated") << true;
    QTest::newRow("stored") << false;
}

void TestCamtStatement::readsTheStatementsOfAZipArchive()
{
    QFETCH(bool, deflate);
    // One entry climbs out with ../, a .txt file is no statement, and an upper-case .XML still
    // counts, so two files give three entries.
    const QByteArray zip = test::zipArchive({{"../../etc/2024-03-14.xml", test::camt053("02", sampleEntries().mid(0, 1))},
                                             {"liesmich.txt", "kein Auszug"},
                                             {"ordner/2024-03-15.XML", test::camt053("08", sampleEntries().mid(1))}},
                                            deflate);
    // Written to disk, because readStatementFile takes a path.
    const QString path = test::freshWorkFolder(QStringLiteral("camtzip")) + "/auszuege.zip";
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(zip);
    file.close();
    const StatementRead read = readStatementFile(path);
    QVERIFY2(read.errors.isEmpty(), qPrintable(read.errors.join('\n')));
    QCOMPARE(read.files, 2);
    QCOMPARE(read.entries.size(), 3);
    QCOMPARE(read.entries.at(0).amountCents, 123456);
    // The entry's name is only shown: nothing is written anywhere under it.
    QCOMPARE(read.entries.at(0).source, QStringLiteral("auszuege.zip/../../etc/2024-03-14.xml"));
    QCOMPARE(read.entries.at(2).source, QStringLiteral("auszuege.zip/ordner/2024-03-15.XML"));
}

void TestCamtStatement::damagedOrOversizedArchivesAreRefused_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<qint64>("maxEntrySize");
    QTest::addColumn<QString>("error");
    // 200000 spaces compress well; the first row allows 100000 bytes once inflated.
    const QByteArray bomb = test::zipArchive({{"a.xml", QByteArray(200000, ' ')}});
    QTest::newRow("larger than allowed when inflated") << bomb << qint64(100000)
                                                       << "Das ZIP-Archiv ist ausgepackt zu groß (\"a.xml\").";
    QTest::newRow("cut off") << bomb.left(bomb.size() - 30) << qint64(1 << 20)
                             << "Die Datei ist kein ZIP-Archiv oder ist unvollständig.";
    QByteArray lies = bomb;  // says 100 bytes, inflates to more
    // Finds the last central-directory header (signature PK\x01\x02) and overwrites the four
    // little-endian bytes at offset 24, which the ZIP format uses for the uncompressed size, so
    // the archive declares 100 bytes.
    const qsizetype directory = lies.lastIndexOf(QByteArray::fromHex("504b0102"));
    lies[directory + 24] = char(100);
    lies[directory + 25] = 0;
    lies[directory + 26] = 0;
    lies[directory + 27] = 0;
    QTest::newRow("inflates past its size") << lies << qint64(1 << 20) << "Die Datei \"a.xml\" im ZIP-Archiv ist beschädigt.";
    QByteArray flipped = test::zipArchive({{"a.xml", QByteArray("<Document/>")}}, false);
    // 30 header bytes plus the 5 of "a.xml" end at 35, so index 37 is the third stored data byte.
    flipped[37] = 'X';  // inside the stored data (after 30 bytes of header and the name)
    QTest::newRow("checksum") << flipped << qint64(1 << 20)
                              << "Die Datei \"a.xml\" im ZIP-Archiv ist beschädigt (Prüfsumme).";
}

void TestCamtStatement::damagedOrOversizedArchivesAreRefused()
{
    QFETCH(QByteArray, archive);
    QFETCH(qint64, maxEntrySize);
    QFETCH(QString, error);
    QList<ZipEntry> entries;
    QString reason;
    ZipLimits limits;
    limits.maxEntrySize = maxEntrySize;
    // On failure nothing partial is returned: the call yields false, a reason, and an empty list.
    QVERIFY(!readZipEntries(archive, &entries, &reason, limits));
    QCOMPARE(reason, error);
    QVERIFY(entries.isEmpty());
}

// No GUI is needed, so the QCoreApplication variant of the test main is used.
QTEST_GUILESS_MAIN(TestCamtStatement)
#include "tst_camtstatement.moc"
