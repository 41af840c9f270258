// A year of the desk engine: the clock goes through every minute of a year on a desktop of two monitors,
// with the photos changing every day on both monitors, so that the wallpaper is composed
// at each change of day and each scheduled photo change. Reports the process's resident memory after day 1
// and after day 365 and fails (exit 1) when it grew by more than 5 %. Usage: desk_soak [DAYS]; with
// VEXA_SOAK_TRACE set it also prints the resident memory every 30 days.
#include <malloc.h>
#include <unistd.h>
#include <QGuiApplication>
#include <cstdio>
#include <fstream>

#include "DeskSetup.h"
#include "vexa/media/XGradient.h"
#include "vexa/platform/XQtGui.h"

namespace {

long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

std::string Photo(uint32_t color) {
    vx::TXBitmap picture(800, 600, 24);
    vx::FillRect(picture, {0, 0, 800, 600}, color);
    for (int x = 0; x < 800; x += 7) vx::FillRect(picture, {x, 0, x + 2, 600}, color ^ 0x404040);
    std::string jpeg;
    vx::EncodeImage(vx::kJpegClass, picture, jpeg);
    return jpeg;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    vx::InstallQtCanvas();
    const int days = argc > 1 ? std::atoi(argv[1]) : 365;
    vx::bench::TXDeskSetup s(
        "vexa-desk-soak", {Photo(0x336699), Photo(0x996633), Photo(0x669933)},
        {{"1", {0, 0, 1280, 720}, {0, 0, 1280, 690}, true}, {"2", {1280, 0, 2240, 540}, {}, false}});
    if (!s.ok) {
        std::fprintf(stderr, "desk_soak: the pack could not be made\n");
        return 1;
    }
    s.settings->Desktop->Monitor(1)->FotoPack->Frequency = vx::wfDaily;
    const vx::TXDateTime start = vx::EncodeDate(2027, 1, 1);
    long first = 0;
    int lastDay = -1;
    for (int minute = 0; minute < days * 1440; ++minute) {
        s.now = start + minute / 1440.0 + 1e-7;
        const int day = minute / 1440;
        const int refreshes = s.engine->RefreshCount();
        if (day != lastDay) {
            s.engine->DayTick();
            lastDay = day;
        }
        s.engine->MinuteTick();
        // As the program does after every refresh: the freed pictures go back to the system.
        if (s.engine->RefreshCount() != refreshes) malloc_trim(0);
        if (!s.engine->LastError().empty()) {
            std::fprintf(stderr, "desk_soak: %s\n", s.engine->LastError().c_str());
            return 1;
        }
        if (minute == 1439) first = ResidentKiB();
        if (std::getenv("VEXA_SOAK_TRACE") && minute % (1440 * 30) == 1439)
            std::fprintf(stderr, "day %d: %ld KiB\n", day + 1, ResidentKiB());
    }
    const long last = ResidentKiB();
    const double growth = first > 0 ? 100.0 * (last - first) / first : 0;
    std::printf(
        "desk_soak: %d days, %d refreshes; resident memory after day 1: %ld KiB, after day %d: %ld KiB "
        "(%+.1f %%)\n",
        days, s.engine->RefreshCount(), first, days, last, growth);
    return growth <= 5.0 ? 0 : 1;
}
