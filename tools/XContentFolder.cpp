/*
 * Turns a published folder into the answers of the content scripts: server lists, pack and edition
 * catalogues, edition pack lists, ad lists and ad pictures, and streamed pack downloads. Files are
 * found through listings that keep only safe names and resolve each entry, links followed, to a
 * real path that must lie inside the folder's real root. Answer resolves that root afresh on each
 * call and dispatches on the script name; catalogue items and pack facts are cached in member maps
 * under m_lock and reused only while a size-and-time signature of their source files is unchanged.
 * A pack is never held in memory: PackFiles builds the answer's head and tail around a marker and
 * records the file with its encoded length, and TXAnswerReader then sends the head, the file
 * encoded block by block, and the tail, failing if the file no longer matches. WriteDemoContent
 * fills a folder with sample packs, texts and banner ads in the layout the rest of the code reads.
 */
#include "XContentFolder.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string_view>

#include "XToolCommon.h"
#include "vexa/core/XStrings.h"
#include "vexa/core/XSystem.h"
#include "vexa/core/XTime.h"
#include "vexa/media/XBitmap.h"
#include "vexa/net/XAdvFilers.h"
#include "vexa/net/XAdvMerge.h"
#include "vexa/net/XNetData.h"
#include "vexa/net/XNetNames.h"
#include "vexa/net/XServers.h"
#include "vexa/net/XTocActions.h"
#include "vexa/net/XTocFilers.h"
#include "vexa/net/XTocRequests.h"
#include "vexa/packs/XFotoPackFiler.h"
#include "vexa/storage/XFiler.h"
#include "vexa/storage/XTagFiler.h"

namespace fs = std::filesystem;

namespace vx::tool {

namespace {

using Entry = TXPublishedFile;

// Text files of the folder (servers.txt, catalogue texts) larger than this are not read.
constexpr uintmax_t kMaxTextFile = 256 * 1024;

// Whether a real path (no links, no "..") lies inside a real folder.
bool Within(const fs::path& root, const fs::path& p) {
    // Compares component by component, and p needs at least one component past the root: with root
    // /srv/pub, /srv/pub/packs/a.wfp is inside, /srv/pub itself is not, and /srv/publish fails
    // because "publish" differs from "pub".
    if (root.empty()) return false;
    auto q = p.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++q)
        if (q == p.end() || *r != *q) return false;
    return q != p.end();
}

// Where a listed path really lies, every link followed, when that is inside the root; empty otherwise.
fs::path RealInside(const fs::path& root, const fs::path& listed) {
    std::error_code ec;
    // canonical fails for a path that does not exist, so missing entries come back empty rather
    // than unchecked.
    fs::path real = fs::canonical(listed, ec);
    return !ec && Within(root, real) ? real : fs::path();
}

// A regular file inside the root: where it really lies, or empty.
fs::path RealFile(const fs::path& root, const fs::path& listed) {
    fs::path real = RealInside(root, listed);
    std::error_code ec;
    return !real.empty() && fs::is_regular_file(real, ec) ? real : fs::path();
}

// The regular files inside the root of a folder with an extension (without regard to case) whose names are
// safe, by name.
std::vector<Entry> ListFiles(const fs::path& root, const fs::path& dir, const std::string& ext) {
    // The extension test and the name test come before RealFile so unrelated or unsafe entries are
    // never resolved; stem keeps the listed name, path the listed location and real the resolved
    // one.
    std::vector<Entry> out;
    std::error_code ec;
    // A listing error stops the loop with what was gathered so far; a missing folder gives an
    // empty list.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = Utf8FromPath(it->path().filename());
        if (!SameTextAscii(Utf8FromPath(it->path().extension()), ext) || !IsSafeFileName(name)) continue;
        fs::path real = RealFile(root, it->path());
        if (!real.empty()) out.push_back({Utf8FromPath(it->path().stem()), it->path(), real});
    }
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.stem < b.stem; });
    return out;
}

// The folders inside the root of a folder whose names are safe, by name.
std::vector<Entry> ListFolders(const fs::path& root, const fs::path& dir) {
    std::vector<Entry> out;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = Utf8FromPath(it->path().filename());
        if (!IsSafeFileName(name)) continue;
        fs::path real = RealInside(root, it->path());
        std::error_code e;
        if (!real.empty() && fs::is_directory(real, e)) out.push_back({name, it->path(), real});
    }
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.stem < b.stem; });
    return out;
}

// The bytes of a small text file inside the root; false when there is none or it is too large.
bool ReadText(const fs::path& root, const fs::path& listed, std::string& bytes) {
    // The size is checked before reading and the byte count after, so a file that grows past the
    // limit between the two checks is still refused; a failed file_size gives a huge value, which
    // fails the first test.
    fs::path real = RealFile(root, listed);
    std::error_code ec;
    return !real.empty() && fs::file_size(real, ec) <= kMaxTextFile && !ec &&
           ReadFileBytes(Utf8FromPath(real), bytes) && bytes.size() <= kMaxTextFile;
}

// "key: value" lines; keys in lower case; a missing file gives none.
std::map<std::string, std::string> ReadKeys(const fs::path& root, const fs::path& file) {
    std::map<std::string, std::string> keys;
    std::string bytes;
    if (!ReadText(root, file, bytes)) return keys;
    // Three leading marker bytes are removed so they do not become part of the first key.
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
    for (const std::string& line : ParamLinesFromText(bytes)) {
        size_t colon = line.find(':');
        // Lines without a colon and comment lines starting with # are skipped; a value may itself
        // contain colons, since only the first one splits.
        if (colon == std::string::npos || Trim(line).starts_with("#")) continue;
        // A repeated key keeps its last value. Example: "Caption.0407:  Fotos " becomes key
        // "caption.0407" with value "Fotos".
        keys[LowerAscii(Trim(line.substr(0, colon)))] = Trim(line.substr(colon + 1));
    }
    return keys;
}

