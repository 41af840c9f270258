// The content catalogue of the desk job: the check for updates and the silent editions check of the tray's
// minute check, the catalogue window, the "editions" command and the editions page of the design dialog, all
// through one set of content flows on the tray's net engine.
#include <QApplication>
#include <QTimer>

#include "XDeskJob.h"
#include "vexa/core/XAppWizard.h"
#include "vexa/core/XApplication.h"
#include "vexa/core/XErrors.h"
#include "vexa/lang/XLg.h"
#include "vexa/lang/XTexts.h"
#include "vexa/net/XServers.h"
#include "vexa/ui/XMessages.h"

namespace vx {

void TXDeskJob::StartCatalogue() {
    if (!m_netEngine) return;
    // Only the servers the settings name are asked: never the built-in placeholders, also not when a
    // server list is refreshed.
    DefaultServers().Clear();
    m_flows = std::make_unique<TXNetContentFlows>(*m_netEngine, *m_settings.Editions);
    TXNetContentFlows& f = *m_flows;
    f.DataFolder = m_wizard.DataFolder();
    // The tray's connection test stands for the provider's address; nothing here waits for the network.
    f.ProviderAddress.clear();
    f.InstalledPacks = m_headers.get();
    f.Client.App = "vexa";
    f.Client.Release = "VX";
    f.Client.Version = VEXA_VERSION;
    f.OnSaveSettings = [this] { Refreshed(); };
    f.OnShowCatalogue = [this](TXTocCollection& toc, bool automatic) { ShowCatalogue(toc, automatic); };
    f.OnMessage = [this](const std::string& message) {
        if (m_reportCatalogue)
            Messages().Show(TXMessageKind::Warning, message, {TXLg::Current().Text(txt::Close)});
    };
    f.OnPackInstalled = [this](const std::string& path) { PacksArrived(path); };
    // The silent check goes on with the packs of the subscribed editions, once the editions are current.
    f.OnFlowDone = [this](const std::string& flow, int32_t code) {
        if (flow == "toc" && code != errNone) m_reportCatalogue = m_catalogueAsked = false;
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
                NamesContentServer(m_settings.Editions->FotoServers))
                m_flows->AutoEditions();
        });
    };
    MakeEditionsPage = [this]() -> QWidget* { return new TXEditionsPage(EditionsPageInput()); };
}

// The language, the primary monitor's size and the installed packs as they are now.
void TXDeskJob::UpdateClient() {
    TXNetClientInfo& c = m_flows->Client;
    c.LgID = m_settings.lgID ? m_settings.lgID : 9;
    c.LgIso = c.LgID == 7 ? "de" : "en";
    if (m_engine && m_engine->MonitorCount() > 0) {
        const TXFotoDeskMonitor& m = m_engine->Monitor(PrimaryMonitor());
        c.ScreenWidth = m.Bounds.Width();
        c.ScreenHeight = m.Bounds.Height();
    }
    m_flows->Idw = m_headers->InstalledIDs();
}

TXEditionsPageInput TXDeskJob::EditionsPageInput() {
    UpdateClient();
    TXEditionsPageInput in;
    in.Engine = m_netEngine;
    in.Flows = m_flows.get();
    in.Settings = m_settings.Editions.get();
    in.OnSaveSettings = [this] { Refreshed(); };
    in.OnPackInstalled = [this](const std::string& path) { PacksArrived(path); };
    return in;
}

void TXDeskJob::CheckCatalogue(bool reportOffline) {
    if (!m_flows) return;
    if (!NamesContentServer(m_settings.Editions->TocServers)) {
        // No server of the user's: the editions page is where one is named.
        if (!reportOffline) return;
        if (Has(TXTrayFeature::MainWindow))
            OpenMainWindow(0);
        else
            Messages().Show(TXMessageKind::Information, TXLg::Current().Text(txt::NoContentServer),
                            {TXLg::Current().Text(txt::Close)});
        return;
    }
    if (m_flows->Running() > 0) return;  // a check is under way; its window comes
    UpdateClient();
    m_reportCatalogue = reportOffline;
    m_catalogueAsked = m_flows->Toc(false);
}

void TXDeskJob::CheckEditions() {
    if (!m_flows || m_flows->Running() > 0 || !NamesContentServer(m_settings.Editions->EditionServers))
        return;
    UpdateClient();
    m_autoEditions = m_flows->TestEditions();
}

// The "editions" command: the editions catalogue, with a message when there is no server to ask.
void TXDeskJob::FetchEditions() {
    if (!m_flows) return;
    if (!NamesContentServer(m_settings.Editions->EditionServers)) {
        Messages().Show(TXMessageKind::Information, TXLg::Current().Text(txt::NoContentServer),
                        {TXLg::Current().Text(txt::Close)});
        return;
    }
    UpdateClient();
    m_flows->Editions();
}

void TXDeskJob::ShowCatalogue(TXTocCollection& toc, bool automatic) {
    // Only the check of the tray shows the window (a check of the editions page that ends after the page
    // closed does not).
    const bool report = m_reportCatalogue;
    m_reportCatalogue = false;
    if (!m_catalogueAsked) return;
    m_catalogueAsked = false;
    if (!m_tocWindow) {
        auto* window = new TXNetTocDialog(*m_netEngine, m_flows->Client, m_flows->DataFolder);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle(
            QString::fromStdString(TXLg::Current().Text(txt::CatalogueCaption)).remove('&'));
        window->List().OnInstalled = [this](const std::string& path) { PacksArrived(path); };
        window->List().InstalledPacks = m_headers.get();
        m_tocWindow = window;
    }
    const std::string heading = automatic ? TXLg::Current().Text(txt::CatalogueNewContent) : std::string();
    if (!m_tocWindow->SetCatalogue(toc, heading)) {
        delete m_tocWindow.data();
        if (report)
            Messages().Show(TXMessageKind::Information, TXLg::Current().Text(txt::CatalogueNothingNew),
                            {TXLg::Current().Text(txt::Close)});
        return;
    }
    m_tocWindow->show();
    m_tocWindow->raise();
    m_tocWindow->activateWindow();
}

// A pack arrived in the data folder: the engine's "refresh" reads the packs again (the design dialog's photo
// page follows through the engine's OnPacksChanged) and composes again.
void TXDeskJob::PacksArrived(const std::string&) {
    if (m_engine && m_engine->MonitorCount() > 0)
        m_engine->Command(PrimaryMonitor(), xhtCustom, "", "refresh", "refresh");
    else
        m_headers->Refresh();
    Refreshed();
}

}  // namespace vx
