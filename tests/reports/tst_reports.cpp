/*
 * Drives the report form TfrmQReps against a seeded test installation and checks three things:
 * what its layouts paint, what lands in PDF files and print jobs, and what the stand-alone program
 * writes from the command line. initTestCase builds one installation and database connection for
 * the whole run. init then resets the run's options and rights to a fixed day, and gives every
 * test function and every data row a fresh report form wired to a recording set of printers and a
 * scripted previewer. Tests add their own documents with addDocument, then inspect either the
 * painted ReportDocument by item role or the text of PDF pages, and compare amounts with the
 * stored gross totals. Lab-data edits are undone before the test that made them ends.
 */
#include "reportfixture.h"
#include "common/messages.h"
#include "documents/documentprinting.h"
#include "reports/documentreportform.h"
#include "reports/printing.h"

#include <QDir>
#include <QFile>

using namespace velmo;
using namespace velmo::test;

namespace {

// Fixed day handed to run().reset in init; expected dates such as 09.03.2026, and the marking date
// checked in printedDocumentsAreMarkedOnlyWhenDelivered, are this value.
const QDate kToday(2026, 3, 9);

// A previewer that answers like a user: prints `times` times, or saves a PDF, or just closes.
struct ScriptedPreviewer : ReportPreviewer {
    // How many times preview asks the session to print; 0 with an empty savePdfTo plays a user who
    // just closes the preview.
    int times = 0;
    QString savePdfTo;
    // Number of preview calls; tests expect 0 when printing must go past the preview and 1 when
    // the composite must be shown once.
    int shown = 0;
    QString title;
    int copiesOffered = 0;
    QString printerOffered;

    // Counts the call and keeps the session's title, copies and printer for the checks, then saves
    // the PDF before printing when a path is set, so one row could do both. print is called even
    // with times at 0; compositeFromThePreviewIsOneJob expects that to record no print job.
    void preview(PreviewSession &session) override
    {
        ++shown;
        title = session.title();
        copiesOffered = session.copies();
        printerOffered = session.printerName();
        if (!savePdfTo.isEmpty())
            session.savePdf(savePdfTo);
        session.print(times);
    }
};

}

// QtTest runs the private slots as test functions; each slot ending in _data supplies the rows for
// the slot of the same name without that suffix.
class TestReports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void pdfFileNamesNameTheDocument_data();
    void pdfFileNamesNameTheDocument();

    void invoiceStatusGroupsStartTheirOwnPages_data();
    void invoiceStatusGroupsStartTheirOwnPages();
    void invoiceSumsAndVatLines();
    void privatePricesStayInTheSums_data();
    void privatePricesStayInTheSums();
    void continuationCarriesTheSubtotalOfThePageBefore();
    void negativeQuantitiesArePrinted();
    void statusGroupsAddUpOnTheirOwn_data();
    void statusGroupsAddUpOnTheirOwn();
    void invoiceCarriesDeliveryDateTaxNumberAndBank();
    void creditNotePaperNamesItsInvoice();
    void footerTextsStayInTheirColumns();
    void documentsInARangeEachStartTheirOwnPages();

    void compositeWithoutPreviewPrintsEachPaperAsItsOwnJob_data();
    void compositeWithoutPreviewPrintsEachPaperAsItsOwnJob();
    void compositeFromThePreviewIsOneJob_data();
    void compositeFromThePreviewIsOneJob();
    void printedDocumentsAreMarkedOnlyWhenDelivered_data();
    void printedDocumentsAreMarkedOnlyWhenDelivered();
    void numberLineAndCopies_data();
    void numberLineAndCopies();
    void printerOptionChoosesThePrinter_data();
    void printerOptionChoosesThePrinter();

    void blueLinesAreExplainedPerDocument();
    void costStatementValuesCombinationRowsAtListPrice();
    void papersListTheMaterialOfTheInvoice();
    void conformitySentenceOnTheInvoice_data();
    void conformitySentenceOnTheInvoice();
    void patientShareAndDifferenceSheet();
    void shortDocumentAndJobSheet();
    void logoStretchFollowsTheLabData_data();
    void logoStretchFollowsTheLabData();
    void ownAddressLineFollowsTheOption_data();
    void ownAddressLineFollowsTheOption();

    void argumentsAreChecked_data();
    void argumentsAreChecked();
    void commandLineWritesAPdf_data();
    void commandLineWritesAPdf();

private:
    QString pdfOf(bool composite, int kind, const ReportArguments &arguments, const QString &name);
    // Writes into the option set of the run state that init resets, so a value set here holds for
    // the current test or data row only.
    void setOption(const QString &name, const QString &value) { run().options.setValue(name, value); }

    TestInstallation m_installation;
    // Connection to the test installation's database; commandLineWritesAPdf drops it while the
    // program runs and connects again afterwards.
    std::unique_ptr<TdmAllData> m_data;
    std::unique_ptr<TfrmQReps> m_reports;
    // Shared with the report form, which sends its print jobs here; tests read jobs, clear it
    // between passes and set succeed to make printing fail.
    std::shared_ptr<RecordingPrintTargets> m_printers;
    std::shared_ptr<ScriptedPreviewer> m_previewer;
    QString m_folder;
};

void TestReports::initTestCase()
{
    // Runs once before all tests: documents added by one test stay in this database for the ones
    // after, so every test works with the numbers addDocument hands back rather than with counts
    // of rows.
    m_installation = freshInstallation(QStringLiteral("reports"));
    m_data = m_installation.connect();
    seedLaboratory(*m_data);
    // All PDFs of pdfOf go into this one folder; names are reused across data rows, so each row
    // overwrites the file of the row before.
    m_folder = freshWorkFolder(QStringLiteral("reports-pdf"));
}

void TestReports::init()
{
    // Runs before every test function and every data row, so options, rights and the day are set
    // anew for each row.
    run().reset(kToday);
    run().rights.setValue(QStringLiteral("RECHNUNGEN"), QStringLiteral("11"));  // the first print marks the document
    for (const char *module : {"ANGEBOTE", "AUFTRAEGE", "KULANZEN"})
        run().rights.setValue(QLatin1String(module), QStringLiteral("11"));
    // A new form per row, so no report, previewer or print target of an earlier row is reused.
    m_reports = std::make_unique<TfrmQReps>(*m_data);
    m_printers = std::make_shared<RecordingPrintTargets>();
    m_previewer = std::make_shared<ScriptedPreviewer>();
    // Wiring the recorder and the scripted previewer into the form is what lets the tests read
    // jobs and preview calls afterwards.
    m_reports->setPrintTargets(m_printers);
    m_reports->setPreviewer(m_previewer);
}

QString TestReports::pdfOf(bool composite, int kind, const ReportArguments &arguments, const QString &name)
{
    // Builds <folder>/<name>.pdf, e.g. name "groups" gives …/groups.pdf; the path is returned
    // without checking that writePdf produced it, and pdfPages reads it afterwards.
    const QString file = m_folder + QLatin1Char('/') + name + QStringLiteral(".pdf");
    m_reports->writePdf(composite, kind, arguments, file);
    return file;
}

void TestReports::invoiceStatusGroupsStartTheirOwnPages_data()
{
    // vordruck selects preprinted paper, which drops the lab's phone, VAT ID and bank lines;
    // spalte4 controls the bank column of the footer, which shows only when vordruck is off.
    QTest::addColumn<bool>("vordruck");
    QTest::addColumn<bool>("spalte4");
    QTest::newRow("lab's footer") << false << true;
    QTest::newRow("without the bank column") << false << false;
    QTest::newRow("preprinted paper") << true << true;
}

