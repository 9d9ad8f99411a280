/*
 * Checks that an invoice PDF carries its CII e-invoice as an attachment and stays a readable
 * invoice. PDFs are made through the admin command line, the report writer and the preview
 * session. The attachment is listed and extracted with pdfdetach and compared byte for byte with
 * the XML the command line writes alone. The PDF's catalogue and XMP metadata are inspected with
 * qpdf, and fonts with pdffonts. Other cases check which PDFs carry no attachment, and that a
 * missing IBAN yields a note while the standalone e-invoice is refused. init turns embedding on
 * and restores the IBAN before each test. command() closes the test's database connection around
 * each admin command and reopens it afterwards.
 */
#include "common/runvalues.h"
#include "data/datamodule.h"
#include "reports/ciiwriter.h"
#include "reports/einvoice.h"
#include "reports/einvoicefixture.h"
#include "reports/printing.h"
#include "reports/tfrmqreps.h"
#include "shell/admincommands.h"
#include "support/testdatabase.h"
#include "support/testsupport.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

using namespace velmo;
using Fixture = test::EInvoiceFixture;

namespace {

struct Run {
    // Stays -1, with empty output, when the process does not finish within a minute.
    int exitCode = -1;
    QString out;
};

Run runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    // Error text is merged into the output so it appears in failure messages.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // An unreadable file gives an empty array, so two failed reads compare equal; callers check
    // for emptiness first.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}

// The invoice PDF as a hybrid e-invoice: the PDF of one invoice carries its CII XML as "factur-x.xml",
// wherever it is written (the command line, the preview's PDF button, the mailing).
class TestHybridInvoice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void invoicePdfCarriesTheEInvoiceWrittenAlone();
    void metadataDeclarePdfA3AndFacturX();
    void whichPdfsCarryIt_data();
    void whichPdfsCarryIt();
    void withoutIbanThePdfSaysWhatIsMissing();

private:
    QString pdfOf(const QString &name) const { return m_folder + QLatin1Char('/') + name + QStringLiteral(".pdf"); }
    // The names pdfdetach lists in a PDF.
    QStringList embeddedFiles(const QString &pdf);
    Run command(const QStringList &arguments);

    // Kept for command(), which builds AdminCommands from its paths and cipher key.
    test::TestInstallation m_inst;
    std::unique_ptr<TdmAllData> m_data;
    QString m_folder;
    QString m_invoice;
    QString m_second;
    QString m_creditNote;
};

void TestHybridInvoice::initTestCase()
{
    run().reset(QDate(2025, 3, 20));
    m_inst = test::freshInstallation(QStringLiteral("hybridinvoice"));
    m_data = m_inst.connect();
    Fixture::insertMasterData(*m_data);
    using L = Fixture::Line;
    m_invoice = Fixture::addInvoice(*m_data, Fixture::kDrZahn,
                                    {L{Fixture::kModell, 2, 12.5, 7}, L{Fixture::kPrivat, 1, 45, 19},
                                     L{Fixture::kLegierung, 3.27, 45.1234, 7}},
                                    QDate(2025, 3, 14));
    m_second = Fixture::addInvoice(*m_data, Fixture::kDrZahn, {L{Fixture::kKrone, 1, 98.76, 7}}, QDate(2025, 3, 14));
    m_creditNote = Fixture::addInvoice(*m_data, Fixture::kDrZahn, {L{Fixture::kKrone, 1, 98.76, 7}}, QDate(2025, 3, 14),
                                       true, m_second);
    m_folder = test::freshWorkFolder(QStringLiteral("hybridinvoice-files"));
    // Skipping in initTestCase skips every test of this class.
    if (QStandardPaths::findExecutable(QStringLiteral("pdfdetach")).isEmpty())
        QSKIP("pdfdetach (poppler-utils) is not installed");
}

