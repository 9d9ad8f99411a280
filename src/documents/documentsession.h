#pragma once
#include "catalogue/kombirules.h"
#include "common/options.h"
#include "common/progress.h"
#include "data/identifiers.h"
#include "documents/belegstore.h"
#include "documents/documentprinting.h"
#include "documents/position.h"
#include "catalogue/jumbostore.h"
#include "masterdata/choicelists.h"

#include <QStringList>
#include <memory>

namespace velmo {

class PriceLookup;
class TdmAllData;

// The searches an editing session needs the user to answer (the window opens the search dialogs, a test
// answers from a script).
class DocumentChooser
{
public:
    // The partners chosen for an item's combination rows, and for cost-statement rows their quantity.
    struct Combinations
    {
        bool chosen = false;  // false: cancelled
        QList<int> partners;  // BEB.SATZNR
        double quantity = 0;
    };
    // "Pos. löschen": what goes when a position is deleted with the Delete key.
    enum class Deletion { Cancelled, PositionOnly, CombinationsOnly, Both };

    virtual ~DocumentChooser() = default;
    // The catalogue record (BEB.SATZNR) the user picks among those whose number starts with `prefix`;
    // 0 when the search was cancelled.
    virtual int chooseCatalogueRecord(const QString &prefix) = 0;
    // The technician (TECHNIKER.NR) picked among those whose short name starts with `prefix`; 0: cancelled.
    virtual int chooseTechnician(const QString &prefix) = 0;
    // The partners of the item's material ("Material-Kombi-Auswahl") or cost-statement rules
    // ("KN-Kombi-Auswahl", with the quantity).
    virtual Combinations chooseCombinations(TKombiType kind, int bebSatzNr, const QString &bebNr,
                                            const QString &bezeichnung) = 0;
    virtual Deletion askWhatToDelete() = 0;
};

// A bundle the editor offers, with its group.
struct BundleEntry
{
    int nr = 0;
    QString bezeichnung;
    int grpNr = 0;
};

// The lists the header page chooses from.
struct HeaderChoices
{
    QList<Choice> customers;
    QList<Choice> priceLists;
    QList<Choice> toothShades;
    QList<Choice> funds;
    QList<Choice> kindsOfWork;
};

// The read-only customer block of the header page.
struct CustomerBlock
{
    QString anredeTitel;
    QString name;
    QString strasse;
    QString plz;
    QString ort;
    QString kzvNr;
    QString zaNr;
    int defaultPriceList = 0;  // PLGESETZLICH; 0 = none
    QStringList patientNames;  // of the customer's earlier invoices
};

// The order number of an electronic invoice as the header shows it: KZV number, dentist number,
// patient number, billing area, plan number and running number; complete when none is empty.
struct XmlOrderLabel
{
    QString text;
    bool complete = false;
};
XmlOrderLabel xmlOrderLabel(const QStringList &parts);

// The question before a printed document is deleted; it names the document as printed.
QString printedDocumentQuestion(const TBelegAttributes &kind, const QString &nr, const QDate &printedOn,
                                const QString &dateFormat);

// The editing of one document of one kind: its header, its positions, whether and why it is read-only,
// the rules for entering positions, and storing, discarding, deleting and converting it. The window shows
// the session and forwards the user's actions; questions and messages go through the message routine,
// searches through the DocumentChooser.
class DocumentSession
{
public:
    DocumentSession(TdmAllData &data, TBelegType kind, DocumentChooser &chooser);
    ~DocumentSession();
    DocumentSession(const DocumentSession &) = delete;
    DocumentSession &operator=(const DocumentSession &) = delete;

    const TBelegAttributes &kind() const { return m_kind; }
    const TBelegHeader &header() const { return m_header; }
    PositionList &positions() { return m_positions; }
    const PositionList &positions() const { return m_positions; }
    bool isStored() const { return !m_header.nr.isEmpty(); }
    // Empty: no position with a catalogue record.
    bool isEmpty() const { return m_positions.isEmpty(); }
    bool isReadOnly() const { return m_readOnly; }
    // Why the document is shown as it is: the kind's caption, "GUTSCHRIFT / SR" or "… in DM".
    const QString &stateText() const { return m_stateText; }

    // ----- showing -----
    // A new empty document with the customer and price list chosen on screen (they stay for the next
    // document).
    void startNew(int kundenNr, int preislistenNr);
    // Loads a stored document. When it cannot be read, shows "… konnte nicht geöffnet werden." and keeps
    // the document on screen.
    bool open(const QString &nr);

    HeaderChoices headerChoices();
    CustomerBlock customerBlock(int kundenNr);
    QString userShortName(int userNr);

    // ----- the header -----
    enum class MissingHeader { None, Customer, PriceList };
    // Before the header page is left or the document stored: a customer and a price list are needed.
    // Shows the warning of the first one missing.
    MissingHeader checkHeader(int kundenNr, int preislistenNr) const;
    // The document's price list changed (directly or with the customer). When positions exist, offers to
    // take the new list's prices and names the positions that keep their old price. True when prices
    // changed.
    bool changePriceList(int preislistenNr);
    int priceList() const { return m_priceList; }
    // The customer chosen on screen (stays for the next new document).
    void changeCustomer(int kundenNr) { m_customer = kundenNr; }
    // Cost-statement combinations are offered only for patients who are not privately insured.
    void changePatientInsurance(bool privatelyInsured) { m_patientPrivate = privatelyInsured; }

