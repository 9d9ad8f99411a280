/*
 * Fills the PREISE rows of price lists. createList inserts the list header and one row per
 * catalogue item, stores any downloaded lines and generates the prices; refreshLists regenerates
 * existing lists; both commit at the end. For each list, generateList walks the BEL, private and
 * material sections in turn. A BEL section whose source is the download takes its prices from
 * "number=price" lines; every other section takes the source list's price or the base price, times
 * the section's multiplier. repriceItem rebuilds one item's row in every list.
 */
#include "catalogue/pricelistgenerator.h"
#include "common/progress.h"
#include "common/textutils.h"
#include "data/datamodule.h"
#include "data/fb/savepointguard.h"

#include <QHash>
#include <QLocale>

#include <optional>

namespace velmo {

namespace {

// The order in which generateList handles the sections; each finished section takes one progress
// step.
constexpr TBEBType kSections[] = {TBEBType::btBEL, TBEBType::btPrivat, TBEBType::btMaterial};

// A price of a downloaded file: a decimal comma is read as a point; anything else that is not a
// number counts as 0.
double downloadedPrice(const QString &text)
{
    QString number = text.trimmed();
    // Only the first comma becomes a point: " 12,5 " gives 12.5, while "1.234,50" becomes
    // "1.234.50" and so counts as 0.
    const qsizetype comma = number.indexOf(QLatin1Char(','));
    if (comma >= 0)
        number[comma] = QLatin1Char('.');
    bool ok = false;
    const double value = QLocale::c().toDouble(number, &ok);
    return ok ? value : 0.0;
}

// The price a downloaded file gives an item ("item number=price"), if it names it.
std::optional<double> downloadedPriceOf(const QStringList &lines, const QString &bebNr)
{
    for (const QString &line : lines) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Both sides are trimmed before comparing; the first matching line wins and later
        // duplicates are ignored.
        if (equals >= 0 && line.left(equals).trimmed() == bebNr.trimmed())
            return downloadedPrice(line.mid(equals + 1));
    }
    return std::nullopt;
}

// The kind of a catalogue item, and so the section that prices it, from BEB.GRPNR and BEB.ISTPRIVAT.
TBEBType kindOf(const QVariant &grpNr, const QVariant &istPrivat)
{
    return bebTypeOf(grpNr.isValid() ? std::optional<int>(grpNr.toInt()) : std::nullopt, istPrivat.toString());
}

// A source price times the multiplier. A price the list computes from a percentage is billed in cents and so
// rounded to cents; a price taken over as it is keeps its four decimals (precious metal per gram).
double pricedFrom(double sourcePrice, double multiplier)
{
    // Example: a source price of 10 with a multiplier of 1.1 gives 11, rounded to cents.
    return multiplier == 1.0 ? roundUnitPrice(sourcePrice) : roundCents(sourcePrice * multiplier);
}
double pricedFrom(const QVariant &sourcePrice, double multiplier) { return pricedFrom(sourcePrice.toDouble(), multiplier); }

// A NULL price read from the database counts as no price, just like a missing one.
bool hasPrice(const QVariant &price) { return price.isValid() && !price.isNull(); }

}

// A row of a list with what the generation needs of its catalogue item.
struct PriceListGenerator::ListItem
{
    int bebSatzNr = 0;
    TBEBType section = TBEBType::btBEL;
    QVariant basePrice;  // BEB.PREIS, invalid when empty
};

