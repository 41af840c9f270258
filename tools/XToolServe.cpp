// vexa-tool serve: a content server for a published folder (the only user of cpp-httplib).
#include <httplib.h>

#include <cstdio>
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

// The server's worker threads each keep an error record of their own, so that requests do not share codes.
void OwnErrorRecord() {
    thread_local struct Record {
        Record() { RegisterThreadErrors(std::this_thread::get_id()); }
        ~Record() { UnregisterThreadErrors(std::this_thread::get_id()); }
    } record;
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

int Serve(const std::string& folder, const std::string& host, int port) {
    std::error_code ec;
    if (!fs::is_directory(PathFromUtf8(folder), ec)) return Fail(folder, "no such folder", errFileNotFound);
    auto content = std::make_shared<TXContentFolder>(folder);
    httplib::Server server;
    server.set_payload_max_length(1 << 20);
    server.set_read_timeout(30, 0);
    server.set_write_timeout(30, 0);
    std::string fallback;

    server.Post(R"(/cgi-bin/vexa/[a-z]+\.cgi)", [&](const httplib::Request& req, httplib::Response& res) {
        OwnErrorRecord();
        std::string answer;
        if (!content->Answer(req.path, FormParams(req.body), BaseOf(req, fallback), answer)) {
            res.status = 404;
            return;
        }
        res.set_content(answer, "text/plain; charset=utf-8");
    });
    // Plain downloads, GET and HEAD, streamed from the file with their length.
    server.Get(R"(/(packs|editions)/.+)", [&](const httplib::Request& req, httplib::Response& res) {
        OwnErrorRecord();
        std::string file = content->FileFor(req.path);
        std::error_code e;
        auto size = file.empty() ? 0 : fs::file_size(PathFromUtf8(file), e);
        if (file.empty() || e) {
            res.status = 404;
            return;
        }
        struct Source {
            std::ifstream in;
            std::vector<char> buffer = std::vector<char>(256 * 1024);
        };
        auto source = std::make_shared<Source>();
        source->in.open(PathFromUtf8(file), std::ios::binary);
        res.set_content_provider(
            static_cast<size_t>(size), "application/octet-stream",
            [source](size_t offset, size_t length, httplib::DataSink& sink) {
                std::vector<char>& buf = source->buffer;
                source->in.seekg(static_cast<std::streamoff>(offset));
                source->in.read(buf.data(), static_cast<std::streamsize>(std::min(length, buf.size())));
                std::streamsize n = source->in.gcount();
                return n > 0 && sink.write(buf.data(), static_cast<size_t>(n));
            });
    });
    server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        std::fprintf(stderr, "%s %s %d\n", req.method.c_str(), req.path.c_str(), res.status);
    });

    if (port == 0) {
        port = server.bind_to_any_port(host);
        if (port <= 0) return Fail(host, "cannot listen", errFileOpen);
    } else if (!server.bind_to_port(host, port)) {
        return Fail(host + ":" + std::to_string(port), "cannot listen", errFileOpen);
    }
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
