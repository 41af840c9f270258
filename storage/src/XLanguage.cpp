/*
 * Keeps the program's translated texts and named binary items in one global TXLg, loads them from
 * language files through TXLgFiler, and tells registered listeners when that global language
 * changes. Words are held as lines of the form "KKKKKKKK=hex": eight hexadecimal key digits, then
 * the text's bytes in hexadecimal. SetWords writes that form, LoadWords parses it into m_words,
 * and Text decodes it back. TXLanguageList collects language files by reading only their headers
 * and orders the ones it offers. MakeCurrent then reads a whole project and fills TXLg::Current
 * from it. ParseLanguageSource builds such a project from a plain "number=text" source with "@"
 * header fields.
 */
#include "vexa/storage/XLanguage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "vexa/core/XErrors.h"
#include "vexa/core/XStrings.h"

namespace vx {

// Exposes the header fields to the property system; AppID and AppVer carry kLgAppID and kLgAppVer
// as their defaults.
void TXLgHeader::DescribeProperties(TXPropertyList& p) {
    using H = TXLgHeader;
    TXPropertyBuilder<H> b(p);
    b.String("Name", &H::LanguageName);
    b.Integer("AppID", &H::AppID, kLgAppID);
    b.Integer("AppVer", &H::AppVer, kLgAppVer);
    b.String("Revision", &H::Revision);
    b.String("Author", &H::Author);
    b.String("Contact", &H::Contact);
    b.String("Comments", &H::Comments);
    b.String("Data", &H::Data);
}

// Linear search by exact name: the first matching item wins, and nullptr means no item has that
// name.
TXBI* TXBCollection::Find(const std::string& name) const {
    for (int i = 0; i < Count(); ++i)
        if (auto* b = static_cast<TXBI*>(Item(i)); b->GetName() == name) return b;
    return nullptr;
}

namespace {
// Only the low four bits are used, so HexDigit(0x4A) gives 'A'.
char HexDigit(int v) {
    return "0123456789ABCDEF"[v & 15];
}
// Accepts both letter cases; -1 marks a character that is not a hexadecimal digit.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
// A hexadecimal key of one to eight digits.
bool ParseKey(const std::string& text, uint32_t& key) {
    if (text.empty() || text.size() > 8) return false;
    key = 0;
    for (char c : text) {
        const int v = HexValue(c);
        if (v < 0) return false;
        // Each digit shifts the earlier ones four bits up, so "1F" gives 1 and then 0x10 | 15 =
        // 0x1F. The eight-digit limit keeps a uint32_t from overflowing.
        key = key << 4 | static_cast<uint32_t>(v);
    }
    return true;
}
}  // namespace

// Each byte becomes two uppercase digits, high nibble first, so "Hi" becomes "4869" and the output
// is always twice the input length.
std::string EncodeLgValue(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size() * 2);
    for (unsigned char c : utf8) {
        out += HexDigit(c >> 4);
        out += HexDigit(c);
    }
    return out;
}

// Fails on an odd length or on any non-hexadecimal character; lowercase digits are accepted. After
// a failure utf8 holds the bytes decoded so far.
bool DecodeLgValue(const std::string& encoded, std::string& utf8) {
    utf8.clear();
    if (encoded.size() % 2) return false;
    for (size_t i = 0; i < encoded.size(); i += 2) {
        const int hi = HexValue(encoded[i]), lo = HexValue(encoded[i + 1]);
        if (hi < 0 || lo < 0) return false;
        utf8 += static_cast<char>(hi << 4 | lo);
    }
    return true;
}

// Replaces the whole Words stream. Each entry becomes "%08X=", the encoded value and CRLF, so key
// 5 with "Hi" gives "00000005=4869\r\n". The order and any duplicates are kept as given.
void TXLgProject::SetWords(const std::vector<std::pair<uint32_t, std::string>>& words) {
    std::string text;
    char key[16];
    for (const auto& [k, v] : words) {
        std::snprintf(key, sizeof key, "%08X=", k);
        text += key + EncodeLgValue(v) + "\r\n";
    }
    Words = TXMemoryStream(text);
}

