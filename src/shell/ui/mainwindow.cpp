#include "shell/ui/mainwindow.h"
#include "books/ui/cashbookwindows.h"
#include "catalogue/ui/bebwindows.h"
#include "catalogue/ui/jumbowindows.h"
#include "catalogue/ui/pricewindows.h"
#include "common/colours.h"
#include "common/entrystatus.h"
#include "common/dates.h"
#include "common/messages.h"
#include "common/paths.h"
#include "common/runvalues.h"
#include "common/sounds.h"
#include "common/textcipher.h"
#include "common/trace.h"
#include "common/ui/help.h"
#include "common/ui/progresswindow.h"
#include "data/datamodule.h"
#include "data/documentoperations.h"
#include "documents/ui/belegwindows.h"
#include "documents/ui/documentlist.h"
#include "documents/ui/rangedialogs.h"
#include "exchange/pruefziffer.h"
#include "exchange/xmlinvoiceexport.h"
#include "letters/letterstore.h"
#include "letters/ui/letterwindows.h"
#include "masterdata/customerstore.h"
#include "masterdata/technicianstore.h"
#include "masterdata/ui/masterdatawindows.h"
#include "shell/backupcleanup.h"
#include "shell/cashbook.h"
#include "shell/login.h"
#include "shell/optionsdateformat.h"
#include "shell/ui/labordatenwindow.h"
#include "shell/ui/listpage.h"
#include "shell/ui/loginwindow.h"
#include "shell/ui/modulepanel.h"
#include "shell/ui/optionswindow.h"
#include "shell/ui/userswindow.h"
#include "version.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace velmo {

namespace {

// Commands whose windows exist; the others stay disabled until their windows are built.
const QSet<int> kAvailableCommands{0,     1,     2,     3,     4,     5,     6,     7,     8,     10,    11,
                                   101,   904,   990,   991,   999,   3001,  3002,  4001,  5005,  5006,  5007,
                                   5010,  5011,  5012,  5013,  8001,  9001,  10001, 10002, 10003, 10006, 10007,
                                   10008, 10009, 10010, 10011, 10013, 11001, 11002, 11003};
// New and Open, by the pages whose editors exist; Find, by the document pages.
const QSet<int> kPagesWithEditors{1, 2, 3, 4, 5, 6, 7, 8};
const QSet<int> kDocumentPages{3, 4, 5, 6};

struct PageRights {
    int page;
    const char *module;
};
constexpr PageRights kPageRights[] = {{1, "KUNDEN"},   {2, "TECHNIKER"}, {3, "ANGEBOTE"},
                                      {4, "AUFTRAEGE"}, {5, "RECHNUNGEN"}, {6, "KULANZEN"}};

QString moduleOfPage(int page)
{
    for (const PageRights &p : kPageRights)
        if (p.page == page)
            return QLatin1String(p.module);
    return QString();
}

TBelegType belegTypeOf(ListPage page)
{
    switch (page) {
    case ListPage::Angebote: return TBelegType::btAngebot;
    case ListPage::Auftraege: return TBelegType::btAuftrag;
    case ListPage::Kulanzen: return TBelegType::btKulanz;
    default: return TBelegType::btRechnung;
    }
}

bool isDocumentPage(ListPage page)
{
    return page == ListPage::Angebote || page == ListPage::Auftraege || page == ListPage::Rechnungen || page == ListPage::Kulanzen;
}

const char *kHelpTopics[] = {"kunden", "techniker", "angebote", "auftraege", "rechnungen", "kulanzen",
                             "briefe", "kassenbuch", "kontakte", "mw_stammdaten", "mw_system"};

}

TfrmMain::TfrmMain(TdmAllData &data, const QString &servicePassword, QWidget *parent)
    : QMainWindow(parent), m_data(data), m_servicePassword(servicePassword), m_pages(new QStackedWidget(this)),
      m_time(new QLabel(this)), m_date(new QLabel(this)), m_week(new QLabel(this)), m_user(new QLabel(this)),
      m_clock(new QTimer(this))
{
    trace(QStringLiteral("> frmMain.FormCreate()"));
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Velmo Dental Abrechnungssystem"));
    resize(1024, 700);
    m_cashFrom = run().firstOfMonth.isValid() ? run().firstOfMonth : monthBounds(QDate::currentDate()).firstOfMonth;
    m_cashTo = run().firstOfNextMonth.isValid() ? run().firstOfNextMonth : monthBounds(QDate::currentDate()).firstOfNextMonth;

    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("sbMainStatBar"));
    m_time->setObjectName(QStringLiteral("sbPanelTime"));
    m_date->setObjectName(QStringLiteral("sbPanelDate"));
    m_week->setObjectName(QStringLiteral("sbPanelWeek"));
    m_user->setObjectName(QStringLiteral("sbPanelUser"));
    for (QLabel *panel : {m_time, m_date, m_week})
        bar->addWidget(panel);
    bar->addWidget(m_user, 1);
    setStatusBar(bar);
    m_clock->setObjectName(QStringLiteral("Timer1"));
    connect(m_clock, &QTimer::timeout, this, &TfrmMain::updateClock);
    updateClock();

    buildPages();
    if (m_data.isConnected()) {
        try {
            m_actions.load(m_data);
        } catch (const std::exception &e) {
            trace(QStringLiteral("Actions: ") + QString::fromUtf8(e.what()));
        }
    }
    buildButtons();
    enableCommands();
    showPage(PageStart);
    trace(QStringLiteral("< frmMain.FormCreate()"));
}

