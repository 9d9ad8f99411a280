#pragma once
#include "common/httpdownload.h"

#include <QString>

namespace velmo {

class TdmAllData;

// The proxy settings of the laboratory, kept as name=value lines in LABORDATEN.PROXY:
// "UseProxy" ("T"/"F"), "Host", "Port", "BasicAuthentication" ("T"/"F"), "Name", "Password".
// The password is stored enciphered with the installation's key; a plain password that an older version
// stored is still read (and enciphered at the next save). An empty column reads as the proxy switched off.

// The settings of a stored text. A port that is not a whole number keeps the port of `previous`.
TProxyOptions proxyOptionsFromText(const QString &text, const QString &cipherKey, const TProxyOptions &previous = {});

// What the proxy window edits.
struct ProxyForm
{
    bool useProxy = false;
    QString host;
    QString port = QStringLiteral("0");  // as typed
    bool basicAuthentication = false;
    QString name;
    QString password;
    // The stored password was enciphered with another key: it cannot be shown, and it is kept as stored
    // unless a new one is typed.
    bool passwordUnreadable = false;
};

// The check made on every attempt to close the proxy window: a port that is not a whole number becomes
// "0"; with the proxy switched on that is refused (the window stays open with kProxyPortMessage).
struct ProxyPortCheck
{
    QString port;
    bool mayClose = true;
};
ProxyPortCheck checkProxyPort(const QString &port, bool useProxy);
inline const QString kProxyPortMessage = QStringLiteral("Port muß einen numerischen Wert haben.");

// Reads and writes LABORDATEN.PROXY.
class ProxyStore
{
public:
    ProxyStore(TdmAllData &data, const QString &cipherKey) : m_data(data), m_cipherKey(cipherKey) {}

    // The settings every download uses.
    TProxyOptions ReadProxyOptions();

    ProxyForm load();
    // Writes the six lines (the port as typed; a password that cannot be read stays as stored unless a
    // new one was typed) and commits.
    void save(const ProxyForm &form);

private:
    QString storedText();

    TdmAllData &m_data;
    QString m_cipherKey;
};

}
