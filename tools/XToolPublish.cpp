// vexa-tool publish: a content folder turned into a static tree that ordinary web servers serve to any number
// of users. Every answer of the content scripts depends only on the form the client posts, so each one that
// can differ is written ahead of time: the catalogue, the editions, the server list, each pack's answer and
// each edition's list of packs. A generated nginx site maps the requests to those files; a small script for
// nginx's JavaScript module reads the posted form and picks the file (or joins the lists of the editions
// asked for), so no program of ours runs on the web server and the answers are the bytes `serve` sends.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "XContentFolder.h"
#include "XToolCommon.h"
#include "vexa/core/XErrors.h"
#include "vexa/core/XStrings.h"
#include "vexa/core/XSystem.h"
#include "vexa/net/XAdvMerge.h"
#include "vexa/net/XNetData.h"
#include "vexa/net/XNetParams.h"
#include "vexa/net/XServers.h"
#include "vexa/net/XTocRequests.h"
#include "vexa/storage/XFiler.h"

namespace fs = std::filesystem;

namespace vx::tool {

namespace {

// Files of the export, beside the web root.
constexpr const char* kSiteFile = "nginx-vexa.conf";
constexpr const char* kScriptFile = "vexa.js";
constexpr const char* kAnswersFolder = "answers";
constexpr const char* kWebFolder = "www";
// Where the site's internal location finds the answers; requests from outside never reach it.
constexpr const char* kAnswersLocation = "/vexa-answers/";

// Writes an answer, the pack in it read block by block.
bool WriteAnswer(const TXContentAnswer& answer, const fs::path& file, std::string& why) {
    std::ofstream out(file, std::ios::binary);
    TXAnswerReader reader(answer);
    std::string piece;
    do {
        if (!reader.Next(piece)) {
            why = "a pack changed or could not be read while it was published: " + answer.File;
            return false;
        }
        out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    } while (!piece.empty());
    out.close();
    if (!out) why = "cannot write " + Utf8FromPath(file);
    return static_cast<bool>(out);
}

// The address's path ("/content" of "https://host/content"), empty for none.
std::string PathOf(const std::string& base) {
    const size_t scheme = base.find("://");
    const size_t slash = base.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    return slash == std::string::npos ? std::string() : base.substr(slash);
}

// The port clients reach the address at.
int PortOf(const std::string& base) {
    const size_t scheme = base.find("://");
    const size_t start = scheme + 3;
    size_t end = base.find('/', start);
    if (end == std::string::npos) end = base.size();
    const std::string authority = base.substr(start, end - start);
    const size_t colon = authority.rfind(':');
    if (colon != std::string::npos && authority.find(']', colon) == std::string::npos)
        return std::atoi(authority.c_str() + colon + 1);
    return base.starts_with("https:") ? 443 : 80;
}

std::string HostOf(const std::string& base) {
    const size_t start = base.find("://") + 3;
    size_t end = base.find('/', start);
    if (end == std::string::npos) end = base.size();
    std::string host = base.substr(start, end - start);
    const size_t colon = host.rfind(':');
    if (colon != std::string::npos && host.find(']', colon) == std::string::npos) host.resize(colon);
    return host;
}

// The script for nginx's JavaScript module: the form decoded exactly as the content server decodes it
// (bytes, "+" as a blank, a pair with a broken escape left out, the last of equal names), compared as
// upper-case hexadecimal bytes with the names the export knows.
constexpr const char* kScript = R"JS(
var KEY_TEST = '74657374', KEY_IDW = '696477', KEY_EDIDS = '6564696473', KEY_TIMESTAMP = '74696D657374616D70';

function hex(bytes) {
    var s = '';
    for (var i = 0; i < bytes.length; i++) s += (bytes[i] < 16 ? '0' : '') + bytes[i].toString(16).toUpperCase();
    return s;
}

function digit(c) {
    if (c >= 48 && c <= 57) return c - 48;
    if (c >= 65 && c <= 70) return c - 55;
    if (c >= 97 && c <= 102) return c - 87;
    return -1;
}

// The bytes of a form-encoded part, or null when an escape in it is broken.
function decode(b, from, to) {
    var out = [];
    for (var i = from; i < to; i++) {
        var c = b[i];
        if (c == 43) {
            out.push(32);
        } else if (c == 37) {
            var hi = i + 2 < to ? digit(b[i + 1]) : -1;
            var lo = i + 2 < to ? digit(b[i + 2]) : -1;
            if (hi < 0 || lo < 0) return null;
            out.push(hi * 16 + lo);
            i += 2;
        } else {
            out.push(c);
        }
    }
    return out;
}

function form(b) {
    var params = {};
    var start = 0;
    while (start <= b.length) {
        var end = start;
        while (end < b.length && b[end] != 38) end++;
        var eq = start;
        while (eq < end && b[eq] != 61) eq++;
        if (eq > start) {
            var name = decode(b, start, eq);
            var value = eq < end ? decode(b, eq + 1, end) : [];
            if (name !== null && value !== null) params[hex(name)] = value;
        }
        if (end == b.length) break;
        start = end + 1;
    }
    return params;
}

function has(params, key) {
    return Object.prototype.hasOwnProperty.call(params, key);
}

// The editions asked for: the value split at ';' and line ends, each part without surrounding blanks.
function wanted(value) {
    var out = {};
    var start = 0;
    for (var i = 0; i <= value.length; i++) {
        var c = i < value.length ? value[i] : 10;
        if (c != 59 && c != 13 && c != 10) continue;
        if (i > start) {
            var a = start, z = i;
            while (a < z && (value[a] == 32 || value[a] == 9)) a++;
            while (z > a && (value[z - 1] == 32 || value[z - 1] == 9)) z--;
            out[hex(value.slice(a, z))] = true;
        }
        start = i + 1;
    }
    return out;
}

function send(r, file) {
    r.internalRedirect(site.answers + file);
}

function answer(r) {
    if (r.method != 'POST') {
        r.return(404);
        return;
    }
    var script = r.uri.slice(r.uri.lastIndexOf('/') + 1);
    var b = r.requestBuffer;
    var params = form(b ? b : []);
    if (script == 'servers.cgi') {
        send(r, 'servers');
    } else if (script == 'fototoc.cgi') {
        send(r, 'catalogue');
    } else if (script == 'fotoeditions.cgi') {
        send(r, has(params, KEY_TEST) && hex(params[KEY_TEST]) == KEY_TEST ? 'editions-test' : 'editions');
    } else if (script == 'adv.cgi') {
        send(r, has(params, KEY_TIMESTAMP) && hex(params[KEY_TIMESTAMP]) == KEY_TIMESTAMP ? 'ads-stamp' : 'ads');
    } else if (script == 'ffoto.cgi') {
        if (has(params, KEY_IDW)) {
            var name = hex(params[KEY_IDW]);
            send(r, has(site.packs, name) ? site.packs[name] : 'refused');
            return;
        }
        var asked = wanted(has(params, KEY_EDIDS) ? params[KEY_EDIDS] : []);
        var text = site.head;
        for (var i = 0; i < site.editions.length; i++)
            if (has(asked, site.editions[i][0])) text += site.editions[i][1];
        r.headersOut['Content-Type'] = 'text/plain; charset=utf-8';
        r.return(200, Buffer.from(text + site.tail, 'hex'));
    } else {
        r.return(404);
    }
}

export default {answer};
)JS";

// Puts the new export Fresh in the place of Out in one step: where the system can exchange two folders
// (Linux), a web server serving Out sees the earlier export, then the new one, and never neither; elsewhere
// the earlier one is moved aside first and put back when the new one cannot follow. Old is a free name
// beside Out for the earlier export on its way out.
bool PutInPlace(const fs::path& fresh, const fs::path& out, const fs::path& old, std::string& why) {
    std::error_code ec;
    if (!fs::exists(out, ec)) {
        fs::rename(fresh, out, ec);
        if (ec) why = "cannot put the export in place: " + ec.message();
        return !ec;
    }
    if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, out.c_str(), RENAME_EXCHANGE) == 0) {
        fs::remove_all(fresh, ec);  // the earlier export now
        return true;
    }
    fs::rename(out, old, ec);
    if (ec) {
        why = "cannot move the earlier export aside: " + ec.message();
        return false;
    }
    fs::rename(fresh, out, ec);
    if (ec) {
        why = "cannot put the export in place: " + ec.message();
        std::error_code back;
        fs::rename(old, out, back);
        return false;
    }
    fs::remove_all(old, ec);
    return true;
}

