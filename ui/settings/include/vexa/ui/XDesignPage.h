// What the settings window's pages share: the window's input (the settings, the packs, the layouts, the
// monitors and what to do with a change) and the base of the pages that show one monitor's settings.
#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>
#include "vexa/ui/XUiText.h"

namespace vx {

class TXCalendarColors;
class TXFormatSettingsObject;
class TXFotoDeskIni;
class TXFotoPackHeaders;
class TXTemplatesBox;
class TXVCalendarStore;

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

}  // namespace vx
