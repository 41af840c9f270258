// The one file that includes libcurl.
#include "vexa/net/XHttpClient.h"

#include <curl/curl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "vexa/core/XStrings.h"

namespace vx {

namespace {

void GlobalInit() {
    static std::once_flag s_once;
    // libcurl's global setup runs once per process, when the first client is made. call_once makes
    // a concurrent first construction wait until it is done.
    std::call_once(s_once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

enum class TXMethodKind { Head, Get, Post };

// The host of an address ("http://user@host:port/path" gives "host"), for messages.
std::string HostOf(const std::string& url) {
    size_t start = url.find("://");
    // Without "://" the whole text is treated as starting with the host part.
    start = start == std::string::npos ? 0 : start + 3;
    size_t end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // User information up to the last "@" is dropped.
    if (size_t at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
    if (authority.starts_with('[')) return authority.substr(0, authority.find(']') + 1);
    return authority.substr(0, authority.find(':'));
}

// A name of the reserved top-level domain "invalid": resolving it always fails, so it is never asked for.
bool IsInvalidDomain(const std::string& host) {
    // Compared in lower case with trailing dots removed, so "Host.INVALID." counts.
    std::string lower = LowerAscii(host);
    while (!lower.empty() && lower.back() == '.') lower.pop_back();
    // The bare name "invalid" counts too. "notinvalid" does not, because the suffix must begin
    // with a dot.
    return lower == "invalid" || lower.ends_with(".invalid");
}

// What went wrong with a transfer, in plain words.
std::string FailureWords(CURLcode code, long osError, const std::string& url, const std::string& proxyHost,
                         int timeoutMs, const char* detail) {
    // Known codes map to fixed sentences that name the address, the host or the proxy where the
    // failure concerns them. Other codes use libcurl's detailed message, or its generic text for
    // the code when that message is empty.
    switch (code) {
        case CURLE_URL_MALFORMAT:
            return "the address " + url + " is malformed";
        case CURLE_COULDNT_RESOLVE_HOST:
            return "the host name " + HostOf(url) + " is unknown";
        case CURLE_COULDNT_RESOLVE_PROXY:
            return "the proxy's host name " + proxyHost + " is unknown";
        case CURLE_COULDNT_CONNECT:
            // The socket's error number: errno, or on Windows its WSA number (10000 more).
            if (osError == ECONNREFUSED || osError == 10061) return "the server refused the connection";
            if (osError == ENETUNREACH || osError == EHOSTUNREACH || osError == 10051 || osError == 10065)
                return "the server cannot be reached";
            if (osError == ETIMEDOUT || osError == 10060)
                return "the server did not answer the connection in time";
            return "no connection to the server could be made";
        case CURLE_OPERATION_TIMEDOUT: {
            // The limit is shown in whole seconds when it divides evenly, else with one decimal:
            // 15000 gives "15 s", 2500 gives "2.5 s". Zero or less gives no number.
            if (timeoutMs <= 0) return "the server did not answer in time (time-out)";
            char limit[32];
            if (timeoutMs % 1000 == 0)
                std::snprintf(limit, sizeof limit, "%d s", timeoutMs / 1000);
            else
                std::snprintf(limit, sizeof limit, "%.1f s", timeoutMs / 1000.0);
            return std::string("the server did not answer in time (time-out after ") + limit + ")";
        }
        case CURLE_GOT_NOTHING:
            return "the server closed the connection without an answer";
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_PARTIAL_FILE:
            return "the connection broke off during the transfer";
        case CURLE_PEER_FAILED_VERIFICATION:
            return "the server's certificate could not be verified";
        case CURLE_SSL_CONNECT_ERROR:
            return "the secure connection could not be set up";
        case CURLE_WEIRD_SERVER_REPLY:
            return "the server's answer is no HTTP answer";
        default:
            return std::string("the transfer failed: ") +
                   (detail && *detail ? detail : curl_easy_strerror(code));
    }
}

}  // namespace

// Holds the curl handle and the settings kept across requests. The per-request fields are set at
// the start of Run and cleared at its end, so they point at a request only while it runs.
struct TXHttpClient::Impl {
    CURL* curl = nullptr;
    bool proxyEnabled = false;
    std::string proxyHost, proxyUser, proxyPassword;
    long proxyPort = 0;
    bool standardHeaders = false;
    int readTimeoutMs = kWorkerReadTimeoutMs;
    // Zero or less sets no overall limit.
    int totalTimeoutMs = 0;
    bool follow = false;
    int maxRedirects = kMaxRedirects;
    // Zero or less sets no size limit.
    int64_t maxBody = 0;

    // Per request.
    TXHttpClient* owner = nullptr;
    const TXSink* sink = nullptr;
    TXHttpResult* result = nullptr;
    // aborted is set when the sink or OnWork stopped the transfer, tooLarge when the body would
    // pass maxBody, and begun once OnWorkBegin was reported for the current answer.
    bool aborted = false, tooLarge = false, begun = false;
    // libcurl writes its detailed message here. It is emptied at the start of each Run.
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // Reports the start of the body first, if the headers did not. A chunk that would push the
    // total past maxBody is refused: with maxBody 1000 and 900 bytes received, a 200-byte chunk
    // returns 0, and libcurl stops with a write error. A sink that returns false stops the
    // transfer the same way. Only accepted bytes are counted.
    static size_t Write(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<Impl*>(user);
        const size_t n = size * count;
        self->Begin();
        if (self->maxBody > 0 && self->result->received + static_cast<int64_t>(n) > self->maxBody) {
            self->tooLarge = true;
            return 0;
        }
        if (self->sink && *self->sink && !(*self->sink)(data, n)) {
            self->aborted = true;
            return 0;
        }
        self->result->received += static_cast<int64_t>(n);
        return n;
    }

    // libcurl passes each header line, and the blank line ("\r\n" or "\n") ends a header block.
    // For a final answer the start is reported. For an interim 1xx answer or a redirect being
    // followed, begun is reset, so the next block reports its own status.
    static size_t Header(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<Impl*>(user);
        const size_t n = size * count;
        if (n <= 2 && (n == 0 || data[0] == '\r' || data[0] == '\n')) {
            long status = 0;
            curl_easy_getinfo(self->curl, CURLINFO_RESPONSE_CODE, &status);
            // The end of a final answer's headers (not an interim or a followed redirect).
            const bool redirect = status >= 300 && status < 400 && self->follow;
            if (status >= 200 && !redirect)
                self->Begin();
            else
                self->begun = false;
        }
        return n;
    }

    // OnWork returning false sets aborted, and the non-zero return makes libcurl end the transfer.
    // The upload counts are ignored.
    static int Progress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t, curl_off_t) {
        auto* self = static_cast<Impl*>(user);
        if (self->owner->OnWork && !self->owner->OnWork(dlNow, dlTotal)) {
            self->aborted = true;
            return 1;
        }
        return 0;
    }

    // Reports the status and the announced length once per answer and stores both in the result.
    // The length is -1 when the answer announces none.
    void Begin() {
        if (begun) return;
        begun = true;
        long status = 0;
        curl_off_t length = -1;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        result->status = static_cast<int>(status);
        result->contentLength = length;
        if (owner->OnWorkBegin) owner->OnWorkBegin(static_cast<int>(status), length);
    }

    // Checks the address, sets every option afresh on a reset handle, and runs the transfer on the
    // calling thread until it ends. It then maps the libcurl code and the flags set by the
    // callbacks to an outcome and a message.
    TXHttpResult Run(TXMethodKind kind, const std::string& url, const std::string* form, const TXSink* to) {
        TXHttpResult r;
        // Addresses that are not http or https are rejected before libcurl is touched.
        if (!IsHttpAddress(url)) {
            r.error = kOnlyHttpAddresses;
            return r;
        }
        // Names under "invalid" are never resolved (they cannot be); a proxy answers for itself.
        if (!(proxyEnabled && !proxyHost.empty()) && IsInvalidDomain(HostOf(url))) {
            r.error = "the host name " + HostOf(url) + " is unknown";
            return r;
        }
        // The reset drops every option of the previous request, so each option below must be set
        // again for every request.
        curl_easy_reset(curl);
        sink = to;
        result = &r;
        aborted = tooLarge = begun = false;
        errorBuffer[0] = 0;
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        // Keeps libcurl from using signals for its time-outs, which matters when requests run on
        // threads other than the main one.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        // Any value of the variable, even an empty one, turns on libcurl's verbose output.
        if (std::getenv("VEXA_NET_TRACE")) curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
        curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 256L * 1024);
        // Only http and https are allowed, for the first address and for redirects alike. A
        // redirect to any other scheme ends with CURLE_UNSUPPORTED_PROTOCOL, which becomes
        // BadRedirect below.
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, follow ? 1L : 0L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, static_cast<long>(maxRedirects));
        // A redirected POST stays a POST only where the status says so.
        curl_easy_setopt(curl, CURLOPT_POSTREDIR, 0L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Impl::Write);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Impl::Header);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
        // The progress callback is called only when NOPROGRESS is 0.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Impl::Progress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
        if (readTimeoutMs > 0) {
            // Connecting may take as long as the read time-out.
            curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(readTimeoutMs));
            // No byte for the whole read time-out ends the transfer.
            curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
            // The low-speed time is in whole seconds, rounded up: 2500 ms gives 3 s.
            curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>((readTimeoutMs + 999) / 1000));
        }
        if (totalTimeoutMs > 0) curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(totalTimeoutMs));
        // libcurl also checks this limit itself and then reports CURLE_FILESIZE_EXCEEDED. Write
        // covers the bodies that exceed it in any case.
        if (maxBody > 0) curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBody));
        if (proxyEnabled && !proxyHost.empty()) {
            curl_easy_setopt(curl, CURLOPT_PROXY, proxyHost.c_str());
            curl_easy_setopt(curl, CURLOPT_PROXYPORT, proxyPort);
            // The credentials are set only when there is a user name; the password may be empty.
            if (!proxyUser.empty()) {
                curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, proxyUser.c_str());
                curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, proxyPassword.c_str());
            }
        } else {
            // An empty proxy also keeps the environment's proxy variables out.
            curl_easy_setopt(curl, CURLOPT_PROXY, "");
        }
        if (standardHeaders) {
            curl_easy_setopt(curl, CURLOPT_REFERER, kHttpReferer);
            curl_easy_setopt(curl, CURLOPT_USERAGENT, kHttpUserAgent);
        }
        switch (kind) {
            case TXMethodKind::Head:
                curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
                break;
            case TXMethodKind::Get:
                curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
                break;
            case TXMethodKind::Post:
                curl_easy_setopt(curl, CURLOPT_POST, 1L);
                // The size is set before the copy, so a body with zero bytes in it is sent whole.
                // COPYPOSTFIELDS copies the body, so libcurl does not point into form.
                curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(form->size()));
                curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, form->c_str());
                break;
        }
        const CURLcode code = curl_easy_perform(curl);
        long status = 0;
        // The status stays 0 when no answer arrived.
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        r.status = static_cast<int>(status);
        // For HEAD, or when no body began and Begin never stored it, the announced length is read
        // after the transfer.
        if (kind == TXMethodKind::Head || !begun) {
            curl_off_t length = -1;
            curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            r.contentLength = length;
        }
        // Without following, the redirect's target address is handed to the caller.
        if (!follow) {
            char* location = nullptr;
            curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
            if (location) r.location = location;
        }
        r.systemError = static_cast<int>(code);
        if (code == CURLE_OK) {
            r.outcome = TXHttpResult::Ok;
            // A body shorter than announced is a broken answer.
            if (kind != TXMethodKind::Head && r.contentLength >= 0 && r.received != r.contentLength) {
                r.outcome = TXHttpResult::Failed;
                r.error = "the answer ended early";
            }
        } else if (tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            r.outcome = TXHttpResult::TooLarge;
            r.error = "the answer is too large";
        } else if (aborted) {
            r.outcome = TXHttpResult::Aborted;
            r.error = "stopped";
        } else if (code == CURLE_TOO_MANY_REDIRECTS) {
            r.outcome = TXHttpResult::TooManyRedirects;
            r.error = "too many redirects";
        } else if (code == CURLE_UNSUPPORTED_PROTOCOL) {
            r.outcome = TXHttpResult::BadRedirect;
            r.error = "redirected to an address that is not http or https";
        } else {
            r.outcome = TXHttpResult::Failed;
            long osError = 0;
            curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &osError);
            // The time-out shown is the total one when it is set, else the read time-out.
            r.error = FailureWords(code, osError, url, proxyHost,
                                   totalTimeoutMs > 0 ? totalTimeoutMs : readTimeoutMs, errorBuffer);
        }
        // The pointers are cleared, so no per-request field points at the local result after it is
        // returned.
        sink = nullptr;
        result = nullptr;
        return r;
    }
};

