/*
 * Limits text fields to the stored length of the database column they edit and tags each field
 * with that column's name. Line edits get a plain maximum length. Memos get a length kept in
 * dynamic properties, plus a textChanged hook that cuts the text back whenever it grows past the
 * limit, counting each line break with the width it takes once stored. A delegate applies the same
 * line-edit limit to grid cells of mapped columns.
 */
#include "widgets/fieldlimits.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace velmo {

namespace {

// Property holding the column text, read back by boundColumnOf.
const char *const kBoundColumn = "boundColumn";

// The memo's limit and the stored width of a line break, kept on the memo so that binding it twice does
// not watch it twice.
const char *const kMemoLimit = "memoMaxLength";
const char *const kLineBreakWidth = "memoLineBreakWidth";

// How many characters of the text fit into `maxLength` once stored.
qsizetype fittingLength(const QString &text, int maxLength, int lineBreakWidth)
{
    // Example: text "ab\nc" with limit 3 and break width 2 stores 1, 2, 4; the limit is passed at
    // index 2, so 2 characters fit.
    qsizetype stored = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        stored += text.at(i) == QLatin1Char('\n') ? lineBreakWidth : 1;
        if (stored > maxLength)
            return i;
    }
    return text.size();
}

void cutToLimit(QPlainTextEdit *memo)
{
    const int maxLength = memo->property(kMemoLimit).toInt();
    const QString text = memo->toPlainText();
    // A limit of zero or below means no limit.
    if (maxLength <= 0)
        return;
    const qsizetype keep = fittingLength(text, maxLength, memo->property(kLineBreakWidth).toInt());
    if (keep == text.size())
        return;
    // Keeps the cursor where it was unless it lay in the cut-off part; then it moves to the new
    // end.
    const int position = int(std::min<qsizetype>(memo->textCursor().position(), keep));
    // This fires textChanged again; the second call finds the text fitting and returns.
    memo->setPlainText(text.left(keep));
    QTextCursor cursor = memo->textCursor();
    cursor.setPosition(position);
    memo->setTextCursor(cursor);
}

}

void limitToColumn(QLineEdit *field, const ColumnLengths &lengths, const ColumnRef &column)
{
    field->setProperty(kBoundColumn, column.text());
    // A column with no known length leaves the field's maximum as it was.
    if (const std::optional<int> length = lengths.lengthOf(column))
        field->setMaxLength(*length);
}

void limitToColumn(QLineEdit *field, TdmAllData &data, const ColumnRef &column)
{
    limitToColumn(field, ColumnLengths::of(data), column);
}

void limitToColumn(QPlainTextEdit *memo, const ColumnLengths &lengths, const ColumnRef &column,
                   StoredLineBreaks lineBreaks)
{
    memo->setProperty(kBoundColumn, column.text());
    // A column with no known length gives 0, which cutToLimit treats as no limit.
    limitToLength(memo, lengths.lengthOf(column).value_or(0), lineBreaks);
}

void limitToColumn(QPlainTextEdit *memo, TdmAllData &data, const ColumnRef &column, StoredLineBreaks lineBreaks)
{
    limitToColumn(memo, ColumnLengths::of(data), column, lineBreaks);
}

void limitToLength(QPlainTextEdit *memo, int maxLength, StoredLineBreaks lineBreaks)
{
    // The property exists only after the first call, so the textChanged hook is connected once,
    // however often the memo is bound.
    const bool watched = memo->property(kMemoLimit).isValid();
    memo->setProperty(kMemoLimit, maxLength);
    memo->setProperty(kLineBreakWidth, lineBreaks == StoredLineBreaks::CrLf ? 2 : 1);
    if (!watched)
        QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo] { cutToLimit(memo); });
    // The current text is cut right away, since only later changes fire the hook.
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
    // Only line-edit editors in mapped columns get a limit; all other editors pass through
    // unchanged.
    if (line && m_columns.contains(index.column()))
        limitToColumn(line, m_lengths, m_columns.value(index.column()));
    return editor;
}

}
