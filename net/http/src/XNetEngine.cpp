/*
 * Runs download jobs for the application and turns their result codes into user texts, falling
 * back to English where the language table has none. Each job is a TXNetWrapper that owns the
 * job's data, its transfer thread and an optional progress dialog, and the engine keeps it in
 * m_wrappers. CreateJob builds the wrapper and its thread, DownloadFile and DownloadFiles fill its
 * file list, and Start copies the caller's servers in and launches the thread. The wrapper's
 * ThreadStarted and ThreadCompleted move the engine's running count that fires OnActivate and
 * OnDeactivate. ThreadEnded posts a message so that the window procedure frees finished jobs on
 * the loop's thread.
 */
#include "vexa/net/XNetEngine.h"

#include <algorithm>
#include <cstdio>

#include "vexa/core/XApplication.h"
#include "vexa/core/XAspects.h"
#include "vexa/core/XErrors.h"
#include "vexa/lang/XLg.h"
#include "vexa/lang/XTexts.h"
#include "vexa/net/XNetParams.h"
#include "vexa/net/XNetThreads.h"

namespace vx {

namespace {

// The English words, for a process whose language table lacks a text.
const char* EnglishText(uint32_t key) {
    // An unknown key yields an empty string, so NetText then returns empty text as well.
    switch (key) {
        case txt::NetStarting:
            return "Starting";
        case txt::NetConnecting:
            return "Connecting to %s";
        case txt::NetDownloading:
            return "Downloading %s";
        case txt::NetProgress:
            // FillOne fills only "%s", so "%d" and "%%" here are left for a printf-style
            // formatter.
            return "%s of %s (%d%%)";
        case txt::NetSpeed:
            return "%s/s";
        case txt::NetTimeLeft:
            return "%s left";
        case txt::NetSummary:
            return "%s downloaded in %s";
        case txt::NetComplete:
            return "Download Complete";
        case txt::NetWriteError:
            return "The file %s cannot be written.";
        case txt::NetFailed:
            return "The download failed. Please try again later.";
        case txt::NetBusy:
            return "The content server is busy. Please try again later.";
        case txt::NetUnavailable:
            return "This content is no longer available.";
        case txt::NetBadAnswer:
            return "The answer of the content server could not be read.";
        case txt::NetServerRefused:
            return "The content server could not complete the request.";
        default:
            return "";
    }
}

// Replaces only the first "%s" of format, and scans format just once. For example, "The file %s
// cannot be written." with "C:/a.wfp" gives "The file C:/a.wfp cannot be written.". A format
// without "%s" comes back unchanged.
std::string FillOne(const std::string& format, const std::string& value) {
    const size_t at = format.find("%s");
    return at == std::string::npos ? format : format.substr(0, at) + value + format.substr(at + 2);
}

}  // namespace

// A non-empty text from the current language table wins. An empty one falls back to the English
// text, so a translation can never be deliberately empty.
std::string NetText(uint32_t key) {
    std::string text = TXLg::Current().Text(key);
    return text.empty() ? EnglishText(key) : text;
}

// Success, cancellation and "nothing new" give an empty message, so callers have nothing to show.
// A write error puts detail into its sentence. Every other code appends detail in parentheses,
// e.g. NetFailed with "timeout" gives "The download failed. Please try again later. (timeout)".
std::string NetResultMessage(int32_t code, const std::string& detail) {
    std::string text;
    switch (code) {
        case errNone:
        case errCancelled:
        case errNetNothingNew:
            return {};
        case errNetWrite:
            return FillOne(NetText(txt::NetWriteError), detail);
        case errNetRedirect:
            text = NetText(txt::NetBusy);
            break;
        case errNetUnsafe:
            text = NetText(txt::NetUnavailable);
            break;
        case errRead:
            text = NetText(txt::NetBadAnswer);
            break;
        case errNetServerRefused:
            text = NetText(txt::NetServerRefused);
            break;
        default:
            text = NetText(txt::NetFailed);
    }
    // What went wrong, in words: the user can tell a refused connection from an unknown host.
    return detail.empty() ? text : text + " (" + detail + ")";
}

// ---- wrapper ----

TXNetWrapper::TXNetWrapper(TXNetEngine* engine)
    : TXGear(nullptr), m_engine(engine), m_data(std::make_unique<TXInternetDataFiler>()) {}

// The thread is given a pointer to this wrapper's data in TXNetEngine::Start, so it is stopped and
// joined before that data is destroyed.
TXNetWrapper::~TXNetWrapper() {
    if (m_thread) {
        m_thread->Terminate();
        m_thread->WaitFor();
        m_thread.reset();
    }
}

// Takes ownership of the thread. The destructor and the engine's Shutdown terminate it and wait
// for it.
void TXNetWrapper::SetThread(std::unique_ptr<TXCustomNetFilerThread> thread) {
    m_thread = std::move(thread);
}

void TXNetWrapper::ThreadStarted() {
    if (m_engine) m_engine->WrapperCommand(this, kNetCommandStart);
}

void TXNetWrapper::ThreadCompleted(int32_t code, const std::string& detail) {
    TXInternetDataFiler& data = *m_data;
    // When the run refreshed its servers and the caller supplied a list, the list is written back.
    // The next job that starts from the same list then begins with the refreshed servers, because
    // Start copies CallerServers in.
    if (data.ServersRefreshed && data.CallerServers) data.CallerServers->Assign(&data.Servers);
    m_result = code;
    // The message is built once, before the engine, the dialog and OnComplete are told, so all of
    // them read the same text through Message().
    m_message = NetResultMessage(code, detail);
    if (m_engine) m_engine->WrapperCommand(this, kNetCommandStop);
    if (m_dialog) m_dialog->Finish(code == errNone, m_message);
    if (OnComplete) OnComplete(this);
}

// The flag is set before posting, so FreeFinished sees the job as finished. While the dialog is
// visible no message is posted; DialogClosed posts it once the dialog closes.
void TXNetWrapper::ThreadEnded() {
    m_finished.store(true);
    if (m_engine && !(m_dialog && m_dialog->Visible()))
        m_engine->Loop().PostMessage(m_engine->WindowHandle(), kNetJobEndedMessage);
}

// ---- engine ----

TXNetEngine::TXNetEngine(TXComponent* owner)
    : TXEngineBox(owner),
      m_loop(&TXApplication::Instance().Loop()),
      m_sync(std::make_shared<TXNetSync>(TXApplication::Instance().Loop(), WindowHandle())) {
    // This is the default factory, used whenever CreateJob is given an empty one.
    PlainThreadClass = PlainNetThread();
}

// Observers are removed only while the watched application is still the live instance.
TXNetEngine::~TXNetEngine() {
    if (m_app && TXAPCoreApp::Exists() && &TXAPCoreApp::Instance() == m_app)
        m_app->Engine().RemoveObjectObservers(this);
    Shutdown();
}

// Remembers the application so the destructor can remove this observer again.
void TXNetEngine::WatchApplication(TXAPCoreApp& app) {
    m_app = &app;
    app.Engine().AddObserver(TXAppTerminatedAspect::StaticClass(),
                             TXObserverHandler::Of<&TXNetEngine::AppTerminated>(this));
}

// A second call does nothing. Once m_shutdown is set, CreateJob and Start refuse new work.
void TXNetEngine::Shutdown() {
    if (m_shutdown) return;
    m_shutdown = true;
    // First no thread may wait for this thread any more, then every transfer stops, then all are joined.
    m_sync->Shutdown();
    for (auto& w : m_wrappers)
        if (w->Thread()) w->Thread()->Terminate();
    // All threads were asked to terminate before any wait, so they stop side by side rather than
    // one after another.
    for (auto& w : m_wrappers)
        if (w->Thread()) w->Thread()->WaitFor();
    m_wrappers.clear();
}

// Pending cross-thread calls of m_sync and the freeing of finished jobs both run here, on the
// thread of the engine's window. Any other message goes to the base class.
intptr_t TXNetEngine::WndProc(TXMessage& msg) {
    if (msg.msg == TXNetSync::kCallMessage) {
        m_sync->RunPending();
        return 0;
    }
    if (msg.msg == kNetJobEndedMessage) {
        FreeFinished();
        return 0;
    }
    return TXEngineBox::WndProc(msg);
}

// Counts running jobs. OnActivate fires on the change from 0 to 1, and OnDeactivate on the change
// from 1 to 0. For example, two starts give 2 with one OnActivate; two stops bring it back to 0
// with one OnDeactivate. A stop at 0 leaves the count at 0.
void TXNetEngine::WrapperCommand(TXNetWrapper*, int32_t command) {
    if (command == kNetCommandStart) {
        if (m_running++ == 0 && OnActivate) OnActivate(this);
    } else if (command == kNetCommandStop) {
        if (m_running > 0 && --m_running == 0 && OnDeactivate) OnDeactivate(this);
    }
}

// Posts the end message that ThreadEnded held back while the dialog was visible.
void TXNetEngine::DialogClosed(TXNetWrapper* wrapper) {
    if (wrapper && wrapper->Finished()) Loop().PostMessage(WindowHandle(), kNetJobEndedMessage);
}

// Unfinished jobs are never freed. A finished job whose dialog is still visible stays unless all
// is true.
void TXNetEngine::FreeFinished(bool all) {
    std::vector<XComponentPtr<TXNetWrapper>> done;
    for (auto it = m_wrappers.begin(); it != m_wrappers.end();) {
        TXNetWrapper* w = it->get();
        const bool dialogShown = w->Dialog() && w->Dialog()->Visible();
        if (w->Finished() && (all || !dialogShown)) {
            done.push_back(std::move(*it));
            it = m_wrappers.erase(it);
        } else {
            ++it;
        }
    }
    // Freed outside the list: a completion handler may start a new job meanwhile.
    done.clear();
}

TXNetWrapper* TXNetEngine::CreateJob(const TXNetThreadFactory& threadClass, IXNetDownloadDialog* dialog,
                                     uint8_t downloadOptions, uint8_t jobOptions, const std::string& caption,
                                     const std::string& subCaption, const TXNetWrapperEvent& onComplete) {
    // Same as the full overload, with no OnPrepareFiles handler.
    return CreateJob(threadClass, dialog, downloadOptions, jobOptions, caption, subCaption, onComplete, {});
}

TXNetWrapper* TXNetEngine::CreateJob(const TXNetThreadFactory& threadClass, IXNetDownloadDialog* dialog,
                                     uint8_t downloadOptions, uint8_t jobOptions, const std::string& caption,
                                     const std::string& subCaption, const TXNetWrapperEvent& onComplete,
                                     const TXNetWrapperEvent& onPrepareFiles) {
    // Returns nullptr after Shutdown, so every caller must check the result.
    if (m_shutdown) return nullptr;
    auto wrapper = XComponentPtr<TXNetWrapper>(New<TXNetWrapper>(this));
    wrapper->DownloadOptions = downloadOptions;
    wrapper->Caption = caption;
    wrapper->SubCaption = subCaption;
    // A job given no handler reports to the owner's default handler, else to OnDownloadComplete.
    wrapper->OnComplete = onComplete ? onComplete : DefaultComplete ? DefaultComplete : OnDownloadComplete;
    wrapper->OnPrepareFiles = onPrepareFiles;
    wrapper->Data().Options = jobOptions;
    wrapper->SetDialog(dialog);
    // The factory receives the wrapper, and the wrapper then owns the thread it builds.
    wrapper->SetThread((threadClass ? threadClass : PlainThreadClass)(*wrapper));
    m_wrappers.push_back(std::move(wrapper));
    // The engine keeps ownership. The pointer stays valid until FreeFinished or Shutdown frees the
    // job.
    return m_wrappers.back().get();
}

TXNetWrapper* TXNetEngine::DownloadFile(const std::string& caption, const std::string& subCaption,
                                        uint8_t options, bool toMemory, const std::string& postParams,
                                        std::string destination, const std::string& source,
                                        const TXNetWrapperEvent& onComplete) {
    // The chooser may change destination. With no chooser, or a refusal, nothing is created and
    // nullptr comes back.
    if (options & doAskDestination) {
        if (!m_chooser || !m_chooser->Choose(destination)) return nullptr;
    }
    // A job goes to memory when asked to or when there is no destination; the file entry then gets
    // an empty destination.
    const uint8_t jobOptions = (toMemory || destination.empty()) ? joToMemory : 0;
    TXNetWrapper* w = CreateJob(PlainThreadClass, (options & doShowDialog) ? DownloadDialog : nullptr,
                                options, jobOptions, caption, subCaption, onComplete);
    if (!w) return nullptr;
    const TXStrings params = ParamLinesFromText(postParams);
    w->Data().Files.AddOrReuse(source, (jobOptions & joToMemory) ? std::string() : destination, params);
    Start(w);
    return w;
}

TXNetWrapper* TXNetEngine::DownloadFiles(const std::string& caption, const std::string& subCaption,
                                         uint8_t options, uint8_t jobOptions,
                                         const TXNetFileCollection& files,
                                         const TXNetWrapperEvent& onComplete) {
    TXNetFileCollection list;
    list.Assign(files);
    // Walks backwards so Delete(i) never shifts an item not yet visited. Items whose name was not
    // chosen are dropped, and if none remain, nullptr is returned below.
    if (list.AnyAsksForName()) {
        for (int i = list.Count() - 1; i >= 0; --i) {
            TXNetFileItem& item = list.Item(i);
            if (!item.AskForName) continue;
            if (!m_chooser || !m_chooser->Choose(item.Destination)) list.Delete(i);
        }
    }
    // One item that opens when done is enough to set doOfferOpen and clear doCloseWhenDone for the
    // whole job.
    if (list.AnyOpensWhenDone()) options = static_cast<uint8_t>((options | doOfferOpen) & ~doCloseWhenDone);
    if (list.Count() == 0) return nullptr;
    TXNetWrapper* w = CreateJob(PlainThreadClass, (options & doShowDialog) ? DownloadDialog : nullptr,
                                options, jobOptions, caption, subCaption, onComplete);
    if (!w) return nullptr;
    w->Data().Files.Assign(list);
    Start(w);
    return w;
}

void TXNetEngine::Start(TXNetWrapper* wrapper) {
    // Does nothing for a null or threadless wrapper, or after Shutdown.
    if (!wrapper || !wrapper->Thread() || m_shutdown) return;
    TXInternetDataFiler& data = wrapper->Data();
    // The servers are copied in before the thread is handed the data.
    if (data.CallerServers) data.Servers.Assign(data.CallerServers);
    if (wrapper->Dialog()) wrapper->Dialog()->Start(wrapper->DownloadOptions);
    wrapper->Thread()->SetData(&data);
    wrapper->Thread()->Start();
}

// Only asks the thread to stop. The wrapper stays in the list until its end message frees it.
void TXNetEngine::Cancel(TXNetWrapper* wrapper) {
    if (wrapper && wrapper->Thread()) wrapper->Thread()->Terminate();
}

}  // namespace vx
