/*
 * Tests the export of a month of books into a booking batch file, an optional customers' file and
 * optional document PDFs. In init, each case stores the test settings, builds the month's
 * documents and payments with datev::bookMonth, and gets a fresh folder. Most tests call
 * exported(), which runs the export with the stored settings, refuses any overlap and reads the
 * file back as lines. resolved() swaps the placeholders in expected values for the document
 * numbers that this month produced. The remaining tests drive DatevExport directly to check export
 * marks, overlap questions, rollback of every written target, chart defaults and the upgrade of an
 * older database.
 */
#include "books/datevexport.h"
#include "books/datevfixture.h"
#include "common/storerefusal.h"
#include "support/subsystemfixtures.h"
#include "support/testsupport.h"

#include <QDirIterator>
#include <QtTest>

using namespace velmo;
namespace datev = velmo::test::datev;

// The hand-over to the tax advisor: a month of books as a DATEV booking batch, read back field by field
// against the format's columns; the debtors' master data; the marks of exported periods; all or nothing.
class TestDatevExport : public QObject, private test::PaymentFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void headerLineAndFileForm();
    void eachBookingAsTheFormatWantsIt_data();
    void eachBookingAsTheFormatWantsIt();
    void theLinesOfADocumentAddUpToItsStoredGross();
    void theCustomersMasterData();
    void aSecondExportOfAnExportedPeriod_data();
    void aSecondExportOfAnExportedPeriod();
    void nothingIsLeftWhenATargetCannotBeWritten_data();
    void nothingIsLeftWhenATargetCannotBeWritten();
    void theChartFillsItsAccountsAndTheSettingsAreStored_data();
    void theChartFillsItsAccountsAndTheSettingsAreStored();
    void anOlderDatabaseGetsTheDatevTables();

private:
    // The fixed moment makes the header's creation stamp and the text of the overlap question
    // predictable. The user is the name that the export mark records.
    DatevExportRequest request(const QString &file, const QDate &from = datev::kFrom, const QDate &to = datev::kTo);
    QStringList exported(const QString &file);
    // A booking line's fields, the placeholders {A}, {B} … of the expected values replaced by the numbers.
    QString resolved(QString text) const;

    // A fresh folder for each case, so that file-existence checks and the directory listing see
    // only this case's files.
    QString m_folder;
    // The month built in init; its numbers map each placeholder letter to the document or
    // cash-book number it stands for.
    datev::Month m_month;
};

void TestDatevExport::initTestCase() { installPayments(QStringLiteral("datevexport")); }

void TestDatevExport::init()
{
    startPaymentCase();
    // Clears the export marks of earlier cases, which would otherwise make the next export
    // overlap. It also clears the stored settings and the customers numbered above 2, before
    // bookMonth builds the month again.
    resetTables({"DELETE FROM DATEVEXPORT", "DELETE FROM DATEVEINSTELLUNG", "DELETE FROM KUNDEN WHERE NR > 2"});
    // exported() loads these stored settings; anOlderDatabaseGetsTheDatevTables shows that the
    // export is refused when none are stored.
    DatevSettingsStore(*m_data).save(datev::settings());
    m_month = datev::bookMonth(*m_data, context());
    m_folder = test::freshWorkFolder(QStringLiteral("datevexport-files"));
}

void TestDatevExport::cleanup() { endCase(); }

DatevExportRequest TestDatevExport::request(const QString &file, const QDate &from, const QDate &to)
{
    DatevExportRequest r;
    r.from = from;
    r.to = to;
    r.bookingFile = file;
    r.user = QStringLiteral("anna");
    r.now = QDateTime(QDate(2024, 4, 3), QTime(8, 15, 30, 250));
    return r;
}

QStringList TestDatevExport::exported(const QString &file)
{
    // Uses the stored settings, not datev::settings(), so a change saved through the store takes
    // effect. With Refuse, a second export of the same period in one case throws.
    DatevExport(*m_data, DatevSettingsStore(*m_data).load()).run(request(file), DatevOverlap::Refuse);
    QFile read(file);
    // An empty list means no file was written; headerLineAndFileForm turns that into its failure
    // message.
    if (!read.open(QIODevice::ReadOnly))
        return {};
    return datev::lines(read.readAll());
}

