/*
 * Drives the payment dialog, the bank statement import dialog and the payment status texts through
 * their widgets, found by object name, and checks what reaches the payment and cash book tables.
 * The fixture installs the payment database once, starts a new case before each test and ends it
 * afterwards. open() reports what an invoice still owes, in cents. Rights are changed inside a
 * test through run().rights, to see a refused booking and hidden status texts.
 */
#include "books/ui/paymentwindows.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "data/datamodule.h"
#include "support/camtfiles.h"
#include "support/subsystemfixtures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

using namespace velmo;

// The windows of payments: "Zahlung erfassen", "Kontoauszug importieren" and the editor's payment status.
class TestPaymentWindows : public QObject, private test::PaymentFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void aCashPaymentForTwoInvoicesGoesIntoTheCashBook();
    void aRefusedPaymentKeepsTheDialogOpen();
    void theStatementDialogBooksOnlyTheTickedLines();
    void theEditorsStatusNamesOpenAmountAndPayments();  // and the customer window's open items
};

void TestPaymentWindows::initTestCase() { installPayments(QStringLiteral("paymentwindows")); }
void TestPaymentWindows::init()
{
    startPaymentCase();
    // Each test books as "anna", which the cash payment test finds again in GEBUCHTVON.
    run().userKrz = QStringLiteral("anna");
}
void TestPaymentWindows::cleanup() { endCase(); }

void TestPaymentWindows::aCashPaymentForTwoInvoicesGoesIntoTheCashBook()
{
    const QString older = addInvoice(kDrB, QDate(2024, 3, 1), 40.0);
    const QString newer = addInvoice(kDrB, QDate(2024, 3, 5), 40.0);
    // The invoices are given newest first, yet the 60,00 below clears the older one: 40,00 go to
    // the invoice of 1 March, and the remaining 20,00 go to that of 5 March, which then owes
    // 20,00, that is 2000 cents.
    PaymentDialog dialog(*m_data, {newer, older});
    auto *amount = dialog.findChild<QLineEdit *>(QStringLiteral("efBetrag"));
    auto *kind = dialog.findChild<QComboBox *>(QStringLiteral("cbArt"));
    auto *cashBook = dialog.findChild<QCheckBox *>(QStringLiteral("cbKassenbuch"));
    QCOMPARE(amount->text(), QStringLiteral("80,00"));  // what the invoices owe
    QVERIFY(!cashBook->isEnabled());                      // a transfer never goes into the cash book
    kind->setCurrentIndex(kind->findData(QStringLiteral("BAR")));
    // The cash book box is enabled only once the kind is cash ("BAR").
    QVERIFY(cashBook->isEnabled());
    cashBook->setChecked(true);
    amount->setText(QStringLiteral("60,00"));
    dialog.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(open(older), 0);
    QCOMPARE(open(newer), 2000);
    // One cash book row and one cash payment per invoice, each payment linked to its cash book
    // entry and booked by the current user.
    QCOMPARE(count("SELECT COUNT(*) FROM KASSENBUCH"), 2);
    QCOMPARE(count("SELECT COUNT(*) FROM ZAHLUNG WHERE ART = 'BAR' AND KASSENBUCHSATZNR IS NOT NULL AND GEBUCHTVON = 'anna'"), 2);
}

void TestPaymentWindows::aRefusedPaymentKeepsTheDialogOpen()
{
    const QString nr = addInvoice(kDrB, QDate(2024, 3, 1), 40.0);
    // With this right value OK must be refused with the write-access message, leave the dialog
    // unaccepted and write no payment.
    run().rights.setValue(QStringLiteral("ZAHLUNGEN"), QStringLiteral("10"));
    PaymentDialog dialog(*m_data, {nr});
    dialog.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    QCOMPARE(prompts().texts(), QStringList{QStringLiteral("Sie haben keinen Schreibzugriff auf diese Daten.")});
    QVERIFY(dialog.result() != int(QDialog::Accepted));
    QCOMPARE(count("SELECT COUNT(*) FROM ZAHLUNG"), 0);
}

