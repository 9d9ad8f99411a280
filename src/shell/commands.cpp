#include "shell/commands.h"
#include "books/payments.h"

namespace velmo {

namespace {

CommandRight reads(const char *module = "") { return {CommandRight::Read, QLatin1String(module)}; }
CommandRight writes(const char *module = "") { return {CommandRight::Write, QLatin1String(module)}; }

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

CommandRight commandRight(int command)
{
    using namespace velmo::command;
    if (isListPage(command))
        return reads(); // showing a list page
    switch (command) {
    case New:
    case Delete: return writes();
    case Open:
    case Find:
    case Print: return reads();

    case CustomerList:
    case CustomerRevenueChart:
    case CustomerRevenueReport:
    case CustomerYearReport:
    case CustomerBirthdays: return reads("KUNDEN");
    case TechnicianList:
    case TechnicianRevenueChart:
    case TechnicianRevenueReport:
    case TechnicianYearReport:
    case CommissionOfTechnician:
    case CommissionThisMonth:
    case CommissionLastMonth:
    case CommissionForPeriod:
    case TechnicianBirthdays: return reads("TECHNIKER");

    case QuotesOfTheMonth: return reads("ANGEBOTE");
    case QuoteToOrder: return writes("AUFTRAEGE");
    case QuoteToInvoice:
    case OrderToInvoice: return writes("RECHNUNGEN");
    case OrdersOfTheMonth:
    case JobTicket: return reads("AUFTRAEGE");

    case CollectiveInvoice:
    case InvoiceToCreditNote:
    case OldInvoiceToCreditNote:
    case CreditNoteToInvoice:
    case Complaints:
    case InvoiceToNewInvoice:
    case UndoLastCollectiveInvoice: return writes("RECHNUNGEN");
    case TodaysInvoices:
    case InvoicesOfTheMonth:
    case ShortInvoice:
    case RevenueStatistics:
    case ViewAllInvoices:
    case ViewInvoicesOutsideCollective:
    case SendXmlFiles:
    case TraceBatches: return reads("RECHNUNGEN");
    // Payments: booking them needs the write right of "Zahlungen", seeing them its read right.
    case PaymentEntry:
    case ImportStatement: return writes("ZAHLUNGEN");
    case OpenItems:
    case OpenItemsOnDay:
    case OpenItemsCsv:
    case Dunning: return reads("ZAHLUNGEN");  // recording a letter needs the write right
    case DunningBlock: return writes("ZAHLUNGEN");
    // The hand-over to the tax advisor reads the books and marks the period it exported.
    case DatevExport: return writes("ZAHLUNGEN");

    case CashBookPeriodButton:
    case CashBookPeriod: return reads("KASSENBUCH");

    // The lookup-table windows open for reading and let only writers change anything.
    case Departments:
    case Salutations:
    case KindsOfWork:
    case WorkDescriptions:
    case HealthInsurances:
    case ToothShades:
    case Units:
    case Titles: return reads("STAMMDATEN");
    case GoldBook:
    case Material: return reads("MATERIAL");
    case Bundles: return reads("JUMBOS");
    case PriceLists: return reads("PREISLISTEN");
    case Catalogue: return reads("LEISTUNGEN");
    case Users: return reads("BENUTZER");
    case Laboratory:
    case Proxy: return writes("STAMMDATEN");
    // Replacing the database is for those who may change the users.
    case Restore:
    case Import: return writes("BENUTZER");
    default: return {};
    }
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