QString TestDatevExport::resolved(QString text) const
{
    // Replaces every "{key}" with its number; a text without placeholders comes back unchanged.
    for (auto it = m_month.numbers.cbegin(); it != m_month.numbers.cend(); ++it)
        text.replace(QLatin1Char('{') + it.key() + QLatin1Char('}'), it.value());
    return text;
}

void TestDatevExport::headerLineAndFileForm()
{
    const QString file = m_folder + "/EXTF_Buchungsstapel.csv";
    const QStringList lines = exported(file);
    QVERIFY2(!lines.isEmpty(), "the file is not Windows-1252 lines ending in CR LF");
    const QList<datev::Field> header = datev::fields(lines.at(0));
    // The header line has 31 fields.
    QCOMPARE(header.size(), 31);
    const QList<std::pair<int, QString>> expected{
        {1, "EXTF"}, {2, "700"}, {3, "21"}, {4, "Buchungsstapel"}, {5, "13"}, {6, "20240403081530250"},
        {11, "1234567"}, {12, "42"}, {13, "20240101"}, {14, "4"}, {15, "20240301"}, {16, "20240331"},
        {19, "1"}, {21, "0"}, {22, "EUR"}, {27, "03"}};
    // The numbers count fields from 1, hence number - 1 as the index.
    for (const auto &[number, value] : expected)
        QVERIFY2(header.at(number - 1).text == value,
                 qPrintable(QStringLiteral("header field %1: %2").arg(number).arg(header.at(number - 1).text)));
    // Texts are quoted, numbers are not.
    QVERIFY(header.at(0).quoted && header.at(3).quoted && header.at(21).quoted);
    QVERIFY(!header.at(1).quoted && !header.at(10).quoted && !header.at(14).quoted);

    // The column line names the format's 125 columns; every booking has as many fields.
    const QList<datev::Field> columns = datev::fields(lines.at(1));
    QCOMPARE(columns.size(), 125);
    QCOMPARE(columns.at(0).text, QStringLiteral("Umsatz (ohne Soll/Haben-Kz)"));
    QCOMPARE(columns.at(1).text, QStringLiteral("Soll/Haben-Kennzeichen"));
    QCOMPARE(columns.at(6).text, QStringLiteral("Konto"));
    QCOMPARE(columns.at(7).text, QStringLiteral("Gegenkonto (ohne BU-Schlüssel)"));
    QCOMPARE(columns.at(8).text, QStringLiteral("BU-Schlüssel"));
    QCOMPARE(columns.at(9).text, QStringLiteral("Belegdatum"));
    QCOMPARE(columns.at(10).text, QStringLiteral("Belegfeld 1"));
    QCOMPARE(columns.at(13).text, QStringLiteral("Buchungstext"));
    QCOMPARE(columns.at(116).text, QStringLiteral("Fälligkeit"));
    QCOMPARE(columns.at(124).text, QStringLiteral("Abw. Skontokonto"));
    // Two lines of header and column names, then the month's 12 bookings.
    QCOMPARE(lines.size(), 2 + 12);
    for (const QString &line : lines.mid(2))
        QCOMPARE(datev::fields(line).size(), 125);

    // The customer's name comes out in Windows-1252: "MÜSSIG" with the byte 0xDC, "Bürobedarf" with 0xFC.
    QFile read(file);
    QVERIFY(read.open(QIODevice::ReadOnly));
    const QByteArray bytes = read.readAll();
    QVERIFY(bytes.contains("\"M\xDCSSIG, Rechnung "));
    QVERIFY(bytes.contains("\"B\xFCrobedarf\""));
    QVERIFY(!bytes.contains("\xC3"));  // no UTF-8
    // Counting both "\r\n" and '\n' against the line count shows that every line ends in CR LF,
    // including the last one, and that no bare LF occurs.
    QCOMPARE(bytes.count("\r\n"), lines.size());
    QCOMPARE(bytes.count('\n'), lines.size());
}

