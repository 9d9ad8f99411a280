// The database editor of the service account: tables by their catalogue names only, cells by bound values,
// any statement, and nothing kept unless the editor is told to.
#include "data/datamodule.h"
#include "data/fb/database.h"
#include "maintenance/databaseeditor.h"
#include "support/testdatabase.h"

#include <QtTest>

using namespace velmo;

// Each test function gets a fresh installation whose KUNDEN holds exactly two committed rows, NR 1
// 'Dr. Alt' and NR 2 'Dr. Zwei'. The connection is dropped again after each function, so no
// function sees another's uncommitted work.
class TestDatabaseEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { test::prepareEmbeddedEngineForTests(); }
    void init();
    void cleanup() { m_data.reset(); }
    void onlyTablesOfTheCatalogueOpen_data();
    void onlyTablesOfTheCatalogueOpen();
    void editedCellsAreKeptOnlyWhenAsked_data();
    void editedCellsAreKeptOnlyWhenAsked();
    void statementsRunInTheEditorsWork_data();
    void statementsRunInTheEditorsWork();

private:
    int customersNamed(const QString &name);

    test::TestInstallation m_inst;
    // The connection that every DatabaseEditor here works on. Resetting it in cleanup takes along
    // whatever work a test left neither committed nor undone.
    std::unique_ptr<TdmAllData> m_data;
};

void TestDatabaseEditor::init()
{
    m_inst = test::freshInstallation("database-editor");
    m_data = m_inst.connect();
    // Emptied first so that exactly the two rows below exist; onlyTablesOfTheCatalogueOpen counts
    // on two.
    m_data->db().execute("DELETE FROM KUNDEN");
    m_data->db().execute("INSERT INTO KUNDEN (NR, KRZ, NAME) VALUES (1, 'ALT', 'Dr. Alt')");
    m_data->db().execute("INSERT INTO KUNDEN (NR, KRZ, NAME) VALUES (2, 'ZWEI', 'Dr. Zwei')");
    // Committed so that a second connection sees both rows, and the editor's work is then the only
    // pending work on m_data.
    m_data->CommitChanges();
}

// Seen from another connection: only what was committed.
int TestDatabaseEditor::customersNamed(const QString &name)
{
    fb::Database other;
    // A separate attachment built from the same paths and key, so changes still pending on m_data
    // stay invisible to it.
    other.attach(TdmAllData::configuredConnection(m_inst.paths, m_inst.cipherKey));
    const int found = other.scalar("SELECT COUNT(*) FROM KUNDEN WHERE NAME = ?", {name}).toInt();
    other.detach();
    return found;
}

void TestDatabaseEditor::onlyTablesOfTheCatalogueOpen_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("opens");
    QTest::newRow("a table") << "KUNDEN" << true;
    // Every row but the first must throw fb::Error. Only the exact upper-case catalogue name
    // opens; a quoted, lower-case, system or unknown name is refused, as is a name with SQL after
    // it.
    QTest::newRow("a name with SQL after it") << "KUNDEN; DELETE FROM KUNDEN" << false;
    QTest::newRow("a quoted name") << "\"KUNDEN\"" << false;
    QTest::newRow("lower case") << "kunden" << false;
    QTest::newRow("a system table") << "RDB$DATABASE" << false;
    QTest::newRow("unknown") << "GIBTESNICHT" << false;
}

void TestDatabaseEditor::onlyTablesOfTheCatalogueOpen()
{
    QFETCH(QString, table);
    QFETCH(bool, opens);
    DatabaseEditor editor(m_data->db());
    QVERIFY(editor.tableNames().contains("KUNDEN"));
    QVERIFY(editor.tableNames().contains("RECHNUNG"));
    // A refused name throws and lands in the catch below. If a refused name opened instead,
    // QVERIFY(opens) fails.
    try {
        const TableRows rows = editor.openTable(table);
        QVERIFY(opens);
        QCOMPARE(rows.rows.size(), 2);
        QCOMPARE(rows.rowKeys.size(), 2);
        QCOMPARE(rows.columns.first(), QString("NR"));
        QCOMPARE(rows.rows.first().value(int(rows.columns.indexOf("NAME"))).toString(), QString("Dr. Alt"));
    } catch (const fb::Error &e) {
        QVERIFY2(!opens, qPrintable(e.message()));
    }
    // Still two rows, so the name with DELETE after it never ran as a statement.
    QCOMPARE(m_data->db().scalar("SELECT COUNT(*) FROM KUNDEN").toInt(), 2);
}

void TestDatabaseEditor::editedCellsAreKeptOnlyWhenAsked_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<int>("kept");
    QTest::newRow("kept") << "keep" << 1;
    QTest::newRow("discarded") << "discard" << 0;
    QTest::newRow("editor closed") << "close" << 0;
}

