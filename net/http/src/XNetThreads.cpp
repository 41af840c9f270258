/*
 * Fetches the files of a job on a worker thread and reports to the UI thread. Execute tells the
 * wrapper that it started, then runs Prepare (HEAD requests for the sizes), Transfer (each item
 * into memory or a temporary file) and Summary, and finally hands back the error code and message.
 * Changes to the wrapper and its dialog are made only in functions sent through the engine's
 * TXNetSync. Progress counts m_bytesDone for finished items plus m_bytesCurrent for the running
 * one, against m_bytesExpected.
 */
#include "vexa/net/XNetThreads.h"

#include <cmath>
#include <cstdio>

#include "vexa/core/XErrors.h"
#include "vexa/lang/XTexts.h"
#include "vexa/net/XNetInstall.h"
#include "vexa/net/XNetParams.h"

namespace vx {

// The first %s takes a, every later %s takes b, %d takes n and %% gives %. Any other % pair drops
// the %, and a lone trailing % is kept. Example: "%s of %s (%d%%)" with "1 MB", "2 MB" and 50
// gives "1 MB of 2 MB (50%)".
std::string NetFill(const std::string& format, const std::string& a, const std::string& b, int n) {
    std::string out;
    int strings = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 >= format.size()) {
            out.push_back(format[i]);
            continue;
        }
        const char c = format[++i];
        if (c == 's')
            out += strings++ == 0 ? a : b;
        else if (c == 'd')
            out += std::to_string(n);
        else if (c == '%')
            out.push_back('%');
        else
            out.push_back(c);
    }
    return out;
}

