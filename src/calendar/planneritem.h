#pragma once
#include <QColor>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace velmo {

// One appointment (a row of PLANNER). Colours are kept as the Windows colour integers the rows hold
// (0x00BBGGRR, or 0x80000000 + n for a system colour), so that a row written by the older program goes
// back unchanged; colour() shows them.
struct PlannerItem
{
    QString key;        // KEYFIELD
    QDateTime start;
    QDateTime end;
    QString subject;    // the item's caption
    QString notes;      // the item's text
    QVariant image;     // the planner's resource field (an integer, or null)
    QString url;
    int shape = 0;
    bool flashing = false;
    qint64 baseColor = 0;
    qint64 trackColor = 0;
    qint64 selColor = 0;
    qint64 selFontColor = 0;
    bool reminder = false;
    int remindBeforeMinutes = 0;  // alarm lead time
    QString remindMessage;
    QString remindAddress;

    bool operator==(const PlannerItem &other) const = default;
};

// A new appointment at a time: caption "Neu", text "Neuer Eintrag", the colours of a new item (the
// info background, maroon time track, the inactive caption's text colour when selected) and a new key.
PlannerItem newPlannerItem(const QDateTime &start, const QDateTime &end);

// A new unique KEYFIELD value.
QString newPlannerKey();

// Windows colour values the planner uses.
namespace wincolour {
inline constexpr qint64 InfoBackground = 0x80000018;
inline constexpr qint64 InactiveCaptionText = 0x80000013;
inline constexpr qint64 HighlightText = 0x8000000E;
inline constexpr qint64 Maroon = 0x000080;
inline constexpr qint64 Blue = 0xFF0000;
}

// The alarm lead time as the rows hold it: a time of day on 30 December 1899 (whole days on the days
// after it). Minutes from that moment; a value before it counts as no lead time.
int leadMinutesFromStored(const QVariant &stored);
QDateTime storedLead(int minutes);

// The time an item's alarm is due.
inline QDateTime alarmTime(const PlannerItem &item) { return item.start.addSecs(-qint64(item.remindBeforeMinutes) * 60); }

}
