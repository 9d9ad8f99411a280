#pragma once
#include "data/columnlengths.h"

#include <QHash>
#include <QStyledItemDelegate>

class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace velmo {

// Window fields that take no more characters than the column they are stored in holds (ColumnLengths).
// A bound field names its column in the property "boundColumn" ("KUNDEN.NAME"), so that a test can check
// every text field of a window against the database.

// A line edit (also the one of an editable combo box) takes at most the column's length; a column
// without a limit leaves it as it is.
void limitToColumn(QLineEdit *field, const ColumnLengths &lengths, const ColumnRef &column);
void limitToColumn(QLineEdit *field, TdmAllData &data, const ColumnRef &column);

// How a memo's line breaks are stored: as typed (one character) or as CR LF (two characters each).
enum class StoredLineBreaks { AsTyped, CrLf };

// A memo cuts what goes beyond the column's length, typed, pasted or filled in by the program.
void limitToColumn(QPlainTextEdit *memo, const ColumnLengths &lengths, const ColumnRef &column,
                   StoredLineBreaks lineBreaks = StoredLineBreaks::AsTyped);
void limitToColumn(QPlainTextEdit *memo, TdmAllData &data, const ColumnRef &column,
                   StoredLineBreaks lineBreaks = StoredLineBreaks::AsTyped);
// The same for a length that is no column's; 0 or less: no limit.
void limitToLength(QPlainTextEdit *memo, int maxLength, StoredLineBreaks lineBreaks = StoredLineBreaks::AsTyped);

// "TABLE.COLUMN" of a field bound with limitToColumn; empty for any other field.
QString boundColumnOf(const QWidget *field);

// Cell editors of a grid whose columns are stored in table columns: the default editor, limited as
// above. `columns` maps a model column to its table column; other model columns keep the default.
class ColumnLimitDelegate : public QStyledItemDelegate
{
public:
    ColumnLimitDelegate(ColumnLengths lengths, QHash<int, ColumnRef> columns, QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;

private:
    ColumnLengths m_lengths;
    QHash<int, ColumnRef> m_columns;
};

}
