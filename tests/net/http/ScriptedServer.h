// A scripted HTTP server on 127.0.0.1 for the network tests: files with Content-Length and HEAD, answers
// that pause after a number of bytes until released, bodies cut short, error statuses with bodies,
// redirects and redirect loops, and script handlers for POST requests. It counts requests per method and
// path.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace vx::test {

class TXScriptedServer {
public:
    // One scripted answer. The builders return changed copies, so Body("x").Pause(10).Cut(20) sets
    // both limits on a single reply.
    struct Reply {
        std::string body;
        int status = 200;
        std::string location;     // a redirect target (status 3xx)
        int64_t pauseAfter = -1;  // bytes sent before the answer waits for Release
        int64_t cutAfter = -1;    // bytes sent before the connection is dropped (Content-Length stays whole)
        int delayMs = 0;          // waits before answering
        bool chunked = false;     // no Content-Length
        Reply Pause(int64_t bytes) const {
            Reply r = *this;
            r.pauseAfter = bytes;
            return r;
        }
        Reply Cut(int64_t bytes) const {
            Reply r = *this;
            r.cutAfter = bytes;
            return r;
        }
        Reply Delay(int ms) const {
            Reply r = *this;
            r.delayMs = ms;
            return r;
        }
        Reply Chunked() const {
            Reply r = *this;
            r.chunked = true;
            return r;
        }
    };
    static Reply Body(std::string body, int status = 200) {
        Reply r;
        r.body = std::move(body);
        r.status = status;
        return r;
    }
    static Reply Redirect(int status, std::string location) {
        Reply r;
        r.status = status;
        r.location = std::move(location);
        return r;
    }
    using Script = std::function<Reply(const httplib::Request&)>;

    TXScriptedServer() {
        m_server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { Answer(req, res); });
        m_server.Post(".*",
                      [this](const httplib::Request& req, httplib::Response& res) { Answer(req, res); });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TXScriptedServer() { Stop(); }

    // Order matters here. Releasing and setting m_stopping first wakes any answer waiting in its
    // pause and makes it drop its connection, so stopping the server and joining its thread are
    // not held up by that answer.
    void Stop() {
        Release();
        {
            std::lock_guard lock(m_lock);
            m_stopping = true;
        }
        m_cv.notify_all();
        m_server.stop();
        if (m_thread.joinable()) m_thread.join();
    }

    int Port() const { return m_port; }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    std::string Url(const std::string& path) const { return Base() + path; }

    // A script for the same path takes precedence over a fixed reply.
    void Set(const std::string& path, Reply reply) {
        std::lock_guard lock(m_lock);
        m_replies[path] = std::move(reply);
    }
    void SetScript(const std::string& path, Script script) {
        std::lock_guard lock(m_lock);
        m_scripts[path] = std::move(script);
    }
    // Lets every paused answer go on.
    void Release() {
        {
            // m_released is never reset. After one Release, every later pause passes at once,
            // though it still counts in Paused.
            std::lock_guard lock(m_lock);
            m_released = true;
        }
        m_cv.notify_all();
    }
    // Waits until an answer has paused (true) or the time is over.
    bool WaitPaused(int ms = 10000) {
        // m_paused only grows, so once any answer has paused, every later call returns true at
        // once.
        std::unique_lock lock(m_lock);
        return m_cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_paused > 0; });
    }
    // Answers that have paused so far.
    int Paused() {
        std::lock_guard lock(m_lock);
        return m_paused;
    }
    // An unseen method and path give 0, and the key is inserted along the way.
    int Count(const std::string& method, const std::string& path) {
        std::lock_guard lock(m_lock);
        return m_counts[method + " " + path];
    }
    std::string LastBody(const std::string& path) {
        std::lock_guard lock(m_lock);
        return m_bodies[path];
    }
    // Only User-Agent, Referer, Content-Type and Proxy-Authorization are recorded, each from the
    // latest request to that path. An absent header reads as empty.
    std::string LastHeader(const std::string& path, const std::string& name) {
        std::lock_guard lock(m_lock);
        return m_headers[path + "|" + name];
    }