void TestReports::invoiceStatusGroupsStartTheirOwnPages()
{
    QFETCH(bool, vordruck);
    QFETCH(bool, spalte4);
    // Sets Separator2 to "Privat", the text that is expected only on the second page, where the
    // private position with fifth field 2 lands.
    setOption("Separator2", "Privat");
    setOption("VordruckVerwenden", vordruck ? "1" : "0");
    setOption("Spalte4Fusszeile", spalte4 ? "1" : "0");
    // Group 0 holds the crown (100 service) and 2 × 25 gold (50 material); group 2 holds the
    // private 40 service alone, so its page shows Material 0,00 €.
    const QString nr = addDocument(*m_data, TBelegType::btRechnung,
                                   {{kKrone, 1, 100, 19, 0}, {kPrivat, 1, 40, 19, 2}, {kGold, 2, 25, 7, 0}});

    const QStringList pages = pdfPages(pdfOf(false, 4, ReportArguments::document(TBelegType::btRechnung, nr), "groups"));
    QCOMPARE(pages.size(), 2);
    // Each group ends with its own sums; the invoice's whole amount stands once, after the last group.
    QVERIFY(pages.at(0).contains("Summe brutto:"));
    QVERIFY(!pages.at(0).contains("Rechnungsendbetrag:"));
    QVERIFY(pages.at(1).contains("Rechnungsendbetrag:"));
    for (const QString &page : pages) {
        // Page numbering restarts with each group: both pages read Seite 1 and neither reads Seite
        // 2.
        QVERIFY2(page.contains("Seite 1"), qPrintable(page));
        QVERIFY(!page.contains("Seite 2"));
        QVERIFY(page.contains("Rechnung-Nr: " + nr));
        QCOMPARE(page.contains("Tel. 0123 456780"), !vordruck);
        QCOMPARE(page.contains("USt-IdNr. DE123456789"), !vordruck);
        QCOMPARE(page.contains("IBAN DE12 3456 7890 1234 5678 90"), !vordruck && spalte4);
    }
    QVERIFY(!pages.at(0).contains("Privat"));
    QVERIFY(pages.at(0).contains("Summe Leistung: 100,00 €"));
    QVERIFY(pages.at(0).contains("Summe Material: 50,00 €"));
    QVERIFY(pages.at(1).contains("Privat"));
    QVERIFY(pages.at(1).contains("Summe Leistung: 40,00 €"));
    QVERIFY(pages.at(1).contains("Summe Material: 0,00 €"));

    // The logo prints on preprinted paper too.
    const ReportDocument document = m_reports->makeReport(4, ReportArguments::document(TBelegType::btRechnung, nr));
    for (const ReportPage &page : document.pages)
        QVERIFY(std::any_of(page.items.begin(), page.items.end(),
                            [](const PaintItem &item) { return item.kind == PaintItem::Image && !item.image.isNull(); }));
}

void TestReports::invoiceSumsAndVatLines()
{
    // Rates interleaved in the position order: the VAT lines still come in rate order.
    const QString nr = addDocument(*m_data, TBelegType::btRechnung,
                                   {{kKrone, 2, 100, 19}, {kGold, 4, 25, 7}, {kZahn, 10, 5, 7}});
    const QString page = pdfPages(pdfOf(false, 4, ReportArguments::document(TBelegType::btRechnung, nr), "sums")).join('\n');
    for (const char *expected : {"Edelmetall: 100,00 €", "Zähne: 50,00 €", "Sonst. Material: 0,00 €", "Summe Leistung: 200,00 €",
                                 "Summe Material: 150,00 €", "Gesamtbetrag: 350,00 €", "Rechnungsendbetrag: 398,50 €"})
        QVERIFY2(page.contains(QString::fromUtf8(expected)), expected);
    const qsizetype seven = page.indexOf(QStringLiteral("Zzgl. MwSt 7%: 10,50 €"));
    const qsizetype nineteen = page.indexOf(QStringLiteral("Zzgl. MwSt 19%: 38,00 €"));
    // indexOf returns -1 when the text is missing, so seven >= 0 also proves the 7 % line exists
    // before it is ordered against the 19 % line.
    QVERIFY2(seven >= 0 && nineteen > seven, qPrintable(page));
    // Quantity with unit, unit price and line amount run together in the extracted page text,
    // separated by single spaces.
    QVERIFY(page.contains("10,00 Stk 5,00 € 50,00 €"));
    QVERIFY(page.contains("4,00 g 25,00 € 100,00 €"));
}

void TestReports::privatePricesStayInTheSums_data()
{
    QTest::addColumn<bool>("hide");
    QTest::newRow("printed") << false;
    QTest::newRow("not printed") << true;
}

void TestReports::privatePricesStayInTheSums()
{
    QFETCH(bool, hide);
    // With the option on, the private line's prices are left off the paper, yet sumServices still
    // counts that line: 4 × 11,725 = 46,90 plus 33,33 gives 80,23 in both rows.
    setOption("PrivPosPreiseNichtDrucken", hide ? "1" : "0");
    // Unit prices print with their real precision, line amounts in cents.
    const QString nr = addDocument(*m_data, TBelegType::btRechnung, {{kKrone, 4, 11.725, 19}, {kPrivat, 1, 33.33, 19}});
    const ReportDocument document = m_reports->makeReport(4, ReportArguments::document(TBelegType::btRechnung, nr));
    QStringList prices, unitPrices;
    for (const PaintItem &item : document.itemsWithRole(0, "linePrice"))
        prices << item.text;
    for (const PaintItem &item : document.itemsWithRole(0, "unitPrice"))
        unitPrices << item.text;
    QCOMPARE(prices, (hide ? QStringList{"46,90 €"} : QStringList{"46,90 €", "33,33 €"}));
    QCOMPARE(unitPrices, (hide ? QStringList{"11,725 €"} : QStringList{"11,725 €", "33,33 €"}));
    QCOMPARE(document.itemsWithRole(0, "sumServices").first().text, QStringLiteral("80,23 €"));
}

void TestReports::continuationCarriesTheSubtotalOfThePageBefore()
{
    // 60 positions with prices that differ, some with long texts: page breaks fall between lines of
    // different heights.
    QList<Pos> positions;
    // i cycles crown, model and gold; quantity runs 1 to 4, price rises by 1,25 from 3,75, and
    // every third position is at 7 %, e.g. i = 5 gives gold, 2 × 10,00 at 7 %.
    for (int i = 0; i < 60; ++i)
        positions << Pos{i % 3 == 0 ? kKrone : (i % 3 == 1 ? kModell : kGold), 1.0 + i % 4, 3.75 + i * 1.25, i % 3 == 2 ? 7.0 : 19.0};
    const QString nr = addDocument(*m_data, TBelegType::btAngebot, positions);
    const ReportArguments arguments = ReportArguments::document(TBelegType::btAngebot, nr);
    const ReportDocument document = m_reports->makeReport(3, arguments);
    QVERIFY(document.pageCount() >= 2);

    // Running sum of every linePrice painted so far; before a page's lines are added it must equal
    // that page's carriedTotal, and after them its footerSubtotal.
    double carried = 0;
    int lines = 0;
    for (int page = 0; page < document.pageCount(); ++page) {
        if (page > 0) {
            const QList<PaintItem> carriedItems = document.itemsWithRole(page, "carriedTotal");
            QCOMPARE(carriedItems.size(), 1);
            QCOMPARE(amountOf(carriedItems.first().text), carried);
            QVERIFY(document.texts(page).contains("Fortsetzung: Angebot-Nr: " + nr));
        }
        for (const PaintItem &item : document.itemsWithRole(page, "linePrice")) {
            carried += amountOf(item.text);
            ++lines;
        }
        const QList<PaintItem> footer = document.itemsWithRole(page, "footerSubtotal");
        // Only pages followed by another page get the footerSubtotal check; the last page's footer
        // is not inspected.
        if (page < document.pageCount() - 1) {
            QCOMPARE(footer.size(), 1);
            QCOMPARE(amountOf(footer.first().text), carried);
        }
    }
    // The count proves 60 linePrice items in all across the pages.
    QCOMPARE(lines, 60);
    // The same on paper.
    const QStringList pages = pdfPages(pdfOf(false, 3, arguments, "quote60"));
    // The PDF written from the same arguments must break into as many pages as the painted
    // document.
    QCOMPARE(pages.size(), document.pageCount());
    QVERIFY(pages.at(1).contains("Fortsetzung: Angebot-Nr: " + nr));
    QVERIFY(pages.at(1).contains("Zwischensumme:"));
    QVERIFY(pages.at(0).contains("Seite 1") && pages.at(1).contains("Seite 2"));
}

void TestReports::negativeQuantitiesArePrinted()
{
    // A returned item is a negative quantity: the paper shows it and adds up to what is stored.
    const QString nr = addDocument(*m_data, TBelegType::btRechnung, {{kKrone, 3, 10.7, 7}, {kKrone, -1, 10.7, 7}});
    const ReportDocument document = m_reports->makeReport(4, ReportArguments::document(TBelegType::btRechnung, nr));
    QStringList prices;
    for (const PaintItem &item : document.itemsWithRole(0, "linePrice"))
        prices << item.text;
    QCOMPARE(prices, (QStringList{"32,10 €", "-10,70 €"}));
    const double stored = m_data->db().scalar("SELECT BRUTTOSUMME FROM RECHNUNG WHERE NR = ?", {nr}).toDouble();
    QCOMPARE(stored, 22.90);
    QCOMPARE(amountOf(document.itemsWithRole(0, "sumGross").first().text), stored);
}

