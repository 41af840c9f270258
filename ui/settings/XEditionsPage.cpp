/*
 * Shows a table of contents as a scrolling list of entry panels (picture, caption, description,
 * check boxes, one download button, web links, a progress bar and a state line). Packs found
 * installed are removed before the panels are built. Each download goes through the net engine,
 * with the panel's own progress object standing in as the engine's download dialog. The editions
 * page puts its own handlers on the content flows and gives the old ones back when it is
 * destroyed. It takes the server typed in, asks for the catalogue and then the editions, and lists
 * the stored editions with subscription checks that are saved at once.
 */
#include "vexa/ui/XEditionsPage.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "vexa/core/XErrors.h"
#include "vexa/core/XStrings.h"
#include "vexa/core/XSystem.h"
#include "vexa/lang/XLg.h"
#include "vexa/lang/XTexts.h"
#include "vexa/net/XNetEngine.h"
#include "vexa/net/XServers.h"
#include "vexa/net/XTocActions.h"
#include "vexa/net/XTocEditions.h"
#include "vexa/net/XTocFilers.h"
#include "vexa/net/XTocFit.h"
#include "vexa/packs/XFotoPackHeaders.h"
#include "vexa/rtf/XRichText.h"
#include "vexa/ui/XUiText.h"

namespace vx {

namespace {

// A caption as running text: without the "&" of its key.
QString ShownCaption(QString caption) {
    // "&&" stands for a literal ampersand, so it is parked on a control character while the single
    // accelerator "&" is removed, then put back as one "&": "Save && &Quit" becomes "Save & Quit".
    caption.replace("&&", QChar(0x1F));
    caption.remove('&');
    caption.replace(QChar(0x1F), "&");
    return caption;
}

// Every control's accessible name is its caption as shown.
template <class W>
W* Named(W* w, const QString& caption) {
    // Screen readers get the caption without the accelerator marker, as the user reads it.
    w->setAccessibleName(ShownCaption(caption));
    return w;
}

// The description of an entry for a language: rich text as its plain text.
std::string Description(const TXTocItem& item, uint32_t lg) {
    // Plain text is returned as it is; only rich text is parsed, and its trailing line breaks and
    // spaces are trimmed so the label ends with the last word.
    const std::string text = item.Rtf.GetText(lg, true);
    if (!IsRtf(text)) return text;
    std::string plain = ReadRichText(text).PlainText();
    while (!plain.empty() && (plain.back() == '\n' || plain.back() == '\r' || plain.back() == ' '))
        plain.pop_back();
    return plain;
}

// Plain and CGI downloads both count; SetCatalogue's installed test and MakePanel's button both
// look for actions that pass this.
bool IsDownload(const TXTocActionItem& a) {
    return a.Hit() == xhtDownload || a.Hit() == xhtCgiDownload;
}

}  // namespace

// The comparison is ASCII and ignores case, so a built-in domain typed in another case is still a
// placeholder.
bool IsPlaceholderServer(const std::string& entry) {
    const TXStrings& builtIn = BuiltInServerDomains();
    return std::any_of(builtIn.begin(), builtIn.end(),
                       [&](const std::string& d) { return SameTextAscii(d, entry); });
}

// True at the first entry that is neither a placeholder nor rejected by IsValidServerEntry; an
// empty collection gives false.
bool NamesContentServer(const TXServerCollection& servers) {
    for (int i = 0; i < servers.Count(); ++i)
        if (!IsPlaceholderServer(servers.Item(i)->Domain) && IsValidServerEntry(servers.Item(i)->Domain))
            return true;
    return false;
}

// Walks from the end so each Delete leaves the entries still to be checked at their indices;
// returns the same collection.
TXServerCollection& DropPlaceholderServers(TXServerCollection& servers) {
    servers.BeginUpdate();
    for (int i = servers.Count() - 1; i >= 0; --i)
        if (IsPlaceholderServer(servers.Item(i)->Domain)) servers.Delete(i);
    servers.EndUpdate();
    return servers;
}

// ---- the catalogue list ----

struct TXCatalogueList::TXPanel {
    std::string Name;
    QWidget* Widget = nullptr;
    QPushButton* Download = nullptr;
    QProgressBar* Bar = nullptr;
    QLabel* State = nullptr;
    std::map<std::string, QCheckBox*> Checks;
    // Owned by the panel; it is handed to the engine as its download dialog only during the
    // DownloadFile call in RunAction.
    std::unique_ptr<TXPanelProgress> Progress;
    // Set by RunAction and reset to null by the completion event; Running counts the panels where
    // it is set, and RunAction refuses a second job while it is.
    TXNetWrapper* Job = nullptr;
};

// The download window of one entry: its progress bar and state line.
class TXCatalogueList::TXPanelProgress final : public IXNetDownloadDialog {
public:
    TXPanelProgress(TXCatalogueList& list, TXPanel& panel) : m_list(list), m_panel(panel) {}
    // A range of 0..0 makes the bar a busy indicator until SetProgress gives a real position.
    void Start(uint8_t) override {
        m_panel.Bar->setRange(0, 0);
        m_panel.Bar->show();
        m_panel.State->setText(UiText(txt::Downloading));
        m_panel.State->show();
    }
    void SetFileName(const std::string&) override {}
    // Status and info are joined by two spaces; a line that is blank after trimming leaves the
    // previous state text showing.
    void SetStatus(const std::string& status, const std::string& info) override {
        QString line = QString::fromStdString(status);
        if (!info.empty()) line += "  " + QString::fromStdString(info);
        if (!line.trimmed().isEmpty()) m_panel.State->setText(line);
    }
    // Positions are on a 0..1000 scale and clamped: 1200 shows a full bar, -5 an empty one.
    void SetProgress(int position, bool marquee) override {
        if (marquee) {
            m_panel.Bar->setRange(0, 0);
        } else {
            m_panel.Bar->setRange(0, 1000);
            m_panel.Bar->setValue(std::clamp(position, 0, 1000));
        }
    }
    void FileDone(const std::string&) override {}
    void Finish(bool success, const std::string& message) override {
        m_list.Finished(m_panel, success, message);
    }
    bool Visible() const override { return false; }

private:
    TXCatalogueList& m_list;
    TXPanel& m_panel;
};

TXCatalogueList::TXCatalogueList(TXNetEngine& engine, const TXNetClientInfo& client, std::string dataFolder,
                                 QWidget* parent)
    : QScrollArea(parent),
      m_engine(engine),
      m_client(client),
      m_dataFolder(std::move(dataFolder)),
      m_toc(MakeOwned<TXTocCollection>()) {
    // The content widget follows the viewport's width, so word-wrapped labels wrap to the visible
    // area.
    setWidgetResizable(true);
    setFrameShape(QFrame::StyledPanel);
    // The entries' controls take the focus; the list scrolls to the one that has it.
    setFocusPolicy(Qt::NoFocus);
    // The layout always starts with the empty-list label at index 0 and ends with a stretch;
    // SetCatalogue inserts from index 1 and Clear removes everything between the two.
    m_content = new QWidget;
    m_layout = new QVBoxLayout(m_content);
    m_empty = new QLabel;
    m_empty->setWordWrap(true);
    m_empty->hide();
    m_layout->addWidget(m_empty);
    m_layout->addStretch(1);
    setWidget(m_content);
}

void TXCatalogueList::SetEmptyText(const QString& text) {
    m_empty->setText(text);
    m_empty->setAccessibleName(text);
    // The empty-list words show only while no panel exists and some text is set.
    m_empty->setVisible(m_panels.empty() && !text.isEmpty());
}

TXCatalogueList::~TXCatalogueList() {
    // Clear detaches running jobs before the panels are freed.
    Clear();
}

void TXCatalogueList::Clear() {
    // Downloads under way go on without the panels: the pack is still installed.
    for (auto& [name, panel] : m_panels) {
        // Without clearing the dialog and the completion event, a job finishing later would write
        // to the freed panel's progress and Job field.
        if (!panel->Job) continue;
        panel->Job->SetDialog(nullptr);
        panel->Job->OnComplete = {};
    }
    m_panels.clear();
    // The panels and headings lie between the words for an empty list and the stretch.
    while (m_layout->count() > 2) {
        // Taking index 1 each time removes the item after the empty-list label until only that
        // label and the stretch remain; deleting the widget deletes the panel frame and all its
        // child controls.
        QLayoutItem* item = m_layout->takeAt(1);
        delete item->widget();
        delete item;
    }
    // After clearing, the empty-list words show whenever they are set.
    m_empty->setVisible(!m_empty->text().isEmpty());
}

std::vector<std::string> TXCatalogueList::Names() const {
    // The order follows the table of contents, not the name order of the panel map.
    std::vector<std::string> names;
    for (int i = 0; i < m_toc->Count(); ++i)
        if (m_panels.count(m_toc->Item(i)->GetName())) names.push_back(m_toc->Item(i)->GetName());
    return names;
}

void TXCatalogueList::SetCatalogue(const TXTocCollection& toc, bool grouped) {
    // The old panels, with the check-box connections that point into m_toc, are deleted before
    // m_toc is replaced.
    Clear();
    m_toc->Assign(&toc);
    m_toc->SetHiddenNames(toc.HiddenNames());
    // Bounded by both counts in case the copy and the source differ in length.
    for (int i = 0; i < m_toc->Count() && i < toc.Count(); ++i) {
        // Assign copies the stored properties; the checked flags of the actions are not stored.
        for (int a = 0; a < toc.Item(i)->Actions.Count() && a < m_toc->Item(i)->Actions.Count(); ++a)
            m_toc->Item(i)->Actions.Item(a)->Checked = toc.Item(i)->Actions.Item(a)->Checked;
    }
    // A pack already in the data folder under the name its download gives it, or listed among the installed
    // packs under that name, is installed: not offered.
    for (int i = m_toc->Count() - 1; i >= 0; --i) {
        const TXTocItem& item = *m_toc->Item(i);
        for (int a = 0; a < item.Actions.Count(); ++a) {
            TXDownloadRequest request;
            if (!IsDownload(*item.Actions.Item(a)) ||
                !PlanDownloadAction(*item.Actions.Item(a), m_client.LgID, m_client, m_dataFolder, request))
                continue;
            const std::filesystem::path destination = PathFromUtf8(request.Destination);
            std::error_code ec;
            // The error_code form of exists reports failure as false instead of throwing; an empty
            // destination never removes an entry.
            if (!request.Destination.empty() &&
                (std::filesystem::exists(destination, ec) ||
                 (InstalledPacks && InstalledPacks->HasFileNamed(Utf8FromPath(destination.filename())))))
                m_toc->Delete(i);
            break;
        }
    }
    // Clears any error the download planning above left behind.
    ClearError();
    auto groups = MakeOwned<TXTocGroupCollection>();
    GroupToc(*m_toc, *groups, grouped);
    // Headings and panels go after the empty-list label at index 0.
    int at = 1;
    for (int g = 0; g < groups->Count(); ++g) {
        TXTocGroupItem& group = *groups->Item(g);
        std::string caption = group.Caption.GetText(m_client.LgID, true);
        // A group with neither caption nor name gets no heading, but its items still get panels.
        if (caption.empty()) caption = group.Name();
        if (!caption.empty()) {
            auto* heading = new QLabel(QString::fromStdString(caption));
            QFont font = heading->font();
            font.setBold(true);
            heading->setFont(font);
            heading->setAccessibleName(heading->text());
            m_layout->insertWidget(at++, heading);
        }
        for (TXTocItem* item : group.Items)
            if (QWidget* panel = MakePanel(*item)) m_layout->insertWidget(at++, panel);
    }
    m_empty->setVisible(m_panels.empty() && !m_empty->text().isEmpty());
}

QWidget* TXCatalogueList::MakePanel(TXTocItem& item) {
    const uint32_t lg = m_client.LgID;
    auto panel = std::make_unique<TXPanel>();
    panel->Name = item.GetName();
    auto* frame = new QFrame;
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setObjectName(QString::fromStdString("entry " + panel->Name));
    auto* row = new QHBoxLayout(frame);
    // The picture, 120 pixels wide at 100 % (the toolkit scales it with the screen).
    QImage picture;
    const std::string& bytes = item.Data().Bytes();
    if (!bytes.empty())
        picture.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
    if (!picture.isNull()) {
        auto* image = new QLabel;
        const qreal ratio = devicePixelRatioF();
        // Fitted into 120 × 80 logical pixels times the device pixel ratio and tagged with that
        // ratio, so at ratio 2 the image holds up to 240 × 160 device pixels but is laid out as
        // 120 × 80.
        QImage scaled = picture.scaled(QSize(120, 80) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        scaled.setDevicePixelRatio(ratio);
        image->setPixmap(QPixmap::fromImage(scaled));
        image->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
        image->setMinimumWidth(124);
        row->addWidget(image, 0, Qt::AlignTop);
    }
    auto* text = new QVBoxLayout;
    row->addLayout(text, 1);
    std::string captionText = item.Caption.GetText(lg, true);
    // An entry without a caption in the language shows its name.
    if (captionText.empty()) captionText = item.GetName();
    auto* caption = new QLabel(QString::fromStdString(captionText));
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    caption->setWordWrap(true);
    caption->setAccessibleName(caption->text());
    text->addWidget(caption);
    if (const std::string description = Description(item, lg); !description.empty()) {
        auto* d = new QLabel(QString::fromStdString(description));
        d->setWordWrap(true);
        d->setAccessibleName(d->text());
        text->addWidget(d);
    }
    auto* actions = new QHBoxLayout;
    text->addLayout(actions);
    // The reference stays valid after the unique_ptr moves into m_panels below, since the heap
    // object does not move; the lambdas capture it.
    TXPanel& p = *panel;
    for (int i = 0; i < item.Actions.Count(); ++i) {
        const TXTocActionItem& a = *item.Actions.Item(i);
        const std::string name = a.Name();
        std::string label = a.CaptionText(lg);
        // Control type 1 or the action named "check" gives a check box; only "check" gets a
        // default label, other check boxes without a label are skipped.
        if (a.ControlType == 1 || name == "check") {
            if (name == "check" && label.empty()) label = TXLg::Current().Text(txt::SubscribeEdition);
            if (label.empty()) continue;
            auto* box = Named(new QCheckBox(QString::fromStdString(label)), QString::fromStdString(label));
            box->setChecked(a.Checked);
            if (name == "check") box->setToolTip(UiText(txt::SubscribeHint));
            p.Checks[name] = box;
            // The captured item points into m_toc; Clear deletes the box, and with it the
            // connection, before SetCatalogue replaces m_toc.
            connect(box, &QCheckBox::toggled, this, [this, item = &item, name](bool on) {
                item->Actions.SetChecked(name, on);
                if (OnChecked) OnChecked(item->GetName(), name, on);
            });
            actions->addWidget(box);
        } else if (IsDownload(a) && !p.Download) {
            const QString shown =
                label.empty() ? ShownCaption(UiText(txt::CatalogueDownload)) : QString::fromStdString(label);
            p.Download = Named(new QPushButton(shown), shown);
            p.Download->setToolTip(UiText(txt::DownloadHint, "", captionText));
            p.Download->setAccessibleDescription(QString::fromStdString(captionText));
            // The captured action is a reference into m_toc, under the same lifetime rule as the
            // check boxes above.
            connect(p.Download, &QPushButton::clicked, this, [this, &p, &a] { RunAction(p, a); });
            actions->addWidget(p.Download);
        } else if (a.Hit() == xhtWeb && !label.empty()) {
            // The language's argument text is preferred, the raw Args otherwise; only valid http
            // or https addresses become links, anything else is skipped.
            const QUrl url(QString::fromStdString(a.ArgumentText(lg).empty() ? a.Args : a.ArgumentText(lg)));
            if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https")) continue;
            // Both the address and the label are HTML-escaped because the label renders them as
            // rich text.
            auto* link = new QLabel("<a href=\"" + url.toString().toHtmlEscaped() + "\">" +
                                    QString::fromStdString(label).toHtmlEscaped() + "</a>");
            link->setAccessibleName(QString::fromStdString(label));
            link->setToolTip(UiText(txt::OpenLinkHint, "", url.toString().toStdString()));
            link->setTextInteractionFlags(Qt::TextBrowserInteraction);
            link->setOpenExternalLinks(true);
            actions->addWidget(link);
        }
    }
    // Hidden until the progress object's Start shows it.
    p.Bar = new QProgressBar;
    p.Bar->setAccessibleName(caption->text());
    p.Bar->setTextVisible(true);
    p.Bar->hide();
    actions->addWidget(p.Bar, 1);
    p.State = new QLabel;
    p.State->setWordWrap(true);
    p.State->hide();
    text->addWidget(p.State);
    actions->addStretch(0);
    // Created after the bar and state label exist, since its methods write to them.
    p.Progress = std::make_unique<TXPanelProgress>(*this, p);
    // Panels are keyed by entry name; every lookup below goes through that name.
    m_panels[p.Name] = std::move(panel);
    return frame;
}

QPushButton* TXCatalogueList::DownloadButton(const std::string& name) const {
    // Each accessor returns null for a name without a panel.
    auto it = m_panels.find(name);
    return it == m_panels.end() ? nullptr : it->second->Download;
}

QProgressBar* TXCatalogueList::Progress(const std::string& name) const {
    auto it = m_panels.find(name);
    return it == m_panels.end() ? nullptr : it->second->Bar;
}

QLabel* TXCatalogueList::State(const std::string& name) const {
    auto it = m_panels.find(name);
    return it == m_panels.end() ? nullptr : it->second->State;
}

QCheckBox* TXCatalogueList::CheckBox(const std::string& name, const std::string& action) const {
    auto it = m_panels.find(name);
    if (it == m_panels.end()) return nullptr;
    auto c = it->second->Checks.find(action);
    return c == it->second->Checks.end() ? nullptr : c->second;
}

// Clicks only an existing, enabled button, then reports whether a job was started; false also
// covers a refused plan or a download the engine did not start.
bool TXCatalogueList::Download(const std::string& name) {
    auto it = m_panels.find(name);
    if (it == m_panels.end() || !it->second->Download || !it->second->Download->isEnabled()) return false;
    it->second->Download->click();
    return it->second->Job != nullptr;
}

int TXCatalogueList::Running() const {
    int n = 0;
    for (const auto& [name, panel] : m_panels) n += panel->Job ? 1 : 0;
    return n;
}

// A second request while the panel's job runs does nothing.
void TXCatalogueList::RunAction(TXPanel& panel, const TXTocActionItem& action) {
    if (panel.Job) return;
    TXDownloadRequest request;
    ClearError();
    // A refused plan or an empty destination shows the recorded error, or errNetUnsafe when none
    // was recorded, and starts nothing.
    if (!PlanDownloadAction(action, m_client.LgID, m_client, m_dataFolder, request) ||
        request.Destination.empty()) {
        panel.State->setText(QString::fromStdString(
            NetResultMessage(GetErrorCode() ? GetErrorCode() : errNetUnsafe, GetErrorMessage())));
        panel.State->show();
        return;
    }
    std::string post;
    // Each post line ends in CRLF: {"a=1", "b=2"} gives "a=1\r\nb=2\r\n".
    for (const std::string& line : request.PostLines) post += line + "\r\n";
    // The entry names the destination, and the page shows the progress: no window asks or offers.
    const uint8_t options =
        static_cast<uint8_t>((request.Options & ~(doAskDestination | doOfferOpen | doModal)) | doShowDialog);
    // The engine's dialog is set to this panel's progress only for the DownloadFile call and
    // restored right after it.
    IXNetDownloadDialog* before = m_engine.DownloadDialog;
    m_engine.DownloadDialog = panel.Progress.get();
    // Re-enabled by Finished on failure or below when no job starts.
    panel.Download->setEnabled(false);
    // Copied so the completion lambda holds the path by value rather than a reference to the local
    // request.
    const std::string destination = request.Destination;
    panel.Job =
        m_engine.DownloadFile(panel.Name, "", options, false, post, destination, request.Url,
                              TXNetWrapperEvent::Bind(this, [this, &panel, destination](TXNetWrapper* w) {
                                  // Clearing Job lets Running and RunAction see the panel as free
                                  // again; OnInstalled hears only of results with errNone.
                                  panel.Job = nullptr;
                                  if (w->ResultCode() == errNone && OnInstalled) OnInstalled(destination);
                              }));
    m_engine.DownloadDialog = before;
    // No job means no Finish will come, so the button and a generic failure are restored here.
    if (!panel.Job) {
        panel.Download->setEnabled(true);
        panel.State->setText(QString::fromStdString(NetResultMessage(errNetFailure)));
        panel.State->show();
    }
}

void TXCatalogueList::Finished(TXPanel& panel, bool success, const std::string& message) {
    // On either outcome the bar goes and the state line stays visible.
    panel.Bar->hide();
    panel.State->show();
    if (success) {
        // Installed: the entry stays as a record of it, without its button.
        panel.Download->hide();
        panel.State->setText(UiText(txt::PackInstalled));
        return;
    }
    // A failure leaves the button usable for another try; an empty message falls back to the
    // generic failure text.
    panel.Download->setEnabled(true);
    panel.State->setText(message.empty() ? UiText(txt::NetFailed) : QString::fromStdString(message));
}

// ---- the editions page ----

TXEditionsPage::TXEditionsPage(TXEditionsPageInput input, QWidget* parent)
    : QWidget(parent), m_in(std::move(input)) {
    setObjectName("EditionsPage");
    TXNetContentFlows& flows = *m_in.Flows;
    // The flows' handlers and chaining flag are saved here and restored by the destructor, so the
    // lambdas capturing this page stop being called once it is gone.
    m_saved = {flows.OnShowCatalogue, flows.OnMessage,  flows.OnEditionsStored,
               flows.OnPackInstalled, flows.OnFlowDone, flows.ChainEditionTest};
    flows.ChainEditionTest = false;  // the page asks for the editions itself, after the catalogue

    auto* layout = new QVBoxLayout(this);
    auto* serverRow = new QHBoxLayout;
    m_serverLabel = new QLabel;
    m_server = new QLineEdit;
    m_server->setObjectName("ContentServer");
    m_serverLabel->setBuddy(m_server);
    m_check = new QPushButton;
    m_check->setObjectName("CheckNow");
    // Return in the server's field checks; the dialog around the page keeps its own default button.
    m_check->setAutoDefault(false);
    serverRow->addWidget(m_serverLabel);
    serverRow->addWidget(m_server, 1);
    serverRow->addWidget(m_check);
    layout->addLayout(serverRow);
    m_status = new QLabel;
    m_status->setObjectName("Status");
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_status);

    const std::string data = flows.DataFolder;
    m_catalogueHeading = new QLabel;
    m_catalogue = new TXCatalogueList(*m_in.Engine, flows.Client, data);
    m_catalogue->setObjectName("Catalogue");
    m_catalogue->InstalledPacks = flows.InstalledPacks;
    m_editionsHeading = new QLabel;
    m_editions = new TXCatalogueList(*m_in.Engine, flows.Client, data);
    m_editions->setObjectName("Editions");
    // Both section headings are bold and 15 % larger than the default font.
    for (QLabel* heading : {m_catalogueHeading, m_editionsHeading}) {
        QFont font = heading->font();
        font.setBold(true);
        font.setPointSizeF(font.pointSizeF() * 1.15);
        heading->setFont(font);
    }
    m_catalogueHeading->setBuddy(m_catalogue);
    m_editionsHeading->setBuddy(m_editions);
    layout->addWidget(m_catalogueHeading);
    // Stretch factors 3 and 2 give the catalogue three fifths of the spare height.
    layout->addWidget(m_catalogue, 3);
    layout->addWidget(m_editionsHeading);
    layout->addWidget(m_editions, 2);
    // Tab goes from the server to Check Now and on through the entries' controls in the order they show.
    setTabOrder(m_server, m_check);

    connect(m_check, &QPushButton::clicked, this, [this] { CheckNow(); });
    connect(m_server, &QLineEdit::returnPressed, this, [this] { CheckNow(); });
    // Packs installed from the catalogue list and packs installed by the flows reach the same
    // input callback.
    m_catalogue->OnInstalled = [this](const std::string& path) {
        if (m_in.OnPackInstalled) m_in.OnPackInstalled(path);
    };
    m_editions->OnChecked = [this](const std::string&, const std::string& action, bool on) {
        // Only the subscription check box matters; the choices are written into the settings and
        // saved at once.
        if (action != "check") return;
        StoreEditionChoices(m_editions->Catalogue(), m_in.Settings->Editions);
        Save();
        // The packs of a new subscription come at once.
        if (on && !m_busy && NamesContentServer(m_in.Settings->FotoServers)) {
            // The page is locked before AutoEditions; when it refuses at once the lock is released
            // here, otherwise FlowDone releases it.
            m_busy = true;
            m_check->setEnabled(false);
            Say(TXLg::Current().Text(txt::AskingServer), false);
            if (!m_in.Flows->AutoEditions()) {
                m_busy = false;
                m_check->setEnabled(true);
            }
        }
    };

    flows.OnShowCatalogue = [this](TXTocCollection& toc, bool) {
        // The empty-list words are set before filling, so a catalogue with nothing left shows them
        // in the list as well as in the status line.
        m_catalogue->SetEmptyText(UiText(txt::CatalogueNothingNew));
        m_catalogue->SetCatalogue(toc, true);
        if (m_catalogue->PanelCount() == 0)
            Say(TXLg::Current().Text(txt::CatalogueNothingNew), false);
        else
            Say(TXLg::Current().Text(txt::CatalogueListed, std::to_string(m_catalogue->PanelCount())), false);
    };
    // Kept for FlowDone, which prefers it to the flows' own message.
    flows.OnMessage = [this](const std::string& message) { m_problem = message; };
    // Each time the flows store editions, the editions list is read again from the folder.
    flows.OnEditionsStored = [this](TXTocCollection&) { LoadEditions(); };
    flows.OnPackInstalled = [this](const std::string& path) {
        if (m_in.OnPackInstalled) m_in.OnPackInstalled(path);
    };
    flows.OnFlowDone = [this](const std::string& flow, int32_t code) { FlowDone(flow, code); };

    // Without a real catalogue server a hint shows, in the normal colour rather than as a problem.
    SetCaptions();
    ShowServer();
    LoadEditions();
    if (!NamesContentServer(m_in.Settings->TocServers))
        Say(TXLg::Current().Text(txt::NoContentServer), false);
}

TXEditionsPage::~TXEditionsPage() {
    TXNetContentFlows& flows = *m_in.Flows;
    // Gives the flows back the handlers saved in the constructor.
    flows.OnShowCatalogue = m_saved.ShowCatalogue;
    flows.OnMessage = m_saved.Message;
    flows.OnEditionsStored = m_saved.EditionsStored;
    flows.OnPackInstalled = m_saved.PackInstalled;
    flows.OnFlowDone = m_saved.FlowDone;
    flows.ChainEditionTest = m_saved.ChainEditionTest;
}

void TXEditionsPage::SetCaptions() {
    m_serverLabel->setText(UiText(txt::ContentServer));
    // The field's accessible name is the caption without its accelerator, colons and surrounding
    // spaces.
    m_server->setAccessibleName(ShownCaption(UiText(txt::ContentServer)).remove(':').trimmed());
    m_server->setToolTip(UiText(txt::ContentServerHint));
    m_server->setPlaceholderText("http://HOST:PORT");
    m_check->setText(UiText(txt::CheckNowButton));
    m_check->setAccessibleName(ShownCaption(m_check->text()));
    m_check->setToolTip(UiText(txt::CheckNowHint));
    m_catalogueHeading->setText(UiText(txt::CatalogueCaption));
    m_catalogueHeading->setAccessibleName(m_catalogueHeading->text());
    m_catalogue->setAccessibleName(m_catalogueHeading->text());
    // The asking hint replaces the empty-list words only while the catalogue has no panels.
    if (m_catalogue->PanelCount() == 0) m_catalogue->SetEmptyText(UiText(txt::CatalogueAskHint));
    m_editions->SetEmptyText(UiText(txt::NoEditionsStored));
    m_editionsHeading->setText(UiText(txt::EditionsCaption));
    m_editionsHeading->setAccessibleName(m_editionsHeading->text());
    m_editions->setAccessibleName(m_editionsHeading->text());
}

void TXEditionsPage::ShowServer() {
    const TXServerCollection& servers = m_in.Settings->TocServers;
    // The first catalogue server that is not a placeholder is shown; with none, the field is left
    // empty, so placeholders never appear.
    for (int i = 0; i < servers.Count(); ++i)
        if (!IsPlaceholderServer(servers.Item(i)->Domain)) {
            m_server->setText(QString::fromStdString(servers.Item(i)->Domain));
            return;
        }
    m_server->clear();
}

bool TXEditionsPage::TakeServer() {
    const std::string typed = m_server->text().trimmed().toStdString();
    // An empty field is accepted only when the stored catalogue servers already name a real one.
    if (typed.empty()) return NamesContentServer(m_in.Settings->TocServers);
    if (const std::string problem = ServerEntryProblem(typed); !problem.empty()) {
        std::string text = TXLg::Current().Text(txt::NotAServer, typed);
        // The problem text replaces the first "%s" of the translated message; a message without
        // one shows no problem text.
        if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, problem);
        Say(text, true);
        return false;
    }
    TXFotoEditionsIniObject& s = *m_in.Settings;
    bool changed = false;
    // Each list keeps the typed server first: with [placeholder, "a", "b"] and "b" typed,
    // placeholders go, the old "b" goes, and "b" is inserted, giving ["b", "a"]. When it is
    // already first, only placeholders are dropped, and that alone does not count as a change.
    for (TXServerCollection* list : {&s.TocServers, &s.EditionServers, &s.FotoServers}) {
        if (list->Count() > 0 && SameTextAscii(list->Item(0)->Domain, typed)) {
            DropPlaceholderServers(*list);
            continue;
        }
        // The server typed in comes first; the placeholders go (they are never asked).
        DropPlaceholderServers(*list);
        for (int i = list->Count() - 1; i >= 0; --i)
            if (SameTextAscii(list->Item(i)->Domain, typed)) list->Delete(i);
        static_cast<TXServerItem*>(list->Insert(0))->Domain = typed;
        changed = true;
    }
    // The settings are saved only when some list got the typed server newly inserted.
    if (changed) Save();
    return true;
}

