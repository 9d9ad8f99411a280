#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace velmo {

namespace fb {
class Database;
}

// The objects the schema scripts create, in script order, with the statement that creates each.
struct SchemaObject
{
    enum class Kind { Table, Sequence, Function, Procedure, Trigger, Index };
    Kind kind;
    QString name;
    QString statement;  // as in the script, without comments
};

QList<SchemaObject> schemaObjects(const QStringList &scripts);

// Brings an existing database up to the objects of the scripts: creates the tables, sequences,
// functions, procedures, triggers and indexes it lacks, and replaces functions, procedures and triggers
// whose body differs from the script's. Each object is one step: `step(description, work)` runs it, so
// the caller decides how a failing step is reported. `beforeIndex(name)` is asked before a missing
// index is created and may refuse it (false).
class SchemaUpdate
{
public:
    // Runs work; true when it succeeded.
    using Step = std::function<bool(const QString &what, const std::function<void()> &work)>;
    using IndexCheck = std::function<bool(const QString &indexName)>;

    SchemaUpdate(fb::Database &db, const QStringList &scripts) : m_db(db), m_objects(schemaObjects(scripts)) {}

    // Runs the steps; returns the number of objects created or replaced.
    int run(const Step &step, const IndexCheck &beforeIndex = {});

    // The statement that creates a function, procedure or trigger, as one that also replaces it.
    static QString createOrAlter(const QString &statement);

private:
    QStringList existing(SchemaObject::Kind kind);
    QString source(SchemaObject::Kind kind, const QString &name);

    fb::Database &m_db;
    QList<SchemaObject> m_objects;
};

}
