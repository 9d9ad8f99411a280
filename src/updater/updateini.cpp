/*
 * Parses update-list INI bytes into sections kept in file order, each holding its key/value
 * entries in file order. fromFile only reads the file and passes the bytes on. Both lookups walk a
 * section's entries linearly with a case-insensitive compare.
 */
#include "updater/updateini.h"
#include "common/win1252.h"

#include <QFile>

namespace velmo::updater {

// This returns an empty text both for a missing key and for an empty value; only has tells them
// apart.
QString UpdateIni::Section::value(const QString &key) const
{
    for (const Entry &entry : entries)
        if (entry.key.compare(key, Qt::CaseInsensitive) == 0)
            return entry.value;
    return QString();
}

bool UpdateIni::Section::has(const QString &key) const
{
    for (const Entry &entry : entries)
        if (entry.key.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

UpdateIni UpdateIni::fromBytes(const QByteArray &bytes)
{
    UpdateIni ini;
    QByteArray text = bytes;
    if (text.startsWith("\xEF\xBB\xBF"))  // a byte-order mark some editors write
        text.remove(0, 3);
    // Splitting at "\n" and then chopping one "\r" accepts both LF and CRLF line ends.
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(';'))
            continue;
        // Brackets and ";" are tested on the trimmed line, so indented headers and comments count
        // too, and "[ A ]" gives the section name "A".
        if (trimmed.startsWith('[') && trimmed.endsWith(']')) {
            ini.m_sections.append({fromWindows1252(trimmed.mid(1, trimmed.size() - 2)).trimmed(), {}});
            continue;
        }
        if (ini.m_sections.isEmpty())
            continue;
        // The "=" is searched in the untrimmed line, so only the key is trimmed; "Key = a " gives
        // the key "Key" and the value " a ".
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        const QString key = fromWindows1252(line.left(equals)).trimmed();
        if (key.isEmpty())
            continue;
        Section &section = ini.m_sections.last();
        // The has check keeps the first of a repeated key, whatever its letter case.
        if (!section.has(key))
            section.entries.append({key, fromWindows1252(line.mid(equals + 1))});
    }
    return ini;
}

UpdateIni UpdateIni::fromFile(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return fromBytes(in.readAll());
}

}
