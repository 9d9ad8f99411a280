/*
 * Tests the main window TfrmMain against laboratories built by laboratoryWithLists: which editor
 * or system window a command opens, how rights gate commands and buttons, the cash-book footer,
 * quote filtering by the AAKTage option, deletion, quote conversion, cell colouring and following
 * another connection's changes. Each test builds its own database, constructs a window, calls
 * openLists, then picks a page through the pcModules stack and runs commands with runCommand.
 * Before each test, init calls run().reset with today's date, and tests then set options and
 * rights on run() before building the window. Modal dialogs are caught by AnswerWhenShown, and
 * prompts go to a ScopedScriptedPrompter whose recorded texts are compared.
 */
#include "common/dates.h"
#include "common/defaults.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "data/datamodule.h"
#include "books/ui/kassenbuchwindow.h"
#include "masterdata/lookuptables.h"
#include "masterdata/ui/lookuptablewindow.h"
#include "shell/commands.h"
#include "data/listmodel.h"
#include "shell/login.h"
#include "shell/mainlists.h"
#include "shell/ui/listpage.h"
#include "shell/ui/mainwindow.h"
#include "support/dialoganswer.h"
#include "support/fixtures.h"
#include "support/testdatabase.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace velmo;

using velmo::test::laboratoryWithLists;

namespace {

// Collects one column of every row as text, used to compare list contents before and after a
// command; an index past the row's values yields an empty string through value().
QStringList column(ListModel *model, int column)
{
    // Loads all rows first so that rowCount and rowValues cover the whole list, not only the rows
    // fetched so far.
    model->fetchAll();
    QStringList values;
    for (int row = 0; row < model->rowCount(); ++row)
        values << model->rowValues(row).value(column).toString();
    return values;
}

}

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { test::prepareEmbeddedEngineForTests(); }
    // QtTest calls init before every test function and every data row, so each row starts from
    // fresh run values.
    void init() { run().reset(QDate::currentDate()); }

    void recentDaysHideOldQuotes_data();
    void recentDaysHideOldQuotes();
    void cashBookFooterShowsThePeriodsFigures();
    void aReadOnlyUserChangesNothing_data();
    void aReadOnlyUserChangesNothing();
    void commandsFollowTheRights();
    void lookupTablesAndCashBookAreOnlyShownWithoutTheWriteRight();
    void deleteRemovesTheSelectedInvoices();
    void quoteToOrderShowsTheNewOrder();
    void customersWithoutNumbersAreColoured();
    void editorsOpenFromTheListPages_data();
    void editorsOpenFromTheListPages();
    void systemWindowsOpenFromTheirCommands_data();
    void systemWindowsOpenFromTheirCommands();
    void listsFollowChangesOfAnotherWorkstation();
    void screenshots();
};

// Each row gives the pcModules page index, the number passed to runCommand, and the class name,
// without namespace, of the first modal dialog expected.
void TestMainWindow::editorsOpenFromTheListPages_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("window");
    QTest::newRow("new customer") << 1 << 901 << "TfrmKunden";
    QTest::newRow("open customer") << 1 << 902 << "TfrmKunden";
    QTest::newRow("new technician") << 2 << 901 << "TfrmTechniker";
    QTest::newRow("new letter") << 7 << 901 << "TfrmBriefe";
    QTest::newRow("open cash-book entry") << 8 << 902 << "TfrmKassenbuch";
    QTest::newRow("tooth shades") << 10 << 10007 << "TfrmLookupTable";
    QTest::newRow("new invoice") << 5 << 901 << "TfrmBelege";
    QTest::newRow("open quote") << 3 << 902 << "TfrmBelege";
    QTest::newRow("price lists") << 10 << 10011 << "TfrmPreislisten";
    QTest::newRow("bundles") << 10 << 10010 << "TfrmJumbos";
    QTest::newRow("catalogue") << 10 << 10013 << "TfrmBEBTabelle";
    QTest::newRow("material") << 10 << 10012 << "TfrmMaterial";
    QTest::newRow("work descriptions") << 10 << 10004 << "TfrmAB";
    QTest::newRow("camera") << 10 << 10014 << "TfrmKamera";
}

