#pragma once
#include "common/paths.h"
#include "data/fb/connectionsettings.h"

#include <QString>
#include <QStringList>

namespace velmo {

// The laboratory's database as "dbconf.ini" names it, and the program's folders its backups and temporary
// files go to.
struct DatabaseLocation
{
    fb::ConnectionSettings settings;  // the live database (embedded: a local file; else on a server)
    QString backupFolder;             // the backups, ending with '/'
    QString workFolder;               // local temporary files, ending with '/'

    bool embedded() const { return settings.server.isEmpty(); }
    // The same engine and login, another database file (beside the live one for a server: its path there).
    fb::ConnectionSettings other(const QString &path) const;

    // Throws std::runtime_error when "dbconf.ini" cannot be read.
    static DatabaseLocation configured(const AppPaths &paths, const QString &cipherKey);
};

// One line per attachment to the database other than the caller's own (one per workstation or program that
// works on it): address or computer, program, user and since when. The engine's own attachments (garbage
// collector, cache writer) do not count. Throws fb::Error when the database cannot be opened.
QStringList otherAttachments(const fb::ConnectionSettings &settings);

// Whether the database holds the tables of this program (its users, documents, positions, laboratory data).
bool isProgramDatabase(const fb::ConnectionSettings &settings);

// The size of the database in bytes (its pages), 0 when it cannot be told.
qint64 databaseSize(const fb::ConnectionSettings &settings);

}
