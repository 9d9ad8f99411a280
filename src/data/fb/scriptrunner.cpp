/*
 * Splits a script into statements with their start lines in one pass, then runs them through the
 * database in order. COMMIT and DDL statements are followed by a commit-retaining, and isql
 * settings are skipped. The splitter keeps the scan position, the line number, the current
 * terminator and the statement being built. SET TERM is applied during the split, so a new
 * terminator takes effect only for the text after it.
 */
#include "data/fb/scriptrunner.h"

#include "data/fb/database.h"
#include "data/fb/error.h"

#include <QRegularExpression>

namespace velmo::fb {

namespace {

// Collects the statements of a script while scanning it once.
class ScriptSplitter
{
public:
    explicit ScriptSplitter(const QString &script) : m_script(script) {}

    QList<ScriptStatement> split()
    {
        while (m_pos < m_script.size()) {
            // Comments and quotes are tested before the terminator, so a terminator inside them
            // never ends a statement.
            if (at(u"--"))
                skipLineComment();
            else if (at(u"/*"))
                skipBlockComment();
            else if (at(u"'") || at(u"\""))
                takeQuoted();
            else if (at(m_terminator))
                endStatement(m_terminator.size());
            else
                take(1);
        }
        // Trailing text without a terminator still becomes the last statement.
        endStatement(0);
        return m_statements;
    }

private:
    bool at(QStringView text) const { return QStringView(m_script).mid(m_pos).startsWith(text); }

    void take(qsizetype length)
    {
        const QStringView part = QStringView(m_script).mid(m_pos, length);
        if (m_startLine == 0 && !part.trimmed().isEmpty())
            m_startLine = m_line;
        m_current += part;
        m_line += int(part.count(u'\n'));
        m_pos += length;
    }

    void skip(qsizetype length)
    {
        m_line += int(QStringView(m_script).mid(m_pos, length).count(u'\n'));
        m_pos += length;
    }

    void skipLineComment()
    {
        const qsizetype end = m_script.indexOf(u'\n', m_pos);
        skip((end < 0 ? m_script.size() : end) - m_pos);
    }

    void skipBlockComment()
    {
        const qsizetype end = m_script.indexOf(QStringLiteral("*/"), m_pos + 2);
        skip((end < 0 ? m_script.size() : end + 2) - m_pos);
        m_current += u' ';
    }

    // A quoted string or identifier; a doubled quote inside it reads as two quoted parts in a row.
    void takeQuoted()
    {
        // The scan runs to the next identical quote, or to the end of the script if the quote is
        // never closed. For example, 'it''s' is taken as 'it' and then 's'.
        const qsizetype end = m_script.indexOf(m_script.at(m_pos), m_pos + 1);
        take((end < 0 ? m_script.size() : end + 1) - m_pos);
    }

    void endStatement(qsizetype terminatorLength)
    {
        static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)$"),
                                                QRegularExpression::CaseInsensitiveOption);
        const QString text = m_current.trimmed();
        if (!text.isEmpty()) {
            // The whole trimmed text must match. "SET TERM ^ ;" ends at ";" with the text "SET
            // TERM ^", which captures "^". Later, "SET TERM ; ^" ends at "^" and captures ";".
            const QRegularExpressionMatch match = setTerm.match(text);
            if (match.hasMatch())
                m_terminator = match.captured(1);
            else
                m_statements.append({text, m_startLine});
        }
        m_current.clear();
        m_startLine = 0;
        // The position moves past the terminator only after the statement is stored; the final
        // flush passes 0.
        m_pos += terminatorLength;
    }

    const QString &m_script;
    qsizetype m_pos = 0;
    int m_line = 1;
    int m_startLine = 0;
    QString m_terminator = QStringLiteral(";");
    QString m_current;
    QList<ScriptStatement> m_statements;
};

bool isCommit(const QString &statement)
{
    static const QRegularExpression commit(QStringLiteral("^COMMIT(\\s+WORK)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    // simplified() collapses whitespace, so "commit   work" also matches.
    return commit.match(statement.simplified()).hasMatch();
}

bool isIsqlSetting(const QString &statement)
{
    // Only the start is matched, so arguments may follow. \b stops a longer word such as "NAMESX"
    // from matching.
    static const QRegularExpression setting(QStringLiteral("^SET\\s+(SQL\\s+DIALECT|NAMES|AUTODDL)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    return setting.match(statement).hasMatch();
}

}

QList<ScriptStatement> splitScript(const QString &script)
{
    return ScriptSplitter(script).split();
}

void ScriptRunner::run(const QString &script)
{
    for (const ScriptStatement &statement : splitScript(script))
        runStatement(statement);
}

void ScriptRunner::runStatement(const ScriptStatement &statement)
{
    // COMMIT is handled here and never prepared.
    if (isCommit(statement.text)) {
        m_database.commitRetaining();
        return;
    }
    if (isIsqlSetting(statement.text))
        return;
    try {
        Statement prepared = m_database.prepare(statement.text);
        prepared.execute();
        // The commit lets later statements use the objects this DDL made.
        if (prepared.isDdl())
            m_database.commitRetaining();
    } catch (const Error &error) {
        // The error names the statement's start line and its first line of text.
        const QString firstLine = statement.text.section(u'\n', 0, 0).trimmed();
        throw error.withContext(QStringLiteral("Fehler im SQL-Skript in Zeile %1 (\"%2\"):")
                                    .arg(statement.line)
                                    .arg(firstLine));
    }
}

}
