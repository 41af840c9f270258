// The net engine: one wrapper per download job, each with the job's data, an optional download dialog and
// one download thread; the engine counts running jobs (OnActivate when the first starts, OnDeactivate when
// the last stops) and frees finished jobs on the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vexa/core/XCoreEngine.h"
#include "vexa/core/XGears.h"
#include "vexa/net/XNetData.h"
#include "vexa/net/XNetJob.h"
#include "vexa/net/XNetSync.h"

namespace vx {

class TXNetWrapper;
class TXNetEngine;
class TXCustomNetFilerThread;

// Download options (bits of one byte, passed to the dialog).
enum : uint8_t {
    doShowDialog = 1,
    doModal = 2,
    doCloseWhenDone = 4,
    doShowFileName = 8,
    doAskDestination = 16,
    doOfferOpen = 32,
};

// The window of a download (its look belongs to the user interface; the command line draws a bar).
class IXNetDownloadDialog {
public:
    virtual ~IXNetDownloadDialog() = default;
    virtual void Start(uint8_t options) = 0;
    virtual void SetFileName(const std::string& name) = 0;
    virtual void SetStatus(const std::string& status, const std::string& info) = 0;
    // Position 0 … 1000; marquee while the end is unknown.
    virtual void SetProgress(int position, bool marquee) = 0;
    virtual void FileDone(const std::string& path) = 0;
    virtual void Finish(bool success, const std::string& message) = 0;
    virtual bool Visible() const = 0;
};

// The save chooser: the user picks a destination (initial folder and name from Path); false cancels.
class IXSaveChooser {
public:
    virtual ~IXSaveChooser() = default;
    virtual bool Choose(std::string& path) = 0;
};

using TXNetWrapperEvent = TXMethod<void(TXNetWrapper* wrapper)>;
using TXNetThreadFactory = std::function<std::unique_ptr<TXCustomNetFilerThread>(TXNetWrapper&)>;

// Commands a wrapper sends to its engine.
enum : int32_t { kNetCommandStart = 107, kNetCommandStop = 108 };
// Posted to the engine's window when a job ended.
inline constexpr uint32_t kNetJobEndedMessage = 0xB021;

class TXNetWrapper : public TXGear {
    VX_CLASS(TXNetWrapper, TXGear)
public:
    explicit TXNetWrapper(TXNetEngine* engine = nullptr);
    ~TXNetWrapper() override;

    TXNetEngine* Engine() const { return m_engine; }
    IXNetDownloadDialog* Dialog() const { return m_dialog; }
    void SetDialog(IXNetDownloadDialog* dialog) { m_dialog = dialog; }
    TXInternetDataFiler& Data() const { return *m_data; }
    TXCustomNetFilerThread* Thread() const { return m_thread.get(); }
    void SetThread(std::unique_ptr<TXCustomNetFilerThread> thread);
    bool Finished() const { return m_finished.load(); }
    int32_t ResultCode() const { return m_result; }
    const std::string& Message() const { return m_message; }
    uint8_t DownloadOptions = 0;
    std::string Caption, SubCaption;
    TXNetWrapperEvent OnComplete;
    TXNetWrapperEvent OnPrepareFiles;
    // Bytes of the job, kept on the main thread for the command line and the dialog.
    int64_t BytesDone = 0, BytesExpected = 0;
    std::string StatusText, InfoText, SummaryText, SpeedText;

    // Main thread, called by the thread through synchronised calls.
    void ThreadStarted();
    // The job's code and the error record's message (the file of a write error).
    void ThreadCompleted(int32_t code, const std::string& detail);
    void ThreadEnded();

private:
    TXNetEngine* m_engine;
    IXNetDownloadDialog* m_dialog = nullptr;
    std::unique_ptr<TXInternetDataFiler> m_data;
    std::unique_ptr<TXCustomNetFilerThread> m_thread;
    std::atomic<bool> m_finished{false};
    int32_t m_result = 0;
    std::string m_message;
};

class TXNetEngine : public TXEngineBox {
    VX_CLASS(TXNetEngine, TXEngineBox)
public:
    explicit TXNetEngine(TXComponent* owner = nullptr);
    ~TXNetEngine() override;

