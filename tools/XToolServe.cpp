// vexa-tool serve: a content server for a published folder (the only user of cpp-httplib).
//
// cpp-httplib reads a request with a timeout for each read, so a client that sends a byte now and then holds
// a worker for ever, and it gives its listening socket SO_REUSEPORT, so that a second server on the same port
// shares the connections of the first. This server reads and writes its connections itself, with deadlines
// for a whole request, for the wait between requests and for any progress of an answer; its socket lets a
// restarted server reuse the port at once but refuses a second one.
#include <httplib.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "XContentFolder.h"
#include "XToolCommon.h"
#include "vexa/core/XErrors.h"
#include "vexa/core/XSystem.h"
#include "vexa/net/XNetParams.h"
#include "vexa/net/XServers.h"
#include "vexa/net/XTocRequests.h"

namespace fs = std::filesystem;

namespace vx::tool {

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kWorkers = 64;                         // connections served at the same time
constexpr int kBacklog = 1024;                          // connections waiting to be accepted
constexpr auto kRequestTime = std::chrono::seconds(5);  // for a request's line, headers and body
constexpr auto kIdleTime = std::chrono::seconds(5);     // between two requests on one connection
constexpr auto kWriteTime = std::chrono::seconds(5);    // for any progress of an answer
constexpr size_t kRequestsPerConnection = 100;
constexpr size_t kFileBlock = 256 * 1024;  // a download is read and sent in blocks of this size

// When the worker's connection was accepted, and the byte ranges its request asked for: cpp-httplib's own
// answers to ranges beyond the end have lengths near 2^64, so the ranges are taken out of the request before
// the library sees them, and the file handler answers them itself.
thread_local Clock::time_point t_accepted;
thread_local httplib::Ranges t_ranges;

// The server's worker threads each keep an error record of their own, so that requests do not share codes.
void OwnErrorRecord() {
    thread_local struct Record {
        Record() { RegisterThreadErrors(std::this_thread::get_id()); }
        ~Record() { UnregisterThreadErrors(std::this_thread::get_id()); }
    } record;
}

// The workers, which note when each connection was accepted.
class TXWorkers : public httplib::TaskQueue {
public:
    TXWorkers() : m_pool(kWorkers) {}
    void enqueue(std::function<void()> fn) override {
        m_pool.enqueue([fn = std::move(fn), accepted = Clock::now()] {
            t_accepted = accepted;
            fn();
        });
    }
    void shutdown() override { m_pool.shutdown(); }

private:
    httplib::ThreadPool m_pool;
};

// A connection whose reads end at a deadline and whose writes give up when the client takes nothing for a
// while. Reads are buffered: the library reads the request line and the headers a byte at a time.
class TXConnection final : public httplib::Stream {
public:
    explicit TXConnection(socket_t sock) : m_sock(sock) {}

    // Every read from now on fails once the time has come and nothing more is there.
    void SetReadDeadline(Clock::time_point deadline) { m_deadline = deadline; }
    // Whether the first byte of a request is there before the time.
    bool WaitForRequest(Clock::time_point until) const { return m_pos < m_end || Wait(POLLIN, until); }

