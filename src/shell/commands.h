#pragma once
#include "common/options.h"
#include "shell/mainlists.h"

#include <QString>

#include <span>

namespace velmo {

// The command numbers of the main window: toolbar buttons, menu items and module buttons all carry one
// (the ACTIONS table of the database names them). Numbers up to 100 are pages.
namespace command {
constexpr int StartPage = 0;
constexpr int Help = 101;
constexpr int About = 102;
constexpr int New = 901;
constexpr int Open = 902;
constexpr int Find = 903;
constexpr int Delete = 904;
constexpr int Print = 905;
constexpr int Refresh = 990;
constexpr int BackToStart = 991;
constexpr int Quit = 999;

constexpr int CustomerList = 1001;
constexpr int CustomerRevenueChart = 1002;
constexpr int CustomerRevenueReport = 1003;
constexpr int CustomerYearReport = 1004;
constexpr int CustomerBirthdays = 1005;
constexpr int TechnicianList = 2001;
constexpr int TechnicianRevenueChart = 2002;
constexpr int TechnicianRevenueReport = 2003;
constexpr int TechnicianYearReport = 2004;
constexpr int CommissionOfTechnician = 2005;
constexpr int CommissionThisMonth = 2006;
constexpr int CommissionLastMonth = 2007;
constexpr int CommissionForPeriod = 2008;
constexpr int TechnicianBirthdays = 2009;
constexpr int QuoteToOrder = 3001;
constexpr int QuoteToInvoice = 3002;
constexpr int QuotesOfTheMonth = 3003;
constexpr int OrderToInvoice = 4001;
constexpr int OrdersOfTheMonth = 4002;
constexpr int JobTicket = 4003;
constexpr int CollectiveInvoice = 5001;
constexpr int TodaysInvoices = 5002;
constexpr int InvoicesOfTheMonth = 5003;
constexpr int ShortInvoice = 5004;
constexpr int InvoiceToCreditNote = 5005;
constexpr int OldInvoiceToCreditNote = 5006;
constexpr int CreditNoteToInvoice = 5007;
constexpr int Complaints = 5008;
constexpr int RevenueStatistics = 5009;
constexpr int InvoiceToNewInvoice = 5010;
constexpr int ViewAllInvoices = 5011;
constexpr int ViewInvoicesOutsideCollective = 5012;
constexpr int UndoLastCollectiveInvoice = 5013;
constexpr int SendXmlFiles = 5014;
constexpr int TraceBatches = 5015;
constexpr int PaymentEntry = 5016;
constexpr int ImportStatement = 5017;
constexpr int OpenItems = 5018;
constexpr int Dunning = 5019;
constexpr int DunningBlock = 5020;
constexpr int OpenItemsOnDay = 5021;
constexpr int OpenItemsCsv = 5022;
constexpr int DatevExport = 5023;
constexpr int CashBookPeriodButton = 8001;
constexpr int CashBookPeriod = 9001;
constexpr int Departments = 10001;
constexpr int Salutations = 10002;
constexpr int KindsOfWork = 10003;
constexpr int WorkDescriptions = 10004;
constexpr int GoldBook = 10005;
constexpr int HealthInsurances = 10006;
constexpr int ToothShades = 10007;
constexpr int Units = 10008;
constexpr int Titles = 10009;
constexpr int Bundles = 10010;
constexpr int PriceLists = 10011;
constexpr int Material = 10012;
constexpr int Catalogue = 10013;
constexpr int Camera = 10014;
constexpr int Users = 11001;
constexpr int Options = 11002;
constexpr int Laboratory = 11003;
constexpr int Backup = 11004;
constexpr int Restore = 11005;
constexpr int Proxy = 11006;
constexpr int Import = 11007;
}

// What a command needs of the user's rights. A command that changes data needs the write right of its
// module, one that only shows or prints data the read right; the standard commands take the module of
// the list page they are run on.
struct CommandRight
{
    enum Need { Nothing, Read, Write };
    Need need = Nothing;
    QString module;       // empty with Read or Write: the page's module
};

CommandRight commandRight(int command);

// A command of the main window with the right it needs: one entry in shell/commands.cpp each. Its handler
// is TfrmMain's (buildCommands), its caption the ACTIONS row of the seed script (data/schema/090_seed.sql),
// which the structure check adds to a database that lacks it. A command without an entry needs no right.
struct CommandEntry
{
    int id;                  // command::…
    CommandRight::Need need;
    const char *module;      // empty: the module of the page it runs on
};
std::span<const CommandEntry> commandEntries();
// The main window's page of the appointments; its commands follow the rights of kLettersAndAppointmentsModule.
constexpr int kCalendarPage = 9;

// The rights module of a list page or of the calendar page (letters and appointments follow the master
// data's).
QString moduleOfPage(ListPage page);
QString moduleOfPage(int page);

// Whether the user's rights allow the command on the page (a page number of the main window).
bool rightsAllow(const CommandRight &right, const RightsReader &rights, int page);

}
