/*
 * Downloads one address over HTTP or HTTPS with libcurl into a file. httpDownload builds the
 * address with httpAddress and sets up a handle. libcurl then pushes the body through receive into
 * a QSaveFile beside the target, while progress polls the cancel flag and passes counts on to the
 * caller. Both callbacks reach their state through stack structures that live until
 * curl_easy_perform returns. Afterwards the checks run in a fixed order (curl error, HTTP status,
 * empty body, then commit), and only the commit replaces the target file.
 */
#include "common/httpdownload.h"
#include "common/curltransfer.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

namespace velmo {

namespace {

// Where the body goes: a temporary file beside the target, kept only when the answer counts.
struct Receiver
{
    // Points to httpDownload's QSaveFile. receive only writes into it; httpDownload commits or
    // discards it.
    QSaveFile *file = nullptr;
    qint64 received = 0;
    qint64 maxBytes = 0;
    bool tooLarge = false;
    bool writeFailed = false;
};

// Returning anything but the offered count, here 0, makes libcurl abort the transfer with a write
// error. The flags tell httpDownload which of the two cases it was.
size_t receive(char *data, size_t size, size_t count, void *user)
{
    auto *receiver = static_cast<Receiver *>(user);
    const qint64 bytes = qint64(size * count);
    // Checked before writing, so a refused chunk leaves none of its bytes in the file. With
    // maxBytes 100 and 90 received, a chunk of 20 is refused.
    if (receiver->received + bytes > receiver->maxBytes) {
        receiver->tooLarge = true;
        return 0;  // stops the transfer
    }
    if (receiver->file->write(data, bytes) != bytes) {
        receiver->writeFailed = true;
        return 0;
    }
    receiver->received += bytes;
    return size_t(bytes);
}

// Cancelling and the caller's progress report.
struct Watch
{
    const std::atomic_bool *cancel = nullptr;
    const std::function<void(qint64, qint64)> *report = nullptr;
    qint64 lastReceived = 0;  // nothing is reported before a byte or a size is known
    qint64 lastTotal = 0;
};

// A non-zero return makes libcurl stop with CURLE_ABORTED_BY_CALLBACK, which httpDownload reports
// as cancelled.
int progress(void *user, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t, curl_off_t)
{
    auto *watch = static_cast<Watch *>(user);
    if (watch->cancel && watch->cancel->load())
        return 1;
    // *report tests whether the caller set a function at all. The comparison skips calls while
    // neither count has changed, so the initial 0 of 0 is never passed on.
    if (*watch->report && (downloaded != watch->lastReceived || downloadTotal != watch->lastTotal)) {
        watch->lastReceived = downloaded;
        watch->lastTotal = downloadTotal;
        (*watch->report)(qint64(downloaded), qint64(downloadTotal));
    }
    return 0;
}

QByteArray bytesOf(const QString &text) { return text.toUtf8(); }

// The address for messages: without a login that may be written into it.
QString shownAddress(const QString &address)
{
    const QUrl url(address);
    // RemoveUserInfo drops "user:password@" from the address. An address QUrl cannot parse is
    // shown as it was given.
    return url.isValid() ? url.toString(QUrl::RemoveUserInfo) : address;
}

HttpDownloadResult failed(const QString &error) { return {kHttpFailed, error}; }

}

QString httpAddress(const QString &host, const QString &path)
{
    QString address = host.trimmed();
    if (!address.startsWith(QLatin1String("http"), Qt::CaseInsensitive))
        address.prepend(QStringLiteral("http://"));
    if (path.isEmpty())
        return address;
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    QString rest = path;
    while (rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1);
    return address + QLatin1Char('/') + rest;
}

HttpDownloadResult httpDownload(const QString &host, const QString &path, const QString &file,
                                const HttpDownloadOptions &options)
{
    const QString address = httpAddress(host, path);
    // Remembered so that redirects from an https address stay on https.
    const bool secure = address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    if (!secure && !address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        return failed(QStringLiteral("Keine http- oder https-Adresse: %1").arg(shownAddress(address)));

    curl::Easy easy = curl::newEasy();
    if (!easy)
        return failed(QStringLiteral("Die Netzwerkbibliothek kann nicht benutzt werden."));
    CURL *handle = easy.get();

    const QFileInfo target(file);
    if (!QDir().mkpath(target.absolutePath()))
        return failed(QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(target.absolutePath()));
    // QSaveFile writes to a temporary file in the target's folder, and the existing file stays
    // untouched until commit.
    QSaveFile body(target.absoluteFilePath());
    if (!body.open(QIODevice::WriteOnly))
        return failed(QStringLiteral("%1: %2").arg(target.absoluteFilePath(), body.errorString()));
    Receiver receiver;
    receiver.file = &body;
    receiver.maxBytes = options.maxBytes;

    // libcurl writes its error text here, so the buffer must outlive curl_easy_perform.
    char detail[CURL_ERROR_SIZE] = {};
    const QByteArray url = bytesOf(address);
    curl_easy_setopt(handle, CURLOPT_URL, url.constData());
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, detail);
    // Keeps libcurl from using signals for its timeouts, as required when it runs outside the main
    // thread.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    // Turns a status of 400 or above into a transfer error, so the body of an error page is not
    // handed to receive.
    curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, long(options.connectTimeoutSeconds));
    // Fewer than 1 byte per second for stallTimeoutSeconds counts as stalled and ends the
    // transfer.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, long(options.stallTimeoutSeconds));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, receive);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &receiver);
    // Must be 0, or libcurl never calls the progress function, and cancelling would not work.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, progress);
    Watch watch{options.cancel, &options.progress};
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &watch);
    curl::requireVerifiedTls(handle, options.caFile);

    // The byte arrays must live until the transfer ends.
    const QByteArray user = bytesOf(options.user.trimmed());
    const QByteArray password = bytesOf(options.password.trimmed());
    if (!user.isEmpty()) {
        curl_easy_setopt(handle, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        curl_easy_setopt(handle, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, password.constData());
    }

    const TProxyOptions &proxy = options.proxy;
    const QByteArray proxyHost = bytesOf(proxy.Host.trimmed());
    const QByteArray proxyUser = bytesOf(proxy.Name);
    const QByteArray proxyPassword = bytesOf(proxy.Password);
    // The proxy is used only when it is switched on and has a host; proxy login is sent only with
    // BasicAuthentication.
    if (proxy.UseProxy && !proxyHost.isEmpty()) {
        curl_easy_setopt(handle, CURLOPT_PROXY, proxyHost.constData());
        curl_easy_setopt(handle, CURLOPT_PROXYPORT, long(proxy.Port));
        curl_easy_setopt(handle, CURLOPT_PROXYTYPE, long(CURLPROXY_HTTP));
        if (proxy.BasicAuthentication) {
            curl_easy_setopt(handle, CURLOPT_PROXYAUTH, long(CURLAUTH_BASIC));
            curl_easy_setopt(handle, CURLOPT_PROXYUSERNAME, proxyUser.constData());
            curl_easy_setopt(handle, CURLOPT_PROXYPASSWORD, proxyPassword.constData());
        }
    } else {
        curl::noEnvironmentProxy(handle);
    }

    // Blocks until the transfer ends, fails or is stopped by a callback.
    const CURLcode code = curl_easy_perform(handle);
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);

    // Every failure path calls cancelWriting, so the temporary file is discarded and the target
    // keeps its old content. tooLarge and writeFailed are tested first because libcurl reports
    // both only as a write error.
    if (code != CURLE_OK) {
        body.cancelWriting();
        if (receiver.tooLarge)
            return failed(QStringLiteral("%1: die Antwort ist größer als %2 Bytes.")
                              .arg(shownAddress(address)).arg(options.maxBytes));
        if (receiver.writeFailed)
            return failed(QStringLiteral("%1: %2").arg(target.absoluteFilePath(), body.errorString()));
        if (code == CURLE_ABORTED_BY_CALLBACK)
            return failed(QStringLiteral("%1: abgebrochen.").arg(shownAddress(address)));
        return failed(QStringLiteral("%1: %2").arg(shownAddress(address), curl::errorText(code, detail)));
    }
    // Catches final statuses that FAILONERROR leaves alone, such as a 3xx answer without a
    // followed redirect.
    if (status < 200 || status > 299) {
        body.cancelWriting();
        return failed(QStringLiteral("%1: Antwort %2 des Servers.").arg(shownAddress(address)).arg(status));
    }
    // A complete 2xx answer without a body saves nothing and gives kHttpEmpty rather than
    // kHttpFailed.
    if (receiver.received == 0) {
        body.cancelWriting();
        return {kHttpEmpty, QStringLiteral("%1: leere Antwort.").arg(shownAddress(address))};
    }
    // The commit replaces the target with the temporary file. A failure here still leaves the old
    // target in place.
    if (!body.commit())
        return failed(QStringLiteral("%1: %2").arg(target.absoluteFilePath(), body.errorString()));
    // The final report gives received for both counts, also when the server never announced a
    // size.
    if (options.progress)
        options.progress(receiver.received, receiver.received);
    return {kHttpOk, QString()};
}

}
