/*
 * Edits a single goods movement. The constructor fills the material combo from
 * GoodsMovements::materials() as number and name columns, then presets the fields from the given
 * movement in estOpen mode or with defaults otherwise. accept() refuses a zero quantity; otherwise
 * it copies the fields into m_movement, looking up the SATZNR for the chosen number, and closes.
 * keyPressEvent makes Enter move between fields, so OK is reached only by a button.
 */
#include "books/ui/goodsdialog.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "widgets/dialogbuttons.h"
#include "widgets/fieldlimits.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

namespace velmo {

TfrmWarenEinAus::TfrmWarenEinAus(TdmAllData &data, TEntryStatus mode, const QString &bebNr,
                                 const GoodsMovement &shown, QWidget *parent)
    : QDialog(parent), m_movements(data), m_material(new QComboBox(this)), m_menge(new QDoubleSpinBox(this)),
      m_datum(new QDateTimeEdit(this)), m_text(new QLineEdit(this)), m_charge(new QLineEdit(this)),
      m_hasExpiry(new QCheckBox(this)), m_expiry(new QDateEdit(this))
{
    setObjectName(QStringLiteral("frmWarenEinAus"));
    setWindowTitle(QStringLiteral("Material-Ein-/Ausgang"));

    // The material list shows number and name in two columns; the field shows the number.
    auto *materials = new QStandardItemModel(0, 2, m_material);
    for (const MaterialChoice &m : m_movements.materials())
        materials->appendRow({new QStandardItem(m.nr), new QStandardItem(m.bezeichnung)});
    auto *list = new QTableView(m_material);
    list->horizontalHeader()->hide();
    list->verticalHeader()->hide();
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setShowGrid(false);
    list->horizontalHeader()->setStretchLastSection(true);
    m_material->setObjectName(QStringLiteral("cbMaterial"));
    m_material->setModel(materials);
    m_material->setView(list);
    // Column 0 makes the combo's text the material number, which is what findText matches and
    // bebNr() returns.
    m_material->setModelColumn(0);
    // The list is as wide as its longest number and name, so no name is cut.
    list->resizeColumnsToContents();
    // Example: with columns of 120 and 200 px, a 16 px scrollbar and a 1 px frame, the sum is 120
    // + 200 + 16 + 2 + 8 = 346, so the 360 px floor is used.
    list->setMinimumWidth(qMax(360, list->columnWidth(0) + list->columnWidth(1) + list->verticalScrollBar()->sizeHint().width()
                                        + 2 * list->frameWidth() + 8));

    m_menge->setObjectName(QStringLiteral("Menge"));
    // Negative quantities are allowed; only exactly zero is refused, in accept().
    m_menge->setRange(-999999999.99, 999999999.99);
    m_menge->setDecimals(2);
    m_menge->setGroupSeparatorShown(true);
    m_datum->setObjectName(QStringLiteral("Datum"));
    m_datum->setDisplayFormat(run().shortDateFormat + QStringLiteral(" hh:mm:ss"));
    m_datum->setCalendarPopup(true);
    m_text->setObjectName(QStringLiteral("Text"));
    limitToColumn(m_text, data, {QStringLiteral("WARENEINAUSGANG"), QStringLiteral("TEXT")});
    m_charge->setObjectName(QStringLiteral("Charge"));
    limitToColumn(m_charge, data, {QStringLiteral("WARENEINAUSGANG"), QStringLiteral("CHARGE")});
    m_hasExpiry->setObjectName(QStringLiteral("cbVerfall"));
    m_hasExpiry->setAccessibleName(QStringLiteral("Verfallsdatum bekannt"));
    m_expiry->setObjectName(QStringLiteral("Verfallsdatum"));
    m_expiry->setDisplayFormat(run().shortDateFormat);
    m_expiry->setCalendarPopup(true);
    // Without a known expiry the date editor is disabled, and accept() ignores its value.
    connect(m_hasExpiry, &QCheckBox::toggled, m_expiry, &QWidget::setEnabled);

    const bool open = mode == TEntryStatus::estOpen;
    // findText returns -1 for an unknown number, so an unknown number leaves no material chosen,
    // just as an empty one does.
    m_material->setCurrentIndex(bebNr.isEmpty() ? -1 : m_material->findText(bebNr, Qt::MatchExactly));
    m_menge->setValue(open ? shown.menge : 0.0);
    // A movement opened without a valid date falls back to now.
    m_datum->setDateTime(open && shown.datum.isValid() ? shown.datum : QDateTime::currentDateTime());
    m_text->setText(open ? shown.text : QString());
    m_charge->setText(open ? shown.charge : QString());
    const bool expiry = open && shown.verfallsDatum.isValid();
    m_hasExpiry->setChecked(expiry);
    m_expiry->setEnabled(expiry);
    // Without an expiry the date is preset one year ahead, so ticking the box starts from a
    // plausible value.
    m_expiry->setDate(expiry ? shown.verfallsDatum : QDate::currentDate().addYears(1));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("&Material:"), m_material);
    form->addRow(QStringLiteral("M&enge:"), m_menge);
    form->addRow(QStringLiteral("&Datum:"), m_datum);
    form->addRow(QStringLiteral("&Text:"), m_text);
    form->addRow(QStringLiteral("C&harge:"), m_charge);
    auto *expiryRow = new QHBoxLayout;
    expiryRow->addWidget(m_hasExpiry);
    expiryRow->addWidget(m_expiry, 1);
    form->addRow(QStringLiteral("&Verfallsdatum:"), expiryRow);
    QDialogButtonBox *buttons = newOkCancelButtons(this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmWarenEinAus::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    m_material->setFocus();
}

// Index -1 means no choice, and the result is then empty rather than the combo's edit text.
QString TfrmWarenEinAus::bebNr() const { return m_material->currentIndex() >= 0 ? m_material->currentText() : QString(); }

void TfrmWarenEinAus::keyPressEvent(QKeyEvent *event)
{
    // Enter in a field moves on to the next one; a focused button is pressed by it.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Only a plain Enter on a non-button field moves focus. Modified Enter and Enter on a button
    // go to QDialog, which presses the button.
    if (enter && event->modifiers() == Qt::NoModifier && !qobject_cast<QAbstractButton *>(focusWidget())) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmWarenEinAus::accept()
{
    // Focus returns to the quantity and the dialog stays open.
    if (m_menge->value() == 0.0) {
        showWarning(QStringLiteral("Die Menge darf nicht 0.0 sein."));
        m_menge->setFocus();
        return;
    }
    // The SATZNR is looked up from the chosen number, which is empty when nothing is chosen.
    m_movement.artikelSatzNr = m_movements.satzNrOf(bebNr());
    m_movement.menge = m_menge->value();
    m_movement.datum = m_datum->dateTime();
    m_movement.text = m_text->text();
    // The batch number is trimmed; the text is not.
    m_movement.charge = m_charge->text().trimmed();
    // An invalid QDate records that there is no expiry.
    m_movement.verfallsDatum = m_hasExpiry->isChecked() ? m_expiry->date() : QDate();
    QDialog::accept();
}

}
