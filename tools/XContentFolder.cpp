#include "XContentFolder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "XToolCommon.h"
#include "vexa/core/XStrings.h"
#include "vexa/core/XSystem.h"
#include "vexa/net/XNetData.h"
#include "vexa/net/XNetNames.h"
#include "vexa/net/XServers.h"
#include "vexa/net/XTocActions.h"
#include "vexa/net/XTocFilers.h"
#include "vexa/net/XTocRequests.h"
#include "vexa/packs/XFotoPackFiler.h"

namespace fs = std::filesystem;

namespace vx::tool {

namespace {

struct Entry {
    std::string stem;  // the published name
    fs::path path;
};

// The regular files of a folder with an extension (without regard to case) whose names are safe, by name.
std::vector<Entry> ListFiles(const fs::path& dir, const std::string& ext) {
    std::vector<Entry> out;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = Utf8FromPath(it->path().filename());
        if (!it->is_regular_file(ec) || !SameTextAscii(Utf8FromPath(it->path().extension()), ext) ||
            !IsSafeFileName(name))
            continue;
        out.push_back({Utf8FromPath(it->path().stem()), it->path()});
    }
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.stem < b.stem; });
    return out;
}

std::vector<Entry> ListFolders(const fs::path& dir) {
    std::vector<Entry> out;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = Utf8FromPath(it->path().filename());
        if (it->is_directory(ec) && IsSafeFileName(name)) out.push_back({name, it->path()});
    }
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.stem < b.stem; });
    return out;
}

// "key: value" lines; keys in lower case; a missing file gives none.
std::map<std::string, std::string> ReadKeys(const fs::path& file) {
    std::map<std::string, std::string> keys;
    std::string bytes;
    if (!ReadFileBytes(Utf8FromPath(file), bytes) || bytes.size() > 256 * 1024) return keys;
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
    for (const std::string& line : ParamLinesFromText(bytes)) {
        size_t colon = line.find(':');
        if (colon == std::string::npos || Trim(line).starts_with("#")) continue;
        keys[LowerAscii(Trim(line.substr(0, colon)))] = Trim(line.substr(colon + 1));
    }
    return keys;
}

// Path components percent-encoded for an address ("/" kept).
std::string AddressPath(const std::string& path) {
    return PercentEncode(path, "-._~/");
}

// Rich text of a plain text: RTF's special characters escaped, the others as Unicode escapes.
std::string PlainToRtf(const std::string& text) {
    std::string out = "{\\rtf1\\ansi\\deff0 ";
    for (size_t i = 0; i < text.size();) {
        char32_t cp = DecodeUtf8(text, i);
        if (cp == '\\' || cp == '{' || cp == '}')
            out += std::string("\\") + static_cast<char>(cp);
        else if (cp == '\n')
            out += "\\par ";
        else if (cp == '\r')
            continue;
        else if (cp < 0x80)
            out += static_cast<char>(cp);
        else if (cp < 0x10000)
            out += "\\u" + std::to_string(static_cast<int16_t>(cp)) + "?";
        else
            out += "?";
    }
    return out + "}";
}

// Texts of the keys "NAME" (English) and "NAME.XXXX" (the language id in hexadecimal).
bool SetTexts(const std::map<std::string, std::string>& keys, const std::string& name,
              TXStringCollection& texts, bool rtf) {
    bool any = false;
    for (const auto& [key, value] : keys) {
        uint32_t lg = 0;
        if (key == name)
            lg = 9;
        else if (key.starts_with(name + ".") && key.size() > name.size() + 1)
            lg = static_cast<uint32_t>(std::strtoul(key.c_str() + name.size() + 1, nullptr, 16));
        if (lg == 0) continue;
        texts.SetText(lg, rtf ? PlainToRtf(value) : value);
        any = true;
    }
    return any;
}

void CopyTexts(const TXColorStringCollection& from, TXStringCollection& to, bool rtf) {
    for (int i = 0; i < from.Count(); ++i)
        if (!from.Item(i)->s.empty())
            to.SetText(from.Item(i)->LgID(), rtf ? PlainToRtf(from.Item(i)->s) : from.Item(i)->s);
}

// A picture beside a text: NAME.jpg, .jpeg, .png or .bmp.
bool LoadPicture(const fs::path& dir, const std::string& stem, TXImageObject& image) {
    for (const char* ext : {".jpg", ".jpeg", ".png", ".bmp"}) {
        fs::path p = dir / PathFromUtf8(stem + ext);
        std::error_code ec;
        if (fs::is_regular_file(p, ec) && fs::file_size(p, ec) <= 4u << 20 &&
            image.LoadFromFile(Utf8FromPath(p)))
            return true;
    }
    return false;
}

