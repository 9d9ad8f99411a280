/*
 * Holds a user's rights as one entry per module key, in the order read from defaultRightsText().
 * Parsing, the accessors and text() all work on that list by row.
 */
#include "shell/userrights.h"
#include "common/defaults.h"
#include "common/namevaluelist.h"

namespace velmo {

QStringList UserRights::modules()
{
    // Built on the first call and reused, so a stored text never adds or drops modules.
    static const QStringList names = NameValueList(defaultRightsText()).names();
    return names;
}

UserRights UserRights::fromText(const QString &text)
{
    const NameValueList stored(text);
    UserRights rights;
    for (const QString &module : modules()) {
        const QString value = stored.value(module);
        Entry entry{module};
        // Only a two-character value is read: "10" gives read only, "11" gives read and write, and
        // "01" gives neither because write needs read.
        if (value.size() == 2) {
            entry.read = value.at(0) == QLatin1Char('1');
            entry.write = entry.read && value.at(1) == QLatin1Char('1');
        }
        rights.m_entries.append(entry);
    }
    return rights;
}

UserRights UserRights::defaults() { return fromText(defaultRightsText()); }

bool UserRights::allows(int row, Kind kind) const
{
    const Entry &entry = m_entries.at(row);
    return kind == Read ? entry.read : entry.write;
}

QString UserRights::value(int row) const
{
    const Entry &entry = m_entries.at(row);
    return QString(entry.read ? QLatin1Char('1') : QLatin1Char('0')) + (entry.write ? QLatin1Char('1') : QLatin1Char('0'));
}

QString UserRights::value(const QString &module) const
{
    for (int row = 0; row < count(); ++row)
        if (m_entries.at(row).module.compare(module, Qt::CaseInsensitive) == 0)
            return value(row);
    return {};
}

void UserRights::set(int row, Kind kind, bool on)
{
    Entry &entry = m_entries[row];
    if (kind == Read) {
        entry.read = on;
        if (!on)
            entry.write = false;
    } else {
        entry.write = on;
        if (on)
            entry.read = true;
    }
}

QString UserRights::text() const
{
    QString result;
    // Example: a module X with read only yields the line "X=10\r\n".
    for (int row = 0; row < count(); ++row)
        result += m_entries.at(row).module + QLatin1Char('=') + value(row) + QStringLiteral("\r\n");
    return result;
}

}