void TXEditionsPage::Say(const std::string& text, bool problem) {
    m_status->setText(QString::fromStdString(text));
    m_status->setAccessibleName(m_status->text());
    QPalette palette = m_status->palette();
    // Problems show in dark red; other messages restore the default palette so an earlier red does
    // not linger.
    if (problem)
        palette.setColor(QPalette::WindowText, QColor(0xB0, 0x1C, 0x1C));
    else
        palette = QPalette();
    m_status->setPalette(palette);
}

void TXEditionsPage::Save() {
    if (m_in.OnSaveSettings) m_in.OnSaveSettings();
}

void TXEditionsPage::CheckNow() {
    // Ignored while a flow the page started is still running.
    if (m_busy) return;
    if (!TakeServer()) {
        // A rejected typed server has already said why in TakeServer; only an empty field needs
        // this message.
        if (m_server->text().trimmed().isEmpty()) Say(TXLg::Current().Text(txt::NoContentServer), true);
        return;
    }
    // A message left from an earlier flow must not be shown for this one.
    m_problem.clear();
    m_busy = true;
    m_check->setEnabled(false);
    Say(TXLg::Current().Text(txt::AskingServer), false);
    if (!m_in.Flows->Toc(false)) {
        // Refused before any request (its FlowDone has said why).
        m_busy = false;
        m_check->setEnabled(true);
    }
}

