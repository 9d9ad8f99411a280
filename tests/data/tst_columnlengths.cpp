/*
 * Checks ColumnLengths against a fresh test database. It covers the lengths read for table and
 * column names given in any case, the missing length of blobs, numbers and unknown columns, text
 * cut by fitted so that an insert takes it, and one reading per connection. initTestCase must run
 * first, since every test uses the connection it opens in m_data. readOncePerConnection widens
 * KUNDEN.ORT to 40 through a second connection and is declared last, after the tests that use the
 * first reading.
 */
#include "data/columnlengths.h"
#include "data/datamodule.h"
#include "support/testdatabase.h"

#include <QtTest>

using namespace velmo;

class TestColumnLengths : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void lengthsOfTheDatabase_data();
    void lengthsOfTheDatabase();
    void textsAreCutToTheColumn_data();
    void textsAreCutToTheColumn();
    void readOncePerConnection();

private:
    test::TestInstallation m_inst;
    // Opened by m_inst.connect() in initTestCase; its connection is the one whose lengths the
    // tests read.
    std::unique_ptr<TdmAllData> m_data;
};

void TestColumnLengths::initTestCase()
{
    m_inst = test::freshInstallation(QStringLiteral("data-columnlengths"));
    m_data = m_inst.connect();
}

void TestColumnLengths::lengthsOfTheDatabase_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("length");  // 0: no limit
    QTest::addColumn<bool>("exists");
    QTest::newRow("varchar") << "KUNDEN" << "NAME" << 30 << true;
    QTest::newRow("names in any case") << "kunden" << "Name" << 30 << true;
    QTest::newRow("char") << "BEB" << "ISTPRIVAT" << 1 << true;
    QTest::newRow("a letter's address") << "BRIEFE" << "ADRESSAT" << 500 << true;
    QTest::newRow("long varchar") << "TECHNIKER" << "INFOTEXT" << 8192 << true;
    // A blob and a number are known columns without a length: lengthOf gives no value while has()
    // is true, and unknown ones give neither.
    QTest::newRow("text blob: no limit") << "BRIEFE" << "TEXT" << 0 << true;
    QTest::newRow("number: no limit") << "BEB" << "PREIS" << 0 << true;
    QTest::newRow("unknown column") << "KUNDEN" << "GIBTESNICHT" << 0 << false;
    QTest::newRow("unknown table") << "GIBTESNICHT" << "NAME" << 0 << false;
}

void TestColumnLengths::lengthsOfTheDatabase()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(int, length);
    QFETCH(bool, exists);
    const ColumnLengths lengths = ColumnLengths::of(*m_data);
    // No value reads as 0, so the length column can't tell a missing length from an unknown
    // column; exists does that.
    QCOMPARE(lengths.lengthOf(table, column).value_or(0), length);
    QCOMPARE(lengths.has({table, column}), exists);
}

void TestColumnLengths::textsAreCutToTheColumn_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("typed");
    QTest::addColumn<int>("kept");
    QTest::newRow("a 300-character name") << "NAME" << 300 << 30;
    QTest::newRow("exactly the length") << "NAME" << 30 << 30;
    QTest::newRow("shorter") << "ORT" << 5 << 5;
    QTest::newRow("no such column: unchanged") << "GIBTESNICHT" << 300 << 300;
}

void TestColumnLengths::textsAreCutToTheColumn()
{
    QFETCH(QString, column);
    QFETCH(int, typed);
    QFETCH(int, kept);
    const QString text = QString(typed, QLatin1Char('x'));
    // fitted cuts text to the length of the KUNDEN column and leaves text for an unknown column as
    // it is.
    const QString fitted = ColumnLengths::of(*m_data).fitted({QStringLiteral("KUNDEN"), column}, text);
    QCOMPARE(fitted, text.left(kept));
    if (column == QLatin1String("GIBTESNICHT"))
        return;
    // What is cut that way is stored without the database's truncation error.
    m_data->db().execute(QStringLiteral("INSERT INTO KUNDEN (NR, KRZ, %1) VALUES (9, 'X', ?)").arg(column), {fitted});
    m_data->db().rollbackRetaining();
}

void TestColumnLengths::readOncePerConnection()
{
    QCOMPARE(ColumnLengths::of(*m_data).lengthOf(QStringLiteral("KUNDEN"), QStringLiteral("ORT")).value_or(0), 30);
    {
        // Same paths and key as the installation, so this data module opens the same database
        // through a connection of its own.
        TdmAllData other(m_inst.paths, m_inst.cipherKey);
        other.connect();
        // The other connection widens ORT from 30 to 40 and commits before it is destroyed at the
        // end of the block.
        other.db().execute(QStringLiteral("ALTER TABLE KUNDEN ALTER COLUMN ORT TYPE VARCHAR(40)"));
        other.db().commit();
    }
    // The lengths of this connection were read once ...
    QCOMPARE(ColumnLengths::of(*m_data).lengthOf(QStringLiteral("KUNDEN"), QStringLiteral("ORT")).value_or(0), 30);
    // ... and are read again for the next one.
    m_data->Commit_Open();
    QCOMPARE(ColumnLengths::of(*m_data).lengthOf(QStringLiteral("KUNDEN"), QStringLiteral("ORT")).value_or(0), 40);
    // A second data module has its own.
    TdmAllData second(m_inst.paths, m_inst.cipherKey);
    second.connect();
    QCOMPARE(ColumnLengths::of(second).lengthOf(QStringLiteral("KUNDEN"), QStringLiteral("ORT")).value_or(0), 40);
}

QTEST_MAIN(TestColumnLengths)
#include "tst_columnlengths.moc"
