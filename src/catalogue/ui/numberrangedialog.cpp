/*
 * Asks for a range of catalogue numbers to print a price list. OK goes through acceptWhenInOrder,
 * which keeps the dialog open when the range is inverted. askCatalogueNumberRange returns both
 * trimmed texts, or nothing when the dialog is cancelled.
 */
#include "catalogue/ui/numberrangedialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace velmo {

TfrmNrVonBis::TfrmNrVonBis(QWidget *owner) : QDialog(owner), m_von(new QLineEdit(this)), m_bis(new QLineEdit(this))
{
    setObjectName(QStringLiteral("frmNrVonBis"));
    setWindowTitle(QStringLiteral("Preisliste drucken"));
    m_von->setObjectName(QStringLiteral("edVon"));
    m_bis->setObjectName(QStringLiteral("edBis"));
    // Ten characters at most, so padding to 20 below leaves room for any entry.
    m_von->setMaxLength(10);
    m_bis->setMaxLength(10);
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("von:"), m_von);
    form->addRow(QStringLiteral("bis:"), m_bis);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOk"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmNrVonBis::acceptWhenInOrder);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QString TfrmNrVonBis::von() const { return m_von->text().trimmed(); }
QString TfrmNrVonBis::bis() const { return m_bis->text().trimmed(); }

void TfrmNrVonBis::acceptWhenInOrder()
{
    // Padding on the left with zeros makes digit strings compare by value: "9" and "10" become 19
    // zeros then "9" and 18 zeros then "10", so 9 sorts before 10, while plain text order puts "9"
    // after "10".
    const auto padded = [](const QString &nr) { return nr.rightJustified(20, QLatin1Char('0')); };
    if (!von().isEmpty() && !bis().isEmpty() && padded(von()) > padded(bis()))
        return;
    accept();
}

std::optional<CatalogueNumberRange> askCatalogueNumberRange(QWidget *owner)
{
    TfrmNrVonBis dialog(owner);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return CatalogueNumberRange{dialog.von(), dialog.bis()};
}

}
