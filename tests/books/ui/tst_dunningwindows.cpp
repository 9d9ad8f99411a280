/*
 * Drives the dunning screens on the shared payment fixture's database: the open-items list page of
 * the main window, the dunning-run window, the dunning page of the laboratory data, the customer's
 * no-dunning flag and the dunning block of the invoice list. Each case starts with no letters and
 * no blocks, interest switched off, and every level set to 14 days with fees 0, 5 and 10 by level,
 * all committed before any window reads it. Invoices come from addInvoice, payments from book(),
 * and addLetter writes a letter row straight into the table. Several cases lower the rights midway
 * to see commands and buttons switch off.
 */
#include "books/dunning.h"
#include "books/ui/dunningsettingspage.h"
#include "books/ui/paymentwindows.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "data/datamodule.h"
#include "data/listmodel.h"
#include "masterdata/customerstore.h"
#include "reports/ui/dunningwindow.h"
#include "shell/commands.h"
#include "shell/ui/labordatenwindow.h"
#include "shell/ui/listpage.h"
#include "shell/ui/mainwindow.h"
#include "support/subsystemfixtures.h"
#include "support/testsupport.h"

#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QtTest>

using namespace velmo;

// The windows of dunning: the open items as a list page of the main window, the "Mahnlauf" window, the page
// "Mahnwesen" of the laboratory data and the customer's "Keine Mahnungen".
class TestDunningWindows : public QObject, private test::PaymentFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void theOpenItemsPageListsWhatIsOpenWithItsLevel();
    void theRunProducesOnlyTheTickedLetters();
    void theLaboratoryDataStoreTheDunningSettings();
    void keineMahnungenIsPartOfTheCustomer();
    void theInvoiceListBlocksAnInvoiceAndTheEditorShowsItsLetters();

private:
    void addLetter(const QString &invoice, int level, const QDate &datum);
};

void TestDunningWindows::initTestCase() { installPayments(QStringLiteral("dunningwindows")); }

void TestDunningWindows::init()
{
    startPaymentCase();
    // No letters, no blocks, and the settings of a new database (no interest).
    for (const char *sql : {"DELETE FROM MAHNUNG", "DELETE FROM MAHNSPERREKUNDE", "DELETE FROM MAHNSPERRERECHNUNG",
                            "UPDATE MAHNEINSTELLUNG SET ZINSEN = 0, BASISZINSSATZ = 1.27, ZINSAUFSCHLAG = 9",
                            "UPDATE MAHNSTUFE SET TAGE = 14, GEBUEHR = CASE STUFE WHEN 1 THEN 0 WHEN 2 THEN 5 ELSE 10 END"})
        db().execute(QLatin1String(sql));
    // Commits the emptied tables and reset settings so the windows and runs built on m_data see
    // them.
    m_data->CommitChanges();
}

void TestDunningWindows::cleanup() { endCase(); }

// Inserts a letter for the invoice at the given level and date, numbered from the two generators,
// always for the customer kDrB with zero open amount, fee and interest, created at nine that
// morning, then commits it.
void TestDunningWindows::addLetter(const QString &invoice, int level, const QDate &datum)
{
    db().execute(QStringLiteral("INSERT INTO MAHNUNG (NR, BRIEFNR, RECHNUNGNR, STUFE, DATUM, OFFEN, GEBUEHR, ZINSEN, KUNDENNR, "
                                "ERSTELLTAM) VALUES (NEXT VALUE FOR GEN_MAHNUNGNR, NEXT VALUE FOR GEN_MAHNBRIEFNR, ?, ?, ?, 0, 0, 0, ?, ?)"),
                 {invoice, level, datum, kDrB, QDateTime(datum, QTime(9, 0))});
    m_data->CommitChanges();
}

