#pragma once
#include <QString>

namespace velmo {

// The program's ten version texts (company, description, file version, internal name, copyright,
// trademarks, original file name, product name, product version, comments); field 2 is the file version.
QString versionField(int field);

}
