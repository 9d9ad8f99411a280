#pragma once
// Servers that a test starts on 127.0.0.1 for itself (scripts in tests/fixtures/net): SMTP (with
// python3-aiosmtpd), HTTP and an HTTP proxy. Each listens on a free port it chooses and says which;
// the test waits for that line, with a bound, and ends the server when it is done.
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <memory>

namespace velmo::test {

class LocalServer
{
public:
    LocalServer() = default;
    LocalServer(const LocalServer &) = delete;
    LocalServer &operator=(const LocalServer &) = delete;
    ~LocalServer() { stop(); }

    // Starts tests/fixtures/net/<script> with the arguments and waits (at most `boundMs`) until it
    // names its port. False, with the reason in `error()`, when it does not.
    bool start(const QString &script, const QStringList &arguments, int boundMs = 20000)
    {
        stop();
        // Debian's interpreter: the server modules (python3-aiosmtpd, python3-cryptography) are its packages.
        QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
        if (python.isEmpty())
            python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::SeparateChannels);
        m_process->start(python, QStringList{fixturePath(QStringLiteral("net/") + script)} + arguments);
        if (!m_process->waitForStarted(boundMs)) {
            m_error = QStringLiteral("%1 startet nicht: %2").arg(script, m_process->errorString());
            return false;
        }
        QByteArray line;
        while (!line.endsWith('\n')) {
            if (!m_process->waitForReadyRead(boundMs)) {
                m_error = QStringLiteral("%1 nennt keinen Port: %2").arg(script,
                                                                        QString::fromLocal8Bit(m_process->readAllStandardError()));
                return false;
            }
            line += m_process->readLine();
        }
        const QByteArray text = line.trimmed();
        if (!text.startsWith("PORT ")) {
            m_error = QStringLiteral("%1: %2").arg(script, QString::fromLocal8Bit(text));
            return false;
        }
        m_port = text.mid(5).toInt();
        return m_port > 0;
    }

    void stop()
    {
        if (!m_process)
            return;
        m_process->terminate();
        if (!m_process->waitForFinished(10000)) {
            m_process->kill();
            m_process->waitForFinished(10000);
        }
        m_process.reset();
        m_port = 0;
    }

    int port() const { return m_port; }
    QString error() const { return m_error; }

private:
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
    QString m_error;
};

// A message the SMTP test server received.
struct ReceivedMail
{
    QString from;
    QStringList recipients;
    bool encrypted = false;
    QString login;
    QByteArray content;  // the message as received
};

// The messages the SMTP server wrote into its folder, in the order received.
inline QList<ReceivedMail> receivedMails(const QString &folder)
{
    QList<ReceivedMail> mails;
    for (int n = 1;; ++n) {
        QFile record(QDir(folder).filePath(QStringLiteral("mail-%1.json").arg(n)));
        if (!record.open(QIODevice::ReadOnly))
            break;
        const QJsonObject json = QJsonDocument::fromJson(record.readAll()).object();
        ReceivedMail mail;
        mail.from = json.value(QStringLiteral("from")).toString();
        for (const QJsonValue &to : json.value(QStringLiteral("rcpt")).toArray())
            mail.recipients << to.toString();
        mail.encrypted = json.value(QStringLiteral("tls")).toBool();
        mail.login = json.value(QStringLiteral("login")).toString();
        QFile content(QDir(folder).filePath(QStringLiteral("mail-%1.eml").arg(n)));
        if (content.open(QIODevice::ReadOnly))
            mail.content = content.readAll();
        mails << mail;
    }
    return mails;
}

// The JSON lines a server wrote into its log file.
inline QList<QJsonObject> loggedRequests(const QString &file)
{
    QList<QJsonObject> requests;
    QFile log(file);
    if (!log.open(QIODevice::ReadOnly))
        return requests;
    for (const QByteArray &line : log.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            requests << QJsonDocument::fromJson(line).object();
    return requests;
}

}