void TestReports::statusGroupsAddUpOnTheirOwn_data()
{
    // kind and type pair a layout with the document type it prints: 3 with quotes, 4 with
    // invoices.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("type");
    QTest::newRow("quote") << 3 << int(TBelegType::btAngebot);
    QTest::newRow("invoice") << 4 << int(TBelegType::btRechnung);
}

void TestReports::statusGroupsAddUpOnTheirOwn()
{
    QFETCH(int, kind);
    QFETCH(int, type);
    // Group 0: 100 at 19 % and 50 at 7 % (172.50 gross); group 2: 40 at 19 % (47.60 gross).
    const QString nr = addDocument(*m_data, TBelegType(type), {{kKrone, 1, 100, 19}, {kGold, 2, 25, 7}, {kPrivat, 1, 40, 19, 2}});
    const ReportDocument document = m_reports->makeReport(kind, ReportArguments::document(TBelegType(type), nr));
    QCOMPARE(document.pageCount(), 2);
    QCOMPARE(document.itemsWithRole(0, "sumGross").first().text, QStringLiteral("172,50 €"));
    QStringList firstVat, secondVat;
    for (const PaintItem &item : document.itemsWithRole(0, "vatLine"))
        firstVat << item.text;
    for (const PaintItem &item : document.itemsWithRole(1, "vatLine"))
        secondVat << item.text;
    QCOMPARE(firstVat, (QStringList{"3,50 €", "19,00 €"}));
    QCOMPARE(secondVat, QStringList{"7,60 €"});
    QCOMPARE(document.itemsWithRole(1, "sumGross").first().text, QStringLiteral("47,60 €"));
    // The whole document once, at its end: 190.00 net, 26.60 + 3.50 VAT, the stored gross total.
    QVERIFY(document.itemsWithRole(0, "documentGross").isEmpty());
    const QList<PaintItem> whole = document.itemsWithRole(1, "documentGross");
    QCOMPARE(whole.size(), 1);
    const double stored =
        m_data->db()
            .scalar(QStringLiteral("SELECT BRUTTOSUMME FROM %1 WHERE NR = ?").arg(belegAttributes(TBelegType(type)).TableName), {nr})
            .toDouble();
    QCOMPARE(amountOf(whole.first().text), stored);
    QCOMPARE(stored, 220.10);
    QCOMPARE(document.itemsWithRole(1, "documentNet").first().text, QStringLiteral("190,00 €"));
}

void TestReports::invoiceCarriesDeliveryDateTaxNumberAndBank()
{
    // Lab data are written and committed before the report reads them; the scope guard below
    // empties the same columns again, even when a check fails and returns early.
    m_data->db().execute("UPDATE LABORDATEN SET USTIDNR = 'DE987654321', STEUERNR = '12/345/67890', "
                         "IBAN = 'DE89370400440532013000', BIC = 'COBADEFFXXX', BANK = 'Musterbank'");
    m_data->CommitChanges();
    const auto restore = qScopeGuard([this] {
        m_data->db().execute("UPDATE LABORDATEN SET USTIDNR = NULL, STEUERNR = NULL, IBAN = NULL, BIC = NULL, BANK = NULL");
        m_data->CommitChanges();
    });
    const QString nr = addDocument(*m_data, TBelegType::btRechnung, {{kKrone, 1, 100, 19}});
    const auto one = ReportArguments::document(TBelegType::btRechnung, nr);

    ReportDocument document = m_reports->makeReport(4, one);
    QCOMPARE(document.itemsWithRole(0, "taxNumber").first().text, QStringLiteral("USt-IdNr.: DE987654321"));
    // Without a date of supply of its own, the invoice's date (today for an invoice not printed yet).
    QCOMPARE(document.itemsWithRole(0, "deliveryDate").first().text, kToday.toString("dd.MM.yyyy"));
    const QList<PaintItem> bank = document.itemsWithRole(0, "bankAccount");
    QCOMPARE(bank.size(), 1);
    // The stored IBAN is printed in groups of four characters, with the shorter group at the end.
    QCOMPARE(bank.first().text, QStringLiteral("Bankverbindung: Musterbank, IBAN DE89 3704 0044 0532 0130 00, BIC COBADEFFXXX"));
    QVERIFY(!document.itemsWithRole(0, "giroCodeTitle").isEmpty());

    m_data->db().execute("UPDATE RECHNUNG SET LIEFERDATUM = '2026-03-02' WHERE NR = ?", {nr});
    // With USTIDNR empty, the taxNumber item falls back to the STEUERNR line.
    m_data->db().execute("UPDATE LABORDATEN SET USTIDNR = NULL");
    m_data->CommitChanges();
    document = m_reports->makeReport(4, one);
    QCOMPARE(document.itemsWithRole(0, "deliveryDate").first().text, QStringLiteral("02.03.2026"));
    QCOMPARE(document.itemsWithRole(0, "taxNumber").first().text, QStringLiteral("Steuernummer: 12/345/67890"));
    const QString page = pdfPages(pdfOf(false, 4, one, "taxlaw")).join('\n');
    // The regular expression allows any whitespace between label and date in the extracted text.
    QVERIFY2(page.contains(QRegularExpression("Lieferdatum:\\s*02\\.03\\.2026")), qPrintable(page));
    QVERIFY(page.contains("Steuernummer: 12/345/67890"));
    QVERIFY(page.contains("IBAN DE89 3704 0044 0532 0130 00"));
}

void TestReports::creditNotePaperNamesItsInvoice()
{
    // The invoice is marked printed on 02.03.2026; that date, not today, is what the credit note's
    // reference line shows.
    DocumentOptions printed;
    printed.gedrucktAm = QDate(2026, 3, 2);
    const QString invoice = addDocument(*m_data, TBelegType::btRechnung, {{kKrone, 1, 100, 19}}, printed);
    DocumentOptions credit;
    credit.convertiertAm = kToday;
    const QString creditNote = addDocument(*m_data, TBelegType::btRechnung, {{kKrone, -1, 100, 19}}, credit);
    // GUTSCHRIFTZU of the credit note is set to the number of the invoice it refers to.
    m_data->db().execute("UPDATE RECHNUNG SET GUTSCHRIFTZU = ? WHERE NR = ?", {invoice, creditNote});
    m_data->CommitChanges();

    const ReportDocument document = m_reports->makeReport(4, ReportArguments::document(TBelegType::btRechnung, creditNote));
    const QStringList texts = document.texts(0);
    QVERIFY(texts.contains("Gutschrift-Nr: " + creditNote));
    QCOMPARE(document.itemsWithRole(0, "correctedInvoice").first().text,
             QStringLiteral("zur Rechnung %1 vom 02.03.2026").arg(invoice));
    QVERIFY(texts.contains("Gutschriftsbetrag:"));
    QVERIFY(!texts.contains("Rechnungsendbetrag:"));
    // -1 × 100 plus 19 % gives -119,00.
    QCOMPARE(document.itemsWithRole(0, "sumGross").first().text, QStringLiteral("-119,00 €"));
    QVERIFY(document.itemsWithRole(0, "deliveryDate").isEmpty());
    const QString page = pdfPages(pdfOf(false, 4, ReportArguments::document(TBelegType::btRechnung, creditNote), "creditnote")).join('\n');
    QVERIFY2(page.contains(QRegularExpression("zur Rechnung " + invoice + " vom 02\\.03\\.2026")), qPrintable(page));
    // No discount sentence and nothing to pay: the credit note says that its amount is credited.
    for (const PaintItem &item : document.pages.first().items) {
        // Every rich-text item of the first page is held to the credit sentence, not just one of
        // them.
        if (item.kind != PaintItem::RichText)
            continue;
        QVERIFY2(!item.text.contains("Skonto"), qPrintable(item.text));
        QVERIFY2(item.text.contains("Der Betrag wird Ihnen gutgeschrieben."), qPrintable(item.text));
    }
}

