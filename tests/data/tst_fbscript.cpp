// Splitting SQL scripts as isql does, and running them against a real embedded database.

#include "data/fb/database.h"
#include "data/fb/embeddedengine.h"
#include "data/fb/scriptrunner.h"
#include "support/testsupport.h"

#include <ibase.h>

#include <QFile>
#include <QtTest>

using namespace velmo::fb;

// initTestCase prepares the engine once inside a fresh work folder. Before each test, init deletes
// script.fdb and creates it anew on m_db, and cleanup detaches it afterwards. Every test therefore
// runs on its own empty database, while splitting and statementsKnowTheirLine only parse text.
class TestFbScript : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void splitting_data();
    void splitting();
    void statementsKnowTheirLine();
    void schemaWithTriggerAndProcedureRuns();
    void failingStatementIsNamed();

private:
    ConnectionSettings settings() const;

    QString m_folder;
    Database m_db;
};

// Points to script.fdb in the work folder as SYSDBA; every other field keeps its default.
ConnectionSettings TestFbScript::settings() const
{
    ConnectionSettings s;
    s.path = m_folder + QStringLiteral("/script.fdb");
    s.user = QStringLiteral("SYSDBA");
    return s;
}

void TestFbScript::initTestCase()
{
    m_folder = velmo::test::freshWorkFolder(QStringLiteral("fbscript"));
    prepareEmbeddedEngine(m_folder + QStringLiteral("/firebird"));
}

void TestFbScript::init()
{
    // Removing any leftover file first makes sure create starts from an empty database.
    QFile::remove(settings().path);
    m_db.create(settings());
}

void TestFbScript::cleanup()
{
    m_db.detach();
}

void TestFbScript::splitting_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("statements");

    QTest::newRow("semicolons")
        << "CREATE TABLE A (X INTEGER);\nINSERT INTO A VALUES (1);"
        << QStringList{"CREATE TABLE A (X INTEGER)", "INSERT INTO A VALUES (1)"};
    // Semicolons inside comments split nothing. The lone ";" yields no empty statement, and the
    // closing comment yields none either.
    QTest::newRow("comments and empty statements")
        << "-- Kopf; mit Semikolon\n/* Block\n; */\nSELECT 1 FROM RDB$DATABASE; ;\n-- Ende"
        << QStringList{"SELECT 1 FROM RDB$DATABASE"};
    QTest::newRow("comment inside a statement")
        << "SELECT 1 -- eins;\nFROM /* ; */ RDB$DATABASE;" << QStringList{"SELECT 1 \nFROM   RDB$DATABASE"};
    // A doubled quote keeps the string open, so 'it''s;' stays whole.
    QTest::newRow("terminator and comment marks inside quotes")
        << "INSERT INTO A VALUES ('a;b -- c /* d */', 'it''s;');"
        << QStringList{"INSERT INTO A VALUES ('a;b -- c /* d */', 'it''s;')"};
    QTest::newRow("quoted identifier") << "SELECT \"x;y\" FROM A;" << QStringList{"SELECT \"x;y\" FROM A"};
    // The SET TERM lines produce no statements of their own. While ^ is the terminator, the
    // semicolon after EXIT stays inside the procedure text.
    QTest::newRow("SET TERM")
        << "SET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN EXIT; END^\nSET TERM ; ^\nSELECT 1 FROM RDB$DATABASE;"
        << QStringList{"CREATE PROCEDURE P AS BEGIN EXIT; END", "SELECT 1 FROM RDB$DATABASE"};
    QTest::newRow("set term, lower case, two characters")
        << "set term !! ;\nA;B!!\nset term ; !!\nC;" << QStringList{"A;B", "C"};
    // The final statement is still returned without a terminator, and its trailing newline is
    // trimmed.
    QTest::newRow("last statement without terminator")
        << "SELECT 1 FROM RDB$DATABASE;\nSELECT 2 FROM RDB$DATABASE\n"
        << QStringList{"SELECT 1 FROM RDB$DATABASE", "SELECT 2 FROM RDB$DATABASE"};
}

void TestFbScript::splitting()
{
    QFETCH(QString, script);
    QFETCH(QStringList, statements);

    QStringList texts;
    for (const ScriptStatement &statement : splitScript(script))
        texts << statement.text;
    QCOMPARE(texts, statements);
}

