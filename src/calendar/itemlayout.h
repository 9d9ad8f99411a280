#pragma once
#include <QDateTime>
#include <QList>

namespace velmo {

// Where an item goes inside its day column: items whose times overlap stand side by side, each in a lane
// of the group of items that overlap one another; an item alone takes the whole width.
struct ItemPlace
{
    int lane = 0;   // from the left, 0-based
    int lanes = 1;  // lanes of its group
};

struct TimeSpan
{
    QDateTime start;
    QDateTime end;  // an item ending as another starts does not overlap it
};

// The places of the spans of one day, in the order given.
QList<ItemPlace> layOutItems(const QList<TimeSpan> &spans);

}
