/*
 * Tests the XML invoice export against a freshly installed test database. Helper functions seed
 * customers, catalogue entries and invoices with their positions, the exporter writes a file, and
 * a small parser reads that file back into element paths and attributes for comparison.
 * initTestCase must run first: it fills the lab data, two customers and four catalogue entries,
 * then writes one invoice and one credit note whose files are shared by the value, layout and
 * byte-exact tests. The database persists across all test functions and data rows, so rows that
 * add catalogue entries or customers draw fresh numbers from static counters. The other tests
 * cover the check digit, number formats, the version 4.5 layout, file naming, folder containment,
 * replacement and retirement of files, and failed writes.
 */
#include "data/datamodule.h"
#include "exchange/pruefziffer.h"
#include "exchange/xmlinvoiceexport.h"
#include "exchange/xmlnumbers.h"
#include "support/testdatabase.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QtTest>

using namespace velmo;

namespace {

// Passed to every exporter, so dates in the standard layout read day.month.year, as in
// "07.03.2011".
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");
// Print date of the fixture invoices; in their files it becomes both the invoice date and the
// delivery date.
const QDate kPrinted(2011, 3, 7);
// The exporter's idea of today. An unprinted document's delivery date becomes "09.03.2011" from
// it, whatever the real clock says.
const QDate kToday(2011, 3, 9);

// Catalogue entries of the fixture (BEB.SATZNR).
constexpr int kLegierung = 1;  // material, alloy, 7 %
constexpr int kZahn = 2;       // material, tooth, 7 %
constexpr int kKrone = 3;      // statutory service, 19 %
constexpr int kPrivat = 4;     // private service, 19 %

// Customers (KUNDEN.NR).
constexpr int kDrX = 1;        // KRZ "DRX", KZV number 12345, dentist number 678
constexpr int kNoNumbers = 2;  // KRZ "LEER", neither number

// One position of an invoice: the catalogue entry (BEB.SATZNR), the quantity, the unit price and
// the VAT rate in percent it was billed with. addInvoice derives the line total as quantity times
// unit price.
struct Line {
    int beb;
    double menge;
    double einzelpreis;
    double mwstSatz;
};

// The invoice of most cases: a service and a private service at 19 %, an alloy and a tooth at 7 %,
// their position numbers interleaving the two rates.
const QList<Line> kFourLines = {
    {kKrone, 3, 100, 19},     // 300.00, VAT 57.00
    {kLegierung, 2.5, 40, 7}, // 100.00, VAT 7.00
    {kPrivat, 1, 20, 19},     //  20.00, VAT 3.80
    {kZahn, 4, 2.5, 7},       //  10.00, VAT 0.70
};

// Invoice header fields, set to the values that, with customer kDrX's numbers, give the order
// number "12345*678*P1*ZE*9*3*6". Tests copy it and change single fields, and a null QVariant
// writes NULL into its column.
struct Header {
    int kunde = kDrX;
    QVariant patientenNr = QStringLiteral("P1");
    QVariant abrBereich = QStringLiteral("ZE");
    QVariant planNr = QStringLiteral("9");
    QVariant xmlLfdNr = 3;
    // The credit note fixture clears this; fileValues then expects an empty invoice date and
    // today's delivery date in its file.
    QVariant gedrucktAm = kPrinted;
    QVariant convertiertAm;  // set: a credit note
};

// Positions and totals as the document editor leaves them; a credit note carries negative quantities and
// line totals and keeps its unit prices, as the conversion makes it.
QString addInvoice(TdmAllData &data, const Header &h, const QList<Line> &lines, double sign = 1)
{
    // The document number is not chosen here: it is read back through this GUID after the insert.
    const qint64 guid = data.GetBelegGUID();
    data.insertNumberedDocument(
        "INSERT INTO RECHNUNG (KUNDENNR, PREISLISTENNR, PATIENTENNR, ABRBEREICH, PLANNR, XMLLFDNR, GEDRUCKTAM, CONVERTIERTAM, GUID) "
        "VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?)",
        {h.kunde, h.patientenNr, h.abrBereich, h.planNr, h.xmlLfdNr, h.gedrucktAm, h.convertiertAm, guid});
    const QString nr = data.GetBelegNrFromGuid("RECHNUNG", guid);
    int pos = 0;
    // Position numbers run 1, 2, … in list order. With sign -1, quantity and line total turn
    // negative while the unit price stays: {kKrone, 3, 100, 19} becomes MENGE -3, PREIS -300,
    // EINZELPREIS 100.
    for (const Line &l : lines)
        data.db().execute("INSERT INTO POSITIONEN (BELEGNR, POSNR, BEBSATZNR, MENGE, EINZELPREIS, PREIS, MWSTSATZ, STATUS) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, 0)",
                          {nr, ++pos, l.beb, sign * l.menge, l.einzelpreis, sign * l.menge * l.einzelpreis, l.mwstSatz});
    // Runs after all positions are inserted, so the procedure sees every one of them when it
    // updates the invoice's totals.
    data.db().execute("EXECUTE PROCEDURE SP_UPD_RECHNUNG_SUMMEN(?)", {nr});
    // Each call commits, so the invoice stays in the shared database for every later test
    // function.
    data.CommitChanges();
    return nr;
}

// The elements of a file by path, e.g. "Rechnung[0]/MWST-Gruppe[1]/Position[0]" (root left out),
// in document order.
struct ParsedFile {
    // Each element's path, in the order its start tag was read; the root's path is the empty
    // string.
    QStringList paths;
    // Attributes keyed by path. Paths are unique because every step carries its sibling index.
    QHash<QString, QXmlStreamAttributes> attributes;
    // Empty on success; otherwise the open failure or the reader's error text.
    QString error;
};

// Reads the file once with a stream reader. Each element gets a path of name[index] steps, where
// index counts the earlier siblings of the same name under the same parent.
ParsedFile parse(const QString &file)
{
    ParsedFile parsed;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        parsed.error = "cannot open " + file;
        return parsed;
    }
    QXmlStreamReader xml(&f);
    QStringList stack;
    // One counter map per open level, starting with the document level. A start tag takes its
    // index from the parent's map and then opens a map for its own children. So the second
    // MWST-Gruppe under Rechnung gets index 1, while the first Position under it starts again at
    // 0.
    QList<QHash<QString, int>> siblings{{}};
    // Stops at the end of the document or at the first error; the paths read up to that point are
    // kept.
    while (xml.readNext() != QXmlStreamReader::EndDocument && !xml.hasError()) {
        if (xml.isStartElement()) {
            const QString name = xml.name().toString();
            const int index = siblings.last()[name]++;
            stack << QStringLiteral("%1[%2]").arg(name).arg(index);
            siblings.append(QHash<QString, int>());
            // mid(1) drops the root step, so the root's path is "" and its child's path is
            // "Rechnung[0]".
            const QString path = stack.mid(1).join('/');
            parsed.paths << path;
            parsed.attributes.insert(path, xml.attributes());
        } else if (xml.isEndElement()) {
            // Both stacks are popped together, so the counters of a closed element's children
            // don't carry over to its next sibling.
            stack.removeLast();
            siblings.removeLast();
        }
    }
    if (xml.hasError())
        parsed.error = xml.errorString();
    return parsed;
}

// Attribute names in the order the file lists them, so comparisons also check their order.
QStringList attributeNames(const QXmlStreamAttributes &attributes)
{
    QStringList names;
    for (const QXmlStreamAttribute &a : attributes)
        names << a.qualifiedName().toString();
    return names;
}

// Every file and folder below folder, hidden ones included, as sorted relative paths such as
// "DRX/geloescht/x.xml". An empty list means nothing was written.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// The raw bytes of a file, for byte-exact comparisons.
QByteArray readAll(const QString &file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

}

