// The HTTP client of the network requests: GET, POST of form parameters and HEAD, with the proxy
// settings, the standard headers, time-outs, redirect rules, a size limit on the answer and work events
// that can abort a transfer. Only its implementation file knows the library underneath.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "vexa/net/XProxySettings.h"
#include "vexa/net/XServers.h"  // kOnlyHttpAddresses

namespace vx {

// The referer and user agent of every POST and address check.
inline constexpr char kHttpReferer[] = "VIvo Client 1.0";
inline constexpr char kHttpUserAgent[] = "Mozilla/3.0 (compatible; Indy Library; VIvo)";
inline constexpr int kWorkerReadTimeoutMs = 30000;
inline constexpr int kCheckAddressTimeoutMs = 15000;
inline constexpr int kMaxRedirects = 5;

// What became of one request.
struct TXHttpResult {
    enum Outcome : uint8_t {
        Ok,        // an answer arrived whole (any status)
        Failed,    // no connection, time-out, broken or short answer
        Aborted,   // the work event or the sink stopped it
        TooLarge,  // the answer passed the size limit
        TooManyRedirects,
        BadRedirect,  // a redirect to an address that is not http or https
    };
    Outcome outcome = Failed;
    int status = 0;              // HTTP status of the last answer, 0 without one
    int64_t contentLength = -1;  // the last answer's announced length, -1 unknown
    int64_t received = 0;        // body bytes handed to the sink
    int systemError = 0;         // the library's error number
    std::string error;           // the failure in plain words ("the server refused the connection", "the
                                 // host name X is unknown", a time-out, …; never with credentials)
    std::string location;        // a redirect answer's target when redirects are not followed
    bool Completed() const { return outcome == Ok; }
    bool Success() const { return outcome == Ok && status >= 200 && status < 300; }
};

class TXHttpClient {
public:
    TXHttpClient();
    ~TXHttpClient();
    TXHttpClient(const TXHttpClient&) = delete;
    TXHttpClient& operator=(const TXHttpClient&) = delete;

    // Applies the proxy settings (enabled: host, port, user name and password; else none at all).
    void ApplyProxy(const TXProxySettings& proxy);
    // Sends the referer and user agent from now on (they stay set for later requests).
    void SetStandardHeaders();
    bool StandardHeaders() const;
    // The longest wait for data of a running transfer; 0 none.
    void SetReadTimeoutMs(int ms);
    // The longest a whole request may take; 0 none.
    void SetTotalTimeoutMs(int ms);
    // Redirects are followed only to http and https, at most Max of them.
    void SetFollowRedirects(bool follow, int max = kMaxRedirects);
    // Answers held in memory longer than this fail as too large; 0 no limit.
    void SetMaxBodyBytes(int64_t bytes);

    // Any thread: the work event (bytes of the current answer so far and its announced total, 0 unknown);
    // returning false aborts the transfer. Called also while no data arrive (about once a second).
    std::function<bool(int64_t done, int64_t total)> OnWork;
    // Called once per answer with its announced length (-1 unknown) before its body.
    std::function<void(int status, int64_t length)> OnWorkBegin;

    // Body bytes go to the sink; a sink that returns false aborts.
    using TXSink = std::function<bool(const char* data, size_t size)>;
    TXHttpResult Head(const std::string& url);
    TXHttpResult Get(const std::string& url, const TXSink& sink);
    // Posts the body as application/x-www-form-urlencoded.
    TXHttpResult Post(const std::string& url, const std::string& body, const TXSink& sink);
    // Into a string (bounded by the size limit).
    TXHttpResult Get(const std::string& url, std::string& body);
    TXHttpResult Post(const std::string& url, const std::string& form, std::string& body);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The address answers a HEAD request (15 s, no redirects, the standard headers) without a transport error
// and with a 2xx status (a redirect is not followed and does not count).
bool CheckAddress(const std::string& url, const TXProxySettings& proxy);

// True for an absolute http:// or https:// address with a host.
bool IsHttpAddress(const std::string& url);

}  // namespace vx
