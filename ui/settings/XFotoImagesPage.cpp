// The photo images page of the design dialog.
#include "vexa/ui/XFotoImagesPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "vexa/core/XSystem.h"
#include "vexa/lang/XLg.h"
#include "vexa/lang/XTexts.h"
#include "vexa/media/XBitmap.h"
#include "vexa/packs/XFotoPackHeaders.h"
#include "vexa/settings/XFotoDeskIni.h"
#include "vexa/storage/XStreamObjects.h"
#include "vexa/ui/XMessages.h"
#include "vexa/ui/XQtImages.h"

namespace vx {

using namespace design_values;

namespace {

// A pack's identity in the monitor's pack choice: its identifier, or its name when it has none.
std::string PackIdentity(const TXFotoPackHeader& h) {
    // Falls back in order: identifier, then group name, then relative name.
    if (!h.ID.empty()) return h.ID;
    return !h.GroupName.empty() ? h.GroupName : h.RelativeName;
}

QString PackCaption(const TXFotoPackHeader& h) {
    // Prefers the title, then the group title, then the group name, and finally the identifier.
    if (!h.TitleText.empty()) return QString::fromStdString(h.TitleText);
    if (!h.GroupTitleText.empty()) return QString::fromStdString(h.GroupTitleText);
    return QString::fromStdString(!h.GroupName.empty() ? h.GroupName : h.ID);
}

QImage Picture(const TXImageObject& image) {
    TXBitmap bitmap;
    // Gives a null image for empty bytes, a failed conversion or a zero-width bitmap; callers test
    // isNull.
    if (image.Bytes().empty() || !TXImageObjectToBitmapConverter::Convert(image, bitmap) ||
        bitmap.Width() == 0)
        return {};
    // Returns a copy of the view, since the bitmap is local to this function.
    return ImageView(bitmap).copy();
}

// A grid of thumbnails as tall as its rows, inside the page's scrolling list of groups.
class TXThumbnailGrid : public QListWidget {
public:
    // The grid never scrolls itself; the page's scroll area scrolls, and FitHeight sizes the grid
    // to show all its rows.
    TXThumbnailGrid() {
        setViewMode(QListView::IconMode);
        setFlow(QListView::LeftToRight);
        setWrapping(true);
        setResizeMode(QListView::Adjust);
        setMovement(QListView::Static);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFrameShape(QFrame::NoFrame);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void SetExtent(QSize icon) {
        setIconSize(icon);
        // Each cell is the icon plus 16 pixels wide, and the icon plus one text line plus 14
        // pixels tall.
        setGridSize(QSize(icon.width() + 16, icon.height() + fontMetrics().height() + 14));
        FitHeight();
    }
    void FitHeight() {
        // Guards the division below against a zero grid width.
        const int cell = gridSize().width() > 0 ? gridSize().width() : 1;
        // Before the viewport has a width, the widget's width is used instead. For example, a
        // width of 500 with 116-pixel cells gives 4 per row, so 10 items need 3 rows.
        const int perRow = std::max(1, (viewport()->width() > 0 ? viewport()->width() : width()) / cell);
        const int rows = std::max(1, (count() + perRow - 1) / perRow);
        // Even an empty grid keeps one row's height.
        setFixedHeight(rows * gridSize().height() + 2 * frameWidth() + 4);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QListWidget::resizeEvent(event);
        // A change of width changes the items per row, so the height is fitted again.
        FitHeight();
    }
};

}  // namespace

// One pack's group. Box is the top widget and parent of the header and grid, and Open mirrors
// whether the grid is visible.
struct TXFotoImagesFre::TXGroup {
    // Pack holds the identity used in the settings; File holds the header's file name.
    std::string Pack, File;
    QWidget* Box = nullptr;
    QCheckBox* Check = nullptr;
    QToolButton* Expand = nullptr;
    TXThumbnailGrid* List = nullptr;
    bool Open = true;
    // Photo names, in the order their items were added.
    std::vector<std::string> Photos;
    void SetOpen(bool open) {
        Open = open;
        List->setVisible(open);
        Expand->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    }
};

TXFotoImagesFre::TXFotoImagesFre(const TXDesignDialogInput& input, QWidget* parent)
    : TXDesignPage(input, parent) {
    setObjectName("FotoImagesFre");
    auto* frequencyLabel = new QLabel(UiText(txt::ReplaceWallpaper));
    FrequencyBox = new QComboBox;
    // The line order must match the lines that FrequencyOfLine and FrequencyLine translate.
    for (uint32_t t : {txt::FrequencyMonthly, txt::FrequencyWeekly, txt::FrequencyDaily, txt::FrequencyHourly,
                       txt::Frequency30Min, txt::Frequency15Min, txt::Frequency10Min, txt::Frequency5Min})
        FrequencyBox->addItem(UiText(t));
    FrequencyBox->setToolTip(UiText(txt::FrequencyHint));
    frequencyLabel->setBuddy(FrequencyBox);
    RandomImagesBtn = new QCheckBox(UiText(txt::RandomOrder));
    auto* positionLabel = new QLabel(UiText(txt::ImagePosition));
    PositionBox = new QComboBox;
    // The line order must match the lines that ImagePositionOfLine and ImagePositionLine
    // translate.
    for (uint32_t t :
         {txt::PositionCustom, txt::PositionBestFit, txt::PositionStretch, txt::PositionFitWidth,
          txt::PositionFitHeight, txt::PositionCenter, txt::PositionTile, txt::PositionColorOnly})
        PositionBox->addItem(UiText(t));
    positionLabel->setBuddy(PositionBox);
    auto* sizeLabel = new QLabel(UiText(txt::ThumbnailsSize));
    ThnSizeBox = new QComboBox;
    // Three lines, matching the clamp to 0 to 2 in the size handler.
    for (uint32_t t : {txt::ThumbnailsSmall, txt::ThumbnailsMedium, txt::ThumbnailsLarge})
        ThnSizeBox->addItem(UiText(t));
    sizeLabel->setBuddy(ThnSizeBox);
    ImgCheckAllBtn = new QPushButton(UiText(txt::CheckAll));
    ImgUncheckAllBtn = new QPushButton(UiText(txt::UncheckAll));
    MyImagesBtn = new QPushButton(UiText(txt::UseMyOwnImages));
    MyImagesBtn->setToolTip(UiText(txt::MyImagesHint));
    auto* selectedLabel = new QLabel(UiText(txt::SelectedPhoto));
    InfoBtn = new QPushButton(UiText(txt::PhotoInfoButton));
    PrintBtn = new QPushButton(UiText(txt::PrintPhotoButton));
    DeleteBtn = new QPushButton(UiText(txt::DeletePackButton));
    for (QPushButton* b : {InfoBtn, PrintBtn, DeleteBtn}) b->setToolTip(Spoken(b->text()));

    ImagesView = new QScrollArea;
    ImagesView->setObjectName("ImagesView");
    // The content follows the view's width and never scrolls sideways, so the grids wrap their
    // thumbnails.
    ImagesView->setWidgetResizable(true);
    ImagesView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ImagesView->setToolTip(UiText(txt::ImagesHint));
    ImagesView->setFocusPolicy(Qt::NoFocus);
    m_content = new QWidget;
    m_groupsLayout = new QVBoxLayout(m_content);
    m_empty = new QLabel(UiText(txt::NoPacksInstalled));
    m_empty->setWordWrap(true);
    m_groupsLayout->addWidget(m_empty);
    // Groups are inserted above this stretch, so they stay at the top.
    m_groupsLayout->addStretch(1);
    ImagesView->setWidget(m_content);

    for (const auto& [w, caption] :
         std::initializer_list<std::pair<QWidget*, QString>>{{FrequencyBox, frequencyLabel->text()},
                                                             {RandomImagesBtn, RandomImagesBtn->text()},
                                                             {PositionBox, positionLabel->text()},
                                                             {ThnSizeBox, sizeLabel->text()},
                                                             {ImgCheckAllBtn, ImgCheckAllBtn->text()},
                                                             {ImgUncheckAllBtn, ImgUncheckAllBtn->text()},
                                                             {MyImagesBtn, MyImagesBtn->text()},
                                                             {InfoBtn, InfoBtn->text()},
                                                             {PrintBtn, PrintBtn->text()},
                                                             {DeleteBtn, DeleteBtn->text()}})
        w->setAccessibleName(Spoken(caption));
    FrequencyBox->setObjectName("FrequencyBox");
    RandomImagesBtn->setObjectName("RandomImagesBtn");
    PositionBox->setObjectName("PositionBox");
    ThnSizeBox->setObjectName("ThnSizeBox");
    ImgCheckAllBtn->setObjectName("ImgCheckAllBtn");
    ImgUncheckAllBtn->setObjectName("ImgUncheckAllBtn");
    MyImagesBtn->setObjectName("MyImagesBtn");
    InfoBtn->setObjectName("InfoBtn");
    PrintBtn->setObjectName("PrintBtn");
    DeleteBtn->setObjectName("DeleteBtn");

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->addRow(frequencyLabel, FrequencyBox);
    form->addRow(QString(), RandomImagesBtn);
    auto* form2 = new QFormLayout;
    form2->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form2->addRow(positionLabel, PositionBox);
    form2->addRow(sizeLabel, ThnSizeBox);
    auto* settingsRow = new QHBoxLayout;
    settingsRow->addLayout(form);
    settingsRow->addSpacing(24);
    settingsRow->addLayout(form2);
    settingsRow->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ImgCheckAllBtn);
    buttons->addWidget(ImgUncheckAllBtn);
    buttons->addStretch(1);
    buttons->addWidget(MyImagesBtn);
    auto* photoButtons = new QHBoxLayout;
    photoButtons->addWidget(selectedLabel);
    photoButtons->addWidget(InfoBtn);
    photoButtons->addWidget(PrintBtn);
    photoButtons->addWidget(DeleteBtn);
    photoButtons->addStretch(1);
    auto* all = new QVBoxLayout(this);
    all->addLayout(settingsRow);
    all->addWidget(ImagesView, 1);
    all->addLayout(photoButtons);
    all->addLayout(buttons);

