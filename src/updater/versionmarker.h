#pragma once
#include <QString>

namespace velmo::updater {

// Linux programs carry no version resource: each program of the product has a version marker compiled
// into its file (programversion.cpp), the text kVersionMarkerPrefix followed by the version and a zero
// byte. readVersionMarker finds it in the file: the first marker followed by a version of digits and
// dots. Empty when the file cannot be read or carries no marker.
inline constexpr const char kVersionMarkerPrefix[] = "@(#)VELMO-FILEVERSION:";

QString readVersionMarker(const QString &file);

}
