/*
 * Finds the column that the nth question mark of a statement is written to or compared with, using
 * a light token scan rather than a parse. tokenize splits the text into words, parameters and
 * symbols, each tagged with its bracket depth; it drops comments and reduces string literals to a
 * single quote symbol. parameterColumn locates the parameter's token and, depending on the first
 * words, asks insertedColumn (INSERT, UPDATE OR INSERT) or assignedColumn (UPDATE). When neither
 * gives a result it falls back to comparedColumn, which looks at the tokens just before the
 * parameter. An empty string means no column was found.
 */
#include "data/fb/parametercolumns.h"

#include <QList>

namespace velmo::fb::detail {

namespace {

struct Token
{
    enum Kind { Word, Parameter, Symbol };
    Kind kind;
    QString text;  // words upper case (quoted identifiers as written), symbols as written
    int depth;     // bracket depth at the token
};

QList<Token> tokenize(const QString &sql)
{
    QList<Token> tokens;
    int depth = 0;
    for (qsizetype i = 0; i < sql.size();) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (sql.mid(i, 2) == QLatin1String("--")) {
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? sql.size() : end;
        } else if (sql.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? sql.size() : end + 2;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype end = i + 1;
            for (;; ++end) {
                end = sql.indexOf(c, end);
                if (end < 0 || end + 1 >= sql.size() || sql.at(end + 1) != c)
                    break;
            }
            // Without a closing quote the token runs to the end of the text.
            if (end < 0)
                end = sql.size() - 1;
            // A quoted identifier keeps its case and loses its quotes. A string literal becomes a
            // single ' symbol, so nothing inside it is read as a word or a parameter.
            if (c == QLatin1Char('"'))  // a quoted identifier
                tokens.append({Token::Word, sql.mid(i + 1, end - i - 1), depth});
            else
                tokens.append({Token::Symbol, QStringLiteral("'"), depth});
            i = end + 1;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            qsizetype end = i + 1;
            // Inside a word, digits, underscores and $ also count. The word is upper-cased so the
            // lookups below can compare it with upper-case keywords.
            while (end < sql.size() && (sql.at(end).isLetterOrNumber() || sql.at(end) == QLatin1Char('_')
                                        || sql.at(end) == QLatin1Char('$')))
                ++end;
            tokens.append({Token::Word, sql.mid(i, end - i).toUpper(), depth});
            i = end;
        } else if (c == QLatin1Char('?')) {
            tokens.append({Token::Parameter, QStringLiteral("?"), depth});
            ++i;
        } else {
            // Two-character operators become one symbol, so comparedColumn sees <= rather than <
            // followed by =.
            static const QStringList twoCharacterSymbols{"<>", "!=", "<=", ">=", "||"};
            const QString two = sql.mid(i, 2);
            const QString symbol = twoCharacterSymbols.contains(two) ? two : QString(c);
            // Depth is lowered before a closing bracket is stored and raised after an opening one
            // is stored, so both brackets carry the outer depth. In F(?) the brackets have depth 0
            // and the ? has depth 1.
            if (symbol == QLatin1String(")"))
                --depth;
            tokens.append({Token::Symbol, symbol, depth});
            if (symbol == QLatin1String("("))
                ++depth;
            i += symbol.size();
        }
    }
    return tokens;
}

bool isWord(const QList<Token> &tokens, qsizetype at, const char *word)
{
    // Out-of-range positions yield false, so callers can look at at - 1 or at + 1 without checking
    // bounds; isSymbol below works the same way.
    return at >= 0 && at < tokens.size() && tokens[at].kind == Token::Word && tokens[at].text == QLatin1String(word);
}

bool isSymbol(const QList<Token> &tokens, qsizetype at, const char *symbol)
{
    return at >= 0 && at < tokens.size() && tokens[at].kind == Token::Symbol && tokens[at].text == QLatin1String(symbol);
}

qsizetype parameterToken(const QList<Token> &tokens, int index)
{
    int seen = 0;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        // seen++ compares before counting, so index 0 finds the first Parameter token.
        if (tokens[i].kind == Token::Parameter && seen++ == index)
            return i;
    }
    return -1;
}

// The bracketed list of names starting at `open` ("(" A, B, … ")"); `end` receives the position after it.
QStringList nameList(const QList<Token> &tokens, qsizetype open, qsizetype *end)
{
    QStringList names;
    // The list ends at the first token shallower than its contents, which is the closing bracket.
    // Only words directly inside the list count, and a word followed by "." is a qualifier, so
    // (T.A, B) gives the names A and B.
    const int depth = tokens[open].depth + 1;
    qsizetype i = open + 1;
    for (; i < tokens.size() && !(tokens[i].depth < depth); ++i) {
        if (tokens[i].kind == Token::Word && tokens[i].depth == depth && !isSymbol(tokens, i + 1, "."))
            names << tokens[i].text;
    }
    *end = i + 1;  // after ")"
    return names;
}

// The position (counted from 0) of the top-level item of a comma-separated list that holds `target`:
// the list starts at `from` at bracket depth `depth` and ends at `until` (exclusive).
int itemOf(const QList<Token> &tokens, qsizetype from, qsizetype until, int depth, qsizetype target)
{
    int item = 0;
    // Counts commas at the list's own depth that come before target. In (?, UPPER(?, 'x'), ?) the
    // third ? is item 2, because the comma inside UPPER sits one level deeper.
    for (qsizetype i = from; i < until && i < target; ++i) {
        if (tokens[i].depth == depth && isSymbol(tokens, i, ","))
            ++item;
    }
    return item;
}

