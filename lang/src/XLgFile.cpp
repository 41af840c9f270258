/*
 * Defines how a language file is stored: the header's named properties, the Words stream and the
 * binary items, together with the filer group that binds them. TXLgFiler::Prepare takes the
 * identity from the header's AppID and AppVer. It then chooses between a full read of a
 * TXLgProject (kind 0) and a header-only read (kind 1), and TXLanguageList uses kind 1 to list
 * languages and kind 0 to load one. Word values are stored hex-encoded, one "KEY=VALUE" line per
 * word, and SetWords writes exactly the form that TXLg::LoadWords parses.
 */
#include "vexa/lang/XLgFile.h"

#include "vexa/core/XErrors.h"
#include "vexa/core/XStrings.h"

namespace vx {

void TXLgHeader::DescribeProperties(TXPropertyList& p) {
    using H = TXLgHeader;
    TXPropertyBuilder<H> b(p);
    // The file's property "Name" maps to LanguageName, and every other property maps to the member
    // of the same name.
    b.String("Name", &H::LanguageName);
    b.Integer("AppID", &H::AppID, kLgAppID);
    b.Integer("AppVer", &H::AppVer, kLgAppVer);
    b.String("Revision", &H::Revision);
    b.String("Author", &H::Author);
    b.String("Contact", &H::Contact);
    b.String("Comments", &H::Comments);
    b.String("Data", &H::Data);
}

// The search is linear, the first item whose name matches exactly wins, and null means none.
TXBI* TXBCollection::Find(const std::string& name) const {
    for (int i = 0; i < Count(); ++i)
        if (auto* b = static_cast<TXBI*>(Item(i)); b->GetName() == name) return b;
    return nullptr;
}

std::string EncodeLgValue(const std::string& utf8) {
    // Hex encoding keeps '=' and line breaks in a text from breaking the one-line "KEY=VALUE"
    // format.
    return BytesToHex(utf8);
}

bool DecodeLgValue(const std::string& encoded, std::string& utf8) {
    // On failure TXLg::Text treats the word as empty.
    return HexToBytes(encoded, utf8, false);
}

void TXLgProject::SetWords(const std::vector<std::pair<uint32_t, std::string>>& words) {
    std::string text;
    char key[16];
    for (const auto& [k, v] : words) {
        // Each key is written as eight uppercase hex digits, so word 10 starts "0000000A=" and
        // ends with CRLF. Order is kept, and a key of 0 would be written but skipped by LoadWords.
        std::snprintf(key, sizeof key, "%08X=", k);
        text += key + EncodeLgValue(v) + "\r\n";
    }
    // The whole Words stream is replaced, not added to.
    Words = TXMemoryStream(text);
}

// ---- filer ----

namespace {
// For the main TXLgProject, the Words stream is bound under the name "Words", with true when
// registering and false when binding. Every other object is handled by the base group.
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
    void BindData(TXObject* owner, bool isMain, TXDataIndexCollection& index) override {
        if (auto* p = isMain ? dynamic_cast<TXLgProject*>(owner) : nullptr)
            BindStream(index, "Words", p->Words, false);
        else
            TXRStreamItemsFilerGroup::BindData(owner, isMain, index);
    }
};
}  // namespace

void TXLgFiler::Prepare(TXObject* obj, int kind) {
    TXRStreamFiler::Prepare(obj, kind);
    auto* header = dynamic_cast<TXLgHeader*>(obj);
    // Objects that are not headers get only the base preparation.
    if (!header) return;
    // The identity depends on the header's AppID and AppVer, so callers set them before loading.
    Identity = TXQIdentity{
        100, static_cast<int32_t>(header->AppID), static_cast<int32_t>(header->AppVer), 0, 0, "Language"};
    // Kind 0 adds a group covering the project and its Items. A plain TXLgHeader with kind 0 gets
    // no language group at all.
    if (auto* project = dynamic_cast<TXLgProject*>(obj); project && kind == 0) {
        AddGroup<TXLgFilerGroup>(project, "Language", &project->Items);
    } else if (kind == 1) {
        auto* g = AddGroup<TXLgFilerGroup>(header, "Language");
        // Read option 1 limits reading to the header.
        g->ReadOptions = FilerOptions({1});  // the header only: the words are not read
    }
}

void RegisterLanguageClasses() {
    // The stream filer classes are registered first, then the header, project and item classes.
    RegisterStreamFilerClasses();
    TXClassRegistry::RegisterClasses<TXLgHeader, TXLgProject, TXBI>();
}

}  // namespace vx