// Path components percent-encoded for an address ("/" kept).
std::string AddressPath(const std::string& path) {
    // Characters other than the listed unreserved ones and "/" are percent-encoded, so a file name
    // with spaces still gives a usable address.
    return PercentEncode(path, "-._~/");
}

// Rich text of a plain text: RTF's special characters escaped, the others as Unicode escapes.
std::string PlainToRtf(const std::string& text) {
    std::string out = "{\\rtf1\\ansi\\deff0 ";
    for (size_t i = 0; i < text.size();) {
        // DecodeUtf8 is relied on to move i past the code point it reads; the loop has no other
        // step.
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
        // Bare NAME maps to language id 9; "NAME.XXXX" parses the suffix as hexadecimal, so
        // "caption.0407" gives 0x407, which is 1031.
        uint32_t lg = 0;
        if (key == name)
            lg = 9;
        else if (key.starts_with(name + ".") && key.size() > name.size() + 1)
            lg = static_cast<uint32_t>(std::strtoul(key.c_str() + name.size() + 1, nullptr, 16));
        // A suffix that is not hexadecimal parses as 0 and is skipped, as is any key that only
        // starts with a different name.
        if (lg == 0) continue;
        texts.SetText(lg, rtf ? PlainToRtf(value) : value);
        any = true;
    }
    // Callers use the result to fall back to the pack header's texts or to the item's name.
    return any;
}

// Copies each non-empty text under its own language id, turned into rich text when rtf is set;
// empty entries leave the target untouched.
void CopyTexts(const TXColorStringCollection& from, TXStringCollection& to, bool rtf) {
    for (int i = 0; i < from.Count(); ++i)
        if (!from.Item(i)->s.empty())
            to.SetText(from.Item(i)->LgID(), rtf ? PlainToRtf(from.Item(i)->s) : from.Item(i)->s);
}

// A picture beside a text: NAME.jpg, .jpeg, .png or .bmp.
bool LoadPicture(const fs::path& root, const fs::path& dir, const std::string& stem, TXImageObject& image) {
    for (const char* ext : {".jpg", ".jpeg", ".png", ".bmp"}) {
        fs::path p = RealFile(root, dir / PathFromUtf8(stem + ext));
        std::error_code ec;
        // Extensions are tried in the listed order and the first file of at most 4 MiB (4u << 20 =
        // 4194304 bytes) that loads wins; a failed load tries the next extension.
        if (!p.empty() && fs::file_size(p, ec) <= 4u << 20 && !ec && image.LoadFromFile(Utf8FromPath(p)))
            return true;
    }
    return false;
}

// Joins "path|size@time;" for each file, or "path|-;" when its time cannot be read, so adding,
// removing, resizing or touching any listed file changes the string and invalidates cache entries
// keyed on it.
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

// True when the pack's header loads through its filer; callers use this both as the test that a
// file is a pack and to reach its title, description, date, group and thumbnail.
bool LoadHeader(const fs::path& pack, TXFotoPack& out) {
    return LoadObjectFromFile(out, FilerOf<TXFotoPackFiler>(), 1, Utf8FromPath(pack));
}

// Each line ends with CRLF, including the last; no lines give an empty string.
std::string Lines(const TXStrings& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    return text;
}

// Serialises only the first item, so the holder must contain exactly the item to be cached.
std::string ItemBytes(TXTocCollection& holder) {
    std::string bytes;
    SaveTocItemToBytes(*holder.Item(0), bytes);
    return bytes;
}

// The published folder itself, every link followed; empty when it is gone.
fs::path RealRoot(const std::string& folder) {
    std::error_code ec;
    fs::path root = fs::canonical(PathFromUtf8(folder), ec);
    // Empty when the folder is missing or is not a directory; callers treat an empty root as no
    // content.
    return ec || !fs::is_directory(root, ec) ? fs::path() : root;
}

// Stands in for a pack's bytes in an answer made by the filers, where the encoded bytes of the file go.
constexpr std::string_view kPackBytes = "\x01\x02pack-bytes\x02\x01";

// Packs are read and encoded in blocks of this size.
constexpr size_t kBlock = 64 * 1024;

// What the tag encoder makes of each byte (it encodes byte by byte), to encode and measure blocks of a pack
// without a string for every block.
const std::array<std::string, 256>& Entities() {
    // Built once on first use; local static initialisation is thread-safe, so concurrent readers
    // share one table.
    static const std::array<std::string, 256> table = [] {
        std::array<std::string, 256> t;
        for (int c = 0; c < 256; ++c) t[static_cast<size_t>(c)] = EncodeTagEntities(std::string(1, char(c)));
        return t;
    }();
    return table;
}

// Appends the encoded bytes; runs of bytes that stay as they are go in one piece.
void AppendEncoded(std::string_view bytes, std::string& out) {
    const auto& entities = Entities();
    // run marks the first byte not yet copied; bytes that encode to themselves are left for the
    // next bulk append.
    size_t run = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const std::string& e = entities[static_cast<unsigned char>(bytes[i])];
        // Example: if only byte 2 of five changes, i = 2 appends bytes 0 and 1 and then its entity
        // and sets run to 3, and the final append copies bytes 3 and 4.
        if (e.size() == 1 && e[0] == bytes[i]) continue;
        out.append(bytes.data() + run, i - run);
        out += e;
        run = i + 1;
    }
    out.append(bytes.data() + run, bytes.size() - run);
}

