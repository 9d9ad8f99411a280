#pragma once
#include "widgets/dialogbuttons.h"

#include <QDate>
#include <QPoint>
#include <QString>

class QDateEdit;
class QDialog;
class QDialogButtonBox;
class QPushButton;
class QWidget;

namespace velmo {

// Pieces the small dialogs of this folder share.

// A date field with calendar pop-up in the program's short date format.
QDateEdit *newDateEdit(QWidget *parent, const QString &objectName, const QDate &date);

// Moves a dialog to a screen position; a negative position leaves it centred on its owner.
void placeDialog(QDialog *dialog, const QPoint &position);

}
