/*
 * Describes every list page of the main window in the one table kListPages and answers every
 * question about a page from it. Each entry carries its names, rights module, print kind, toolbar
 * commands, the tables whose changes reload it and a function that builds its ListQuery from a
 * ListFilter. The lookup functions scan the table by page number and return empty values, invoices
 * or nullptr for numbers that are not list pages. The quote, order and goodwill pages share
 * documentList(); the other pages have their own query builders.
 */
#include "shell/mainlists.h"
#include "books/payments.h"
#include "common/options.h"
#include "shell/commands.h"

namespace velmo {

namespace {

ListColumn plain(const char *name, const char *heading)
{
    // Column names are taken as Latin-1, headings as UTF-8 so the umlauts in the headings survive.
    return {QLatin1String(name), QString::fromUtf8(heading), ColumnFormat::Plain};
}

ListColumn formatted(const char *name, const char *heading, ColumnFormat format)
{
    return {QLatin1String(name), QString::fromUtf8(heading), format};
}

ListQuery listOf(const QString &select, const QList<ListColumn> &columns, const QString &order, const QVariantList &params = {})
{
    // Fills ListQuery in its member order: select, default order, parameters, columns.
    return ListQuery{select, order, params, columns};
}

// The quote, order and goodwill lists look alike; `link` is the column naming the source document.
// Documents stay listed when their customer was deleted (the customer columns are then empty).
ListQuery documentList(const QString &table, const QString &alias, const QString &link, const ListFilter &filter)
{
    ListQuery q;
    // %1 is the alias, %2 the link column with its comma or nothing, %3 the table. For orders this
    // reads "SELECT A.NR, A.ANGEBOTSNR, K.KRZ AS KUNDENKRZ, … FROM AUFTRAG A LEFT JOIN KUNDEN K
    // …".
    q.select = QStringLiteral("SELECT %1.NR, %2K.KRZ AS KUNDENKRZ, K.NAME AS KUNDENNAME, %1.PATIENTENNAME AS PATIENT, "
                              "%1.GEDRUCKTAM, %1.NETTOSUMME FROM %3 %1 LEFT JOIN KUNDEN K ON (%1.KUNDENNR = K.NR)")
                   .arg(alias, link.isEmpty() ? QString() : alias + QLatin1Char('.') + link + QStringLiteral(", "), table);
    q.columns << plain("NR", "Nr");
    // Any non-empty link other than ANGEBOTSNR is listed under the column AUFTRAGSNR, which is the
    // goodwill page's link.
    if (link == QLatin1String("ANGEBOTSNR"))
        q.columns << plain("ANGEBOTSNR", "Angebot");
    else if (!link.isEmpty())
        q.columns << plain("AUFTRAGSNR", "Auftrag");
    q.columns << plain("KUNDENKRZ", "Kürzel") << plain("KUNDENNAME", "Kunde") << plain("PATIENT", "Patient")
              << formatted("GEDRUCKTAM", "Gedruckt am", ColumnFormat::Date)
              << formatted("NETTOSUMME", "Netto", ColumnFormat::Currency);
    // With 60 days only records made after today minus 60 days are listed; 0 or less adds neither
    // the WHERE nor its parameter.
    if (filter.recentDays > 0) {
        q.select += QStringLiteral(" WHERE (%1.ANGELEGTAM > ?)").arg(alias);
        q.params << filter.today.addDays(-filter.recentDays);
    }
    // Newest number first.
    q.defaultOrder = alias + QStringLiteral(".NR DESCENDING");
    return q;
}

// The filter is unused: customers are always listed in full, by short name.
ListQuery customerList(const ListFilter &)
{
    return listOf(QStringLiteral("SELECT KUNDEN.NR, KUNDEN.KRZ, ANREDEN.BEZEICHNUNG AS ANREDE, TITEL.BEZEICHNUNG AS TITEL, "
                                 "KUNDEN.NAME, KUNDEN.STRASSE, KUNDEN.PLZ, KUNDEN.ORT, KUNDEN.TEL1 AS TELEFON, KUNDEN.KZVNR, "
                                 "KUNDEN.ZANR FROM KUNDEN LEFT OUTER JOIN TITEL ON (KUNDEN.TITEL = TITEL.NR) "
                                 "LEFT OUTER JOIN ANREDEN ON (KUNDEN.ANREDE = ANREDEN.NR)"),
                  {plain("NR", "Nr"), plain("KRZ", "Kürzel"), plain("ANREDE", "Anrede"), plain("TITEL", "Titel"),
                   plain("NAME", "Name"), plain("STRASSE", "Straße"), plain("PLZ", "PLZ"), plain("ORT", "Ort"),
                   plain("TELEFON", "Telefon"), plain("KZVNR", "KZV-Nr."), plain("ZANR", "ZA-Nr.")},
                  QStringLiteral("KUNDEN.KRZ"));
}

// The filter is unused: technicians are always listed in full, by short name.
ListQuery technicianList(const ListFilter &)
{
    return listOf(QStringLiteral("SELECT TECHNIKER.NR, TECHNIKER.KRZ, ANREDEN.BEZEICHNUNG AS ANREDE, TECHNIKER.NAME, "
                                 "TECHNIKER.VORNAME, TECHNIKER.STRASSE, TECHNIKER.PLZ, TECHNIKER.ORT, TECHNIKER.TEL1 "
                                 "FROM TECHNIKER LEFT OUTER JOIN ANREDEN ON TECHNIKER.ANREDENR = ANREDEN.NR"),
                  {plain("NR", "Nr"), plain("KRZ", "Kürzel"), plain("ANREDE", "Anrede"), plain("NAME", "Name"),
                   plain("VORNAME", "Vorname"), plain("STRASSE", "Straße"), plain("PLZ", "PLZ"), plain("ORT", "Ort"),
                   plain("TEL1", "Telefon")},
                  QStringLiteral("TECHNIKER.KRZ"));
}

ListQuery invoiceList(const ListFilter &filter)
{
    // With the option on, invoices with a SRGEDRUCKTAMUM value are left out; the column stays and
    // is shown unformatted.
    return listOf(QStringLiteral("SELECT R.NR, R.AUFTRAGSNR AS AUFTRAG, K.KRZ AS KUNDENKRZ, K.NAME AS KUNDENNAME, "
                                 "R.PATIENTENNAME AS PATIENT, R.GEDRUCKTAM, R.SRGEDRUCKTAMUM, R.CONVERTIERTAM, R.NETTOSUMME "
                                 "FROM RECHNUNG R LEFT JOIN KUNDEN K ON (R.KUNDENNR = K.NR)")
                      + (filter.hideCollectiveInvoices ? QStringLiteral(" WHERE (R.SRGEDRUCKTAMUM IS NULL)") : QString()),
                  {plain("NR", "Nr"), plain("AUFTRAG", "Auftrag"), plain("KUNDENKRZ", "Kürzel"), plain("KUNDENNAME", "Kunde"),
                   plain("PATIENT", "Patient"), formatted("GEDRUCKTAM", "Gedruckt am", ColumnFormat::Date),
                   plain("SRGEDRUCKTAMUM", "Sammelrechnung"), formatted("CONVERTIERTAM", "Gutschrift am", ColumnFormat::Date),
                   formatted("NETTOSUMME", "Netto", ColumnFormat::Currency)},
                  QStringLiteral("R.NR DESCENDING"));
}

ListQuery letterList(const ListFilter &)
{
    // Every letter, newest number first; the filter is unused.
    return listOf(QStringLiteral("SELECT NR, BEZEICHNUNG, ABSENDER, ADRESSAT, BETREFF, DATUM FROM BRIEFE"),
                  {plain("NR", "Nr"), plain("BEZEICHNUNG", "Bezeichnung"), plain("ABSENDER", "Absender"),
                   plain("ADRESSAT", "Adressat"), plain("BETREFF", "Betreff"), formatted("DATUM", "Datum", ColumnFormat::Date)},
                  QStringLiteral("NR DESCENDING"));
}

// An invoice is open for its gross total less the credit notes that name it and its payments; due the
// customer's payment target after its date as printed (the number's day, else the day it was printed,
// else the day it was made). The longest overdue come first.
ListQuery openItemList(const ListFilter &filter)
{
    // The inner select gives one row per invoice with CONVERTIERTAM NULL: number shown (SCHEINNR
    // unless blank, else NR), date, target (0 without one), highest dunning level, and OFFEN =
    // gross total plus summed gross totals of converted rows naming it in GUTSCHRIFTZU minus
    // summed payments, rounded to 2 places. The outer select keeps OFFEN above 0 and derives due
    // day and days overdue from today, the only parameter; MAXVALUE keeps invoices not yet due at
    // 0. Example: date D, target 14, today D+19 gives due D+14, 5 days overdue. "7 DESCENDING, 1"
    // sorts by days overdue, then NR.
    return listOf(
        QStringLiteral(
            "SELECT NR, RECHNUNG, KUNDENKRZ, KUNDENNAME, DATUM, DATEADD(DAY, ZIEL, DATUM) AS FAELLIG, "
            "MAXVALUE(0, DATEDIFF(DAY, DATEADD(DAY, ZIEL, DATUM), CAST(? AS DATE))) AS UEBERFAELLIG, OFFEN, MAHNSTUFE FROM ("
            "SELECT R.NR, COALESCE(NULLIF(TRIM(R.SCHEINNR), ''), R.NR) AS RECHNUNG, K.KRZ AS KUNDENKRZ, K.NAME AS KUNDENNAME, "
            "CASE WHEN NULLIF(TRIM(R.SCHEINNR), '') IS NOT NULL THEN R.SCHEINDATUM "
            "ELSE CAST(COALESCE(R.GEDRUCKTAM, R.ANGELEGTAM) AS DATE) END AS DATUM, COALESCE(K.ZAHLUNGSZIEL, 0) AS ZIEL, "
            "ROUND(COALESCE(R.BRUTTOSUMME, 0) + COALESCE(G.BETRAG, 0) - COALESCE(Z.BETRAG, 0), 2) AS OFFEN, "
            "CASE M.STUFE WHEN 1 THEN 'Zahlungserinnerung' WHEN 2 THEN '1. Mahnung' WHEN 3 THEN '2. Mahnung' END AS MAHNSTUFE "
            "FROM RECHNUNG R LEFT JOIN KUNDEN K ON K.NR = R.KUNDENNR "
            "LEFT JOIN (SELECT GUTSCHRIFTZU, SUM(BRUTTOSUMME) AS BETRAG FROM RECHNUNG WHERE CONVERTIERTAM IS NOT NULL "
            "AND GUTSCHRIFTZU IS NOT NULL GROUP BY GUTSCHRIFTZU) G ON G.GUTSCHRIFTZU = R.NR "
            "LEFT JOIN (SELECT RECHNUNGNR, SUM(BETRAG) AS BETRAG FROM ZAHLUNG GROUP BY RECHNUNGNR) Z ON Z.RECHNUNGNR = R.NR "
            "LEFT JOIN (SELECT RECHNUNGNR, MAX(STUFE) AS STUFE FROM MAHNUNG GROUP BY RECHNUNGNR) M ON M.RECHNUNGNR = R.NR "
            "WHERE R.CONVERTIERTAM IS NULL) OP WHERE OP.OFFEN > 0"),
        {plain("NR", "Nr"), plain("RECHNUNG", "Rechnung"), plain("KUNDENKRZ", "Kürzel"), plain("KUNDENNAME", "Kunde"),
         formatted("DATUM", "Datum", ColumnFormat::Date), formatted("FAELLIG", "Fällig am", ColumnFormat::Date),
         plain("UEBERFAELLIG", "Tage überfällig"), formatted("OFFEN", "Offen", ColumnFormat::Currency),
         plain("MAHNSTUFE", "Mahnstufe")},
        QStringLiteral("7 DESCENDING, 1"), {filter.today});
}

// The cash book keeps the column titles the laboratory knows from its books.
ListQuery cashBookList(const ListFilter &filter)
{
    // Each amount lands in one column by its sign; outgoing amounts are shown positive and the
    // other column is NULL. UST-SATZ is quoted because of its hyphen. Both days of the period are
    // included.
    return listOf(QStringLiteral("SELECT KB.SATZNR, KB.DATUM, "
                                 "CASE WHEN KB.BETRAG >= 0 THEN KB.BETRAG END AS EINNAHMEN, "
                                 "CASE WHEN KB.BETRAG < 0 THEN -KB.BETRAG END AS AUSGABEN, "
                                 "KB.GEGENKONTO, KB.BELEGNR, KB.USTSATZ AS \"UST-SATZ\", KB.TEXT "
                                 "FROM KASSENBUCH KB WHERE (KB.DATUM >= ?) AND (KB.DATUM <= ?)"),
                  {plain("SATZNR", "SATZNR"), formatted("DATUM", "DATUM", ColumnFormat::Date),
                   formatted("EINNAHMEN", "EINNAHMEN", ColumnFormat::Amount),
                   formatted("AUSGABEN", "AUSGABEN", ColumnFormat::Amount), plain("GEGENKONTO", "GEGENKONTO"),
                   plain("BELEGNR", "BELEGNR"), formatted("UST-SATZ", "UST-SATZ", ColumnFormat::Percent), plain("TEXT", "TEXT")},
                  QStringLiteral("KB.DATUM, KB.SATZNR"), {filter.cashBookFrom, filter.cashBookTo});
}

ListQuery quoteList(const ListFilter &filter)
{
    // Quotes have no link column.
    return documentList(QStringLiteral("ANGEBOT"), QStringLiteral("A"), QString(), filter);
}

ListQuery orderList(const ListFilter &filter)
{
    // Orders show the quote they came from.
    return documentList(QStringLiteral("AUFTRAG"), QStringLiteral("A"), QStringLiteral("ANGEBOTSNR"), filter);
}

ListQuery goodwillList(const ListFilter &filter)
{
    // Goodwill cases show their order and use the alias U.
    return documentList(QStringLiteral("KULANZ"), QStringLiteral("U"), QStringLiteral("AUFTRAGSNR"), filter);
}

using namespace velmo::command;
using LP = ListPagePrint;
using BT = TBelegType;

// Fields per entry: page, name, heading, help topic, rights module, nouns for open and delete,
// document kind, print kind, whether New and Delete act, toolbar commands, followed tables, query
// builder. Page numbers have a gap: OffenePosten is 13. That page lists invoices but has no
// document kind, so isDocumentPage() is false for it, and it makes no records.
const ListPageEntry kListPages[] = {
    {ListPage::Kunden, "Kunden", "KUNDEN", "kunden", "KUNDEN", "Kunden", "Kunden", std::nullopt, LP::Nothing, true,
     {{"tbtnKundenListe", CustomerList}, {"tbtnKundenGeburtstage", CustomerBirthdays},
      {"tbtnKundenUmsatzDiagramm", CustomerRevenueChart}, {"tbtnKundenUmsatzJahresBericht", CustomerYearReport},
      {"tbtnKundenUmsatzbericht", CustomerRevenueReport}},
     {"KUNDEN"}, customerList},
    {ListPage::Techniker, "Techniker", "TECHNIKER", "techniker", "TECHNIKER", "Techniker", "Techniker", std::nullopt, LP::Nothing,
     true,
     {{"tbtnTechnikerListe", TechnicianList}, {"tbtnTechnikerProvisionErweitert", CommissionForPeriod},
      {"tbtnTechnikerUmsatzDiagramm", TechnicianRevenueChart}, {"tbtnTechnikerUmsatzBericht", TechnicianRevenueReport},
      {"tbtnTechnikerGeburtstage", TechnicianBirthdays}, {"tbtnTechnikerUmsatzJahresBericht", TechnicianYearReport},
      {"tbtnTechnikerProvisionVorMonat", CommissionLastMonth}, {"tbtnTechnikerProvisionAktMonat", CommissionThisMonth},
      {"tbtnTechnikerProvisionAktTechniker", CommissionOfTechnician}},
     {"TECHNIKER"}, technicianList},
    {ListPage::Angebote, "Angebote", "ANGEBOTE", "angebote", "ANGEBOTE", "Angebot", "Angebote", BT::btAngebot,
     LP::SelectedDocuments, true,
     {{"tbtnAngeboteMonatBericht", QuotesOfTheMonth}, {"tbtnAngebote2Rechnung", QuoteToInvoice},
      {"tbtnAngebote2Auftrag", QuoteToOrder}},
     {"KUNDEN", "ANGEBOT"}, quoteList},
    {ListPage::Auftraege, "Auftraege", "AUFTRÄGE", "auftraege", "AUFTRAEGE", "Auftrag", "Aufträge", BT::btAuftrag,
     LP::SelectedDocuments, true,
     {{"tbtnAuftraegeMonatBericht", OrdersOfTheMonth}, {"tbtnAuftraegeLaufzettel", JobTicket},
      {"tbtnAuftraege2Rechnung", OrderToInvoice}},
     {"KUNDEN", "AUFTRAG"}, orderList},
    {ListPage::Rechnungen, "Rechnungen", "RECHNUNGEN", "rechnungen", "RECHNUNGEN", "Rechnung", "Rechnungen", BT::btRechnung,
     LP::SelectedDocuments, true,
     {{"tbtnRechnungenSammelrechnung", CollectiveInvoice}, {"tbtnRechnungenHeutige", TodaysInvoices},
      {"tbtnRechnungenMonat", InvoicesOfTheMonth}, {"tbtnRechnungenKurzRechnung", ShortInvoice},
      {"tbtnRechnungenSRRueckgaengig", UndoLastCollectiveInvoice},
      {"tbtnRechnungenUmsatzstatistik", RevenueStatistics}, {"tbtnSendXmlFilesAsEmail", SendXmlFiles},
      {"tbtnRechnungenChargen", TraceBatches},
      {"tbtnRechnungenZahlung", PaymentEntry}, {"tbtnRechnungenKontoauszug", ImportStatement},
      {"tbtnRechnungenOffenePosten", OpenItems}, {"tbtnRechnungenMahnlauf", Dunning},
      {"tbtnRechnungenDatevExport", command::DatevExport}},
     {"KUNDEN", "RECHNUNG"}, invoiceList},
    {ListPage::Kulanzen, "Kulanzen", "KULANZEN", "kulanzen", "KULANZEN", "Kulanz", "Kulanzen", BT::btKulanz,
     LP::SelectedDocuments, true, {}, {"KUNDEN", "KULANZ"}, goodwillList},
    {ListPage::Briefe, "Briefe", "BRIEFE", "briefe", kLettersAndAppointmentsModule, "Brief", "Briefe", std::nullopt,
     LP::SelectedLetter, true, {}, {"BRIEFE"}, letterList},
    {ListPage::Kassenbuch, "Kassenbuch", "KASSENBUCH", "kassenbuch", "KASSENBUCH", "Kassenbuch-Eintrag", "Kassenbuch-Eintrag",
     std::nullopt, LP::CashBook, true, {{"tbtnKassenbuchZeitraum", CashBookPeriod}}, {"KASSENBUCH"}, cashBookList},
    // The open items open their invoice and print their list; nothing is made or deleted there.
    {ListPage::OffenePosten, "OffenePosten", "OFFENE POSTEN", "offeneposten", kPaymentsModule, "Rechnung", "Rechnungen",
     std::nullopt, LP::OpenItems, false,
     {{"tbtnOffenePostenZahlung", PaymentEntry}, {"tbtnOffenePostenStichtag", OpenItemsOnDay},
      {"tbtnOffenePostenCsv", OpenItemsCsv}, {"tbtnOffenePostenMahnlauf", Dunning}},
     {"KUNDEN", "RECHNUNG"}, openItemList},
};

}

// The span covers the entries in the table's order.
std::span<const ListPageEntry> listPages()
{
    return kListPages;
}

const ListPageEntry *listPageEntry(int page)
{
    // A linear scan over the nine entries; numbers 9 to 12 and any other number without an entry
    // give nullptr.
    for (const ListPageEntry &entry : kListPages)
        if (int(entry.page) == page)
            return &entry;
    return nullptr;
}

QList<ListPage> listPagesFollowing(const QString &table)
{
    QList<ListPage> pages;
    for (const ListPageEntry &entry : kListPages)
        if (entry.followedTables.contains(table))
            pages << entry.page;
    return pages;
}

ListQuery listQuery(ListPage page, const ListFilter &filter)
{
    const ListPageEntry *entry = listPageEntry(page);
    // An unknown page yields a default-constructed ListQuery.
    return entry ? entry->query(filter) : ListQuery();
}

QString emptyListNounForOpen(ListPage page)
{
    const ListPageEntry *entry = listPageEntry(page);
    // Empty for an unknown page.
    return entry ? QString::fromUtf8(entry->nounForOpen) : QString();
}

QString emptyListNounForDelete(ListPage page)
{
    const ListPageEntry *entry = listPageEntry(page);
    return entry ? QString::fromUtf8(entry->nounForDelete) : QString();
}

bool isListPage(int page)
{
    return listPageEntry(page) != nullptr;
}

TBelegType belegTypeOf(ListPage page)
{
    const ListPageEntry *entry = listPageEntry(page);
    // Pages without a document kind, and unknown pages, give invoices.
    return entry && entry->documents ? *entry->documents : TBelegType::btRechnung;
}

bool isDocumentPage(ListPage page)
{
    const ListPageEntry *entry = listPageEntry(page);
    return entry && entry->documents;
}

QList<PrintMenuItem> printMenuItems(ListPage page)
{
    QList<PrintMenuItem> items;
    // Non-document pages therefore get the invoice entries; each entry's text, enabled flag and
    // item are copied as they are.
    for (const PrintMenuEntry &entry : printMenuEntries(belegTypeOf(page), PrintPlace::List))
        items.append({entry.text, entry.enabled, entry.item});
    return items;
}

int moduleButtonIndex(int row, int column)
{
    // Equals (row − 1) × 5 + (column − 1): row 1 column 1 gives 0, row 1 column 5 gives 4, row 2
    // column 1 gives 5.
    return row * 5 + column - 6;
}

}