struct Options {
    std::string folder, out, base;
    fs::path place;  // where the export ends up
    int port = -1;
};

// What an export holds for downloading.
struct ExportCounts {
    size_t packs = 0;  // pack files, an edition's copies included
    size_t ads = 0;    // the ads' part files
};

// Writes the export into a new folder.
bool WriteExport(const Options& o, const fs::path& to, ExportCounts& counts, std::string& why) {
    TXContentFolder content(o.folder);
    const fs::path answers = to / kAnswersFolder;
    const fs::path web =
        to / kWebFolder / PathFromUtf8(PathOf(o.base).empty() ? "" : PathOf(o.base).substr(1));
    fs::create_directories(answers);
    fs::create_directories(web / "packs");
    fs::create_directories(web / "editions");

    auto answer = [&](std::string_view script, std::map<std::string, std::string> params, const char* file) {
        TXContentAnswer a;
        content.Answer(std::string(script), params, o.base, a);
        return WriteAnswer(a, answers / file, why);
    };
    if (!answer(kServerListScript, {}, "servers") || !answer(kTocScript, {}, "catalogue") ||
        !answer(kEditionsScript, {}, "editions") ||
        !answer(kEditionsScript, {{"test", "test"}}, "editions-test") ||
        !answer(kFotoScript, {{"idw", ""}}, "refused") || !answer(kAdvScript, {}, "ads") ||
        !answer(kAdvScript, {{"timestamp", "timestamp"}}, "ads-stamp"))
        return false;
    // The ads' part files, made as the server makes them.
    for (const std::string& path : content.AdPartPaths()) {
        std::string bytes;
        const fs::path file = web / PathFromUtf8(path.substr(1));
        fs::create_directories(file.parent_path());
        if (!content.AdPartFor(path, bytes) || !SafeWriteFile(Utf8FromPath(file), bytes)) {
            why = "cannot write the ad " + path;
            return false;
        }
        ++counts.ads;
    }

    // Each pack's answer, under a number: the first pack of a name wins, the editions' before the main ones,
    // as the server looks them up.
    const std::vector<TXPublishedEdition> editions = content.PublishedEditions();
    const std::vector<TXPublishedFile> packs = content.PublishedPacks();
    std::vector<std::pair<std::string, std::string>> packAnswers;  // name in hex -> answer file
    std::set<std::string> named;
    auto addPack = [&](const TXPublishedFile& p) {
        if (!named.insert(p.stem).second) return true;
        const std::string file = "pack-" + std::to_string(packAnswers.size() + 1);
        packAnswers.emplace_back(BytesToHex(p.stem), file);
        return answer(kFotoScript, {{"idw", p.stem}}, file.c_str());
    };
    for (const TXPublishedEdition& ed : editions)
        for (const TXPublishedFile& p : ed.packs)
            if (!addPack(p)) return false;
    for (const TXPublishedFile& p : packs)
        if (!addPack(p)) return false;

    // The downloads, as plain files.
    for (const TXPublishedFile& p : packs) {
        fs::copy_file(p.real, web / "packs" / p.path.filename());
        ++counts.packs;
    }
    for (const TXPublishedEdition& ed : editions) {
        fs::create_directories(web / "editions" / PathFromUtf8(ed.name));
        for (const TXPublishedFile& p : ed.packs) {
            fs::copy_file(p.real, web / "editions" / PathFromUtf8(ed.name) / p.path.filename());
            ++counts.packs;
        }
    }

    // The lists of the editions' packs: the envelope of an empty list around each edition's own lines.
    const std::string marker = "\x01";
    const std::string envelope = WriteCgiAnswer(cgiData, cgiPlain, marker);
    const std::string head = envelope.substr(0, envelope.find(marker));
    const std::string tail = envelope.substr(envelope.find(marker) + marker.size());
    std::string editionList;
    for (const TXPublishedEdition& ed : editions) {
        TXContentAnswer a;
        content.Answer(std::string(kFotoScript), {{"edids", ed.name}}, o.base, a);
        if (!a.Head.starts_with(head) || !a.Head.ends_with(tail)) {
            why = "unexpected answer for the edition " + ed.name;
            return false;
        }
        const std::string lines = a.Head.substr(head.size(), a.Head.size() - head.size() - tail.size());
        editionList += (editionList.empty() ? "" : ", ") + std::string("['") + BytesToHex(ed.name) + "', '" +
                       BytesToHex(lines) + "']";
    }
    std::string packTable;
    for (const auto& [name, file] : packAnswers)
        packTable += (packTable.empty() ? "" : ", ") + std::string("'") + name + "': '" + file + "'";

    std::ofstream js(to / kScriptFile, std::ios::binary);
    js << "// The answers of the Vexa content scripts for nginx's JavaScript module, written by vexa-tool "
          "publish\n"
       << "// for " << o.base << ".\n"
       << "var site = {\n    answers: '" << kAnswersLocation << "',\n    head: '" << BytesToHex(head)
       << "',\n    tail: '" << BytesToHex(tail) << "',\n    packs: {" << packTable << "},\n    editions: ["
       << editionList << "]\n};\n"
       << kScript;
    js.close();

    const std::string prefix = PathOf(o.base);
    const std::string rootPath = Utf8FromPath(o.place);
    std::ofstream site(to / kSiteFile, std::ios::binary);
    site
        << "# The nginx site of the Vexa content published for " << o.base << " by vexa-tool publish.\n"
        << "# Include it in nginx's http block (on Debian: link it into /etc/nginx/sites-enabled/) with the\n"
        << "# JavaScript module loaded (Debian's libnginx-mod-http-js). Paths point into " << rootPath
        << ".\n"
        << "server {\n"
        << "    listen " << o.port << ";\n"
        << "    server_name " << HostOf(o.base) << ";\n"
        << "    root " << rootPath << "/" << kWebFolder << ";\n"
        << "    js_import vexa from " << rootPath << "/" << kScriptFile << ";\n"
        << "    # the content server's own limit for a form, held in memory for the script\n"
        << "    client_max_body_size 1m;\n"
        << "    client_body_buffer_size 1m;\n\n"
        << "    location ~ ^" << prefix << "/cgi-bin/vexa/[a-z]+\\.cgi$ {\n"
        << "        js_content vexa.answer;\n"
        << "    }\n"
        << "    location ^~ " << prefix << "/packs/ {\n"
        << "        types { }\n"
        << "        default_type application/octet-stream;\n"
        << "        try_files $uri =404;\n"
        << "    }\n"
        << "    location ~ ^" << prefix << "/ads/[^/]+/[^/]+\\.part$ {\n"
        << "        types { }\n"
        << "        default_type application/octet-stream;\n"
        << "        try_files $uri =404;\n"
        << "    }\n"
        << "    location ^~ " << prefix << "/editions/ {\n"
        << "        types { }\n"
        << "        default_type application/octet-stream;\n"
        << "        try_files $uri =404;\n"
        << "    }\n"
        << "    # The answers the script picks; a posted request is passed on to them as a plain read.\n"
        << "    location ^~ " << kAnswersLocation << " {\n"
        << "        internal;\n"
        << "        alias " << rootPath << "/" << kAnswersFolder << "/;\n"
        << "        types { }\n"
        << "        default_type \"text/plain; charset=utf-8\";\n"
        << "        error_page 405 =200 $uri;\n"
        << "    }\n"
        << "    location / {\n"
        << "        return 404;\n"
        << "    }\n"
        << "}\n";
    site.close();
    if (!js || !site) {
        why = "cannot write the site files into " + Utf8FromPath(to);
        return false;
    }
    return true;
}

}  // namespace

