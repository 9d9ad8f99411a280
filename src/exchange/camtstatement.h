#pragma once
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace velmo {

// One entry (Ntry) of a bank statement (camt.053), account report (camt.052) or debit/credit notification
// (camt.054) of ISO 20022, as German banks deliver them (versions .001.02 to .001.08). Amounts in cents.
struct StatementEntry
{
    QString account;        // IBAN of the statement's account
    QDate bookingDate;      // BookgDt (else ValDt)
    QDate valueDate;
    qint64 amountCents = 0; // always positive; `credit` gives the direction
    QString currency;
    bool credit = false;    // CdtDbtInd CRDT
    bool booked = false;    // status BOOK
    QString acctSvcrRef;    // the bank's reference of the entry
    QString endToEndId;     // of its transactions, joined by blanks ("NOTPROVIDED" left out)
    QString debtorName;
    QString remittance;     // the unstructured remittance texts (Ustrd) of its transactions, joined by blanks
    QString source;         // the file (and archive entry) it came from

    // The key of the entry: the bank's reference, else a hash of account, booking date, amount and text, so
    // that the same entry of a statement imported again is known.
    QString reference() const;
};

struct StatementRead
{
    QList<StatementEntry> entries;
    QStringList errors;     // German, one per file that could not be read
    int files = 0;          // files read
};

// The largest statement file (or archive) that is read.
inline constexpr qint64 kStatementFileLimit = 64LL * 1024 * 1024;

// Reads one camt message. A document of another namespace, a DTD (entities are never expanded) or broken XML
// is an error naming `name`; the entries read before it are dropped.
StatementRead readCamtXml(const QByteArray &xml, const QString &name);
// Reads a camt file or a zip archive of camt files.
StatementRead readStatementFile(const QString &path);

}