// Qt Test fixture. The slots run in declaration order with initTestCase first, and each _data slot
// supplies the rows of the slot of the same name.
class TestXmlInvoice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void checkDigit_data();
    void checkDigit();
    void numberFormats_data();
    void numberFormats();

    void belNumbers_data();
    void belNumbers();

    void fileValues_data();
    void fileValues();
    void fileLayout();
    void groupsFollowThePositionsOwnRate();
    void positionKinds_data();
    void positionKinds();
    void standardLayoutBytes();
    void interfaceVersion45_data();
    void interfaceVersion45();
    void orderNumberOfVersion45_data();
    void orderNumberOfVersion45();

    void orderNumberAndFileName_data();
    void orderNumberAndFileName();
    void filesStayInsideTheXmlFolder_data();
    void filesStayInsideTheXmlFolder();
    void nothingIsWrittenWithoutInvoicePositions_data();
    void nothingIsWrittenWithoutInvoicePositions();

    void rewritingReplacesTheWholeFile();
    void filesOfDeletedOrRenamedInvoicesLeaveTheQueue();
    void aFailedWriteIsReportedAndLeavesNothingBehind_data();
    void aFailedWriteIsReportedAndLeavesNothingBehind();

private:
    // A new exporter on each call, with the fixed date format and kToday, over the shared data
    // module. The folder is where the customer subfolders and their files go.
    XmlInvoiceExport exporter(const QString &xmlFolder) { return XmlInvoiceExport(*m_data, xmlFolder, kDateFormat, kToday); }

    // The connection to the freshly installed database, opened once and kept for all tests.
    std::unique_ptr<TdmAllData> m_data;
    // The fixture invoice and its credit note, written once.
    QString m_folder;
    // The document number the fixture invoice got on insert; fileValues compares it with
    // Laborrechnungsnummer.
    QString m_invoiceNr;
    // Full path that CreateXML4Rechnung returned for the fixture invoice; the credit note's path
    // is kept alongside it.
    QString m_invoiceFile;
    QString m_creditNoteNr;
    QString m_creditNoteFile;
};

// Seeds what every later test relies on and writes the two fixture files. Order matters: the
// invoices refer to the customers and catalogue entries committed before them.
void TestXmlInvoice::initTestCase()
{
    m_data = test::freshInstallation("xmlinvoice").connect();
    fb::Database &db = m_data->db();
    // The lab's name, ID, place and billing area become the first attributes of Rechnung. The name
    // holds an ampersand and an umlaut, so escaping and encoding get tested.
    db.execute("UPDATE LABORDATEN SET NAME = ?, LABORID = ?, HERSTELLERORT = ?, ABRBEREICH = ?",
               {QStringLiteral("Dentallabor Zahnwerk & Söhne"), QStringLiteral("LAB-4711"), QStringLiteral("Musterstadt"),
                QStringLiteral("12")});
    // KZVNR and ZANR are the first two parts of the order number, and KRZ names the customer's
    // subfolder.
    db.execute("INSERT INTO KUNDEN (NR, KRZ, NAME, KZVNR, ZANR) VALUES (?, 'DRX', 'Dr. X', '12345', '678')", {kDrX});
    // A customer without KZVNR and ZANR, whose order number starts with two empty parts.
    db.execute("INSERT INTO KUNDEN (NR, KRZ, NAME) VALUES (?, 'LEER', 'Dr. Leer')", {kNoNumbers});
    // In the cases shown, GRPNR 1 entries come out as materials (EDM for MATTYP 0, MAT otherwise)
    // and GRPNR 2 or 3 as services; ISTPRIVAT "T" makes a service NBL.
    const QString bebSql = "INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG, ISTPRIVAT, MATTYP, MWSTSATZ) VALUES (?, ?, ?, ?, ?, ?, ?)";
    db.execute(bebSql, {kLegierung, "M1", 1, QStringLiteral("Goldlegierung"), "F", 0, 7});
    db.execute(bebSql, {kZahn, "M2", 1, QStringLiteral("Zahn"), "F", 1, 7});
    // Services have no material type, so MATTYP is NULL.
    db.execute(bebSql, {kKrone, "0010", 2, QStringLiteral("Brückenglied"), "F", QVariant(), 19});
    // NBL positions leave out Nummer, so "P100" never shows up in a file.
    db.execute(bebSql, {kPrivat, "P100", 2, QStringLiteral("Privatleistung"), "T", QVariant(), 19});
    m_data->CommitChanges();

    m_folder = test::freshWorkFolder("xmlinvoice-files");
    // Uses the default Header, so the file is "12345-678-P1-ZE-9-3-6.xml" in the DRX folder.
    m_invoiceNr = addInvoice(*m_data, Header(), kFourLines);
    m_invoiceFile = exporter(m_folder).CreateXML4Rechnung(m_invoiceNr);

    // The credit note has running number 4, was never printed and was converted on kPrinted. It
    // holds only the first two lines, with quantity and line total negated: net -400.00 and VAT
    // -64.00.
    Header creditNote;
    creditNote.xmlLfdNr = 4;
    creditNote.gedrucktAm = QVariant();
    creditNote.convertiertAm = kPrinted;
    m_creditNoteNr = addInvoice(*m_data, creditNote, {kFourLines[0], kFourLines[1]}, -1);
    m_creditNoteFile = exporter(m_folder).CreateXML4Rechnung(m_creditNoteNr);
}

// Each row's label shows the steps. For "12": '1' at weight 2 gives 2, '2' at weight 1 gives 2,
// and the sum 4 mod 10 yields '4'.
void TestXmlInvoice::checkDigit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("digit");
    // Weights 2, 1, 2, …; a weighted value above 9 loses 9; the digit is the sum mod 10.
    QTest::newRow("empty text") << "" << QChar('0');
    QTest::newRow("1*: 2 + 0") << "1*" << QChar('2');
    QTest::newRow("A: 97 mod 10 = 7, doubled 14 - 9") << "A" << QChar('5');
    QTest::newRow("lower case counts as upper") << "a" << QChar('5');
    QTest::newRow("12: 2 + 2") << "12" << QChar('4');
    // 5 doubled is 10, which is above 9, so it loses 9 and gives 1.
    QTest::newRow("5: doubled 10 - 9") << "5" << QChar('1');
    QTest::newRow("9: doubled 18 - 9") << "9" << QChar('9');
    QTest::newRow("minus counts 0") << "-" << QChar('0');
    QTest::newRow("other character doubled: 126 - 9 = 117") << "#" << QChar('7');
    QTest::newRow("other character single: 2 + (63 - 9)") << "1#" << QChar('6');
    QTest::newRow("Ä is byte C4, top bit cleared: D") << "Ä" << QChar('0');
    QTest::newRow("ü is byte FC, top bit cleared: |") << "ü" << QChar('7');
    QTest::newRow("é is byte E9, top bit cleared: i") << "é" << QChar('1');
    // The fixture invoice's order number without its check digit; the result '6' is the last part
    // of its Auftragsnummer.
    QTest::newRow("order number") << "12345*678*P1*ZE*9*3*" << QChar('6');
    // Only the running number changes, from 3 to 4. This is the credit note's text, and its digit
    // '8' closes its order number.
    QTest::newRow("order number, other running number") << "12345*678*P1*ZE*9*4*" << QChar('8');
    // The digit is computed over the star-joined text even when most parts are empty.
    QTest::newRow("order number of empty parts") << "**P1****" << QChar('5');
}

// Compares CalcPruefZiffer's single-character result with the row.
void TestXmlInvoice::checkDigit()
{
    QFETCH(QString, text);
    QFETCH(QChar, digit);
    QCOMPARE(CalcPruefZiffer(text), digit);
}

