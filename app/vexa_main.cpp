// vexa: brings up the core services, runs the main message loop and shuts down in order.
#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <string>

#include "vexa/core/XCoreEngine.h"
#include "vexa/core/XGears.h"
#include "vexa/platform/XPlatform.h"

namespace {

const char* const kTitle = "Vexa";

void PrintHelp() {
    std::printf(
        "Usage: vexa [OPTION]\n"
        "Puts a calendar onto the desktop wallpaper and keeps it current.\n\n"
        "  --once      start the core services, run the message loop briefly and exit\n"
        "  --quit      ask the running instance to end, then exit\n"
        "  --help      show this help and exit\n"
        "  --version   show the version and exit\n");
}

struct Terminator {
    void OnTerminate(vx::TXObject*) { vx::TXApplication::Instance().Terminate(0); }
    void OnTimer(vx::TXObject*) { vx::TXApplication::Instance().Terminate(0); }
};

}  // namespace

int main(int argc, char** argv) {
    bool once = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            PrintHelp();
            return 0;
        }
        if (a == "--version") {
            std::printf("vexa %s\n", VEXA_VERSION);
            return 0;
        }
        if (a == "--once") {
            once = true;
        } else if (a == "--quit") {
            QCoreApplication qapp(argc, argv);
            vx::TXInstanceRequest request;
            request.kind = vx::TXInstanceRequest::Activate;
            request.param = 2;
            if (!vx::SendInstanceRequest(kTitle, request)) {
                std::fprintf(stderr, "vexa: no running instance to end\n");
                return 1;
            }
            return 0;
        } else if (a == "/a") {
            // The start-with-the-system entry passes it; it has no meaning.
        } else {
            std::fprintf(stderr, "vexa: unknown option '%s' (try --help)\n", a.c_str());
            return 2;
        }
    }

    QCoreApplication qapp(argc, argv);
    std::unique_ptr<vx::IXLoopDriver> driver = vx::CreateLoopDriver();
    vx::TXMessageLoop& loop = vx::TXMessageLoop::Main();
    loop.SetDriver(driver.get());

    vx::TXApplication& app = vx::TXApplication::Instance();
    app.SetTitle(kTitle);
    vx::TXAPCoreApp& core = vx::TXAPCoreApp::Instance();
    Terminator terminator;
    auto msgWindow = vx::MakeComponent<vx::TXMsgWindow>(nullptr, app);
    msgWindow->OnTerminate = vx::TXNotifyEvent::Of<&Terminator::OnTerminate>(&terminator);

    std::unique_ptr<vx::IXInstanceChannel> channel = vx::CreateInstanceChannel(loop);
    if (!channel->Listen(kTitle)) {
        std::fprintf(stderr, "vexa: another instance is running\n");
        msgWindow.reset();
        vx::TXApplication::Finalize();
        vx::TXAPCoreApp::Finalize();
        loop.SetDriver(nullptr);
        return 0;
    }
    if (once) vx::TXGear::RunLater(200, vx::TXNotifyEvent::Of<&Terminator::OnTimer>(&terminator), nullptr);

    int code = app.Run();
    core.Terminate();

    channel.reset();
    msgWindow.reset();
    vx::TXApplication::Finalize();
    vx::TXAPCoreApp::Finalize();
    loop.SetDriver(nullptr);
    if (once) std::printf("vexa: core services started, message loop ran and ended cleanly\n");
    return code;
}
