#pragma once
#include "data/fb/row.h"

#include <QAbstractTableModel>
#include <QHash>
#include <functional>

namespace velmo {

// Read-only grid model over the rows of a query. Column titles are the result's column names. Values
// stay as they came from the database (Qt::EditRole); a column may get a display text and alignment
// of its own (e.g. amounts).
class RowTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using DisplayText = std::function<QString(const QVariant &)>;

    explicit RowTableModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

    // The titles come from the first row; an empty result gives an empty grid without titles.
    void setRows(const QList<fb::Row> &rows);
    void setColumnDisplay(int column, DisplayText text, Qt::Alignment alignment);

    QVariant value(int row, int column) const;
    int columnOf(const QString &name) const { return m_columnNames.indexOf(name); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct ColumnDisplay {
        DisplayText text;
        Qt::Alignment alignment;
    };

    QList<fb::Row> m_rows;
    QStringList m_columnNames;
    QHash<int, ColumnDisplay> m_display;
};

}
