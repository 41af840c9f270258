// The design dialog: one tabbed window (editions, photo images, layout and style, options, holidays) over
// the desktop while design mode is open, with a monitor selector when there is more than one monitor. Every
// change is written into the selected monitor's settings at once and raises the command that lets the desk
// engine show it in that monitor's design window; closing the window keeps every change.
#pragma once

#include <QDialog>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vexa/desk/XDesignValues.h"

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QKeySequenceEdit;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollArea;
class QSlider;
class QTabWidget;
class QToolButton;
class QVBoxLayout;

namespace vx {

class TXCalendarColors;
class TXFormatSettingsObject;
class TXFotoDeskIni;
class TXFotoPackHeaders;
class TXTemplatesBox;
class TXVCalendarStore;
class TXVHolidaysPage;

// The pages by what they show; the window opens at one of them.
enum TXDesignPageId { dpEditions, dpImages, dpLayout, dpOptions, dpHolidays };

// A monitor as the selector lists it.
struct TXDesignMonitor {
    std::string Name;
    int Width = 0, Height = 0;
};

struct TXDesignDialogInput {
    TXFotoDeskIni* Settings = nullptr;
    const TXFotoPackHeaders* Packs = nullptr;
    const TXTemplatesBox* Layouts = nullptr;
    TXVCalendarStore* Calendars = nullptr;  // the holidays page's store (none: no page)
    // The monitors in the desk engine's order.
    std::function<std::vector<TXDesignMonitor>()> Monitors;
    // A command of the pages for a monitor ("layout", "style", "image_style", "image", "refresh",
    // "my_images").
    std::function<void(int monitor, const std::string& command, const std::string& args)> Command;
    // The settings changed (the owner saves them).
    std::function<void()> SaveSettings;
    // The editions page, where the program has one: made for the dialog, shown as its first page.
    std::function<QWidget*()> MakeEditionsPage;
    // The calendar colours dialog: true when confirmed (tests answer without a window).
    std::function<bool(QWidget* parent, bool& useDefault, TXCalendarColors& colors)> EditColors;
    // The date formats dialog: true when confirmed (tests answer without a window).
    std::function<bool(QWidget* parent, TXFormatSettingsObject& formats)> EditFormats;
};

// The selector: one line per monitor ("1. name (1920 × 1080)"); the selection is kept when still valid.
class TXMonitorsComboBox;

// What every page of a monitor's settings does.
class TXDesignPage : public QWidget {
public:
    TXDesignPage(const TXDesignDialogInput& input, QWidget* parent);
    // Shows the monitor's settings (no command is raised meanwhile).
    virtual void Load(int monitor) = 0;
    // Writes what the page still holds (check states, hot keys) into the monitor's settings.
    virtual void Commit() {}
    int Monitor() const { return m_monitor; }

protected:
    // Raises a command for the page's monitor and lets the settings be saved.
    void Raise(const std::string& command, const std::string& args = {});
    void Saved();
    const TXDesignDialogInput& m_in;
    int m_monitor = 0;
    bool m_loading = false;
};

// The photo images page: one group of thumbnails per photo pack, with check boxes; how often the photo
// changes, in which order, where it goes, how large the thumbnails are, and the user's own images.
class TXFotoImagesFre : public TXDesignPage {
public:
    TXFotoImagesFre(const TXDesignDialogInput& input, QWidget* parent = nullptr);
    ~TXFotoImagesFre() override;
    void Load(int monitor) override;
    void Commit() override;
    // The installed packs changed: the groups are made anew (the checks are kept).
    void PacksChanged();
    // Selecting a photo: it and its group are checked, the checks kept, and it is shown.
    void SelectPhoto(const std::string& photo);
    // Check All / Uncheck All on the current group.
    void CheckCurrentGroup(bool checked);
    int GroupCount() const;
    std::string GroupPack(int group) const;
    QCheckBox* GroupCheck(int group) const;
    QListWidget* GroupList(int group) const;
    void SetCurrentGroup(int group);

    QComboBox *FrequencyBox, *PositionBox, *ThnSizeBox;
    QCheckBox* RandomImagesBtn;
    QPushButton *ImgCheckAllBtn, *ImgUncheckAllBtn, *MyImagesBtn;
    // The selected photo's information, print and delete: "copyright", "print" and "delete" with the
    // photo's identity, for monitor 0; enabled while a photo is selected.
    QPushButton *InfoBtn, *PrintBtn, *DeleteBtn;
    QScrollArea* ImagesView;
    // The identity of the selected photo, empty when none is.
    std::string SelectedPhotoName() const;

private:
    struct TXGroup;
    void BuildGroups();
    void ShowChecks();
    std::vector<design_values::TXPackChecks> Checks() const;
    void ChecksChanged();
    void PhotoCommand(const std::string& command);
    void EnablePhotoButtons();
    std::vector<std::unique_ptr<TXGroup>> m_groups;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_groupsLayout = nullptr;
    QLabel* m_empty = nullptr;
    int m_current = 0;
    int m_thnSize = -1;
};

// The layout and style page: the layouts as thumbnails, the calendar font and its script, leading, month-name
// visibility, background and notes transparency, and the calendar colours.
class TXFotoLEDesignFre : public TXDesignPage {
public:
    TXFotoLEDesignFre(const TXDesignDialogInput& input, QWidget* parent = nullptr);
    void Load(int monitor) override;
    void EditColors();

