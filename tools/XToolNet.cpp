// vexa-tool net toc | editions | download: the content flows from the command line, with a progress bar.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "XJson.h"
#include "XToolCommon.h"
#include "vexa/core/XAPApp.h"
#include "vexa/core/XErrors.h"
#include "vexa/core/XMessageLoop.h"
#include "vexa/core/XSystem.h"
#include "vexa/net/XNetFlows.h"
#include "vexa/net/XNetThreads.h"
#include "vexa/net/XServers.h"
#include "vexa/net/XTocActions.h"
#include "vexa/net/XTocEditions.h"
#include "vexa/net/XTocFilers.h"
#include "vexa/platform/XPlatformServices.h"

namespace vx::tool {

namespace {

// "[#########.........]  45%  1.20 MB of 2.67 MB (45%), 0:00:02 left  3.1 MB/s" on a terminal, redrawn in
// place; nothing when standard error is not a terminal.
class TXTerminalProgress final : public IXNetDownloadDialog {
public:
    // Whether to draw is decided once: when stderr is not a terminal, every Draw returns at once
    // and no carriage returns reach the log.
    TXTerminalProgress() : m_on(StderrIsTerminal()) {}
    // Each download starts the bar at zero; the byte argument is ignored.
    void Start(uint8_t) override { m_position = 0; }
    void SetFileName(const std::string& name) override { m_name = name; }
    void SetStatus(const std::string& status, const std::string& info) override {
        m_status = status;
        m_info = info;
        Draw();
    }
    void SetProgress(int position, bool marquee) override {
        m_position = position;
        m_marquee = marquee;
        Draw();
    }
    void FileDone(const std::string&) override {}
    // Ends a drawn bar with a newline so later output starts on its own line; clearing m_drawn
    // stops a second Finish from adding another newline.
    void Finish(bool, const std::string&) override {
        if (m_on && m_drawn) std::fputs("\n", stderr);
        m_drawn = false;
    }
    // Reports that no window is visible to any caller that asks.
    bool Visible() const override { return false; }

private:
    void Draw() {
        if (!m_on) return;
        constexpr int kWidth = 30;
        // Position is in tenths of a percent (0..1000): 450 fills 450*30/1000 = 13 of 30 cells and
        // prints 45%. In marquee mode the size is not known, so no cell is filled and the rest is
        // drawn with '?' instead of '.'.
        const int filled = m_marquee ? 0 : std::min(kWidth, m_position * kWidth / 1000);
        std::string bar(static_cast<size_t>(filled), '#');
        bar.append(static_cast<size_t>(kWidth - filled), m_marquee ? '?' : '.');
        // The \r returns to the start of the line so each draw overwrites the last one; the fixed
        // widths pad and cut status and info so a shorter text fully covers a longer one.
        std::fprintf(stderr, "\r[%s] %3d%%  %-50.50s %-16.16s", bar.c_str(), m_position / 10,
                     m_status.c_str(), m_info.c_str());
        std::fflush(stderr);
        m_drawn = true;
    }
    bool m_on;
    bool m_drawn = false, m_marquee = false;
    int m_position = 0;
    std::string m_name, m_status, m_info;
};

struct TXNetOptions {
    std::vector<std::string> servers;
    std::string data;
    std::string check;  // the address that must answer first
    int width = 1920, height = 1080;
    // The language id sent to the server and used to pick captions; id 7 is sent with ISO code
    // 'de', any other id with 'en'.
    uint32_t lg = 9;
    std::string version = VEXA_TOOL_VERSION;
    std::vector<std::string> names;  // packs to download, editions to subscribe to
    bool all = false;
};

// Returns -1 when the options are complete, else the exit status after its message. namesAllowed
// lets bare words become names, and subscribeAllowed enables --subscribe, which otherwise falls
// into the unknown-option branch.
int ParseOptions(const Args& args, TXNetOptions& o, bool namesAllowed, bool subscribeAllowed = false) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the option's value and moves i past it; false when the option
        // is the last argument.
        auto value = [&](std::string& target) {
            if (i + 1 >= args.size()) return false;
            target = args[++i];
            return true;
        };
        std::string v;
        if (a == "--server") {
            if (!value(v)) return Usage("--server needs an address");
            // Each --server is vetted by ServerEntryProblem; the option may repeat, and all
            // servers are kept in order.
            if (const std::string problem = ServerEntryProblem(v); !problem.empty())
                return Usage("--server " + v + ": " + problem);
            o.servers.push_back(v);
        } else if (a == "--data") {
            if (!value(o.data)) return Usage("--data needs a folder");
        } else if (a == "--check") {
            if (!value(o.check)) return Usage("--check needs an address");
        } else if (a == "--screen") {
            // sscanf must fill both numbers and both must be positive: '1280x720' gives 1280 and
            // 720, while '1280' or '0x720' is refused.
            if (!value(v) || std::sscanf(v.c_str(), "%dx%d", &o.width, &o.height) != 2 || o.width <= 0 ||
                o.height <= 0)
                return Usage("--screen takes WIDTHxHEIGHT");
        } else if (a == "--lg") {
            if (!value(v)) return Usage("--lg needs a language id");
            // Base 0 accepts decimal, 0x hexadecimal and leading-0 octal; text that is no number
            // yields 0.
            o.lg = static_cast<uint32_t>(std::strtoul(v.c_str(), nullptr, 0));
        } else if (a == "--version") {
            if (!value(o.version)) return Usage("--version needs a version");
        } else if (a == "--all") {
            o.all = true;
        } else if (a == "--subscribe" && subscribeAllowed) {
            if (!value(v)) return Usage("--subscribe needs an edition");
            o.names.push_back(v);
        } else if (a.rfind("--", 0) == 0) {
            return Usage("unknown option '" + a + "'");
        } else if (namesAllowed) {
            o.names.push_back(a);
        } else {
            return Usage("unexpected argument '" + a + "'");
        }
    }
    // Both are required only after every argument has been read, so the options may come in any
    // order.
    if (o.servers.empty()) return Usage("net needs at least one --server ADDRESS");
    if (o.data.empty()) return Usage("net needs --data DIR (the data folder the content goes to)");
    // Destinations are checked against the data folder: it must not depend on the current folder.
    std::error_code ec;
    // The folder is made absolute and normalized so a relative or dotted path names the same
    // folder wherever the tool runs; if that fails, the text is kept as given.
    const std::filesystem::path absolute = std::filesystem::absolute(PathFromUtf8(o.data), ec);
    if (!ec) o.data = Utf8FromPath(absolute.lexically_normal());
    // A missing folder is made here, before any session starts.
    if (const std::string problem = DataFolderProblem(o.data); !problem.empty())
        return Fail(o.data, problem, errFileOpen);
    return -1;
}