TXHttpClient::TXHttpClient() : m_impl(std::make_unique<Impl>()) {
    GlobalInit();
    m_impl->curl = curl_easy_init();
    m_impl->owner = this;
}

TXHttpClient::~TXHttpClient() {
    // The handle is cleaned up only when curl_easy_init gave one.
    if (m_impl->curl) curl_easy_cleanup(m_impl->curl);
}

void TXHttpClient::ApplyProxy(const TXProxySettings& proxy) {
    // The settings are copied into the client. Later changes to them reach this client only when
    // ApplyProxy is called again.
    Impl& d = *m_impl;
    d.proxyEnabled = proxy.ProxyEnabled;
    if (proxy.ProxyEnabled) {
        d.proxyHost = proxy.ProxyServer;
        d.proxyPort = proxy.ProxyPort;
        // The user name and password come from the secret store or from the scrambled field, as
        // TXProxySettings keeps them.
        proxy.GetCredentials(d.proxyUser, d.proxyPassword);
    } else {
        d.proxyHost.clear();
        d.proxyPort = 0;
        d.proxyUser.clear();
        d.proxyPassword.clear();
    }
}

void TXHttpClient::SetStandardHeaders() {
    m_impl->standardHeaders = true;
}
bool TXHttpClient::StandardHeaders() const {
    return m_impl->standardHeaders;
}
void TXHttpClient::SetReadTimeoutMs(int ms) {
    m_impl->readTimeoutMs = ms;
}
void TXHttpClient::SetTotalTimeoutMs(int ms) {
    m_impl->totalTimeoutMs = ms;
}
void TXHttpClient::SetFollowRedirects(bool follow, int max) {
    m_impl->follow = follow;
    m_impl->maxRedirects = max;
}
void TXHttpClient::SetMaxBodyBytes(int64_t bytes) {
    m_impl->maxBody = bytes;
}

