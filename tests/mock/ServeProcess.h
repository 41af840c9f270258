// "vexa-tool serve DIR" on a free port of 127.0.0.1 (or the address given), for the tests that talk to the
// real content server: the address it prints is Base() (empty when it did not start); the server ends with
// the object.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

extern char** environ;

namespace vx::test {

class TXServeProcess {
public:
    // Tool is the vexa-tool program; the server's log goes to Log.
    TXServeProcess(const char* tool, const std::filesystem::path& folder, const std::filesystem::path& log,
                   const std::string& listen = "127.0.0.1:0") {
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const std::string dir = folder.string();
        const char* argv[] = {tool, "serve", dir.c_str(), "--listen", listen.c_str(), nullptr};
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
    // The port it listens on; 0 when it did not start.
    int Port() const { return m_base.empty() ? 0 : std::atoi(m_base.c_str() + m_base.rfind(':') + 1); }
    // The exit status of a server that did not start (it has closed its output): waits for its end.
    int ExitStatus() {
        if (m_pid <= 0 || !m_base.empty()) return -1;
        int st = 0;
        waitpid(m_pid, &st, 0);
        m_pid = -1;
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }

private:
    pid_t m_pid = -1;
    std::string m_base;
};

}  // namespace vx::test