void TestReports::footerTextsStayInTheirColumns()
{
    // Fifty W characters become the first footer line's text so that it overflows its column.
    const QString longText(50, QLatin1Char('W'));
    m_data->db().execute("UPDATE LABORDATEN SET FUSSNOTE1OBEN = ?", {longText});
    m_data->CommitChanges();
    // Puts back the text the seeded lab data carry, also when a check fails early.
    const auto restore = qScopeGuard([this] {
        m_data->db().execute("UPDATE LABORDATEN SET FUSSNOTE1OBEN = 'Zahnwerk Dentallabor GmbH'");
        m_data->CommitChanges();
    });
    const QString nr = addDocument(*m_data, TBelegType::btRechnung, {{kKrone, 1, 100, 19}});
    const ReportDocument document = m_reports->makeReport(4, ReportArguments::document(TBelegType::btRechnung, nr));
    const QList<PaintItem> footers = document.itemsWithRole(0, "footerText");
    QVERIFY(!footers.isEmpty());
    bool cut = false;
    for (const PaintItem &item : footers) {
        // Every footer item must fit its rectangle, with 0,5 of slack for rounding of text widths;
        // cut records whether any item was shortened with a trailing ellipsis (U+2026).
        QVERIFY2(textWidth(item.font, item.text) <= item.rect.width() + 0.5, qPrintable(item.text));
        cut = cut || item.text.endsWith(QChar(0x2026));
    }
    QVERIFY(cut);
}

void TestReports::documentsInARangeEachStartTheirOwnPages()
{
    const QString first = addDocument(*m_data, TBelegType::btAuftrag, {{kKrone, 1, 10, 19}});
    const QString second = addDocument(*m_data, TBelegType::btAuftrag, {{kKrone, 2, 10, 19}});
    // The month the database server numbered the orders in.
    const QDate numbered = QDate::fromString(second.mid(1, 8), QStringLiteral("yyyyMMdd"));
    const ReportDocument document = m_reports->makeReport(
        20, ReportArguments::numberRange(TBelegType::btAuftrag, monthNumberRange('A', numbered)));
    const int a = document.pageWithText("Auftrag-Nr: " + first);
    const int b = document.pageWithText("Auftrag-Nr: " + second);
    // Only the order of the page indexes is checked, because other orders in the range may stand
    // before or between them.
    QVERIFY(a >= 0 && b > a);
    // The second order begins again at Seite 1, so it started its own page run.
    QVERIFY(document.texts(b).contains("Seite 1"));
    // 2 × 10 = 20,00 on the second order's page shows its sums are its own, not added to the first
    // order's 10,00.
    QCOMPARE(document.itemsWithRole(b, "sumServices").first().text, QStringLiteral("20,00 €"));
}

void TestReports::compositeWithoutPreviewPrintsEachPaperAsItsOwnJob_data()
{
    // With konformitaetAufRechnung the declaration is no separate paper, so one job fewer is
    // expected.
    QTest::addColumn<bool>("konformitaetAufRechnung");
    QTest::addColumn<QList<int>>("copies");
    QTest::addColumn<QStringList>("printers");
    QTest::addColumn<QStringList>("titles");
    // The printer indexes 1, 2 and -1 from the options map to Drucker B, Drucker C and the default
    // printer, recorded as an empty name; copies per paper are 4, 2 and 3.
    QTest::newRow("declaration of its own") << false << QList<int>{4, 2, 3}
                                            << QStringList{"Drucker B", "Drucker C", ""}
                                            << QStringList{"Rechnung", "Konformitätserklärung", "Materialnachweis"};
    QTest::newRow("declaration on the invoice") << true << QList<int>{4, 3} << QStringList{"Drucker B", ""}
                                                << QStringList{"Rechnung", "Materialnachweis"};
}

void TestReports::compositeWithoutPreviewPrintsEachPaperAsItsOwnJob()
{
    QFETCH(bool, konformitaetAufRechnung);
    QFETCH(QList<int>, copies);
    QFETCH(QStringList, printers);
    QFETCH(QStringList, titles);
    // With PrintPreview 0, run().previewOrPrint() is expected to lead past the previewer: shown
    // stays 0.
    setOption("PrintPreview", "0");
    setOption("KonformitaetAufRechnung", konformitaetAufRechnung ? "1" : "0");
    setOption("DruckerRechnungen", "1");
    setOption("DruckerKonformitaet", "2");
    setOption("DruckerMatNachweis", "-1");
    const QString nr = addDocument(*m_data, TBelegType::btRechnung, {{kKrone, 1, 100, 19}, {kGold, 2, 25, 7}});

    const ReportOutcome outcome =
        m_reports->DoExecQCompositeRep(0, run().previewOrPrint(), ReportArguments::document(TBelegType::btRechnung, nr));
    QVERIFY(outcome.printed);
    QCOMPARE(m_previewer->shown, 0);
    QList<int> gotCopies;
    QStringList gotPrinters, gotTitles;
    // Jobs are compared in their recorded order, so the invoice must be printed first, then the
    // declaration, then the material certificate.
    for (const RecordingPrintTargets::Job &job : std::as_const(m_printers->jobs)) {
        gotCopies << job.copies;
        gotPrinters << job.printer;
        gotTitles << job.title;
    }
    QCOMPARE(gotCopies, copies);
    QCOMPARE(gotPrinters, printers);
    QCOMPARE(gotTitles, titles);
    // The declaration on the invoice: its sentence is on the invoice itself.
    QCOMPARE(m_printers->jobs.first().texts.join('\n').contains("Medizinprodukt"), konformitaetAufRechnung);
}

void TestReports::compositeFromThePreviewIsOneJob_data()
{
    QTest::addColumn<int>("times");
    QTest::addColumn<bool>("savePdf");
    QTest::addColumn<bool>("delivered");
    // delivered is true once the preview printed at least once or saved a PDF; closing it alone
    // delivers nothing.
    QTest::newRow("closed") << 0 << false << false;
    QTest::newRow("printed three times") << 3 << false << true;
    QTest::newRow("saved as PDF") << 0 << true << true;
}

void TestReports::compositeFromThePreviewIsOneJob()
{
    QFETCH(int, times);
    QFETCH(bool, savePdf);
    QFETCH(bool, delivered);
    setOption("KonformitaetAufRechnung", "0");
    setOption("DruckerRechnungen", "2");
    const QString nr = addDocument(*m_data, TBelegType::btRechnung, {{kKrone, 1, 100, 19}, {kGold, 2, 25, 7}});
    m_previewer->times = times;
    m_previewer->savePdfTo = savePdf ? m_folder + "/from-preview.pdf" : QString();

    // Passing 1 here, unlike previewOrPrint() in the test before, shows the previewer once; all
    // papers share one session, which offers the invoice's 4 copies and printer index 2, Drucker
    // C.
    const ReportOutcome outcome = m_reports->DoExecQCompositeRep(1, 1, ReportArguments::document(TBelegType::btRechnung, nr));
    QCOMPARE(m_previewer->shown, 1);
    QCOMPARE(m_previewer->title, QStringLiteral("Rechnung, Konformitätserklärung, Materialnachweis, Kostennachweis"));
    QCOMPARE(m_previewer->copiesOffered, 4);
    QCOMPARE(m_previewer->printerOffered, QStringLiteral("Drucker C"));
    QCOMPARE(outcome.delivered(), delivered);
    // Each print from the preview is one job of one copy that holds every paper, so three prints
    // give three jobs.
    QCOMPARE(m_printers->jobs.size(), times);
    for (const RecordingPrintTargets::Job &job : std::as_const(m_printers->jobs)) {
        QCOMPARE(job.printer, QStringLiteral("Drucker C"));
        QCOMPARE(job.copies, 1);
        const QString all = job.texts.join('\n');
        QVERIFY(all.contains("Rechnung-Nr: " + nr));
        QVERIFY(all.contains("Konformitätserklärung für Rechnung-Nr.: " + nr));
        QVERIFY(all.contains("Materialnachweis für Rechnung-Nr.: " + nr));
        QVERIFY(all.contains("Kostenaufstellung"));
    }
    if (savePdf)
        QVERIFY(pdfPages(m_folder + "/from-preview.pdf").join('\n').contains("Materialnachweis für Rechnung-Nr.: " + nr));
}

void TestReports::printedDocumentsAreMarkedOnlyWhenDelivered_data()
{
    QTest::addColumn<QString>("preview");  // the option PrintPreview
    QTest::addColumn<int>("times");        // prints from the preview
    QTest::addColumn<bool>("printerPrints");
    QTest::addColumn<bool>("unknownNumber");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<QStringList>("messages");

    // A document is marked only when the report reached a printer: a closed preview, a failing
    // printer or one unknown number in the list each leave GEDRUCKTAM empty.
    QTest::newRow("printed from the preview") << "1" << 1 << true << false << true << QStringList();
    QTest::newRow("preview closed") << "1" << 0 << true << false << false << QStringList();
    QTest::newRow("printed at once") << "0" << 0 << true << false << true << QStringList();
    QTest::newRow("the printer failed") << "0" << 0 << false << false << false << QStringList();
    QTest::newRow("a number that is not there") << "0" << 0 << true << true << false
                                                << QStringList{"Den Beleg R99999999999 gibt es nicht."};
}

