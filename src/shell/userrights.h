#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace velmo {

// The rights of one user, module by module in the fixed order of the rights text (the order of
// defaultRightsText()): whether he may read (open) the module and whether he may write (create,
// change, delete) in it. Writing implies reading, so every module holds "00", "10" or "11".
class UserRights
{
public:
    enum Kind { Read, Write };

    // The module keys in their order.
    static QStringList modules();

    // From a stored RECHTE text. A module that is missing or whose value is not exactly two characters
    // long gets "00"; a value that allows writing without reading ("01") gets "00" as well.
    static UserRights fromText(const QString &text);
    // Read-only on every module: what a new user starts with.
    static UserRights defaults();

    int count() const { return int(m_entries.size()); }
    QString module(int row) const { return m_entries.at(row).module; }
    bool allows(int row, Kind kind) const;
    QString value(int row) const;                  // "00", "10" or "11"
    QString value(const QString &module) const;    // any case; empty for an unknown module

    // Unticking "Lesen" also unticks "Schreiben"; ticking "Schreiben" also ticks "Lesen".
    void set(int row, Kind kind, bool on);
    void toggle(int row, Kind kind) { set(row, kind, !allows(row, kind)); }

    // The RECHTE text: one line "KEY=value" ended by CR LF per module, in order.
    QString text() const;

    bool operator==(const UserRights &other) const { return text() == other.text(); }

private:
    struct Entry {
        QString module;
        bool read = false;
        bool write = false;
    };
    QList<Entry> m_entries;
};

}
