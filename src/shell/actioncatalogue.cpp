/*
 * Loads the commands of the ACTIONS table into a catalogue keyed by ACTION_ID, and separately
 * loads the start-page buttons, joined with their actions and kept in row and column order. find,
 * startPage and range return data only after load has run, and each call to load replaces both
 * collections.
 */
#include "shell/actioncatalogue.h"
#include "data/datamodule.h"

#include <algorithm>

namespace velmo {

namespace {

// Both queries in load use this. The button query selects AC.*, so the same column names are
// present; row and column stay 0 here and are set only for start-page entries.
ActionInfo actionFromRow(const fb::Row &row)
{
    ActionInfo a;
    a.id = row.value("ACTION_ID").toInt();
    a.caption = row.value("CAPTION").toString();
    a.shortCaption = row.value("SHORTCAPTION").toString();
    a.explanation = row.value("EXPLANATION").toString();
    a.imageIndex = row.value("IMGINDEX").toInt();
    a.colour = row.value("COLOR").toLongLong();
    a.colourDisabled = row.value("COLORDISABLED").toLongLong();
    a.colourText = row.value("COLORTEXT").toLongLong();
    return a;
}

}

void ActionCatalogue::load(TdmAllData &data)
{
    // Clearing first lets load run again without duplicating buttons, but any pointer returned by
    // find no longer points into the rebuilt hash.
    m_actions.clear();
    m_startPage.clear();
    for (const fb::Row &row : data.db().query(QStringLiteral("SELECT * FROM ACTIONS"))) {
        const ActionInfo a = actionFromRow(row);
        m_actions.insert(a.id, a);
    }
    // This is an inner join, so a MODULEBUTTONS row whose ACTION_ID has no ACTIONS row gets no
    // button.
    const QList<fb::Row> buttons = data.db().query(QStringLiteral(
        "SELECT MB.\"ROW\" AS BUTTONROW, MB.COL AS BUTTONCOL, AC.* FROM MODULEBUTTONS MB, ACTIONS AC "
        "WHERE (MB.ACTION_ID = AC.ACTION_ID) ORDER BY MB.\"ROW\", MB.COL"));
    for (const fb::Row &row : buttons) {
        ActionInfo a = actionFromRow(row);
        a.row = row.value("BUTTONROW").toInt();
        a.column = row.value("BUTTONCOL").toInt();
        m_startPage << a;
    }
}

const ActionInfo *ActionCatalogue::find(int id) const
{
    const auto it = m_actions.constFind(id);
    return it == m_actions.cend() ? nullptr : &it.value();
}

QList<ActionInfo> ActionCatalogue::range(int first, int last) const
{
    QList<ActionInfo> result;
    // Both bounds are exclusive, so range(10000, 11000) yields ids 10001 to 10999. QHash iteration
    // order is arbitrary, which is why the result is sorted afterwards.
    for (const ActionInfo &a : m_actions)
        if (a.id > first && a.id < last)
            result << a;
    std::sort(result.begin(), result.end(), [](const ActionInfo &a, const ActionInfo &b) { return a.id < b.id; });
    return result;
}

}
