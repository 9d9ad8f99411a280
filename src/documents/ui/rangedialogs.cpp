/*
 * Builds four small modal range dialogs and runs each through an Ask function that packs its
 * inputs into a result struct. The date, short-name-and-date and text dialogs report only an OK or
 * a cancel, with empty fields on cancel. AskDateRangeFloat presets its dialog through setValues()
 * and reads every field back, whatever the result. Each dialog closes with accept() from its OK
 * button, except the text dialog, which first checks the order of its two texts.
 */
#include "documents/ui/rangedialogs.h"
#include "common/runvalues.h"
#include "documents/searchranges.h"
#include "widgets/dialogparts.h"
#include "widgets/dialogresult.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace velmo {

namespace {

// Every line edit gets an object name, so it can be found by that name like the dialogs' other
// widgets.
QLineEdit *newEdit(QWidget *parent, const QString &objectName)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    return edit;
}

}

TfrmDatumVonBis::TfrmDatumVonBis(QWidget *owner, const QString &caption) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmDatumVonBis"));
    setWindowTitle(caption);
    // The first and the last day of the current run day's month give the starting "von" and "bis".
    const DateRange month = monthRange(run().currentDay());
    m_von = newDateEdit(this, QStringLiteral("DatumVon"), month.von);
    m_bis = newDateEdit(this, QStringLiteral("DatumBis"), month.bis);
    auto *buttons = newOkCancelButtons(this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("von:"), m_von);
    layout->addRow(QStringLiteral("bis:"), m_bis);
    layout->addRow(buttons);
}

QDate TfrmDatumVonBis::von() const { return m_von->date(); }
QDate TfrmDatumVonBis::bis() const { return m_bis->date(); }

// Two group boxes, one for the short-name range and one for the dates, are stacked above the
// buttons. The short names start empty and the dates start at the current month.
TfrmKrzDatumVonBis::TfrmKrzDatumVonBis(QWidget *owner, const QString &caption) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmKrzDatumVonBis"));
    setWindowTitle(caption);

    auto *krz = new QGroupBox(QStringLiteral("Kürzel von/bis"), this);
    m_krzVon = newEdit(krz, QStringLiteral("KrzVon"));
    m_krzBis = newEdit(krz, QStringLiteral("KrzBis"));
    auto *krzLayout = new QFormLayout(krz);
    krzLayout->addRow(QStringLiteral("von:"), m_krzVon);
    krzLayout->addRow(QStringLiteral("bis:"), m_krzBis);

    auto *dates = new QGroupBox(QStringLiteral("Datum von/bis"), this);
    // Computed on its own here, the same way as in TfrmDatumVonBis, so both dialogs start on the
    // same month.
    const DateRange month = monthRange(run().currentDay());
    m_von = newDateEdit(dates, QStringLiteral("DatumVon"), month.von);
    m_bis = newDateEdit(dates, QStringLiteral("DatumBis"), month.bis);
    auto *datesLayout = new QFormLayout(dates);
    datesLayout->addRow(QStringLiteral("von:"), m_von);
    datesLayout->addRow(QStringLiteral("bis:"), m_bis);

    auto *buttons = newOkCancelButtons(this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(krz);
    layout->addWidget(dates);
    layout->addWidget(buttons);
}

QString TfrmKrzDatumVonBis::krzVon() const { return m_krzVon->text(); }
QString TfrmKrzDatumVonBis::krzBis() const { return m_krzBis->text(); }
QDate TfrmKrzDatumVonBis::von() const { return m_von->date(); }
QDate TfrmKrzDatumVonBis::bis() const { return m_bis->date(); }

// The edits are created in the initializer list, so they exist before the layout rows below refer
// to them.
TfrmStringVonBis::TfrmStringVonBis(QWidget *owner)
    : QDialog(owner), m_von(newEdit(this, QStringLiteral("edtVon"))), m_bis(newEdit(this, QStringLiteral("edtBis")))
{
    setObjectName(QStringLiteral("frmStringVonBis"));
    auto *buttons = newOkCancelButtons(this);
    // OK goes through acceptWhenInOrder() rather than straight to accept(), so a range in the
    // wrong order keeps the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmStringVonBis::acceptWhenInOrder);

    auto *layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("von:"), m_von);
    layout->addRow(QStringLiteral("bis"), m_bis);
    layout->addRow(buttons);
}

QString TfrmStringVonBis::von() const { return m_von->text(); }
QString TfrmStringVonBis::bis() const { return m_bis->text(); }

