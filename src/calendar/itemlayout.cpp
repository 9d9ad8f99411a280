#include "calendar/itemlayout.h"

#include <algorithm>
#include <numeric>

namespace velmo {

QList<ItemPlace> layOutItems(const QList<TimeSpan> &spans)
{
    QList<ItemPlace> places(spans.size());
    QList<int> order(spans.size());
    std::iota(order.begin(), order.end(), 0);
    // An item without length still takes a moment, so that it overlaps what runs at its time.
    const auto endOf = [&](int i) { return std::max(spans[i].end, spans[i].start.addSecs(1)); };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (spans[a].start != spans[b].start)
            return spans[a].start < spans[b].start;
        return endOf(a) > endOf(b);
    });

    QList<int> group;            // indexes of the current group of overlapping items
    QList<QDateTime> laneEnds;   // per lane of the group: when its last item ends
    QDateTime groupEnd;
    const auto closeGroup = [&] {
        for (int i : group)
            places[i].lanes = int(laneEnds.size());
        group.clear();
        laneEnds.clear();
    };
    for (int i : order) {
        if (!group.isEmpty() && spans[i].start >= groupEnd)
            closeGroup();
        int lane = 0;
        while (lane < laneEnds.size() && laneEnds[lane] > spans[i].start)
            ++lane;
        if (lane == laneEnds.size())
            laneEnds << endOf(i);
        else
            laneEnds[lane] = endOf(i);
        places[i].lane = lane;
        group << i;
        groupEnd = group.size() == 1 ? endOf(i) : std::max(groupEnd, endOf(i));
    }
    closeGroup();
    return places;
}

}