// ----- pages -----

void TfrmMain::buildPages()
{
    m_pages->setObjectName(QStringLiteral("pcModules"));
    setCentralWidget(m_pages);
    m_startPanel = new ModulePanel(QStringLiteral("sbpModuleButtons"), 15, m_pages);
    m_pages->addWidget(m_startPanel);
    connect(m_startPanel, &ModulePanel::buttonClicked, this, &TfrmMain::openModule);
    buildListPages();

    auto *calendar = new QWidget(m_pages);
    calendar->setObjectName(QStringLiteral("tabKalender"));
    m_pages->insertWidget(PageKalender, calendar);

    m_stammdatenPanel = new ModulePanel(QStringLiteral("sbpStammdatenButtons"), 15, m_pages);
    m_systemPanel = new ModulePanel(QStringLiteral("sbpSystemButtons"), 10, m_pages);
    m_pages->insertWidget(PageStammdaten, m_stammdatenPanel);
    m_pages->insertWidget(PageSystem, m_systemPanel);
    connect(m_stammdatenPanel, &ModulePanel::buttonClicked, this, &TfrmMain::openModule);
    connect(m_systemPanel, &ModulePanel::buttonClicked, this, &TfrmMain::openModule);
    buildInternalPage();
    connect(m_pages, &QStackedWidget::currentChanged, this, [this] {
        if (ListPageWidget *list = currentList())
            list->grid()->setFocus();
    });
}

