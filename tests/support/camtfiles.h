#pragma once
// Bank statements (ISO 20022 camt) as a bank delivers them, written by the tests from the message definitions.
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

namespace velmo::test {

// One entry of a statement: a credit by default, booked, in euros.
struct CamtEntry
{
    QString amount;           // as the bank writes it: "120.00"
    QDate bookingDate;
    QString remittance;       // Ustrd; lines of more than 35 characters are split into several Ustrd
    QString acctSvcrRef;      // empty: none
    QString endToEndId = QStringLiteral("NOTPROVIDED");
    QString debtor = QStringLiteral("Zahnarztpraxis Anders");
    bool credit = true;
    QString status = QStringLiteral("BOOK");
    QString currency = QStringLiteral("EUR");
};

inline const QString kLabIban = QStringLiteral("DE02120300000000202051");

// A camt.053 statement of version "02" (.001.02) or "08" (.001.08) for the laboratory's account.
QByteArray camt053(const QString &version, const QList<CamtEntry> &entries);
// The same entries as an account report (camt.052) or notification (camt.054), version .001.08.
QByteArray camtMessage(int message, const QString &version, const QList<CamtEntry> &entries);
// A zip archive of the files (stored when `deflate` is false, else deflated), written with zlib.
QByteArray zipArchive(const QList<QPair<QString, QByteArray>> &files, bool deflate = true);

}
