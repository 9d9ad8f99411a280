#pragma once
#include <QString>
#include <curl/curl.h>
#include <memory>

namespace velmo::curl {

// What the HTTP and the mail routine share of libcurl.

// Initialises libcurl once per process (thread-safe).
void initOnce();

struct EasyDeleter
{
    void operator()(CURL *handle) const { curl_easy_cleanup(handle); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;

// A fresh handle, or null when libcurl cannot make one.
Easy newEasy();

// TLS as every transfer of the program speaks it: TLS 1.2 or later, the peer's certificate verified
// against the system's CAs (and `caFile` when one is named) and its name against the host.
void requireVerifiedTls(CURL *handle, const QString &caFile);

// Never uses a proxy from the environment (http_proxy …): only the configured one.
void noEnvironmentProxy(CURL *handle);

// The error text of a failed transfer: libcurl's detailed message when there is one.
QString errorText(CURLcode code, const char *detail);

}
