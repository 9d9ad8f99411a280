/*
 * Checks that stored invoices become CII e-invoices whose XML, summation amounts and stored sums
 * agree. It also covers credit notes, payment terms and supply dates, the naming of missing master
 * data, and how unit names map to codes. initTestCase builds a fresh database with fixture master
 * data and one invoice per case, keeping each number in m_numbers under its case name. The
 * data-driven test looks invoices up by its data tag, so tags and keys must match exactly. Each
 * XML is written to a work folder and, when the external validator is configured, checked by it.
 * Tests that change the database or the run options put them back before they end.
 */
#include "common/runvalues.h"
#include "data/datamodule.h"
#include "reports/ciiwriter.h"
#include "reports/einvoice.h"
#include "reports/einvoicefixture.h"
#include "support/testdatabase.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>
#include <QtTest>

using namespace velmo;
using Fixture = test::EInvoiceFixture;

namespace {

// Every fixture invoice is printed on this date; it is compared with the issue and supply dates,
// and 14 days on it gives 28.03.2025, the due date in the payment terms.
const QDate kPrinted(2025, 3, 14);

// The texts of the elements with a local name, in document order.
QStringList textsOf(const QByteArray &xml, const QString &name)
{
    QStringList texts;
    QXmlStreamReader reader(xml);
    // Matches by local name only, so namespace prefixes don't matter. readElementText with
    // IncludeChildElements joins the text of all descendants and leaves the reader on the end tag,
    // so a same-named element nested inside a match is not counted again. No match gives an empty
    // list, and value(0) on it an empty string.
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == name)
            texts << reader.readElementText(QXmlStreamReader::IncludeChildElements);
    return texts;
}

// The text of a child element of the settlement's monetary summation ("GrandTotalAmount" …).
QString total(const QByteArray &xml, const QString &name)
{
    QXmlStreamReader reader(xml);
    bool inSummation = false;
    // The flag is set at the summation's start tag and never cleared, so the result is the first
    // element of that name at or after it; an empty string when there is none, which makes the
    // caller's comparison fail with a visible value.
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("SpecifiedTradeSettlementHeaderMonetarySummation"))
            inSummation = true;
        else if (inSummation && reader.isStartElement() && reader.name() == name)
            return reader.readElementText();
    }
    return QString();
}

}

class TestEInvoice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void invoicesBecomeValidEInvoices_data();
    void invoicesBecomeValidEInvoices();
    void creditNoteIsPositiveAndNamesItsInvoice();
    void missingDataIsNamed_data();
    void missingDataIsNamed();
    void unitCodes_data();
    void unitCodes();

private:
    // Case names are used as file names unchanged, spaces included.
    QString fileOf(const QString &name) const { return m_folder + QLatin1Char('/') + name + QStringLiteral(".xml"); }

    std::unique_ptr<TdmAllData> m_data;
    QString m_folder;
    // Filled once in initTestCase; value() on an unknown case name gives an empty number, which
    // the reader is then asked for.
    QHash<QString, QString> m_numbers;  // case name → invoice number
};

