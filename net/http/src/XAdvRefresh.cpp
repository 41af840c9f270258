/*
 * Refreshes an advertisement data file over the network and loads it into the component's data.
 * StartRefresh builds a working copy from the stored file, the built-in bytes or an empty data
 * set, then creates a CGI job on the given engine: the job's reader parses the answer into a
 * shared answer object, its file event lists the addresses the merge needs, and its completion
 * event calls Complete. Complete merges, saves when something changed and renews LastRefresh.
 * Finish clears the running state and bumps a generation counter, so events of an ended refresh
 * are ignored. CheckTimeLimit must be called from outside to cancel a refresh that runs too long.
 */
#include "vexa/net/XAdvRefresh.h"

#include <algorithm>
#include <cmath>

#include "vexa/core/XErrors.h"
#include "vexa/core/XTime.h"
#include "vexa/net/XNetData.h"
#include "vexa/net/XNetJob.h"
#include "vexa/net/XNetThreads.h"

namespace vx {

namespace {

// The date-time value rounded down to a whole number, so only the day counts: 45000.75 gives
// 45000.
int Day(TXDateTime t) {
    return static_cast<int>(std::floor(t));
}

}  // namespace

// True as soon as one server has a non-empty domain that is not among the built-in placeholder
// domains; an empty collection, or one with only empty or placeholder domains, gives false.
bool NamesAdvServer(const TXServerCollection& servers) {
    const TXStrings& placeholders = BuiltInServerDomains();
    for (int i = 0; i < servers.Count(); ++i) {
        const std::string& domain = servers.Item(i)->Domain;
        if (!domain.empty() &&
            std::find(placeholders.begin(), placeholders.end(), domain) == placeholders.end())
            return true;
    }
    return false;
}

TXAdv::TXAdv(TXComponent* owner) : TXCustomAdv(owner) {}

TXAdv::~TXAdv() = default;

bool TXAdv::RefreshDue(TXDateTime now) const {
    // The time of day does not matter: with LastRefresh on day 100 and an Interval of 7, the
    // refresh is due from day 107 on. The cast makes the sum a 64-bit one.
    return static_cast<int64_t>(Day(LastRefresh)) + m_data->Ping->Interval <= Day(now);
}

// Ends a refresh on every path, including the early failures of StartRefresh. It drops the job,
// the engine and the working data, then tells the owner through OnDownloadComplete. The owner is
// told even when no request left the machine.
void TXAdv::Finish() {
    m_running = false;
    m_job = nullptr;
    m_engine = nullptr;
    m_work.reset();
    m_answer.reset();
    ++m_generation;  // a late answer of this refresh is no longer taken
    if (OnDownloadComplete) OnDownloadComplete();
}

bool TXAdv::StartRefresh(const TXAdvRefreshRequest& request) {
    // A second start while a refresh runs is refused. A true result means a job was started;
    // Complete or CheckTimeLimit ends it later.
    if (m_running) return false;
    m_changed = false;
    m_running = true;
    m_started = std::chrono::steady_clock::now();
    if (request.State) CopyDisplayState(*m_data, *request.State);

    // The file as it is stored, without the display state and the language filter: what the answer is
    // merged into.
    auto work = MakeOwned<TXAdvData>();
    work->AppName = m_data->AppName;
    // The shared identity's extra1 is 0 while a stored file is read and kBuiltInAdvExtra only
    // while the built-in bytes are read; it goes back to 0 right after, so later loads and saves
    // see 0.
    VarAdvIdentity().extra1 = 0;
    bool read = LoadAdvDataFromFile(*work, request.FileName, FilerOf<TXVarAdvFiler>());
    // The built-in bytes are tried only when the file could not be read. They are read into a
    // fresh object, so nothing half-read from the file stays.
    if (!read && !request.BuiltIn.empty()) {
        work = MakeOwned<TXAdvData>();
        work->AppName = m_data->AppName;
        VarAdvIdentity().extra1 = kBuiltInAdvExtra;
        read = LoadAdvDataFromBytes(*work, request.BuiltIn, FilerOf<TXVarAdvFiler>());
        VarAdvIdentity().extra1 = 0;
    }
    if (!read) {
        // Nothing to merge into: a data file made from nothing, so that a first refresh can fill it.
        work = MakeOwned<TXAdvData>();
        work->AppName = m_data->AppName;
        work->AddDefaultBillboards();
    }
    // Clients named in the request but missing from the data are added. Empty names and names
    // already present are skipped, so a repeated name is added once.
    for (const std::string& name : request.Clients)
        if (!name.empty() && !work->Clients.FindByName(name)) work->Clients.Add()->SetName(name);
    ClearAdMarks(*work);

    // No server to ask, or only the placeholders the settings start with: no request leaves the machine.
    TXServerCollection* servers = request.State ? &request.State->Servers : nullptr;
    // The same test as NamesAdvServer, made on the request's server list. Without a State there is
    // no list, and named stays false.
    bool named = false;
    for (int i = 0; servers && i < servers->Count(); ++i) {
        const TXStrings& placeholders = BuiltInServerDomains();
        const std::string& domain = servers->Item(i)->Domain;
        if (!domain.empty() &&
            std::find(placeholders.begin(), placeholders.end(), domain) == placeholders.end())
            named = true;
    }
    if (!request.Engine || !named) {
        Finish();
        return false;
    }
    const uint8_t jobOptions = joToMemory | joCgi | joTimeStamp | joDownloadList;
    // The generation and the file name are captured by value. If this refresh ends and another
    // starts before the job reports, m_generation differs and the callbacks do nothing; Complete
    // also needs m_running.
    const uint64_t generation = m_generation;
    const std::string fileName = request.FileName;
    TXNetWrapper* job = request.Engine->CreateJob(
        CgiNetThread(), (request.Options & doShowDialog) ? request.Dialog : nullptr, request.Options,
        jobOptions, "ads", {},
        TXNetWrapperEvent::Bind(this,
                                [this, generation, fileName](TXNetWrapper* w) {
                                    if (generation == m_generation && m_running) Complete(*w, fileName);
                                }),
        TXNetWrapperEvent::Bind(this, [this, generation](TXNetWrapper* w) {
            // Asks the merge which addresses must still be fetched and adds each one to the job's
            // file list. It does nothing once the refresh has ended or its data was dropped.
            if (generation != m_generation || !m_work || !m_answer) return;
            TXInternetDataFiler& d = w->Data();
            for (const std::string& address : PrepareAdvMerge(*m_work, *m_answer, d.AnswerBase, m_changed))
                d.Files.AddOrReuse(address, {});
        }));
    if (!job) {
        Finish();
        return false;
    }
    // The working data and the answer become members only once the job exists.
    m_work = std::move(work);
    m_answer = std::make_shared<TXMLAdvData>();
    TXInternetDataFiler& d = job->Data();
    d.ScriptPath = ScriptPath;
    // The last refresh time is the job's stamp. With joTimeStamp the server is first asked whether
    // anything newer than this stamp exists.
    d.TimeStamp = LastRefresh;
    d.CallerServers = servers;
    TXPostParamsStringsWriter(d.RefreshParams)
        .WriteApplication(request.Client.App, request.Client.Release, std::string(kAdvCgiName));
    TXPostParamsStringsWriter main(d.MainParams);
    main.Add("capabilities", std::to_string(kAdCapabilities)).Add("app", m_work->AppName);
    {
        // The client list of the data being refreshed.
        TXCustomAdv scratch;
        scratch.optSingleClient = optSingleClient;
        scratch.Data().Clients.Assign(&m_work->Clients);
        main.Add("ids", scratch.ClientListText());
    }
    main.WriteScreen(request.Client).WriteLanguage(request.Client);
    // The time-stamp request gets the finished main parameters plus a timestamp field. It is
    // copied only after the main parameters are complete.
    d.TimeStampParams = d.MainParams;
    TXPostParamsStringsWriter(d.TimeStampParams, true).Add("timestamp", "timestamp");
    std::shared_ptr<TXMLAdvData> answer = m_answer;
    // The reader keeps its own shared pointer to the answer, so its target stays alive even after
    // Finish resets m_answer.
    d.Reader = [answer](const std::string& data) { return ReadAdvAnswerData(*answer, data); };
    m_engine = request.Engine;
    m_job = job;
    request.Engine->Start(job);
    return true;
}

void TXAdv::Complete(TXNetWrapper& job, const std::string& fileName) {
    struct Done {
        TXAdv* adv;
        ~Done() { adv->Finish(); }  // the running flag is cleared on every path
    } done{this};
    const int32_t code = job.ResultCode();
    // Success and "nothing new" both count as good.
    bool good = code == errNone || code == errNetNothingNew;
    // Without working data or an answer there is nothing to merge; the guard still runs Finish on
    // return.
    if (!m_work || !m_answer) return;
    // With "nothing new" the server sent no data, so the merge is skipped and only the stamp is
    // renewed.
    if (code != errNetNothingNew) {
        TXInternetDataFiler& d = job.Data();
        const TXNetFileCollection& files = d.Files;
        if (!CompleteAdvMerge(
                *m_work, *m_answer, d.AnswerBase,
                [&files](const std::string& address, bool& isDone) -> const std::string* {
                    const TXNetFileItem* item = files.Find(address);
                    if (!item) return nullptr;
                    isDone = item->Done;
                    return &item->Response;
                },
                m_changed))
            good = false;
    }
    const TXDateTime now = TXSystemTimeSource::Instance().LocalNow();
    // Changed data is saved. LastRefresh moves only when the save succeeded and the transfer was
    // good, so a failed save keeps the refresh due. Unchanged data with a good result only renews
    // the stamp.
    if (m_changed) {
        VarAdvIdentity().extra1 = 0;
        if (SaveAdvDataToFile(*m_work, fileName, FilerOf<TXVarAdvFiler>()) && good) LastRefresh = now;
    } else if (good) {
        LastRefresh = now;
    }
}

bool TXAdv::CheckTimeLimit() {
    // Meant to be polled. It returns true only when it ended a refresh that had run for at least
    // TimeLimit, and it cancels the job on the engine first.
    if (!m_running || std::chrono::steady_clock::now() - m_started < TimeLimit) return false;
    if (m_engine && m_job) m_engine->Cancel(m_job);
    Finish();
    return true;
}

bool TXAdv::Load(const std::string& fileName, const std::string& builtIn, const TXAdvIni* state,
                 const TXAdEnvironment& env) {
    // The data is loaded into a fresh object that starts with the default billboards, and the live
    // data takes it over in one Assign. The live data is replaced even when LoadAdvData returns
    // false, and that false is passed on.
    auto fresh = MakeOwned<TXAdvData>();
    fresh->AddDefaultBillboards();
    fresh->AppName = m_data->AppName;
    const bool ok = LoadAdvData(*fresh, fileName, builtIn, state, env);
    // The clients come from the clients file, not from the data file.
    fresh->Clients.Assign(&m_data->Clients);
    m_data->Assign(fresh.get());
    return ok;
}

}  // namespace vx
