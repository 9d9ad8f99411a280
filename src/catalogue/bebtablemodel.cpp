/*
 * Presents the service rows of BebStore as a Qt table. At most one row is edited at a time:
 * m_editRow holds its index, and m_beforeEdit its state when the edit began. setData refuses other
 * rows until storeEditRow saves the row through BebStore (with the before state for an existing
 * row) or cancelEdit restores it. reload and forgetRow keep m_editRow pointing at the same record.
 * editStateChanged follows every change of the edit state.
 */
#include "catalogue/bebtablemodel.h"
#include "catalogue/bebcatalogue.h"
#include "common/textutils.h"

#include <QLocale>

namespace velmo {

namespace {

// One title per column, indexed by column number. Also used as the field labels in editRowFields.
const char *const kTitles[BebTableModel::ColumnCount] = {"Nr",      "Bezeichnung", "Gruppe",  "Privat",   "Ust-Satz",
                                                         "Preis",   "Max. Anzahl", "M-Kombi", "KN-Kombi", "Planzeit"};

// Maps the four numeric columns to their fields. nullptr for every other column, which assign
// treats as not editable.
std::optional<double> *realField(BebRecord &record, int column)
{
    switch (column) {
    case BebTableModel::ColMwstSatz: return &record.mwstSatz;
    case BebTableModel::ColPreis: return &record.preis;
    case BebTableModel::ColAnzahlInPos: return &record.anzahlInPos;
    case BebTableModel::ColPlanzeit: return &record.planzeit;
    default: return nullptr;
    }
}

const std::optional<double> *realField(const BebRecord &record, int column)
{
    // Only reads through the pointer it gets back.
    return realField(const_cast<BebRecord &>(record), column);
}

QVariant realValue(std::optional<double> value) { return value ? QVariant(*value) : QVariant(); }

bool isEmptyValue(const QVariant &value)
{
    // Invalid, null and empty text all count as empty.
    return !value.isValid() || value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty());
}

bool isPrivate(const BebRecord &record)
{
    // Private status comes from bebTypeOf over group and flag, not from the ISTPRIVAT flag alone.
    return bebTypeOf(record.grpNr, record.istPrivat) == TBEBType::btPrivat;
}

}

BebTableModel::BebTableModel(BebStore &store, QObject *parent)
    : QAbstractTableModel(parent), m_store(store), m_groups(store.serviceGroups())
{
}

void BebTableModel::reload(const QString &orderBy)
{
    // Copied before the reset because m_rows is replaced.
    const std::optional<BebRecord> edited = m_editRow >= 0 ? std::optional(m_rows.at(m_editRow)) : std::nullopt;
    beginResetModel();
    m_rows = m_store.services(orderBy);
    m_editRow = -1;
    if (edited && edited->satzNr == 0) {  // a new row keeps its place at the end
        m_rows.append(*edited);
        m_editRow = int(m_rows.size()) - 1;
    } else if (edited) {
        // Looked up by SATZNR because the new order may move the row. When it is gone, its edits
        // are dropped and no row is edited.
        const int row = rowOfSatzNr(edited->satzNr);
        if (row >= 0) {  // gone when it was deleted meanwhile
            m_rows[row] = *edited;
            m_editRow = row;
        }
    }
    endResetModel();
    emit editStateChanged();
}

void BebTableModel::setReadOnly(bool readOnly)
{
    beginResetModel();
    m_readOnly = readOnly;
    endResetModel();
}

void BebTableModel::setColours(const QColor &privateRows, const QColor &unavailable)
{
    m_privateColour = privateRows;
    m_unavailableColour = unavailable;
    // With no rows, nothing is emitted, since index(-1, …) would be invalid.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1), {Qt::BackgroundRole});
}

int BebTableModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int BebTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant BebTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const BebRecord &record = m_rows.at(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole: return displayValue(record, column);
    case Qt::EditRole: return editValue(record, column);
    case Qt::CheckStateRole:
        if (column == ColPrivat)
            return record.istPrivat == QLatin1String("T") ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        // Columns from Ust-Satz on are numbers and are right-aligned.
        if (column >= ColMwstSatz)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::BackgroundRole:
        // The KN-Kombi cell of a row that is not private gets the unavailable colour. An invalid
        // colour means no background.
        if (column == ColKnKombi && !isPrivate(record) && m_unavailableColour.isValid())
            return m_unavailableColour;
        if (isPrivate(record) && m_privateColour.isValid())
            return m_privateColour;
        return {};
    case PrivateRole: return isPrivate(record);
    default: return {};
    }
}