    // A job: the wrapper is kept in the engine's list; with a dialog it is linked.
    TXNetWrapper* CreateJob(const TXNetThreadFactory& threadClass, IXNetDownloadDialog* dialog,
                            uint8_t downloadOptions, uint8_t jobOptions, const std::string& caption,
                            const std::string& subCaption, const TXNetWrapperEvent& onComplete);
    TXNetWrapper* CreateJob(const TXNetThreadFactory& threadClass, IXNetDownloadDialog* dialog,
                            uint8_t downloadOptions, uint8_t jobOptions, const std::string& caption,
                            const std::string& subCaption, const TXNetWrapperEvent& onComplete,
                            const TXNetWrapperEvent& onPrepareFiles);
    // One file: with option 16 the save chooser picks the destination first (null when cancelled); no
    // destination means into memory. The job starts at once.
    TXNetWrapper* DownloadFile(const std::string& caption, const std::string& subCaption, uint8_t options,
                               bool toMemory, const std::string& postParams, std::string destination,
                               const std::string& source, const TXNetWrapperEvent& onComplete);
    // A list of files: items that ask for a name are chosen (a cancelled choice drops the item); null when
    // no item remains.
    TXNetWrapper* DownloadFiles(const std::string& caption, const std::string& subCaption, uint8_t options,
                                uint8_t jobOptions, const TXNetFileCollection& files,
                                const TXNetWrapperEvent& onComplete);
    // Hands the job data to the thread (the caller's server list copied first) and starts it.
    void Start(TXNetWrapper* wrapper);
    // Terminates the job's thread.
    void Cancel(TXNetWrapper* wrapper);
    // Ends every job: calls from threads fail at once, transfers are aborted, threads are joined and the
    // wrappers freed. The engine takes no job afterwards.
    void Shutdown();
    // Shuts the engine down as soon as the application terminates.
    void WatchApplication(TXAPCoreApp& app);
    bool ShutDown() const { return m_shutdown; }

    int RunningJobs() const { return m_running; }
    int JobCount() const { return static_cast<int>(m_wrappers.size()); }
    const std::shared_ptr<TXNetSync>& Sync() const { return m_sync; }
    TXMessageLoop& Loop() const { return *m_loop; }
    void SetSaveChooser(IXSaveChooser* chooser) { m_chooser = chooser; }
    // The window of single-file and file-list jobs with option 1 (none: no window).
    IXNetDownloadDialog* DownloadDialog = nullptr;
    // The thread class of single-file jobs (a plain filer thread unless set).
    TXNetThreadFactory PlainThreadClass;

    TXNotifyEvent OnActivate, OnDeactivate;
    TXNetWrapperEvent OnCheckFileUpdates, OnDownloadComplete;
    // The default completion handler and its owner (used when a job is given none).
    TXNetWrapperEvent DefaultComplete;

    intptr_t WndProc(TXMessage& msg) override;
    // Main thread: the window of a finished job was closed (the job can be freed).
    void DialogClosed(TXNetWrapper* wrapper);
    // Main thread: a wrapper's command (107 start, 108 stop).
    void WrapperCommand(TXNetWrapper* wrapper, int32_t command);
    // Frees every finished wrapper whose dialog is not visible (all of them when terminating).
    void FreeFinished(bool all = false);

private:
    void AppTerminated(IXNotification*) { Shutdown(); }
    TXAPCoreApp* m_app = nullptr;
    TXMessageLoop* m_loop;
    std::shared_ptr<TXNetSync> m_sync;
    std::vector<XComponentPtr<TXNetWrapper>> m_wrappers;
    IXSaveChooser* m_chooser = nullptr;
    int m_running = 0;
    bool m_shutdown = false;
};

// The localized message of a completion code (empty for success, cancel and nothing new), followed by what
// went wrong in words when Detail says it ("(ADDRESS: the server refused the connection)"); for 30 Detail is
// the file that could not be written.
std::string NetResultMessage(int32_t code, const std::string& detail = {});
// A localized text of the language table, with the English words when the table has none.
std::string NetText(uint32_t key);

}  // namespace vx
