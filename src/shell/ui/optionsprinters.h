#pragma once
#include <QStringList>

namespace velmo {

// The system's printers in the order the options store them: a printer option holds the position of
// its printer in this list (0 = the first). Every window and report that turns such a number into a
// printer uses this list.
QStringList printerNames();

// The printer an option's number stands for; empty (the system's default printer) when the number
// is outside the list, e.g. on a workstation with fewer printers.
QString printerNameAt(int index);

}