void TfrmMain::buildListPages()
{
    using C = ListPageWidget::Command;
    struct Definition {
        ListPage page;
        const char *name;
        const char *heading;
        bool withPrint;
    };
    const Definition definitions[] = {
        {ListPage::Kunden, "Kunden", "KUNDEN", false},         {ListPage::Techniker, "Techniker", "TECHNIKER", false},
        {ListPage::Angebote, "Angebote", "ANGEBOTE", true},    {ListPage::Auftraege, "Auftraege", "AUFTRÄGE", true},
        {ListPage::Rechnungen, "Rechnungen", "RECHNUNGEN", true}, {ListPage::Kulanzen, "Kulanzen", "KULANZEN", true},
        {ListPage::Briefe, "Briefe", "BRIEFE", true},          {ListPage::Kassenbuch, "Kassenbuch", "KASSENBUCH", true},
    };
    const QMap<ListPage, QList<C>> pageCommands{
        {ListPage::Kunden,
         {{"tbtnKundenListe", 1001}, {"tbtnKundenGeburtstage", 1005}, {"tbtnKundenUmsatzDiagramm", 1002},
          {"tbtnKundenUmsatzJahresBericht", 1004}, {"tbtnKundenUmsatzbericht", 1003}}},
        {ListPage::Techniker,
         {{"tbtnTechnikerListe", 2001}, {"tbtnTechnikerProvisionErweitert", 2008}, {"tbtnTechnikerUmsatzDiagramm", 2002},
          {"tbtnTechnikerUmsatzBericht", 2003}, {"tbtnTechnikerGeburtstage", 2009},
          {"tbtnTechnikerUmsatzJahresBericht", 2004}, {"tbtnTechnikerProvisionVorMonat", 2007},
          {"tbtnTechnikerProvisionAktMonat", 2006}, {"tbtnTechnikerProvisionAktTechniker", 2005}}},
        {ListPage::Angebote, {{"tbtnAngeboteMonatBericht", 3003}, {"tbtnAngebote2Rechnung", 3002}, {"tbtnAngebote2Auftrag", 3001}}},
        {ListPage::Auftraege, {{"tbtnAuftraegeMonatBericht", 4002}, {"tbtnAuftraegeLaufzettel", 4003}, {"tbtnAuftraege2Rechnung", 4001}}},
        {ListPage::Rechnungen,
         {{"tbtnRechnungenSammelrechnung", 5001}, {"tbtnRechnungenHeutige", 5002}, {"tbtnRechnungenMonat", 5003},
          {"tbtnRechnungenKurzRechnung", 5004}, {"tbtnRechnungenSRRueckgaengig", 5013},
          {"tbtnRechnungenUmsatzstatistik", 5009}, {"tbtnSendXmlFilesAsEmail", 5014}}},
        {ListPage::Kassenbuch, {{"tbtnKassenbuchZeitraum", 9001}}},
    };
    for (const Definition &d : definitions) {
        auto *page = new ListPageWidget(d.page, QLatin1String(d.name), QString::fromUtf8(d.heading), m_data, m_pages);
        page->addToolBar(QStringLiteral("tbr") + QLatin1String(d.name), pageCommands.value(d.page), true, d.withPrint);
        if (d.page == ListPage::Rechnungen)
            page->addToolBar(QStringLiteral("tbrRechnungen2"),
                             {{"tbtnRechnungenViewNew", 5012}, {"tbtnRechnungen2Rechnung", 5010},
                              {"tbtnRechnungen2Gutschrift", 5005}, {"tbtnRechnungen2GutschriftAlt", 5006},
                              {"tbtnRechnungenGutschrift2Rechnung", 5007}, {"tbtnRechnungenViewAll", 5011},
                              {"tbtnRechnungenReklamationen", 5008}},
                             false, false);
        connect(page, &ListPageWidget::command, this, &TfrmMain::runCommand);
        connect(page, &ListPageWidget::openRequested, this, [this] { runCommand(902); });
        m_pages->insertWidget(int(d.page), page);
        m_lists.insert(d.page, page);
    }

    // The print menu of the four document pages adapts its items to the page in front.
    m_printMenu = new QMenu(this);
    m_printMenu->setObjectName(QStringLiteral("popPrintRechnungen"));
    connect(m_printMenu, &QMenu::aboutToShow, this, [this] {
        m_printMenu->clear();
        const ListPageWidget *list = currentList();
        if (!list)
            return;
        for (const PrintMenuItem &item : printMenuItems(list->page())) {
            QAction *a = m_printMenu->addAction(item.text);
            // The papers are printed by the report engine; until it exists the items stay disabled.
            a->setEnabled(item.enabledOnPage && isAvailable(905));
        }
    });
    for (ListPage page : {ListPage::Angebote, ListPage::Auftraege, ListPage::Rechnungen, ListPage::Kulanzen})
        for (QAction *action : m_lists.value(page)->commandActions())
            if (action->property("command").toInt() == 905)
                action->setMenu(m_printMenu);

    // The invoice list's own menu.
    ListPageWidget *invoices = m_lists.value(ListPage::Rechnungen);
    m_invoiceMenu = new QMenu(invoices);
    m_invoiceMenu->setObjectName(QStringLiteral("popRechnungen"));
    auto addItem = [this](QMenu *menu, const QString &text, int command) {
        QAction *a = menu->addAction(text, this, [this, command] { runCommand(command); });
        a->setProperty("command", command);
        return a;
    };
    addItem(m_invoiceMenu, QStringLiteral("&Sammelrechnung"), 5001);
    addItem(m_invoiceMenu, QStringLiteral("&Heutige Rechnungen"), 5002);
    addItem(m_invoiceMenu, QStringLiteral("Rechnungen des &Monats"), 5003);
    addItem(m_invoiceMenu, QStringLiteral("&Kurzrechnung"), 5004);
    QMenu *toCredit = m_invoiceMenu->addMenu(QStringLiteral("In &Gutschrift konvertieren"));
    m_toCreditNote = toCredit->menuAction();
    addItem(toCredit, QStringLiteral("Ausgewählte Rechnung"), 5005);
    addItem(toCredit, QStringLiteral("Alte Rechnung..."), 5006);
    m_backToInvoice = addItem(m_invoiceMenu, QStringLiteral("Gutschrift &zurück konvertieren"), 5007);
    addItem(m_invoiceMenu, QStringLiteral("&Reklamationen..."), 5008);
    addItem(m_invoiceMenu, QStringLiteral("In &neue Rechnung übernehmen"), 5010);
    QMenu *view = m_invoiceMenu->addMenu(QStringLiteral("&Ansicht"));
    m_viewAll = addItem(view, QStringLiteral("&Alle Rechnungen"), 5011);
    m_viewOutsideCollective = addItem(view, QStringLiteral("&Nicht in SR gedruckte Rechnungen"), 5012);
    m_viewAll->setCheckable(true);
    m_viewOutsideCollective->setCheckable(true);
    addItem(m_invoiceMenu, QStringLiteral("Sammelrechnung r&ückgängig"), 5013);
    addItem(m_invoiceMenu, QStringLiteral("Umsatzststistik..."), 5009);
    connect(m_invoiceMenu, &QMenu::aboutToShow, this, [this, invoices] {
        const QVariant nr = invoices->currentKey();
        const bool isCreditNote = nr.isValid() && DocumentOperations(m_data, run().userNr, false).isCreditNote(nr.toString());
        m_toCreditNote->setEnabled(!isCreditNote);
        m_backToInvoice->setEnabled(isCreditNote);
    });
    invoices->grid()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(invoices->grid(), &QWidget::customContextMenuRequested, this,
            [this, invoices](const QPoint &at) { m_invoiceMenu->popup(invoices->grid()->viewport()->mapToGlobal(at)); });

    // The cash book's footer: carried forward, income, expenses and what is in the till.
    auto *footer = new QWidget(m_lists.value(ListPage::Kassenbuch));
    footer->setObjectName(QStringLiteral("gridKassenbuchFooter"));
    auto *grid = new QGridLayout(footer);
    const QStringList captions{QStringLiteral("Übertrag"), QStringLiteral("Einnahmen"), QStringLiteral("Ausgaben"), QStringLiteral("Bestand")};
    for (int i = 0; i < captions.size(); ++i) {
        auto *caption = new QLabel(captions.at(i), footer);
        auto *value = new QLabel(footer);
        value->setObjectName(QStringLiteral("lblKassenbuch") + QString(captions.at(i)).replace(QStringLiteral("Ü"), QStringLiteral("Ue")));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont bold = value->font();
        bold.setBold(true);
        value->setFont(bold);
        grid->addWidget(caption, 0, i);
        grid->addWidget(value, 1, i);
        m_cashFooter.insert(captions.at(i), value);
    }
    m_lists.value(ListPage::Kassenbuch)->setFooter(footer);
}