void TXEditionsPage::FlowDone(const std::string& flow, int32_t code) {
    // "Nothing new" and a cancel are not failures, so they show no problem message.
    const bool failed = code != errNone && code != errNetNothingNew && code != errCancelled;
    if (failed) {
        // The message comes from the flows' handler first, then the flows' own message, then the
        // generic text for the code.
        std::string message = m_problem.empty() ? m_in.Flows->Message() : m_problem;
        if (message.empty()) message = NetResultMessage(code);
        Say(message, true);
    }
    if (flow == "toc" && !failed) {
        // Then the editions, which store themselves in "Editions".
        if (m_in.Flows->Editions()) return;
    }
    if (flow == "editions" && !failed && m_catalogue->PanelCount() == 0 && m_status->text().isEmpty())
        Say(TXLg::Current().Text(txt::CatalogueNothingNew), false);
    if (flow == "auto_editions" && !failed) Say(TXLg::Current().Text(txt::PackInstalled), false);
    // Every other path unlocks the page.
    m_busy = false;
    m_check->setEnabled(true);
    // The editions list is reloaded only after the editions flow, and only when no other flow is
    // still running.
    if (m_in.Flows->Running() == 0 && flow == "editions") LoadEditions();
}

void TXEditionsPage::LoadEditions() {
    auto toc = MakeOwned<TXTocCollection>();
    // Reads the stored editions, adds their subscription actions from the saved choices, and lists
    // them ungrouped.
    LoadTocFolder(*toc, m_in.Flows->EditionsFolder());
    AddEditionActions(*toc, m_in.Settings->Editions, m_in.Flows->Client.LgID);
    m_editions->SetCatalogue(*toc, false);
}

