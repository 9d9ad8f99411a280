/*
 * Maps PLANNER rows to PlannerItem and back. Every SELECT uses kColumns, so itemOf reads the
 * columns by position, and insert binds its values in the same order. Writes turn colours into
 * signed 32-bit integers, the lead time into its stored date-time and empty texts into NULL, then
 * commit unless an all-or-nothing step is running. The text search binds LIKE patterns built by
 * containsPattern and goes forward one row at a time by start and key.
 */
#include "calendar/plannerstore.h"

#include "data/datamodule.h"
#include "data/fb/database.h"

namespace velmo {

namespace {

// The order here must match the indexes in itemOf and the order of the values bound in insert.
const char *const kColumns =
    "KEYFIELD, STARTTIME, ENDTIME, SUBJECT, NOTES, IMAGE, URL, SHAPE, FLASHING, BASECOLOR, TRACKCOLOR, "
    "SELCOLOR, SELFONTCOLOR, REMINDER, REMINDBEFORE, REMINDMSG, REMINDADDRESS";

QString select(const char *rest)
{
    return QStringLiteral("SELECT %1 FROM PLANNER %2").arg(QLatin1String(kColumns), QLatin1String(rest));
}

// A colour column: the stored integer read as the unsigned 32-bit colour value (a system colour is
// stored as a negative number), or the given colour when the row has none.
qint64 colourOf(const QVariant &value, qint64 fallback)
{
    // For example, a stored -2147483624 becomes 0x80000018, InfoBackground, while a plain colour
    // such as 128 stays 128.
    return value.isNull() ? fallback : qint64(quint32(qint32(value.toLongLong())));
}

// Colour integers go into an INTEGER column: system colours (0x80000000 + n) as the negative number
// the older program stored.
QVariant storedColour(qint64 colour)
{
    // The reverse of colourOf: 0x80000018 is written as -2147483624, and Maroon (0x000080) as 128.
    return QVariant(qint32(quint32(colour)));
}

PlannerItem itemOf(const fb::Row &row)
{
    PlannerItem item;
    item.key = row.value(0).toString();
    item.start = row.value(1).toDateTime();
    item.end = row.value(2).toDateTime();
    item.subject = row.value(3).toString();
    item.notes = row.value(4).toString();
    item.image = row.value(5);
    item.url = row.value(6).toString();
    item.shape = row.value(7).toInt();
    // BOOLEAN, or SMALLINT 0/1 in a database the structure repair has not converted yet.
    item.flashing = row.value(8).toBool();
    item.baseColor = colourOf(row.value(9), wincolour::InfoBackground);
    item.trackColor = colourOf(row.value(10), wincolour::Maroon);
    item.selColor = colourOf(row.value(11), wincolour::InactiveCaptionText);
    item.selFontColor = colourOf(row.value(12), wincolour::HighlightText);
    item.reminder = row.value(13).toBool();
    item.remindBeforeMinutes = leadMinutesFromStored(row.value(14));
    item.remindMessage = row.value(15).toString();
    item.remindAddress = row.value(16).toString();
    // A missing end, or one before the start, becomes 30 minutes after the start, so readers can
    // rely on end ≥ start.
    if (!item.end.isValid() || item.end < item.start)
        item.end = item.start.addSecs(30 * 60);
    return item;
}

QList<PlannerItem> itemsOf(const QList<fb::Row> &rows)
{
    QList<PlannerItem> result;
    for (const fb::Row &row : rows)
        result << itemOf(row);
    return result;
}

QVariant textOrNull(const QString &text)
{
    // An empty text is written as NULL.
    return text.isEmpty() ? QVariant() : QVariant(text);
}

}

QString containsPattern(const QString &text)
{
    QString escaped;
    for (const QChar c : text) {
        // Each backslash, "%" and "_" is prefixed with a backslash; "50%" becomes "%50\%%".
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

QList<PlannerItem> PlannerStore::startingBetween(const QDate &first, const QDate &last)
{
    // The range is half-open, ending at midnight after the last day, so appointments late on the
    // last day are included.
    return itemsOf(m_data.db().query(select("WHERE (STARTTIME >= ?) AND (STARTTIME < ?) ORDER BY STARTTIME, KEYFIELD"),
                                     {QDateTime(first, QTime(0, 0)), QDateTime(last.addDays(1), QTime(0, 0))}));
}

QList<PlannerItem> PlannerStore::withAlarmStartingBetween(const QDateTime &from, const QDateTime &to)
{
    QList<PlannerItem> result;
    // The SQL drops rows with a NULL REMINDER, and the check below also drops those that read as
    // false.
    for (const PlannerItem &item : itemsOf(m_data.db().query(
             select("WHERE (STARTTIME >= ?) AND (STARTTIME < ?) AND (REMINDER IS NOT NULL) ORDER BY STARTTIME, KEYFIELD"),
             {from, to})))
        if (item.reminder)
            result << item;
    return result;
}

std::optional<PlannerItem> PlannerStore::load(const QString &key)
{
    const QList<fb::Row> rows = m_data.db().query(select("WHERE KEYFIELD = ?"), {key});
    if (rows.isEmpty())
        return std::nullopt;
    return itemOf(rows.first());
}

int PlannerStore::count()
{
    return m_data.db().scalar(QStringLiteral("SELECT COUNT(*) FROM PLANNER")).toInt();
}

std::optional<PlannerItem> PlannerStore::findNext(const QString &text, const QDateTime &afterStart, const QString &afterKey)
{
    // Both sides are upper-cased so the match ignores case; the same pattern is bound to both
    // parameters.
    static const char *const matches =
        "((UPPER(SUBJECT) LIKE UPPER(CAST(? AS VARCHAR(1000))) ESCAPE '\\') "
        "OR (UPPER(NOTES) LIKE UPPER(CAST(? AS VARCHAR(1000))) ESCAPE '\\'))";
    // Only the first 900 characters of the search text are used.
    const QString pattern = containsPattern(text.left(900));
    QList<fb::Row> rows;
    if (!afterStart.isValid()) {
        rows = m_data.db().query(QStringLiteral("SELECT FIRST 1 %1 FROM PLANNER WHERE %2 ORDER BY STARTTIME, KEYFIELD")
                                     .arg(QLatin1String(kColumns), QLatin1String(matches)),
                                 {pattern, pattern});
    } else {
        // Keyset continuation: only rows whose (STARTTIME, KEYFIELD) comes strictly after the
        // given pair, in the same order as ORDER BY, and FIRST 1 takes the next one.
        rows = m_data.db().query(
            QStringLiteral("SELECT FIRST 1 %1 FROM PLANNER WHERE %2 AND "
                           "((STARTTIME > ?) OR ((STARTTIME = ?) AND (KEYFIELD > ?))) ORDER BY STARTTIME, KEYFIELD")
                .arg(QLatin1String(kColumns), QLatin1String(matches)),
            {pattern, pattern, afterStart, afterStart, afterKey});
    }
    if (rows.isEmpty())
        return std::nullopt;
    return itemOf(rows.first());
}

void PlannerStore::insert(const PlannerItem &item)
{
    m_data.db().execute(
        QStringLiteral("INSERT INTO PLANNER (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)").arg(QLatin1String(kColumns)),
        {item.key, item.start, item.end, textOrNull(item.subject), textOrNull(item.notes), item.image, textOrNull(item.url),
         item.shape, item.flashing, storedColour(item.baseColor), storedColour(item.trackColor), storedColour(item.selColor),
         storedColour(item.selFontColor), item.reminder, storedLead(item.remindBeforeMinutes), textOrNull(item.remindMessage),
         textOrNull(item.remindAddress)});
    commit();
}

bool PlannerStore::update(const PlannerItem &item)
{
    // KEYFIELD identifies the row and is not changed; the affected row count is 0 when the key no
    // longer exists.
    const int changed = m_data.db().execute(
        QStringLiteral("UPDATE PLANNER SET STARTTIME = ?, ENDTIME = ?, SUBJECT = ?, NOTES = ?, IMAGE = ?, URL = ?, SHAPE = ?, "
                       "FLASHING = ?, BASECOLOR = ?, TRACKCOLOR = ?, SELCOLOR = ?, SELFONTCOLOR = ?, REMINDER = ?, "
                       "REMINDBEFORE = ?, REMINDMSG = ?, REMINDADDRESS = ? WHERE KEYFIELD = ?"),
        {item.start, item.end, textOrNull(item.subject), textOrNull(item.notes), item.image, textOrNull(item.url), item.shape,
         item.flashing, storedColour(item.baseColor), storedColour(item.trackColor), storedColour(item.selColor),
         storedColour(item.selFontColor), item.reminder, storedLead(item.remindBeforeMinutes), textOrNull(item.remindMessage),
         textOrNull(item.remindAddress), item.key});
    commit();
    return changed > 0;
}

void PlannerStore::remove(const QString &key)
{
    m_data.db().execute(QStringLiteral("DELETE FROM PLANNER WHERE KEYFIELD = ?"), {key});
    commit();
}

void PlannerStore::commit()
{
    // Inside an all-or-nothing step the caller commits or rolls back the whole step, so nothing is
    // committed here.
    if (!m_data.db().insideAllOrNothing())
        m_data.CommitChanges();
}

}
