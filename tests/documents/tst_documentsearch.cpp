/*
 * Tests the document list search over a shared search fixture, which is loaded once into one
 * installation. The tests cover plain and criteria modes per document kind. They also cover the
 * RECHNUNG mark columns that a trigger keeps in step with the positions, and the structure update
 * that restores those marks in an older database. Search patterns are checked to be passed as
 * values, and the date range helpers and the text range order are checked as well. Tests that
 * change data roll back, so later tests see the fixture unchanged.
 */
#include "common/dates.h"
#include "common/searchdefinitions.h"
#include "data/fb/database.h"
#include "documents/documentsearch.h"
#include "documents/searchranges.h"
#include "masterdata/searches.h"
#include "support/searchfixture.h"
#include "support/testdatabase.h"

#include <QtTest>

using namespace velmo;

// Registers the criteria, kind and search definition types for use as QTest data columns.
Q_DECLARE_METATYPE(velmo::DocumentSearchCriteria)
Q_DECLARE_METATYPE(velmo::TBelegType)
Q_DECLARE_METATYPE(velmo::TOpenRecordData)

namespace {

// Criteria mode over the whole of 2011, changed by `adjust`.
DocumentSearchCriteria criteria2011(const std::function<void(DocumentSearchCriteria &)> &adjust = {})
{
    // A null adjust is skipped, so criteria2011() alone gives all of 2011 with each property left
    // open.
    DocumentSearchCriteria c;
    c.mode = DocumentSearchCriteria::ListMode::Criteria;
    c.datumVon = QDate(2011, 1, 1);
    c.datumBis = QDate(2011, 12, 31);
    if (adjust)
        adjust(c);
    return c;
}

// The invoices that the extended search finds with a patient's share and with complaints.
QPair<QStringList, QStringList> markedInvoices(fb::Database &db)
{
    QStringList withShare, withComplaint;
    for (const fb::Row &row : findDocuments(db, TBelegType::btRechnung, criteria2011([](DocumentSearchCriteria &c) {
                                                 c.mitEigenanteil = TriState::Yes;
                                             })))
        withShare << row.value(QStringLiteral("NR")).toString();
    for (const fb::Row &row : findDocuments(db, TBelegType::btRechnung, criteria2011([](DocumentSearchCriteria &c) {
                                                 c.mitReklamiert = TriState::Yes;
                                             })))
        withComplaint << row.value(QStringLiteral("NR")).toString();
    return {withShare, withComplaint};
}

// Keeps the order of the rows. The comparisons below are order-sensitive, and the expected lists
// run from the newest number down.
QStringList numbersOf(const QList<fb::Row> &rows)
{
    QStringList numbers;
    for (const fb::Row &row : rows)
        numbers << row.value(QStringLiteral("NR")).toString();
    return numbers;
}

}

class TestDocumentSearch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void documentList_data();
    void documentList();
    void marksFollowThePositions_data();
    void marksFollowThePositions();
    void olderDatabaseGetsTheMarksOfItsPositions();
    void listColumnsAndAmounts();

    void patternsAreValuesNotSql_data();
    void patternsAreValuesNotSql();

    void weekRangeOfFirstWeek_data();
    void weekRangeOfFirstWeek();
    void startRanges();
    void textRangeOrder_data();
    void textRangeOrder();

private:
    std::unique_ptr<TdmAllData> m_data;
};

void TestDocumentSearch::initTestCase()
{
    m_data = test::freshInstallation(QStringLiteral("documentsearch")).connect();
    test::insertSearchFixture(*m_data);
}

