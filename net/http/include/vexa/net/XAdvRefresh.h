// The program's advertising component: its data, loaded from the data file with the display state, and the
// refresh that keeps the file current through a job of the net engine ("ads"): the server's answer is merged
// into a copy read from the file, the parts of new and updated ads are fetched, the copy is saved and the
// data loaded again from it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "vexa/net/XAdv.h"
#include "vexa/net/XAdvFilers.h"
#include "vexa/net/XAdvMerge.h"
#include "vexa/net/XNetEngine.h"
#include "vexa/net/XNetParams.h"

namespace vx {

// What a refresh needs besides the component.
struct TXAdvRefreshRequest {
    TXNetEngine* Engine = nullptr;
    // The data file ("vexa.adv" in the data folder) and the built-in data.
    std::string FileName;
    std::string BuiltIn;
    // Bit 1 shows the download window (the minute check passes 0: refreshes run silently).
    uint8_t Options = 0;
    IXNetDownloadDialog* Dialog = nullptr;
    // The display state (its Servers are asked) and the client names the installed packs add.
    TXAdvIni* State = nullptr;
    TXStrings Clients;
    // Who is asking (application, release, screen, language).
    TXNetClientInfo Client;
};

// Whether a server list names a server besides the placeholders the settings start with.
bool NamesAdvServer(const TXServerCollection& servers);

class TXAdv : public TXCustomAdv {
    VX_CLASS(TXAdv, TXCustomAdv)
public:
    explicit TXAdv(TXComponent* owner = nullptr);
    ~TXAdv() override;

    // Raised when a refresh ended (also when it failed); the owner loads the data again.
    std::function<void()> OnDownloadComplete;
    // The time of the last completed refresh (0 until one completed); kept in memory only.
    TXDateTime LastRefresh = 0;
    bool Changed() const { return m_changed; }
    bool Running() const { return m_running; }
    // The script the requests go to, and how long a whole refresh may take.
    std::string ScriptPath = std::string(kAdvScript);
    std::chrono::milliseconds TimeLimit{std::chrono::minutes(10)};

    // The calendar day of the last refresh plus the data's refresh period is not after today.
    bool RefreshDue(TXDateTime now) const;
    // Starts a refresh unless one is running; false when none was started (the data is then loaded again when
    // the file could not be read).
    bool StartRefresh(const TXAdvRefreshRequest& request);
    // Ends a refresh that ran longer than its time limit (at the minute check); true when it ended one.
    bool CheckTimeLimit();

    // Loads the data file (or the built-in data) with the display state into a fresh object and copies it in,
    // so that nothing that reads the data sees it half loaded.
    bool Load(const std::string& fileName, const std::string& builtIn, const TXAdvIni* state,
              const TXAdEnvironment& env);

private:
    void Complete(TXNetWrapper& job, const std::string& fileName);
    void Finish();

    bool m_changed = false;
    bool m_running = false;
    uint64_t m_generation = 0;
    std::chrono::steady_clock::time_point m_started;
    TXNetEngine* m_engine = nullptr;
    TXNetWrapper* m_job = nullptr;
    std::unique_ptr<TXAdvData> m_work;  // the copy the answer is merged into
    std::shared_ptr<TXMLAdvData> m_answer;
};

}  // namespace vx
