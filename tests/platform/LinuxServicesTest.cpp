#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "vexa/platform/XLinuxServices.h"
#include "vexa/platform/XLocaleFormats.h"
#include "vexa/platform/XPlatformServices.h"
#include "vexa/settings/XFotoDeskIni.h"

#include <QLocale>

namespace fs = std::filesystem;

namespace vx {
namespace {

std::string FileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sets environment variables for one test and restores them afterwards.
class EnvironmentGuard {
public:
    void Set(const char* name, const std::string& value) {
        if (!m_saved.count(name)) {
            const char* old = std::getenv(name);
            m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        setenv(name, value.c_str(), 1);
    }
    ~EnvironmentGuard() {
        for (const auto& [name, value] : m_saved)
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
    }

private:
    std::map<std::string, std::optional<std::string>> m_saved;
};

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

TEST_F(LinuxServicesTest, SingleInstanceIsPerDisplay) {
    const char* saved = std::getenv("DISPLAY");
    const std::string restore = saved ? saved : "";
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("DISPLAY", ":1", 1);
    TXLinuxSingleInstance first(dir.string());
    ASSERT_TRUE(first.Acquire("Vexa"));
    ::setenv("DISPLAY", ":1.0", 1);
    TXLinuxSingleInstance sameDisplay(dir.string());
    EXPECT_FALSE(sameDisplay.Acquire("Vexa"));
    ::setenv("DISPLAY", ":2", 1);
    TXLinuxSingleInstance otherDisplay(dir.string());
    EXPECT_TRUE(otherDisplay.Acquire("Vexa"));
    if (saved)
        ::setenv("DISPLAY", restore.c_str(), 1);
    else
        ::unsetenv("DISPLAY");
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

// A file as the store has always written it: plain name=value lines, values taken as they stand (commas,
// backslashes, quotes and a leading '@' are no syntax). A write keeps the other values exactly.
TEST_F(LinuxServicesTest, UserStoreReadsItsExistingFilesAsWritten) {
    TXLinuxUserStore store(dir.string());
    const std::string file = store.FileOf("Tarvel\\Vexa");
    fs::create_directories(fs::path(file).parent_path());
    const std::string folder = "/home/anna/Daten, alt\\neu \"2024\"/Grüße/";
    std::ofstream(file) << "DataFolder=" << folder << "\nLgID=1031\nNote=@ByteArray(x)\nEmpty=\n";
    std::string v;
    ASSERT_TRUE(store.ReadString("Tarvel\\Vexa", "DataFolder", v));
    EXPECT_EQ(v, folder);
    ASSERT_TRUE(store.ReadString("Tarvel\\Vexa", "Note", v));
    EXPECT_EQ(v, "@ByteArray(x)");
    ASSERT_TRUE(store.ReadString("Tarvel\\Vexa", "Empty", v));
    EXPECT_EQ(v, "");

    ASSERT_TRUE(store.WriteInt("Tarvel\\Vexa", "LgID", 1033));
    EXPECT_EQ(FileText(file), "DataFolder=" + folder + "\nEmpty=\nLgID=1033\nNote=@ByteArray(x)\n");
    // Saved through a temporary file that is renamed over the file: nothing else is left in the folder.
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(fs::path(file).parent_path()))
        left.push_back(e.path().string());
    EXPECT_EQ(left, std::vector<std::string>{file});
}

// A store file that cannot be replaced (a folder stands in its place) fails the write and stays as it was.
TEST_F(LinuxServicesTest, UserStoreWriteFailsWhenTheFileCannotBeReplaced) {
    TXLinuxUserStore store(dir.string());
    const fs::path file = store.FileOf("Tarvel\\Vexa");
    fs::create_directories(file);
    std::ofstream(file / "inside") << "kept";
    EXPECT_FALSE(store.WriteString("Tarvel\\Vexa", "DataFolder", "/data"));
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_EQ(FileText(file / "inside"), "kept");
}

TEST_F(LinuxServicesTest, FoldersFollowTheXdgEnvironment) {
    fs::create_directories(dir / "config");
    std::ofstream(dir / "config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    EnvironmentGuard env;
    env.Set("HOME", "/home/anna");
    env.Set("XDG_CONFIG_HOME", (dir / "config").string());
    env.Set("XDG_DATA_HOME", "/data/share");
    env.Set("TMPDIR", "/var/tmp");
    env.Set("USER", "anna");
    TXLinuxFolders folders;
    auto v = folders.MacroValues();
    EXPECT_EQ(v["<appdata>"], "/data/share/");
    EXPECT_EQ(v["<home>"], "/home/anna/");
    EXPECT_EQ(v["<mypictures>"], "/home/anna/Bilder/");
    EXPECT_EQ(v["<mydoc>"], "/home/anna/Documents/");
    EXPECT_EQ(v["<desk>"], "/home/anna/Desktop/");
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

// The opener's real result: one that cannot be started or that ends with a failure status is a failure;
// one still running after the wait counts as accepted.
TEST_F(LinuxServicesTest, ShellReportsWhetherTheOpenerSucceeded) {
    struct Case {
        const char* opener;
        const char* target;
        bool accepted;
    };
    for (const Case& c :
         {Case{"/nonexistent/xdg-open", "file.txt", false}, Case{"vexa-no-such-opener", "x", false},
          Case{"false", "file.txt", false}, Case{"true", "file.txt", true}, Case{"sleep", "2", true}}) {
        TXLinuxShell shell;
        shell.Opener = c.opener;
        shell.WaitMs = 200;
        EXPECT_EQ(shell.Open(c.target), c.accepted) << c.opener;
    }
}

class PosixFileCommitterTest : public LinuxServicesTest {
protected:
    fs::path Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return dir / name;
    }
    TXPosixFileCommitter committer;
};

// Both commits, the durable one and the one of derived files (without the flush to the disk).
TEST_F(PosixFileCommitterTest, ReplacesTheTargetWithExactlyTheNewContent) {
    using Commit = bool (TXPosixFileCommitter::*)(const std::string&, const std::string&, std::string&);
    for (Commit commit : {&TXPosixFileCommitter::Commit, &TXPosixFileCommitter::CommitDerived}) {
        const fs::path target = Write("target.ini", "old content that is longer than the new one");
        const fs::path temp = Write("target.ini.tmp", "new");
        std::string error;
        ASSERT_TRUE((committer.*commit)(temp.string(), target.string(), error)) << error;
        EXPECT_EQ(FileText(target), "new");
        EXPECT_FALSE(fs::exists(temp));
        // A target that does not exist yet.
        fs::remove(dir / "b.ini");
        ASSERT_TRUE((committer.*commit)(Write("b.tmp", "first").string(), (dir / "b.ini").string(), error))
            << error;
        EXPECT_EQ(FileText(dir / "b.ini"), "first");
        // A target in a missing folder: refused with the reason, the temporary file stays for the caller.
        const fs::path lost = dir / "none" / "t.ini", kept = Write("kept.tmp", "kept");
        EXPECT_FALSE((committer.*commit)(kept.string(), lost.string(), error));
        EXPECT_EQ(error.rfind("cannot replace " + lost.string() + ": ", 0), 0u) << error;
        EXPECT_EQ(FileText(kept), "kept");
    }
}

TEST_F(PosixFileCommitterTest, FailuresLeaveTheTargetAsItWas) {
    const fs::path target = Write("target.ini", "old");
    const fs::path folder = dir / "folder.ini";
    fs::create_directories(folder);
    Write("folder.ini/inside", "kept");
    struct Case {
        const char* what;
        fs::path temp, target;
        std::string words;  // the start of the error
    };
    const fs::path missing = dir / "missing.tmp", newTemp = Write("new.tmp", "new"),
                   lost = dir / "none" / "t.ini";
    for (const Case& c :
         {Case{"missing temporary file", missing, target,
               "cannot open the temporary file " + missing.string() + ": "},
          Case{"target is a folder with content", newTemp, folder,
               "cannot replace " + folder.string() + ": "},
          Case{"target in a missing folder", newTemp, lost, "cannot replace " + lost.string() + ": "}}) {
        std::string error;
        EXPECT_FALSE(committer.Commit(c.temp.string(), c.target.string(), error)) << c.what;
        EXPECT_EQ(error.rfind(c.words, 0), 0u) << c.what << ": " << error;
        EXPECT_GT(error.size(), c.words.size()) << c.what << ": the reason is missing";
    }
    EXPECT_EQ(FileText(target), "old");
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(FileText(folder / "inside"), "kept");
    EXPECT_EQ(FileText(dir / "new.tmp"), "new");  // the caller removes the temporary file
}

// The factory's services are this platform's, and their committer is the process's while they live.
TEST_F(LinuxServicesTest, PlatformServicesSetUpTheFileCommitter) {
    const fs::path folder = dir / "folder.ini";
    fs::create_directories(folder / "sub");
    std::ofstream(dir / "new.tmp") << "new";
    std::string error;
    {
        std::unique_ptr<IXPlatformServices> services = CreatePlatformServices();
        EXPECT_NE(dynamic_cast<TXPosixFileCommitter*>(&services->FileCommitter()), nullptr);
        EXPECT_NE(dynamic_cast<TXLinuxUserStore*>(&services->UserStore()), nullptr);
        EXPECT_FALSE(services->Folders().MacroValues()["<home>"].empty());
        EXPECT_FALSE(CommitFile((dir / "new.tmp").string(), folder.string(), error));
        EXPECT_EQ(error.rfind("cannot replace " + folder.string(), 0), 0u) << error;
    }
    error.clear();
    EXPECT_FALSE(CommitFile((dir / "new.tmp").string(), folder.string(), error));
    EXPECT_EQ(error.find("cannot replace"), std::string::npos) << error;  // the default committer again
}

// The process probe tells a living process from one that was killed, and is the process's while the
// services live.
TEST_F(LinuxServicesTest, TheProcessProbeTellsAKilledProcessFromALivingOne) {
    TXPosixProcessProbe probe;
    EXPECT_EQ(probe.CurrentProcess(), static_cast<uint64_t>(getpid()));
    EXPECT_TRUE(probe.IsRunning(probe.CurrentProcess()));
    EXPECT_TRUE(probe.IsRunning(1));  // init runs, under another user when this is not root
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        pause();
        _exit(0);
    }
    EXPECT_TRUE(probe.IsRunning(static_cast<uint64_t>(child)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_FALSE(probe.IsRunning(static_cast<uint64_t>(child)));
    EXPECT_FALSE(probe.IsRunning(0));
    EXPECT_FALSE(probe.IsRunning(uint64_t{1} << 40));
    EXPECT_EQ(ProcessProbe(), nullptr);
    {
        std::unique_ptr<IXPlatformServices> services = CreatePlatformServices();
        ASSERT_NE(ProcessProbe(), nullptr);
        EXPECT_EQ(ProcessProbe(), &PlatformProcessProbe());
    }
    EXPECT_EQ(ProcessProbe(), nullptr);
}

// The registry of Windows programs under Wine: the prefix's user.reg, its values in the right key only, and
// its paths on the prefix's drives.
TEST_F(LinuxServicesTest, AWinePrefixKeepsTheRegistryAndTheDrivesOfWindowsPrograms) {
    const fs::path prefix = dir / "wine";
    fs::create_directories(prefix / "drive_c" / "Program Files" / "Tarvel" / "DA5");
    fs::create_directories(prefix / "dosdevices");
    fs::create_directory_symlink(dir, prefix / "dosdevices" / "d:");
    std::ofstream(prefix / "user.reg")
        << "WINE REGISTRY Version 2\n\n"
           "[Software\\\\Tarvel\\\\Other] 1700000000\n"
           "\"Tarvel Desk Almanac 5.x\"=\"D:\\\\wrong\\\\\"\n\n"
           "[Software\\\\Tarvel\\\\Install] 1700000000\n"
           "#time=1d9\n"
           "\"Tarvel Desk Almanac 5.x\"=\"C:\\\\Program Files\\\\Tarvel\\\\DA5\\\\\"\n";
    TXWineUserRegistry wine(prefix.string());
    EXPECT_EQ(wine.Where(), "the Wine installation in " + prefix.string());
    std::string value;
    ASSERT_TRUE(wine.ReadString("Software\\Tarvel\\Install", "Tarvel Desk Almanac 5.x", value));
    EXPECT_EQ(value, "C:\\Program Files\\Tarvel\\DA5\\");
    const std::string local = wine.LocalPath(value);
    EXPECT_EQ(fs::path(local), prefix / "drive_c" / "Program Files" / "Tarvel" / "DA5" / "");
    EXPECT_TRUE(fs::is_directory(local));
    // A drive the prefix maps through dosdevices; paths that name no drive lead nowhere.
    EXPECT_EQ(fs::path(wine.LocalPath("d:\\x")), prefix / "dosdevices" / "d:" / "x");
    EXPECT_EQ(wine.LocalPath("\\\\server\\share"), "");
    EXPECT_EQ(wine.LocalPath(""), "");
    EXPECT_FALSE(wine.ReadString("Software\\Tarvel\\Install", "missing", value));

    // The prefix from the environment: WINEPREFIX, else ~/.wine; without a user.reg nothing is found, and a
    // folder in its place is not read.
    EnvironmentGuard env;
    env.Set("WINEPREFIX", prefix.string());
    EXPECT_EQ(TXWineUserRegistry().Prefix(), prefix.string() + "/");
    EXPECT_NE(dynamic_cast<TXWineUserRegistry*>(CreateWindowsUserRegistry().get()), nullptr);
    unsetenv("WINEPREFIX");
    env.Set("HOME", dir.string());
    EXPECT_EQ(TXWineUserRegistry().Where(), "the Wine installation in " + (dir / ".wine").string());
    EXPECT_FALSE(
        TXWineUserRegistry().ReadString("Software\\Tarvel\\Install", "Tarvel Desk Almanac 5.x", value));
    fs::create_directories(dir / ".wine" / "user.reg");
    EXPECT_FALSE(
        TXWineUserRegistry().ReadString("Software\\Tarvel\\Install", "Tarvel Desk Almanac 5.x", value));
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