// Sums the same table AppendEncoded uses, so the count equals the length AppendEncoded would
// produce for these bytes.
uint64_t EncodedLength(std::string_view bytes) {
    const auto& entities = Entities();
    uint64_t n = 0;
    for (char c : bytes) n += entities[static_cast<unsigned char>(c)].size();
    return n;
}

}  // namespace

// Streaming state of one answer; the answer is held by reference, so it must outlive the reader.
struct TXAnswerReader::State {
    explicit State(const TXContentAnswer& a) : answer(a) {}
    const TXContentAnswer& answer;
    // Parts only move forward: a head-only answer goes from 0 to 2, and 3 ends the stream.
    int part = 0;  // 0 the head, 1 the file, 2 the tail, 3 the end
    std::ifstream in;
    // read counts file bytes taken in and encoded counts bytes produced, both checked against the
    // sizes PackFiles recorded.
    uint64_t read = 0, encoded = 0;
    std::string block;
};

TXAnswerReader::TXAnswerReader(const TXContentAnswer& answer) : m(std::make_unique<State>(answer)) {}
TXAnswerReader::~TXAnswerReader() = default;

// Returns true with the next non-empty piece, true with an empty piece once everything has been
// sent, and false when the file cannot be opened or no longer matches its recorded sizes.
bool TXAnswerReader::Next(std::string& piece) {
    piece.clear();
    const TXContentAnswer& a = m->answer;
    // An empty head or tail yields no piece, so the loop moves on instead of returning an empty
    // piece that would read as the end.
    while (piece.empty() && m->part < 3) {
        if (m->part == 0) {
            piece = a.Head;
            // Without a file the stream goes straight from head to tail.
            m->part = a.File.empty() ? 2 : 1;
        } else if (m->part == 1) {
            // The file is opened only on first entry, so later calls continue from the current
            // stream position.
            if (m->read == 0 && !m->in.is_open()) {
                m->in.open(PathFromUtf8(a.File), std::ios::binary);
                if (!m->in) return false;
            }
            // Also catches a zero-byte file on the first pass, where the only check left is that
            // the file is really empty.
            if (m->read == a.FileSize) {
                // The whole file went out: it must have ended there and been encoded to the announced length.
                if (m->in.peek() != std::char_traits<char>::eof() || m->encoded != a.EncodedSize)
                    return false;
                m->part = 2;
                continue;
            }
            // Each call sends at most one 65536-byte block: a 150000-byte file goes out as 65536,
            // 65536 and 18928 bytes, then the end check.
            const size_t n = static_cast<size_t>(std::min<uint64_t>(kBlock, a.FileSize - m->read));
            m->block.resize(n);
            m->in.read(m->block.data(), static_cast<std::streamsize>(n));
            // A short read means the file shrank after its size was recorded.
            if (static_cast<size_t>(m->in.gcount()) != n) return false;
            m->read += n;
            AppendEncoded(m->block, piece);
            // piece was empty before this block, so its size is exactly this block's encoded
            // length.
            m->encoded += piece.size();
            // Stopping as soon as the count passes the recorded length means the stream never
            // exceeds the length the head announced.
            if (m->encoded > a.EncodedSize) return false;
        } else {
            piece = a.Tail;
            m->part = 3;
        }
    }
    return true;
}

// The lock is not held while make runs, so slow work does not block other callers; two callers may
// both build the same key, and the later store wins. Empty results are cached too, so a pack that
// fails to open is not retried until its signature changes.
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

// Caches whether a pack's header loads, keyed by its real path and checked against its signature,
// so listings do not reload each header on every request.
bool TXContentFolder::OpensAsPack(const Entry& pack) {
    const std::string key = Utf8FromPath(pack.real), signature = Signature({pack.real});
    {
        std::lock_guard<std::mutex> hold(m_lock);
        auto it = m_packs.find(key);
        if (it != m_packs.end() && it->second.signature == signature) return it->second.opens;
    }
    TXFotoPack header;
    const bool opens = LoadHeader(pack.real, header);
    std::lock_guard<std::mutex> hold(m_lock);
    // A fresh entry stores -1 for the encoded size, meaning not yet measured.
    m_packs[key] = {signature, opens, -1};
    return opens;
}

// Returns the length of the whole file after encoding, or -1 when reading fails, measured once per
// signature and then reused.
int64_t TXContentFolder::EncodedSize(const Entry& pack) {
    const std::string key = Utf8FromPath(pack.real), signature = Signature({pack.real});
    {
        std::lock_guard<std::mutex> hold(m_lock);
        auto it = m_packs.find(key);
        if (it != m_packs.end() && it->second.signature == signature && it->second.encoded >= 0)
            return it->second.encoded;
    }
    // The file is read in blocks of the same size the reader streams with, so the whole pack is
    // never held in memory.
    std::ifstream in(pack.real, std::ios::binary);
    std::string block(kBlock, '\0');
    int64_t encoded = 0;
    while (in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        const auto n = static_cast<size_t>(in.gcount());
        if (n == 0) break;
        encoded += static_cast<int64_t>(EncodedLength(std::string_view(block).substr(0, n)));
    }
    // Only a real read error counts as failure; end of file ends the loop normally.
    if (in.bad()) return -1;
    std::lock_guard<std::mutex> hold(m_lock);
    PackFacts& facts = m_packs[key];
    // An entry that is missing or stale is reset before the size is stored, so a size is never
    // kept under an older signature.
    if (facts.signature != signature) facts = {signature, true, -1};
    facts.encoded = encoded;
    return encoded;
}

