/*
 * Builds a dialog with a label, a line edit and OK/Cancel buttons for one value. Two modal helpers
 * wrap it and return whether it was accepted, together with the text or its integer.
 */
#include "widgets/stringinput.h"
#include "widgets/dialogbuttons.h"

#include <QDialogButtonBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo {

TfrmStringInput::TfrmStringInput(QWidget *parent, const QString &caption, const QString &label,
                                 const QString &value, InputType type)
    : QDialog(parent), m_label(new QLabel(label, this)), m_edit(new QLineEdit(value, this))
{
    setObjectName(QStringLiteral("frmStringInput"));
    setWindowTitle(caption);
    m_label->setObjectName(QStringLiteral("lblInputLabel"));
    m_edit->setObjectName(QStringLiteral("edtInput"));
    // The buddy lets the label's mnemonic move focus into the edit.
    m_label->setBuddy(m_edit);
    if (type == NumberInput)
        m_edit->setValidator(new QIntValidator(m_edit));
    auto *buttons = newOkCancelButtons(this, QStringLiteral("&OK"), QStringLiteral("&Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
    // Preselects the initial value so that typing replaces it.
    m_edit->selectAll();
}

QString TfrmStringInput::text() const { return m_edit->text(); }

TextInputResult inputText(QWidget *owner, const QString &caption, const QString &label, const QString &value)
{
    TfrmStringInput dialog(owner, caption, label, value, TfrmStringInput::TextInput);
    const bool ok = dialog.exec() == QDialog::Accepted;
    // The text is returned even when cancelled; callers must check accepted.
    return {ok, dialog.text()};
}

NumberInputResult inputNumber(QWidget *owner, const QString &caption, const QString &label, int value)
{
    TfrmStringInput dialog(owner, caption, label, QString::number(value), TfrmStringInput::NumberInput);
    const bool ok = dialog.exec() == QDialog::Accepted;
    // QString::toInt gives 0 for text it cannot parse, such as an empty field or a lone minus
    // sign, which the validator allows while typing.
    return {ok, dialog.text().toInt()};
}

}
