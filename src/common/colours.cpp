/*
 * Converts between Windows colour integers and QColor. Values whose high byte marks a system
 * colour are looked up as a role of the application's current palette. Any other value is split
 * into its red, green and blue bytes, and the reverse conversion builds only RGB values.
 */
#include "common/colours.h"

#include <QGuiApplication>
#include <QPalette>

#include <optional>

namespace velmo {

namespace {

struct SystemColourRole {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// Index 25 and any index above 30 have no case and yield nullopt, which the caller turns into
// black.
std::optional<SystemColourRole> systemColourRole(int index)
{
    constexpr auto A = QPalette::Active;
    constexpr auto I = QPalette::Inactive;
    constexpr auto D = QPalette::Disabled;
    switch (index) {
    case 0: return SystemColourRole{A, QPalette::Button};
    case 1: return SystemColourRole{A, QPalette::Dark};
    case 2: return SystemColourRole{A, QPalette::Highlight};
    case 3: return SystemColourRole{I, QPalette::Highlight};
    case 4: return SystemColourRole{A, QPalette::Window};
    case 5: return SystemColourRole{A, QPalette::Base};
    case 6: return SystemColourRole{A, QPalette::Shadow};
    case 7: return SystemColourRole{A, QPalette::WindowText};
    case 8: return SystemColourRole{A, QPalette::Text};
    case 9: return SystemColourRole{A, QPalette::HighlightedText};
    case 10: return SystemColourRole{A, QPalette::Window};
    case 11: return SystemColourRole{A, QPalette::Window};
    case 12: return SystemColourRole{A, QPalette::Dark};
    case 13: return SystemColourRole{A, QPalette::Highlight};
    case 14: return SystemColourRole{A, QPalette::HighlightedText};
    case 15: return SystemColourRole{A, QPalette::Button};
    case 16: return SystemColourRole{A, QPalette::Mid};
    case 17: return SystemColourRole{D, QPalette::Text};
    case 18: return SystemColourRole{A, QPalette::ButtonText};
    case 19: return SystemColourRole{I, QPalette::HighlightedText};
    case 20: return SystemColourRole{A, QPalette::Light};
    case 21: return SystemColourRole{A, QPalette::Shadow};
    case 22: return SystemColourRole{A, QPalette::Midlight};
    case 23: return SystemColourRole{A, QPalette::ToolTipText};
    case 24: return SystemColourRole{A, QPalette::ToolTipBase};
    case 26: return SystemColourRole{A, QPalette::Link};
    case 27: return SystemColourRole{A, QPalette::Highlight};
    case 28: return SystemColourRole{I, QPalette::Highlight};
    case 29: return SystemColourRole{A, QPalette::Highlight};
    case 30: return SystemColourRole{A, QPalette::Window};
    default: return std::nullopt;
    }
}

}

bool isWindowsSystemColour(qint64 value)
{
    // Truncating to 32 bits makes the signed and unsigned forms agree: -16777213 becomes
    // 0xFF000003, high byte 0xFF.
    const quint32 bits = quint32(value);
    const quint32 highByte = bits >> 24;
    return highByte == 0x80 || highByte == 0xFF;
}

QColor colourFromWindows(qint64 value)
{
    const quint32 bits = quint32(value);
    if (isWindowsSystemColour(value)) {
        // Only the low byte is the index: 0x80000005 gives 5, the active Base colour.
        const std::optional<SystemColourRole> role = systemColourRole(int(bits & 0xFF));
        if (!role)
            return QColor(Qt::black);
        return QGuiApplication::palette().color(role->group, role->role);
    }
    // 0x00336699 gives red 0x99, green 0x66 and blue 0x33; any other high byte is ignored.
    return QColor(int(bits & 0xFF), int((bits >> 8) & 0xFF), int((bits >> 16) & 0xFF));
}

qint64 colourToWindows(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    // Red 0x12, green 0x34 and blue 0x56 give 0x563412; the high byte stays zero, so the result
    // never reads back as a system colour.
    return qint64(rgb.red()) | (qint64(rgb.green()) << 8) | (qint64(rgb.blue()) << 16);
}

}
