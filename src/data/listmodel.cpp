/*
 * Presents the rows of a list query as a Qt table model that reads from an open database cursor in
 * batches. reload() prepares the query's SQL in the current sort order, opens a cursor and reads
 * the first batch into m_rows. Rows read but not yet shown wait until the view asks through
 * canFetchMore() and fetchMore(). m_shownRows is the row count the view knows, m_rows.size() what
 * has been read, and m_atEnd whether reading has stopped. Searches read further as needed and then
 * show every row read, and database errors are traced and end the reading instead of propagating.
 */
#include "data/listmodel.h"
#include "common/columnheadings.h"
#include "common/trace.h"
#include "common/searchdefinitions.h"
#include "data/datamodule.h"

#include <QColor>
#include <QLocale>

#include <limits>

namespace velmo {

ListModel::ListModel(TdmAllData &data, QObject *parent) : QAbstractTableModel(parent), m_data(data) {}

ListModel::~ListModel()
{
    close();
}

void ListModel::setQuery(const ListQuery &query)
{
    // A new query starts in its own order, without a sort column.
    m_query = query;
    m_sortColumn = -1;
    m_descending = false;
    reload();
}

void ListModel::close()
{
    // Dropping both ends reading; setting m_atEnd keeps readMore() away from the missing cursor.
    m_cursor.reset();
    m_statement.reset();
    m_atEnd = true;
}

void ListModel::reload()
{
    // The whole model is reset, so views drop all rows and selections; on any failure the list
    // simply stays empty.
    beginResetModel();
    close();
    m_rows.clear();
    m_shownRows = 0;
    // Without a connection or a select, the model stays empty with m_atEnd set by close().
    if (m_data.isConnected() && !m_query.select.isEmpty()) {
        try {
            m_statement = std::make_unique<fb::Statement>(m_data.db(), m_query.sql(m_sortColumn, m_descending));
            m_cursor = std::make_unique<fb::Cursor>(m_statement->open(m_query.params));
            m_rows.setColumns(m_cursor->columns());
            m_atEnd = false;
            readMore(kBatchSize);
            // The first batch is shown inside the reset itself, so no insert notifications are
            // needed for it.
            m_shownRows = m_rows.size();
        } catch (const std::exception &e) {
            trace(QStringLiteral("List failed: ") + QString::fromUtf8(e.what()));
            close();
        }
    }
    endResetModel();
}

void ListModel::readMore(int count)
{
    if (m_atEnd)
        return;
    try {
        // A false result is taken as the end of the data: the cursor is dropped, while the
        // statement is kept until close().
        if (!m_rows.appendFrom(*m_cursor, count)) {
            m_atEnd = true;
            m_cursor.reset();
        }
    } catch (const std::exception &e) {
        trace(QStringLiteral("List failed: ") + QString::fromUtf8(e.what()));
        // A failing read closes the list; rows already read stay and can still be shown.
        close();
    }
}

void ListModel::showReadRows()
{
    // Every row read but not yet shown goes to the view in a single insert.
    if (m_rows.size() <= m_shownRows)
        return;
    beginInsertRows(QModelIndex(), m_shownRows, m_rows.size() - 1);
    m_shownRows = m_rows.size();
    endInsertRows();
}

int ListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_shownRows;
}

int ListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_query.columns.size());
}

bool ListModel::canFetchMore(const QModelIndex &parent) const
{
    // More rows can come either from the cursor or from rows already read ahead and not yet shown.
    return !parent.isValid() && (!m_atEnd || m_rows.size() > m_shownRows);
}

void ListModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid())
        return;
    // Only what the next batch still lacks is read: with B = kBatchSize, 2B rows shown and 2B+10
    // read, B−10 more are requested.
    if (m_rows.size() < m_shownRows + kBatchSize)
        readMore(m_shownRows + kBatchSize - m_rows.size());
    if (m_rows.size() > m_shownRows + kBatchSize) {
        // Rows read ahead (a search in the list) are shown a batch at a time, as the view asks.
        beginInsertRows(QModelIndex(), m_shownRows, m_shownRows + kBatchSize - 1);
        m_shownRows += kBatchSize;
        endInsertRows();
        return;
    }
    // Otherwise all rows read, at most one batch, are shown, which at the end of the data may be
    // fewer than a batch.
    showReadRows();
}