// line is the 1-based line where a statement's text begins, after leading comments and blank
// lines. The two-line block comment puts the first SELECT on 3. The comment on 6 puts the second
// on 7, and the newline inside 'a\nb' pushes the third to 9.
void TestFbScript::statementsKnowTheirLine()
{
    const QList<ScriptStatement> statements = splitScript(QStringLiteral(
        "/* Kopf\n   zwei Zeilen */\nSELECT 1\n  FROM RDB$DATABASE;\n\n  -- Kommentar\n  SELECT 'a\nb' FROM RDB$DATABASE;\nSELECT 3 FROM RDB$DATABASE;"));

    QCOMPARE(statements.size(), 3);
    QCOMPARE(statements[0].line, 3);
    QCOMPARE(statements[1].line, 7);
    QCOMPARE(statements[2].line, 9);
}

void TestFbScript::schemaWithTriggerAndProcedureRuns()
{
    // Checks that the trigger fills NR from the generator (1, then 2) and upper-cases KRZ. It also
    // checks that the semicolon and "--" inside the quoted names survive the split.
    ScriptRunner(m_db).run(QStringLiteral(R"(
SET SQL DIALECT 3;
/* Kunden */
CREATE TABLE KUNDEN (
  NR INTEGER NOT NULL PRIMARY KEY,
  KRZ VARCHAR(20),
  NAME VARCHAR(50));
CREATE GENERATOR GEN_KUNDEN_ID;

SET TERM ^ ;
CREATE TRIGGER KUNDEN_BI FOR KUNDEN ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.NR IS NULL) THEN NEW.NR = GEN_ID(GEN_KUNDEN_ID, 1); -- nächste Nummer
  NEW.KRZ = UPPER(NEW.KRZ);
END^

CREATE PROCEDURE KUNDEN_ANZAHL RETURNS (ANZAHL INTEGER) AS
BEGIN
  SELECT COUNT(*) FROM KUNDEN INTO :ANZAHL;
  SUSPEND;
END^
SET TERM ; ^

INSERT INTO KUNDEN (KRZ, NAME) VALUES ('mue', 'Zahnarztpraxis Müller; Köln');
INSERT INTO KUNDEN (KRZ, NAME) VALUES ('one', 'Dr. O''Neill -- Kieferorthopädie');
COMMIT WORK;
)"));

    const QList<Row> rows = m_db.query(QStringLiteral("SELECT NR, KRZ, NAME FROM KUNDEN ORDER BY NR"));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].values(), QVariantList({1, QStringLiteral("MUE"), QStringLiteral("Zahnarztpraxis Müller; Köln")}));
    QCOMPARE(rows[1].values(), QVariantList({2, QStringLiteral("ONE"), QStringLiteral("Dr. O'Neill -- Kieferorthopädie")}));
    QCOMPARE(m_db.scalar(QStringLiteral("SELECT ANZAHL FROM KUNDEN_ANZAHL")), QVariant(2));

    Database other;  // COMMIT WORK made it visible
    other.attach(settings());
    // Only committed rows are visible to a second attachment, so a count of 2 here shows the
    // script's COMMIT WORK took effect.
    QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM KUNDEN")).toInt(), 2);
}

void TestFbScript::failingStatementIsNamed()
{
    const QString script = QStringLiteral(
        "CREATE TABLE A (X INTEGER);\n"
        "INSERT INTO A VALUES (1);\n"
        "\n"
        "INSERT INTO FEHLT (X)\n"
        "  VALUES (2);\n"
        "INSERT INTO A VALUES (3);\n");

    try {
        ScriptRunner(m_db).run(script);
        QFAIL("the script ran through");
    } catch (const Error &error) {
        QVERIFY2(error.message().startsWith(
                     QStringLiteral("Fehler im SQL-Skript in Zeile 4 (\"INSERT INTO FEHLT (X)\"):\n")),
                 qPrintable(error.message()));
        QVERIFY2(error.message().contains(QStringLiteral("FEHLT")), qPrintable(error.message()));
        QCOMPARE(error.sqlCode(), -204);
        QVERIFY(error.hasCode(isc_dsql_relation_err));
    }
    // The insert of 1 stays visible on m_db, and the insert of 3 after the failing statement never
    // ran, so LIST(X) gives "1".
    QCOMPARE(m_db.scalar(QStringLiteral("SELECT LIST(X) FROM A")), QVariant(QStringLiteral("1")));
}

QTEST_GUILESS_MAIN(TestFbScript)
#include "tst_fbscript.moc"
