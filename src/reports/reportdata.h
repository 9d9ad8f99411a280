#pragma once
#include "data/documentselection.h"
#include "common/paymentterms.h"
#include "data/identifiers.h"

#include <QDate>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace velmo {

namespace fb {
class Database;
}

// The laboratory's own data as the reports print it.
struct ReportLabData {
    QString name, strasse, plz, ort;
    QString konfSatz, skontoSatz, zahlungsbedingungen;
    std::array<QString, 12> footers;   // FUSSNOTE1OBEN, 1MITTE, 1UNTEN, 2OBEN … 4UNTEN
    QImage logo;
    bool logoStretch = false;
    // The bank account for the GiroCode on invoices (printed when giroCode is on and there is an IBAN).
    QString iban, bic, bank;
    bool giroCode = true;
    // The laboratory's VAT identification number and tax number (one of them is on every invoice).
    QString ustIdNr, steuerNr;
    // The declaration of conformity: the manufacturer's registration number (printed when set) and the
    // person responsible, with the function.
    QString registrierNr, verantwortlicher, verantwortlichFunktion;

    // The conformity sentence, or the standard sentence when the lab has none.
    QString conformitySentence() const;
};
ReportLabData readReportLabData(fb::Database &db);

// A document header with its customer and the texts of its lookups.
struct DocumentHeader {
    QString nr;
    QDate angelegtAm, gedrucktAm, convertiertAm, scheinDatum;
    QString scheinNr;
    QString patientenName, patientenNr;
    double patientenAnteil = 0;
    QImage bild;
    QString kurzText;
    int preislistenNr = 0;
    double nettoSumme = 0, bruttoSumme = 0, mwstSumme = 0;
    double leiNettoSumme = 0, matNettoSumme = 0;
    int kundenNr = 0;
    QString kundenKrz, name, strasse, plz, ort, tel1, anrede, titel;
    QString zahnfarbe1, zahnfarbe2, zahnfarbe3, kasse, arbeitsart;
    int zahlungsziel = 0;     // the customer's payment target in days
    double kundenSkonto = 0;  // the customer's cash discount in percent
    QDate lieferDatum;        // invoices: the date of supply as stored (invalid: the invoice's date)
    // A credit note: the invoice it corrects (RECHNUNG.NR), its number and date as that invoice printed them.
    QString correctedNr, correctedNumber;
    QDate correctedDate;

    bool isCreditNote() const { return nr.startsWith(QLatin1Char('R')) && convertiertAm.isValid(); }
    // "Rechnung-Nr: R…", "Gutschrift-Nr: …", "Angebot-Nr: K…" …
    QString numberLine() const { return documentLabel(nr, scheinNr, isCreditNote()); }
    QString numberToPrint() const { return documentNumberToPrint(nr, scheinNr); }
    QDate dateToPrint(const QDate &today) const { return documentDateToPrint(scheinNr, gedrucktAm, scheinDatum, today); }
    // The date of supply: the stored one, else the invoice's date.
    QDate deliveryDate(const QDate &today) const { return lieferDatum.isValid() ? lieferDatum : dateToPrint(today); }
    QString zahnfarben() const;
};

// The payment terms of an invoice or credit note (invoicePaymentTerms): the same for paper, e-invoice and mail.
PaymentTermsFacts paymentTermsOf(const DocumentHeader &header, const ReportLabData &lab, bool discountOnService,
                                 bool discountOnMaterial, const QDate &today);

// The same read from the database for one invoice or credit note (empty when there is no such invoice).
QString invoicePaymentTermsOf(fb::Database &db, const QString &rechnungNr, bool discountOnService, bool discountOnMaterial,
                              const QDate &today);

// A position with its catalogue entry.
struct DocumentLine {
    QString belegNr;
    int posNr = 0;
    int status = 0;
    double menge = 0, einzelpreis = 0, preis = 0, mwstSatz = 0, mwstBetrag = 0;
    int bebSatzNr = 0;
    QString bebNr, bebBezeichnung;
    int bebGrp = 0;
    int bebMatTyp = -1;  // -1: none
    QString bebIstPrivat;
    double kassenZuschuss = 0;
    QString ceKennzeichen, hersteller, chargenNr, lieferant, inhaltsstoffe, meKrz;
    QString charge;  // the batch the position recorded (POSITIONEN.CHARGE)
    int technikerNr = 0;
    QString technikerKrz;

    bool isMaterial() const { return bebGrp == 1; }
    bool isPrivate() const { return bebIstPrivat == QLatin1String("T"); }
    // The position's batch; a position without one prints the batch number kept with the material.
    QString batchToPrint() const { return charge.isEmpty() ? chargenNr : charge; }
};

// Which positions a layout prints; each has its fixed condition and order.
enum class LineSelection {
    Printed,          // quantity not 0, no combination rows; by document, status, position
    CostStatement,    // quantity not 0, entries that are not private; by document, position
    DifferenceSheet,  // quantity not 0, no material-combination rows; by document, position, status
    PatientShare,     // quantity not 0; by document, position, status
    Material,         // catalogue group 1 (material); by document, position
    JobSheet,         // every position; by position
};

struct VatLine {
    double rate = 0;
    double amount = 0;
};
class VatTotals;
// The VAT lines of the totals, lowest rate first.
QList<VatLine> vatLinesOf(const VatTotals &totals);

// Reads what the layouts print. Every value is bound; the SQL text comes from fixed tables of this class.
class DocumentReportReader
{
public:
    explicit DocumentReportReader(fb::Database &db) : m_db(db) {}

    // The selected documents that exist, in number order.
    QList<DocumentHeader> headers(const DocumentSelection &selection);
    QList<DocumentLine> lines(const DocumentSelection &selection, LineSelection which);
    // The selected numbers that are not in the table (a range never misses any).
    QStringList missing(const DocumentSelection &selection);
    // Whether the first selected invoice (in number order) is a credit note.
    bool firstIsCreditNote(const DocumentSelection &selection);
    // VAT of all of a document's positions by rate (VatTotals), lowest rate first.
    QList<VatLine> vatBreakdown(const QString &belegNr);
    // The sum of PREIS of the document's material positions of a material type: 0 precious metal,
    // 1 teeth, 2 (or anything above 1) other material.
    double materialTypeSum(const QString &belegNr, int materialClass);

private:
    // Numbers of the selection to run one by one, sorted; empty when it is a range.
    QStringList sortedNumbers(const DocumentSelection &selection) const;

    fb::Database &m_db;
};

}
