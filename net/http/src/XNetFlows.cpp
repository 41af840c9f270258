/*
 * Runs the content update flows "toc", "auto_toc", "test_editions", "editions" and "auto_editions"
 * on top of the net engine. Each flow checks that the provider is reachable, then starts a job
 * through StartRequest and handles the answer in a completion callback. StartRequest attaches the
 * filer, the target object and the reader to the job's data and counts the job in m_running.
 * Callbacks store dates and lists in the shared settings, call OnSaveSettings, and end with
 * Finish, which keeps a message only for real failures and reports through OnFlowDone. Flows can
 * chain: the table of contents may start the edition test, the test may start the editions
 * download, and auto_editions fetches its packs one at a time. Entries refused along the way
 * gather in m_refused.
 */
#include "vexa/net/XNetFlows.h"

#include <algorithm>
#include <filesystem>
#include <thread>

#include "vexa/core/XErrors.h"
#include "vexa/core/XSystem.h"
#include "vexa/core/XTime.h"
#include "vexa/lang/XTexts.h"
#include "vexa/net/XHttpClient.h"
#include "vexa/net/XNetInstall.h"
#include "vexa/net/XNetNames.h"
#include "vexa/net/XNetThreads.h"
#include "vexa/net/XTocActions.h"
#include "vexa/net/XTocEditions.h"
#include "vexa/net/XTocFilers.h"
#include "vexa/net/XTocFit.h"

namespace vx {

namespace {

// Local time from the system time source, stored as the date of the last update.
TXDateTime Now() {
    return TXSystemTimeSource::Instance().LocalNow();
}

// Adds '/' unless the folder already ends in '/' or '\'. For example, "C:\data" becomes "C:\data/"
// and "C:/data/" stays as it is. An empty folder stays empty, so the subfolders become the
// relative "Editions" and "Pictures".
std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder.push_back('/');
    return folder;
}

}  // namespace

TXNetContentFlows::TXNetContentFlows(TXNetEngine& engine, TXFotoEditionsIniObject& settings)
    : m_engine(engine), m_settings(settings), m_catalogue(MakeOwned<TXTocCollection>()) {}

TXNetContentFlows::~TXNetContentFlows() = default;

std::string TXNetContentFlows::EditionsFolder() const {
    return WithSlash(DataFolder) + "Editions";
}

std::string TXNetContentFlows::PicturesFolder() const {
    return WithSlash(DataFolder) + "Pictures";
}

void TXNetContentFlows::Save() {
    if (OnSaveSettings) OnSaveSettings();
}

void TXNetContentFlows::Finish(const std::string& flow, int32_t code, const std::string& message) {
    // errNone and errNetNothingNew leave no message, whatever message was passed in.
    m_message = code == errNone || code == errNetNothingNew ? std::string() : message;
    if (OnFlowDone) OnFlowDone(flow, code);
}

bool TXNetContentFlows::Reachable() {
    // With no provider address, no check is made and the provider counts as reachable.
    if (ProviderAddress.empty()) return true;
    return CheckAddress(ProviderAddress, TXProxySettings::Instance());
}

// An unknown name returns false without calling Finish. For a known name, the result says whether
// a job was started.
bool TXNetContentFlows::Run(const std::string& name) {
    if (name == "toc") return Toc(false);
    if (name == "auto_toc") return Toc(true);
    if (name == "test_editions") return TestEditions();
    if (name == "editions") return Editions();
    if (name == "auto_editions") return AutoEditions();
    return false;
}

// The completion handler lowers m_running before calling done, so a done that starts the next
// request counts it correctly. When the engine refuses the job, nullptr is returned and m_running
// stays unchanged.
TXNetWrapper* TXNetContentFlows::StartRequest(const TXTocRequest& request, TXServerCollection& servers,
                                              uint8_t options, std::unique_ptr<TXFiler> filer,
                                              std::unique_ptr<TXObject> target,
                                              std::function<bool(const std::string&)> reader,
                                              std::function<void(TXNetWrapper&)> done) {
    // With a server list the request goes through it; without one it cannot go anywhere.
    const uint8_t jobOptions = servers.Count() > 0 ? joToMemory | joCgi : joToMemory;
    TXNetWrapper* w = m_engine.CreateJob(CgiNetThread(), Dialog, options, jobOptions, request.Caption, {},
                                         TXNetWrapperEvent::Bind(this, [this, done](TXNetWrapper* job) {
                                             --m_running;
                                             done(*job);
                                         }));
    if (!w) return nullptr;
    TXInternetDataFiler& d = w->Data();
    d.ScriptPath = request.Script;
    d.RefreshParams = request.RefreshParams;
    d.MainParams = request.MainParams;
    // CallerServers points into the settings, so the job starts from the stored servers and a
    // refreshed list is written back into them. The settings must therefore outlive the job.
    d.CallerServers = &servers;
    d.Filer = std::move(filer);
    d.Target = std::move(target);
    d.Reader = std::move(reader);
    ++m_running;
    m_engine.Start(w);
    return w;
}