TXHttpResult TXHttpClient::Head(const std::string& url) {
    return m_impl->Run(TXMethodKind::Head, url, nullptr, nullptr);
}

TXHttpResult TXHttpClient::Get(const std::string& url, const TXSink& sink) {
    return m_impl->Run(TXMethodKind::Get, url, nullptr, &sink);
}

TXHttpResult TXHttpClient::Post(const std::string& url, const std::string& body, const TXSink& sink) {
    return m_impl->Run(TXMethodKind::Post, url, &body, &sink);
}

TXHttpResult TXHttpClient::Get(const std::string& url, std::string& body) {
    // The body is cleared first, so it holds only the bytes of this answer, including a partial
    // one when the transfer failed.
    body.clear();
    const TXSink sink = [&body](const char* data, size_t size) {
        body.append(data, size);
        return true;
    };
    return Get(url, sink);
}

TXHttpResult TXHttpClient::Post(const std::string& url, const std::string& form, std::string& body) {
    body.clear();
    const TXSink sink = [&body](const char* data, size_t size) {
        body.append(data, size);
        return true;
    };
    return Post(url, form, sink);
}

bool CheckAddress(const std::string& url, const TXProxySettings& proxy) {
    // A HEAD request on a client of its own, with no redirects followed and the same short limit
    // for connecting and for the whole transfer. Only a completed answer with a 2xx status counts,
    // so a redirect answer gives false.
    TXHttpClient client;
    client.ApplyProxy(proxy);
    client.SetStandardHeaders();
    client.SetFollowRedirects(false);
    client.SetReadTimeoutMs(kCheckAddressTimeoutMs);
    client.SetTotalTimeoutMs(kCheckAddressTimeoutMs);
    const TXHttpResult r = client.Head(url);
    return r.Completed() && r.status >= 200 && r.status < 300;
}

bool IsHttpAddress(const std::string& url) {
    const std::string lower = LowerAscii(url.substr(0, 8));
    size_t hostStart = 0;
    if (lower.rfind("http://", 0) == 0)
        hostStart = 7;
    else if (lower.rfind("https://", 0) == 0)
        hostStart = 8;
    else
        return false;
    if (hostStart >= url.size()) return false;
    const char c = url[hostStart];
    return c != '/' && c != '?' && c != '#' && c != ':';
}

}  // namespace vx
