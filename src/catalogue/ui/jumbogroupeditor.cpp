/*
 * Shows the bundle groups as one editable column, records which rows were edited and writes only
 * those rows on save. A row not stored yet carries 0 under NrRole until the store returns its
 * number, so saveRecord inserts such rows and renames the others. Edits are tracked through
 * itemChanged, so each fill or append done by the code runs under a signal blocker to keep it from
 * counting as a user change. Enter moves on through both the grid's event filter and the
 * delegate's closeEditor signal.
 */
#include "catalogue/ui/jumbogroupeditor.h"
#include "widgets/fieldlimits.h"
#include "common/asktosave.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "widgets/sounds.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace velmo {

namespace {
// The store's group number of a row is kept under this role, next to the shown name.
constexpr int NrRole = Qt::UserRole + 1;  // 0 for a row not stored yet
}

TfrmJumbogruppen::TfrmJumbogruppen(TdmAllData &data, QWidget *parent)
    : EditorWindow(parent), m_store(data), m_model(new QStandardItemModel(this))
{
    setObjectName(QStringLiteral("frmJumbogruppen"));
    setWindowTitle(QStringLiteral("Jumbogruppen"));
    resize(500, 400);
    // Without the write right the window only reads: New, Save and Delete are disabled further
    // down and the grid takes no edits.
    m_readOnly = !run().rightsOf(QStringLiteral("JUMBOS")).canWrite();
    setCommandEnabled(Open, false);
    setCommandEnabled(Find, false);

    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    m_grid = new QTableView(content);
    m_grid->setObjectName(QStringLiteral("gridJumboGrp"));
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(new ColumnLimitDelegate(
        ColumnLengths::of(data), {{0, {QStringLiteral("JUMBOGRP"), QStringLiteral("BEZEICHNUNG")}}}, m_grid));
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_status = new QLabel(content);
    m_status->setObjectName(QStringLiteral("lblStatus"));
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_status);
    setContent(content);

    if (m_readOnly) {
        for (Command c : {New, Save, Delete})
            setCommandEnabled(c, false);
        m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    // The rows are loaded before itemChanged is connected, and reload() blocks signals as well, so
    // the first fill marks no row as changed.
    reload();
    connect(m_model, &QStandardItemModel::itemChanged, this, [this](QStandardItem *item) {
        m_changedRows.insert(item->row());
        markModified();
    });
    // Enter moves on to the next group, on the last one to a new row: typing a name and Enter ends its
    // editor, Enter on a group not being edited moves at once.
    m_grid->installEventFilter(this);
    connect(m_grid->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget *, QAbstractItemDelegate::EndEditHint hint) {
                // Only an edit ended by committing, as Enter does, moves on; an edit cancelled
                // with Escape does not.
                if (hint == QAbstractItemDelegate::SubmitModelCache)
                    moveToNextRow();
            });
}

bool TfrmJumbogruppen::eventFilter(QObject *watched, QEvent *event)
{
    // Key presses reach this filter only when the grid itself has focus; while a cell editor is
    // open, the closeEditor connection does the move instead.
    if (watched == m_grid && event->type() == QEvent::KeyPress && !m_readOnly) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            moveToNextRow();
            return true;
        }
    }
    return EditorWindow::eventFilter(watched, event);
}

void TfrmJumbogruppen::moveToNextRow()
{
    if (m_readOnly)
        return;
    // Example: three groups and no current cell give row 2; its name is not blank, so a fourth row
    // is appended and row 3 is edited. An empty grid gives row -1 and ends on the first appended
    // row.
    const int row = m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : m_model->rowCount() - 1;
    if (row + 1 >= m_model->rowCount()) {
        if (row >= 0 && m_model->item(row)->text().trimmed().isEmpty()) {
            m_grid->edit(m_model->index(row, 0));  // the empty last row is the one to type into
            return;
        }
        appendEmptyRow();
    }
    const QModelIndex next = m_model->index(row + 1, 0);
    m_grid->setCurrentIndex(next);
    m_grid->edit(next);
}

void TfrmJumbogruppen::appendEmptyRow()
{
    auto *item = new QStandardItem;
    item->setData(0, NrRole);
    {
        // The blocker keeps the new row out of the changed rows; reset() then lets the view pick
        // up the row added while the model was silent.
        const QSignalBlocker blocker(m_model);
        m_model->appendRow(item);
    }
    m_grid->reset();
}

