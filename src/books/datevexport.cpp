/*
 * Builds a DATEV export for a date range: a booking file from invoices, credit notes, payments and
 * cash-book entries, an optional debtor file and optional PDFs of the documents. run checks the
 * settings and the range, and deals with ranges exported before. It writes the files through
 * ExportFiles, so nothing is visible early, and makes the PDFs in a temporary folder. Inside one
 * all-or-nothing step it records the export in DATEVEXPORT and puts the files in place. Amounts
 * are carried as whole cents throughout, and grossByRate splits documents by VAT rate from their
 * positions.
 */
#include "books/datevexport.h"
#include "books/payments.h"
#include "common/messages.h"
#include "common/storerefusal.h"
#include "common/vattotals.h"
#include "data/chunkedin.h"
#include "data/datamodule.h"
#include "data/fb/database.h"
#include "data/fb/savepointguard.h"
#include "data/identifiers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QTemporaryDir>
#include <algorithm>
#include <utility>
#include <cmath>

namespace velmo {

namespace {

// Turns a stored amount into whole cents, so sums and comparisons carry no binary fractions.
qint64 centsOf(const QVariant &value) { return toCents(value.toDouble()); }

QString dateText(const QDate &date) { return date.toString(QStringLiteral("dd.MM.yyyy")); }

// A NULL or non-positive DEBITORKONTO is passed on as no own account.
std::optional<int> ownAccount(const QVariant &value)
{
    if (value.isNull() || value.toInt() <= 0)
        return std::nullopt;
    return value.toInt();
}

// The text of a booking: the customer's short name first, so that the advisor's lists sort by customer.
QString bookingText(const QString &krz, const QString &what)
{
    // e.g. "ABC" and "Rechnung 12" give "ABC, Rechnung 12". Without a short name, only the second
    // part remains.
    return krz.isEmpty() ? what : krz + QStringLiteral(", ") + what;
}

bool allDigits(const QString &text)
{
    // Empty text does not count as digits, so a blank counter account falls back to the configured
    // one.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

// The output VAT keys for receipts and the input VAT keys for expenses of the two rates.
QString cashTaxKey(double ratePercent, bool receipt)
{
    // A rate matches within 0.005 percentage points. Any other rate gives an empty key.
    if (std::abs(ratePercent - 19) < 0.005)
        return receipt ? QStringLiteral("3") : QStringLiteral("9");
    if (std::abs(ratePercent - 7) < 0.005)
        return receipt ? QStringLiteral("2") : QStringLiteral("8");
    return {};
}

// Splits `cents` over the weights in proportion, the rest of the rounding on the last part: the parts add
// up to `cents` exactly.
QList<qint64> proportional(qint64 cents, const QList<qint64> &weights)
{
    // e.g. 100 cents over weights 1, 1, 1 gives 33, 33 and 34. When the weights add up to 0, the
    // first part takes all the cents and each later part gets 0.
    qint64 total = 0;
    for (qint64 w : weights)
        total += w;
    QList<qint64> parts;
    qint64 given = 0;
    for (qsizetype i = 0; i < weights.size(); ++i) {
        const qint64 part = i + 1 == weights.size() || total == 0
                                ? cents - given
                                : qint64(std::llround(double(cents) * double(weights.at(i)) / double(total)));
        parts << part;
        given += part;
    }
    return parts;
}

// A document is fetched when any of its three dates lies in the range. documents() then decides
// which date counts, so six parameters are bound: from and to, three times.
const QString kDocumentSelect = QStringLiteral(
    "SELECT R.NR, R.SCHEINNR, R.SCHEINDATUM, R.GEDRUCKTAM, R.CONVERTIERTAM, R.KUNDENNR, R.BRUTTOSUMME, "
    "R.NETTOSUMME, R.MWSTSUMME, R.GUTSCHRIFTZU, K.KRZ, K.DEBITORKONTO, O.SCHEINNR AS ORIGINALSCHEINNR "
    "FROM RECHNUNG R LEFT JOIN KUNDEN K ON K.NR = R.KUNDENNR LEFT JOIN RECHNUNG O ON O.NR = R.GUTSCHRIFTZU "
    "WHERE (R.SCHEINDATUM BETWEEN ? AND ?) OR (R.GEDRUCKTAM BETWEEN ? AND ?) OR (R.CONVERTIERTAM BETWEEN ? AND ?) "
    "ORDER BY R.NR");

}

// A document as the bookings need it, with its amounts in cents.
struct DatevExport::Document
{
    QString nr;
    QString printedNr;
    QDate date;
    bool creditNote = false;
    QString creditFor;   // the invoice a credit note corrects
    int kundenNr = 0;
    QString krz;
    // Set only when the customer's own DEBITORKONTO is positive.
    std::optional<int> ownDebtor;
    qint64 gross = 0;
    qint64 net = 0;
    qint64 vat = 0;
};

DatevExport::DatevExport(TdmAllData &data, DatevSettings settings) : m_data(data), m_settings(std::move(settings)) {}

QList<DatevExport::Document> DatevExport::documents(const DatevExportRequest &request)
{
    QList<Document> result;
    const QVariant from = request.from;
    const QVariant to = request.to;
    for (const fb::Row &row : m_data.db().query(kDocumentSelect, {from, to, from, to, from, to})) {
        Document d;
        d.nr = row["NR"].toString();
        const QString scheinNr = row["SCHEINNR"].toString();
        // A CONVERTIERTAM date makes the invoice a credit note.
        d.creditNote = !row["CONVERTIERTAM"].isNull();
        // An invoice counts once it is printed (or has its number for a chosen date); a credit note from the day
        // it was made one.
        if (scheinNr.isEmpty() && row["GEDRUCKTAM"].isNull() && !d.creditNote)
            continue;
        // The booking date must itself lie in the range, because the query also returns documents
        // that matched only through another of their dates.
        d.date = documentDateToPrint(scheinNr, row["GEDRUCKTAM"].toDate(), row["SCHEINDATUM"].toDate(), row["CONVERTIERTAM"].toDate());
        if (!d.date.isValid() || d.date < request.from || d.date > request.to)
            continue;
        d.printedNr = documentNumberToPrint(d.nr, scheinNr);
        d.kundenNr = row["KUNDENNR"].toInt();
        d.gross = centsOf(row["BRUTTOSUMME"]);
        d.net = centsOf(row["NETTOSUMME"]);
        d.vat = centsOf(row["MWSTSUMME"]);
        // A credit note refers to the invoice it corrects by that invoice's printed number.
        d.creditFor = row["GUTSCHRIFTZU"].isNull() ? QString() : documentNumberToPrint(row["GUTSCHRIFTZU"].toString(), row["ORIGINALSCHEINNR"].toString());
        d.krz = row["KRZ"].toString();
        d.ownDebtor = ownAccount(row["DEBITORKONTO"]);
        result << d;
    }
    return result;
}

// Adds up each document's positions per VAT rate, querying the numbers in chunks through
// forEachChunk. Each rate's gross is its net plus VAT, each rounded to cents. Rates whose gross is
// 0 are left out, and documents without positions get no entry.
QHash<QString, QList<QPair<double, qint64>>> DatevExport::grossByRate(const QStringList &numbers)
{
    QHash<QString, VatTotals> totals;
    forEachChunk(numbers, [&](const QString &marks, const QVariantList &params) {
        const QList<fb::Row> rows = m_data.db().query(
            QStringLiteral("SELECT BELEGNR, COALESCE(MWSTSATZ, 0) AS MWSTSATZ, COALESCE(PREIS, 0) AS PREIS FROM POSITIONEN "
                           "WHERE BELEGNR IN (%1)")
                .arg(marks),
            params);
        for (const fb::Row &row : rows)
            totals[row["BELEGNR"].toString()].add(fromCents(centsOf(row["PREIS"])), row["MWSTSATZ"].toDouble());
    });
    QHash<QString, QList<QPair<double, qint64>>> result;
    for (auto it = totals.cbegin(); it != totals.cend(); ++it) {
        QList<QPair<double, qint64>> rates;
        for (const VatRateTotal &rate : it.value().byRate())
            if (const qint64 gross = toCents(rate.net) + toCents(rate.vat); gross != 0)
                rates << qMakePair(rate.rate, gross);
        result.insert(it.key(), rates);
    }
    return result;
}

QList<DatevBooking> DatevExport::bookings(const DatevExportRequest &request, DatevExportResult &counts)
{
    QList<DatevBooking> out;
    if (request.invoices) {
        const QList<Document> docs = documents(request);
        QStringList numbers;
        for (const Document &d : docs)
            numbers << d.nr;
        const auto rates = grossByRate(numbers);
        for (const Document &d : docs) {
            QList<QPair<double, qint64>> lines = rates.value(d.nr);
            // e.g. stored net 10000 and VAT 1900 give a rate of 19. Nothing is added when the
            // stored gross is 0.
            if (lines.isEmpty() && d.gross != 0) {
                // No positions (an old invoice kept only its totals): its rate from the stored sums.
                const double rate = d.net != 0 ? std::round(double(d.vat) * 100.0 / double(d.net)) : 0.0;
                lines << qMakePair(rate, d.gross);
                counts.notes << QStringLiteral("%1 %2 hat keine Positionen: gebucht mit %3 % aus den gespeicherten Summen.")
                                    .arg(d.creditNote ? QStringLiteral("Die Gutschrift") : QStringLiteral("Die Rechnung"),
                                         d.printedNr)
                                    .arg(rate);
            }
            qint64 sum = 0;
            for (const auto &line : lines)
                sum += line.second;
            // e.g. lines of 11900 and 5350 add up to 17250. With a stored gross of 17251, the
            // larger line becomes 11901, so the bookings add up to the stored gross.
            if (sum != d.gross && !lines.isEmpty()) {
                // The stored gross is what the customer was asked for: the difference goes to the largest line.
                auto largest = std::max_element(lines.begin(), lines.end(), [](const auto &a, const auto &b) {
                    return std::llabs(a.second) < std::llabs(b.second);
                });
                largest->second += d.gross - sum;
                counts.notes << QStringLiteral("Die Positionen von %1 ergeben %2 statt der gespeicherten Summe %3.")
                                    .arg(d.printedNr, centsText(sum), centsText(d.gross));
            }
            for (const auto &line : lines) {
                // A rate with no revenue account stops the whole export before any file is
                // written.
                const int revenue = m_settings.revenueAccount(line.first);
                if (revenue <= 0)
                    throw StoreRefusal(QStringLiteral("%1 %2 hat den Steuersatz %3 %, für den kein Erlöskonto eingestellt ist.")
                                           .arg(d.creditNote ? QStringLiteral("Die Gutschrift") : QStringLiteral("Die Rechnung"),
                                                d.printedNr, QLocale(QLocale::German).toString(line.first))
                                           .toStdString());
                DatevBooking b;
                b.cents = line.second;
                // For documents the debtor is the account and revenue the counter account;
                // payments below reverse this.
                b.account = m_settings.debtorAccount(d.kundenNr, d.ownDebtor);
                b.counterAccount = revenue;
                b.date = d.date;
                b.receipt = d.printedNr;
                b.receipt2 = d.creditNote ? d.creditFor : QString();
                b.text = bookingText(d.krz, (d.creditNote ? QStringLiteral("Gutschrift ") : QStringLiteral("Rechnung "))
                                                + d.printedNr);
                out << b;
            }
            // Counted once per document, however many rate lines it produced.
            ++counts.documents;
        }
    }
    if (request.payments)
        addPayments(request, out, counts);
    if (request.cashBook)
        addCashBook(request, out, counts);
    counts.bookings = int(out.size());
    return out;
}

void DatevExport::addPayments(const DatevExportRequest &request, QList<DatevBooking> &out, DatevExportResult &counts)
{
    const QList<fb::Row> rows = m_data.db().query(
        QStringLiteral("SELECT Z.NR, Z.RECHNUNGNR, Z.DATUM, Z.BETRAG, Z.ART, R.SCHEINNR, R.KUNDENNR, K.KRZ, K.DEBITORKONTO, "
                       "R.BRUTTOSUMME, R.NETTOSUMME, R.MWSTSUMME "
                       "FROM ZAHLUNG Z LEFT JOIN RECHNUNG R ON R.NR = Z.RECHNUNGNR LEFT JOIN KUNDEN K ON K.NR = R.KUNDENNR "
                       "WHERE Z.DATUM BETWEEN ? AND ? ORDER BY Z.DATUM, Z.NR"),
        {request.from, request.to});
    // Only discounted invoices need their rates, so only their numbers are looked up. Duplicates
    // are removed because one invoice can have several discount payments.
    QStringList discounted;
    for (const fb::Row &row : rows)
        if (paymentKindFromCode(row["ART"].toString()) == PaymentKind::Discount)
            discounted << row["RECHNUNGNR"].toString();
    discounted.removeDuplicates();
    const auto rates = grossByRate(discounted);
    for (const fb::Row &row : rows) {
        const QString rechnungNr = row["RECHNUNGNR"].toString();
        const std::optional<PaymentKind> kind = paymentKindFromCode(row["ART"].toString());
        // A payment whose ART is not a known code is skipped and not counted.
        if (!kind)
            continue;
        const QString printedNr = documentNumberToPrint(rechnungNr, row["SCHEINNR"].toString());
        const QString krz = row["KRZ"].toString();
        DatevBooking b;
        // The debtor is the counter account here; the money or discount account is the account.
        b.counterAccount = m_settings.debtorAccount(row["KUNDENNR"].toInt(), ownAccount(row["DEBITORKONTO"]));
        b.date = row["DATUM"].toDate();
        b.receipt = printedNr;
        const qint64 cents = centsOf(row["BETRAG"]);
        ++counts.payments;
        // A discount is split over the invoice's rates in proportion to their gross. e.g. 300
        // cents over 11900 and 5350 gives 207 and 93.
        if (*kind == PaymentKind::Discount) {
            QList<QPair<double, qint64>> lines = rates.value(rechnungNr);
            // Without positions, the rate comes from the invoice's stored sums, as it does for the
            // invoice itself.
            if (lines.isEmpty()) {
                const qint64 net = centsOf(row["NETTOSUMME"]);
                lines << qMakePair(net != 0 ? std::round(double(centsOf(row["MWSTSUMME"])) * 100.0 / double(net)) : 0.0,
                                   centsOf(row["BRUTTOSUMME"]));
            }
            QList<qint64> weights;
            for (const auto &line : lines)
                weights << line.second;
            const QList<qint64> parts = proportional(cents, weights);
            for (qsizetype i = 0; i < lines.size(); ++i) {
                // A zero part makes no booking.
                if (parts.at(i) == 0)
                    continue;
                const int account = m_settings.discountAccount(lines.at(i).first);
                if (account <= 0)
                    throw StoreRefusal(QStringLiteral("Für den Skonto der Rechnung %1 (Steuersatz %2 %) ist kein Skontokonto eingestellt.")
                                           .arg(printedNr, QLocale(QLocale::German).toString(lines.at(i).first))
                                           .toStdString());
                DatevBooking part = b;
                part.cents = parts.at(i);
                part.account = account;
                part.text = bookingText(krz, QStringLiteral("Skonto ") + printedNr);
                out << part;
            }
            continue;
        }
        b.cents = cents;
        switch (*kind) {
        case PaymentKind::Cash: b.account = m_settings.cash; break;
        case PaymentKind::Offset: b.account = m_settings.offset; break;
        // Any kind other than cash, offset and discount goes to the bank account.
        default: b.account = m_settings.bank; break;
        }
        b.text = bookingText(krz, paymentKindText(*kind) + QLatin1Char(' ') + printedNr);
        out << b;
    }
}

void DatevExport::addCashBook(const DatevExportRequest &request, QList<DatevBooking> &out, DatevExportResult &counts)
{
    // A cash payment booked into the cash book is exported as its payment.
    const QList<fb::Row> rows = m_data.db().query(
        QStringLiteral("SELECT K.SATZNR, K.DATUM, K.BETRAG, K.GEGENKONTO, K.BELEGNR, K.USTSATZ, K.TEXT FROM KASSENBUCH K "
                       "WHERE K.DATUM BETWEEN ? AND ? "
                       "AND NOT EXISTS (SELECT 1 FROM ZAHLUNG Z WHERE Z.KASSENBUCHSATZNR = K.SATZNR) "
                       "ORDER BY K.DATUM, K.SATZNR"),
        {request.from, request.to});
    for (const fb::Row &row : rows) {
        const qint64 cents = centsOf(row["BETRAG"]);
        // An entry of zero makes no booking and is not counted.
        if (cents == 0)
            continue;
        const QString counter = row["GEGENKONTO"].toString().trimmed();
        DatevBooking b;
        b.cents = cents;
        b.account = m_settings.cash;
        // A counter account of up to nine digits is used as it stands and gets a tax key from the
        // VAT rate. Anything else goes to the configured cash counter account, with no tax key.
        if (allDigits(counter) && counter.size() <= 9) {
            b.counterAccount = counter.toLongLong();
            // The sign picks the key: a positive amount counts as a receipt.
            b.taxKey = cashTaxKey(row["USTSATZ"].toDouble(), cents > 0);
        } else {
            b.counterAccount = m_settings.cashCounter;
        }
        b.date = row["DATUM"].toDate();
        // Without a receipt number the entry's own number is used, e.g. SATZNR 42 gives "K42".
        b.receipt = row["BELEGNR"].toString().isEmpty() ? QStringLiteral("K%1").arg(row["SATZNR"].toInt()) : row["BELEGNR"].toString();
        b.text = row["TEXT"].toString();
        out << b;
        ++counts.cashEntries;
    }
}

// The header fields both files share: the laboratory's advisor, client, fiscal year, account length and chart.
DatevHeader DatevExport::headerOf(DatevCategory category, const DatevExportRequest &request) const
{
    DatevHeader header;
    header.category = category;
    header.created = request.now;
    header.advisor = m_settings.advisor;
    header.client = m_settings.client;
    header.fiscalYearStart = m_settings.fiscalYearStart(request.from);
    header.accountLength = m_settings.accountLength;
    header.chart = datevChartHeaderCode(m_settings.chart);
    return header;
}

QStringList DatevExport::bookingLines(const DatevExportRequest &request, DatevExportResult &counts)
{
    // Only the booking file's header carries the range and a label built from both dates as
    // ddMMyy.
    DatevHeader header = headerOf(DatevCategory::Bookings, request);
    header.from = request.from;
    header.to = request.to;
    header.label = QStringLiteral("Velmo Dental %1-%2").arg(request.from.toString(QStringLiteral("ddMMyy")),
                                                            request.to.toString(QStringLiteral("ddMMyy")));
    QStringList lines{datevHeaderLine(header), datevColumnLine(datevBookingColumns())};
    // Building the bookings fills the counts that run later stores in DATEVEXPORT.
    for (const DatevBooking &b : bookings(request, counts))
        lines << datevBookingLine(b);
    return lines;
}

QStringList DatevExport::customerLines(const DatevExportRequest &request, DatevExportResult &counts)
{
    // Every customer is exported, not only those with bookings in the range.
    QStringList lines{datevHeaderLine(headerOf(DatevCategory::Debtors, request)), datevColumnLine(datevDebtorColumns())};
    const QList<fb::Row> rows = m_data.db().query(QStringLiteral(
        "SELECT NR, DEBITORKONTO, NAME, KRZ, STRASSE, PLZ, ORT, LAND, TEL1, EMAIL, FAX, IBAN, BIC, BANK FROM KUNDEN ORDER BY NR"));
    for (const fb::Row &row : rows) {
        DatevDebtor d;
        d.account = m_settings.debtorAccount(row["NR"].toInt(), ownAccount(row["DEBITORKONTO"]));
        d.name = row["NAME"].toString();
        d.shortName = row["KRZ"].toString();
        d.street = row["STRASSE"].toString();
        d.postalCode = row["PLZ"].toString();
        d.city = row["ORT"].toString();
        d.country = row["LAND"].toString();
        d.phone = row["TEL1"].toString();
        d.email = row["EMAIL"].toString();
        d.fax = row["FAX"].toString();
        d.iban = row["IBAN"].toString();
        d.bic = row["BIC"].toString();
        d.bank = row["BANK"].toString();
        lines << datevDebtorLine(d);
        ++counts.customers;
    }
    return lines;
}

QList<DatevExportMark> DatevExport::exportedBefore(const QDate &from, const QDate &to)
{
    QList<DatevExportMark> marks;
    // An earlier export overlaps when it starts on or before `to` and ends on or after `from`,
    // hence the bound order to, from.
    for (const fb::Row &row : m_data.db().query(
             QStringLiteral("SELECT VON, BIS, EXPORTIERTAM, EXPORTIERTVON, DATEI FROM DATEVEXPORT WHERE VON <= ? AND BIS >= ? "
                            "ORDER BY EXPORTIERTAM"),
             {to, from}))
        marks << DatevExportMark{row[0].toDate(), row[1].toDate(), row[2].toDateTime(), row[3].toString(), row[4].toString()};
    return marks;
}

QString DatevExport::exportedBeforeQuestion(const QDate &from, const QDate &to, const QList<DatevExportMark> &marks)
{
    QStringList before;
    for (const DatevExportMark &m : marks)
        before << QStringLiteral("%1 – %2 am %3 von %4 (%5)")
                      .arg(dateText(m.from), dateText(m.to), m.when.toString(QStringLiteral("dd.MM.yyyy HH:mm")), m.user,
                           QFileInfo(m.file).fileName());
    // Lines are joined with \r. run cuts the text at the last \r to drop the question when it
    // refuses.
    return QStringLiteral("Der Zeitraum %1 – %2 wurde bereits exportiert:\r%3\rErneut exportieren?")
        .arg(dateText(from), dateText(to), before.join(QStringLiteral("\r")));
}

namespace {

// The files of one export: nothing is visible before commit(); on any error everything written is removed.
class ExportFiles
{
public:
    // Unless done() was called, every file already placed is removed. So a throw between commit
    // and done takes the files away again.
    ~ExportFiles()
    {
        if (!m_done)
            for (const QString &file : m_placed)
                QFile::remove(file);
    }
    void add(const QString &path, const QByteArray &bytes)
    {
        // QSaveFile writes to a temporary file; the target appears only on commit().
        auto file = std::make_unique<QSaveFile>(path);
        if (!file->open(QIODevice::WriteOnly) || file->write(bytes) != bytes.size())
            throw StoreRefusal(cannotWrite(path, file->errorString()).toStdString());
        m_files.push_back(std::move(file));
    }
    // Commits the written files first, then moves each PDF from its work path to its target. Every
    // placed path is recorded so that discard or the destructor can remove it.
    void commit(const QList<QPair<QString, QString>> &moves)
    {
        for (auto &file : m_files) {
            const QString path = file->fileName();
            if (!file->commit())
                throw StoreRefusal(cannotWrite(path, file->errorString()).toStdString());
            m_placed << path;
        }
        for (const auto &move : moves) {
            // Any file already at the target is removed first, because QFile::rename does not
            // overwrite.
            QFile::remove(move.second);
            if (!QFile::rename(move.first, move.second))
                throw StoreRefusal(cannotWrite(move.second, QStringLiteral("Die Datei kann nicht angelegt werden.")).toStdString());
            m_placed << move.second;
        }
    }
    void done() { m_done = true; }
    // Removes what was placed already (before a folder it lies in goes).
    void discard()
    {
        // exchange empties the list, so the destructor will not try these files again.
        for (const QString &file : std::exchange(m_placed, {}))
            QFile::remove(file);
    }

