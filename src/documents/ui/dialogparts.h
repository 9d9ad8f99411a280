#pragma once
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

// A date field with calendar pop-up in the locale's short format with a four-digit year.
QDateEdit *newDateEdit(QWidget *parent, const QString &objectName, const QDate &date);

// "OK" (btnOk, default) and "Abbrechen" (btnCancel). Abbrechen rejects the dialog; the dialog connects
// the box's `accepted` itself (some check their fields first).
QDialogButtonBox *newOkCancelButtons(QDialog *dialog);
QPushButton *okButtonOf(QDialogButtonBox *buttons);

// Moves a dialog to a screen position; a negative position leaves it centred on its owner.
void placeDialog(QDialog *dialog, const QPoint &position);

}