// amount writes cents, rate tenths of a percent, material thousandths and service a rounded whole
// number. width pads with zeros on the left and counts the minus sign; a width of 0 pads nothing.
void TestXmlInvoice::numberFormats_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");
    // 1234.56 is 123456 cents, padded to seven places: "0123456".
    QTest::newRow("net total") << "amount" << 1234.56 << 7 << "0123456";
    QTest::newRow("VAT total") << "amount" << 234.56 << 6 << "023456";
    // 0.29 has no exact binary value; the result must still be 29 cents.
    QTest::newRow("cents that are no exact double") << "amount" << 0.29 << 5 << "00029";
    // 10.005 rounds up to 1001 cents.
    QTest::newRow("rounded to cents") << "amount" << 10.005 << 7 << "0001001";
    QTest::newRow("zero") << "amount" << 0.0 << 6 << "000000";
    // The format has whole cents only, for a position's unit price too: one of four decimals is rounded.
    QTest::newRow("unit price of three decimals") << "amount" << 11.723 << 5 << "01172";
    QTest::newRow("unit price of four decimals, half a cent up") << "amount" << 11.7250 << 5 << "01173";
    QTest::newRow("unit price below half a cent") << "amount" << 0.004 << 5 << "00000";
    // Digits are never cut: 12345678 cents keep all eight places despite width 5.
    QTest::newRow("wider than the width is not cut") << "amount" << 123456.78 << 5 << "12345678";
    // The sign takes one of the seven places: "-" followed by 001234.
    QTest::newRow("negative: sign first") << "amount" << -12.34 << 7 << "-001234";
    // 1234567 already fills seven digits, so with the sign the text is eight characters long.
    QTest::newRow("negative, as wide as the width") << "amount" << -12345.67 << 7 << "-1234567";
    // 19 % is written in tenths: 190.
    QTest::newRow("rate 19 %") << "rate" << 19.0 << 3 << "190";
    QTest::newRow("rate 7 %") << "rate" << 7.0 << 3 << "070";
    QTest::newRow("rate 0 %") << "rate" << 0.0 << 3 << "000";
    // 5.5 % is 55 tenths, padded to "055".
    QTest::newRow("rate 5.5 %") << "rate" << 5.5 << 3 << "055";
    // 2.5 is 2500 thousandths, padded to five places.
    QTest::newRow("material 2.5") << "material" << 2.5 << 5 << "02500";
    QTest::newRow("material 0.001") << "material" << 0.001 << 5 << "00001";
    QTest::newRow("material wider") << "material" << 123.456 << 5 << "123456";
    // Version 4.5 of the interface pads nothing.
    QTest::newRow("plain amount") << "amount" << 55.25 << 0 << "5525";
    QTest::newRow("plain negative amount") << "amount" << -12.34 << 0 << "-1234";
    QTest::newRow("plain rate 7 %") << "rate" << 7.0 << 0 << "70";
    QTest::newRow("plain quantity 2") << "material" << 2.0 << 0 << "2000";
    QTest::newRow("plain quantity 0.5") << "material" << 0.5 << 0 << "500";
    // Service quantities are whole numbers with no padding.
    QTest::newRow("service 3") << "service" << 3.0 << 0 << "3";
    QTest::newRow("service 12") << "service" << 12.0 << 0 << "12";
    // 2.6 rounds to 3.
    QTest::newRow("service rounded") << "service" << 2.6 << 0 << "3";
}

void TestXmlInvoice::numberFormats()
{
    QFETCH(QString, kind);
    QFETCH(double, value);
    QFETCH(int, width);
    QFETCH(QString, expected);
    QString text;
    // Dispatches on kind; every kind except service takes the width.
    if (kind == "amount")
        text = xmlAmount(value, width);
    else if (kind == "rate")
        text = xmlVatRate(value, width);
    else if (kind == "material")
        text = xmlMaterialQuantity(value, width);
    else
        text = xmlServiceQuantity(value);
    QCOMPARE(text, expected);
}

// Per the rows, xmlBelNumber trims, then left-pads a string of only digits to four places, and
// returns anything else unchanged.
void TestXmlInvoice::belNumbers_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("expected");
    QTest::newRow("two digits") << "10" << "0010";
    QTest::newRow("one digit") << "1" << "0001";
    QTest::newRow("already four") << "0010" << "0010";
    QTest::newRow("four digits") << "1234" << "1234";
    QTest::newRow("wider stays") << "12345" << "12345";
    // Blanks are trimmed before padding: " 10 " becomes "0010".
    QTest::newRow("blanks around") << " 10 " << "0010";
    QTest::newRow("letters stay") << "M1" << "M1";
    // A single letter among the digits leaves the whole string as it is.
    QTest::newRow("digits with a letter stay") << "102a" << "102a";
    QTest::newRow("empty stays") << "" << "";
}

void TestXmlInvoice::belNumbers()
{
    QFETCH(QString, number);
    QFETCH(QString, expected);
    QCOMPARE(xmlBelNumber(number), expected);
}

// One row per checked attribute of the fixture files, labelled with file, element path and
// attribute name.
void TestXmlInvoice::fileValues_data()
{
    QTest::addColumn<QString>("file");       // "invoice" or "credit note"
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("expected");   // null: the attribute is absent; "<NR>": the document number

    const QString r = "Rechnung[0]";
    const QString g7 = r + "/MWST-Gruppe[0]";
    const QString g19 = r + "/MWST-Gruppe[1]";
    // Adds a row labelled from its arguments. An expected null QString means the attribute must be
    // absent, while "" (empty but not null) means it must be present and empty.
    auto row = [](const char *file, const QString &element, const char *attribute, const QString &expected) {
        QTest::addRow("%s %s %s", file, qPrintable(element), attribute) << file << element << attribute << expected;
    };

    row("invoice", r, "Laborname", "Dentallabor Zahnwerk & Söhne");
    row("invoice", r, "Labor-ID", "LAB-4711");
    row("invoice", r, "Herstellungsort", "Musterstadt");
    row("invoice", r, "Abrechnungsbereich", "12");
    row("invoice", r, "NEM_Einzelpreis", "0");
    row("invoice", r, "NEM_Abrechnungseinheiten", "0");
    row("invoice", r, "Laborrechnungsdatum", "07.03.2011");
    row("invoice", r, "Laborlieferdatum", "07.03.2011");
    row("invoice", r, "Laborrechnungsnummer", "<NR>");
    row("invoice", r, "Auftragsnummer", "12345*678*P1*ZE*9*3*6");
    // Net 300 + 100 + 20 + 10 = 430.00, written as 43000 cents in seven places. VAT 57 + 7 + 3.80
    // + 0.70 = 68.50, and gross is 498.50.
    row("invoice", r, "Gesamtbetrag_netto", "0043000");
    row("invoice", r, "Mehrwertsteuer_gesamt", "006850");
    row("invoice", r, "Gesamtbetrag_brutto", "0049850");

    // The lower rate first; in each group the positions in their order.
    row("invoice", g7, "Zwischensumme_netto", "0011000");
    // The 7 % group: alloy 100.00 + teeth 10.00 = 110.00, VAT 7.70.
    row("invoice", g7, "Mehrwertsteuersatz", "070");
    row("invoice", g7, "Mehrwertsteuerbetrag", "000770");
    // An alloy of MATTYP 0 is EDM, and its quantity 2.5 becomes 02500 thousandths.
    row("invoice", g7 + "/Position[0]", "Art", "EDM");
    row("invoice", g7 + "/Position[0]", "Nummer", "M1");
    row("invoice", g7 + "/Position[0]", "Beschreibung", "Goldlegierung");
    row("invoice", g7 + "/Position[0]", "Einzelpreis", "04000");
    row("invoice", g7 + "/Position[0]", "Menge", "02500");
    row("invoice", g7 + "/Position[1]", "Art", "MAT");
    row("invoice", g7 + "/Position[1]", "Nummer", "M2");
    row("invoice", g7 + "/Position[1]", "Einzelpreis", "00250");
    row("invoice", g7 + "/Position[1]", "Menge", "04000");

    // The 19 % group: 300.00 + 20.00 = 320.00, VAT 60.80. The service keeps its whole-number
    // quantity 3.
    row("invoice", g19, "Zwischensumme_netto", "0032000");
    row("invoice", g19, "Mehrwertsteuersatz", "190");
    row("invoice", g19, "Mehrwertsteuerbetrag", "006080");
    row("invoice", g19 + "/Position[0]", "Art", "BEL");
    row("invoice", g19 + "/Position[0]", "Nummer", "0010");
    row("invoice", g19 + "/Position[0]", "Beschreibung", "Brückenglied");
    row("invoice", g19 + "/Position[0]", "Einzelpreis", "10000");
    row("invoice", g19 + "/Position[0]", "Menge", "3");
    row("invoice", g19 + "/Position[1]", "Art", "NBL");
    // NBL positions carry no Nummer attribute at all.
    row("invoice", g19 + "/Position[1]", "Nummer", QString());
    row("invoice", g19 + "/Position[1]", "Beschreibung", "Privatleistung");
    row("invoice", g19 + "/Position[1]", "Einzelpreis", "02000");
    row("invoice", g19 + "/Position[1]", "Menge", "1");

    // Credit note: never printed (its date of supply is today's), negative quantities and totals, unit prices
    // as on the invoice.
    row("credit note", r, "Laborrechnungsdatum", "");
    // The delivery date comes from kToday because the credit note was never printed; the invoice
    // date just above is present but empty.
    row("credit note", r, "Laborlieferdatum", "09.03.2011");
    row("credit note", r, "Laborrechnungsnummer", "<NR>");
    row("credit note", r, "Auftragsnummer", "12345*678*P1*ZE*9*4*8");
    // Net -400.00 in seven places, with the sign as one of them: "-040000". VAT -64.00 in six:
    // "-06400".
    row("credit note", r, "Gesamtbetrag_netto", "-040000");
    row("credit note", r, "Mehrwertsteuer_gesamt", "-06400");
    row("credit note", r, "Gesamtbetrag_brutto", "-046400");
    row("credit note", g7, "Zwischensumme_netto", "-010000");
    row("credit note", g7, "Mehrwertsteuerbetrag", "-00700");
    row("credit note", g7 + "/Position[0]", "Einzelpreis", "04000");
    // The negative material quantity -2.5: the sign takes one of the five places.
    row("credit note", g7 + "/Position[0]", "Menge", "-2500");
    row("credit note", g19, "Zwischensumme_netto", "-030000");
    row("credit note", g19, "Mehrwertsteuerbetrag", "-05700");
    row("credit note", g19 + "/Position[0]", "Einzelpreis", "10000");
    row("credit note", g19 + "/Position[0]", "Menge", "-3");
}

