/*
 * Reads what the schema scripts define (tables with their columns, generators, domains,
 * exceptions, routines, views, indexes, seed inserts and generator settings) into a
 * SchemaCatalogue and compares it with a database's system catalogue. StructureCheck::readDatabase
 * fills a set of "kind:name" keys that exists(), missing(), repair() and update() look up, and it
 * is read again after changes. missing() only lists what is absent. repair() makes it and fills
 * seed data, each step committed or rolled back with retention. update() converts number columns
 * to BOOLEAN, then replaces changed routines and adds missing indexes through the caller's step.
 */
#include "data/structurecheck.h"
#include "common/trace.h"
#include "data/datamodule.h"
#include "data/fb/database.h"
#include "data/fb/scriptrunner.h"

#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <optional>

namespace velmo {

namespace {

// The outer group captures the whole name, quoted or plain, so each kIdentifier appended to a
// pattern adds exactly one capture group. The captured(1), captured(2) and captured(3) calls below
// count on this.
const QString kIdentifier = QStringLiteral(R"(("(?:[^"]|"")+"|[A-Za-z][A-Za-z0-9_$]*))");

// The name as the database keeps it: a quoted name as written, any other in upper case.
QString storedName(const QString &identifier)
{
    // Example: Kunde in quotes stays Kunde, plain kunde becomes KUNDE, and a quoted a""b gives
    // a"b.
    if (identifier.startsWith(QLatin1Char('"')))
        return identifier.mid(1, identifier.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return identifier.toUpper();
}

QRegularExpression pattern(const QString &text)
{
    // Leading blanks are allowed, case is ignored and '.' also matches line breaks, so a statement
    // spread over several lines still matches.
    return QRegularExpression(QStringLiteral("^\\s*") + text,
                              QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
}

QString kindKey(SchemaObject::Kind kind)
{
    switch (kind) {
    case SchemaObject::Table: return QStringLiteral("table");
    case SchemaObject::Column: return QStringLiteral("column");
    case SchemaObject::Generator: return QStringLiteral("generator");
    case SchemaObject::Domain: return QStringLiteral("domain");
    case SchemaObject::Exception: return QStringLiteral("exception");
    case SchemaObject::Function: return QStringLiteral("function");
    case SchemaObject::Procedure: return QStringLiteral("procedure");
    case SchemaObject::Trigger: return QStringLiteral("trigger");
    case SchemaObject::View: return QStringLiteral("view");
    case SchemaObject::Index: return QStringLiteral("index");
    }
    return QString();
}

// The kind prefix keeps a table and an index of the same name apart, as in "table:ORDERS" and
// "index:ORDERS". Names must already be trimmed and stored-case.
QString keyOf(SchemaObject::Kind kind, const QString &name) { return kindKey(kind) + QLatin1Char(':') + name; }

// The items of a column list, split at the commas outside parentheses and quotes.
QStringList topLevelItems(const QString &list)
{
    QStringList items;
    // Example: "A INTEGER, B NUMERIC(10,2), PRIMARY KEY (A)" gives three items, because the comma
    // inside (10,2) is at depth 1. An empty item between two commas is kept as "", but an empty
    // trailing item is dropped.
    int depth = 0;
    bool quoted = false;
    QString current;
    for (QChar c : list) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('('))
            ++depth;
        else if (!quoted && c == QLatin1Char(')'))
            --depth;
        if (!quoted && depth == 0 && c == QLatin1Char(',')) {
            items << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.trimmed().isEmpty())
        items << current.trimmed();
    return items;
}

// Each item that starts with a name becomes a Column object whose statement adds exactly that
// definition, so a column missing from an existing table can be added as the script defines it.
// Example: "CREATE TABLE T (ID INTEGER NOT NULL, PRIMARY KEY (ID))" gives column T.ID with "ALTER
// TABLE T ADD ID INTEGER NOT NULL".
void addColumns(QList<SchemaObject> &objects, const QString &tableIdentifier, const QString &statement)
{
    // The list is taken from the first "(" to the last ")".
    const int open = statement.indexOf(QLatin1Char('('));
    const int close = statement.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close <= open)
        return;
    static const QRegularExpression first(QStringLiteral("^") + kIdentifier);
    static const QStringList constraints{QStringLiteral("CONSTRAINT"), QStringLiteral("PRIMARY"), QStringLiteral("UNIQUE"),
                                         QStringLiteral("FOREIGN"), QStringLiteral("CHECK")};
    for (const QString &item : topLevelItems(statement.mid(open + 1, close - open - 1))) {
        const QRegularExpressionMatch m = first.match(item);
        // Only an unquoted constraint keyword starts a constraint; a quoted "CHECK" is taken as a
        // column name.
        if (!m.hasMatch() || (!m.captured(1).startsWith(QLatin1Char('"')) && constraints.contains(m.captured(1).toUpper())))
            continue;
        SchemaObject column;
        column.kind = SchemaObject::Column;
        column.table = storedName(tableIdentifier);
        column.name = storedName(m.captured(1));
        column.statement = QStringLiteral("ALTER TABLE %1 ADD %2").arg(tableIdentifier, item);
        objects << column;
    }
}

QString quotedName(const QString &name)
{
    // Inner quotes are doubled and the whole name is quoted, so the name reaches SQL exactly as
    // stored, case included.
    return QStringLiteral("\"%1\"").arg(QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")));
}

// A literal of a seed script: NULL, a number or a text in single quotes.
QVariant seedLiteral(const QString &literal, const QString &statement)
{
    // The checks run in this order: NULL, text in quotes with '' turned into ', a whole number as
    // qint64, then a decimal as double. So "-12" gives -12, ".5" gives 0.5 and "'it''s'" gives
    // it's. Anything else, such as an expression or a function call, throws and names the
    // statement.
    static const QRegularExpression integer(QStringLiteral("^-?\\d+$"));
    static const QRegularExpression decimal(QStringLiteral("^-?\\d*\\.\\d+$"));
    if (literal.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return QVariant();
    if (literal.size() >= 2 && literal.startsWith(QLatin1Char('\'')) && literal.endsWith(QLatin1Char('\'')))
        return literal.mid(1, literal.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    if (integer.match(literal).hasMatch())
        return literal.toLongLong();
    if (decimal.match(literal).hasMatch())
        return literal.toDouble();
    throw std::runtime_error(QStringLiteral("Startdaten: der Wert %1 in \"%2\" ist kein Literal").arg(literal, statement).toStdString());
}

// Only INSERT INTO t (columns) VALUES (...) is accepted, with no parentheses inside the column
// list. The values are split with topLevelItems, so a comma inside a quoted text stays in one
// value. The numbers of columns and values must agree, or it throws.
SeedRow seedRow(const QString &statement)
{
    static const QRegularExpression insert(
        QStringLiteral("^\\s*INSERT\\s+INTO\\s+") + kIdentifier + QStringLiteral("\\s*\\(([^()]*)\\)\\s*VALUES\\s*\\((.*)\\)\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = insert.match(statement);
    if (!m.hasMatch())
        throw std::runtime_error(QStringLiteral("Startdaten: \"%1\" ist kein INSERT … VALUES").arg(statement).toStdString());
    SeedRow row;
    for (const QString &column : topLevelItems(m.captured(2)))
        row.columns << storedName(column);
    for (const QString &literal : topLevelItems(m.captured(3)))
        row.values << seedLiteral(literal, statement);
    if (row.columns.size() != row.values.size())
        throw std::runtime_error(QStringLiteral("Startdaten: \"%1\" nennt %2 Spalten und %3 Werte")
                                     .arg(statement)
                                     .arg(row.columns.size())
                                     .arg(row.values.size())
                                     .toStdString());
    return row;
}

// Keys are compared as trimmed text, so 5 parsed from a script as qlonglong equals 5 read from the
// database, and a blank-padded CHAR key equals its script text.
QString keyText(const QVariant &key) { return key.toString().trimmed(); }

QString missingRowDescription(const SeedTable &seed, const SeedRow &row)
{
    return QStringLiteral("Startdaten der Tabelle %1: %2 %3").arg(seed.table, seed.key.keyColumn, keyText(row.value(seed.key.keyColumn)));
}

}

// GEN_ID(g, 0) reads the generator without moving it. The generator is only ever raised, to the
// column's highest value: with a maximum of 120 and a generator at 100 it is set to 120. On an
// empty table MAX gives NULL, which becomes 0.
void raiseGeneratorToColumn(fb::Database &db, const QString &generator, const QString &table, const QString &column)
{
    const QString quoted = quotedName(generator);
    const qint64 highest = db.scalar(QStringLiteral("SELECT MAX(%1) FROM %2").arg(quotedName(column), quotedName(table))).toLongLong();
    const qint64 current = db.scalar(QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(quoted)).toLongLong();
    if (current < highest)
        db.execute(QStringLiteral("SET GENERATOR %1 TO %2").arg(quoted).arg(highest));
}

QVariant SeedRow::value(const QString &column) const
{
    const qsizetype i = columns.indexOf(column);
    // A column the INSERT did not name gives a null QVariant.
    return i < 0 ? QVariant() : values.value(i);
}

// ACTIONS is the only table whose seed rows are checked one by one by key; other seed tables are
// filled only as a whole when they are empty.
QList<SeedKey> SchemaCatalogue::programSeedKeys()
{
    return {SeedKey{QStringLiteral("ACTIONS"), QStringLiteral("ACTION_ID"), QStringLiteral("PK_ID"), QStringLiteral("GEN_ACTIONS_ID")}};
}

QString SchemaObject::description() const
{
    switch (kind) {
    case Table: return QStringLiteral("Tabelle ") + name;
    case Column: return QStringLiteral("Spalte %1.%2").arg(table, name);
    case Generator: return QStringLiteral("Generator ") + name;
    case Domain: return QStringLiteral("Domäne ") + name;
    case Exception: return QStringLiteral("Ausnahme ") + name;
    case Function: return QStringLiteral("Funktion ") + name;
    case Procedure: return QStringLiteral("Prozedur ") + name;
    case Trigger: return QStringLiteral("Trigger ") + name;
    case View: return QStringLiteral("Ansicht ") + name;
    case Index: return QStringLiteral("Index ") + name;
    }
    return name;
}

// Each statement is tried against these patterns in this order, and the first match decides. A
// CREATE TABLE also adds one Column object per column right after the table. INSERTs are grouped
// per table in script order, and for a table named in keys each insert is also parsed into a
// SeedRow that must name the key column, or this throws. SET GENERATOR ... TO n is kept for the
// seed step. Any other statement, such as ALTER or GRANT, is ignored.
SchemaCatalogue SchemaCatalogue::fromScripts(const QStringList &scripts, const QList<SeedKey> &keys)
{
    static const QRegularExpression table = pattern(QStringLiteral("(?:RE)?CREATE\\s+TABLE\\s+") + kIdentifier);
    static const QRegularExpression generator = pattern(QStringLiteral("CREATE\\s+(?:SEQUENCE|GENERATOR)\\s+") + kIdentifier);
    static const QRegularExpression domain = pattern(QStringLiteral("CREATE\\s+DOMAIN\\s+") + kIdentifier);
    static const QRegularExpression exception = pattern(QStringLiteral("(?:CREATE|RECREATE)(?:\\s+OR\\s+ALTER)?\\s+EXCEPTION\\s+") + kIdentifier);
    static const QRegularExpression routine = pattern(
        QStringLiteral("(?:CREATE|RECREATE)(?:\\s+OR\\s+ALTER)?\\s+(FUNCTION|PROCEDURE|TRIGGER|VIEW)\\s+") + kIdentifier);
    static const QRegularExpression index = pattern(
        QStringLiteral("CREATE\\s+(?:UNIQUE\\s+)?(?:(?:ASC|ASCENDING|DESC|DESCENDING)\\s+)?INDEX\\s+") + kIdentifier
        + QStringLiteral("\\s+ON\\s+") + kIdentifier);
    static const QRegularExpression insert = pattern(QStringLiteral("INSERT\\s+INTO\\s+") + kIdentifier);
    static const QRegularExpression setGenerator = pattern(QStringLiteral("SET\\s+GENERATOR\\s+") + kIdentifier
                                                           + QStringLiteral("\\s+TO\\s+(-?\\d+)\\s*$"));

    SchemaCatalogue catalogue;
    for (const QString &script : scripts) {
        for (const fb::ScriptStatement &statement : fb::splitScript(script)) {
            const QString &text = statement.text;
            auto add = [&](SchemaObject::Kind kind, const QString &identifier) {
                // Only Column and Index objects carry a table; here it stays empty.
                catalogue.m_objects << SchemaObject{kind, storedName(identifier), QString(), text};
            };
            QRegularExpressionMatch m;
            if ((m = table.match(text)).hasMatch()) {
                add(SchemaObject::Table, m.captured(1));
                addColumns(catalogue.m_objects, m.captured(1), text);
            } else if ((m = generator.match(text)).hasMatch()) {
                add(SchemaObject::Generator, m.captured(1));
            } else if ((m = domain.match(text)).hasMatch()) {
                add(SchemaObject::Domain, m.captured(1));
            } else if ((m = exception.match(text)).hasMatch()) {
                add(SchemaObject::Exception, m.captured(1));
            } else if ((m = routine.match(text)).hasMatch()) {
                const QString kind = m.captured(1).toUpper();
                add(kind == QLatin1String("FUNCTION")    ? SchemaObject::Function
                    : kind == QLatin1String("PROCEDURE") ? SchemaObject::Procedure
                    : kind == QLatin1String("TRIGGER")   ? SchemaObject::Trigger
                                                         : SchemaObject::View,
                    m.captured(2));
            } else if ((m = index.match(text)).hasMatch()) {
                SchemaObject object{SchemaObject::Index, storedName(m.captured(1)), storedName(m.captured(2)), text};
                catalogue.m_objects << object;
            } else if ((m = insert.match(text)).hasMatch()) {
                const QString name = storedName(m.captured(1));
                // The first INSERT into a table makes its SeedTable, and later ones are appended
                // to it, keeping their order.
                auto seed = std::find_if(catalogue.m_seeds.begin(), catalogue.m_seeds.end(),
                                         [&](const SeedTable &s) { return s.table == name; });
                if (seed == catalogue.m_seeds.end()) {
                    SeedTable added{name, {}, {}, {}};
                    // Should keys name the table twice, the last entry wins.
                    for (const SeedKey &key : keys)
                        if (key.table == name)
                            added.key = key;
                    catalogue.m_seeds << added;
                    // The iterator is set again after the append, pointing at the new last
                    // element, and is not taken from before it.
                    seed = catalogue.m_seeds.end() - 1;
                }
                seed->inserts << text;
                if (!seed->key.keyColumn.isEmpty()) {
                    seed->rows << seedRow(text);
                    if (!seed->rows.last().columns.contains(seed->key.keyColumn))
                        throw std::runtime_error(QStringLiteral("Startdaten: \"%1\" nennt den Schlüssel %2 nicht")
                                                     .arg(text, seed->key.keyColumn)
                                                     .toStdString());
                }
            } else if ((m = setGenerator.match(text)).hasMatch()) {
                catalogue.m_seedGenerators << qMakePair(storedName(m.captured(1)), m.captured(2).toLongLong());
            }
        }
    }
    return catalogue;
}

const SchemaCatalogue &SchemaCatalogue::ofProgram()
{
    // Built on the first call. Should fromScripts throw, for example on a bad seed INSERT, the
    // exception reaches that caller and a later call tries again.
    static const SchemaCatalogue catalogue = fromScripts(TdmAllData::schemaScripts());
    return catalogue;
}

StructureCheck::StructureCheck(fb::Database &db, const SchemaCatalogue &schema) : m_db(db), m_schema(schema) {}

void StructureCheck::readDatabase()
{
    // Catalogue names are trimmed because the columns pad them with blanks. RDB$RELATIONS also
    // holds views, so a view is found under both "table:" and "view:". Functions and procedures
    // inside packages are left out.
    m_existing.clear();
    auto collect = [this](SchemaObject::Kind kind, const char *sql) {
        for (const fb::Row &row : m_db.query(QLatin1String(sql)))
            m_existing.insert(keyOf(kind, row.value(0).toString().trimmed()));
    };
    collect(SchemaObject::Table, "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
    collect(SchemaObject::View, "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$VIEW_BLR IS NOT NULL");
    collect(SchemaObject::Generator, "SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
    collect(SchemaObject::Domain, "SELECT RDB$FIELD_NAME FROM RDB$FIELDS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
    collect(SchemaObject::Exception, "SELECT RDB$EXCEPTION_NAME FROM RDB$EXCEPTIONS");
    collect(SchemaObject::Function, "SELECT RDB$FUNCTION_NAME FROM RDB$FUNCTIONS WHERE RDB$PACKAGE_NAME IS NULL");
    collect(SchemaObject::Procedure, "SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES WHERE RDB$PACKAGE_NAME IS NULL");
    collect(SchemaObject::Trigger, "SELECT RDB$TRIGGER_NAME FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
    collect(SchemaObject::Index, "SELECT RDB$INDEX_NAME FROM RDB$INDICES");
    const QList<fb::Row> columns = m_db.query(QStringLiteral(
        "SELECT RDB$RELATION_NAME, RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    // Columns are keyed as "column:TABLE.COLUMN", which exists() rebuilds from object.table and
    // object.name.
    for (const fb::Row &row : columns)
        m_existing.insert(keyOf(SchemaObject::Column, row.value(0).toString().trimmed() + QLatin1Char('.')
                                                          + row.value(1).toString().trimmed()));
}

bool StructureCheck::exists(const SchemaObject &object) const
{
    if (object.kind == SchemaObject::Column)
        return m_existing.contains(keyOf(SchemaObject::Column, object.table + QLatin1Char('.') + object.name));
    return m_existing.contains(keyOf(object.kind, object.name));
}

bool StructureCheck::isEmpty(const QString &table) const
{
    // The table name comes from the compiled-in scripts, never from outside.
    return m_db.query(QStringLiteral("SELECT FIRST 1 1 FROM %1").arg(quotedName(table))).isEmpty();
}

// Nothing is returned when the table has no key, is missing or is empty; an empty table is filled
// as a whole by repair() instead. Otherwise all key values are read once, and each script row
// whose key text is absent is returned. The pointers point into seed.rows and stay valid as long
// as the catalogue does.
QList<const SeedRow *> StructureCheck::missingRows(const SeedTable &seed) const
{
    QList<const SeedRow *> result;
    if (seed.key.keyColumn.isEmpty() || !m_existing.contains(keyOf(SchemaObject::Table, seed.table)) || isEmpty(seed.table))
        return result;
    // Table and key names come from the compiled-in scripts and the code, never from outside.
    QSet<QString> keys;
    for (const fb::Row &row : m_db.query(QStringLiteral("SELECT %1 FROM %2").arg(quotedName(seed.key.keyColumn), quotedName(seed.table))))
        keys.insert(keyText(row.value(0)));
    for (const SeedRow &row : seed.rows)
        if (!keys.contains(keyText(row.value(seed.key.keyColumn))))
            result << &row;
    return result;
}

// Used after a failed insert, to tell whether another start inserted that key meanwhile.
bool StructureCheck::hasKey(const SeedTable &seed, const QVariant &key) const
{
    return !m_db.query(QStringLiteral("SELECT FIRST 1 1 FROM %1 WHERE %2 = ?").arg(quotedName(seed.table), quotedName(seed.key.keyColumn)),
                       {key})
                .isEmpty();
}

// A drawn column takes its value from the generator, and the script's value for it is skipped; all
// other values are bound as parameters. Example: for the row (PK_ID=3, CODE='X') with PK_ID drawn
// from G, this gives INSERT INTO "T" ("PK_ID", "CODE") VALUES (NEXT VALUE FOR "G", ?) with 'X'
// bound.
void StructureCheck::insertRow(const SeedTable &seed, const SeedRow &row)
{
    const SeedKey &key = seed.key;
    QStringList columns;
    QStringList placeholders;
    QVariantList values;
    if (!key.drawnColumn.isEmpty()) {
        // The generator may lag behind numbers an older version wrote itself.
        raiseGeneratorToColumn(m_db, key.generator, seed.table, key.drawnColumn);
        columns << quotedName(key.drawnColumn);
        placeholders << QStringLiteral("NEXT VALUE FOR %1").arg(quotedName(key.generator));
    }
    for (qsizetype i = 0; i < row.columns.size(); ++i) {
        if (row.columns.at(i) == key.drawnColumn)
            continue;
        columns << quotedName(row.columns.at(i));
        placeholders << QStringLiteral("?");
        values << row.values.at(i);
    }
    m_db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(quotedName(seed.table), columns.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", "))),
                 values);
}

// Changes nothing; it lists, as German descriptions, what repair() would make. A missing or empty
// seed table is listed once as a whole, and otherwise each missing keyed row is listed.
QStringList StructureCheck::missing()
{
    readDatabase();
    QStringList result;
    for (const SchemaObject &object : m_schema.objects()) {
        // The columns of a missing table come with it.
        if (object.kind == SchemaObject::Column && !m_existing.contains(keyOf(SchemaObject::Table, object.table)))
            continue;
        if (!exists(object))
            result << object.description();
    }
    for (const SeedTable &seed : m_schema.seedTables()) {
        if (!m_existing.contains(keyOf(SchemaObject::Table, seed.table)) || isEmpty(seed.table)) {
            result << QStringLiteral("Startdaten der Tabelle ") + seed.table;
            continue;
        }
        for (const SeedRow *row : missingRows(seed))
            result << missingRowDescription(seed, *row);
    }
    return result;
}

// Runs three passes, each after readDatabase: the schema objects in script order, then the
// existing empty seed tables as a whole, then the missing keyed rows. After that, if any table was
// filled as a whole, the seed generators are raised.
StructureCheck::Repair StructureCheck::repair(bool indexesRequired)
{
    Repair result;
    // `required`: a failure leaves the database incomplete; `reported`: listed as made when it worked;
    // `madeMeanwhile`: whether another workstation, starting at the same moment, made it instead.
    auto attempt = [&](const QString &what, bool required, bool reported, const std::function<void()> &step,
                       const std::function<bool()> &madeMeanwhile = {}) {
        // commitRetaining keeps the transaction open for the next step. On failure,
        // rollbackRetaining undoes only this step, and a failure there is ignored so the later
        // steps still run.
        try {
            step();
            m_db.commitRetaining();
            if (reported)
                result.repaired << what;
        } catch (const std::exception &e) {
            try {
                m_db.rollbackRetaining();
            } catch (...) {
            }
            const QString reason = QStringLiteral("%1: %2").arg(what, QString::fromUtf8(e.what()));
            trace(QStringLiteral("Structure check: cannot make ") + reason);
            // An exception from the check counts as "not there".
            bool thereNow = false;
            try {
                thereNow = madeMeanwhile && madeMeanwhile();
            } catch (...) {
            }
            // A failure is recorded only when the thing was required and the check does not find
            // it now.
            if (required && !thereNow)
                result.failed << reason;
        }
    };

    readDatabase();
    QSet<QString> createdTables;
    for (const SchemaObject &object : m_schema.objects()) {
        // The columns of a table made in this run are skipped, because its CREATE TABLE already
        // made them and m_existing was read before. A table is recorded only after its statement
        // ran.
        if (exists(object) || (object.kind == SchemaObject::Column && createdTables.contains(object.table)))
            continue;
        // A failed index counts as a failure only when indexesRequired is set; otherwise it is
        // only traced.
        const bool required = object.kind != SchemaObject::Index || indexesRequired;
        attempt(
            object.description(), required, true,
            [&] {
                m_db.execute(object.statement);
                if (object.kind == SchemaObject::Table)
                    createdTables.insert(object.name);
            },
            [&] {
                // The whole catalogue is read again, to see whether another workstation made the
                // object meanwhile.
                readDatabase();
                return exists(object);
            });
    }

    // Read again so that tables made in the first pass count here.
    readDatabase();
    bool seeded = false;
    for (const SeedTable &seed : m_schema.seedTables()) {
        // Only tables that exist and are empty are filled, which keeps rows already there
        // untouched.
        if (!m_existing.contains(keyOf(SchemaObject::Table, seed.table)) || !isEmpty(seed.table))
            continue;
        attempt(
            QStringLiteral("Startdaten der Tabelle ") + seed.table, true, true,
            [&] {
                // All inserts of a table run in one step, so a failing insert rolls back the whole
                // table, which stays empty for the next start.
                for (const QString &insert : seed.inserts)
                    m_db.execute(insert);
                // Set only when every insert of the table ran.
                seeded = true;
            },
            [&] { return !isEmpty(seed.table); });
    }
    // The rows of a keyed seed table that it lacks, one by one; the rows there are stay as they are.
    for (const SeedTable &seed : m_schema.seedTables()) {
        if (!m_existing.contains(keyOf(SchemaObject::Table, seed.table)))
            continue;
        // A table filled as a whole just before already holds every script row, so it yields none
        // here.
        for (const SeedRow *row : missingRows(seed)) {
            // Kept outside the step, so that hasKey can check this key after a failed insert.
            const QVariant key = row->value(seed.key.keyColumn);
            attempt(missingRowDescription(seed, *row), true, true, [&] { insertRow(seed, *row); },
                    [&] { return hasKey(seed, key); });
        }
    }
    // The SET GENERATOR values of the scripts apply only after a whole table was filled, and only
    // to raise a generator. Their failure is neither required nor listed as made.
    if (seeded) {
        // Keys drawn from a generator must not meet the seed rows' keys again: raise, never lower.
        for (const auto &[generator, value] : m_schema.seedGenerators()) {
            attempt(QStringLiteral("Generator ") + generator, false, false, [&, generator = generator, value = value] {
                const QString quoted = QStringLiteral("\"%1\"").arg(generator);
                const qint64 current = m_db.scalar(QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(quoted)).toLongLong();
                if (current < value)
                    m_db.execute(QStringLiteral("SET GENERATOR %1 TO %2").arg(quoted).arg(value));
            });
        }
    }
    if (!result.repaired.isEmpty())
        trace(QStringLiteral("Structure check: made ") + result.repaired.join(QStringLiteral(", ")));
    return result;
}

QString StructureCheck::createOrAlter(const QString &statement)
{
    // The lookahead leaves a statement that already starts with CREATE OR ALTER unchanged, so
    // "CREATE PROCEDURE P ..." becomes "CREATE OR ALTER PROCEDURE P ...".
    static const QRegularExpression create(QStringLiteral("^CREATE\\s+(?!OR\\s+ALTER\\b)"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString result = statement;
    return result.replace(create, QStringLiteral("CREATE OR ALTER "));
}

QString StructureCheck::sourceOf(const SchemaObject &object)
{
    // Any kind other than Function or Procedure is looked up as a trigger; update() calls this
    // only for these three kinds.
    const char *sql = object.kind == SchemaObject::Function    ? "SELECT RDB$FUNCTION_SOURCE FROM RDB$FUNCTIONS WHERE RDB$FUNCTION_NAME = ?"
                      : object.kind == SchemaObject::Procedure ? "SELECT RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = ?"
                                                               : "SELECT RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = ?";
    return m_db.scalar(QLatin1String(sql), {object.name}).toString();
}

// Handles each script column defined as BOOLEAN whose database column is still SMALLINT or
// INTEGER. Its values move to a new scratch column (non-zero gives true), the old column is
// dropped, and the scratch column is renamed and put back at the old position. Every DDL statement
// commits by itself, so a step broken off partway leaves a state that the next run finds through
// the scratch column and finishes.
int StructureCheck::convertBooleanColumns(const Step &step)
{
    // RDB$FIELD_TYPE of SMALLINT and INTEGER.
    constexpr int kSmallint = 7, kInteger = 8;
    // Column statements come from addColumns as "ALTER TABLE t ADD c type ...". They are
    // simplified() first, so single spaces separate the \S+ tokens.
    static const QRegularExpression booleanType(QStringLiteral("^ALTER\\s+TABLE\\s+\\S+\\s+ADD\\s+\\S+\\s+BOOLEAN\\b"),
                                                QRegularExpression::CaseInsensitiveOption);
    // Gives the field type code and the 0-based position, or nullopt when the column does not
    // exist.
    const auto typeOf = [this](const QString &table, const QString &column) -> std::optional<QPair<int, int>> {
        const QList<fb::Row> rows = m_db.query(
            QStringLiteral("SELECT F.RDB$FIELD_TYPE, RF.RDB$FIELD_POSITION FROM RDB$RELATION_FIELDS RF "
                           "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                           "WHERE RF.RDB$RELATION_NAME = ? AND RF.RDB$FIELD_NAME = ?"),
            {table, column});
        if (rows.isEmpty())
            return std::nullopt;
        return QPair<int, int>(rows.first().value(0).toInt(), rows.first().value(1).toInt());
    };
    const auto quoted = [](const QString &name) { return QStringLiteral("\"%1\"").arg(QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\""))); };

    int converted = 0;
    for (const SchemaObject &object : m_schema.objects()) {
        if (object.kind != SchemaObject::Column || !booleanType.match(object.statement.simplified()).hasMatch())
            continue;
        // Example: ACTIVE gives ACTIVE__BOOL. The cut at 24 characters keeps the name at most 30
        // characters long.
        const QString scratch = object.name.left(24) + QStringLiteral("__BOOL");
        const auto current = typeOf(object.table, object.name);
        const auto halfway = typeOf(object.table, scratch);
        const bool numeric = current && (current->first == kSmallint || current->first == kInteger);
        // Either the number column is still there, or a step broken off after dropping it left the new one
        // (and the repair of missing columns may have made an empty column of the name meanwhile).
        if (!numeric && !halfway)
            continue;
        const bool done = step(object.description() + QStringLiteral(" als BOOLEAN"), [&] {
            const QString table = quoted(object.table);
            const QString column = quoted(object.name);
            const QString temporary = quoted(scratch);
            // The old column was already dropped, and a column of that name was made since. Its
            // NULLs are filled from the scratch column, then the scratch column is dropped.
            if (current && !numeric) {
                // Values written into the new empty column since stay; the rest come from the broken-off step.
                m_db.execute(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %2 IS NULL").arg(table, column, temporary));
                m_db.commit();
                m_db.execute(QStringLiteral("ALTER TABLE %1 DROP %2").arg(table, temporary));
                m_db.commit();
                return;
            }
            if (current) {
                // The scratch column may remain from a broken-off run; then only the copy is
                // repeated, and it overwrites every row.
                if (!halfway) {
                    m_db.execute(QStringLiteral("ALTER TABLE %1 ADD %2 BOOLEAN").arg(table, temporary));
                    m_db.commit();
                }
                // (x <> 0) is NULL where x is NULL, so a missing number stays missing.
                m_db.execute(QStringLiteral("UPDATE %1 SET %2 = (%3 <> 0)").arg(table, temporary, column));
                m_db.commit();
                m_db.execute(QStringLiteral("ALTER TABLE %1 DROP %2").arg(table, column));
                m_db.commit();
            }
            m_db.execute(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TO %3").arg(table, temporary, column));
            m_db.commit();
            if (current) {
                // RDB$FIELD_POSITION counts from 0 and POSITION counts from 1, so an old position
                // of 2 gives POSITION 3.
                m_db.execute(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 POSITION %3").arg(table, column).arg(current->second + 1));
                m_db.commit();
            }
        });
        converted += done ? 1 : 0;
    }
    if (converted > 0)
        readDatabase();
    return converted;
}

// Runs the BOOLEAN conversion first, then reads the catalogue again. Existing functions,
// procedures and triggers whose stored source is not empty and does not end the script statement
// are replaced through CREATE OR ALTER. A missing index is made unless beforeIndex refuses it.
// Anything else missing, such as tables, columns or routines, is left to repair(). The result
// counts both conversions and changes.
int StructureCheck::update(const Step &step, const IndexCheck &beforeIndex)
{
    int changed = convertBooleanColumns(step);
    readDatabase();
    for (const SchemaObject &object : m_schema.objects()) {
        const bool hasBody = object.kind == SchemaObject::Function || object.kind == SchemaObject::Procedure
                             || object.kind == SchemaObject::Trigger;
        const bool present = exists(object);
        QString statement;
        if (hasBody && present) {
            // The stored source is the body of the statement that made the object; an object made from
            // this very script ends with it.
            const QString body = sourceOf(object).simplified();
            if (body.isEmpty() || object.statement.simplified().endsWith(body))
                continue;
            statement = createOrAlter(object.statement);
        } else if (object.kind == SchemaObject::Index && !present) {
            if (beforeIndex && !beforeIndex(object.name))
                continue;
            statement = object.statement;
        } else {
            continue;
        }
        // The statement is captured by reference; step is expected to run the work before it
        // returns, while statement still exists.
        const bool done = step(object.description(), [&] {
            m_db.execute(statement);
            m_db.commit();
        });
        changed += done ? 1 : 0;
    }
    return changed;
}

}
