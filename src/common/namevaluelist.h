#pragma once
#include <QString>
#include <QStringList>

namespace velmo {

// An ordered list of name=value lines as the options and rights texts hold them.
// Names are matched regardless of case; the first line with a name wins.
class NameValueList
{
public:
    NameValueList() = default;
    explicit NameValueList(const QString &text) { setText(text); }

    void setText(const QString &text);
    QString text() const;              // lines joined with "\r\n"
    const QStringList &lines() const { return m_lines; }

    bool contains(const QString &name) const { return indexOf(name) >= 0; }
    QString value(const QString &name) const;
    void setValue(const QString &name, const QString &value);
    QStringList names() const;

    // Overwrites every line in memory and empties the list (texts that held secrets).
    void wipe();

private:
    int indexOf(const QString &name) const;
    QStringList m_lines;
};

}