// Parses the chosen fixture file again for each row and compares one attribute. Failure messages
// list the paths or attribute names that were found instead.
void TestXmlInvoice::fileValues()
{
    QFETCH(QString, file);
    QFETCH(QString, element);
    QFETCH(QString, attribute);
    QFETCH(QString, expected);
    const bool invoice = file == "invoice";
    const ParsedFile parsed = parse(invoice ? m_invoiceFile : m_creditNoteFile);
    QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
    QVERIFY2(parsed.attributes.contains(element), qPrintable(parsed.paths.join(", ")));
    const QXmlStreamAttributes attributes = parsed.attributes.value(element);
    if (expected.isNull()) {
        QVERIFY(!attributes.hasAttribute(attribute));
        return;
    }
    // The document number is known only after initTestCase has run, so the rows use a placeholder.
    if (expected == "<NR>")
        expected = invoice ? m_invoiceNr : m_creditNoteNr;
    QVERIFY2(attributes.hasAttribute(attribute), qPrintable(attributeNames(attributes).join(", ")));
    QCOMPARE(attributes.value(attribute).toString(), expected);
}

// Checks the folder and file names, the element tree, the attribute order and the raw text form of
// the fixture invoice.
void TestXmlInvoice::fileLayout()
{
    // Files go into a subfolder named after the customer's KRZ.
    QCOMPARE(QFileInfo(m_invoiceFile).absolutePath(), QDir(m_folder).filePath("DRX"));
    // The file name is the order number with each '*' replaced by '-'.
    QCOMPARE(QFileInfo(m_invoiceFile).fileName(), QStringLiteral("12345-678-P1-ZE-9-3-6.xml"));
    // A credit note's file carries its own number: it never replaces an invoice's file.
    QCOMPARE(QFileInfo(m_creditNoteFile).fileName(), QStringLiteral("12345-678-P1-ZE-9-4-8-%1.xml").arg(m_creditNoteNr));

    const ParsedFile parsed = parse(m_invoiceFile);
    QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
    // Exactly this tree: the root, one Rechnung, and two groups of two positions each; the empty
    // path is the root.
    QCOMPARE(parsed.paths, QStringList({"",
                                        "Rechnung[0]",
                                        "Rechnung[0]/MWST-Gruppe[0]",
                                        "Rechnung[0]/MWST-Gruppe[0]/Position[0]",
                                        "Rechnung[0]/MWST-Gruppe[0]/Position[1]",
                                        "Rechnung[0]/MWST-Gruppe[1]",
                                        "Rechnung[0]/MWST-Gruppe[1]/Position[0]",
                                        "Rechnung[0]/MWST-Gruppe[1]/Position[1]"}));
    QCOMPARE(attributeNames(parsed.attributes.value("Rechnung[0]")),
             QStringList({"Laborname", "Labor-ID", "Herstellungsort", "Abrechnungsbereich", "NEM_Einzelpreis",
                          "NEM_Abrechnungseinheiten", "Laborrechnungsdatum", "Laborlieferdatum", "Laborrechnungsnummer",
                          "Auftragsnummer",
                          "Gesamtbetrag_netto", "Mehrwertsteuer_gesamt", "Gesamtbetrag_brutto"}));
    QCOMPARE(attributeNames(parsed.attributes.value("Rechnung[0]/MWST-Gruppe[0]")),
             QStringList({"Zwischensumme_netto", "Mehrwertsteuersatz", "Mehrwertsteuerbetrag"}));
    QCOMPARE(attributeNames(parsed.attributes.value("Rechnung[0]/MWST-Gruppe[0]/Position[0]")),
             QStringList({"Art", "Nummer", "Beschreibung", "Einzelpreis", "Menge"}));
    // The root's first attribute is the schema location, in the XML Schema instance namespace.
    const QXmlStreamAttribute schema = parsed.attributes.value("").first();
    QCOMPARE(schema.name().toString(), QStringLiteral("noNamespaceSchemaLocation"));
    QCOMPARE(schema.namespaceUri().toString(), QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"));
    QCOMPARE(schema.value().toString(), QStringLiteral("Laborabrechnungsdaten_(KZBV-VDZI).xsd"));

    // Declaration, attribute order of the root, one tab per level, UTF-8 bytes.
    const QByteArray bytes = readAll(m_invoiceFile);
    // Lines are split at '\n', so the file must use plain line feeds. value() returns an empty
    // array past the end instead of failing.
    const QList<QByteArray> lines = bytes.split('\n');
    const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    const QByteArray root = "<Laborabrechnung xsi:noNamespaceSchemaLocation=\"Laborabrechnungsdaten_(KZBV-VDZI).xsd\" "
                            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">";
    QCOMPARE(lines.value(0), declaration);
    QCOMPARE(lines.value(1), root);
    // Each nesting level indents by one tab.
    QVERIFY(lines.value(2).startsWith("\t<Rechnung Laborname="));
    QVERIFY(lines.value(3).startsWith("\t\t<MWST-Gruppe "));
    QVERIFY(lines.value(4).startsWith("\t\t\t<Position "));
    // ü and ö appear as two UTF-8 bytes each, and & is escaped as &amp;.
    QVERIFY(bytes.contains("Beschreibung=\"Br\xC3\xBC" "ckenglied\""));
    QVERIFY(bytes.contains("Laborname=\"Dentallabor Zahnwerk &amp; S\xC3\xB6hne\""));
}

// Three service positions: two billed at 16 % and one at 19 % between them, while the catalogue
// entry says 19 %.
void TestXmlInvoice::groupsFollowThePositionsOwnRate()
{
    // A position keeps the rate it was billed with, also after the catalogue's rate changed.
    const QString folder = test::freshWorkFolder("xmlinvoice-oldrate");
    const QString nr = addInvoice(*m_data, Header(), {{kKrone, 1, 100, 16}, {kKrone, 1, 50, 19}, {kKrone, 2, 10, 16}});
    const ParsedFile parsed = parse(exporter(folder).CreateXML4Rechnung(nr));
    QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));

    const QXmlStreamAttributes g16 = parsed.attributes.value("Rechnung[0]/MWST-Gruppe[0]");
    const QXmlStreamAttributes g19 = parsed.attributes.value("Rechnung[0]/MWST-Gruppe[1]");
    // The 16 % group comes first: 100.00 + 2 × 10.00 = 120.00, VAT 19.20.
    QCOMPARE(g16.value("Mehrwertsteuersatz").toString(), QStringLiteral("160"));
    QCOMPARE(g16.value("Zwischensumme_netto").toString(), QStringLiteral("0012000"));
    QCOMPARE(g16.value("Mehrwertsteuerbetrag").toString(), QStringLiteral("001920"));
    QCOMPARE(g19.value("Mehrwertsteuersatz").toString(), QStringLiteral("190"));
    QCOMPARE(g19.value("Zwischensumme_netto").toString(), QStringLiteral("0005000"));
    QCOMPARE(g19.value("Mehrwertsteuerbetrag").toString(), QStringLiteral("000950"));
    // The third position becomes the second of the 16 % group, with quantity 2.
    QCOMPARE(parsed.attributes.value("Rechnung[0]/MWST-Gruppe[0]/Position[1]").value("Menge").toString(), QStringLiteral("2"));
    // Only the two rates in use make groups.
    QVERIFY(!parsed.attributes.contains("Rechnung[0]/MWST-Gruppe[2]"));
}

