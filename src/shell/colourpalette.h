#pragma once
#include <QList>
#include <QString>

namespace velmo {

struct NamedColour {
    QString name;
    qint64 windowsColour;  // 0x00BBGGRR
};

// The named colours the colour selectors offer: the 140 HTML colour names grouped by hue (reds,
// pinks, oranges, yellows, purples, greens, blues and cyans, browns, whites, greys; from "IndianRed"
// to "Black") with their standard values, and "Amethyst" (#9966CC) after "MediumPurple": 141 colours.
const QList<NamedColour> &namedColourPalette();

}
