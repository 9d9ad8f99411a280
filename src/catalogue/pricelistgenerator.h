#pragma once
#include "catalogue/priceliststore.h"

#include <QStringList>

namespace velmo {

class Progress;
class TdmAllData;

// Computes and stores the prices of the price lists. A list is priced in three sections (statutory
// services, private services, materials), each from its own source — the catalogue's base prices or
// another list — plus its own percentage; the statutory section may instead take the prices of a
// downloaded price file. A price computed from a percentage is billed in cents and so rounded to cents
// (12.34 at -5 % is 11.72); a price taken over as it is keeps its four decimals. An item whose source has no
// price keeps the price it has in the list. The downloaded file of a list is kept with it
// (PREISLSTDOWNLOAD) and applied again on every re-pricing: downloaded prices change only by a new download.
//
// Each operation is all or nothing: a failure on the way leaves every list as it was, and the error is
// thrown on (fb::Error). A finished operation commits.
class PriceListGenerator
{
public:
    static constexpr int kAllLists = -1;

    explicit PriceListGenerator(TdmAllData &data) : m_data(data) {}

    // Stores a new list with the settings, gives it one row per catalogue item and prices the three
    // sections. `downloadLines` ("item number=price") are the prices of a downloaded file for a statutory
    // section whose source is kSourceDownload; they are taken as they are, without the percentage, and
    // items without a line get no price. Progress: maximum 4, one step for the rows and one per section.
    // Returns the new list's number.
    int createList(const TPreislisteData &settings, const QStringList &downloadLines, Progress &progress);

    // Prices the three sections of one list again, or of every list (kAllLists) one after another in
    // number order, each with its own settings. Prices typed by hand are overwritten, unless the source
    // has no price for the item; items without a row in a list stay without one. A statutory section from a
    // downloaded file takes its file's prices again (a list downloaded by an earlier version, whose file was
    // not kept, keeps the prices it has). Progress: maximum three times the number of lists, one step per
    // section.
    void refreshLists(int listNr, Progress &progress);

    // Prices one catalogue item afresh in every list, after the item was saved: the item's rows are
    // replaced by one row per list. Lists are handled in the order of their names. A section percentage
    // of 0 takes the list's general multiplier FAKTOR when that is set. A source list that has no price
    // (or 0) for the item — as every list later in the name order, whose row was just removed — yields
    // to the item's base price. In a statutory section from a downloaded file the item takes the file's price,
    // or keeps the price it had. Nothing happens for an unknown item.
    void repriceItem(int bebSatzNr);
    void repriceItem(const QString &bebNr);

private:
    struct ListItem;

    void generateList(int listNr, const QStringList &downloadLines, Progress &progress);
    QList<ListItem> itemsOf(int listNr);
    void generateSection(int listNr, TBEBType section, const SectionSource &source,
                         const QList<ListItem> &items);
    void applyDownloadedPrices(int listNr, const QStringList &lines);
    QStringList downloadedLines(int listNr);

    TdmAllData &m_data;
};

}
