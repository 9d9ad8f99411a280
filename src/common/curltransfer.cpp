#include "common/curltransfer.h"

#include <QFileInfo>
#include <mutex>

namespace velmo::curl {

namespace {

// Where Debian keeps the system's CAs as single files; loaded beside a CA file of our own.
constexpr const char *kSystemCaFolder = "/etc/ssl/certs";

}

void initOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

Easy newEasy()
{
    initOnce();
    return Easy(curl_easy_init());
}

void requireVerifiedTls(CURL *handle, const QString &caFile)
{
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(handle, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(handle, CURLOPT_PROXY_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_PROXY_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty()) {
        // A CA file replaces libcurl's bundle: the system's CAs stay trusted through their folder.
        curl_easy_setopt(handle, CURLOPT_CAINFO, QFileInfo(caFile).absoluteFilePath().toLocal8Bit().constData());
        if (QFileInfo(QString::fromLatin1(kSystemCaFolder)).isDir())
            curl_easy_setopt(handle, CURLOPT_CAPATH, kSystemCaFolder);
    }
}

void noEnvironmentProxy(CURL *handle)
{
    curl_easy_setopt(handle, CURLOPT_PROXY, "");
}

QString errorText(CURLcode code, const char *detail)
{
    const QString text = detail && *detail ? QString::fromUtf8(detail) : QString::fromUtf8(curl_easy_strerror(code));
    return text.trimmed();
}

}