void TestMainWindow::editorsOpenFromTheListPages()
{
    QFETCH(int, page);
    QFETCH(int, command);
    QFETCH(QString, window);
    auto data = laboratoryWithLists("editors");
    TfrmMain main(*data, QString());
    main.openLists();
    main.findChild<QStackedWidget *>("pcModules")->setCurrentIndex(page);
    QString opened;
    // Only the first modal is recorded because an editor may open further dialogs; each one is
    // closed so runCommand can return. section("::", -1) keeps the text after the last "::", e.g.
    // "velmo::TfrmKunden" becomes "TfrmKunden".
    test::AnswerWhenShown answer(QString(), [&](QDialog *modal) {
        if (opened.isEmpty())
            opened = QString::fromLatin1(modal->metaObject()->className()).section("::", -1);
        modal->close();
    });
    // Held for the rest of the scope so prompts raised by the command go to the scripted prompter.
    ScopedScriptedPrompter prompter;
    main.runCommand(command);
    QCOMPARE(opened, window);
}

void TestMainWindow::systemWindowsOpenFromTheirCommands_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("window");
    QTest::newRow("users") << 11001 << "TfrmBenutzer";
    QTest::newRow("options") << 11002 << "TfrmOptionen";
    QTest::newRow("laboratory") << 11003 << "TfrmLabordaten";
    QTest::newRow("import, after its question") << 11007 << "TfrmDataImport";
}

void TestMainWindow::systemWindowsOpenFromTheirCommands()
{
    QFETCH(int, command);
    QFETCH(QString, window);
    auto data = laboratoryWithLists("systemwindows");
    // The user row is inserted and committed before TfrmMain is constructed, so it already exists
    // when the window opens.
    data->db().execute("INSERT INTO BENUTZER (NR, KRZ, NAME, RECHTE) VALUES (1, 'chef', 'Chefin', ?)", {fullRightsText()});
    data->CommitChanges();
    TfrmMain main(*data, QString());
    main.openLists();
    QString opened;
    test::AnswerWhenShown answer(QString(), [&](QDialog *modal) {
        if (opened.isEmpty())
            opened = QString::fromLatin1(modal->metaObject()->className()).section("::", -1);
        // Each modal is rejected, ending it as cancelled; as above, only the first class name
        // counts.
        modal->reject();
    });
    ScopedScriptedPrompter prompter;
    main.runCommand(command);
    QCOMPARE(opened, window);
}

void TestMainWindow::recentDaysHideOldQuotes_data()
{
    QTest::addColumn<QString>("days");
    QTest::addColumn<int>("listed");
    // With the fixture's quotes, a 60-day window lists one of them, while "0" lists both, so zero
    // turns the filter off.
    QTest::newRow("60 days") << "60" << 1;
    QTest::newRow("0 shows all") << "0" << 2;
}

void TestMainWindow::recentDaysHideOldQuotes()
{
    QFETCH(QString, days);
    QFETCH(int, listed);
    auto data = laboratoryWithLists("recent");
    // Set before the window is built so that openLists reads the value.
    run().options.setValue("AAKTage", days);
    TfrmMain window(*data, QString());
    window.openLists();
    ListModel *quotes = window.listPage(ListPage::Angebote)->model();
    quotes->fetchAll();
    QCOMPARE(quotes->rowCount(), listed);
}

void TestMainWindow::cashBookFooterShowsThePeriodsFigures()
{
    auto data = laboratoryWithLists("cashbook");
    TfrmMain window(*data, QString());
    window.openLists();
    auto text = [&](const char *name) { return window.findChild<QLabel *>(name)->text(); };
    // The footer reads carry-over 50 plus income 100 minus expenses 30, giving a balance of 120;
    // amounts are formatted with a no-break space before the euro sign.
    QCOMPARE(text("lblKassenbuchUebertrag"), QString::fromUtf8("50,00\u00a0€"));
    QCOMPARE(text("lblKassenbuchEinnahmen"), QString::fromUtf8("100,00\u00a0€"));
    QCOMPARE(text("lblKassenbuchAusgaben"), QString::fromUtf8("30,00\u00a0€"));
    QCOMPARE(text("lblKassenbuchBestand"), QString::fromUtf8("120,00\u00a0€"));
    // Column 7 of the cash-book list holds the entries' text in list order.
    QCOMPARE(column(window.listPage(ListPage::Kassenbuch)->model(), 7), (QStringList{"Bar", "Porto"}));
}