void TestDatevExport::eachBookingAsTheFormatWantsIt_data()
{
    // The line's fields: Umsatz, S/H, Konto, Gegenkonto, BU-Schlüssel, Belegdatum, Belegfeld 1, Belegfeld 2, Text.
    QTest::addColumn<int>("line");  // of the bookings, from 0
    QTest::addColumn<QStringList>("expected");
    const auto row = [](const char *name, int line, QStringList expected) { QTest::newRow(name) << line << expected; };
    row("invoice A at 7 %", 0, {"107,00", "S", "10001", "8300", "", "0503", "{A}", "", "DRA, Rechnung {A}"});
    row("invoice A at 19 %", 1, {"59,50", "S", "10001", "8400", "", "0503", "{A}", "", "DRA, Rechnung {A}"});
    // VAT on the rate's net sum: 66,66 € × 19 % = 12,67 €, where the two lines' own VAT would make 12,66 €.
    row("invoice B, own debtor account", 2, {"79,33", "S", "12345", "8400", "", "0803", "{B}", "", "MÜSSIG, Rechnung {B}"});
    row("invoice C", 3, {"214,00", "S", "10002", "8300", "", "1003", "{C}", "", "DRB, Rechnung {C}"});
    // "H" credits the debtor's account, and Belegfeld 2 names invoice B, which the credit note
    // belongs to.
    row("credit note credits the debtor", 4, {"11,90", "H", "12345", "8400", "", "1203", "{G}", "{B}", "MÜSSIG, Gutschrift {G}"});
    row("offset of an invoice of February", 5, {"50,00", "S", "1590", "10001", "", "0203", "{F}", "", "DRA, Verrechnung {F}"});
    row("transfer", 6, {"100,00", "S", "1200", "10001", "", "1403", "{A}", "", "DRA, Überweisung {A}"});
    // The discount of 3,33 € split as A's gross: 107,00 at 7 % and 59,50 at 19 %.
    row("discount, 7 % part", 7, {"2,14", "S", "8731", "10001", "", "1403", "{A}", "", "DRA, Skonto {A}"});
    // A's gross is 107,00 + 59,50 = 166,50. The 7 % share is 3,33 × 107,00 / 166,50 = 2,14, and
    // the rest, 1,19, falls to 19 %.
    row("discount, 19 % part", 8, {"1,19", "S", "8736", "10001", "", "1403", "{A}", "", "DRA, Skonto {A}"});
    // The cash payment is booked once: as the payment, not again as its cash-book entry.
    row("cash payment", 9, {"50,00", "S", "1000", "10002", "", "1503", "{C}", "", "DRB, bar {C}"});
    row("cash receipt without a counter account", 10, {"20,00", "S", "1000", "1360", "", "2003", "KB-7", "", "Altgold verkauft"});
    row("cash expense with input VAT", 11, {"11,90", "H", "1000", "4930", "9", "2103", "K{KB}", "", "Bürobedarf"});
}

void TestDatevExport::eachBookingAsTheFormatWantsIt()
{
    QFETCH(int, line);
    QFETCH(QStringList, expected);
    const QStringList lines = exported(m_folder + "/EXTF_Buchungsstapel.csv");
    QCOMPARE(lines.size(), 2 + 12);
    const QList<datev::Field> f = datev::fields(lines.at(2 + line));
    // Indexes into the column line that match the names in expected; column 2 is checked
    // separately as the currency.
    const QList<int> columns{0, 1, 6, 7, 8, 9, 10, 11, 13};  // of the column line
    QStringList actual;
    for (int column : columns)
        actual << f.at(column).text;
    // Placeholders are resolved only now because the numbers exist only after init has built the
    // month.
    for (QString &value : expected)
        value = resolved(value);
    QCOMPARE(actual, expected);
    // The currency, and quotes exactly around the text fields.
    QCOMPARE(f.at(2).text, QStringLiteral("EUR"));
    for (int text : {1, 2, 8, 10, 11, 13})
        QVERIFY(f.at(text).quoted);
    for (int number : {0, 6, 7, 9})
        QVERIFY(!f.at(number).quoted);
}

