/*
 * Turns SMTP settings and a message into one libcurl transfer. sendMail first checks the input and
 * that each attachment exists, so bad input fails before any connection is made. It then sets up
 * an easy handle with the URL, timeouts, cancel callback, TLS and login, a recipient list, a
 * header list and a MIME body: a UTF-8 text part plus one base64 part per file. The slist and MIME
 * wrappers free libcurl's structures on every return path. mailAddressList and isUsableMailAddress
 * split and vet address fields, and smtpTlsOf and smtpLoginOf map the stored numeric choices to
 * the enums.
 */
#include "common/mailsender.h"
#include "common/curltransfer.h"

#include <QDateTime>
#include <QFileInfo>
#include <QUuid>

namespace velmo {

namespace {

struct SlistDeleter
{
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

struct MimeDeleter
{
    void operator()(curl_mime *mime) const { curl_mime_free(mime); }
};
using Mime = std::unique_ptr<curl_mime, MimeDeleter>;

void append(Slist &list, const QByteArray &line)
{
    // curl_slist_append returns the list's head, which is the old pointer once the list is not
    // empty. Releasing first keeps reset from freeing the very list it takes back. When appending
    // fails, the list stays as it was and the line is left out.
    curl_slist *grown = curl_slist_append(list.get(), line.constData());
    if (grown) {
        (void)list.release();
        list.reset(grown);
    }
}

bool hasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

// A header text: plain when it is printable ASCII, else an encoded word in UTF-8.
QByteArray headerText(const QString &text)
{
    // "Befund" goes out as it is, while "Prüfung" holds a non-ASCII character and becomes
    // "=?UTF-8?B?" + base64 + "?=". An empty subject counts as ASCII.
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() >= 0x20 && c.unicode() < 0x7F;
    if (ascii)
        return text.toLatin1();
    return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

// A text part's lines end in CR LF.
QByteArray mailLines(const QString &text)
{
    QString lines = text;
    // Traced: "a\r\nb\rc" becomes "a\nb\nc", then "a\r\nb\r\nc". Pairs are joined first; otherwise
    // each CR LF would turn into two line ends.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    lines.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return lines.toUtf8();
}

QByteArray messageId(const QString &from)
{
    // For a sender name@host, the domain is "host". refusal has already required exactly one "@",
    // so the search always finds one here.
    const QString domain = from.mid(from.lastIndexOf(QLatin1Char('@')) + 1);
    return "<" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@" + domain.toUtf8() + ">";
}

QByteArray serverAddress(const SmtpSettings &settings)
{
    QString host = settings.server.trimmed();
    // "::1" becomes "[::1]" so that its colons are not read as the port separator; an address
    // already in brackets is kept.
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
        host = QLatin1Char('[') + host + QLatin1Char(']');  // an IPv6 address
    const QString scheme = settings.tls == SmtpTls::Implicit ? QStringLiteral("smtps") : QStringLiteral("smtp");
    return QStringLiteral("%1://%2:%3").arg(scheme, host).arg(settings.port).toUtf8();
}

int progress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto *cancel = static_cast<const std::atomic_bool *>(user);
    // A nonzero return makes libcurl stop the transfer with CURLE_ABORTED_BY_CALLBACK. A null flag
    // never stops it.
    return cancel && cancel->load() ? 1 : 0;
}

MailResult failed(const QString &error) { return {-1, error}; }

// Why the message cannot be sent as it is; empty when it can.
// The media type a mail program needs to show an attachment by its kind.
const char *attachmentType(const QString &suffix)
{
    static const struct {
        const char *suffix;
        const char *type;
    } kTypes[] = {{"pdf", "application/pdf"}, {"xml", "application/xml"}, {"csv", "text/csv"},
                  {"txt", "text/plain"},      {"zip", "application/zip"}};
    for (const auto &known : kTypes)
        if (suffix.compare(QLatin1String(known.suffix), Qt::CaseInsensitive) == 0)
            return known.type;
    return "application/octet-stream";
}

QString refusal(const SmtpSettings &settings, const MailMessage &message)
{
    // Line breaks become blanks so that the quoted address keeps the error text on one line.
    const auto shown = [](QString text) {
        return text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    };
    // The checks run in this order, and only the first failure is reported. Port 0 or 70000 is
    // refused, and so is a server name that holds a line break.
    if (settings.server.trimmed().isEmpty() || hasLineBreak(settings.server))
        return QStringLiteral("Kein Mailserver angegeben.");
    if (settings.port <= 0 || settings.port > 65535)
        return QStringLiteral("Der Port %1 des Mailservers ist ungültig.").arg(settings.port);
    if (!isUsableMailAddress(message.from))
        return QStringLiteral("Die Absenderadresse \"%1\" ist ungültig.").arg(shown(message.from));
    if (message.to.isEmpty())
        return QStringLiteral("Keine Empfängeradresse angegeben.");
    for (const QString &address : message.to)
        if (!isUsableMailAddress(address))
            return QStringLiteral("Die Empfängeradresse \"%1\" ist ungültig.").arg(shown(address));
    if (hasLineBreak(message.subject))
        return QStringLiteral("Der Betreff enthält einen Zeilenumbruch.");
    if (hasLineBreak(settings.user))
        return QStringLiteral("Der Benutzername enthält einen Zeilenumbruch.");
    return {};
}

}

SmtpTls smtpTlsOf(int smtpSsl, int smtpTls, bool logsIn)
{
    Q_UNUSED(smtpSsl);
    // Traced: (any, 3, true) gives StartTlsRequired and (any, 3, false) gives StartTlsWhenOffered.
    // Any value other than 1 to 3, such as 0 or 7, gives None. The SSL value does not change the
    // result.
    switch (smtpTls) {
    case 1:
        return SmtpTls::Implicit;
    case 2:
        return SmtpTls::StartTlsRequired;
    case 3:
        return logsIn ? SmtpTls::StartTlsRequired : SmtpTls::StartTlsWhenOffered;
    default:
        return SmtpTls::None;
    }
}

SmtpLogin smtpLoginOf(int smtpAuth)
{
    // Any value other than 1 or 2 turns the login off.
    switch (smtpAuth) {
    case 1:
        return SmtpLogin::Default;
    case 2:
        return SmtpLogin::Sasl;
    default:
        return SmtpLogin::None;
    }
}

QStringList mailAddressList(const QString &field)
{
    QStringList addresses;
    QString part;
    bool inAngles = false;
    bool inQuotes = false;
    const auto take = [&addresses](QString text) {
        text = text.trimmed();
        // A line break is never part of an address: such a part stays whole, and is refused.
        if (hasLineBreak(text)) {
            addresses << text;
            return;
        }
        const qsizetype open = text.lastIndexOf(QLatin1Char('<'));
        const qsizetype close = text.lastIndexOf(QLatin1Char('>'));
        if (open >= 0 && close > open)
            text = text.mid(open + 1, close - open - 1).trimmed();
        if (!text.isEmpty())
            addresses << text;
    };
    // A quote toggles only outside angle brackets, and brackets count only outside quotes. Traced:
    // "\"Doe, Jan\" <j@h>; k@h" keeps the quoted comma, splits at ";" and yields "j@h" and "k@h".
    // The separator itself is never added to a part, and "a@h,,b@h" yields two addresses.
    for (QChar c : field) {
        if (c == QLatin1Char('"') && !inAngles)
            inQuotes = !inQuotes;
        else if (c == QLatin1Char('<') && !inQuotes)
            inAngles = true;
        else if (c == QLatin1Char('>') && !inQuotes)
            inAngles = false;
        if ((c == QLatin1Char(',') || c == QLatin1Char(';')) && !inAngles && !inQuotes) {
            take(part);
            part.clear();
        } else {
            part += c;
        }
    }
    take(part);
    return addresses;
}

bool isUsableMailAddress(const QString &address)
{
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    // "a@b" passes; "@b", "a@", "ab" and "a@b@c" fail here.
    if (at <= 0 || at == address.size() - 1 || address.count(QLatin1Char('@')) != 1)
        return false;
    for (QChar c : address)
        if (c.unicode() <= 0x20 || c.unicode() == 0x7F || c == QLatin1Char('<') || c == QLatin1Char('>')
            || c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line
            || c.category() == QChar::Separator_Paragraph || c.isSpace())
            return false;
    return true;
}

MailResult sendMail(const SmtpSettings &settings, const MailMessage &message, const std::atomic_bool *cancel)
{
    const QString refused = refusal(settings, message);
    if (!refused.isEmpty())
        return failed(refused);
    for (const QString &path : message.attachments)
        if (!QFileInfo(path).isFile())
            return failed(QStringLiteral("Die Datei %1 gibt es nicht.").arg(path));

    curl::Easy easy = curl::newEasy();
    if (!easy)
        return failed(QStringLiteral("Die Netzwerkbibliothek kann nicht benutzt werden."));
    CURL *handle = easy.get();

    // Every byte array handed to libcurl lives until the transfer ends.
    char detail[CURL_ERROR_SIZE] = {};
    const QByteArray url = serverAddress(settings);
    const QByteArray from = "<" + message.from.toUtf8() + ">";
    curl_easy_setopt(handle, CURLOPT_URL, url.constData());
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // Only SMTP and SMTPS may be used, so the settings cannot steer the transfer to another
    // protocol.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl::noEnvironmentProxy(handle);
    // Zero or a negative value falls back to 30 seconds.
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                     long(settings.connectTimeoutMs > 0 ? settings.connectTimeoutMs : 30000));
    curl_easy_setopt(handle, CURLOPT_SERVER_RESPONSE_TIMEOUT, 120L);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, cancel);
    curl::requireVerifiedTls(handle, settings.caFile);
    switch (settings.tls) {
    case SmtpTls::StartTlsRequired:
        curl_easy_setopt(handle, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        break;
    case SmtpTls::StartTlsWhenOffered:
        curl_easy_setopt(handle, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
        break;
    case SmtpTls::Implicit:  // the smtps address
    case SmtpTls::None:
        break;
    }

    const QByteArray user = settings.user.toUtf8();
    const QByteArray password = settings.password.toUtf8();
    // Without a user name no login is made, and the password is not handed over. "AUTH=*" lets
    // libcurl choose among the server's mechanisms.
    if (settings.login != SmtpLogin::None && !user.isEmpty()) {
        curl_easy_setopt(handle, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, password.constData());
        curl_easy_setopt(handle, CURLOPT_LOGIN_OPTIONS, "AUTH=*");
    }

    curl_easy_setopt(handle, CURLOPT_MAIL_FROM, from.constData());
    Slist recipients;
    QStringList toHeader;
    for (const QString &address : message.to) {
        // Each address becomes its own RCPT command in angle brackets, and the same list fills the
        // To header.
        append(recipients, "<" + address.toUtf8() + ">");
        toHeader << address;
    }
    curl_easy_setopt(handle, CURLOPT_MAIL_RCPT, recipients.get());

    Slist headers;
    append(headers, "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1());
    append(headers, "From: " + message.from.toUtf8());
    append(headers, "To: " + toHeader.join(QStringLiteral(", ")).toUtf8());
    append(headers, "Subject: " + headerText(message.subject));
    append(headers, "Message-ID: " + messageId(message.from));
    // With a MIME post, libcurl sends this list as the mail's header lines.
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());

    Mime mime(curl_mime_init(handle));
    const QByteArray body = mailLines(message.body);
    curl_mimepart *text = curl_mime_addpart(mime.get());
    curl_mime_data(text, body.constData(), size_t(body.size()));
    curl_mime_type(text, "text/plain; charset=UTF-8");
    curl_mime_encoder(text, "quoted-printable");
    for (const QString &path : message.attachments) {
        const QFileInfo info(path);
        curl_mimepart *part = curl_mime_addpart(mime.get());
        // The part reads the file by its absolute path in the system's encoding. A call that does
        // not return CURLE_OK ends the send before connecting, and the wrappers free what was
        // built so far.
        if (curl_mime_filedata(part, info.absoluteFilePath().toLocal8Bit().constData()) != CURLE_OK)
            return failed(QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(path));
        // Only the file name, not the folder, is shown to the receiver.
        curl_mime_filename(part, info.fileName().toUtf8().constData());
        curl_mime_type(part, attachmentType(info.suffix()));
        curl_mime_encoder(part, "base64");
    }
    curl_easy_setopt(handle, CURLOPT_MIMEPOST, mime.get());

    const CURLcode code = curl_easy_perform(handle);
    // A cancel through the flag gets its own short text rather than libcurl's message.
    if (code == CURLE_ABORTED_BY_CALLBACK)
        return failed(QStringLiteral("Abgebrochen."));
    if (code != CURLE_OK)
        return failed(curl::errorText(code, detail));
    return {0, QString()};
}

}
