/*
 * Builds a modal dialog that asks for a bundle name and a group, and it keeps OK from closing the
 * dialog until both are set. The caller reads bezeichnung() and grpNr() once exec() has returned
 * Accepted.
 */
#include "catalogue/ui/jumbofromdocument.h"
#include "common/messages.h"
#include "widgets/dialogbuttons.h"
#include "widgets/fieldlimits.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace velmo {

TfrmRechnung2Jumbo::TfrmRechnung2Jumbo(const QString &kindName, const QList<JumboGroup> &groups,
                                       const ColumnLengths &lengths, QWidget *parent)
    : QDialog(parent), m_name(new QLineEdit(this)), m_group(new QComboBox(this))
{
    setObjectName(QStringLiteral("frmRechnung2Jumbo"));
    setWindowTitle(QStringLiteral("%1 als Jumbo übernehmen").arg(kindName));
    m_name->setObjectName(QStringLiteral("efJumboBezeichnung"));
    limitToColumn(m_name, lengths, {QStringLiteral("JUMBO"), QStringLiteral("BEZEICHNUNG")});
    m_group->setObjectName(QStringLiteral("cbJumboGruppe"));
    for (const JumboGroup &g : groups)
        m_group->addItem(g.bezeichnung, g.nr);
    // No group is preselected, so grpNr() stays -1 until the user picks one, and accept() refuses
    // a choice left untouched.
    m_group->setCurrentIndex(-1);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Jumbobezeichnung:"), m_name);
    form->addRow(QStringLiteral("Jumbogruppe:"), m_group);
    QDialogButtonBox *buttons = newOkCancelButtons(this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmRechnung2Jumbo::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    resize(420, sizeHint().height());
}

QString TfrmRechnung2Jumbo::bezeichnung() const
{
    return m_name->text().trimmed();
}

int TfrmRechnung2Jumbo::grpNr() const
{
    // Each entry holds the group number as item data next to the shown name; an index below zero
    // means no entry is chosen.
    return m_group->currentIndex() < 0 ? -1 : m_group->currentData().toInt();
}

void TfrmRechnung2Jumbo::accept()
{
    // bezeichnung() trims the text, so a name made only of blanks counts as empty. On either
    // failure the dialog stays open with its input kept.
    if (bezeichnung().isEmpty() || grpNr() < 0) {
        showError(QStringLiteral("Die Felder %1 müssen einen Wert haben.").arg(QStringLiteral("Jumbobezeichnung und  Jumbogruppe")));
        return;
    }
    QDialog::accept();
}

}
