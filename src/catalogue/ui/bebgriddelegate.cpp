/*
 * Supplies the service grid's cell editors and its ellipsis buttons. createEditor picks the widget
 * by column: a group combo, a length-limited text edit, a validated number edit or the base
 * editor. setEditorData and setModelData convert between editor text and model values, and
 * numberRangeOf decides in all three which columns are numeric. paint draws the ellipsis button at
 * a cell's right edge, and editorEvent hit-tests the same rectangle; both derive it from
 * kEllipsisWidth.
 */
#include "catalogue/ui/bebgriddelegate.h"
#include "catalogue/bebtablemodel.h"
#include "catalogue/pricelistsettings.h"
#include "widgets/fieldlimits.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleValidator>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <optional>

namespace velmo {

namespace {

// Width in pixels of the ellipsis button. paint and editorEvent both compute the button rectangle
// from it, so changing it moves the drawing and the click area together.
constexpr int kEllipsisWidth = 22;

// Bounds and decimal count handed to QDoubleValidator. decimals stays 2 when only bottom and top
// are given.
struct CellRange
{
    double bottom;
    double top;
    int decimals = 2;
};

// The numbers a column takes; none for the columns without a number editor. The price is a unit price
// with up to four decimals.
std::optional<CellRange> numberRangeOf(int column)
{
    // Columns not listed here are handled as text by setEditorData and setModelData, not only by
    // createEditor.
    switch (column) {
    case BebTableModel::ColMwstSatz: return CellRange{0, 100};
    case BebTableModel::ColPreis: return CellRange{-9999999.9999, 9999999.9999, kUnitPriceDecimals};
    case BebTableModel::ColAnzahlInPos: return CellRange{0, 9999999};
    case BebTableModel::ColPlanzeit: return CellRange{0, 99999};
    default: return std::nullopt;
    }
}

// Only these two columns get the button. Every other column paints and handles events as the base
// delegate does.
bool hasEllipsis(int column) { return column == BebTableModel::ColKombi || column == BebTableModel::ColKnKombi; }

// The number a cell editor holds: NULL when empty; nothing while the text is no number yet ("12,").
std::optional<QVariant> numberIn(const QLineEdit *editor)
{
    // Text that is only whitespace counts as empty and gives an invalid QVariant.
    if (editor->text().trimmed().isEmpty())
        return QVariant();
    bool ok = false;
    // Parsed with the default locale. Under a decimal-comma locale "12,5" gives 12.5.
    const double value = QLocale().toDouble(editor->text().trimmed(), &ok);
    return ok ? std::optional<QVariant>(value) : std::nullopt;
}

QLineEdit *lineEdit(QWidget *parent, const QStyledItemDelegate *delegate)
{
    auto *editor = new QLineEdit(parent);
    editor->setFrame(false);
    // Commits on textEdited, which fires only for user input and not for setText. The text that
    // setEditorData writes therefore does not commit again. The const_cast is needed because
    // commitData is emitted on a non-const delegate.
    QObject::connect(editor, &QLineEdit::textEdited, delegate, [delegate, editor] {
        emit const_cast<QStyledItemDelegate *>(delegate)->commitData(editor);
    });
    return editor;
}

}

QWidget *BebGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int column = index.column();
    // The items come from the model's groups, with each group's nr as item data. A model of
    // another type leaves the combo empty.
    if (column == BebTableModel::ColGruppe) {
        const auto *model = qobject_cast<const BebTableModel *>(index.model());
        auto *combo = new QComboBox(parent);
        combo->setObjectName(QStringLiteral("cbGruppe"));
        if (model) {
            for (const BebGroup &group : model->groups())
                combo->addItem(group.bezeichnung, group.nr);
        }
        // activated fires only on a user choice, so the value is committed and the editor closed
        // at once rather than when focus leaves.
        connect(combo, &QComboBox::activated, this, [this, combo] {
            emit const_cast<BebGridDelegate *>(this)->commitData(combo);
            emit const_cast<BebGridDelegate *>(this)->closeEditor(combo);
        });
        return combo;
    }
    if (column == BebTableModel::ColNr || column == BebTableModel::ColBezeichnung) {
        QLineEdit *editor = lineEdit(parent, this);
        // Limits the typed length by m_lengths for BEB.NR or BEB.BEZEICHNUNG, depending on the
        // column.
        limitToColumn(editor, m_lengths,
                      {QStringLiteral("BEB"), column == BebTableModel::ColNr ? QStringLiteral("NR") : QStringLiteral("BEZEICHNUNG")});
        return editor;
    }
    if (const std::optional<CellRange> range = numberRangeOf(column)) {
        QLineEdit *editor = lineEdit(parent, this);
        // The validator is parented to the editor and goes with it. StandardNotation keeps
        // exponent forms such as "1e5" out.
        auto *validator = new QDoubleValidator(range->bottom, range->top, range->decimals, editor);
        validator->setNotation(QDoubleValidator::StandardNotation);
        editor->setValidator(validator);
        editor->setAlignment(Qt::AlignRight);
        return editor;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void BebGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QVariant value = index.data(Qt::EditRole);
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        // Looks up the group nr among the item data. A value not in the list gives -1, which
        // leaves nothing selected.
        combo->setCurrentIndex(combo->findData(value));
        return;
    }
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!line)
        return;
    if (numberRangeOf(index.column())) {
        // Left alone while it shows the same number or a number being typed.
        const std::optional<QVariant> shown = numberIn(line);
        // Each keystroke is committed, so the model's change can bring the view back here with the
        // value just typed. Rewriting the text then would reset what is being typed.
        if (!shown || *shown == value)
            return;
        // All its decimals (a unit price has up to four), no group separators, never the exponent form.
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        // FloatingPointShortest prints only the digits the value needs. Under a decimal-comma
        // locale 12.3456 shows as "12,3456" and 1234567 shows without a separator.
        line->setText(value.isValid() ? locale.toString(value.toDouble(), 'f', QLocale::FloatingPointShortest)
                                      : QString());
    } else if (line->text() != value.toString()) {
        line->setText(value.toString());
    }
}

void BebGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        // A combo with nothing chosen writes nothing.
        if (combo->currentIndex() >= 0)
            model->setData(index, combo->currentData());
        return;
    }
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!line)
        return;
    if (numberRangeOf(index.column())) {
        // Text that is not yet a number writes nothing, so the model keeps its last value. An
        // emptied cell writes an invalid QVariant.
        if (const std::optional<QVariant> number = numberIn(line))
            model->setData(index, *number);
    } else {
        // Text columns pass the text as typed, the empty text included.
        model->setData(index, line->text());
    }
}

void BebGridDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if ((option->state & QStyle::State_Selected) && index.data(BebTableModel::PrivateRole).toBool()) {
        const QColor colour = index.data(Qt::BackgroundRole).value<QColor>();
        // An invalid background colour leaves the highlighted text colour as the style set it.
        if (colour.isValid())
            option->palette.setColor(QPalette::HighlightedText, colour);
    }
}

void BebGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!hasEllipsis(index.column())) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The cell content is painted in a rectangle narrowed by kEllipsisWidth, so it never runs
    // under the button.
    QStyleOptionViewItem cell = option;
    cell.rect.setRight(option.rect.right() - kEllipsisWidth);
    QStyledItemDelegate::paint(painter, cell, index);

    QStyleOptionButton button;
    // The button starts one pixel right of the narrowed cell. For a cell spanning x 100 to 199,
    // the text ends at 177 and the button covers 178 to 199.
    button.rect = QRect(cell.rect.right() + 1, option.rect.top(), kEllipsisWidth, option.rect.height());
    button.text = QStringLiteral("…");
    button.state = QStyle::State_Raised | QStyle::State_Enabled;
    button.palette = option.palette;
    const QWidget *widget = option.widget;
    // Without a widget in the option, the application style draws the button.
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_PushButton, &button, painter, widget);
}

bool BebGridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                  const QModelIndex &index)
{
    if (hasEllipsis(index.column()) && event->type() == QEvent::MouseButtonRelease) {
        // This is the same rectangle as in paint: for a right edge of 199, left = 199 − 22 + 1 =
        // 178.
        const QRect button(option.rect.right() - kEllipsisWidth + 1, option.rect.top(), kEllipsisWidth, option.rect.height());
        // Only a release inside the button is taken, and returning true keeps the base delegate
        // from handling it. Clicks elsewhere in the cell pass on.
        if (button.contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
            emit ellipsisClicked(index);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

}
