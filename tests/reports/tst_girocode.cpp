/*
 * Checks the EPC QR payment code printed on invoices. giroCodePayload must give the exact text for
 * given fields and an encodable image. The code on a rendered invoice must be read back by
 * rendering each PDF page with pdftoppm and decoding it with zbarimg. initTestCase makes an
 * invoice with two status groups and a credit note for it. Before every test init turns the code
 * on and sets the lab's IBAN and BIC, so a row that removes one of them doesn't affect the next.
 * The rendering tests skip when the external tools are missing.
 */
#include "common/runvalues.h"
#include "data/datamodule.h"
#include "reports/einvoice.h"
#include "reports/einvoicefixture.h"
#include "reports/girocode.h"
#include "reports/printing.h"
#include "reports/tfrmqreps.h"
#include "support/testdatabase.h"
#include "support/testsupport.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using namespace velmo;
using Fixture = test::EInvoiceFixture;

// The GiroCode (EPC QR code) on invoices: read back from the rendered page as a banking app reads it.
class TestGiroCode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void payload_data();
    void payload();
    void renderedInvoiceCarriesTheTransfer();
    void whoGetsNoCode_data();
    void whoGetsNoCode();

private:
    // The codes zbarimg reads on the pages of the invoice's PDF (rendered at 200 dpi).
    QStringList codesOnPages(const QString &nr, const QString &name);

    std::unique_ptr<TdmAllData> m_data;
    QString m_folder;
    QString m_invoice;
    QString m_creditNote;
};

void TestGiroCode::initTestCase()
{
    run().reset(QDate(2025, 3, 20));
    m_data = test::freshInstallation(QStringLiteral("girocode")).connect();
    Fixture::insertMasterData(*m_data);
    using L = Fixture::Line;
    m_invoice = Fixture::addInvoice(*m_data, Fixture::kDrZahn,
                                    {L{Fixture::kKrone, 3, 98.76, 7}, L{Fixture::kPrivat, 1, 45, 19},
                                     L{Fixture::kModell, 2, 12.5, 7, 1}},  // a second status group
                                    QDate(2025, 3, 14));
    m_creditNote = Fixture::addInvoice(*m_data, Fixture::kDrZahn, {L{Fixture::kKrone, 1, 98.76, 7}}, QDate(2025, 3, 14),
                                       true, m_invoice);
    m_folder = test::freshWorkFolder(QStringLiteral("girocode-pages"));
}

void TestGiroCode::init()
{
    // init runs before each test function and data row, undoing what the previous row of
    // whoGetsNoCode changed.
    m_data->db().execute(QStringLiteral("UPDATE LABORDATEN SET GIROCODEAUFRECHNUNG = 'T', IBAN = ?, BIC = ?"),
                         {QString::fromLatin1(Fixture::kIban), QString::fromLatin1(Fixture::kBic)});
    m_data->CommitChanges();
}

void TestGiroCode::payload_data()
{
    QTest::addColumn<QString>("bic");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("iban");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("expected");
    // The payload is eleven newline-separated fields: service tag, version, character set,
    // identification, BIC, name, the IBAN with its blanks removed, the amount after "EUR", two
    // empty fields and the remittance text.
    QTest::newRow("all fields") << "COBADEFFXXX" << "Dentallabor Zahnwerk GmbH" << "DE89 3704 0044 0532 0130 00" << 343.77
                                << "BCD\n002\n1\nSCT\nCOBADEFFXXX\nDentallabor Zahnwerk GmbH\nDE89370400440532013000\n"
                                   "EUR343.77\n\n\nR20250314001";
    // 0.125 comes out as EUR0.13, so half a cent rounds up; an empty BIC leaves its field empty
    // but keeps the line.
    QTest::newRow("no BIC, amount rounded to cents") << "" << "Labor" << "DE89370400440532013000" << 0.125
                                                     << "BCD\n002\n1\nSCT\n\nLabor\nDE89370400440532013000\nEUR0.13\n\n\nR20250314001";
    // A 75-character name is cut to 70, and one million is written with two decimals and no
    // grouping.
    QTest::newRow("name cut to 70 characters") << "COBADEFF" << QString(75, QLatin1Char('x')) << "DE89370400440532013000"
                                               << 1000000.0
                                               << "BCD\n002\n1\nSCT\nCOBADEFF\n" + QString(70, QLatin1Char('x'))
                                                      + "\nDE89370400440532013000\nEUR1000000.00\n\n\nR20250314001";
}

