/*
 * Checks that mailing invoices groups them by customer, sends each customer one mail with one PDF
 * per invoice, and reports per customer what happened. Before each test, init fixes the run date
 * and builds a fresh installation with four invoices for three customers. It also starts a local
 * mail server that stores what it receives in the installation's received folder, and points the
 * mail settings at it; cleanup stops the server and then closes the database. Each test sends
 * through send or the admin command line, then reads the received folder and checks outcome lines,
 * recipients, mail text and attachments, using attachment to decode a part and embeddedFiles to
 * list what a PDF carries.
 */
#include "common/runvalues.h"
#include "data/datamodule.h"
#include "reports/einvoicefixture.h"
#include "reports/invoicemailing.h"
#include "exchange/xmlmailfixture.h"
#include "exchange/xmlmailing.h"
#include "reports/tfrmqreps.h"
#include "shell/admincommands.h"
#include "support/localservers.h"
#include "support/testdatabase.h"
#include "support/testsupport.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

using namespace velmo;
using Fixture = test::EInvoiceFixture;

namespace {

// The attachment of a received mail by its file name, decoded; empty when it is not there.
QByteArray attachment(const QByteArray &mail, const QString &fileName)
{
    // The closing quote is part of the search, so a file name that is only a prefix of another one
    // does not match its part.
    const int named = int(mail.indexOf("filename=\"" + fileName.toUtf8() + "\""));
    if (named < 0)
        return {};
    // The part's body starts after the first blank line (CRLF CRLF) following its header and ends
    // at the next boundary line; if either is missing the result is empty.
    const int start = int(mail.indexOf("\r\n\r\n", named));
    const int end = int(mail.indexOf("\r\n--", start));
    if (start < 0 || end < 0)
        return {};
    // Adding 4 skips the blank-line separator itself, so only the Base64 body is decoded.
    return QByteArray::fromBase64(mail.mid(start + 4, end - start - 4));
}

// Runs pdfdetach -list on the file, waiting at most 60 seconds, and keeps what follows the first
// ": " on each output line; if the tool cannot run or prints nothing, the list is empty.
QStringList embeddedFiles(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdfdetach"), {QStringLiteral("-list"), pdf});
    process.waitForFinished(60000);
    QStringList names;
    for (const QString &line : QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (line.contains(QStringLiteral(": ")))
            names << line.section(QStringLiteral(": "), 1);
    return names;
}

}

// Mailing invoices as hybrid PDFs: one mail per customer to the customer's addresses.
class TestInvoiceMailing : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void oneMailPerCustomerWithItsHybridPdfs();
    void withoutEmbeddingNoFieldOfTheEInvoiceIsNeeded();
    void incompleteMailSettingsSendNothing();
    void commandLineSaysPerCustomerWhatHappened();

private:
    // Builds a new report object and mailing for every call, so no state is carried from one send
    // to the next.
    QList<InvoiceMailOutcome> send(const QStringList &numbers);
    QString received() const { return m_inst.folder + QStringLiteral("/received"); }

    test::TestInstallation m_inst;
    std::unique_ptr<TdmAllData> m_data;
    test::LocalServer m_server;
    // Invoice numbers as returned by addInvoice.
    QString m_zahn1, m_zahn2, m_leer, m_wien;
};

void TestInvoiceMailing::init()
{
    run().reset(QDate(2025, 3, 20));
    m_inst = test::freshInstallation(QStringLiteral("invoicemailing"));
    m_data = m_inst.connect();
    Fixture::insertMasterData(*m_data);
    using L = Fixture::Line;
    // The two invoices for kDrZahn have another customer's invoice between them, so grouping must
    // join numbers that are not adjacent.
    m_zahn1 = Fixture::addInvoice(*m_data, Fixture::kDrZahn, {L{Fixture::kKrone, 1, 98.76, 7}}, QDate(2025, 3, 14));
    m_leer = Fixture::addInvoice(*m_data, Fixture::kOhneStrasse, {L{Fixture::kModell, 1, 12.5, 7}}, QDate(2025, 3, 14));
    m_zahn2 = Fixture::addInvoice(*m_data, Fixture::kDrZahn, {L{Fixture::kPrivat, 1, 45, 19}}, QDate(2025, 3, 14));
    m_wien = Fixture::addInvoice(*m_data, Fixture::kWien, {L{Fixture::kModell, 1, 12.5, 7}}, QDate(2025, 3, 14));
    // If the server cannot start, QVERIFY2 ends init here, and the mail settings are never
    // written.
    QVERIFY2(test::XmlMailFixture::startServer(m_server, m_inst.folder), qPrintable(m_server.error()));
    test::XmlMailFixture::setMailSettings(*m_data, m_inst.cipherKey, m_server.port());
}

void TestInvoiceMailing::cleanup()
{
    m_server.stop();
    m_data.reset();
}

QList<InvoiceMailOutcome> TestInvoiceMailing::send(const QStringList &numbers)
{
    TfrmQReps reports(*m_data);
    return InvoiceMailing(*m_data, reports, m_inst.cipherKey, QString()).send(numbers);
}