// Catalogue variants, and for a position of quantity 1.5 the Art, the presence of Nummer and the
// quantity format each must produce.
void TestXmlInvoice::positionKinds_data()
{
    QTest::addColumn<int>("grpNr");
    QTest::addColumn<QVariant>("matTyp");
    QTest::addColumn<QVariant>("istPrivat");
    QTest::addColumn<QString>("art");
    QTest::addColumn<bool>("withNummer");
    QTest::addColumn<QString>("menge");  // of the quantity 1.5
    const QVariant none;
    QTest::newRow("alloy") << 1 << QVariant(0) << QVariant("F") << "EDM" << true << "01500";
    QTest::newRow("tooth") << 1 << QVariant(1) << QVariant("F") << "MAT" << true << "01500";
    // Any MATTYP other than 0, or NULL, gives MAT; ISTPRIVAT does not turn a material into NBL.
    QTest::newRow("non-precious alloy") << 1 << QVariant(4) << QVariant("F") << "MAT" << true << "01500";
    QTest::newRow("material without type") << 1 << none << QVariant("F") << "MAT" << true << "01500";
    QTest::newRow("material marked private") << 1 << QVariant(1) << QVariant("T") << "MAT" << true << "01500";
    // A service quantity is rounded, so 1.5 is written "2".
    QTest::newRow("statutory service") << 2 << none << QVariant("F") << "BEL" << true << "2";
    QTest::newRow("service without flag") << 3 << none << none << "BEL" << true << "2";
    QTest::newRow("private service") << 2 << none << QVariant("T") << "NBL" << false << "2";
}

// Adds a new catalogue entry for each row, bills it once on a fresh invoice at 19 %, and checks
// the only position.
void TestXmlInvoice::positionKinds()
{
    QFETCH(int, grpNr);
    QFETCH(QVariant, matTyp);
    QFETCH(QVariant, istPrivat);
    QFETCH(QString, art);
    QFETCH(bool, withNummer);
    QFETCH(QString, menge);
    // All rows share the database, so each row takes the next entry number from 101 upward and
    // never repeats a SATZNR.
    static int satzNr = 100;
    const int beb = ++satzNr;
    m_data->db().execute("INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG, ISTPRIVAT, MATTYP, MWSTSATZ) VALUES (?, ?, ?, 'Eintrag', ?, ?, 19)",
                         {beb, QStringLiteral("N%1").arg(beb), grpNr, istPrivat, matTyp});
    const QString nr = addInvoice(*m_data, Header(), {{beb, 1.5, 10, 19}});
    // A fresh folder for each row, so no earlier file is in the way.
    const QString folder = test::freshWorkFolder("xmlinvoice-kinds");

    const ParsedFile parsed = parse(exporter(folder).CreateXML4Rechnung(nr));
    QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
    // A single rate gives one group with one position.
    const QXmlStreamAttributes position = parsed.attributes.value("Rechnung[0]/MWST-Gruppe[0]/Position[0]");
    QCOMPARE(position.value("Art").toString(), art);
    QCOMPARE(position.hasAttribute("Nummer"), withNummer);
    if (withNummer)
        QCOMPARE(position.value("Nummer").toString(), QStringLiteral("N%1").arg(beb));
    QCOMPARE(position.value("Menge").toString(), menge);
}

// Compares the whole fixture invoice file byte for byte with the expected standard-layout text,
// final line feed included.
void TestXmlInvoice::standardLayoutBytes()
{
    // The dentists' programs read the standard layout as it has always been written: every byte counts.
    const QString expected = QString::fromUtf8(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Laborabrechnung xsi:noNamespaceSchemaLocation=\"Laborabrechnungsdaten_(KZBV-VDZI).xsd\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
        "\t<Rechnung Laborname=\"Dentallabor Zahnwerk &amp; Söhne\" Labor-ID=\"LAB-4711\" Herstellungsort=\"Musterstadt\" Abrechnungsbereich=\"12\" NEM_Einzelpreis=\"0\" NEM_Abrechnungseinheiten=\"0\" Laborrechnungsdatum=\"07.03.2011\" Laborlieferdatum=\"07.03.2011\" Laborrechnungsnummer=\"<NR>\" Auftragsnummer=\"12345*678*P1*ZE*9*3*6\" Gesamtbetrag_netto=\"0043000\" Mehrwertsteuer_gesamt=\"006850\" Gesamtbetrag_brutto=\"0049850\">\n"
        "\t\t<MWST-Gruppe Zwischensumme_netto=\"0011000\" Mehrwertsteuersatz=\"070\" Mehrwertsteuerbetrag=\"000770\">\n"
        "\t\t\t<Position Art=\"EDM\" Nummer=\"M1\" Beschreibung=\"Goldlegierung\" Einzelpreis=\"04000\" Menge=\"02500\"/>\n"
        "\t\t\t<Position Art=\"MAT\" Nummer=\"M2\" Beschreibung=\"Zahn\" Einzelpreis=\"00250\" Menge=\"04000\"/>\n"
        "\t\t</MWST-Gruppe>\n"
        "\t\t<MWST-Gruppe Zwischensumme_netto=\"0032000\" Mehrwertsteuersatz=\"190\" Mehrwertsteuerbetrag=\"006080\">\n"
        "\t\t\t<Position Art=\"BEL\" Nummer=\"0010\" Beschreibung=\"Brückenglied\" Einzelpreis=\"10000\" Menge=\"3\"/>\n"
        "\t\t\t<Position Art=\"NBL\" Beschreibung=\"Privatleistung\" Einzelpreis=\"02000\" Menge=\"1\"/>\n"
        "\t\t</MWST-Gruppe>\n"
        "\t</Rechnung>\n"
        "</Laborabrechnung>\n").replace("<NR>", m_invoiceNr);
    // The expected text goes through UTF-8 in both directions, so ü and ö must be in the file as
    // UTF-8 bytes.
    QCOMPARE(readAll(m_invoiceFile), expected.toUtf8());
}

