/*
 * Tests the SMTP helpers: splitting an address field, judging single addresses, mapping numeric
 * SSL/TLS choices and a login flag to an SmtpTls mode, and sendMail. The sending cases use a local
 * Python SMTP server that stores each received message in a folder, which test::receivedMails
 * reads back. They check the envelope and the MIME layout, which partsOf takes apart. They cover
 * STARTTLS and implicit TLS with and without the server's CA file. They also check that line
 * breaks, a wrong password and a vanished server fail with an error, and that the error text does
 * not contain a password.
 */
#include "common/mailsender.h"
#include "support/localservers.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

using namespace velmo;

namespace {

// One part of a multipart body. Its headers run up to the first empty line, and each kept line
// ends in a plain LF.
struct MimePart
{
    QByteArray headers;
    QByteArray body;  // as it travelled (not decoded)
};

// Returns the trimmed value of the first header whose name matches regardless of case, or an empty
// array if there is none. For example, "subject: X" matched with Subject gives "X". Lines are
// split on LF and trimmed, so CR endings do not matter.
QByteArray headerValue(const QByteArray &headers, const QByteArray &name)
{
    for (const QByteArray &line : headers.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.toLower().startsWith(name.toLower() + ":"))
            return trimmed.mid(name.size() + 1).trimmed();
    }
    return {};
}

// The message's headers and the parts of its multipart body.
QList<MimePart> partsOf(const QByteArray &message, QByteArray *topHeaders)
{
    // The first CRLF CRLF ends the top headers, and the body starts four bytes after it.
    const qsizetype split = message.indexOf("\r\n\r\n");
    *topHeaders = message.left(split);
    // Continued header lines belong to the line before.
    QByteArray unfolded = *topHeaders;
    // Unfolding turns a CRLF followed by a space or tab into one space, so a boundary on a
    // continuation line of Content-Type is still found.
    unfolded.replace("\r\n ", " ").replace("\r\n\t", " ");
    *topHeaders = unfolded;
    const QByteArray type = headerValue(unfolded, "Content-Type");
    // Takes the boundary with or without quotes, up to a quote or semicolon. Without a boundary
    // the message has no parts, and an empty list is returned.
    const QRegularExpression boundaryPattern(QStringLiteral("boundary=\"?([^\";]+)\"?"));
    const QString boundary = boundaryPattern.match(QString::fromLatin1(type)).captured(1);
    QList<MimePart> parts;
    if (boundary.isEmpty())
        return parts;
    // Splitting on LF and chopping a trailing CR accepts both CRLF and bare LF line ends.
    const QList<QByteArray> pieces = message.mid(split + 4).split('\n');
    MimePart *current = nullptr;
    bool inHeaders = false;
    for (QByteArray line : pieces) {
        if (line.endsWith('\r'))
            line.chop(1);
        // Any line starting with "--" and the boundary opens a part, including the closing
        // delimiter. Text before the first boundary is skipped because there is no current part
        // yet.
        if (line.startsWith("--" + boundary.toLatin1())) {
            parts.append(MimePart{});
            // current is taken again after every append, because appending may move the list's
            // elements.
            current = &parts.last();
            inHeaders = true;
            continue;
        }
        if (!current)
            continue;
        if (inHeaders) {
            if (line.isEmpty())
                inHeaders = false;
            else
                current->headers += line + "\n";
        } else {
            current->body += line + "\n";
        }
    }
    // Only a headerless last part is dropped. All earlier parts are returned as parsed.
    if (!parts.isEmpty() && parts.last().headers.isEmpty())
        parts.removeLast();  // after the closing boundary
    return parts;
}

// Returns what it wrote, so the test can compare each decoded attachment with it.
QByteArray writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return content;
}

}

class TestMailSender : public QObject
{
    Q_OBJECT

private slots:
    void addressLists_data();
    void addressLists();
    void usableAddresses_data();
    void usableAddresses();
    void laboratoryChoices_data();
    void laboratoryChoices();

    void oneMessageWithTwoRecipientsAndAttachments();
    void lineBreaksAreRefusedBeforeConnecting_data();
    void lineBreaksAreRefusedBeforeConnecting();
    void encryptedConnections_data();
    void encryptedConnections();
    void aWrongPasswordFailsWithoutShowingIt();
    void aServerThatIsNotThereFails();

private:
    SmtpSettings plainServer(const test::LocalServer &server) const;
};

