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
    double einzelpreis = 0;  // unit price, up to four decimals
    double preis = 0;        // line amount, rounded to cents
    int bebSatzNr = 0;     // 0 = no catalogue record yet
    int status = 0;        // 0, or separator group 1, 2, 4, 8, 16
    QString istPrivat;     // "T" private service
    int bebKombi = 0;
    int kombiSatzNr = 0;   // link number to the combination rows
    QString istReklamiert = QStringLiteral("F");
    int bebGrpNr = 0;      // group 1 is material
    double mwstSatz = 0;
    QString charge;        // material: the batch it used (POSITIONEN.CHARGE); empty: none recorded

    bool isMaterial() const { return bebGrpNr == 1; }
    bool operator==(const TPosition &) const = default;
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
    bool operator==(const TKombiPosition &) const = default;
};

// The fields of a position the user types into, in the order Enter visits them.
enum class PositionField { Nr, Techniker, Menge, Einzelpreis, Preis };

struct NextEntryField
{
    PositionField field;
    bool nextRow;  // the field of the following row
};

// Where Enter takes the cursor once a field was accepted: from the number to the quantity (material to
// its technician first), then unit price and line price, then the next row's number. With the option
// JumpLookUpFields the quantity leads straight to the next row.
NextEntryField nextEntryField(PositionField field, bool isMaterial, bool jumpLookUpFields);

// The running totals of the editor, computed as the database computes the stored ones (VatTotals: the VAT
// per rate on the sum of the lines' net amounts).
struct PositionTotals
{
    double leistungen = 0;
    double material = 0;
    double mwst = 0;
    double brutto = 0;
};

// The positions and combination rows of the document in the editor, with the rules for entering,
// pricing, moving, compressing and deleting them. No widgets: the position grid shows this list.
class PositionList
{
public:
    // Quantity × unit price, rounded half away from zero to cents.
    static double linePrice(double menge, double einzelpreis);
    // The unit price for a typed line amount (four decimals).
    static double unitPriceFor(double preis, double menge);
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

    // Puts a catalogue item priced from the document's list (nothing: NotFound) into row `row` (appended
    // when row == count) with its separator status. A row that had a quantity keeps it.
    // `autoFillTechnician`: a new service below another row takes that row's technician.
    Entry enterItem(int row, const std::optional<PricedItem> &item, int status, bool autoFillTechnician,
                    const AcceptItem &accept = {});

    // Inserts a new position of the item at `row` (appended when row == count) with the quantity, a new link
    // number and, for a service, the technician of the row above when autoFillTechnician says so.
    void insertItem(int row, const PricedItem &item, double menge, bool autoFillTechnician);

    // The quantity of the item over all positions of the document.
    double quantityOf(int bebSatzNr) const;
    // True when `adding` more of the item would pass its most per document (0 = no limit).
    bool exceedsMaximum(const PricedItem &item, double adding) const;
    void setQuantity(int row, double menge);
    void setUnitPrice(int row, double einzelpreis);
    void setTechnician(int row, int technikerNr, const QString &krz);
    void setBatch(int row, const QString &charge);

    // New prices from another list. Items without a price there keep theirs; their rows are returned.
    QList<int> reprice(PriceLookup &lookup, int priceListNr);

    bool moveUp(int row);
    bool moveDown(int row);
    // Moves a position to another place (a row index of the list before the move; count = to the end).
    bool moveTo(int from, int to);
    // Adds a combination row to the position with the link number (STATUS 90 or 91).
    void addCombination(int kombiSatzNr, int bebSatzNr, const QString &nr, const QString &bezeichnung, int typ,
                        double menge);
    // The catalogue number of the position a combination row belongs to; empty when it has none.
    QString ownerNumberOf(int kombiSatzNr) const;
    // Removes only the position row; its combination rows stay.
    void removePositionOnly(int row);
    // Removes only the combination rows of the position with the link number.
    void removeCombinationsOf(int kombiSatzNr);
    // Removes the position rows and combination rows with this link number.
    void removeLinked(int kombiSatzNr);
    void removeRow(int row);
    // Merges rows of the same catalogue record, unit price, status and batch into the first of them
    // (quantities added, line amount = total quantity × unit price; the first keeps its technician) and
    // removes duplicated combination rows. Rows that differ in price or status stay as they are.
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
