#pragma once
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
    // Colours a cell: return a background colour, or nothing for the normal look.
    using CellColour = std::function<std::optional<QColor>(const QVariantList &row, int column)>;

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
    // Reads every remaining row (for a search in the whole list).
    void fetchAll();
    // The row of a key, fetching further rows until it is found; -1 when the list has no such row.
    int findKey(const QVariant &key);
    // The row of a key among the rows read so far; -1 when it is not among them.
    int findReadKey(const QVariant &key) const;

    static constexpr int kBatchSize = 256;

private:
    QString displayText(const QVariant &value, ColumnFormat format) const;
    QList<QByteArray> readBatch(int count);

    TdmAllData &m_data;
    ListQuery m_query;
    int m_sortColumn = -1;
    bool m_descending = false;
    QList<QByteArray> m_rows;  // compact rows (CompactRow)
    std::unique_ptr<fb::Statement> m_statement;
    std::unique_ptr<fb::Cursor> m_cursor;
    bool m_atEnd = true;
    CellColour m_cellColour;
};

}