void TestMailSender::addressLists_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("addresses");
    QTest::newRow("one") << "praxis@zahnarzt.de" << QStringList{"praxis@zahnarzt.de"};
    QTest::newRow("comma") << "a@x.de, b@y.de" << QStringList{"a@x.de", "b@y.de"};
    // Commas and semicolons both separate addresses, and empty pieces, such as the one after a
    // trailing semicolon, are dropped.
    QTest::newRow("semicolon") << "a@x.de;b@y.de;" << QStringList{"a@x.de", "b@y.de"};
    // Display names and angle brackets are removed, and a comma inside quotes does not split the
    // field.
    QTest::newRow("named") << "Dr. Zahn <zahn@praxis.de>, \"Praxis, Empfang\" <empfang@praxis.de>"
                           << QStringList{"zahn@praxis.de", "empfang@praxis.de"};
    QTest::newRow("blank") << "  " << QStringList{};
    QTest::newRow("only separators") << " , ; " << QStringList{};
    // The part with the line break stays whole (and is refused as an address).
    QTest::newRow("line break before angles") << "a@x.de\r\nRCPT TO:<b@y.de>, c@z.de"
                                              << QStringList{"a@x.de\r\nRCPT TO:<b@y.de>", "c@z.de"};
}

void TestMailSender::addressLists()
{
    QFETCH(QString, field);
    QFETCH(QStringList, addresses);
    QCOMPARE(mailAddressList(field), addresses);
}

void TestMailSender::usableAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("usable");
    QTest::newRow("plain") << "praxis@zahnarzt.de" << true;
    QTest::newRow("umlaut") << "müller@zahnarzt.de" << true;
    // A CR or LF anywhere, a blank, a missing or doubled @, nothing before the @, or an angle
    // bracket each make an address unusable. Non-ASCII letters are allowed.
    QTest::newRow("line feed") << "a@x.de\nRCPT TO:<b@y.de>" << false;
    QTest::newRow("carriage return") << "a@x.de\r" << false;
    QTest::newRow("header injection") << "a@x.de\r\nBcc: b@y.de" << false;
    QTest::newRow("blank inside") << "a b@x.de" << false;
    QTest::newRow("no at") << "praxis.de" << false;
    QTest::newRow("two at") << "a@b@x.de" << false;
    QTest::newRow("nothing before at") << "@x.de" << false;
    QTest::newRow("angle") << "a@x.de>" << false;
    QTest::newRow("empty") << "" << false;
}

void TestMailSender::usableAddresses()
{
    QFETCH(QString, address);
    QFETCH(bool, usable);
    QCOMPARE(isUsableMailAddress(address), usable);
}

void TestMailSender::laboratoryChoices_data()
{
    QTest::addColumn<int>("ssl");
    QTest::addColumn<int>("tls");
    QTest::addColumn<bool>("logsIn");
    QTest::addColumn<SmtpTls>("expected");
    // The rows trace the mapping: tls 0 gives None, 1 gives Implicit, and 2 gives
    // StartTlsRequired. tls 3 gives StartTlsRequired with a login but StartTlsWhenOffered without
    // one. In these rows the ssl value never changes the result.
    QTest::newRow("no TLS support") << 3 << 0 << true << SmtpTls::None;
    QTest::newRow("implicit") << 3 << 1 << true << SmtpTls::Implicit;
    QTest::newRow("implicit without SSL method") << -1 << 1 << true << SmtpTls::Implicit;
    QTest::newRow("require") << 0 << 2 << false << SmtpTls::StartTlsRequired;
    QTest::newRow("explicit with login") << 3 << 3 << true << SmtpTls::StartTlsRequired;
    QTest::newRow("explicit without login") << 3 << 3 << false << SmtpTls::StartTlsWhenOffered;
    QTest::newRow("explicit, no SSL, login") << -1 << 3 << true << SmtpTls::StartTlsRequired;
}

void TestMailSender::laboratoryChoices()
{
    QFETCH(int, ssl);
    QFETCH(int, tls);
    QFETCH(bool, logsIn);
    QFETCH(SmtpTls, expected);
    QCOMPARE(smtpTlsOf(ssl, tls, logsIn), expected);
}