void TestDatabaseEditor::editedCellsAreKeptOnlyWhenAsked()
{
    QFETCH(QString, ending);
    QFETCH(int, kept);
    fb::Database &db = m_data->db();
    {
        DatabaseEditor editor(db);
        const TableRows rows = editor.openTable("KUNDEN");
        // The row order of openTable is not assumed. alt is the index of the row with NR 1, so 1 -
        // alt is the NR 2 row. For example, if the first row has NR 2, then alt = 1 and the NR 2
        // row is at index 0.
        const int alt = rows.rows.first().value(0).toInt() == 1 ? 0 : 1;
        // The value carries a quote and SQL. It must be stored as plain text, which the SELECT
        // below confirms.
        editor.setCell("KUNDEN", rows.rowKeys.at(alt), "NAME", QStringLiteral("Neu'; DROP TABLE KUNDEN; --"));
        editor.deleteRow("KUNDEN", rows.rowKeys.at(1 - alt));
        editor.insertRow("KUNDEN", {"NR", "KRZ"}, {7, QStringLiteral("SIEBEN")});
        QVERIFY(editor.hasChanges());
        QCOMPARE(db.scalar("SELECT NAME FROM KUNDEN WHERE NR = 1").toString(), QString("Neu'; DROP TABLE KUNDEN; --"));
        QCOMPARE(customersNamed("Neu'; DROP TABLE KUNDEN; --"), 0);  // nothing committed meanwhile
        // A column name with SQL in it is refused with fb::Error rather than merged into the
        // UPDATE.
        QVERIFY_THROWS_EXCEPTION(fb::Error, editor.setCell("KUNDEN", rows.rowKeys.at(alt), "NAME = NULL, KRZ", QString()));
        if (ending == "keep")
            editor.keep();
        else if (ending == "discard")
            editor.discard();
        // keep and discard leave nothing pending. In the "close" row the work is still pending
        // when the editor goes out of scope.
        QVERIFY(!editor.hasChanges() || ending == "close");
    }
    // This commits m_data's own transaction. In the "close" row kept is 0, so destroying the
    // editor must already have undone its work, or this commit would store it.
    m_data->CommitChanges();
    QCOMPARE(customersNamed("Neu'; DROP TABLE KUNDEN; --"), kept);
    // Dr. Zwei was deleted through the editor, so that customer is gone only when the work was
    // kept.
    QCOMPARE(customersNamed("Dr. Zwei"), 1 - kept);
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM KUNDEN WHERE NR = 7").toInt(), kept);
}

void TestDatabaseEditor::statementsRunInTheEditorsWork_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("affected");
    QTest::addColumn<bool>("fails");
    QTest::newRow("a query") << "SELECT NR, KRZ FROM KUNDEN ORDER BY NR" << QStringList{"NR", "KRZ"} << 2 << 0 << false;
    QTest::newRow("a change") << "UPDATE KUNDEN SET NAME = 'X'" << QStringList() << 0 << 2 << false;
    // RETURNING turns the change into a result of one row and column NR, with affectedRows left at
    // 0.
    QTest::newRow("a change returning a row") << "UPDATE KUNDEN SET NAME = 'Y' WHERE NR = 1 RETURNING NR"
                                              << QStringList{"NR"} << 1 << 0 << false;
    QTest::newRow("a typing error") << "SELEC * FROM KUNDEN" << QStringList() << 0 << 0 << true;
    // Statements that would end the editor's transaction are refused, whatever their case and
    // leading spaces.
    QTest::newRow("a commit") << "commit" << QStringList() << 0 << 0 << true;
    QTest::newRow("a rollback") << "  ROLLBACK WORK" << QStringList() << 0 << 0 << true;
}

void TestDatabaseEditor::statementsRunInTheEditorsWork()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, columns);
    QFETCH(int, rows);
    QFETCH(int, affected);
    QFETCH(bool, fails);
    fb::Database &db = m_data->db();
    DatabaseEditor editor(db);
    // A pending change made before each statement, to show that a failing statement does not lose
    // it.
    editor.setCell("KUNDEN", editor.openTable("KUNDEN").rowKeys.first(), "KRZ", QStringLiteral("VORHER"));
    try {
        const TableRows result = editor.execute(sql);
        QVERIFY(!fails);
        QCOMPARE(result.columns, columns);
        QCOMPARE(result.rows.size(), rows);
        QCOMPARE(result.affectedRows, affected);
    } catch (const fb::Error &e) {
        QVERIFY2(fails, qPrintable(e.message()));
    }
    // A failed statement leaves the editor's work as it was, still to be kept or discarded.
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM KUNDEN WHERE KRZ = 'VORHER'").toInt(), 1);
    // discard undoes both the earlier cell change and any change the statement made, so neither
    // 'VORHER' nor X or Y remains.
    editor.discard();
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM KUNDEN WHERE KRZ = 'VORHER'").toInt(), 0);
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM KUNDEN WHERE NAME IN ('X', 'Y')").toInt(), 0);
}

QTEST_GUILESS_MAIN(TestDatabaseEditor)
#include "tst_databaseeditor.moc"
