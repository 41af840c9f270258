#include "XDeskCalendars.h"

#include <QDir>
#include <cstdlib>
#include <filesystem>

#include "vexa/core/XSystem.h"
#include "vexa/lang/XLg.h"
#include "vexa/lang/XTexts.h"
#include "vexa/ui/XMessages.h"

namespace vx {

namespace {

// The store whose editors an end through exit() saves; set while a program's store lives.
TXDeskCalendars* g_atExit = nullptr;

void SaveOnExit() {
    if (g_atExit) g_atExit->SaveEdits(false);
}

}  // namespace

TXDeskCalendars::TXDeskCalendars(const std::string& dataFolder,
                                 std::function<void(const std::string&)> report)
    : m_data(dataFolder),
      m_report(std::move(report)),
      m_store(std::make_unique<TXVCalendarStore>(dataFolder + "Calendars")) {
    // Recovery copies beside the store; in the home folder when the data folder cannot be written.
    m_store->RecoveryFolders = {dataFolder + "Recovered",
                                QDir::home().filePath(QStringLiteral("Vexa Recovered")).toStdString()};
    m_store->OnReloaded = [this] {
        for (const std::string& problem : m_store->Problems()) m_report(problem);
        Watch();
        if (OnReloaded) OnReloaded();
    };
    // Another program's change (vexa-tool, an import, a second session): read half a second after the last.
    m_timer.setSingleShot(true);
    m_timer.setInterval(500);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Reload(); });
    QObject::connect(&m_watcher, &QFileSystemWatcher::directoryChanged, [this] { m_timer.start(); });
    QObject::connect(&m_watcher, &QFileSystemWatcher::fileChanged, [this] { m_timer.start(); });
}

TXDeskCalendars::~TXDeskCalendars() {
    if (g_atExit == this) g_atExit = nullptr;
}

void TXDeskCalendars::Open() {
    Reload();
}

void TXDeskCalendars::Reload() {
    m_timer.stop();
    m_store->Reload();
}

void TXDeskCalendars::Watch() {
    const QStringList old = m_watcher.directories() + m_watcher.files();
    if (!old.isEmpty()) m_watcher.removePaths(old);
    // Every folder of the tree: a file written through a temporary name and a rename changes its folder.
    const std::filesystem::path root = PathFromUtf8(m_store->Root());
    QStringList folders;
    std::error_code ec;
    if (std::filesystem::is_directory(root, ec)) folders << QString::fromStdString(Utf8FromPath(root));
    for (std::filesystem::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec) && !it->is_symlink(ec))
            folders << QString::fromStdString(Utf8FromPath(it->path()));
    // No store yet: its creation in the data folder is seen.
    if (folders.isEmpty()) folders << QString::fromStdString(m_data);
    m_watcher.addPaths(folders);
}

bool TXDeskCalendars::SaveEdits(bool interactive) {
    std::vector<std::string> said;
    const bool saved = m_store->SaveEdits(interactive, said);
    for (const std::string& line : said) m_report(line);
    return saved;
}

void TXDeskCalendars::SaveAtExit() {
    static bool registered = false;
    g_atExit = this;
    if (!registered) registered = std::atexit(SaveOnExit) == 0;
}

void TXDeskCalendars::OfferRecoveryCopies() {
    for (const std::string& copy : m_store->RecoveryCopies()) {
        const TXLg& lg = TXLg::Current();
        std::string question = lg.Text(txt::RecoveryQuestion, copy);
        if (question.empty())
            question = "When Vexa last ended, text that could not be saved was kept in " + copy +
                       ". Do you want to put it back into its page now?";
        const int answer =
            Messages().Show(TXMessageKind::Question, question,
                            {lg.Text(txt::PutBack).empty() ? "&Put Back" : lg.Text(txt::PutBack),
                             lg.Text(txt::Later).empty() ? "&Later" : lg.Text(txt::Later)});
        if (answer != 0) {
            m_report("a recovery copy waits in " + copy + "; it is offered again at the next start");
            continue;
        }
        if (m_store->RestoreRecoveryCopy(copy))
            m_report("the recovery copy " + copy + " was put back into its page");
        else
            m_report("the recovery copy " + copy + " could not be put back; it stays where it is");
    }
}

}  // namespace vx
