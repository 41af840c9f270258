// vexaimp: moves the diary, holidays and quick note of Tarvel Desk Almanac 5 into Vexa's calendar store.
// Without arguments it finds the old program (in the user's registry of Windows programs), asks,
// and shows a small "Importing" window while it works; "--from DIR [--data DIR] [--yes]" imports a copied
// folder, and with --yes it needs no window at all.
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "vexa/calendar/XVDataClasses.h"
#include "vexa/core/XAppWizard.h"
#include "vexa/core/XCoreEngine.h"
#include "vexa/core/XStrings.h"
#include "vexa/importer/XImport.h"
#include "vexa/platform/XPlatform.h"
#include "vexa/platform/XPlatformServices.h"
#include "vexa/storage/XStreamFiler.h"

namespace {

// The main program's title: its single-instance guard is held under it.
const char* const kTitle = "Tarvel Vexa - Desk Almanac";

void PrintHelp() {
    std::printf(
        "Usage: vexaimp [--from DIR] [--data DIR] [--yes]\n"
        "Imports the diary, holidays and quick note of Tarvel Desk Almanac 5 into Vexa's calendar.\n\n"
        "  --from DIR   the old program's folder (with wdiary.dat, wholiday.dat, wnotes.dat), for example "
        "one\n"
        "               copied from a Windows computer; without it the installed old program is looked for\n"
        "  --data DIR   the Vexa data folder to write into (default: the one Vexa uses)\n"
        "  --yes        do not ask and show no window\n"
        "  --help       show this help and exit\n");
}

// The question box of the import: Import or Cancel.
class QuestionBox : public vx::IXImportQuestion {
public:
    bool Ask(const std::string& message) override {
        QMessageBox box(QMessageBox::Question, kTitle, QString::fromStdString(message));
        QPushButton* import = box.addButton(QObject::tr("Import"), QMessageBox::AcceptRole);
        box.addButton(QMessageBox::Cancel);
        box.exec();
        return box.clickedButton() == import;
    }
};

// The small window that stays while the import runs.
std::unique_ptr<QDialog> ProgressWindow() {
    auto window = std::make_unique<QDialog>();
    window->setWindowTitle(kTitle);
    window->setFixedSize(316, 82);
    auto* group = new QGroupBox(QObject::tr("Importing"), window.get());
    auto* bar = new QProgressBar(group);
    bar->setRange(0, 0);  // marquee
    auto* inner = new QVBoxLayout(group);
    inner->addWidget(bar);
    auto* outer = new QVBoxLayout(window.get());
    outer->addWidget(group);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
    return window;
}

// Where the old program is installed: the value of its installation folder in the user's registry of
// Windows programs, wherever the platform keeps that. Looked tells where it was looked for.
std::string FindOldFolder(std::string& looked) {
    const std::unique_ptr<vx::IXWindowsUserRegistry> registry = vx::CreateWindowsUserRegistry();
    looked = registry->Where();
    std::string folder;
    if (!registry->ReadString("Software\\Tarvel\\Install", "Tarvel Desk Almanac 5.x", folder) ||
        folder.empty())
        return {};
    return registry->LocalPath(folder);
}

// Why the folder named with --from cannot be imported from; empty when it can.
std::string FromFolderProblem(const std::string& from) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(vx::PathFromUtf8(from), ec);
    if (status.type() == std::filesystem::file_type::not_found)
        return "the folder " + from +
               " does not exist; give --from the folder that holds wdiary.dat, "
               "wholiday.dat or wnotes.dat";
    if (ec) return "the folder " + from + " cannot be looked into (" + ec.message() + ")";
    if (!std::filesystem::is_directory(status))
        return from +
               " is not a folder; give --from the folder that holds wdiary.dat, wholiday.dat or "
               "wnotes.dat";
    if (!vx::HasOldData(from)) return from + " holds none of wdiary.dat, wholiday.dat and wnotes.dat";
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    std::string from, data;
    bool yes = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--from" || a == "--data") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "vexaimp: %s needs a folder (try --help)\n", a.c_str());
                return 2;
            }
            (a == "--from" ? from : data) = argv[++i];
        } else if (a == "--yes") {
            yes = true;
        } else if (a == "--help" || a == "-h") {
            PrintHelp();
            return 0;
        } else {
            std::fprintf(stderr, "vexaimp: unknown option '%s' (try --help)\n", a.c_str());
            return 2;
        }
    }

    // Asking needs a screen; without one only --yes can go on.
    if (!yes && !vx::CanShowWindows()) {
        std::fprintf(stderr,
                     "vexaimp: there is no display to ask on; run it with --yes (and --from DIR for a "
                     "copied folder) to import without a window\n");
        return 2;
    }
    // With --yes nothing is shown: no display is needed.
    std::unique_ptr<QCoreApplication> qapp;
    if (yes)
        qapp = std::make_unique<QCoreApplication>(argc, argv);
    else
        qapp = std::make_unique<QApplication>(argc, argv);
    std::unique_ptr<vx::IXLoopDriver> driver = vx::CreateLoopDriver();
    vx::TXMessageLoop& loop = vx::TXMessageLoop::Main();
    loop.SetDriver(driver.get());
    vx::TXApplication& app = vx::TXApplication::Instance();
    app.SetTitle(kTitle);
    vx::TXAPCoreApp::Instance();
    std::unique_ptr<vx::IXPlatformServices> platform = vx::CreatePlatformServices();
    vx::TXAPSystem::Instance().Initialize(platform->Folders());
    vx::RegisterStreamFilerClasses();
    vx::RegisterCalendarClasses();
    auto shutdown = [&] {
        vx::TXAPApp::Finalize();
        vx::TXApplication::Finalize();
        vx::TXAPCoreApp::Finalize();
        loop.SetDriver(nullptr);
    };
    // Ends with Code after the message was said on standard error (when Said is false) and, with a window,
    // in a message box.
    auto fail = [&](int code, const std::string& message, bool said = false) {
        if (!said) std::fprintf(stderr, "vexaimp: %s\n", message.c_str());
        if (!yes) QMessageBox::warning(nullptr, kTitle, QString::fromStdString(message));
        shutdown();
        return code;
    };

    // The old folder.
    if (from.empty()) {
        std::string looked;
        from = FindOldFolder(looked);
        if (from.empty() || !vx::HasOldData(from)) {
            std::printf(
                "vexaimp: Tarvel Desk Almanac 5 was not found (looked in %s); use --from DIR for a "
                "copied folder\n",
                looked.c_str());
            shutdown();
            return 0;
        }
    } else if (const std::string problem = FromFolderProblem(from); !problem.empty()) {
        return fail(2, problem);
    }

    // Vexa must not run meanwhile: it would later save its quick note over the imported one. Holding its
    // guard also keeps it from starting until the import ends.
    vx::TXAPApp::Instance().SetSingleInstanceGuard(&platform->SingleInstance());
    if (!vx::TXAPApp::Instance().SingleInstance(kTitle))
        return fail(3, "Vexa is running; end it (vexa --quit) and start the import again");

    // The main program's data folder, chosen as it chooses it, unless one is named.
    std::string dataFolder;
    if (!data.empty()) {
        dataFolder = vx::WithDelimiter(data);
    } else {
        auto* wizard = vx::New<vx::TXAppWizard>(&app, app);
        wizard->AppID = "vexa";
        wizard->RegKey = "Tarvel\\Vexa";
        wizard->UserStore = &platform->UserStore();
        wizard->DefaultDataRoot = vx::ExpandMacros("<appdata>") + "Tarvel" + vx::PathDelimiter() + "Desktop";
        if (!wizard->SelectDataFolder()) return fail(1, "no data folder: " + wizard->FolderError());
        dataFolder = wizard->DataFolder();
    }

    QuestionBox question;
    std::unique_ptr<QDialog> window;
    vx::TXImportRequest request;
    request.OldFolder = from;
    request.CalendarRoot = dataFolder + "Calendars";
    if (!yes) {
        // The question first, then the window, which stays until the end.
        if (!question.Ask(vx::kImportQuestion)) {
            std::printf("vexaimp: nothing imported\n");
            shutdown();
            return 0;
        }
        window = ProgressWindow();
        window->show();
        QCoreApplication::processEvents();
        request.Pump = [] { QCoreApplication::processEvents(); };
    }
    const vx::TXImportReport report = vx::ImportOldData(request);
    window.reset();
    std::printf("vexaimp: from %s into %s\nvexaimp: %s\n", vx::WithDelimiter(from).c_str(),
                request.CalendarRoot.c_str(), report.Summary().c_str());
    std::fflush(stdout);
    for (const std::string& p : report.problems) std::fprintf(stderr, "vexaimp: %s\n", p.c_str());
    if (!report.Ok()) {
        // Said above, line by line; the box repeats them for whoever runs it without a terminal.
        std::string text = report.Summary() + "\n";
        for (size_t i = 0; i < report.problems.size() && i < 10; ++i) text += "\n" + report.problems[i];
        return fail(1, text, true);
    }
    shutdown();
    return 0;
}
