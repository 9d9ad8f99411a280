#include "data/listmodel.h"
#include "common/trace.h"
#include "data/compactrow.h"
#include "data/datamodule.h"

#include <QColor>
#include <QLocale>

namespace velmo {

ListModel::ListModel(TdmAllData &data, QObject *parent) : QAbstractTableModel(parent), m_data(data) {}

ListModel::~ListModel()
{
    close();
}

void ListModel::setQuery(const ListQuery &query)
{
    m_query = query;
    m_sortColumn = -1;
    m_descending = false;
    reload();
}

void ListModel::close()
{
    m_cursor.reset();
    m_statement.reset();
    m_atEnd = true;
}

void ListModel::reload()
{
    beginResetModel();
    close();
    m_rows.clear();
    if (m_data.isConnected() && !m_query.select.isEmpty()) {
        try {
            m_statement = std::make_unique<fb::Statement>(m_data.db(), m_query.sql(m_sortColumn, m_descending));
            m_cursor = std::make_unique<fb::Cursor>(m_statement->open(m_query.params));
            m_atEnd = false;
            m_rows = readBatch(kBatchSize);
        } catch (const std::exception &e) {
            trace(QStringLiteral("List failed: ") + QString::fromUtf8(e.what()));
            close();
        }
    }
    endResetModel();
}

QList<QByteArray> ListModel::readBatch(int count)
{
    QList<QByteArray> batch;
    try {
        for (int i = 0; i < count && !m_atEnd; ++i) {
            if (!m_cursor->next()) {
                m_atEnd = true;
                m_cursor.reset();
                break;
            }
            batch.append(CompactRow::encode(m_cursor->row().values()));
        }
    } catch (const std::exception &e) {
        trace(QStringLiteral("List failed: ") + QString::fromUtf8(e.what()));
        close();
    }
    return batch;
}

int ListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_query.columns.size());
}

bool ListModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_atEnd;
}

void ListModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || m_atEnd)
        return;
    const QList<QByteArray> batch = readBatch(kBatchSize);
    if (batch.isEmpty())
        return;
    const int first = int(m_rows.size());
    beginInsertRows(QModelIndex(), first, first + int(batch.size()) - 1);
    m_rows.append(batch);
    endInsertRows();
}

void ListModel::fetchAll()
{
    while (canFetchMore(QModelIndex()))
        fetchMore(QModelIndex());
}

int ListModel::findKey(const QVariant &key)
{
    for (int row = 0;; ++row) {
        if (row >= m_rows.size()) {
            if (!canFetchMore(QModelIndex()))
                return -1;
            fetchMore(QModelIndex());
            if (row >= m_rows.size())
                return -1;
        }
        if (CompactRow::value(m_rows.at(row), 0) == key)
            return row;
    }
}

int ListModel::findReadKey(const QVariant &key) const
{
    for (int row = 0; row < m_rows.size(); ++row)
        if (CompactRow::value(m_rows.at(row), 0) == key)
            return row;
    return -1;
}

QVariantList ListModel::rowValues(int row) const
{
    return CompactRow::decode(m_rows.at(row));
}

QString ListModel::displayText(const QVariant &value, ColumnFormat format) const
{
    if (value.isNull())
        return QString();
    const QLocale locale;
    switch (format) {
    case ColumnFormat::Date: {
        const QDate date = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
        return date.toString(QStringLiteral("dd.MM.yyyy"));
    }
    case ColumnFormat::Currency: return locale.toCurrencyString(value.toDouble(), locale.currencySymbol(), 2);
    case ColumnFormat::Amount: return locale.toString(value.toDouble(), 'f', 2);
    case ColumnFormat::Percent: return locale.toString(value.toDouble(), 'g', 4) + QLatin1Char('%');
    case ColumnFormat::Plain: break;
    }
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm"));
    if (value.typeId() == QMetaType::Double)
        return locale.toString(value.toDouble(), 'f', 2);
    return value.toString();
}

QVariant ListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const QVariant value = CompactRow::value(m_rows.at(index.row()), index.column());
    const ColumnFormat format = m_query.columns.value(index.column()).format;
    switch (role) {
    case Qt::DisplayRole: return displayText(value, format);
    case Qt::EditRole: return value;
    case Qt::TextAlignmentRole:
        if (format == ColumnFormat::Currency || format == ColumnFormat::Amount || format == ColumnFormat::Percent
            || value.typeId() == QMetaType::Double)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    case Qt::BackgroundRole:
        if (m_cellColour)
            if (const std::optional<QColor> colour = m_cellColour(rowValues(index.row()), index.column()))
                return *colour;
        return QVariant();
    default: return QVariant();
    }
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    const ListColumn column = m_query.columns.value(section);
    if (role == Qt::DisplayRole)
        return column.heading;
    if (role == Qt::TextAlignmentRole
        && (column.format == ColumnFormat::Currency || column.format == ColumnFormat::Amount))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return QVariant();
}

void ListModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= m_query.columns.size())
        return;
    m_sortColumn = column;
    m_descending = order == Qt::DescendingOrder;
    reload();
}

QVariant ListModel::key(int row) const
{
    return row >= 0 && row < m_rows.size() ? CompactRow::value(m_rows.at(row), 0) : QVariant();
}

}