// The invoice's print date and SCHEINDATUM, the lab's place, and the expected Laborlieferdatum in
// version 4.5's yyyy-MM-dd form.
void TestXmlInvoice::interfaceVersion45_data()
{
    QTest::addColumn<QVariant>("gedrucktAm");
    QTest::addColumn<QVariant>("scheinDatum");
    QTest::addColumn<QString>("herstellungsort");
    QTest::addColumn<QString>("lieferdatum");  // empty: the attribute is left out
    QTest::newRow("printed invoice") << QVariant(kPrinted) << QVariant() << "Musterstadt" << "2011-03-07";
    // When SCHEINDATUM is set, it wins over the print date.
    QTest::newRow("dated invoice") << QVariant(kPrinted) << QVariant(QDate(2011, 2, 28)) << "Musterstadt"
                                   << "2011-02-28";
    // Never without a date of supply: an invoice not printed yet has today's.
    QTest::newRow("undated, no place") << QVariant() << QVariant() << "" << "2011-03-09";
}

// Switches the lab data to version 4.5 for one row, bills a service twice at 7 %, and checks the
// root, Rechnung, the group and both positions.
void TestXmlInvoice::interfaceVersion45()
{
    QFETCH(QVariant, gedrucktAm);
    QFETCH(QVariant, scheinDatum);
    QFETCH(QString, herstellungsort);
    QFETCH(QString, lieferdatum);
    fb::Database &db = m_data->db();
    db.execute("UPDATE LABORDATEN SET XMLVERSION = '4.5', HERSTELLERORT = ?", {herstellungsort});
    m_data->CommitChanges();
    // QCOMPARE returns from the function on failure. The scope guard still resets XMLVERSION and
    // the place, so later tests write the standard layout again.
    const auto standardAgain = qScopeGuard([this] {
        m_data->db().execute("UPDATE LABORDATEN SET XMLVERSION = NULL, HERSTELLERORT = 'Musterstadt'");
        m_data->CommitChanges();
    });
    // A statutory service numbered "10" in the catalogue, made by the first row.
    const int bel = 201;
    // UPDATE OR INSERT matching SATZNR lets every row reuse entry 201 without a duplicate key.
    db.execute("UPDATE OR INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG, ISTPRIVAT, MWSTSATZ) "
               "VALUES (?, '10', 2, 'Modell', 'F', 7) MATCHING (SATZNR)",
               {bel});
    Header header;
    header.gedrucktAm = gedrucktAm;
    const QString nr = addInvoice(*m_data, header, {{bel, 2, 15, 7}, {bel, 1, 20, 7}});
    // SCHEINDATUM is set afterwards because addInvoice's insert has no column for it.
    db.execute("UPDATE RECHNUNG SET SCHEINDATUM = ? WHERE NR = ?", {scheinDatum, nr});
    m_data->CommitChanges();

    const QString file = exporter(test::freshWorkFolder("xmlinvoice-45")).CreateXML4Rechnung(nr);
    const ParsedFile parsed = parse(file);
    QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));

    const QXmlStreamAttributes root = parsed.attributes.value("");
    // Version 4.5 names a different schema file and adds a Version attribute to the root.
    QCOMPARE(root.value("http://www.w3.org/2001/XMLSchema-instance", "noNamespaceSchemaLocation").toString(),
             QStringLiteral("Laborabrechnungsdaten_(KZBV-VDZI-VDDS)_(V4-5).xsd"));
    QCOMPARE(root.value("Version").toString(), QStringLiteral("4.5"));

    // Three software attributes come first, and the invoice date and NEM attributes are gone. The
    // place and the delivery date drop out when they are empty.
    QStringList expectedNames{"Laborsoftwarehersteller", "Laborsoftware", "Laborsoftwareversion", "Laborname",
                              "Labor-ID", "Herstellungsort", "Abrechnungsbereich", "Laborlieferdatum",
                              "Laborrechnungsnummer", "Auftragsnummer", "Gesamtbetrag_netto",
                              "Mehrwertsteuer_gesamt", "Gesamtbetrag_brutto"};
    if (herstellungsort.isEmpty())
        expectedNames.removeOne("Herstellungsort");
    if (lieferdatum.isEmpty())
        expectedNames.removeOne("Laborlieferdatum");
    const QXmlStreamAttributes invoice = parsed.attributes.value("Rechnung[0]");
    QCOMPARE(attributeNames(invoice), expectedNames);
    QCOMPARE(invoice.value("Laborsoftware").toString(), QStringLiteral("Velmo Dental"));
    QVERIFY(!invoice.value("Laborsoftwareversion").isEmpty());
    QCOMPARE(invoice.value("Laborlieferdatum").toString(), lieferdatum);
    QCOMPARE(invoice.value("Laborrechnungsnummer").toString(), nr);
    // No padding in version 4.5: 2 × 15 + 1 × 20 = 50.00 is "5000", VAT 3.50 is "350", gross
    // "5350".
    QCOMPARE(invoice.value("Gesamtbetrag_netto").toString(), QStringLiteral("5000"));
    QCOMPARE(invoice.value("Mehrwertsteuer_gesamt").toString(), QStringLiteral("350"));
    QCOMPARE(invoice.value("Gesamtbetrag_brutto").toString(), QStringLiteral("5350"));

    const QXmlStreamAttributes group = parsed.attributes.value("Rechnung[0]/MWST-Gruppe[0]");
    QCOMPARE(attributeNames(group), QStringList({"Zwischensumme_netto", "Mehrwertsteuersatz", "Mehrwertsteuerbetrag"}));
    QCOMPARE(group.value("Zwischensumme_netto").toString(), QStringLiteral("5000"));
    // 7 % is 70 tenths, without padding.
    QCOMPARE(group.value("Mehrwertsteuersatz").toString(), QStringLiteral("70"));
    QCOMPARE(group.value("Mehrwertsteuerbetrag").toString(), QStringLiteral("350"));
    // Both positions turn the catalogue's "10" into "0010". Version 4.5 writes the service
    // quantity in thousandths: 2 becomes "2000" and 1 becomes "1000".
    const QList<QStringList> positions = {{"BEL", "0010", "Modell", "1500", "2000"},
                                          {"BEL", "0010", "Modell", "2000", "1000"}};
    for (int i = 0; i < positions.size(); ++i) {
        const QXmlStreamAttributes position = parsed.attributes.value(QStringLiteral("Rechnung[0]/MWST-Gruppe[0]/Position[%1]").arg(i));
        QCOMPARE(attributeNames(position), QStringList({"Art", "Nummer", "Beschreibung", "Einzelpreis", "Menge"}));
        QStringList values;
        for (const QXmlStreamAttribute &a : position)
            values << a.value().toString();
        QCOMPARE(values, positions.at(i));
    }
    // Both positions share the 7 % rate, so there must be no second group.
    QVERIFY(!parsed.attributes.contains("Rechnung[0]/MWST-Gruppe[1]"));
}

// Six order number parts, and the two forms xmlAuftragsNr builds from them.
void TestXmlInvoice::orderNumberOfVersion45_data()
{
    QTest::addColumn<QStringList>("parts");  // KZV, dentist, patient, billing area, plan, running number
    QTest::addColumn<QString>("standard");
    QTest::addColumn<QString>("version45");
    // Version 4.5 leaves the patient number out: five parts, the check digit over them, all joined by "-".
    QTest::newRow("all parts") << QStringList{"12345", "678", "P1", "ZE", "9", "3"} << "12345*678*P1*ZE*9*3*6"
                               << "12345-678-ZE-9-3-9";
    // The standard form's digit changes with the patient number; the version 4.5 form stays the
    // same.
    QTest::newRow("patient number does not count") << QStringList{"12345", "678", "XYZ", "ZE", "9", "3"}
                                                   << "12345*678*XYZ*ZE*9*3*4" << "12345-678-ZE-9-3-9";
    // Empty parts remain as empty fields between separators in both forms.
    QTest::newRow("empty parts") << QStringList{"12345", "678", "", "", "", ""} << "12345*678*****2" << "12345-678----2";
}