namespace {

std::string Duration(int64_t seconds) {
    // Gives H:MM:SS, with negative values shown as 0; 3725 gives "1:02:05".
    if (seconds < 0) seconds = 0;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return text;
}

std::string FileNameOf(const std::string& path) {
    // Takes the text after the last slash or backslash, or the whole path when there is none.
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string HostOf(const std::string& url) {
    const size_t start = url.find("://");
    if (start == std::string::npos) return url;
    const size_t end = url.find_first_of("/?#", start + 3);
    return url.substr(start + 3, end == std::string::npos ? std::string::npos : end - start - 3);
}

std::string StatusWords(int status) {
    // The statuses 404 and 410 are worded as a missing file.
    if (status == 404 || status == 410)
        return "the server does not have it (HTTP status " + std::to_string(status) + ")";
    return "the server answered with HTTP status " + std::to_string(status);
}

}  // namespace

// Values below 900 bytes stay exact. Larger values are divided by 1024 until they fall below 900
// or reach TB. For example, 1500000 bytes gives 1464.84 KB, which is then divided again to give
// "1.43 MB".
std::string FormatNetSize(int64_t bytes) {
    if (bytes < 900) return std::to_string(bytes) + " bytes";
    const char* units[] = {"KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes) / 1024;
    int unit = 0;
    while (value >= 900 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%0.2f %s", value, units[unit]);
    return text;
}

// ---- TXCustomNetThread ----

TXCustomNetThread::TXCustomNetThread(TXNetWrapper& wrapper)
    : m_wrapper(wrapper), m_proxy(MakeOwned<TXProxySettings>()) {
    // Without an engine m_sync stays null, and then every UI update is skipped and Synchronize
    // fails.
    if (wrapper.Engine()) m_sync = wrapper.Engine()->Sync();
    m_proxy->Assign(&TXProxySettings::Instance());
    m_client.ApplyProxy(*m_proxy);
    m_client.SetReadTimeoutMs(kWorkerReadTimeoutMs);
    // Redirects stay off until PrepareSizes has finished.
    m_client.SetFollowRedirects(false);
    m_texts.starting = NetText(txt::NetStarting);
    m_texts.connecting = NetText(txt::NetConnecting);
    m_texts.downloading = NetText(txt::NetDownloading);
    m_texts.progress = NetText(txt::NetProgress);
    m_texts.speed = NetText(txt::NetSpeed);
    m_texts.timeLeft = NetText(txt::NetTimeLeft);
    m_texts.summary = NetText(txt::NetSummary);
}

TXCustomNetThread::~TXCustomNetThread() {
    // Stops the thread and waits for it, so the thread never runs past the destruction of its
    // members.
    Terminate();
    WaitFor();
}

bool TXCustomNetThread::Stopping() const {
    // Also stops when the sync object shuts down, not only when terminated.
    return Terminated() || (m_sync && m_sync->ShuttingDown());
}

bool TXCustomNetThread::Synchronize(const std::function<void()>& fn) {
    if (!m_sync) return false;
    // Blocks until the UI thread has run fn; false when there is no sync object or fn did not run.
    return m_sync->Call(fn);
}

// ---- TXCustomNetFilerThread ----

void TXCustomNetFilerThread::ShowStatus(const std::string& status, const std::string& info) {
    // Posts copies of the texts; the worker does not wait for them to be shown.
    if (!m_sync) return;
    TXNetWrapper* w = &m_wrapper;
    m_sync->Post([w, status, info] {
        w->StatusText = status;
        w->InfoText = info;
        if (w->Dialog()) w->Dialog()->SetStatus(status, info);
    });
}

void TXCustomNetFilerThread::ShowProgress(bool force) {
    const Clock::time_point now = Clock::now();
    const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - m_lastEvent).count();
    // Throttled to one update per 100 ms unless forced.
    if (!force && ms < 100) return;
    const int64_t done = m_bytesDone + m_bytesCurrent;
    if (ms > 0) {
        // The speed is in bytes per millisecond; a rate that is not positive is replaced by 7.
        m_speed = static_cast<double>(done - m_lastBytes) / static_cast<double>(ms);
        if (m_speed <= 0) m_speed = 7;
    }
    m_lastEvent = now;
    m_lastBytes = done;
    const bool byteProgress = m_data->SizeMode != smSeveral;
    const int64_t expected = m_bytesExpected;
    std::string status, info;
    int position = 0;
    bool marquee = false;
    char speed[32];
    // Bytes per millisecond times 1000/1024 gives KB per second.
    std::snprintf(speed, sizeof speed, "%0.2f KB", m_speed * 1000 / 1024);
    info = NetFill(m_texts.speed, speed);
    if (byteProgress && expected > 0) {
        const int percent = static_cast<int>(std::lround(static_cast<double>(done) * 100 / expected));
        // Seconds left are the bytes left divided by the rate, then by 1000.
        const int64_t left = m_speed > 0 ? static_cast<int64_t>((expected - done) / m_speed / 1000) : 0;
        status = NetFill(m_texts.progress, FormatNetSize(done), FormatNetSize(expected), percent) + ", " +
                 NetFill(m_texts.timeLeft, Duration(left));
        // Positions run 0 to 980, since 1000 is left to Summary. For example, 5 MB done of 10 MB
        // gives 50 % and position 490.
        position = static_cast<int>(std::min<int64_t>(980, done * 980 / expected));
    } else if (!byteProgress && m_data->Files.Count() > 0) {
        status = FormatNetSize(done);
        // With several items, the position follows the item index: item 2 of 4 gives 490.
        position = 980 * std::max(0, m_currentItem) / m_data->Files.Count();
    } else {
        status = FormatNetSize(done);
        marquee = true;
    }
    if (!m_sync) return;
    TXNetWrapper* w = &m_wrapper;
    m_sync->Post([w, status, info, position, marquee, done, expected] {
        w->BytesDone = done;
        w->BytesExpected = expected;
        w->StatusText = status;
        w->InfoText = info;
        if (w->Dialog()) {
            w->Dialog()->SetProgress(position, marquee);
            w->Dialog()->SetStatus(status, info);
        }
    });
}

void TXCustomNetFilerThread::HookWork(int itemIndex) {
    m_currentItem = itemIndex;
    m_bytesCurrent = 0;
    // Adds a response length only for 2xx answers of items whose size stayed unknown, so sizes
    // found by HEAD are not counted twice.
    m_client.OnWorkBegin = [this, itemIndex](int status, int64_t length) {
        m_bytesCurrent = 0;
        if (status >= 200 && status < 300 && m_data->Files.SizeOf(itemIndex) < 0 && length > 0)
            m_bytesExpected += length;
    };
    // Returning false ends the transfer when the thread is stopping.
    m_client.OnWork = [this](int64_t done, int64_t) {
        if (Stopping()) return false;
        m_bytesCurrent = done;
        ShowProgress(false);
        return true;
    };
}

bool TXCustomNetFilerThread::RequestFailed(const TXHttpResult& r, const std::string& what) {
    // Cancellation is checked first, then redirect errors, then completed answers with their
    // status words; anything else reports the system error.
    if (Stopping() || r.outcome == TXHttpResult::Aborted)
        SetError(errCancelled);
    else if (r.outcome == TXHttpResult::TooManyRedirects || r.outcome == TXHttpResult::BadRedirect)
        SetError(errNetRedirect, r.status, what + ": " + r.error);
    else if (r.Completed())
        SetError(errNetFailure, r.status, what + ": " + StatusWords(r.status));
    else
        SetError(errNetFailure, r.systemError, what + ": " + r.error);
    // Always false, so that callers can return its result directly.
    return false;
}

bool TXCustomNetFilerThread::Prepare() {
    return PrepareSizes();
}

bool TXCustomNetFilerThread::PrepareSizes() {
    TXInternetDataFiler& d = *m_data;
    // Redirects are off here, so a 3xx answer is accepted, but its length is not taken as a size.
    m_client.SetFollowRedirects(false);
    m_client.OnWork = [this](int64_t, int64_t) { return !Stopping(); };
    m_client.OnWorkBegin = nullptr;
    int withSource = 0;
    for (int i = 0; i < d.Files.Count(); ++i) {
        TXNetFileItem& item = d.Files.Item(i);
        if (item.Source.empty()) continue;
        if (Stopping()) return SetResult(false, errCancelled);
        // A script's answer is made for the request: it is not asked twice.
        if (item.Source.find(".cgi") != std::string::npos) {
            ++withSource;
            continue;
        }
        ShowStatus(NetFill(m_texts.connecting, HostOf(item.Source)), {});
        const TXHttpResult r = m_client.Head(item.Source);
        if (Stopping()) return SetResult(false, errCancelled);
        // A failed item gets its source cleared. Its error is recorded, and Transfer and
        // AllSizesKnown then pass it by; the loop goes on with the other items.
        if (!r.Completed() || r.status >= 400 || r.status == 0) {
            SetError(errNetFailure, r.Completed() ? r.status : r.systemError,
                     item.Source + ": " + (r.Completed() ? StatusWords(r.status) : r.error));
            item.Source.clear();
            continue;
        }
        if (r.status < 300 && r.contentLength >= 0) {
            item.Size = r.contentLength;
            if (item.Size > 0) m_bytesExpected += item.Size;
        }
        ++withSource;
    }
    if (withSource == 0) return SetFirstResult(false, errNetFailure);
    // All sizes known gives smAllKnown. One item of unknown size gives smOneUnknown. Any other
    // case gives smSeveral, where progress goes by items instead of bytes.
    d.SizeMode = d.Files.AllSizesKnown() ? smAllKnown : d.Files.Count() == 1 ? smOneUnknown : smSeveral;
    m_client.SetFollowRedirects(true, kMaxRedirects);
    return true;
}

bool TXCustomNetFilerThread::Transfer() {
    TXInternetDataFiler& d = *m_data;
    m_client.SetFollowRedirects(true, kMaxRedirects);
    // With no check given, CheckDownloadedFile tests each downloaded file.
    const TXDownloadCheck check = d.Check ? d.Check : TXDownloadCheck(&CheckDownloadedFile);
    m_lastEvent = Clock::now();
    for (int i = 0; i < d.Files.Count(); ++i) {
        if (Stopping()) return SetResult(false, errCancelled);
        TXNetFileItem& item = d.Files.Item(i);
        if (item.Source.empty()) continue;
        HookWork(i);
        if (item.Post) m_client.SetStandardHeaders();
        const std::string form = item.Post ? FormBodyFromLines(item.Params) : std::string();
        // In memory mode the body goes into item.Response, capped at MaxMemoryBytes. A failure
        // clears that response and ends the whole job.
        if (d.Options & joToMemory) {
            m_client.SetMaxBodyBytes(d.MaxMemoryBytes);
            const TXHttpResult r = item.Post ? m_client.Post(item.Source, form, item.Response)
                                             : m_client.Get(item.Source, item.Response);
            m_bytesDone += r.received;
            m_bytesCurrent = 0;
            if (!r.Success()) {
                item.Response.clear();
                return RequestFailed(r, item.Source);
            }
            item.Done = true;
            continue;
        }
        if (item.Destination.empty()) continue;
        ShowStatus(NetFill(m_texts.downloading, FileNameOf(item.Destination)), {});
        if (m_sync && (m_wrapper.DownloadOptions & doShowFileName)) {
            TXNetWrapper* w = &m_wrapper;
            const std::string name = item.Destination;
            m_sync->Post([w, name] {
                if (w->Dialog()) w->Dialog()->SetFileName(name);
            });
        }
        TXDownloadTempFile temp;
        std::string error;
        // The body goes to a temporary file first, and the destination is only written by Install
        // once every check has passed.
        if (!temp.Create(item.Destination, error))
            return SetResult(false, errNetWrite, 0, 0, item.Destination);
        m_client.SetMaxBodyBytes(0);
        bool writeFailed = false;
        // Returning false stops the body when the temporary file cannot be written.
        const TXHttpClient::TXSink sink = [&](const char* data, size_t size) {
            if (temp.Write(data, size)) return true;
            writeFailed = true;
            return false;
        };
        const TXHttpResult r =
            item.Post ? m_client.Post(item.Source, form, sink) : m_client.Get(item.Source, sink);
        m_bytesDone += r.received;
        m_bytesCurrent = 0;
        // A failed write is checked before the result, since the aborted sink also makes the
        // request fail.
        if (writeFailed) return SetResult(false, errNetWrite, 0, 0, item.Destination);
        if (!r.Success()) return RequestFailed(r, item.Source);
        // Only items sized by HEAD are checked; a mismatch ends the job before the file is kept.
        if (item.Size >= 0 && r.received != item.Size)
            return SetResult(false, errNetFailure, 0, 0,
                             item.Source + ": the file is not of the announced size");
        if (!temp.Close()) return SetResult(false, errNetWrite, 0, 0, item.Destination);
        if (!check(temp.Path(), item.Destination))
            return SetResult(false, errRead, 0, 0, item.Source + ": not a file of its kind");
        if (!temp.Install(error)) return SetResult(false, errNetWrite, 0, 0, item.Destination);
        item.Done = true;
        if (m_sync) {
            TXNetWrapper* w = &m_wrapper;
            const std::string path = item.Destination;
            // The dialog is told of a finished file only for OpenWhenDone items in smSeveral mode.
            const bool tell = item.OpenWhenDone && d.SizeMode == smSeveral;
            m_sync->Post([w, path, tell] {
                if (tell && w->Dialog()) w->Dialog()->FileDone(path);
            });
        }
    }
    // Setting the index to the count brings item-based progress to 980 before the final forced
    // update.
    m_currentItem = d.Files.Count();
    ShowProgress(true);
    return true;
}

void TXCustomNetFilerThread::Summary() {
    // At least 1 ms, so the speed never divides by zero. The time is measured from m_start and
    // includes the size requests.
    const int64_t ms = std::max<int64_t>(
        1, std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_start).count());
    const std::string summary =
        NetFill(m_texts.summary, FormatNetSize(m_bytesDone), Duration(std::max<int64_t>(1, ms / 1000)));
    char speed[32];
    std::snprintf(speed, sizeof speed, "%0.2f KB",
                  static_cast<double>(m_bytesDone) / static_cast<double>(ms) * 1000 / 1024);
    const std::string speedText = NetFill(m_texts.speed, speed);
    if (!m_sync) return;
    TXNetWrapper* w = &m_wrapper;
    const int64_t done = m_bytesDone;
    m_sync->Post([w, summary, speedText, done] {
        w->SummaryText = summary;
        w->SpeedText = speedText;
        w->BytesDone = done;
        if (w->Dialog()) {
            // 1000 marks the end, past the 980 that ShowProgress reaches.
            w->Dialog()->SetProgress(1000, false);
            w->Dialog()->SetStatus(summary, speedText);
        }
    });
}

// ---- TXSimpleNetFilerThread ----

void TXSimpleNetFilerThread::Execute() {
    RegisterThreadErrors(std::this_thread::get_id());
    // If ThreadStarted cannot be run on the UI thread, the thread ends without reporting.
    if (!Synchronize([this] { m_wrapper.ThreadStarted(); })) return;
    ClearError();
    m_start = Clock::now();
    try {
        // Each step runs only if the one before it succeeded and the thread is not stopping.
        bool ok = !Stopping() && Prepare();
        ok = ok && !Stopping() && Transfer();
        if (ok && !Stopping()) Summary();
    } catch (...) {
        SetError(errNetFailure);
    }
    // A terminated thread reports errCancelled, whatever error came before.
    if (Terminated()) SetError(errCancelled);
    const TXErrorData result = GetErrorData();
    // Capturing result by reference is fine, because Synchronize returns only after the function
    // has run or been dropped.
    Synchronize([this, &result] {
        m_wrapper.ThreadCompleted(result.code, result.message);
        m_wrapper.ThreadEnded();
    });
}

TXNetThreadFactory PlainNetThread() {
    return [](TXNetWrapper& w) -> std::unique_ptr<TXCustomNetFilerThread> {
        return std::make_unique<TXSimpleNetFilerThread>(w);
    };
}

}  // namespace vx
