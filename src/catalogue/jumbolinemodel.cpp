/*
 * Keeps the lines of a bundle in an editable table model that always holds at least one line: the
 * constructor, setLines and removeLine put an empty line in place of none. A typed number or a
 * chosen item goes through enterItemNr or enterItemSatzNr into fillLine, which reads the item from
 * BEB, fills the display fields and signals itemEntered. Moves and removals emit dataChanged over
 * the Pos column, because Pos is computed from the row index and not stored. setReadOnly and
 * setPrivateColour only change state that flags, setData and data read.
 */
#include "catalogue/jumbolinemodel.h"
#include "catalogue/bebcatalogue.h"
#include "common/messages.h"
#include "data/datamodule.h"

#include <QLocale>

namespace velmo {

JumboLineModel::JumboLineModel(TdmAllData &data, QObject *parent) : QAbstractTableModel(parent), m_data(data)
{
    // The grid starts with one empty line, so there is always a row to type a number into.
    m_lines.append(JumboLine{});
}

void JumboLineModel::setLines(const QList<JumboLine> &lines)
{
    beginResetModel();
    m_lines = lines;
    // Keeps the one-line minimum; removeAllLines relies on this by passing an empty list.
    if (m_lines.isEmpty())
        m_lines.append(JumboLine{});
    endResetModel();
}

bool JumboLineModel::enterItemNr(int row, const QString &nr)
{
    if (row < 0 || row >= m_lines.size())
        return false;
    // An empty number gives SATZNR 0, which fillLine treats as no item, and so the line is
    // emptied.
    const int satzNr = nr.isEmpty() ? 0 : BebCatalogue(m_data).GetBEBSatzNrFromNr(nr);
    if (fillLine(row, satzNr))
        return true;
    // Shown only when fillLine found nothing; by then the line has already been reset.
    showError(QStringLiteral("Die BEB-Position mit der Nummer %1 existiert nicht.\r\rBitte wiederholen Sie die "
                             "Eingabe.")
                  .arg(nr));
    return false;
}

bool JumboLineModel::enterItemSatzNr(int row, int satzNr)
{
    // An out-of-range row returns false without touching any line or showing a message.
    return row >= 0 && row < m_lines.size() && fillLine(row, satzNr);
}

// False (the line emptied) when there is no such item.
bool JumboLineModel::fillLine(int row, int satzNr)
{
    // A SATZNR of 0 or below skips the query and counts as not found.
    const QList<fb::Row> item =
        satzNr <= 0 ? QList<fb::Row>{}
                    : m_data.db().query(QStringLiteral("SELECT NR, BEZEICHNUNG, GRPNR, KOMBI, ISTPRIVAT FROM BEB "
                                                       "WHERE SATZNR = ?"),
                                        {satzNr});
    JumboLine &line = m_lines[row];
    if (item.isEmpty()) {
        // A failed lookup resets the whole line, quantity included, so no old item stays next to a
        // new number.
        line = JumboLine{};
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
        return false;
    }
    line.bebSatzNr = satzNr;
    line.bebNr = item.first()[0].toString();
    line.bezeichnung = item.first()[1].toString();
    line.bebGrpNr = item.first()[2].toInt();
    line.kombi = item.first()[3].toInt();
    line.istPrivat = item.first()[4].toString();
    // A quantity the line already has is kept when its item is replaced; 2.5 stays 2.5, while a
    // fresh line gets 1.
    if (line.menge == 0)
        line.menge = 1;
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    // Sent only after a successful fill, so the view moves on to Menge only when an item was
    // found.
    emit itemEntered(row);
    return true;
}

void JumboLineModel::appendEmptyLine()
{
    beginInsertRows({}, int(m_lines.size()), int(m_lines.size()));
    m_lines.append(JumboLine{});
    endInsertRows();
}

void JumboLineModel::moveLine(int row, int by)
{
    // Moving row 2 down by 1 gives target 3, and Qt is told destination 4; moving it up gives
    // target and destination 1.
    const int target = row + by;
    if (row < 0 || row >= m_lines.size() || target < 0 || target >= m_lines.size() || by == 0)
        return;
    // Qt counts the destination before the move: one further when moving down.
    beginMoveRows({}, row, row, {}, by > 0 ? target + 1 : target);
    m_lines.move(row, target);
    endMoveRows();
    // Pos is row + 1, so every Pos value may have shifted and the whole column is announced.
    emit dataChanged(index(0, ColPos), index(int(m_lines.size()) - 1, ColPos));
}

void JumboLineModel::removeLine(int row)
{
    if (row < 0 || row >= m_lines.size())
        return;
    // The last remaining line is emptied in place, not removed, which keeps the one-line minimum.
    if (m_lines.size() == 1) {
        m_lines[0] = JumboLine{};
        emit dataChanged(index(0, 0), index(0, ColumnCount - 1));
        return;
    }
    beginRemoveRows({}, row, row);
    m_lines.removeAt(row);
    endRemoveRows();
    // Rows after the removed one move up and show a Pos one smaller.
    emit dataChanged(index(0, ColPos), index(int(m_lines.size()) - 1, ColPos));
}

void JumboLineModel::removeAllLines()
{
    setLines({});
}

int JumboLineModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

int JumboLineModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant JumboLineModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const JumboLine &line = m_lines.at(index.row());
    // A line counts as filled only with a positive SATZNR; an emptied line shows blank numeric
    // cells.
    const bool hasItem = line.bebSatzNr > 0;
    if (role == Qt::BackgroundRole)
        return line.istPrivat == QLatin1String("T") && m_privateColour.isValid() ? QVariant(m_privateColour) : QVariant();
    if (role == Qt::TextAlignmentRole)
        return index.column() == ColMenge || index.column() == ColPos
                   ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                   : QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case ColPos: return index.row() + 1;
    case ColNr: return line.bebNr;
    case ColBezeichnung: return line.bezeichnung;
    case ColMenge:
        // An empty line with quantity 0 shows a blank Menge cell instead of a formatted zero.
        if (!hasItem && line.menge == 0)
            return {};
        // EditRole gives the editor the raw double; display uses the default QLocale with two
        // decimals, so 1.5 shows as "1,50" under a German locale.
        return role == Qt::EditRole ? QVariant(line.menge) : QVariant(QLocale().toString(line.menge, 'f', 2));
    case ColBebSatzNr: return hasItem ? QVariant(line.bebSatzNr) : QVariant();
    // A filled line always reports status 0 here.
    case ColStatus: return hasItem ? QVariant(0) : QVariant();
    case ColPrivat: return line.istPrivat;
    case ColKombi: return hasItem ? QVariant(line.kombi) : QVariant();
    case ColKombiSatzNr: return {};
    case ColGrpNr: return hasItem ? QVariant(line.bebGrpNr) : QVariant();
    default: return {};
    }
}