// Lists the .wfp files of a folder, sorted by stem, and keeps only those whose header loads.
std::vector<Entry> TXContentFolder::Packs(const fs::path& root, const fs::path& dir) {
    std::vector<Entry> packs = ListFiles(root, dir, ".wfp");
    std::erase_if(packs, [&](const Entry& p) { return !OpensAsPack(p); });
    return packs;
}

// Each safe-named folder under editions/ is an edition; its packs are the folder's loadable packs,
// and its keys come from NAME.txt beside the folder, not inside it.
std::vector<TXPublishedEdition> TXContentFolder::Editions(const fs::path& root) {
    std::vector<TXPublishedEdition> out;
    for (const Entry& e : ListFolders(root, root / "editions")) {
        TXPublishedEdition ed{e.stem, Packs(root, e.path),
                              ReadKeys(root, root / "editions" / PathFromUtf8(e.stem + ".txt"))};
        // The number defaults to the pack count; an "edition" key overrides it through atoi, so a
        // value that is not a number gives 0.
        ed.number = static_cast<int>(ed.packs.size());
        if (auto it = ed.keys.find("edition"); it != ed.keys.end()) ed.number = std::atoi(it->second.c_str());
        out.push_back(std::move(ed));
    }
    return out;
}

// Valid lines of servers.txt are taken in order, up to kMaxServers; the list falls back to base
// alone when the file is missing or has no valid line.
std::string TXContentFolder::ServerList(const fs::path& root, const std::string& base) const {
    auto servers = MakeOwned<TXServerCollection>();
    // Cleared before filling so the answer holds only what is added here.
    servers->Clear();
    std::string bytes;
    if (ReadText(root, root / "servers.txt", bytes))
        for (const std::string& line : ParamLinesFromText(bytes))
            if (IsValidServerEntry(Trim(line)) && servers->Count() < kMaxServers)
                servers->AddServer(Trim(line));
    if (servers->Count() == 0) servers->AddServer(base);
    return WriteServerListData(*servers);
}

