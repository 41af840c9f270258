// The system secret store on a session bus of the test's own, with the desktop keyring running on it.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "vexa/net/XProxySettings.h"
#include "vexa/net/XSecretStore.h"

extern char** environ;

namespace vx::test {
namespace {

namespace fs = std::filesystem;

// Asks the shell whether the program is on the PATH; command -v exits with 0 only when it finds
// it.
bool Installed(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a command through the shell and gives its standard output.
std::string Output(const std::string& command) {
    // Gives an empty string when popen fails. Output is read until end of file, so the command
    // must close its standard output or exit.
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

TEST(SystemSecretStoreTest, TheKeyringKeepsTheProxyCredentialsOutsideTheSettings) {
    if (!Installed("dbus-daemon")) GTEST_SKIP() << "dbus-daemon is not installed";
    if (!Installed("gnome-keyring-daemon")) GTEST_SKIP() << "gnome-keyring-daemon is not installed";
    // The tools are checked first, and a null store means the build has none; each of these cases
    // skips rather than fails.
    std::unique_ptr<IXSecretStore> store = CreateSystemSecretStore();
    if (!store) GTEST_SKIP() << "this build has no system secret store (libsecret)";
    const fs::path home = fs::temp_directory_path() / "vexa-net-keyring";
    // The keyring and the bus of this test live in a home of their own.
    struct Restore {
        std::string name;
        const char* old;
        std::string value;
        ~Restore() {
            if (old)
                setenv(name.c_str(), value.c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    };
    // Each entry keeps a variable's old value and, when the array goes out of scope, puts it back
    // or unsets it. This also happens when an ASSERT ends the test early. The void cast only keeps
    // the otherwise unused array from drawing a warning.
    Restore restore[] = {{"HOME", getenv("HOME"), getenv("HOME") ? getenv("HOME") : ""},
                         {"XDG_RUNTIME_DIR", getenv("XDG_RUNTIME_DIR"),
                          getenv("XDG_RUNTIME_DIR") ? getenv("XDG_RUNTIME_DIR") : ""},
                         {"DBUS_SESSION_BUS_ADDRESS", getenv("DBUS_SESSION_BUS_ADDRESS"),
                          getenv("DBUS_SESSION_BUS_ADDRESS") ? getenv("DBUS_SESSION_BUS_ADDRESS") : ""}};
    (void)restore;
    fs::remove_all(home);
    fs::create_directories(home / "run");
    // The runtime folder is made accessible to its owner only, as XDG_RUNTIME_DIR requires.
    fs::permissions(home / "run", fs::perms::owner_all, fs::perm_options::replace);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
    // A session bus of the test's own, then the keyring on it, unlocked with a password.
    const std::string bus = Output("dbus-daemon --session --fork --print-address=1 --print-pid=1");
    // With --fork the command returns once the daemon runs. It prints the bus address on the first
    // line and its process ID on the next, and the two are split at the first newline.
    const size_t nl = bus.find('\n');
    ASSERT_NE(nl, std::string::npos) << bus;
    const std::string address = bus.substr(0, nl);
    // atoi gives 0 for text it cannot read, and the cleanup below treats 0 as no bus process.
    const pid_t busPid = std::atoi(bus.c_str() + nl + 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    pid_t keyring = -1;
    {
        // The keyring reads its unlock password from standard input. The child gets the pipe's
        // read end as fd 0, the write end is closed in the child, and its other output goes to
        // /dev/null.
        int in[2];
        ASSERT_EQ(pipe(in), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const char* argv[] = {"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets",
                              nullptr};
        ASSERT_EQ(posix_spawnp(&keyring, argv[0], &actions, nullptr, const_cast<char**>(argv), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        // The parent closes its read end and writes the six-byte password. It then closes the
        // write end so the keyring sees the end of its input.
        close(in[0]);
        ASSERT_EQ(write(in[1], "secret", 6), 6);
        close(in[1]);
    }
    // The keyring owns its bus name once it is ready.
    for (int i = 0; i < 100; ++i) {
        // Polls up to 100 times, 50 ms apart, about five seconds in all. If the name never
        // appears, the Store assertion below reports it.
        if (Output("dbus-send --session --print-reply --dest=org.freedesktop.DBus / "
                   "org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null")
                .find("true") != std::string::npos)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    // The raw store must give back the string exactly, pipe included, and Clear must make a later
    // Lookup fail.
    ASSERT_TRUE(store->Store("Vexa test", "5:alice3:pw|")) << "the keyring took the secret";
    std::string secret;
    ASSERT_TRUE(store->Lookup("Vexa test", secret));
    EXPECT_EQ(secret, "5:alice3:pw|");
    store->Clear("Vexa test");
    EXPECT_FALSE(store->Lookup("Vexa test", secret));

    SetProxySecretStore(store.get());
    TXProxySettings settings;
    // With the system store set, the password stays out of the unscrambled settings and is read
    // back from the keyring.
    settings.SetCredentials("alice", "s3cr|t");
    EXPECT_TRUE(settings.CredentialsInStore());
    std::string plain, user, password;
    ASSERT_TRUE(proxy::Unscramble(settings.ProxyData, plain));
    EXPECT_EQ(plain.find("s3cr"), std::string::npos);
    ASSERT_TRUE(settings.GetCredentials(user, password));
    EXPECT_EQ(user, "alice");
    EXPECT_EQ(password, "s3cr|t");
    settings.ClearCredentials();
    SetProxySecretStore(nullptr);

    // The keyring is stopped and reaped. The bus daemon is signalled only when a positive process
    // ID was read.
    kill(keyring, SIGTERM);
    waitpid(keyring, nullptr, 0);
    if (busPid > 0) kill(busPid, SIGTERM);
    fs::remove_all(home);
}

}  // namespace
}  // namespace vx::test
