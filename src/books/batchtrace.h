#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

namespace velmo {

class TdmAllData;

// One material position that recorded a batch: the document, its patient and dentist, the material and
// the quantity. Orders, invoices (credit notes among them) and goodwill documents count; quotes make no device.
struct BatchUse
{
    QString belegNr;         // the document's NR
    QString number;          // the number as printed (the voucher number when there is one)
    QString kind;            // "Rechnung", "Gutschrift", "Auftrag", "Kulanz"
    QDate datum;             // printed on, else created on
    QString patient;
    QString patientenNr;
    int kundenNr = 0;
    QString zahnarzt;        // the customer (dentist) with the title
    QString materialNr;
    QString material;
    QString charge;
    double menge = 0;
};

// The recall search ("Chargenrückverfolgung"): which documents, patients and dentists a batch reached,
// and which batches a patient's devices contain. Every value is bound; the SQL comes from fixed pieces.
class BatchTrace
{
public:
    explicit BatchTrace(TdmAllData &data) : m_data(data) {}

    // Every use of the batch (exact number, blanks around it aside), of one material when `materialNr` is
    // given; by date, then document and material.
    QList<BatchUse> usesOf(const QString &charge, const QString &materialNr = {});
    // Every batch recorded on the documents of a patient: the name contains `patient` (case aside) or the
    // patient number is `patient`.
    QList<BatchUse> ofPatient(const QString &patient);

private:
    QList<BatchUse> find(const QString &condition, const QVariantList &values);

    TdmAllData &m_data;
};

// The uses as a CSV file for a spreadsheet: a head line, ";" between fields, fields with ";", quotes or
// line breaks in quotes, dates as dd.MM.yyyy, quantities with a decimal comma.
QString batchUsesCsv(const QList<BatchUse> &uses);

}
