/*
 * Small builders shared by the dialogs: a calendar date field, an OK/Abbrechen button box whose OK
 * button is found again by its object name, and placement of a dialog at a given screen position.
 */
#include "documents/ui/dialogparts.h"
#include "common/dates.h"

#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLocale>
#include <QPushButton>

namespace velmo {

QDateEdit *newDateEdit(QWidget *parent, const QString &objectName, const QDate &date)
{
    auto *edit = new QDateEdit(date, parent);
    edit->setObjectName(objectName);
    edit->setCalendarPopup(true);
    // withFourDigitYear adapts the locale's short pattern, so a two-digit year pattern shows four
    // digits.
    edit->setDisplayFormat(withFourDigitYear(QLocale().dateFormat(QLocale::ShortFormat)));
    return edit;
}

QDialogButtonBox *newOkCancelButtons(QDialog *dialog)
{
    auto *buttons = new QDialogButtonBox(dialog);
    auto *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    auto *cancel = buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

QPushButton *okButtonOf(QDialogButtonBox *buttons)
{
    // Relies on the btnOk name set in newOkCancelButtons; for a box built any other way this gives
    // null.
    return buttons->findChild<QPushButton *>(QStringLiteral("btnOk"));
}

void placeDialog(QDialog *dialog, const QPoint &position)
{
    // Both coordinates must be non-negative; for example (-1, 200) leaves the dialog where it is.
    if (position.x() >= 0 && position.y() >= 0)
        dialog->move(position);
}

}