void TfrmMain::buildInternalPage()
{
    auto *page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("tabIntern"));
    auto *layout = new QGridLayout(page);
    m_internalMemo = new QPlainTextEdit(page);
    m_internalMemo->setObjectName(QStringLiteral("Memo1"));
    layout->addWidget(m_internalMemo, 0, 0, 1, 4);
    auto *encipher = new QPushButton(QStringLiteral("P -> C"), page);
    encipher->setObjectName(QStringLiteral("btnPlainToCipher"));
    auto *decipher = new QPushButton(QStringLiteral("C -> P"), page);
    decipher->setObjectName(QStringLiteral("btnCipherToPlain"));
    auto *back = new QPushButton(QStringLiteral("Zurück"), page);
    auto *xmlFile = new QPushButton(QStringLiteral("Zip file"), page);
    xmlFile->setObjectName(QStringLiteral("btnZipFile"));
    auto *checkDigit = new QPushButton(QStringLiteral("Prüfziffer"), page);
    checkDigit->setObjectName(QStringLiteral("btnPruefziffer"));
    auto *checkInput = new QLineEdit(page);
    checkInput->setObjectName(QStringLiteral("edtPruef1"));
    auto *checkOutput = new QLineEdit(page);
    checkOutput->setObjectName(QStringLiteral("edtPruef2"));
    checkOutput->setReadOnly(true);
    layout->addWidget(encipher, 1, 0);
    layout->addWidget(decipher, 1, 1);
    layout->addWidget(xmlFile, 1, 2);
    layout->addWidget(back, 1, 3);
    layout->addWidget(checkInput, 2, 0);
    layout->addWidget(checkDigit, 2, 1);
    layout->addWidget(checkOutput, 2, 2);
    connect(checkDigit, &QPushButton::clicked, this, [checkInput, checkOutput] {
        checkOutput->setText(QString(CalcPruefZiffer(checkInput->text())));
    });
    connect(xmlFile, &QPushButton::clicked, this, [this] {
        const QString nr = m_lists.value(ListPage::Rechnungen)->currentKey().toString();
        if (nr.isEmpty())
            return;
        try {
            const QString file = XmlInvoiceExport(m_data).CreateXML4Rechnung(nr);
            m_internalMemo->setPlainText(file.isEmpty() ? QStringLiteral("Keine Datei geschrieben.") : file);
        } catch (const std::exception &e) {
            showError(QString::fromUtf8(e.what()));
        }
    });
    connect(encipher, &QPushButton::clicked, this, [this] {
        m_internalMemo->setPlainText(encipherText(run().cipherKey, m_internalMemo->toPlainText()));
    });
    connect(decipher, &QPushButton::clicked, this, [this] {
        m_internalMemo->setPlainText(decipherText(run().cipherKey, m_internalMemo->toPlainText().trimmed()));
    });
    connect(back, &QPushButton::clicked, this, [this] { showPage(PageStart); });
    m_pages->insertWidget(PageIntern, page);
}

void TfrmMain::buildButtons()
{
    auto colourOr = [](qint64 value, const QColor &fallback) { return value == 0 ? fallback : colourFromWindows(value); };
    QList<ModuleButton> start;
    for (const ActionInfo &a : m_actions.startPage()) {
        ModuleButton b;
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
            b.index = a.id % 1000 - 1;
            b.value = a.id;
            b.caption = a.caption;
            b.hint = a.explanation;
            b.colour = colourFromWindows(colour);
            b.disabledColour = colourFromWindows(8421504);
            buttons << b;
        }
        ModuleButton back;
        back.index = panel->buttonCount() - 1;
        back.value = 0;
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
                action->setText(info->shortCaption.isEmpty() ? info->caption : info->shortCaption);
                action->setToolTip(info->explanation.isEmpty() ? info->caption : info->explanation);
            }
        }
    }
}

void TfrmMain::enableCommands()
{
    for (ListPageWidget *list : m_lists)
        for (QAction *action : list->commandActions())
            action->setEnabled(isAvailable(action->property("command").toInt(), int(list->page())));
    for (QAction *action : m_invoiceMenu->findChildren<QAction *>())
        if (action->property("command").isValid())
            action->setEnabled(isAvailable(action->property("command").toInt()));
    for (ModulePanel *panel : {m_startPanel, m_stammdatenPanel, m_systemPanel})
        for (int i = 0; i < panel->buttonCount(); ++i)
            if (QToolButton *b = panel->button(i); b && !b->isHidden())
                b->setEnabled(isAvailable(b->property("value").toInt()));
}

