#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "vexa/platform/XLinuxServices.h"
#include "vexa/platform/XLocaleFormats.h"
#include "vexa/settings/XFotoDeskIni.h"

#include <QLocale>

namespace fs = std::filesystem;

namespace vx {
namespace {

class LinuxServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              (std::string("vexa-linux-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(LinuxServicesTest, SingleInstanceRefusesASecondHolderAndSurvivesACrash) {
    TXLinuxSingleInstance first(dir.string());
    ASSERT_TRUE(first.Acquire("Tarvel Vexa - Desk Almanac"));
    TXLinuxSingleInstance second(dir.string());
    EXPECT_FALSE(second.Acquire("Tarvel Vexa - Desk Almanac"));
    EXPECT_TRUE(second.Acquire("Another title"));
    first.Release();
    EXPECT_TRUE(second.Acquire("Tarvel Vexa - Desk Almanac"));
    second.Release();

    // A holder that dies without releasing: its lock file stays, its lock does not.
    pid_t child = fork();
    if (child == 0) {
        TXLinuxSingleInstance crashed(dir.string());
        _exit(crashed.Acquire("Tarvel Vexa - Desk Almanac") ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(fs::is_empty(dir));  // the stale lock file
    TXLinuxSingleInstance next(dir.string());
    EXPECT_TRUE(next.Acquire("Tarvel Vexa - Desk Almanac"));
}

TEST_F(LinuxServicesTest, UserStoreKeepsValuesPerKey) {
    TXLinuxUserStore store(dir.string());
    std::string v;
    EXPECT_FALSE(store.ReadString("Tarvel\\Vexa", "DataFolder", v));
    ASSERT_TRUE(store.WriteString("Tarvel\\Vexa", "DataFolder", "/data/a b"));
    ASSERT_TRUE(store.WriteInt("Tarvel\\Vexa", "LgID", 1031));
    ASSERT_TRUE(store.WriteString("Tarvel\\Vexa", "DataFolder", "/data/c"));
    EXPECT_TRUE(store.ReadString("Tarvel\\Vexa", "DataFolder", v));
    EXPECT_EQ(v, "/data/c");
    int32_t lg = 0;
    EXPECT_TRUE(store.ReadInt("Tarvel\\Vexa", "LgID", lg));
    EXPECT_EQ(lg, 1031);
    EXPECT_EQ(store.FileOf("Tarvel\\Vexa"), (dir / "Tarvel" / "Vexa.conf").string());
    std::ofstream(store.FileOf("Tarvel\\Vexa"), std::ios::app) << "LgID=abc\n";
    TXLinuxUserStore again(dir.string());
    EXPECT_TRUE(again.ReadInt("Tarvel\\Vexa", "LgID", lg));  // the first line of a name wins
}

TEST_F(LinuxServicesTest, FoldersFollowTheXdgEnvironment) {
    fs::create_directories(dir / "config");
    std::ofstream(dir / "config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    TXLinuxFolders folders;
    std::map<std::string, std::string> env = {{"HOME", "/home/anna"},
                                              {"XDG_CONFIG_HOME", (dir / "config").string()},
                                              {"XDG_DATA_HOME", "/data/share"},
                                              {"TMPDIR", "/var/tmp"},
                                              {"USER", "anna"}};
    folders.Env = [&env](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    };
    auto v = folders.MacroValues();
    EXPECT_EQ(v["<appdata>"], "/data/share/");
    EXPECT_EQ(v["<mypictures>"], "/home/anna/Bilder/");
    EXPECT_EQ(v["<mydoc>"], "/home/anna/Documents/");
    EXPECT_EQ(v["<tmp>"], "/var/tmp/");
    EXPECT_EQ(v["<user>"], "anna");
    EXPECT_EQ(v["<win>"], "");
    EXPECT_FALSE(v["<com>"].empty());
}

TEST_F(LinuxServicesTest, ShellRunsTheOpenerDetached) {
    TXLinuxShell shell;
    shell.Opener = "touch";  // stands in for xdg-open: it "opens" by creating the file
    std::string target = (dir / "opened").string();
    ASSERT_TRUE(shell.Open(target));
    for (int i = 0; i < 100 && !fs::exists(target); ++i) usleep(10000);
    EXPECT_TRUE(fs::exists(target));
}

TEST(LocaleFormatsTest, GermanLocaleNamesAndSeparators) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto f = MakeOwned<TXFormatSettingsObject>();
    FillFormatsFromLocale(*f);
    EXPECT_EQ(f->LongMonthNames[2], "März");
    EXPECT_EQ(f->LongDayNames[0], "Sonntag");
    EXPECT_EQ(f->DecimalSeparator, ",");
    EXPECT_EQ(f->DateSeparator, ".");
    EXPECT_EQ(f->FirstDay, 1);  // Monday
    QLocale::setDefault(QLocale::c());
}

}  // namespace
}  // namespace vx
