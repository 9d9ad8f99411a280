#pragma once
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace velmo {

class PriceLookup;
struct PricedItem;

// One billable line of a document (a row of POSITIONEN with STATUS below 90).
struct TPosition
{
    QString nr;            // catalogue number BEB.NR
    QString bezeichnung;
    QString technikerKrz;
    int technikerNr = 0;   // 0 = no technician
    double menge = 0;
    double einzelpreis = 0;
    double preis = 0;      // line amount, rounded to cents
    int bebSatzNr = 0;     // 0 = no catalogue record yet
    int status = 0;        // 0, or separator group 1, 2, 4, 8, 16
    QString istPrivat;     // "T" private service
    int bebKombi = 0;
    int kombiSatzNr = 0;   // link number to the combination rows
    QString istReklamiert = QStringLiteral("F");
    int bebGrpNr = 0;      // group 1 is material
    double mwstSatz = 0;

    bool isMaterial() const { return bebGrpNr == 1; }
};

// A combination row (STATUS 90 material, 91 cost statement); it carries no price.
struct TKombiPosition
{
    QString nr;
    QString bezeichnung;
    int bebSatzNr = 0;
    int typ = 90;
    double menge = 0;
    int kombiSatzNr = 0;
};

struct PositionTotals
{
    double leistungen = 0;
    double material = 0;
    double brutto = 0;
};

// The positions and combination rows of the document in the editor, with the rules for entering,
// pricing, moving, compressing and deleting them. No widgets: the position grid shows this list.
class PositionList
{
public:
    // Quantity × unit price, rounded half away from zero to cents.
    static double linePrice(double menge, double einzelpreis);
    // A leading "-", "+", "*", "/" or "=" chooses separator group 1, 2, 4, 8 or 16 and is removed
    // from `typed`; without one the status is 0.
    static int takeSeparatorSign(QString &typed);
    static QString notFoundMessage(const QString &typed);

    QList<TPosition> &positions() { return m_positions; }
    const QList<TPosition> &positions() const { return m_positions; }
    QList<TKombiPosition> &kombis() { return m_kombis; }
    const QList<TKombiPosition> &kombis() const { return m_kombis; }

    // Empty: no position with a catalogue record.
    bool isEmpty() const;
    void clear();
    int appendEmptyRow();

    enum class Entry { Entered, NotFound, Declined };
    // Asked before an item is put in; false ends the entry without a change.
    using AcceptItem = std::function<bool(const PricedItem &item)>;

    // Puts the catalogue item typed into row `row` (appended when row == count), priced from the
    // price list. NotFound when the item has no price in the list; the row then stays as it was.
    // `autoFillTechnician`: a new service below another row takes that row's technician.
    Entry enterCatalogueNumber(int row, const QString &typed, PriceLookup &lookup, int priceListNr,
                               bool autoFillTechnician, const AcceptItem &accept = {});
    // The same for an item already looked up in the list (nothing: NotFound), with its separator status.
    Entry enterItem(int row, const std::optional<PricedItem> &item, int status, bool autoFillTechnician,
                    const AcceptItem &accept = {});

    // The quantity of the item over all positions of the document.
    double quantityOf(int bebSatzNr) const;
    // True when `adding` more of the item would pass its most per document (0 = no limit).
    bool exceedsMaximum(const PricedItem &item, double adding) const;
    void setQuantity(int row, double menge);
    void setUnitPrice(int row, double einzelpreis);
    void setTechnician(int row, int technikerNr, const QString &krz);

    // New prices from another list; items without a price there keep theirs.
    void reprice(PriceLookup &lookup, int priceListNr);

    bool moveUp(int row);
    bool moveDown(int row);
    // Removes the position rows and combination rows with this link number.
    void removeLinked(int kombiSatzNr);
    void removeRow(int row);
    // Merges rows of the same catalogue record into the first of them (quantities added; the first
    // keeps its technician, status and unit price) and removes duplicated combination rows.
    void compress();
    // Drops rows that have no catalogue record.
    void removeUnfilledRows();

    int nextLinkNumber() const;
    PositionTotals totals() const;

private:
    void fill(TPosition &position, const PricedItem &item) const;

    QList<TPosition> m_positions;
    QList<TKombiPosition> m_kombis;
};

}