void TestMainWindow::aReadOnlyUserChangesNothing_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("command");
    using namespace velmo::command;
    const int customers = int(ListPage::Kunden);
    const int quotes = int(ListPage::Angebote);
    const int invoices = int(ListPage::Rechnungen);
    const int cashBook = int(ListPage::Kassenbuch);
    QTest::newRow("new customer") << customers << New;
    QTest::newRow("delete customer") << customers << Delete;
    QTest::newRow("new invoice") << invoices << New;
    QTest::newRow("delete printed invoice") << invoices << Delete;
    QTest::newRow("invoice to credit note") << invoices << InvoiceToCreditNote;
    QTest::newRow("old invoice to credit note") << invoices << OldInvoiceToCreditNote;
    QTest::newRow("credit note back") << invoices << CreditNoteToInvoice;
    QTest::newRow("copy invoice") << invoices << InvoiceToNewInvoice;
    QTest::newRow("undo collective invoice") << invoices << UndoLastCollectiveInvoice;
    QTest::newRow("quote to order") << quotes << QuoteToOrder;
    QTest::newRow("quote to invoice") << quotes << QuoteToInvoice;
    QTest::newRow("delete quote") << quotes << Delete;
    QTest::newRow("new cash-book entry") << cashBook << New;
    QTest::newRow("delete cash-book entry") << cashBook << Delete;
    // The last row runs the Laboratory command from the system page rather than from a list page.
    QTest::newRow("laboratory data") << int(TfrmMain::PageSystem) << Laboratory;
}

// Read-only rights ("10") everywhere: every command that changes data is refused with its message,
// whichever way it is run, and the database stays as it was.
void TestMainWindow::aReadOnlyUserChangesNothing()
{
    QFETCH(int, page);
    QFETCH(int, command);
    auto data = laboratoryWithLists("readonly");
    // Marks every invoice as printed, so the delete row deals with printed invoices and the
    // snapshot can detect a command clearing SRGEDRUCKTAMUM.
    data->db().execute("UPDATE RECHNUNG SET GEDRUCKTAM = CURRENT_DATE, SRGEDRUCKTAMUM = CURRENT_TIMESTAMP");
    data->CommitChanges();
    run().rights.setText(defaultRightsText());
    // Zero days lists every quote, so the quote commands have a row to act on.
    run().options.setValue("AAKTage", "0");
    // Counts rows across seven queries, including converted and unprinted invoices, so a refused
    // conversion, deletion or insertion would show up as a different count.
    const auto snapshot = [&] {
        QStringList rows;
        for (const char *sql : {"SELECT COUNT(*) FROM KUNDEN", "SELECT COUNT(*) FROM ANGEBOT", "SELECT COUNT(*) FROM AUFTRAG",
                                "SELECT COUNT(*) FROM RECHNUNG", "SELECT COUNT(*) FROM RECHNUNG WHERE CONVERTIERTAM IS NOT NULL",
                                "SELECT COUNT(*) FROM RECHNUNG WHERE SRGEDRUCKTAMUM IS NULL", "SELECT COUNT(*) FROM KASSENBUCH"})
            rows << data->db().scalar(QLatin1String(sql)).toString();
        return rows;
    };
    const QStringList before = snapshot();
    TfrmMain window(*data, QString());
    window.openLists();
    window.findChild<QStackedWidget *>("pcModules")->setCurrentIndex(page);
    // The command must already be disabled for this page before it is run directly.
    QVERIFY(!window.isEnabled(command, page));
    ScopedScriptedPrompter prompter;
    // Answering Yes to any confirmation ensures that a refusal can only come from the rights check
    // and not from a No answer.
    prompter->answerNext(Answer::Yes);
    window.runCommand(command);
    // Exactly one prompt is expected, and it must be the refusal message; a confirmation shown
    // before it would add a second text.
    QCOMPARE(prompter->texts(), QStringList{"Sie haben keinen Schreibzugriff auf diese Daten."});
    QCOMPARE(snapshot(), before);
}

