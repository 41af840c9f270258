// "vexa-tool serve DIR" on a free port of 127.0.0.1, for the tests that talk to the real content server: the
// address it prints is Base() (empty when it did not start); the server ends with the object.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

extern char** environ;

namespace vx::test {

class TXServeProcess {
public:
    // Tool is the vexa-tool program; the server's log goes to Log.
    TXServeProcess(const char* tool, const std::filesystem::path& folder, const std::filesystem::path& log) {
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const std::string dir = folder.string();
        const char* argv[] = {tool, "serve", dir.c_str(), "--listen", "127.0.0.1:0", nullptr};
        if (posix_spawn(&m_pid, tool, &actions, nullptr, const_cast<char**>(argv), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        std::string line;
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
        close(out[0]);
        const std::string prefix = "listening on ";
        if (line.rfind(prefix, 0) == 0) m_base = line.substr(prefix.size());
    }
    ~TXServeProcess() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        int st = 0;
        waitpid(m_pid, &st, 0);
    }
    TXServeProcess(const TXServeProcess&) = delete;
    TXServeProcess& operator=(const TXServeProcess&) = delete;
    const std::string& Base() const { return m_base; }

private:
    pid_t m_pid = -1;
    std::string m_base;
};

}  // namespace vx::test