void TestDunningWindows::theOpenItemsPageListsWhatIsOpenWithItsLevel()
{
    // The list counts overdue days up to the real today: dates relative to it.
    const QDate today = QDate::currentDate();
    // Relative dates keep the overdue days fixed: this invoice is 100 days old and its due date is
    // expected 70 days back.
    const QString partly = addInvoice(kDrB, today.addDays(-100), 119.0);  // due 70 days ago
    const QString fresh = addInvoice(kDrA, today.addDays(-3), 50.0);      // due in 11 days
    const QString paid = addInvoice(kDrA, today.addDays(-50), 20.0);
    const QString credited = addInvoice(kDrB, today.addDays(-50), 30.0);
    addCreditNote(credited, -30.0);
    // Amounts are in cents: 1900 leaves 119,00 − 19,00 = 100,00 open on the first invoice, and
    // 2000 settles the 20,00 one in full.
    for (const auto &[nr, amount] : {std::pair{partly, 1900}, std::pair{paid, 2000}}) {
        PaymentRequest request;
        request.invoices = {nr};
        request.datum = today.addDays(-1);
        request.amount = amount;
        book().book(request);
    }
    addLetter(partly, 2, today.addDays(-10));

    TfrmMain main(*m_data, QString());
    main.openLists();
    // OpenItems switches the module stack to the open-items page, whose stack index is the page's
    // enum value.
    main.runCommand(command::OpenItems);
    auto *pages = main.findChild<QStackedWidget *>("pcModules");
    auto *page = qobject_cast<ListPageWidget *>(pages->currentWidget());
    QVERIFY(page);
    QCOMPARE(page->page(), ListPage::OffenePosten);
    QCOMPARE(pages->currentIndex(), int(ListPage::OffenePosten));
    ListModel *model = page->model();
    // All rows are fetched before counting so the count covers the whole list.
    model->fetchAll();
    QCOMPARE(model->rowCount(), 2);  // neither the paid nor the credited invoice, nor the credit note
    // The longest overdue first: number, invoice, customer, date, due date, days overdue, open, level.
    QCOMPARE(model->key(0).toString(), partly);
    QCOMPARE(model->value(0, 2).toString(), QStringLiteral("DRB"));
    QCOMPARE(model->value(0, 4).toDate(), today.addDays(-100));
    QCOMPARE(model->value(0, 5).toDate(), today.addDays(-70));
    // Days overdue is today minus the due date: 70 here, and 0 for the invoice not yet due.
    QCOMPARE(model->value(0, 6).toInt(), 70);
    QCOMPARE(model->value(0, 7).toDouble(), 100.0);
    QCOMPARE(model->value(0, 8).toString(), QStringLiteral("1. Mahnung"));
    QCOMPARE(model->key(1).toString(), fresh);
    QCOMPARE(model->value(1, 6).toInt(), 0);
    // The fresh invoice has no letter, so its level cell is null.
    QVERIFY(model->value(1, 8).isNull());
    // The age bands under the list.
    auto *sums = main.findChild<QLabel *>("lblOffenePostenSummen");
    QVERIFY(sums);
    // 150,00 is the 100,00 still open plus the fresh 50,00; the fresh one counts as not due, and
    // the one 70 days overdue falls in the 61–90 band.
    QVERIFY2(sums->text().startsWith(QStringLiteral("Gesamt: 150,00 € in 2 Rechnungen (nicht fällig 50,00 €, 1–30 Tage 0,00 €, "
                                                    "31–60 Tage 0,00 €, 61–90 Tage 100,00 €")),
             qPrintable(sums->text()));
    // It opens the invoice and prints, but makes and deletes nothing.
    QVERIFY(main.isEnabled(command::Open, int(ListPage::OffenePosten)));
    QVERIFY(main.isEnabled(command::Print, int(ListPage::OffenePosten)));
    QVERIFY(!main.isEnabled(command::New, int(ListPage::OffenePosten)));
    QVERIFY(!main.isEnabled(command::Delete, int(ListPage::OffenePosten)));
    // Without the read right of "Zahlungen" the page does not open.
    run().rights.setValue(QStringLiteral("ZAHLUNGEN"), QStringLiteral("00"));
    // The page's number is passed as the command, the same form runCommand takes to open a list
    // page.
    QVERIFY(!main.isEnabled(int(ListPage::OffenePosten), int(ListPage::OffenePosten)));
}

void TestDunningWindows::theRunProducesOnlyTheTickedLetters()
{
    const QString b1 = addInvoice(kDrB, QDate(2024, 1, 10), 50.0);
    const QString a1 = addInvoice(kDrA, QDate(2023, 11, 20), 100.0);
    TfrmMahnlauf window(*m_data);
    // The fixed day makes both invoices due for a letter; the grid lists DRA in row 0 and the kDrB
    // invoice in row 1.
    window.setDay(QDate(2024, 3, 15));
    auto *grid = window.findChild<QTableWidget *>("gridMahnungen");
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("DRA"));
    QCOMPARE(grid->item(1, 3)->text(), b1 + QStringLiteral(" (Zahlungserinnerung)"));
    QCOMPARE(grid->item(1, 7)->text(), QStringLiteral("50,00 €"));
    // Clearing the tick of row 1 leaves only the letter for DRA to produce.
    grid->item(1, 0)->setCheckState(Qt::Unchecked);
    const QString folder = test::freshWorkFolder(QStringLiteral("dunningwindows-pdf"));
    // Saving writes one PDF per ticked letter, named by customer and day, records the letter and
    // reports it in a message.
    window.saveChosenAsPdf(folder);
    QCOMPARE(prompts().texts(), QStringList{QStringLiteral("DRA: Zahlungserinnerung erstellt und eingetragen")});
    QCOMPARE(QDir(folder).entryList({"*.pdf"}, QDir::Files), QStringList{QStringLiteral("Mahnung_DRA_2024-03-15.pdf")});
    // A fresh run reads the recorded letter: invoice a1 now stands at level 1, and b1 has no
    // level.
    QCOMPARE(DunningRun(*m_data, {}).levels(), (QHash<QString, int>{{a1, 1}}));
    // The run is read again: only Dr. Berg's letter is left.
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(window.proposals().first().kundenNr, kDrB);
    // Without the write right of "Zahlungen" nothing can be produced.
    run().rights.setValue(QStringLiteral("ZAHLUNGEN"), QStringLiteral("10"));
    // load reads the rights and proposals again, so the PDF button follows the reduced right.
    window.load();
    QVERIFY(!window.findChild<QPushButton *>("btnPdf")->isEnabled());
}