void TestDatevExport::theLinesOfADocumentAddUpToItsStoredGross()
{
    const QStringList lines = exported(m_folder + "/EXTF_Buchungsstapel.csv");
    QHash<QString, qint64> sums;
    for (const QString &line : lines.mid(2)) {
        const QList<datev::Field> f = datev::fields(line);
        if (f.at(13).text.contains(QStringLiteral("Rechnung")) || f.at(13).text.contains(QStringLiteral("Gutschrift"))) {
            // Dropping the decimal comma turns "107,00" into 10700 cents; this relies on every
            // amount having exactly two decimals.
            const qint64 cents = QString(f.at(0).text).remove(QLatin1Char(',')).toLongLong();
            // A credit ("H") counts negative, so the credit note lowers the sum of the document it
            // is booked under.
            sums[f.at(10).text] += f.at(1).text == QLatin1String("H") ? -cents : cents;
        }
    }
    QCOMPARE(sums.size(), 4);  // not F (February), not U (never printed)
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        QCOMPARE(it.value(), toCents(db().scalar("SELECT BRUTTOSUMME FROM RECHNUNG WHERE NR = ?", {it.key()}).toDouble()));
}

void TestDatevExport::theCustomersMasterData()
{
    DatevExportRequest r = request(m_folder + "/EXTF_Buchungsstapel.csv");
    r.customerFile = m_folder + "/EXTF_Debitoren.csv";
    // Runs with datev::settings() directly, not the store, and also names a customers' file.
    const DatevExportResult result = DatevExport(*m_data, datev::settings()).run(r, DatevOverlap::Refuse);
    // Three customers, one line each after the header and column lines.
    QCOMPARE(result.customers, 3);
    QFile read(r.customerFile);
    QVERIFY(read.open(QIODevice::ReadOnly));
    const QStringList lines = datev::lines(read.readAll());
    // Two lines of header and column names, then one line for each of the three customers.
    QCOMPARE(lines.size(), 2 + 3);
    const QList<datev::Field> header = datev::fields(lines.at(0));
    QCOMPARE(header.size(), 31);
    QCOMPARE(header.at(0).text, QStringLiteral("EXTF"));
    QCOMPARE(header.at(2).text, QStringLiteral("16"));
    QCOMPARE(header.at(3).text, QStringLiteral("Debitoren/Kreditoren"));
    QCOMPARE(header.at(4).text, QStringLiteral("5"));
    QCOMPARE(header.at(10).text, QStringLiteral("1234567"));
    QCOMPARE(header.at(11).text, QStringLiteral("42"));
    QCOMPARE(header.at(13).text, QStringLiteral("4"));
    const QList<datev::Field> columns = datev::fields(lines.at(1));
    QCOMPARE(columns.at(0).text, QStringLiteral("Konto"));
    QCOMPARE(columns.at(1).text, QStringLiteral("Name (Adressatentyp Unternehmen)"));
    QCOMPARE(columns.at(15).text, QStringLiteral("Straße"));
    QCOMPARE(columns.at(17).text, QStringLiteral("Postleitzahl"));
    QCOMPARE(columns.at(18).text, QStringLiteral("Ort"));
    const QList<datev::Field> dra = datev::fields(lines.at(2));
    // Every customer line has as many fields as the column line names.
    QCOMPARE(dra.size(), columns.size());
    QCOMPARE(dra.at(0).text, QStringLiteral("10001"));  // base 10000 + customer 1: one digit more than 4
    QCOMPARE(dra.at(1).text, QStringLiteral("Dr. Anders"));
    QCOMPARE(dra.at(7).text, QStringLiteral("DRA"));
    // Quotes inside a name are doubled in the file and come back as they were.
    QVERIFY(lines.at(4).contains(QStringLiteral("\"Zahnärzte Müßig & \"\"Söhne\"\"\"")));
    const QList<datev::Field> muessig = datev::fields(lines.at(4));
    QCOMPARE(muessig.at(0).text, QStringLiteral("12345"));
    QCOMPARE(muessig.at(1).text, QStringLiteral("Zahnärzte Müßig & \"Söhne\""));
    QCOMPARE(muessig.at(15).text, QStringLiteral("Öschweg 1"));
    QCOMPARE(muessig.at(17).text, QStringLiteral("12345"));
    QCOMPARE(muessig.at(18).text, QStringLiteral("Fürth"));
}

