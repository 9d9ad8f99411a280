/*
 * Builds one list page of the main window, stacked in a single vertical layout: a bold heading,
 * any number of toolbars under it, the grid bound to the page's own ListModel, and optional footer
 * widgets at the bottom. The page runs no commands itself. Each toolbar action carries its number
 * in the "command" property and passes it on through the command signal, and a double click emits
 * openRequested. Whenever the model resets, the columns are fitted and the first row is selected.
 * Rows are tracked by the model's keys rather than by row numbers, so selections survive reloads
 * and re-sorting.
 */
#include "shell/ui/listpage.h"
#include "widgets/listgrid.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmo {

ListPageWidget::ListPageWidget(ListPage page, const QString &name, const QString &heading, TdmAllData &data, QWidget *parent)
    : QWidget(parent), m_page(page), m_name(name), m_model(new ListModel(data, this)), m_grid(new ListGrid(this)),
      m_layout(new QVBoxLayout(this))
{
    // Every object name is derived from the page name (tab…, lblHeading…, grid…), so widgets of
    // different pages never share a name.
    setObjectName(QStringLiteral("tab") + name);
    auto *title = new QLabel(heading, this);
    title->setObjectName(QStringLiteral("lblHeading") + name);
    title->setTextFormat(Qt::PlainText);
    QFont font = title->font();
    font.setPointSize(16);
    font.setBold(true);
    title->setFont(font);
    title->setStyleSheet(QStringLiteral("color: #1f5f99; padding: 4px 2px;"));
    m_layout->addWidget(title);

    m_grid->setObjectName(QStringLiteral("grid") + name);
    m_grid->setListModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setSortingEnabled(true);
    // Clicking a header still sorts the list; only the arrow that would show the sort column is
    // hidden.
    m_grid->horizontalHeader()->setSortIndicatorShown(false);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // Each row is the font's line height plus 8 pixels.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 8);
    m_grid->verticalHeader()->hide();
    m_grid->setAlternatingRowColors(true);
    // The grid is read-only; rows are changed only through the commands and openRequested that the
    // owner handles.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(m_grid, &QTableView::doubleClicked, this, &ListPageWidget::openRequested);
    // An empty list gets no current row, so currentKey() stays invalid until rows arrive.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        m_grid->fitColumns();
        if (m_model->rowCount() > 0)
            m_grid->selectRow(0);
    });
    m_layout->addWidget(m_grid, 1);
}

QTableView *ListPageWidget::grid() const
{
    return m_grid;
}

QAction *ListPageWidget::addCommand(QToolBar *bar, const QString &objectName, int number)
{
    // The action's text starts out as its object name; the owner may replace the text later and
    // still find the action by its "command" property.
    auto *action = bar->addAction(objectName);
    action->setObjectName(objectName);
    action->setProperty("command", number);
    connect(action, &QAction::triggered, this, [this, number] { emit command(number); });
    // Collects the actions of every toolbar of the page, so the owner can enable or disable all of
    // them in one loop.
    m_actions << action;
    return action;
}

QToolBar *ListPageWidget::addToolBar(const QString &objectName, const QList<Command> &commands, bool standardCommands, bool withPrint)
{
    auto *bar = new QToolBar(this);
    bar->setObjectName(objectName);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    if (standardCommands) {
        // The standard names get the page name appended: on a page named "Kunden", "tbtnNew"
        // becomes "tbtnNewKunden".
        const QList<Command> standard{{"tbtnNew", 901}, {"tbtnOpen", 902}, {"tbtnFind", 903}, {"tbtnDelete", 904}, {"tbtnRefresh", 990}};
        for (const Command &c : standard)
            addCommand(bar, QLatin1String(c.objectName) + m_name, c.command);
        if (withPrint)
            addCommand(bar, QStringLiteral("tbtnPrint") + m_name, 905);
        bar->addSeparator();
    }
    // The page's own commands keep their names exactly as given, with no page suffix.
    for (const Command &c : commands)
        addCommand(bar, QLatin1String(c.objectName), c.command);
    if (standardCommands) {
        bar->addSeparator();
        addCommand(bar, QStringLiteral("tbtnBack") + m_name, 991);
    }
    // The heading sits at index 0, so toolbars stack beneath it in the order they are added: the
    // first goes to index 1, the second to 2, and the grid moves down one place each time.
    m_layout->insertWidget(1 + m_toolbarCount++, bar);
    return bar;
}

void ListPageWidget::setFooter(QWidget *footer)
{
    // Added after the grid, so the footer sits below it. The grid keeps stretch factor 1, and the
    // footer only takes the height it needs.
    m_layout->addWidget(footer);
}

void ListPageWidget::reloadKeepingPlace()
{
    // The current key, the number of rows read, the scroll position and the column are captured
    // before reload(), because reloading resets all of them.
    const QVariant current = currentKey();
    const int shownRows = m_model->rowCount();
    const int scroll = m_grid->verticalScrollBar()->value();
    const int column = m_grid->currentIndex().isValid() ? m_grid->currentIndex().column() : 0;
    m_model->reload();
    // The rows that were shown are read again, so the list can stand where it stood.
    while (m_model->rowCount() < shownRows && m_model->canFetchMore({}))
        m_model->fetchMore({});
    // The key is looked up only after the earlier rows have been fetched again. If the row is
    // gone, for example because it was deleted, no current index is set.
    const int row = current.isValid() ? m_model->findReadKey(current) : -1;
    if (row >= 0)
        m_grid->setCurrentIndex(m_model->index(row, column));
    // The scroll position is restored last, so it wins over any scrolling that setCurrentIndex
    // caused.
    m_grid->verticalScrollBar()->setValue(scroll);
}

QVariantList ListPageWidget::selectedKeys() const
{
    QVariantList keys;
    // Without a selection model the result is an empty list rather than a null access.
    const QModelIndexList rows = m_grid->selectionModel() ? m_grid->selectionModel()->selectedRows() : QModelIndexList();
    for (const QModelIndex &index : rows)
        keys << m_model->key(index.row());
    // With no row selected but a current row present, the result holds exactly that one key. With
    // neither, it is empty.
    if (keys.isEmpty() && currentKey().isValid())
        keys << currentKey();
    return keys;
}

QVariant ListPageWidget::currentKey() const
{
    const QModelIndex current = m_grid->currentIndex();
    return current.isValid() ? m_model->key(current.row()) : QVariant();
}

void ListPageWidget::selectKey(const QVariant &key)
{
    // When the key is not found, nothing changes: no selection and no scrolling.
    const int row = m_model->findKey(key);
    if (row >= 0) {
        m_grid->selectRow(row);
        m_grid->scrollTo(m_model->index(row, 0));
    }
}

}
