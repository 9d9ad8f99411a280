/*
 * Checks the printed declaration of conformity and the material certificate of an invoice by
 * writing them as PDF and reading their text back with pdftotext. The laboratory is seeded once.
 * Each row of the first case sets the laboratory's registration and responsible person, stores an
 * invoice with positions, and searches the page text both line by line and joined. The second case
 * goes through the document editor session to show that a batch chosen there is stored on the
 * position and printed on both reports.
 */
#include "reportfixture.h"
#include "common/messages.h"
#include "data/conformitytext.h"
#include "documents/documentsession.h"
#include "support/scriptedchooser.h"

using namespace velmo;
using namespace velmo::test;

namespace {

// The fixed day the run values start from, which the place-and-date line of the declaration
// prints.
const QDate kToday(2026, 3, 9);

// The page text with its lines joined: a wrapped sentence reads as one.
QString joined(const QStringList &pages)
{
    // Joins the pages with blanks and turns line breaks into blanks, so a sentence wrapped over
    // two lines matches a one-line search.
    return pages.join(QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified();
}

}

// The declaration of conformity of a custom-made device (Regulation (EU) 2017/745, Annex XIII) and the
// material certificate: manufacturer, patient, dentist, device, materials with their batches, the person
// responsible.
class TestDeclaration : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void declarationCarriesWhatTheRegulationAsks_data();
    void declarationCarriesWhatTheRegulationAsks();
    void aBatchChangedInTheEditorIsStoredAndPrinted();

private:
    // Writes report kind for invoice nr into the work folder under name and returns the file path.
    QString pdfOf(int kind, const QString &nr, const QString &name);

    TestInstallation m_installation;
    std::unique_ptr<TdmAllData> m_data;
    QString m_folder;
};

void TestDeclaration::initTestCase()
{
    // One installation and one work folder serve every case; each case adds its own invoice.
    m_installation = freshInstallation(QStringLiteral("declaration"));
    m_data = m_installation.connect();
    seedLaboratory(*m_data);
    m_folder = freshWorkFolder(QStringLiteral("declaration-pdf"));
}

void TestDeclaration::init()
{
    // Each case starts on the fixed day with the read and write right on invoices.
    run().reset(kToday);
    run().rights.setValue(QStringLiteral("RECHNUNGEN"), QStringLiteral("11"));
}

QString TestDeclaration::pdfOf(int kind, const QString &nr, const QString &name)
{
    const QString file = m_folder + QLatin1Char('/') + name + QStringLiteral(".pdf");
    // kind picks the report; in these cases 5 writes the declaration and 17 the certificate.
    TfrmQReps(*m_data).writePdf(false, kind, ReportArguments::document(TBelegType::btRechnung, nr), file);
    return file;
}

void TestDeclaration::declarationCarriesWhatTheRegulationAsks_data()
{
    QTest::addColumn<QString>("registrierNr");
    QTest::addColumn<QString>("person");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("patientName");
    QTest::addColumn<QString>("patientLine");
    QTest::addColumn<QString>("signerLine");
    QTest::newRow("registered, with a responsible person")
        << "DE-MF-000012345" << "Max Muster" << "Zahntechnikermeister" << "Erika Mustermann"
        << "Patient: Erika Mustermann Patienten-Nr.: P-4711" << "Verantwortliche Person: Max Muster, Zahntechnikermeister";
    // Without a name the patient is identified by the number; the line for the signer stays to be filled in.
    QTest::newRow("no registration, patient by number")
        << "" << "" << "" << "" << "Patient: P-4711 Verordnet durch:" << "Verantwortliche Person:";
}

