#pragma once
// What window tests do with the controls of a window.
#include <QString>
#include <QWidget>

class QTableView;

namespace velmo::test {

// The control `name` of `window`; a missing one ends the test program (the window is not built as expected).
template <class Control>
Control *control(QWidget &window, const char *name)
{
    Control *found = window.findChild<Control *>(QLatin1String(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// Opens the cell editor of the grid's cell and types as a user would, replacing what it shows (ASCII only:
// QTest cannot type other characters). False when no text editor opens.
bool typeIntoCell(QTableView *grid, int row, int column, const QString &text);

}
