/*
 * Table models over a DocumentSession. PositionTableModel shows the session's positions and,
 * unless read-only, one empty entry row at the end; KombiTableModel shows the session's kombi
 * rows. Each keeps its own row list and brings it up to date with syncRows in sync(). That sync
 * must follow each change made through the session so attached views see added, removed or changed
 * rows. Edits, searches and drag moves are handed to the session, and only when it accepts are the
 * rows synced and positionsEdited emitted. Display text is formatted here, while EditRole gives
 * the editors the raw doubles.
 */
#include "documents/ui/positiontablemodel.h"

#include "common/textutils.h"
#include "documents/documentsession.h"

#include "common/colours.h"
#include "common/runvalues.h"

#include <QColor>
#include <QLocale>
#include <QMimeData>

namespace velmo {

namespace {

// Captions in column order. headerData answers only for sections inside this list.
const QStringList kPositionHeaders = {
    QStringLiteral("Pos"), QStringLiteral("Nr"), QStringLiteral("Bezeichnung"), QStringLiteral("Techniker"),
    QStringLiteral("Menge"), QStringLiteral("Einzelpreis"), QStringLiteral("Preis"), QStringLiteral("BEBSatzNr"),
    QStringLiteral("TechnikerNr"), QStringLiteral("Status"), QStringLiteral("IstPrivat"), QStringLiteral("BEBKombi"),
    QStringLiteral("KombiSatzNr"), QStringLiteral("IstReklamiert"), QStringLiteral("BEBGrpNr"),
    QStringLiteral("MwStSatz"), QStringLiteral("Charge")};

// Their count is also the kombi model's column count.
const QStringList kKombiHeaders = {QStringLiteral("Kombi"), QStringLiteral("Nr"), QStringLiteral("Bezeichung"),
                                   QStringLiteral("BEBSatzNr"), QStringLiteral("Typ"), QStringLiteral("Menge"),
                                   QStringLiteral("KombiSatzNr"), QStringLiteral("Kombi für")};

// Two decimals in the current locale, e.g. 2 shows as "2,00" under a German locale.
QString quantityText(double menge)
{
    return QLocale().toString(menge, 'f', 2);
}

// A separator group and a private service stand out in the colours the options give them.
std::optional<QColor> positionColour(const TPosition &p)
{
    // A private position takes the private colour even when its status is also a separator group.
    if (p.istPrivat == QLatin1String("T"))
        return colourFromWindows(run().readNumber(QStringLiteral("AARKPrivatColor")));
    // The index in this list picks the option. For example, status 4 is index 2 and reads
    // AARKSeparatorColor3; any status not listed gets no colour.
    static const QList<int> groups = {1, 2, 4, 8, 16};
    const int group = int(groups.indexOf(p.status));
    if (group < 0)
        return std::nullopt;
    return colourFromWindows(run().readNumber(QStringLiteral("AARKSeparatorColor%1").arg(group + 1)));
}

// Pos is the 1-based row number rather than a stored field, and a technician number of 0 shows as
// empty.
QVariant cell(const TPosition &p, int column, int row)
{
    using C = PositionTableModel;
    switch (column) {
    case C::Pos: return row + 1;
    case C::Nr: return p.nr;
    case C::Bezeichnung: return p.bezeichnung;
    case C::Techniker: return p.technikerKrz;
    case C::Menge: return quantityText(p.menge);
    case C::Einzelpreis: return unitPriceCurrencyText(p.einzelpreis);
    case C::Preis: return currencyText(p.preis);
    case C::BEBSatzNr: return p.bebSatzNr;
    case C::TechnikerNr: return p.technikerNr != 0 ? QVariant(p.technikerNr) : QVariant();
    case C::Status: return p.status;
    case C::IstPrivat: return p.istPrivat;
    case C::BEBKombi: return p.bebKombi;
    case C::KombiSatzNr: return p.kombiSatzNr;
    case C::IstReklamiert: return p.istReklamiert;
    case C::BEBGrpNr: return p.bebGrpNr;
    case C::MwStSatz: return p.mwstSatz;
    case C::Charge: return p.charge;
    default: return {};
    }
}

}

PositionTableModel::PositionTableModel(DocumentSession &session, QObject *parent)
    : RowSyncedModel(parent), m_session(session), m_rows(rowsNow())
{
}

// The positions and, to type the next number into, an empty entry row (not while read-only).
QList<TPosition> PositionTableModel::rowsNow() const
{
    QList<TPosition> rows = m_session.positions().positions();
    // The entry row is a default TPosition that exists only in this model, after the session's
    // positions.
    if (!m_readOnly)
        rows.append(TPosition());
    return rows;
}

bool PositionTableModel::isEntryRow(int row) const
{
    // The last row is the entry row only while the model is editable.
    return !m_readOnly && row == m_rows.size() - 1;
}

// Columns other than the five entry fields give nullopt, which the view treats as having no next
// field.
std::optional<PositionField> PositionTableModel::fieldOf(int column)
{
    switch (column) {
    case Nr: return PositionField::Nr;
    case Techniker: return PositionField::Techniker;
    case Menge: return PositionField::Menge;
    case Einzelpreis: return PositionField::Einzelpreis;
    case Preis: return PositionField::Preis;
    default: return std::nullopt;
    }
}

int PositionTableModel::columnOf(PositionField field)
{
    switch (field) {
    case PositionField::Nr: return Nr;
    case PositionField::Techniker: return Techniker;
    case PositionField::Menge: return Menge;
    case PositionField::Einzelpreis: return Einzelpreis;
    case PositionField::Preis: return Preis;
    }
    // Reached only for a value outside the listed enumerators.
    return Nr;
}

void PositionTableModel::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    // Switching read-only adds or removes the entry row, so the rows are synced at once.
    sync();
}

