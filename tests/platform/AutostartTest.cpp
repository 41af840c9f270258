// The login entry in a temporary configuration folder: switched off and on twice leaves exactly one entry of
// ours; a hand-written entry that starts this executable is removed when switched off; entries of other
// programs, and an entry of ours for another copy of the program, are left alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "vexa/platform/XAutostart.h"

namespace fs = std::filesystem;

namespace vx {
namespace {

class AutostartTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("vexa-autostart-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir / "autostart");
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Read(const std::string& name) {
        std::ifstream in(dir / "autostart" / name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / "autostart" / name) << text;
    }
    int Entries() {
        int n = 0;
        for (const auto& e : fs::directory_iterator(dir / "autostart")) n += e.is_regular_file();
        return n;
    }
    fs::path dir;
    const std::string exe = "/opt/My Programs/vexa";
};

TEST_F(AutostartTest, OffAndOnTwiceLeavesOneEntryOfOurs) {
    auto autostart = CreateXdgAutostart(dir.string(), exe);
    std::string error;
    EXPECT_FALSE(autostart->Enabled());
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(autostart->Reconcile(true, error)) << error;
        ASSERT_TRUE(autostart->Reconcile(true, error)) << error;
        EXPECT_TRUE(autostart->Enabled());
        EXPECT_EQ(Entries(), 1);
        ASSERT_TRUE(autostart->Reconcile(false, error)) << error;
        EXPECT_FALSE(autostart->Enabled());
        EXPECT_EQ(Entries(), 0);
    }
    ASSERT_TRUE(autostart->Enable(error));
    const std::string entry = Read("vexa.desktop");
    EXPECT_NE(entry.find("\nExec=\"/opt/My Programs/vexa\" /a\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nName=Vexa\n"), std::string::npos);
    EXPECT_NE(entry.find("\nX-GNOME-Autostart-enabled=true\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "autostart" / "vexa.desktop.tmp"));
}

TEST_F(AutostartTest, OnlyOurOwnEntryIsRemoved) {
    std::string error;
    auto autostart = CreateXdgAutostart(dir.string(), exe);
    struct Case {
        std::string text;
        bool removed;
    } cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=/opt/My Programs/vexa /a\n", true},  // written by hand
        {"[Desktop Entry]\nExec=\"/opt/My Programs/vexa\"\n", true},
        {"[Desktop Entry]\nExec=/opt/My Programs/vexa-beta /a\n", false},  // another copy of the program
        {"[Desktop Entry]\nExec=/usr/bin/vexa /a\n", false},
        {"[Other Group]\nExec=/opt/My Programs/vexa\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Write("vexa.desktop", c.text);
        Write("other.desktop", "[Desktop Entry]\nExec=/opt/My Programs/vexa /a\n");
        ASSERT_TRUE(autostart->Disable(error)) << error;
        EXPECT_EQ(!fs::exists(dir / "autostart" / "vexa.desktop"), c.removed);
        EXPECT_TRUE(fs::exists(dir / "autostart" / "other.desktop"));
    }
    // An entry of ours that the desktop switched off counts as off and is written anew when wanted.
    Write("vexa.desktop",
          "[Desktop Entry]\nExec=\"/opt/My Programs/vexa\" /a\nX-GNOME-Autostart-enabled=false\n");
    EXPECT_FALSE(autostart->Enabled());
    ASSERT_TRUE(autostart->Reconcile(true, error));
    EXPECT_TRUE(autostart->Enabled());
}

}  // namespace
}  // namespace vx
