/*
 * Asks for the cash book's period and prints the cash book for it. askCashBookPeriod runs the
 * dialog modally and returns its two dates only when the dialog was accepted. printCashBook passes
 * those dates as the from/to arguments of the Kassenbuch list. Cancelling at any step prints
 * nothing.
 */
#include "books/ui/cashbookperiod.h"
#include "common/messages.h"
#include "data/datamodule.h"
#include "data/listreports.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>

namespace velmo {

TfrmKassenbuchZeitraum::TfrmKassenbuchZeitraum(QWidget *owner, const QDate &from, const QDate &to)
    : QDialog(owner), m_von(new QDateEdit(from, this)), m_bis(new QDateEdit(to, this))
{
    setObjectName(QStringLiteral("frmKassenbuchZeitraum"));
    setWindowTitle(QStringLiteral("Zeitraum fürs Kassenbuch"));
    m_von->setObjectName(QStringLiteral("DatumVon"));
    m_bis->setObjectName(QStringLiteral("DatumBis"));
    // Both edits get the same popup and day.month.year format, so the two dates read alike.
    for (QDateEdit *edit : {m_von, m_bis}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("von:"), m_von);
    form->addRow(QStringLiteral("bis:"), m_bis);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOk"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnAbbrechen"));
    form->addRow(buttons);
    // OK goes through acceptWhenInOrder rather than straight to accept, so a reversed period never
    // closes the dialog.
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmKassenbuchZeitraum::acceptWhenInOrder);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QDate TfrmKassenbuchZeitraum::von() const { return m_von->date(); }
QDate TfrmKassenbuchZeitraum::bis() const { return m_bis->date(); }

void TfrmKassenbuchZeitraum::acceptWhenInOrder()
{
    // Only bis before von is refused, so a single day (von equal to bis) is accepted. For example,
    // von 10.03. with bis 01.03. is refused and the dialog stays open with focus on von.
    if (bis() < von()) {
        showInformation(QStringLiteral("Bis-Datum ist kleiner als Von-Datum."));
        m_von->setFocus();
        return;
    }
    accept();
}

std::optional<CashBookDates> askCashBookPeriod(QWidget *owner, const QDate &from, const QDate &to)
{
    TfrmKassenbuchZeitraum dialog(owner, from, to);
    // Any result other than Accepted, including the window being closed, counts as cancelled.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return CashBookDates{dialog.von(), dialog.bis()};
}

void printCashBook(QWidget *owner, TdmAllData &data, const QDate &from, const QDate &to)
{
    const std::optional<CashBookDates> period = askCashBookPeriod(owner, from, to);
    if (!period)
        return;
    ListArguments arguments;
    arguments.from = period->from;
    arguments.to = period->to;
    data.services().printList(listkind::Kassenbuch, arguments);
}

}
