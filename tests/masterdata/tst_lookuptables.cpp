/*
 * Tests the lookup-table layer against the fixture's test database. It checks which command
 * numbers map to a table definition, how the departments store lists and numbers its rows, and
 * that it refuses to delete group 1. initTestCase installs the database once, and init and cleanup
 * bracket each case so every case starts from the fixture's state.
 */
#include "common/messages.h"
#include "common/runvalues.h"
#include "masterdata/lookuptablemodel.h"
#include "masterdata/lookuptables.h"
#include "support/testdatabase.h"
#include "support/subsystemfixtures.h"

#include <QtTest>

using namespace velmo;

namespace {

// Command number that test::lookupTableOf resolves to the departments table; commandsOfTheTables
// also expects it to have a table.
enum Command { Abteilungen = 10001 };

}

class TestLookupTables : public QObject, private test::LookupTableFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void commandsOfTheTables();
    void departmentsLeaveOutTheMaterialGroup();
    void materialDepartmentIsNeverDeleted();
};

void TestLookupTables::initTestCase() { install(QStringLiteral("masterdata-lookuptables")); }
void TestLookupTables::init() { startLookupTableCase(); }
void TestLookupTables::cleanup() { endCase(); }

void TestLookupTables::commandsOfTheTables()
{
    // QVERIFY2 names the command in its message, so a failure shows which number broke. The second
    // list holds numbers that must map to no table, including gaps inside the range.
    for (int command : {10001, 10002, 10003, 10006, 10007, 10008, 10009})
        QVERIFY2(lookupTableForCommand(command), qPrintable(QString::number(command)));
    for (int command : {10000, 10004, 10005, 10010, 10014, 2001})
        QVERIFY2(!lookupTableForCommand(command), qPrintable(QString::number(command)));
}

void TestLookupTables::departmentsLeaveOutTheMaterialGroup()
{
    const LookupTableDefinition &departments = test::lookupTableOf(Abteilungen);
    LookupTableStore store(*m_data, departments);
    QList<int> numbers;
    for (const LookupRow &row : store.rows())
        numbers << row.nr;
    // Group 1 does not appear in the list, even though BEBGRP holds it, as
    // materialDepartmentIsNeverDeleted counts.
    QCOMPARE(numbers, (QList<int>{2, 3, 4}));

    LookupRow added{0, {QStringLiteral("Implantologie")}};
    // Read before saving: a row with nr 0 is new and gets the generator's next value. For example,
    // a generator standing at 4 gives the new row nr 5.
    const int expected = generatorValue(departments.generator) + 1;
    store.save(added);
    QCOMPARE(added.nr, expected);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BEBGRP WHERE NR = ? AND BEZEICHNUNG = 'Implantologie'"),
                   {expected}),
             1);
}

void TestLookupTables::materialDepartmentIsNeverDeleted()
{
    // The window never lists group 1; the store refuses it should a caller ask all the same.
    m_data->db().execute(QStringLiteral("INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG) VALUES (1, 'G1', 1, 'Gold')"));
    m_data->CommitChanges();
    LookupTableStore store(*m_data, test::lookupTableOf(Abteilungen));
    // The refusal comes back as an Error message without deleting anything. remove still throws,
    // and both counts show that neither the item in BEB nor group 1 in BEBGRP was removed.
    const DeleteRefusal refusal = store.deleteRefusal(1);
    QCOMPARE(refusal.kind, MessageKind::Error);
    QCOMPARE(refusal.text, QStringLiteral("Die Abteilung \"Material\" können Sie nicht löschen."));
    QVERIFY_THROWS_EXCEPTION(std::logic_error, store.remove(1));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BEB WHERE GRPNR = 1")), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BEBGRP WHERE NR = 1")), 1);
}

QTEST_GUILESS_MAIN(TestLookupTables)
#include "tst_lookuptables.moc"