void TestEInvoice::initTestCase()
{
    run().reset(QDate(2025, 3, 20));  // the default options: discount on services, not on materials
    // Each test file uses its own installation and work folder name, so the report tests don't
    // share a database.
    m_data = test::freshInstallation(QStringLiteral("einvoice")).connect();
    Fixture::insertMasterData(*m_data);
    m_folder = test::freshWorkFolder(QStringLiteral("einvoice-xml"));

    using L = Fixture::Line;
    TdmAllData &d = *m_data;
    // Traced: 2 × 12.50 + 3 × 98.76 = 321.28 net; 7 % of that is 22.4896, written 22.49, which
    // gives the grand total 343.77 expected below.
    m_numbers[QStringLiteral("one rate")] =
        Fixture::addInvoice(d, Fixture::kDrZahn, {L{Fixture::kModell, 2, 12.5, 7}, L{Fixture::kKrone, 3, 98.76, 7}}, kPrinted);
    m_numbers[QStringLiteral("two rates")] = Fixture::addInvoice(
        d, Fixture::kDrZahn,
        {L{Fixture::kModell, 1, 12.5, 7}, L{Fixture::kPrivat, 1, 45, 19}, L{Fixture::kLegierung, 2.5, 40, 7}}, kPrinted);
    m_numbers[QStringLiteral("discount line")] =
        Fixture::addInvoice(d, Fixture::kDrZahn, {L{Fixture::kKrone, 2, 98.76, 7}, L{Fixture::kRabatt, 1, -10, 7}}, kPrinted);
    m_numbers[QStringLiteral("materials in grams")] =
        Fixture::addInvoice(d, Fixture::kDrZahn, {L{Fixture::kLegierung, 3.27, 45.1234, 7}}, kPrinted);
    m_numbers[QStringLiteral("exempt courier")] =
        Fixture::addInvoice(d, Fixture::kDrZahn, {L{Fixture::kModell, 1, 12.5, 7}, L{Fixture::kBote, 1, 8, 0}}, kPrinted);
    m_numbers[QStringLiteral("customer in Austria")] =
        Fixture::addInvoice(d, Fixture::kWien, {L{Fixture::kKrone, 1, 98.76, 7}}, kPrinted);
    // The source invoice is added first because the credit note is created with its number; with
    // the same lines the credit note comes to 25.00 + 98.76 = 123.76 net.
    const QString source =
        Fixture::addInvoice(d, Fixture::kDrZahn, {L{Fixture::kModell, 2, 12.5, 7}, L{Fixture::kKrone, 1, 98.76, 7}}, kPrinted);
    m_numbers[QStringLiteral("credit note")] = Fixture::addInvoice(
        d, Fixture::kDrZahn, {L{Fixture::kModell, 2, 12.5, 7}, L{Fixture::kKrone, 1, 98.76, 7}}, kPrinted, true, source);
    m_numbers[QStringLiteral("credit note source")] = source;

    // 100 printed positions at two rates with prices that round, between them a material-combination row,
    // a cost-statement row and a position of quantity 0 that the invoice does not print.
    QList<L> many;
    for (int i = 0; i < 100; ++i) {
        // Multiples of 3 give 34 lines at 19 % and the rest 66 at 7 %; quantities cycle through
        // 1–4 and 1–5 and prices step by 0.07 or 0.013, so most line amounts need rounding.
        many << (i % 3 == 0 ? L{Fixture::kPrivat, 1.0 + i % 4, 17.333 + i * 0.07, 19}
                            : L{Fixture::kModell, 1.0 + i % 5, 9.4449 + i * 0.013, 7});
        // The three extra rows go in after position 10 and are not among the 100 line items the
        // test expects.
        if (i == 10)
            many << L{Fixture::kKombi, 1, 5, 7, 90} << L{Fixture::kKombi, 1, 5, 7, 91} << L{Fixture::kModell, 0, 12.5, 7};
    }
    // This case has no expected totals or unit codes, so only type, line count, supply date and
    // validation are checked for it.
    m_numbers[QStringLiteral("100 positions")] = Fixture::addInvoice(d, Fixture::kDrZahn, many, kPrinted);
    // 210 lines of 2.50 at 19 %: the VAT is 19 % of 525.00, not the lines' 0.48 each (BR-CO-17, BR-S-09).
    m_numbers[QStringLiteral("210 lines at 19 %")] =
        Fixture::addInvoice(d, Fixture::kDrZahn, QList<L>(210, L{Fixture::kPrivat, 1, 2.5, 19}), kPrinted);
    // A position of quantity −1 (a returned item) is printed, billed and sent.
    m_numbers[QStringLiteral("returned item")] = Fixture::addInvoice(
        d, Fixture::kDrZahn, {L{Fixture::kKrone, 3, 10.7, 7}, L{Fixture::kKrone, -1, 10.7, 7}}, kPrinted);
}

