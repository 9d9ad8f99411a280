/*
 * Keeps a text of name=value lines as a list, splitting on any line-break form and joining with
 * "\r\n". Every lookup scans the lines in order and compares the part before the first '=' without
 * regard to case. So the first matching line wins, and setValue replaces only that line. A line
 * without '=' counts as a name with no value.
 */
#include "common/namevaluelist.h"

#include <QRegularExpression>

namespace velmo {

void NameValueList::setText(const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    m_lines = text.split(lineBreak);
    // Trailing empty lines are dropped, so "a=1\r\n" gives one line and an empty text gives an
    // empty list. Empty lines in between stay.
    while (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
}

QString NameValueList::text() const
{
    return m_lines.join(QStringLiteral("\r\n"));
}

int NameValueList::indexOf(const QString &name) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        const QString &line = m_lines.at(i);
        const int eq = line.indexOf(QLatin1Char('='));
        const QStringView lineName = eq >= 0 ? QStringView(line).left(eq) : QStringView(line);
        if (lineName.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString NameValueList::value(const QString &name) const
{
    const int i = indexOf(name);
    if (i < 0)
        return QString();
    const QString &line = m_lines.at(i);
    const int eq = line.indexOf(QLatin1Char('='));
    // Only the first '=' splits, so "a=b=c" gives "b=c"; "a=" and a bare "a" both give an empty
    // value.
    return eq >= 0 ? line.mid(eq + 1) : QString();
}

void NameValueList::setValue(const QString &name, const QString &value)
{
    const int i = indexOf(name);
    // The name is stored as the caller spells it, so replacing "Foo=1" with name "FOO" also
    // changes the stored case.
    const QString line = name + QLatin1Char('=') + value;
    if (i < 0)
        m_lines << line;
    else
        m_lines[i] = line;
}

QStringList NameValueList::names() const
{
    QStringList result;
    for (const QString &line : m_lines)
        result << line.section(QLatin1Char('='), 0, 0);
    return result;
}

void NameValueList::wipe()
{
    for (QString &line : m_lines) {
        // Gives the line its own buffer first, so the overwrite does not reach other strings
        // sharing the same data.
        line.detach();
        for (QChar &c : line)
            c = QLatin1Char('X');
    }
    m_lines.clear();
}

}