QString TfrmJumbogruppen::statusText() const
{
    return m_status->text();
}

void TfrmJumbogruppen::reload()
{
    const QSignalBlocker blocker(m_model);
    m_model->clear();
    m_model->setHorizontalHeaderLabels({QStringLiteral("Bezeichnung")});
    for (const JumboGroup &g : m_store.groups()) {
        auto *item = new QStandardItem(g.bezeichnung);
        item->setData(g.nr, NrRole);
        m_model->appendRow(item);
    }
    // After a reload the rows match the store, so no row counts as changed.
    m_changedRows.clear();
    m_grid->reset();
}

void TfrmJumbogruppen::newRecord()
{
    const CloseDecision decision = askToSave(isModified());
    if (decision == CloseDecision::StayOpen)
        return;
    if (decision == CloseDecision::SaveAndClose) {
        if (!saveRecord())
            return;
        setModified(false);
    } else if (decision == CloseDecision::CloseWithoutSaving) {
        reload();  // "Nein" drops the changes
        setModified(false);
    }
    appendEmptyRow();
    const QModelIndex added = m_model->index(m_model->rowCount() - 1, 0);
    m_grid->setCurrentIndex(added);
    m_grid->edit(added);
}

// A group the database refuses goes through the update-error window; Cancel keeps it and the rows not
// stored yet changed.
bool TfrmJumbogruppen::saveRecord()
{
    // Loops over a copy because rows leave m_changedRows inside the loop; rows stored before a
    // refusal are dropped from the set, so the next save writes only the rows still left.
    for (int row : QSet<int>(m_changedRows)) {
        QStandardItem *item = m_model->item(row);
        if (!item) {
            m_changedRows.remove(row);
            continue;
        }
        const int nr = item->data(NrRole).toInt();
        if (nr == 0 && item->text().trimmed().isEmpty()) {  // a new row left empty is no group
            m_changedRows.remove(row);
            continue;
        }
        if (!storeOrAskOnUpdateError(nr == 0 ? TUpdateKind::ukInsert : TUpdateKind::ukModify, [&] {
                // The number the store returns is written back, so a later save of this row
                // renames it instead of inserting it a second time.
                if (nr == 0)
                    item->setData(m_store.addGroup(item->text()), NrRole);
                else
                    m_store.renameGroup(nr, item->text());
            }))
            return false;
        m_changedRows.remove(row);
    }
    m_status->setText(QStringLiteral("Daten gespeichert."));
    return true;
}

void TfrmJumbogruppen::printRecord()
{
    m_status->clear();
}

void TfrmJumbogruppen::deleteRecord()
{
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return;
    playSound(Sound::Siren);
    if (showMessage(MessageKind::Warning,
                    QStringLiteral("Wenn Sie diese Jumbogruppe löschen, \rwerden alle Jumbos, die zu diser Gruppe "
                                   "angehören,\rauch gelöscht\r\rSind Sie sicher, daß Sie diese Jumbogruppe löschen "
                                   "wollen?"),
                    BtnYes | BtnNo)
        != Answer::Yes)
        return;
    const int nr = m_model->item(current.row())->data(NrRole).toInt();
    // A row that was never stored (number 0) is only taken out of the grid, with no database call.
    if (nr > 0 && !storeOrAskOnUpdateError(TUpdateKind::ukDelete, [&] { m_store.deleteGroup(nr); }))
        return;  // Cancel: the group stays
    // Example: deleting row 2 while rows {1, 2, 4} are changed leaves {1, 3}.
    const QSet<int> changed = m_changedRows;
    m_changedRows.clear();
    for (int row : changed)  // rows below the deleted one move up
        if (row != current.row())
            m_changedRows.insert(row > current.row() ? row - 1 : row);
    {
        const QSignalBlocker blocker(m_model);
        m_model->removeRow(current.row());
    }
    m_grid->reset();
    // The window stays marked as modified only while other edited rows remain.
    setModified(!m_changedRows.isEmpty());
}

void openJumboGroups(QWidget *owner, TdmAllData &data)
{
    try {
        TfrmJumbogruppen window(data, owner);
        window.exec();
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
}

}