std::string Signature(std::initializer_list<fs::path> files) {
    std::string s;
    for (const fs::path& f : files) {
        std::error_code ec;
        auto size = fs::file_size(f, ec);
        auto time = fs::last_write_time(f, ec);
        s += Utf8FromPath(f) + "|" +
             (ec ? "-" : std::to_string(size) + "@" + std::to_string(time.time_since_epoch().count())) + ";";
    }
    return s;
}

bool LoadHeader(const fs::path& pack, TXFotoPack& out) {
    return LoadObjectFromFile(out, FilerOf<TXFotoPackFiler>(), 1, Utf8FromPath(pack));
}

// The editions: a folder of packs each; its number from "edition" in EDITION.txt, else the number of packs.
struct Edition {
    std::string name;
    fs::path folder;
    std::vector<Entry> packs;
    std::map<std::string, std::string> keys;
    int number = 0;
};
std::vector<Edition> ListEditions(const fs::path& root) {
    std::vector<Edition> out;
    for (const Entry& e : ListFolders(root / "editions")) {
        Edition ed{e.stem, e.path, ListFiles(e.path, ".wfp"),
                   ReadKeys(root / "editions" / PathFromUtf8(e.stem + ".txt"))};
        ed.number = static_cast<int>(ed.packs.size());
        if (auto it = ed.keys.find("edition"); it != ed.keys.end()) ed.number = std::atoi(it->second.c_str());
        out.push_back(std::move(ed));
    }
    return out;
}

std::string Lines(const TXStrings& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    return text;
}

std::string ItemBytes(TXTocCollection& holder) {
    std::string bytes;
    SaveTocItemToBytes(*holder.Item(0), bytes);
    return bytes;
}

}  // namespace

std::string TXContentFolder::CachedItem(const std::string& key, const std::string& signature,
                                        const std::function<std::string()>& make) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        auto it = m_items.find(key);
        if (it != m_items.end() && it->second.first == signature) return it->second.second;
    }
    std::string bytes = make();
    std::lock_guard<std::mutex> hold(m_lock);
    m_items[key] = {signature, bytes};
    return bytes;
}

std::string TXContentFolder::ServerList(const std::string& base) const {
    auto servers = MakeOwned<TXServerCollection>();
    servers->Clear();
    std::string bytes;
    if (ReadFileBytes(Utf8FromPath(PathFromUtf8(m_folder) / "servers.txt"), bytes))
        for (const std::string& line : ParamLinesFromText(bytes))
            if (IsValidServerEntry(Trim(line)) && servers->Count() < kMaxServers)
                servers->AddServer(Trim(line));
    if (servers->Count() == 0) servers->AddServer(base);
    return WriteServerListData(*servers);
}