void TfrmStringVonBis::acceptWhenInOrder()
{
    // With no message on a wrong order, the user just sees that OK does nothing until "von" is
    // moved at or below "bis".
    if (textRangeInOrder(von(), bis()))
        accept();
}

TfrmDatumVonBisFloat::TfrmDatumVonBisFloat(QWidget *owner, const QString &caption, const QString &title)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmDatumVonBisFloat"));
    setWindowTitle(caption);
    auto *titel = new QLabel(title, this);
    titel->setObjectName(QStringLiteral("lblTitel"));
    titel->setWordWrap(true);
    // Both date edits start without a date here; the caller's dates come afterwards through
    // setValues().
    m_von = newDateEdit(this, QStringLiteral("DatumVon"), {});
    m_bis = newDateEdit(this, QStringLiteral("DatumBis"), {});
    auto newNumber = [this](const QString &name) {
        auto *spin = new QDoubleSpinBox(this);
        spin->setObjectName(name);
        spin->setDecimals(2);
        // Two decimals within ±999999.99; setValue() in setValues() keeps a preset value inside
        // this range.
        spin->setRange(-999999.99, 999999.99);
        return spin;
    };
    m_wert1 = newNumber(QStringLiteral("FloatWert1"));
    m_wert2 = newNumber(QStringLiteral("FloatWert2"));
    auto *buttons = newOkCancelButtons(this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QFormLayout(this);
    layout->addRow(titel);
    layout->addRow(QStringLiteral("von:"), m_von);
    layout->addRow(QStringLiteral("bis:"), m_bis);
    layout->addRow(QStringLiteral("USt-Satz für Leistungen"), m_wert1);
    layout->addRow(QStringLiteral("USt-Satz für Material"), m_wert2);
    layout->addRow(buttons);
}

// Must be called before exec() for the caller's values to be shown; AskDateRangeFloat does so.
void TfrmDatumVonBisFloat::setValues(const QDate &von, const QDate &bis, double wert1, double wert2)
{
    m_von->setDate(von);
    m_bis->setDate(bis);
    m_wert1->setValue(wert1);
    m_wert2->setValue(wert2);
}

QDate TfrmDatumVonBisFloat::von() const { return m_von->date(); }
QDate TfrmDatumVonBisFloat::bis() const { return m_bis->date(); }
double TfrmDatumVonBisFloat::wert1() const { return m_wert1->value(); }
double TfrmDatumVonBisFloat::wert2() const { return m_wert2->value(); }

// Any result other than Accepted counts as a cancel and returns null dates. Only an accepted
// dialog reports the chosen range.
DateRangeResult AskDateRange(QWidget *owner, const QString &caption)
{
    TfrmDatumVonBis dialog(owner, caption);
    if (dialog.exec() != QDialog::Accepted)
        return {mrCancel, {}, {}};
    return {mrOk, dialog.von(), dialog.bis()};
}

// Same pattern as AskDateRange, with the two short names as empty strings on cancel.
KrzDateRangeResult AskKrzDateRange(QWidget *owner, const QString &caption)
{
    TfrmKrzDatumVonBis dialog(owner, caption);
    if (dialog.exec() != QDialog::Accepted)
        return {mrCancel, {}, {}, {}, {}};
    return {mrOk, dialog.krzVon(), dialog.krzBis(), dialog.von(), dialog.bis()};
}

StringRangeResult AskStringRange(QWidget *owner, const QPoint &position)
{
    TfrmStringVonBis dialog(owner);
    // The dialog is placed before exec() so it opens where it was placed.
    placeDialog(&dialog, position);
    if (dialog.exec() != QDialog::Accepted)
        return {mrCancel, {}, {}};
    return {mrOk, dialog.von(), dialog.bis()};
}

// Unlike the other Ask functions, the fields are read back after any result. A caller must check
// modalResult before trusting the values as confirmed.
DateRangeFloatResult AskDateRangeFloat(QWidget *owner, const QString &caption, const QString &title,
                                       const QDate &von, const QDate &bis, double wert1, double wert2)
{
    TfrmDatumVonBisFloat dialog(owner, caption, title);
    dialog.setValues(von, bis, wert1, wert2);
    // The exec() result is converted to the modal-result number that the struct carries.
    const int result = modalResultOf(dialog.exec());
    return {result, dialog.von(), dialog.bis(), dialog.wert1(), dialog.wert2()};
}

}