    // ----- positions -----
    // The catalogue number typed into row `row` (appended when row == count); a leading "-", "+", "*",
    // "/" or "=" chooses the separator group. False (with its message) when it is refused. The item's
    // combination rows are offered afterwards.
    bool enterCatalogueNumber(int row, const QString &typed);
    // The "…" of the number cell: the item chosen in the catalogue search, entered like a typed number.
    bool chooseCatalogueItem(int row, const QString &prefix);
    // The "…" of the technician cell.
    bool chooseTechnician(int row, const QString &prefix);
    bool enterTechnician(int row, const QString &krz);
    bool enterQuantity(int row, double menge);
    // A price below the list's is kept only when the user confirms it.
    bool enterUnitPrice(int row, double einzelpreis);
    bool enterLinePrice(int row, double preis);
    // The batch of a material position: the open batches of its material to choose from (its own batch
    // first when that one is used up), and the choice. A new material position takes the oldest open
    // batch (first in, first out).
    QStringList batchChoices(int row);
    bool enterBatch(int row, const QString &charge);

    bool movePosition(int row, int delta);
    // A position dragged to another place (`to` is the row it is dropped on; the count drops at the end).
    bool movePositionTo(int from, int to);
    bool compressPositions();        // asks first
    bool deletePosition(int row);    // with its combinations; asks when the option says so
    // The Delete key on a position or combination row: "Pos. löschen" asks what goes.
    bool deleteAskingWhat(int kombiSatzNr);
    bool deleteKombi(int kombiRow);  // with its position; asks when the option says so
    bool deleteAllPositions();       // asks when the option says so

    PositionTotals totals() const { return m_positions.totals(); }

    // ----- bundles -----
    QList<JumboGroup> bundleGroups();
    // The bundles of the groups, by name; none for no group.
    QList<BundleEntry> bundlesOf(const QList<int> &groups);
    // Inserts the bundle's items at `row` (appended when row == count), priced from the document's list,
    // in the bundle's order, each with its combinations. Items without a price in the list are left out.
    // True when a position was inserted.
    bool insertBundle(int jumboNr, int row, Progress &progress);

    // ----- storing, leaving, deleting -----
    // Stores header and positions (and an invoice's XML file). A document another workstation stored in
    // the meantime is not overwritten: the user is told who stored it and may load that state (Reloaded).
    enum class SaveResult { Saved, Failed, Reloaded };
    SaveResult save(const TBelegHeader &edited);

    enum class Leaving { Free, AskToSave };
    // Before the document on screen is replaced ("Neu" with forNew, "Öffnen", "Suchen") or the window
    // closes (forNew too: a new document counts as changed). An empty document is discarded here (a
    // printed one only when the user agrees); AskToSave: the window asks whether to store the changes.
    Leaving prepareToLeave(bool modified, bool forNew);

    enum class Deletion { Cancelled, Deleted, Failed };
    // Deletes the document after the question (a printed one is named as printed); a new empty document
    // follows in every case but Cancelled.
    Deletion deleteDocument();

    // Turns the invoice into a credit note; a changed or new document is stored first. The converted
    // document is shown again afterwards.
    bool convertToCreditNote(const TBelegHeader &edited, bool modified);

    // Prints the document in a report of the print menu. A changed or new document is stored first, so
    // the printout shows the stored state; a printed document is printed again only when the user agrees
    // (for the document's own reports, not for its papers). The document is marked printed when its own
    // report was really printed. True when it was printed.
    bool print(const ReportChoice &report, const TBelegHeader &edited, bool modified);
    // After the invoice was issued elsewhere in this program (mailed): the printed mark and the row's version
    // as stored, so that a later save does not take our own mark for another workstation's change.
    void takeOverIssuedMark();

private:
    void show(const TBelegHeader &header, const PositionList &positions);
    void decideReadOnly(const TBelegHeader &header);
    int findCatalogueRecord(const QString &number);
    std::optional<double> listPriceOf(int row);
    bool keepPriceBelowList(double listPrice);
    bool confirmedByOption(const QString &question);
    bool confirmMaximum(const PricedItem &item, double adding);
    // After an item was entered at `row`: its combination rows, and the quantity a cost statement gives.
    void offerCombinations(int row);
    // With the option BestandsPruefungBeiPosEingabe a material whose stock is below the quantity is
    // reported (the entry stays).
    void checkStock(int row);
    void takeOldestBatch(int row);
    // Deletes an empty stored document; a printed one only when the user agrees.
    void discardEmpty();
    bool offerReload(const DocumentChangedElsewhere &changed);
    void startNew();

    TdmAllData &m_data;
    const TBelegAttributes &m_kind;
    DocumentChooser &m_chooser;
    BelegStore m_store;
    std::unique_ptr<PriceLookup> m_lookup;
    TBelegHeader m_header;
    PositionList m_positions;
    int m_customer = 0;
    int m_priceList = 0;
    bool m_patientPrivate = false;
    bool m_readOnly = false;
    QString m_stateText;
};

}
