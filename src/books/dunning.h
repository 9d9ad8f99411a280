#pragma once
#include "books/payments.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

namespace velmo {

class TdmAllData;

// The levels of dunning. An invoice without a letter is at level 0; level 3 is the last letter: after it
// the laboratory hands the claim over to collection, and no further letter is proposed.
inline constexpr int kDunningLevels = 3;

// One level's settings (table MAHNSTUFE).
struct DunningLevel
{
    int stufe = 0;            // 1 … 3
    QString bezeichnung;      // "Zahlungserinnerung", "1. Mahnung", "2. Mahnung"
    int tage = 14;            // level 1: days since the due date; levels 2, 3: days since the letter before
    Cents gebuehr = 0;        // the fee of a letter of this level
    QString text;             // the letter's body
};

// The dunning settings of the laboratory ("Mahnwesen" in the laboratory data).
struct DunningSettings
{
    QList<DunningLevel> levels;  // always three, by level
    bool interest = false;       // charge interest on the dunned invoices
    double baseRate = 1.27;      // Basiszinssatz in percent
    QDate baseRateFrom{2025, 1, 1};
    double surcharge = 9.0;      // points above the base rate: 9 for businesses (§ 288 Abs. 2 BGB)

    double interestRate() const { return baseRate + surcharge; }
    const DunningLevel &level(int stufe) const { return levels.at(qBound(1, stufe, kDunningLevels) - 1); }
    static DunningSettings defaults();
};

DunningSettings loadDunningSettings(TdmAllData &data);
// Stores the settings as one step and commits; throws StoreRefusal for a level without days or a negative
// fee or rate, the database's error otherwise (nothing is stored then).
void saveDunningSettings(TdmAllData &data, const DunningSettings &settings);

// The interest of an open amount for the days overdue at a rate in percent a year, to the cent.
Cents dunningInterest(Cents open, double ratePercent, int days);

// One invoice in a proposal.
struct DunningItem
{
    InvoiceBalance invoice;
    int lastLevel = 0;       // the level of its last letter; 0: none yet
    QDate lastLetter;        // the day of that letter
    int level = 1;           // the level this letter gives it
    int daysOverdue = 0;
    Cents interest = 0;
};

// One letter: one customer with the invoices due for their next level.
struct DunningLetter
{
    int kundenNr = 0;
    QString krz;
    QString name;
    QDate datum;             // the day of the run
    QList<DunningItem> items;
    int level = 1;           // the highest level among the items: its title, text and fee
    QString title;
    QString text;
    Cents fee = 0;

    Cents openTotal() const;
    Cents interestTotal() const;
    Cents total() const { return openTotal() + interestTotal() + fee; }
};

// A letter as recorded (table MAHNUNG), one row per invoice.
struct DunningRecord
{
    int nr = 0;
    int briefNr = 0;
    QString rechnungNr;
    int stufe = 0;
    QDate datum;
    Cents offen = 0;
    Cents gebuehr = 0;
    Cents zinsen = 0;
    int kundenNr = 0;
    QString erstelltVon;
    QDateTime erstelltAm;
};

// Who runs the dunning: recording needs the write right of "Zahlungen".
struct DunningContext
{
    QString login;
    Rights rights;
    QDateTime now = QDateTime::currentDateTime();
};

class DunningRun
{
public:
    DunningRun(TdmAllData &data, DunningContext context);

    // The letters due on `asOf`, one per customer (by short name), each with its invoices oldest first.
    // Credit notes, paid invoices, invoices not yet due and blocked customers and invoices are never
    // proposed; an invoice at level 3 neither.
    QList<DunningLetter> proposals(const QDate &asOf);
    QList<DunningLetter> proposals(const QDate &asOf, const DunningSettings &settings);

    // Records a letter that was produced: one row per invoice, all or nothing, committed. Throws
    // StoreRefusal without the write right, for an empty letter, or when an invoice of it was dunned at its
    // level or beyond meanwhile (nothing is written then); the database's error otherwise. Returns the rows.
    QList<DunningRecord> record(const DunningLetter &letter);

    // The letters of an invoice, oldest first.
    QList<DunningRecord> recordsOf(const QString &rechnungNr);
    // The current level of each invoice that has a letter.
    QHash<QString, int> levels();

    bool customerBlocked(int kundenNr);
    bool invoiceBlocked(const QString &rechnungNr);
    // Setting a block needs the write right; committed at once.
    void setCustomerBlocked(int kundenNr, bool blocked);
    void setInvoiceBlocked(const QString &rechnungNr, bool blocked);

private:
    void checkWrite() const;

    TdmAllData &m_data;
    DunningContext m_context;
};

// The name of a level ("Zahlungserinnerung", "1. Mahnung", "2. Mahnung"); empty for 0 (no letter yet).
QString dunningLevelText(int level);

// The letters of an invoice as its editor shows them beside the payments: "Mahnungen: 14.02.2024
// Zahlungserinnerung offen 119,00 €; 28.02.2024 1. Mahnung offen 119,00 €, Gebühr 5,00 €, Zinsen 1,23 €"; empty
// without letters.
QString dunningHistoryText(const QList<DunningRecord> &records);

// The proposals as lines for the command line.
QStringList dunningLines(const QList<DunningLetter> &letters);
// A file name for a letter's PDF: "Mahnung_<short name>_<yyyy-MM-dd>.pdf", without characters that leave
// the folder.
QString dunningFileName(const DunningLetter &letter);

}
