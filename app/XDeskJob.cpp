#include "XDeskJob.h"

#include <QFileInfo>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "vexa/core/XAppWizard.h"
#include "vexa/core/XApplication.h"
#include "vexa/core/XSystem.h"
#ifdef VEXA_HAVE_ICS
#include "vexa/calendar/XVICalendar.h"
#endif
#include "vexa/packs/XFotoPackEngine.h"
#include "vexa/platform/XPlatformServices.h"
#include "vexa/platform/XTimeZones.h"
#include "vexa/resources/XBuiltInTemplates.h"
#include "vexa/storage/XFiler.h"
#include "vexa/storage/XStreams.h"
#include "vexa/ui/XCalendarEditors.h"
#include "vexa/ui/XFotoPrintDialog.h"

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

bool LoadSettingsBytes(TXFotoDeskIni& settings, const std::string& bytes) {
    TXMemoryStream stream(bytes);
    return settings.LoadFromStream(stream);
}

int64_t FileStamp(const std::string& file) {
    const QFileInfo info(QString::fromStdString(file));
    return info.exists() ? info.lastModified().toMSecsSinceEpoch() * 1000 + (info.size() % 1000) : -1;
}

}  // namespace

TXDeskJob::TXDeskJob(TXFotoDeskIni& settings, TXAppWizard& wizard, IXDesktop& desktop)
    : m_settings(settings),
      m_wizard(wizard),
      m_desktop(desktop),
      m_catalogue({settings, wizard, *m_headers, [this] { return m_engine.get(); },
                   [this] { return PrimaryMonitor(); }, [this] { Refreshed(); },
                   [this](int page) { OpenMainWindow(page); }}),
      m_ads({settings, *m_headers, [this] { return m_engine.get(); }, [this] { return m_catalogue.Flows(); },
             [this] { Refreshed(); }}),
      m_design({settings, *m_headers, m_layouts, [this] { return m_engine.get(); },
                [this] {
                    m_calendars->SaveAtExit();
                    return &Calendars();
                },
                [this] { return PrimaryMonitor(); }, [this] { Refreshed(); },
                [this](const std::string& photo) { m_ads.ShowInfoFloat(photo); },
                [this] { return m_catalogue.MakeEditionsPage; },
                [this] {
                    // The hot keys of the desk controls as the options page left them.
                    m_interaction.RegisterHotKeys();
                    Refreshed();
                }}),
      m_interaction({settings, *m_headers, desktop, [this] { return m_engine.get(); },
                     [this](int monitor, TXHitType hit, const std::string& args, const std::string& command,
                            const std::string& name) { Command(monitor, hit, args, command, name); },
                     [this] {
                         if (!m_settingsHeld) m_wizard.SaveSettings();
                     },
                     [this](const std::string& day) { OpenJournal(day); }, [this] { OpenQuickNote(); },
                     [this](QWidget& window, int monitor) { m_ads.ShowUpdatedFloat(window, monitor); }}) {}

TXDeskJob::~TXDeskJob() {
    m_design.Discard();
    m_interaction.Discard();
    // The windows commit and let go of the calendar objects before they go (no wallpaper is composed then).
    if (m_journal) m_journal->OnClosed = nullptr;
    if (m_quickNote) m_quickNote->OnClosed = nullptr;
    delete m_journal.data();
    delete m_quickNote.data();
    m_desktop.OnDisplayChange = nullptr;
    m_clock.reset();
    m_engine.reset();
}

