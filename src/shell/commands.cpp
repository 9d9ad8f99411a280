#include "shell/commands.h"
#include "books/payments.h"

namespace velmo {

namespace {

CommandRight reads() { return {CommandRight::Read, QString()}; }

}

QString moduleOfPage(ListPage page)
{
    const ListPageEntry *entry = listPageEntry(page);
    return entry ? QLatin1String(entry->module) : QString();
}

QString moduleOfPage(int page)
{
    if (page == kCalendarPage)
        return QLatin1String(kLettersAndAppointmentsModule);
    return isListPage(page) ? moduleOfPage(ListPage(page)) : QString();
}

namespace {

using namespace velmo::command;
constexpr auto R = CommandRight::Read;
constexpr auto W = CommandRight::Write;

// A command that changes data needs the write right of its module, one that only shows or prints data the
// read right; an empty module is the module of the list page the command runs on.
const CommandEntry kCommands[] = {
    {New, W, ""}, {Delete, W, ""}, {Open, R, ""}, {Find, R, ""}, {Print, R, ""},

    {CustomerList, R, "KUNDEN"}, {CustomerRevenueChart, R, "KUNDEN"}, {CustomerRevenueReport, R, "KUNDEN"},
    {CustomerYearReport, R, "KUNDEN"}, {CustomerBirthdays, R, "KUNDEN"},
    {TechnicianList, R, "TECHNIKER"}, {TechnicianRevenueChart, R, "TECHNIKER"}, {TechnicianRevenueReport, R, "TECHNIKER"},
    {TechnicianYearReport, R, "TECHNIKER"}, {CommissionOfTechnician, R, "TECHNIKER"}, {CommissionThisMonth, R, "TECHNIKER"},
    {CommissionLastMonth, R, "TECHNIKER"}, {CommissionForPeriod, R, "TECHNIKER"}, {TechnicianBirthdays, R, "TECHNIKER"},

    {QuotesOfTheMonth, R, "ANGEBOTE"}, {QuoteToOrder, W, "AUFTRAEGE"}, {QuoteToInvoice, W, "RECHNUNGEN"},
    {OrderToInvoice, W, "RECHNUNGEN"}, {OrdersOfTheMonth, R, "AUFTRAEGE"}, {JobTicket, R, "AUFTRAEGE"},

    {CollectiveInvoice, W, "RECHNUNGEN"}, {InvoiceToCreditNote, W, "RECHNUNGEN"}, {OldInvoiceToCreditNote, W, "RECHNUNGEN"},
    {CreditNoteToInvoice, W, "RECHNUNGEN"}, {Complaints, W, "RECHNUNGEN"}, {InvoiceToNewInvoice, W, "RECHNUNGEN"},
    {UndoLastCollectiveInvoice, W, "RECHNUNGEN"},
    {TodaysInvoices, R, "RECHNUNGEN"}, {InvoicesOfTheMonth, R, "RECHNUNGEN"}, {ShortInvoice, R, "RECHNUNGEN"},
    {RevenueStatistics, R, "RECHNUNGEN"}, {ViewAllInvoices, R, "RECHNUNGEN"}, {ViewInvoicesOutsideCollective, R, "RECHNUNGEN"},
    {SendXmlFiles, R, "RECHNUNGEN"}, {TraceBatches, R, "RECHNUNGEN"},
    // Payments: booking them needs the write right of "Zahlungen", seeing them its read right.
    {PaymentEntry, W, kPaymentsModule}, {ImportStatement, W, kPaymentsModule},
    {OpenItems, R, kPaymentsModule}, {OpenItemsOnDay, R, kPaymentsModule}, {OpenItemsCsv, R, kPaymentsModule},
    {Dunning, R, kPaymentsModule},  // recording a letter needs the write right
    {DunningBlock, W, kPaymentsModule},
    // The hand-over to the tax advisor reads the books and marks the period it exported.
    {command::DatevExport, W, kPaymentsModule},

    {CashBookPeriodButton, R, "KASSENBUCH"}, {CashBookPeriod, R, "KASSENBUCH"},

    // The lookup-table windows open for reading and let only writers change anything.
    {Departments, R, "STAMMDATEN"}, {Salutations, R, "STAMMDATEN"}, {KindsOfWork, R, "STAMMDATEN"},
    {WorkDescriptions, R, "STAMMDATEN"}, {HealthInsurances, R, "STAMMDATEN"}, {ToothShades, R, "STAMMDATEN"},
    {Units, R, "STAMMDATEN"}, {Titles, R, "STAMMDATEN"},
    {command::GoldBook, R, "MATERIAL"}, {Material, R, "MATERIAL"}, {Bundles, R, "JUMBOS"}, {PriceLists, R, "PREISLISTEN"},
    {Catalogue, R, "LEISTUNGEN"}, {Users, R, "BENUTZER"},
    {Laboratory, W, "STAMMDATEN"}, {Proxy, W, "STAMMDATEN"},
    // Replacing the database is for those who may change the users.
    {Restore, W, "BENUTZER"}, {Import, W, "BENUTZER"},
};

}

std::span<const CommandEntry> commandEntries()
{
    return kCommands;
}

CommandRight commandRight(int command)
{
    if (isListPage(command))
        return reads(); // showing a list page
    for (const CommandEntry &entry : kCommands)
        if (entry.id == command)
            return {entry.need, QLatin1String(entry.module)};
    return {};
}

bool rightsAllow(const CommandRight &right, const RightsReader &rights, int page)
{
    if (right.need == CommandRight::Nothing)
        return true;
    const QString module = right.module.isEmpty() ? moduleOfPage(page) : right.module;
    if (module.isEmpty())
        return true;
    const Rights held = rights.rightsOf(module);
    return right.need == CommandRight::Write ? held.canWrite() : held.canRead();
}

}