// The editor's and the lists' prints go through the report form; the documents are marked printed and
// their XML files written again only when the report left the house.
void TestReports::printedDocumentsAreMarkedOnlyWhenDelivered()
{
    QFETCH(QString, preview);
    QFETCH(int, times);
    QFETCH(bool, printerPrints);
    QFETCH(bool, unknownNumber);
    QFETCH(bool, marked);
    QFETCH(QStringList, messages);
    setOption("PrintPreview", preview);
    setOption("ReportLeftMargin", "25");
    m_previewer->times = times;
    // succeed false makes the recording printer fail, so the printer-failed row expects nothing
    // marked.
    m_printers->succeed = printerPrints;
    const QString nr = addDocument(*m_data, TBelegType::btRechnung, {{kKrone, 1, 100, 19}});
    const QStringList numbers = unknownNumber ? QStringList{nr, QStringLiteral("R99999999999")} : QStringList{nr};
    // DocumentPrinting reaches the report form through this service; it is cleared right after
    // printing, before any check can return early, so no later test sees this form.
    m_data->services().documentReports = std::make_shared<ReportFormPrinting>(*m_reports);
    // Collects the messages shown while printing; only the unknown-number row expects one.
    ScopedScriptedPrompter prompter;

    const bool printed = DocumentPrinting(*m_data).print(printButtonReport(TBelegType::btRechnung, PrintPlace::List),
                                                         DocumentSelection::list(TBelegType::btRechnung, numbers));
    m_data->services().documentReports = nullptr;
    QCOMPARE(printed, marked);
    // GEDRUCKTAM holds kToday when marked and stays NULL otherwise, which reads back as an invalid
    // QDate.
    QCOMPARE(m_data->db().scalar("SELECT GEDRUCKTAM FROM RECHNUNG WHERE NR = ?", {nr}).toDate(),
             marked ? kToday : QDate());
    QCOMPARE(prompter->texts(), messages);
    if (!m_printers->jobs.isEmpty())
        QVERIFY(m_printers->jobs.first().texts.join('\n').contains("Rechnung-Nr: " + nr));
}

void TestReports::numberLineAndCopies_data()
{
    // A voucher number with its date replaces the invoice number and date on the paper, even for
    // an invoice printed before; a convertiertAm date turns the label into Gutschrift-Nr and the
    // copies from 4 to 2.
    QTest::addColumn<QVariant>("convertiertAm");
    QTest::addColumn<QVariant>("scheinNr");
    QTest::addColumn<QVariant>("gedrucktAm");
    QTest::addColumn<int>("copies");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("date");
    // An invoice never printed shows today's date; one printed before shows the day it was
    // printed.
    QTest::newRow("invoice never printed") << QVariant() << QVariant() << QVariant() << 4 << "Rechnung-Nr: %1" << "09.03.2026";
    QTest::newRow("invoice printed before") << QVariant() << QVariant() << QVariant(QDate(2026, 2, 1)) << 4
                                            << "Rechnung-Nr: %1" << "01.02.2026";
    QTest::newRow("voucher number") << QVariant() << QVariant("R20251231017") << QVariant(QDate(2026, 2, 1)) << 4
                                    << "Rechnung-Nr: R20251231017" << "31.12.2025";
    QTest::newRow("credit note") << QVariant(QDate(2026, 3, 1)) << QVariant() << QVariant() << 2 << "Gutschrift-Nr: %1"
                                 << "09.03.2026";
}

void TestReports::numberLineAndCopies()
{
    QFETCH(QVariant, convertiertAm);
    QFETCH(QVariant, scheinNr);
    QFETCH(QVariant, gedrucktAm);
    QFETCH(int, copies);
    QFETCH(QString, label);
    QFETCH(QString, date);
    DocumentOptions o;
    o.convertiertAm = convertiertAm;
    o.scheinNr = scheinNr;
    // A voucher date is set only with a voucher number, so rows without one keep a null
    // scheinDatum.
    o.scheinDatum = scheinNr.isNull() ? QVariant() : QVariant(QDate(2025, 12, 31));
    o.gedrucktAm = gedrucktAm;
    const QString nr = addDocument(*m_data, TBelegType::btRechnung, {{kKrone, 1, 100, 19}}, o);
    // Rows with %1 expect the new document's own number; the voucher row expects its fixed text
    // unchanged.
    const QString expected = label.contains("%1") ? label.arg(nr) : label;
    // Kinds 4 and 40 must agree on label, date and copies; jobs is cleared so each pass sees
    // exactly its own single job.
    for (int kind : {4, 40}) {
        m_printers->jobs.clear();
        const ReportOutcome outcome = m_reports->DoExecQRep(kind, 2, ReportArguments::document(TBelegType::btRechnung, nr));
        QVERIFY(outcome.printed);
        QCOMPARE(m_printers->jobs.size(), 1);
        QCOMPARE(m_printers->jobs.first().copies, copies);
        QVERIFY2(m_printers->jobs.first().texts.contains(expected), qPrintable(m_printers->jobs.first().texts.join('|')));
        QVERIFY(m_printers->jobs.first().texts.contains(date));
    }
    QVERIFY(pdfPages(pdfOf(false, 4, ReportArguments::document(TBelegType::btRechnung, nr), "numberline")).first().contains(expected));
}

void TestReports::printerOptionChoosesThePrinter_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("printer");
    // The option is an index into the workstation's printers: -1 and an index past the end leave
    // the default printer (empty name), while a text that is no number counts as the first
    // printer.
    QTest::newRow("default printer") << "-1" << "";
    QTest::newRow("first printer") << "0" << "Drucker A";
    QTest::newRow("third printer") << "2" << "Drucker C";
    QTest::newRow("a printer this workstation lacks") << "7" << "";
    QTest::newRow("no number") << "x" << "Drucker A";
}

void TestReports::printerOptionChoosesThePrinter()
{
    QFETCH(QString, option);
    QFETCH(QString, printer);
    setOption("DruckerKostennachweis", option);
    const QString nr = addDocument(*m_data, TBelegType::btKulanz, {{kKrone, 1, 100, 19}});
    // Kind 33 is expected to print 3 copies whichever printer the option chooses.
    m_reports->DoExecQRep(33, 2, ReportArguments::document(TBelegType::btKulanz, nr));
    QCOMPARE(m_printers->jobs.size(), 1);
    QCOMPARE(m_printers->jobs.first().printer, printer);
    QCOMPARE(m_printers->jobs.first().copies, 3);
}

void TestReports::blueLinesAreExplainedPerDocument()
{
    // Only withExtras has the kKeramik position, whose painted texts K150 and Keramikschulter are
    // expected in blue.
    const QString withExtras = addDocument(*m_data, TBelegType::btAngebot, {{kKrone, 1, 100, 19}, {kKeramik, 1, 50, 19}});
    const QString plain = addDocument(*m_data, TBelegType::btAngebot, {{kKrone, 1, 100, 19}});
    const ReportDocument document =
        m_reports->makeReport(3, ReportArguments::documentList(TBelegType::btAngebot, {plain, withExtras}));
    const int first = document.pageWithText("Angebot-Nr: " + withExtras);
    const int second = document.pageWithText("Angebot-Nr: " + plain);
    QVERIFY(first >= 0 && second > first);

    // Returns the colour of the first item on the page with exactly that text, or an invalid
    // QColor when none matches, which then fails the comparison.
    auto colourOf = [&](int page, const QString &text) {
        for (const PaintItem &item : document.pages.at(page).items)
            if (item.text == text)
                return item.colour;
        return QColor();
    };
    QCOMPARE(colourOf(first, "K150"), QColor(0x00, 0x33, 0xcc));
    QCOMPARE(colourOf(first, "Keramikschulter"), QColor(0x00, 0x33, 0xcc));
    QCOMPARE(colourOf(first, "0010"), QColor(Qt::black));
    QVERIFY(!document.itemsWithRole(first, "blueNote").isEmpty());
    // From plain's first page to the end of the document no blue note may appear.
    for (int page = second; page < document.pageCount(); ++page)
        QVERIFY(document.itemsWithRole(page, "blueNote").isEmpty());
    QVERIFY(pdfPages(pdfOf(false, 3, ReportArguments::document(TBelegType::btAngebot, withExtras), "blue"))
                .join(' ')
                .contains("Die blau dargestellten Positionen sind Qualitätsverbessernde Arbeiten"));
}

