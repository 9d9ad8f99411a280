#pragma once
#include "shell/actioncatalogue.h"
#include "shell/commands.h"
#include "books/openitems.h"
#include "books/revenuestatistics.h"
#include "data/programservices.h"
#include "shell/mainlists.h"

#include <QDate>
#include <QHash>
#include <QMainWindow>
#include <QMap>
#include <QSet>
#include <functional>
#include <memory>

class QAction;

namespace velmo::fb {
class EventListener;
}
class QLabel;
class QMenu;
class QStackedWidget;
class QTimer;

namespace velmo {

class CalendarPage;
class CashBookFooter;
class ListPageWidget;
class ModulePanel;
class TdmAllData;
class TfrmQReps;

// The command centre of the program: the start page with the module buttons, one list page per
// module, the master-data and system pages. The login runs before it is shown; its first activation
// opens the lists and runs the daily start-up events; closing it ends the run.
//
// Every toolbar button, menu item and module button runs a command of one command table: its handler,
// whether its window exists yet, and the right it needs (see commandRight()). A command the user's rights
// do not allow is disabled, and refused when it is run anyway.
class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    enum Page { PageStart = 0, PageKalender = kCalendarPage, PageStammdaten = 10, PageSystem = 11, PageIntern = 12 };

    TfrmMain(TdmAllData &data, const QString &servicePassword, QWidget *parent = nullptr);
    ~TfrmMain() override;

    // The daily start-up events: clock, old backups deleted by age, the reminder of the week's birthdays
    // and appointments (only when there are any).
    void DoDailyStartUpEvents();
    // The user's rights changed (users window): nothing is rebuilt until the next login.
    void RefreshUserRights() {}

    // The login (or, on a database without users, the first user's dialog, which names the new
    // database when `newDatabase` is given), before the window is shown. False: cancelled.
    bool runLogin(const QString &newDatabase = QString());
    bool loggedIn() const { return m_loggedIn; }
    // Ends the run as closing the window does, without asking (a signal to end the program).
    void endRun();
    int currentPage() const;
    ListPageWidget *listPage(ListPage page) const { return m_lists.value(page); }

    // Every toolbar button, menu item and module button ends here.
    void runCommand(int command);
    // Whether the command's window exists and the user's rights allow it on the page.
    bool isEnabled(int command, int page) const;

    // Builds and opens the lists and enables the commands (after login and after the options).
    void openLists();
    // Commit, reconnect and reopen every list (the refresh command).
    void refresh();
    // The lists showing data of a table that changed (here or on another workstation) read it again,
    // keeping their place.
    void tableChanged(const QString &table);
    // The lists hear of every change committed from now on.
    bool followsChanges() const;
    void setCashBookPeriod(const QDate &from, const QDate &to);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Command
    {
        std::function<void()> run;
    };

    void FormActivate();
    ProgramServices programServices();
    RevenueReportPrint revenueReportPrint();
    void buildCommands();
    void buildPages();
    void buildListPages();
    void buildInvoiceMenu();
    void buildPrintMenu();
    void buildButtons();
    void SetVisibleProperties();
    void applyListColouring();
    void showPage(int page);
    void openModule(int value);
    void updateClock();
    void showUserInStatusBar();
    void loadCashBookFooter();
    // The open items list page: its footer with the age bands, its print and its CSV file (of today).
    OpenItemsReport openItemsOfToday(QHash<QString, int> *levels = nullptr);
    void loadOpenItemsFooter();
    void printOpenItems();
    void saveOpenItemsCsv();
    void enableCommands();

    ListPageWidget *currentList() const;
    QString selectedKeyOn(ListPage page) const;
    // The commission statement of a month: one technician, or every technician with 0.
    void printCommission(int technician, const QDate &dayOfMonth);
    void showHelp();
    void newRecord();
    void openRecord();
    void findRecord();
    void afterEditing(ListPage page, const QString &number);
    void deleteRecords();
    bool confirmDeletion(ListPage page, const QStringList &keys);
    void convertQuote(int command);
    void convertOrder();
    void invoiceToCreditNote(bool chooseOldInvoice);
    void creditNoteToInvoice();
    void invoiceToNewInvoice();
    void showInvoiceView(bool onlyOutsideCollectiveInvoices);
    void undoLastCollectiveInvoice();
    void askCashBookPeriod();
    void openUsers();
    void openOptions();
    void openLaboratory();
    void afterConversion(ListPage page, const QString &number);
    void printSelected(ListPage page, const ReportChoice &report);
    void printSelectedLetter(const ListPageWidget &list);
    void printMonth(TBelegType type);
    void printRange(TBelegType type, const NumberRange &range, const ReportChoice &report);
    void listenForChanges();
    void reloadChangedLists();
    // After an editor closed: its list reads the data again and selects the record.
    void showEdited(ListPage page, const QVariant &key = {});

    TdmAllData &m_data;
    QString m_servicePassword;
    ActionCatalogue m_actions;
    QHash<int, Command> m_commands;
    bool m_activated = false;
    bool m_loggedIn = false;
    bool m_endingRun = false;
    QStackedWidget *m_pages;
    ModulePanel *m_startPanel;
    ModulePanel *m_stammdatenPanel;
    ModulePanel *m_systemPanel;
    QMap<ListPage, ListPageWidget *> m_lists;
    QMenu *m_invoiceMenu = nullptr;
    QMenu *m_printMenu = nullptr;
    QAction *m_toCreditNote = nullptr;
    QAction *m_dunningBlock = nullptr;
    QLabel *m_openItemsFooter = nullptr;  // the age bands of the open items
    QAction *m_backToInvoice = nullptr;
    QAction *m_viewAll = nullptr;
    QAction *m_viewOutsideCollective = nullptr;
    CashBookFooter *m_cashFooter = nullptr;
    CalendarPage *m_calendar = nullptr;
    QDate m_cashFrom;
    QDate m_cashTo;
    QLabel *m_time;
    QLabel *m_date;
    QLabel *m_week;
    QLabel *m_user;
    QTimer *m_clock;
    std::unique_ptr<fb::EventListener> m_changes;
    // Every report of this run comes from this form.
    std::unique_ptr<TfrmQReps> m_reports;
    QSet<ListPage> m_changedLists;
    QTimer *m_changeDelay;
};

}
