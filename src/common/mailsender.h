#pragma once
#include <QString>
#include <QStringList>
#include <atomic>

namespace velmo {

// How the connection to the mail server is protected.
enum class SmtpTls {
    None,                // plain SMTP, no STARTTLS
    Implicit,            // TLS from the first byte (smtps, usually port 465)
    StartTlsRequired,    // STARTTLS, and the send fails when the server does not offer it
    StartTlsWhenOffered, // STARTTLS when the server offers it, else plain
};

// Whether and how the client logs in.
enum class SmtpLogin {
    None,     // no login
    Default,  // user name and password with the best method the server offers
    Sasl,     // the same (the server's SASL methods)
};

struct SmtpSettings
{
    QString server;
    int port = 25;
    QString user;
    QString password;
    int connectTimeoutMs = 30000;  // 0: 30 seconds
    SmtpTls tls = SmtpTls::None;
    SmtpLogin login = SmtpLogin::None;
    // CA certificates trusted besides the system's (a file in PEM form); empty: the system's only.
    QString caFile;
};

// The laboratory data's mail choices as the client speaks them.
//   SMTPTLS 0 "No TLS Support"  -> plain
//           1 "Use Implicit TLS" -> TLS from the start
//           2 "Use Require TLS"  -> STARTTLS required
//           3 "Use Explicit TLS" -> STARTTLS when offered; required when the client logs in, so that a
//                                   password never crosses the network in clear against the choice of TLS
// SMTPSSL only chose among protocol versions of old: every choice now means TLS 1.2 or later, and
// "No SSL" (-1) no longer switches off the TLS that SMTPTLS asks for.
// SMTPAUTH 0 "None", 1 "Default", 2 "SASL".
SmtpTls smtpTlsOf(int smtpSsl, int smtpTls, bool logsIn);
SmtpLogin smtpLoginOf(int smtpAuth);

struct MailMessage
{
    QString from;
    QStringList to;          // one address each
    QString subject;
    QString body;            // plain text
    QStringList attachments; // full paths; each is attached as it is when the mail is sent
};

struct MailResult
{
    int result = -1;  // 0 sent, -1 failed
    QString error;    // why it failed; never holds a password

    bool sent() const { return result == 0; }
};

// The addresses of an address field: separated by "," or ";", blanks around them dropped, a
// "Name <address>" form reduced to the address. Empty parts are skipped.
QStringList mailAddressList(const QString &field);

// Whether a text can be handed to the mail server as an address: one "@" with text on both sides, no
// blank, no control character (a line break would let the text add commands or headers), no "<", ">".
bool isUsableMailAddress(const QString &address);

// Sends one message over SMTP: one RCPT per address, a MIME message with a UTF-8 text part and each
// attachment in base64, with Date and Message-ID. TLS peers are verified against the system's CAs (and
// the settings' CA file), host name included, with TLS 1.2 or later. Refuses (without connecting)
// addresses that are not usable and a subject with a line break. Never throws; may run in any thread.
MailResult sendMail(const SmtpSettings &settings, const MailMessage &message,
                    const std::atomic_bool *cancel = nullptr);

}