void TestDunningWindows::theLaboratoryDataStoreTheDunningSettings()
{
    // The master-data right is set before the window is built.
    run().rights.setValue(QStringLiteral("STAMMDATEN"), QStringLiteral("11"));
    TfrmLabordaten window(*m_data);
    window.findChild<QDoubleSpinBox *>("spMahnstufe2Gebuehr")->setValue(7.5);
    window.findChild<QDoubleSpinBox *>("spBasiszinssatz")->setValue(2.27);
    window.findChild<QCheckBox *>("cbMahnZinsen")->setChecked(true);
    // accept stores the page without raising any message.
    window.accept();
    QCOMPARE(prompts().texts(), QStringList());
    const DunningSettings stored = loadDunningSettings(*m_data);
    // Level index 1 is the second level: 7.5 is kept as 750 cents, while index 0 keeps its name.
    QCOMPARE(stored.levels[1].gebuehr, Cents(750));
    QCOMPARE(stored.baseRate, 2.27);
    QCOMPARE(stored.interest, true);
    QCOMPARE(stored.levels[0].bezeichnung, QStringLiteral("Zahlungserinnerung"));
}

void TestDunningWindows::keineMahnungenIsPartOfTheCustomer()
{
    // The flag is written and read back through the customer store, then checked by its effect on
    // a run.
    CustomerStore store(*m_data);
    std::optional<CustomerRecord> customer = store.load(kDrB);
    QVERIFY(customer);
    QCOMPARE(customer->keineMahnungen, false);
    customer->keineMahnungen = true;
    store.save(*customer);
    QCOMPARE(store.load(kDrB)->keineMahnungen, true);
    addInvoice(kDrB, QDate(2024, 1, 1), 10.0);
    // While the flag is set, an invoice months overdue on the run day yields no proposal; once it
    // is cleared the run yields one.
    QVERIFY(DunningRun(*m_data, {}).proposals(QDate(2024, 6, 1)).isEmpty());
    customer->keineMahnungen = false;
    store.save(*customer);
    QCOMPARE(store.load(kDrB)->keineMahnungen, false);
    QCOMPARE(DunningRun(*m_data, {}).proposals(QDate(2024, 6, 1)).size(), 1);
}

void TestDunningWindows::theInvoiceListBlocksAnInvoiceAndTheEditorShowsItsLetters()
{
    const QString nr = addInvoice(kDrB, QDate(2024, 1, 1), 119.0);
    TfrmMain main(*m_data, QString());
    main.openLists();
    // A list page's number serves as the command that opens it.
    main.runCommand(int(ListPage::Rechnungen));
    auto *invoices = qobject_cast<ListPageWidget *>(main.findChild<QStackedWidget *>("pcModules")->currentWidget());
    QVERIFY(invoices);
    invoices->selectKey(nr);
    // DunningBlock toggles: the first run blocks the selected invoice, the second lifts it again.
    main.runCommand(command::DunningBlock);
    QVERIFY(DunningRun(*m_data, {}).invoiceBlocked(nr));
    QVERIFY(DunningRun(*m_data, {}).proposals(QDate(2024, 6, 1)).isEmpty());
    main.runCommand(command::DunningBlock);
    QVERIFY(!DunningRun(*m_data, {}).invoiceBlocked(nr));
    // Without the write right of "Zahlungen" the block stays as it is.
    run().rights.setValue(QStringLiteral("ZAHLUNGEN"), QStringLiteral("10"));
    // With only the read right the command leaves the block state unchanged.
    main.runCommand(command::DunningBlock);
    QVERIFY(!DunningRun(*m_data, {}).invoiceBlocked(nr));
    // The full right is restored for the rest of the case.
    run().rights.setValue(QStringLiteral("ZAHLUNGEN"), QStringLiteral("11"));

    // The editor's payment line names the letters.
    DunningContext context;
    // The context gets full rights so the run may record letters whatever the run values allow.
    context.rights = Rights::full();
    DunningRun dunning(*m_data, context);
    // Recording the first proposal of that day gives a reminder letter whose date, name, state and
    // amount the payment line then shows.
    dunning.record(dunning.proposals(QDate(2024, 3, 1)).first());
    QCOMPARE(invoicePaymentStatus(*m_data, nr),
             QStringLiteral("Offen: 119,00 € (offen) – Mahnungen: 01.03.2024 Zahlungserinnerung offen 119,00 €"));
}

QTEST_MAIN(TestDunningWindows)
#include "tst_dunningwindows.moc"