    QListWidget* LayoutView;
    QFontComboBox* CalFontBox;
    // The scripts the calendar font writes: choosing one offers only the fonts that write it.
    QComboBox* CalFontCharsetBox;
    QCheckBox *CalBoldBtn, *CalItalicBtn;
    QComboBox* DaySpaceBox;
    QSlider *MonthContrastTrack, *TransparencyTrack, *NotesTransparencyTrack;
    QPushButton* ColorsBtn;

private:
    void ListScripts();
};

// The options page: the desktop controls' transparency and size, each control's icon, visibility and hot
// key, and the date formats ("Other Settings").
class TXFotoLEOptionsFre : public TXDesignPage {
public:
    TXFotoLEOptionsFre(const TXDesignDialogInput& input, QWidget* parent = nullptr);
    void Load(int monitor) override;
    void Commit() override;
    // The desk controls listed, in the order of their icons, with their caption texts.
    static const std::vector<std::pair<std::string, uint32_t>>& ControlNames();
    QCheckBox* VisibleBox(const std::string& control) const;
    QKeySequenceEdit* HotKeyEdit(const std::string& control) const;
    // The date formats dialog; confirmed, the settings take its formats and every monitor's calendars are
    // composed again ("layout").
    void EditOtherSettings();

    QSlider* IconTransparencyTrack;
    QComboBox* IconSizeBox;
    QScrollArea* HotView;
    QPushButton* OtherBtn;

private:
    void ControlChanged(const std::string& name, bool visibilityChanged);
    std::map<std::string, std::pair<QCheckBox*, QKeySequenceEdit*>> m_controls;
};

class TXFotoDesignDlg : public QDialog {
public:
    explicit TXFotoDesignDlg(const TXDesignDialogInput& input, QWidget* parent = nullptr);
    ~TXFotoDesignDlg() override;

    void OpenPage(TXDesignPageId page);
    TXDesignPageId CurrentPage() const;
    // The selected monitor (0 when none is).
    int Monitor() const;
    void SelectMonitor(int monitor);
    // The monitors changed: the selector is made anew and the pages show the selected monitor.
    void MonitorsChanged();
    void PacksChanged();

    TXFotoImagesFre* ImagesPage() const { return m_images; }
    TXFotoLEDesignFre* LayoutPage() const { return m_layout; }
    TXFotoLEOptionsFre* OptionsPage() const { return m_options; }
    TXVHolidaysPage* HolidaysPage() const { return m_holidays; }
    QWidget* EditionsPage() const { return m_editions; }
    QTabWidget* Tabs() const { return m_tabs; }
    QComboBox* MonitorBox() const;
    QPushButton* CloseButton() const { return m_close; }
    // After the pages committed (the window closes).
    std::function<void()> OnClosed;

protected:
    void done(int result) override;
    void closeEvent(class QCloseEvent* event) override;

private:
    void BuildPages();
    void MonitorSelected(int monitor);
    void UpdateSelectorVisibility();
    TXDesignDialogInput m_in;
    QTabWidget* m_tabs = nullptr;
    QLabel* m_monitorLabel = nullptr;
    TXMonitorsComboBox* m_monitors = nullptr;
    QPushButton* m_close = nullptr;
    QWidget* m_editions = nullptr;
    TXFotoImagesFre* m_images = nullptr;
    TXFotoLEDesignFre* m_layout = nullptr;
    TXFotoLEOptionsFre* m_options = nullptr;
    TXVHolidaysPage* m_holidays = nullptr;
    std::vector<std::pair<TXDesignPageId, QWidget*>> m_pages;
    int m_monitor = 0;
    bool m_finished = false;
};

// Texts of the design pages: the caption of a language text, and the caption without its keyboard marker
// as a screen reader says it.
QString DesignText(uint32_t key);
QString SpokenText(const QString& caption);

// "delete" of a photo: the whole pack file the photo lies in goes (a photo cannot be taken out of its
// pack file; hiding one photo is the thumbnail's check box). Only a pack file lying directly in one of
// Folders (the data folder's picture folders) is deleted, after the user said Yes to a question listing
// the pack's photos; a pack elsewhere (such as the program's own pack), a folder of pictures, an unknown
// photo or a failed deletion are refused with a message. Questions go through the message service.
enum class TXDeletePackResult { Deleted, Declined, Refused };
TXDeletePackResult DeletePhotoPack(const TXFotoPackHeaders& packs, const std::string& photo,
                                   const std::vector<std::string>& folders);
// The folders packs may be deleted from: "<data>Pictures" and "<data>MyPictures".
std::vector<std::string> DeletablePackFolders();

}  // namespace vx
