/*
 * Keeps the editor's rows as two lists: priced positions and combination rows tied to them by
 * kombiSatzNr. Entering, inserting and the setters recompute preis from menge and the rounded unit
 * price each time, so the line amount never lags behind its inputs. New link numbers come from
 * nextLinkNumber, one above the highest in either list, so a freshly assigned link matches no
 * existing row. compress and saving both start from removeUnfilledRows, so rows without a
 * catalogue record never take part in merging or storing.
 */
#include "documents/position.h"
#include "common/vattotals.h"

#include "catalogue/pricelookup.h"
#include "common/textutils.h"

#include <algorithm>

namespace velmo {

NextEntryField nextEntryField(PositionField field, bool isMaterial, bool jumpLookUpFields)
{
    switch (field) {
    // Material rows visit Techniker first; a service skips straight to the quantity.
    case PositionField::Nr: return {isMaterial ? PositionField::Techniker : PositionField::Menge, false};
    case PositionField::Techniker: return {PositionField::Menge, false};
    case PositionField::Menge:
        return jumpLookUpFields ? NextEntryField{PositionField::Nr, true} : NextEntryField{PositionField::Einzelpreis, false};
    case PositionField::Einzelpreis: return {PositionField::Preis, false};
    // Preis has no further field, so it falls through to the next row's number.
    case PositionField::Preis: break;
    }
    return {PositionField::Nr, true};
}

double PositionList::linePrice(double menge, double einzelpreis)
{
    // The unit price is rounded before the product is rounded again. Example: menge 3, einzelpreis
    // 1.23456 becomes 1.2346, and 3 × 1.2346 = 3.7038 gives 3.70.
    return roundCents(menge * roundUnitPrice(einzelpreis));
}

double PositionList::unitPriceFor(double preis, double menge)
{
    // A zero quantity gives unit price 0 instead of dividing by zero. Example: line amount 10.00
    // over menge 3 gives 3.3333.
    return menge != 0 ? roundUnitPrice(preis / menge) : 0.0;
}

int PositionList::takeSeparatorSign(QString &typed)
{
    static const QString signs = QStringLiteral("-+*/=");
    static const int groups[] = {1, 2, 4, 8, 16};
    // The sign's position in `signs` is also its index into `groups`. Example: "*12" finds index
    // 2, returns group 4 and leaves "12". An empty string or any other first character returns 0
    // and leaves `typed` untouched.
    const int index = typed.isEmpty() ? -1 : int(signs.indexOf(typed.at(0)));
    if (index < 0)
        return 0;
    typed = typed.mid(1).trimmed();
    return groups[index];
}

QString PositionList::notFoundMessage(const QString &typed)
{
    return QStringLiteral("Die BEB-Position mit der Nummer %1 existiert nicht.\r\rBitte wiederholen Sie die Eingabe.")
        .arg(typed);
}

bool PositionList::isEmpty() const
{
    // Rows with bebSatzNr 0 do not count, so a list holding only blank rows is empty.
    return std::none_of(m_positions.cbegin(), m_positions.cend(),
                        [](const TPosition &p) { return p.bebSatzNr != 0; });
}

void PositionList::clear()
{
    m_positions.clear();
    m_kombis.clear();
}

int PositionList::appendEmptyRow()
{
    m_positions.append(TPosition());
    return int(m_positions.size()) - 1;
}

void PositionList::fill(TPosition &position, const PricedItem &item) const
{
    // This compares against the old record before bebSatzNr is overwritten. Putting a different
    // item into the row drops its batch, while re-entering the same item keeps it.
    if (position.bebSatzNr != item.bebSatzNr)
        position.charge.clear();  // a batch belongs to its material
    position.nr = item.bebNr;
    position.bezeichnung = item.bebBezeichnung;
    position.einzelpreis = roundUnitPrice(item.preisePreis);
    position.bebSatzNr = item.bebSatzNr;
    position.istPrivat = item.bebIstPrivat;
    position.bebKombi = item.bebKombi;
    position.bebGrpNr = item.bebGrpNr;
    position.mwstSatz = item.mwstSatz;
}

PositionList::Entry PositionList::enterItem(int row, const std::optional<PricedItem> &item, int status,
                                            bool autoFillTechnician, const AcceptItem &accept)
{
    // `row` may equal the count to append a row; anything beyond that is reported as NotFound,
    // like a missing item.
    if (!item || row < 0 || row > m_positions.size())
        return Entry::NotFound;
    // The acceptance check runs before any change, so Declined leaves the list exactly as it was.
    if (accept && !accept(*item))
        return Entry::Declined;

    if (row == m_positions.size())
        appendEmptyRow();
    TPosition &position = m_positions[row];
    // Both flags must be taken before fill overwrites bebSatzNr. Replacing the item in a row with
    // menge 5 keeps 5; a new row, or one with quantity 0, gets 1.
    const bool isNew = position.bebSatzNr == 0;
    const bool hadQuantity = !isNew && position.menge != 0;
    fill(position, *item);
    position.status = status;
    if (!hadQuantity)
        position.menge = 1;
    position.preis = linePrice(position.menge, position.einzelpreis);
    // An existing link is kept, so the combination rows already tied to this row stay attached
    // when its item changes.
    if (position.kombiSatzNr == 0)
        position.kombiSatzNr = nextLinkNumber();
    // The technician is copied only into a row that was empty, only for services, and only when
    // there is a row above it.
    if (isNew && autoFillTechnician && row > 0 && !position.isMaterial()) {
        position.technikerKrz = m_positions[row - 1].technikerKrz;
        position.technikerNr = m_positions[row - 1].technikerNr;
    }
    return Entry::Entered;
}

void PositionList::insertItem(int row, const PricedItem &item, double menge, bool autoFillTechnician)
{
    // An out-of-range row is clamped rather than rejected: -3 becomes 0, and count + 5 becomes
    // count. Unlike enterItem, this always takes a fresh link number.
    row = std::clamp(row, 0, int(m_positions.size()));
    TPosition position;
    fill(position, item);
    position.menge = menge;
    position.preis = linePrice(menge, position.einzelpreis);
    position.kombiSatzNr = nextLinkNumber();
    if (autoFillTechnician && row > 0 && !position.isMaterial()) {
        position.technikerKrz = m_positions[row - 1].technikerKrz;
        position.technikerNr = m_positions[row - 1].technikerNr;
    }
    m_positions.insert(row, position);
}

double PositionList::quantityOf(int bebSatzNr) const
{
    double sum = 0;
    for (const TPosition &p : m_positions)
        if (p.bebSatzNr == bebSatzNr)
            sum += p.menge;
    return sum;
}

bool PositionList::exceedsMaximum(const PricedItem &item, double adding) const
{
    // A limit of 0 or below means no limit. Example: limit 2, 1.5 already entered, adding 1 gives
    // 2.5 > 2, so the result is true.
    return item.bebAnzahlInPos > 0 && quantityOf(item.bebSatzNr) + adding > item.bebAnzahlInPos;
}

void PositionList::setQuantity(int row, double menge)
{
    // There is no bounds check here or in the setters below, so `row` must be a valid index.
    TPosition &position = m_positions[row];
    position.menge = menge;
    position.preis = linePrice(menge, position.einzelpreis);
}

void PositionList::setUnitPrice(int row, double einzelpreis)
{
    TPosition &position = m_positions[row];
    position.einzelpreis = roundUnitPrice(einzelpreis);
    position.preis = linePrice(position.menge, position.einzelpreis);
}

void PositionList::setTechnician(int row, int technikerNr, const QString &krz)
{
    m_positions[row].technikerNr = technikerNr;
    // Technician 0 clears the abbreviation, whatever `krz` holds.
    m_positions[row].technikerKrz = technikerNr != 0 ? krz : QString();
}

void PositionList::setBatch(int row, const QString &charge)
{
    m_positions[row].charge = charge.trimmed();
}

QList<int> PositionList::reprice(PriceLookup &lookup, int priceListNr)
{
    QList<int> kept;
    // Blank rows are skipped and not reported; the returned rows come in ascending order.
    for (int row = 0; row < m_positions.size(); ++row) {
        TPosition &position = m_positions[row];
        if (position.bebSatzNr == 0)
            continue;
        if (const std::optional<PricedItem> item = lookup.find(position.bebSatzNr, priceListNr)) {
            position.einzelpreis = roundUnitPrice(item->preisePreis);
            position.preis = linePrice(position.menge, position.einzelpreis);
        } else {
            kept << row;
        }
    }
    return kept;
}

bool PositionList::moveUp(int row)
{
    if (row < 1 || row >= m_positions.size())
        return false;
    m_positions.swapItemsAt(row, row - 1);
    return true;
}

bool PositionList::moveDown(int row)
{
    if (row < 0 || row + 1 >= m_positions.size())
        return false;
    m_positions.swapItemsAt(row, row + 1);
    return true;
}

bool PositionList::moveTo(int from, int to)
{
    // `to` is an insertion point in the old list, so to == from and to == from + 1 would change
    // nothing. Example: in rows a b c d e, from 1 and to 4 calls move(1, 3) and gives a c d b e.
    if (from < 0 || from >= m_positions.size() || to < 0 || to > m_positions.size() || to == from || to == from + 1)
        return false;
    m_positions.move(from, to > from ? to - 1 : to);
    return true;
}

void PositionList::addCombination(int kombiSatzNr, int bebSatzNr, const QString &nr, const QString &bezeichnung,
                                  int typ, double menge)
{
    TKombiPosition k;
    k.nr = nr;
    k.bezeichnung = bezeichnung;
    k.bebSatzNr = bebSatzNr;
    k.typ = typ;
    k.menge = menge;
    k.kombiSatzNr = kombiSatzNr;
    m_kombis.append(k);
}

QString PositionList::ownerNumberOf(int kombiSatzNr) const
{
    // The first position with the link wins.
    for (const TPosition &p : m_positions)
        if (p.kombiSatzNr == kombiSatzNr)
            return p.nr;
    return {};
}

void PositionList::removePositionOnly(int row)
{
    // Unlike the setters, an out-of-range row is ignored.
    if (row >= 0 && row < m_positions.size())
        m_positions.removeAt(row);
}

void PositionList::removeCombinationsOf(int kombiSatzNr)
{
    m_kombis.removeIf([&](const TKombiPosition &k) { return k.kombiSatzNr == kombiSatzNr; });
}

void PositionList::removeLinked(int kombiSatzNr)
{
    m_positions.removeIf([&](const TPosition &p) { return p.kombiSatzNr == kombiSatzNr; });
    m_kombis.removeIf([&](const TKombiPosition &k) { return k.kombiSatzNr == kombiSatzNr; });
}

void PositionList::removeRow(int row)
{
    if (row < 0 || row >= m_positions.size())
        return;
    const TPosition &position = m_positions.at(row);
    // A linked row takes with it every position and combination row sharing its link; a row with
    // link 0 goes alone.
    if (position.kombiSatzNr != 0)
        removeLinked(position.kombiSatzNr);
    else
        m_positions.removeAt(row);
}

void PositionList::compress()
{
    // Blank rows go first so they can never serve as a merge target.
    removeUnfilledRows();
    for (int i = 0; i < m_positions.size(); ++i) {
        // `j` is not advanced after takeAt, because the next row slides into index j. Example:
        // A(2), B, A(3) with equal price, status and batch become A(5), B.
        for (int j = i + 1; j < m_positions.size();) {
            const TPosition &first = m_positions.at(i);
            const TPosition &other = m_positions.at(j);
            const bool mergeable = other.bebSatzNr == first.bebSatzNr && other.status == first.status
                                   && other.charge == first.charge
                                   && roundUnitPrice(other.einzelpreis) == roundUnitPrice(first.einzelpreis);
            if (!mergeable) {
                ++j;
                continue;
            }
            const TPosition merged = m_positions.takeAt(j);
            TPosition &kept = m_positions[i];
            kept.menge += merged.menge;
            kept.preis = linePrice(kept.menge, kept.einzelpreis);
            // The absorbed row's combination rows are dropped when its link differs from the kept
            // row's; the kept row's combination rows remain.
            if (merged.kombiSatzNr != 0 && merged.kombiSatzNr != kept.kombiSatzNr)
                m_kombis.removeIf([&](const TKombiPosition &k) { return k.kombiSatzNr == merged.kombiSatzNr; });
        }
    }
    // Only the first combination row for each bebSatzNr survives, whatever its link number. The
    // inner loop runs backwards so removeAt never shifts an index that is still to be checked.
    for (int i = 0; i < m_kombis.size(); ++i) {
        const int satzNr = m_kombis.at(i).bebSatzNr;
        for (int j = int(m_kombis.size()) - 1; j > i; --j)
            if (m_kombis.at(j).bebSatzNr == satzNr)
                m_kombis.removeAt(j);
    }
}

void PositionList::removeUnfilledRows()
{
    // A row with a record but an empty number is dropped too.
    m_positions.removeIf([](const TPosition &p) { return p.bebSatzNr == 0 || p.nr.isEmpty(); });
}

int PositionList::nextLinkNumber() const
{
    // Starting from 0 makes an empty list give link number 1.
    int highest = 0;
    for (const TPosition &p : m_positions)
        highest = std::max(highest, p.kombiSatzNr);
    for (const TKombiPosition &k : m_kombis)
        highest = std::max(highest, k.kombiSatzNr);
    return highest + 1;
}

PositionTotals PositionList::totals() const
{
    VatTotals vat;
    // Each line amount goes in with its rate and material flag; VatTotals splits services from
    // material and computes VAT and gross from those sums.
    for (const TPosition &p : m_positions)
        vat.add(p.preis, p.mwstSatz, p.isMaterial());
    PositionTotals sums;
    sums.leistungen = vat.serviceNet();
    sums.material = vat.materialNet();
    sums.mwst = vat.vat();
    sums.brutto = vat.gross();
    return sums;
}

}