void TestDocumentSearch::documentList_data()
{
    using C = DocumentSearchCriteria;
    QTest::addColumn<TBelegType>("kind");
    QTest::addColumn<DocumentSearchCriteria>("criteria");
    QTest::addColumn<QStringList>("expected");

    const auto R = TBelegType::btRechnung;
    // R20110305002 is the collective-invoice invoice that plain listing leaves out. Criteria mode
    // below includes it.
    QTest::newRow("Öffnen leaves out collective-invoice invoices")
        << R << C::plain() << QStringList{"R20110601001", "R20110503001", "R20110305001"};
    QTest::newRow("Öffnen with prefix")
        << R << C::plain("R201103") << QStringList{"R20110305001"};
    QTest::newRow("criteria, all properties any")
        << R << criteria2011() << QStringList{"R20110601001", "R20110503001", "R20110305002", "R20110305001"};
    QTest::newRow("Sammelrechnung gedruckt ticked")
        << R << criteria2011([](C &c) { c.sammelrechnungGedruckt = TriState::Yes; }) << QStringList{"R20110305002"};
    QTest::newRow("Sammelrechnung gedruckt unticked")
        << R << criteria2011([](C &c) { c.sammelrechnungGedruckt = TriState::No; })
        << QStringList{"R20110601001", "R20110503001", "R20110305001"};
    // With a number prefix the result equals plain listing, even though the customer, date and
    // property criteria here would match nothing.
    QTest::newRow("number prefix ignores every other criterion")
        << R << criteria2011([](C &c) {
               c.numberPrefix = "R2011";
               c.kundeVon = "ZZZ";
               c.datumVon = QDate(2030, 1, 1);
               c.sammelrechnungGedruckt = TriState::Yes;
               c.mitReklamiert = TriState::No;
           })
        << QStringList{"R20110601001", "R20110503001", "R20110305001"};
    // Read as month/day text, 05/03/2011 would be 3 May and find R20110503001.
    QTest::newRow("one day, bound as a date")
        << R << criteria2011([](C &c) { c.datumVon = c.datumBis = QDate(2011, 3, 5); })
        << QStringList{"R20110305002", "R20110305001"};
    // The range runs from 6 March to 1 June and includes R20110601001 on its last day.
    QTest::newRow("date range includes both ends")
        << R << criteria2011([](C &c) { c.datumVon = QDate(2011, 3, 6); c.datumBis = QDate(2011, 6, 1); })
        << QStringList{"R20110601001", "R20110503001"};
    QTest::newRow("short-name range")
        << R << criteria2011([](C &c) { c.kundeVon = "B"; c.kundeBis = "BZ"; })
        << QStringList{"R20110601001", "R20110305002"};
    // A space sorts before "C", so a literal "  " upper bound would find nothing. The one hit
    // shows that a blank bound does not cut the list to nothing.
    QTest::newRow("short name from only, blank to")
        << R << criteria2011([](C &c) { c.kundeVon = "C"; c.kundeBis = "  "; }) << QStringList{"R20110503001"};
    QTest::newRow("patient range Sch to Schz")
        << R << criteria2011([](C &c) { c.patientVon = "Sch"; c.patientBis = "Schz"; })
        << QStringList{"R20110305002", "R20110305001"};
    QTest::newRow("with patient-share positions")
        << R << criteria2011([](C &c) { c.mitEigenanteil = TriState::Yes; })
        << QStringList{"R20110601001", "R20110305001"};
    QTest::newRow("without patient-share positions")
        << R << criteria2011([](C &c) { c.mitEigenanteil = TriState::No; })
        << QStringList{"R20110503001", "R20110305002"};
    QTest::newRow("with complained positions")
        << R << criteria2011([](C &c) { c.mitReklamiert = TriState::Yes; })
        << QStringList{"R20110601001", "R20110305002"};
    QTest::newRow("without complained positions (NULL flag is no complaint)")
        << R << criteria2011([](C &c) { c.mitReklamiert = TriState::No; })
        << QStringList{"R20110503001", "R20110305001"};
    QTest::newRow("patient share yes, complaint no")
        << R << criteria2011([](C &c) { c.mitEigenanteil = TriState::Yes; c.mitReklamiert = TriState::No; })
        << QStringList{"R20110305001"};
    // The marks are kept per invoice, so two different positions carrying one mark each still
    // match both.
    QTest::newRow("patient share and complaint on different positions")
        << R << criteria2011([](C &c) { c.mitEigenanteil = TriState::Yes; c.mitReklamiert = TriState::Yes; })
        << QStringList{"R20110601001"};

    const auto allTicked = [](C &c) {
        c.sammelrechnungGedruckt = c.mitEigenanteil = c.mitReklamiert = TriState::Yes;
    };
    // With each property ticked, the quote is still found.
    QTest::newRow("quotes: properties do not apply")
        << TBelegType::btAngebot << criteria2011(allTicked) << QStringList{"K20110305001"};
    QTest::newRow("orders: Öffnen") << TBelegType::btAuftrag << C::plain() << QStringList{"A20110305001"};
    QTest::newRow("goodwill: prefix") << TBelegType::btKulanz << C::plain("U2011") << QStringList{"U20110305001"};
    // Goodwill documents carry the U prefix, so an R prefix finds none.
    QTest::newRow("goodwill: other prefix") << TBelegType::btKulanz << C::plain("R2011") << QStringList{};
    // The goodwill document is dated 5 March, one day after this range ends.
    QTest::newRow("goodwill: outside the dates")
        << TBelegType::btKulanz << criteria2011([](C &c) { c.datumBis = QDate(2011, 3, 4); }) << QStringList{};
}

