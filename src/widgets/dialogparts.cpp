/*
 * Small builders for dialogs: a date field that follows the program's short date format, and
 * moving a dialog only when a non-negative position is given.
 */
#include "widgets/dialogparts.h"
#include "common/runvalues.h"

#include <QDateEdit>
#include <QDialog>

namespace velmo {

QDateEdit *newDateEdit(QWidget *parent, const QString &objectName, const QDate &date)
{
    auto *edit = new QDateEdit(date, parent);
    edit->setObjectName(objectName);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(run().shortDateFormat);
    return edit;
}

void placeDialog(QDialog *dialog, const QPoint &position)
{
    // If either coordinate is below zero, the dialog stays where Qt placed it.
    if (position.x() >= 0 && position.y() >= 0)
        dialog->move(position);
}

}