SmtpSettings TestMailSender::plainServer(const test::LocalServer &server) const
{
    SmtpSettings settings;
    settings.server = QStringLiteral("127.0.0.1");
    // Only the address, port and a 10-second connect timeout are set. TLS and login keep the
    // defaults of SmtpSettings.
    settings.port = server.port();
    settings.connectTimeoutMs = 10000;
    return settings;
}

void TestMailSender::oneMessageWithTwoRecipientsAndAttachments()
{
    const QString work = test::freshWorkFolder(QStringLiteral("mailsender-mime"));
    test::LocalServer server;
    QVERIFY2(server.start(QStringLiteral("smtpserver.py"), {QStringLiteral("--folder"), work + "/received"}),
             qPrintable(server.error()));
    const QByteArray first = writeFile(work + "/R1-000.xml", "<?xml version=\"1.0\"?>\n<Laborabrechnung/>\n");
    // The PDF is longer than one Base64 line and ends in non-ASCII bytes, so both line wrapping
    // and binary content are exercised.
    const QByteArray second = writeFile(work + "/Rechnung R2.PDF", "%PDF-1.4\n" + QByteArray(3000, 'x') + "\xC3\xA4\n");

    MailMessage message;
    message.from = QStringLiteral("labor@dentallabor.de");
    message.to = {QStringLiteral("praxis@zahnarzt.de"), QStringLiteral("abrechnung@zahnarzt.de")};
    message.subject = QStringLiteral("XML-Dateien");
    message.body = QStringLiteral("Mit Freundlichen Grüßen");
    message.attachments = {work + "/R1-000.xml", work + "/Rechnung R2.PDF"};
    // The Date header counts whole seconds.
    const QDateTime beforeSending = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
    const MailResult result = sendMail(plainServer(server), message);
    // afterSending is taken at once, so the Date header must fall between the truncated start and
    // this moment.
    const QDateTime afterSending = QDateTime::currentDateTime();
    QVERIFY2(result.sent(), qPrintable(result.error));
    QCOMPARE(result.result, 0);

    const QList<test::ReceivedMail> mails = test::receivedMails(work + "/received");
    QCOMPARE(mails.size(), 1);
    const test::ReceivedMail &mail = mails.first();
    QCOMPARE(mail.from, QStringLiteral("labor@dentallabor.de"));
    // Both recipients arrive in one transaction, stored as one message.
    QCOMPARE(mail.recipients, (QStringList{"praxis@zahnarzt.de", "abrechnung@zahnarzt.de"}));

    QByteArray headers;
    const QList<MimePart> parts = partsOf(mail.content, &headers);
    QCOMPARE(headerValue(headers, "Subject"), QByteArray("XML-Dateien"));
    QCOMPARE(headerValue(headers, "From"), QByteArray("labor@dentallabor.de"));
    QCOMPARE(headerValue(headers, "To"), QByteArray("praxis@zahnarzt.de, abrechnung@zahnarzt.de"));
    // The Message-ID must be a single angle-bracketed id whose domain is the sender's.
    QVERIFY(QRegularExpression(QStringLiteral("^<[^@<>]+@dentallabor\\.de>$"))
                .match(QString::fromLatin1(headerValue(headers, "Message-ID"))).hasMatch());
    const QDateTime date = QDateTime::fromString(QString::fromLatin1(headerValue(headers, "Date")), Qt::RFC2822Date);
    QVERIFY2(date.isValid(), headerValue(headers, "Date").constData());
    QVERIFY2(date >= beforeSending && date <= afterSending, headerValue(headers, "Date").constData());
    QCOMPARE(headerValue(headers, "Mime-Version"), QByteArray("1.0"));

    // Three parts: the text first, then the attachments in the order they were given.
    QCOMPARE(parts.size(), 3);
    QVERIFY(headerValue(parts[0].headers, "Content-Type").startsWith("text/plain; charset=UTF-8"));
    QCOMPARE(headerValue(parts[0].headers, "Content-Transfer-Encoding"), QByteArray("quoted-printable"));
    // The UTF-8 text travels quoted-printable, so each non-ASCII byte appears as "=" followed by
    // two hex digits.
    QVERIFY2(parts[0].body.contains("Mit Freundlichen Gr=C3=BC=C3=9Fen"), parts[0].body.constData());
    const QList<QByteArray> expected{first, second};
    const QStringList names{"R1-000.xml", "Rechnung R2.PDF"};
    const QList<QByteArray> types{"application/xml", "application/pdf"};
    for (int i = 0; i < 2; ++i) {
        const MimePart &part = parts[i + 1];
        QCOMPARE(headerValue(part.headers, "Content-Transfer-Encoding"), QByteArray("base64"));
        QVERIFY2(headerValue(part.headers, "Content-Type").startsWith(types[i]), part.headers.constData());
        QVERIFY2(headerValue(part.headers, "Content-Disposition").contains("filename=\"" + names[i].toLatin1() + "\""),
                 part.headers.constData());
        // The Base64 lines are joined before decoding, because partsOf put an LF after each line.
        QByteArray base64 = part.body;
        base64.replace("\n", "");
        QCOMPARE(QByteArray::fromBase64(base64), expected[i]);
    }
}

