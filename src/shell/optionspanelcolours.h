#pragma once
#include "common/namevaluelist.h"

#include <array>

namespace velmo {

// The colours of the main window's three button panels (main, master data, system), seven parts
// each, as the options window edits them. Options `PanelMain…`, `PanelStammdaten…`, `PanelSystem…`.
class PanelColourTable
{
public:
    static constexpr int kPanelCount = 3;
    static constexpr int kPartCount = 7;
    enum Part { GradientStart, GradientEnd, MirrorStart, MirrorEnd, Button, ButtonDisabled, ButtonFrame };

    // Each value from the options text; a missing value or one that is not a number becomes 0.
    static PanelColourTable fromOptions(const NameValueList &options);

    qint64 colour(int panel, int part) const { return m_colours[index(panel, part)]; }
    void setColour(int panel, int part, qint64 colour) { m_colours[index(panel, part)] = colour; }

    // "PanelMainHintergrund.Farbverlauf1=…" and so on: 21 lines, panel by panel, part by part.
    QStringList optionLines() const;

    static QStringList panelCaptions();   // "Hauptpanel", "Stammdaten", "System"
    static QStringList partNames();       // the seven name suffixes, "Hintergrund.Farbverlauf1" …

private:
    static int index(int panel, int part) { return panel * kPartCount + part; }
    std::array<qint64, kPanelCount * kPartCount> m_colours{};
};

}