// Builds one item for each loadable pack in packs/, from cached bytes, then one item for each
// catalogue text whose stem matches no such pack.
std::string TXContentFolder::MainCatalogue(const fs::path& root, const std::string& base) {
    const fs::path catalogue = root / "catalogue";
    TXTocCollection toc;
    std::vector<std::string> packNames;
    for (const Entry& pack : Packs(root, root / "packs")) {
        packNames.push_back(pack.stem);
        const fs::path text = catalogue / PathFromUtf8(pack.stem + ".txt");
        // The signature covers the pack, its text and the .jpg and .png beside it, plus base,
        // since base is written into the download address.
        std::string sig = Signature({pack.real, text, catalogue / PathFromUtf8(pack.stem + ".jpg"),
                                     catalogue / PathFromUtf8(pack.stem + ".png")}) +
                          base;
        std::string bytes = CachedItem("pack:" + pack.stem, sig, [&]() -> std::string {
            TXFotoPack header;
            if (!LoadHeader(pack.real, header)) return {};  // only packs that open are offered
            TXTocCollection holder;
            TXTocItem* item = holder.Add();
            item->SetName(pack.stem);
            auto keys = ReadKeys(root, text);
            // Caption falls back from the text's keys to the pack's title and then to the stem;
            // the description falls back to the pack's description, both turned into rich text.
            if (!SetTexts(keys, "caption", item->Caption, false))
                CopyTexts(header.Header.Title, item->Caption, false);
            if (item->Caption.IsEmpty()) item->Caption.SetText(9, pack.stem);
            if (!SetTexts(keys, "description", item->Rtf, true))
                CopyTexts(header.Header.Description, item->Rtf, true);
            item->TocDate = header.Header.PackDate;
            // The pack's date stands unless the text gives a "date" key; likewise the "group" key
            // overrides the pack's group.
            if (auto it = keys.find("date"); it != keys.end()) ParseDateTime(it->second, item->TocDate);
            item->GroupName = keys.count("group") ? keys["group"] : header.Header.GroupName;
            // A picture beside the text wins; otherwise the pack's own thumbnail is used when it
            // has one.
            if (!LoadPicture(root, catalogue, pack.stem, item->Data()) && !header.Header.Thn->IsEmpty())
                item->Data().LoadFromObject(header.Header.Thn.get());
            TXTocActionItem* download = item->Actions.AddAction("download", "Download", 9);
            download->SetHit(xhtDownload);
            TXDownloadArgument arg;
            // Example: pack file "a b.wfp" with base B gives B + "/packs/a%20b.wfp", the same path
            // FileFor serves.
            arg.Url = base + AddressPath("/packs/" + Utf8FromPath(pack.path.filename()));
            arg.File = "<data>Pictures\\" + Utf8FromPath(pack.path.filename());
            download->Arguments.SetText(9, WriteDownloadArgument(arg));
            item->Action = "download";
            item->ImageAction = "download";
            // A web action is added only for a url that passes IsSafeWebAddress; the button text
            // comes from "link" or is "More".
            if (auto it = keys.find("url"); it != keys.end() && IsSafeWebAddress(it->second)) {
                TXTocActionItem* web =
                    item->Actions.AddAction("web", keys.count("link") ? keys["link"] : "More", 9);
                web->SetHit(xhtWeb);
                web->Args = it->second;
            }
            return ItemBytes(holder);
        });
        // Empty bytes mean the header did not load, and no item is added.
        if (!bytes.empty()) LoadTocItemFromBytes(*toc.Add(), bytes);
    }
    // Items of their own: a text without a pack (a group definition, a web page).
    for (const Entry& text : ListFiles(root, catalogue, ".txt")) {
        // Texts named after a pack were already used for that pack's item.
        if (std::find(packNames.begin(), packNames.end(), text.stem) != packNames.end()) continue;
        auto keys = ReadKeys(root, text.path);
        TXTocItem* item = toc.Add();
        item->SetName(text.stem);
        if (!SetTexts(keys, "caption", item->Caption, false)) item->Caption.SetText(9, text.stem);
        SetTexts(keys, "description", item->Rtf, true);
        if (auto it = keys.find("date"); it != keys.end()) ParseDateTime(it->second, item->TocDate);
        if (auto it = keys.find("group"); it != keys.end()) item->GroupName = it->second;
        LoadPicture(root, catalogue, text.stem, item->Data());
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

// Lists each edition with its number and address in TocData and its texts, date, group and picture
// from its own text file.
std::string TXContentFolder::EditionsCatalogue(const fs::path& root, const std::string& base) {
    TXTocCollection toc;
    for (const TXPublishedEdition& ed : Editions(root)) {
        TXTocItem* item = toc.Add();
        item->SetName(ed.name);
        // Example: edition "demo" with three packs and no "edition" key gives
        // "<edition>3</edition><url>" plus the encoded form of base + "/editions/demo/" and
        // "</url>".
        item->TocData = "<edition>" + std::to_string(ed.number) + "</edition><url>" +
                        EncodeTagEntities(base + AddressPath("/editions/" + ed.name + "/")) + "</url>";
        if (!SetTexts(ed.keys, "caption", item->Caption, false)) item->Caption.SetText(9, ed.name);
        SetTexts(ed.keys, "description", item->Rtf, true);
        if (auto it = ed.keys.find("date"); it != ed.keys.end()) ParseDateTime(it->second, item->TocDate);
        if (auto it = ed.keys.find("group"); it != ed.keys.end()) item->GroupName = it->second;
        // Without a picture beside the edition's text, the thumbnail of its first pack by stem is
        // used.
        if (!LoadPicture(root, root / "editions", ed.name, item->Data()) && !ed.packs.empty()) {
            TXFotoPack header;
            if (LoadHeader(ed.packs.front().real, header) && !header.Header.Thn->IsEmpty())
                item->Data().LoadFromObject(header.Header.Thn.get());
        }
    }
    return WriteTocAnswerData(toc);
}

// One "name_number" line for each edition, as "demo_3".
std::string TXContentFolder::EditionTest(const fs::path& root) {
    TXStrings lines;
    for (const TXPublishedEdition& ed : Editions(root))
        lines.push_back(ed.name + "_" + std::to_string(ed.number));
    return Lines(lines);
}

// Lists the pack stems of the requested editions, in edition order and then pack order; unknown
// names add nothing.
std::string TXContentFolder::EditionFiles(const fs::path& root, const std::string& edids) {
    TXStrings wanted;
    // Ids may be separated by ";" or by line breaks, and each is trimmed.
    for (const std::string& id : ParamLinesFromText(TXMacros::ReplaceAll(edids, {{";", "\n"}})))
        wanted.push_back(Trim(id));
    TXStrings lines;
    for (const TXPublishedEdition& ed : Editions(root))
        if (std::find(wanted.begin(), wanted.end(), ed.name) != wanted.end())
            for (const Entry& p : ed.packs) lines.push_back(p.stem);
    return Lines(lines);
}

// Edition packs are searched before packs/, so when stems collide the first edition's pack is the
// one sent; no match gives false, which Answer turns into a refusal.
bool TXContentFolder::PackFiles(const fs::path& root, const std::string& name, TXContentAnswer& answer) {
    std::vector<Entry> candidates;
    for (const TXPublishedEdition& ed : Editions(root))
        candidates.insert(candidates.end(), ed.packs.begin(), ed.packs.end());
    for (const Entry& p : Packs(root, root / "packs")) candidates.push_back(p);
    // Only the first candidate with a matching stem is tried; a failure on it returns false
    // without looking further.
    for (const Entry& p : candidates) {
        if (p.stem != name) continue;
        std::error_code ec;
        const auto size = fs::file_size(p.real, ec);
        const int64_t encoded = EncodedSize(p);
        // Both the size and the encoded length are needed up front, since the reader checks the
        // stream against them.
        if (ec || encoded < 0) return false;
        // The answer is made by the filers around a stand-in for the bytes, which go in its place.
        TXWfpCollection files;
        TXWfpItem* item = files.Add();
        item->SetName(p.stem);
        item->Data = kPackBytes;
        std::string whole = WriteCgiAnswer(cgiData, cgiPlain, WriteWfpAnswerData(files));
        // The marker's first occurrence splits the filer output into the head before the file and
        // the tail after it.
        const size_t at = whole.find(kPackBytes);
        if (at == std::string::npos) return false;
        answer.Head = whole.substr(0, at);
        answer.Tail = whole.substr(at + kPackBytes.size());
        answer.File = Utf8FromPath(p.real);
        answer.FileSize = size;
        answer.EncodedSize = static_cast<uint64_t>(encoded);
        return true;
    }
    return false;
}

// ---- ads ----

namespace {

// A published ad: its billboard, its name, its texts and its picture.
struct TXPublishedAd {
    std::string billboard, name;
    fs::path text, picture;
    std::map<std::string, std::string> keys;
    // The later of the picture's and the text's times; a missing text counts as the clock's epoch.
    fs::file_time_type changed{};
};

// Errors give the file clock's epoch, so a missing file never wins a comparison of times.
fs::file_time_type ChangedAt(const fs::path& p) {
    std::error_code ec;
    auto t = fs::last_write_time(p, ec);
    return ec ? fs::file_time_type{} : t;
}

// The ads of "ads/BILLBOARD/": every picture (".png", ".jpg") with a safe name, with the keys of the text
// file of the same name beside it.
std::vector<TXPublishedAd> PublishedAds(const fs::path& root) {
    std::vector<TXPublishedAd> ads;
    if (root.empty()) return ads;
    for (const Entry& billboard : ListFolders(root, root / "ads")) {
        // A billboard folder named "Data", in any case, is not treated as a billboard.
        if (SameTextAscii(billboard.stem, "Data")) continue;
        std::map<std::string, TXPublishedAd> found;
        // .png is listed first, so a .png and a .jpg with the same stem give one ad with the .png
        // picture.
        for (const char* ext : {".png", ".jpg"})
            for (const Entry& picture : ListFiles(root, billboard.real, ext)) {
                if (found.count(picture.stem)) continue;
                TXPublishedAd ad;
                ad.billboard = billboard.stem;
                ad.name = picture.stem;
                ad.picture = picture.real;
                ad.text = billboard.real / PathFromUtf8(picture.stem + ".txt");
                ad.keys = ReadKeys(root, ad.text);
                ad.changed = std::max(ChangedAt(picture.real), ChangedAt(ad.text));
                found[picture.stem] = std::move(ad);
            }
        // The map orders a billboard's ads by name; billboards themselves come in ListFolders
        // order.
        for (auto& [name, ad] : found) ads.push_back(std::move(ad));
    }
    return ads;
}

// Accepts only one to nine decimal digits, so the value stays below 1000000000 and cannot
// overflow; "30" gives 30, while "", "3a" and ten-digit values give def.
uint32_t NumberKey(const std::map<std::string, std::string>& keys, const char* key, uint32_t def = 0) {
    auto it = keys.find(key);
    if (it == keys.end() || it->second.empty() || it->second.size() > 9) return def;
    uint32_t n = 0;
    for (char c : it->second) {
        if (c < '0' || c > '9') return def;
        n = n * 10 + static_cast<uint32_t>(c - '0');
    }
    return n;
}

std::string TextKey(const std::map<std::string, std::string>& keys, const char* key) {
    auto it = keys.find(key);
    return it == keys.end() ? std::string() : it->second;
}

// "2026-05-01" or "01.05.2026" as the stored date text.
std::string DateKey(const std::map<std::string, std::string>& keys, const char* key) {
    std::string v = TextKey(keys, key);
    // "YYYY-MM-DD" is rewritten as "DD.MM.YYYY"; other texts pass unchanged to AdDateFromText, and
    // the result is written back out as the stored date text.
    if (v.size() == 10 && v[4] == '-' && v[7] == '-')
        v = v.substr(8, 2) + "." + v.substr(5, 2) + "." + v.substr(0, 4);
    return AdDateText(AdDateFromText(v));
}

uint32_t SecondsSinceEpoch(fs::file_time_type t) {
    const auto system = std::chrono::file_clock::to_sys(t);
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count();
    // Times before the epoch give 0 and times past the 32-bit range are clamped to UINT32_MAX.
    return s <= 0 ? 0 : static_cast<uint32_t>(std::min<int64_t>(s, UINT32_MAX));
}

// Example: billboard "Desktop1" and name "spring" give "/ads/Desktop1/spring.part"; AdPartFor
// matches requests against this exact text.
std::string PartAddress(const TXPublishedAd& ad) {
    return "/ads/" + AddressPath(ad.billboard) + "/" + AddressPath(ad.name) + ".part";
}

}  // namespace

// Lists at most kMaxAnswerAds ads, each with settings from its text's keys and a part address from
// which the client fetches the picture.
std::string TXContentFolder::AdvAnswer(const fs::path& root) {
    auto answer = MakeOwned<TXMLAdvData>();
    for (const TXPublishedAd& published : PublishedAds(root)) {
        if (answer->Ads.Count() >= kMaxAnswerAds) break;
        const auto& k = published.keys;
        TXMLAdItem* ad = answer->Ads.Add();
        ad->SetName(published.name);
        ad->Billboard = published.billboard;
        const std::string language = TextKey(k, "language");  // hexadecimal, as in "0407"
        // A missing language key gives id 0; otherwise the text is parsed as hexadecimal, so
        // "0407" gives 1031.
        ad->SetLgID(language.empty() ? 0
                                     : static_cast<uint32_t>(std::strtoul(language.c_str(), nullptr, 16)));
        ad->ClientID = TextKey(k, "client");
        // Without an "update" key the ad's update stamp is the newest change time of its files, so
        // editing the picture or text changes it.
        ad->Update = NumberKey(k, "update", SecondsSinceEpoch(published.changed));
        if (k.count("category")) ad->Category = AdCategoryFromText(TextKey(k, "category"));
        if (k.count("subcategory")) ad->SubCategory = AdSubCategoryFromText(TextKey(k, "subcategory"));
        if (k.count("expires")) ad->Expires = AdExpiresFromText(TextKey(k, "expires"));
        ad->DateStart = AdDateFromText(DateKey(k, "start"));
        ad->DateEnds = AdDateFromText(DateKey(k, "ends"));
        ad->XDays = NumberKey(k, "days");
        ad->XTimes = NumberKey(k, "times");
        ad->ShowSeconds = NumberKey(k, "seconds");
        ad->Part->SetFormat(adfSimpleMap);
        ad->Part->SetName(published.name);
        // The part address is relative to the server; AdPartFor answers it.
        ad->Part->URL = PartAddress(published);
    }
    return WriteAdvAnswerData(*answer);
}

// The newest change among the ads folder, its billboard folders and each ad's files, as local
// "YYYY.MM.DD HH:MM" text.
std::string TXContentFolder::AdvStamp(const fs::path& root) {
    fs::file_time_type newest = ChangedAt(root / "ads");
    for (const Entry& billboard : root.empty() ? std::vector<Entry>() : ListFolders(root, root / "ads"))
        newest = std::max(newest, ChangedAt(billboard.real));
    for (const TXPublishedAd& ad : PublishedAds(root)) newest = std::max(newest, ad.changed);
    // The file clock is converted through the system clock because localtime_r takes a time_t.
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(newest));
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%04d.%02d.%02d %02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min);
    return text;
}

