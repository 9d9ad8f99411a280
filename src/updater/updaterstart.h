#pragma once
#include "common/paths.h"
#include "updater/webupdate.h"

#include <QString>
#include <memory>

namespace velmo::updater {

// What the updater learns at start: its folders (those of the program it brings up to date, found the
// same way), the installed product, the key of the database access file and the update server.
//
// Settings in "velmodental.conf":
//   [UpdateServer] Address        the update server ("https://…"; without a scheme https is meant),
//                                 preset in the settings window
//   [UpdateServer] PublicKey      the update publisher's public keys whose signature of the update list
//                                 is trusted: base64 (as "velmowu --make-key" writes FILE.pub), several
//                                 separated by commas, e.g. "PublicKey=NEW…=, OLD…=" during a key rollover
//   [UpdateServer] AllowUnsigned  1: an unsigned list is taken from an https server whose certificate
//                                 was verified (an old server); never over http
//   [Network] CaFile              CA certificates trusted besides the system's
struct UpdaterStart
{
    AppPaths paths;
    UpdaterPlaces places;
    InstalledProduct product;
    QString server;
    QString publicKeys;  // the setting as written
    bool allowUnsigned = false;
    QString caFile;

    // Folders first: the download folder always, and with PROGRAMDATA unset the program's other data
    // folders too. A missing or unreadable settings file leaves the key and the server empty (the
    // database then cannot be opened; the server can be typed in the settings window).
    static UpdaterStart prepare(const AppPaths &paths, bool programDataSet);

    // The web update of this start: its places, product, server, trusted keys and CA file.
    std::unique_ptr<TWebUpdate> makeUpdate() const;
};

}

namespace velmo::updater {

// The settings window's port field holds a whole number (an empty field is shown as "0").
bool isProxyPort(const QString &text);
inline const QString kUpdaterPortMessage = QStringLiteral("Port muss einen numerischen Wert haben (z.B. 8001).");

// The message at start when the SQL tool is missing: the tool's path, then this text.
inline const QString kMissingIsqlMessage = QStringLiteral(" konnte nicht gefundne werden. DB-Updates werden nicht installiert.");

}
