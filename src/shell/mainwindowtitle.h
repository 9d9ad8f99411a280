#pragma once
#include <QString>

namespace velmo {

class TdmAllData;

// "Velmo Dental <version> - Kommandozentrale <laboratory name>"; without the name when it cannot be read.
QString mainWindowTitle(TdmAllData &data);

}
