// The main function of the benchmarks that paint: an off-screen Qt application with the Qt canvas, then the
// benchmarks asked for on the command line.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "vexa/platform/XQtGui.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    vx::InstallQtCanvas();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