// ---- the current language ----

TXLg& TXLg::Current() {
    // Created on the first call and the same instance is returned after that.
    static TXLg* current = New<TXLg>();
    return *current;
}

// The first entry with a matching key wins. A missing key or an undecodable value gives an empty
// string.
std::string TXLg::Text(uint32_t key) const {
    for (const auto& [k, v] : m_words) {
        if (k != key) continue;
        std::string text;
        if (!DecodeLgValue(v, text)) return {};
        // Only for keys below 0x80000000 do the six characters "#13#10" become CRLF, so "a#13#10b"
        // becomes "a\r\nb". Keys with the top bit set keep their text exactly as decoded.
        if (key < 0x80000000u)
            for (size_t at = 0; (at = text.find("#13#10", at)) != std::string::npos; at += 2)
                text.replace(at, 6, "\r\n");
        return text;
    }
    return {};
}

// Keys come in load order, with duplicates included.
std::vector<uint32_t> TXLg::Keys() const {
    std::vector<uint32_t> keys;
    for (const auto& w : m_words) keys.push_back(w.first);
    return keys;
}

// The text of key 1 read as a decimal number. Empty text or trailing characters give 0, so "12"
// gives 12 and "12a" gives 0.
uint32_t TXLg::LanguageID() const {
    const std::string t = Text(1);
    char* end = nullptr;
    const unsigned long v = std::strtoul(t.c_str(), &end, 10);
    return t.empty() || *end ? 0 : static_cast<uint32_t>(v);
}

std::string TXLg::LanguageIDHex() const {
    char buf[16];
    // Lowercase hexadecimal with at least four digits, so an ID of 12 gives "000c".
    std::snprintf(buf, sizeof buf, "%04x", LanguageID());
    return buf;
}

// Returns a reference either to the named item's bytes or to a static empty string. The reference
// stays valid only as long as the item does.
const std::string& TXLg::Binary(const std::string& name) const {
    static const std::string empty;
    const TXBI* b = m_items.Find(name);
    return b ? b->Data().Bytes() : empty;
}

TXBI* TXLg::AddBinary(const std::string& dataClass, TXStream& stream, const std::string& name) {
    // The item is added before loading so that LoadFromStream fills it in place.
    auto* b = static_cast<TXBI*>(m_items.Add());
    if (!b->Data().LoadFromStream(dataClass, stream)) {
        // On failure the item just added, which is the last one, is removed again; the name is set
        // only on success.
        m_items.Delete(m_items.Count() - 1);
        return nullptr;
    }
    b->SetName(name);
    return b;
}

// Reads from the current position (or from the start when rewind is set) to the end. It appends to
// m_words without clearing it.
void TXLg::LoadWords(TXStream& stream, bool rewind) {
    if (rewind) stream.SetPosition(0);
    // std::max keeps the size at zero when the position lies past the end.
    std::string text(static_cast<size_t>(std::max<int64_t>(0, stream.GetSize() - stream.Position())), '\0');
    // Shrinks the buffer to the bytes Read actually returned.
    text.resize(static_cast<size_t>(stream.Read(text.data(), static_cast<int64_t>(text.size()))));
    size_t start = 0;
    while (start < text.size()) {
        // Lines split on either CR or LF; the empty piece between a CR and its LF is dropped later
        // because it has no '='.
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const size_t eq = line.find('=');
        uint32_t key = 0;
        // Lines without '=', with a key that is not one to eight hex digits, or with key 0 are
        // skipped rather than failing the load.
        if (eq == std::string::npos || !ParseKey(line.substr(0, eq), key) || key == 0) continue;
        m_words.emplace_back(key, line.substr(eq + 1));
    }
    Changed();
}

// Sends no notification; Fill relies on the one LoadWords sends.
void TXLg::ClearLanguage() {
    m_words.clear();
    m_items.Clear();
}

