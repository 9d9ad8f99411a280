#pragma once

#include <QString>

namespace velmo::fb {

// Folder of Debian's Firebird 3 files (plugins, messages, character sets).
QString debianFirebirdFolder();

// Sets up a private Firebird root folder for the embedded engine and names it in the environment variable
// FIREBIRD, so that several processes (the program, the updater, isql-fb) can open the same database
// file at once. Debian's own configuration runs the embedded engine as ServerMode = Super, which locks the
// file to one process; the private firebird.conf says ServerMode = SuperClassic. The folder links to
// Debian's plugins, lib, firebird.msg and plugins.conf and holds a copy of intl/ (with intl/ as a link
// the engine does not find the character set ISO8859_1).
//
// Call it before the first use of the Firebird client library in the process: the library reads
// FIREBIRD once. Child processes inherit the variable; another process (isql-fb in a shell) must be
// started with FIREBIRD=<rootFolder> too.
//
// The engines of all processes meet in the lock folder <rootFolder>/lock (FIREBIRD_LOCK) and keep their
// temporary files in <rootFolder>/tmp (FIREBIRD_TMP), both the program's own, so it runs as any user;
// Firebird's default /tmp/firebird belongs to the server package. Another process that opens the same
// database file (isql-fb in a shell) must be started with the same FIREBIRD and FIREBIRD_LOCK.
//
// Throws an Error when the folder cannot be set up. Running it again repairs the folder.
void prepareEmbeddedEngine(const QString &rootFolder, const QString &firebirdFolder = debianFirebirdFolder());

// The embedded engine keeps its lock table, event table and monitoring data in files of the lock folder
// that it maps into memory. Such a file is made at its full size without its disk space; once the disk is
// full, the first touch of a page never written kills the process (SIGBUS) instead of failing a write.
// So the engine's files are given their disk space at once (and some room to grow), and an embedded
// database is not opened while the disk of the lock folder has too little room for the files the engine
// makes for it.
//
// Reserves the space of the files in the lock folder (FIREBIRD_LOCK); nothing without one (no embedded
// engine in this process). Quiet: a file that cannot be reserved stays as it is.
void reserveEngineFiles();
// Throws an Error ("Kein Speicherplatz …", naming the folder) when the lock folder's disk has less room
// than the engine needs to open another database.
void checkRoomForEngine();

// Ends the database engine of this process before the program ends: work the engine still does on its
// own threads for a request that was given up (a backup whose output could not be stored any more, a
// restore that was stopped) is ended and waited for, and every attachment left is detached. Without it
// the client library unloads the engine at exit while such a thread still runs (a crash at the end).
// Quiet: a failure is only written to the log. No use of the database afterwards.
void shutDownEngine();

}