void TestReports::costStatementValuesCombinationRowsAtListPrice()
{
    setOption("Kostennachweistitel", "Kostennachweis für die Krankenkasse");
    const QString nr = addDocument(*m_data, TBelegType::btRechnung,
                                   {{kKrone, 1, 100, 19}, {kPrivat, 1, 40, 19}, {kModell, 2, 0, 7, 91}, {kNem, 3, 0, 7, 91},
                                    {kGold, 2, 25, 7}});
    const ReportDocument document = m_reports->makeReport(33, ReportArguments::document(TBelegType::btRechnung, nr));
    QStringList prices, unitPrices;
    for (const PaintItem &item : document.itemsWithRole(0, "linePrice"))
        prices << item.text;
    for (const PaintItem &item : document.itemsWithRole(0, "unitPrice"))
        unitPrices << item.text;
    // The private service is not on the statement; the model at 2 × 30, the non-precious alloy at 0.
    QCOMPARE(prices, (QStringList{"100,00 €", "60,00 €", "0,00 €", "50,00 €"}));
    QCOMPARE(unitPrices, (QStringList{"100,00 €", "30,00 €", "0,00 €", "25,00 €"}));
    // Services 100 + 60 = 160 without the private 40; material 0 + 50 = 50.
    QCOMPARE(document.itemsWithRole(0, "sumServices").first().text, QStringLiteral("160,00 €"));
    QCOMPARE(document.itemsWithRole(0, "sumMaterial").first().text, QStringLiteral("50,00 €"));
    // The final amount is the document's stored gross total.
    const double gross = m_data->db().scalar("SELECT BRUTTOSUMME FROM RECHNUNG WHERE NR = ?", {nr}).toDouble();
    QCOMPARE(amountOf(document.itemsWithRole(0, "sumGross").first().text), gross);
    const QString page = pdfPages(pdfOf(false, 33, ReportArguments::document(TBelegType::btRechnung, nr), "cost")).join(' ');
    QVERIFY(page.contains("Kostennachweis für die Krankenkasse"));
    QVERIFY(page.contains("Diese Aufstellung ist keine Rechnung"));
    QVERIFY(!page.contains("Individuelle Charakterisierung"));
}

void TestReports::papersListTheMaterialOfTheInvoice()
{
    // nr carries gold and teeth, withoutMaterial only a crown; the conformity paper must leave the
    // latter out.
    const QString nr = addDocument(*m_data, TBelegType::btRechnung, {{kKrone, 1, 100, 19}, {kGold, 2, 25, 7}, {kZahn, 6, 4, 7}});
    const QString withoutMaterial = addDocument(*m_data, TBelegType::btRechnung, {{kKrone, 1, 100, 19}});
    const ReportArguments both = ReportArguments::documentList(TBelegType::btRechnung, {nr, withoutMaterial});

    const QString conformity = pdfPages(pdfOf(false, 5, both, "conformity")).join('\n');
    QVERIFY(conformity.contains("Konformitätserklärung für Rechnung-Nr.: " + nr));
    QVERIFY(!conformity.contains(withoutMaterial));
    QVERIFY(conformity.contains("Goldlegierung Bio 75 Legierwerk AG CH-4711 CE 0123"));
    QVERIFY(conformity.contains("Frontzahn-Garnitur Zahnfabrik Berg Z-99 CE 0197"));
    // The services describe the device in the head; only materials are listed.
    QVERIFY(conformity.contains("Leistungen: Vollverblendete Krone"));
    // The crown appears once, in the Leistungen line of the head, and not again among the
    // materials.
    QCOMPARE(conformity.count("Vollverblendete Krone"), 1);
    QVERIFY(conformity.contains("Verordnet durch: Dr. med. dent. Hans Beispiel"));
    QVERIFY(conformity.contains("Tel.: 0987 65432"));
    QVERIFY(conformity.contains("Musterstadt, den 09.03.2026"));
    QVERIFY(conformity.contains("Unterschrift"));
    QVERIFY(conformity.contains("Wir sichern zu, dass dieses Medizinprodukt"));

    const QString certificate = pdfPages(pdfOf(false, 17, both, "certificate")).join('\n');
    QVERIFY(certificate.contains("Materialnachweis für Rechnung-Nr.: " + nr));
    QVERIFY(certificate.contains("Au 75 %, Pt 9 %, Pd 5 %, Ag 11 %"));

    const QString guarantee = pdfPages(pdfOf(false, 21, both, "guarantee")).join('\n');
    QVERIFY(guarantee.contains("Garantieerklärung für Rechnung-Nr.: " + nr));
    // The guarantee paper, unlike the conformity one, is printed for the document without material
    // too.
    QVERIFY(guarantee.contains("Garantieerklärung für Rechnung-Nr.: " + withoutMaterial));
    QVERIFY(guarantee.contains("Garantieanspruch von _______ Jahren."));

    // The lab's own sentence replaces the standard one.
    m_data->db().execute("UPDATE LABORDATEN SET KONFSATZ = ?", {QStringLiteral("Gefertigt nach MDR Anhang XIII.")});
    m_data->CommitChanges();
    const QString own = pdfPages(pdfOf(false, 5, both, "conformity-own")).join('\n');
    // KONFSATZ is cleared before the checks, so a failing check cannot leave the lab's own
    // sentence for later tests.
    m_data->db().execute("UPDATE LABORDATEN SET KONFSATZ = NULL");
    m_data->CommitChanges();
    QVERIFY(own.contains("Gefertigt nach MDR Anhang XIII."));
    QVERIFY(!own.contains("Medizinprodukt"));
}

void TestReports::conformitySentenceOnTheInvoice_data()
{
    // position 1 puts the sentence after the sums and 0 before them; border 1 draws a frame, and
    // the off row checks that no frame is drawn.
    QTest::addColumn<QString>("onInvoice");
    QTest::addColumn<QString>("border");
    QTest::addColumn<QString>("position");
    QTest::addColumn<bool>("sentence");
    QTest::addColumn<bool>("framed");
    QTest::addColumn<bool>("afterSums");
    QTest::newRow("off") << "0" << "1" << "0" << false << false << false;
    QTest::newRow("framed, before the sums") << "1" << "1" << "0" << true << true << false;
    QTest::newRow("unframed, after the sums") << "1" << "0" << "1" << true << false << true;
}

void TestReports::conformitySentenceOnTheInvoice()
{
    QFETCH(QString, onInvoice);
    QFETCH(QString, border);
    QFETCH(QString, position);
    QFETCH(bool, sentence);
    QFETCH(bool, framed);
    QFETCH(bool, afterSums);
    setOption("KonformitaetAufRechnung", onInvoice);
    setOption("KonformitaetAufRechnungBorder", border);
    setOption("KonformitaetPosition", position);
    const QString nr = addDocument(*m_data, TBelegType::btRechnung, {{kKrone, 1, 100, 19}});
    const ReportDocument document = m_reports->makeReport(4, ReportArguments::document(TBelegType::btRechnung, nr));
    const ReportPage &page = document.pages.first();
    const PaintItem *text = nullptr;
    const PaintItem *sums = nullptr;
    bool frame = false;
    // text ends as the last rich-text item and sums as the sumGross item; the pointers stay valid
    // because the const document outlives the loop and the checks.
    for (const PaintItem &item : page.items) {
        if (item.kind == PaintItem::RichText)
            text = &item;
        if (item.role == "sumGross")
            sums = &item;
        frame = frame || item.kind == PaintItem::Frame;
    }
    QVERIFY(text);
    QVERIFY(sums);
    // The discount sentence is always there; the conformity sentence only with the option.
    QVERIFY(text->text.contains("2 % Skonto"));
    QCOMPARE(text->text.contains("Verordnung (EU) 2017/745"), sentence);
    QCOMPARE(frame, framed);
    // Tops grow down the page, so a larger top means the sentence stands after the sums.
    QCOMPARE(text->rect.top() > sums->rect.top(), afterSums);
}