void TestDocumentSearch::documentList()
{
    QFETCH(TBelegType, kind);
    QFETCH(DocumentSearchCriteria, criteria);
    QFETCH(QStringList, expected);
    QCOMPARE(numbersOf(findDocuments(m_data->db(), kind, criteria)), expected);
}

// The marks the search reads are kept by the database whenever positions are written, changed or deleted.
void TestDocumentSearch::marksFollowThePositions_data()
{
    QTest::addColumn<QString>("change");  // run on R20110503001, which has neither mark
    QTest::addColumn<bool>("share");
    QTest::addColumn<bool>("complaint");
    // In these rows STATUS 1 gives the patient-share mark and ISTREKLAMIERT 'T' gives the
    // complaint mark.
    QTest::newRow("a position of the patient's share added")
        << "INSERT INTO POSITIONEN (BELEGNR, POSNR, STATUS) VALUES ('R20110503001', 90, 1)" << true << false;
    QTest::newRow("a position put under complaint")
        << "UPDATE POSITIONEN SET ISTREKLAMIERT = 'T' WHERE BELEGNR = 'R20110503001'" << false << true;
    QTest::newRow("both on one new position")
        << "INSERT INTO POSITIONEN (BELEGNR, POSNR, STATUS, ISTREKLAMIERT) VALUES ('R20110503001', 91, 1, 'T')" << true << true;
    // The moved position carries only the patient-share mark, so the complaint mark must not
    // follow it.
    QTest::newRow("a marked position moved here from another invoice")
        << "UPDATE POSITIONEN SET BELEGNR = 'R20110503001' WHERE BELEGNR = 'R20110601001' AND STATUS = 1" << true << false;
}

void TestDocumentSearch::marksFollowThePositions()
{
    QFETCH(QString, change);
    QFETCH(bool, share);
    QFETCH(bool, complaint);
    fb::Database &db = m_data->db();
    const auto before = markedInvoices(db);
    // Precondition: the target invoice starts without either mark.
    QVERIFY(!before.first.contains("R20110503001") && !before.second.contains("R20110503001"));
    // Not committed; the searches read the change inside the same transaction.
    db.execute(change);
    auto after = markedInvoices(db);
    QCOMPARE(after.first.contains("R20110503001"), share);
    QCOMPARE(after.second.contains("R20110503001"), complaint);

    // Undone, the marks go again; the other invoices keep theirs.
    db.rollback();
    // The whole pair is compared, so invoices other than the target must be unchanged as well.
    QCOMPARE(markedInvoices(db), before);
    db.execute(change);
    // Clearing status and complaint on the positions must clear both marks again.
    db.execute(QStringLiteral("UPDATE POSITIONEN SET STATUS = 0, ISTREKLAMIERT = NULL WHERE BELEGNR = 'R20110503001'"));
    after = markedInvoices(db);
    QVERIFY(!after.first.contains("R20110503001") && !after.second.contains("R20110503001"));
    db.execute(change);
    // Deleting the positions must clear the marks too.
    db.execute(QStringLiteral("DELETE FROM POSITIONEN WHERE BELEGNR = 'R20110503001'"));
    after = markedInvoices(db);
    QVERIFY(!after.first.contains("R20110503001") && !after.second.contains("R20110503001"));
    // Undoes everything, so the fixture stays as it was for the other tests.
    db.rollback();
}