// ---- "toc" / "auto_toc" ----

bool TXNetContentFlows::Toc(bool automatic) {
    const std::string flow = automatic ? "auto_toc" : "toc";
    if (!Reachable()) {
        // Only manual runs show the message; both kinds report the failure through Finish.
        if (!automatic && OnMessage) OnMessage(NetText(txt::NoConnection));
        Finish(flow, errNetFailure, NetText(txt::NoConnection));
        return false;
    }
    auto toc = MakeOwned<TXTocCollection>();
    auto filer = MakeOwned<TXTocItemTagFiler>();
    filer->Prepare(toc.get(), 0);
    // Automatic runs have no dialog.
    const uint8_t options = automatic ? 0 : doShowDialog | doCloseWhenDone;
    return StartRequest(
               MainTocRequest(Client, Ids, Idw), m_settings.TocServers, options, std::move(filer),
               std::move(toc), nullptr, [this, flow, automatic](TXNetWrapper& job) {
                   const int32_t code = job.ResultCode();
                   if (code != errNone) {
                       // Automatic runs stay silent, and so do "nothing new" and cancellation in
                       // any run.
                       if (!automatic && code != errNetNothingNew && code != errCancelled && OnMessage)
                           OnMessage(job.Message());
                       Finish(flow, code, job.Message());
                       return;
                   }
                   // The target is the TXTocCollection handed to StartRequest above, so the cast
                   // holds.
                   auto* toc = static_cast<TXTocCollection*>(job.Data().Target.get());
                   if (auto* filer = dynamic_cast<TXTocItemTagFiler*>(job.Data().Filer.get()))
                       m_refused.insert(m_refused.end(), filer->Refused.begin(), filer->Refused.end());
                   RefuseUnsafeTocActions(*toc, DataFolder, &m_refused);
                   FitTocToScreen(*toc, Client.ScreenWidth, Client.ScreenHeight, Client.LgID);
                   FitTocToProgram(*toc, Client.Version);
                   // Walks backwards so that deleting installed packs does not skip an entry.
                   if (InstalledPacks)
                       for (int i = toc->Count() - 1; i >= 0; --i)
                           if (InstalledPacks->IsInstalledID(toc->Item(i)->GetName())) toc->Delete(i);
                   // Hidden names are applied to the fresh list and then carried over to the
                   // catalogue, which is replaced as a whole.
                   toc->SetHiddenNames(m_settings.HiddenToc);
                   toc->ApplyHidden();
                   m_catalogue->Assign(toc);
                   m_catalogue->SetHiddenNames(toc->HiddenNames());
                   m_catalogue->ApplyHidden();
                   if (OnShowCatalogue) OnShowCatalogue(*m_catalogue, automatic);
                   // The names are read after OnShowCatalogue returns, so whatever hidden set the
                   // catalogue holds then is stored.
                   m_settings.HiddenToc = m_catalogue->HiddenNames();
                   m_settings.LastUpdatesDate = Now();
                   Save();
                   Finish(flow, code);
                   // The edition test starts only after this flow has already reported its own
                   // result.
                   if (ChainEditionTest) TestEditions();
               }) != nullptr;
}

// ---- "test_editions" ----

TXStrings TXNetContentFlows::ExpectedEditionLines() const {
    return vx::ExpectedEditionLines(m_settings.Editions);
}

bool TXNetContentFlows::TestEditions() {
    if (!Reachable()) {
        Finish("test_editions", errNetFailure, NetText(txt::NoConnection));
        return false;
    }
    // The reader and the completion handler both use the parsed lines after this method returns,
    // so they share them through a shared pointer.
    auto lines = std::make_shared<TXStrings>();
    return StartRequest(
               EditionTestRequest(Client, Ids), m_settings.EditionServers, 0, nullptr, nullptr,
               [lines](const std::string& data) {
                   *lines = ReadEditionLines(data);
                   return true;
               },
               [this, lines](TXNetWrapper& job) {
                   const int32_t code = job.ResultCode();
                   Finish("test_editions", code, job.Message());
                   if (code != errNone) return;
                   m_settings.LastUpdateEditionsDate = Now();
                   Save();
                   // Any difference between the server's lines and those expected from the
                   // settings starts the full "editions" flow, after "test_editions" has finished.
                   if (ServerEditionLines(*lines) != ExpectedEditionLines()) Editions();
               }) != nullptr;
}

