/*
 * Reads and writes a grid's column widths in its own INI file. Each call opens the file afresh, so
 * the object holds nothing but the file name.
 */
#include "common/gridsettings.h"
#include "common/options.h"

#include <QSettings>

namespace velmo {

namespace {

QString columnKey(int column)
{
    return QStringLiteral("Col%1").arg(column);
}

}

GridSettings::GridSettings(const QString &file) : m_file(file) {}

QList<int> GridSettings::columnWidths(const QString &section) const
{
    QSettings settings(m_file, QSettings::IniFormat);
    settings.beginGroup(section);
    QList<int> widths;
    for (int column = 0;; ++column) {
        bool ok = false;
        const int width = settings.value(columnKey(column)).toInt(&ok);
        // A missing key, a non-number or a negative width ends the list. A gap at Col2 therefore
        // drops Col3 and every later column.
        if (!ok || width < 0)
            break;
        widths << width;
    }
    return widths;
}

void GridSettings::setColumnWidths(const QString &section, const QList<int> &widths)
{
    QSettings settings(m_file, QSettings::IniFormat);
    // The whole section is removed first, so keys of columns beyond the new count cannot survive
    // and be read back as extra widths.
    settings.remove(section);
    settings.beginGroup(section);
    for (int column = 0; column < widths.size(); ++column)
        settings.setValue(columnKey(column), widths.at(column));
    settings.endGroup();
    // Written out at once instead of when the QSettings object is destroyed.
    settings.sync();
}

bool GridSettings::inUse(const OptionReader &options)
{
    return options.readSwitch(QStringLiteral("SaveColumnSize"));
}

}
