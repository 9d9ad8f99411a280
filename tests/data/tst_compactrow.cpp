#include "data/compactrow.h"

#include <QDate>
#include <QDateTime>
#include <QtTest>

using namespace velmo;

class TestCompactRow : public QObject
{
    Q_OBJECT

private slots:
    void everyKindOfValueComesBack();
};

// A list row as the lists read it: every value comes back as it went in, as a whole row and one by one.
void TestCompactRow::everyKindOfValueComesBack()
{
    const QVariantList row{QStringLiteral("R20261213001"),
                           QVariant(),
                           QVariant(qint64(9007199254740993LL)),
                           QVariant(-12.345),
                           QStringLiteral("Zoë Müller „Kasse“ 92,35 €"),
                           QString(),
                           QVariant(QDate(2026, 12, 13)),
                           QVariant(QDateTime(QDate(2011, 3, 7), QTime(14, 5, 9, 123))),
                           QVariant(QByteArray("\x00\x01\xff", 3)),
                           QVariant(true),
                           QVariant(42)};
    const QByteArray compact = CompactRow::encode(row);
    const QVariantList back = CompactRow::decode(compact);
    QCOMPARE(back.size(), row.size());
    for (int i = 0; i < row.size(); ++i) {
        QCOMPARE(back.at(i).isNull(), row.at(i).isNull());
        QCOMPARE(back.at(i).toString(), row.at(i).toString());
        QCOMPARE(CompactRow::value(compact, i).toString(), row.at(i).toString());
    }
    QCOMPARE(back.at(2).toLongLong(), 9007199254740993LL);
    QCOMPARE(back.at(6).toDate(), QDate(2026, 12, 13));
    QCOMPARE(back.at(8).toByteArray(), QByteArray("\x00\x01\xff", 3));
    QVERIFY(CompactRow::value(compact, row.size()).isNull());  // past the end
    // Far smaller than the values themselves.
    QVERIFY(compact.size() < 150);
}

QTEST_APPLESS_MAIN(TestCompactRow)
#include "tst_compactrow.moc"