int PublishCommand(const Args& args) {
    Options o;
    std::vector<std::string> folders;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--base-url" || args[i] == "--port") {
            if (i + 1 >= args.size()) return Usage(args[i] + " needs a value");
            const std::string& value = args[++i];
            if (args[i - 1] == "--base-url") {
                o.base = ServerBaseAddress(value);
                if (o.base.empty() || o.base.find("://") == std::string::npos)
                    return Usage(
                        "--base-url needs an http:// or https:// address, e.g. https://content.example.org");
            } else {
                char* end = nullptr;
                const long port = std::strtol(value.c_str(), &end, 10);
                if (value.empty() || *end != '\0' || port < 1 || port > 65535)
                    return Usage("--port needs a port from 1 to 65535");
                o.port = static_cast<int>(port);
            }
        } else if (args[i].starts_with("--")) {
            return Usage("unknown option '" + args[i] + "'");
        } else {
            folders.push_back(args[i]);
        }
    }
    if (folders.size() != 2) return Usage("publish needs a content folder and the folder to write");
    o.folder = folders[0];
    o.out = folders[1];
    std::error_code ec;
    if (!fs::is_directory(PathFromUtf8(o.folder), ec))
        return Fail(o.folder, "no such folder", errFileNotFound);
    if (o.base.empty()) {
        // The address the folder names first for itself.
        std::ifstream in(PathFromUtf8(o.folder) / "servers.txt", std::ios::binary);
        std::string line;
        while (o.base.empty() && std::getline(in, line)) {
            const std::string entry = ServerBaseAddress(Trim(line));
            if (entry.find("://") != std::string::npos) o.base = entry;
        }
        if (o.base.empty())
            return Usage(
                "publish needs --base-url: the address clients will reach the export at (or a full "
                "address in the folder's servers.txt)");
    }
    if (o.port < 0) o.port = PortOf(o.base);

    // The export is written beside its place and then put there in one step, so that a web server serving
    // an earlier export never sees half of the new one. Only an earlier export is replaced.
    const fs::path out = fs::absolute(PathFromUtf8(o.out)).lexically_normal();
    o.place = out;
    // The site names the export's paths; nginx reads some characters in them as syntax.
    if (Utf8FromPath(out).find_first_of("\"'$;{}\\ \t\r\n#") != std::string::npos)
        return Fail(o.out,
                    "its path holds a character nginx reads as syntax (a blank, quote, $, ;, { or }): "
                    "choose another folder",
                    errFileOpen);
    if (fs::exists(out, ec) && !fs::is_empty(out, ec) && !fs::exists(out / kSiteFile, ec))
        return Fail(o.out,
                    "the folder is not empty and holds no earlier export: choose a new or empty folder",
                    errFileOpen);
    if (!fs::is_directory(out.parent_path(), ec))
        return Fail(o.out, "the folder to write it in does not exist", errFileNotFound);
    const fs::path fresh = out.parent_path() / (out.filename().string() + ".new-" + std::to_string(getpid()));
    const fs::path old = out.parent_path() / (out.filename().string() + ".old-" + std::to_string(getpid()));
    fs::remove_all(fresh, ec);
    std::string why;
    ExportCounts counts;
    bool ok = false;
    try {
        ok = WriteExport(o, fresh, counts, why) && PutInPlace(fresh, out, old, why);
    } catch (const fs::filesystem_error& e) {
        why = Utf8FromPath(e.path1()) + ": " + e.code().message();
    }
    if (!ok) {
        fs::remove_all(fresh, ec);
        return Fail(o.out, why, errFileOpen);
    }
    std::printf(
        "published %s for %s into %s: %zu pack file%s, %zu ad file%s, the answers and the nginx site %s\n",
        o.folder.c_str(), o.base.c_str(), Utf8FromPath(out).c_str(), counts.packs,
        counts.packs == 1 ? "" : "s", counts.ads, counts.ads == 1 ? "" : "s",
        Utf8FromPath(out / kSiteFile).c_str());
    return kExitOk;
}

}  // namespace vx::tool
