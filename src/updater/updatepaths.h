#pragma once
#include <QString>
#include <optional>

namespace velmo::updater {

// Names and folders that an update list gives. The list is written for Windows: its destinations use
// backslashes and are relative to the program folder (".\vorlagen", "vorlagen\briefe", "." or empty
// for the program folder itself).

// A bare file name: not empty, not "." or "..", without a folder separator ("/" or "\") or drive.
bool isPlainFileName(const QString &name);

// The folder (ending in "/") that `destination` names below `programFolder`: a leading ".\" is dropped,
// backslashes become "/", a text shorter than two characters names the program folder. Nothing when
// the destination is absolute, has a drive, climbs with "..", or leads (through a link) outside the
// program folder.
std::optional<QString> destinationFolder(const QString &programFolder, const QString &destination);

// The destination folder followed by the file name; nothing when either is refused.
std::optional<QString> destinationPath(const QString &programFolder, const QString &destination,
                                       const QString &fileName);

// Whether `path` lies inside `folder` (after resolving links of the parts that exist).
bool staysInside(const QString &folder, const QString &path);

}
