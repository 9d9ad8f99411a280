#pragma once
#include <QDate>
#include <QString>
#include <QVariantList>

namespace velmo {

// The list pages of the main window, by their page index.
enum class ListPage { Kunden = 1, Techniker = 2, Angebote = 3, Auftraege = 4, Rechnungen = 5, Kulanzen = 6, Briefe = 7, Kassenbuch = 8 };

// What decides which rows the lists show.
struct ListFilter
{
    bool hideCollectiveInvoices = false; // option HideSRRechnungen
    int recentDays = 60;                 // option AAKTage: 0 or less shows every quote, order and goodwill case
    QDate today;
    QDate cashBookFrom;                  // the cash book's period
    QDate cashBookTo;
};

// How a list shows a column's values.
enum class ColumnFormat { Plain, Date, Currency, Amount, Percent };

// A column of a list: its name in the statement, the heading the grid shows and its format. The list's
// headings and formats come from here, so an empty list looks like a full one.
struct ListColumn
{
    QString name;
    QString heading;
    ColumnFormat format = ColumnFormat::Plain;
};

// A list's statement: values are bound, the order can be replaced by a column of the list.
struct ListQuery
{
    QString select;      // without ORDER BY
    QString defaultOrder;
    QVariantList params;
    QList<ListColumn> columns;  // in the order the statement selects them; the first is the key

    // The statement ordered by the default or by a column (0-based) of the list.
    QString sql(int sortColumn = -1, bool descending = false) const;
    // The position of a named column; -1 when the list has none.
    int columnOf(const QString &name) const;
};

ListQuery listQuery(ListPage page, const ListFilter &filter);

// Noun of the page in the messages about an empty list.
QString emptyListNounForOpen(ListPage page);
QString emptyListNounForDelete(ListPage page);

// The print menu of the document pages: its items as the page shows them.
struct PrintMenuItem {
    QString text;
    bool enabledOnPage;  // some papers exist for invoices only
};
QList<PrintMenuItem> printMenuItems(ListPage page);

// Index of a start-page button: five buttons a row, rows and columns counted from 1.
int moduleButtonIndex(int row, int column);

}