// Copies the Notify flag too, so a copy made into Current notifies only if the source had it set.
void TXLg::CopyFrom(const TXLg& other) {
    m_words = other.m_words;
    m_items.Assign(&other.m_items);
    Notify = other.Notify;
    Changed();
}

// The project's items are copied with Assign into fresh items. The words are then re-read from the
// start of project.Words whatever its position, and LoadWords sends the single notification.
void TXLg::Fill(TXLgProject& project) {
    ClearLanguage();
    for (int i = 0; i < project.Items.Count(); ++i) {
        auto* source = static_cast<TXBI*>(project.Items.Item(i));
        auto* b = static_cast<TXBI*>(m_items.Add());
        b->Assign(source);
    }
    LoadWords(project.Words, true);
}

void TXLg::Changed() {
    // Only the global instance with Notify set reaches the listeners; copies and other instances
    // change silently.
    if (Notify && this == &Current()) TXLgListeners::Instance().NotifyAll();
}

// ---- listeners ----

TXLgListeners& TXLgListeners::Instance() {
    static TXLgListeners listeners;
    return listeners;
}

void TXLgListeners::Register(const TXProc& proc, const void* owner) {
    // Duplicates are allowed, and one owner may register several procedures.
    m_listeners.emplace_back(proc, owner);
    // Runs the new procedure at once unless notifications are suspended, so it can apply the
    // current language immediately.
    if (!Suspended() && proc) proc();
}

void TXLgListeners::Unregister(const void* owner) {
    // Removes every entry registered for that owner.
    std::erase_if(m_listeners, [&](const auto& l) { return l.second == owner; });
}

void TXLgListeners::NotifyAll() {
    // Notifications made while suspended are dropped, not queued; Resume(true) sends one
    // afterwards.
    if (Suspended()) return;
    const auto round = m_listeners;  // a procedure may register or unregister
    // The exception is swallowed here, so callers such as Changed never see it.
    try {
        for (const auto& [proc, owner] : round)
            if (proc) proc();
    } catch (...) {
        // a failing procedure ends the round
    }
}

void TXLgListeners::Resume(bool notify) {
    // The counter never drops below zero. With two suspensions pending, the first Resume(true)
    // only decrements it and the second notifies.
    if (m_suspended > 0) --m_suspended;
    if (notify && !Suspended()) NotifyAll();
}

// ---- filer ----

namespace {
// For a main object that is a TXLgProject it stores the project's Words stream under "Words";
// everything else goes to the base group.
class TXLgFilerGroup : public TXRStreamItemsFilerGroup {
    VX_CLASS(TXLgFilerGroup, TXRStreamItemsFilerGroup)
public:
    TXLgFilerGroup() { ElementVersion = 4; }
    void RegisterData(TXObject* owner, bool isMain, TXDataIndexCollection& index) override {
        if (auto* p = isMain ? dynamic_cast<TXLgProject*>(owner) : nullptr)
            BindStream(index, "Words", p->Words, true);
        else
            TXRStreamItemsFilerGroup::RegisterData(owner, isMain, index);
    }
    // Uses the same name and stream as RegisterData and differs only in the last argument.
    void BindData(TXObject* owner, bool isMain, TXDataIndexCollection& index) override {
        if (auto* p = isMain ? dynamic_cast<TXLgProject*>(owner) : nullptr)
            BindStream(index, "Words", p->Words, false);
        else
            TXRStreamItemsFilerGroup::BindData(owner, isMain, index);
    }
};
}  // namespace

// The identity is built from the header's AppID and AppVer, so callers set those before loading,
// as AddLanguageStream and Read do.
void TXLgFiler::Prepare(TXObject* obj, int kind) {
    TXRStreamFiler::Prepare(obj, kind);
    auto* header = dynamic_cast<TXLgHeader*>(obj);
    if (!header) return;
    Identity = TXQIdentity{
        100, static_cast<int32_t>(header->AppID), static_cast<int32_t>(header->AppVer), 0, 0, "Language"};
    // Kind 0 with a project reads or writes everything, including Items. Kind 1 adds a header-only
    // group. Any other combination sets only the identity.
    if (auto* project = dynamic_cast<TXLgProject*>(obj); project && kind == 0) {
        AddGroup<TXLgFilerGroup>(project, "Language", &project->Items);
    } else if (kind == 1) {
        auto* g = AddGroup<TXLgFilerGroup>(header, "Language");
        g->ReadOptions = FilerOptions({1});  // the header only: the words are not read
    }
}

