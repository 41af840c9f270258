// The content catalogue of the running program: the check for updates and the silent editions check of the
// tray's minute check, the catalogue window, the "editions" command and the editions page of the settings
// window, all through one set of content flows on the tray's net engine. Nothing is asked while the settings
// name only the placeholder servers.
#pragma once

#include <QPointer>
#include <functional>
#include <memory>
#include <string>

#include "vexa/net/XNetFlows.h"
#include "vexa/ui/XEditionsPage.h"

class QWidget;

namespace vx {

class TXAppWizard;
class TXFotoDeskEngine;
class TXFotoDeskIni;
class TXFotoPackHeaders;

class TXDeskCatalogue {
public:
    // What the catalogue takes from the job that wires it.
    struct TXHost {
        TXFotoDeskIni& Settings;
        TXAppWizard& Wizard;
        TXFotoPackHeaders& Packs;
        std::function<TXFotoDeskEngine*()> Engine;  // null before the job started
        std::function<int()> PrimaryMonitor;
        // The settings changed (saved as after a refresh).
        std::function<void()> Refreshed;
        // The settings window at a page, where the program has one (null: it has none).
        std::function<void(int page)> OpenMainWindow;
    };
    explicit TXDeskCatalogue(TXHost host) : m_host(std::move(host)) {}
    // The catalogue window goes, then the jobs of the flows (their handlers belong to the flows).
    ~TXDeskCatalogue();

    // Sets up the flows on the tray's net engine (none: there is no catalogue).
    void Start(TXNetEngine* engine);
    bool Available() const { return m_engine != nullptr; }
    // The check for updates: the catalogue window when there is something new. ReportOffline: asked for by
    // the user, who is told when nothing is new or there is no server to ask.
    void CheckCatalogue(bool reportOffline);
    // The silent check of the minute check: the subscribed editions' new packs are fetched.
    void CheckEditions();
    // The "editions" command: the editions catalogue, with a message when there is no server to ask.
    void FetchEditions();
    // The editions page of the settings window, made for each opening (null before Start).
    std::function<QWidget*()> MakeEditionsPage;
    TXNetContentFlows* Flows() const { return m_flows.get(); }
    TXNetTocDialog* Window() const { return m_window.data(); }

private:
    void UpdateClient();
    TXEditionsPageInput EditionsPageInput();
    void ShowCatalogue(TXTocCollection& toc, bool automatic);
    void PacksArrived(const std::string& path);

    TXHost m_host;
    TXNetEngine* m_engine = nullptr;
    std::unique_ptr<TXNetContentFlows> m_flows;
    QPointer<TXNetTocDialog> m_window;
    bool m_report = false;        // the check under way was asked for by the user
    bool m_autoEditions = false;  // the silent check fetches the subscribed editions' packs next
    bool m_asked = false;         // a check of the tray runs: its catalogue is shown
};

}  // namespace vx