void TestDatevExport::aSecondExportOfAnExportedPeriod_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("overlap");
    QTest::addColumn<int>("answer");    // to the question; Answer::None: none is expected
    QTest::addColumn<bool>("written");
    const int none = int(Answer::None);
    QTest::newRow("same month, asked, no") << datev::kFrom << datev::kTo << int(DatevOverlap::Ask) << int(Answer::No) << false;
    QTest::newRow("same month, asked, yes") << datev::kFrom << datev::kTo << int(DatevOverlap::Ask) << int(Answer::Yes) << true;
    // This period starts on the last day of the exported month, so a single shared day already
    // counts as an overlap.
    QTest::newRow("overlapping, asked") << QDate(2024, 3, 31) << QDate(2024, 4, 30) << int(DatevOverlap::Ask) << int(Answer::No) << false;
    QTest::newRow("command line refuses") << datev::kFrom << datev::kTo << int(DatevOverlap::Refuse) << none << false;
    QTest::newRow("command line with --again") << datev::kFrom << datev::kTo << int(DatevOverlap::ExportAgain) << none << true;
    QTest::newRow("the next month is asked nothing") << QDate(2024, 4, 1) << QDate(2024, 4, 30) << int(DatevOverlap::Ask) << none << true;
}

void TestDatevExport::aSecondExportOfAnExportedPeriod()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(int, overlap);
    QFETCH(int, answer);
    QFETCH(bool, written);
    DatevExport exporter(*m_data, datev::settings());
    // The first export of the month finds no earlier mark, so even with Ask no question may be
    // shown.
    const DatevExportResult first = exporter.run(request(m_folder + "/maerz.csv"), DatevOverlap::Ask);
    QCOMPARE(first.bookings, 12);
    QCOMPARE(first.documents, 4);
    QCOMPARE(first.payments, 4);
    QCOMPARE(first.cashEntries, 2);
    QVERIFY(prompts().shown().isEmpty());
    // The first export leaves exactly one mark, with its period, user and booking count.
    QCOMPARE(count("SELECT COUNT(*) FROM DATEVEXPORT WHERE VON = ? AND BIS = ? AND EXPORTIERTVON = 'anna' AND BUCHUNGEN = 12",
                   {datev::kFrom, datev::kTo}),
             1);

    const QString again = m_folder + "/nochmal.csv";
    // An answer is queued only for rows that expect a question.
    if (answer != int(Answer::None))
        prompts().answerNext(Answer(answer));
    bool refused = false;
    // Refuse makes run() throw StoreRefusal. Ask and ExportAgain return a result whose cancelled
    // flag tells whether anything was written.
    try {
        const DatevExportResult second = exporter.run(request(again, from, to), DatevOverlap(overlap));
        QCOMPARE(second.cancelled, !written);
    } catch (const StoreRefusal &e) {
        refused = true;
        QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("wurde bereits exportiert")), e.what());
    }
    QCOMPARE(refused, overlap == int(DatevOverlap::Refuse));
    QCOMPARE(QFile::exists(again), written);
    // A written second export adds its own mark; a cancelled or refused one adds none.
    QCOMPARE(count("SELECT COUNT(*) FROM DATEVEXPORT"), written ? 2 : 1);
    if (answer == int(Answer::None)) {
        QVERIFY(prompts().shown().isEmpty());
    } else {
        QCOMPARE(prompts().shown().size(), 1);
        const QString question = prompts().shown().first().text;
        // The question quotes the earlier export: its period, moment, user and file name, as
        // stored by the first run.
        QVERIFY2(question.contains(QStringLiteral("wurde bereits exportiert")) && question.endsWith(QStringLiteral("Erneut exportieren?"))
                     && question.contains(QStringLiteral("01.03.2024 – 31.03.2024 am 03.04.2024 08:15 von anna (maerz.csv)")),
                 qPrintable(question));
    }
}

