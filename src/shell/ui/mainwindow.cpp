/*
 * The main window: a stack of pages (start panel, one ListPageWidget per listPages() entry,
 * calendar, master-data and system panels, internal page) over a status bar with a clock. Every
 * toolbar action, menu item and panel button ends in runCommand, which checks rights and isEnabled
 * before calling a handler from the numbered command table. enableCommands recomputes the enabled
 * state of all actions and buttons whenever the page changes. Edits, conversions and prints end in
 * showEdited, which commits and reloads one list in place; database change events reach the same
 * lists through tableChanged and a 50 ms timer. FormActivate, queued after the first show, opens
 * the lists and runs the start-up tasks, or quits when no login succeeded.
 */
#include "shell/ui/mainwindow.h"
#include "reports/ui/invoicemailaction.h"
#include "books/ui/paymentwindows.h"
#include "books/ui/datevexportwindow.h"
#include "books/dunning.h"
#include "books/openitems.h"
#include "reports/ui/dunningwindow.h"
#include "books/ui/cashbookwindows.h"
#include "books/ui/cashbookperiod.h"
#include "books/ui/collectiveinvoicewindow.h"
#include "books/ui/complaintswindow.h"
#include "books/ui/goldbookwindow.h"
#include "books/ui/materialwindows.h"
#include "books/ui/revenuewindows.h"
#include "calendar/ui/calendarpage.h"
#include "calendar/ui/termine.h"
#include "catalogue/ui/bebwindows.h"
#include "catalogue/ui/jumbowindows.h"
#include "catalogue/ui/pricewindows.h"
#include "catalogue/ui/proxywindow.h"
#include "common/colours.h"
#include "common/dates.h"
#include "common/entrystatus.h"
#include "common/messages.h"
#include "common/storerefusal.h"
#include "common/paths.h"
#include "common/runvalues.h"
#include "widgets/sounds.h"
#include "common/trace.h"
#include "widgets/help.h"
#include "widgets/progresswindow.h"
#include "data/datamodule.h"
#include "data/documentoperations.h"
#include "data/fb/eventlistener.h"
#include "documents/belegstore.h"
#include "documents/documentsession.h"
#include "documents/documentconversions.h"
#include "documents/documentprinting.h"
#include "reports/documentreportform.h"
#include "reports/listreportform.h"
#include "data/listreports.h"
#include "reports/tfrmqreps.h"
#include "reports/ui/batchtracewindow.h"
#include "reports/ui/reportwindows.h"
#include "documents/ui/belegwindow.h"
#include "masterdata/ui/customerwindow.h"
#include "documents/ui/belegwindows.h"
#include "documents/ui/camerawindow.h"
#include "documents/ui/documentlist.h"
#include "documents/ui/rangedialogs.h"
#include "documents/ui/workdescriptionwindow.h"
#include "exchange/ui/xmlmailwindow.h"
#include "letters/letterstore.h"
#include "letters/ui/letterwindows.h"
#include "masterdata/customerstore.h"
#include "masterdata/technicianstore.h"
#include "masterdata/ui/masterdatawindows.h"
#include "maintenance/backupfiles.h"
#include "maintenance/ui/backuprestore.h"
#include "maintenance/ui/dataimportwindow.h"
#include "shell/ui/firstpasswordsdialog.h"
#include "books/cashbookfigures.h"
#include "shell/commands.h"
#include "shell/datevcommand.h"
#include "shell/login.h"
#include "shell/mainwindowtitle.h"
#include "shell/optionsdateformat.h"
#include "shell/ui/aboutdialog.h"
#include "shell/ui/cashbookfooter.h"
#include "shell/ui/internalpage.h"
#include "shell/ui/labordatenwindow.h"
#include "shell/ui/listpage.h"
#include "shell/ui/loginwindow.h"
#include "shell/ui/modulepanel.h"
#include "shell/ui/optionswindow.h"
#include "shell/ui/userswindow.h"

#include <QAction>
#include <QFileDialog>
#include <QSaveFile>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace velmo {

namespace {

// Credit notes stand out in a colour of their own, never one that looks like a selection.
const QColor kCreditNoteColour(0xF6, 0xD5, 0xD5);
// Customers lacking a KZV or dentist number.
constexpr qint64 kMissingNumberColour = 7504122;

}

TfrmMain::TfrmMain(TdmAllData &data, const QString &servicePassword, QWidget *parent)
    : QMainWindow(parent), m_data(data), m_servicePassword(servicePassword), m_pages(new QStackedWidget(this)),
      m_time(new QLabel(this)), m_date(new QLabel(this)), m_week(new QLabel(this)), m_user(new QLabel(this)),
      m_clock(new QTimer(this)), m_changeDelay(new QTimer(this))
{
    trace(QStringLiteral("> frmMain.FormCreate()"));
    setObjectName(QStringLiteral("frmMain"));
    // The report form is created before programServices(), whose printers and lambdas hold
    // references to *m_reports.
    m_reports = std::make_unique<TfrmQReps>(m_data);
    installReportWindows(*m_reports);
    // These services capture this; the destructor clears them again, so nothing calls into a
    // destroyed window.
    m_data.services() = programServices();
    setWindowTitle(QStringLiteral("Velmo Dental Abrechnungssystem"));
    resize(1024, 700);
    // The cash book period starts at run().firstOfMonth when that is set, otherwise at the first
    // day of the current month.
    m_cashFrom = run().firstOfMonth.isValid() ? run().firstOfMonth : monthBounds(QDate::currentDate()).firstOfMonth;
    // The month of today, both days included.
    m_cashTo = lastOfMonth(m_cashFrom);

    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("sbMainStatBar"));
    m_time->setObjectName(QStringLiteral("sbPanelTime"));
    m_date->setObjectName(QStringLiteral("sbPanelDate"));
    m_week->setObjectName(QStringLiteral("sbPanelWeek"));
    m_user->setObjectName(QStringLiteral("sbPanelUser"));
    // The time, date and week panels take their natural width; the user panel gets stretch 1 and
    // fills the rest.
    for (QLabel *panel : {m_time, m_date, m_week})
        bar->addWidget(panel);
    bar->addWidget(m_user, 1);
    setStatusBar(bar);
    m_clock->setObjectName(QStringLiteral("Timer1"));
    connect(m_clock, &QTimer::timeout, this, &TfrmMain::updateClock);
    // Filled once so the panels are not blank. The timer itself starts only in
    // DoDailyStartUpEvents.
    updateClock();

    // Order matters: the pages need their toolbar actions, buildButtons needs the loaded actions
    // for its captions, and enableCommands needs every action and button to exist.
    buildCommands();
    buildPages();
    if (m_data.isConnected()) {
        try {
            // A failure to load the actions is only traced, and the window is still built.
            m_actions.load(m_data);
        } catch (const std::exception &e) {
            trace(QStringLiteral("Actions: ") + QString::fromUtf8(e.what()));
        }
    }
    buildButtons();
    enableCommands();
    showPage(PageStart);
    listenForChanges();
    trace(QStringLiteral("< frmMain.FormCreate()"));
}

// ----- lists that follow the data -----

// Every committed change of a listed table, on this workstation or another one, is announced by the
// database; the lists of that table read it again. A burst of changes reloads each list once.
void TfrmMain::listenForChanges()
{
    // Single-shot: each start() restarts the 50 ms wait, so changes arriving closer together than
    // that end in a single reload.
    m_changeDelay->setSingleShot(true);
    m_changeDelay->setInterval(50);
    connect(m_changeDelay, &QTimer::timeout, this, &TfrmMain::reloadChangedLists);
    // Without a connection there is no listener, and the lists never reload on their own.
    if (!m_data.isConnected())
        return;
    try {
        m_changes = std::make_unique<fb::EventListener>(m_data.db(), changeEvents());
        connect(m_changes.get(), &fb::EventListener::eventPosted, this, [this](const QString &name) {
            // Event names carry the prefix "VELMO_"; cutting off its length leaves the table name,
            // so "VELMO_X" becomes "X".
            tableChanged(name.mid(QStringLiteral("VELMO_").size()));
        });
    } catch (const std::exception &e) {
        // If the listener cannot be built, the window still works; lists then change only through
        // showEdited and refresh.
        trace(QStringLiteral("Lists do not follow changes: ") + QString::fromUtf8(e.what()));
    }
}

bool TfrmMain::followsChanges() const
{
    // True only when a listener exists and reports itself ready.
    return m_changes && m_changes->isReady();
}

void TfrmMain::tableChanged(const QString &table)
{
    // A set, so a page shown for several changed tables, or named by several events in a burst, is
    // reloaded once.
    for (ListPage page : listPagesFollowing(table))
        m_changedLists.insert(page);
    if (!m_changedLists.isEmpty())
        m_changeDelay->start();
}

