/*
 * Exercises the Windows platform services: committing a temporary file over a target, string and
 * integer values under the current user's Software key, the Run-key autostart entry, a named
 * single-instance mutex, the registry of Windows programs, the process probe and the shell folder
 * macros. The fixture gives each file-committer test a fresh folder under the temp directory,
 * named after the running test, and removes it afterwards. A committer error starts with fixed
 * words naming the operation and the path, followed by the system's reason. While platform
 * services exist, CommitFile goes through their committer; once they are gone it falls back to the
 * default one.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "vexa/platform/XAutostart.h"
#include "vexa/platform/XPlatformServices.h"
#include "vexa/platform/XWindowsServices.h"

namespace fs = std::filesystem;

namespace vx {
namespace {

// Reads the whole file as bytes; a file that cannot be opened yields an empty string.
std::string FileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class WindowsFileCommitterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's own name keeps tests from sharing files, and removing the folder first clears
        // anything left from an earlier run.
        dir = fs::temp_directory_path() /
              (std::string("vexa-win-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Creates or overwrites the file in binary mode, so the text is stored byte for byte, and
    // returns its path.
    fs::path Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return dir / name;
    }
    fs::path dir;
    TXWindowsFileCommitter committer;
};

TEST_F(WindowsFileCommitterTest, ReplacesTheTargetWithExactlyTheNewContent) {
    // The old content is longer than the new one, so any tail left behind by an in-place overwrite
    // would show up.
    const fs::path target = Write("target.ini", "old content that is longer than the new one");
    const fs::path temp = Write("target.ini.tmp", "new");
    std::string error;
    ASSERT_TRUE(committer.Commit(Utf8FromPath(temp), Utf8FromPath(target), error)) << error;
    EXPECT_EQ(FileText(target), "new");
    // A successful commit consumes the temporary file.
    EXPECT_FALSE(fs::exists(temp));
    // A target that does not exist yet, with a name beyond ASCII.
    const fs::path fresh = dir / PathFromUtf8("Grüße.ini");
    ASSERT_TRUE(committer.Commit(Utf8FromPath(Write("b.tmp", "first")), Utf8FromPath(fresh), error)) << error;
    EXPECT_EQ(FileText(fresh), "first");
}

TEST_F(WindowsFileCommitterTest, FailuresLeaveTheTargetAsItWas) {
    const fs::path target = Write("target.ini", "old");
    // A non-empty folder under the target's name cannot be replaced by a file.
    const fs::path folder = dir / "folder.ini";
    fs::create_directories(folder);
    Write("folder.ini/inside", "kept");
    struct Case {
        const char* what;
        fs::path temp, target;
        std::string words;  // the start of the error
    };
    const fs::path missing = dir / "missing.tmp", newTemp = Write("new.tmp", "new");
    // Each case must fail, with an error that begins with the given words and carries a reason
    // after the colon.
    for (const Case& c : {Case{"missing temporary file", missing, target,
                               "cannot open the temporary file " + Utf8FromPath(missing) + ": "},
                          Case{"target is a folder with content", newTemp, folder,
                               "cannot replace " + Utf8FromPath(folder) + ": "}}) {
        std::string error;
        EXPECT_FALSE(committer.Commit(Utf8FromPath(c.temp), Utf8FromPath(c.target), error)) << c.what;
        // rfind from position 0 only matches at the start, so this checks a prefix.
        EXPECT_EQ(error.rfind(c.words, 0), 0u) << c.what << ": " << error;
        EXPECT_GT(error.size(), c.words.size()) << c.what << ": the reason is missing";
    }
    EXPECT_EQ(FileText(target), "old");
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(FileText(folder / "inside"), "kept");
    EXPECT_EQ(FileText(newTemp), "new");  // the caller removes the temporary file
}

// The factory's services are this platform's, and their committer is the process's while they live.
TEST_F(WindowsFileCommitterTest, PlatformServicesSetUpTheFileCommitter) {
    const fs::path folder = dir / "folder.ini";
    fs::create_directories(folder / "sub");
    const std::string temp = Utf8FromPath(Write("new.tmp", "new"));
    std::string error;
    {
        // Inside this scope the services' committer is the process's, so CommitFile reports the
        // Windows committer's "cannot replace" error.
        std::unique_ptr<IXPlatformServices> services = CreatePlatformServices();
        EXPECT_NE(dynamic_cast<TXWindowsFileCommitter*>(&services->FileCommitter()), nullptr);
        EXPECT_NE(dynamic_cast<TXWindowsUserStore*>(&services->UserStore()), nullptr);
        EXPECT_FALSE(services->Folders().MacroValues()["<appdata>"].empty());
        EXPECT_FALSE(CommitFile(temp, Utf8FromPath(folder), error));
        EXPECT_EQ(error.rfind("cannot replace " + Utf8FromPath(folder), 0), 0u) << error;
    }
    error.clear();
    EXPECT_FALSE(CommitFile(temp, Utf8FromPath(folder), error));
    // With the services destroyed, the default committer answers, and its error does not use those
    // words.
    EXPECT_EQ(error.find("cannot replace"), std::string::npos) << error;  // the default committer again
    EXPECT_FALSE(RunningProgramFile().empty());
}

TEST(WindowsServicesTest, RegistryValuesOfTheCurrentUser) {
    TXWindowsUserStore store;
    // Keys are relative to HKEY_CURRENT_USER\Software, and the non-ASCII folder name must survive
    // the round trip.
    const std::string key = "Tarvel\\VexaTest";
    ASSERT_TRUE(store.WriteString(key, "DataFolder", "C:\\Daten\\Grüße\\"));
    ASSERT_TRUE(store.WriteInt(key, "LgID", 1031));
    std::string folder;
    int32_t lg = 0;
    EXPECT_TRUE(store.ReadString(key, "DataFolder", folder));
    EXPECT_EQ(folder, "C:\\Daten\\Grüße\\");
    EXPECT_TRUE(store.ReadInt(key, "LgID", lg));
    EXPECT_EQ(lg, 1031);
    EXPECT_FALSE(store.ReadString(key, "Missing", folder));
    // A key that does not exist fails the read, just as a missing value does.
    EXPECT_FALSE(store.ReadInt("Tarvel\\NoSuchKey", "LgID", lg));
}

TEST(WindowsServicesTest, RunValueIsOursAlone) {
    TXWindowsUserStore store;
    const std::string key = "Tarvel\\VexaTestRun";
    const std::string exe = "C:\\Program Files\\Vexa\\vexa.exe";
    // The entry takes the full path below the current user, hence the "Software\" the store adds
    // itself.
    auto entry = CreateRunKeyAutostart("Software\\" + key, "Vexa Wallpaper", exe);
    std::string error, data;
    // Another program's value whose command line names our executable as an argument must never be
    // touched.
    ASSERT_TRUE(store.WriteString(key, "Other", "\"C:\\Other\\other.exe\" \"" + exe + "\""));
    // Off and on twice leaves our one value, in the form the system starts.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(entry->Disable(error)) << error;
        EXPECT_FALSE(entry->Enabled());
        ASSERT_TRUE(entry->Enable(error)) << error;
        EXPECT_TRUE(entry->Enabled());
    }
    ASSERT_TRUE(store.ReadString(key, "Vexa Wallpaper", data));
    // The value is the executable in quotes followed by " /a ".
    EXPECT_EQ(data, "\"" + exe + "\" /a ");
    // A value written by hand for this executable (in other letter case) is ours and goes.
    ASSERT_TRUE(store.WriteString(key, "Vexa Wallpaper", "c:\\program files\\vexa\\VEXA.EXE"));
    EXPECT_TRUE(entry->Enabled());
    ASSERT_TRUE(entry->Reconcile(false, error)) << error;
    EXPECT_FALSE(store.ReadString(key, "Vexa Wallpaper", data));
    // Another program's value naming our executable stays, and so does our name starting another copy.
    EXPECT_TRUE(store.ReadString(key, "Other", data));
    // Our value name pointing at another executable is not ours: it does not count as enabled,
    // Disable leaves it, and only Reconcile(true) overwrites it.
    ASSERT_TRUE(store.WriteString(key, "Vexa Wallpaper", "\"D:\\Portable\\vexa.exe\" /a "));
    EXPECT_FALSE(entry->Enabled());
    ASSERT_TRUE(entry->Disable(error));
    EXPECT_TRUE(store.ReadString(key, "Vexa Wallpaper", data));
    ASSERT_TRUE(entry->Reconcile(true, error)) << error;  // replaced by ours
    EXPECT_TRUE(entry->Enabled());
}

TEST(WindowsServicesTest, NamedMutexRefusesASecondHolder) {
    TXWindowsSingleInstance first, second;
    ASSERT_TRUE(first.Acquire("Tarvel Vexa test"));
    // A second object cannot acquire the name while the first holds it; after Release it can.
    EXPECT_FALSE(second.Acquire("Tarvel Vexa test"));
    first.Release();
    EXPECT_TRUE(second.Acquire("Tarvel Vexa test"));
}

// The registry of Windows programs is the user's own, and its paths are the system's.
TEST(WindowsServicesTest, TheUserRegistryOfWindowsProgramsIsTheSystemsOwn) {
    TXWindowsUserStore store;  // writes under HKEY_CURRENT_USER\Software
    ASSERT_TRUE(store.WriteString("Vexa test\\Install", "Folder", "C:\\Program Files\\Old\\"));
    TXWindowsUserRegistry registry;
    std::string value;
    ASSERT_TRUE(registry.ReadString("Software\\Vexa test\\Install", "Folder", value));
    EXPECT_EQ(value, "C:\\Program Files\\Old\\");
    // On Windows a registry path is already local, so LocalPath returns it unchanged.
    EXPECT_EQ(registry.LocalPath(value), value);
    EXPECT_FALSE(registry.ReadString("Software\\Vexa test\\Install", "Missing", value));
    EXPECT_FALSE(registry.ReadString("Software\\Vexa test\\Nothing", "Folder", value));
    EXPECT_NE(dynamic_cast<TXWindowsUserRegistry*>(CreateWindowsUserRegistry().get()), nullptr);
    // Removes the test key written above.
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Vexa test");
}

// The process probe tells a process that ended from a running one.
TEST(WindowsServicesTest, TheProcessProbeTellsAnEndedProcessFromARunningOne) {
    TXWindowsProcessProbe probe;
    EXPECT_EQ(probe.CurrentProcess(), GetCurrentProcessId());
    EXPECT_TRUE(probe.IsRunning(probe.CurrentProcess()));
    // Process id 0 never counts as running.
    EXPECT_FALSE(probe.IsRunning(0));
    // This test program once more, listing its tests: it ends by itself.
    wchar_t self[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    // --gtest_list_tests makes the child list the tests and exit without running any.
    std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_list_tests";
    STARTUPINFOW start{};
    start.cb = sizeof start;
    PROCESS_INFORMATION child{};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                               nullptr, &start, &child));
    ASSERT_EQ(WaitForSingleObject(child.hProcess, 60000), WAIT_OBJECT_0);
    // The child's handle is still open at this check, so its process id cannot yet have been given
    // to another process.
    EXPECT_FALSE(probe.IsRunning(child.dwProcessId));
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    std::unique_ptr<IXPlatformServices> services = CreatePlatformServices();
    // Creating platform services makes ProcessProbe() return the platform's probe.
    EXPECT_EQ(ProcessProbe(), &PlatformProcessProbe());
}

TEST(WindowsServicesTest, ShellFoldersEndWithADelimiter) {
    TXWindowsFolders folders;
    auto v = folders.MacroValues();
    // Each folder macro must have a value ending in a backslash; "<user>" only needs a value.
    for (const char* m : {"<win>", "<sys>", "<tmp>", "<appdata>", "<mydoc>"}) {
        ASSERT_FALSE(v[m].empty()) << m;
        EXPECT_EQ(v[m].back(), '\\') << m;
    }
    EXPECT_FALSE(v["<user>"].empty());
}

}  // namespace
}  // namespace vx
