// Load on the content server ("vexa-tool serve") on this machine: many clients at once, each on connections
// of its own, for a bounded time. Only 127.0.0.1 and localhost are accepted as the server's address.
//   serve_bench HOST:PORT requests CLIENTS SECONDS PATH [FORM]
//       CLIENTS clients ask PATH one request after the other (a POST of FORM when given) for SECONDS
//   serve_bench HOST:PORT burst CONNECTIONS PATH
//       CONNECTIONS clients connect at the same moment and ask PATH once
//   serve_bench HOST:PORT slow-headers CLIENTS PATH
//       CLIENTS clients send a header line every 3 s and never end their headers; one more client asks PATH
//   serve_bench HOST:PORT no-read CLIENTS BIG-PATH PATH
//       CLIENTS clients ask BIG-PATH and never read the answer; one more client asks PATH
// Every scenario prints one line of "name=value" figures: answered and failed requests, requests per second,
// the slowest answer in milliseconds; the last two add the time the one normal client waited (probe_ms) and,
// for slow headers, how many of the bad clients the server cut off within 15 s (cut_in_15s).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// No scenario runs longer than this, whatever the server does.
constexpr int kMaxSeconds = 120;

sockaddr_in g_server{};

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A connection to the server whose reads and writes give up after the given seconds; -1 when refused.
int Connect(int timeoutSeconds, int receiveBuffer = 0) {
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return -1;
    if (receiveBuffer > 0) setsockopt(s, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    timeval tv{timeoutSeconds, 0};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    if (connect(s, reinterpret_cast<const sockaddr*>(&g_server), sizeof g_server) != 0) {
        close(s);
        return -1;
    }
    return s;
}

bool SendAll(int s, const std::string& data) {
    for (size_t done = 0; done < data.size();) {
        ssize_t n = send(s, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string RequestText(const std::string& path, const std::string& form) {
    if (form.empty()) return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    return "POST " + path +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
           std::to_string(form.size()) + "\r\n\r\n" + form;
}

// One request on a connection of its own, read to its end: true for a 200 answer.
bool Ask(const std::string& request, int timeoutSeconds) {
    int s = Connect(timeoutSeconds);
    if (s < 0) return false;
    bool ok = SendAll(s, request);
    std::vector<char> buf(64 * 1024);
    std::string head;
    ssize_t n = 0;
    while (ok && (n = recv(s, buf.data(), buf.size(), 0)) > 0)
        if (head.size() < 16) head.append(buf.data(), std::min<size_t>(static_cast<size_t>(n), 16));
    close(s);
    return ok && n == 0 && head.starts_with("HTTP/1.1 200");
}

struct Tally {
    std::mutex lock;
    long answered = 0, failed = 0;
    double slowest = 0;
    void Add(bool ok, double seconds) {
        std::lock_guard<std::mutex> hold(lock);
        (ok ? answered : failed) += 1;
        slowest = std::max(slowest, seconds);
    }
    void Print(double seconds) {
        std::printf("answered=%ld failed=%ld seconds=%.1f rate=%.1f slowest_ms=%.0f", answered, failed,
                    seconds, static_cast<double>(answered) / seconds, slowest * 1000);
    }
};

int Requests(int clients, int seconds, const std::string& request) {
    Tally tally;
    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(std::min(seconds, kMaxSeconds));
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i)
        threads.emplace_back([&] {
            while (Clock::now() < end) {
                const auto t = Clock::now();
                bool ok = Ask(request, kMaxSeconds);
                tally.Add(ok, Since(t));
            }
        });
    for (std::thread& t : threads) t.join();
    tally.Print(Since(start));
    std::printf("\n");
    return 0;
}

int Burst(int connections, const std::string& request) {
    Tally tally;
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < connections; ++i)
        threads.emplace_back([&] {
            while (!go) std::this_thread::yield();
            const auto t = Clock::now();
            bool ok = Ask(request, kMaxSeconds);
            tally.Add(ok, Since(t));
        });
    const auto start = Clock::now();
    go = true;
    for (std::thread& t : threads) t.join();
    tally.Print(Since(start));
    std::printf("\n");
    return 0;
}

// Bad clients hold their connections while one normal client asks; the bad ones stop when it is answered.
int BadClients(int clients, const std::string& opening, bool trickle, const std::string& request) {
    std::atomic<bool> stop{false};
    std::atomic<int> cut{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i)
        threads.emplace_back([&] {
            int s = Connect(5, trickle ? 0 : 4096);
            if (s < 0 || !SendAll(s, opening)) {
                if (s >= 0) close(s);
                ++cut;
                return;
            }
            const auto begin = Clock::now();
            auto next = begin + std::chrono::seconds(3);
            while (!stop && Since(begin) < kMaxSeconds) {
                // The server closing the connection is seen as the end of the stream (or a reset); the
                // answer's bytes of a client that does not read stay where they are.
                pollfd p{s, trickle ? short(POLLIN) : short(0), 0};
                if (poll(&p, 1, 100) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR))) {
                    char c;
                    if (!trickle || recv(s, &c, 1, MSG_DONTWAIT) <= 0) {
                        ++cut;
                        break;
                    }
                }
                if (trickle && Clock::now() >= next) {
                    if (!SendAll(s, "X-Slow: 1\r\n")) {
                        ++cut;
                        break;
                    }
                    next += std::chrono::seconds(3);
                }
            }
            close(s);
        });
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Tally tally;
    const auto start = Clock::now();
    bool ok = Ask(request, kMaxSeconds);
    const double seconds = Since(start);
    tally.Add(ok, seconds);
    // Slow senders are given until 15 s after they began, for the server to cut them off.
    if (trickle)
        while (cut < clients && Since(start) < 14)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int cutByThen = cut;
    stop = true;
    for (std::thread& t : threads) t.join();
    tally.Print(seconds);
    std::printf(" probe_ms=%.0f", tally.slowest * 1000);
    // A connection that does not read never sees its end, so only the trickling ones are counted.
    if (trickle) std::printf(" cut_in_15s=%d/%d", cutByThen, clients);
    std::printf("\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    auto usage = [] {
        std::fprintf(stderr,
                     "usage: serve_bench HOST:PORT requests CLIENTS SECONDS PATH [FORM]\n"
                     "       serve_bench HOST:PORT burst CONNECTIONS PATH\n"
                     "       serve_bench HOST:PORT slow-headers CLIENTS PATH\n"
                     "       serve_bench HOST:PORT no-read CLIENTS BIG-PATH PATH\n");
        return 2;
    };
    if (argc < 5) return usage();
    std::string address = argv[1];
    size_t colon = address.rfind(':');
    std::string host = colon == std::string::npos ? "" : address.substr(0, colon);
    if (address.starts_with("http://")) host = host.substr(7);
    if (host != "127.0.0.1" && host != "localhost") {
        std::fprintf(stderr, "serve_bench: only a server on this machine (127.0.0.1) is asked\n");
        return 2;
    }
    g_server.sin_family = AF_INET;
    g_server.sin_port = htons(static_cast<uint16_t>(std::atoi(address.c_str() + colon + 1)));
    g_server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const std::string mode = argv[2];
    const int count = std::clamp(std::atoi(argv[3]), 1, 1000);
    if (mode == "requests" && (argc == 6 || argc == 7))
        return Requests(count, std::atoi(argv[4]), RequestText(argv[5], argc == 7 ? argv[6] : ""));
    if (mode == "burst" && argc == 5) return Burst(count, RequestText(argv[4], ""));
    if (mode == "slow-headers" && argc == 5)
        return BadClients(count, "GET " + std::string(argv[4]) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n", true,
                          RequestText(argv[4], ""));
    if (mode == "no-read" && argc == 6)
        return BadClients(count, RequestText(argv[4], ""), false, RequestText(argv[5], ""));
    return usage();
}
