// The content catalogue's windows: the list of catalogue entries (grouped, each with its picture, caption,
// description and actions: a download button with its progress, a subscription check box, a link), the
// editions page of the main window (the content server, the catalogue fitted to this program and screen
// without the installed packs, the stored editions to subscribe to) and the catalogue window the check for
// updates shows. Everything goes through the content flows and the net engine: nothing waits for the network.
#pragma once

#include <QDialog>
#include <QScrollArea>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "vexa/net/XNetFlows.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QProgressBar;
class QVBoxLayout;

namespace vx {

class TXNetEngine;
class TXFotoPackHeaders;

// Whether an entry is one of the built-in placeholder domains (which are never asked).
bool IsPlaceholderServer(const std::string& entry);
// Whether a list names a server of its own: the built-in placeholder domains name none (they are never
// asked).
bool NamesContentServer(const TXServerCollection& servers);
// The entries of the list that are no built-in placeholder domain.
TXServerCollection& DropPlaceholderServers(TXServerCollection& servers);

// A catalogue shown as panels, one per entry, under the captions of their groups.
class TXCatalogueList : public QScrollArea {
public:
    TXCatalogueList(TXNetEngine& engine, const TXNetClientInfo& client, std::string dataFolder,
                    QWidget* parent = nullptr);
    ~TXCatalogueList() override;
    // Shows a copy of the catalogue (its visible entries; grouped by GroupName, or as one list).
    void SetCatalogue(const TXTocCollection& toc, bool grouped);
    void Clear();
    // The words shown while the list has no entry.
    void SetEmptyText(const QString& text);
    // The entries shown, by name.
    int PanelCount() const { return static_cast<int>(m_panels.size()); }
    std::vector<std::string> Names() const;
    // The controls of an entry's panel (null when it has none).
    QPushButton* DownloadButton(const std::string& name) const;
    QProgressBar* Progress(const std::string& name) const;
    QLabel* State(const std::string& name) const;
    QCheckBox* CheckBox(const std::string& name, const std::string& action) const;
    // Starts the entry's download, as its button does; false when it has none or one runs.
    bool Download(const std::string& name);
    // Downloads under way.
    int Running() const;
    // The shown catalogue (check boxes change its actions' checked flags).
    TXTocCollection& Catalogue() { return *m_toc; }

    // The installed packs: an entry whose download would give a file of the same name as one of theirs (a
    // copy that came with the program, say) is installed already and not offered. Set before SetCatalogue.
    const TXFotoPackHeaders* InstalledPacks = nullptr;
    // A pack was downloaded and installed (its path).
    std::function<void(const std::string& path)> OnInstalled;
    // A check box of an entry changed (the action's checked flag is set already).
    std::function<void(const std::string& name, const std::string& action, bool checked)> OnChecked;

private:
    struct TXPanel;
    class TXPanelProgress;
    QWidget* MakePanel(TXTocItem& item);
    void RunAction(TXPanel& panel, const TXTocActionItem& action);
    void Finished(TXPanel& panel, bool success, const std::string& message);

    TXNetEngine& m_engine;
    TXNetClientInfo m_client;
    std::string m_dataFolder;
    std::unique_ptr<TXTocCollection> m_toc;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QLabel* m_empty = nullptr;
    std::map<std::string, std::unique_ptr<TXPanel>> m_panels;
};

// What the editions page works with. The flows outlive the page: it borrows their events while it lives.
struct TXEditionsPageInput {
    TXNetEngine* Engine = nullptr;
    TXNetContentFlows* Flows = nullptr;
    TXFotoEditionsIniObject* Settings = nullptr;
    // The settings changed (the owner saves them).
    std::function<void()> OnSaveSettings;
    // A pack was installed (its path): the owner reads the packs again.
    std::function<void(const std::string& path)> OnPackInstalled;
};

class TXEditionsPage : public QWidget {
public:
    explicit TXEditionsPage(TXEditionsPageInput input, QWidget* parent = nullptr);
    ~TXEditionsPage() override;

    // Asks the server for the catalogue and then for the editions (nothing when no server is named).
    void CheckNow();
    // Shows the stored editions of the data folder's "Editions".
    void LoadEditions();
    // A flow of the page runs.
    bool Busy() const { return m_busy; }

    QLineEdit* ServerEdit() const { return m_server; }
    QPushButton* CheckButton() const { return m_check; }
    QLabel* Status() const { return m_status; }
    TXCatalogueList& CatalogueList() const { return *m_catalogue; }
    TXCatalogueList& EditionsList() const { return *m_editions; }

private:
    void SetCaptions();
    // The server typed in becomes the three server lists; false (and said) when it is no server address.
    bool TakeServer();
    void ShowServer();
    void Say(const std::string& text, bool problem);
    void FlowDone(const std::string& flow, int32_t code);
    void Save();

    TXEditionsPageInput m_in;
    // The flows' events and switches as the page found them, given back when it goes.
    struct TXSavedFlows {
        std::function<void(TXTocCollection&, bool)> ShowCatalogue;
        std::function<void(const std::string&)> Message;
        std::function<void(TXTocCollection&)> EditionsStored;
        std::function<void(const std::string&)> PackInstalled;
        std::function<void(const std::string&, int32_t)> FlowDone;
        bool ChainEditionTest = true;
    } m_saved;
    QLabel* m_serverLabel = nullptr;
    QLineEdit* m_server = nullptr;
    QPushButton* m_check = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_catalogueHeading = nullptr;
    QLabel* m_editionsHeading = nullptr;
    TXCatalogueList* m_catalogue = nullptr;
    TXCatalogueList* m_editions = nullptr;
    bool m_busy = false;
    std::string m_problem;
};

// The catalogue window of the check for updates: the catalogue's entries with their downloads, and Close.
// Opening it without an entry says "No new content is available." instead.
class TXNetTocDialog : public QDialog {
public:
    TXNetTocDialog(TXNetEngine& engine, const TXNetClientInfo& client, const std::string& dataFolder,
                   QWidget* parent = nullptr);
    TXCatalogueList& List() const { return *m_list; }
    // Fills the window; false (and nothing shown) when the catalogue has no visible entry.
    bool SetCatalogue(const TXTocCollection& toc, const std::string& heading);

private:
    QLabel* m_heading = nullptr;
    TXCatalogueList* m_list = nullptr;
};

}  // namespace vx