// The flows, their settings and engine, and the loop the jobs report to.
class TXNetSession {
public:
    // The main message loop is given to this thread, and Wait processes its messages here.
    explicit TXNetSession(const TXNetOptions& o) : m_engine(MakeComponent<TXNetEngine>()) {
        TXMessageLoop::Main().SetOwnerThread(std::this_thread::get_id());
        RegisterTocClasses();
        std::filesystem::create_directories(PathFromUtf8(o.data));
        // The application-wide data folder is set, with a trailing delimiter, before the flows are
        // built.
        TXAPApp::Instance().DataFolder = WithDelimiter(o.data);
        m_settings = MakeOwned<TXFotoEditionsIniObject>();
        // The Toc, edition and foto server lists all get the --server addresses in order,
        // replacing whatever the settings held.
        for (TXServerCollection* list :
             {&m_settings->TocServers, &m_settings->EditionServers, &m_settings->FotoServers}) {
            list->Clear();
            for (const std::string& s : o.servers) list->Add()->Domain = s;
        }
        // When none of them answers, the server list is refreshed from these servers alone: the program's
        // built-in servers are not asked.
        DefaultServers().Clear();
        m_flows = std::make_unique<TXNetContentFlows>(*m_engine, *m_settings);
        TXNetContentFlows& f = *m_flows;
        // The packs of the data folder tell the server what is installed.
        m_packs.Types = ~TXFotoPackTypes{0} & ~FotoPackTypeBit(fpNone);
        m_packs.Refresh();
        f.Idw = m_packs.InstalledIDs();
        f.DataFolder = WithDelimiter(o.data);
        f.ProviderAddress = o.check;
        f.Client.LgID = o.lg;
        // Only id 7 is sent as 'de'; every other id is sent as 'en'.
        f.Client.LgIso = o.lg == 7 ? "de" : "en";
        f.Client.ScreenWidth = o.width;
        f.Client.ScreenHeight = o.height;
        f.Client.Version = o.version;
        f.Client.App = "vexa";
        f.Client.Release = "tool";
        // One progress object serves both the flows and the engine.
        f.Dialog = &m_progress;
        m_engine->DownloadDialog = &m_progress;
        // A flow result other than success or errNetNothingNew prints one stderr line and marks
        // the session failed. The flows' own message takes precedence over the generic text for
        // the code.
        f.OnFlowDone = [this](const std::string& flow, int32_t code) {
            if (code != errNone && code != errNetNothingNew) {
                const std::string& message = m_flows->Message();
                std::fprintf(stderr, "vexa-tool: %s: %s (code %d)\n", flow.c_str(),
                             (message.empty() ? NetResultMessage(code) : message).c_str(), code);
                m_failed = true;
            }
        };
    }
    TXNetContentFlows& Flows() { return *m_flows; }
    TXNetEngine& Engine() { return *m_engine; }
    TXFotoEditionsIniObject& Settings() { return *m_settings; }
    const TXFotoPackHeaders& Packs() const { return m_packs; }
    TXTerminalProgress& Progress() { return m_progress; }
    bool Failed() const { return m_failed; }
    void Fail() { m_failed = true; }
    // Runs the loop until no job runs.
    void Wait() {
        // Polls every 5 ms. Messages are processed first so finished jobs can report, and the loop
        // ends only when no flow runs and the engine has neither running nor queued jobs.
        for (;;) {
            TXMessageLoop::Main().ProcessMessages();
            if (m_flows->Running() == 0 && m_engine->RunningJobs() == 0 && m_engine->JobCount() == 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // One more pass delivers messages posted by the last job as it finished.
        TXMessageLoop::Main().ProcessMessages();
    }

private:
    // Declared before m_flows, so it is destroyed after the flows, which were given a reference to
    // it.
    XComponentPtr<TXNetEngine> m_engine;
    TXFotoPackHeaders m_packs;
    std::unique_ptr<TXFotoEditionsIniObject> m_settings;
    std::unique_ptr<TXNetContentFlows> m_flows;
    TXTerminalProgress m_progress;
    bool m_failed = false;
};

// Every entry, action and pack the server sent that was refused, with the reason.
void PrintRefused(const TXNetContentFlows& flows) {
    for (const std::string& r : flows.Refused()) std::fprintf(stderr, "vexa-tool: refused %s\n", r.c_str());
}

// The reasons an entry's actions were refused ("NAME/ACTION: why"), joined.
std::string RefusedOf(const TXNetContentFlows& flows, const std::string& name) {
    std::string reasons;
    // Matches 'NAME/' for a refused action and 'NAME:' for a refused entry; the separator keeps
    // 'summer2' from matching 'summer'.
    for (const std::string& r : flows.Refused())
        if (r.starts_with(name + "/") || r.starts_with(name + ":"))
            reasons += (reasons.empty() ? "" : "; ") + r;
    return reasons;
}

TXJson ItemJson(const TXTocItem& item, uint32_t lg) {
    TXJson j;
    j["name"] = item.GetName();
    j["caption"] = item.Caption.GetText(lg, true);
    // A zero date is written as JSON null instead of a date.
    j["date"] = item.TocDate == 0 ? TXJson(nullptr) : TXJson(IsoDateTime(item.TocDate));
    j["group"] = item.GroupName;
    j["visible"] = item.Visible;
    j["actions"] = TXJson::array();
    for (int i = 0; i < item.Actions.Count(); ++i) {
        const TXTocActionItem& a = *item.Actions.Item(i);
        TXJson action;
        action["name"] = a.Name();
        action["kind"] = HitTypeInfo().Identifier(a.Hit());
        action["caption"] = a.CaptionText(lg);
        TXDownloadArgument arg;
        // url and file appear only for actions whose argument parses as a download; other actions
        // lack both keys.
        if (ParseDownloadArgument(a.ArgumentText(lg), arg)) {
            action["url"] = arg.Url;
            action["file"] = arg.File;
        }
        j["actions"].push_back(std::move(action));
    }
    return j;
}

int Toc(const Args& args) {
    TXNetOptions o;
    if (const int r = ParseOptions(args, o, false); r >= 0) return r;
    TXNetSession session(o);
    session.Flows().ChainEditionTest = false;
    // As in the program: the entries of installed packs are not offered.
    session.Flows().InstalledPacks = &session.Packs();
    TXJson out = TXJson::array();
    // This runs when the flow shows its catalogue; the array is printed only after Wait, once all
    // jobs are done.
    session.Flows().OnShowCatalogue = [&](TXTocCollection& toc, bool) {
        for (int i = 0; i < toc.Count(); ++i) out.push_back(ItemJson(*toc.Item(i), o.lg));
    };
    session.Flows().Toc(false);
    session.Wait();
    PrintRefused(session.Flows());
    // A failed flow prints nothing on stdout, only its stderr lines.
    if (session.Failed()) return kExitFailure;
    std::printf("%s\n", JsonText(out).c_str());
    return kExitOk;
}

// Downloads the packs of catalogue items through their download actions.
int Download(const Args& args) {
    TXNetOptions o;
    if (const int r = ParseOptions(args, o, true); r >= 0) return r;
    if (o.names.empty() && !o.all) return Usage("net download needs NAME... or --all");
    TXNetSession session(o);
    TXNetContentFlows& flows = session.Flows();
    flows.ChainEditionTest = false;
    // The catalogue is fetched first, and the downloads are matched against it by entry name.
    flows.Toc(false);
    session.Wait();
    PrintRefused(flows);
    if (session.Failed()) return kExitFailure;
    TXTocCollection& toc = flows.Catalogue();
    std::vector<std::string> names = o.names;
    // Every entry that offers a download; groups and plain links have none.
    if (o.all)
        for (int i = 0; i < toc.Count(); ++i) {
            const TXTocItem& item = *toc.Item(i);
            for (int a = 0; a < item.Actions.Count(); ++a)
                if (item.Actions.Item(a)->Hit() == xhtDownload ||
                    item.Actions.Item(a)->Hit() == xhtCgiDownload) {
                    names.push_back(item.GetName());
                    break;
                }
        }
    TXJson out = TXJson::array();
    for (const std::string& name : names) {
        const TXTocItem* item = nullptr;
        for (int i = 0; i < toc.Count() && !item; ++i)
            if (toc.Item(i)->GetName() == name) item = toc.Item(i);
        // A name missing from the catalogue is reported as refused when the server's refusals
        // mention it, else as not found; the loop then goes on with the next name.
        if (!item) {
            const std::string refused = RefusedOf(flows, name);
            Fail(name, refused.empty() ? "not in the catalogue" : "refused: " + refused,
                 refused.empty() ? static_cast<int>(errFileNotFound) : static_cast<int>(errNetUnsafe));
            session.Fail();
            continue;
        }
        // Starts from the entry's chosen action. If that is no download, the loop steps through
        // the actions until one is, and ends on the last action if none is.
        const TXTocActionItem* action = item->FindAction(item->Action);
        for (int i = 0; i < item->Actions.Count() &&
                        !(action && (action->Hit() == xhtDownload || action->Hit() == xhtCgiDownload));
             ++i)
            action = item->Actions.Item(i);
        TXDownloadRequest request;
        // The error record is cleared so that a message after a failed plan comes from this
        // attempt only.
        ClearError();
        if (!action || !PlanDownloadAction(*action, o.lg, flows.Client, flows.DataFolder, request) ||
            request.Destination.empty()) {
            // The server's download may have been refused: say why.
            std::string why = RefusedOf(flows, name);
            if (why.empty()) why = GetErrorMessage();
            Fail(name,
                 "the entry offers no download into the data folder" + (why.empty() ? "" : " (" + why + ")"),
                 GetErrorCode() ? GetErrorCode() : errNetUnsafe);
            session.Fail();
            continue;
        }
        std::string post;
        // Each post line is terminated with CRLF.
        for (const std::string& line : request.PostLines) post += line + "\r\n";
        // If the event never fires, -999 stays, so that download counts as failed.
        int32_t code = -999;
        std::string message;
        // Never a window that asks: the destination is the one the entry names.
        const uint8_t options = static_cast<uint8_t>((request.Options & ~doAskDestination) | doShowDialog);
        session.Engine().DownloadFile(name, "", options, false, post, request.Destination, request.Url,
                                      TXNetWrapperEvent::Bind(&session, [&](TXNetWrapper* w) {
                                          code = w->ResultCode();
                                          message = w->Message();
                                          if (code == errNone && !w->SummaryText.empty())
                                              std::fprintf(stderr, "%s: %s, %s\n", name.c_str(),
                                                           w->SummaryText.c_str(), w->SpeedText.c_str());
                                      }));
        // Downloads run one at a time: each waits for its job before the next one starts.
        session.Wait();
        TXJson j;
        j["name"] = name;
        j["file"] = request.Destination;
        j["code"] = code;
        out.push_back(std::move(j));
        // Each attempted download already has its JSON entry with its code, even when it failed.
        if (code != errNone) {
            Fail(name, message.empty() ? NetResultMessage(code, request.Destination) : message, code);
            session.Fail();
        }
    }
    std::printf("%s\n", JsonText(out).c_str());
    return session.Failed() ? kExitFailure : kExitOk;
}

// The edition test and the editions catalogue; with --subscribe the packs of those editions.
int Editions(const Args& args) {
    TXNetOptions o;
    if (const int r = ParseOptions(args, o, false, true); r >= 0) return r;
    TXNetSession session(o);
    TXNetContentFlows& flows = session.Flows();
    TXJson out;
    out["editions"] = TXJson::array();
    // When the editions catalogue is stored, this records each edition, checks the named ones, and
    // stores the choices into the settings.
    flows.OnEditionsStored = [&](TXTocCollection& toc) {
        for (int i = 0; i < toc.Count(); ++i) out["editions"].push_back(ItemJson(*toc.Item(i), o.lg));
        // The user's subscriptions, as the editions window stores them.
        for (const std::string& name : o.names)
            for (int i = 0; i < toc.Count(); ++i)
                if (toc.Item(i)->GetName() == name) toc.Item(i)->Actions.SetChecked("check", true);
        StoreEditionChoices(toc, session.Settings().Editions);
    };
    flows.TestEditions();
    session.Wait();
    if (!o.names.empty() && !session.Failed()) {
        if (out["editions"].empty()) {
            // The stored catalogue did not change: subscribe by name.
            for (const std::string& name : o.names) {
                TXTocIniItem* stored = session.Settings().Editions.Add();
                stored->SetName(name);
                stored->Actions.SetChecked("check", true);
            }
        }
        // The packs of the subscribed editions are fetched only after the edition test has
        // finished and the choices are stored.
        flows.AutoEditions();
        session.Wait();
    }
    out["installed"] = TXJson::array();
    // The installed and pending lists are printed even when a flow failed.
    for (const std::string& p : flows.Installed()) out["installed"].push_back(p);
    out["pending"] = TXJson::array();
    for (const std::string& p : flows.Pending()) out["pending"].push_back(p);
    PrintRefused(flows);
    std::printf("%s\n", JsonText(out).c_str());
    return session.Failed() ? kExitFailure : kExitOk;
}

}  // namespace

int NetCommand(const Args& args) {
    if (args.empty()) return Usage("net needs a subcommand: toc, editions or download");
    // The subcommand word is dropped, so each subcommand parses only the rest of the arguments.
    const Args rest(args.begin() + 1, args.end());
    if (args[0] == "toc") return Toc(rest);
    if (args[0] == "editions") return Editions(rest);
    if (args[0] == "download") return Download(rest);
    return Usage("unknown net subcommand '" + args[0] + "'");
}

}  // namespace vx::tool
