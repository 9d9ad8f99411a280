#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

namespace velmo::updater {

// An INI text as the update server writes it (Windows-1252), read the way the update list needs it:
// sections in file order (two sections of the same name stay two), each line split at its first "=",
// keys compared without regard to letter case, values exactly as written (only the line end is cut).
// Lines before the first section, empty lines and lines beginning with ";" are skipped; of a key named
// twice in one section the first counts.
class UpdateIni
{
public:
    struct Entry
    {
        QString key;
        QString value;
    };
    struct Section
    {
        QString name;
        QList<Entry> entries;

        // The value of `key` (any letter case); empty when the section has no such key.
        QString value(const QString &key) const;
        bool has(const QString &key) const;
    };

    static UpdateIni fromBytes(const QByteArray &bytes);
    // An unreadable file gives no sections.
    static UpdateIni fromFile(const QString &file);

    const QList<Section> &sections() const { return m_sections; }

private:
    QList<Section> m_sections;
};

}
