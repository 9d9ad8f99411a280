#pragma once
#include "data/fb/database.h"

#include <QString>
#include <QTemporaryDir>

#include <stdexcept>

namespace velmo {

// Why the data of an earlier version cannot be read. The message is German; the current database was not
// changed.
class ImportError : public std::runtime_error
{
public:
    explicit ImportError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// The database of an earlier version as the import reads it: a private, read-only copy.
//
// The chosen file is never opened for work. A backup made with gbak is restored; a database file of this
// engine's format is backed up through the engine's backup service first (which changes nothing in it) and
// that backup restored. The copy lies in a private temporary folder under `workFolder` (only its owner may
// read it) and is made read-only, so nothing can be written to it; the folder goes with the object.
//
// The versions 3.x and 4.x kept their data in database files of older engines, which this engine cannot
// open at all: such a file is refused with a message that asks for a backup made with the gbak program of
// the old installation, which this engine can restore.
class ImportSource
{
public:
    // Throws ImportError, or fb::Error when the engine cannot back up or restore the file.
    ImportSource(const QString &file, const QString &workFolder);
    ~ImportSource();
    ImportSource(const ImportSource &) = delete;
    ImportSource &operator=(const ImportSource &) = delete;

    fb::Database &db() { return m_db; }
    // The read-only copy (for the tests).
    QString copyPath() const;

private:
    void restoreBackup(const QString &backupFile);

    QTemporaryDir m_folder;
    fb::Database m_db;
};

}
