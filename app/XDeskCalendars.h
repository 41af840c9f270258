// The calendar store of the running program: the one owner of the tree and its engine for the program's
// life, the watch on its folders (another program's change is read half a second after the last one, at
// once, whatever windows are open: they are told and take up their objects again), what the editors hold
// saved on every way the program ends, and the recovery copies of what could not be saved, offered back at
// the next start.
#pragma once

#include <QFileSystemWatcher>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "vexa/calendar/XVCalendarStore.h"

namespace vx {

class TXDeskCalendars {
public:
    // DataFolder ends with a delimiter; Report writes a line to the standard error and the log.
    TXDeskCalendars(const std::string& dataFolder, std::function<void(const std::string&)> report);
    ~TXDeskCalendars();

    TXVCalendarStore& Store() { return *m_store; }
    // Reads the store and starts watching its folders.
    void Open();
    // Reads the store anew now (the watch's timer does this after another program's change).
    void Reload();
    // After every reload: the wallpaper follows.
    std::function<void()> OnReloaded;

    // The program ends. Interactive (Exit from the menu): false when something typed could not be saved
    // (the window said why; the program stays). Otherwise what cannot be saved goes to a recovery copy, and
    // the lines saying where are reported.
    bool SaveEdits(bool interactive);
    // From now on, an end through exit() (the display lost: the toolkit ends the process) saves too.
    void SaveAtExit();
    // Asks whether to put back the recovery copies a former run left; without an answer they stay.
    void OfferRecoveryCopies();

private:
    void Watch();

    std::string m_data;
    std::function<void(const std::string&)> m_report;
    std::unique_ptr<TXVCalendarStore> m_store;
    QFileSystemWatcher m_watcher;
    QTimer m_timer;
};

}  // namespace vx
