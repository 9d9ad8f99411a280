/*
 * Builds the text lines of DATEV's CSV export format and turns them into file bytes. There is a
 * header line for a booking batch or for debtor master data, lines of column titles, one line per
 * booking or debtor, and a safe file name for a document's PDF. Every line is a list of fields
 * joined by semicolons. Text fields are quoted with embedded quotes doubled, and amounts are
 * written without a sign and with a decimal comma. Booking and debtor lines are sized to their
 * column lists and set only the positions they fill, so the other fields stay empty. datevFile
 * ends every line with CRLF and encodes the whole text as Windows-1252.
 */
#include "books/datevformat.h"
#include "common/win1252.h"

#include <QRegularExpression>

namespace velmo {

namespace {

const QString kSep = QStringLiteral(";");

QString number(qint64 value) { return QString::number(value); }

// Repeats the whole pattern for each index from 1 to count, filling %1 with the index. For
// example, {"Art %1","Inhalt %1"} with 2 gives Art 1, Inhalt 1, Art 2, Inhalt 2. A count below 1
// gives an empty list.
QStringList numbered(const QStringList &pattern, int count)
{
    QStringList names;
    for (int i = 1; i <= count; ++i)
        for (const QString &name : pattern)
            names << name.arg(i);
    return names;
}

}

// A maxLength of zero or less means no limit. The cut is made before quotes are doubled, so it
// counts characters of the text and not of the escaped field. For example, a"b becomes "a""b".
QString datevText(const QString &text, int maxLength)
{
    QString value = maxLength > 0 ? text.left(maxLength) : text;
    return QLatin1Char('"') + value.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The sign is dropped because datevBookingLine carries it in the Soll/Haben field. For example,
// -12345 becomes "123,45" and 5 becomes "0,05"; the cents are padded to two digits.
QString datevAmount(qint64 cents)
{
    const qint64 value = cents < 0 ? -cents : cents;
    return QStringLiteral("%1,%2").arg(value / 100).arg(value % 100, 2, 10, QLatin1Char('0'));
}

// An invalid date gives an empty, unquoted field, both here and in datevDate.
QString datevDayMonth(const QDate &date) { return date.isValid() ? date.toString(QStringLiteral("ddMM")) : QString(); }

QString datevDate(const QDate &date) { return date.isValid() ? date.toString(QStringLiteral("yyyyMMdd")) : QString(); }

// Characters outside letters, digits and $&%*+-/ are removed first and the result is then cut, so
// the length limit counts only the kept characters. For example, "RE 2024_17" becomes "RE202417".
// The expression is static, so it is compiled once.
QString datevReceiptField(const QString &number)
{
    static const QRegularExpression disallowed(QStringLiteral("[^A-Za-z0-9$&%*+\\-/]"));
    return QString(number).remove(disallowed).left(kDatevReceiptFieldLength);
}

// Writes 31 fields in a fixed order, with the category choosing the format number, name and
// version. For the debtor file, the fields used only by bookings (period, label, booking type,
// purpose, lock, currency) are left empty, some as an empty quoted "" and some as nothing. The
// creation time includes milliseconds.
QString datevHeaderLine(const DatevHeader &h)
{
    const bool bookings = h.category == DatevCategory::Bookings;
    const QStringList fields{
        datevText(QStringLiteral("EXTF")),                                            // 1 Kennzeichen
        number(kDatevHeaderVersion),                                                  // 2 Versionsnummer
        number(bookings ? kDatevBookingsCategory : kDatevDebtorsCategory),            // 3 Formatkategorie
        datevText(bookings ? QStringLiteral("Buchungsstapel") : QStringLiteral("Debitoren/Kreditoren")),  // 4
        number(bookings ? kDatevBookingsFormatVersion : kDatevDebtorsFormatVersion),  // 5 Formatversion
        h.created.toString(QStringLiteral("yyyyMMddHHmmsszzz")),                       // 6 Erzeugt am
        QString(),                                                                    // 7 Importiert
        datevText(QStringLiteral("RE")),                                              // 8 Herkunft
        datevText(QString(), 25),                                                     // 9 Exportiert von
        datevText(QString()),                                                         // 10 Importiert von
        number(h.advisor),                                                            // 11 Beraternummer
        number(h.client),                                                             // 12 Mandantennummer
        datevDate(h.fiscalYearStart),                                                 // 13 WJ-Beginn
        number(h.accountLength),                                                      // 14 Sachkontenlänge
        bookings ? datevDate(h.from) : QString(),                                     // 15 Datum vom
        bookings ? datevDate(h.to) : QString(),                                       // 16 Datum bis
        datevText(bookings ? h.label.left(30) : QString()),                           // 17 Bezeichnung
        datevText(QString()),                                                         // 18 Diktatkürzel
        bookings ? QStringLiteral("1") : QString(),                                   // 19 Buchungstyp: Finanzbuchführung
        bookings ? QStringLiteral("0") : QString(),                                   // 20 Rechnungslegungszweck
        bookings ? QStringLiteral("0") : QString(),                                   // 21 Festschreibung: the advisor decides
        datevText(bookings ? QStringLiteral("EUR") : QString()),                      // 22 WKZ
        QString(),                                                                    // 23
        datevText(QString()),                                                         // 24 Derivatskennzeichen
        QString(),                                                                    // 25
        QString(),                                                                    // 26
        datevText(h.chart),                                                           // 27 Sachkontenrahmen
        QString(),                                                                    // 28 ID der Branchenlösung
        QString(),                                                                    // 29
        datevText(QString()),                                                         // 30
        datevText(QString()),                                                         // 31 Anwendungsinformation
    };
    return fields.join(kSep);
}

// The list is built once, on the first call. Its order fixes the field positions that
// datevBookingLine writes by index, such as 0 amount, 1 Soll/Haben, 6 account, 7 counter account,
// 9 date, 10 and 11 receipt fields and 13 text. Inserting or moving a title would shift those
// positions. The list has 125 titles.
const QStringList &datevBookingColumns()
{
    static const QStringList columns = [] {
        QStringList c{QStringLiteral("Umsatz (ohne Soll/Haben-Kz)"), QStringLiteral("Soll/Haben-Kennzeichen"),
                      QStringLiteral("WKZ Umsatz"), QStringLiteral("Kurs"), QStringLiteral("Basis-Umsatz"),
                      QStringLiteral("WKZ Basis-Umsatz"), QStringLiteral("Konto"),
                      QStringLiteral("Gegenkonto (ohne BU-Schlüssel)"), QStringLiteral("BU-Schlüssel"),
                      QStringLiteral("Belegdatum"), QStringLiteral("Belegfeld 1"), QStringLiteral("Belegfeld 2"),
                      QStringLiteral("Skonto"), QStringLiteral("Buchungstext"), QStringLiteral("Postensperre"),
                      QStringLiteral("Diverse Adressnummer"), QStringLiteral("Geschäftspartnerbank"),
                      QStringLiteral("Sachverhalt"), QStringLiteral("Zinssperre"), QStringLiteral("Beleglink")};
        // Eight pairs of receipt-info type and content follow the first 20 titles.
        c += numbered({QStringLiteral("Beleginfo - Art %1"), QStringLiteral("Beleginfo - Inhalt %1")}, 8);
        c += QStringList{QStringLiteral("KOST1 - Kostenstelle"), QStringLiteral("KOST2 - Kostenstelle"),
                         QStringLiteral("Kost-Menge"), QStringLiteral("EU-Land u. UStID (Bestimmung)"),
                         QStringLiteral("EU-Steuersatz (Bestimmung)"), QStringLiteral("Abw. Versteuerungsart"),
                         QStringLiteral("Sachverhalt L+L"), QStringLiteral("Funktionsergänzung L+L"),
                         QStringLiteral("BU 49 Hauptfunktionstyp"), QStringLiteral("BU 49 Hauptfunktionsnummer"),
                         QStringLiteral("BU 49 Funktionsergänzung")};
        // Twenty pairs of extra-info type and content come next, after the 47 titles before them.
        c += numbered({QStringLiteral("Zusatzinformation - Art %1"), QStringLiteral("Zusatzinformation- Inhalt %1")}, 20);
        c += QStringList{QStringLiteral("Stück"), QStringLiteral("Gewicht"), QStringLiteral("Zahlweise"),
                         QStringLiteral("Forderungsart"), QStringLiteral("Veranlagungsjahr"),
                         QStringLiteral("Zugeordnete Fälligkeit"), QStringLiteral("Skontotyp"),
                         QStringLiteral("Auftragsnummer"), QStringLiteral("Buchungstyp"),
                         QStringLiteral("USt-Schlüssel (Anzahlungen)"), QStringLiteral("EU-Mitgliedstaat (Anzahlungen)"),
                         QStringLiteral("Sachverhalt L+L (Anzahlungen)"), QStringLiteral("EU-Steuersatz (Anzahlungen)"),
                         QStringLiteral("Erlöskonto (Anzahlungen)"), QStringLiteral("Herkunft-Kz"),
                         QStringLiteral("Buchungs GUID"), QStringLiteral("KOST-Datum"),
                         QStringLiteral("SEPA-Mandatsreferenz"), QStringLiteral("Skontosperre"),
                         QStringLiteral("Gesellschaftername"), QStringLiteral("Beteiligtennummer"),
                         QStringLiteral("Identifikationsnummer"), QStringLiteral("Zeichnernummer"),
                         QStringLiteral("Postensperre bis"), QStringLiteral("Bezeichnung SoBil-Sachverhalt"),
                         QStringLiteral("Kennzeichen SoBil-Buchung"), QStringLiteral("Festschreibung"),
                         QStringLiteral("Leistungsdatum"), QStringLiteral("Datum Zuord. Steuerperiode"),
                         QStringLiteral("Fälligkeit"), QStringLiteral("Generalumkehr"), QStringLiteral("Steuersatz"),
                         QStringLiteral("Land"), QStringLiteral("Abrechnungsreferenz"), QStringLiteral("BVV-Position"),
                         QStringLiteral("EU-Land u. UStID (Ursprung)"), QStringLiteral("EU-Steuersatz (Ursprung)"),
                         QStringLiteral("Abw. Skontokonto")};
        return c;
    }();
    return columns;
}

// The master-data file carries the columns up to the first bank account; a DATEV import takes the columns
// a line does not reach as empty.
const QStringList &datevDebtorColumns()
{
    // Has 45 titles, index 0 to 44. datevDebtorLine writes the city at 18, phone at 28, e-mail at
    // 32, fax at 36, bank name at 41 and IBAN at 44, so these positions must stay as they are.
    static const QStringList columns{
        QStringLiteral("Konto"), QStringLiteral("Name (Adressatentyp Unternehmen)"),
        QStringLiteral("Unternehmensgegenstand"), QStringLiteral("Name (Adressatentyp natürl. Person)"),
        QStringLiteral("Vorname (Adressatentyp natürl. Person)"), QStringLiteral("Name (Adressatentyp keine Angabe)"),
        QStringLiteral("Adressatentyp"), QStringLiteral("Kurzbezeichnung"), QStringLiteral("EU-Land"),
        QStringLiteral("EU-USt-IdNr."), QStringLiteral("Anrede"), QStringLiteral("Titel/Akad. Grad"),
        QStringLiteral("Adelstitel"), QStringLiteral("Namensvorsatz"), QStringLiteral("Adressart"),
        QStringLiteral("Straße"), QStringLiteral("Postfach"), QStringLiteral("Postleitzahl"), QStringLiteral("Ort"),
        QStringLiteral("Land"), QStringLiteral("Versandzusatz"), QStringLiteral("Adresszusatz"),
        QStringLiteral("Abweichende Anrede"), QStringLiteral("Abw. Zustellbezeichnung 1"),
        QStringLiteral("Abw. Zustellbezeichnung 2"), QStringLiteral("Kennz. Korrespondenzadresse"),
        QStringLiteral("Adresse Gültig von"), QStringLiteral("Adresse Gültig bis"), QStringLiteral("Telefon"),
        QStringLiteral("Bemerkung (Telefon)"), QStringLiteral("Telefon GL"), QStringLiteral("Bemerkung (Telefon GL)"),
        QStringLiteral("E-Mail"), QStringLiteral("Bemerkung (E-Mail)"), QStringLiteral("Internet"),
        QStringLiteral("Bemerkung (Internet)"), QStringLiteral("Fax"), QStringLiteral("Bemerkung (Fax)"),
        QStringLiteral("Sonstige"), QStringLiteral("Bemerkung (Sonstige)"), QStringLiteral("Bankleitzahl 1"),
        QStringLiteral("Bankbezeichnung 1"), QStringLiteral("Bank-Kontonummer 1"), QStringLiteral("Länderkennzeichen 1"),
        QStringLiteral("IBAN-Nr. 1")};
    return columns;
}

// Titles are joined as they are, without quotes.
QString datevColumnLine(const QStringList &columns) { return columns.join(kSep); }

// Every booking line has as many fields as there are column titles, so each line has the same
// number of separators. Unset fields such as rate, base amount and discount stay empty.
QString datevBookingLine(const DatevBooking &b)
{
    QStringList fields(datevBookingColumns().size());
    fields[0] = datevAmount(b.cents);
    // A negative amount is a credit ("H"), anything else a debit ("S"). For example, -11900 is
    // written as 119,00 and "H".
    fields[1] = datevText(b.cents < 0 ? QStringLiteral("H") : QStringLiteral("S"));
    fields[2] = datevText(QStringLiteral("EUR"));
    fields[6] = number(b.account);
    fields[7] = number(b.counterAccount);
    fields[8] = datevText(b.taxKey);
    // The date carries only day and month. The year is given by the period in the header (fields
    // 15 and 16).
    fields[9] = datevDayMonth(b.date);
    fields[10] = datevText(datevReceiptField(b.receipt));
    // The receipt field's own limit applies first, and Belegfeld 2 is then cut further to 12
    // characters.
    fields[11] = datevText(datevReceiptField(b.receipt2).left(12));
    fields[13] = datevText(b.text, kDatevTextLength);
    return fields.join(kSep);
}

// Each text is cut to its field's length before quoting.
QString datevDebtorLine(const DatevDebtor &d)
{
    QStringList fields(datevDebtorColumns().size());
    fields[0] = number(d.account);
    fields[1] = datevText(d.name, 50);
    // The addressee type is always 2, whatever the debtor holds.
    fields[6] = datevText(QStringLiteral("2"));  // Adressatentyp: Unternehmen (a practice)
    fields[7] = datevText(d.shortName, 15);
    fields[15] = datevText(d.street, 36);
    fields[17] = datevText(d.postalCode, 10);
    fields[18] = datevText(d.city, 30);
    // Only a two-letter code is written, in upper case. For example, "de" becomes DE, while
    // "Deutschland" gives an empty quoted field.
    fields[19] = datevText(d.country.size() == 2 ? d.country.toUpper() : QString());
    fields[28] = datevText(d.phone, 60);
    fields[32] = datevText(d.email, 60);
    fields[36] = datevText(d.fax, 60);
    fields[41] = datevText(d.bank, 30);
    fields[44] = datevText(d.iban, 34);
    return fields.join(kSep);
}

// The last line also ends with CRLF, and an empty list gives an empty byte array.
QByteArray datevFile(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return toWindows1252(text);
}

// Builds a file name from a document number by replacing every character outside letters, digits,
// dot, underscore and hyphen with an underscore. For example, "RE/2024 17" becomes RE_2024_17. The
// suffix is appended unchanged.
QString datevDocumentFileName(const QString &number, const QString &suffix)
{
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._\\-]"));
    QString name = QString(number).replace(unsafe, QStringLiteral("_"));
    // Leading dots are replaced one by one, so "..x" becomes "__x" and the name can never be "."
    // or "..".
    while (name.startsWith(QLatin1Char('.')))
        name[0] = QLatin1Char('_');
    // An empty number still yields a name.
    if (name.isEmpty())
        name = QStringLiteral("_");
    return name + suffix;
}

}