void TestHybridInvoice::init()
{
    // Before each test: embedding on and the IBAN set, undoing what the previous test changed.
    m_data->db().execute(QStringLiteral("UPDATE LABORDATEN SET ERECHNUNGEINBETTEN = 'T', IBAN = ?"),
                         {QString::fromLatin1(Fixture::kIban)});
    m_data->CommitChanges();
}

QStringList TestHybridInvoice::embeddedFiles(const QString &pdf)
{
    const Run listed = runTool(QStringLiteral("pdfdetach"), {QStringLiteral("-list"), pdf});
    QStringList names;
    // "1 embedded files" then "1: factur-x.xml"
    for (const QString &line : listed.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (line.contains(QStringLiteral(": ")))
            names << line.section(QStringLiteral(": "), 1);
    return names;
}

Run TestHybridInvoice::command(const QStringList &arguments)
{
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    Run result;
    m_data.reset();  // the command opens the database itself
    // The program name is put first, as the command line would have it.
    result.exitCode = AdminCommands(m_inst.paths, m_inst.cipherKey, outStream, errStream)
                          .run(QStringList{QStringLiteral("velmodental")} + arguments);
    // Flushed so that buffered text is in the strings before they are read.
    outStream.flush();
    errStream.flush();
    result.out = out + err;
    // Reconnected so the rest of the test works on a fresh connection that sees what the command
    // wrote.
    m_data = m_inst.connect();
    return result;
}

void TestHybridInvoice::invoicePdfCarriesTheEInvoiceWrittenAlone()
{
    const QString pdf = pdfOf(QStringLiteral("kommandozeile"));
    const QString alone = m_folder + QStringLiteral("/allein.xml");
    // The PDF and the standalone XML come from two separate command runs, each opening the
    // database itself.
    Run made = command({QStringLiteral("--print-pdf"), pdf, QStringLiteral("--report"), QStringLiteral("rechnung"),
                        QStringLiteral("--documents"), m_invoice});
    QVERIFY2(made.exitCode == 0, qPrintable(made.out));
    made = command({QStringLiteral("--einvoice"), alone, QStringLiteral("--documents"), m_invoice});
    QVERIFY2(made.exitCode == 0, qPrintable(made.out));
    QCOMPARE(made.out.trimmed(), QStringLiteral("E-Rechnung geschrieben: ") + alone);

    QCOMPARE(embeddedFiles(pdf), QStringList{QStringLiteral("factur-x.xml")});
    const QString extracted = m_folder + QStringLiteral("/extrahiert.xml");
    const Run saved = runTool(QStringLiteral("pdfdetach"), {QStringLiteral("-savefile"), QStringLiteral("factur-x.xml"),
                                                            QStringLiteral("-o"), extracted, pdf});
    QVERIFY2(saved.exitCode == 0, qPrintable(saved.out));
    // Guards the comparison below against two empty reads that would match.
    QVERIFY(!readAll(alone).isEmpty());
    QCOMPARE(readAll(extracted), readAll(alone));

    // The PDF is still the invoice on paper.
    const Run text = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // The attachment must leave the printed invoice text intact.
    QVERIFY2(text.out.contains(QStringLiteral("Rechnungsendbetrag")), qPrintable(text.out));
    QVERIFY(text.out.contains(QStringLiteral("Individuelle Charakterisierung")));
    // qpdf's check must report no structural errors.
    const Run check = runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
    QVERIFY2(check.exitCode == 0, qPrintable(check.out));

    if (Fixture::validator().isEmpty())
        QSKIP("validate-cii is not on this machine (VELMO_EINVOICE_VALIDATOR_DIR)");
    const QString errors = Fixture::validationErrors(extracted);
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
}

void TestHybridInvoice::metadataDeclarePdfA3AndFacturX()
{
    const QString pdf = pdfOf(QStringLiteral("metadaten"));
    TfrmQReps(*m_data).writePdf(false, 4, ReportArguments::document(TBelegType::btRechnung, m_invoice), pdf);

    QPDF file;
    file.processFile(pdf.toLocal8Bit().constData());
    QPDFObjectHandle root = file.getRoot();
    // PDF 1.7, with exactly one associated file related as "Alternative".
    QCOMPARE(QString::fromStdString(file.getPDFVersion()), QStringLiteral("1.7"));
    QPDFObjectHandle af = root.getKey("/AF");
    QVERIFY(af.isArray());
    QCOMPARE(af.getArrayNItems(), 1);
    QPDFObjectHandle attachment = af.getArrayItem(0);
    QCOMPARE(QString::fromStdString(attachment.getKey("/AFRelationship").getName()), QStringLiteral("/Alternative"));
    QCOMPARE(QString::fromStdString(attachment.getKey("/UF").getUTF8Value()), QStringLiteral("factur-x.xml"));
    QPDFObjectHandle stream = attachment.getKey("/EF").getKey("/F");
    // The subtype must be /text/xml, with the slash inside the name.
    QCOMPARE(QString::fromStdString(stream.getDict().getKey("/Subtype").getName()), QStringLiteral("/text/xml"));
    // The catalogue's name tree lists the same embedded file.
    QVERIFY(root.getKey("/Names").getKey("/EmbeddedFiles").isDictionary());

    QPDFObjectHandle metadata = root.getKey("/Metadata");
    QVERIFY(metadata.isStream());
    QVERIFY2(!metadata.getDict().hasKey("/Filter"), "PDF/A wants the metadata readable without decoding");
    const std::shared_ptr<Buffer> raw = metadata.getRawStreamData();
    const QString xmp = QString::fromUtf8(reinterpret_cast<const char *>(raw->getBuffer()), qsizetype(raw->getSize()));
    // The packet header starts with the byte order mark, in UTF-8.
    QVERIFY(xmp.startsWith(QStringLiteral("<?xpacket begin=\"\uFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>")));
    for (const char *expected :
         {"<pdfaid:part>3</pdfaid:part>", "<pdfaid:conformance>B</pdfaid:conformance>",
          "<fx:DocumentType>INVOICE</fx:DocumentType>", "<fx:DocumentFileName>factur-x.xml</fx:DocumentFileName>",
          "<fx:Version>1.0</fx:Version>", "<fx:ConformanceLevel>EN 16931</fx:ConformanceLevel>",
          "urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#", "Dentallabor Zahnwerk GmbH"})
        QVERIFY2(xmp.contains(QString::fromUtf8(expected)), expected);
    QVERIFY(xmp.contains(QStringLiteral("Rechnung ") + m_invoice));
    // An sRGB output intent for the colours (PDF/A).
    QPDFObjectHandle intents = root.getKey("/OutputIntents");
    QVERIFY(intents.isArray() && intents.getArrayNItems() >= 1);
    QVERIFY(intents.getArrayItem(0).getKey("/DestOutputProfile").isStream());
    // Every font is embedded (PDF/A).
    const Run fonts = runTool(QStringLiteral("pdffonts"), {pdf});
    // The first two lines are pdffonts' header. The emb column is counted from the end because
    // font names and types can contain spaces: fifth from the end comes before sub, uni and the
    // two-part object id.
    const QStringList fontLines = fonts.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    QVERIFY2(!fontLines.isEmpty(), qPrintable(fonts.out));
    for (const QString &line : fontLines) {
        const QStringList columns = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QVERIFY2(columns.size() >= 5 && columns.at(columns.size() - 5) == QLatin1String("yes"), qPrintable(line));
    }
    // The document information says what the metadata say.
    QPDFObjectHandle info = file.getTrailer().getKey("/Info");
    // The Info title must match the "Rechnung <number>" found in the XMP.
    QCOMPARE(QString::fromStdString(info.getKey("/Title").getUTF8Value()), QStringLiteral("Rechnung ") + m_invoice);
}

void TestHybridInvoice::whichPdfsCarryIt_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("embeds");
    QTest::addColumn<bool>("carries");
    QTest::newRow("invoice") << "invoice" << true << true;
    QTest::newRow("credit note") << "credit note" << true << true;
    QTest::newRow("invoice with its papers, from the preview") << "composite preview" << true << true;
    // With two invoices in one PDF nothing is attached, even with embedding on.
    QTest::newRow("two invoices in one PDF") << "two invoices" << true << false;
    // With the lab's switch off, a single invoice gets no attachment either.
    QTest::newRow("laboratory switched it off") << "invoice" << false << false;
}