void TestPaymentWindows::theStatementDialogBooksOnlyTheTickedLines()
{
    const QString first = addInvoice(kDrB, QDate(2024, 3, 1), 40.0);
    const QString second = addInvoice(kDrB, QDate(2024, 3, 2), 30.0);
    const QDate day(2024, 3, 12);
    const StatementRead read = readCamtXml(test::camt053(QStringLiteral("08"), {{"40.00", day, first, "A"},
                                                                               {"30.00", day, second, "B"},
                                                                               {"5.00", day, "Trinkgeld", "C"}}),
                                           QStringLiteral("auszug.xml"));
    StatementImportDialog dialog(*m_data, read);
    auto *model = qobject_cast<QStandardItemModel *>(dialog.findChild<QTableView *>(QStringLiteral("gridUmsaetze"))->model());
    QCOMPARE(model->rowCount(), 3);
    // Column 5 holds how a line was matched: the 40,00 naming the first invoice matches exactly,
    // while the tip names no invoice and cannot be ticked.
    QCOMPARE(model->item(0, 5)->text(), QStringLiteral("genau"));
    QCOMPARE(model->item(2, 5)->text(), QStringLiteral("unbekannt"));
    QCOMPARE(model->item(0, 0)->checkState(), Qt::Checked);
    QVERIFY(!model->item(2, 0)->isCheckable());  // nothing assigned: nothing to tick
    QCOMPARE(count("SELECT COUNT(*) FROM ZAHLUNG"), 0);  // nothing before "Buchen"
    model->item(1, 0)->setCheckState(Qt::Unchecked);    // the user leaves the second line
    // After the second line is unticked, one of the three lines is chosen; the third was never
    // tickable.
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("lblZusammenfassung"))->text(),
             QStringLiteral("3 Umsätze, 1 zum Buchen gewählt."));
    dialog.findChild<QPushButton *>(QStringLiteral("btnBuchen"))->click();
    QCOMPARE(prompts().texts(), QStringList{QStringLiteral("1 Umsätze wurden gebucht.")});
    // Only the first line was booked: the first invoice owes nothing, and the second still owes
    // its 30,00.
    QCOMPARE(open(first), 0);
    QCOMPARE(open(second), 3000);
}

void TestPaymentWindows::theEditorsStatusNamesOpenAmountAndPayments()
{
    const QString nr = addInvoice(kDrB, QDate(2024, 3, 1), 100.0);
    addCreditNote(nr, -10.0);
    PaymentRequest request;
    request.invoices = {nr};
    request.datum = QDate(2024, 3, 10);
    request.amount = toCents(50.0);
    book().book(request);
    // 100,00 less the credit note of 10,00 less the transfer of 50,00 leaves 40,00 open, and the
    // credit note and the dated payment follow the open amount.
    QCOMPARE(invoicePaymentStatus(*m_data, nr),
             QStringLiteral("Offen: 40,00 € (teilweise bezahlt) – Gutschrift 10,00 € – 10.03.2024 50,00 € Überweisung"));
    addInvoice(kDrB, QDate(2024, 3, 2), 20.0);
    // The 40,00 still open on the first invoice plus the 20,00 of the new one make 60,00 in two
    // invoices; a customer with nothing open gets "keine".
    QCOMPARE(customerOpenAmount(*m_data, kDrB), QStringLiteral("60,00 € in 2 Rechnungen"));
    QCOMPARE(customerOpenAmount(*m_data, kDrA), QStringLiteral("keine"));
    run().rights.setValue(QStringLiteral("ZAHLUNGEN"), QStringLiteral("00"));  // may not see payments
    // With this right value both texts come back empty rather than showing amounts.
    QCOMPARE(invoicePaymentStatus(*m_data, nr), QString());
    QCOMPARE(customerOpenAmount(*m_data, kDrB), QString());
}

QTEST_MAIN(TestPaymentWindows)
#include "tst_paymentwindows.moc"
