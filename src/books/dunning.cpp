/*
 * Runs dunning: it loads and stores the three dunning levels and the interest settings, proposes
 * letters for overdue open invoices, records sent letters, and formats them as text and file
 * names. proposals combines the open invoices of PaymentBook, the customer and invoice blocks, and
 * the MAHNUNG rows dated up to the run day; it gives each eligible invoice its next level and
 * groups the invoices into one letter per customer. record re-checks the levels and then writes
 * one MAHNUNG row per invoice under a shared letter number. levels, recordsOf and the block
 * queries read back what record and the setters wrote.
 */
#include "books/dunning.h"
#include "common/fileutils.h"
#include "common/storerefusal.h"
#include "data/datamodule.h"
#include "data/fb/savepointguard.h"
#include "masterdata/dunningblock.h"

#include <QMap>
#include <algorithm>
#include <cmath>

namespace velmo {

namespace {

// Indexed by level minus one: level 1 is the payment reminder.
const char *const kLevelNames[kDunningLevels] = {"Zahlungserinnerung", "1. Mahnung", "2. Mahnung"};

// A null amount counts as 0 cents.
Cents centsOf(const QVariant &value) { return value.isNull() ? 0 : toCents(value.toDouble()); }

QString day(const QDate &d) { return d.toString(QStringLiteral("dd.MM.yyyy")); }

}

// One level per number from 1 upward with its default name; days, fee and text keep DunningLevel's
// own defaults.
DunningSettings DunningSettings::defaults()
{
    DunningSettings s;
    for (int stufe = 1; stufe <= kDunningLevels; ++stufe) {
        DunningLevel level;
        level.stufe = stufe;
        level.bezeichnung = QString::fromUtf8(kLevelNames[stufe - 1]);
        s.levels << level;
    }
    return s;
}

// Starts from the defaults so that a missing MAHNSTUFE row keeps its default level; rows whose
// level is out of range are skipped, and a blank name keeps the default name.
DunningSettings loadDunningSettings(TdmAllData &data)
{
    DunningSettings s = DunningSettings::defaults();
    for (const fb::Row &row : data.db().query(
             QStringLiteral("SELECT STUFE, BEZEICHNUNG, TAGE, GEBUEHR, TEXT FROM MAHNSTUFE ORDER BY STUFE"))) {
        const int stufe = row[0].toInt();
        if (stufe < 1 || stufe > kDunningLevels)
            continue;
        DunningLevel &level = s.levels[stufe - 1];
        if (!row[1].toString().trimmed().isEmpty())
            level.bezeichnung = row[1].toString();
        level.tage = row[2].toInt();
        level.gebuehr = centsOf(row[3]);
        level.text = row[4].toString();
    }
    const QList<fb::Row> rows = data.db().query(
        QStringLiteral("SELECT ZINSEN, BASISZINSSATZ, BASISZINSAB, ZINSAUFSCHLAG FROM MAHNEINSTELLUNG WHERE NR = 1"));
    if (!rows.isEmpty()) {
        const fb::Row &row = rows.first();
        s.interest = row[0].toInt() != 0;
        // A null rate or surcharge and an invalid date keep the defaults.
        if (!row[1].isNull())
            s.baseRate = row[1].toDouble();
        if (row[2].toDate().isValid())
            s.baseRateFrom = row[2].toDate();
        if (!row[3].isNull())
            s.surcharge = row[3].toDouble();
    }
    return s;
}

// Every check runs before any write, so a refused save changes nothing and throws StoreRefusal.
void saveDunningSettings(TdmAllData &data, const DunningSettings &settings)
{
    if (settings.levels.size() != kDunningLevels)
        throw StoreRefusal(QStringLiteral("Das Mahnwesen braucht drei Mahnstufen.").toStdString());
    for (const DunningLevel &level : settings.levels) {
        if (level.tage <= 0)
            throw StoreRefusal(QStringLiteral("Für die Stufe \"%1\" fehlen die Tage.").arg(level.bezeichnung).toStdString());
        if (level.gebuehr < 0)
            throw StoreRefusal(QStringLiteral("Die Gebühr der Stufe \"%1\" darf nicht negativ sein.")
                                   .arg(level.bezeichnung).toStdString());
    }
    if (settings.surcharge < 0)
        throw StoreRefusal(QStringLiteral("Der Zinsaufschlag darf nicht negativ sein.").toStdString());
    if (!settings.baseRateFrom.isValid())
        throw StoreRefusal(QStringLiteral("Der Basiszinssatz braucht das Datum, ab dem er gilt.").toStdString());
    // For each row, an UPDATE that changes 0 rows is followed by an INSERT with the same values;
    // the level number comes last in values to match both statements.
    fb::allOrNothing(data.db(), [&] {
        for (const DunningLevel &level : settings.levels) {
            // The name is cut to 40 characters.
            const QVariantList values{level.bezeichnung.left(40), level.tage, fromCents(level.gebuehr), level.text, level.stufe};
            if (data.db().execute(QStringLiteral("UPDATE MAHNSTUFE SET BEZEICHNUNG = ?, TAGE = ?, GEBUEHR = ?, TEXT = ? "
                                                 "WHERE STUFE = ?"),
                                  values)
                == 0)
                data.db().execute(QStringLiteral("INSERT INTO MAHNSTUFE (BEZEICHNUNG, TAGE, GEBUEHR, TEXT, STUFE) "
                                                 "VALUES (?, ?, ?, ?, ?)"),
                                  values);
        }
        const QVariantList values{settings.interest ? 1 : 0, settings.baseRate, settings.baseRateFrom, settings.surcharge};
        if (data.db().execute(QStringLiteral("UPDATE MAHNEINSTELLUNG SET ZINSEN = ?, BASISZINSSATZ = ?, BASISZINSAB = ?, "
                                             "ZINSAUFSCHLAG = ? WHERE NR = 1"),
                              values)
            == 0)
            data.db().execute(QStringLiteral("INSERT INTO MAHNEINSTELLUNG (ZINSEN, BASISZINSSATZ, BASISZINSAB, ZINSAUFSCHLAG, NR) "
                                             "VALUES (?, ?, ?, ?, 1)"),
                              values);
    });
    // Commits unconditionally, unlike DatevSettingsStore::save.
    data.CommitChanges();
}

// Interest = open amount × rate / 100 × days / 365, rounded half away from zero to the cent.
// The rate is taken in hundredths of a percent (10,27 % → 1027), so the whole product is an exact integer:
//   cents = open [cents] × rate [1/100 %] × days / (100 × 100 × 365)
// and the rounding works on that integer quotient, never on a binary fraction that lies a hair below .5.
Cents dunningInterest(Cents open, double ratePercent, int days)
{
    // A zero amount, no overdue days or a non-positive rate gives no interest.
    if (open == 0 || days <= 0 || ratePercent <= 0)
        return 0;
    const qint64 rate = std::llround(ratePercent * 100.0);
    // Example: 100000 cents at 10.27 % for 30 days gives rate 1027 and numerator 3081000000;
    // adding half of 3650000 and dividing gives 844 cents.
    const qint64 numerator = qAbs(open) * rate * days;
    constexpr qint64 denominator = 100LL * 100LL * 365LL;
    const Cents rounded = (numerator + denominator / 2) / denominator;  // half away from zero, on the magnitude
    return open < 0 ? -rounded : rounded;
}

// Sums the open amount of every item; interestTotal below sums the items' interest in the same
// way.
Cents DunningLetter::openTotal() const
{
    Cents sum = 0;
    for (const DunningItem &item : items)
        sum += item.invoice.open();
    return sum;
}

Cents DunningLetter::interestTotal() const
{
    Cents sum = 0;
    for (const DunningItem &item : items)
        sum += item.interest;
    return sum;
}

DunningRun::DunningRun(TdmAllData &data, DunningContext context) : m_data(data), m_context(std::move(context)) {}

// Called first by every writing method, so a user without write rights is refused before anything
// is touched.
void DunningRun::checkWrite() const
{
    if (!m_context.rights.canWrite())
        throw StoreRefusal(noWriteAccessMessage().toStdString());
}

// Reads the settings anew on each call.
QList<DunningLetter> DunningRun::proposals(const QDate &asOf)
{
    return proposals(asOf, loadDunningSettings(m_data));
}

QList<DunningLetter> DunningRun::proposals(const QDate &asOf, const DunningSettings &settings)
{
    PaymentContext paymentContext;
    paymentContext.login = m_context.login;
    const QList<InvoiceBalance> open = PaymentBook(m_data, paymentContext).openInvoices(asOf);

    QSet<int> blockedCustomers;
    for (const fb::Row &row : m_data.db().query(QStringLiteral("SELECT KUNDENNR FROM MAHNSPERREKUNDE")))
        blockedCustomers.insert(row[0].toInt());
    QSet<QString> blockedInvoices;
    for (const fb::Row &row : m_data.db().query(QStringLiteral("SELECT RECHNUNGNR FROM MAHNSPERRERECHNUNG")))
        blockedInvoices.insert(row[0].toString());
    // The last letter of each invoice, as of the day of the run.
    struct Last {
        int level = 0;
        QDate datum;
    };
    // For each invoice, the highest level among its letters dated up to the run day, and the date
    // of the latest of those letters (rows come in date order, so the last row wins).
    QHash<QString, Last> last;
    for (const fb::Row &row : m_data.db().query(
             QStringLiteral("SELECT RECHNUNGNR, STUFE, DATUM FROM MAHNUNG WHERE DATUM <= ? ORDER BY DATUM, NR"), {asOf})) {
        Last &l = last[row[0].toString()];
        l.level = qMax(l.level, row[1].toInt());
        l.datum = row[2].toDate();
    }

    QMap<QString, DunningLetter> byCustomer;  // by short name, then number
    for (const InvoiceBalance &invoice : open) {
        // Invoices with nothing open, a blocked customer or a blocked invoice never get a letter.
        if (invoice.open() <= 0 || blockedCustomers.contains(invoice.kundenNr) || blockedInvoices.contains(invoice.nr))
            continue;
        // Days past the due date; an invoice on or before its due day is not overdue.
        const int overdue = int(invoice.dueDate().daysTo(asOf));
        if (overdue <= 0)
            continue;
        const Last l = last.value(invoice.nr);
        // An invoice already at the top level gets no further letter.
        if (l.level >= kDunningLevels)
            continue;
        const int next = l.level + 1;
        // The first letter waits from the due date, and later ones from the last letter. With 14
        // days for level 1, an invoice 10 days overdue is skipped and one 14 days overdue gets
        // level 1.
        const int waited = l.level == 0 ? overdue : int(l.datum.daysTo(asOf));
        if (waited < settings.level(next).tage)
            continue;
        DunningItem item;
        item.invoice = invoice;
        item.lastLevel = l.level;
        item.lastLetter = l.datum;
        item.level = next;
        item.daysOverdue = overdue;
        // Interest runs over all overdue days, not only the days since the last letter.
        item.interest = settings.interest ? dunningInterest(invoice.open(), settings.interestRate(), overdue) : 0;
        // The key is the upper-case short name, a control character and the number zero-padded to
        // 10 digits, so the QMap orders letters by short name and then number, and two customers
        // with the same short name stay separate.
        const QString key = invoice.kundenKrz.toUpper() + QLatin1Char('\x1f')
                            + QString::number(invoice.kundenNr).rightJustified(10, QLatin1Char('0'));
        DunningLetter &letter = byCustomer[key];
        letter.kundenNr = invoice.kundenNr;
        letter.krz = invoice.kundenKrz;
        letter.name = invoice.kundenName;
        letter.datum = asOf;
        letter.items << item;
    }
    QList<DunningLetter> letters;
    // Iterating the QMap in key order gives the letters in customer order.
    for (DunningLetter &letter : byCustomer) {
        // Items are ordered by invoice date, then by invoice number.
        std::sort(letter.items.begin(), letter.items.end(), [](const DunningItem &a, const DunningItem &b) {
            return a.invoice.datum != b.invoice.datum ? a.invoice.datum < b.invoice.datum : a.invoice.nr < b.invoice.nr;
        });
        // The letter takes the highest level of its items, and with it that level's title, text
        // and fee.
        letter.level = 1;
        for (const DunningItem &item : letter.items)
            letter.level = qMax(letter.level, item.level);
        const DunningLevel &level = settings.level(letter.level);
        letter.title = level.bezeichnung;
        letter.text = level.text;
        letter.fee = level.gebuehr;
        letters << letter;
    }
    return letters;
}

QList<DunningRecord> DunningRun::record(const DunningLetter &letter)
{
    checkWrite();
    if (letter.items.isEmpty())
        throw StoreRefusal(QStringLiteral("Der Mahnbrief enthält keine Rechnung.").toStdString());
    // Another workstation (or an earlier run) may have sent a letter for one of the invoices meanwhile: the
    // letter is then not recorded at all.
    const QHash<QString, int> current = levels();
    for (const DunningItem &item : letter.items)
        if (current.value(item.invoice.nr) >= item.level)
            throw StoreRefusal(QStringLiteral("Die Rechnung %1 hat die Stufe \"%2\" schon erreicht; der Mahnbrief an %3 "
                                              "wird nicht eingetragen.")
                                   .arg(item.invoice.printedNr, letter.title, letter.name)
                                   .toStdString());
    QList<DunningRecord> written;
    bool feeKept = false;
    fb::allOrNothing(m_data.db(), [&] {
        // One letter number is shared by all rows of the letter, while each row gets its own
        // number.
        const int briefNr = int(m_data.GetGenID(QStringLiteral("GEN_MAHNBRIEFNR")));
        for (const DunningItem &item : letter.items) {
            DunningRecord r;
            r.nr = int(m_data.GetGenID(QStringLiteral("GEN_MAHNUNGNR")));
            r.briefNr = briefNr;
            r.rechnungNr = item.invoice.nr;
            r.stufe = item.level;
            r.datum = letter.datum;
            r.offen = item.invoice.open();
            // The letter's fee once, on its first invoice of the letter's level.
            r.gebuehr = !feeKept && item.level == letter.level ? letter.fee : 0;
            // Once an item at the letter's level has taken the fee, later items get 0. With items
            // at levels 1, 2 and 2 in a level-2 letter, only the second item carries the fee.
            feeKept = feeKept || item.level == letter.level;
            r.zinsen = item.interest;
            r.kundenNr = letter.kundenNr;
            r.erstelltVon = m_context.login;
            r.erstelltAm = m_context.now;
            m_data.db().execute(
                QStringLiteral("INSERT INTO MAHNUNG (NR, BRIEFNR, RECHNUNGNR, STUFE, DATUM, OFFEN, GEBUEHR, ZINSEN, KUNDENNR, "
                               "ERSTELLTVON, ERSTELLTAM) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {r.nr, r.briefNr, r.rechnungNr, r.stufe, r.datum, fromCents(r.offen), fromCents(r.gebuehr),
                 fromCents(r.zinsen), r.kundenNr, r.erstelltVon.left(30), r.erstelltAm});
            written << r;
        }
    });
    // Commits only after all rows were written inside the all-or-nothing step.
    m_data.CommitChanges();
    return written;
}

// All letters for one invoice, oldest first.
QList<DunningRecord> DunningRun::recordsOf(const QString &rechnungNr)
{
    QList<DunningRecord> result;
    for (const fb::Row &row : m_data.db().query(
             QStringLiteral("SELECT NR, BRIEFNR, RECHNUNGNR, STUFE, DATUM, OFFEN, GEBUEHR, ZINSEN, KUNDENNR, ERSTELLTVON, "
                            "ERSTELLTAM FROM MAHNUNG WHERE RECHNUNGNR = ? ORDER BY DATUM, NR"),
             {rechnungNr})) {
        DunningRecord r;
        r.nr = row[0].toInt();
        r.briefNr = row[1].toInt();
        r.rechnungNr = row[2].toString();
        r.stufe = row[3].toInt();
        r.datum = row[4].toDate();
        r.offen = centsOf(row[5]);
        r.gebuehr = centsOf(row[6]);
        r.zinsen = centsOf(row[7]);
        r.kundenNr = row[8].toInt();
        r.erstelltVon = row[9].toString();
        r.erstelltAm = row[10].toDateTime();
        result << r;
    }
    return result;
}

// The highest level of each invoice over all dates, unlike proposals, which only looks at letters
// up to the run day.
QHash<QString, int> DunningRun::levels()
{
    QHash<QString, int> result;
    for (const fb::Row &row : m_data.db().query(QStringLiteral("SELECT RECHNUNGNR, MAX(STUFE) FROM MAHNUNG GROUP BY RECHNUNGNR")))
        result.insert(row[0].toString(), row[1].toInt());
    return result;
}

bool DunningRun::customerBlocked(int kundenNr) { return customerDunningBlocked(m_data, kundenNr); }

// The invoice counts as blocked when the query yields a value.
bool DunningRun::invoiceBlocked(const QString &rechnungNr)
{
    return m_data.db()
        .scalar(QStringLiteral("SELECT RECHNUNGNR FROM MAHNSPERRERECHNUNG WHERE RECHNUNGNR = ?"), {rechnungNr})
        .isValid();
}

void DunningRun::setCustomerBlocked(int kundenNr, bool blocked)
{
    checkWrite();
    writeCustomerDunningBlock(m_data, kundenNr, blocked);
    m_data.CommitChanges();
}

void DunningRun::setInvoiceBlocked(const QString &rechnungNr, bool blocked)
{
    checkWrite();
    // An unchanged state returns early, so blocking twice inserts no duplicate and nothing is
    // committed.
    if (blocked == invoiceBlocked(rechnungNr))
        return;
    if (blocked)
        m_data.db().execute(QStringLiteral("INSERT INTO MAHNSPERRERECHNUNG (RECHNUNGNR) VALUES (?)"), {rechnungNr});
    else
        m_data.db().execute(QStringLiteral("DELETE FROM MAHNSPERRERECHNUNG WHERE RECHNUNGNR = ?"), {rechnungNr});
    m_data.CommitChanges();
}

// An empty list gives a single line; otherwise each letter gives a header line, one line per
// invoice, an optional fee line and its total, and a final line gives the count and the sum of all
// letter totals.
QStringList dunningLines(const QList<DunningLetter> &letters)
{
    QStringList lines;
    if (letters.isEmpty()) {
        lines << QStringLiteral("Keine Rechnung ist zu mahnen.");
        return lines;
    }
    Cents total = 0;
    for (const DunningLetter &letter : letters) {
        lines << QStringLiteral("%1 %2: %3").arg(letter.krz, letter.name, letter.title);
        for (const DunningItem &item : letter.items) {
            QString line = QStringLiteral("  %1  %2  fällig %3  offen %4  %5")
                               .arg(item.invoice.printedNr, day(item.invoice.datum), day(item.invoice.dueDate()),
                                    centsText(item.invoice.open()), dunningLevelText(item.level));
            if (item.interest != 0)
                line += QStringLiteral("  Zinsen %1").arg(centsText(item.interest));
            lines << line;
        }
        if (letter.fee != 0)
            lines << QStringLiteral("  Mahngebühr %1").arg(centsText(letter.fee));
        lines << QStringLiteral("  Summe %1: %2").arg(letter.krz, centsText(letter.total()));
        total += letter.total();
    }
    lines << QStringLiteral("%1 Mahnbriefe, zusammen %2").arg(letters.size()).arg(centsText(total));
    return lines;
}

// A level outside the range gives an empty string.
QString dunningLevelText(int level)
{
    return level >= 1 && level <= kDunningLevels ? QString::fromUtf8(kLevelNames[level - 1]) : QString();
}

// An empty history gives an empty string; the fee and interest appear only when they are not zero.
QString dunningHistoryText(const QList<DunningRecord> &records)
{
    if (records.isEmpty())
        return {};
    QStringList parts;
    for (const DunningRecord &r : records) {
        QString part = QStringLiteral("%1 %2 offen %3").arg(day(r.datum), dunningLevelText(r.stufe), centsText(r.offen));
        if (r.gebuehr != 0)
            part += QStringLiteral(", Gebühr %1").arg(centsText(r.gebuehr));
        if (r.zinsen != 0)
            part += QStringLiteral(", Zinsen %1").arg(centsText(r.zinsen));
        parts << part;
    }
    return QStringLiteral("Mahnungen: ") + parts.join(QStringLiteral("; "));
}

// Uses the trimmed short name, or the customer number when that is blank, plus the letter's date
// in ISO form, passed through safeFileName.
QString dunningFileName(const DunningLetter &letter)
{
    const QString who = letter.krz.trimmed().isEmpty() ? QString::number(letter.kundenNr) : letter.krz.trimmed();
    return safeFileName(QStringLiteral("Mahnung_%1_%2.pdf").arg(who, letter.datum.toString(Qt::ISODate)));
}

}