void TestXmlInvoice::orderNumberOfVersion45()
{
    QFETCH(QStringList, parts);
    QFETCH(QString, standard);
    QFETCH(QString, version45);
    QCOMPARE(xmlAuftragsNr(parts), standard);
    // The same parts, once for the standard interface and once for version 4.5.
    QCOMPARE(xmlAuftragsNr(parts, XmlInterfaceVersion::V45), version45);
}

// Header variants, and the order number and file name the exporter derives for each.
void TestXmlInvoice::orderNumberAndFileName_data()
{
    QTest::addColumn<int>("kunde");
    QTest::addColumn<QVariant>("patientenNr");
    QTest::addColumn<QVariant>("xmlLfdNr");
    QTest::addColumn<bool>("invoiceExists");
    QTest::addColumn<QString>("orderNumber");
    QTest::addColumn<QString>("fileName");
    const QVariant none;
    QTest::newRow("all six parts") << kDrX << QVariant("P1") << QVariant(3) << true
                                   << "12345*678*P1*ZE*9*3*6" << "12345-678-P1-ZE-9-3-6.xml";
    // Without KZVNR, ZANR and a running number, those parts stay empty. The digit is computed from
    // the same text here rather than written out.
    QTest::newRow("empty parts stay empty") << kNoNumbers << QVariant("P1") << none << true
                                            << "**P1*ZE*9**" + QString(CalcPruefZiffer(QString("**P1*ZE*9**")))
                                            << "--P1-ZE-9--" + QString(CalcPruefZiffer(QString("**P1*ZE*9**"))) + ".xml";
    // A customer number with no KUNDEN row gives the order number "0" and the file name "0.xml".
    QTest::newRow("customer missing") << 999 << QVariant("P1") << QVariant(3) << true << "0" << "0.xml";
    // An invoice number that doesn't exist gives the same "0".
    QTest::newRow("invoice missing") << kDrX << QVariant("P1") << QVariant(3) << false << "0" << "0.xml";
    // '/' in the patient number becomes '_' in the file name, while the order number inside the
    // file keeps it.
    QTest::newRow("patient number with a path") << kDrX << QVariant("../x") << QVariant(3) << true
                                                << "12345*678*../x*ZE*9*3*9" << "12345-678-.._x-ZE-9-3-9.xml";
}

// Checks the order number and file name from their getters and from the written file. With no
// invoice, nothing may be written.
void TestXmlInvoice::orderNumberAndFileName()
{
    QFETCH(int, kunde);
    QFETCH(QVariant, patientenNr);
    QFETCH(QVariant, xmlLfdNr);
    QFETCH(bool, invoiceExists);
    QFETCH(QString, orderNumber);
    QFETCH(QString, fileName);
    Header h;
    h.kunde = kunde;
    h.patientenNr = patientenNr;
    h.xmlLfdNr = xmlLfdNr;
    // When no invoice should exist, a number that was never inserted is used.
    const QString nr = invoiceExists ? addInvoice(*m_data, h, {kFourLines[0]}) : QStringLiteral("R19990101001");
    const QString folder = test::freshWorkFolder("xmlinvoice-names");
    XmlInvoiceExport xml = exporter(folder);

    QCOMPARE(xml.GetXMLAuftragsNrRechnung(nr), orderNumber);
    QCOMPARE(xml.GetXMLFileName4Rechnung(nr), fileName);
    const QString written = xml.CreateXML4Rechnung(nr);
    // A missing invoice gives an empty path and leaves the folder empty.
    if (!invoiceExists) {
        QCOMPARE(written, QString());
        QCOMPARE(filesBelow(folder), QStringList());
        return;
    }
    QCOMPARE(QFileInfo(written).fileName(), fileName);
    QCOMPARE(parse(written).attributes.value("Rechnung[0]").value("Auftragsnummer").toString(), orderNumber);
}

// KRZ values and the folder name each must map to. Every row must land in a direct subfolder of
// the XML folder.
void TestXmlInvoice::filesStayInsideTheXmlFolder_data()
{
    QTest::addColumn<QString>("krz");
    QTest::addColumn<QString>("folderName");
    QTest::addColumn<QVariant>("patientenNr");
    QTest::newRow("plain short name") << "Dr. Müller" << "Dr. Müller" << QVariant("P1");
    // '.' and '..' on their own are replaced by "_", and so is an empty KRZ.
    QTest::newRow("parent folder") << ".." << "_" << QVariant("P1");
    QTest::newRow("this folder") << "." << "_" << QVariant("P1");
    // Each '/' or '\' turns into '_', so the dots remain but can no longer lead upward.
    QTest::newRow("up and out") << "../../etc" << ".._.._etc" << QVariant("P1");
    QTest::newRow("sub folder") << "a/b" << "a_b" << QVariant("P1");
    QTest::newRow("backslash") << "a\\b" << "a_b" << QVariant("P1");
    QTest::newRow("absolute path") << "/tmp" << "_tmp" << QVariant("P1");
    QTest::newRow("empty short name") << "" << "_" << QVariant("P1");
    // A patient number full of slashes must not move the file out of the customer folder.
    QTest::newRow("patient number leading out") << "DRY" << "DRY" << QVariant("/../../../x");
}

// Creates a customer with the row's KRZ, bills it once, and checks where the file lands. The XML
// folder sits one level below the work folder, so a file that leaves it upward would show up in
// the listing.
void TestXmlInvoice::filesStayInsideTheXmlFolder()
{
    QFETCH(QString, krz);
    QFETCH(QString, folderName);
    QFETCH(QVariant, patientenNr);
    // A new KUNDEN.NR for each row, from 101 upward, since customers stay in the shared database.
    static int kundenNr = 100;
    const int kunde = ++kundenNr;
    m_data->db().execute("INSERT INTO KUNDEN (NR, KRZ, NAME, KZVNR, ZANR) VALUES (?, ?, 'Dr. Y', '1', '2')", {kunde, krz});
    Header h;
    h.kunde = kunde;
    h.patientenNr = patientenNr;
    const QString nr = addInvoice(*m_data, h, {kFourLines[0]});
    const QString root = test::freshWorkFolder("xmlinvoice-inside");
    const QString xmlFolder = root + "/xml";
    QVERIFY(QDir().mkpath(xmlFolder));

    const QString written = exporter(xmlFolder).CreateXML4Rechnung(nr);

    QCOMPARE(QFileInfo(written).absolutePath(), QDir(xmlFolder).filePath(folderName));
    // The canonical path resolves links and '..', so it must still start with the XML folder
    // followed by a separator.
    QVERIFY(QFileInfo(written).canonicalFilePath().startsWith(QFileInfo(xmlFolder).canonicalFilePath() + "/"));
    const QStringList files = filesBelow(root);
    QCOMPARE(files.size(), 3);  // xml, its customer folder, the file
    QCOMPARE(files.last(), QDir(root).relativeFilePath(written));
}

// Three cases in which an export must find no invoice positions: an invoice with none, positions
// that belong to a quote, and a position whose catalogue entry doesn't exist.
void TestXmlInvoice::nothingIsWrittenWithoutInvoicePositions_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("invoice without positions") << "empty invoice";
    QTest::newRow("positions of a quote") << "quote";
    QTest::newRow("position without catalogue entry") << "unknown entry";
}