void ListModel::fetchAll()
{
    // Reads without limit, then shows every row at once; a read error sets m_atEnd through
    // close(), so the loop ends.
    while (!m_atEnd)
        readMore(std::numeric_limits<int>::max());
    showReadRows();
}

int ListModel::findKey(const QVariant &key)
{
    // Scans from the first row and reads batch after batch until column 0 equals the key or the
    // data ends; every row read is then shown, so the returned index is valid in the view.
    for (int row = 0;; ++row) {
        if (row >= m_rows.size()) {
            if (m_atEnd)
                break;
            readMore(kBatchSize);
            if (row >= m_rows.size())
                break;
        }
        if (m_rows.value(row, 0) == key) {
            showReadRows();
            return row;
        }
    }
    showReadRows();
    return -1;
}

int ListModel::findReadKey(const QVariant &key) const
{
    // Unlike findKey(), nothing is read, and only rows the view already has are searched.
    for (int row = 0; row < m_shownRows; ++row)
        if (m_rows.value(row, 0) == key)
            return row;
    return -1;
}

bool ListModel::isTextColumn(int column) const
{
    return column >= 0 && column < m_rows.columnCount() && m_rows.isText(column);
}

int ListModel::findStartingWith(int column, const QString &text)
{
    // Gives -1 when the column is not text, the text is empty or there is no connection.
    if (!isTextColumn(column) || text.isEmpty() || !m_data.isConnected())
        return -1;
    // The list's own statement in its order, as a table whose columns are named by their place, so that
    // any column (an expression too) can be searched and only the first match's key comes back.
    QStringList names;
    for (int i = 1; i <= m_rows.columnCount(); ++i)
        names << QStringLiteral("C%1").arg(i);
    // With three columns and column 1 this gives SELECT FIRST 1 L.C1 FROM (list SQL) L (C1, C2,
    // C3) WHERE UPPER(L.C2) STARTING WITH UPPER(CAST(? AS VARCHAR(searchTextLength))).
    const QString sql = QStringLiteral("SELECT FIRST 1 L.C1 FROM (%1) L (%2) WHERE UPPER(L.C%3) STARTING WITH "
                                       "UPPER(CAST(? AS VARCHAR(%4)))")
                            .arg(m_query.sql(m_sortColumn, m_descending), names.join(QStringLiteral(", ")))
                            .arg(column + 1)
                            .arg(searchTextLength);
    QVariant key;
    try {
        // The list's own parameters come first and the search text last, matching the order of the
        // placeholders in the wrapped SQL.
        const QList<fb::Row> found = m_data.db().query(sql, QVariantList(m_query.params) << searchTextValue(text));
        if (found.isEmpty())
            return -1;
        key = found.first().value(0);
    } catch (const std::exception &e) {
        trace(QStringLiteral("Search in list failed: ") + QString::fromUtf8(e.what()));
        return -1;
    }
    // The match is then located in the model by its key, reading up to it; if it is not found
    // among the rows, -1 comes back.
    return findKey(key);
}

QVariantList ListModel::rowValues(int row) const
{
    return m_rows.values(row);
}