private:
    // Runs on httplib's worker threads. Bookkeeping and the choice of reply happen under m_lock,
    // so a script runs with the lock held and must not call the locking members. A path with
    // neither a script nor a reply gets 404 with the body "not here".
    void Answer(const httplib::Request& req, httplib::Response& res) {
        Reply reply;
        {
            std::lock_guard lock(m_lock);
            ++m_counts[req.method + " " + req.path];
            m_bodies[req.path] = req.body;
            for (const char* h : {"User-Agent", "Referer", "Content-Type", "Proxy-Authorization"})
                m_headers[req.path + "|" + h] = req.get_header_value(h);
            const auto script = m_scripts.find(req.path);
            const auto fixed = m_replies.find(req.path);
            if (script != m_scripts.end())
                reply = script->second(req);
            else if (fixed != m_replies.end())
                reply = fixed->second;
            else
                reply = Body("not here", 404);
        }
        // The delay is taken after the lock has been released, so other requests are answered in
        // the meantime.
        if (reply.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMs));
        res.status = reply.status;
        if (!reply.location.empty()) res.set_header("Location", reply.location);
        // The body is held through a shared pointer because the content provider is called after
        // Answer has returned.
        const auto body = std::make_shared<std::string>(std::move(reply.body));
        const int64_t pauseAfter = reply.pauseAfter, cutAfter = reply.cutAfter;
        auto provide = [this, body, pauseAfter, cutAfter](size_t offset, size_t length,
                                                          httplib::DataSink& sink) -> bool {
            // Each call sends at most 16384 bytes, trimmed to the pause or cut point. Example: a
            // 40000-byte body with pauseAfter 20000 sends 0–16384, then 16384–20000, then waits at
            // offset 20000, and afterwards sends 20000–36384 and the rest.
            const size_t chunk = std::min<size_t>(length, 16384);
            size_t end = offset + chunk;
            if (pauseAfter >= 0 && offset < static_cast<size_t>(pauseAfter))
                end = std::min(end, static_cast<size_t>(pauseAfter));
            if (cutAfter >= 0) {
                // Returning false at or past the cut point drops the connection, while the
                // Content-Length header still promised the whole body.
                if (offset >= static_cast<size_t>(cutAfter)) return false;
                end = std::min(end, static_cast<size_t>(cutAfter));
            }
            // With pauseAfter 0, the answer waits before its first byte. On Stop, the wait ends
            // through m_stopping and the connection is dropped.
            if (pauseAfter >= 0 && offset == static_cast<size_t>(pauseAfter)) {
                std::unique_lock lock(m_lock);
                ++m_paused;
                m_cv.notify_all();
                m_cv.wait(lock, [this] { return m_released || m_stopping; });
                if (m_stopping) return false;
            }
            // end equals offset only when a limit leaves nothing to send in this call, and then
            // nothing is written.
            if (end > offset && !sink.write(body->data() + offset, end - offset)) return false;
            return true;
        };
        // An empty body is sent as plain content of length 0.
        if (body->empty() && !reply.chunked) {
            res.set_content("", "text/plain");
        } else if (reply.chunked) {
            res.set_chunked_content_provider("application/octet-stream",
                                             [body](size_t offset, httplib::DataSink& sink) {
                                                 if (offset < body->size())
                                                     sink.write(body->data() + offset, body->size() - offset);
                                                 else
                                                     sink.done();
                                                 return true;
                                             });
        } else {
            res.set_content_provider(body->size(), "application/octet-stream", provide);
        }
    }

    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::mutex m_lock;
    std::condition_variable m_cv;
    // Fixed replies and scripts are keyed by path. Counts are keyed "METHOD path" and headers
    // "path|name".
    std::map<std::string, Reply> m_replies;
    std::map<std::string, Script> m_scripts;
    std::map<std::string, int> m_counts;
    std::map<std::string, std::string> m_bodies, m_headers;
    // m_paused counts the pauses reached since construction.
    bool m_released = false, m_stopping = false;
    int m_paused = 0;
};

}  // namespace vx::test
