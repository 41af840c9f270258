// The wallpaper's windows on the X display of a session test (desk-pop-session.sh): one monitor of the
// screen's size with a day and, near the bottom-right corner, the area of a day's three pictures. Prints
// "ready" once shown and "raised MONITOR COMMAND ARGS" for every command raised.
#include <QApplication>
#include <QScreen>
#include <cstdio>

#include "vexa/core/XMessageLoop.h"
#include "vexa/design/XHitItems.h"
#include "vexa/media/XGradient.h"
#include "vexa/platform/XPlatform.h"
#include "vexa/ui/XDeskWindows.h"

int main(int argc, char** argv) {
    using namespace vx;
    QApplication app(argc, argv);
    const std::unique_ptr<IXLoopDriver> driver = CreateLoopDriver();
    TXMessageLoop::Main().SetDriver(driver.get());
    RegisterHitClasses();
    std::string why;
    std::unique_ptr<IXDeskSurfaces> surfaces = CreateDeskSurfaces("", why);
    if (!surfaces) {
        std::fprintf(stderr, "no desk surfaces: %s\n", why.c_str());
        return 1;
    }
    TXDeskWindows windows(std::move(surfaces));
    windows.OnCommand = [](int monitor, TXHitType, const std::string& args, const std::string& command,
                           const std::string&) {
        std::printf("raised %d %s %s\n", monitor, command.c_str(), args.c_str());
        std::fflush(stdout);
    };
    const QSize screen = app.primaryScreen()->size() * app.primaryScreen()->devicePixelRatio();
    const TXRect bounds{0, 0, screen.width(), screen.height()};
    TXAreaCollection hits;
    TXHitAreaItem* day = hits.Add();
    day->SetHit(xhtCustom);
    day->Command = "calendar_day";
    day->Args = "20261201";
    day->Area = {100, 100, 200, 160};
    TXImageAreaCollection pictures;
    const char* captions[] = {"Lantern walk", "Market", "Choir"};
    for (int i = 0; i < 3; ++i) {
        TXHitImageAreaItem* p = pictures.Add();
        p->SetHit(xhtCustom);
        p->Command = "calendar_event";
        p->Args = "uid-" + std::to_string(i);
        p->Caption = captions[i];
        TXBitmap picture(40, 40, 24);
        FillRect(picture, {0, 0, 40, 40}, 0x2080F0 + 0x304000 * static_cast<TXColor>(i));
        p->Image->LoadFromBitmap(picture, kPngClass);
    }
    hits.AddAll(pictures, {bounds.Right - 80, bounds.Bottom - 100, bounds.Right - 40, bounds.Bottom - 40});
    TXBitmap wallpaper(bounds.Width(), bounds.Height(), 24);
    FillRect(wallpaper, bounds, 0x806040);
    windows.Update({{bounds, bounds, &wallpaper, &hits}});
    std::printf("ready\n");
    std::fflush(stdout);
    return TXMessageLoop::Main().Run();
}
