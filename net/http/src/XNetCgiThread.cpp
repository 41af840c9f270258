// The CGI preparation of a job: the request goes to each server of the job's list in turn; when none
// answers, the server list is refreshed after a short wait and its servers are tried.
#include <algorithm>
#include <cstdio>
#include <thread>

#include "vexa/core/XErrors.h"
#include "vexa/core/XStrings.h"
#include "vexa/core/XTime.h"
#include "vexa/net/XNetParams.h"
#include "vexa/net/XNetThreads.h"
#include "vexa/net/XServers.h"
#include "vexa/net/XTocRequests.h"

namespace vx {

namespace {

std::string StampText(TXDateTime stamp) {
    // Zero-padded "yyyy.mm.dd hh:mm" texts sort as text in time order. RequestServer relies on
    // that when it compares the server's stamps with this one.
    const TXDateParts p = DecodeDateTime(stamp);
    char text[32];
    std::snprintf(text, sizeof text, "%04d.%02d.%02d %02d:%02d", p.year, p.month, p.day, p.hour, p.minute);
    return text;
}

}  // namespace

TXSimpleTagCgiNetFilerThread::TXSimpleTagCgiNetFilerThread(TXNetWrapper& wrapper)
    : TXSimpleNetFilerThread(wrapper) {
    // The program-wide list is read here, on the main thread.
    m_builtIn.Assign(&DefaultServers());
}

void TXSimpleTagCgiNetFilerThread::Pause(int ms) {
    // Waits in 5 ms steps and returns early once stopping, so a stop request ends the wait within
    // about 5 ms.
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (!Stopping() && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

bool TXSimpleTagCgiNetFilerThread::PostCgi(const std::string& url, const TXStrings& lines,
                                           TXNetDataFiler& answer) {
    // The options and the progress hooks are set again on every call, because the same client
    // serves the stamp, main and server-list requests. The body is limited to MaxMemoryBytes, both
    // while it downloads and when it is parsed.
    m_client.SetStandardHeaders();
    m_client.SetFollowRedirects(false);
    m_client.SetMaxBodyBytes(m_data->MaxMemoryBytes);
    m_client.OnWorkBegin = nullptr;
    // Progress shows only the bytes of the current request. Finished requests are added to
    // m_bytesDone.
    m_client.OnWork = [this](int64_t done, int64_t) {
        if (Stopping()) return false;
        m_bytesCurrent = done;
        ShowProgress(false);
        return true;
    };
    std::string body;
    const TXHttpResult r = m_client.Post(url, FormBodyFromLines(lines), body);
    // A stop is checked first, so a cancelled transfer reports errCancelled and not its transfer
    // error.
    if (Stopping()) return SetResult(false, errCancelled);
    if (r.Completed() && r.status >= 300 && r.status < 400)
        return SetResult(false, errNetRedirect, r.status, 0, url + ": a script answered with a redirect");
    if (!r.Success()) return RequestFailed(r, url);
    m_bytesDone += r.received;
    m_bytesCurrent = 0;
    answer.MaxSize = m_data->MaxMemoryBytes;
    return answer.Parse(body);
}

bool TXSimpleTagCgiNetFilerThread::RequestServer(const std::string& base) {
    // Asks one server: a stamp query first when joTimeStamp is set, then the main request. The
    // filer or the reader reads the answer, and with joDownloadList the file list is built on the
    // main thread. On false, m_quiet tells Prepare to stop trying further servers.
    TXInternetDataFiler& d = *m_data;
    d.AnswerBase = base;
    const std::string url = base + d.ScriptPath;
    ShowStatus(NetFill(m_texts.connecting, base), {});
    ClearError();
    try {
        if (d.Options & joTimeStamp) {
            TXNetDataFiler stamps;
            if (!PostCgi(url, d.TimeStampParams, stamps)) {
                // "Nothing new" and "cancelled" are final answers: m_quiet keeps other servers
                // from being asked.
                m_quiet = GetErrorCode() == errNetNothingNew || GetErrorCode() == errCancelled;
                return false;
            }
            if (stamps.Code != cgiData) return SetResult(false, errNetFailure, 0, 0, url);
            // The server sends one stamp per line. Any line that is not older than the stored
            // stamp, compared as text, means newer data exists; an equal stamp counts as newer
            // too.
            const std::string reference = StampText(d.TimeStamp);
            bool newer = false;
            std::string data = Trim(stamps.Data);
            size_t pos = 0;
            while (pos <= data.size() && !newer) {
                size_t end = data.find('\n', pos);
                if (end == std::string::npos) end = data.size();
                if (Trim(data.substr(pos, end - pos)) >= reference) newer = true;
                pos = end + 1;
            }
            if (!newer) {
                m_quiet = true;
                return SetResult(false, errNetNothingNew);
            }
        }
        TXNetDataFiler answer;
        const bool parsed = PostCgi(url, d.MainParams, answer);
        if (GetErrorCode() == errNetNothingNew || GetErrorCode() == errCancelled) {
            m_quiet = true;
            return false;
        }
        if (!parsed) {
            // The server answered, but not with data: that answer's code is the job's unless another
            // server answers.
            const int32_t code = GetErrorCode();
            // Keeps the kind of answer the server gave, so the final error reports it rather than
            // a general failure.
            if (code == errRead || code == errNetServerRefused || code == errNetRedirect) m_answerCode = code;
            if (GetErrorMessage().empty() && (code == errRead || code == errNetServerRefused))
                SetError(code, 0,
                         url + (code == errRead ? ": the answer carries no usable status"
                                                : ": the server refused the request"));
            return false;
        }
        bool read = true;
        if (d.Filer)
            read = d.Filer->LoadFromText(answer.Data);
        else if (d.Reader)
            read = d.Reader(answer.Data);
        if (!read) return SetFirstResult(false, errRead, 0, 0, url);
        ClearError();
        // The file list is rebuilt from scratch. The owner's OnPrepareFiles runs on the main
        // thread through Synchronize and fills it. A failed Synchronize counts as cancelled.
        d.Files.Clear();
        if (d.Options & joDownloadList) {
            TXNetWrapper* w = &m_wrapper;
            if (!Synchronize([w] {
                    w->Data().Files.Clear();
                    if (w->OnPrepareFiles) w->OnPrepareFiles(w);
                }))
                return SetResult(false, errCancelled);
            // No file to download is treated as nothing new.
            if (d.Files.Count() == 0) {
                m_quiet = true;
                return SetResult(false, errNetNothingNew);
            }
        }
        return true;
    } catch (...) {
        // Any exception counts as this server's failure, and the next server is still tried.
        SetFirstError(errNetFailure);
        m_quiet = GetErrorCode() == errNetNothingNew;
        return false;
    }
}

bool TXSimpleTagCgiNetFilerThread::RefreshServers() {
    // Asks the built-in servers first, then the job's current servers, for a new server list, and
    // stops at the first usable answer, which is read into d.Servers. The current list is walked
    // on a copy, so reading into d.Servers does not change the list being walked.
    TXInternetDataFiler& d = *m_data;
    const std::string script = d.RefreshPath.empty() ? std::string(kServerListScript) : d.RefreshPath;
    TXServerCollection current;
    current.Assign(&d.Servers);
    for (const TXServerCollection* list : {&m_builtIn, &current}) {
        for (int i = 0; i < list->Count(); ++i) {
            if (Stopping()) return false;
            const std::string base = ServerBaseAddress(list->Item(i)->Domain);
            if (base.empty()) continue;
            TXNetDataFiler answer;
            // Errors of single attempts are not the job's.
            const bool ok = PostCgi(base + script, d.RefreshParams, answer) && answer.Code == cgiData &&
                            ReadServerListData(answer.Data, d.Servers);
            // Each attempt's error is cleared, so a failed refresh leaves the job's error as it
            // was.
            ClearError();
            if (ok) {
                d.ServersRefreshed = true;
                return true;
            }
        }
    }
    return false;
}

bool TXSimpleTagCgiNetFilerThread::Prepare() {
    // Tries each server of the job's list. When none answered and nothing ended the search, it
    // waits RefreshDelayMs, refreshes the server list and tries the list once more. The failure
    // texts, each kept once, then become the error. With joDownloadList a success goes on to
    // PrepareSizes.
    TXInternetDataFiler& d = *m_data;
    // Without a CGI request there is nothing to prepare: the job ends without a report.
    if (!(d.Options & joCgi)) return false;
    d.SizeMode = smOneUnknown;
    m_start = Clock::now();
    auto failed = [this](const std::string& words) {
        // The same failure text is kept only once, even when several servers give it.
        if (!words.empty() && std::find(m_failures.begin(), m_failures.end(), words) == m_failures.end())
            m_failures.push_back(words);
    };
    auto tryList = [this, &d, &failed]() {
        for (int i = 0; i < d.Servers.Count(); ++i) {
            if (Stopping()) return false;
            const std::string& entry = d.Servers.Item(i)->Domain;
            const std::string base = ServerBaseAddress(entry);
            // An entry with no base address is noted with its problem and skipped without a
            // request.
            if (base.empty()) {
                failed(entry + ": " + ServerEntryProblem(entry));
                continue;
            }
            if (RequestServer(base)) return true;
            // A quiet result ends the search with no further server.
            if (m_quiet) return false;
            failed(GetErrorMessage());
        }
        return false;
    };
    bool answered = tryList();
    if (!answered && !m_quiet && !Stopping()) {
        Pause(RefreshDelayMs);
        if (!Stopping() && RefreshServers()) answered = tryList();
        if (!answered && !m_quiet && !Stopping()) {
            // Each server with what went wrong there.
            std::string words;
            for (const std::string& f : m_failures) words += (words.empty() ? "" : "; ") + f;
            // The code a server answered with takes the place of the general network failure.
            SetError(m_answerCode ? m_answerCode : errNetFailure, 0,
                     words.empty() ? std::string("no server answered") : words);
        }
    }
    // A stop overrides any other outcome and reports errCancelled.
    if (Stopping()) return SetResult(false, errCancelled);
    if (!answered) return false;
    if (d.Options & joDownloadList) return PrepareSizes();
    ClearError();
    return true;
}

TXNetThreadFactory CgiNetThread() {
    return [](TXNetWrapper& w) -> std::unique_ptr<TXCustomNetFilerThread> {
        return std::make_unique<TXSimpleTagCgiNetFilerThread>(w);
    };
}

}  // namespace vx
