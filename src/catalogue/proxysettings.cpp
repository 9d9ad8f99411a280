/*
 * Reads and writes the proxy settings, kept as name=value lines in LABORDATEN.PROXY, with the
 * password stored through the stored-secret functions under a cipher key. Blank stored text falls
 * back to defaults with no proxy. proxyOptionsFromText builds the options that are used when
 * connecting, while load and save serve the settings form. save keeps the stored password
 * unchanged when it could not be read and the field was left empty, then updates or inserts the
 * row and commits.
 */
#include "catalogue/proxysettings.h"
#include "common/namevaluelist.h"
#include "common/storedsecret.h"
#include "data/datamodule.h"

#include <stdexcept>

namespace velmo {

namespace {

// Used whenever the stored text is blank: no proxy, no host, port 0, no authentication.
const QString kDefaultText = QStringLiteral(
    "UseProxy=F\r\nHost=\r\nPort=0\r\nBasicAuthentication=F\r\nName=\r\nPassword=\r\n");

QString flag(bool on) { return on ? QStringLiteral("T") : QStringLiteral("F"); }

bool isWholeNumber(const QString &text, int *value = nullptr)
{
    bool ok = false;
    // Trimmed first, so " 8080 " counts as 8080; the value is written only when the text is a
    // whole number.
    const int number = text.trimmed().toInt(&ok);
    if (ok && value)
        *value = number;
    return ok;
}

QString linesOf(bool useProxy, const QString &host, const QString &port, bool basic, const QString &name,
                const QString &storedPassword)
{
    NameValueList lines;
    lines.setValue(QStringLiteral("UseProxy"), flag(useProxy));
    lines.setValue(QStringLiteral("Host"), host);
    lines.setValue(QStringLiteral("Port"), port);
    lines.setValue(QStringLiteral("BasicAuthentication"), flag(basic));
    lines.setValue(QStringLiteral("Name"), name);
    lines.setValue(QStringLiteral("Password"), storedPassword);
    // Appends CRLF after the last line, in the manner of kDefaultText.
    return lines.text() + QStringLiteral("\r\n");
}

// A line break would add a line of its own to the stored text.
QString oneLine(QString text)
{
    return text.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
}

}

TProxyOptions proxyOptionsFromText(const QString &text, const QString &cipherKey, const TProxyOptions &previous)
{
    const NameValueList lines(text.trimmed().isEmpty() ? kDefaultText : text);
    // Starts from the previous options, so a port that is not a whole number keeps the previous
    // port.
    TProxyOptions options = previous;
    options.UseProxy = lines.value(QStringLiteral("UseProxy")) == QLatin1String("T");
    // The host is trimmed here but not in load, so the form shows it exactly as stored.
    options.Host = lines.value(QStringLiteral("Host")).trimmed();
    int port = 0;
    if (isWholeNumber(lines.value(QStringLiteral("Port")), &port))
        options.Port = port;
    options.BasicAuthentication = lines.value(QStringLiteral("BasicAuthentication")) == QLatin1String("T");
    options.Name = lines.value(QStringLiteral("Name"));
    options.Password = storedSecretToPlain(cipherKey, lines.value(QStringLiteral("Password")));
    return options;
}

ProxyPortCheck checkProxyPort(const QString &port, bool useProxy)
{
    if (isWholeNumber(port))
        return {port, true};
    // A port that is not a whole number becomes "0". The check passes only when the proxy is off:
    // "abc" with the proxy on gives {"0", false}.
    return {QStringLiteral("0"), !useProxy};
}

QString ProxyStore::storedText()
{
    // FIRST 1 reads a single row, even though save updates every row.
    return m_data.db().scalar(QStringLiteral("SELECT FIRST 1 PROXY FROM LABORDATEN")).toString();
}

TProxyOptions ProxyStore::ReadProxyOptions()
{
    return proxyOptionsFromText(storedText(), m_cipherKey);
}

ProxyForm ProxyStore::load()
{
    const QString text = storedText();
    const NameValueList lines(text.trimmed().isEmpty() ? kDefaultText : text);
    ProxyForm form;
    form.useProxy = lines.value(QStringLiteral("UseProxy")) == QLatin1String("T");
    form.host = lines.value(QStringLiteral("Host"));
    form.port = lines.value(QStringLiteral("Port"));
    form.basicAuthentication = lines.value(QStringLiteral("BasicAuthentication")) == QLatin1String("T");
    form.name = lines.value(QStringLiteral("Name"));
    const QString stored = lines.value(QStringLiteral("Password"));
    form.password = storedSecretToPlain(m_cipherKey, stored);
    form.passwordUnreadable = isUnreadableSecret(m_cipherKey, stored);
    return form;
}

void ProxyStore::save(const ProxyForm &form)
{
    QString password;
    // The password could not be read and the field was left empty: the stored text is copied back
    // unchanged, so it is not lost.
    if (form.passwordUnreadable && form.password.isEmpty()) {
        password = NameValueList(storedText()).value(QStringLiteral("Password"));
    } else {
        password = plainSecretToStored(m_cipherKey, form.password);
        // An empty result for a non-empty password means encryption failed; throwing here leaves
        // the stored settings as they were.
        if (password.isEmpty() && !form.password.isEmpty())
            throw std::runtime_error("Das Paßwort konnte nicht verschlüsselt werden.");
    }
    const QString text = linesOf(form.useProxy, oneLine(form.host), oneLine(form.port), form.basicAuthentication,
                                 oneLine(form.name), password);
    fb::Database &db = m_data.db();
    // When no row was updated, the table is empty, so one row is inserted.
    if (db.execute(QStringLiteral("UPDATE LABORDATEN SET PROXY = ?"), {text}) == 0)
        db.execute(QStringLiteral("INSERT INTO LABORDATEN (PROXY) VALUES (?)"), {text});
    m_data.CommitChanges();
}

}