bool TXDeskJob::Start() {
    const std::string data = m_wizard.DataFolder();
    m_settingsFile = data + "vexa.ini";
    m_headers->LgID = m_settings.lgID;
    m_headers->Refresh();
    NoPhotosNote();
    // Events kept in a zone of their own show at the local times of their occurrences.
    TXVClocks::Instance().ZoneToLocal = ZoneTimeToLocal;
#ifdef VEXA_HAVE_ICS
    // Rules of other programs kept as they wrote them, and zones their files defined, through the iCalendar
    // library (the Windows build has none: it shows the occurrences kept at the import).
    UseICalendarEvaluation(SystemTimeZoneName);
#endif
    m_calendars = std::make_unique<TXDeskCalendars>(data, [data](const std::string& line) {
        std::fprintf(stderr, "vexa: %s\n", line.c_str());
        Log(data, line);
    });
    m_calendars->Open();
    m_calendars->OnReloaded = [this] { CalendarsReloaded(); };
    LoadBuiltInTemplates(m_layouts, m_printTemplates);

    m_engine = std::make_unique<TXFotoDeskEngine>(m_settings, *m_headers, m_layouts);
    m_engine->SetDesktop(&m_desktop);
    m_engine->SetCalendar(&Calendars().Engine());
    // The date formats of the settings (the locale's until the user sets others in "Other Settings").
    m_engine->SetFormat(m_settings.CalendarFormat.get());
    m_engine->SetDataFolder(data);
    m_ads.InstallHook();
    // The commands the engine does not handle itself go to the tray controller.
    m_engine->OnCommand = [this](int monitor, TXHitType hit, const std::string& args,
                                 const std::string& command, const std::string& name) {
        m_interaction.Command(monitor, hit, args, command);
        if (OnCommand) OnCommand(monitor, hit, args, command, name);
    };
    m_engine->OnIntCommand = [this](int monitor, TXHitType hit, const std::string& args, int command,
                                    const std::string& name) {
        if (hit == xhtCustom && command == TXFotoDeskEngine::kCmdThumbnailsClosed) m_ads.HideUpdatedFloat();
        if (OnIntCommand) OnIntCommand(monitor, hit, args, command, name);
    };
    m_engine->OnReport = [data](const std::string& line) {
        std::fprintf(stderr, "vexa: %s\n", line.c_str());
        Log(data, line);
    };
    m_design.Start();
    m_catalogue.Start(m_netEngine);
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
    // Nothing the program shows changes within a minute: idle, it wakes once a minute.
    TXAPClock::Instance().SetMinuteResolution(true);
    m_clock = MakeComponent<TXClockGear>();
    m_clock->SetOnMinute(TXNotifyEvent::Of<&TXDeskJob::Minute>(this));
    m_clock->SetOnDay(TXNotifyEvent::Of<&TXDeskJob::Day>(this));
    m_clock->Start();
    m_interaction.Start();
    // Text a former run could not save is offered back once the wallpaper shows.
    QTimer::singleShot(0, [this] { m_calendars->OfferRecoveryCopies(); });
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
    if (command == "refresh") {
        m_calendars->Reload();
        NoPhotosNote();
    }
    m_engine->Command(0, xhtCustom, "", command, command);
    for (int i = 1; i < m_engine->MonitorCount() && command != "refresh"; ++i)
        m_engine->Command(i, xhtCustom, "", command, command);
    Refreshed();
}

void TXDeskJob::Command(int monitor, TXHitType hit, const std::string& args, const std::string& command,
                        const std::string& name) {
    if (monitor < 0 || monitor >= m_engine->MonitorCount()) return;
    m_engine->Command(monitor, hit, args, command, name);
    if (hit == xhtCustom && command == "editions") m_catalogue.FetchEditions();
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
    m_interaction.Update();
    // The windows have the pictures now (before they exist, at the start, they take them first).
    if (m_interaction.Windows()) m_engine->ReleasePictures();
    ReleaseFreeMemory();
    if (!m_settingsHeld) m_wizard.SaveSettings();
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
    // Read into a scratch object first: a file that fails part-way leaves the settings in use untouched,
    // and nothing is saved over it until it reads again.
    std::string bytes;
    auto scratch = MakeComponent<TXFotoDeskIni>();
    if (!ReadFileBytes(m_settingsFile, bytes) || !LoadSettingsBytes(*scratch, bytes)) {
        m_settingsHeld = true;
        const std::string why =
            m_settingsFile +
            " changed but cannot be read; the settings in use stay, and the file is left as "
            "it is until it can be read";
        std::fprintf(stderr, "vexa: %s\n", why.c_str());
        Log(m_wizard.DataFolder(), why);
        return;
    }
    m_settingsHeld = false;
    // A file that says what the settings in use say (a save of ours the stamp did not catch: the hot keys'
    // controls added at the first start, the language chosen) changes nothing: not composed again.
    TXMemoryStream inUse, read;
    if (m_settings.SaveToStream(inUse, 0) && scratch->SaveToStream(read, 0) && inUse.Bytes() == read.Bytes())
        return;
    // The same bytes read into the settings in use read as they did into the scratch object.
    LoadSettingsBytes(m_settings, bytes);
    m_engine->SettingsChanged();
    for (int i = 0; i < m_engine->MonitorCount(); ++i) m_engine->LoadLayout(i);
    m_engine->RefreshWallpaper();
    Refreshed();
}