void TestMailSender::lineBreaksAreRefusedBeforeConnecting_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("subject");
    // Each row hides a line break in one field, and sendMail must refuse the message before
    // connecting.
    QTest::newRow("recipient") << "labor@dentallabor.de" << "a@x.de\r\nRCPT TO:<b@y.de>" << "XML-Dateien";
    QTest::newRow("sender") << "labor@dentallabor.de\nBcc: b@y.de" << "a@x.de" << "XML-Dateien";
    QTest::newRow("subject") << "labor@dentallabor.de" << "a@x.de" << "XML\r\nBcc: b@y.de";
}

void TestMailSender::lineBreaksAreRefusedBeforeConnecting()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, subject);
    const QString work = test::freshWorkFolder(QStringLiteral("mailsender-linebreaks"));
    test::LocalServer server;
    QVERIFY2(server.start(QStringLiteral("smtpserver.py"), {QStringLiteral("--folder"), work + "/received"}),
             qPrintable(server.error()));
    MailMessage message;
    message.from = from;
    message.to = {to};
    message.subject = subject;
    message.body = QStringLiteral("Text");
    const MailResult result = sendMail(plainServer(server), message);
    // -1 is the failure result, and the error text must stay on a single line.
    QCOMPARE(result.result, -1);
    QVERIFY(!result.error.isEmpty());
    QVERIFY(!result.error.contains(QLatin1Char('\n')));
    // A good message afterwards is the only one the server ever got.
    message.from = QStringLiteral("labor@dentallabor.de");
    message.to = {QStringLiteral("a@x.de")};
    message.subject = QStringLiteral("XML-Dateien");
    // A good message afterwards shows the server still works. A count of one then proves the
    // refused message never arrived.
    QVERIFY(sendMail(plainServer(server), message).sent());
    const QList<test::ReceivedMail> mails = test::receivedMails(work + "/received");
    QCOMPARE(mails.size(), 1);
    QCOMPARE(mails.first().recipients, QStringList{"a@x.de"});
    QVERIFY(!mails.first().content.contains("Bcc"));
}

void TestMailSender::encryptedConnections_data()
{
    QTest::addColumn<QString>("serverTls");
    QTest::addColumn<SmtpTls>("clientTls");
    QTest::addColumn<bool>("withCa");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<bool>("encrypted");
    // Without the CA the server's certificate is refused and nothing is sent. StartTlsRequired
    // against a server that offers no TLS fails even with the CA.
    QTest::newRow("STARTTLS, own certificate unknown") << "starttls" << SmtpTls::StartTlsRequired << false << false << false;
    QTest::newRow("STARTTLS, its CA configured") << "starttls" << SmtpTls::StartTlsRequired << true << true << true;
    QTest::newRow("STARTTLS when offered") << "starttls" << SmtpTls::StartTlsWhenOffered << true << true << true;
    QTest::newRow("implicit TLS, certificate unknown") << "implicit" << SmtpTls::Implicit << false << false << false;
    QTest::newRow("implicit TLS, its CA configured") << "implicit" << SmtpTls::Implicit << true << true << true;
    QTest::newRow("STARTTLS required, server without") << "none" << SmtpTls::StartTlsRequired << true << false << false;
}

