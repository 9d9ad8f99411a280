/*
 * Builds the list of named colours that the colour selectors offer, once, pairing each name in
 * kPaletteNames with its value in the form colourToWindows produces. buildPalette walks the names
 * in table order, so the selector order is the table order. Amethyst skips the lookup and takes
 * the fixed kAmethyst value. namedColourPalette keeps the result in a function-local static and
 * hands out a reference to it.
 */
#include "shell/colourpalette.h"
#include "common/colours.h"

#include <QColor>

namespace velmo {

namespace {

// Each name once, in the order the selector shows them. The values are the standard HTML/SVG
// colour values; Qt knows them by name.
constexpr const char *kPaletteNames[] = {
    // reds
    "IndianRed", "LightCoral", "Salmon", "DarkSalmon", "LightSalmon", "Crimson", "Red", "FireBrick", "DarkRed",
    // pinks
    "Pink", "LightPink", "HotPink", "DeepPink", "MediumVioletRed", "PaleVioletRed",
    // oranges
    "Coral", "Tomato", "OrangeRed", "DarkOrange", "Orange",
    // yellows
    "Gold", "Yellow", "LightYellow", "LemonChiffon", "LightGoldenrodYellow", "PapayaWhip", "Moccasin", "PeachPuff",
    "PaleGoldenrod", "Khaki", "DarkKhaki",
    // purples
    "Lavender", "Thistle", "Plum", "Violet", "Orchid", "Fuchsia", "Magenta", "MediumOrchid", "MediumPurple",
    "Amethyst", "BlueViolet", "DarkViolet", "DarkOrchid", "DarkMagenta", "Purple", "Indigo", "SlateBlue",
    "DarkSlateBlue", "MediumSlateBlue",
    // greens
    "GreenYellow", "Chartreuse", "LawnGreen", "Lime", "LimeGreen", "PaleGreen", "LightGreen", "MediumSpringGreen",
    "SpringGreen", "MediumSeaGreen", "SeaGreen", "ForestGreen", "Green", "DarkGreen", "YellowGreen", "OliveDrab",
    "Olive", "DarkOliveGreen", "MediumAquamarine", "DarkSeaGreen", "LightSeaGreen", "DarkCyan", "Teal",
    // blues and cyans
    "Aqua", "Cyan", "LightCyan", "PaleTurquoise", "Aquamarine", "Turquoise", "MediumTurquoise", "DarkTurquoise",
    "CadetBlue", "SteelBlue", "LightSteelBlue", "PowderBlue", "LightBlue", "SkyBlue", "LightSkyBlue",
    "DeepSkyBlue", "DodgerBlue", "CornflowerBlue", "RoyalBlue", "Blue", "MediumBlue", "DarkBlue", "Navy",
    "MidnightBlue",
    // browns
    "Cornsilk", "BlanchedAlmond", "Bisque", "NavajoWhite", "Wheat", "BurlyWood", "Tan", "RosyBrown", "SandyBrown",
    "Goldenrod", "DarkGoldenrod", "Peru", "Chocolate", "SaddleBrown", "Sienna", "Brown", "Maroon",
    // whites
    "White", "Snow", "HoneyDew", "MintCream", "Azure", "AliceBlue", "GhostWhite", "WhiteSmoke", "SeaShell", "Beige",
    "OldLace", "FloralWhite", "Ivory", "AntiqueWhite", "Linen", "LavenderBlush", "MistyRose",
    // greys
    "Gainsboro", "LightGray", "Silver", "DarkGray", "Gray", "DimGray", "LightSlateGray", "SlateGray",
    "DarkSlateGray", "Black",
};

// Not an HTML colour name; the selectors have always offered it.
constexpr qint64 kAmethyst = 0xCC6699;  // #9966CC

QList<NamedColour> buildPalette()
{
    QList<NamedColour> palette;
    for (const char *name : kPaletteNames) {
        const QString text = QLatin1String(name);
        // Every other name is looked up in lower case through QColor::fromString. Amethyst's
        // stored value already has its bytes in blue-green-red order: #9966CC is written as
        // 0xCC6699.
        const qint64 value = text == QLatin1String("Amethyst")
                                 ? kAmethyst
                                 : colourToWindows(QColor::fromString(text.toLower()));
        palette.append({text, value});
    }
    return palette;
}

}

const QList<NamedColour> &namedColourPalette()
{
    // Built on the first call only, and C++ makes that initialisation thread-safe. Every later
    // call returns the same list, so a reference stays valid for the rest of the program.
    static const QList<NamedColour> palette = buildPalette();
    return palette;
}

}
