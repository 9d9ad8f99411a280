#pragma once
#include "catalogue/jumbostore.h"

#include <QAbstractTableModel>
#include <QColor>

namespace velmo {

class TdmAllData;

// The lines of the bundle being edited. "Nr" and "Menge" are editable: a typed number is looked up as
// the first item whose number starts with it; "Pos" is always 1…n in the order on screen. There is
// always at least one line (an empty one when the bundle has none).
class JumboLineModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { ColPos, ColNr, ColBezeichnung, ColMenge, ColBebSatzNr, ColStatus, ColPrivat, ColKombi,
                  ColKombiSatzNr, ColGrpNr, ColumnCount };

    explicit JumboLineModel(TdmAllData &data, QObject *parent = nullptr);

    void setLines(const QList<JumboLine> &lines);
    const QList<JumboLine> &lines() const { return m_lines; }
    bool hasItem(int row) const { return row >= 0 && row < m_lines.size() && m_lines[row].bebSatzNr > 0; }

    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    // Lines of private items get this background.
    void setPrivateColour(const QColor &colour) { m_privateColour = colour; }

    // Looks the item up by the typed number and fills the line (quantity 1 when it has none); false
    // (after the message "Die BEB-Position mit der Nummer … existiert nicht.") when there is no such item:
    // the line is emptied.
    bool enterItemNr(int row, const QString &nr);
    // Fills the line with the item chosen in the item search.
    bool enterItemSatzNr(int row, int satzNr);

    void appendEmptyLine();
    void moveLine(int row, int by);  // -1 up, +1 down; nothing at the ends
    // Removes the line; the last remaining line is emptied instead.
    void removeLine(int row);
    void removeAllLines();  // leaves one empty line

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // An item was entered into the line: the cursor goes on to "Menge".
    void itemEntered(int row);

private:
    bool fillLine(int row, int satzNr);

    TdmAllData &m_data;
    QList<JumboLine> m_lines;
    QColor m_privateColour;
    bool m_readOnly = false;
};

}
