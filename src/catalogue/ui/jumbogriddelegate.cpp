/*
 * Supplies the cell editors of the bundle line grid: a numeric line edit for the quantity column,
 * a line edit plus an ellipsis button for the item number column, and the default editor for every
 * other column. setEditorData and setModelData find the inner line edit of the number editor by
 * its object name "efNr", so that name ties them to createEditor. The ellipsis closes the editor
 * and then passes its row to the search callback given at construction.
 */
#include "catalogue/ui/jumbogriddelegate.h"
#include "catalogue/jumbolinemodel.h"
#include "widgets/fieldlimits.h"

#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QTimer>
#include <QToolButton>

namespace velmo {

JumboGridDelegate::JumboGridDelegate(std::function<void(int row)> searchItem, ColumnLengths lengths, QObject *parent)
    : QStyledItemDelegate(parent), m_searchItem(std::move(searchItem)), m_lengths(std::move(lengths))
{
}

QWidget *JumboGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    if (index.column() == JumboLineModel::ColMenge) {
        auto *text = new QLineEdit(parent);
        text->setFrame(false);
        text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Accepts up to two decimals within ±999999.99; standard notation rejects exponents, and
        // the validator reads the default locale's decimal separator.
        auto *number = new QDoubleValidator(-999999.99, 999999.99, 2, text);
        number->setNotation(QDoubleValidator::StandardNotation);
        text->setValidator(number);
        return text;
    }
    if (index.column() != JumboLineModel::ColNr)
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto *editor = new QWidget(parent);
    editor->setAutoFillBackground(true);
    auto *text = new QLineEdit(editor);
    text->setObjectName(QStringLiteral("efNr"));
    text->setFrame(false);
    limitToColumn(text, m_lengths, {QStringLiteral("BEB"), QStringLiteral("NR")});
    auto *ellipsis = new QToolButton(editor);
    ellipsis->setObjectName(QStringLiteral("btnNrSuche"));
    ellipsis->setText(QStringLiteral("…"));
    ellipsis->setFocusPolicy(Qt::NoFocus);
    auto *layout = new QHBoxLayout(editor);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(text, 1);
    layout->addWidget(ellipsis);
    // Focus given to the wrapper widget goes on to the text field, so typing lands in it at once.
    editor->setFocusProxy(text);
    // The row is kept as a plain number for the deferred search rather than as the model index.
    const int row = index.row();
    connect(ellipsis, &QToolButton::clicked, editor, [this, editor, row] {
        auto *self = const_cast<JumboGridDelegate *>(this);
        // RevertModelCache ends the edit without writing the typed text into the model.
        emit self->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        // After the editor is gone: the search is a modal window.
        QTimer::singleShot(0, self, [self, row] { self->m_searchItem(row); });
    });
    return editor;
}

void JumboGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (index.column() == JumboLineModel::ColNr) {
        if (auto *text = editor->findChild<QLineEdit *>(QStringLiteral("efNr")))
            text->setText(index.data(Qt::EditRole).toString());
        return;
    }
    if (auto *text = qobject_cast<QLineEdit *>(editor); text && index.column() == JumboLineModel::ColMenge) {
        const QVariant menge = index.data(Qt::EditRole);
        // An empty cell gives an empty field rather than a zero; a value shows with two decimals
        // in the locale's format, e.g. 3 becomes "3,00" under a German locale.
        text->setText(menge.isValid() ? QLocale().toString(menge.toDouble(), 'f', 2) : QString());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void JumboGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (index.column() == JumboLineModel::ColNr) {
        if (auto *text = editor->findChild<QLineEdit *>(QStringLiteral("efNr")))
            model->setData(index, text->text());
        return;
    }
    if (auto *text = qobject_cast<QLineEdit *>(editor); text && index.column() == JumboLineModel::ColMenge) {
        bool ok = false;
        // Text the locale cannot read as a number leaves the model value as it was.
        const double menge = QLocale().toDouble(text->text(), &ok);
        if (ok)
            model->setData(index, menge);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void JumboGridDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QVariant background = index.data(Qt::BackgroundRole);
    // Only a selected cell that carries a background colour is changed: that colour becomes the
    // highlighted text colour, so the marking stays visible under the selection.
    if ((option->state & QStyle::State_Selected) && background.canConvert<QColor>() && background.isValid())
        option->palette.setColor(QPalette::HighlightedText, background.value<QColor>());
}

}