void TestInvoiceMailing::oneMailPerCustomerWithItsHybridPdfs()
{
    // The customers are interleaved in the input, yet there is one outcome line per customer, in
    // the order each customer first appears: ZAHN, LEER, WIEN.
    const QList<InvoiceMailOutcome> outcomes = send({m_zahn1, m_leer, m_zahn2, m_wien});
    QStringList lines;
    for (const InvoiceMailOutcome &outcome : outcomes)
        lines << outcome.line();
    QCOMPARE(lines, (QStringList{
                        "ZAHN: 2 Rechnungen an praxis@zahn.example, abrechnung@zahn.example gesendet",
                        "LEER: nicht gesendet: Für die E-Rechnung " + m_leer + " fehlt: Straße des Kunden.",
                        "WIEN: nicht gesendet: Email-Adresse des Kunden fehlt",
                    }));

    // LEER fails the e-invoice check and WIEN has no address, so exactly one mail reaches the
    // server.
    const QList<test::ReceivedMail> mails = test::receivedMails(received());
    QCOMPARE(mails.size(), 1);
    QCOMPARE(mails.first().recipients, (QStringList{"praxis@zahn.example", "abrechnung@zahn.example"}));
    QCOMPARE(mails.first().from, QStringLiteral("labor@dentallabor.de"));
    const QByteArray content = mails.first().content;
    QVERIFY(content.contains(("Subject: Rechnungen " + m_zahn1 + ", " + m_zahn2).toUtf8()));
    // Removing quoted-printable soft line breaks lets the sentence match even where the encoder
    // wrapped it.
    QVERIFY(QByteArray(content).replace("=\r\n", "").contains("Die elektronische Rechnung (ZUGFeRD/Factur-X, EN 16931)"));
    const QString folder = test::freshWorkFolder(QStringLiteral("invoicemailing-attachments"));
    // Each PDF is written to a file because pdfdetach reads from disk; each must carry exactly one
    // embedded file, factur-x.xml.
    for (const QString &nr : {m_zahn1, m_zahn2}) {
        const QByteArray pdf = attachment(content, QStringLiteral("Rechnung %1.pdf").arg(nr));
        QVERIFY2(pdf.startsWith("%PDF-1.7"), qPrintable(nr));
        QFile file(QDir(folder).filePath(nr + QStringLiteral(".pdf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pdf);
        file.close();
        QCOMPARE(embeddedFiles(file.fileName()), QStringList{QStringLiteral("factur-x.xml")});
    }
}

void TestInvoiceMailing::withoutEmbeddingNoFieldOfTheEInvoiceIsNeeded()
{
    // With embedding switched off, LEER's invoice, which lacks the customer's street, is sent as a
    // plain PDF; the commit makes the change visible to send.
    m_data->db().execute(QStringLiteral("UPDATE LABORDATEN SET ERECHNUNGEINBETTEN = 'F'"));
    m_data->CommitChanges();
    const QList<InvoiceMailOutcome> outcomes = send({m_leer});
    QCOMPARE(outcomes.size(), 1);
    QVERIFY2(outcomes.first().sent, qPrintable(outcomes.first().line()));
    const QList<test::ReceivedMail> mails = test::receivedMails(received());
    QCOMPARE(mails.size(), 1);
    QCOMPARE(mails.first().recipients, QStringList{"leer@praxis.example"});
    QVERIFY(!attachment(mails.first().content, QStringLiteral("Rechnung %1.pdf").arg(m_leer)).isEmpty());
    // Its text promises no e-invoice.
    QVERIFY(!QByteArray(mails.first().content).replace("=\r\n", "").contains("elektronische Rechnung"));
}

void TestInvoiceMailing::incompleteMailSettingsSendNothing()
{
    // Without a mail server, send must throw kXmlMailSettingsIncomplete instead of returning; the
    // received folder stays empty.
    m_data->db().execute(QStringLiteral("UPDATE LABORDATEN SET SMTPSERVER = NULL"));
    m_data->CommitChanges();
    try {
        send({m_zahn1});
        QFAIL("sent without a mail server");
    } catch (const std::runtime_error &e) {
        QCOMPARE(QString::fromUtf8(e.what()), kXmlMailSettingsIncomplete);
    }
    QVERIFY(test::receivedMails(received()).isEmpty());
}

void TestInvoiceMailing::commandLineSaysPerCustomerWhatHappened()
{
    m_data.reset();  // the command opens the database itself
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    AdminCommands commands(m_inst.paths, m_inst.cipherKey, outStream, errStream);
    // Both checks look only at the argument list.
    QVERIFY(AdminCommands::isAdminCommand({"velmodental", "--send-invoices"}));
    QVERIFY(AdminCommands::needsGraphics({"velmodental", "--send-invoices"}));
    // The numbers come in one comma-separated argument with a space after the comma.
    const int exitCode = commands.run({QStringLiteral("velmodental"), QStringLiteral("--send-invoices"),
                                       QStringLiteral("--documents"), m_zahn1 + QStringLiteral(", ") + m_wien});
    outStream.flush();
    errStream.flush();
    QCOMPARE(exitCode, 1);  // WIEN has no address
    QCOMPARE(out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             (QStringList{"ZAHN: Rechnung " + m_zahn1 + " an praxis@zahn.example, abrechnung@zahn.example gesendet",
                          "WIEN: nicht gesendet: Email-Adresse des Kunden fehlt"}));
    QCOMPARE(test::receivedMails(received()).size(), 1);

    // Without --documents the command returns 2, unlike the 1 for a run where a customer was not
    // sent.
    QCOMPARE(commands.run({QStringLiteral("velmodental"), QStringLiteral("--send-invoices")}), 2);
}

QTEST_MAIN(TestInvoiceMailing)
#include "tst_invoicemailing.moc"
