#pragma once
#include <QList>
#include <QString>

namespace velmo {

class OptionReader;

// The workstation's grid settings file "velmodental.ini" (AppPaths::gridSettingsFile): column widths
// of a grid, one INI section per grid ("Beleg" for the document editor's position grid), one key per
// column ("Col0", "Col1", …). Nothing else is stored in it.
//
//     GridSettings settings(data.paths().gridSettingsFile());
//     if (GridSettings::inUse(data.values().optionReader()))
//         applyWidths(settings.columnWidths(GridSettings::kDocumentEditorSection));
class GridSettings
{
public:
    explicit GridSettings(const QString &file);

    // The stored widths from column 0 on; empty when the section holds none. Reading stops at the first
    // column without a valid width.
    QList<int> columnWidths(const QString &section) const;
    // Replaces the section's widths.
    void setColumnWidths(const QString &section, const QList<int> &widths);

    // The option `SaveColumnSize` decides whether the document editor keeps its column widths here.
    static bool inUse(const OptionReader &options);

    static inline const QString kDocumentEditorSection = QStringLiteral("Beleg");

private:
    QString m_file;
};

}
