/*
 * Finds the objects that the schema scripts create and brings a database up to them. Each
 * statement is matched, by its start, against one pattern per kind. SchemaUpdate::run first reads,
 * once per kind that occurs, the names the database already has, then walks the objects in script
 * order. Missing objects are made with their own statement, and existing functions, procedures and
 * triggers whose stored source no longer ends the script's statement are replaced through CREATE
 * OR ALTER. Each change is one call of the caller's step and is committed on its own.
 */
#include "data/schema/schemaobjects.h"

#include "data/fb/database.h"
#include "data/fb/scriptrunner.h"

#include <QRegularExpression>

#include <functional>

namespace velmo {

namespace {

struct Pattern
{
    SchemaObject::Kind kind;
    QRegularExpression expression;  // captures the name
};

// Built once and shared. The first pattern that matches decides, and the ^ anchor means a
// statement counts only when it begins with CREATE. The name is a bare word (\w+), so a quoted
// name does not match.
const QList<Pattern> &patterns()
{
    static const QRegularExpression::PatternOption caseless = QRegularExpression::CaseInsensitiveOption;
    static const QList<Pattern> all{
        {SchemaObject::Kind::Table, QRegularExpression(QStringLiteral("^CREATE\\s+TABLE\\s+(\\w+)"), caseless)},
        {SchemaObject::Kind::Sequence,
         QRegularExpression(QStringLiteral("^CREATE\\s+(?:SEQUENCE|GENERATOR)\\s+(\\w+)"), caseless)},
        {SchemaObject::Kind::Function,
         QRegularExpression(QStringLiteral("^CREATE\\s+(?:OR\\s+ALTER\\s+)?FUNCTION\\s+(\\w+)"), caseless)},
        {SchemaObject::Kind::Procedure,
         QRegularExpression(QStringLiteral("^CREATE\\s+(?:OR\\s+ALTER\\s+)?PROCEDURE\\s+(\\w+)"), caseless)},
        {SchemaObject::Kind::Trigger,
         QRegularExpression(QStringLiteral("^CREATE\\s+(?:OR\\s+ALTER\\s+)?TRIGGER\\s+(\\w+)"), caseless)},
        {SchemaObject::Kind::Index,
         QRegularExpression(QStringLiteral("^CREATE\\s+(?:UNIQUE\\s+)?(?:(?:ASC|ASCENDING|DESC|DESCENDING)\\s+)?"
                                           "INDEX\\s+(\\w+)"),
                            caseless)},
    };
    return all;
}

// Each query lists the user objects of one kind, with a NULL system flag counted as 0. TRIM is
// needed because the catalogue keeps names padded with blanks, which would never equal the
// upper-cased name taken from the script.
const char *existingQuery(SchemaObject::Kind kind)
{
    switch (kind) {
    case SchemaObject::Kind::Table:
        return "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0";
    case SchemaObject::Kind::Sequence:
        return "SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0";
    case SchemaObject::Kind::Function:
        return "SELECT TRIM(RDB$FUNCTION_NAME) FROM RDB$FUNCTIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0";
    case SchemaObject::Kind::Procedure:
        return "SELECT TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0";
    case SchemaObject::Kind::Trigger:
        return "SELECT TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0";
    case SchemaObject::Kind::Index:
        return "SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0";
    }
    return "";
}

// Only functions, procedures and triggers have a stored source; any other kind gives nullptr, so
// run() asks hasBody() before it calls source().
const char *sourceQuery(SchemaObject::Kind kind)
{
    switch (kind) {
    case SchemaObject::Kind::Function:
        return "SELECT RDB$FUNCTION_SOURCE FROM RDB$FUNCTIONS WHERE RDB$FUNCTION_NAME = ?";
    case SchemaObject::Kind::Procedure:
        return "SELECT RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = ?";
    case SchemaObject::Kind::Trigger:
        return "SELECT RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = ?";
    default:
        return nullptr;
    }
}

bool hasBody(SchemaObject::Kind kind)
{
    return kind == SchemaObject::Kind::Function || kind == SchemaObject::Kind::Procedure
           || kind == SchemaObject::Kind::Trigger;
}

}

// The first matching pattern makes one object, and later patterns are not tried. The name is
// upper-cased to match the catalogue, so "create or alter procedure Get_Stock" gives Procedure
// GET_STOCK. A statement that matches no pattern, such as an INSERT or an ALTER, gives no object,
// and the same name in two scripts gives two objects.
QList<SchemaObject> schemaObjects(const QStringList &scripts)
{
    QList<SchemaObject> objects;
    for (const QString &script : scripts) {
        for (const fb::ScriptStatement &statement : fb::splitScript(script)) {
            for (const Pattern &pattern : patterns()) {
                const QRegularExpressionMatch match = pattern.expression.match(statement.text);
                if (match.hasMatch()) {
                    objects.append({pattern.kind, match.captured(1).toUpper(), statement.text});
                    break;
                }
            }
        }
    }
    return objects;
}

QString SchemaUpdate::createOrAlter(const QString &statement)
{
    // The negative lookahead leaves a statement that already says CREATE OR ALTER as it is.
    // "CREATE TRIGGER T1 ..." becomes "CREATE OR ALTER TRIGGER T1 ...", and ^ limits the change to
    // the start.
    static const QRegularExpression create(QStringLiteral("^CREATE\\s+(?!OR\\s+ALTER\\b)"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString result = statement;
    return result.replace(create, QStringLiteral("CREATE OR ALTER "));
}

QStringList SchemaUpdate::existing(SchemaObject::Kind kind)
{
    QStringList names;
    for (const fb::Row &row : m_db.query(QString::fromLatin1(existingQuery(kind))))
        names << row.value(0).toString();
    return names;
}

QString SchemaUpdate::source(SchemaObject::Kind kind, const QString &name)
{
    return m_db.scalar(QString::fromLatin1(sourceQuery(kind)), {name}).toString();
}

int SchemaUpdate::run(const Step &step, const IndexCheck &beforeIndex)
{
    // Existing names are read once per kind, not once per object, so a script with many triggers
    // costs one catalogue query for triggers.
    QHash<SchemaObject::Kind, QStringList> present;
    for (const SchemaObject &object : std::as_const(m_objects)) {
        if (!present.contains(object.kind))
            present.insert(object.kind, existing(object.kind));
    }
    int changed = 0;
    for (const SchemaObject &object : std::as_const(m_objects)) {
        const bool exists = present.value(object.kind).contains(object.name);
        // An existing table, sequence or index is left as it is; its definition is never compared
        // with the script.
        if (exists && !hasBody(object.kind))
            continue;
        if (exists) {
            // The stored source is the body of the statement that made the object; an object made
            // from this very script ends with it.
            const QString body = source(object.kind, object.name).simplified();
            // An empty stored source never counts as equal, so such an object is replaced.
            if (!body.isEmpty() && object.statement.simplified().endsWith(body))
                continue;
        }
        // beforeIndex is asked only about a missing index; an empty IndexCheck lets every missing
        // index be made.
        if (!exists && object.kind == SchemaObject::Kind::Index && beforeIndex && !beforeIndex(object.name))
            continue;
        // Only steps that report success are counted. Each object commits by itself, so a later
        // failure leaves the earlier changes in place.
        const bool done = step(object.name, [&] {
            m_db.execute(exists ? createOrAlter(object.statement) : object.statement);
            m_db.commit();
        });
        changed += done ? 1 : 0;
    }
    return changed;
}

}
