#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace velmo {

// How a user of the versions 3.x and 4.x becomes a user of this version.

// The rights list of an imported user from the old rights value: a list (it has a line break) is taken as it
// is; otherwise two characters per area, padded with "1" to 24 characters, followed by the two areas the
// old versions did not have (full rights). Without an old value (the column cannot be read): read-only rights
// in every area.
QString importedUserRights(const std::optional<QString> &oldRights);

// The options list of an imported user, built from the columns of the old user row (`column` gives a
// column's value as text, nothing when the old table has no such column). Switches are "1" for "T", "0"
// otherwise and "1" when the column is missing; a missing text column gives the default options instead.
using OldColumn = std::function<std::optional<QString>(const QString &column)>;
QString importedUserOptions(const OldColumn &column);

}