    bool is_readable() const override { return m_pos < m_end || Wait(POLLIN, m_deadline); }
    bool is_writable() const override { return Wait(POLLOUT, Clock::now() + kWriteTime); }
    // Whether a read failed: the time was up, the client had gone or the connection broke. The library
    // answers a request it could not read with 400 and would go on reading, so the connection ends.
    bool ReadFailed() const { return m_failed; }
    ssize_t read(char* ptr, size_t size) override {
        if (m_pos == m_end) {
            ssize_t n = Wait(POLLIN, m_deadline) ? recv(m_sock, m_buffer, sizeof m_buffer, MSG_DONTWAIT) : -1;
            if (n <= 0) {
                m_failed = true;
                return -1;
            }
            m_pos = 0;
            m_end = static_cast<size_t>(n);
        }
        const size_t n = std::min(size, m_end - m_pos);
        std::memcpy(ptr, m_buffer + m_pos, n);
        m_pos += n;
        return static_cast<ssize_t>(n);
    }
    ssize_t write(const char* ptr, size_t size) override {
        if (!Wait(POLLOUT, Clock::now() + kWriteTime)) return -1;
        ssize_t n = send(m_sock, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return 0;
        return n;
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override { Address(getpeername, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { Address(getsockname, ip, port); }
    socket_t socket() const override { return m_sock; }

private:
    // Whether the socket is ready (or failed, which the next call finds out) before the time.
    bool Wait(short events, Clock::time_point until) const {
        for (;;) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
            pollfd p{m_sock, events, 0};
            int n = poll(&p, 1, static_cast<int>(std::clamp<int64_t>(left, 0, 60'000)));
            if (n > 0) return true;
            if (n < 0 && errno != EINTR) return false;
            if (n == 0 && left <= 0) return false;
        }
    }
    void Address(int (*get)(int, sockaddr*, socklen_t*), std::string& ip, int& port) const {
        sockaddr_storage a{};
        socklen_t len = sizeof a;
        char host[NI_MAXHOST], serv[NI_MAXSERV];
        if (get(m_sock, reinterpret_cast<sockaddr*>(&a), &len) == 0 &&
            getnameinfo(reinterpret_cast<sockaddr*>(&a), len, host, sizeof host, serv, sizeof serv,
                        NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
            ip = host;
            port = std::atoi(serv);
        }
    }

    socket_t m_sock;
    Clock::time_point m_deadline = Clock::now() + kRequestTime;
    char m_buffer[16 * 1024];
    size_t m_pos = 0, m_end = 0;
    bool m_failed = false;
};

class TXContentServer : public httplib::Server {
public:
    TXContentServer() {
        new_task_queue = [] { return new TXWorkers; };
        // SO_REUSEADDR alone: a restarted server binds while old connections linger, a second one fails.
        set_socket_options([](socket_t sock) {
            int yes = 1;
            setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        });
        set_read_timeout(std::chrono::duration_cast<std::chrono::seconds>(kRequestTime).count());
        set_write_timeout(std::chrono::duration_cast<std::chrono::seconds>(kWriteTime).count());
        set_keep_alive_timeout(std::chrono::duration_cast<std::chrono::seconds>(kIdleTime).count());
        set_keep_alive_max_count(kRequestsPerConnection);
    }
    // The library listens with a backlog of 5; listening again on the bound socket enlarges it.
    bool EnlargeBacklog() { return ::listen(svr_sock_, kBacklog) == 0; }

private:
    bool process_and_close_socket(socket_t sock) override {
        TXConnection connection(sock);
        bool ok = false;
        // The first request has its time from the moment the connection was accepted, however long it waited
        // for a worker; then each one from its first byte.
        Clock::time_point deadline = t_accepted + kRequestTime;
        for (size_t left = kRequestsPerConnection; left > 0 && svr_sock_ != INVALID_SOCKET; --left) {
            if (left < kRequestsPerConnection) {
                if (!connection.WaitForRequest(Clock::now() + kIdleTime)) break;
                deadline = Clock::now() + kRequestTime;
            }
            connection.SetReadDeadline(deadline);
            bool closed = false;
            ok = process_request(connection, left == 1, closed, [](httplib::Request& req) {
                t_ranges = std::move(req.ranges);
                req.ranges.clear();
            });
            if (!ok || closed || connection.ReadFailed()) break;
        }
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return ok;
    }
};

// The part of a file of a length that a request's ranges ask for: all of it without ranges, and also for
// several (this server sends one piece at most, which HTTP allows); none when the one range lies beyond it.
struct Slice {
    bool satisfiable = true;
    bool partial = false;
    uint64_t first = 0, length = 0;
};
Slice SliceOf(const httplib::Ranges& ranges, uint64_t size) {
    Slice whole{true, false, 0, size};
    if (ranges.size() != 1) return whole;
    const auto [a, b] = ranges.front();  // -1 for a missing number
    if (a < 0 && b < 0) return whole;
    if (a < 0) {  // the last b bytes
        if (b == 0 || size == 0) return {false};
        const uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(b), size);
        return {true, true, size - n, n};
    }
    if (static_cast<uint64_t>(a) >= size) return {false};
    const uint64_t last = b < 0 ? size - 1 : std::min<uint64_t>(static_cast<uint64_t>(b), size - 1);
    if (last < static_cast<uint64_t>(a)) return whole;
    return {true, true, static_cast<uint64_t>(a), last - static_cast<uint64_t>(a) + 1};
}

// A form body's pairs; a pair whose encoding is broken is left out.
std::map<std::string, std::string> FormParams(const std::string& body) {
    std::map<std::string, std::string> params;
    size_t start = 0;
    while (start <= body.size()) {
        size_t amp = body.find('&', start);
        std::string pair = body.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
        std::string name, value, rawName, rawValue;
        SplitParamLine(pair, rawName, rawValue);
        if (!rawName.empty() && FormDecode(rawName, name) && FormDecode(rawValue, value))
            params[name] = value;
        if (amp == std::string::npos) break;
        start = amp + 1;
    }
    return params;
}

// This server's address as the client reached it, from the Host header when that is a valid host and port.
std::string BaseOf(const httplib::Request& req, const std::string& fallback) {
    std::string host = req.get_header_value("Host");
    std::string base = "http://" + host;
    return !host.empty() && ServerBaseAddress(base) == base ? base : fallback;
}

// Why the server could not listen, from the error of the attempt, and what to do.
std::string ListenProblem(int error) {
    switch (error) {
        case EADDRINUSE:
            return "the port is in use by another program (another server?): stop it, or choose another port "
                   "with --listen HOST:PORT (port 0 picks a free one)";
        case EACCES:
            return "no permission to listen on this port: choose one above 1023";
        case EADDRNOTAVAIL:
            return "this machine has no such address: choose one of its own, or 0.0.0.0 for all";
        case 0:
            return "cannot listen there: check the host name";
        default:
            return std::string("cannot listen: ") + std::strerror(error);
    }
}

// A published file, or the part of it a range asks for, read from the disk block by block as it is sent.
void SendFile(const std::string& file, httplib::Response& res) {
    auto in = std::make_shared<std::ifstream>(PathFromUtf8(file), std::ios::binary);
    std::error_code e;
    const uint64_t size = fs::file_size(PathFromUtf8(file), e);
    if (!*in || e) {
        res.status = 404;
        return;
    }
    res.set_header("Accept-Ranges", "bytes");
    const Slice slice = SliceOf(t_ranges, size);
    if (!slice.satisfiable) {
        res.status = 416;
        res.set_header("Content-Range", "bytes */" + std::to_string(size));
        return;
    }
    if (slice.partial) {
        res.status = 206;
        res.set_header("Content-Range", "bytes " + std::to_string(slice.first) + "-" +
                                            std::to_string(slice.first + slice.length - 1) + "/" +
                                            std::to_string(size));
    }
    if (slice.length == 0) {
        res.set_content("", "application/octet-stream");
        return;
    }
    auto buffer = std::make_shared<std::vector<char>>();
    res.set_content_provider(
        static_cast<size_t>(slice.length), "application/octet-stream",
        [in, buffer, first = slice.first](size_t offset, size_t length, httplib::DataSink& sink) {
            buffer->resize(std::min(length, kFileBlock));
            in->seekg(static_cast<std::streamoff>(first + offset));
            in->read(buffer->data(), static_cast<std::streamsize>(buffer->size()));
            const auto n = static_cast<size_t>(in->gcount());
            return n == buffer->size() && sink.write(buffer->data(), n);
        });
}

int Serve(const std::string& folder, const std::string& host, int port) {
    std::error_code ec;
    if (!fs::is_directory(PathFromUtf8(folder), ec)) return Fail(folder, "no such folder", errFileNotFound);
    auto content = std::make_shared<TXContentFolder>(folder);
    TXContentServer server;
    server.set_payload_max_length(1 << 20);
    std::string fallback;

    server.Post(R"(/cgi-bin/vexa/[a-z]+\.cgi)", [&](const httplib::Request& req, httplib::Response& res) {
        OwnErrorRecord();
        auto answer = std::make_shared<TXContentAnswer>();
        if (!content->Answer(req.path, FormParams(req.body), BaseOf(req, fallback), *answer)) {
            res.status = 404;
            return;
        }
        if (answer->File.empty()) {
            res.set_content(answer->Head, "text/plain; charset=utf-8");
            return;
        }
        // A pack goes out as it is read and encoded, never whole in memory.
        struct Source {
            explicit Source(std::shared_ptr<TXContentAnswer> a) : answer(std::move(a)), reader(*answer) {}
            std::shared_ptr<TXContentAnswer> answer;
            TXAnswerReader reader;
            std::string piece;
        };
        auto source = std::make_shared<Source>(answer);
        res.set_content_provider(static_cast<size_t>(answer->Size()), "text/plain; charset=utf-8",
                                 [source](size_t, size_t length, httplib::DataSink& sink) {
                                     std::string& piece = source->piece;
                                     return source->reader.Next(piece) && !piece.empty() &&
                                            piece.size() <= length && sink.write(piece.data(), piece.size());
                                 });
    });
    // Plain downloads, GET and HEAD, with their length and single byte ranges.
    server.Get(R"(/(packs|editions)/.+)", [&](const httplib::Request& req, httplib::Response& res) {
        OwnErrorRecord();
        std::string file = content->FileFor(req.path);
        if (file.empty()) {
            res.status = 404;
            return;
        }
        SendFile(file, res);
    });
    // The part files of the published ads, made from their pictures and texts.
    server.Get(R"(/ads/.+\.part)", [&](const httplib::Request& req, httplib::Response& res) {
        OwnErrorRecord();
        std::string bytes;
        if (!content->AdPartFor(req.path, bytes)) {
            res.status = 404;
            return;
        }
        res.set_content(bytes, "application/octet-stream");
    });
    server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        std::fprintf(stderr, "%s %s %d\n", req.method.c_str(), req.path.c_str(), res.status);
    });

    const std::string where = host + ":" + std::to_string(port);
    errno = 0;
    if (port == 0) {
        port = server.bind_to_any_port(host);
        if (port <= 0) return Fail(where, ListenProblem(errno), errFileOpen);
    } else if (!server.bind_to_port(host, port)) {
        return Fail(where, ListenProblem(errno), errFileOpen);
    }
    if (!server.EnlargeBacklog()) return Fail(where, ListenProblem(errno), errFileOpen);
    fallback = "http://" + host + ":" + std::to_string(port);
    // The first line on standard output tells where the server listens (a port of 0 picks a free one).
    std::printf("listening on %s\n", fallback.c_str());
    std::fflush(stdout);
    return server.listen_after_bind() ? kExitOk : Fail(fallback, "the server stopped", errFileOpen);
}

}  // namespace

int ServeCommand(const Args& args) {
    std::string folder, listen = "127.0.0.1:8080";
    bool demo = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--listen") {
            if (i + 1 >= args.size()) return Usage("--listen needs HOST:PORT");
            listen = args[++i];
        } else if (args[i] == "--demo-content") {
            demo = true;
        } else if (args[i].starts_with("--")) {
            return Usage("unknown option '" + args[i] + "'");
        } else if (folder.empty()) {
            folder = args[i];
        } else {
            return Usage("serve takes one folder");
        }
    }
    if (folder.empty()) return Usage("serve needs a folder");
    if (demo) {
        std::string why;
        if (!WriteDemoContent(folder, why)) return Fail(folder, why, errFileNotFound);
        std::printf("wrote a content folder in %s\n", folder.c_str());
        return kExitOk;
    }
    size_t colon = listen.rfind(':');
    if (colon == std::string::npos) return Usage("--listen needs HOST:PORT");
    std::string host = listen.substr(0, colon);
    char* end = nullptr;
    long port = std::strtol(listen.c_str() + colon + 1, &end, 10);
    if (*end != '\0' || colon + 1 == listen.size() || port < 0 || port > 65535 || !IsValidHostName(host))
        return Usage("--listen needs HOST:PORT with a port from 0 to 65535");
    return Serve(folder, host, static_cast<int>(port));
}

}  // namespace vx::tool