void TfrmMain::SetVisibleProperties()
{
    const RunValues &r = run();
    const struct {
        ModulePanel *panel;
        const char *prefix;
    } panels[] = {{m_startPanel, "PanelMain"}, {m_stammdatenPanel, "PanelStammdaten"}, {m_systemPanel, "PanelSystem"}};
    for (const auto &p : panels)
        p.panel->setBackground(colourFromWindows(r.readNumber(QLatin1String(p.prefix) + QStringLiteral("Hintergrund.Farbverlauf1"))),
                               colourFromWindows(r.readNumber(QLatin1String(p.prefix) + QStringLiteral("Hintergrund.Farbverlauf2"))));
    const bool captions = r.readNumber(QStringLiteral("ShowButtonCaptions")) == 1;
    for (ListPageWidget *list : m_lists)
        for (QToolBar *bar : list->findChildren<QToolBar *>())
            bar->setToolButtonStyle(captions ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);

}

// ----- lists -----

void TfrmMain::applyListColouring()
{
    const RunValues &r = run();
    // List colouring: credit notes and invoices of a collective invoice stand out.
    const bool coloured = r.readNumber(QStringLiteral("AARKMainGridColored")) == 1;
    ListModel *invoices = m_lists.value(ListPage::Rechnungen)->model();
    if (coloured)
        invoices->setCellColour([](const QVariantList &row, int) -> std::optional<QColor> {
            if (!row.value(7).isNull())
                return colourFromWindows(0x80000000LL + 3); // inactive caption
            if (!row.value(6).isNull())
                return colourFromWindows(0x80000000LL + 15); // button face
            return std::nullopt;
        });
    else
        invoices->setCellColour({});
    m_lists.value(ListPage::Kunden)->model()->setCellColour([](const QVariantList &row, int column) -> std::optional<QColor> {
        const bool numberMissing = row.value(9).toString().trimmed().isEmpty() || row.value(10).toString().trimmed().isEmpty();
        if (numberMissing && (column == 9 || column == 10))
            return colourFromWindows(7504122);
        return std::nullopt;
    });
}


void TfrmMain::openLists()
{
    ListFilter filter;
    filter.hideCollectiveInvoices = run().readSwitch(QStringLiteral("HideSRRechnungen"));
    filter.recentDays = run().readNumber(QStringLiteral("AAKTage"));
    filter.today = QDate::currentDate();
    filter.cashBookFrom = m_cashFrom;
    filter.cashBookTo = m_cashTo;
    for (ListPageWidget *list : m_lists) {
        list->model()->setQuery(listQuery(list->page(), filter));
        if (isDocumentPage(list->page()))
            list->model()->setColumnFormat(list->model()->columnCount() - 1, ListModel::ColumnFormat::Currency);
    }
    ListModel *cash = m_lists.value(ListPage::Kassenbuch)->model();
    cash->setColumnFormat(1, ListModel::ColumnFormat::Date);
    cash->setColumnFormat(2, ListModel::ColumnFormat::Amount);
    cash->setColumnFormat(3, ListModel::ColumnFormat::Amount);
    cash->setColumnFormat(6, ListModel::ColumnFormat::Percent);
    m_viewAll->setChecked(!filter.hideCollectiveInvoices);
    m_viewOutsideCollective->setChecked(filter.hideCollectiveInvoices);
    applyListColouring();
    loadCashBookFooter();
}