// ---- "editions" ----

bool TXNetContentFlows::Editions() {
    if (!Reachable()) {
        Finish("editions", errNetFailure, NetText(txt::NoConnection));
        return false;
    }
    auto toc = MakeOwned<TXTocCollection>();
    auto filer = MakeOwned<TXTocItemTagFiler>();
    filer->Prepare(toc.get(), 0);
    return StartRequest(
               EditionsTocRequest(Client, Ids), m_settings.EditionServers, doShowDialog | doCloseWhenDone,
               std::move(filer), std::move(toc), nullptr, [this](TXNetWrapper& job) {
                   const int32_t code = job.ResultCode();
                   if (code != errNone) {
                       Finish("editions", code, job.Message());
                       return;
                   }
                   auto* toc = static_cast<TXTocCollection*>(job.Data().Target.get());
                   if (auto* filer = dynamic_cast<TXTocItemTagFiler*>(job.Data().Filer.get()))
                       m_refused.insert(m_refused.end(), filer->Refused.begin(), filer->Refused.end());
                   RefuseUnsafeTocActions(*toc, DataFolder, &m_refused);
                   AddEditionActions(*toc, m_settings.Editions, Client.LgID);
                   const std::filesystem::path folder = PathFromUtf8(EditionsFolder());
                   std::error_code ec;
                   // Old .toc files are removed before the new ones are saved. Errors are ignored,
                   // and a missing folder just gives no entries.
                   for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
                       if (entry.path().extension() == ".toc") std::filesystem::remove(entry.path(), ec);
                   std::this_thread::sleep_for(std::chrono::milliseconds(200));
                   m_settings.LastUpdateEditionsDate = Now();
                   const bool saved = SaveTocFolder(*toc, EditionsFolder());
                   Save();
                   if (OnEditionsStored) OnEditionsStored(*toc);
                   // The write-error message is passed on success too; Finish drops it when saved
                   // is true.
                   Finish("editions",
                          saved ? static_cast<int32_t>(errNone) : static_cast<int32_t>(errNetWrite),
                          NetResultMessage(errNetWrite, EditionsFolder()));
               }) != nullptr;
}

// ---- "auto_editions" ----

std::string TXNetContentFlows::SubscribedEditions() const {
    return CheckedEditionNames(m_settings.Editions);
}

bool TXNetContentFlows::AutoEditions() {
    const std::string edids = SubscribedEditions();
    // With no subscribed editions, the flow ends as "nothing new", and Finish drops the message.
    if (edids.empty() || !Reachable()) {
        Finish("auto_editions", edids.empty() ? errNetNothingNew : errNetFailure, NetText(txt::NoConnection));
        return false;
    }
    // Resets the per-run state that NextEditionPack reads.
    m_tried.clear();
    m_editionsCode = errNone;
    auto lines = std::make_shared<TXStrings>();
    return StartRequest(
               EditionFilesRequest(Client, Ids, edids), m_settings.FotoServers, 0, nullptr, nullptr,
               [lines](const std::string& data) {
                   *lines = ReadEditionLines(data);
                   return true;
               },
               [this, lines](TXNetWrapper& job) {
                   if (job.ResultCode() != errNone) {
                       Finish("auto_editions", job.ResultCode(), job.Message());
                       return;
                   }
                   m_settings.LastEditionsDate = Now();
                   Save();
                   // Names that are no plain file name cannot become packs of the data folder.
                   for (const std::string& name : *lines)
                       if (!IsSafeFileName(name)) {
                           m_refused.push_back(name + ": the name of the pack is no safe file name");
                           // The flow goes on with the other names, but it will end with this
                           // code.
                           m_editionsCode = errNetUnsafe;
                       }
                   // The names returned by PendingPacks are the packs this run will ask for.
                   m_pending = PendingPacks(*lines, PicturesFolder());
                   NextEditionPack();
               }) != nullptr;
}