void TestMailSender::encryptedConnections()
{
    QFETCH(QString, serverTls);
    QFETCH(SmtpTls, clientTls);
    QFETCH(bool, withCa);
    QFETCH(bool, sent);
    QFETCH(bool, encrypted);
    const QString work = test::freshWorkFolder(QStringLiteral("mailsender-tls"));
    test::LocalServer server;
    QStringList arguments{"--folder", work + "/received", "--tls", serverTls, "--cert-folder", work};
    if (serverTls != QLatin1String("none"))
        arguments << "--user" << "labor" << "--password" << "geheim";
    QVERIFY2(server.start(QStringLiteral("smtpserver.py"), arguments), qPrintable(server.error()));

    SmtpSettings settings = plainServer(server);
    settings.tls = clientTls;
    settings.login = SmtpLogin::Default;
    settings.user = QStringLiteral("labor");
    settings.password = QStringLiteral("geheim");
    if (withCa)
        settings.caFile = work + "/cert.pem";
    MailMessage message;
    message.from = QStringLiteral("labor@dentallabor.de");
    message.to = {QStringLiteral("praxis@zahnarzt.de")};
    message.subject = QStringLiteral("XML-Dateien");
    message.body = QStringLiteral("Text");
    const MailResult result = sendMail(settings, message);
    QCOMPARE(result.sent(), sent);
    const QList<test::ReceivedMail> mails = test::receivedMails(work + "/received");
    QCOMPARE(mails.size(), sent ? 1 : 0);
    if (sent) {
        // The server records whether the session was encrypted and who logged in, and that login
        // must be the configured user.
        QCOMPARE(mails.first().encrypted, encrypted);
        QCOMPARE(mails.first().login, QStringLiteral("labor"));
    } else {
        QVERIFY(!result.error.isEmpty());
        // A failed attempt must not put the password into the error text.
        QVERIFY(!result.error.contains(QStringLiteral("geheim")));
    }
}

void TestMailSender::aWrongPasswordFailsWithoutShowingIt()
{
    const QString work = test::freshWorkFolder(QStringLiteral("mailsender-password"));
    test::LocalServer server;
    QVERIFY2(server.start(QStringLiteral("smtpserver.py"),
                          {"--folder", work + "/received", "--tls", "starttls", "--cert-folder", work, "--user",
                           "labor", "--password", "richtig"}),
             qPrintable(server.error()));
    SmtpSettings settings = plainServer(server);
    settings.tls = SmtpTls::StartTlsRequired;
    // Sasl login over STARTTLS with the right CA file, so the password is the only thing that can
    // fail.
    settings.login = SmtpLogin::Sasl;
    settings.user = QStringLiteral("labor");
    settings.password = QStringLiteral("falsch-Geheimnis");
    settings.caFile = work + "/cert.pem";
    MailMessage message;
    message.from = QStringLiteral("labor@dentallabor.de");
    message.to = {QStringLiteral("praxis@zahnarzt.de")};
    message.subject = QStringLiteral("XML-Dateien");
    const MailResult result = sendMail(settings, message);
    QCOMPARE(result.result, -1);
    QVERIFY(!result.error.isEmpty());
    QVERIFY(!result.error.contains(QStringLiteral("falsch-Geheimnis")));
    // Nothing may be stored after a refused login.
    QVERIFY(test::receivedMails(work + "/received").isEmpty());
}

void TestMailSender::aServerThatIsNotThereFails()
{
    const QString work = test::freshWorkFolder(QStringLiteral("mailsender-gone"));
    int port = 0;
    {
        test::LocalServer server;
        QVERIFY2(server.start(QStringLiteral("smtpserver.py"), {"--folder", work}), qPrintable(server.error()));
        port = server.port();
    }
    SmtpSettings settings;
    settings.server = QStringLiteral("127.0.0.1");
    settings.port = port;
    // A 5-second connect timeout bounds the wait for the connection attempt.
    settings.connectTimeoutMs = 5000;
    MailMessage message;
    message.from = QStringLiteral("labor@dentallabor.de");
    message.to = {QStringLiteral("praxis@zahnarzt.de")};
    const MailResult result = sendMail(settings, message);
    QCOMPARE(result.result, -1);
    QVERIFY(!result.error.isEmpty());
}

QTEST_GUILESS_MAIN(TestMailSender)
#include "tst_mailsender.moc"