void TestDatevExport::nothingIsLeftWhenATargetCannotBeWritten_data()
{
    QTest::addColumn<QString>("bookingFile");
    QTest::addColumn<QString>("customerFile");
    QTest::addColumn<QString>("pdfFolder");
    QTest::addColumn<int>("pdfsMade");  // before the printing fails; -1: it never fails
    // With -1 as pdfsMade, the failure must come from a target that cannot be written, not from
    // the printing.
    QTest::newRow("no such folder") << "fehlt/buchungen.csv" << "" << "" << -1;
    // The booking file itself could be written, but it must not remain when the customers' file
    // fails.
    QTest::newRow("the customers' file cannot be written") << "buchungen.csv" << "fehlt/debitoren.csv" << "" << -1;
    QTest::newRow("the customers' file is a folder") << "buchungen.csv" << "ordner" << "" << -1;
    QTest::newRow("the PDF folder is a file") << "buchungen.csv" << "debitoren.csv" << "ordner/datei.pdf" << -1;
    // The export makes this nested folder itself, and the folder must be gone again after the
    // failure.
    QTest::newRow("the third PDF fails") << "buchungen.csv" << "debitoren.csv" << "belege/2024-03" << 2;
    QTest::newRow("the first PDF fails in a folder that was there") << "buchungen.csv" << "" << "ordner" << 0;
}

void TestDatevExport::nothingIsLeftWhenATargetCannotBeWritten()
{
    QFETCH(QString, bookingFile);
    QFETCH(QString, customerFile);
    QFETCH(QString, pdfFolder);
    QFETCH(int, pdfsMade);
    // A folder that already holds a PDF, so that rows can point a target at an existing folder or
    // file, which must survive the failure unchanged.
    QVERIFY(QDir(m_folder).mkdir(QStringLiteral("ordner")));
    QFile existing(m_folder + "/ordner/datei.pdf");
    QVERIFY(existing.open(QIODevice::WriteOnly) && existing.write("%PDF-1.4 vorher") > 0);
    existing.close();
    // Lists every file and folder under the case folder, hidden ones included. The list is sorted
    // so that the comparison does not depend on the iteration order.
    const auto before = [this] {
        QStringList all;
        QDirIterator it(m_folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            all << it.next();
        all.sort();
        return all;
    };
    const QStringList there = before();
    DatevExportRequest r = request(m_folder + QLatin1Char('/') + bookingFile);
    if (!customerFile.isEmpty())
        r.customerFile = m_folder + QLatin1Char('/') + customerFile;
    if (!pdfFolder.isEmpty())
        r.pdfFolder = m_folder + QLatin1Char('/') + pdfFolder;
    // The printing writes its PDFs until it fails (a report that cannot be made).
    int made = 0;
    // Stands in for the report printing. It fails once it has written pdfsMade PDFs, so 0 fails on
    // the first and 2 on the third; -1 never matches because made only counts up from 0.
    const DatevDocumentPdf pdf = [&](const QString &nr, const QString &file) {
        if (made == pdfsMade)
            throw std::runtime_error("Der Bericht kann nicht erstellt werden.");
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write("%PDF-1.4 " + nr.toLatin1()) <= 0)
            throw std::runtime_error("not written");
        ++made;
    };
    // Any std::exception is accepted: a StoreRefusal, a file error or the printing's
    // runtime_error.
    QVERIFY_THROWS_EXCEPTION(std::exception, DatevExport(*m_data, datev::settings()).run(r, DatevOverlap::Refuse, pdf));
    // No file or folder that the export made remains.
    QCOMPARE(before(), there);
    QVERIFY(existing.open(QIODevice::ReadOnly));
    // The file that was there before keeps its content.
    QCOMPARE(existing.readAll(), QByteArray("%PDF-1.4 vorher"));
    // A failed export records no mark.
    QCOMPARE(count("SELECT COUNT(*) FROM DATEVEXPORT"), 0);
}

void TestDatevExport::theChartFillsItsAccountsAndTheSettingsAreStored_data()
{
    QTest::addColumn<int>("chart");
    // The order of the accounts in each row is the order of the list compared in the test.
    QTest::addColumn<QList<int>>("accounts");  // revenue 19/7/0, bank, cash, discount 19/7
    QTest::newRow("SKR03") << int(DatevChart::Skr03) << QList<int>{8400, 8300, 8120, 1200, 1000, 8736, 8731};
    QTest::newRow("SKR04") << int(DatevChart::Skr04) << QList<int>{4400, 4300, 4120, 1800, 1600, 4736, 4731};
}

