/*
 * Puts a grid cell into edit mode, finds its editor as the application's focus widget, selects
 * what it shows and types the new text key by key.
 */
#include "support/widgets.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

namespace velmo::test {

bool typeIntoCell(QTableView *grid, int row, int column, const QString &text)
{
    grid->setCurrentIndex(grid->model()->index(row, column));
    grid->edit(grid->currentIndex());
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    if (!editor)
        return false;
    editor->selectAll();
    QTest::keyClicks(editor, text);
    return true;
}

}
