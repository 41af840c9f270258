#include "XDeskJob.h"

#include <QFileInfo>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "vexa/core/XAppWizard.h"
#include "vexa/core/XSystem.h"
#include "vexa/platform/XLocaleFormats.h"
#include "vexa/resources/XBuiltInTemplates.h"

namespace vx {

namespace {

// Appends a line with the time to "<data>vexa.log"; a log past 256 KB is moved to "vexa.log.old" first.
void Log(const std::string& folder, const std::string& line) {
    if (folder.empty()) return;
    const std::filesystem::path file = PathFromUtf8(folder + "vexa.log");
    std::error_code ec;
    if (std::filesystem::file_size(file, ec) > 256 * 1024 && !ec)
        std::filesystem::rename(file, PathFromUtf8(folder + "vexa.log.old"), ec);
    std::ofstream out(file, std::ios::app);
    const std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
    out << stamp << " " << line << "\n";
}

int64_t FileStamp(const std::string& file) {
    const QFileInfo info(QString::fromStdString(file));
    return info.exists() ? info.lastModified().toMSecsSinceEpoch() * 1000 + (info.size() % 1000) : -1;
}

}  // namespace

TXDeskJob::TXDeskJob(TXFotoDeskIni& settings, TXAppWizard& wizard, IXDesktop& desktop)
    : m_settings(settings), m_wizard(wizard), m_desktop(desktop) {}

TXDeskJob::~TXDeskJob() {
    m_desktop.OnDisplayChange = nullptr;
    m_clock.reset();
    m_engine.reset();
}

bool TXDeskJob::Start() {
    const std::string data = m_wizard.DataFolder();
    m_settingsFile = data + "vexa.ini";
    m_headers->LgID = m_settings.lgID;
    m_headers->Refresh();
    m_calendars = std::make_unique<TXVCalendars>();
    if (!m_calendars->OpenStore(data + "Calendars")) {
        const std::string why = "the calendar store " + data + "Calendars cannot be opened";
        std::fprintf(stderr, "vexa: %s\n", why.c_str());
        Log(data, why);
    }
    m_calendar = MakeComponent<TXVActiveCalendarEngine>();
    m_calendar->SetCalendars(m_calendars.get());
    FillFormatsFromLocale(*m_format);
    LoadBuiltInTemplates(m_layouts, m_printTemplates);

    m_engine = std::make_unique<TXFotoDeskEngine>(m_settings, *m_headers, m_layouts);
    m_engine->SetDesktop(&m_desktop);
    m_engine->SetCalendar(m_calendar.get());
    m_engine->SetFormat(m_format.get());
    m_engine->SetDataFolder(data);
    // The commands the engine does not handle itself go to the tray controller.
    m_engine->OnCommand = [this](int monitor, TXHitType hit, const std::string& args,
                                 const std::string& command, const std::string& name) {
        if (OnCommand) OnCommand(monitor, hit, args, command, name);
    };
    m_engine->OnIntCommand = [this](int monitor, TXHitType hit, const std::string& args, int command,
                                    const std::string& name) {
        if (OnIntCommand) OnIntCommand(monitor, hit, args, command, name);
    };
    m_engine->OnReport = [data](const std::string& line) {
        std::fprintf(stderr, "vexa: %s\n", line.c_str());
        Log(data, line);
    };
    m_engine->RebuildMonitors();

    // Display changes come in bursts (a monitor's geometry, then its work area): one rebuild half a second
    // after the last.
    m_displayTimer.setSingleShot(true);
    m_displayTimer.setInterval(500);
    QObject::connect(&m_displayTimer, &QTimer::timeout, [this] {
        m_engine->DisplayChanged();
        Refreshed();
    });
    m_desktop.OnDisplayChange = [this] {
        m_engine->SuspendRefresh();
        m_displayTimer.start();
    };
    // The settings file changed by another program (or restored by the user): read it and recompose.
    m_watcher.addPath(QString::fromStdString(m_settingsFile));
    QObject::connect(&m_watcher, &QFileSystemWatcher::fileChanged, [this] { SettingsFileChanged(); });
    // The clock: the photo schedules every minute, the new date at the change of day. Starting it runs the
    // day's handler once: the first picture, with the packs whose day has come released.
    m_clock = MakeComponent<TXClockGear>();
    m_clock->SetOnMinute(TXNotifyEvent::Of<&TXDeskJob::Minute>(this));
    m_clock->SetOnDay(TXNotifyEvent::Of<&TXDeskJob::Day>(this));
    m_clock->Start();
    return m_engine->RefreshCount() > 0 && m_engine->LastError().empty();
}

void TXDeskJob::Minute(TXObject*) {
    const int before = m_engine->RefreshCount();
    m_engine->MinuteTick();
    if (m_engine->RefreshCount() != before) Refreshed();
}

void TXDeskJob::Day(TXObject*) {
    m_engine->DayTick();
    Refreshed();
}

void TXDeskJob::Command(const std::string& command) {
    m_engine->Command(0, xhtCustom, "", command, command);
    for (int i = 1; i < m_engine->MonitorCount() && command != "refresh"; ++i)
        m_engine->Command(i, xhtCustom, "", command, command);
    Refreshed();
}

void TXDeskJob::Command(int monitor, TXHitType hit, const std::string& args, const std::string& command,
                        const std::string& name) {
    if (monitor < 0 || monitor >= m_engine->MonitorCount()) return;
    m_engine->Command(monitor, hit, args, command, name);
    Refreshed();
}

int TXDeskJob::PrimaryMonitor() const {
    for (int i = 0; i < m_engine->MonitorCount(); ++i)
        if (m_engine->Monitor(i).Primary) return i;
    return 0;
}

// After a refresh: the settings keep the photos shown, the new picture is said once, and the memory of the
// pictures (tens of megabytes on large monitors) goes back to the system until the next refresh.
void TXDeskJob::Refreshed() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    m_wizard.SaveSettings();
    m_savedStamp = FileStamp(m_settingsFile);
    if (!m_watcher.files().contains(QString::fromStdString(m_settingsFile)))
        m_watcher.addPath(QString::fromStdString(m_settingsFile));
    const std::string& picture = m_engine->Pictures().Desktop;
    if (!picture.empty() && picture != m_lastPicture && m_engine->LastError().empty()) {
        std::printf("vexa: wallpaper written to %s (%d monitor%s, %s desktop)\n", picture.c_str(),
                    m_engine->MonitorCount(), m_engine->MonitorCount() == 1 ? "" : "s",
                    m_desktop.Name().c_str());
        std::fflush(stdout);
        m_lastPicture = picture;
    }
}

void TXDeskJob::SettingsFileChanged() {
    // A file replaced by a rename is watched anew.
    if (!m_watcher.files().contains(QString::fromStdString(m_settingsFile)))
        m_watcher.addPath(QString::fromStdString(m_settingsFile));
    const int64_t stamp = FileStamp(m_settingsFile);
    if (stamp < 0 || stamp == m_savedStamp) return;  // our own save, or the file is being replaced
    m_savedStamp = stamp;
    if (!m_settings.LoadSettingsFile(m_settingsFile)) {
        const std::string why = m_settingsFile + " changed but cannot be read; the settings in use stay";
        std::fprintf(stderr, "vexa: %s\n", why.c_str());
        Log(m_wizard.DataFolder(), why);
        return;
    }
    m_engine->SettingsChanged();
    for (int i = 0; i < m_engine->MonitorCount(); ++i) m_engine->LoadLayout(i);
    m_engine->RefreshWallpaper();
    Refreshed();
}

}  // namespace vx