void TXDeskJob::CalendarsReloaded() {
    if (!m_engine) return;  // the first reading, before the engine
    // The engine's pages and the design windows' previews pointed into the old tree: composed anew.
    m_engine->SetCalendar(&Calendars().Engine());
    Calendars().Engine().Changed = false;
    m_engine->SettingsChanged();
    m_design.RefreshPreviews();
    m_engine->RefreshWallpaper();
    Refreshed();
}

bool TXDeskJob::SaveEdits(bool interactive) {
    return !m_calendars || m_calendars->SaveEdits(interactive);
}

// Without any photo the calendar shows on a plain background: said once at the start and after a refresh.
void TXDeskJob::NoPhotosNote() {
    if (m_headers->Count() > 0) return;
    std::string folders;
    for (const std::string& f : m_headers->SearchFolders)
        folders += (folders.empty() ? "" : ", ") + ExpandMacros(f);
    const std::string why = "no photo pack was found (Vexa looked in " + folders +
                            "); the calendar is shown on a plain background";
    std::fprintf(stderr, "vexa: %s\n", why.c_str());
    Log(m_wizard.DataFolder(), why);
}

void TXDeskJob::OpenJournal(const std::string& date) {
    if (!m_calendars || !Calendars().Calendars().Journals || !ValidCalendarDay(date)) return;
    TXVJournalObject* day = Calendars().Calendars().Journals->FindOrCreateJournal(date);
    if (!day) return;  // not a day
    m_calendars->SaveAtExit();
    if (!m_journal) {
        auto* window = new TXVSimpleJournalDialog(Calendars());
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->OnClosed = [this] {
            m_journal = nullptr;
            CalendarWindowClosed();
        };
        m_journal = window;
    }
    m_journal->SetDate(day->DTStart->DDate);
    m_journal->show();
    m_journal->raise();
    m_journal->activateWindow();
}

void TXDeskJob::OpenQuickNote() {
    if (!m_calendars) return;
    m_calendars->SaveAtExit();
    if (!m_quickNote) {
        auto* window = new TXVQuickNoteDialog(Calendars());
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->OnClosed = [this] {
            m_quickNote = nullptr;
            CalendarWindowClosed();
        };
        m_quickNote = window;
    }
    m_quickNote->show();
    m_quickNote->raise();
    m_quickNote->activateWindow();
}

void TXDeskJob::OpenPrint(int monitor) {
    if (monitor < 0 || monitor >= m_engine->MonitorCount()) monitor = PrimaryMonitor();
    OpenPrintPhoto(monitor, m_engine->MonitorCount() > 0 ? m_engine->CurrentPhoto(monitor) : std::string());
}

// A photo that is not (or no longer) installed prints the page without a photo.
void TXDeskJob::OpenPrintPhoto(int, const std::string& photo) {
    auto packs = MakeComponent<TXCustomFotoPackEngine>();
    packs->SetHeaders(m_headers.get());
    const bool loaded = !photo.empty() && packs->LoadFotoByName(photo, 0);
    const TXAPClock& clock = TXAPClock::Instance();
    TXPrintDialogInput in;
    in.Templates = &m_printTemplates;
    in.Pack = loaded ? packs->Pack() : nullptr;
    in.Calendars = &Calendars();
    in.Format = m_settings.CalendarFormat.get();
    in.Settings = m_settings.PrintDesign.get();
    in.Month = clock.Month;
    in.Year = clock.Year;
    in.Title = TXApplication::Instance().Title();
    in.Ads = m_ads.AdDefaults(kPrintAdSubCategories);  // no live ads on paper
    TXQtPrinterDialog printer;
    m_settings.BeginUpdate();
    TXFotoPrintDialog::Execute(in, printer);
    m_settings.EndUpdate();
    if (!m_settingsHeld) m_wizard.SaveSettings();
}

QWidget* TXDeskJob::JournalWindow() const {
    return m_journal.data();
}

QWidget* TXDeskJob::QuickNoteWindow() const {
    return m_quickNote.data();
}

void TXDeskJob::CalendarWindowClosed() {
    if (CalendarWindowsOpen()) return;
    if (!Calendars().Engine().Changed) return;
    Calendars().Engine().Changed = false;
    m_engine->SettingsChanged();
    m_engine->RefreshWallpaper();
    Refreshed();
}

}  // namespace vx
