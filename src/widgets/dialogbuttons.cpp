/*
 * Builds a dialog's OK/cancel button box with fixed object names and finds the OK button again by
 * that name. Only rejection is wired to the dialog; the caller connects acceptance.
 */
#include "widgets/dialogbuttons.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

namespace velmo {

QDialogButtonBox *newOkCancelButtons(QDialog *dialog, const QString &okText, const QString &cancelText)
{
    auto *buttons = new QDialogButtonBox(dialog);
    auto *ok = buttons->addButton(okText, QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    auto *cancel = buttons->addButton(cancelText, QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

QPushButton *okButtonOf(QDialogButtonBox *buttons)
{
    // Relies on the name set in newOkCancelButtons; in a box built otherwise nothing is found and
    // null is returned.
    return buttons->findChild<QPushButton *>(QStringLiteral("btnOk"));
}

}
