#pragma once
#include "data/identifiers.h"

#include <QDate>
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <stdexcept>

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
    QDate lieferDatum;          // invoices: the date of supply; invalid: the invoice's date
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

    // The row's version (Firebird's RDB$RECORD_VERSION) when it was read or stored: storing refuses to
    // overwrite a row that another workstation changed in between.
    qint64 version = 0;
};

// Storing found the document changed (or deleted) by someone else since it was read.
class DocumentChangedElsewhere : public std::runtime_error
{
public:
    DocumentChangedElsewhere(const QString &nr, bool deleted, const QString &changedBy, const QDate &changedOn);
    QString nr;
    bool deleted = false;
    QString changedBy;  // short name of the user who stored it last; empty when not known
    QDate changedOn;
};

// Reads and stores whole documents: the header, its positions and the stored totals.
class BelegStore
{
public:
    BelegStore(TdmAllData &data, TBelegType type, int userNr);

    // Nothing when there is no document of that number.
    std::optional<TBelegHeader> load(const QString &nr);

    // Stores header and positions and recomputes the stored totals, all or nothing; a new document
    // gets the number the database assigns. On success `header` holds number, GUID, stamps and version;
    // the dates are the database server's. Throws on failure (DocumentChangedElsewhere when the stored
    // row is no longer the one that was read); the database then is as before and `header` unchanged.
    void save(TBelegHeader &header, const PositionList &positions);

    // The current version of a stored document; 0 when it does not exist.
    qint64 versionOf(const QString &nr);

    // Deletes the document with its positions, all or nothing (a printed invoice's deletion is logged).
    void remove(const QString &nr);
    // When the document was first printed; invalid when never (or when it does not exist).
    QDate printedOn(const QString &nr);

private:
    QVariantList headerValues(const TBelegHeader &header) const;
    QString insertHeader(const TBelegHeader &header, qint64 guid);
    void updateHeader(const TBelegHeader &header, qint64 guid);
    void readBackStamps(TBelegHeader &header);
    [[noreturn]] void throwChangedElsewhere(const QString &nr);

    TdmAllData &m_data;
    TBelegType m_type;
    int m_userNr;
};

// Deletes the documents with their positions (DocumentOperations::DeleteBelege); the XML files of deleted
// invoices leave the queue.
void deleteDocuments(TdmAllData &data, int user, TBelegType type, const QStringList &numbers);

// The XML file of a stored invoice. Returns an error text for the user, empty when it was written.
QString writeInvoiceFile(TdmAllData &data, const QString &nr);

}
