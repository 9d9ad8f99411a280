/*
 * Holds the dialog for the date of a receipt number with its running number, and a dialog for
 * editing free text in a memo. AskScheinNr and EditMemoText run each one modally and return a
 * result struct. The receipt dialog reports its fields only when accepted, while the memo text
 * comes back whatever the result.
 */
#include "documents/ui/textdialogs.h"
#include "common/runvalues.h"
#include "common/textutils.h"
#include "documents/searchranges.h"
#include "widgets/dialogparts.h"
#include "widgets/dialogresult.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace velmo {

TfrmRechScheinNrEingabe::TfrmRechScheinNrEingabe(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmRechScheinNrEingabe"));
    setWindowTitle(QStringLiteral("Scheinnummer"));
    // The date starts at the current run day.
    m_datum = newDateEdit(this, QStringLiteral("Datum"), run().currentDay());
    m_laufendeNr = new QSpinBox(this);
    m_laufendeNr->setObjectName(QStringLiteral("LaufendeNr"));
    // Once the range is set, the spin box's value starts inside 1 to 999, so laufendeNr() always
    // yields three digits.
    m_laufendeNr->setRange(1, 999);
    auto *laufendeNrLabel = new QLabel(QStringLiteral("Laufende Nr.:"), this);
    laufendeNrLabel->setObjectName(QStringLiteral("lblLaufendeNr"));
    auto *buttons = newOkCancelButtons(this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Datum:"), m_datum);
    layout->addRow(laufendeNrLabel, m_laufendeNr);
    layout->addRow(buttons);
    // Label and spin box stay in the form but are hidden. laufendeNr() still reads the spin box's
    // current value.
    laufendeNrLabel->hide();
    m_laufendeNr->hide();
}

QDate TfrmRechScheinNrEingabe::datum() const { return m_datum->date(); }
// Pads to three digits with leading zeros: a value of 7 gives "007", and 999 stays "999".
QString TfrmRechScheinNrEingabe::laufendeNr() const { return padNumber(m_laufendeNr->value(), 3, true); }

TfrmMemoText::TfrmMemoText(QWidget *owner, const QString &caption, const QString &text)
    : QDialog(owner), m_memo(new QPlainTextEdit(text, this))
{
    setObjectName(QStringLiteral("frmMemoText"));
    setWindowTitle(caption);
    m_memo->setObjectName(QStringLiteral("memText"));
    auto *buttons = newOkCancelButtons(this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_memo);
    layout->addWidget(buttons);
    // Starts at 480 by 320 so a multi-line text has room.
    resize(480, 320);
}

QString TfrmMemoText::text() const { return m_memo->toPlainText(); }

ScheinNrResult AskScheinNr(QWidget *editor, const QPoint &position)
{
    TfrmRechScheinNrEingabe dialog(editor);
    placeDialog(&dialog, position);
    if (dialog.exec() != QDialog::Accepted)
        return {mrCancel, {}, {}};
    return {mrOk, dialog.datum(), dialog.laufendeNr()};
}

MemoTextResult EditMemoText(QWidget *owner, const QString &caption, const QString &text)
{
    TfrmMemoText dialog(owner, caption, text);
    // The memo text is returned even after a cancel; the caller must check the result first.
    const int result = modalResultOf(dialog.exec());
    return {result, dialog.text()};
}

}
