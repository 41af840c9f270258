// The widget application of the window tests: Qt's offscreen platform unless QT_QPA_PLATFORM names another.
#pragma once

#include <QApplication>

namespace vx::test {

inline void UseWidgets() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "vexa-tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
}

}  // namespace vx::test