    static QString cannotWrite(const QString &path, const QString &reason)
    {
        return QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(QDir::toNativeSeparators(path), reason);
    }

private:
    // Held through pointers because a QSaveFile cannot be copied or moved.
    std::vector<std::unique_ptr<QSaveFile>> m_files;
    QStringList m_placed;
    bool m_done = false;
};

}

DatevExportResult DatevExport::run(const DatevExportRequest &request, DatevOverlap overlap, const DatevDocumentPdf &pdf)
{
    // All checks come before any query or file, so a refusal here changes nothing.
    if (const QString problem = m_settings.problem(); !problem.isEmpty())
        throw StoreRefusal(problem.toStdString());
    if (!request.from.isValid() || !request.to.isValid() || request.to < request.from)
        throw StoreRefusal("Der Zeitraum ist ungültig.");
    // Both ends must give the same fiscal year start.
    if (m_settings.fiscalYearStart(request.from) != m_settings.fiscalYearStart(request.to))
        throw StoreRefusal("Der Zeitraum muss in einem Wirtschaftsjahr liegen.");
    if (request.bookingFile.isEmpty())
        throw StoreRefusal("Die Zieldatei fehlt.");
    // PDFs were asked for, but there is nothing given to make them.
    if (!request.pdfFolder.isEmpty() && !pdf)
        throw StoreRefusal("Die PDF-Dateien können hier nicht erzeugt werden.");

    DatevExportResult result;
    if (const QList<DatevExportMark> marks = exportedBefore(request.from, request.to); !marks.isEmpty()) {
        const QString question = exportedBeforeQuestion(request.from, request.to, marks);
        if (overlap == DatevOverlap::Refuse)
            throw StoreRefusal(question.left(question.lastIndexOf(QLatin1Char('\r'))).toStdString());
        // Ask returns a cancelled result without writing anything unless the answer is yes.
        if (overlap == DatevOverlap::Ask && askConfirmation(question) != Answer::Yes) {
            result.cancelled = true;
            return result;
        }
    }

    ExportFiles files;
    // bookingLines fills result's counts, which the DATEVEXPORT row records below. Nothing is
    // visible at the targets yet.
    files.add(request.bookingFile, datevFile(bookingLines(request, result)));
    if (!request.customerFile.isEmpty())
        files.add(request.customerFile, datevFile(customerLines(request, result)));

    // The PDFs are made in a folder of their own inside the target and moved in only when all are there; a
    // target folder this export made goes again when the export fails.
    QList<QPair<QString, QString>> moves;
    std::unique_ptr<QTemporaryDir> pdfWork;
    QString madeFolder;
    try {
        if (!request.pdfFolder.isEmpty()) {
            const QString target = QFileInfo(request.pdfFolder).absoluteFilePath();
            if (!QFileInfo(target).isDir()) {
                // The outermost of the folders made now.
                for (QString folder = target; !QFileInfo::exists(folder) && folder != QFileInfo(folder).path();
                     folder = QFileInfo(folder).path())
                    madeFolder = folder;
                if (!QDir().mkpath(target)) {
                    throw StoreRefusal(QStringLiteral("Der Ordner \"%1\" kann nicht angelegt werden.")
                                           .arg(QDir::toNativeSeparators(target))
                                           .toStdString());
                }
            }
            // The work folder lies inside the target. QTemporaryDir removes it, with whatever is
            // left in it, when it is reset or destroyed.
            pdfWork = std::make_unique<QTemporaryDir>(target + QStringLiteral("/.datev-XXXXXX"));
            if (!pdfWork->isValid())
                throw StoreRefusal(QStringLiteral("Im Ordner \"%1\" kann nicht geschrieben werden.")
                                       .arg(QDir::toNativeSeparators(target))
                                       .toStdString());
            // Every invoice and credit note of the range gets a PDF, whichever kinds of booking
            // were asked for.
            DatevExportRequest onlyDocuments = request;
            onlyDocuments.payments = onlyDocuments.cashBook = false;
            onlyDocuments.invoices = true;
            for (const Document &d : documents(onlyDocuments)) {
                const QString name = datevDocumentFileName(d.printedNr, QStringLiteral(".pdf"));
                // Anything the producer throws reaches the catch below.
                pdf(d.nr, pdfWork->filePath(name));
                moves << qMakePair(pdfWork->filePath(name), target + QLatin1Char('/') + name);
            }
            result.pdfs = int(moves.size());
        }

        fb::Database &db = m_data.db();
        // The export row and the placing of the files form one all-or-nothing step. A file that
        // cannot be placed throws inside it.
        fb::allOrNothing(db, [&] {
            const int nr = db.scalar(QStringLiteral("SELECT NEXT VALUE FOR GEN_DATEVEXPORTNR FROM RDB$DATABASE")).toInt();
            // The user name and the path are cut to 30 and 255 characters; the path keeps its end.
            db.execute(QStringLiteral("INSERT INTO DATEVEXPORT (NR, VON, BIS, EXPORTIERTAM, EXPORTIERTVON, DATEI, BUCHUNGEN, "
                                      "BELEGE, ZAHLUNGEN, KASSENBUCH, KUNDEN) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       {nr, request.from, request.to, request.now, request.user.left(30),
                        QFileInfo(request.bookingFile).absoluteFilePath().right(255), result.bookings, result.documents,
                        result.payments, result.cashEntries, result.customers});
            files.commit(moves);
        });
    } catch (...) {
        // Clean-up runs in order: the work folder, then the files placed, then the target folder
        // this export created.
        pdfWork.reset();
        files.discard();
        if (!madeFolder.isEmpty())
            QDir(madeFolder).removeRecursively();
        throw;
    }
    // Committed only after every file is in place. done() then keeps the files when `files` goes
    // out of scope.
    m_data.CommitChanges();
    files.done();
    return result;
}

QString datevDefaultFileName(const QDate &from, const QDate &to)
{
    // The default booking file name, with both range dates in the form datevDate gives.
    return QStringLiteral("EXTF_Buchungsstapel_%1_%2.csv").arg(datevDate(from), datevDate(to));
}

}
