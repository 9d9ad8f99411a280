#pragma once
#include <QHash>
#include <QList>
#include <QString>

namespace velmo {

class TdmAllData;

// One command as the ACTIONS table describes it, with its place on the start page when it has one.
struct ActionInfo
{
    int id = 0;
    QString caption;
    QString shortCaption;
    QString explanation;
    int imageIndex = 0;
    qint64 colour = 0;
    qint64 colourDisabled = 0;
    qint64 colourText = 0;
    int row = 0;     // start page: 1-based, 0 = not on the start page
    int column = 0;
};

// The captions, hints and start-page layout of the commands, read from the database.
class ActionCatalogue
{
public:
    void load(TdmAllData &data);
    const ActionInfo *find(int id) const;
    // Start-page buttons in row/column order.
    const QList<ActionInfo> &startPage() const { return m_startPage; }
    // Commands with first < id < last, ascending (master data: 10000/11000, system: 11000/12000).
    QList<ActionInfo> range(int first, int last) const;

private:
    QHash<int, ActionInfo> m_actions;
    QList<ActionInfo> m_startPage;
};

}