// The part addresses of all current ads, in the same form AdPartFor accepts.
std::vector<std::string> TXContentFolder::AdPartPaths() {
    std::vector<std::string> paths;
    for (const TXPublishedAd& published : PublishedAds(RealRoot(m_folder)))
        paths.push_back(PartAddress(published));
    return paths;
}

// Builds a simple-map part from the ad's picture and, for an http or https link, a web hit with
// its hint; false when no ad has this address or the picture does not load.
bool TXContentFolder::AdPartFor(const std::string& path, std::string& bytes) {
    const fs::path root = RealRoot(m_folder);
    for (const TXPublishedAd& published : PublishedAds(root)) {
        if (PartAddress(published) != path) continue;
        TXAdPart part;
        part.SetFormat(adfSimpleMap);
        auto* map = static_cast<TXSimpleMapObject*>(part.Content());
        if (!map->LoadFromFile(Utf8FromPath(published.picture))) return false;
        const std::string link = TextKey(published.keys, "link");
        // Only web pages: an ad never starts anything else.
        if (link.starts_with("http://") || link.starts_with("https://")) {
            map->Hit->SetHit(xhtWeb);
            map->Hit->Command = link;
            map->Hit->Hint = TextKey(published.keys, "hint");
        }
        return SaveAdContent(part, bytes);
    }
    return false;
}

