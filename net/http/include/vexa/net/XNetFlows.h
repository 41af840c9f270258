// The automatic content flows of the program as operations of the net engine's owner: the catalogue refresh
// ("auto_toc" silently, "toc" on the user's request), the edition test ("test_editions"), the editions
// catalogue ("editions") and the edition files ("auto_editions"). Each runs as engine jobs and continues
// in their completion handlers; the windows they would show are handlers here.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "vexa/net/XNetEngine.h"
#include "vexa/net/XNetParams.h"
#include "vexa/net/XToc.h"
#include "vexa/net/XTocRequests.h"
#include "vexa/packs/XFotoPackHeaders.h"
#include "vexa/settings/XFotoDeskIni.h"

namespace vx {

class TXNetContentFlows {
public:
    TXNetContentFlows(TXNetEngine& engine, TXFotoEditionsIniObject& settings);
    ~TXNetContentFlows();
    TXNetContentFlows(const TXNetContentFlows&) = delete;
    TXNetContentFlows& operator=(const TXNetContentFlows&) = delete;

    // Who is asking (language, screen, version, application).
    TXNetClientInfo Client;
    // The data folder ("<data>"), with or without a final delimiter.
    std::string DataFolder;
    // The address that must answer before a flow fetches anything; empty: no check.
    std::string ProviderAddress = std::string(kProviderCheckAddress);
    // "ids" (the advertisement clients) and "idw" (the installed packs).
    std::string Ids, Idw;
    // The installed packs: catalogue entries of installed packs are left out (none: all are kept).
    const TXFotoPackHeaders* InstalledPacks = nullptr;
    // The catalogue refresh goes on with the edition test.
    bool ChainEditionTest = true;
    // The download window of the jobs (none: no window).
    IXNetDownloadDialog* Dialog = nullptr;

    // The settings changed (the owner saves them).
    std::function<void()> OnSaveSettings;
    // The catalogue dialog: the fitted catalogue; Automatic tells the refresh the user did not ask for.
    std::function<void(TXTocCollection& toc, bool automatic)> OnShowCatalogue;
    // A failed request of the user, in words.
    std::function<void(const std::string& message)> OnMessage;
    // The editions catalogue was stored again in "Editions".
    std::function<void(TXTocCollection& editions)> OnEditionsStored;
    // A pack of an edition was installed (its path).
    std::function<void(const std::string& path)> OnPackInstalled;
    // A flow ended: its name and its code (the code of its last job; for "auto_editions" the first failure
    // of a pack it wanted). Message() then says what went wrong.
    std::function<void(const std::string& flow, int32_t code)> OnFlowDone;

    // "toc" / "auto_toc": fetch, fit and show the main catalogue, then the edition test.
    bool Toc(bool automatic);
    // "test_editions": compare the server's edition lines with the stored editions; fetch the editions
    // catalogue when they differ.
    bool TestEditions();
    // "editions": fetch the editions catalogue and store it as ".toc" files in "Editions".
    bool Editions();
    // "auto_editions": fetch the packs of the subscribed editions that are not installed; every pack is asked
    // for once per run. A pack that is refused (by the server, or here: an unsafe name, no photo pack) or
    // does not arrive is named in Refused() with the reason and fails the flow.
    bool AutoEditions();
    // Runs a flow by its name ("toc", "auto_toc", "test_editions", "editions", "auto_editions").
    bool Run(const std::string& name);

    // Jobs of the flows that are still running.
    int Running() const { return m_running; }
    // The last fitted main catalogue.
    TXTocCollection& Catalogue() { return *m_catalogue; }
    // The packs "auto_editions" still wants after its last run, and those it installed.
    const TXStrings& Pending() const { return m_pending; }
    const TXStrings& Installed() const { return m_installed; }
    // Names and actions a server sent that were refused, each with the reason ("NAME: why").
    const TXStrings& Refused() const { return m_refused; }
    // What went wrong in the flow that ended last, in words (empty when it succeeded).
    const std::string& Message() const { return m_message; }

    // The folder of the stored editions catalogue and of the packs.
    std::string EditionsFolder() const;
    std::string PicturesFolder() const;
    // The stored editions' expected lines: "name_edition", sorted.
    TXStrings ExpectedEditionLines() const;
    // The stored editions whose "check" action is checked, joined by ";".
    std::string SubscribedEditions() const;

private:
    struct TXFlowJob;
    bool Reachable();
    TXNetWrapper* StartRequest(const TXTocRequest& request, TXServerCollection& servers, uint8_t options,
                               std::unique_ptr<TXFiler> filer, std::unique_ptr<TXObject> target,
                               std::function<bool(const std::string&)> reader,
                               std::function<void(TXNetWrapper&)> done);
    void Finish(const std::string& flow, int32_t code, const std::string& message = {});
    void NextEditionPack();
    void InstallPackFiles(TXWfpCollection& files);
    void Save();

    TXNetEngine& m_engine;
    TXFotoEditionsIniObject& m_settings;
    std::unique_ptr<TXTocCollection> m_catalogue;
    TXStrings m_pending, m_installed, m_refused;
    std::set<std::string> m_tried;
    std::string m_message;
    int32_t m_editionsCode = 0;  // the first failure of "auto_editions"
    int m_running = 0;
};

}  // namespace vx