int PriceListGenerator::createList(const TPreislisteData &settings, const QStringList &downloadLines,
                                   Progress &progress)
{
    fb::Database &db = m_data.db();
    // Four steps: one for the rows, then one per section in generateList.
    progress.setMaximum(4);
    const int nr = int(m_data.GetGenID(QStringLiteral("GEN_PREISLSTNR")));
    fb::SavepointGuard guard(db);
    db.execute(QStringLiteral("INSERT INTO PREISLST (NR, BEZEICHNUNG, BEL2PL, BEL2FAKTOR, PRIVATPL, PRIVATFAKTOR, "
                              "MATERIALPL, MATERIALFAKTOR) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
               {nr, settings.Bez, settings.iBELPLNr, settings.dBELFaktor, settings.iPrivatPLNr,
                settings.dPrivatFaktor, settings.iMaterialPLNr, settings.dMaterialFaktor});
    db.execute(QStringLiteral("DELETE FROM PREISE WHERE PREISLISTENNR = ?"), {nr});  // rows an old list left
    // Every catalogue item gets a row with its BEBNR copied but no PREIS given; the sections fill
    // in the prices afterwards.
    db.execute(QStringLiteral("INSERT INTO PREISE (PREISLISTENNR, BEBSATZNR, BEBNR) "
                              "SELECT CAST(? AS INTEGER), SATZNR, NR FROM BEB"),
               {nr});
    progress.step();
    // The downloaded lines are kept with the list only when its BEL source is the download, so
    // later refreshes and repriceItem can read them again.
    if (settings.iBELPLNr == kSourceDownload && !downloadLines.isEmpty())
        db.execute(QStringLiteral("UPDATE OR INSERT INTO PREISLSTDOWNLOAD (PREISLISTENNR, ZEILEN) VALUES (?, ?) "
                                  "MATCHING (PREISLISTENNR)"),
                   {nr, downloadLines.join(QLatin1Char('\n'))});
    generateList(nr, downloadLines, progress);
    guard.release();
    m_data.CommitChanges();
    return nr;
}

void PriceListGenerator::refreshLists(int listNr, Progress &progress)
{
    PriceListStore store(m_data);
    QList<int> numbers;
    if (listNr == kAllLists) {
        for (const StoredPriceList &list : store.lists(PriceListStore::Order::ByNumber))
            numbers.append(list.nr);
    } else if (store.list(listNr)) {
        numbers.append(listNr);
    }
    // Three steps per list, one per section; a listNr that names no list gives no work.
    progress.setMaximum(3 * int(numbers.size()));
    fb::SavepointGuard guard(m_data.db());
    for (int nr : numbers)
        generateList(nr, {}, progress);
    guard.release();
    m_data.CommitChanges();
}

void PriceListGenerator::generateList(int listNr, const QStringList &downloadLines, Progress &progress)
{
    const std::optional<StoredPriceList> list = PriceListStore(m_data).list(listNr);
    if (!list)
        return;
    const QList<ListItem> items = itemsOf(listNr);
    for (TBEBType section : kSections) {
        const SectionSource source = list->sourceOf(section);
        if (section == TBEBType::btBEL && source.list == kSourceDownload)
            // The file's prices, as downloaded; without the file (a list of an earlier version) the prices stay.
            applyDownloadedPrices(listNr, downloadLines.isEmpty() ? downloadedLines(listNr) : downloadLines);
        else
            generateSection(listNr, section, source, items);
        progress.step();
    }
}

QList<PriceListGenerator::ListItem> PriceListGenerator::itemsOf(int listNr)
{
    QList<ListItem> items;
    // Only items that already have a row in this list are priced, and each item's kind decides its
    // section.
    const QList<fb::Row> rows = m_data.db().query(
        QStringLiteral("SELECT PR.BEBSATZNR, B.GRPNR, B.ISTPRIVAT, B.PREIS "
                       "FROM PREISE PR JOIN BEB B ON B.SATZNR = PR.BEBSATZNR WHERE PR.PREISLISTENNR = ?"),
        {listNr});
    for (const fb::Row &row : rows)
        items.append({row[0].toInt(), kindOf(row[1], row[2]), row[3]});
    return items;
}

void PriceListGenerator::generateSection(int listNr, TBEBType section, const SectionSource &source,
                                         const QList<ListItem> &items)
{
    fb::Database &db = m_data.db();
    // With the base prices as the source, prices come from BEB.PREIS carried in the items;
    // otherwise the source list's rows are read once into a hash.
    const bool fromBasePrices = source.list == kSourceBasePrices;
    QHash<int, QVariant> sourcePrices;
    if (!fromBasePrices) {
        const QList<fb::Row> rows = db.query(
            QStringLiteral("SELECT BEBSATZNR, PREIS FROM PREISE WHERE PREISLISTENNR = ?"), {source.list});
        for (const fb::Row &row : rows)
            sourcePrices.insert(row[0].toInt(), row[1]);
    }
    const double multiplier = multiplierOf(source.percent);
    // One prepared statement is reused for every item of the section.
    fb::Statement update =
        db.prepare(QStringLiteral("UPDATE PREISE SET PREIS = ? WHERE PREISLISTENNR = ? AND BEBSATZNR = ?"));
    for (const ListItem &item : items) {
        if (item.section != section)
            continue;
        // A source without a price for the item leaves the item's price in this list as it is: an
        // emptied price would make the item unusable on documents.
        const QVariant sourcePrice = fromBasePrices ? item.basePrice : sourcePrices.value(item.bebSatzNr);
        if (hasPrice(sourcePrice))
            update.execute({pricedFrom(sourcePrice, multiplier), listNr, item.bebSatzNr});
    }
}

QStringList PriceListGenerator::downloadedLines(int listNr)
{
    const QString text =
        m_data.db().scalar(QStringLiteral("SELECT ZEILEN FROM PREISLSTDOWNLOAD WHERE PREISLISTENNR = ?"), {listNr}).toString();
    // The lines were stored joined by "\n"; empty parts are skipped.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void PriceListGenerator::applyDownloadedPrices(int listNr, const QStringList &lines)
{
    fb::Statement update =
        m_data.db().prepare(QStringLiteral("UPDATE PREISE SET PREIS = ? WHERE PREISLISTENNR = ? AND BEBNR = ?"));
    for (const QString &line : lines) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString bebNr = line.left(equals).trimmed();
        // Lines whose number cannot be an item number are skipped; a number with no row in this
        // list updates nothing.
        if (!fitsBebNr(m_data, bebNr))
            continue;
        // Downloaded prices are taken over as they are, rounded like a multiplier of 1 in
        // pricedFrom rather than to cents.
        update.execute({roundUnitPrice(downloadedPrice(line.mid(equals + 1))), listNr, bebNr});
    }
}

void PriceListGenerator::repriceItem(const QString &bebNr)
{
    if (!fitsBebNr(m_data, bebNr))
        return;
    const QVariant satzNr = m_data.db().scalar(QStringLiteral("SELECT SATZNR FROM BEB WHERE NR = ?"), {bebNr});
    if (satzNr.isValid())
        repriceItem(satzNr.toInt());
}

void PriceListGenerator::repriceItem(int bebSatzNr)
{
    fb::Database &db = m_data.db();
    const QList<fb::Row> found = db.query(
        QStringLiteral("SELECT SATZNR, NR, PREIS, GRPNR, ISTPRIVAT FROM BEB WHERE SATZNR = ?"), {bebSatzNr});
    // An unknown SATZNR changes nothing.
    if (found.isEmpty())
        return;
    const fb::Row &item = found.first();
    const QString bebNr = item[QStringLiteral("NR")].toString();
    const double basePrice = item[QStringLiteral("PREIS")].toDouble();
    const TBEBType section = kindOf(item[QStringLiteral("GRPNR")], item[QStringLiteral("ISTPRIVAT")]);

    // Lists are handled by name, so a list whose source is another list finds that list's new row
    // only if that list came earlier in this loop.
    const QList<StoredPriceList> lists = PriceListStore(m_data).lists(PriceListStore::Order::ByName);
    // What the lists had for the item: a downloaded price the file does not name stays.
    QHash<int, QVariant> before;
    // Read before the DELETE below, which removes the item's row from every list.
    for (const fb::Row &row : db.query(QStringLiteral("SELECT PREISLISTENNR, PREIS FROM PREISE WHERE BEBSATZNR = ?"), {bebSatzNr}))
        before.insert(row[0].toInt(), row[1]);
    fb::SavepointGuard guard(db);
    // All of the item's rows go, then one row per list is inserted, so lists that had no row for
    // the item get one too.
    db.execute(QStringLiteral("DELETE FROM PREISE WHERE BEBSATZNR = ?"), {bebSatzNr});
    fb::Statement readSourcePrice =
        db.prepare(QStringLiteral("SELECT PREIS FROM PREISE WHERE PREISLISTENNR = ? AND BEBSATZNR = ?"));
    fb::Statement insert = db.prepare(QStringLiteral(
        "INSERT INTO PREISE (PREISLISTENNR, BEBSATZNR, BEBNR, PLANZEIT, PREIS) VALUES (?, ?, ?, 0, ?)"));
    for (const StoredPriceList &list : lists) {
        const SectionSource source = list.sourceOf(section);
        if (source.list == kSourceDownload) {
            // Order of choice: the file's price, else the price the list had, else the base price;
            // e.g. a file without the item and an old price of 12.5 keeps 12.5.
            const std::optional<double> downloaded = downloadedPriceOf(downloadedLines(list.nr), bebNr);
            const QVariant kept = before.value(list.nr);
            insert.execute({list.nr, bebSatzNr, bebNr,
                            downloaded ? QVariant(roundUnitPrice(*downloaded))
                                       : hasPrice(kept) ? kept : QVariant(roundUnitPrice(basePrice))});
            continue;
        }
        // Unlike generateSection, a zero percentage falls back to the list's factor, and to 1 when
        // that is 0 as well.
        const double multiplier =
            source.percent != 0 ? multiplierOf(source.percent) : (list.faktor != 0 ? list.faktor : 1.0);
        double price = basePrice;
        if (source.list != kSourceBasePrices) {
            const QList<fb::Row> rows = readSourcePrice.query({source.list, bebSatzNr});
            // A missing or zero source price falls back to the base price: with a base of 20, no
            // source row and a multiplier of 1, the list gets roundUnitPrice(20).
            const double sourcePrice = rows.isEmpty() ? 0.0 : rows.first()[0].toDouble();
            if (sourcePrice != 0)
                price = sourcePrice;
        }
        insert.execute({list.nr, bebSatzNr, bebNr, pricedFrom(price, multiplier)});
    }
    guard.release();
    m_data.CommitChanges();
}

}
