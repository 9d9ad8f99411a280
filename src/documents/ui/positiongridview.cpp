/*
 * Keyboard entry for the position grid. The delegate builds an editable combo for the batch column
 * and frameless line edits for the other columns, adds a search action to the number and
 * technician cells, and records in m_lastEditAccepted whether its last commit was taken. The view
 * reads that flag when an editor closes with Tab or Enter. It then either opens the field that
 * nextEntryField picks or reopens the same cell. A search from the "…" button or F4 goes through
 * searchRequested to the view's search, which closes the editor, lets the model choose an entry
 * and moves on in the same way.
 */
#include "documents/ui/positiongridview.h"

#include "common/runvalues.h"
#include "common/textutils.h"
#include "widgets/fieldlimits.h"
#include "documents/position.h"
#include "documents/ui/positiontablemodel.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleValidator>
#include <QPainter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QTimer>

namespace velmo {

namespace {

// The "…" the search button of a cell shows.
QIcon ellipsisIcon()
{
    // The pixmap is filled first because a new QPixmap's contents are undefined, and only the
    // drawn text should show.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("…"));
    return QIcon(pixmap);
}

// These three columns hold doubles. Their editors get right alignment and a validator, and
// setModelData parses their text with the locale.
bool isNumberColumn(int column)
{
    return column == PositionTableModel::Menge || column == PositionTableModel::Einzelpreis
           || column == PositionTableModel::Preis;
}

// Numbers start in the editor as locale text with two decimals (the unit price goes through
// unitPriceText), so 1234.5 shows as "1.234,50" under a German locale. setModelData must parse
// that same format back.
QString editText(const QModelIndex &index)
{
    const QVariant value = index.data(Qt::EditRole);
    switch (index.column()) {
    case PositionTableModel::Menge: return QLocale().toString(value.toDouble(), 'f', 2);
    case PositionTableModel::Einzelpreis: return unitPriceText(value.toDouble());
    case PositionTableModel::Preis: return QLocale().toString(value.toDouble(), 'f', 2);
    default: return value.toString();
    }
}

}

PositionGridDelegate::PositionGridDelegate(ColumnLengths lengths, QObject *parent)
    : QStyledItemDelegate(parent), m_lengths(std::move(lengths))
{
}

QWidget *PositionGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    if (index.column() == PositionTableModel::Charge) {
        // The batch: one of the material's open batches, or one typed (a batch received before batches were kept).
        auto *batches = new QComboBox(parent);
        batches->setObjectName(QStringLiteral("cbCharge"));
        batches->setEditable(true);
        batches->setFrame(false);
        batches->addItems(index.data(PositionTableModel::kBatchChoicesRole).toStringList());
        // The combo's text is limited to the length of POSITIONEN.CHARGE taken from the lengths
        // given to the constructor.
        limitToColumn(batches->lineEdit(), m_lengths, {QStringLiteral("POSITIONEN"), QStringLiteral("CHARGE")});
        return batches;
    }
    auto *editor = new QLineEdit(parent);
    editor->setFrame(false);
    // Adds the trailing "…" action. Its object name "actSearch" is what the F4 handling in
    // eventFilter looks for.
    const auto addSearch = [this, editor, index] {
        QAction *search = editor->addAction(ellipsisIcon(), QLineEdit::TrailingPosition);
        search->setObjectName(QStringLiteral("actSearch"));
        search->setToolTip(QStringLiteral("Suchen (F4)"));
        // A persistent index is kept because the session may change rows before the action fires.
        // The signal carries the editor's text as it is at that moment.
        const QPersistentModelIndex at(index);
        // createEditor is const, but the connection needs a non-const context object and sender.
        auto *self = const_cast<PositionGridDelegate *>(this);
        connect(search, &QAction::triggered, self, [self, editor, at] { emit self->searchRequested(editor, at, editor->text()); });
    };
    switch (index.column()) {
    case PositionTableModel::Nr:
        limitToColumn(editor, m_lengths, {QStringLiteral("BEB"), QStringLiteral("NR")});
        addSearch();
        break;
    case PositionTableModel::Techniker:
        limitToColumn(editor, m_lengths, {QStringLiteral("TECHNIKER"), QStringLiteral("KRZ")});
        addSearch();
        break;
    default:
        // StandardNotation refuses exponent input such as "1e3" while typing.
        if (isNumberColumn(index.column())) {
            editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            auto *numbers = new QDoubleValidator(editor);
            numbers->setNotation(QDoubleValidator::StandardNotation);
            editor->setValidator(numbers);
        }
        break;
    }
    return editor;
}

void PositionGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *batches = qobject_cast<QComboBox *>(editor)) {
        // The combo is editable, so a stored batch that is no longer among the choices still
        // shows.
        batches->setCurrentText(index.data(Qt::EditRole).toString());
        return;
    }
    // Every other column gets a QLineEdit from createEditor.
    auto *line = static_cast<QLineEdit *>(editor);
    // Typing into a closed cell starts the editor with that key: keep what was typed.
    if (line->isModified())
        return;
    // Setting the text leaves the editor unmodified, which is how setModelData tells that nothing
    // was typed.
    line->setText(editText(index));
    line->setModified(false);
}

void PositionGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *batches = qobject_cast<QComboBox *>(editor)) {
        // The trimmed text is written only when it differs from the stored batch. An unchanged
        // batch counts as taken without calling the model.
        const QString chosen = batches->currentText().trimmed();
        // The session may open a question or a search during setData. While this flag is set,
        // eventFilter lets the editor's focus loss pass without the base delegate committing
        // again.
        m_committing = true;
        m_lastEditAccepted = chosen == index.data(Qt::EditRole).toString() || model->setData(index, chosen, Qt::EditRole);
        m_committing = false;
        return;
    }
    auto *line = static_cast<QLineEdit *>(editor);
    if (!line->isModified()) {
        // Nothing typed: the field stays as it is and counts as taken; only an empty number (the entry row)
        // does not, an empty technician is none.
        m_lastEditAccepted = index.column() != PositionTableModel::Nr || !line->text().trimmed().isEmpty();
        return;
    }
    QVariant value = line->text();
    if (isNumberColumn(index.column())) {
        bool ok = false;
        // The text is parsed in the locale it was shown in, so "12,5" becomes 12.5. Unparsable
        // text refuses the edit without reaching the model.
        const double number = QLocale().toDouble(line->text().trimmed(), &ok);
        if (!ok) {
            m_lastEditAccepted = false;
            return;
        }
        value = number;
    }
    m_committing = true;
    m_lastEditAccepted = model->setData(index, value, Qt::EditRole);
    m_committing = false;
    // Once the edit is taken the editor counts as unmodified, so a later commit of the same editor
    // returns early instead of writing again.
    if (m_lastEditAccepted)
        line->setModified(false);
}

bool PositionGridDelegate::eventFilter(QObject *object, QEvent *event)
{
    // Returning false still delivers the event to the editor. Only the base filter is skipped,
    // because it would commit or close the editor during the running commit.
    if (m_committing && (event->type() == QEvent::FocusOut || event->type() == QEvent::Hide))
        return false;
    // F4 triggers the editor's search action if it has one. The key is consumed in every editor,
    // including the batch combo, which has no such action.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F4) {
        auto *editor = qobject_cast<QLineEdit *>(object);
        const QList<QAction *> actions = editor ? editor->actions() : QList<QAction *>();
        for (QAction *action : actions)
            if (action->objectName() == QLatin1String("actSearch"))
                action->trigger();
        return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

PositionGridView::PositionGridView(ColumnLengths lengths, QWidget *parent) : QTableView(parent)
{
    auto *delegate = new PositionGridDelegate(std::move(lengths), this);
    setItemDelegate(delegate);
    connect(delegate, &PositionGridDelegate::searchRequested, this, &PositionGridView::search);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    // Any key starts editing. Together with the isModified check in setEditorData, this keeps the
    // first typed character.
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                    | QAbstractItemView::EditKeyPressed);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(true);
}

void PositionGridView::editCell(int row, int column)
{
    // A row or column out of range gives an invalid index, and nothing happens.
    const QModelIndex index = model()->index(row, column);
    if (!index.isValid())
        return;
    setCurrentIndex(index);
    // A cell that is not editable gets only the cursor.
    if (index.flags() & Qt::ItemIsEditable)
        edit(index);
}

void PositionGridView::moveToNextField(const QModelIndex &from)
{
    // Only the five entry fields have a successor. From any other column the cursor stays.
    const std::optional<PositionField> field = PositionTableModel::fieldOf(from.column());
    if (!field)
        return;
    // A row counts as material when its BEBGrpNr is 1. That, the field and the JumpLookUpFields
    // switch decide which field follows.
    const bool isMaterial = from.sibling(from.row(), PositionTableModel::BEBGrpNr).data().toInt() == 1;
    const NextEntryField next = nextEntryField(*field, isMaterial, run().readSwitch(QStringLiteral("JumpLookUpFields")));
    const int row = next.nextRow ? from.row() + 1 : from.row();
    // A field on a following row that does not exist is not opened, and the cursor stays on the
    // current cell.
    if (row < model()->rowCount())
        editCell(row, PositionTableModel::columnOf(next.field));
}

void PositionGridView::search(QWidget *editor, const QModelIndex &index, const QString &typed)
{
    // The search replaces the edit: nothing typed is taken on its own.
    QTableView::closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    auto *positions = qobject_cast<PositionTableModel *>(model());
    // If the model is not a PositionTableModel or nothing was chosen, the same cell is reopened
    // for typing.
    if (positions && positions->chooseFor(index, typed))
        moveToNextField(index);
    else
        editCell(index.row(), index.column());
}

void PositionGridView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // This is read before closing, because it is the cell whose editor is closing.
    const QModelIndex index = currentIndex();
    const bool moveOn = hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::SubmitModelCache;
    // Tab (EditNextItem) and Enter (SubmitModelCache) are passed on as NoHint so the base class
    // does not move the cursor itself. The move follows the entry order instead.
    QTableView::closeEditor(editor, moveOn ? QAbstractItemDelegate::NoHint : hint);
    if (!moveOn)
        return;
    // The flag comes from the setModelData that the commit just ran, so a refused entry reopens
    // its own cell.
    if (static_cast<PositionGridDelegate *>(itemDelegate())->lastEditAccepted())
        moveToNextField(index);
    else
        editCell(index.row(), index.column());
}

void PositionGridView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete && state() != EditingState && currentIndex().isValid()) {
        // Only the row is reported; the receiver decides what to delete.
        emit deleteRequested(currentIndex().row());
        event->accept();
        return;
    }
    // Enter on a field that is not being edited moves on as if it had been taken unchanged.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && state() != EditingState
        && currentIndex().isValid()) {
        // Enter moves on only from an editable entry field. A Nr cell whose BEBSatzNr reads 0, as
        // in the empty entry row, stays, since nothing has been taken there.
        if (currentIndex().flags() & Qt::ItemIsEditable && PositionTableModel::fieldOf(currentIndex().column())
            && !(currentIndex().column() == PositionTableModel::Nr
                 && currentIndex().sibling(currentIndex().row(), PositionTableModel::BEBSatzNr).data().toInt() == 0))
            moveToNextField(currentIndex());
        // Enter is consumed in every case, so the base class never handles it outside editing.
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

}
