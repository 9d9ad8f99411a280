/*
 * Runs one document editor session for one kind: the shown header, the positions, the customer,
 * price list and private-patient flag, and whether the document may be changed. open and show load
 * a document and decide its read-only state again; save stores header and positions through
 * m_store. The nr, guid and version of the loaded header are carried into every save so that the
 * store can detect a change made elsewhere. Position edits go to m_positions; prices come from
 * m_lookup, and choices go through m_chooser's dialogs. Deleting, converting and printing use the
 * store, DocumentConversions and DocumentPrinting, and afterwards show a new document or reload
 * the stored one.
 */
#include "documents/documentsession.h"
#include "catalogue/materialbatches.h"
#include "common/storerefusal.h"

#include "catalogue/materialstock.h"
#include "catalogue/pricelookup.h"
#include "common/messages.h"
#include "common/storerefusal.h"
#include "common/textutils.h"
#include "data/datamodule.h"
#include "data/documentoperations.h"
#include "documents/documentconversions.h"
#include "documents/positionstore.h"

#include <algorithm>

#include <QLocale>

namespace velmo {

namespace {

// Formats a date with the given format, e.g. the program's short date format.
QString shortDate(const QDate &date, const QString &format)
{
    return date.toString(format);
}

// Documents dated before the euro are kept as they were billed, in DM.
bool isBeforeTheEuro(const QString &nr)
{
    // Compares the eight characters after the first one as text against the euro start.
    // "R20011231…" gives "20011231", which sorts before "20020101", so it counts as a DM document.
    return nr.mid(1, 8) < QLatin1String("20020101");
}

}

// The flag is true only when no part is empty, e.g. {"A", "", "C"} gives "A--C" and false; an
// empty list gives "" and true.
XmlOrderLabel xmlOrderLabel(const QStringList &parts)
{
    return {parts.join(QLatin1Char('-')),
            std::none_of(parts.cbegin(), parts.cend(), [](const QString &p) { return p.isEmpty(); })};
}

// Without a valid print date the "am …" part is left out, giving e.g. "Rechnung R1 wurde
// gedruckt.".
QString printedDocumentQuestion(const TBelegAttributes &kind, const QString &nr, const QDate &printedOn,
                                const QString &dateFormat)
{
    const QString when = printedOn.isValid() ? QStringLiteral("am %1 ").arg(shortDate(printedOn, dateFormat)) : QString();
    return QStringLiteral("%1 %2 wurde %3gedruckt.\r\rSind Sie sicher, daß Sie diesen gedruckten Beleg löschen "
                          "wollen?")
        .arg(kind.Caption, nr, when);
}

// An empty header sets the read-only state and state text from the rights alone before any
// document is shown.
DocumentSession::DocumentSession(TdmAllData &data, TBelegType kind, DocumentChooser &chooser)
    : m_data(data), m_kind(belegAttributes(kind)), m_chooser(chooser), m_store(data, kind, m_data.values().userNr),
      m_lookup(std::make_unique<PriceLookup>(data))
{
    decideReadOnly(TBelegHeader());
}

DocumentSession::~DocumentSession() = default;

// ----- showing -----

void DocumentSession::decideReadOnly(const TBelegHeader &header)
{
    // The rules are applied in order and later ones override the state text: a converted invoice
    // from before the euro ends up with the caption plus " in DM".
    m_readOnly = !m_data.values().rightsOf(m_kind.UserRights).canWrite();
    m_stateText = m_kind.Caption;
    // An invoice converted to a credit note or printed on a collective invoice can only be viewed.
    if (m_kind.BelegType == TBelegType::btRechnung && (header.convertiertAm.isValid() || header.srGedrucktAmUm.isValid())) {
        m_readOnly = true;
        m_stateText = QStringLiteral("GUTSCHRIFT / SR");
    }
    if (!header.nr.isEmpty() && isBeforeTheEuro(header.nr)) {
        m_readOnly = true;
        m_stateText = m_kind.Caption + QStringLiteral(" in DM");
    }
}

void DocumentSession::show(const TBelegHeader &header, const PositionList &positions)
{
    m_header = header;
    // Customer, price list and private flag are taken from the header, so later edits and price
    // lookups start from the shown document.
    m_positions = positions;
    m_customer = header.kundenNr;
    m_priceList = header.preislistenNr;
    m_patientPrivate = header.istPatientPrivat;
    decideReadOnly(header);
}

void DocumentSession::startNew(int kundenNr, int preislistenNr)
{
    m_customer = kundenNr;
    m_priceList = preislistenNr;
    // startNew() keeps m_customer and m_priceList, so a new document after deleting or leaving
    // keeps the last customer and price list.
    startNew();
}

void DocumentSession::startNew()
{
    TBelegHeader fresh;
    fresh.kundenNr = m_customer;
    fresh.preislistenNr = m_priceList;
    show(fresh, PositionList());
}

bool DocumentSession::open(const QString &nr)
{
    std::optional<TBelegHeader> header;
    PositionList positions;
    // Any failure while loading counts as "not found": header is cleared and the same message is
    // shown.
    try {
        header = m_store.load(nr);
        if (header)
            positions = PositionStore::load(m_data.db(), nr);
    } catch (const std::exception &) {
        header.reset();
    }
    if (!header) {
        showError(QStringLiteral("%1 konnte nicht geöffnet werden.").arg(m_kind.Caption + QLatin1Char(' ') + nr));
        return false;
    }
    show(*header, positions);
    return true;
}

HeaderChoices DocumentSession::headerChoices()
{
    // Each statement must return the number in column 0 and the text in column 1.
    const auto choices = [this](const QString &sql) {
        QList<Choice> list;
        for (const fb::Row &r : m_data.db().query(sql))
            list.append(Choice{r[0].toInt(), r[1].toString()});
        return list;
    };
    HeaderChoices c;
    c.customers = choices(QStringLiteral("SELECT NR, KRZ FROM KUNDEN ORDER BY KRZ"));
    c.priceLists = choices(QStringLiteral("SELECT NR, BEZEICHNUNG FROM PREISLST ORDER BY BEZEICHNUNG"));
    c.toothShades = choices(QStringLiteral("SELECT NR, BEZEICHNUNG FROM ZAHNFARBEN ORDER BY BEZEICHNUNG"));
    c.funds = choices(QStringLiteral("SELECT NR, NAME FROM KASSEN ORDER BY NAME"));
    c.kindsOfWork = choices(QStringLiteral("SELECT NR, BEZEICHNUNG FROM ARBEITSART ORDER BY BEZEICHNUNG"));
    return c;
}

CustomerBlock DocumentSession::customerBlock(int kundenNr)
{
    CustomerBlock block;
    // 0 means no customer chosen; the empty block is returned without a query.
    if (kundenNr == 0)
        return block;
    const QList<fb::Row> rows = m_data.db().query(QStringLiteral(
        "SELECT K.NAME, K.STRASSE, K.PLZ, K.ORT, K.PLGESETZLICH, K.KZVNR, K.ZANR, "
        "(SELECT A.BEZEICHNUNG FROM ANREDEN A WHERE A.NR = K.ANREDE), "
        "(SELECT T.BEZEICHNUNG FROM TITEL T WHERE T.NR = K.TITEL) FROM KUNDEN K WHERE (K.NR = ?)"),
        {kundenNr});
    if (rows.isEmpty())
        return block;
    const fb::Row &r = rows.first();
    block.name = r[0].toString();
    block.strasse = r[1].toString();
    block.plz = r[2].toString();
    block.ort = r[3].toString();
    // The customer's PLGESETZLICH column becomes the block's default price list.
    block.defaultPriceList = r[4].toInt();
    block.kzvNr = r[5].toString();
    block.zaNr = r[6].toString();
    // Trimmed so that a missing salutation or title leaves no stray space.
    block.anredeTitel = (r[7].toString() + QLatin1Char(' ') + r[8].toString()).trimmed();
    // Patient names are taken from this customer's invoices only; duplicates and blank names are
    // left out.
    for (const fb::Row &n : m_data.db().query(
             QStringLiteral("SELECT DISTINCT PATIENTENNAME FROM RECHNUNG WHERE KUNDENNR = ? ORDER BY PATIENTENNAME"),
             {kundenNr}))
        if (const QString name = n[0].toString(); !name.isEmpty())
            block.patientNames << name;
    return block;
}

QString DocumentSession::userShortName(int userNr)
{
    // 0 stands for no user and gives an empty text without a query.
    if (userNr == 0)
        return {};
    return m_data.db().scalar(QStringLiteral("SELECT KRZ FROM BENUTZER WHERE (NR = ?)"), {userNr}).toString();
}

// ----- the header -----

DocumentSession::MissingHeader DocumentSession::checkHeader(int kundenNr, int preislistenNr) const
{
    // A read-only document is never stored, so nothing is checked; only the first missing field,
    // customer before price list, is reported.
    if (m_readOnly)
        return MissingHeader::None;
    if (kundenNr == 0) {
        showWarning(QStringLiteral("Sie haben keinen Kunden ausgewählt."));
        return MissingHeader::Customer;
    }
    if (preislistenNr == 0) {
        showWarning(QStringLiteral("Sie haben keine Preisliste ausgewählt."));
        return MissingHeader::PriceList;
    }
    return MissingHeader::None;
}

bool DocumentSession::changePriceList(int preislistenNr)
{
    // The new price list is kept even when it is 0 or there are no positions; true means only that
    // the positions were repriced.
    if (preislistenNr == m_priceList)
        return false;
    m_priceList = preislistenNr;
    if (preislistenNr == 0 || m_positions.isEmpty())
        return false;
    if (showMessage(MessageKind::Information,
                    QStringLiteral("Sie haben die Preisliste geändert.\r\rSollen die Preise der Positionen an die "
                                   "neue Preisliste angepasst werden ?"),
                    BtnYes | BtnNo) != Answer::Yes)
        return false;
    // reprice returns the rows that had no price in the new list; they keep their old price and
    // are listed for the user.
    const QList<int> kept = m_positions.reprice(*m_lookup, preislistenNr);
    if (!kept.isEmpty()) {
        QStringList lines;
        for (int row : kept) {
            const TPosition &p = m_positions.positions().at(row);
            lines << QStringLiteral("%1 %2 (%3)").arg(p.nr, p.bezeichnung, unitPriceCurrencyText(p.einzelpreis));
        }
        showInformation(QStringLiteral("Die neue Preisliste hat für diese Positionen keinen Preis; sie behalten "
                                       "ihren bisherigen Preis:\r\r")
                        + lines.join(QLatin1Char('\r')));
    }
    return true;
}

// ----- positions -----

// The record whose number is the typed one, or the only one starting with it; among several the user
// chooses. 0 when there is none or the search was cancelled.
int DocumentSession::findCatalogueRecord(const QString &number)
{
    // Prefix search on the catalogue numbers, sorted. One row is taken directly. Among several, an
    // exact match wins: typing "0010" with "0010" and "00101" present gives "0010". Otherwise the
    // chooser decides.
    const QList<fb::Row> rows = m_data.db().query(
        QStringLiteral("SELECT SATZNR, NR FROM BEB WHERE (NR STARTING WITH CAST(? AS VARCHAR(1000))) ORDER BY NR"),
        {number});
    if (rows.isEmpty())
        return 0;
    if (rows.size() == 1)
        return rows.first()[0].toInt();
    for (const fb::Row &r : rows)
        if (r[1].toString() == number)
            return r[0].toInt();
    return m_chooser.chooseCatalogueRecord(number);
}

bool DocumentSession::enterCatalogueNumber(int row, const QString &typed)
{
    if (m_priceList == 0) {
        showWarning(QStringLiteral("Sie haben keine Preisliste ausgewählt."));
        return false;
    }
    QString number = typed.trimmed();
    if (number.isEmpty())
        return false;
    // The status comes from a sign in the typed text, which is removed from number; if nothing
    // remains, no record is searched and the item stays empty.
    const int status = PositionList::takeSeparatorSign(number);
    const int satzNr = number.isEmpty() ? 0 : findCatalogueRecord(number);
    const std::optional<PricedItem> item = satzNr != 0 ? m_lookup->find(satzNr, m_priceList) : std::nullopt;
    // A missing item reaches enterItem as nullopt, which is what gives NotFound.
    switch (m_positions.enterItem(row, item, status, m_data.values().readSwitch(QStringLiteral("AutoFillTechnician")),
                                  [this](const PricedItem &found) { return confirmMaximum(found, 1); })) {
    case PositionList::Entry::Entered:
        // Combinations come first because a cost-statement combination can set the quantity, which
        // the stock check then sees.
        offerCombinations(row);
        checkStock(row);
        takeOldestBatch(row);
        return true;
    case PositionList::Entry::NotFound:
        showError(PositionList::notFoundMessage(typed.trimmed()));
        return false;
    case PositionList::Entry::Declined:
        return false;
    }
    // Reached only for a value outside the enum.
    return false;
}

void DocumentSession::takeOldestBatch(int row)
{
    if (row < 0 || row >= m_positions.positions().size())
        return;
    const TPosition &position = m_positions.positions().at(row);
    // Only a material row without a batch gets the first open one; a batch already set is kept.
    if (position.isMaterial() && position.charge.isEmpty())
        m_positions.setBatch(row, MaterialBatches(m_data.db()).firstOpen(position.bebSatzNr));
}

QStringList DocumentSession::batchChoices(int row)
{
    if (row < 0 || row >= m_positions.positions().size() || !m_positions.positions().at(row).isMaterial())
        return {};
    const TPosition &position = m_positions.positions().at(row);
    QStringList choices;
    for (const MaterialBatch &batch : MaterialBatches(m_data.db()).open(position.bebSatzNr))
        choices << batch.charge;
    // A batch that is no longer open is put first, so the row's current value is still among the
    // choices.
    if (!position.charge.isEmpty() && !choices.contains(position.charge))
        choices.prepend(position.charge);
    return choices;
}

bool DocumentSession::enterBatch(int row, const QString &charge)
{
    // Only material rows take a batch, and never in a read-only document.
    if (m_readOnly || row < 0 || row >= m_positions.positions().size() || !m_positions.positions().at(row).isMaterial())
        return false;
    m_positions.setBatch(row, charge);
    return true;
}

bool DocumentSession::confirmMaximum(const PricedItem &item, double adding)
{
    // With the option off, or when the maximum is not exceeded, the item is accepted without
    // asking.
    if (!m_data.values().readSwitch(QStringLiteral("UseMaxPosMenge")) || !m_positions.exceedsMaximum(item, adding))
        return true;
    return showMessage(MessageKind::Information,
                       QStringLiteral("%1, %2\r\rDie für diese Leistung angegebene max. Menge von %3 ist "
                                      "überschritten.\r\rSoll diese Leistung trotzdem eingefügt werden?")
                           .arg(item.bebNr, item.bebBezeichnung, QLocale().toString(item.bebAnzahlInPos, 'f', 2)),
                       BtnYes | BtnNo)
           == Answer::Yes;
}

// The material rules of an item offer its materials as combination rows (STATUS 90, no quantity); for a
// patient who is not privately insured its cost-statement rules offer statutory items (STATUS 91) with a
// quantity that becomes the position's quantity.
void DocumentSession::offerCombinations(int row)
{
    if (row < 0 || row >= m_positions.positions().size())
        return;
    // A copy, so its values stay fixed while combination rows are added to the list.
    TPosition position = m_positions.positions().at(row);
    // A partner with no catalogue record is skipped without a message.
    const auto addRows = [&](const QList<int> &partners, int typ, double menge) {
        for (int partner : partners) {
            const QList<fb::Row> rows = m_data.db().query(
                QStringLiteral("SELECT NR, BEZEICHNUNG FROM BEB WHERE SATZNR = ?"), {partner});
            if (!rows.isEmpty())
                m_positions.addCombination(position.kombiSatzNr, partner, rows.first()[0].toString(),
                                           rows.first()[1].toString(), typ, menge);
        }
    };
    // Material combinations are offered only when the record has them (bebKombi > 0).
    if (position.bebKombi > 0) {
        const DocumentChooser::Combinations chosen =
            m_chooser.chooseCombinations(TKombiType::ktMatKombi, position.bebSatzNr, position.nr, position.bezeichnung);
        if (chosen.chosen)
            addRows(chosen.partners, 90, 0);
    }
    const std::optional<PricedItem> item = m_lookup->find(position.bebSatzNr, m_priceList);
    // Cost-statement combinations need a priced item with bebKnKombi of at least 1 and a patient
    // who is not privately insured.
    if (item && item->bebKnKombi >= 1 && !m_patientPrivate) {
        const DocumentChooser::Combinations chosen =
            m_chooser.chooseCombinations(TKombiType::ktKNKombi, position.bebSatzNr, position.nr, position.bezeichnung);
        if (chosen.chosen) {
            addRows(chosen.partners, 91, chosen.quantity);
            // A quantity of 0 from the chooser becomes 1.
            m_positions.setQuantity(row, chosen.quantity != 0 ? chosen.quantity : 1);
        }
    }
}

bool DocumentSession::chooseCatalogueItem(int row, const QString &prefix)
{
    if (m_priceList == 0) {
        showWarning(QStringLiteral("Sie haben keine Preisliste ausgewählt."));
        return false;
    }
    const int satzNr = m_chooser.chooseCatalogueRecord(prefix.trimmed());
    if (satzNr == 0)
        return false;
    const std::optional<PricedItem> item = m_lookup->find(satzNr, m_priceList);
    // An existing row keeps its status; a row beyond the last one gets 0.
    const int status = row < m_positions.positions().size() ? m_positions.positions().at(row).status : 0;
    switch (m_positions.enterItem(row, item, status, m_data.values().readSwitch(QStringLiteral("AutoFillTechnician")),
                                  [this](const PricedItem &found) { return confirmMaximum(found, 1); })) {
    case PositionList::Entry::Entered:
        offerCombinations(row);
        checkStock(row);
        takeOldestBatch(row);
        return true;
    case PositionList::Entry::NotFound:
        // The user chose from a list, so the message names the catalogue number read back from the
        // record number.
        showError(PositionList::notFoundMessage(m_data.db()
                                                    .scalar(QStringLiteral("SELECT NR FROM BEB WHERE SATZNR = ?"), {satzNr})
                                                    .toString()));
        return false;
    case PositionList::Entry::Declined:
        return false;
    }
    return false;
}

bool DocumentSession::chooseTechnician(int row, const QString &prefix)
{
    if (row < 0 || row >= m_positions.positions().size())
        return false;
    const int nr = m_chooser.chooseTechnician(prefix.trimmed());
    if (nr == 0)
        return false;
    const QVariant krz = m_data.db().scalar(QStringLiteral("SELECT KRZ FROM TECHNIKER WHERE NR = ?"), {nr});
    // A null result means the technician no longer exists; the row is left unchanged.
    if (krz.isNull())
        return false;
    m_positions.setTechnician(row, nr, krz.toString());
    return true;
}

bool DocumentSession::enterTechnician(int row, const QString &krz)
{
    if (row < 0 || row >= m_positions.positions().size())
        return false;
    // An empty short name clears the row's technician.
    if (krz.isEmpty()) {
        m_positions.setTechnician(row, 0, QString());
        return true;
    }
    // Only an exact short name is accepted; no prefix search.
    const QList<fb::Row> rows = m_data.db().query(QStringLiteral("SELECT NR, KRZ FROM TECHNIKER WHERE KRZ = ?"), {krz});
    if (rows.isEmpty()) {
        showError(QStringLiteral("Der Techniker mit dem Kürzel %1 existiert nicht.\r\rBitte wiederholen Sie die Eingabe.")
                      .arg(krz));
        return false;
    }
    m_positions.setTechnician(row, rows.first()[0].toInt(), rows.first()[1].toString());
    return true;
}

bool DocumentSession::enterQuantity(int row, double menge)
{
    if (row < 0 || row >= m_positions.positions().size())
        return false;
    // The quantity is set first so that the stock check compares the new one.
    m_positions.setQuantity(row, menge);
    checkStock(row);
    return true;
}

void DocumentSession::checkStock(int row)
{
    if (!m_data.values().readSwitch(QStringLiteral("BestandsPruefungBeiPosEingabe")) || row < 0
        || row >= m_positions.positions().size())
        return;
    const TPosition &position = m_positions.positions().at(row);
    if (!position.isMaterial())
        return;
    const double stock = MaterialStock(m_data).GetBestandFor(position.bebSatzNr);
    // A quantity equal to the stock is not reported.
    if (position.menge <= stock)
        return;
    const QString unit = m_data.db()
                             .scalar(QStringLiteral("SELECT ME.BEZEICHNUNG FROM BEB, MENGENEINHEITEN ME "
                                                    "WHERE (BEB.SATZNR = ?) AND (BEB.MENR = ME.NR)"),
                                     {position.bebSatzNr})
                             .toString();
    showInformation(QStringLiteral("Der Bestand dieses Materials ist zu niedrig.\r\rSie haben nur noch %1%2.")
                        .arg(QLocale().toString(stock, 'f', 2), unit));
}

std::optional<double> DocumentSession::listPriceOf(int row)
{
    // No row check of its own; every caller checks the row first. The list price is rounded like
    // an entered unit price, so the two compare like for like.
    const std::optional<PricedItem> item = m_lookup->find(m_positions.positions().at(row).bebSatzNr, m_priceList);
    return item ? std::optional<double>(roundUnitPrice(item->preisePreis)) : std::nullopt;
}

bool DocumentSession::keepPriceBelowList(double listPrice)
{
    return askConfirmation(QStringLiteral("Der Preis den Sie eingegeben haben, ist kleiner als der Preis, \rder sich "
                                          "aus BEB-Daten ergibt (%1 %2).\r\rMöchten Sie diesen Preis wirklich "
                                          "beibehalten?")
                               .arg(QLocale().currencySymbol(), unitPriceText(listPrice)))
           == Answer::Yes;
}

bool DocumentSession::enterUnitPrice(int row, double einzelpreis)
{
    if (row < 0 || row >= m_positions.positions().size())
        return false;
    // Rounded before the comparison; a lower price the user does not keep is replaced by the list
    // price.
    einzelpreis = roundUnitPrice(einzelpreis);
    const std::optional<double> listPrice = listPriceOf(row);
    if (listPrice && einzelpreis < *listPrice && !keepPriceBelowList(*listPrice))
        einzelpreis = *listPrice;
    m_positions.setUnitPrice(row, einzelpreis);
    return true;
}

bool DocumentSession::enterLinePrice(int row, double preis)
{
    if (row < 0 || row >= m_positions.positions().size())
        return false;
    const double menge = m_positions.positions().at(row).menge;
    // With quantity 0 no unit price can be derived from a line price, so the entry is refused.
    if (menge == 0)
        return false;
    preis = roundCents(preis);
    if (const std::optional<double> listPrice = listPriceOf(row)) {
        // The typed line price is compared with the list line price for the same quantity. If the
        // user does not keep a lower one, the unit price becomes the list price; otherwise the
        // unit price is derived from the line price.
        const double listLine = PositionList::linePrice(menge, *listPrice);
        if (preis < listLine && !keepPriceBelowList(listLine)) {
            m_positions.setUnitPrice(row, *listPrice);
            return true;
        }
    }
    m_positions.setUnitPrice(row, PositionList::unitPriceFor(preis, menge));
    return true;
}

bool DocumentSession::movePosition(int row, int delta)
{
    // Only the sign of delta counts: a negative value moves up, 0 or a positive value moves down.
    return delta < 0 ? m_positions.moveUp(row) : m_positions.moveDown(row);
}

bool DocumentSession::movePositionTo(int from, int to)
{
    // In a read-only document dragging moves nothing.
    return !m_readOnly && m_positions.moveTo(from, to);
}

bool DocumentSession::compressPositions()
{
    // Always asked, whatever the delete option says, because the technicians are lost.
    if (showMessage(MessageKind::Warning,
                    QStringLiteral("Beim Zusammenfassen von Positionen gehen die zugeordneten Techniker verloren.\r\r"
                                   "Sind Sie sicher, daß Sie weitermachen wollen?"),
                    BtnYes | BtnNo)
        != Answer::Yes)
        return false;
    m_positions.compress();
    return true;
}

bool DocumentSession::confirmedByOption(const QString &question)
{
    // With ConfirmPosDelete off, every deletion goes ahead without a question.
    return !m_data.values().readSwitch(QStringLiteral("ConfirmPosDelete")) || askConfirmation(question) == Answer::Yes;
}

bool DocumentSession::deletePosition(int row)
{
    if (row < 0 || row >= m_positions.positions().size())
        return false;
    if (!confirmedByOption(QStringLiteral("Sind Sie sicher, daß Sie diese Position und die dazugehörigen Kombis löschen wollen?")))
        return false;
    m_positions.removeRow(row);
    return true;
}

bool DocumentSession::deleteAskingWhat(int kombiSatzNr)
{
    if (m_readOnly || kombiSatzNr == 0)
        return false;
    // The chooser's answer decides what goes: the positions linked by kombiSatzNr, their
    // combinations, or both.
    switch (m_chooser.askWhatToDelete()) {
    case DocumentChooser::Deletion::Cancelled:
        return false;
    case DocumentChooser::Deletion::PositionOnly:
        // Removes the position rows carrying this kombiSatzNr and leaves their combinations.
        for (int row = 0; row < m_positions.positions().size(); ++row)
            if (m_positions.positions().at(row).kombiSatzNr == kombiSatzNr)
                m_positions.removePositionOnly(row);
        return true;
    case DocumentChooser::Deletion::CombinationsOnly:
        m_positions.removeCombinationsOf(kombiSatzNr);
        return true;
    case DocumentChooser::Deletion::Both:
        m_positions.removeLinked(kombiSatzNr);
        return true;
    }
    return false;
}

bool DocumentSession::deleteKombi(int kombiRow)
{
    if (kombiRow < 0 || kombiRow >= m_positions.kombis().size())
        return false;
    if (!confirmedByOption(QStringLiteral("Sind Sie sicher, daß Sie dieses Kombi und die dazugehörige Position löschen wollen?")))
        return false;
    // The combination's kombiSatzNr links it to its position, so both are removed.
    m_positions.removeLinked(m_positions.kombis().at(kombiRow).kombiSatzNr);
    return true;
}

bool DocumentSession::deleteAllPositions()
{
    if (!confirmedByOption(QStringLiteral("Sind Sie sicher, daß Sie alle %1 löschen wollen?").arg(QStringLiteral("Positionen"))))
        return false;
    m_positions.clear();
    return true;
}

// ----- bundles -----

QList<JumboGroup> DocumentSession::bundleGroups()
{
    return JumboStore(m_data).groups();
}

QList<BundleEntry> DocumentSession::bundlesOf(const QList<int> &groups)
{
    QList<BundleEntry> bundles;
    // Bundles are filtered by group in memory and come sorted by name.
    for (const fb::Row &r : m_data.db().query(
             QStringLiteral("SELECT NR, BEZEICHNUNG, GRPNR FROM JUMBO ORDER BY BEZEICHNUNG")))
        if (groups.contains(r[2].toInt()))
            bundles.append({r[0].toInt(), r[1].toString(), r[2].toInt()});
    return bundles;
}

bool DocumentSession::insertBundle(int jumboNr, int row, Progress &progress)
{
    // Without a price list no item can be priced, so nothing is inserted.
    if (m_readOnly || m_priceList == 0)
        return false;
    const QList<JumboLine> lines = jumboLines(m_data, jumboNr);
    progress.setMaximum(100);
    progress.setPosition(20);
    const bool autoFill = m_data.values().readSwitch(QStringLiteral("AutoFillTechnician"));
    // The insert row is clamped to 0..size: row 50 with three positions inserts at 3, the end.
    int at = std::clamp(row, 0, int(m_positions.positions().size()));
    bool inserted = false;
    for (const JumboLine &line : lines) {
        // A line without a price in the list, or whose maximum the user declines, is skipped;
        // progress still advances.
        if (const std::optional<PricedItem> item = m_lookup->find(line.bebSatzNr, m_priceList);
            item && confirmMaximum(*item, 1)) {
            // Bundle quantities are whole numbers.
            m_positions.insertItem(at, *item, double(qRound64(line.menge)), autoFill);
            offerCombinations(at);
            checkStock(at);
            takeOldestBatch(at);
            // at moves past each inserted row, so the bundle's lines keep their order and the
            // follow-up steps work on the row just inserted.
            ++at;
            inserted = true;
        }
        // 20 is shown at the start and 80 is split into whole steps: with 3 lines each step is 26,
        // reaching 98, and setPosition(100) closes the gap.
        progress.step(lines.isEmpty() ? 0 : 80 / int(lines.size()));
    }
    progress.setPosition(100);
    return inserted;
}

// ----- storing, leaving, deleting -----

bool DocumentSession::offerReload(const DocumentChangedElsewhere &changed)
{
    const QString what = m_kind.Caption + QLatin1Char(' ') + changed.nr;
    // A document deleted elsewhere cannot be reloaded; the edits are lost and false is returned.
    if (changed.deleted) {
        showError(QStringLiteral("%1 wurde inzwischen an einem anderen Arbeitsplatz gelöscht.\r\rIhre Änderungen "
                                 "wurden nicht gespeichert.").arg(what));
        return false;
    }
    // Only the details that are known are named, e.g. " von ABC" without a date.
    QString by;
    if (!changed.changedBy.isEmpty())
        by += QStringLiteral(" von ") + changed.changedBy;
    if (changed.changedOn.isValid())
        by += QStringLiteral(" am ") + shortDate(changed.changedOn, m_data.values().shortDateFormat);
    if (askConfirmation(QStringLiteral("%1 wurde inzwischen an einem anderen Arbeitsplatz%2 gespeichert.\r\rIhre "
                                       "Änderungen wurden nicht gespeichert, damit nichts überschrieben wird.\r\r"
                                       "Möchten Sie den gespeicherten Stand laden? Ihre Änderungen gehen dabei "
                                       "verloren.")
                            .arg(what, by))
        != Answer::Yes)
        return false;
    // Reloading replaces header and positions with the stored state; the result of open is the
    // result.
    return open(changed.nr);
}

DocumentSession::SaveResult DocumentSession::save(const TBelegHeader &edited)
{
    // checkHeader shows its own warning, so Failed needs no further message here.
    if (m_readOnly || checkHeader(edited.kundenNr, edited.preislistenNr) != MissingHeader::None)
        return SaveResult::Failed;
    TBelegHeader header = edited;
    // Number, guid and version come from the loaded header, not from the editor, so the store
    // compares against the version this session last read.
    header.nr = m_header.nr;
    header.guid = m_header.guid;
    header.version = m_header.version;
    try {
        m_store.save(header, m_positions);
    } catch (const DocumentChangedElsewhere &changed) {
        // Reloaded means the stored state now replaces the user's edits.
        return offerReload(changed) ? SaveResult::Reloaded : SaveResult::Failed;
    } catch (const std::exception &e) {
        showError(databaseErrorText(e));
        return SaveResult::Failed;
    }
    // Session state changes only after a successful store.
    m_header = header;
    m_customer = header.kundenNr;
    m_priceList = header.preislistenNr;
    m_positions.removeUnfilledRows();
    if (m_kind.BelegType == TBelegType::btRechnung) {
        // A failing invoice file is shown, but the save still counts as done.
        const QString failure = writeInvoiceFile(m_data, header.nr);
        if (!failure.isEmpty())
            showError(failure);
    }
    return SaveResult::Saved;
}

void DocumentSession::discardEmpty()
{
    // A stored document that was printed is deleted only after a question that defaults to No; one
    // never printed is removed without asking. A new document is started either way, even when
    // removal was refused or failed.
    if (isStored()) {
        try {
            const QDate printedOn = m_store.printedOn(m_header.nr);
            const bool agreed = !printedOn.isValid()
                                || showMessage(MessageKind::Confirmation,
                                               printedDocumentQuestion(m_kind, m_header.nr, printedOn, m_data.values().shortDateFormat)
                                                   + QStringLiteral("\r\rAlle seine Positionen wurden entfernt."),
                                               BtnYes | BtnNo, BtnNo)
                                       == Answer::Yes;
            if (agreed)
                m_store.remove(m_header.nr);
        } catch (const std::exception &e) {
            showError(databaseErrorText(e));
        }
    }
    startNew();
}

DocumentSession::Leaving DocumentSession::prepareToLeave(bool modified, bool forNew)
{
    // Free when nothing can be lost: read-only, or not modified, unless a new document is wanted
    // while the current one was never stored.
    if (m_readOnly || !(modified || (forNew && !isStored())))
        return Leaving::Free;
    // A new document whose header was typed is a change like any other: asked about, never dropped silently.
    if (isEmpty() && (isStored() || !modified)) {
        // Example: a stored document whose positions were all removed is deleted rather than saved
        // empty.
        discardEmpty();
        return Leaving::Free;
    }
    return Leaving::AskToSave;
}

DocumentSession::Deletion DocumentSession::deleteDocument()
{
    if (m_readOnly)
        return Deletion::Cancelled;
    // Without a readable print date the deletion is cancelled instead of skipping the printed
    // question.
    QDate printedOn;
    if (isStored()) {
        try {
            printedOn = m_store.printedOn(m_header.nr);
        } catch (const std::exception &e) {
            showError(databaseErrorText(e));
            return Deletion::Cancelled;
        }
    }
    // A printed document gets the printed question, defaulting to No; any other gets the plain
    // confirmation.
    const Answer answer = printedOn.isValid()
                              ? showMessage(MessageKind::Confirmation,
                                            printedDocumentQuestion(m_kind, m_header.nr, printedOn, m_data.values().shortDateFormat), BtnYes | BtnNo, BtnNo)
                              : askConfirmation(QStringLiteral("Sind Sie sicher, daß Sie diesen Datensatz löschen wollen?"));
    if (answer != Answer::Yes)
        return Deletion::Cancelled;
    Deletion result = Deletion::Deleted;
    if (isStored()) {
        try {
            m_store.remove(m_header.nr);
        } catch (const StoreRefusal &refused) {
            // Refused before anything was deleted (an invoice with payments): the document stays on screen.
            showError(QString::fromUtf8(refused.what()));
            // Returns before startNew, so the refused document stays in the editor.
            return Deletion::Failed;
        } catch (const std::exception &e) {
            showError(databaseErrorText(e));
            // Any other error is shown, but the editor still moves to a new document.
            result = Deletion::Failed;
        }
    }
    startNew();
    return result;
}

bool DocumentSession::convertToCreditNote(const TBelegHeader &edited, bool modified)
{
    // Only invoices become credit notes.
    if (m_readOnly || m_kind.BelegType != TBelegType::btRechnung)
        return false;
    // The conversion turns the stored prices: the document is stored first and shown again afterwards,
    // so that a later save cannot write the unturned prices back.
    if ((modified || !isStored()) && save(edited) != SaveResult::Saved)
        return false;
    // A failed conversion is shown; the invoice is reopened anyway and true is returned.
    try {
        DocumentConversions(m_data).Rechnung2Gutschrift(m_header.nr);
    } catch (const std::exception &e) {
        showError(databaseErrorText(e));
    }
    // Reopening shows the stored state after the conversion, so the session holds the new prices
    // and version.
    open(m_header.nr);
    return true;
}

void DocumentSession::takeOverIssuedMark()
{
    // An unstored document has no mark to take over.
    if (!isStored())
        return;
    try {
        const std::optional<TBelegHeader> stored = m_store.load(m_header.nr);
        if (!stored)
            return;
        // Only the print fields and the version are taken, so unsaved edits in the session stay.
        m_header.gedrucktAm = stored->gedrucktAm;
        m_header.gedrucktVon = stored->gedrucktVon;
        m_header.version = stored->version;
    } catch (const std::exception &e) {
        showError(databaseErrorText(e));
    }
}

bool DocumentSession::print(const ReportChoice &report, const TBelegHeader &edited, bool modified)
{
    // A changed or unstored document must be saved first, which a read-only session cannot do; a
    // stored read-only document can still be printed unchanged.
    if ((modified || !isStored()) && (m_readOnly || save(edited) != SaveResult::Saved))
        return false;
    // Only a stored document has a number to print by.
    if (!isStored())
        return false;
    // Asked only for reports that mark documents and only when a print date is known; the message
    // names the date and the short name of the user who printed.
    if (report.asksBeforeReprint && m_header.gedrucktAm.isValid()) {
        const QString question = QStringLiteral("Diese%1 wurde schon am %2 von %3 gedruckt.\r\rSind Sie sicher, daß Sie nochmal drucken wollen?")
                                     .arg(m_kind.Caption, shortDate(m_header.gedrucktAm, m_data.values().shortDateFormat), userShortName(m_header.gedrucktVon));
        if (showMessage(MessageKind::Information, question, BtnYes | BtnNo) != Answer::Yes)
            return false;
    }
    if (!DocumentPrinting(m_data).print(report, DocumentSelection::one(m_kind.BelegType, m_header.nr)))
        return false;
    if (report.marksPrinted) {
        // Only a first print sets date and user, as markPrinted keeps an earlier mark; the session
        // repeats this without reloading.
        if (!m_header.gedrucktAm.isValid()) {
            m_header.gedrucktAm = m_data.values().today;
            m_header.gedrucktVon = m_data.values().userNr;
        }
        // The mark is our own change: a later save must not take it for another workstation's.
        m_header.version = m_store.versionOf(m_header.nr);
    }
    return true;
}

}