void TfrmMain::reloadChangedLists()
{
    // The set is emptied before reloading, so events that arrive during the reloads collect for
    // the next round.
    const QSet<ListPage> pages = std::exchange(m_changedLists, {});
    if (!m_data.isConnected())
        return;
    for (ListPage page : pages) {
        // Lists whose query has no select yet are skipped; they have never been opened by
        // openLists.
        if (ListPageWidget *list = m_lists.value(page); list && !list->model()->query().select.isEmpty())
            list->reloadKeepingPlace();
        // The cash book and open-items footers show sums of their lists, so they are recomputed
        // along with them.
        if (page == ListPage::Kassenbuch)
            loadCashBookFooter();
        if (page == ListPage::OffenePosten)
            loadOpenItemsFooter();
    }
}

void TfrmMain::showEdited(ListPage page, const QVariant &key)
{
    try {
        // Commits the current transaction first, so the reload reads what the editor stored. A
        // commit error is shown, but the reload still runs.
        m_data.CommitChanges();
    } catch (const std::exception &e) {
        showDatabaseError(e);
    }
    ListPageWidget *list = m_lists.value(page);
    list->reloadKeepingPlace();
    // An invalid key or an empty string, such as the number from a cancelled editor, selects
    // nothing; the list keeps its previous place.
    if (key.isValid() && !key.toString().isEmpty())
        list->selectKey(key);
    if (page == ListPage::Kassenbuch)
        loadCashBookFooter();
    if (page == ListPage::OffenePosten)
        loadOpenItemsFooter();
}

TfrmMain::~TfrmMain()
{
    // The services' lambdas point to this window and to m_reports, so they are dropped before
    // either goes away.
    m_data.services() = {};
}

// ----- what the windows use from the subsystems above their own -----

// The revenue lists print through the report form, previewed or at once as the user's options say.
RevenueReportPrint TfrmMain::revenueReportPrint()
{
    return [this](int kind, const RevenueReportArguments &arguments) {
        // The print mode comes from the user's options each time a report runs, so a changed
        // option applies at once.
        m_reports->DoExecQRep(kind, m_reports->optionPrintMode(), ReportArguments::revenueReport(arguments));
    };
}

ProgramServices TfrmMain::programServices()
{
    ProgramServices services;
    services.documentReports = std::make_shared<ReportFormPrinting>(*m_reports);
    services.listReports = std::make_shared<ReportFormLists>(*m_reports);
    // Mails the given invoice numbers with the data module of this window.
    services.invoiceMailer = [this](const QStringList &numbers, QWidget *parent) { mailInvoices(m_data, numbers, parent); };
    // The planner and the reminder print through the report preview (or straight to the printer).
    services.calendarOutput = [this](const ReportDocument &document) {
        PrintJob job;
        job.title = document.title;
        // Mode 2 hands the document straight to the print targets and returns their result. Any
        // other mode previews it and counts as done when the user printed or saved a PDF.
        if (m_reports->optionPrintMode() == 2) {
            job.document = &document;
            return m_reports->printTargets().print(job);
        }
        PreviewSession session(document, job, m_reports->printTargets());
        WindowPreviewer().preview(session);
        return session.printed() || session.savedAsPdf();
    };
    // The document editor's "Material" opens the main window's material window.
    services.materialWindow = openMaterialWindow;
    services.invoicePaymentStatus = [this](const QString &nr) { return invoicePaymentStatus(m_data, nr); };
    services.customerOpenAmount = [this](int kundenNr) { return customerOpenAmount(m_data, kundenNr); };
    // The customer and technician windows' print menus start the same revenue windows and lists.
    services.revenueReports = [this, revenueReport = revenueReportPrint()](QWidget *owner, RevenueReportCommand command) {
        switch (command) {
        case RevenueReportCommand::CustomerChart: openCustomerRevenue(owner, m_data, revenueReport); break;
        case RevenueReportCommand::CustomerPeriodList:
            printPeriodRevenue(owner, m_data, RevenueSubject::Customers, revenueReport);
            break;
        case RevenueReportCommand::CustomerYearList: printYearRevenue(owner, m_data, RevenueSubject::Customers, revenueReport); break;
        case RevenueReportCommand::TechnicianYearList:
            printYearRevenue(owner, m_data, RevenueSubject::Technicians, revenueReport);
            break;
        }
    };
    return services;
}

// ----- the command table -----