bool TXContentFolder::Answer(const std::string& script, const std::map<std::string, std::string>& params,
                             const std::string& base, TXContentAnswer& answer) {
    auto param = [&](const char* name) {
        auto it = params.find(name);
        return it == params.end() ? std::string() : it->second;
    };
    // Reset first so no head, tail or file of an earlier answer can leak into this one.
    answer = {};
    // Resolved on each call, so a folder that is removed or relinked takes effect at once.
    const fs::path root = RealRoot(m_folder);
    if (script == kServerListScript) {
        answer.Head = WriteCgiAnswer(cgiData, cgiEncoded, ServerList(root, base));
    } else if (script == kTocScript) {
        // A missing folder still gets a data answer, with an empty catalogue.
        answer.Head = WriteCgiAnswer(cgiData, cgiPlain, root.empty() ? "" : MainCatalogue(root, base));
    } else if (script == kEditionsScript) {
        answer.Head = param("test") == "test"
                          ? WriteCgiAnswer(cgiData, cgiPlain, EditionTest(root))
                          : WriteCgiAnswer(cgiData, cgiPlain, EditionsCatalogue(root, base));
    } else if (script == kAdvScript) {
        answer.Head = param("timestamp") == "timestamp" ? WriteCgiAnswer(cgiData, cgiPlain, AdvStamp(root))
                                                        : WriteCgiAnswer(cgiData, cgiPlain, AdvAnswer(root));
    } else if (script == kFotoScript) {
        // Without "idw" the script lists the packs of the editions in "edids"; with it, the named
        // pack is streamed, or the request is refused when it cannot be found or measured.
        if (!params.count("idw"))
            answer.Head = WriteCgiAnswer(cgiData, cgiPlain, EditionFiles(root, param("edids")));
        else if (root.empty() || !PackFiles(root, param("idw"), answer))
            answer.Head = WriteCgiAnswer(cgiRefused);
    } else {
        // Only an unknown script gives false; every known script yields an answer, even if it is
        // empty or a refusal.
        return false;
    }
    return true;
}

// Loadable packs of packs/, or none when the folder is gone.
std::vector<TXPublishedFile> TXContentFolder::PublishedPacks() {
    const fs::path root = RealRoot(m_folder);
    return root.empty() ? std::vector<TXPublishedFile>() : Packs(root, root / "packs");
}

// All editions, or none when the folder is gone.
std::vector<TXPublishedEdition> TXContentFolder::PublishedEditions() {
    const fs::path root = RealRoot(m_folder);
    return root.empty() ? std::vector<TXPublishedEdition>() : Editions(root);
}