void TestDeclaration::declarationCarriesWhatTheRegulationAsks()
{
    QFETCH(QString, registrierNr);
    QFETCH(QString, person);
    QFETCH(QString, function);
    QFETCH(QString, patientName);
    QFETCH(QString, patientLine);
    QFETCH(QString, signerLine);
    fb::Database &db = m_data->db();
    // KONFSATZ is cleared for every row, and the page must then carry standardConformitySentence.
    db.execute("UPDATE LABORDATEN SET REGISTRIERNR = ?, VERANTWORTLICHER = ?, VERANTWORTLICHFUNKTION = ?, KONFSATZ = NULL",
               {registrierNr, person, function});
    // Two services and two materials: kKrone and kModell must appear under services, kGold and
    // kZahn under materials.
    const QString nr = addDocument(*m_data, TBelegType::btRechnung,
                                   {{kKrone, 1, 100, 19}, {kGold, 2, 25, 7}, {kZahn, 6, 4, 7}, {kModell, 1, 30, 7}});
    // The row's patient name replaces the fixture's, so an empty one tests identification by
    // patient number alone; the kind of work is the lowest ARBEITSART number.
    db.execute("UPDATE RECHNUNG SET PATIENTENNAME = ?, PATIENTENNR = 'P-4711', PATIENTENARBEITSART = "
               "(SELECT MIN(NR) FROM ARBEITSART) WHERE NR = ?",
               {patientName, nr});
    // Only the gold position gets its own batch; the teeth must print the batch kept with their
    // catalogue entry, Z-99.
    db.execute("UPDATE POSITIONEN SET CHARGE = 'L-2026-07' WHERE BELEGNR = ? AND BEBSATZNR = ?", {nr, kGold});
    m_data->CommitChanges();
    // The kind of work is read back so the check fits whatever ARBEITSART holds; it is skipped
    // when blank.
    const QString kindOfWork = db.scalar("SELECT BEZEICHNUNG FROM ARBEITSART WHERE NR = (SELECT MIN(NR) FROM ARBEITSART)")
                                   .toString().trimmed();

    // The file name carries the data tag with blanks turned into dashes, so the two rows do not
    // overwrite each other's PDF.
    const QString pdf = pdfOf(5, nr, QStringLiteral("declaration-%1").arg(QTest::currentDataTag()).replace(' ', '-'));
    const QStringList pages = pdfPages(pdf);
    QCOMPARE(pages.size(), 1);
    const QString page = pages.first();
    const QString text = joined(pages);
    QVERIFY2(page.contains("Hersteller: Zahnwerk Dentallabor GmbH, Werkstraße 5, 12345 Musterstadt"), qPrintable(page));
    // The registration line must appear exactly when a registration number is set.
    QCOMPARE(page.contains("Registrier-Nr.: DE-MF-000012345"), !registrierNr.isEmpty());
    QVERIFY2(text.contains(patientLine), qPrintable(text));
    QVERIFY(page.contains("Verordnet durch: Dr. med. dent. Hans Beispiel"));
    if (!kindOfWork.isEmpty())
        QVERIFY(page.contains("Art der Arbeit: " + kindOfWork));
    QVERIFY(text.contains("Leistungen: Vollverblendete Krone aus Keramik, anatomisch geformt, Modell aus Superhartgips"));
    // The materials with their batches: the position's, else the one kept with the material.
    QVERIFY2(page.contains("Goldlegierung Bio 75 Legierwerk AG L-2026-07 CE 0123"), qPrintable(page));
    QVERIFY(page.contains("Frontzahn-Garnitur Zahnfabrik Berg Z-99 CE 0197"));
    QVERIFY(text.contains(standardConformitySentence()));
    QVERIFY(!text.contains("93/42"));
    QVERIFY(page.contains("Musterstadt, den 09.03.2026"));
    QVERIFY(text.contains(signerLine));

    // A page to look at: pdftoppm renders it as the printer would.
    QProcess render;
    // Renders only page 1 at 60 dpi; pdftoppm appends -1 to the given prefix, hence the image name
    // read below.
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                              QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                              QStringLiteral("1"), pdf, pdf.chopped(4)});
    QVERIFY(render.waitForFinished(60000));
    QCOMPARE(render.exitCode(), 0);
    QImage image(pdf.chopped(4) + QStringLiteral("-1.png"));
    QVERIFY(!image.isNull());
    QVERIFY(image.height() > image.width());  // A4, upright
}

void TestDeclaration::aBatchChangedInTheEditorIsStoredAndPrinted()
{
    fb::Database &db = m_data->db();
    // Two receipts of the gold alloy a month apart, with batches G-1 and G-2; the editor proposes
    // the earlier one first.
    db.execute("INSERT INTO WARENEINAUSGANG (ARTIKELSATZNR, DATUM, MENGE, CHARGE) VALUES (?, ?, 10, 'G-1')",
               {kGold, QDateTime(QDate(2026, 1, 5), QTime(8, 0))});
    db.execute("INSERT INTO WARENEINAUSGANG (ARTIKELSATZNR, DATUM, MENGE, CHARGE) VALUES (?, ?, 10, 'G-2')",
               {kGold, QDateTime(QDate(2026, 2, 5), QTime(8, 0))});
    // A price for M100 lets the session price the entered position.
    db.execute("INSERT INTO PREISE (PREISLISTENNR, BEBSATZNR, BEBNR, PREIS) VALUES (?, ?, 'M100', 25)", {kPriceList, kGold});
    m_data->CommitChanges();

    // The scripted prompter and chooser answer any dialog the session raises, so the case runs
    // without a user.
    ScopedScriptedPrompter prompts;
    ScriptedChooser chooser;
    DocumentSession session(*m_data, TBelegType::btRechnung, chooser);
    session.startNew(kCustomer, kPriceList);
    QVERIFY(session.enterCatalogueNumber(0, QStringLiteral("M100")));
    // Entering M100 fills in G-1, the batch of the earlier receipt.
    QCOMPARE(session.positions().positions().at(0).charge, QStringLiteral("G-1"));
    QVERIFY(session.enterBatch(0, QStringLiteral("G-2")));
    // The header is completed by hand before saving; customer, price list and patient name are set
    // explicitly.
    TBelegHeader header = session.header();
    header.kundenNr = kCustomer;
    header.preislistenNr = kPriceList;
    header.patientenName = QStringLiteral("Erika Mustermann");
    QCOMPARE(session.save(header), DocumentSession::SaveResult::Saved);
    const QString nr = session.header().nr;
    QCOMPARE(db.scalar("SELECT CHARGE FROM POSITIONEN WHERE BELEGNR = ? AND BEBSATZNR = ?", {nr, kGold}).toString(),
             QStringLiteral("G-2"));

    // Reopening reads the position back from the database, so G-2 here comes from what was stored.
    QVERIFY(session.open(nr));
    QCOMPARE(session.positions().positions().at(0).charge, QStringLiteral("G-2"));
    const QString certificate = pdfPages(pdfOf(17, nr, QStringLiteral("certificate-changed"))).join('\n');
    QVERIFY2(certificate.contains("Goldlegierung Bio 75 Legierwerk AG G-2"), qPrintable(certificate));
    // The first proposed batch must not appear anywhere on the certificate.
    QVERIFY(!certificate.contains("G-1"));
    const QString declaration = pdfPages(pdfOf(5, nr, QStringLiteral("declaration-changed"))).join('\n');
    QVERIFY(declaration.contains("Goldlegierung Bio 75 Legierwerk AG G-2 CE 0123"));
}

QTEST_MAIN(TestDeclaration)
#include "tst_declaration.moc"