void TfrmMain::buildCommands()
{
    using namespace velmo::command;
    // Registers a handler under its command number. A second add with the same number replaces the
    // first.
    const auto add = [this](int id, std::function<void()> handler) { m_commands.insert(id, Command{std::move(handler)}); };

    // Both command numbers lead back to the start page.
    add(StartPage, [this] { showPage(PageStart); });
    add(BackToStart, [this] { showPage(PageStart); });
    add(Help, [this] { showHelp(); });
    add(About, [this] { showAboutWindow(this, m_data); });
    add(New, [this] { newRecord(); });
    add(Open, [this] { openRecord(); });
    add(Find, [this] { findRecord(); });
    add(Delete, [this] { deleteRecords(); });
    add(Refresh, [this] { refresh(); });
    add(Quit, [this] { close(); });
    add(QuoteToOrder, [this] { convertQuote(QuoteToOrder); });
    add(QuoteToInvoice, [this] { convertQuote(QuoteToInvoice); });
    add(OrderToInvoice, [this] { convertOrder(); });
    add(InvoiceToCreditNote, [this] { invoiceToCreditNote(false); });
    add(OldInvoiceToCreditNote, [this] { invoiceToCreditNote(true); });
    add(CreditNoteToInvoice, [this] { creditNoteToInvoice(); });
    add(InvoiceToNewInvoice, [this] { invoiceToNewInvoice(); });
    add(ViewAllInvoices, [this] { showInvoiceView(false); });
    add(ViewInvoicesOutsideCollective, [this] { showInvoiceView(true); });
    add(UndoLastCollectiveInvoice, [this] { undoLastCollectiveInvoice(); });
    add(CashBookPeriodButton, [this] { askCashBookPeriod(); });
    add(CashBookPeriod, [this] { askCashBookPeriod(); });
    // One handler per lookup table, each with its own table number captured. After the dialog
    // closes, both lists are reloaded.
    for (int table : {Departments, Salutations, KindsOfWork, HealthInsurances, ToothShades, Units, Titles})
        add(table, [this, table] {
            openLookupTable(this, m_data, table);
            // Customers and technicians show the salutations and titles.
            showEdited(ListPage::Kunden);
            showEdited(ListPage::Techniker);
        });
    add(Complaints, [this] {
        openComplaints(this, m_data);
        showEdited(ListPage::Rechnungen);
    });
    add(Bundles, [this] { openJumbos(this, m_data); });
    add(PriceLists, [this] { openPriceLists(this, m_data); });
    add(Catalogue, [this] { openCatalogue(this, m_data); });
    add(Material, [this] { openMaterialWindow(this, m_data); });
    add(command::WorkDescriptions, [this] { openWorkDescriptions(this, m_data); });
    add(Camera, [this] { openCameraWindow(this); });
    add(Users, [this] { openUsers(); });
    add(Options, [this] { openOptions(); });
    add(Laboratory, [this] { openLaboratory(); });
    // The calendar prints its planner. A list page prints according to the print kind of its
    // entry, and a page with no entry prints nothing.
    add(Print, [this] {
        if (currentPage() == PageKalender)
            return m_calendar->printPlanner();
        const ListPageWidget *list = currentList();
        const ListPageEntry *entry = list ? listPageEntry(list->page()) : nullptr;
        if (!entry)
            return;
        switch (entry->print) {
        case ListPagePrint::Nothing: break;
        case ListPagePrint::CashBook: printCashBook(this, m_data, m_cashFrom, m_cashTo); break;
        case ListPagePrint::SelectedLetter: printSelectedLetter(*list); break;
        case ListPagePrint::OpenItems: printOpenItems(); break;
        case ListPagePrint::SelectedDocuments:
            printSelected(list->page(), printButtonReport(belegTypeOf(list->page()), PrintPlace::List));
            break;
        }
    });
    add(QuotesOfTheMonth, [this] { printMonth(TBelegType::btAngebot); });
    add(OrdersOfTheMonth, [this] { printMonth(TBelegType::btAuftrag); });
    add(InvoicesOfTheMonth, [this] { printMonth(TBelegType::btRechnung); });
    add(TodaysInvoices, [this] {
        printRange(TBelegType::btRechnung, dayNumberRange(QLatin1Char('R'), run().today),
                   printButtonReport(TBelegType::btRechnung, PrintPlace::List));
    });
    add(ShortInvoice, [this] {
        printSelected(ListPage::Rechnungen, *reportFor(TBelegType::btRechnung, PrintItem::OnlyShortForm, PrintPlace::List));
    });
    add(JobTicket, [this] { printSelected(ListPage::Auftraege, ReportChoice{false, reportkind::Laufzettel, false, false}); });
    add(SendXmlFiles, [this] { openSendXmlFiles(this, m_data); });
    add(TraceBatches, [this] { openBatchTrace(this, m_data); });
    add(PaymentEntry, [this] {
        QStringList numbers;
        // The invoices page and the open items list invoices by their number.
        if (currentList() && (currentList()->page() == ListPage::Rechnungen || currentList()->page() == ListPage::OffenePosten))
            for (const QVariant &key : currentList()->selectedKeys())
                numbers << key.toString();
        // The list of numbers is empty when neither invoice list is in front; the payment window
        // then opens without preselection.
        openPaymentEntry(this, m_data, numbers);
        showEdited(ListPage::OffenePosten);
    });
    add(ImportStatement, [this] {
        openStatementImport(this, m_data);
        showEdited(ListPage::OffenePosten);
    });
    // The open items are a list page; the window shows them on another day.
    add(OpenItems, [this] {
        // Reloads the open items without picking a row, then brings that page to the front.
        showEdited(ListPage::OffenePosten, QVariant());
        showPage(int(ListPage::OffenePosten));
    });
    add(OpenItemsOnDay, [this] { openOpenItems(this, m_data); });
    add(OpenItemsCsv, [this] { saveOpenItemsCsv(); });
    add(Dunning, [this] {
        openDunningRun(this, m_data);
        showEdited(ListPage::OffenePosten);
    });
    add(DunningBlock, [this] {
        const QString nr = selectedKeyOn(ListPage::Rechnungen);
        // Without a current invoice, the command does nothing.
        if (nr.isEmpty())
            return;
        velmo::DunningRun dunning(m_data, DunningContext{run().userKrz, run().rightsOf(QLatin1String(kPaymentsModule))});
        // Toggles the block: the current state is read and the opposite is stored, under the
        // user's rights for the payments module.
        dunning.setInvoiceBlocked(nr, !dunning.invoiceBlocked(nr));
    });
    add(command::DatevExport, [this] { openDatevExport(this, m_data, datevDocumentPdf(m_data)); });
    add(Proxy, [this] { openProxySettings(this, m_data); });
    add(CollectiveInvoice, [this] {
        // The collective-invoice window calls back to print the list for the chosen period and
        // customers. The flag picks preview or printer, and the result tells whether it was
        // delivered.
        openCollectiveInvoice(this, m_data, [this](const CollectiveRun &collective, bool preview) {
            ListArguments arguments;
            arguments.from = collective.period.from;
            arguments.to = collective.period.to;
            arguments.ids = collective.customers;
            return m_data.services().printListTo(listkind::Sammelrechnung, arguments, preview ? ListOutput::Preview : ListOutput::Printer)
                .delivered;
        });
        showEdited(ListPage::Rechnungen);
    });
    add(CustomerList, [this] { m_data.services().printList(listkind::Kundenliste); });
    add(TechnicianList, [this] { m_data.services().printList(listkind::Technikerliste); });
    add(command::GoldBook, [this] {
        // Modal; the window lives only for the duration of exec().
        TfrmGoldbuch window(m_data, m_data.sessionGuid(), this);
        window.exec();
    });
    add(Backup, [this] { DoDBBackup(this, m_data, TOpMode::omExplizit); });
    add(Restore, [this] {
        // The lists give up their rows of the old database; afterwards they read the restored one.
        for (ListPageWidget *list : m_lists)
            list->model()->close();
        DoDBRestore(this, m_data);
        // refresh() reopens the closed lists against the restored database.
        refresh();
    });
    // Built once and copied into each revenue command below.
    const RevenueReportPrint revenueReport = revenueReportPrint();
    add(CustomerRevenueChart, [this, revenueReport] { openCustomerRevenue(this, m_data, revenueReport); });
    add(CustomerRevenueReport, [this, revenueReport] { printPeriodRevenue(this, m_data, RevenueSubject::Customers, revenueReport); });
    add(CustomerYearReport, [this, revenueReport] { printYearRevenue(this, m_data, RevenueSubject::Customers, revenueReport); });
    add(TechnicianRevenueChart, [this] { openTechnicianRevenue(this, m_data); });
    add(TechnicianRevenueReport, [this, revenueReport] { printPeriodRevenue(this, m_data, RevenueSubject::Technicians, revenueReport); });
    add(TechnicianYearReport, [this, revenueReport] { printYearRevenue(this, m_data, RevenueSubject::Technicians, revenueReport); });
    add(RevenueStatistics, [this, revenueReport] { openRevenueStatistics(this, revenueReport); });
    add(CommissionOfTechnician, [this] {
        // Runs only when a technician row is current; its key is passed as a number.
        if (const QString technician = selectedKeyOn(ListPage::Techniker); !technician.isEmpty())
            printCommission(technician.toInt(), run().today);
    });
    add(CommissionThisMonth, [this] { printCommission(0, run().today); });
    add(CommissionLastMonth, [this] { printCommission(0, run().today.addMonths(-1)); });
    add(CommissionForPeriod, [this] {
        const KrzDateRangeResult range = AskKrzDateRange(this, QStringLiteral("Technikerprovision"));
        // A cancelled range dialog prints nothing. The short-name bounds are trimmed before they
        // go to the list.
        if (range.modalResult != QDialog::Accepted)
            return;
        ListArguments arguments;
        arguments.from = range.von;
        arguments.to = range.bis;
        arguments.numberFrom = range.krzVon.trimmed();
        arguments.numberTo = range.krzBis.trimmed();
        m_data.services().printList(listkind::TechnikerProvision, arguments);
    });
    add(CustomerBirthdays, [this] { openTermine(this, m_data, false, run().today); });
    add(TechnicianBirthdays, [this] { openTermine(this, m_data, false, run().today); });
    add(Import, [this] {
        // Only an answer of Yes imports; refresh() below runs in either case.
        if (askConfirmation(QStringLiteral(
                "Wenn Sie bis jetzt mit Velmo Dental 3.x oder 4.x gearbeitet haben, \rkönnen Sie jetzt Ihre Daten aus diesen "
                "Versionen importieren.\r\rWarnung: Alle Daten, die Sie mit der Version 5.0 erfasst haben,\rgehen verloren!\r"
                "In diesem Fall sollten Sie unbedingt Ihre Daten sichern, bevor Sie weitermachen!\r\rSind Sie sicher, dass Sie "
                "Daten importieren möchten?"))
            == Answer::Yes) {
            // The clock is stopped and the lists are closed before the import replaces the data,
            // and pending changes are committed first. Afterwards the clock restarts at one tick
            // per second.
            m_clock->stop();
            for (ListPageWidget *list : m_lists)
                list->model()->close();
            m_data.CommitChanges();
            DoDataImport(this, m_data);
            // The users taken over have no password yet: the one who took them over gives their first ones.
            try {
                // A new Login is built after the import, so it reads the users that were just
                // taken over.
                Login login(m_data, run().cipherKey, m_servicePassword);
                askFirstPasswords(this, login);
            } catch (const std::exception &e) {
                showDatabaseError(e);
            }
            m_clock->start(1000);
        }
        refresh();
    });
}

void TfrmMain::printCommission(int technician, const QDate &dayOfMonth)
{
    ListArguments arguments;
    arguments.number = technician;
    // Covers the whole month that contains dayOfMonth, from its first to its last day;
    // run().today.addMonths(-1) therefore gives the previous month.
    arguments.from = monthBounds(dayOfMonth).firstOfMonth;
    arguments.to = lastOfMonth(dayOfMonth);
    m_data.services().printList(listkind::TechnikerProvision, arguments);
}

bool TfrmMain::isEnabled(int command, int page) const
{
    // A page number used as a command, for example a module button that opens a list, is judged by
    // rights alone, with the command itself as the page.
    if (isListPage(command))
        return rightsAllow(commandRight(command), run().rightsReader(), command);
    const auto entry = m_commands.constFind(command);
    // Numbers without a handler are never enabled.
    if (entry == m_commands.constEnd())
        return false;
    // The standard commands act on the list of the page; Find only on document pages.
    if (command == command::New || command == command::Open || command == command::Delete || command == command::Print)
        if (!isListPage(page) && page != PageKalender)
            return false;
    // Some lists only open and print their rows (the open items): nothing is made or deleted there.
    const ListPageEntry *list = listPageEntry(page);
    // Lists whose entry says they make no records refuse New and Delete but keep Open and Print.
    if (list && !list->makesRecords && (command == command::New || command == command::Delete))
        return false;
    // The calendar allows Print and Find without a rights check, because it returns before the
    // last line.
    if (page == PageKalender && (command == command::Print || command == command::Find))
        return true;
    // Documents, letters, the cash book and the open items print from their lists.
    if (command == command::Print && (!list || list->print == ListPagePrint::Nothing))
        return false;
    // Find is allowed only on document pages; for example, it is off on the cash book.
    if (command == command::Find && !isDocumentPage(ListPage(page)))
        return false;
    return rightsAllow(commandRight(command), run().rightsReader(), page);
}