// ---- the catalogue window ----

TXNetTocDialog::TXNetTocDialog(TXNetEngine& engine, const TXNetClientInfo& client,
                               const std::string& dataFolder, QWidget* parent)
    : QDialog(parent) {
    setObjectName("NetTocDialog");
    setWindowTitle(ShownCaption(UiText(txt::CatalogueCaption)));
    auto* layout = new QVBoxLayout(this);
    m_heading = new QLabel;
    m_heading->setWordWrap(true);
    m_heading->hide();
    layout->addWidget(m_heading);
    m_list = new TXCatalogueList(engine, client, dataFolder);
    // The list's accessible name is the window title, which already has its accelerator removed.
    m_list->setAccessibleName(windowTitle());
    layout->addWidget(m_list, 1);
    auto* buttons = new QDialogButtonBox;
    QPushButton* close = buttons->addButton(UiText(txt::Close), QDialogButtonBox::RejectRole);
    close->setAccessibleName(ShownCaption(close->text()));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(QSize(560, 480));
}

// Returns whether any entry is left to offer after installed packs were removed; the heading shows
// only when it has text.
bool TXNetTocDialog::SetCatalogue(const TXTocCollection& toc, const std::string& heading) {
    m_list->SetCatalogue(toc, true);
    m_heading->setText(QString::fromStdString(heading));
    m_heading->setAccessibleName(m_heading->text());
    m_heading->setVisible(!heading.empty());
    return m_list->PanelCount() > 0;
}

}  // namespace vx
