// The download threads: TXCustomNetThread (the HTTP client, proxy copy, texts, counters) →
// TXCustomNetFilerThread (files, sizes, transfer, work events) → TXSimpleNetFilerThread (the run sequence)
// → TXSimpleTagCgiNetFilerThread (the CGI preparation through the server list).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "vexa/core/XProgress.h"
#include "vexa/net/XHttpClient.h"
#include "vexa/net/XNetData.h"
#include "vexa/net/XNetEngine.h"

namespace vx {

class TXCustomNetThread : public TXThread {
public:
    explicit TXCustomNetThread(TXNetWrapper& wrapper);
    ~TXCustomNetThread() override;

    TXHttpClient& Client() { return m_client; }
    const TXProxySettings& Proxy() const { return *m_proxy; }
    TXNetWrapper& Wrapper() const { return m_wrapper; }
    // Terminated, or the engine is shutting down.
    bool Stopping() const;
    // Runs on the main thread and waits; false when shutdown has begun.
    bool Synchronize(const std::function<void()>& fn);

    // The status texts, localized when the thread is created.
    struct TXTexts {
        std::string starting, connecting, downloading, progress, speed, timeLeft, summary;
    };
    const TXTexts& Texts() const { return m_texts; }

protected:
    using Clock = std::chrono::steady_clock;
    TXNetWrapper& m_wrapper;
    std::shared_ptr<TXNetSync> m_sync;
    TXHttpClient m_client;
    std::unique_ptr<TXProxySettings> m_proxy;
    TXTexts m_texts;
    Clock::time_point m_start;
    int64_t m_bytesExpected = 0, m_bytesDone = 0, m_bytesCurrent = 0;
};

class TXCustomNetFilerThread : public TXCustomNetThread {
public:
    explicit TXCustomNetFilerThread(TXNetWrapper& wrapper) : TXCustomNetThread(wrapper) {}
    // The job data while the thread runs (lent by the wrapper).
    void SetData(TXInternetDataFiler* data) { m_data = data; }
    TXInternetDataFiler* Data() const { return m_data; }

protected:
    // The plain preparation: HEAD sizes of every file (not of ".cgi" addresses), the size mode.
    virtual bool Prepare();
    bool PrepareSizes();
    bool Transfer();
    void Summary();
    // Hooks the work events of the client for the current item.
    void HookWork(int itemIndex);
    // Sets the error for a request that did not succeed; false.
    bool RequestFailed(const TXHttpResult& r, const std::string& what);
    void ShowProgress(bool force);
    void ShowStatus(const std::string& status, const std::string& info);

    TXInternetDataFiler* m_data = nullptr;
    int m_currentItem = -1;
    Clock::time_point m_lastEvent;
    int64_t m_lastBytes = 0;
    double m_speed = 0;  // bytes per millisecond
};

class TXSimpleNetFilerThread : public TXCustomNetFilerThread {
public:
    using TXCustomNetFilerThread::TXCustomNetFilerThread;

protected:
    void Execute() override;
};

class TXSimpleTagCgiNetFilerThread : public TXSimpleNetFilerThread {
public:
    explicit TXSimpleTagCgiNetFilerThread(TXNetWrapper& wrapper);
    // Milliseconds between the failed round of servers and the server-list refresh.
    int RefreshDelayMs = 200;

protected:
    bool Prepare() override;
    // The CGI request against one server (base address); false when the attempt failed.
    bool RequestServer(const std::string& base);
    // Posts parameter lines to a script and parses the envelope; false when it failed.
    bool PostCgi(const std::string& url, const TXStrings& lines, TXNetDataFiler& answer);
    bool RefreshServers();
    // Waits, unless the thread stops meanwhile.
    void Pause(int ms);
    // Set when the answer ends the job quietly (nothing new, or cancelled).
    bool m_quiet = false;
    // The code of the last answer that carried no data (44, 1003, 1010), reported when no server answered.
    int32_t m_answerCode = 0;
    // What went wrong with each server asked, in words ("ADDRESS: reason"), for the job's message.
    TXStrings m_failures;
    TXServerCollection m_builtIn;
};

// Thread factories for the engine.
TXNetThreadFactory PlainNetThread();
TXNetThreadFactory CgiNetThread();

// Fills a text of the language table: "%s" takes A then B, "%d" takes N, "%%" is "%".
std::string NetFill(const std::string& format, const std::string& a, const std::string& b = {}, int n = 0);
// "1.50 MB" style sizes (bytes below 900, then KB, MB, GB with two decimals).
std::string FormatNetSize(int64_t bytes);

}  // namespace vx