// Maps an address to the real path of a published pack, or to empty; only files the pack listings
// accepted can be returned.
std::string TXContentFolder::FileFor(const std::string& path) {
    const fs::path root = RealRoot(m_folder);
    if (root.empty()) return {};
    std::vector<std::string> parts;
    // Splitting starts after the first character, the leading slash: "/packs/a.wfp" gives
    // {"packs", "a.wfp"}, and "/packs/" gives {"packs", ""}, which matches nothing.
    for (size_t start = 1; start <= path.size();) {
        size_t slash = path.find('/', start);
        parts.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    auto find = [](const std::vector<Entry>& files, const std::string& name) -> std::string {
        for (const Entry& f : files)
            if (Utf8FromPath(f.path.filename()) == name) return Utf8FromPath(f.real);
        return {};
    };
    // The name must equal a listed file name exactly, extension included.
    if (parts.size() == 2 && parts[0] == "packs") return find(Packs(root, root / "packs"), parts[1]);
    if (parts.size() == 3 && parts[0] == "editions")
        for (const TXPublishedEdition& ed : Editions(root))
            if (ed.name == parts[1]) return find(ed.packs, parts[2]);
    return {};
}

// Fills a folder with the program's demo packs, copied to packs/ and to an edition "demo",
// catalogue texts, an edition text, two banner ads and a group item; why gets the reason when
// false is returned.
bool WriteDemoContent(const std::string& folder, std::string& why) {
    const fs::path pictures = PathFromUtf8(ProgramFolder()) / "Pictures";
    // The program's own packs may be links to anywhere on its drive.
    std::error_code error;
    // The root of the drive serves as the allowed root, so packs that link anywhere on that drive
    // are still listed.
    std::vector<Entry> packs = ListFiles(fs::weakly_canonical(pictures, error).root_path(), pictures, ".wfp");
    if (packs.empty()) {
        why = "no demo pack in " + Utf8FromPath(pictures);
        return false;
    }
    const fs::path root = PathFromUtf8(folder);
    std::error_code ec;
    for (const char* sub : {"packs", "catalogue", "editions"}) fs::create_directories(root / sub, ec);
    fs::create_directories(root / "editions" / "demo", ec);
    for (const Entry& p : packs) {
        // Each pack is copied twice, and existing copies are replaced, so running this again
        // refreshes the folder.
        fs::copy_file(p.path, root / "packs" / p.path.filename(), fs::copy_options::overwrite_existing, ec);
        fs::copy_file(p.path, root / "editions" / "demo" / p.path.filename(),
                      fs::copy_options::overwrite_existing, ec);
        if (ec) {
            why = ec.message();
            return false;
        }
        // Each pack's catalogue text gives the caption, description and group that MainCatalogue
        // reads.
        std::ofstream(root / "catalogue" / PathFromUtf8(p.stem + ".txt"))
            << "caption: " << p.stem << " photos\ndescription: The demo photos of Vexa.\ngroup: Photos\n";
    }
    std::ofstream(root / "editions" / "demo.txt") << "caption: Demo edition\ndescription: Every demo pack.\n";
    // One ad on the wallpaper's first place and one above the photo thumbnail window: small banners, each
    // leading to a web page.
    struct DemoAd {
        const char* billboard;
        int width, height;
        uint32_t frame, base;  // the colour of the frame, and the blue of the gradient
        const char* texts;
    };
    const DemoAd ads[] = {
        {"Desktop1", 240, 65, 0x2040C0, 0xC0,
         "link: http://127.0.0.1/vexa-demo-ad\nhint: Vexa calendar wallpapers\nseconds: 30\n"},
        {"UpdatedFloat", 300, 50, 0x603010, 0x40,
         "link: http://127.0.0.1/vexa-demo-packs\nhint: More photo packs for Vexa\nseconds: 30\n"},
    };
    for (const DemoAd& ad : ads) {
        const fs::path folder = root / "ads" / ad.billboard;
        fs::create_directories(folder, ec);
        TXBitmap banner(ad.width, ad.height, 24);
        for (int y = 0; y < banner.Height(); ++y)
            for (int x = 0; x < banner.Width(); ++x) {
                // The outer three pixels on each side form the frame.
                const bool frame = x < 3 || y < 3 || x >= banner.Width() - 3 || y >= banner.Height() - 3;
                // Red rises from 40 at the left toward 160 and green from 110 at the top toward
                // 190; at x = 120 of 240, red is 40 + 120 * 120 / 240 = 100.
                const uint32_t r = static_cast<uint32_t>(40 + x * 120 / banner.Width());
                const uint32_t g = static_cast<uint32_t>(110 + y * 80 / banner.Height());
                banner.SetPixel(x, y, 0xFF000000u | (frame ? ad.frame : (r << 16 | g << 8 | ad.base)));
            }
        std::string png;
        // The picture and its text share the stem, which PublishedAds pairs into one ad with its
        // link, hint and display seconds.
        if (!EncodePng(banner, png) || !SafeWriteFile(Utf8FromPath(folder / "vexa.png"), png)) {
            why = "the demo ad cannot be written";
            return false;
        }
        std::ofstream(folder / "vexa.txt") << ad.texts;
    }
    // A catalogue text without a pack of the same name becomes an item of its own in
    // MainCatalogue.
    std::ofstream(root / "catalogue" / "Photos.txt")
        << "group: group\ncaption: Photo packs\ndate: 2026-01-01\n";
    return true;
}

}  // namespace vx::tool
