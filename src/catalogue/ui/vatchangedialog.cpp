/*
 * Dialog that sets a VAT rate for one class of catalogue items through a VatRateChange it owns.
 * apply checks the write right for the chosen class, writes the rate and reports success in the
 * status label. The change is committed only in done, which each way of closing the dialog passes
 * through.
 */
#include "catalogue/ui/vatchangedialog.h"
#include "common/messages.h"
#include "common/options.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo {

TfrmMwStAenderung::TfrmMwStAenderung(TdmAllData &data, VatItemClass preset, QWidget *parent)
    : QDialog(parent), m_change(data)
{
    setObjectName(QStringLiteral("frmMwStAenderung"));
    setWindowTitle(QStringLiteral("USt-Änderung"));

    auto *title = new QLabel(
        QStringLiteral("Wählen Sie Materialtyp aus, geben Sie den aktuellen USt-Satz und klicken Sie auf \"setzen\""), this);
    title->setWordWrap(true);

    m_matTyp = new QComboBox(this);
    m_matTyp->setObjectName(QStringLiteral("MatTyp"));
    m_matTyp->addItems(vatItemClassNames());
    // The preset's enum value works as the combo position because vatItemClassNames lists the
    // names in the enum's order.
    m_matTyp->setCurrentIndex(int(preset));

    m_prozentsatz = new QDoubleSpinBox(this);
    m_prozentsatz->setObjectName(QStringLiteral("Prozentsatz"));
    m_prozentsatz->setDecimals(2);
    // Two decimals match the rounding setRate applies; rates above 100 percent cannot be entered.
    m_prozentsatz->setRange(0.0, 100.0);

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Materialtyp/Leistung:"), m_matTyp);
    fields->addRow(QStringLiteral("Prozentsatz:"), m_prozentsatz);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblStatus"));

    auto *set = new QPushButton(QStringLiteral("S&etzen"), this);
    set->setObjectName(QStringLiteral("btnSetzen"));
    auto *close = new QPushButton(QStringLiteral("&Schließen"), this);
    close->setObjectName(QStringLiteral("btnSchliessen"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(set);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(fields);
    layout->addWidget(m_status);
    layout->addLayout(buttons);

    connect(set, &QPushButton::clicked, this, &TfrmMwStAenderung::apply);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Changing class or rate clears the status, so an earlier success message is not read as
    // applying to the new choice.
    connect(m_matTyp, &QComboBox::currentIndexChanged, m_status, &QLabel::clear);
    connect(m_prozentsatz, &QDoubleSpinBox::valueChanged, m_status, &QLabel::clear);
}

void TfrmMwStAenderung::apply()
{
    // Cleared first, so a refusal or a database error leaves no success text from an earlier
    // click.
    m_status->clear();
    // An index of -1 (an empty selector) becomes Leistung through classAt.
    const VatItemClass itemClass = VatRateChange::classAt(m_matTyp->currentIndex());
    if (!m_change.mayChange(itemClass)) {
        showWarning(noWriteAccessMessage());
        return;
    }
    try {
        m_change.setRate(itemClass, m_prozentsatz->value());
        m_status->setText(QStringLiteral("Ust-Satz wurde aktualisiert."));
    } catch (const std::exception &e) {
        showDatabaseError(e);
    }
}

QString TfrmMwStAenderung::status() const { return m_status->text(); }

void TfrmMwStAenderung::done(int result)
{
    // However the dialog is closed, what was set is committed.
    try {
        m_change.finish();
    } catch (const std::exception &e) {
        showDatabaseError(e);
    }
    // Reached even when the commit failed, so the dialog closes after the error has been shown.
    QDialog::done(result);
}

void openVatChange(QWidget *owner, TdmAllData &data, VatItemClass preset)
{
    TfrmMwStAenderung dialog(data, preset, owner);
    dialog.exec();
}

}