QString ListModel::displayText(int row, int column) const
{
    const CompactRows::Cell cell = m_rows.cell(row, column);
    // NULL shows as empty text, whatever the column's format.
    if (cell.null)
        return QString();
    using Kind = CompactRows::Kind;
    // The column's declared format wins over the value's kind; Plain falls through to formatting
    // by kind below.
    const ColumnFormat format = m_query.columns.value(column).format;
    const QString dateFormat = QStringLiteral("dd.MM.yyyy");
    switch (format) {
    case ColumnFormat::Date:
        if (cell.kind == Kind::Date || cell.kind == Kind::Timestamp)
            return cell.date.toString(dateFormat);
        // Other kinds go through QVariant conversion, so text that does not convert to a date
        // shows as an empty string.
        return cell.toVariant().toDate().toString(dateFormat);
    case ColumnFormat::Currency: {
        const QLocale locale;
        // Two decimals with the locale's currency symbol, e.g. 1234.5 becomes "1.234,50 €" in a
        // German locale.
        return locale.toCurrencyString(cell.isNumber() ? cell.toDouble() : cell.toVariant().toDouble(),
                                       locale.currencySymbol(), 2);
    }
    case ColumnFormat::Amount:
        return QLocale().toString(cell.isNumber() ? cell.toDouble() : cell.toVariant().toDouble(), 'f', 2);
    case ColumnFormat::Percent:
        // Up to 4 significant digits without trailing zeros, e.g. 7.5 becomes "7,5%" in a German
        // locale.
        return QLocale().toString(cell.isNumber() ? cell.toDouble() : cell.toVariant().toDouble(), 'g', 4)
               + QLatin1Char('%');
    case ColumnFormat::Plain: break;
    }
    switch (cell.kind) {
    case Kind::Char:
    case Kind::VarChar:
    case Kind::Blob: return cell.text();
    case Kind::Date: return cell.date.toString(dateFormat);
    case Kind::Timestamp:
        return cell.date.toString(dateFormat) + QLatin1Char(' ') + cell.time.toString(QStringLiteral("hh:mm"));
    case Kind::Float:
    case Kind::Double: return QLocale().toString(cell.real, 'f', 2);
    case Kind::Short:
    case Kind::Long:
    case Kind::Int64:
        if (cell.scale != 0)
            return QLocale().toString(cell.toDouble(), 'f', 2);
        return QString::number(cell.integer);
    default: break;
    }
    return cell.toVariant().toString();
}

QVariant ListModel::data(const QModelIndex &index, int role) const
{
    // Rows read but not yet shown stay hidden from the view.
    if (!index.isValid() || index.row() >= m_shownRows)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole: return displayText(index.row(), index.column());
    case Qt::EditRole: return m_rows.value(index.row(), index.column());
    case Qt::TextAlignmentRole: {
        const ColumnFormat format = m_query.columns.value(index.column()).format;
        // Money, amounts, percentages and fractional numbers are right-aligned; everything else
        // keeps the view's default alignment.
        if (format == ColumnFormat::Currency || format == ColumnFormat::Amount || format == ColumnFormat::Percent)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        const CompactRows::Cell cell = m_rows.cell(index.row(), index.column());
        if (cell.isNumber() && (cell.kind == CompactRows::Kind::Float || cell.kind == CompactRows::Kind::Double || cell.scale != 0))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    }
    case Qt::BackgroundRole:
        // The optional colouring callback decides per cell; with no callback, or no colour from
        // it, the view's default background stays.
        if (m_cellColour)
            if (const std::optional<QColor> colour = m_cellColour(*this, index.row(), index.column()))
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
        return columnHeading(column.heading);
    if (role == Qt::TextAlignmentRole
        && (column.format == ColumnFormat::Currency || column.format == ColumnFormat::Amount))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return QVariant();
}

void ListModel::sort(int column, Qt::SortOrder order)
{
    // Out-of-range columns are ignored; a valid one rereads the list from the database in the new
    // order, dropping the rows read so far.
    if (column < 0 || column >= m_query.columns.size())
        return;
    m_sortColumn = column;
    m_descending = order == Qt::DescendingOrder;
    reload();
}

QVariant ListModel::key(int row) const
{
    // Outside the shown rows an invalid QVariant comes back.
    return row >= 0 && row < m_shownRows ? m_rows.value(row, 0) : QVariant();
}

}