void PositionTableModel::sync()
{
    syncRows(m_rows, rowsNow());
}

int PositionTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PositionTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PositionTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    // Alignment is answered before the entry-row check, so the entry row's number cells are
    // right-aligned too. The range relies on Menge, Einzelpreis and Preis being adjacent columns.
    if (role == Qt::TextAlignmentRole && index.column() >= Menge && index.column() <= Preis)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (isEntryRow(index.row()))
        return role == Qt::DisplayRole && index.column() == Pos ? QVariant(index.row() + 1) : QVariant();
    const TPosition &p = m_rows.at(index.row());
    if (role == Qt::DisplayRole)
        return cell(p, index.column(), index.row());
    if (role == kBatchChoicesRole && index.column() == Charge)
        return m_session.batchChoices(index.row());
    if (role == Qt::BackgroundRole) {
        const std::optional<QColor> colour = positionColour(p);
        return colour ? QVariant(*colour) : QVariant();
    }
    if (role == Qt::EditRole) {
        switch (index.column()) {
        // The three number columns give raw doubles so the editors can format them. Other columns
        // edit their display value.
        case Menge: return p.menge;
        case Einzelpreis: return p.einzelpreis;
        case Preis: return p.preis;
        default: return cell(p, index.column(), index.row());
        }
    }
    return {};
}

QVariant PositionTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < kPositionHeaders.size())
        return kPositionHeaders.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags PositionTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (m_readOnly)
        return flags;
    if (!index.isValid())
        return flags | Qt::ItemIsDropEnabled;
    const bool entryRow = isEntryRow(index.row());
    flags |= Qt::ItemIsDropEnabled;
    if (!entryRow)
        flags |= Qt::ItemIsDragEnabled;
    const int column = index.column();
    // Nr is editable on every row, including the entry row, where a new position starts. The other
    // fields are editable only on existing positions.
    if (column == Nr || (!entryRow && (column == Techniker || column == Menge || column == Einzelpreis || column == Preis)))
        flags |= Qt::ItemIsEditable;
    // A batch applies only to material positions.
    if (column == Charge && !entryRow && m_rows.at(index.row()).isMaterial())
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool PositionTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Checking the flags refuses writes in read-only mode and in locked columns.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int row = index.row();
    bool accepted = false;
    switch (index.column()) {
    case Nr: accepted = m_session.enterCatalogueNumber(row, value.toString()); break;
    case Techniker: accepted = m_session.enterTechnician(row, value.toString().trimmed()); break;
    case Menge: accepted = m_session.enterQuantity(row, value.toDouble()); break;
    case Einzelpreis: accepted = m_session.enterUnitPrice(row, value.toDouble()); break;
    case Preis: accepted = m_session.enterLinePrice(row, value.toDouble()); break;
    case Charge: accepted = m_session.enterBatch(row, value.toString()); break;
    default: break;
    }
    // A refused entry leaves the rows unsynced. The false result is what the delegate records so
    // the view keeps the cursor in the field.
    if (!accepted)
        return false;
    sync();
    emit positionsEdited();
    return true;
}