    connect(FrequencyBox, &QComboBox::currentIndexChanged, this, [this](int line) {
        // Each handler writes nothing while Load or a rebuild fills the fields, or when there are
        // no settings.
        if (m_loading || !m_in.Settings) return;
        // Writes to the monitor the page currently shows.
        m_in.Settings->Desktop->Monitor(m_monitor)->FotoPack->Frequency = FrequencyOfLine(line);
        Saved();
    });
    connect(RandomImagesBtn, &QCheckBox::toggled, this, [this](bool on) {
        if (m_loading || !m_in.Settings) return;
        m_in.Settings->Desktop->Monitor(m_monitor)->FotoPack->RandomImages = on;
        Saved();
    });
    connect(PositionBox, &QComboBox::currentIndexChanged, this, [this](int line) {
        if (m_loading || !m_in.Settings) return;
        m_in.Settings->Desktop->Monitor(m_monitor)->Design->ImagePosition = ImagePositionOfLine(line);
        Raise("image");
    });
    connect(ThnSizeBox, &QComboBox::currentIndexChanged, this, [this](int line) {
        if (m_loading || !m_in.Settings) return;
        TXFotoPackIniObject& fp = *m_in.Settings->Desktop->Monitor(m_monitor)->FotoPack;
        // The box already shows the stored size, so the costly rebuild is skipped.
        if (static_cast<int>(fp.ThnSize) == line) return;  // the size already set: nothing to do
        fp.ThnSize = static_cast<TXThnSize>(std::clamp(line, 0, 2));
        // Thumbnails are rebuilt because their scaled size is fixed when the groups are built.
        BuildGroups();
        Raise("refresh");
    });
    // Both buttons act only on the current group, the one last touched.
    connect(ImgCheckAllBtn, &QPushButton::clicked, this, [this] { CheckCurrentGroup(true); });
    connect(ImgUncheckAllBtn, &QPushButton::clicked, this, [this] { CheckCurrentGroup(false); });
    connect(MyImagesBtn, &QPushButton::clicked, this, [this] { Raise("my_images"); });
    connect(InfoBtn, &QPushButton::clicked, this, [this] { PhotoCommand("copyright"); });
    connect(PrintBtn, &QPushButton::clicked, this, [this] { PhotoCommand("print"); });
    connect(DeleteBtn, &QPushButton::clicked, this, [this] { PhotoCommand("delete"); });
    EnablePhotoButtons();
}

std::string TXFotoImagesFre::SelectedPhotoName() const {
    auto selected = [](const TXGroup& g) -> std::string {
        const QList<QListWidgetItem*> items = g.List->selectedItems();
        return items.isEmpty() ? std::string() : items.front()->data(Qt::UserRole).toString().toStdString();
    };
    // Prefers the current group's selection, then the first selection in any group, and otherwise
    // returns an empty name.
    if (m_current >= 0 && m_current < GroupCount())
        if (std::string photo = selected(*m_groups[static_cast<size_t>(m_current)]); !photo.empty())
            return photo;
    for (const auto& g : m_groups)
        if (std::string photo = selected(*g); !photo.empty()) return photo;
    return {};
}

void TXFotoImagesFre::EnablePhotoButtons() {
    const bool any = !SelectedPhotoName().empty();
    for (QPushButton* b : {InfoBtn, PrintBtn, DeleteBtn}) b->setEnabled(any);
}

// The photo buttons act on the program's first monitor, whichever monitor the page shows.
void TXFotoImagesFre::PhotoCommand(const std::string& command) {
    const std::string photo = SelectedPhotoName();
    // Does nothing while loading or when no photo is selected.
    if (m_loading || photo.empty()) return;
    // Saved is called before the command runs.
    Saved();
    if (m_in.Command) m_in.Command(0, command, photo);
}

TXFotoImagesFre::~TXFotoImagesFre() = default;

int TXFotoImagesFre::GroupCount() const {
    return static_cast<int>(m_groups.size());
}

std::string TXFotoImagesFre::GroupPack(int group) const {
    // Out-of-range groups give an empty identity, and the two accessors below give nullptr.
    return group >= 0 && group < GroupCount() ? m_groups[static_cast<size_t>(group)]->Pack : std::string();
}

QCheckBox* TXFotoImagesFre::GroupCheck(int group) const {
    return group >= 0 && group < GroupCount() ? m_groups[static_cast<size_t>(group)]->Check : nullptr;
}

QListWidget* TXFotoImagesFre::GroupList(int group) const {
    return group >= 0 && group < GroupCount() ? m_groups[static_cast<size_t>(group)]->List : nullptr;
}

void TXFotoImagesFre::SetCurrentGroup(int group) {
    // Out-of-range groups are ignored, so m_current stays valid.
    if (group >= 0 && group < GroupCount()) m_current = group;
}

void TXFotoImagesFre::Load(int monitor) {
    // Stored even without settings, since BuildGroups and ShowChecks read m_monitor.
    m_monitor = monitor;
    if (!m_in.Settings) return;
    m_loading = true;
    const TXFotoDeskMonitorIniItem& item = *m_in.Settings->Desktop->Monitor(monitor);
    // The handlers fire here, but m_loading makes them return without writing.
    FrequencyBox->setCurrentIndex(FrequencyLine(item.FotoPack->Frequency));
    RandomImagesBtn->setChecked(item.FotoPack->RandomImages);
    PositionBox->setCurrentIndex(ImagePositionLine(item.Design->ImagePosition));
    ThnSizeBox->setCurrentIndex(static_cast<int>(item.FotoPack->ThnSize));
    // A full rebuild happens only when there are no groups yet or the built thumbnail size
    // differs; otherwise only the checks are refreshed.
    if (m_groups.empty() || m_thnSize != static_cast<int>(item.FotoPack->ThnSize))
        BuildGroups();
    else
        ShowChecks();
    m_loading = false;
}

// One group per installed pack, its thumbnails at the monitor's thumbnail size.
void TXFotoImagesFre::BuildGroups() {
    // Saves and later restores the flag, so a rebuild inside Load leaves it set for Load's own
    // reset.
    const bool loading = m_loading;
    m_loading = true;
    // Deleting a box also deletes its child widgets, and with them the connections that capture
    // group pointers and indexes.
    for (auto& g : m_groups) delete g->Box;
    m_groups.clear();
    const TXThnSize size =
        m_in.Settings ? m_in.Settings->Desktop->Monitor(m_monitor)->FotoPack->ThnSize : thnMedium;
    m_thnSize = static_cast<int>(size);
    const TXThnExtent extent = ThumbnailExtent(size);
    const int count = m_in.Packs ? m_in.Packs->Count() : 0;
    for (int i = 0; i < count; ++i) {
        const TXFotoPackHeader& h = m_in.Packs->Header(i);
        auto g = std::make_unique<TXGroup>();
        g->Pack = PackIdentity(h);
        g->File = h.FileName;
        g->Box = new QWidget;
        auto* header = new QHBoxLayout;
        header->setContentsMargins(0, 0, 0, 0);
        g->Expand = new QToolButton;
        g->Expand->setArrowType(Qt::DownArrow);
        g->Expand->setAutoRaise(true);
        g->Check = new QCheckBox(PackCaption(h));
        g->Check->setAccessibleName(g->Check->text());
        // The arrow has no caption: it is named and explained by its tooltip.
        g->Expand->setToolTip(UiText(txt::ExpandPackHint).replace("%s", g->Check->text()));
        g->Expand->setAccessibleName(g->Expand->toolTip());
        // Gives each pack check box an object name built from the pack's identity.
        g->Check->setObjectName(QString::fromStdString("Pack:" + g->Pack));
        QFont bold = g->Check->font();
        bold.setBold(true);
        g->Check->setFont(bold);
        header->addWidget(g->Expand);
        header->addWidget(g->Check, 1);
        g->List = new TXThumbnailGrid;
        g->List->setAccessibleName(g->Check->text());
        TXThnImageCollection thumbnails;
        m_in.Packs->Thumbnails(h.FileName, thumbnails);
        for (int t = 0; t < thumbnails.Count(); ++t) {
            const TXThnImageItem* thn = thumbnails.Image(t);
            const std::string photo = thn->GetName();
            QImage picture = Picture(thn->Thn());
            // When the thumbnail cannot be drawn, the full image data is tried instead.
            if (picture.isNull()) picture = Picture(thn->Data());
            // The caption is the text after the first '!'. With no '!', find gives npos, and npos
            // + 1 wraps to 0, so the whole name is used.
            const QString caption = QString::fromStdString(photo.substr(photo.find('!') + 1));
            auto* entry = new QListWidgetItem(
                QIcon(QPixmap::fromImage(picture.scaled(extent.Width, extent.Height, Qt::KeepAspectRatio,
                                                        Qt::SmoothTransformation))),
                caption);
            entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
            entry->setData(Qt::UserRole, QString::fromStdString(photo));
            entry->setToolTip(QString::fromStdString(photo));
            // Every item starts checked; ShowChecks applies the stored state afterwards.
            entry->setCheckState(Qt::Checked);
            g->List->addItem(entry);
            g->Photos.push_back(photo);
        }
        // Called after all items are added, so FitHeight counts them.
        g->List->SetExtent(QSize(extent.Width, extent.Height));
        auto* box = new QVBoxLayout(g->Box);
        box->setContentsMargins(0, 0, 0, 6);
        box->addLayout(header);
        box->addWidget(g->List);
        // count() - 1 is the position of the trailing stretch.
        m_groupsLayout->insertWidget(m_groupsLayout->count() - 1, g->Box);
        // The captured index is the group's position in m_groups and stays valid until the next
        // rebuild deletes these widgets.
        const int index = static_cast<int>(m_groups.size());
        TXGroup* group = g.get();
        connect(g->Expand, &QToolButton::clicked, this, [this, group] {
            // Toggling the arrow changes the stored collapsed state, so the change is committed.
            group->SetOpen(!group->Open);
            ChecksChanged();
        });
        connect(g->Check, &QCheckBox::toggled, this, [this, index] {
            m_current = index;
            ChecksChanged();
        });
        connect(g->List, &QListWidget::itemChanged, this, [this, index] {
            m_current = index;
            ChecksChanged();
        });
        // A click and an activation both choose the photo, so the mouse and the keyboard behave
        // alike.
        connect(g->List, &QListWidget::itemClicked, this, [this, index](QListWidgetItem* item) {
            m_current = index;
            SelectPhoto(item->data(Qt::UserRole).toString().toStdString());
        });
        connect(g->List, &QListWidget::itemSelectionChanged, this, [this] { EnablePhotoButtons(); });
        connect(g->List, &QListWidget::itemActivated, this, [this, index](QListWidgetItem* item) {
            m_current = index;
            SelectPhoto(item->data(Qt::UserRole).toString().toStdString());
        });
        m_groups.push_back(std::move(g));
    }
    m_empty->setVisible(m_groups.empty());
    ImgCheckAllBtn->setEnabled(!m_groups.empty());
    ImgUncheckAllBtn->setEnabled(!m_groups.empty());
    // Keeps m_current within 0 to count - 1, and at 0 when there are no groups.
    m_current = std::clamp(m_current, 0, std::max(0, GroupCount() - 1));
    ShowChecks();
    EnablePhotoButtons();
    m_loading = loading;
}

void TXFotoImagesFre::ShowChecks() {
    if (!m_in.Settings) return;
    const bool loading = m_loading;
    m_loading = true;
    const TXFotoDeskIniObject& desk = *m_in.Settings->Desktop;
    const TXFotoPackIniObject& fp = *m_in.Settings->Desktop->Monitor(m_monitor)->FotoPack;
    for (auto& g : m_groups) {
        // Signals are blocked so that setting checks and visibility does not reach ChecksChanged.
        QSignalBlocker b1(g->Check), b2(g->List), b3(g->Expand);
        g->Check->setChecked(PackChecked(fp, g->Pack));
        g->SetOpen(!PackCollapsed(fp, g->Pack));
        for (int i = 0; i < g->List->count(); ++i) {
            QListWidgetItem* item = g->List->item(i);
            const bool hidden =
                PhotoHidden(desk, m_monitor, item->data(Qt::UserRole).toString().toStdString());
            item->setCheckState(hidden ? Qt::Unchecked : Qt::Checked);
            // Only the monitor's active image is shown selected.
            item->setSelected(item->data(Qt::UserRole).toString().toStdString() == fp.ActiveImage);
        }
    }
    EnablePhotoButtons();
    m_loading = loading;
}

// Snapshot of every group's check, collapsed state and per-photo checks, in group order.
std::vector<TXPackChecks> TXFotoImagesFre::Checks() const {
    std::vector<TXPackChecks> out;
    for (const auto& g : m_groups) {
        TXPackChecks c;
        c.Pack = g->Pack;
        c.Checked = g->Check->isChecked();
        c.Collapsed = !g->Open;
        for (int i = 0; i < g->List->count(); ++i)
            c.Photos.emplace_back(g->List->item(i)->data(Qt::UserRole).toString().toStdString(),
                                  g->List->item(i)->checkState() == Qt::Checked);
        out.push_back(std::move(c));
    }
    return out;
}

void TXFotoImagesFre::Commit() {
    // With no groups there is nothing to store, so the settings are left as they are.
    if (!m_in.Settings || m_groups.empty()) return;
    CaptureChecks(*m_in.Settings->Desktop, m_monitor, Checks());
}

// A check changed: kept at once, and the design window shows a photo that is still allowed.
void TXFotoImagesFre::ChecksChanged() {
    // State set by Load, BuildGroups or ShowChecks is not committed back.
    if (m_loading) return;
    Commit();
    Raise("image");
}

// Only the first item with this name counts; an unknown name changes nothing.
void TXFotoImagesFre::SelectPhoto(const std::string& photo) {
    for (size_t gi = 0; gi < m_groups.size(); ++gi) {
        TXGroup& g = *m_groups[gi];
        for (int i = 0; i < g.List->count(); ++i) {
            QListWidgetItem* item = g.List->item(i);
            if (item->data(Qt::UserRole).toString().toStdString() != photo) continue;
            m_current = static_cast<int>(gi);
            {
                // Checks the pack and the photo so the chosen photo is allowed, without each
                // change committing separately.
                QSignalBlocker b1(g.Check), b2(g.List);
                g.Check->setChecked(true);
                item->setCheckState(Qt::Checked);
                g.List->setCurrentItem(item);
            }
            Commit();
            Raise("image", photo);
            return;
        }
    }
}

void TXFotoImagesFre::CheckCurrentGroup(bool checked) {
    if (m_current < 0 || m_current >= GroupCount()) return;
    TXGroup& g = *m_groups[static_cast<size_t>(m_current)];
    {
        // Blocked so that each item's change does not commit on its own; one ChecksChanged follows
        // below.
        QSignalBlocker block(g.List);
        for (int i = 0; i < g.List->count(); ++i)
            g.List->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
    ChecksChanged();
}

void TXFotoImagesFre::PacksChanged() {
    // The old groups' checks are stored before they are deleted.
    Commit();
    BuildGroups();
}

std::vector<std::string> DeletablePackFolders() {
    const std::string sep(1, PathDelimiter());
    // The two data folders from which packs may be deleted, each ending in a path separator.
    return {ExpandMacros("<data>Pictures" + sep), ExpandMacros("<data>MyPictures" + sep)};
}

TXDeletePackResult DeletePhotoPack(const TXFotoPackHeaders& packs, const std::string& photo,
                                   const std::vector<std::string>& folders) {
    const TXLg& lg = TXLg::Current();
    auto refuse = [&](const std::string& name) {
        // Warns the user with the pack's title, then reports the refusal.
        Messages().Show(TXMessageKind::Warning, lg.Text(txt::PackCannotBeDeleted, name), {lg.Text(txt::Ok)});
        return TXDeletePackResult::Refused;
    };
    std::string title;
    // Fills title even when no deletable pack is found, so the warning can name it.
    const TXFotoPackHeader* h = packs.DeletablePackOf(photo, folders, title);
    if (!h) return refuse(title);

    std::string contents;
    // Lists the pack's photos one per line, separated by CRLF.
    for (const std::string& name : h->FotoNames) contents += (contents.empty() ? "" : "\r\n") + name;
    std::string question = lg.Text(txt::DeletePackQuestion);
    if (const size_t at = question.find("%s"); at != std::string::npos) {
        question.replace(at, 2, title);
        // The second %s is searched for after the inserted title, so a "%s" inside the title is
        // not replaced.
        if (const size_t next = question.find("%s", at + title.size()); next != std::string::npos)
            question.replace(next, 2, contents);
    }
    // Only the first answer, Yes, goes ahead; any other answer declines.
    if (Messages().Show(TXMessageKind::Question, question, {lg.Text(txt::Yes), lg.Text(txt::No)}) != 0)
        return TXDeletePackResult::Declined;
    // A failed delete is reported like a refusal.
    if (!packs.DeletePackFile(photo, folders)) return refuse(title);
    return TXDeletePackResult::Deleted;
}

}  // namespace vx