QVariant BebTableModel::displayValue(const BebRecord &record, int column) const
{
    const QLocale locale;
    switch (column) {
    case ColNr: return record.nr;
    case ColBezeichnung: return record.bezeichnung;
    case ColGruppe: return record.grpBezeichnung;
    case ColPrivat: return {};
    // The price has its own currency format. The other numbers use the default locale.
    case ColPreis: return record.preis ? unitPriceCurrencyText(*record.preis) : QString();
    case ColKombi: return record.kombi;
    case ColKnKombi: return record.knKombi;
    default: {
        const std::optional<double> *value = realField(record, column);
        // A present 0.0 shows "0". Only an absent value, or a column without a numeric field,
        // shows empty.
        return value && *value ? locale.toString(**value) : QString();
    }
    }
}

QVariant BebTableModel::editValue(const BebRecord &record, int column) const
{
    switch (column) {
    case ColNr: return record.nr;
    case ColBezeichnung: return record.bezeichnung;
    case ColGruppe: return record.grpNr ? QVariant(*record.grpNr) : QVariant();
    case ColPrivat: return record.istPrivat;
    case ColKombi: return record.kombi;
    case ColKnKombi: return record.knKombi;
    default: {
        const std::optional<double> *value = realField(record, column);
        return value ? realValue(*value) : QVariant();
    }
    }
}

// Returns false for a value it refuses, and the record is then unchanged. Texts are cut to the
// column length.
bool BebTableModel::assign(BebRecord &record, int column, const QVariant &value)
{
    switch (column) {
    case ColNr: record.nr = m_store.fitted(QStringLiteral("NR"), value.toString()); return true;
    case ColBezeichnung: record.bezeichnung = m_store.fitted(QStringLiteral("BEZEICHNUNG"), value.toString()); return true;
    case ColGruppe: {
        if (isEmptyValue(value)) {
            record.grpNr.reset();
            record.grpBezeichnung.clear();
            return true;
        }
        const int nr = value.toInt();
        // Only groups loaded at construction are accepted. An unknown number is refused.
        for (const BebGroup &group : m_groups) {
            if (group.nr == nr) {
                record.grpNr = nr;
                record.grpBezeichnung = group.bezeichnung;
                return true;
            }
        }
        return false;
    }
    case ColPrivat: {
        // "t" and "f" are accepted and stored in upper case.
        const QString flag = value.toString().toUpper();
        if (flag != QLatin1String("T") && flag != QLatin1String("F"))
            return false;
        record.istPrivat = flag;
        return true;
    }
    default: {
        std::optional<double> *field = realField(record, column);
        if (!field)
            return false;
        if (isEmptyValue(value)) {
            field->reset();
            return true;
        }
        bool ok = false;
        const double number = value.toDouble(&ok);
        // Text is refused even when it converts. Example: QString("12") fails, while the number 12
        // is accepted.
        if (!ok || value.typeId() == QMetaType::QString)  // numbers come as numbers, never as text
            return false;
        *field = number;
        return true;
    }
    }
}

bool BebTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || m_readOnly || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    const int row = index.row();
    // While one row is being edited, every other row refuses changes.
    if (m_editRow >= 0 && row != m_editRow)
        return false;
    QVariant assigned = value;
    if (role == Qt::CheckStateRole && index.column() == ColPrivat)
        assigned = value.toInt() == Qt::Checked ? QStringLiteral("T") : QStringLiteral("F");
    else if (role != Qt::EditRole)
        return false;

    BebRecord changed = m_rows.at(row);
    if (!assign(changed, index.column(), assigned))
        return false;
    // A change that leaves the stored values equal, for example retyping the same number, succeeds
    // without starting an edit.
    if (bebStoredValues(changed) == bebStoredValues(m_rows.at(row)))
        return true;
    // The first real change starts the edit and keeps the row's earlier state for the update and
    // for cancelEdit.
    if (m_editRow < 0) {
        m_beforeEdit = m_rows.at(row);
        m_editRow = row;
    }
    m_rows[row] = changed;
    rowChanged(row);
    emit editStateChanged();
    return true;
}

Qt::ItemFlags BebTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (!index.isValid() || m_readOnly)
        return flags;
    switch (index.column()) {
    case ColKombi:
    // The counters of combination rules are shown but not editable.
    case ColKnKombi: return flags;
    case ColPrivat: return flags | Qt::ItemIsUserCheckable;
    default: return flags | Qt::ItemIsEditable;
    }
}