void TestEInvoice::invoicesBecomeValidEInvoices_data()
{
    // A row holds the document type code, the number of line items, the three summation amounts as
    // two-decimal strings, and the unitCode attributes of BilledQuantity in line order; empty
    // totals or codes skip those checks.
    QTest::addColumn<QString>("typeCode");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("lineTotal");
    QTest::addColumn<QString>("taxTotal");
    QTest::addColumn<QString>("grandTotal");
    QTest::addColumn<QStringList>("unitCodes");
    // Totals: the net lines, the VAT per rate on their sum (as the printed invoice and the database have it).
    QTest::newRow("one rate") << "380" << 2 << "321.28" << "22.49" << "343.77" << QStringList{"C62", "C62"};
    // 12.50 + 45.00 + 2.5 × 40.00 = 157.50; VAT is 7 % of 112.50 = 7.875 → 7.88 plus 19 % of 45.00
    // = 8.55, together 16.43.
    QTest::newRow("two rates") << "380" << 3 << "157.50" << "16.43" << "173.93" << QStringList{"C62", "C62", "GRM"};
    // 2 × 98.76 − 10.00 = 187.52, so the negative line lowers the base; 7 % of it is 13.1264 →
    // 13.13.
    QTest::newRow("discount line") << "380" << 2 << "187.52" << "13.13" << "200.65" << QStringList{"C62", "C62"};
    // 3.27 × 45.1234 = 147.5535 → 147.55, and 7 % of that rounds to 10.33; the material is billed
    // in grams.
    QTest::newRow("materials in grams") << "380" << 1 << "147.55" << "10.33" << "157.88" << QStringList{"GRM"};
    // Only the 12.50 line bears VAT, 0.875 → 0.88; the 8.00 line at 0 % adds nothing.
    QTest::newRow("exempt courier") << "380" << 2 << "20.50" << "0.88" << "21.38" << QStringList{"C62", "C62"};
    QTest::newRow("customer in Austria") << "380" << 1 << "98.76" << "6.91" << "105.67" << QStringList{"C62"};
    // 380 and 381 are the UNTDID 1001 codes for invoice and credit note; the amounts are positive
    // although the database stores this document negative.
    QTest::newRow("credit note") << "381" << 2 << "123.76" << "8.66" << "132.42" << QStringList{"C62", "C62"};
    QTest::newRow("100 positions") << "380" << 100 << QString() << QString() << QString() << QStringList();
    // 210 × 2.50 = 525.00, and 19 % of it is 99.75, whereas 210 lines each rounded from 0.475 to
    // 0.48 would add up to 100.80.
    QTest::newRow("210 lines at 19 %") << "380" << 210 << "525.00" << "99.75" << "624.75" << QStringList();
    // 3 × 10.70 − 10.70 = 21.40 and 7 % of that is 1.498 → 1.50; the returned item remains a line
    // item of its own.
    QTest::newRow("returned item") << "380" << 2 << "21.40" << "1.50" << "22.90" << QStringList{"C62", "C62"};
}