// Picks the first pending name not yet tried. Finished packs are erased from m_pending; failed
// ones stay there but sit in m_tried. For example, with pending {a, b}, where a installs and b
// fails, the run ends with pending {b} and b's error code.
void TXNetContentFlows::NextEditionPack() {
    // Every pack is asked for once per run: one that never arrives cannot keep the flow going.
    std::string name;
    for (const std::string& n : m_pending)
        if (!m_tried.count(n)) {
            name = n;
            break;
        }
    if (name.empty()) {
        // A pack of a subscribed edition that was refused or did not arrive fails the flow.
        std::string missing;
        for (const std::string& n : m_pending) missing += (missing.empty() ? "" : ", ") + n;
        // Leftover packs with no earlier error still fail the flow.
        if (!missing.empty() && m_editionsCode == errNone) m_editionsCode = errNetFailure;
        Finish("auto_editions", m_editionsCode,
               missing.empty() ? "a pack of a subscribed edition was refused"
                               : "packs of subscribed editions were not installed: " + missing);
        return;
    }
    m_tried.insert(name);
    auto files = MakeOwned<TXWfpCollection>();
    auto filer = MakeOwned<TXWfpItemTagFiler>();
    filer->DataFolder = DataFolder;
    filer->WriteFiles = false;  // installed here: temporary file, check, rename
    filer->Prepare(files.get(), 0);
    // Requests this one pack. Its answer is filed as TXWfpItem entries in memory rather than
    // written to disk.
    StartRequest(PackFilesRequest(Client, Ids, name), m_settings.FotoServers, 0, std::move(filer),
                 std::move(files), nullptr, [this, name](TXNetWrapper& job) {
                     const int32_t code = job.ResultCode();
                     if (code != errNone) {
                         m_refused.push_back(name + ": " + job.Message());
                         if (m_editionsCode == errNone) m_editionsCode = code;
                     } else {
                         auto* filer = dynamic_cast<TXWfpItemTagFiler*>(job.Data().Filer.get());
                         if (filer)
                             m_refused.insert(m_refused.end(), filer->Refused.begin(), filer->Refused.end());
                         InstallPackFiles(*static_cast<TXWfpCollection*>(job.Data().Target.get()));
                         std::error_code ec;
                         const std::string base = PicturesFolder() + "/" + name;
                         // A pack counts as installed only when a .wft or .wfp file of its name
                         // now exists in the pictures folder.
                         if (std::filesystem::exists(PathFromUtf8(base + ".wft"), ec) ||
                             std::filesystem::exists(PathFromUtf8(base + ".wfp"), ec))
                             std::erase(m_pending, name);
                         else if (m_editionsCode == errNone)
                             m_editionsCode =
                                 errNetUnsafe;  // the answer held no pack that could be installed
                     }
                     // Success or failure, the flow moves on to the next pack. Because m_tried
                     // grows on every request, the chain ends.
                     NextEditionPack();
                 });
}

// Each item with data is checked against the data folder, written to a temporary file, checked as
// a photo pack and then moved into place. A failure at any step is recorded in m_refused and the
// loop goes on with the next item. Items without data are skipped silently.
void TXNetContentFlows::InstallPackFiles(TXWfpCollection& files) {
    for (int i = 0; i < files.Count(); ++i) {
        TXWfpItem& item = *files.Item(i);
        if (item.Data.empty()) continue;
        std::string why;
        const std::string target =
            DownloadDestination(DataFolder, ExpandDataPath(item.FileName, DataFolder), &why);
        if (target.empty()) {
            m_refused.push_back(item.Name() + ": the destination " + item.FileName + " is refused: " + why);
            continue;
        }
        // The temporary file's destructor deletes it unless Install has moved it into place.
        TXDownloadTempFile temp;
        std::string error;
        if (!temp.Create(target, error) || !temp.Write(item.Data.data(), item.Data.size()) || !temp.Close()) {
            m_refused.push_back(item.Name() + ": " + target + " cannot be written" +
                                (error.empty() ? std::string() : ": " + error));
            continue;
        }
        if (!CheckDownloadedFile(temp.Path(), target)) {
            m_refused.push_back(item.Name() + ": the file is no photo pack");
            continue;
        }
        if (!temp.Install(error)) {
            m_refused.push_back(item.Name() + ": " + target + " cannot be written: " + error);
            continue;
        }
        m_installed.push_back(target);
        if (OnPackInstalled) OnPackInstalled(target);
    }
}

}  // namespace vx