QString insertedColumn(const QList<Token> &tokens, qsizetype parameter)
{
    // Takes the first INTO, then the first bracket after it. If there is no INTO, or that bracket
    // is not at the top level, no column list is assumed and nothing is returned.
    qsizetype into = 0;
    while (into < tokens.size() && !isWord(tokens, into, "INTO"))
        ++into;
    qsizetype open = into + 1;
    while (open < tokens.size() && !isSymbol(tokens, open, "("))
        ++open;
    if (open >= tokens.size() || tokens[open].depth != 0)
        return {};
    qsizetype afterColumns = 0;
    const QStringList columns = nameList(tokens, open, &afterColumns);
    // VALUES (…): the parameter must lie inside that bracket, and its top-level item picks the
    // column by position. In INSERT INTO T (A, B) VALUES (?, ?) the second ? follows one depth-1
    // comma, so it is item 1, column B. An item past the column list gives an empty string.
    if (isWord(tokens, afterColumns, "VALUES") && isSymbol(tokens, afterColumns + 1, "(")) {
        const qsizetype first = afterColumns + 2;
        if (parameter < first || tokens[parameter].depth < 1)
            return {};
        qsizetype close = first;
        // close stops at the first token back at depth 0, the closing bracket of VALUES.
        while (close < tokens.size() && tokens[close].depth >= 1)
            ++close;
        if (parameter >= close)
            return {};
        return columns.value(itemOf(tokens, first, close, 1, parameter));
    }
    // INSERT … SELECT: the parameters between SELECT and the top-level FROM belong to the select
    // list and are matched by position. Without a FROM, the list runs to the end.
    if (isWord(tokens, afterColumns, "SELECT")) {
        qsizetype from = afterColumns + 1;
        while (from < tokens.size() && !(tokens[from].depth == 0 && isWord(tokens, from, "FROM")))
            ++from;
        if (parameter <= afterColumns || parameter >= from)
            return {};
        return columns.value(itemOf(tokens, afterColumns + 1, from, 0, parameter));
    }
    return {};
}

QString assignedColumn(const QList<Token> &tokens, qsizetype parameter)
{
    // Only the first SET counts; a parameter before it has no assigned column.
    qsizetype set = 0;
    while (set < tokens.size() && !isWord(tokens, set, "SET"))
        ++set;
    if (parameter <= set)
        return {};
    QString column;
    // Walks the top-level tokens from SET up to the parameter and keeps the word left of the last
    // "=". In SET A = ?, B = UPPER(?) the last top-level "=" is after B, so the second ? maps to
    // B. Reaching WHERE or a later clause means the parameter sits in a condition, which is left
    // to comparedColumn.
    for (qsizetype i = set + 1; i < parameter; ++i) {
        if (tokens[i].depth != 0)
            continue;
        if (isWord(tokens, i, "WHERE") || isWord(tokens, i, "RETURNING") || isWord(tokens, i, "PLAN")
            || isWord(tokens, i, "ORDER") || isWord(tokens, i, "ROWS"))
            return {};
        if (isSymbol(tokens, i, "=") && i > 0 && tokens[i - 1].kind == Token::Word)
            column = tokens[i - 1].text;
    }
    return column;
}

// "X.NAME = ?", "NAME LIKE ?", "NAME STARTING WITH ?", "NAME CONTAINING ?"
QString comparedColumn(const QList<Token> &tokens, qsizetype parameter)
{
    // Steps back over the operator, then over an optional NOT. In X.NAME = ? the word before "="
    // is NAME, and the qualifier X is never reached. In NAME NOT LIKE ? both LIKE and NOT are
    // skipped.
    qsizetype i = parameter - 1;
    if (isWord(tokens, i, "WITH") && isWord(tokens, i - 1, "STARTING"))
        i -= 2;
    else if (isWord(tokens, i, "LIKE") || isWord(tokens, i, "CONTAINING") || isWord(tokens, i, "STARTING"))
        i -= 1;
    else if (i >= 0 && tokens[i].kind == Token::Symbol
             && QStringList({"=", "<>", "!=", "<", ">", "<=", ">="}).contains(tokens[i].text))
        i -= 1;
    else
        return {};
    if (isWord(tokens, i, "NOT"))
        --i;
    // Anything other than a word before the operator, such as a bracket or a literal, gives no
    // column.
    if (i >= 0 && tokens[i].kind == Token::Word)
        return tokens[i].text;
    return {};
}

}

QString parameterColumn(const QString &sql, int index)
{
    const QList<Token> tokens = tokenize(sql);
    const qsizetype parameter = parameterToken(tokens, index);
    if (parameter < 0)
        return {};
    QString column;
    // UPDATE OR INSERT has a column list like INSERT, so it is tested before plain UPDATE.
    if (isWord(tokens, 0, "INSERT") || (isWord(tokens, 0, "UPDATE") && isWord(tokens, 1, "OR")))
        column = insertedColumn(tokens, parameter);
    else if (isWord(tokens, 0, "UPDATE"))
        column = assignedColumn(tokens, parameter);
    // The positional or assigned answer wins. comparedColumn only fills in when that found
    // nothing, for example for a ? in the WHERE clause of an UPDATE.
    if (column.isEmpty())
        column = comparedColumn(tokens, parameter);
    return column;
}

}
