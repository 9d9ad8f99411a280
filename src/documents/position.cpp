#include "documents/position.h"

#include "catalogue/pricelookup.h"
#include "common/textutils.h"

#include <algorithm>

namespace velmo {

double PositionList::linePrice(double menge, double einzelpreis)
{
    return roundCents(menge * einzelpreis);
}

int PositionList::takeSeparatorSign(QString &typed)
{
    static const QString signs = QStringLiteral("-+*/=");
    static const int groups[] = {1, 2, 4, 8, 16};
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
    position.nr = item.bebNr;
    position.bezeichnung = item.bebBezeichnung;
    position.einzelpreis = item.preisePreis;
    position.bebSatzNr = item.bebSatzNr;
    position.istPrivat = item.bebIstPrivat;
    position.bebKombi = item.bebKombi;
    position.bebGrpNr = item.bebGrpNr;
    position.mwstSatz = item.mwstSatz;
}

PositionList::Entry PositionList::enterCatalogueNumber(int row, const QString &typed, PriceLookup &lookup,
                                                      int priceListNr, bool autoFillTechnician,
                                                      const AcceptItem &accept)
{
    QString number = typed.trimmed();
    const int status = takeSeparatorSign(number);
    if (number.isEmpty())
        return Entry::NotFound;
    return enterItem(row, lookup.findByNumber(number, priceListNr), status, autoFillTechnician, accept);
}

PositionList::Entry PositionList::enterItem(int row, const std::optional<PricedItem> &item, int status,
                                            bool autoFillTechnician, const AcceptItem &accept)
{
    if (!item || row < 0 || row > m_positions.size())
        return Entry::NotFound;
    if (accept && !accept(*item))
        return Entry::Declined;

    if (row == m_positions.size())
        appendEmptyRow();
    TPosition &position = m_positions[row];
    const bool isNew = position.bebSatzNr == 0;
    const bool hadQuantity = !isNew && position.menge != 0;
    fill(position, *item);
    position.status = status;
    if (!hadQuantity)
        position.menge = 1;
    position.preis = linePrice(position.menge, position.einzelpreis);
    if (position.kombiSatzNr == 0)
        position.kombiSatzNr = nextLinkNumber();
    if (isNew && autoFillTechnician && row > 0 && !position.isMaterial()) {
        position.technikerKrz = m_positions[row - 1].technikerKrz;
        position.technikerNr = m_positions[row - 1].technikerNr;
    }
    return Entry::Entered;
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
    return item.bebAnzahlInPos > 0 && quantityOf(item.bebSatzNr) + adding > item.bebAnzahlInPos;
}

void PositionList::setQuantity(int row, double menge)
{
    TPosition &position = m_positions[row];
    position.menge = menge;
    position.preis = linePrice(menge, position.einzelpreis);
}

void PositionList::setUnitPrice(int row, double einzelpreis)
{
    TPosition &position = m_positions[row];
    position.einzelpreis = einzelpreis;
    position.preis = linePrice(position.menge, einzelpreis);
}

void PositionList::setTechnician(int row, int technikerNr, const QString &krz)
{
    m_positions[row].technikerNr = technikerNr;
    m_positions[row].technikerKrz = technikerNr != 0 ? krz : QString();
}

void PositionList::reprice(PriceLookup &lookup, int priceListNr)
{
    for (TPosition &position : m_positions) {
        if (position.bebSatzNr == 0)
            continue;
        if (const std::optional<PricedItem> item = lookup.find(position.bebSatzNr, priceListNr)) {
            position.einzelpreis = item->preisePreis;
            position.preis = linePrice(position.menge, position.einzelpreis);
        }
    }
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
    if (position.kombiSatzNr != 0)
        removeLinked(position.kombiSatzNr);
    else
        m_positions.removeAt(row);
}

void PositionList::compress()
{
    removeUnfilledRows();
    for (int i = 0; i < m_positions.size(); ++i) {
        for (int j = i + 1; j < m_positions.size();) {
            if (m_positions.at(j).bebSatzNr != m_positions.at(i).bebSatzNr) {
                ++j;
                continue;
            }
            const TPosition merged = m_positions.takeAt(j);
            TPosition &first = m_positions[i];
            first.menge += merged.menge;
            first.preis = linePrice(first.menge, merged.einzelpreis);
            if (merged.kombiSatzNr != 0 && merged.kombiSatzNr != first.kombiSatzNr)
                m_kombis.removeIf([&](const TKombiPosition &k) { return k.kombiSatzNr == merged.kombiSatzNr; });
        }
    }
    for (int i = 0; i < m_kombis.size(); ++i) {
        const int satzNr = m_kombis.at(i).bebSatzNr;
        for (int j = int(m_kombis.size()) - 1; j > i; --j)
            if (m_kombis.at(j).bebSatzNr == satzNr)
                m_kombis.removeAt(j);
    }
}

void PositionList::removeUnfilledRows()
{
    m_positions.removeIf([](const TPosition &p) { return p.bebSatzNr == 0 || p.nr.isEmpty(); });
}

int PositionList::nextLinkNumber() const
{
    int highest = 0;
    for (const TPosition &p : m_positions)
        highest = std::max(highest, p.kombiSatzNr);
    for (const TKombiPosition &k : m_kombis)
        highest = std::max(highest, k.kombiSatzNr);
    return highest + 1;
}

PositionTotals PositionList::totals() const
{
    PositionTotals sums;
    for (const TPosition &p : m_positions) {
        (p.isMaterial() ? sums.material : sums.leistungen) += p.preis;
        sums.brutto += p.preis * (1 + p.mwstSatz / 100);
    }
    sums.brutto = roundCents(sums.brutto);
    return sums;
}

}
