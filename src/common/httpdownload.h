#pragma once
#include <QString>
#include <atomic>
#include <functional>

namespace velmo {

// The proxy every HTTP download of the program goes through when it is switched on.
struct TProxyOptions
{
    bool UseProxy = false;
    QString Host;
    int Port = 0;
    bool BasicAuthentication = false;
    QString Name;
    QString Password;

    bool operator==(const TProxyOptions &) const = default;
};

// What a download may use besides its address.
struct HttpDownloadOptions
{
    TProxyOptions proxy;
    // Basic authentication at the server; no login when the user is empty.
    QString user;
    QString password;
    // CA certificates trusted besides the system's (a file in PEM form); empty: the system's only.
    QString caFile;
    int connectTimeoutSeconds = 30;
    // A transfer that brings no byte for this long is given up.
    int stallTimeoutSeconds = 60;
    // A body larger than this is refused (nothing is saved).
    qint64 maxBytes = 256 * 1024 * 1024;
    // Set from another thread to stop the transfer; it then counts as failed.
    const std::atomic_bool *cancel = nullptr;
    // Told how far the body has come: the bytes received and the bytes announced (0 while the server
    // has not said). Called in the transfer's thread whenever the count changes, and once more with the
    // whole body after a complete download; none when empty.
    std::function<void(qint64 received, qint64 total)> progress;
};

// The results of a download.
inline constexpr int kHttpOk = 0;       // the file was saved
inline constexpr int kHttpEmpty = 254;  // the server answered with an empty body; nothing was saved
inline constexpr int kHttpFailed = 255; // any error: no connection, refused, not 2xx, cut off, …

struct HttpDownloadResult
{
    int result = kHttpFailed;
    QString error;  // what went wrong, for the log; never holds a password
};

// The address of a download: the host with "http://" in front unless it begins with "http" already,
// then the path, joined by exactly one "/".
QString httpAddress(const QString &host, const QString &path);

// Fetches host + path into `file`. Only http and https are spoken (redirects too, and from https only to
// https); https peers are verified against the system's CAs (and the options' CA file), host name
// included, with TLS 1.2 or later. Only a complete 2xx answer counts: an error page (404 …) is never
// saved. The body lands in a temporary file beside `file`, which replaces `file` only when the
// download is complete and not empty. Never throws; may run in any thread.
HttpDownloadResult httpDownload(const QString &host, const QString &path, const QString &file,
                                const HttpDownloadOptions &options = {});

}
