#pragma once
#include "data/listquery.h"
#include "documents/documentprinting.h"

#include <QDate>
#include <QString>
#include <QVariantList>

namespace velmo {

// The list pages of the main window, by their page index.
// "Offene Posten" came later: its page follows the calendar, master data, system and internal pages.
enum class ListPage { Kunden = 1, Techniker = 2, Angebote = 3, Auftraege = 4, Rechnungen = 5, Kulanzen = 6, Briefe = 7, Kassenbuch = 8,
                      OffenePosten = 13 };
bool isListPage(int page);

// What decides which rows the lists show.
struct ListFilter
{
    bool hideCollectiveInvoices = false; // option HideSRRechnungen
    int recentDays = 60;                 // option AAKTage: 0 or less shows every quote, order and goodwill case
    QDate today;                         // also the day the open items are overdue on
    QDate cashBookFrom;                  // the cash book's period
    QDate cashBookTo;
};

ListQuery listQuery(ListPage page, const ListFilter &filter);

// Noun of the page in the messages about an empty list.
QString emptyListNounForOpen(ListPage page);
QString emptyListNounForDelete(ListPage page);

// The document kind of a document page (invoices for any other page).
TBelegType belegTypeOf(ListPage page);
bool isDocumentPage(ListPage page);

// The print menu of the document pages: its items as the page shows them.
struct PrintMenuItem {
    QString text;
    bool enabledOnPage;  // some papers exist for invoices only
    PrintItem item;
};
QList<PrintMenuItem> printMenuItems(ListPage page);

// Index of a start-page button: five buttons a row, rows and columns counted from 1.
int moduleButtonIndex(int row, int column);

}