// ---- offered languages ----

bool TXLanguageList::AddLanguageStream(const unsigned char* data, size_t size) {
    // The header is read from a copy of the bytes, but only the data pointer is kept. Read later
    // rebuilds its stream from that pointer, so the buffer must outlive the list.
    if (!data || size == 0) return false;
    auto header = MakeOwned<TXLgHeader>();
    header->AppID = AppID;
    header->AppVer = AppVer;
    TXMemoryStream s(std::string(reinterpret_cast<const char*>(data), size));
    ClearError();
    // The error state is cleared before and after the load, so a rejected file leaves no error
    // behind.
    if (!LoadObjectFromStream(*header, FilerOf<TXLgFiler>(), 1, s) || GetErrorCode() != 0) {
        ClearError();
        return false;
    }
    // A second file with an LgID already known is refused and the first one stays.
    for (const Known& k : m_known)
        if (k.header->LgID() == header->LgID()) return false;
    m_known.push_back({std::move(header), data, size});
    RebuildOffered();
    return true;
}

void TXLanguageList::SetPreferred(const std::vector<uint32_t>& lgIds) {
    m_preferred = lgIds;
    RebuildOffered();
}

void TXLanguageList::RebuildOffered() {
    // The selection is remembered by header pointer because indices change in the rebuild.
    const TXLgHeader* current = m_current >= 0 ? m_offered[static_cast<size_t>(m_current)] : nullptr;
    m_offered.clear();
    // Preferred IDs are taken in their given order, each header at most once.
    for (uint32_t id : m_preferred)
        for (const Known& k : m_known)
            if (k.header->LgID() == id &&
                std::find(m_offered.begin(), m_offered.end(), k.header.get()) == m_offered.end())
                m_offered.push_back(k.header.get());
    // When no preferred ID matches, every known language is offered.
    if (m_offered.empty())
        for (const Known& k : m_known) m_offered.push_back(k.header.get());
    // Headers with LgID 9 sort first, the rest by CompareTextAscii of their names. The sort is
    // stable, so equal names keep their earlier order.
    std::stable_sort(m_offered.begin(), m_offered.end(), [](const TXLgHeader* a, const TXLgHeader* b) {
        if ((a->LgID() == 9) != (b->LgID() == 9)) return a->LgID() == 9;
        return CompareTextAscii(a->LanguageName, b->LanguageName) < 0;
    });
    auto it = std::find(m_offered.begin(), m_offered.end(), current);
    // The selection follows its header to its new index, or becomes -1 when that header is no
    // longer offered.
    m_current = current && it != m_offered.end() ? static_cast<int>(it - m_offered.begin()) : -1;
}

int TXLanguageList::IndexOf(uint32_t lgId) const {
    // The first offered language with that ID; -1 if none.
    for (int i = 0; i < LanguageCount(); ++i)
        if (Offered(i).LgID() == lgId) return i;
    return -1;
}

// Matches by header pointer, not by ID.
const TXLanguageList::Known* TXLanguageList::KnownOf(const TXLgHeader* h) const {
    for (const Known& k : m_known)
        if (k.header.get() == h) return &k;
    return nullptr;
}

// Reads the full project (kind 0) from the stored bytes. AppID and AppVer are set first because
// Prepare builds the expected identity from them.
bool TXLanguageList::Read(const Known& k, TXLgProject& project) const {
    project.AppID = AppID;
    project.AppVer = AppVer;
    TXMemoryStream s(std::string(reinterpret_cast<const char*>(k.data), k.size));
    ClearError();
    const bool ok = LoadObjectFromStream(project, FilerOf<TXLgFiler>(), 0, s) && GetErrorCode() == 0;
    ClearError();
    return ok;
}