std::string TXContentFolder::MainCatalogue(const std::string& base) {
    const fs::path root = PathFromUtf8(m_folder);
    const fs::path catalogue = root / "catalogue";
    TXTocCollection toc;
    std::vector<std::string> packNames;
    for (const Entry& pack : ListFiles(root / "packs", ".wfp")) {
        packNames.push_back(pack.stem);
        const fs::path text = catalogue / PathFromUtf8(pack.stem + ".txt");
        std::string sig = Signature({pack.path, text, catalogue / PathFromUtf8(pack.stem + ".jpg"),
                                     catalogue / PathFromUtf8(pack.stem + ".png")}) +
                          base;
        std::string bytes = CachedItem("pack:" + pack.stem, sig, [&]() -> std::string {
            TXFotoPack header;
            if (!LoadHeader(pack.path, header)) return {};  // only packs that open are offered
            TXTocCollection holder;
            TXTocItem* item = holder.Add();
            item->SetName(pack.stem);
            auto keys = ReadKeys(text);
            if (!SetTexts(keys, "caption", item->Caption, false))
                CopyTexts(header.Header.Title, item->Caption, false);
            if (item->Caption.IsEmpty()) item->Caption.SetText(9, pack.stem);
            if (!SetTexts(keys, "description", item->Rtf, true))
                CopyTexts(header.Header.Description, item->Rtf, true);
            item->TocDate = header.Header.PackDate;
            if (auto it = keys.find("date"); it != keys.end()) ParseDateTime(it->second, item->TocDate);
            item->GroupName = keys.count("group") ? keys["group"] : header.Header.GroupName;
            if (!LoadPicture(catalogue, pack.stem, item->Data()) && !header.Header.Thn->IsEmpty())
                item->Data().LoadFromObject(header.Header.Thn.get());
            TXTocActionItem* download = item->Actions.AddAction("download", "Download", 9);
            download->SetHit(xhtDownload);
            TXDownloadArgument arg;
            arg.Url = base + AddressPath("/packs/" + Utf8FromPath(pack.path.filename()));
            arg.File = "<data>Pictures\\" + Utf8FromPath(pack.path.filename());
            download->Arguments.SetText(9, WriteDownloadArgument(arg));
            item->Action = "download";
            item->ImageAction = "download";
            if (auto it = keys.find("url"); it != keys.end() && IsSafeWebAddress(it->second)) {
                TXTocActionItem* web =
                    item->Actions.AddAction("web", keys.count("link") ? keys["link"] : "More", 9);
                web->SetHit(xhtWeb);
                web->Args = it->second;
            }
            return ItemBytes(holder);
        });
        if (!bytes.empty()) LoadTocItemFromBytes(*toc.Add(), bytes);
    }
    // Items of their own: a text without a pack (a group definition, a web page).
    for (const Entry& text : ListFiles(catalogue, ".txt")) {
        if (std::find(packNames.begin(), packNames.end(), text.stem) != packNames.end()) continue;
        auto keys = ReadKeys(text.path);
        TXTocItem* item = toc.Add();
        item->SetName(text.stem);
        if (!SetTexts(keys, "caption", item->Caption, false)) item->Caption.SetText(9, text.stem);
        SetTexts(keys, "description", item->Rtf, true);
        if (auto it = keys.find("date"); it != keys.end()) ParseDateTime(it->second, item->TocDate);
        if (auto it = keys.find("group"); it != keys.end()) item->GroupName = it->second;
        LoadPicture(catalogue, text.stem, item->Data());
        if (auto it = keys.find("url"); it != keys.end() && IsSafeWebAddress(it->second)) {
            TXTocActionItem* web =
                item->Actions.AddAction("web", keys.count("link") ? keys["link"] : "More", 9);
            web->SetHit(xhtWeb);
            web->Args = it->second;
            item->Action = item->ImageAction = "web";
        }
    }
    return WriteTocAnswerData(toc);
}

std::string TXContentFolder::EditionsCatalogue(const std::string& base) {
    const fs::path root = PathFromUtf8(m_folder);
    TXTocCollection toc;
    for (const Edition& ed : ListEditions(root)) {
        TXTocItem* item = toc.Add();
        item->SetName(ed.name);
        item->TocData = "<edition>" + std::to_string(ed.number) + "</edition><url>" +
                        EncodeTagEntities(base + AddressPath("/editions/" + ed.name + "/")) + "</url>";
        if (!SetTexts(ed.keys, "caption", item->Caption, false)) item->Caption.SetText(9, ed.name);
        SetTexts(ed.keys, "description", item->Rtf, true);
        if (auto it = ed.keys.find("date"); it != ed.keys.end()) ParseDateTime(it->second, item->TocDate);
        if (auto it = ed.keys.find("group"); it != ed.keys.end()) item->GroupName = it->second;
        if (!LoadPicture(root / "editions", ed.name, item->Data()) && !ed.packs.empty()) {
            TXFotoPack header;
            if (LoadHeader(ed.packs.front().path, header) && !header.Header.Thn->IsEmpty())
                item->Data().LoadFromObject(header.Header.Thn.get());
        }
    }
    return WriteTocAnswerData(toc);
}

std::string TXContentFolder::EditionTest() const {
    TXStrings lines;
    for (const Edition& ed : ListEditions(PathFromUtf8(m_folder)))
        lines.push_back(ed.name + "_" + std::to_string(ed.number));
    return Lines(lines);
}

std::string TXContentFolder::EditionFiles(const std::string& edids) const {
    TXStrings wanted;
    for (const std::string& id : ParamLinesFromText(TXMacros::ReplaceAll(edids, {{";", "\n"}})))
        wanted.push_back(Trim(id));
    TXStrings lines;
    for (const Edition& ed : ListEditions(PathFromUtf8(m_folder)))
        if (std::find(wanted.begin(), wanted.end(), ed.name) != wanted.end())
            for (const Entry& p : ed.packs) lines.push_back(p.stem);
    return Lines(lines);
}

