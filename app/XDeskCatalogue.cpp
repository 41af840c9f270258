#include "XDeskCatalogue.h"

#include <QApplication>
#include <QTimer>

#include "vexa/core/XAppWizard.h"
#include "vexa/core/XApplication.h"
#include "vexa/core/XErrors.h"
#include "vexa/desk/XFotoDeskEngine.h"
#include "vexa/lang/XLg.h"
#include "vexa/lang/XTexts.h"
#include "vexa/net/XServers.h"
#include "vexa/packs/XFotoPackHeaders.h"
#include "vexa/settings/XFotoDeskIni.h"
#include "vexa/ui/XMessages.h"

namespace vx {

TXDeskCatalogue::~TXDeskCatalogue() {
    delete m_window.data();
    if (m_flows && m_engine) m_engine->Shutdown();
}

void TXDeskCatalogue::Start(TXNetEngine* engine) {
    m_engine = engine;
    if (!m_engine) return;
    // Only the servers the settings name are asked: never the built-in placeholders, also not when a
    // server list is refreshed.
    DefaultServers().Clear();
    m_flows = std::make_unique<TXNetContentFlows>(*m_engine, *m_host.Settings.Editions);
    TXNetContentFlows& f = *m_flows;
    f.DataFolder = m_host.Wizard.DataFolder();
    // The tray's connection test stands for the provider's address; nothing here waits for the network.
    f.ProviderAddress.clear();
    f.InstalledPacks = &m_host.Packs;
    f.Client.App = "vexa";
    f.Client.Release = "VX";
    f.Client.Version = VEXA_VERSION;
    f.OnSaveSettings = [this] { m_host.Refreshed(); };
    f.OnShowCatalogue = [this](TXTocCollection& toc, bool automatic) { ShowCatalogue(toc, automatic); };
    f.OnMessage = [this](const std::string& message) {
        if (m_report) Messages().Show(TXMessageKind::Warning, message, {TXLg::Current().Text(txt::Close)});
    };
    f.OnPackInstalled = [this](const std::string& path) { PacksArrived(path); };
    // The silent check goes on with the packs of the subscribed editions, once the editions are current.
    f.OnFlowDone = [this](const std::string& flow, int32_t code) {
        if (flow == "toc" && code != errNone) m_report = m_asked = false;
        if (!m_autoEditions || (flow != "test_editions" && flow != "editions")) return;
        if (code != errNone && code != errNetNothingNew) {
            m_autoEditions = false;
            return;
        }
        QTimer::singleShot(0, [this] {
            // The editions catalogue the test asked for runs first.
            if (!m_flows || !m_autoEditions || m_flows->Running() > 0) return;
            m_autoEditions = false;
            if (!m_flows->SubscribedEditions().empty() &&
                NamesContentServer(m_host.Settings.Editions->FotoServers))
                m_flows->AutoEditions();
        });
    };
    MakeEditionsPage = [this]() -> QWidget* { return new TXEditionsPage(EditionsPageInput()); };
}

// The language, the primary monitor's size and the installed packs as they are now.
void TXDeskCatalogue::UpdateClient() {
    TXNetClientInfo& c = m_flows->Client;
    c.LgID = m_host.Settings.lgID ? m_host.Settings.lgID : 9;
    c.LgIso = c.LgID == 7 ? "de" : "en";
    TXFotoDeskEngine* desk = m_host.Engine();
    if (desk && desk->MonitorCount() > 0) {
        const TXFotoDeskMonitor& m = desk->Monitor(m_host.PrimaryMonitor());
        c.ScreenWidth = m.Bounds.Width();
        c.ScreenHeight = m.Bounds.Height();
    }
    m_flows->Idw = m_host.Packs.InstalledIDs();
}

TXEditionsPageInput TXDeskCatalogue::EditionsPageInput() {
    UpdateClient();
    TXEditionsPageInput in;
    in.Engine = m_engine;
    in.Flows = m_flows.get();
    in.Settings = m_host.Settings.Editions.get();
    in.OnSaveSettings = [this] { m_host.Refreshed(); };
    in.OnPackInstalled = [this](const std::string& path) { PacksArrived(path); };
    return in;
}

void TXDeskCatalogue::CheckCatalogue(bool reportOffline) {
    if (!m_flows) return;
    if (!NamesContentServer(m_host.Settings.Editions->TocServers)) {
        // No server of the user's: the editions page is where one is named.
        if (!reportOffline) return;
        if (m_host.OpenMainWindow)
            m_host.OpenMainWindow(0);
        else
            Messages().Show(TXMessageKind::Information, TXLg::Current().Text(txt::NoContentServer),
                            {TXLg::Current().Text(txt::Close)});
        return;
    }
    if (m_flows->Running() > 0) return;  // a check is under way; its window comes
    UpdateClient();
    m_report = reportOffline;
    m_asked = m_flows->Toc(false);
}

void TXDeskCatalogue::CheckEditions() {
    if (!m_flows || m_flows->Running() > 0 || !NamesContentServer(m_host.Settings.Editions->EditionServers))
        return;
    UpdateClient();
    m_autoEditions = m_flows->TestEditions();
}

// The "editions" command: the editions catalogue, with a message when there is no server to ask.
void TXDeskCatalogue::FetchEditions() {
    if (!m_flows) return;
    if (!NamesContentServer(m_host.Settings.Editions->EditionServers)) {
        Messages().Show(TXMessageKind::Information, TXLg::Current().Text(txt::NoContentServer),
                        {TXLg::Current().Text(txt::Close)});
        return;
    }
    UpdateClient();
    m_flows->Editions();
}

void TXDeskCatalogue::ShowCatalogue(TXTocCollection& toc, bool automatic) {
    // Only the check of the tray shows the window (a check of the editions page that ends after the page
    // closed does not).
    const bool report = m_report;
    m_report = false;
    if (!m_asked) return;
    m_asked = false;
    if (!m_window) {
        auto* window = new TXNetTocDialog(*m_engine, m_flows->Client, m_flows->DataFolder);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle(
            QString::fromStdString(TXLg::Current().Text(txt::CatalogueCaption)).remove('&'));
        window->List().OnInstalled = [this](const std::string& path) { PacksArrived(path); };
        window->List().InstalledPacks = &m_host.Packs;
        m_window = window;
    }
    const std::string heading = automatic ? TXLg::Current().Text(txt::CatalogueNewContent) : std::string();
    if (!m_window->SetCatalogue(toc, heading)) {
        delete m_window.data();
        if (report)
            Messages().Show(TXMessageKind::Information, TXLg::Current().Text(txt::CatalogueNothingNew),
                            {TXLg::Current().Text(txt::Close)});
        return;
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

// A pack arrived in the data folder: the engine's "refresh" reads the packs again (the design dialog's photo
// page follows through the engine's OnPacksChanged) and composes again.
void TXDeskCatalogue::PacksArrived(const std::string&) {
    TXFotoDeskEngine* desk = m_host.Engine();
    if (desk && desk->MonitorCount() > 0)
        desk->Command(m_host.PrimaryMonitor(), xhtCustom, "", "refresh", "refresh");
    else
        m_host.Packs.Refresh();
    m_host.Refreshed();
}

}  // namespace vx
