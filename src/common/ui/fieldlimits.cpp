/*
 * Limits line edits and memos to the length of the database column they are bound to, and records
 * the column's name on the widget for boundColumnOf. Memos have no built-in maximum, so their
 * limit is kept as a property and checked by cutToLimit on each textChanged. ColumnLimitDelegate
 * applies the same limit to the line editors a view creates for mapped columns.
 */
#include "common/ui/fieldlimits.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace velmo {

namespace {

const char *const kBoundColumn = "boundColumn";

// The memo's limit, kept on the memo so that binding it twice does not cut twice.
const char *const kMemoLimit = "memoMaxLength";

void cutToLimit(QPlainTextEdit *memo)
{
    const int maxLength = memo->property(kMemoLimit).toInt();
    const QString text = memo->toPlainText();
    if (maxLength <= 0 || text.size() <= maxLength)
        return;
    // Setting the cut text fires textChanged again, but that call finds the text within the limit
    // and returns. The cursor goes back where it was, or to the end of the text if it was beyond
    // it.
    const int position = std::min(memo->textCursor().position(), maxLength);
    memo->setPlainText(text.left(maxLength));
    QTextCursor cursor = memo->textCursor();
    cursor.setPosition(position);
    memo->setTextCursor(cursor);
}

}

void limitToColumn(QLineEdit *field, const ColumnLengths &lengths, const ColumnRef &column)
{
    field->setProperty(kBoundColumn, column.text());
    // Without a known length, the field keeps whatever maximum it already had.
    if (const std::optional<int> length = lengths.lengthOf(column))
        field->setMaxLength(*length);
}

void limitToColumn(QLineEdit *field, TdmAllData &data, const ColumnRef &column)
{
    limitToColumn(field, ColumnLengths::of(data), column);
}

void limitToColumn(QPlainTextEdit *memo, const ColumnLengths &lengths, const ColumnRef &column)
{
    memo->setProperty(kBoundColumn, column.text());
    limitToLength(memo, lengths.lengthOf(column).value_or(0));
}

void limitToColumn(QPlainTextEdit *memo, TdmAllData &data, const ColumnRef &column)
{
    limitToColumn(memo, ColumnLengths::of(data), column);
}

void limitToLength(QPlainTextEdit *memo, int maxLength)
{
    // A valid property marks a memo that is already connected, so a second binding only changes
    // the limit. A limit of zero means no limit.
    const bool watched = memo->property(kMemoLimit).isValid();
    memo->setProperty(kMemoLimit, maxLength);
    if (!watched)
        QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo] { cutToLimit(memo); });
    cutToLimit(memo);
}

QString boundColumnOf(const QWidget *field) { return field->property(kBoundColumn).toString(); }

ColumnLimitDelegate::ColumnLimitDelegate(ColumnLengths lengths, QHash<int, ColumnRef> columns, QObject *parent)
    : QStyledItemDelegate(parent), m_lengths(std::move(lengths)), m_columns(std::move(columns))
{
}

QWidget *ColumnLimitDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    auto *line = qobject_cast<QLineEdit *>(editor);
    // Only line-edit editors in columns of the map are limited; any other editor is returned
    // unchanged.
    if (line && m_columns.contains(index.column()))
        limitToColumn(line, m_lengths, m_columns.value(index.column()));
    return editor;
}

}
