#pragma once
#include <QString>

class QDialog;
class QDialogButtonBox;
class QPushButton;

namespace velmo {

// The "OK" (btnOk, default) and "Abbrechen" (btnCancel) buttons of a dialog. Abbrechen rejects the
// dialog; the dialog connects the box's `accepted` itself, since most check their fields first.
QDialogButtonBox *newOkCancelButtons(QDialog *dialog, const QString &okText = QStringLiteral("OK"),
                                     const QString &cancelText = QStringLiteral("Abbrechen"));
QPushButton *okButtonOf(QDialogButtonBox *buttons);

}
