#pragma once
#include "data/compactrow.h"
#include "data/fb/statement.h"
#include "data/listquery.h"

#include <QAbstractTableModel>
#include <functional>
#include <memory>
#include <optional>

namespace velmo {

class TdmAllData;

// A list read from the database: the main window's lists and the document searches. Rows are fetched
// as the view needs them, so a list of 100,000 invoices opens at once; sorting by a column asks the
// database for the new order.
class ListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using ColumnFormat = velmo::ColumnFormat;
    // Colours a cell of a row: return a background colour, or nothing for the normal look.
    using CellColour = std::function<std::optional<QColor>(const ListModel &list, int row, int column)>;

    explicit ListModel(TdmAllData &data, QObject *parent = nullptr);
    ~ListModel() override;

    // The query's columns give the headings and formats, whether or not the list has rows.
    void setQuery(const ListQuery &query);
    const ListQuery &query() const { return m_query; }
    void setCellColour(CellColour colour) { m_cellColour = std::move(colour); }

    // Runs the query again (same order); `close` ends the open cursor before a reconnect.
    void reload();
    void close();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    void sort(int column, Qt::SortOrder order) override;

    // The first column (the record's key) of a row.
    QVariant key(int row) const;
    QVariantList rowValues(int row) const;
    QVariant value(int row, int column) const { return m_rows.value(row, column); }
    bool isNull(int row, int column) const { return m_rows.isNull(row, column); }
    // The text a cell shows.
    QString displayText(int row, int column) const;
    // Reads every remaining row (for a search in the whole list).
    void fetchAll();
    // The row of a key, fetching further rows until it is found; -1 when the list has no such row.
    int findKey(const QVariant &key);
    // The row of a key among the rows read so far; -1 when it is not among them.
    int findReadKey(const QVariant &key) const;
    // Type-to-find: the first row in the list's order whose text in `column` starts with `text` (upper
    // and lower case alike), asked of the database and read up to it, so rows not yet read are found too;
    // -1 when no row of the list starts so. Only for text columns (see isTextColumn).
    int findStartingWith(int column, const QString &text);
    bool isTextColumn(int column) const;

    static constexpr int kBatchSize = 256;

private:
    // Reads up to `count` further rows into m_rows (not yet shown); false on an error.
    void readMore(int count);
    // Shows the rows read beyond the shown ones.
    void showReadRows();

    TdmAllData &m_data;
    ListQuery m_query;
    int m_sortColumn = -1;
    bool m_descending = false;
    CompactRows m_rows;
    int m_shownRows = 0;  // the view knows of these; further rows may be read already
    std::unique_ptr<fb::Statement> m_statement;
    std::unique_ptr<fb::Cursor> m_cursor;
    bool m_atEnd = true;
    CellColour m_cellColour;
};

}