QVariant BebTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromUtf8(kTitles[section]);
}

int BebTableModel::rowOfSatzNr(int satzNr) const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row).satzNr == satzNr)
            return row;
    }
    // -1 when no row has this SATZNR.
    return -1;
}

int BebTableModel::columnOfField(const QString &field)
{
    // Maps the column names used in BebRefusal::column to grid columns. -1 for a name with no grid
    // column.
    static const QHash<QString, int> columns{
        {QStringLiteral("NR"), ColNr},           {QStringLiteral("BEZEICHNUNG"), ColBezeichnung},
        {QStringLiteral("GRPNR"), ColGruppe},    {QStringLiteral("ISTPRIVAT"), ColPrivat},
        {QStringLiteral("MWSTSATZ"), ColMwstSatz}, {QStringLiteral("PREIS"), ColPreis},
        {QStringLiteral("ANZAHLINPOS"), ColAnzahlInPos}, {QStringLiteral("PLANZEIT"), ColPlanzeit}};
    return columns.value(field, -1);
}

bool BebTableModel::hasChanges() const
{
    // Compares only stored values, so a different group name or different counters alone are no
    // change.
    return m_editRow >= 0 && bebStoredValues(m_rows.at(m_editRow)) != bebStoredValues(m_beforeEdit);
}

QList<UpdateError::Field> BebTableModel::editRowFields() const
{
    QList<UpdateError::Field> fields;
    if (m_editRow < 0)
        return fields;
    const auto text = [this](const BebRecord &record, int column) {
        // Privat shows no text, so its edit value ("T"/"F") is used instead.
        return (column == ColPrivat ? editValue(record, column) : displayValue(record, column)).toString();
    };
    for (int column = 0; column < ColumnCount; ++column)
        fields.append({QString::fromUtf8(kTitles[column]), text(m_rows.at(m_editRow), column), text(m_beforeEdit, column)});
    return fields;
}

int BebTableModel::appendRow()
{
    // Refused with -1 while another row is edited or the model is read only.
    if (m_editRow >= 0 || m_readOnly)
        return -1;
    const int row = int(m_rows.size());
    beginInsertRows({}, row, row);
    m_rows.append(BebRecord{});
    // A new row's before state is an empty record.
    m_beforeEdit = BebRecord{};
    m_editRow = row;
    endInsertRows();
    emit editStateChanged();
    return row;
}

void BebTableModel::refreshRow(int row)
{
    // New rows and the edited row are not refreshed, so edits in progress are never overwritten.
    if (row < 0 || row >= m_rows.size() || m_rows.at(row).satzNr == 0 || row == m_editRow)
        return;
    // When the row no longer exists, it keeps what it showed.
    if (const std::optional<BebRecord> stored = m_store.load(m_rows.at(row).satzNr)) {
        m_rows[row] = *stored;
        rowChanged(row);
    }
}

int BebTableModel::storeEditRow()
{
    if (m_editRow < 0)
        return 0;
    const int row = m_editRow;
    BebRecord record = m_rows.at(row);
    // save() may throw. The edit then stays open and the row unchanged, so the user can correct
    // it. A new row has no before state, so every column is written.
    m_store.save(record, isInserting() ? nullptr : &m_beforeEdit);
    // Read back what is stored now, counters included.
    m_rows[row] = m_store.load(record.satzNr).value_or(record);
    m_editRow = -1;
    rowChanged(row);
    emit editStateChanged();
    // SATZNR of the stored row, or 0 when no row was being edited.
    return record.satzNr;
}

void BebTableModel::cancelEdit()
{
    if (m_editRow < 0)
        return;
    const int row = m_editRow;
    m_editRow = -1;
    // A row never stored has nothing to restore to, so it is removed.
    if (m_rows.at(row).satzNr == 0) {  // never stored
        beginRemoveRows({}, row, row);
        m_rows.removeAt(row);
        endRemoveRows();
    } else {
        m_rows[row] = m_beforeEdit;
        rowChanged(row);
    }
    emit editStateChanged();
}

void BebTableModel::forgetRow(int row)
{
    if (row == m_editRow)
        m_editRow = -1;
    else if (m_editRow > row)
        --m_editRow;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    emit editStateChanged();
}

void BebTableModel::rowChanged(int row)
{
    // The whole row, for every role.
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

}