void TfrmMain::runCommand(int command)
{
    // The click is played even when the command turns out to be refused.
    playSound(Sound::Click);
    // Values 1–100 are page or module numbers and go to openModule. openModule hands back only
    // values above 100, so the two never loop.
    if (command >= 1 && command <= 100) {
        openModule(command);
        return;
    }
    const auto entry = m_commands.constFind(command);
    if (entry == m_commands.constEnd())
        return;
    const int page = currentPage();
    const CommandRight right = commandRight(command);
    // Rights are checked before isEnabled, so only a missing write right explains itself with a
    // warning. Every other refusal is silent.
    if (!rightsAllow(right, run().rightsReader(), page)) {
        if (right.need == CommandRight::Write)
            showWarning(noWriteAccessMessage());
        return;
    }
    if (!isEnabled(command, page))
        return;
    try {
        entry->run();
    } catch (const std::exception &e) {
        // An exception from a handler is shown, and refresh() then reloads all lists so they do
        // not show half-done work.
        showError(QString::fromUtf8(e.what()));
        refresh();
    }
}

void TfrmMain::enableCommands()
{
    // Each action is judged against its own page, not the page in front, so every toolbar is right
    // before its page is shown.
    for (QAction *action : m_calendar->commandActions())
        action->setEnabled(isEnabled(action->property("command").toInt(), PageKalender));
    for (ListPageWidget *list : m_lists)
        for (QAction *action : list->commandActions())
            action->setEnabled(isEnabled(action->property("command").toInt(), int(list->page())));
    // Only items that carry a "command" property are switched here; the e-mail item has none and
    // stays enabled.
    for (QAction *action : m_invoiceMenu->findChildren<QAction *>())
        if (action->property("command").isValid())
            action->setEnabled(isEnabled(action->property("command").toInt(), int(ListPage::Rechnungen)));
    for (ModulePanel *panel : {m_startPanel, m_stammdatenPanel, m_systemPanel}) {
        for (int i = 0; i < panel->buttonCount(); ++i) {
            QToolButton *b = panel->button(i);
            if (!b || b->isHidden() || !b->property("value").isValid())
                continue;
            const int value = b->property("value").toInt();
            // Panel values up to 100 open pages. Value 0 and values above the cash book page are
            // always on, while list pages are checked as pages. Values above 100 are commands
            // judged against the current page.
            b->setEnabled(value <= 100 ? value == 0 || value > int(ListPage::Kassenbuch) || isEnabled(value, value)
                                       : isEnabled(value, currentPage()));
        }
    }
}

// ----- pages -----

void TfrmMain::buildPages()
{
    m_pages->setObjectName(QStringLiteral("pcModules"));
    setCentralWidget(m_pages);
    // The start panel is added first, at index 0. Page numbers are stack indices (currentPage
    // returns currentIndex), so every insertWidget below must land on its page's constant.
    m_startPanel = new ModulePanel(QStringLiteral("sbpModuleButtons"), 15, m_pages);
    m_pages->addWidget(m_startPanel);
    connect(m_startPanel, &ModulePanel::buttonClicked, this, &TfrmMain::openModule);
    buildListPages();

    m_calendar = new CalendarPage(m_data, m_pages);
    connect(m_calendar, &CalendarPage::command, this, &TfrmMain::runCommand);
    m_pages->insertWidget(PageKalender, m_calendar);

    m_stammdatenPanel = new ModulePanel(QStringLiteral("sbpStammdatenButtons"), 15, m_pages);
    m_systemPanel = new ModulePanel(QStringLiteral("sbpSystemButtons"), 10, m_pages);
    m_pages->insertWidget(PageStammdaten, m_stammdatenPanel);
    m_pages->insertWidget(PageSystem, m_systemPanel);
    connect(m_stammdatenPanel, &ModulePanel::buttonClicked, this, &TfrmMain::openModule);
    connect(m_systemPanel, &ModulePanel::buttonClicked, this, &TfrmMain::openModule);

    // The internal page reads the current invoice through this callback whenever it needs it,
    // rather than holding a copy.
    auto *internal = new InternalPage(m_data, [this] { return selectedKeyOn(ListPage::Rechnungen); }, m_pages);
    connect(internal, &InternalPage::backRequested, this, [this] { showPage(PageStart); });
    m_pages->insertWidget(PageIntern, internal);
    // On each page change, the grid of a list page takes the keyboard focus, so Enter and the
    // arrow keys work at once.
    connect(m_pages, &QStackedWidget::currentChanged, this, [this] {
        if (ListPageWidget *list = currentList())
            list->grid()->setFocus();
    });
}

void TfrmMain::buildListPages()
{
    for (const ListPageEntry &d : listPages()) {
        auto *page = new ListPageWidget(d.page, QLatin1String(d.name), QString::fromUtf8(d.heading), m_data, m_pages);
        // The standard toolbar gets a Print button only when the page's entry prints something.
        page->addToolBar(QStringLiteral("tbr") + QLatin1String(d.name), d.commands, true, d.print != ListPagePrint::Nothing);
        if (d.page == ListPage::Rechnungen) {
            using namespace velmo::command;
            // A second invoice toolbar with conversion and view commands only: no standard
            // commands, no Back and no Print.
            page->addToolBar(QStringLiteral("tbrRechnungen2"),
                             {{"tbtnRechnungenViewNew", ViewInvoicesOutsideCollective},
                              {"tbtnRechnungen2Rechnung", InvoiceToNewInvoice},
                              {"tbtnRechnungen2Gutschrift", InvoiceToCreditNote},
                              {"tbtnRechnungen2GutschriftAlt", OldInvoiceToCreditNote},
                              {"tbtnRechnungenGutschrift2Rechnung", CreditNoteToInvoice},
                              {"tbtnRechnungenViewAll", ViewAllInvoices},
                              {"tbtnRechnungenReklamationen", Complaints}},
                             false, false);
        }
        connect(page, &ListPageWidget::command, this, &TfrmMain::runCommand);
        // A double click on a row runs Open through the same rights checks as the button.
        connect(page, &ListPageWidget::openRequested, this, [this] { runCommand(command::Open); });
        m_pages->insertWidget(int(d.page), page);
        m_lists.insert(d.page, page);
    }
    buildPrintMenu();
    buildInvoiceMenu();
    // Both footers are parented to their list pages and placed under the grids.
    m_cashFooter = new CashBookFooter(m_lists.value(ListPage::Kassenbuch));
    m_lists.value(ListPage::Kassenbuch)->setFooter(m_cashFooter);
    m_openItemsFooter = new QLabel(m_lists.value(ListPage::OffenePosten));
    m_openItemsFooter->setObjectName(QStringLiteral("lblOffenePostenSummen"));
    m_openItemsFooter->setWordWrap(true);
    m_lists.value(ListPage::OffenePosten)->setFooter(m_openItemsFooter);
}

// The print menu of the four document pages adapts its items to the page in front.
void TfrmMain::buildPrintMenu()
{
    m_printMenu = new QMenu(this);
    m_printMenu->setObjectName(QStringLiteral("popPrintRechnungen"));
    // The items are rebuilt each time the menu opens, from the page in front. Each item needs both
    // its own enabledOnPage and the Print right for that page.
    connect(m_printMenu, &QMenu::aboutToShow, this, [this] {
        m_printMenu->clear();
        const ListPageWidget *list = currentList();
        if (!list)
            return;
        const ListPage page = list->page();
        for (const PrintMenuItem &item : printMenuItems(page)) {
            QAction *a = m_printMenu->addAction(item.text, this, [this, page, choice = item.item] {
                playSound(Sound::Click);
                // When no report fits the document type and item, reportFor yields nothing and the
                // click prints nothing.
                if (const auto report = reportFor(belegTypeOf(page), choice, PrintPlace::List))
                    printSelected(page, *report);
            });
            a->setEnabled(item.enabledOnPage && isEnabled(command::Print, int(page)));
        }
    });
    // The menu hangs on the Print action of every page that prints selected documents.
    for (const ListPageEntry &entry : listPages())
        for (QAction *action : entry.print == ListPagePrint::SelectedDocuments ? m_lists.value(entry.page)->commandActions()
                                                                                : QList<QAction *>())
            if (action->property("command").toInt() == command::Print)
                action->setMenu(m_printMenu);
}