void TestMainWindow::commandsFollowTheRights()
{
    auto data = laboratoryWithLists("rights");
    // Only these two areas change: invoices keep "10" (reading only), technicians get "00", and
    // all other areas keep the rights they had after reset.
    run().rights.setValue("RECHNUNGEN", "10");
    run().rights.setValue("TECHNIKER", "00");
    TfrmMain window(*data, QString());
    window.openLists();
    const int invoices = int(ListPage::Rechnungen);
    // Finds a list page's action by its "command" property; returns null when no action matches.
    const auto action = [&](ListPage page, int command) -> QAction * {
        for (QAction *a : window.listPage(page)->commandActions())
            if (a->property("command").toInt() == command)
                return a;
        return nullptr;
    };
    // Reading stays, writing is disabled; a page without the read right does not open.
    QVERIFY(action(ListPage::Rechnungen, command::Open)->isEnabled());
    QVERIFY(!action(ListPage::Rechnungen, command::New)->isEnabled());
    QVERIFY(!action(ListPage::Rechnungen, command::Delete)->isEnabled());
    QVERIFY(!action(ListPage::Rechnungen, command::InvoiceToCreditNote)->isEnabled());
    QVERIFY(action(ListPage::Angebote, command::New)->isEnabled());
    QVERIFY(window.isEnabled(command::QuoteToOrder, int(ListPage::Angebote)));
    // Converting a quote to an invoice writes invoices, so it follows the invoice write right,
    // while conversion to an order stays enabled.
    QVERIFY(!window.isEnabled(command::QuoteToInvoice, int(ListPage::Angebote)));
    // Letters print from their list as from their window.
    QVERIFY(window.isEnabled(command::Print, int(ListPage::Briefe)));
    QVERIFY(!window.isEnabled(command::Print, int(ListPage::Kunden)));
    // Page numbers double as command numbers: running one switches to that page only if it is
    // allowed.
    QVERIFY(!window.isEnabled(int(ListPage::Techniker), int(ListPage::Techniker)));
    window.runCommand(int(ListPage::Techniker));
    // The technicians page is refused, so the window stays on the start page.
    QCOMPARE(window.currentPage(), int(TfrmMain::PageStart));
    window.runCommand(invoices);
    QCOMPARE(window.currentPage(), invoices);
}

void TestMainWindow::lookupTablesAndCashBookAreOnlyShownWithoutTheWriteRight()
{
    auto data = laboratoryWithLists("readonlywindows");
    run().rights.setText(defaultRightsText());
    // With the default read-only rights, the windows still open, but their new, save and delete
    // buttons stay disabled.
    TfrmLookupTable shades(*data, *lookupTableForCommand(command::ToothShades));
    for (const char *button : {"tbtnNew", "tbtnSave", "tbtnDelete"})
        QVERIFY2(!shades.findChild<QToolButton *>(button)->isEnabled(), button);
    TfrmKassenbuch entry(*data, TEntryStatus::estOpen, 2);
    for (const char *button : {"tbtnNew", "tbtnSave", "tbtnDelete"})
        QVERIFY2(!entry.findChild<QToolButton *>(button)->isEnabled(), button);
    // The amount field is made read-only as well, so it cannot be edited even though saving is
    // disabled.
    QVERIFY(entry.findChild<QAbstractSpinBox *>("Betrag")->isReadOnly());
}

void TestMainWindow::deleteRemovesTheSelectedInvoices()
{
    auto data = laboratoryWithLists("delete");
    TfrmMain window(*data, QString());
    window.openLists();
    window.findChild<QStackedWidget *>("pcModules")->setCurrentIndex(5);
    ListPageWidget *invoices = window.listPage(ListPage::Rechnungen);
    QTableView *grid = invoices->grid();
    // Clears any current-row selection made by openLists; MultiSelection makes selectRow add rows
    // instead of replacing the selection.
    grid->clearSelection();
    grid->setSelectionMode(QAbstractItemView::MultiSelection);
    for (int row = 0; row < 3; ++row)
        grid->selectRow(row);
    // Keys are taken before deleting, so afterwards only the unselected last row should be left.
    const QStringList all = column(invoices->model(), 0);
    ScopedScriptedPrompter prompter;
    prompter->answerNext(Answer::Yes);
    window.runCommand(904);
    // A single confirmation covers all three selected rows.
    QCOMPARE(prompter->texts(), QStringList{"Sind Sie sicher, daß Sie diesen Datensatz löschen wollen?"});
    QCOMPARE(column(invoices->model(), 0), QStringList{all.last()});
    QCOMPARE(data->GetRecCount("RECHNUNG"), 1);
}

void TestMainWindow::quoteToOrderShowsTheNewOrder()
{
    auto data = laboratoryWithLists("convert");
    // Zero days lists every quote, so the selected quote on page 3 exists.
    run().options.setValue("AAKTage", "0");
    TfrmMain window(*data, QString());
    window.openLists();
    auto *pages = window.findChild<QStackedWidget *>("pcModules");
    pages->setCurrentIndex(3);
    ScopedScriptedPrompter prompter;
    window.runCommand(3001);
    // After the conversion, the window switches to the orders page and selects the new order,
    // whose key starts with 'A' and appears in the first prompt.
    QCOMPARE(pages->currentIndex(), 4);
    const QString order = window.listPage(ListPage::Auftraege)->currentKey().toString();
    QVERIFY(order.startsWith('A'));
    QVERIFY(prompter->texts().first().contains(order));
}