int TXLanguageList::MakeCurrent(int index) {
    // Returns the index actually made current, which may be a fallback. On -1 neither the current
    // language nor m_current changes.
    if (index < 0 || index >= LanguageCount()) return -1;
    auto project = MakeOwned<TXLgProject>();
    int chosen = index;
    const Known* k = KnownOf(m_offered[static_cast<size_t>(index)]);
    bool ok = k && Read(*k, *project);
    // The fallback: the first offered language that has its file built in and reads.
    for (chosen = ok ? index : 0; !ok && chosen < LanguageCount(); ++chosen) {
        project = MakeOwned<TXLgProject>();
        const Known* fallback = KnownOf(m_offered[static_cast<size_t>(chosen)]);
        ok = fallback && fallback->data && Read(*fallback, *project);
        if (ok) break;
    }
    if (!ok) return -1;
    // Fill notifies the listeners through LoadWords.
    TXLg::Current().Fill(*project);
    m_current = chosen;
    return chosen;
}

bool ParseLanguageSource(const std::string& text, TXLgProject& out, std::string& error,
                         const std::string& folder) {
    std::vector<std::pair<uint32_t, std::string>> words;
    std::vector<uint32_t> seen;
    size_t start = 0;
    for (int lineNo = 1; start < text.size(); ++lineNo) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Accepts both LF and CRLF line ends.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const size_t eq = line.find('=');
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(lineNo) + ": " + why;
            return false;
        };
        if (eq == std::string::npos) return fail("no \"=\"");
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key[0] == '@') {
            const std::string field = key.substr(1);
            if (field == "Name")
                out.LanguageName = value;
            else if (field == "LgID")
                out.SetLgID(static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 10)));
            else if (field == "Author")
                out.Author = value;
            else if (field == "Contact")
                out.Contact = value;
            else if (field == "Comments")
                out.Comments = value;
            else if (field == "Revision")
                out.Revision = value;
            else if (field == "Item") {
                // Splits at the first space, so the file part may itself contain spaces. The path
                // is folder followed directly by the file name, so folder must carry its own
                // trailing separator.
                const size_t space = value.find(' ');
                const std::string name = value.substr(0, space);
                const std::string file = space == std::string::npos ? std::string() : value.substr(space + 1);
                if (name.empty() || file.empty()) return fail("@Item needs a name and a file");
                if (out.Items.Find(name)) return fail("item \"" + name + "\" given twice");
                auto* item = static_cast<TXBI*>(out.Items.Add());
                if (!item->Data().LoadFromFile(folder + file)) return fail("cannot read " + folder + file);
                item->SetName(name);
            } else
                return fail("unknown header field \"" + field + "\"");
            continue;
        }
        // The whole key must be a decimal number from 1 to 0xFFFFFFFF. "12=Hello" gives (12,
        // "Hello"), while "0=x" or "12a=x" fails.
        char* stop = nullptr;
        const unsigned long number = std::strtoul(key.c_str(), &stop, 10);
        if (key.empty() || *stop || number == 0 || number > 0xFFFFFFFFul)
            return fail("the number must be 1 or more");
        const auto n = static_cast<uint32_t>(number);
        if (std::find(seen.begin(), seen.end(), n) != seen.end())
            return fail("number " + key + " given twice");
        seen.push_back(n);
        words.emplace_back(n, value);
    }
    // Checked after all lines, so the header fields may appear anywhere in the source.
    if (out.LanguageName.empty() || out.LgID() == 0) {
        error = "the header needs @Name and @LgID";
        return false;
    }
    // Values are stored raw here and hex-encoded by SetWords; "#13#10" stays literal until Text
    // turns it into CRLF.
    out.SetWords(words);
    return true;
}

void RegisterLanguageClasses() {
    // The stream filer classes are registered before the language classes.
    RegisterStreamFilerClasses();
    TXClassRegistry::RegisterClasses<TXLgHeader, TXLgProject, TXBI>();
}

}  // namespace vx
