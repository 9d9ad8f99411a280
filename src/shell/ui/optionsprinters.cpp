/*
 * Turns stored printer numbers into names by position in Qt's list of available printers, giving
 * an empty name when the number falls outside it.
 */
#include "shell/ui/optionsprinters.h"

#include <QPrinterInfo>

namespace velmo {

QStringList printerNames()
{
    return QPrinterInfo::availablePrinterNames();
}

QString printerNameAt(int index)
{
    const QStringList names = printerNames();
    return index >= 0 && index < names.size() ? names.at(index) : QString();
}

}
