#pragma once
#include "data/listquery.h"
#include "documents/documentprinting.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>
#include <span>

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

// A command of a page's toolbar: the button's object name and the command it runs (shell/commands.h).
struct PageCommand {
    const char *objectName;
    int command;
};

// What the page's print command prints.
enum class ListPagePrint {
    Nothing,            // customers and technicians print from their own list commands
    SelectedDocuments,  // the selected documents with their papers
    CashBook,           // the cash book of the period shown
    SelectedLetter,
    OpenItems,          // the open items on the day shown
};

// One list page of the main window: everything the program knows of it. A new page is a value of
// ListPage and one entry of listPages() (shell/mainlists.cpp).
struct ListPageEntry {
    ListPage page;
    const char *name;           // tab<name>, grid<name>, tbr<name>
    const char *heading;
    const char *helpTopic;
    const char *module;         // the rights module of its commands
    const char *nounForOpen;    // "Die Tabelle %1 ist leer." when there is nothing to open …
    const char *nounForDelete;  // … or to delete
    std::optional<TBelegType> documents;  // a document page: the kind of its documents
    ListPagePrint print;
    bool makesRecords;          // New and Delete act on it
    QList<PageCommand> commands;  // its own toolbar
    QStringList followedTables;   // a change of one of these tables (another workstation) reloads it
    ListQuery (*query)(const ListFilter &filter);  // its rows, columns, headings and formats
};

std::span<const ListPageEntry> listPages();
// nullptr when the page is no list page.
const ListPageEntry *listPageEntry(int page);
inline const ListPageEntry *listPageEntry(ListPage page) { return listPageEntry(int(page)); }
// The list pages a change of the table reloads.
QList<ListPage> listPagesFollowing(const QString &table);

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