void TestDatevExport::theChartFillsItsAccountsAndTheSettingsAreStored()
{
    QFETCH(int, chart);
    QFETCH(QList<int>, accounts);
    DatevSettings s = datev::settings();
    s.revenue19 = 8401;  // changed by hand: switching the chart sets it back
    s.accountLength = 5;
    s.applyChartDefaults(DatevChart(chart));
    // revenueAccount and discountAccount take the VAT rate as a percentage.
    QCOMPARE((QList<int>{s.revenueAccount(19), s.revenueAccount(7), s.revenueAccount(0), s.bank, s.cash,
                         s.discountAccount(19), s.discountAccount(7)}),
             accounts);
    QCOMPARE(s.advisor, 1234567);    // the numbers stay
    // The advisor number and the account length are kept when the chart changes.
    QCOMPARE(s.accountLength, 5);
    QCOMPARE(s.revenueAccount(16), 0);  // no account of a rate it has none for
    // With the fiscal year starting in month 7, a day in month 3 belongs to the year that began in
    // month 7 of the previous calendar year.
    s.fiscalYearStartMonth = 7;
    DatevSettingsStore(*m_data).save(s);
    const DatevSettings stored = DatevSettingsStore(*m_data).load();
    // All fields must survive the store, fiscalYearStartMonth included.
    QVERIFY(stored == s);
    QCOMPARE(stored.fiscalYearStart(QDate(2024, 3, 1)), QDate(2023, 7, 1));
    // A period across the start of the fiscal year is refused.
    QVERIFY_THROWS_EXCEPTION(StoreRefusal, DatevExport(*m_data, stored).run(request(m_folder + "/x.csv", QDate(2024, 6, 1), QDate(2024, 7, 31)),
                                                                              DatevOverlap::Refuse));
    // The refusal comes before any file is written.
    QVERIFY(!QFile::exists(m_folder + "/x.csv"));
}

void TestDatevExport::anOlderDatabaseGetsTheDatevTables()
{
    // A database of the version before the hand-over: neither the tables, nor the customers' own accounts, nor
    // the command.
    for (const char *statement : {"DROP TABLE DATEVEXPORT", "DROP TABLE DATEVEINSTELLUNG", "DROP SEQUENCE GEN_DATEVEXPORTNR",
                                  "ALTER TABLE KUNDEN DROP DEBITORKONTO", "DELETE FROM ACTIONS WHERE ACTION_ID = 5023"}) {
        // Each statement is committed on its own before the next one runs.
        db().execute(QString::fromLatin1(statement));
        m_data->CommitChanges();
    }
    m_data->Commit_Open();
    // The names of the objects made are joined, both for the contains checks and for the failure
    // message.
    const QString made = m_data->ensureCompleteStructure().join(QStringLiteral(", "));
    for (const char *object : {"DATEVEXPORT", "DATEVEINSTELLUNG", "GEN_DATEVEXPORTNR", "KUNDEN.DEBITORKONTO"})
        QVERIFY2(made.contains(QLatin1String(object)), qPrintable(made));
    m_data->UpdateDBStructure();  // the start's update brings the command
    QCOMPARE(count("SELECT COUNT(*) FROM ACTIONS WHERE ACTION_ID = 5023"), 1);
    // No settings stored: SKR03's accounts, and no export before the numbers are there.
    QVERIFY(DatevSettingsStore(*m_data).load() == DatevSettings::defaults());
    // The defaults lack the numbers an export needs, so it is refused.
    QVERIFY_THROWS_EXCEPTION(StoreRefusal, exported(m_folder + "/alt.csv"));
    DatevSettingsStore(*m_data).save(datev::settings());
    const QStringList lines = exported(m_folder + "/alt.csv");
    QCOMPARE(lines.size(), 2 + 12);
    QCOMPARE(datev::fields(lines.at(4)).at(6).text, QStringLiteral("10003"));  // Müßig's own account went with the column
}

QTEST_GUILESS_MAIN(TestDatevExport)
#include "tst_datevexport.moc"