void TestReports::patientShareAndDifferenceSheet()
{
    DocumentOptions o;
    // A patient share of 40 % leaves 60 % for the insurer, the figure both sheet sentences expect.
    o.patientenAnteil = 40;
    // Service 100 at 19 % (subsidisable), private 50 at 19 %, alloy 20 at 7 %, model combination row 2 × 30 at
    // 7 % with a subsidy of 12.50 each.
    const QString nr = addDocument(*m_data, TBelegType::btRechnung,
                                   {{kKrone, 1, 100, 19}, {kPrivat, 1, 50, 19}, {kGold, 1, 20, 7}, {kModell, 2, 0, 7, 91}}, o);
    const QString share = pdfPages(pdfOf(false, 35, ReportArguments::document(TBelegType::btRechnung, nr), "share")).join('\n');
    QVERIFY2(share.contains("Davon werden 60% von der Kasse erstattet"), qPrintable(share));
    const ReportDocument document = m_reports->makeReport(35, ReportArguments::document(TBelegType::btRechnung, nr));
    // The later values follow from the first ones: 199,90 − 122,76 = 77,14; 21,40 − 26,75 = -5,35;
    // 77,14 − 5,35 = 71,79.
    QStringList values;
    for (const PaintItem &item : document.itemsWithRole(0, "sheetValue"))
        values << item.text;
    // invoice 119 + 59.5 + 21.4 = 199.90; subsidisable 119 + 21.4 + 64.2 = 204.60; insurer 60 % = 122.76;
    // NEM refund 2 × 12.5 × 1.07 = 26.75
    QCOMPARE(values, (QStringList{"199,90 €", "204,60 €", "122,76 €", "21,40 €", "26,75 €", "77,14 €", "-5,35 €", "71,79 €"}));
    // The painted text holds two spaces before 60%; the PDF check above matches it with one.
    QVERIFY(document.texts(0).contains(QStringLiteral("Davon werden  60% von der Kasse erstattet")));

    const ReportDocument difference = m_reports->makeReport(34, ReportArguments::document(TBelegType::btRechnung, nr));
    values.clear();
    for (const PaintItem &item : difference.itemsWithRole(0, "sheetValue"))
        values << item.text;
    // services 119 + 59.5, material 21.4, cost statement 64.2 + 119 + 21.4
    QCOMPARE(values, (QStringList{"178,50 €", "21,40 €", "204,60 €", "-4,70 €"}));
    QVERIFY(difference.texts(0).contains("DIFFERENZKOSTEN"));
}

void TestReports::shortDocumentAndJobSheet()
{
    DocumentOptions o;
    // Lines are separated by CRLF; the loop below finds inkl. Modelle as a painted item of its
    // own.
    o.kurzText = QStringLiteral("Brücke 13-15\r\nvollverblendet\r\ninkl. Modelle");
    const QString nr = addDocument(*m_data, TBelegType::btKulanz, {{kKrone, 2, 100, 19}, {kGold, 2, 25, 7}}, o);
    const ReportDocument shortDocument = m_reports->makeReport(43, ReportArguments::document(TBelegType::btKulanz, nr));
    QVERIFY(shortDocument.texts(0).contains("KULANZ"));
    QVERIFY(shortDocument.texts(0).contains("inkl. Modelle"));
    // The net total stands on the short text's last line.
    const PaintItem total = shortDocument.itemsWithRole(0, "linePrice").first();
    QCOMPARE(total.text, QStringLiteral("250,00 €"));
    for (const PaintItem &item : shortDocument.pages.first().items)
        if (item.text == "inkl. Modelle")
            QCOMPARE(item.rect.top(), total.rect.top());
    QCOMPARE(shortDocument.itemsWithRole(0, "sumGross").first().text, QStringLiteral("291,50 €"));

    const QString order = addDocument(*m_data, TBelegType::btAuftrag, {{kKrone, 3, 100, 19}, {kGold, 2, 25, 7}});
    const QString sheet = pdfPages(pdfOf(false, 27, ReportArguments::document(TBelegType::btAuftrag, order), "jobsheet")).join('\n');
    QVERIFY(sheet.contains("Technikerlaufzettel : " + order));
    QVERIFY(sheet.contains("Nr Bezeichnung Menge Techniker Ausgeführt Datum Bemerkung"));
    // Material lines list their quantity with two decimals.
    QVERIFY(sheet.contains("Goldlegierung Bio 75 2,00"));
    QVERIFY(sheet.contains("Seite 1"));
}

void TestReports::logoStretchFollowsTheLabData_data()
{
    QTest::addColumn<QString>("stretch");
    QTest::addColumn<bool>("keepAspect");
    // LOGOSTRECH F keeps the logo's aspect ratio, T stretches it.
    QTest::newRow("as it is") << "F" << true;
    QTest::newRow("stretched") << "T" << false;
}

void TestReports::logoStretchFollowsTheLabData()
{
    QFETCH(QString, stretch);
    QFETCH(bool, keepAspect);
    const QString nr = addDocument(*m_data, TBelegType::btAngebot, {{kKrone, 1, 100, 19}});
    m_data->db().execute("UPDATE LABORDATEN SET LOGOSTRECH = ?", {stretch});
    m_data->CommitChanges();
    // Lab data edited since the last run are read anew.
    const ReportDocument document = m_reports->makeReport(41, ReportArguments::document(TBelegType::btAngebot, nr));
    // Put back to F before any check, so a failed comparison cannot leave a stretched logo for
    // later tests.
    m_data->db().execute("UPDATE LABORDATEN SET LOGOSTRECH = 'F'");
    m_data->CommitChanges();
    QList<PaintItem> images;
    for (const PaintItem &item : document.pages.first().items)
        if (item.kind == PaintItem::Image)
            images << item;
    QCOMPARE(images.size(), 1);
    QCOMPARE(images.first().keepAspect, keepAspect);
    // In both rows the logo spans the page width less 30 mm.
    QCOMPARE(images.first().rect.width(), kA4Width - mm(30));
}

void TestReports::ownAddressLineFollowsTheOption_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<bool>("printed");
    // A null option skips setOption, so this row tests an option that was never stored: no address
    // line.
    QTest::newRow("not stored") << QString() << false;
    QTest::newRow("on") << "1" << true;
    QTest::newRow("off") << "0" << false;
}

void TestReports::ownAddressLineFollowsTheOption()
{
    QFETCH(QString, option);
    QFETCH(bool, printed);
    if (!option.isNull())
        setOption("EigeneAdrDrucken", option);
    const QString nr = addDocument(*m_data, TBelegType::btRechnung, {{kKrone, 1, 100, 19}});
    const ReportDocument document = m_reports->makeReport(4, ReportArguments::document(TBelegType::btRechnung, nr));
    QCOMPARE(document.texts(0).contains("Zahnwerk Dentallabor GmbH - Werkstraße 5 - 12345 Musterstadt"), printed);
}

void TestReports::argumentsAreChecked_data()
{
    QTest::addColumn<bool>("composite");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QString>("message");
    // %1 stands for the invoice the test adds; numbers holding it are rewritten before the call.
    QTest::newRow("unknown kind") << false << 99 << int(TBelegType::btRechnung) << QStringList{"%1"} << "Unbekannte Berichtsart: 99";
    QTest::newRow("unknown composite") << true << 3 << int(TBelegType::btRechnung) << QStringList{"%1"}
                                       << "Unbekannte Zusammenstellung: 3";
    QTest::newRow("invoice layout for a quote") << false << 4 << int(TBelegType::btAngebot) << QStringList{"K20260101001"}
                                                << "Die Berichtsart 4 druckt keine Belege der Art \"Angebot\".";
    QTest::newRow("a number that is not there") << false << 4 << int(TBelegType::btRechnung)
                                                 << QStringList{"%1", "R20000101001"} << "Den Beleg R20000101001 gibt es nicht.";
}

void TestReports::argumentsAreChecked()
{
    QFETCH(bool, composite);
    QFETCH(int, kind);
    QFETCH(int, type);
    QFETCH(QStringList, numbers);
    QFETCH(QString, message);
    const QString nr = addDocument(*m_data, TBelegType::btRechnung, {{kKrone, 1, 100, 19}});
    for (QString &number : numbers)
        number.replace("%1", nr);
    const QString file = m_folder + "/refused.pdf";
    // Removed first so that a file from an earlier row cannot spoil the final check.
    QFile::remove(file);
    try {
        m_reports->writePdf(composite, kind, ReportArguments::documentList(TBelegType(type), numbers), file);
        // Reaching this line means writePdf returned normally, which every row counts as a
        // failure.
        QFAIL("no error");
    } catch (const ReportError &e) {
        QCOMPARE(e.message(), message);
    }
    // A refused report writes no file at all.
    QVERIFY(!QFile::exists(file));
}

