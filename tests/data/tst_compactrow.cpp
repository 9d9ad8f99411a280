// The rows of a list, written straight from the engine's messages: every kind of column comes back as the
// wrapper's Row gives it, cell by cell and as a whole row, for rows far beyond the first block of memory.
#include "data/compactrow.h"
#include "data/datamodule.h"
#include "data/fb/statement.h"
#include "support/testdatabase.h"

#include <QDateTime>
#include <QtTest>

using namespace velmo;

class TestCompactRow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { test::prepareEmbeddedEngineForTests(); }
    void everyKindOfValueComesBack();
};

void TestCompactRow::everyKindOfValueComesBack()
{
    test::TestInstallation inst = test::freshInstallation("compactrow");
    auto data = inst.connect();
    // Row I of many: the values change with I, every other row has NULLs, one text is long.
    const QString select = QStringLiteral(
        "WITH RECURSIVE T (I) AS (SELECT 1 FROM RDB$DATABASE UNION ALL SELECT I + 1 FROM T WHERE I < 60), "
        "N (I) AS (SELECT (A.I - 1) * 60 + B.I FROM T A CROSS JOIN T B WHERE (A.I - 1) * 60 + B.I <= 3000) "
        "SELECT 'R2026121' || I AS NR, "
        "CAST(IIF(MOD(I, 2) = 0, NULL, 'Zoë Müller „Kasse“ 92,35 € ' || I) AS VARCHAR(60)) AS PATIENT, "
        "CAST('ab' || I AS CHAR(12)) AS PADDED, "
        "CAST(IIF(MOD(I, 2) = 0, NULL, 9007199254740993 - I) AS BIGINT) AS BIG, "
        "CAST(I AS SMALLINT) AS SMALL, I AS WHOLE, "
        "CAST(I * 100 + 35 AS NUMERIC(18,2)) / 100 AS AMOUNT, "
        "CAST(-12.345 * I AS DOUBLE PRECISION) AS REAL_NUMBER, "
        "CAST(I / 7.0 AS FLOAT) AS SINGLE, "
        "DATEADD(I DAY TO DATE '1858-11-10') AS DAY_OF_IT, "
        "CAST(DATEADD(I MINUTE TO TIMESTAMP '2011-03-27 01:05:09.1230') AS TIMESTAMP) AS STAMP, "
        "CAST(DATEADD(I SECOND TO TIME '14:05:09.1230') AS TIME) AS CLOCK, "
        "(MOD(I, 3) = 0) AS FLAG, "
        "CAST(IIF(MOD(I, 5) = 0, 'Text im Blob ' || I, NULL) AS BLOB SUB_TYPE TEXT) AS MEMO, "
        "CAST(X'00FF' || I AS VARCHAR(20) CHARACTER SET OCTETS) AS RAW, "
        "CAST(LPAD('', 4000, 'x') || I AS VARCHAR(8000)) AS LONG_TEXT "
        "FROM N ORDER BY I");
    QList<fb::Row> expected = data->db().query(select);
    QCOMPARE(expected.size(), 3000);

    CompactRows rows;
    fb::Statement statement = data->db().prepare(select);
    fb::Cursor cursor = statement.open();
    rows.setColumns(cursor.columns());
    QVERIFY(rows.appendFrom(cursor, 1000));
    QVERIFY(!rows.appendFrom(cursor, 5000));  // the rest, then the end
    QCOMPARE(rows.size(), expected.size());
    QVERIFY(rows.isText(1) && rows.isText(13) && !rows.isText(14) && !rows.isText(3));

    for (int r = 0; r < rows.size(); r += 1 + r % 17) {
        const QVariantList whole = rows.values(r);
        for (int c = 0; c < expected.at(r).size(); ++c) {
            const QVariant want = expected.at(r).value(c);
            const QVariant got = rows.value(r, c);
            QVERIFY2(got == want && got.typeId() == want.typeId() && got.isNull() == want.isNull()
                         && rows.isNull(r, c) == want.isNull(),
                     qPrintable(QStringLiteral("row %1 column %2: %3 instead of %4")
                                    .arg(r).arg(c).arg(got.toString(), want.toString())));
            QCOMPARE(whole.at(c), want);
        }
    }
    // A timestamp is the local time it was stored as, also on the day the clocks go forward.
    QCOMPARE(rows.value(0, 10).toDateTime(), QDateTime(QDate(2011, 3, 27), QTime(1, 6, 9, 123)));
    QCOMPARE(rows.cell(0, 10).time, QTime(1, 6, 9, 123));
    QCOMPARE(rows.value(1, 1), QVariant());
    QVERIFY(rows.cell(3000, 0).null && rows.cell(0, 16).null);  // past the end
}

QTEST_GUILESS_MAIN(TestCompactRow)
#include "tst_compactrow.moc"