void TestHybridInvoice::whichPdfsCarryIt()
{
    QFETCH(QString, how);
    QFETCH(bool, embeds);
    QFETCH(bool, carries);
    // The flag is set per row; init restores it before the next test.
    m_data->db().execute(QStringLiteral("UPDATE LABORDATEN SET ERECHNUNGEINBETTEN = ?"),
                         {embeds ? QStringLiteral("T") : QStringLiteral("F")});
    m_data->CommitChanges();
    const QString pdf = pdfOf(QString::fromUtf8(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
    TfrmQReps reports(*m_data);
    if (how == QLatin1String("composite preview")) {
        NoPrintTargets printers;
        // Saves the PDF through a preview session built from a composite report, the preview's
        // route to a PDF.
        PreviewSession session(reports.makeComposite(0, ReportArguments::document(TBelegType::btRechnung, m_invoice)),
                               PrintJob(), printers);
        session.savePdf(pdf);
    } else if (how == QLatin1String("two invoices")) {
        reports.writePdf(false, 4, ReportArguments::documentList(TBelegType::btRechnung, {m_invoice, m_second}), pdf);
    } else {
        const QString nr = how == QLatin1String("credit note") ? m_creditNote : m_invoice;
        reports.writePdf(false, 4, ReportArguments::document(TBelegType::btRechnung, nr), pdf);
    }
    QVERIFY(QFile::exists(pdf));
    QCOMPARE(embeddedFiles(pdf), carries ? QStringList{QStringLiteral("factur-x.xml")} : QStringList());
}

void TestHybridInvoice::withoutIbanThePdfSaysWhatIsMissing()
{
    m_data->db().execute(QStringLiteral("UPDATE LABORDATEN SET IBAN = NULL"));
    m_data->CommitChanges();
    const ReportDocument document =
        TfrmQReps(*m_data).makeReport(4, ReportArguments::document(TBelegType::btRechnung, m_invoice));
    // No XML is made; instead the report holds the message naming what is missing.
    QVERIFY(document.eInvoiceXml.isEmpty());
    QCOMPARE(document.eInvoiceProblem, QStringLiteral("Für die E-Rechnung %1 fehlt: IBAN des Labors.").arg(m_invoice));

    // The command line writes the PDF and says so; the e-invoice alone is refused.
    const QString pdf = pdfOf(QStringLiteral("ohne-iban"));
    Run made = command({QStringLiteral("--print-pdf"), pdf, QStringLiteral("--report"), QStringLiteral("rechnung"),
                        QStringLiteral("--documents"), m_invoice});
    // Printing still succeeds, with exit code 0 and the same message prefixed by "Hinweis: ", but
    // nothing is attached.
    QCOMPARE(made.exitCode, 0);
    QVERIFY2(made.out.contains(QStringLiteral("Hinweis: Für die E-Rechnung %1 fehlt: IBAN des Labors.").arg(m_invoice)),
             qPrintable(made.out));
    QVERIFY(embeddedFiles(pdf).isEmpty());
    const QString alone = m_folder + QStringLiteral("/ohne-iban.xml");
    made = command({QStringLiteral("--einvoice"), alone, QStringLiteral("--documents"), m_invoice});
    // Writing the e-invoice alone fails with exit code 1 and the bare message, and no file is left
    // behind.
    QCOMPARE(made.exitCode, 1);
    QCOMPARE(made.out.trimmed(), QStringLiteral("Für die E-Rechnung %1 fehlt: IBAN des Labors.").arg(m_invoice));
    QVERIFY(!QFile::exists(alone));
}

QTEST_MAIN(TestHybridInvoice)
#include "tst_hybridinvoice.moc"