// The invoice list's own menu.
void TfrmMain::buildInvoiceMenu()
{
    using namespace velmo::command;
    ListPageWidget *invoices = m_lists.value(ListPage::Rechnungen);
    m_invoiceMenu = new QMenu(invoices);
    m_invoiceMenu->setObjectName(QStringLiteral("popRechnungen"));
    const auto addItem = [this](QMenu *menu, const QString &text, int id) {
        // Items go through runCommand, so rights and isEnabled apply. The "command" property lets
        // enableCommands switch them.
        QAction *a = menu->addAction(text, this, [this, id] { runCommand(id); });
        a->setProperty("command", id);
        return a;
    };
    addItem(m_invoiceMenu, QStringLiteral("&Sammelrechnung"), CollectiveInvoice);
    addItem(m_invoiceMenu, QStringLiteral("&Heutige Rechnungen"), TodaysInvoices);
    addItem(m_invoiceMenu, QStringLiteral("Rechnungen des &Monats"), InvoicesOfTheMonth);
    addItem(m_invoiceMenu, QStringLiteral("&Kurzrechnung"), ShortInvoice);
    QMenu *toCredit = m_invoiceMenu->addMenu(QStringLiteral("In &Gutschrift konvertieren"));
    m_toCreditNote = toCredit->menuAction();
    addItem(toCredit, QStringLiteral("Ausgewählte Rechnung"), InvoiceToCreditNote);
    addItem(toCredit, QStringLiteral("Alte Rechnung..."), OldInvoiceToCreditNote);
    m_backToInvoice = addItem(m_invoiceMenu, QStringLiteral("Gutschrift &zurück konvertieren"), CreditNoteToInvoice);
    addItem(m_invoiceMenu, QStringLiteral("&Reklamationen..."), Complaints);
    addItem(m_invoiceMenu, QStringLiteral("In &neue Rechnung übernehmen"), InvoiceToNewInvoice);
    QMenu *view = m_invoiceMenu->addMenu(QStringLiteral("&Ansicht"));
    m_viewAll = addItem(view, QStringLiteral("&Alle Rechnungen"), ViewAllInvoices);
    m_viewOutsideCollective = addItem(view, QStringLiteral("&Nicht in SR gedruckte Rechnungen"), ViewInvoicesOutsideCollective);
    m_viewAll->setCheckable(true);
    m_viewOutsideCollective->setCheckable(true);
    addItem(m_invoiceMenu, QStringLiteral("Sammelrechnung r&ückgängig"), UndoLastCollectiveInvoice);
    addItem(m_invoiceMenu, QStringLiteral("Umsatzststistik..."), RevenueStatistics);
    m_dunningBlock = addItem(m_invoiceMenu, QStringLiteral("&Mahnsperre"), DunningBlock);
    m_dunningBlock->setObjectName(QStringLiteral("actMahnsperre"));
    m_dunningBlock->setCheckable(true);
    m_invoiceMenu->addSeparator();
    m_invoiceMenu->addAction(QStringLiteral("Per E-Mail senden"), this, [this] {
        QStringList numbers;  // the selected invoices, one mail per customer
        for (const QVariant &key : m_lists.value(ListPage::Rechnungen)->selectedKeys())
            numbers << key.toString();
        mailInvoices(m_data, numbers, this);
    })->setObjectName(QStringLiteral("actRechnungPerEmailSenden"));
    // Refreshed on every opening, so the entries match the invoice under the cursor at that
    // moment.
    connect(m_invoiceMenu, &QMenu::aboutToShow, this, [this] {
        const QString nr = selectedKeyOn(ListPage::Rechnungen);
        // Only one conversion direction is offered: credit notes can go back to invoices, and
        // invoices can become credit notes.
        const bool isCreditNote = !nr.isEmpty() && DocumentOperations(m_data, run().userNr, false).isCreditNote(nr);
        const bool mayWrite = isEnabled(command::InvoiceToCreditNote, int(ListPage::Rechnungen));
        m_toCreditNote->setEnabled(mayWrite && !isCreditNote);
        m_backToInvoice->setEnabled(mayWrite && isCreditNote);
        // Credit notes are never dunned: they have no block to set.
        bool blocked = false;
        if (!nr.isEmpty() && !isCreditNote) {
            try {
                // An error while reading the block is traced; the item then shows as unchecked.
                blocked = velmo::DunningRun(m_data, DunningContext{}).invoiceBlocked(nr);
            } catch (const std::exception &e) {
                trace(QStringLiteral("Dunning block: ") + QString::fromUtf8(e.what()));
            }
        }
        m_dunningBlock->setChecked(blocked);
        m_dunningBlock->setEnabled(!nr.isEmpty() && !isCreditNote && isEnabled(command::DunningBlock, int(ListPage::Rechnungen)));
    });
    invoices->grid()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The click position is in viewport coordinates and is mapped to screen coordinates for
    // popup().
    connect(invoices->grid(), &QWidget::customContextMenuRequested, this,
            [this, invoices](const QPoint &at) { m_invoiceMenu->popup(invoices->grid()->viewport()->mapToGlobal(at)); });
}

void TfrmMain::buildButtons()
{
    // A stored colour of 0 means none was chosen, and the given fallback is used instead.
    auto colourOr = [](qint64 value, const QColor &fallback) { return value == 0 ? fallback : colourFromWindows(value); };
    QList<ModuleButton> start;
    for (const ActionInfo &a : m_actions.startPage()) {
        ModuleButton b;
        // Start buttons are placed by their row and column from the actions table.
        b.index = moduleButtonIndex(a.row, a.column);
        b.value = a.id;
        b.caption = a.caption;
        b.hint = a.explanation;
        b.colour = colourOr(a.colour, QColor(0xC0, 0xC0, 0xC0));
        b.disabledColour = colourOr(a.colourDisabled, QColor(0x80, 0x80, 0x80));
        b.textColour = colourFromWindows(a.colourText);
        start << b;
    }
    m_startPanel->setButtons(start);

    auto buttonPage = [this](ModulePanel *panel, int first, int last, qint64 colour) {
        QList<ModuleButton> buttons;
        for (const ActionInfo &a : m_actions.range(first, last)) {
            ModuleButton b;
            // The slot comes from the last three digits of the id, counted from 0: id 10003 goes
            // to slot 2.
            b.index = a.id % 1000 - 1;
            b.value = a.id;
            b.caption = a.caption;
            b.hint = a.explanation;
            b.colour = colourFromWindows(colour);
            b.disabledColour = colourFromWindows(8421504);
            buttons << b;
        }
        ModuleButton back;
        // Zurück takes the panel's last slot and returns to the start page.
        back.index = panel->buttonCount() - 1;
        back.value = command::StartPage;
        back.caption = QStringLiteral("Zurück");
        back.colour = Qt::white;
        back.disabledColour = colourFromWindows(8421504);
        buttons << back;
        panel->setButtons(buttons);
    };
    buttonPage(m_stammdatenPanel, 10000, 11000, 6750054);
    buttonPage(m_systemPanel, 11000, 12000, 8421616);

    for (ListPageWidget *list : m_lists) {
        for (QAction *action : list->commandActions()) {
            const ActionInfo *info = m_actions.find(action->property("command").toInt());
            if (info) {
                // Toolbar texts prefer the short caption, and tooltips prefer the explanation;
                // each falls back to the full caption.
                action->setText(info->shortCaption.isEmpty() ? info->caption : info->shortCaption);
                action->setToolTip(info->explanation.isEmpty() ? info->caption : info->explanation);
            }
        }
    }
}

