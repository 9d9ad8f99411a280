/*
 * Converts the 21 panel colour options between the options text and a flat array indexed as panel
 * * 7 + part. fromOptions and optionLines both walk panelColourOptionNames() in the same order, so
 * position i in that list is position i in the array. partNames derives the seven part suffixes
 * from the names of the main panel.
 */
#include "shell/optionspanelcolours.h"
#include "common/defaults.h"

namespace velmo {

PanelColourTable PanelColourTable::fromOptions(const NameValueList &options)
{
    PanelColourTable table;
    const QStringList names = panelColourOptionNames();
    for (int i = 0; i < names.size(); ++i) {
        bool ok = false;
        const qint64 value = options.value(names.at(i)).trimmed().toLongLong(&ok);
        // A missing or non-numeric value becomes 0 rather than the default colour.
        table.m_colours[i] = ok ? value : 0;
    }
    return table;
}

QStringList PanelColourTable::optionLines() const
{
    QStringList lines;
    const QStringList names = panelColourOptionNames();
    for (int i = 0; i < names.size(); ++i)
        lines << names.at(i) + QLatin1Char('=') + QString::number(m_colours[i]);
    return lines;
}

QStringList PanelColourTable::panelCaptions()
{
    return {QStringLiteral("Hauptpanel"), QStringLiteral("Stammdaten"), QStringLiteral("System")};
}

QStringList PanelColourTable::partNames()
{
    const QStringList names = panelColourOptionNames();
    const QString prefix = QStringLiteral("PanelMain");
    QStringList parts;
    // Assumes the first seven names are the main panel's, each starting with "PanelMain";
    // stripping that prefix leaves the suffix shared by all three panels.
    for (int part = 0; part < kPartCount; ++part)
        parts << names.at(part).mid(prefix.size());
    return parts;
}

}