void TestEInvoice::invoicesBecomeValidEInvoices()
{
    QFETCH(QString, typeCode);
    QFETCH(int, lines);
    QFETCH(QString, lineTotal);
    QFETCH(QString, taxTotal);
    QFETCH(QString, grandTotal);
    QFETCH(QStringList, unitCodes);
    // The data tag is the key into m_numbers.
    const QString name = QString::fromUtf8(QTest::currentDataTag());
    const QByteArray xml = ciiXml(EInvoiceReader(*m_data).read(m_numbers.value(name)));
    // The file is written before any comparison so that the validator at the end, and anyone
    // looking into a failure, can read it.
    QFile file(fileOf(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(xml);
    file.close();

    QCOMPARE(textsOf(xml, QStringLiteral("TypeCode")).value(0), typeCode);
    QCOMPARE(textsOf(xml, QStringLiteral("IncludedSupplyChainTradeLineItem")).size(), lines);
    // The first ID element in document order is the specification identifier for EN 16931.
    QCOMPARE(textsOf(xml, QStringLiteral("ID")).value(0), QStringLiteral("urn:cen.eu:en16931:2017"));
    if (!grandTotal.isEmpty()) {
        QCOMPARE(total(xml, QStringLiteral("LineTotalAmount")), lineTotal);
        QCOMPARE(total(xml, QStringLiteral("TaxTotalAmount")), taxTotal);
        QCOMPARE(total(xml, QStringLiteral("GrandTotalAmount")), grandTotal);
        QCOMPARE(total(xml, QStringLiteral("DuePayableAmount")), grandTotal);
        // The stored totals say the same (a credit note stores them negative).
        const QList<fb::Row> stored = m_data->db().query("SELECT ABS(NETTOSUMME), ABS(MWSTSUMME), ABS(BRUTTOSUMME) "
                                                         "FROM RECHNUNG WHERE NR = ?", {m_numbers.value(name)});
        // The stored sums are formatted like the XML amounts so that both compare as strings;
        // first() needs the invoice row to exist.
        QCOMPARE(QString::number(stored.first().value(0).toDouble(), 'f', 2), lineTotal);
        QCOMPARE(QString::number(stored.first().value(1).toDouble(), 'f', 2), taxTotal);
        QCOMPARE(QString::number(stored.first().value(2).toDouble(), 'f', 2), grandTotal);
    }
    // Every e-invoice carries its date of supply (BT-72): the invoice's date when none is stored.
    QCOMPARE(textsOf(xml, QStringLiteral("OccurrenceDateTime")).value(0).trimmed(), kPrinted.toString(QStringLiteral("yyyyMMdd")));
    // BilledQuantity occurs once per line item, so document order gives the codes in line order.
    if (!unitCodes.isEmpty()) {
        QStringList codes;
        QXmlStreamReader reader(xml);
        while (!reader.atEnd())
            if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("BilledQuantity"))
                codes << reader.attributes().value(QStringLiteral("unitCode")).toString();
        QCOMPARE(codes, unitCodes);
    }

    // Skipping here marks the row skipped only after all the checks above have passed.
    if (Fixture::validator().isEmpty())
        QSKIP("validate-cii is not on this machine (VELMO_EINVOICE_VALIDATOR_DIR)");
    const QString errors = Fixture::validationErrors(fileOf(name));
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
}

void TestEInvoice::creditNoteIsPositiveAndNamesItsInvoice()
{
    const EInvoice credit = EInvoiceReader(*m_data).read(m_numbers.value(QStringLiteral("credit note")));
    QVERIFY(credit.creditNote);
    QCOMPARE(credit.precedingNumber, m_numbers.value(QStringLiteral("credit note source")));
    QCOMPARE(credit.precedingDate, kPrinted);  // the date the invoice was printed with
    // The credit note is stored with negative amounts, yet every e-invoice line must be positive
    // in both amount and quantity.
    for (const EInvoiceLine &line : credit.lines) {
        QVERIFY(line.netAmount > 0);
        QVERIFY(line.quantity > 0);
    }
    QVERIFY(!credit.dueDate.isValid());  // nothing to pay for the customer
    QCOMPARE(credit.paymentTerms, QStringLiteral("Der Betrag wird Ihnen gutgeschrieben."));
    const QByteArray xml = ciiXml(credit);
    // The source invoice's number is the only IssuerAssignedID and the payment terms the only
    // Description; with nothing to pay no PaymentReference is written.
    QCOMPARE(textsOf(xml, QStringLiteral("IssuerAssignedID")), QStringList{credit.precedingNumber});
    QCOMPARE(textsOf(xml, QStringLiteral("Description")), QStringList{credit.paymentTerms});
    QVERIFY(textsOf(xml, QStringLiteral("PaymentReference")).isEmpty());

    // The invoice pays by SEPA credit transfer to the lab's account within the customer's 14 days.
    const EInvoice invoice = EInvoiceReader(*m_data).read(m_numbers.value(QStringLiteral("one rate")));
    QCOMPARE(invoice.issueDate, kPrinted);
    // 14.03.2025 plus the customer's 14 days is 28.03.2025, the date quoted in the terms text.
    QCOMPARE(invoice.dueDate, kPrinted.addDays(14));
    QCOMPARE(invoice.paymentTerms, QStringLiteral("Zahlbar innerhalb 14 Tagen bis 28.03.2025. Bei Zahlung innerhalb 14 "
                                                  "Tagen gewähren wir Ihnen 2% Skonto auf die erbrachten Leistungen."));
    // A stored date of supply is the one the e-invoice carries.
    m_data->db().execute("UPDATE RECHNUNG SET LIEFERDATUM = ? WHERE NR = ?", {QDate(2025, 3, 10), invoice.documentNr});
    m_data->CommitChanges();
    // The reader is called again after the commit so it picks up the stored supply date.
    QCOMPARE(EInvoiceReader(*m_data).read(invoice.documentNr).deliveryDate, QDate(2025, 3, 10));
    // Restored straight away, so later tests see no stored supply date and fall back to the
    // invoice date.
    m_data->db().execute("UPDATE RECHNUNG SET LIEFERDATUM = NULL WHERE NR = ?", {invoice.documentNr});
    m_data->CommitChanges();
    // Without a discount option there is no discount to offer.
    run().writeSwitch(QStringLiteral("DiscountOnService"), false);
    QCOMPARE(EInvoiceReader(*m_data).read(invoice.documentNr).paymentTerms,
             QStringLiteral("Zahlbar innerhalb 14 Tagen bis 28.03.2025."));
    // Back to the default options, so later tests again get the terms with the 2 % discount.
    run().reset(QDate(2025, 3, 20));
    // invoice was read before the switch changed, but only its payment data are checked here.
    const QByteArray invoiceXml = ciiXml(invoice);
    QCOMPARE(textsOf(invoiceXml, QStringLiteral("IBANID")), QStringList{QString::fromLatin1(Fixture::kIban)});
    QCOMPARE(textsOf(invoiceXml, QStringLiteral("BICID")), QStringList{QString::fromLatin1(Fixture::kBic)});
    // 58 is the UNTDID 4461 payment means code for SEPA credit transfer; it sits among the
    // TypeCode elements beside the document's 380.
    QVERIFY(textsOf(invoiceXml, QStringLiteral("TypeCode")).contains(QStringLiteral("58")));
    // The payment reference written to the XML is the invoice number.
    QCOMPARE(textsOf(invoiceXml, QStringLiteral("PaymentReference")), QStringList{invoice.number});
}

void TestEInvoice::missingDataIsNamed_data()
{
    QTest::addColumn<QString>("change");   // a statement that takes something away
    QTest::addColumn<QString>("restore");
    QTest::addColumn<QString>("invoice");  // case name
    QTest::addColumn<QString>("missing");  // empty: the e-invoice is made
    // One statement writes fixed values back to every lab column any row changes, so it serves as
    // the restore for all lab rows.
    const QString labBack = QStringLiteral("UPDATE LABORDATEN SET IBAN = 'DE89370400440532013000', USTIDNR = 'DE123456789', "
                                           "STEUERNR = '214/5678/0815', STRASSE = 'Werkstraße 5'");
    QTest::newRow("no IBAN") << "UPDATE LABORDATEN SET IBAN = NULL" << labBack << "one rate" << "IBAN des Labors";
    // The credit note is still made without the lab's IBAN, as nothing is paid to the lab.
    QTest::newRow("no IBAN, credit note") << "UPDATE LABORDATEN SET IBAN = NULL" << labBack << "credit note" << "";
    // An empty VAT id counts as missing just as NULL does, so only the tax number would keep it
    // valid.
    QTest::newRow("neither VAT id nor tax number") << "UPDATE LABORDATEN SET USTIDNR = '', STEUERNR = NULL" << labBack
                                                   << "one rate" << "USt-IdNr. oder Steuernummer des Labors";
    QTest::newRow("tax number only") << "UPDATE LABORDATEN SET USTIDNR = NULL" << labBack << "one rate" << "";
    // A street made of one blank is reported missing like an absent one.
    QTest::newRow("lab without street (a blank)") << "UPDATE LABORDATEN SET STRASSE = ' '" << labBack << "one rate"
                                                  << "Straße des Labors";
    QTest::newRow("customer without street") << "UPDATE KUNDEN SET STRASSE = NULL WHERE NR = 1"
                                             << "UPDATE KUNDEN SET STRASSE = 'Hauptstraße 1' WHERE NR = 1" << "one rate"
                                             << "Straße des Kunden";
    QTest::newRow("unknown country") << "UPDATE KUNDEN SET LAND = 'Atlantis' WHERE NR = 1"
                                     << "UPDATE KUNDEN SET LAND = 'Deutschland' WHERE NR = 1" << "one rate"
                                     << "Land des Kunden";
}

void TestEInvoice::missingDataIsNamed()
{
    QFETCH(QString, change);
    QFETCH(QString, restore);
    QFETCH(QString, invoice);
    QFETCH(QString, missing);
    // The change is committed before the reader runs; the scope guard undoes it even when a
    // QVERIFY returns early, so a failed row leaves no change behind for the next.
    m_data->db().execute(change);
    m_data->CommitChanges();
    const auto back = qScopeGuard([&] {
        m_data->db().execute(restore);
        m_data->CommitChanges();
    });
    const QString nr = m_numbers.value(invoice);
    try {
        const EInvoice made = EInvoiceReader(*m_data).read(nr);
        // Reaching this line means no exception, so a row that names missing data fails here with
        // that name.
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("made without ") + missing));
        if (invoice == QLatin1String("one rate"))
            QVERIFY(!made.seller.taxNumber.isEmpty());
    } catch (const EInvoiceIncomplete &e) {
        QVERIFY2(!missing.isEmpty(), qPrintable(e.message()));
        // The message starts with the invoice number, contains the expected name, and lists
        // exactly one missing item.
        QVERIFY2(e.message().startsWith(QStringLiteral("Für die E-Rechnung %1 fehlt: ").arg(nr)), qPrintable(e.message()));
        QVERIFY2(e.message().contains(missing), qPrintable(e.message()));
        QCOMPARE(e.missing().size(), 1);
    }
}

void TestEInvoice::unitCodes_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("code");
    // Piece names map to C62, gram names to GRM, ml to MLT and Pck to XPK (UN/ECE unit codes);
    // surrounding blanks are ignored, and an empty or unknown unit falls back to C62.
    QTest::newRow("Stk") << "Stk" << "C62";
    QTest::newRow("Stück") << "Stück" << "C62";
    QTest::newRow("g") << "g" << "GRM";
    QTest::newRow("Gramm, blanks") << " Gramm " << "GRM";
    QTest::newRow("ml") << "ml" << "MLT";
    QTest::newRow("Packung") << "Pck" << "XPK";
    QTest::newRow("no unit") << "" << "C62";
    QTest::newRow("unknown") << "Kiste" << "C62";
}

void TestEInvoice::unitCodes()
{
    QFETCH(QString, unit);
    QFETCH(QString, code);
    QCOMPARE(unitCodeOf(unit), code);
}

// Nothing is drawn in these tests, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(TestEInvoice)
#include "tst_einvoice.moc"
