#pragma once
#include "data/identifiers.h"

#include <QDate>
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace velmo {

class PositionList;
class TdmAllData;

// The header of a document as the editor shows it. Numbers of lists (customer, price list, fund,
// tooth shades, kind of work, users) are 0 when nothing is chosen.
struct TBelegHeader
{
    QString nr;                 // empty for a document not stored yet
    qint64 guid = 0;
    int kundenNr = 0;
    int preislistenNr = 0;
    QString vonBeleg;           // ANGEBOTSNR (orders) or AUFTRAGSNR (invoices, goodwill cases)
    QString patientenName;
    QString patientenNr;
    QString planNr;
    QString abrBereich;         // invoices
    QString xmlLfdNr;           // invoices; a whole number or empty
    QString patientenArtikulatorNr;
    int patientenKasse = 0;
    int zahnfarbe[3] = {0, 0, 0};
    int arbeitsart = 0;
    double patientenAnteil = 0;
    double skonto = 0;
    std::optional<bool> istSkontoProzent;  // nothing chosen: null
    bool istPatientPrivat = false;
    QString scheinNr;           // invoices
    QDate scheinDatum;
    QString hinweis;
    QString kurzText;
    QByteArray bild;            // the picture as a bitmap file; empty: none

    // Stamps, written by the store and by the document operations, shown read-only.
    QDate angelegtAm;
    int angelegtVon = 0;
    QDate geaendertAm;
    int geaendertVon = 0;
    QDate gedrucktAm;
    int gedrucktVon = 0;
    QDate convertiertAm;
    int convertiertVon = 0;
    QDateTime srGedrucktAmUm;   // invoices: printed on a collective invoice
};

// Reads and stores whole documents: the header, its positions and the stored totals.
class BelegStore
{
public:
    using Clock = std::function<QDate()>;

    BelegStore(TdmAllData &data, TBelegType type, int userNr, Clock today = {});

    // Nothing when there is no document of that number.
    std::optional<TBelegHeader> load(const QString &nr);

    // Stores header and positions and recomputes the stored totals, all or nothing; a new document
    // gets the number the database assigns. On success `header` holds number, GUID and stamps.
    // Throws on failure; the database then is as before and `header` unchanged.
    void save(TBelegHeader &header, const PositionList &positions);

    // Deletes the document with its positions, all or nothing.
    void remove(const QString &nr);

private:
    QVariantList headerValues(const TBelegHeader &header) const;
    QString insertHeader(const TBelegHeader &header, qint64 guid);
    void updateHeader(const TBelegHeader &header, qint64 guid);

    TdmAllData &m_data;
    TBelegType m_type;
    int m_userNr;
    Clock m_today;
};

// The XML file of a stored invoice. Returns an error text for the user, empty when it was written.
QString writeInvoiceFile(TdmAllData &data, const QString &nr);

}