void TfrmMain::SetVisibleProperties()
{
    const RunValues &r = run();
    const struct {
        ModulePanel *panel;
        const char *prefix;
    } panels[] = {{m_startPanel, "PanelMain"}, {m_stammdatenPanel, "PanelStammdaten"}, {m_systemPanel, "PanelSystem"}};
    // Each panel reads two gradient colours from options named after its prefix, such as
    // "PanelMain" + "Hintergrund.Farbverlauf1".
    for (const auto &p : panels)
        p.panel->setBackground(colourFromWindows(r.readNumber(QLatin1String(p.prefix) + QStringLiteral("Hintergrund.Farbverlauf1"))),
                               colourFromWindows(r.readNumber(QLatin1String(p.prefix) + QStringLiteral("Hintergrund.Farbverlauf2"))));
    // Only an option value of 1 shows text; any other value switches every list toolbar to
    // icon-only buttons.
    const bool captions = r.readNumber(QStringLiteral("ShowButtonCaptions")) == 1;
    for (ListPageWidget *list : m_lists)
        for (QToolBar *bar : list->findChildren<QToolBar *>())
            bar->setToolButtonStyle(captions ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    m_calendar->applyOptions(run().currentDay());
}

// ----- lists -----

void TfrmMain::applyListColouring()
{
    // Credit notes and invoices of a collective invoice stand out when the option says so.
    ListModel *invoices = m_lists.value(ListPage::Rechnungen)->model();
    if (run().readNumber(QStringLiteral("AARKMainGridColored")) == 1) {
        // columnOf yields a negative value for a column the query lacks, so the checks below skip
        // it.
        const int creditNote = invoices->query().columnOf(QStringLiteral("CONVERTIERTAM"));
        const int collective = invoices->query().columnOf(QStringLiteral("SRGEDRUCKTAMUM"));
        invoices->setCellColour([creditNote, collective](const ListModel &list, int row, int) -> std::optional<QColor> {
            // A credit note takes precedence over being part of a collective invoice.
            if (creditNote >= 0 && !list.isNull(row, creditNote))
                return kCreditNoteColour;
            if (collective >= 0 && !list.isNull(row, collective))
                return colourFromWindows(0x80000000LL + 15);  // button face
            return std::nullopt;
        });
    } else {
        // An empty function removes the colouring.
        invoices->setCellColour({});
    }
    ListModel *customers = m_lists.value(ListPage::Kunden)->model();
    const int kzv = customers->query().columnOf(QStringLiteral("KZVNR"));
    const int za = customers->query().columnOf(QStringLiteral("ZANR"));
    // Only the two number cells are coloured, and both are coloured when either number is blank or
    // only spaces.
    customers->setCellColour([kzv, za](const ListModel &list, int row, int column) -> std::optional<QColor> {
        if (column != kzv && column != za)
            return std::nullopt;
        const bool numberMissing = list.value(row, kzv).toString().trimmed().isEmpty()
                                   || list.value(row, za).toString().trimmed().isEmpty();
        if (numberMissing)
            return colourFromWindows(kMissingNumberColour);
        return std::nullopt;
    });
}

void TfrmMain::openLists()
{
    // The filter is built from the options at each call, so after the options dialog every list
    // gets a fresh query.
    ListFilter filter;
    filter.hideCollectiveInvoices = run().readSwitch(QStringLiteral("HideSRRechnungen"));
    filter.recentDays = run().readNumber(QStringLiteral("AAKTage"));
    filter.today = QDate::currentDate();
    filter.cashBookFrom = m_cashFrom;
    filter.cashBookTo = m_cashTo;
    for (ListPageWidget *list : m_lists)
        list->model()->setQuery(listQuery(list->page(), filter));
    // The two view items are kept mutually exclusive, matching the stored switch.
    m_viewAll->setChecked(!filter.hideCollectiveInvoices);
    m_viewOutsideCollective->setChecked(filter.hideCollectiveInvoices);
    applyListColouring();
    loadCashBookFooter();
    loadOpenItemsFooter();
    enableCommands();
}

// The open items of today with their dunning levels, for the footer, the print and the CSV file.
OpenItemsReport TfrmMain::openItemsOfToday(QHash<QString, int> *levels)
{
    const QDate today = QDate::currentDate();
    const OpenItemsReport report = openItemsReport(PaymentBook(m_data, paymentContextOfUser()).openInvoices(today), today);
    // The dunning levels are read only when the caller asks for them; the footer passes nothing.
    if (levels)
        *levels = velmo::DunningRun(m_data, DunningContext{}).levels();
    return report;
}

void TfrmMain::loadOpenItemsFooter()
{
    // Skipped without a connection and for users who may not see the open items, so the footer
    // does not reveal sums the list would hide.
    if (!m_data.isConnected() || !isEnabled(int(ListPage::OffenePosten), int(ListPage::OffenePosten)))
        return;
    try {
        // Only the last of the report's lines goes into the footer.
        m_openItemsFooter->setText(openItemsLines(openItemsOfToday()).constLast());
    } catch (const std::exception &e) {
        trace(QStringLiteral("Open items: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmMain::printOpenItems()
{
    QHash<QString, int> levels;
    const OpenItemsReport report = openItemsOfToday(&levels);
    m_reports->SetMarginsFromOptions();
    // An option value of 2 is passed as 0, and any other value as 1.
    m_reports->showOpenItems(report, levels, run().previewOrPrint() == 2 ? 0 : 1);
}

void TfrmMain::saveOpenItemsCsv()
{
    const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Offene Posten speichern"),
                                                      QStringLiteral("offene-posten.csv"), QStringLiteral("CSV (*.csv)"));
    if (file.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // write leaves an existing file untouched.
    QSaveFile out(file);
    // The checks short-circuit: a failed open skips the write, and a failed write skips the
    // commit.
    if (!out.open(QIODevice::WriteOnly) || out.write(openItemsCsv(openItemsOfToday())) < 0 || !out.commit())
        showError(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(file, out.errorString()));
}

void TfrmMain::loadCashBookFooter()
{
    if (!m_data.isConnected())
        return;
    try {
        m_cashFooter->showFigures(cashBookFigures(m_data, m_cashFrom, m_cashTo));
    } catch (const std::exception &e) {
        trace(QStringLiteral("Cash book: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmMain::setCashBookPeriod(const QDate &from, const QDate &to)
{
    m_cashFrom = from;
    m_cashTo = to;
    // A fresh filter with only the cash book dates; only that list gets a new query.
    ListFilter filter;
    filter.cashBookFrom = from;
    filter.cashBookTo = to;
    m_lists.value(ListPage::Kassenbuch)->model()->setQuery(listQuery(ListPage::Kassenbuch, filter));
    loadCashBookFooter();
}

void TfrmMain::refresh()
{
    // Each list's current key is saved before its model is closed, so the same rows can be
    // selected again after the reopen.
    QMap<ListPage, QVariant> selected;
    for (ListPageWidget *list : m_lists) {
        selected.insert(list->page(), list->currentKey());
        list->model()->close();
    }
    try {
        // A failure is shown, but the lists still reload.
        m_data.Commit_Open();
    } catch (const std::exception &e) {
        showDatabaseError(e);
    }
    for (ListPageWidget *list : m_lists) {
        list->model()->reload();
        if (selected.value(list->page()).isValid())
            list->selectKey(selected.value(list->page()));
    }
    loadCashBookFooter();
    loadOpenItemsFooter();
    m_calendar->reload();
}

// ----- pages and commands -----

int TfrmMain::currentPage() const
{
    return m_pages->currentIndex();
}

ListPageWidget *TfrmMain::currentList() const
{
    return qobject_cast<ListPageWidget *>(m_pages->currentWidget());
}

QString TfrmMain::selectedKeyOn(ListPage page) const
{
    // Gives an empty string when the list has no current row; callers treat that as "nothing
    // chosen".
    const QVariant key = m_lists.value(page)->currentKey();
    return key.isValid() ? key.toString() : QString();
}

void TfrmMain::showPage(int page)
{
    m_pages->setCurrentIndex(page);
    enableCommands();
}

void TfrmMain::openModule(int value)
{
    if (value > 100) {
        runCommand(value);
        return;
    }
    // A list page the user may not see is not shown.
    if (isListPage(value) && !isEnabled(value, value))
        return;
    // The internal page is never opened from here; only Ctrl+F12 opens it, and only for the
    // service account.
    if (value >= 0 && value < m_pages->count() && value != PageIntern)
        showPage(value);
}

void TfrmMain::showHelp()
{
    const int page = currentPage();
    QString topic = QStringLiteral("index");
    // A list page's help topic comes from its entry. The calendar and panels have fixed topics,
    // and anything else falls back to "index".
    if (const ListPageEntry *d = listPageEntry(page))
        topic = QLatin1String(d->helpTopic);
    else if (page == PageKalender)
        topic = QStringLiteral("kontakte");
    else if (page == PageStammdaten)
        topic = QStringLiteral("mw_stammdaten");
    else if (page == PageSystem)
        topic = QStringLiteral("mw_system");
    showHelpTopic(QStringLiteral("velmodental.chm::/html/%1.html").arg(topic));
}

void TfrmMain::newRecord()
{
    if (currentPage() == PageKalender)
        return m_calendar->newAppointment();
    ListPageWidget *list = currentList();
    if (!list)
        return;
    switch (list->page()) {
    case ListPage::Kunden:
        openCustomerEditor(this, m_data, TEntryStatus::estNew);
        // The editor leaves the new customer's number in run().currentKundenNr, and 0 there means
        // no row to select.
        showEdited(list->page(), run().currentKundenNr != 0 ? QVariant(run().currentKundenNr) : QVariant());
        break;
    case ListPage::Techniker:
        openTechnicianEditor(this, m_data, TEntryStatus::estNew);
        showEdited(list->page(), run().currentTechnikerNr != 0 ? QVariant(run().currentTechnikerNr) : QVariant());
        break;
    case ListPage::Briefe:
        openLetterEditor(this, m_data, false);
        showEdited(list->page());
        break;
    case ListPage::Kassenbuch:
        openCashBookEntry(this, m_data, TEntryStatus::estNew, -1, m_cashFrom, m_cashTo);
        showEdited(list->page());
        break;
    default:
        // The document editor returns the number of the stored document, which is then selected in
        // the list.
        afterEditing(list->page(), openDocumentEditor(this, m_data, belegTypeOf(list->page()), TEntryStatus::estNew));
        break;
    }
}

void TfrmMain::afterEditing(ListPage page, const QString &number)
{
    showEdited(page, number);
}

void TfrmMain::findRecord()
{
    if (currentPage() == PageKalender)
        return m_calendar->findAppointment();
    ListPageWidget *list = currentList();
    if (!list || !isDocumentPage(list->page()))
        return;
    const TBelegType type = belegTypeOf(list->page());
    const BelegSelection chosen = SelectBeleg(this, m_data, type);
    // Only a result of 1 with a number opens the editor.
    if (chosen.modalResult == 1 && !chosen.nr.isEmpty())
        afterEditing(list->page(), openDocumentEditor(this, m_data, type, TEntryStatus::estOpen, chosen.nr));
}

void TfrmMain::openRecord()
{
    if (currentPage() == PageKalender)
        return m_calendar->openAppointment();
    ListPageWidget *list = currentList();
    if (!list)
        return;
    const QVariant key = list->currentKey();
    // An invalid key means the list is empty; the message names the table.
    if (!key.isValid()) {
        showInformation(QStringLiteral("Die Tabelle %1 ist leer.").arg(emptyListNounForOpen(list->page())));
        return;
    }
    switch (list->page()) {
    case ListPage::Kunden: openCustomerEditor(this, m_data, TEntryStatus::estOpen, key.toInt()); break;
    case ListPage::Techniker: openTechnicianEditor(this, m_data, TEntryStatus::estOpen, key.toInt()); break;
    case ListPage::Briefe: openLetterEditor(this, m_data, true, key.toInt()); break;
    case ListPage::Kassenbuch: openCashBookEntry(this, m_data, TEntryStatus::estOpen, key.toInt(), m_cashFrom, m_cashTo); break;
    default:
        // afterEditing already reloads the list, so the switch returns early instead of calling
        // showEdited a second time.
        afterEditing(list->page(), openDocumentEditor(this, m_data, belegTypeOf(list->page()), TEntryStatus::estOpen, key.toString()));
        return;
    }
    showEdited(list->page(), key);
}

// The question before deleting: a printed document is named as printed, and "Nein" is the default then.
bool TfrmMain::confirmDeletion(ListPage page, const QStringList &keys)
{
    if (page == ListPage::Kunden)
        return askConfirmation(QStringLiteral("Es gibt Patienten, die diesem Kunden zugeordnet sind.\rWenn Sie diesen Kunden "
                                              "löschen werden diese auch gelöscht.\r\rSind Sie sicher, daß Sie diesen "
                                              "Datensatz löschen wollen?"))
               == Answer::Yes;
    if (isDocumentPage(page)) {
        const TBelegAttributes &kind = belegAttributes(belegTypeOf(page));
        const QStringList printed = DocumentOperations(m_data, run().userNr, false).printedAmong(kind.BelegType, keys);
        // A single printed document gets a detailed question naming the day it was printed.
        // Several printed documents are listed in one question; both questions default to Nein.
        if (printed.size() == 1 && keys.size() == 1)
            return showMessage(MessageKind::Confirmation,
                               printedDocumentQuestion(kind, printed.first(),
                                                       BelegStore(m_data, kind.BelegType, run().userNr).printedOn(printed.first()),
                                                       run().shortDateFormat),
                               BtnYes | BtnNo, BtnNo)
                   == Answer::Yes;
        if (!printed.isEmpty())
            return showMessage(MessageKind::Confirmation,
                               QStringLiteral("Diese ausgewählten Belege wurden schon gedruckt:\r%1\r\rSind Sie sicher, "
                                              "daß Sie die ausgewählten Belege löschen wollen?")
                                   .arg(printed.join(QStringLiteral(", "))),
                               BtnYes | BtnNo, BtnNo)
                   == Answer::Yes;
    }
    return askConfirmation(QStringLiteral("Sind Sie sicher, daß Sie diesen Datensatz löschen wollen?")) == Answer::Yes;
}

void TfrmMain::deleteRecords()
{
    if (currentPage() == PageKalender)
        return m_calendar->deleteAppointment();
    ListPageWidget *list = currentList();
    if (!list)
        return;
    // selectedKeys falls back to the current row, so an empty result means the list has no rows.
    const QVariantList keys = list->selectedKeys();
    if (keys.isEmpty()) {
        showInformation(QStringLiteral("Die Tabelle %1 ist leer.").arg(emptyListNounForDelete(list->page())));
        return;
    }
    QStringList numbers;
    for (const QVariant &k : keys)
        numbers << k.toString();
    playSound(Sound::Siren);
    if (!confirmDeletion(list->page(), numbers))
        return;
    const QVariant current = list->currentKey();
    try {
        switch (list->page()) {
        // Customers, technicians, letters and cash book entries remove the current row; documents
        // remove every selected number.
        case ListPage::Kunden: CustomerStore(m_data).remove(current.toInt()); break;
        case ListPage::Techniker: TechnicianStore(m_data).remove(current.toInt()); break;
        case ListPage::Briefe: LetterStore(m_data).remove(current.toInt()); break;
        case ListPage::Kassenbuch:
            if (!deleteCashBookEntry(m_data, current.toInt()))
                showError(QStringLiteral("Der Kassenbuch-Eintrag konnte nicht gelöscht werden."));
            break;
        default:
            deleteDocuments(m_data, run().userNr, belegTypeOf(list->page()), numbers);
            break;
        }
    } catch (const StoreRefusal &refused) {
        showError(QString::fromStdString(refused.what()));
    } catch (const std::exception &e) {
        showDatabaseError(e);
    }
    // The list is reloaded whether the deletion worked, failed or was refused.
    showEdited(list->page());
}

// ----- printing -----

// The selected documents of a page; they are marked printed and the list shows the marks.
void TfrmMain::printSelected(ListPage page, const ReportChoice &report)
{
    QStringList numbers;
    // Numbers are gathered only when that page is in front; from anywhere else, the message below
    // is shown.
    if (currentList() && currentList()->page() == page)
        for (const QVariant &key : currentList()->selectedKeys())
            numbers << key.toString();
    if (numbers.isEmpty()) {
        showInformation(QStringLiteral("Die Tabelle %1 ist leer.").arg(emptyListNounForOpen(page)));
        return;
    }
    // When printing succeeded, the list is reloaded so it shows the new print marks.
    if (DocumentPrinting(m_data).print(report, DocumentSelection::list(belegTypeOf(page), numbers)))
        showEdited(page);
}

// The letter in front, as the letter window prints it.
void TfrmMain::printSelectedLetter(const ListPageWidget &list)
{
    const QVariant key = list.currentKey();
    if (!key.isValid() || key.isNull()) {
        showInformation(QStringLiteral("Die Tabelle %1 ist leer.").arg(emptyListNounForOpen(ListPage::Briefe)));
        return;
    }
    // Prints the letter list with the current letter's number.
    m_data.services().printList(listkind::Briefe, ListArguments{.number = key.toInt()});
}

// Every document of the kind numbered in this month.
void TfrmMain::printMonth(TBelegType type)
{
    // The range covers the numbers with the type's prefix that were given in today's month.
    printRange(type, monthNumberRange(belegAttributes(type).prefix, run().today), printButtonReport(type, PrintPlace::List));
}

void TfrmMain::printRange(TBelegType type, const NumberRange &range, const ReportChoice &report)
{
    // Every document page of that type is reloaded after printing.
    if (DocumentPrinting(m_data).print(report, DocumentSelection::inRange(type, range)))
        for (ListPageWidget *list : m_lists)
            if (isDocumentPage(list->page()) && belegTypeOf(list->page()) == type)
                showEdited(list->page());
}

void TfrmMain::afterConversion(ListPage page, const QString &number)
{
    // When the conversion started on another page, that page is reloaded too, for example quotes
    // after a quote became an order.
    if (ListPageWidget *source = currentList(); source && source->page() != page)
        showEdited(source->page());
    showEdited(page, number);
    showPage(int(page));
}

void TfrmMain::convertQuote(int command)
{
    // The quote is taken only while the quote list is in front.
    const QString quote = currentList() && currentList()->page() == ListPage::Angebote ? selectedKeyOn(ListPage::Angebote) : QString();
    if (quote.isEmpty()) {
        showInformation(QStringLiteral("Die Tabelle %1 ist leer.").arg(emptyListNounForOpen(ListPage::Angebote)));
        return;
    }
    DocumentConversions conversions(m_data);
    if (command == command::QuoteToOrder)
        afterConversion(ListPage::Auftraege, conversions.Angebot2Auftrag(quote));
    else
        afterConversion(ListPage::Rechnungen, conversions.Angebot2Rechnung(quote));
}

void TfrmMain::convertOrder()
{
    const QString order = currentList() && currentList()->page() == ListPage::Auftraege ? selectedKeyOn(ListPage::Auftraege) : QString();
    if (order.isEmpty()) {
        showInformation(QStringLiteral("Die Tabelle %1 ist leer.").arg(emptyListNounForOpen(ListPage::Auftraege)));
        return;
    }
    afterConversion(ListPage::Rechnungen, DocumentConversions(m_data).Auftrag2Rechnung(order));
}

void TfrmMain::invoiceToCreditNote(bool chooseOldInvoice)
{
    QString invoice;
    if (chooseOldInvoice) {
        const BelegSelection chosen = SelectBeleg(this, m_data, TBelegType::btRechnung);
        if (chosen.modalResult != 1)
            return;
        invoice = chosen.nr;
    } else {
        invoice = selectedKeyOn(ListPage::Rechnungen);
        if (invoice.isEmpty() || currentPage() != int(ListPage::Rechnungen)) {
            showInformation(QStringLiteral("Die Tabelle %1 ist leer.").arg(emptyListNounForOpen(ListPage::Rechnungen)));
            return;
        }
    }
    DocumentConversions conversions(m_data);
    // For the selected invoice, a credit note is skipped without a message. An old invoice chosen
    // in the dialog is converted without that check.
    if (invoice.isEmpty() || (!chooseOldInvoice && conversions.isCreditNote(invoice)))
        return;
    afterConversion(ListPage::Rechnungen, conversions.Rechnung2Gutschrift(invoice));
}

void TfrmMain::creditNoteToInvoice()
{
    const QString creditNote = selectedKeyOn(ListPage::Rechnungen);
    if (creditNote.isEmpty() || currentPage() != int(ListPage::Rechnungen)) {
        showInformation(QStringLiteral("Die Tabelle %1 ist leer.").arg(emptyListNounForOpen(ListPage::Rechnungen)));
        return;
    }
    DocumentConversions conversions(m_data);
    // Only a credit note is converted back; anything else does nothing.
    if (conversions.isCreditNote(creditNote))
        afterConversion(ListPage::Rechnungen, conversions.Gutschrift2Rechnung(creditNote));
}

void TfrmMain::invoiceToNewInvoice()
{
    const QString invoice = selectedKeyOn(ListPage::Rechnungen);
    if (invoice.isEmpty() || currentPage() != int(ListPage::Rechnungen)) {
        showInformation(QStringLiteral("Die Tabelle %1 ist leer.").arg(emptyListNounForOpen(ListPage::Rechnungen)));
        return;
    }
    afterConversion(ListPage::Rechnungen, DocumentConversions(m_data).Rechnung2Rechnung(invoice));
}

void TfrmMain::showInvoiceView(bool onlyOutsideCollectiveInvoices)
{
    // The switch is stored, so openLists and later runs start with the same view.
    run().writeSwitch(QStringLiteral("HideSRRechnungen"), onlyOutsideCollectiveInvoices);
    ListFilter filter;
    filter.hideCollectiveInvoices = onlyOutsideCollectiveInvoices;
    m_lists.value(ListPage::Rechnungen)->model()->setQuery(listQuery(ListPage::Rechnungen, filter));
    // The new query may number its columns differently, so the colouring is set up again.
    applyListColouring();
    m_viewAll->setChecked(!onlyOutsideCollectiveInvoices);
    m_viewOutsideCollective->setChecked(onlyOutsideCollectiveInvoices);
}

void TfrmMain::undoLastCollectiveInvoice()
{
    DocumentOperations(m_data, run().userNr, false).undoLastCollectiveInvoice();
    // The message follows the call directly; if the call throws, runCommand shows the error
    // instead.
    showInformation(QStringLiteral("Die letzte Sammelrechnung wurde rückgängig gemacht."));
    showEdited(ListPage::Rechnungen);
}

void TfrmMain::askCashBookPeriod()
{
    if (const std::optional<velmo::CashBookDates> period = velmo::askCashBookPeriod(this, m_cashFrom, m_cashTo))
        setCashBookPeriod(period->from, period->to);
}

void TfrmMain::openUsers()
{
    TfrmBenutzer window(m_data, this);
    // The users window can ask for rights to be reread while it is open.
    connect(&window, &TfrmBenutzer::refreshUserRights, this, &TfrmMain::RefreshUserRights);
    window.exec();
}

void TfrmMain::openOptions()
{
    TfrmOptionen window(m_data, this);
    // Only an accepted dialog reapplies the date format, the colours, the buttons and the list
    // queries.
    if (window.exec() == QDialog::Accepted) {
        run().shortDateFormat = programShortDateFormat(run().options);
        SetVisibleProperties();
        buildButtons();
        openLists();
    }
}

void TfrmMain::openLaboratory()
{
    TfrmLabordaten window(m_data, this);
    window.exec();
    // The title is refreshed after the dialog in every case, since it is built from the laboratory
    // data.
    setWindowTitle(mainWindowTitle(m_data));
}

// ----- first activation, clock, keys, close -----

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    trace(QStringLiteral("> frmMain.FormShow()"));
    updateClock();
    trace(QStringLiteral("< frmMain.FormShow()"));
    // m_activated makes FormActivate run only on the first show. The zero timer runs it after this
    // event has returned, so the window is already on screen.
    if (!m_activated) {
        m_activated = true;
        QTimer::singleShot(0, this, &TfrmMain::FormActivate);
    }
}

bool TfrmMain::runLogin(const QString &newDatabase)
{
    trace(QStringLiteral("> Login"));
    traceFlush();
    bool ok = false;
    try {
        Login login(m_data, run().cipherKey, m_servicePassword);
        // A database without users asks for the first user instead of a login.
        if (!login.hasUsers()) {
            TfrmErsterBenutzer first(login, newDatabase);
            ok = first.exec() == QDialog::Accepted;
        } else {
            // The Ctrl+S shortcut for the service account is active only when a service password
            // was given.
            TfrmIdentifikation dialog(login, !m_servicePassword.isEmpty());
            ok = dialog.exec() == QDialog::Accepted && dialog.BenutzerOK();
        }
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
    // FormActivate and closeEvent read this flag: without a login, the program exits and closes
    // without asking.
    m_loggedIn = ok;
    trace(ok ? QStringLiteral("< Login") : QStringLiteral("< Login cancelled"));
    return ok;
}

// The rest of the start after the login, when the window shows for the first time.
void TfrmMain::FormActivate()
{
    trace(QStringLiteral("> frmMain.FormActivate()"));
    setWindowTitle(mainWindowTitle(m_data));
    if (!m_loggedIn) {
        trace(QStringLiteral("< frmMain.FormActivate()"));
        // Exit code 1 ends the program when no one logged in.
        QApplication::exit(1);
        return;
    }
    run().shortDateFormat = programShortDateFormat(run().options);
    try {
        RefreshUserRights();
        openLists();
        showUserInStatusBar();
        if (run().readNumber(QStringLiteral("MaximizeOnStart")) == 1)
            showMaximized();
        SetVisibleProperties();
        DoDailyStartUpEvents();
        // With this option, the program starts on the invoice list with a new invoice open.
        if (run().readSwitch(QStringLiteral("StartMitRechnung"))) {
            showPage(int(ListPage::Rechnungen));
            runCommand(command::New);
        }
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
        QApplication::exit(1);
    }
    trace(QStringLiteral("< frmMain.FormActivate()"));
}

void TfrmMain::showUserInStatusBar()
{
    m_user->setText(QStringLiteral("%1 (%2)").arg(run().userName, run().userKrz));
}

void TfrmMain::DoDailyStartUpEvents()
{
    updateClock();
    // From here on the clock ticks once a second until updateClock slows it to once a minute.
    m_clock->start(1000);
    if (run().readSwitch(QStringLiteral("BackupOnStart")))
        DoDBBackup(this, m_data, TOpMode::omImplizit);
    QStringList failed;
    runWithProgress(this, QStringLiteral("Alte Sicherungsdateien werden gelöscht..."), [&](Progress &progress) {
        failed = deleteOldBackups(paths().backupFolder, run().readNumber(QStringLiteral("MaxAgeOfBackupFiles")),
                                  QDateTime::currentDateTime(), progress);
    });
    // Each backup file that could not be deleted gets a message of its own.
    for (const QString &name : failed)
        showInformation(name + QStringLiteral(" konnte nicht gelöscht werden."));
    openTermine(this, m_data, true, run().currentDay());
}

void TfrmMain::updateClock()
{
    const QDateTime now = QDateTime::currentDateTime();
    m_time->setText(now.time().toString(QStringLiteral("HH:mm:ss")));
    m_date->setText(weekdayAndDateText(now.date()));
    m_week->setText(QStringLiteral("KW: %1").arg(weekNumber(now.date())));
    // Once a tick falls on second 0 the clock only needs to change once a minute.
    if (m_clock->isActive() && now.time().second() == 0 && m_clock->interval() != 60000)
        m_clock->setInterval(60000);
}

void TfrmMain::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F12 && event->modifiers() == Qt::ControlModifier) {
        // The internal page deciphers secrets: only for the service account.
        if (run().userNr == 0 && run().userKrz == QLatin1String(Login::kServiceAccount))
            showPage(PageIntern);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // Escape closes the program from the start page; on any other page it goes back to the
        // start page.
        if (currentPage() == PageStart)
            close();
        else
            showPage(PageStart);
        return;
    }
    // Enter on a list page opens the current row, the same as a double click.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentList()) {
        runCommand(command::Open);
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TfrmMain::endRun()
{
    // Marks the close as wanted by the program, so closeEvent does not ask.
    m_endingRun = true;
    close();
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // Only a logged-in user who is not being shut down is asked. Nein and Abbrechen both keep the
    // window open.
    if (m_loggedIn && !m_endingRun && askConfirmation(QStringLiteral("Möchten Sie das Programm wirklich beenden?"), BtnYes | BtnNo | BtnCancel)
                          != Answer::Yes) {
        event->ignore();
        return;
    }
    m_clock->stop();
    // The clock is stopped and the lists let go of their rows before the trace is flushed and the
    // window closes.
    for (ListPageWidget *list : m_lists)
        list->model()->close();
    traceFlush();
    event->accept();
}

}