void TestXmlInvoice::nothingIsWrittenWithoutInvoicePositions()
{
    QFETCH(QString, kind);
    QString nr;
    if (kind == "empty invoice") {
        nr = addInvoice(*m_data, Header(), {});
    } else if (kind == "unknown entry") {
        nr = addInvoice(*m_data, Header(), {{999, 1, 10, 19}});
    } else {
        // A quote's positions lie in the same table; its number is no invoice.
        const qint64 guid = m_data->GetBelegGUID();
        // The quote is numbered through its own GUID, just as addInvoice numbers invoices.
        m_data->insertNumberedDocument("INSERT INTO ANGEBOT (KUNDENNR, GUID) VALUES (1, ?)", {guid});
        nr = m_data->GetBelegNrFromGuid("ANGEBOT", guid);
        m_data->db().execute("INSERT INTO POSITIONEN (BELEGNR, POSNR, BEBSATZNR, MENGE, EINZELPREIS, PREIS, MWSTSATZ, STATUS) "
                             "VALUES (?, 1, ?, 1, 10, 10, 19, 0)", {nr, kKrone});
        m_data->CommitChanges();
    }
    const QString folder = test::freshWorkFolder("xmlinvoice-nothing");
    // An empty path and an empty folder: not even the customer subfolder is created.
    QCOMPARE(exporter(folder).CreateXML4Rechnung(nr), QString());
    QCOMPARE(filesBelow(folder), QStringList());
}

// Writes an invoice, then checks that writing it again replaces the file's contents and that a new
// running number moves the old file aside.
void TestXmlInvoice::rewritingReplacesTheWholeFile()
{
    const QString folder = test::freshWorkFolder("xmlinvoice-rewrite");
    XmlInvoiceExport xml = exporter(folder);
    const QString nr = addInvoice(*m_data, Header(), kFourLines);
    const QString path = xml.CreateXML4Rechnung(nr);
    const QByteArray first = readAll(path);

    // A longer file of the same name is replaced, not overwritten in front.
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The old content plus 4096 more bytes; a write that didn't truncate would leave this tail
        // behind.
        f.write(first + QByteArray(4096, 'x'));
    }
    // Same invoice, same name, so the returned path is unchanged.
    QCOMPARE(xml.CreateXML4Rechnung(nr), path);
    QCOMPARE(readAll(path), first);

    // A shorter invoice after a save: the file holds just the new content.
    m_data->db().execute("DELETE FROM POSITIONEN WHERE BELEGNR = ? AND POSNR > 1", {nr});
    // Totals are updated to the shortened positions before the export.
    m_data->db().execute("EXECUTE PROCEDURE SP_UPD_RECHNUNG_SUMMEN(?)", {nr});
    m_data->CommitChanges();
    QCOMPARE(xml.CreateXML4Rechnung(nr), path);
    const ParsedFile parsed = parse(path);
    QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
    // Only the first position (300.00 at 19 %) remains.
    QCOMPARE(parsed.paths.size(), 4);  // root, Rechnung, one group, one position
    QCOMPARE(parsed.attributes.value("Rechnung[0]").value("Gesamtbetrag_netto").toString(), QStringLiteral("0030000"));

    // Another running number is another file; the first leaves the queue, kept in "geloescht".
    m_data->db().execute("UPDATE RECHNUNG SET XMLLFDNR = 5 WHERE NR = ?", {nr});
    // Running number 5 replaces 3, which changes the order number.
    m_data->CommitChanges();
    const QString second = xml.CreateXML4Rechnung(nr);
    // With running number 5 the check digit becomes 1.
    QCOMPARE(QFileInfo(second).fileName(), QStringLiteral("12345-678-P1-ZE-9-5-1.xml"));
    // The old file now lies in the customer folder's geloescht subfolder, so only the new file
    // remains directly in DRX.
    QCOMPARE(filesBelow(folder), QStringList({"DRX", "DRX/12345-678-P1-ZE-9-5-1.xml", "DRX/geloescht",
                                              "DRX/geloescht/12345-678-P1-ZE-9-3-6.xml"}));
}

// Follows one invoice's file through a rename and the deletion of the invoice, using RECHNUNGXML,
// which records each invoice's file relative to the XML folder.
void TestXmlInvoice::filesOfDeletedOrRenamedInvoicesLeaveTheQueue()
{
    const QString folder = test::freshWorkFolder("xmlinvoice-retire");
    XmlInvoiceExport xml = exporter(folder);
    Header h;
    h.xmlLfdNr = 7;
    const QString nr = addInvoice(*m_data, h, kFourLines);
    const QString path = xml.CreateXML4Rechnung(nr);
    // The record holds "DRX/" followed by the file name.
    QCOMPARE(m_data->db().scalar("SELECT DATEI FROM RECHNUNGXML WHERE NR = ?", {nr}).toString(),
             QStringLiteral("DRX/") + QFileInfo(path).fileName());

    // A change of the patient number renames the file: one file of the invoice waits, not two.
    m_data->db().execute("UPDATE RECHNUNG SET PATIENTENNR = 'P2' WHERE NR = ?", {nr});
    m_data->CommitChanges();
    // The new patient number P2 gives a new order number and so a new file name.
    const QString renamed = xml.CreateXML4Rechnung(nr);
    QVERIFY(renamed != path);
    QVERIFY(!QFile::exists(path));
    // The replaced file is moved into geloescht, not deleted.
    QVERIFY(QFile::exists(QFileInfo(path).absolutePath() + "/geloescht/" + QFileInfo(path).fileName()));

    // Deleting the invoice: its file leaves the queue, nothing is lost, and the invoice's file is forgotten.
    m_data->db().execute("DELETE FROM POSITIONEN WHERE BELEGNR = ?", {nr});
    m_data->db().execute("DELETE FROM RECHNUNG WHERE NR = ?", {nr});
    m_data->CommitChanges();
    // Returns how many files it moved: exactly one, the deleted invoice's file.
    QCOMPARE(xml.retireFilesOfDeletedInvoices(), 1);
    QVERIFY(!QFile::exists(renamed));
    QVERIFY(QFile::exists(QFileInfo(renamed).absolutePath() + "/geloescht/" + QFileInfo(renamed).fileName()));
    // The invoice's row in RECHNUNGXML is gone after retiring.
    QVERIFY(m_data->db().scalar("SELECT DATEI FROM RECHNUNGXML WHERE NR = ?", {nr}).isNull());
    // A name that leads out of the XML folder is left alone.
    m_data->db().execute("INSERT INTO RECHNUNGXML (NR, DATEI) VALUES ('R19990101009', '../xmlinvoice-files/DRX/x.xml')");
    m_data->CommitChanges();
    // A recorded name containing '..' is neither moved nor counted.
    QCOMPARE(xml.retireFilesOfDeletedInvoices(), 0);
}

// Three obstacles that must make the write fail: a folder with the file's name, a plain file named
// like the customer folder, and no XML folder at all.
void TestXmlInvoice::aFailedWriteIsReportedAndLeavesNothingBehind_data()
{
    QTest::addColumn<QString>("obstacle");
    // The trailing '/' tells the test to build a folder, not a file.
    QTest::newRow("a folder where the file goes") << "DRX/12345-678-P1-ZE-9-3-6.xml/";
    QTest::newRow("a file where the customer folder goes") << "DRX";
    // Empty, so the XML folder itself is never created.
    QTest::newRow("no XML folder") << "";
}

void TestXmlInvoice::aFailedWriteIsReportedAndLeavesNothingBehind()
{
    QFETCH(QString, obstacle);
    const QString root = test::freshWorkFolder("xmlinvoice-fail");
    QString xmlFolder = root + "/xml";
    // A trailing slash builds the obstacle as folders, any other non-empty name as an empty file,
    // and an empty name creates nothing.
    if (obstacle.endsWith('/')) {
        QVERIFY(QDir().mkpath(xmlFolder + "/" + obstacle));
    } else if (!obstacle.isEmpty()) {
        QVERIFY(QDir().mkpath(xmlFolder));
        QFile f(xmlFolder + "/" + obstacle);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // Snapshot of the tree before the export, to show afterwards that no partial file or folder
    // was left.
    const QStringList before = filesBelow(root);
    const QString nr = addInvoice(*m_data, Header(), kFourLines);

    // The exporter must throw std::runtime_error instead of returning a path.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, exporter(xmlFolder).CreateXML4Rechnung(nr));
    QCOMPARE(filesBelow(root), before);
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestXmlInvoice)
#include "tst_xmlinvoice.moc"