// A database of an earlier version has no marks: the structure repair adds them and sets them from the
// positions there are.
void TestDocumentSearch::olderDatabaseGetsTheMarksOfItsPositions()
{
    // A separate installation, so dropping columns does not touch the shared database.
    test::TestInstallation installation = test::freshInstallation(QStringLiteral("documentsearch-marks"));
    QPair<QStringList, QStringList> expected;
    {
        // The connection ends with this block, before the structure update runs on the files.
        auto data = installation.connect();
        test::insertSearchFixture(*data);
        expected = markedInvoices(data->db());
        QCOMPARE(expected.first, (QStringList{"R20110601001", "R20110305001"}));
        // The trigger and indexes are dropped before the columns they use, and each statement is
        // committed before the next one.
        for (const char *sql : {"DROP TRIGGER POSITIONEN_RECHNUNGSMERKMALE", "DROP INDEX IDX_RECHNUNG_MITEIGENANTEIL",
                                "DROP INDEX IDX_RECHNUNG_MITREKLAMATION", "ALTER TABLE RECHNUNG DROP MITEIGENANTEIL",
                                "ALTER TABLE RECHNUNG DROP MITREKLAMATION"}) {
            data->db().execute(QLatin1String(sql));
            data->db().commit();
        }
    }
    TdmAllData data(installation.paths, installation.cipherKey);
    // The structure update runs before connect.
    data.UpdateDBStructure();
    data.connect();
    QCOMPARE(markedInvoices(data.db()), expected);
    data.db().execute(QStringLiteral("INSERT INTO POSITIONEN (BELEGNR, POSNR, STATUS) VALUES ('R20110503001', 90, 1)"));
    QVERIFY(markedInvoices(data.db()).first.contains("R20110503001"));  // and the trigger is there again
    data.db().rollback();
}

void TestDocumentSearch::listColumnsAndAmounts()
{
    // Plain listing leaves out R20110305002, so this prefix finds one invoice.
    const QList<fb::Row> rows = findDocuments(m_data->db(), TBelegType::btRechnung, DocumentSearchCriteria::plain("R20110305"));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].columnNames(), (QStringList{"NR", "KUNDE", "PATIENT", "SUMME"}));
    QCOMPARE(rows[0].value("KUNDE").toString(), QStringLiteral("Dr. Alpha"));
    QCOMPARE(rows[0].value("SUMME").toDouble(), 1234.5);
    // German format: dot for thousands, comma for decimals, then a no-break space before the euro
    // sign.
    QCOMPARE(formatAmount(rows[0].value("SUMME").toDouble()), QString::fromUtf8("1.234,50\u00a0€"));
}

void TestDocumentSearch::patternsAreValuesNotSql_data()
{
    QTest::addColumn<TOpenRecordData>("definition");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QList<qint64>>("expected");

    const TOpenRecordData &technicians = searchdefs::technicians();
    QTest::newRow("start of the short name") << technicians << "M" << QList<qint64>{1, 2};
    QTest::newRow("no pattern lists all") << technicians << "" << QList<qint64>{1, 2, 3};
    // Text that would match every row if it were pasted into the SQL; as a value it matches none.
    QTest::newRow("quote injection") << technicians << "x' OR '1'='1" << QList<qint64>{};
    QTest::newRow("percent is a plain character") << technicians << "%" << QList<qint64>{};
    QTest::newRow("underscore is a plain character") << technicians << "M_IER" << QList<qint64>{};
    // Sixty characters, more than the column holds, give no rows rather than an error.
    QTest::newRow("longer than the column") << technicians << QString(60, 'M') << QList<qint64>{};
    // This definition has no pattern statement, so the pattern is ignored and all three rows come
    // back.
    QTest::newRow("definition without pattern statement lists all")
        << searchdefs::customers() << "x' OR '1'='1" << QList<qint64>{1, 2, 3};
}

