// The wallpaper's windows off screen: a QApplication on Qt's offscreen platform with two screens, the primary
// "DP-1" (1920 × 1080 at 0, 0) and "HDMI-2" left of it and lower (1280 × 720 at -1280, 180).
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <filesystem>
#include <fstream>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const std::filesystem::path config = std::filesystem::temp_directory_path() /
                                         ("vexa-desk-ui-screens-" + std::to_string(::getpid()) + ".json");
    std::ofstream(config) << R"({"screens": [
        {"name": "DP-1", "x": 0, "y": 0, "width": 1920, "height": 1080,
         "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
        {"name": "HDMI-2", "x": -1280, "y": 180, "width": 1280, "height": 720,
         "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.string().c_str());
    int code = 0;
    {
        QApplication app(argc, argv);
        std::filesystem::remove(config);
        code = RUN_ALL_TESTS();
    }
    return code;
}