bool TXContentFolder::PackFiles(const std::string& name, std::string& data) const {
    const fs::path root = PathFromUtf8(m_folder);
    std::vector<Entry> candidates;
    for (const Edition& ed : ListEditions(root))
        candidates.insert(candidates.end(), ed.packs.begin(), ed.packs.end());
    for (const Entry& p : ListFiles(root / "packs", ".wfp")) candidates.push_back(p);
    for (const Entry& p : candidates) {
        if (p.stem != name) continue;
        TXWfpCollection files;
        TXWfpItem* item = files.Add();
        item->SetName(p.stem);
        if (!ReadFileBytes(Utf8FromPath(p.path), item->Data)) return false;
        data = WriteWfpAnswerData(files);
        return true;
    }
    return false;
}

bool TXContentFolder::Answer(const std::string& script, const std::map<std::string, std::string>& params,
                             const std::string& base, std::string& answer) {
    auto param = [&](const char* name) {
        auto it = params.find(name);
        return it == params.end() ? std::string() : it->second;
    };
    if (script == kServerListScript) {
        answer = WriteCgiAnswer(cgiData, cgiEncoded, ServerList(base));
    } else if (script == kTocScript) {
        answer = WriteCgiAnswer(cgiData, cgiPlain, MainCatalogue(base));
    } else if (script == kEditionsScript) {
        answer = param("test") == "test" ? WriteCgiAnswer(cgiData, cgiPlain, EditionTest())
                                         : WriteCgiAnswer(cgiData, cgiPlain, EditionsCatalogue(base));
    } else if (script == kFotoScript) {
        std::string data;
        if (params.count("idw"))
            answer = PackFiles(param("idw"), data) ? WriteCgiAnswer(cgiData, cgiPlain, data)
                                                   : WriteCgiAnswer(cgiRefused);
        else
            answer = WriteCgiAnswer(cgiData, cgiPlain, EditionFiles(param("edids")));
    } else {
        return false;
    }
    return true;
}

std::string TXContentFolder::FileFor(const std::string& path) const {
    const fs::path root = PathFromUtf8(m_folder);
    std::vector<std::string> parts;
    for (size_t start = 1; start <= path.size();) {
        size_t slash = path.find('/', start);
        parts.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    auto find = [](const std::vector<Entry>& files, const std::string& name) -> std::string {
        for (const Entry& f : files)
            if (Utf8FromPath(f.path.filename()) == name) return Utf8FromPath(f.path);
        return {};
    };
    if (parts.size() == 2 && parts[0] == "packs") return find(ListFiles(root / "packs", ".wfp"), parts[1]);
    if (parts.size() == 3 && parts[0] == "editions")
        for (const Edition& ed : ListEditions(root))
            if (ed.name == parts[1]) return find(ed.packs, parts[2]);
    return {};
}

bool WriteDemoContent(const std::string& folder, std::string& why) {
    const fs::path pictures = PathFromUtf8(ProgramFolder()) / "Pictures";
    std::vector<Entry> packs = ListFiles(pictures, ".wfp");
    if (packs.empty()) {
        why = "no demo pack in " + Utf8FromPath(pictures);
        return false;
    }
    const fs::path root = PathFromUtf8(folder);
    std::error_code ec;
    for (const char* sub : {"packs", "catalogue", "editions"}) fs::create_directories(root / sub, ec);
    fs::create_directories(root / "editions" / "demo", ec);
    for (const Entry& p : packs) {
        fs::copy_file(p.path, root / "packs" / p.path.filename(), fs::copy_options::overwrite_existing, ec);
        fs::copy_file(p.path, root / "editions" / "demo" / p.path.filename(),
                      fs::copy_options::overwrite_existing, ec);
        if (ec) {
            why = ec.message();
            return false;
        }
        std::ofstream(root / "catalogue" / PathFromUtf8(p.stem + ".txt"))
            << "caption: " << p.stem << " photos\ndescription: The demo photos of Vexa.\ngroup: Photos\n";
    }
    std::ofstream(root / "editions" / "demo.txt") << "caption: Demo edition\ndescription: Every demo pack.\n";
    std::ofstream(root / "catalogue" / "Photos.txt")
        << "group: group\ncaption: Photo packs\ndate: 2026-01-01\n";
    return true;
}

}  // namespace vx::tool