void TestDocumentSearch::patternsAreValuesNotSql()
{
    QFETCH(TOpenRecordData, definition);
    QFETCH(QString, pattern);
    QFETCH(QList<qint64>, expected);

    const SimpleSearchQuery query = simpleSearchQuery(definition, pattern);
    QList<qint64> found;
    for (const fb::Row &row : m_data->db().query(query.sql, query.params))
        found << row.value(definition.ReturnField).toLongLong();
    QCOMPARE(found, expected);

    // The same texts as number prefix and as range bounds of the document list.
    const auto ranges = criteria2011([&](DocumentSearchCriteria &c) { c.kundeVon = pattern; c.patientBis = pattern; });
    QCOMPARE(findDocuments(m_data->db(), TBelegType::btRechnung, ranges).size(), pattern.isEmpty() ? 4 : 0);
    if (!pattern.isEmpty())
        QCOMPARE(findDocuments(m_data->db(), TBelegType::btRechnung, DocumentSearchCriteria::plain(pattern)).size(), 0);
}

void TestDocumentSearch::weekRangeOfFirstWeek_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("week");
    QTest::addColumn<QDate>("monday");

    // Week 1 is the week that holds the first Thursday, so with 1 January a Thursday it begins on
    // 29 December.
    QTest::newRow("1 January a Thursday: week 1 starts in December") << 2015 << 1 << QDate(2014, 12, 29);
    QTest::newRow("1 January a Friday: week 1 starts on 4 January") << 2016 << 1 << QDate(2016, 1, 4);
    QTest::newRow("1 January a Monday") << 2018 << 1 << QDate(2018, 1, 1);
    QTest::newRow("1 January a Sunday") << 2017 << 1 << QDate(2017, 1, 2);
    QTest::newRow("week 10 of 2011") << 2011 << 10 << QDate(2011, 3, 7);
}

void TestDocumentSearch::weekRangeOfFirstWeek()
{
    QFETCH(int, year);
    QFETCH(int, week);
    QFETCH(QDate, monday);
    const DateRange range = weekRange(year, week);
    QCOMPARE(range.von, monday);
    QCOMPARE(range.bis, monday.addDays(6));
    QCOMPARE(range.von.dayOfWeek(), 1);
    // Every day of the week gives the week back.
    for (QDate d = range.von; d <= range.bis; d = d.addDays(1))
        if (d.year() == year)
            QCOMPARE(weekNumber(d), week);
}

void TestDocumentSearch::startRanges()
{
    QCOMPARE(monthRange(QDate(2012, 2, 10)).von, QDate(2012, 2, 1));
    // 2012 is a leap year, so February ends on the 29th.
    QCOMPARE(monthRange(QDate(2012, 2, 10)).bis, QDate(2012, 2, 29));
    QCOMPARE(yearToMonthEndRange(QDate(2011, 4, 30)).von, QDate(2011, 1, 1));
    QCOMPARE(yearToMonthEndRange(QDate(2011, 4, 30)).bis, QDate(2011, 4, 30));
    // The range ends at the end of the given date's month, here 31 December.
    QCOMPARE(yearToMonthEndRange(QDate(2011, 12, 1)).bis, QDate(2011, 12, 31));
    // An empty week field counts as week 1.
    QCOMPARE(weekOfField(QString()), 1);
    QCOMPARE(weekOfField(QStringLiteral("07")), 7);
}

void TestDocumentSearch::textRangeOrder_data()
{
    QTest::addColumn<QString>("von");
    QTest::addColumn<QString>("bis");
    QTest::addColumn<bool>("inOrder");
    QTest::newRow("less") << "a" << "b" << true;
    QTest::newRow("equal") << "abc" << "abc" << true;
    QTest::newRow("greater") << "b" << "a" << false;
    // The order follows character codes, not a locale: upper case comes before lower case, so "Z"
    // precedes "a".
    QTest::newRow("upper case before lower case") << "Z" << "a" << true;
    QTest::newRow("lower case after upper case") << "a" << "B" << false;
    // "Ä" sorts after "Z" by code, so this range is out of order.
    QTest::newRow("umlaut after z") << QString::fromUtf8("Ä") << "Z" << false;
    QTest::newRow("prefix first") << "Sch" << "Schz" << true;
    QTest::newRow("both empty") << "" << "" << true;
}

void TestDocumentSearch::textRangeOrder()
{
    QFETCH(QString, von);
    QFETCH(QString, bis);
    QFETCH(bool, inOrder);
    QCOMPARE(textRangeInOrder(von, bis), inOrder);
}

QTEST_GUILESS_MAIN(TestDocumentSearch)
#include "tst_documentsearch.moc"