void TestReports::commandLineWritesAPdf_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("footer");
    // %1 and %2 are replaced by the two invoices the test adds; --file-in-missing-folder is not
    // passed on but moves the output into a folder that does not exist.
    QTest::newRow("two invoices") << QStringList{"--report", "4", "--documents", "%1,%2"} << 0 << QString() << true;
    QTest::newRow("composite") << QStringList{"--composite", "0", "--documents", "%1", "--documents", "%2"} << 0
                               << QString() << true;
    QTest::newRow("a named kind") << QStringList{"--report", "rechnung", "--documents", "%2,%1"} << 0 << QString() << true;
    // The row expects ANNA to find the user stored with short name anna, whose options turn on
    // preprinted paper, so the IBAN footer is expected to be missing.
    QTest::newRow("a user's options") << QStringList{"--report", "4", "--documents", "%1,%2", "--user", "ANNA"} << 0
                                      << QString() << false;
    QTest::newRow("unknown user") << QStringList{"--report", "4", "--documents", "%1", "--user", "otto"} << 1
                                  << "Den Benutzer otto gibt es nicht." << true;
    QTest::newRow("unknown number") << QStringList{"--report", "4", "--documents", "%1,R20000101999"} << 1
                                    << "Den Beleg R20000101999 gibt es nicht." << true;
    QTest::newRow("unknown kind") << QStringList{"--report", "98", "--documents", "%1"} << 1 << "Unbekannte Berichtsart: 98"
                                  << true;
    QTest::newRow("cash book of a period") << QStringList{"--report", "kassenbuch", "--from", "01.03.2026", "--to", "2026-03-31"}
                                           << 0 << QString() << true;
    QTest::newRow("cash book without a period") << QStringList{"--report", "29"} << 1 << "Bitte geben Sie den Zeitraum an"
                                                << true;
    // The revenue statistics are computed for the period first (`error` names a text of the page then).
    QTest::newRow("customers' revenue of a period")
        << QStringList{"--report", "umsatzkunden", "--from", "01.03.2026", "--to", "31.03.2026"} << 0
        << "Kundenumsatzübersicht" << true;
    QTest::newRow("technicians' revenue of a year") << QStringList{"--report", "jahresumsatztechniker", "--year", "2026"}
                                                    << 0 << "Technikerumsätze 2026" << true;
    QTest::newRow("service statistics") << QStringList{"--report", "umsatzstatistik", "--year", "2026"} << 0
                                        << "Umsatzstatistik" << true;
    QTest::newRow("revenue without a period") << QStringList{"--report", "umsatzkunden"} << 1 << "braucht einen Zeitraum"
                                              << true;
    // 31.02.2026 is no calendar date.
    QTest::newRow("a date that is none") << QStringList{"--report", "29", "--from", "31.02.2026", "--to", "31.03.2026"}
                                         << 1 << "Ungültiges Datum" << true;
    QTest::newRow("price list that is not there") << QStringList{"--report", "preisliste", "--price-list", "4711"} << 1
                                                  << "Die Preisliste 4711 gibt es nicht." << true;
    QTest::newRow("unwritable file") << QStringList{"--report", "4", "--documents", "%1", "--file-in-missing-folder"} << 1
                                     << "kann nicht geschrieben werden" << true;
}

void TestReports::commandLineWritesAPdf()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, error);
    QFETCH(bool, footer);
    // A user who prints on preprinted paper.
    m_data->db().execute("UPDATE OR INSERT INTO BENUTZER (NR, KRZ, NAME, OPTIONEN) VALUES (901, 'anna', 'Anna', ?) MATCHING (NR)",
                         {QStringLiteral("VordruckVerwenden=1")});
    const QString first = addDocument(*m_data, TBelegType::btRechnung, {{kKrone, 1, 100, 19}, {kGold, 1, 20, 7}});
    const QString second = addDocument(*m_data, TBelegType::btRechnung, {{kKrone, 2, 100, 19}});
    m_data->CommitChanges();

    // The real program, beside the test installation's settings, without any display.
    const QString program = QCoreApplication::applicationDirPath() + "/../bin/velmodental";
    QVERIFY2(QFile::exists(program), qPrintable(program));
    // The copy is made once and takes the built program's permissions, so the installation folder
    // holds a runnable program.
    const QString copy = m_installation.folder + "/velmodental";
    if (!QFile::exists(copy))
        QVERIFY(QFile::copy(program, copy));
    QFile::setPermissions(copy, QFile::permissions(program));
    QString file = m_folder + "/cli.pdf";
    QFile::remove(file);
    QStringList call{"--print-pdf"};
    // Arguments are copied with %1 and %2 replaced; the missing-folder marker only changes file.
    for (const QString &argument : std::as_const(arguments)) {
        if (argument == "--file-in-missing-folder")
            file = m_folder + "/no/such/folder/cli.pdf";
        else
            call << QString(argument).replace("%1", first).replace("%2", second);
    }
    // The output file goes right after --print-pdf, e.g. --print-pdf <folder>/cli.pdf --report 4
    // --documents <first>,<second>.
    call.insert(1, file);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without the display variables the program must run headless; the XDG homes point into the
    // installation folder, and PROGRAMDATA is removed from its environment.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(name);
    environment.insert("XDG_DATA_HOME", m_installation.folder + "/home/data");
    environment.insert("XDG_CONFIG_HOME", m_installation.folder + "/home/config");
    environment.remove("PROGRAMDATA");
    process.setProcessEnvironment(environment);
    // The test's connection lets go of the database file for the program.
    m_data.reset();
    process.start(copy, call);
    // Up to 120 s for the program to finish; m_data is connected again before the checks below use
    // the database.
    QVERIFY(process.waitForFinished(120000));
    m_data = m_installation.connect();
    const QString standardError = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(process.exitCode() == exitCode, qPrintable(standardError));
    // On failure the expected text must appear on stderr and no PDF may be left behind.
    if (exitCode != 0) {
        QVERIFY2(standardError.contains(error), qPrintable(standardError));
        QVERIFY(!QFile::exists(file));
        return;
    }
    const QString text = pdfPages(file).join('\n');
    // A non-empty error with exit code 0 names a text of the statistic pages; the tables holding
    // the computed figures must then be empty.
    if (!error.isEmpty()) {
        QVERIFY2(text.contains(error), qPrintable(text));
        // The figures computed for the report are gone with it.
        for (const char *table : {"KDUMSATZ", "KDUMSATZRPT", "TKUMSATZRPT", "TKUMSATZDIAG"})
            QCOMPARE(m_data->db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt(), 0);
        return;
    }
    // Revenue rows with --from returned above, so only the cash-book row reaches here; its period
    // is printed with the month's name.
    if (arguments.contains("--from")) {
        QVERIFY2(text.contains("Kassenbuch") && text.contains("01.März.2026 bis 31.März.2026"), qPrintable(text));
        return;
    }
    QVERIFY(text.contains("Rechnung-Nr: " + first));
    QVERIFY(text.contains("Rechnung-Nr: " + second));
    // The named-kind row lists %2 before %1, yet the first invoice is still expected first.
    QVERIFY(text.indexOf("Rechnung-Nr: " + first) < text.indexOf("Rechnung-Nr: " + second));
    // The IBAN footer line is missing only for the user with preprinted paper.
    QCOMPARE(text.contains("IBAN DE12 3456 7890 1234 5678 90"), footer);
    // Nothing is marked printed.
    QVERIFY(m_data->db().scalar("SELECT COUNT(*) FROM RECHNUNG WHERE GEDRUCKTAM IS NOT NULL AND NR IN (?, ?)", {first, second})
                .toInt()
            == 0);
}

void TestReports::pdfFileNamesNameTheDocument_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QString>("name");
    // One number is appended to the title; several numbers leave the title alone.
    QTest::newRow("one invoice") << "Rechnung" << QStringList{"R20261213007"} << "Rechnung R20261213007.pdf";
    QTest::newRow("umlauts stay") << "Konformitätserklärung" << QStringList{"R1"} << "Konformitätserklärung R1.pdf";
    QTest::newRow("several documents: the title") << "Rechnung" << QStringList{"R1", "R2"} << "Rechnung.pdf";
    // Characters a file name cannot hold become spaces, runs of them collapse to one and a
    // trailing one is dropped, so this title yields Kunden A B C.
    QTest::newRow("what a file name cannot hold") << "Kunden: A/B \\ \"C\"?*<>|" << QStringList{} << "Kunden A B C.pdf";
    QTest::newRow("a number with a slash") << "Gutschrift" << QStringList{"G/12"} << "Gutschrift G 12.pdf";
    // A title of only dots, which would give a hidden or empty name, falls back to Bericht.
    QTest::newRow("hidden or empty") << "..." << QStringList{} << "Bericht.pdf";
}

void TestReports::pdfFileNamesNameTheDocument()
{
    QFETCH(QString, title);
    QFETCH(QStringList, numbers);
    QFETCH(QString, name);
    QCOMPARE(pdfFileName(title, numbers), name);
}

// QTEST_MAIN supplies main and runs the slots in declaration order; the moc include provides the
// meta-object for the class defined in this .cpp file.
QTEST_MAIN(TestReports)
#include "tst_reports.moc"
