/*
 * Asks which parts of a position to delete through three radio buttons, one of which is checked at
 * the start. done() turns the way the dialog ended into a Choice, which the caller reads with
 * Selection() after exec().
 */
#include "catalogue/ui/kombideletequestion.h"
#include "widgets/dialogbuttons.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velmo {

TfrmDelPosUndKombi::TfrmDelPosUndKombi(int defaultSelection, QWidget *parent)
    : QDialog(parent), m_onlyPosition(new QRadioButton(QStringLiteral("Nur Beleg-Pos."), this)),
      m_onlyCombinations(new QRadioButton(QStringLiteral("Nur Kombi-Pos."), this)),
      m_both(new QRadioButton(QStringLiteral("Beleg-pos. und Kombi-Pos."), this))
{
    setObjectName(QStringLiteral("frmDelPosUndKombi"));
    setWindowTitle(QStringLiteral("Pos. löschen"));
    m_onlyPosition->setObjectName(QStringLiteral("rbNurBelegPos"));
    m_onlyCombinations->setObjectName(QStringLiteral("rbNurKombiPos"));
    m_both->setObjectName(QStringLiteral("rbBelegUndKombiPos"));
    // Example: 1001 checks "Nur Kombi-Pos.", while 0 or 2 fall through to the default and check
    // both.
    switch (defaultSelection) {
    case OnlyPosition: m_onlyPosition->setChecked(true); break;
    case OnlyCombinations: m_onlyCombinations->setChecked(true); break;
    default: m_both->setChecked(true); break;
    }
    QDialogButtonBox *buttons = newOkCancelButtons(this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Was möchten Sie löschen?"), this));
    layout->addWidget(m_onlyPosition);
    layout->addWidget(m_onlyCombinations);
    layout->addWidget(m_both);
    layout->addWidget(buttons);
}

void TfrmDelPosUndKombi::done(int result)
{
    // Every way of ending the dialog (OK, Cancel, Escape or the close box) passes through done(),
    // so reading the buttons here covers all of them; any result other than Accepted records
    // Cancelled.
    if (result != Accepted)
        m_selection = Cancelled;
    else if (m_onlyPosition->isChecked())
        m_selection = OnlyPosition;
    else if (m_onlyCombinations->isChecked())
        m_selection = OnlyCombinations;
    else
        m_selection = Both;
    QDialog::done(result);
}

}
