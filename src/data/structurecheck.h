#pragma once
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>

namespace velmo {

namespace fb {
class Database;
}

// One object the schema scripts create, with the statement that creates it.
struct SchemaObject
{
    enum Kind { Table, Column, Generator, Domain, Exception, Function, Procedure, Trigger, View, Index };

    Kind kind = Table;
    QString name;        // as the database stores it: upper case unless quoted
    QString table;       // columns and indexes: their table
    QString statement;   // the statement that makes it (for a column: ALTER TABLE … ADD …)

    // "Prozedur SP_UPD_RECHNUNG_SUMMEN", "Spalte LABORDATEN.EMAIL", …
    QString description() const;
};

// A seed table whose rows the program needs one by one: a row of the seed script whose key the table
// lacks is added, also when the table holds other rows (rows there are stay as the user left them).
// `drawnColumn` is not taken from the script but drawn from `generator`: an older database may have
// given the script's number to another row.
struct SeedKey
{
    QString table;
    QString keyColumn;
    QString drawnColumn;
    QString generator;
};

// One row of a seed script's INSERT … VALUES, its values as literals read from the script.
struct SeedRow
{
    QStringList columns;
    QVariantList values;

    QVariant value(const QString &column) const;
};

// The table a seed script fills, with its INSERT statements in script order.
struct SeedTable
{
    QString table;
    QStringList inserts;
    SeedKey key;           // key.keyColumn empty: seeded only while the table is empty
    QList<SeedRow> rows;   // with a key: the rows of `inserts`
};

// What a complete database holds, read from the schema scripts themselves (src/data/schema/*.sql):
// every table with its columns, generator, domain, exception, function, procedure, trigger, view and
// index, and the tables the seed data fills. An object another developer adds to a script is known here
// without any list to keep.
class SchemaCatalogue
{
public:
    // The seed tables the program adds missing rows to by key: ACTIONS by its command number.
    static QList<SeedKey> programSeedKeys();

    // A seed INSERT of a keyed table that is not a plain INSERT INTO … (…) VALUES (…) of literals throws.
    static SchemaCatalogue fromScripts(const QStringList &scripts, const QList<SeedKey> &keys = programSeedKeys());
    // The catalogue of the compiled-in schema.
    static const SchemaCatalogue &ofProgram();

    const QList<SchemaObject> &objects() const { return m_objects; }
    const QList<SeedTable> &seedTables() const { return m_seeds; }
    // "SET GENERATOR … TO n" statements of the seed data: generator and value.
    const QList<QPair<QString, qint64>> &seedGenerators() const { return m_seedGenerators; }

private:
    QList<SchemaObject> m_objects;
    QList<SeedTable> m_seeds;
    QList<QPair<QString, qint64>> m_seedGenerators;
};

// Compares a database with the catalogue and makes what is missing.
// Raises `generator` to the highest `column` of `table` (never lowers it), so that its next value lies past every
// number written without it. The names come from the program, never from outside.
void raiseGeneratorToColumn(fb::Database &db, const QString &generator, const QString &table, const QString &column);

class StructureCheck
{
public:
    StructureCheck(fb::Database &db, const SchemaCatalogue &schema = SchemaCatalogue::ofProgram());

    // Everything missing, as descriptions ("Trigger RECHNUNG_BI", "Startdaten der Tabelle ACTIONS",
    // "Startdaten der Tabelle ACTIONS: ACTION_ID 5016"), in script order. Indexes count as well.
    QStringList missing();

    struct Repair
    {
        QStringList repaired;  // made now
        QStringList failed;    // still missing, each with the database's reason
        bool complete() const { return failed.isEmpty(); }
    };
    // Creates every missing object with its statement from the scripts, in script order, and fills an
    // empty seed table with its seed rows (generators are only ever raised to their seed values); a keyed
    // seed table that holds rows gets the seed rows whose keys it lacks, each one step, every value bound.
    // Each step is committed on its own; a failing one is rolled back and reported, the next still runs.
    // An index that cannot be made (duplicate values for a unique index) is reported in `failed` only
    // when `indexesRequired`; otherwise it is traced and left to the structure update.
    Repair repair(bool indexesRequired = false);

    // Brings an older database up to the scripts beyond what is missing: replaces the functions,
    // procedures and triggers whose body differs from the script's, and makes the missing indexes that
    // `beforeIndex` allows (a unique index needs a database without duplicates first). Each object is one
    // step: `step(description, work)` runs it, so the caller decides how a failing step is reported.
    // Returns the number of objects made or replaced.
    using Step = std::function<bool(const QString &what, const std::function<void()> &work)>;
    using IndexCheck = std::function<bool(const QString &indexName)>;
    int update(const Step &step, const IndexCheck &beforeIndex = {});

    // Converts the columns the scripts declare BOOLEAN that an older database holds as a number (0/1,
    // SMALLINT or INTEGER) into BOOLEAN columns in their place, keeping the values (0 false, any other
    // number true, null null). Each column is one step, and a step broken off is taken up again at the
    // next start. Returns the number of columns converted. update() runs it first.
    int convertBooleanColumns(const Step &step);

    // The statement that creates a function, procedure or trigger, as one that also replaces it.
    static QString createOrAlter(const QString &statement);

private:
    void readDatabase();
    bool exists(const SchemaObject &object) const;
    QString sourceOf(const SchemaObject &object);
    bool isEmpty(const QString &table) const;
    // The seed rows whose key the table lacks (none for an unkeyed or empty table).
    QList<const SeedRow *> missingRows(const SeedTable &seed) const;
    bool hasKey(const SeedTable &seed, const QVariant &key) const;
    void insertRow(const SeedTable &seed, const SeedRow &row);

    fb::Database &m_db;
    const SchemaCatalogue &m_schema;
    QSet<QString> m_existing;  // "kind:name" and "column:TABLE.NAME"
};

}