void TfrmMain::loadCashBookFooter()
{
    if (!m_data.isConnected())
        return;
    try {
        const CashBookFigures f = cashBookFigures(m_data, m_cashFrom, m_cashTo);
        const QLocale locale;
        auto money = [&](double v) { return locale.toCurrencyString(v, locale.currencySymbol(), 2); };
        m_cashFooter.value(QStringLiteral("Übertrag"))->setText(money(f.carriedForward));
        m_cashFooter.value(QStringLiteral("Einnahmen"))->setText(money(f.income));
        m_cashFooter.value(QStringLiteral("Ausgaben"))->setText(money(f.expenses));
        m_cashFooter.value(QStringLiteral("Bestand"))->setText(money(f.balance()));
    } catch (const std::exception &e) {
        trace(QStringLiteral("Cash book: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmMain::setCashBookPeriod(const QDate &from, const QDate &to)
{
    m_cashFrom = from;
    m_cashTo = to;
    ListFilter filter;
    filter.cashBookFrom = from;
    filter.cashBookTo = to;
    m_lists.value(ListPage::Kassenbuch)->model()->setQuery(listQuery(ListPage::Kassenbuch, filter));
    loadCashBookFooter();
}

void TfrmMain::refresh()
{
    QMap<ListPage, QVariant> selected;
    for (ListPageWidget *list : m_lists) {
        selected.insert(list->page(), list->currentKey());
        list->model()->close();
    }
    try {
        m_data.Commit_Open();
    } catch (const std::exception &e) {
        showError(QStringLiteral("Ein Datenbankfehler ist aufgetreten.\r\n\r\n%1").arg(QString::fromUtf8(e.what())));
    }
    for (ListPageWidget *list : m_lists) {
        list->model()->reload();
        if (selected.value(list->page()).isValid())
            list->selectKey(selected.value(list->page()));
    }
    loadCashBookFooter();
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

void TfrmMain::showPage(int page)
{
    m_pages->setCurrentIndex(page);
}

bool TfrmMain::isAvailable(int command, int page)
{
    if (command == 901 || command == 902)
        return kPagesWithEditors.contains(page);
    if (command == 903)
        return kDocumentPages.contains(page);
    return kAvailableCommands.contains(command);
}

bool TfrmMain::mayCreateOn(int page)
{
    const QString module = moduleOfPage(page);
    return module.isEmpty() || run().rightsOf(module).canWrite();
}

void TfrmMain::openModule(int value)
{
    if (value >= 101) {
        runCommand(value);
        return;
    }
    if (value >= 2 && value <= 6 && !run().rightsOf(moduleOfPage(value)).canRead())
        return;
    if (value >= 0 && value < m_pages->count() && value != PageIntern)
        showPage(value);
}

void TfrmMain::runCommand(int command)
{
    playSound(Sound::Click);
    if (!isAvailable(command, currentPage()) && command != 901)
        return;
    try {
        switch (command) {
        case 0:
        case 991: showPage(PageStart); break;
        case 101: {
            const int page = currentPage();
            showHelpTopic(page >= 1 && page <= 11
                              ? QStringLiteral("velmodental.chm::/html/%1.html").arg(QLatin1String(kHelpTopics[page - 1]))
                              : QStringLiteral("velmodental.chm::/html/index.html"));
            break;
        }
        case 901: newRecord(); break;
        case 902: openRecord(); break;
        case 903: findRecord(); break;
        case 904: deleteRecords(); break;
        case 990: refresh(); break;
        case 999: close(); break;
        case 3001:
        case 3002:
        case 4001:
        case 5005:
        case 5006:
        case 5007:
        case 5010: convert(command); break;
        case 5011: showInvoiceView(false); break;
        case 5012: showInvoiceView(true); break;
        case 5013: undoLastCollectiveInvoice(); break;
        case 8001:
        case 9001: askCashBookPeriod(); break;
        case 11001:
        case 11002:
        case 11003: openSystemWindow(command); break;
        case 10010:
            if (run().rightsOf(QStringLiteral("JUMBOS")).canRead())
                openJumbos(this, m_data);
            refresh();
            break;
        case 10011:
            if (run().rightsOf(QStringLiteral("PREISLISTEN")).canRead())
                openPriceLists(this, m_data);
            refresh();
            break;
        case 10013:
            if (run().rightsOf(QStringLiteral("LEISTUNGEN")).canRead())
                openCatalogue(this, m_data);
            refresh();
            break;
        default:
            if (isLookupTableCommand(command)) {
                openLookupTable(this, m_data, command);
                refresh();
                break;
            }
            if (command >= 1 && command <= 100)
                openModule(command);
            break;
        }
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
        refresh();
    }
}

void TfrmMain::newRecord()
{
    if (!mayCreateOn(currentPage())) {
        showWarning(QStringLiteral("Sie haben keinen Schreibzugriff auf diese Daten."));
        return;
    }
    switch (currentPage()) {
    case 1: openCustomerEditor(this, m_data, TEntryStatus::estNew); break;
    case 2: openTechnicianEditor(this, m_data, TEntryStatus::estNew); break;
    case 7: openLetterEditor(this, m_data, false); break;
    case 8: openCashBookEntry(this, m_data, TEntryStatus::estNew); break;
    default:
        if (kDocumentPages.contains(currentPage())) {
            const ListPage page = ListPage(currentPage());
            afterEditing(page, openDocumentEditor(this, m_data, belegTypeOf(page), TEntryStatus::estNew));
        }
        return;
    }
    refresh();
}

void TfrmMain::afterEditing(ListPage page, const QString &number)
{
    refresh();
    if (!number.isEmpty())
        m_lists.value(page)->selectKey(number);
}

void TfrmMain::findRecord()
{
    ListPageWidget *list = currentList();
    if (!list || !kDocumentPages.contains(int(list->page())))
        return;
    const TBelegType type = belegTypeOf(list->page());
    const BelegSelection chosen = SelectBeleg(this, m_data, type);
    if (chosen.modalResult == 1 && !chosen.nr.isEmpty())
        afterEditing(list->page(), openDocumentEditor(this, m_data, type, TEntryStatus::estOpen, chosen.nr));
}

void TfrmMain::openRecord()
{
    ListPageWidget *list = currentList();
    if (!list || !kPagesWithEditors.contains(int(list->page())))
        return;
    const QVariant key = list->currentKey();
    if (!key.isValid()) {
        showInformation(QStringLiteral("Die Tabelle %1 ist leer.").arg(emptyListNounForOpen(list->page())));
        return;
    }
    switch (list->page()) {
    case ListPage::Kunden: openCustomerEditor(this, m_data, TEntryStatus::estOpen, key.toInt()); break;
    case ListPage::Techniker: openTechnicianEditor(this, m_data, TEntryStatus::estOpen, key.toInt()); break;
    case ListPage::Briefe: openLetterEditor(this, m_data, true, key.toInt()); break;
    case ListPage::Kassenbuch: openCashBookEntry(this, m_data, TEntryStatus::estOpen, key.toInt()); break;
    default:
        afterEditing(list->page(), openDocumentEditor(this, m_data, belegTypeOf(list->page()), TEntryStatus::estOpen, key.toString()));
        return;
    }
    refresh();
}

void TfrmMain::deleteRecords()
{
    ListPageWidget *list = currentList();
    if (!list)
        return;
    const QVariantList keys = list->selectedKeys();
    if (keys.isEmpty()) {
        showInformation(QStringLiteral("Die Tabelle %1 ist leer.").arg(emptyListNounForDelete(list->page())));
        return;
    }
    playSound(Sound::Siren);
    const QString question = list->page() == ListPage::Kunden
                                 ? QStringLiteral("Es gibt Patienten, die diesem Kunden zugeordnet sind.\rWenn Sie diesen Kunden löschen werden diese auch gelöscht.\r\rSind Sie sicher, daß Sie diesen Datensatz löschen wollen?")
                                 : QStringLiteral("Sind Sie sicher, daß Sie diesen Datensatz löschen wollen?");
    if (askConfirmation(question, BtnYes | BtnNo) != Answer::Yes)
        return;
    const QVariant current = list->currentKey();
    switch (list->page()) {
    case ListPage::Kunden: CustomerStore(m_data).remove(current.toInt()); break;
    case ListPage::Techniker: TechnicianStore(m_data).remove(current.toInt()); break;
    case ListPage::Briefe: LetterStore(m_data).remove(current.toInt()); break;
    case ListPage::Kassenbuch:
        if (!deleteCashBookEntry(m_data, current.toInt()))
            showError(QStringLiteral("Der Kassenbuch-Eintrag konnte nicht gelöscht werden."));
        break;
    default: {
        QStringList numbers;
        for (const QVariant &k : keys)
            numbers << k.toString();
        DocumentOperations(m_data, run().userNr, false).DeleteBelege(belegTypeOf(list->page()), numbers);
        break;
    }
    }
    m_data.CommitChanges();
    refresh();
}

void TfrmMain::afterConversion(ListPage page, const QString &number)
{
    refresh();
    showPage(int(page));
    if (!number.isEmpty())
        m_lists.value(page)->selectKey(number);
}

void TfrmMain::convert(int command)
{
    DocumentOperations ops(m_data, run().userNr, run().readSwitch(QStringLiteral("R2GDuplicateRechnung")));
    ListPageWidget *list = currentList();
    const QString selected = list ? list->currentKey().toString() : QString();
    auto requireSelection = [&](ListPage page) {
        if (selected.isEmpty() || !list || list->page() != page) {
            showInformation(QStringLiteral("Die Tabelle %1 ist leer.").arg(emptyListNounForOpen(page)));
            return false;
        }
        return true;
    };
    switch (command) {
    case 3001:
        if (requireSelection(ListPage::Angebote))
            afterConversion(ListPage::Auftraege, ops.Angebot2Auftrag(selected));
        break;
    case 3002:
        if (requireSelection(ListPage::Angebote))
            afterConversion(ListPage::Rechnungen, ops.Angebot2Rechnung(selected));
        break;
    case 4001:
        if (requireSelection(ListPage::Auftraege))
            afterConversion(ListPage::Rechnungen, ops.Auftrag2Rechnung(selected));
        break;
    case 5005:
        if (requireSelection(ListPage::Rechnungen) && !ops.isCreditNote(selected)) {
            const QString created = ops.Rechnung2Gutschrift(selected);
            afterConversion(ListPage::Rechnungen, created.isEmpty() ? selected : created);
        }
        break;
    case 5006: {
        const BelegSelection chosen = SelectBeleg(this, m_data, TBelegType::btRechnung);
        if (chosen.modalResult == 1 && !chosen.nr.isEmpty()) {
            const QString created = ops.Rechnung2Gutschrift(chosen.nr);
            afterConversion(ListPage::Rechnungen, created.isEmpty() ? chosen.nr : created);
        }
        break;
    }
    case 5007:
        if (requireSelection(ListPage::Rechnungen) && ops.isCreditNote(selected))
            afterConversion(ListPage::Rechnungen, ops.Gutschrift2Rechnung(selected));
        break;
    case 5010:
        if (requireSelection(ListPage::Rechnungen))
            afterConversion(ListPage::Rechnungen, ops.Rechnung2Rechnung(selected));
        break;
    }
}

void TfrmMain::showInvoiceView(bool onlyOutsideCollectiveInvoices)
{
    run().writeSwitch(QStringLiteral("HideSRRechnungen"), onlyOutsideCollectiveInvoices);
    ListFilter filter;
    filter.hideCollectiveInvoices = onlyOutsideCollectiveInvoices;
    ListModel *model = m_lists.value(ListPage::Rechnungen)->model();
    model->setQuery(listQuery(ListPage::Rechnungen, filter));
    model->setColumnFormat(model->columnCount() - 1, ListModel::ColumnFormat::Currency);
    m_viewAll->setChecked(!onlyOutsideCollectiveInvoices);
    m_viewOutsideCollective->setChecked(onlyOutsideCollectiveInvoices);
}

void TfrmMain::undoLastCollectiveInvoice()
{
    DocumentOperations(m_data, run().userNr, false).undoLastCollectiveInvoice();
    showInformation(QStringLiteral("Die letzte Sammelrechnung wurde rückgängig gemacht."));
    refresh();
}

void TfrmMain::askCashBookPeriod()
{
    const DateRangeResult period = AskDateRange(this, QStringLiteral("Zeitraum fürs Kassenbuch"));
    if (period.modalResult == 1)
        setCashBookPeriod(period.von, period.bis);
}

void TfrmMain::openSystemWindow(int command)
{
    switch (command) {
    case 11001:
        if (run().rightsOf(QStringLiteral("BENUTZER")).canRead()) {
            TfrmBenutzer window(m_data, this);
            connect(&window, &TfrmBenutzer::refreshUserRights, this, &TfrmMain::RefreshUserRights);
            window.exec();
        }
        break;
    case 11002: {
        TfrmOptionen window(m_data, this);
        if (window.exec() == QDialog::Accepted) {
            run().shortDateFormat = programShortDateFormat(run().options);
            SetVisibleProperties();
            buildButtons();
            enableCommands();
            openLists();
        }
        break;
    }
    case 11003: {
        TfrmLabordaten window(m_data, this);
        window.exec();
        setWindowTitle(QStringLiteral("Velmo Dental %1 - Kommandozentrale %2").arg(QLatin1String(kVersion), laboratoryName()));
        break;
    }
    }
    refresh();
}

// ----- first activation, clock, keys, close -----

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    trace(QStringLiteral("> frmMain.FormShow()"));
    updateClock();
    trace(QStringLiteral("< frmMain.FormShow()"));
    if (!m_activated) {
        m_activated = true;
        QTimer::singleShot(0, this, &TfrmMain::FormActivate);
    }
}

QString TfrmMain::laboratoryName()
{
    try {
        return m_data.db().scalar(QStringLiteral("SELECT FIRST 1 NAME FROM LABORDATEN")).toString().trimmed();
    } catch (const std::exception &) {
        return QString();
    }
}

bool TfrmMain::runLogin(const QString &newDatabase)
{
    trace(QStringLiteral("> Login"));
    traceFlush();
    bool ok = false;
    try {
        Login login(m_data, run().cipherKey, m_servicePassword);
        if (!login.hasUsers()) {
            TfrmErsterBenutzer first(login, newDatabase);
            ok = first.exec() == QDialog::Accepted;
        } else {
            TfrmIdentifikation dialog(login, !m_servicePassword.isEmpty());
            ok = dialog.exec() == QDialog::Accepted && dialog.BenutzerOK();
        }
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
    m_loggedIn = ok;
    trace(ok ? QStringLiteral("< Login") : QStringLiteral("< Login cancelled"));
    return ok;
}

// The rest of the start after the login, when the window shows for the first time.
void TfrmMain::FormActivate()
{
    trace(QStringLiteral("> frmMain.FormActivate()"));
    setWindowTitle(QStringLiteral("Velmo Dental %1 - Kommandozentrale %2").arg(QLatin1String(kVersion), laboratoryName()));
    if (!m_loggedIn) {
        trace(QStringLiteral("< frmMain.FormActivate()"));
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
        if (run().readSwitch(QStringLiteral("StartMitRechnung"))) {
            showPage(int(ListPage::Rechnungen));
            runCommand(901);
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
    m_clock->start(1000);
    QStringList failed;
    runWithProgress(this, QStringLiteral("Alte Sicherungsdateien werden gelöscht..."), [&](Progress &progress) {
        failed = deleteOldBackups(paths().backupFolder, run().readNumber(QStringLiteral("MaxAgeOfBackupFiles")),
                                  QDateTime::currentDateTime(), progress);
    });
    for (const QString &name : failed)
        showInformation(name + QStringLiteral(" konnte nicht gelöscht werden."));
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
        if (currentPage() == PageStart)
            close();
        else
            showPage(PageStart);
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentList()) {
        runCommand(902);
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TfrmMain::endRun()
{
    m_endingRun = true;
    close();
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    if (m_loggedIn && !m_endingRun && askConfirmation(QStringLiteral("Möchten Sie das Programm wirklich beenden?"), BtnYes | BtnNo | BtnCancel)
                          != Answer::Yes) {
        event->ignore();
        return;
    }
    m_clock->stop();
    for (ListPageWidget *list : m_lists)
        list->model()->close();
    traceFlush();
    event->accept();
}

}