void TestMainWindow::customersWithoutNumbersAreColoured()
{
    auto data = laboratoryWithLists("colours");
    TfrmMain window(*data, QString());
    window.openLists();
    ListModel *customers = window.listPage(ListPage::Kunden)->model();
    // ABEL has both numbers, BERG lacks the ZANR: both of BERG's number cells are coloured.
    QVERIFY(!customers->data(customers->index(0, 9), Qt::BackgroundRole).isValid());
    QCOMPARE(customers->data(customers->index(1, 9), Qt::BackgroundRole).value<QColor>(), QColor(0xFA, 0x80, 0x72));
    QCOMPARE(customers->data(customers->index(1, 10), Qt::BackgroundRole).value<QColor>(), QColor(0xFA, 0x80, 0x72));
    // Columns outside the two number columns stay uncoloured, even in BERG's row.
    QVERIFY(!customers->data(customers->index(1, 4), Qt::BackgroundRole).isValid());
}

// Another workstation (a connection of its own) stores an invoice and changes a customer: the lists show
// it without any action here, and the selected row stays selected.
void TestMainWindow::listsFollowChangesOfAnotherWorkstation()
{
    // A fresh installation is used instead of laboratoryWithLists so that inst.connect can open a
    // second, separate connection to the same database.
    test::TestInstallation inst = test::freshInstallation("livelists");
    auto data = inst.connect();
    data->db().execute("INSERT INTO KUNDEN (NR, KRZ, NAME) VALUES (1, 'ABEL', 'Dr. Abel')");
    data->CommitChanges();
    const QString first = test::insertDocument(*data, "RECHNUNG", run().today);
    data->CommitChanges();
    TfrmMain window(*data, QString());
    window.openLists();
    ListPageWidget *invoices = window.listPage(ListPage::Rechnungen);
    invoices->selectKey(first);
    QCOMPARE(invoices->model()->rowCount(), 1);
    // Waits up to ten seconds until the window follows changes before the other connection writes,
    // so that the change cannot be missed.
    QTRY_VERIFY_WITH_TIMEOUT(window.followsChanges(), 10000);

    auto other = inst.connect();
    const QString second = test::insertDocument(*other, "RECHNUNG", run().today);
    other->CommitChanges();
    QTRY_COMPARE_WITH_TIMEOUT(invoices->model()->rowCount(), 2, 10000);
    // The newly stored invoice sorts to row 0, ahead of the first one.
    QCOMPARE(invoices->model()->key(0).toString(), second);
    QCOMPARE(invoices->currentKey().toString(), first);

    other->db().execute("UPDATE KUNDEN SET NAME = 'Dr. Abel-Berg' WHERE NR = 1");
    other->CommitChanges();
    // The column is looked up by name so the check does not depend on where KUNDENNAME sits in the
    // query.
    const int name = invoices->model()->query().columnOf("KUNDENNAME");
    QTRY_COMPARE_WITH_TIMEOUT(invoices->model()->rowValues(0).value(name).toString(), QStringLiteral("Dr. Abel-Berg"), 10000);
}

void TestMainWindow::screenshots()
{
    auto data = laboratoryWithLists("screens");
    TfrmMain window(*data, QString());
    window.resize(1200, 800);
    window.openLists();
    auto *pages = window.findChild<QStackedWidget *>("pcModules");
    const QString folder = qEnvironmentVariable("VELMO_SCREENSHOTS");
    // Pages 0, 5, 8 and 11 are grabbed; every image must be non-null, but they are saved only when
    // VELMO_SCREENSHOTS names a folder.
    for (int page : {0, 5, 8, 11}) {
        pages->setCurrentIndex(page);
        const QImage image = window.grab().toImage();
        QVERIFY(!image.isNull());
        if (!folder.isEmpty())
            image.save(QStringLiteral("%1/main-page-%2.png").arg(folder).arg(page));
    }
    // The start page offers the modules from the database.
    QToolButton *invoices = nullptr;
    // Finds the start-page module button whose "value" property is 5, the same index the click
    // then shows.
    for (QToolButton *b : window.findChild<QWidget *>("sbpModuleButtons")->findChildren<QToolButton *>())
        if (b->property("value").toInt() == 5)
            invoices = b;
    QVERIFY(invoices);
    QVERIFY(invoices->isEnabled());
    invoices->click();
    QCOMPARE(pages->currentIndex(), 5);
    // The empty invoice page as the laboratory sees it on its first day.
    if (!folder.isEmpty()) {
        // Deletes every invoice only when saving screenshots, after all checks are done, and
        // reopens the lists so the empty page is grabbed.
        data->db().execute("DELETE FROM RECHNUNG");
        data->CommitChanges();
        window.openLists();
        window.grab().save(folder + QStringLiteral("/empty-invoice-list.png"));
    }
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
