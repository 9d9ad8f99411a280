#pragma once
#include "books/datevformat.h"
#include "books/datevsettings.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

namespace velmo {

class TdmAllData;

// What a batch holds and where it goes.
struct DatevExportRequest
{
    QDate from;
    QDate to;
    bool invoices = true;      // invoices and credit notes
    bool payments = true;      // payments and discounts
    bool cashBook = true;      // cash-book entries (a cash payment's entry is its payment, never twice)
    QString bookingFile;       // the booking batch (category 21)
    QString customerFile;      // the debtors' master data (category 16); empty: none
    QString pdfFolder;         // the invoices' PDFs, one file per invoice or credit note; empty: none
    QString user;              // who exports (the mark of the period)
    QDateTime now = QDateTime::currentDateTime();
};

// A period handed over before (a row of DATEVEXPORT).
struct DatevExportMark
{
    QDate from;
    QDate to;
    QDateTime when;
    QString user;
    QString file;
};

// What to do when the period overlaps one handed over before.
enum class DatevOverlap { Ask, Refuse, ExportAgain };

struct DatevExportResult
{
    bool cancelled = false;    // the period was exported before and the user said no
    int bookings = 0;          // lines of the batch
    int documents = 0;         // invoices and credit notes
    int payments = 0;          // rows of ZAHLUNG
    int cashEntries = 0;       // cash-book entries of their own
    int customers = 0;
    int pdfs = 0;
    QStringList notes;         // what the advisor should look at (an invoice without positions …)
};

// Writes the PDF of one invoice or credit note (the program's document printing). Throws on failure.
using DatevDocumentPdf = std::function<void(const QString &rechnungNr, const QString &file)>;

// The bookings of a period and the files for the tax advisor.
//
// One booking per VAT rate of an invoice: the customer's debtor account against the revenue account of the
// rate, the rate's net sum plus its VAT as the stored totals compute them (so the lines add up to the stored
// gross to the cent), dated as printed, Belegfeld 1 the printed number. An invoice is debited to the debtor
// ("S"); a credit note, stored with negated amounts, credits it ("H"), Belegfeld 2 naming the invoice it
// corrects. A payment debits the bank (transfer), the till (cash) or the clearing account (offset) and
// credits the debtor; a discount taken debits the discount account of each of the invoice's rates, split in
// proportion to the invoice's gross per rate (the discount accounts are automatic accounts that take the
// VAT out themselves). A cash-book entry of its own debits (receipt) or credits (expense) the till against
// its counter account, the setting's default when it names none; with a counter account of its own and a
// rate of 7 % or 19 % it carries the tax key of the rate (output VAT for receipts, input VAT for expenses).
class DatevExport
{
public:
    DatevExport(TdmAllData &data, DatevSettings settings);

    QList<DatevBooking> bookings(const DatevExportRequest &request, DatevExportResult &counts);
    QStringList bookingLines(const DatevExportRequest &request, DatevExportResult &counts);
    QStringList customerLines(const DatevExportRequest &request, DatevExportResult &counts);
    // The marked periods that overlap from–to.
    QList<DatevExportMark> exportedBefore(const QDate &from, const QDate &to);
    // "Der Zeitraum … wurde bereits exportiert (…). Erneut exportieren?"
    static QString exportedBeforeQuestion(const QDate &from, const QDate &to, const QList<DatevExportMark> &marks);

    // Writes the files and marks the period, all or nothing: on any error no file is left behind, no mark
    // is stored and the error goes on (StoreRefusal for a refusal, with its message). `pdf` is needed only
    // for a PDF folder.
    DatevExportResult run(const DatevExportRequest &request, DatevOverlap overlap, const DatevDocumentPdf &pdf = {});

private:
    DatevHeader headerOf(DatevCategory category, const DatevExportRequest &request) const;
    struct Document;
    QList<Document> documents(const DatevExportRequest &request);
    void addPayments(const DatevExportRequest &request, QList<DatevBooking> &out, DatevExportResult &counts);
    void addCashBook(const DatevExportRequest &request, QList<DatevBooking> &out, DatevExportResult &counts);
    // The gross amount per VAT rate of each document (rate → cents), from its positions.
    QHash<QString, QList<QPair<double, qint64>>> grossByRate(const QStringList &numbers);

    TdmAllData &m_data;
    DatevSettings m_settings;
};

// The file name of the batch the window proposes: "EXTF_Buchungsstapel_20240301_20240331.csv".
QString datevDefaultFileName(const QDate &from, const QDate &to);

}
