// For tests that paint through Qt: one QGuiApplication per process (off screen unless QT_QPA_PLATFORM says
// otherwise) and the Qt canvas installed.
#pragma once

#include <QGuiApplication>

#include "vexa/platform/XQtGui.h"

namespace vx::test {

inline void UseQtCanvas() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "vexa-tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QGuiApplication(argc, argv);
    InstallQtCanvas();
}

}  // namespace vx::test
