#pragma once
#include "data/listmodel.h"
#include "shell/mainlists.h"

#include <QWidget>

class QLabel;
class QTableView;
class QToolBar;
class QAction;
class QVBoxLayout;

namespace velmo {

class ListGrid;

// A list page of the main window: its heading, toolbars and the grid with the page's list.
class ListPageWidget : public QWidget
{
    Q_OBJECT
public:
    using Command = PageCommand;

    ListPageWidget(ListPage page, const QString &name, const QString &heading, TdmAllData &data, QWidget *parent = nullptr);

    ListPage page() const { return m_page; }
    QString name() const { return m_name; }
    ListModel *model() const { return m_model; }
    QTableView *grid() const;
    QList<QAction *> commandActions() const { return m_actions; }

    // Adds a toolbar with the standard commands (and Print unless `withPrint` is false) and the page's own.
    QToolBar *addToolBar(const QString &objectName, const QList<Command> &commands, bool standardCommands, bool withPrint);
    // Widgets shown under the grid (the cash book's footer).
    void setFooter(QWidget *footer);

    // Reads the list again, keeping the selected row and the scroll position (another workstation or an
    // editor changed its data).
    void reloadKeepingPlace();

    // Keys of the selected rows, or of the current row when nothing is selected.
    QVariantList selectedKeys() const;
    QVariant currentKey() const;
    void selectKey(const QVariant &key);

signals:
    void command(int number);
    void openRequested();

private:
    QAction *addCommand(QToolBar *bar, const QString &objectName, int number);

    ListPage m_page;
    QString m_name;
    ListModel *m_model;
    ListGrid *m_grid;
    QList<QAction *> m_actions;
    QVBoxLayout *m_layout;
    int m_toolbarCount = 0;
};

}
