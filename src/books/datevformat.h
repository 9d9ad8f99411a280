#pragma once
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace velmo {

// The DATEV format ("EXTF" files a DATEV import reads): the header line, the column lines and the fields of
// the two files this program hands to the tax advisor — the booking batch (category 21) and the debtors'
// master data (category 16). Pure formatting: no database, no file.
//
// The rules of the format that every line here follows: fields separated by ";", text fields in double
// quotes with a quote inside doubled, amounts with a decimal comma, two decimals, no thousands separator and
// no sign (the side goes into the Soll/Haben-Kennzeichen), the receipt date as DDMM, the header's dates as
// YYYYMMDD, lines ending in CR LF, the file in Windows-1252.

enum class DatevCategory { Bookings, Debtors };

// The header line of a file (the "Vorlaufsatz").
struct DatevHeader
{
    DatevCategory category = DatevCategory::Bookings;
    QDateTime created;
    int advisor = 0;          // Beraternummer
    int client = 0;           // Mandantennummer
    QDate fiscalYearStart;    // Wirtschaftsjahresbeginn
    int accountLength = 4;    // Sachkontenlänge
    QDate from;               // the bookings' period (bookings only)
    QDate to;
    QString label;            // Bezeichnung of the batch (bookings only)
    QString chart;            // "03" or "04"
};

// The constants of the header line.
inline constexpr int kDatevHeaderVersion = 700;
inline constexpr int kDatevBookingsCategory = 21;
inline constexpr int kDatevBookingsFormatVersion = 13;
inline constexpr int kDatevDebtorsCategory = 16;
inline constexpr int kDatevDebtorsFormatVersion = 5;
inline constexpr int kDatevTextLength = 60;       // Buchungstext
inline constexpr int kDatevReceiptFieldLength = 36;  // Belegfeld 1

QString datevHeaderLine(const DatevHeader &header);
// The names of the columns as the format lists them, in their order.
const QStringList &datevBookingColumns();
const QStringList &datevDebtorColumns();
QString datevColumnLine(const QStringList &columns);

// "1234,56" for 123456 cents and for -123456 cents.
QString datevAmount(qint64 cents);
// "\"Dr. \"\"M\"\" Müller\"": quoted, quotes doubled, line breaks and ";" of the text kept inside the quotes,
// cut to `maxLength` characters (0: not cut).
QString datevText(const QString &text, int maxLength = 0);
// "0503" for 5 March.
QString datevDayMonth(const QDate &date);
// "20240301".
QString datevDate(const QDate &date);
// Belegfeld 1 holds only letters, digits and "$ & % * + - /": anything else is left out, at most 36 characters.
QString datevReceiptField(const QString &number);

// One booking of the batch. The amount carries the side: positive is booked to the debit of `account`
// ("S"), negative to its credit ("H"); `counterAccount` takes the other side.
struct DatevBooking
{
    qint64 cents = 0;
    qint64 account = 0;
    qint64 counterAccount = 0;
    QString taxKey;         // BU-Schlüssel; empty for automatic accounts
    QDate date;
    QString receipt;        // Belegfeld 1
    QString receipt2;       // Belegfeld 2
    QString text;           // Buchungstext
    bool operator==(const DatevBooking &other) const = default;
};
QString datevBookingLine(const DatevBooking &booking);

// One debtor of the master-data file.
struct DatevDebtor
{
    qint64 account = 0;
    QString name;
    QString shortName;
    QString street;
    QString postalCode;
    QString city;
    QString country;
    QString phone;
    QString email;
    QString fax;
    QString iban;
    QString bic;
    QString bank;
};
QString datevDebtorLine(const DatevDebtor &debtor);

// The file: the lines joined with CR LF (the last one ended too), in Windows-1252.
QByteArray datevFile(const QStringList &lines);

// A name for a file of the document `number` in a folder: characters a file name cannot hold (and blanks)
// become "_", so the name stays inside its folder: "R-2026-0042" → "R-2026-0042".
QString datevDocumentFileName(const QString &number, const QString &suffix);

}