void TestGiroCode::payload()
{
    QFETCH(QString, bic);
    QFETCH(QString, name);
    QFETCH(QString, iban);
    QFETCH(double, amount);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromUtf8(giroCodePayload({bic, name, iban, amount, QStringLiteral("R20250314001")})), expected);
    // The same payload must also encode to a non-null QR image.
    QVERIFY(!qrCodeImage(giroCodePayload({bic, name, iban, amount, QStringLiteral("R20250314001")})).isNull());
}

QStringList TestGiroCode::codesOnPages(const QString &nr, const QString &name)
{
    const QString pdf = m_folder + QLatin1Char('/') + name + QStringLiteral(".pdf");
    TfrmQReps(*m_data).writePdf(false, 4, ReportArguments::document(TBelegType::btRechnung, nr), pdf);
    // Each call renders into a folder of its own named after the case.
    const QString pages = m_folder + QLatin1Char('/') + name;
    QDir().mkpath(pages);
    QProcess render;
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-png"), pdf,
                                              pages + QStringLiteral("/seite")});
    // A failed render returns a one-element list holding the message, which then fails the
    // caller's comparison with a readable value.
    if (!render.waitForFinished(60000) || render.exitCode() != 0)
        return {QStringLiteral("pdftoppm failed")};
    QStringList images;
    // Pages are taken in file-name order, which is page order for pdftoppm's numbered files.
    for (const QString &png : QDir(pages).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name))
        images << pages + QLatin1Char('/') + png;
    QProcess scan;
    // --raw prints only the decoded data and -q leaves out the summary; the exit code is not read,
    // because empty output already means no code was found.
    scan.start(QStringLiteral("zbarimg"), QStringList{QStringLiteral("--raw"), QStringLiteral("-q"),
                                                      QStringLiteral("-Sbinary")} + images);
    if (!scan.waitForFinished(60000))
        return {QStringLiteral("zbarimg did not finish")};
    const QString out = QString::fromUtf8(scan.readAllStandardOutput());
    // All decoded output comes back as one entry with only its last newline cut, so a second code
    // adds fields rather than list entries, which the 11-field check then catches.
    return out.isEmpty() ? QStringList() : QStringList{out.endsWith(QLatin1Char('\n')) ? out.chopped(1) : out};
}

void TestGiroCode::renderedInvoiceCarriesTheTransfer()
{
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        QSKIP("zbarimg (zbar-tools) or pdftoppm (poppler-utils) is not installed");
    const QStringList codes = codesOnPages(m_invoice, QStringLiteral("rechnung"));
    QCOMPARE(codes.size(), 1);
    const QStringList fields = codes.first().split(QLatin1Char('\n'));
    // Exactly 11 fields means exactly one code on all pages together.
    QCOMPARE(fields.size(), 11);
    QCOMPARE(fields.mid(0, 4), (QStringList{"BCD", "002", "1", "SCT"}));
    QCOMPARE(fields.at(4), QString::fromLatin1(Fixture::kBic));
    QCOMPARE(fields.at(5), QString::fromLatin1(Fixture::kLabName));
    QCOMPARE(fields.at(6), QString::fromLatin1(Fixture::kIban));
    // The remittance text is the invoice number.
    QCOMPARE(fields.at(10), m_invoice);
    // The amount to pay is the e-invoice's: both status groups, VAT included.
    const EInvoice invoice = EInvoiceReader(*m_data).read(m_invoice);
    // The printed amount is the e-invoice's grand total, not that of a single status group.
    QCOMPARE(fields.at(7), QStringLiteral("EUR") + QString::number(invoice.grandTotal, 'f', 2));
    QCOMPARE(fields.at(7), QStringLiteral("EUR397.32"));  // 296.28 + 45.00 + 25.00 and VAT 20.74 + 8.55 + 1.75
}

void TestGiroCode::whoGetsNoCode_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("creditNote");
    QTest::newRow("laboratory without IBAN") << "UPDATE LABORDATEN SET IBAN = NULL" << false;
    QTest::newRow("switched off") << "UPDATE LABORDATEN SET GIROCODEAUFRECHNUNG = 'F'" << false;
    QTest::newRow("credit note") << "" << true;
}

void TestGiroCode::whoGetsNoCode()
{
    QFETCH(QString, change);
    QFETCH(bool, creditNote);
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        QSKIP("zbarimg (zbar-tools) is not installed");
    // The change stays in place after the row; init restores the lab data before the next one.
    if (!change.isEmpty()) {
        m_data->db().execute(change);
        m_data->CommitChanges();
    }
    // Spaces in the tag become hyphens for the PDF and page folder names.
    const QString name = QString::fromUtf8(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    QCOMPARE(codesOnPages(creditNote ? m_creditNote : m_invoice, name), QStringList());
}

QTEST_MAIN(TestGiroCode)
#include "tst_girocode.moc"
