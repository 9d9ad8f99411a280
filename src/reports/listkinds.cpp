/*
 * Holds the table of printable lists and the rules their arguments must meet. Each lookup scans
 * kListKinds and returns the first entry with the given kind. layoutListKind and
 * checkListArguments throw ReportError for a kind that is not in the table. checkListArguments
 * finds the kind's ListTakes, then the matching row of kArgumentRules. It checks the period, the
 * alloys and the numbered record, in that order, and throws at the first failure.
 */
#include "reports/listkinds.h"
#include "data/datamodule.h"
#include "reports/listlayouts.h"
#include "reports/printing.h"

#include <algorithm>
#include <iterator>

namespace velmo {

namespace {

// Layouts that take fewer arguments are wrapped in lambdas without captures, which convert to the
// layout function pointer that each entry holds.
const ListKind kListKinds[] = {
    {listkind::Sammelrechnung, "Sammelaufstellung", "sammelaufstellung", "DruckerSammelrechnung", "PrintCountSammelrechnung",
     layoutCollectiveStatement, ListTakes::Period},
    {listkind::Kundenliste, "Kundenliste", "kundenliste", "DruckerStandard", nullptr,
     [](const ListContext &c, const ListArguments &) { return layoutCustomerList(c); }, ListTakes::Nothing},
    {listkind::Technikerliste, "Technikerliste", "technikerliste", "DruckerStandard", nullptr,
     [](const ListContext &c, const ListArguments &) { return layoutTechnicianList(c); }, ListTakes::Nothing},
    {listkind::Bestandsliste, "Materialbestandsliste", "bestandsliste", "DruckerStandard", nullptr,
     [](const ListContext &c, const ListArguments &) { return layoutStockList(c, false); }, ListTakes::Nothing},
    {listkind::Jumbos, "Jumbos", "jumbos", "DruckerStandard", nullptr,
     [](const ListContext &c, const ListArguments &) { return layoutBundleList(c); }, ListTakes::Nothing},
    {listkind::LaufzettelJumbo, "Technikerlaufzettel", "jumbolaufzettel", "DruckerLaufzettel", "PrintCountLaufzettel",
     [](const ListContext &c, const ListArguments &a) { return layoutBundleJobSheet(c, a.number); }, ListTakes::Bundle},
    {listkind::BEBListe, "BEB-Liste", "bebliste", "DruckerStandard", nullptr,
     [](const ListContext &c, const ListArguments &) { return layoutCatalogueList(c); }, ListTakes::Nothing},
    {listkind::TechnikerProvision, "Provisionsabrechnung", "provision", "DruckerStandard", nullptr, layoutCommissionStatement,
     ListTakes::Commission},
    {listkind::Briefe, "Brief", "brief", "DruckerStandard", nullptr,
     [](const ListContext &c, const ListArguments &a) { return layoutLetter(c, a.number); }, ListTakes::Letter},
    {listkind::MaterialListe, "Materialliste", "materialliste", "DruckerStandard", nullptr,
     [](const ListContext &c, const ListArguments &) { return layoutMaterialList(c); }, ListTakes::Nothing},
    {listkind::Preisliste, "Preisliste", "preisliste", "DruckerStandard", nullptr, layoutPriceList, ListTakes::PriceList},
    {listkind::Kassenbuch, "Kassenbuch", "kassenbuch", "DruckerStandard", nullptr, layoutCashBook, ListTakes::Period},
    {listkind::Bestellliste, "Materialbestellliste", "bestellliste", "DruckerStandard", nullptr,
     [](const ListContext &c, const ListArguments &) { return layoutStockList(c, true); }, ListTakes::Nothing},
    {listkind::WEAJournal, "Waren-Ein-/Ausgangs-Journal", "journal", "DruckerStandard", nullptr, layoutGoodsJournal,
     ListTakes::Period},
    {listkind::Goldbuch, "Goldbuch", "goldbuch", "DruckerStandard", nullptr, layoutGoldBook, ListTakes::Alloys},
};

// What each kind of arguments demands: a period, alloys, a record that is there (a number of 0 meaning
// "all" where `zeroForAll`).
struct ArgumentRule {
    ListTakes takes;
    bool period;
    bool alloys;
    const char *existsSql;  // one bound value: the number
    const char *missing;    // %1: the number
    bool zeroForAll;
};

// There must be a row here for every ListTakes value, because checkListArguments uses whatever
// find_if returns without comparing it to the end.
const ArgumentRule kArgumentRules[] = {
    {ListTakes::Nothing, false, false, nullptr, nullptr, false},
    {ListTakes::Period, true, false, nullptr, nullptr, false},
    {ListTakes::Alloys, true, true, nullptr, nullptr, false},
    {ListTakes::PriceList, false, false, "SELECT NR FROM PREISLST WHERE NR = ?", "Die Preisliste %1 gibt es nicht.", false},
    {ListTakes::Bundle, false, false, "SELECT NR FROM JUMBO WHERE NR = ?", "Den Jumbo %1 gibt es nicht.", false},
    {ListTakes::Letter, false, false, "SELECT NR FROM BRIEFE WHERE NR = ?", "Den Brief %1 gibt es nicht.", false},
    // No number: every technician (between the short names in numberFrom, numberTo).
    {ListTakes::Commission, true, false, "SELECT NR FROM TECHNIKER WHERE NR = ?", "Den Techniker %1 gibt es nicht.", true},
};

const ListKind &knownListKind(int kind)
{
    const ListKind *entry = listKind(kind);
    if (!entry)
        throw ReportError(QStringLiteral("Unbekannte Berichtsart: %1").arg(kind));
    return *entry;
}

}

std::span<const ListKind> listKinds()
{
    // The span covers the static table, so it stays valid for the whole run of the program.
    return kListKinds;
}

const ListKind *listKind(int kind)
{
    // When two entries share a kind, only the first is ever found.
    for (const ListKind &entry : kListKinds)
        if (entry.kind == kind)
            return &entry;
    return nullptr;
}

ReportDocument layoutListKind(const ListContext &context, int kind, const ListArguments &a)
{
    // The arguments reach the layout as they are; checking them is up to checkListArguments, which
    // is a separate call.
    return knownListKind(kind).layout(context, a);
}

void checkListArguments(TdmAllData &data, int kind, const ListArguments &a)
{
    // Only the fields the kind takes are checked; the others may hold anything.
    const ListTakes takes = knownListKind(kind).takes;
    const ArgumentRule *rule = std::find_if(std::begin(kArgumentRules), std::end(kArgumentRules),
                                            [takes](const ArgumentRule &r) { return r.takes == takes; });
    if (rule->period) {
        // Both dates must be valid. Equal dates pass, since only a to date before the from date is
        // refused.
        if (!a.from.isValid() || !a.to.isValid())
            throw ReportError(QStringLiteral("Bitte geben Sie den Zeitraum an (von und bis)."));
        if (a.to < a.from)
            throw ReportError(QStringLiteral("Bis-Datum ist kleiner als Von-Datum."));
    }
    if (rule->alloys && a.ids.isEmpty())
        throw ReportError(QStringLiteral("Sie haben keine Leigierung ausgwählt."));
    // This check runs last and only for rules that have SQL; a Commission with number 0 skips it.
    // With number 7 and no such technician, the query gives no valid value and the message reads
    // "Den Techniker 7 gibt es nicht."
    if (rule->existsSql && !(rule->zeroForAll && a.number == 0)
        && !data.db().scalar(QLatin1String(rule->existsSql), {a.number}).isValid())
        throw ReportError(QString::fromUtf8(rule->missing).arg(a.number));
}

}