bool JumboLineModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || m_readOnly)
        return false;
    if (index.column() == ColNr) {
        const QString nr = value.toString().trimmed();
        // Typing the same non-empty number again is ignored, so no second lookup or itemEntered
        // happens; an empty text always goes through and empties the line.
        if (nr == m_lines[index.row()].bebNr && !nr.isEmpty())
            return false;
        enterItemNr(index.row(), nr);
        // True even when the lookup failed, because the line was emptied and so still changed.
        return true;
    }
    if (index.column() == ColMenge) {
        bool ok = false;
        // A double from the editor is taken as it is; text is parsed with the default locale, so
        // "2,5" reads as 2.5 under a German locale.
        const double menge = value.typeId() == QMetaType::Double ? value.toDouble(&ok)
                                                                  : QLocale().toDouble(value.toString(), &ok);
        // An unparsable or unchanged quantity is refused without a dataChanged.
        if (!ok || menge == m_lines[index.row()].menge)
            return false;
        m_lines[index.row()].menge = menge;
        emit dataChanged(index, index);
        return true;
    }
    return false;
}

Qt::ItemFlags JumboLineModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Only Nr and Menge become editable, and neither of them while read-only.
    if (!m_readOnly && (index.column() == ColNr || index.column() == ColMenge))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant JumboLineModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Indexed by Column, so this order must follow the enum; the array has ColumnCount entries.
    static const char *const titles[ColumnCount] = {"Pos", "Nr", "Bezeichnung", "Menge", "BEBSatzNr", "Status",
                                                    "Privat", "Kombi", "KombiSatzNr", "GrpNr"};
    return QString::fromLatin1(titles[section]);
}

}