bool PositionTableModel::chooseFor(const QModelIndex &index, const QString &prefix)
{
    if (!(flags(index) & Qt::ItemIsEditable))
        return false;
    // Only Nr and Techniker have a search; any other column gives false.
    const bool chosen = index.column() == Nr ? m_session.chooseCatalogueItem(index.row(), prefix)
                        : index.column() == Techniker ? m_session.chooseTechnician(index.row(), prefix)
                                                      : false;
    if (!chosen)
        return false;
    sync();
    emit positionsEdited();
    return true;
}

QStringList PositionTableModel::mimeTypes() const
{
    // Positions moved within the grid, and bundles dropped onto it.
    return {kPositionMime, kBundleMime};
}

QMimeData *PositionTableModel::mimeData(const QModelIndexList &indexes) const
{
    // Only the first index's row is packed, as text such as "3". The entry row cannot be dragged.
    if (indexes.isEmpty() || isEntryRow(indexes.first().row()))
        return nullptr;
    auto *data = new QMimeData;
    data->setData(kPositionMime, QByteArray::number(indexes.first().row()));
    return data;
}

bool PositionTableModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int, const QModelIndex &parent)
{
    if (m_readOnly || action == Qt::IgnoreAction || !data)
        return false;
    const int count = int(m_session.positions().positions().size());
    // Dropping onto row 2's cell gives 2, and dropping between rows uses row. A drop below all
    // rows (row -1, invalid parent) or onto the entry row gives count, which means after the last
    // position.
    const int target = std::clamp(parent.isValid() ? parent.row() : (row >= 0 ? row : count), 0, count);
    if (data->hasFormat(kBundleMime)) {
        // The bundle's number and the target row go to the receiver, which inserts the bundle.
        emit bundleDropped(data->data(kBundleMime).toInt(), target);
        return true;
    }
    if (!data->hasFormat(kPositionMime) || !m_session.movePositionTo(data->data(kPositionMime).toInt(), target))
        return false;
    sync();
    emit positionsEdited();
    // The view must not remove the dragged row itself: the move is done.
    return false;
}

KombiTableModel::KombiTableModel(DocumentSession &session, QObject *parent)
    : RowSyncedModel(parent), m_session(session), m_shown(session.positions().kombis())
{
}

void KombiTableModel::sync()
{
    // Brings the shown kombis in line with the session's current list.
    syncRows(m_shown, m_session.positions().kombis());
}

int KombiTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

int KombiTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(kKombiHeaders.size());
}

QVariant KombiTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown.size())
        return {};
    const TKombiPosition &k = m_shown.at(index.row());
    // Cost-statement rows are aqua.
    if (role == Qt::BackgroundRole)
        return k.typ == 91 ? QVariant(QColor(Qt::cyan)) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    // Column 0 is the 1-based row number.
    case 0: return index.row() + 1;
    case 1: return k.nr;
    case 2: return k.bezeichnung;
    case 3: return k.bebSatzNr;
    case 4: return k.typ;
    case 5: return quantityText(k.menge);
    case 6: return k.kombiSatzNr;
    // The "Kombi für" column shows the number of the position that owns this kombi, found through
    // its KombiSatzNr.
    case 7: return m_session.positions().ownerNumberOf(k.kombiSatzNr);
    default: return {};
    }
}

QVariant KombiTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < kKombiHeaders.size())
        return kKombiHeaders.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

}
