/*
 * Reads and writes ad data: a "Data" group for the main object plus one group per billboard, whose
 * ads' parts are each saved by a filer chosen by the part's format into a named memory stream
 * bound into the data index. On load, each ad's part streams are decoded after the indexed read.
 * Failed ads are cleared, and good ones have their hits disarmed and active parts chosen. Loading
 * tries the data file first, then built-in bytes, and sets extra1 on a shared static identity that
 * later-built TXVarAdvFiler objects copy. The settings-load path also merges clients from a
 * temporary file.
 */
#include "vexa/net/XAdvFilers.h"

#include <algorithm>
#include <filesystem>

#include "vexa/core/XErrors.h"
#include "vexa/core/XStrings.h"
#include "vexa/storage/XQStream.h"

namespace fs = std::filesystem;

namespace vx {

namespace {

// Unknown formats yield an empty factory, which SaveAdContent and LoadAdContent treat as failure.
TXFilerFactory ContentFilerOf(uint32_t format) {
    switch (format) {
        case adfSimpleMap:
            return FilerOf<TXRSimpleMapObjectFiler>();
        case adfMap:
            return FilerOf<TXRMapObjectFiler>();
        case adfHtml:
            return FilerOf<TXRHtmlObjectFiler>();
        case adfFlash:
            return FilerOf<TXRFlashObjectFiler>();
        default:
            return {};
    }
}

// The data index names of an ad's parts, in the order of AllParts.
std::vector<std::pair<std::string, TXAdPart*>> NamedParts(const TXAdItem& ad) {
    // The names are distinct, so for two Parts and one ExPart the result is Part, ExPart, Part0,
    // Part1, ExPart0.
    std::vector<std::pair<std::string, TXAdPart*>> parts{{"Part", ad.Part.get()},
                                                         {"ExPart", ad.ExPart.get()}};
    for (int i = 0; i < ad.Parts.Count(); ++i)
        parts.emplace_back("Part" + std::to_string(i), ad.Parts.Item(i));
    for (int i = 0; i < ad.ExParts.Count(); ++i)
        parts.emplace_back("ExPart" + std::to_string(i), ad.ExParts.Item(i));
    return parts;
}

// A billboard's group may not take the name of the data group, nor be nameless.
bool UsableBillboardName(const std::string& name) {
    // Keeps billboard groups from clashing with the "Data" group that the data filer adds.
    return !name.empty() && !SameTextAscii(name, "Data");
}

}  // namespace

// ---- content ----

void TXRAdContentFiler::Prepare(TXObject* obj, int kind) {
    TXRStreamFiler::Prepare(obj, kind);
    AddGroup<TXRStreamObjectFilerGroup>(obj, "Data");
}

bool SaveAdContent(const TXAdPart& part, std::string& bytes) {
    TXFilerFactory filer = ContentFilerOf(part.Format());
    // On failure, bytes is left unchanged.
    if (!filer || !part.Content()) return false;
    TXMemoryStream s;
    if (!SaveObjectToStream(*part.Content(), filer, 0, s)) return false;
    bytes = s.Bytes();
    return true;
}

bool LoadAdContent(TXAdPart& part, const std::string& bytes) {
    // The content is renewed before the load, and again after a failed load, so a half-loaded
    // object is not kept.
    part.RenewContent();
    TXFilerFactory filer = ContentFilerOf(part.Format());
    if (!filer || !part.Content()) return false;
    TXMemoryStream s(bytes);
    if (LoadObjectFromStream(*part.Content(), filer, 0, s)) return true;
    part.RenewContent();
    return false;
}

// ---- the data file ----

bool TXAdvDataFilerGroup::AfterReadMain() {
    auto* data = dynamic_cast<TXAdvData*>(MainObject);
    auto* filer = dynamic_cast<TXAdvFiler*>(Filer);
    if (!data || !filer) return true;
    // Billboards are rebuilt from BillboardNames. Empty, "Data" and duplicate names are dropped
    // before the limit check, so {"A", "A", "Data"} counts as one.
    data->Billboards.Clear();
    TXStrings names;
    for (const std::string& name : data->BillboardNames)
        if (UsableBillboardName(name) && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    if (static_cast<int>(names.size()) > kMaxBillboards) return SetResult(false, errRead);
    for (const std::string& name : names) {
        TXBillboardItem* billboard = data->Billboards.Ensure(name);
        // Each kept name gets its own group, which reads into that billboard's AdsData and Ads.
        filer->AddGroup<TXBillboardFilerGroup>(billboard->AdsData.get(), name, &billboard->Ads);
    }
    return true;
}

void TXBillboardFilerGroup::RegisterData(TXObject* owner, bool isMain, TXDataIndexCollection& index) {
    // m_parts holds the part streams of one ad at a time and is emptied at each call.
    m_parts.clear();
    auto* ad = isMain ? nullptr : dynamic_cast<TXAdItem*>(owner);
    if (!ad) return;
    for (const auto& [name, part] : NamedParts(*ad)) {
        std::string bytes;
        // Parts with no content, or whose content fails to save, get no index entry.
        if (!part->HasContent() || !SaveAdContent(*part, bytes)) continue;
        // The stream lives in m_parts, so it stays in place while the index refers to it.
        TXMemoryStream& s = m_parts[name];
        s = TXMemoryStream(bytes);
        BindStream(index, name, s, true);
    }
}

void TXBillboardFilerGroup::BindData(TXObject* owner, bool isMain, TXDataIndexCollection& index) {
    m_parts.clear();
    auto* ad = isMain ? nullptr : dynamic_cast<TXAdItem*>(owner);
    if (!ad) return;
    for (const auto& [name, part] : NamedParts(*ad)) {
        // Only parts whose format has a content class are given a target stream.
        if (!AdContentClass(part->Format())) continue;
        for (int i = 0; i < index.Count(); ++i) {
            TXDataIndexItem* e = index.Item(i);
            // The first unbound entry with this name and LgID 0 is taken, and Bound stops a later
            // part from taking the same entry.
            if (e->Name() != name || e->LgID() != 0 || e->Bound) continue;
            e->Bound = true;
            // Indexing m_parts creates the stream that the indexed read fills through
            // TargetStream.
            e->TargetStream = &m_parts[name];
            break;
        }
    }
}

bool TXBillboardFilerGroup::ReadIndexedData(TXQStream& q, const TXRHeaderObject& header, int indexItem,
                                            TXObject* owner, bool isMain) {
    m_parts.clear();
    // m_parts is emptied first, so only streams filled during this read are decoded below.
    const bool ok = TXRStreamFilerGroup::ReadIndexedData(q, header, indexItem, owner, isMain);
    auto* ad = isMain ? nullptr : dynamic_cast<TXAdItem*>(owner);
    if (!ad) return ok;
    bool partsOk = ok;
    for (const auto& [name, part] : NamedParts(*ad)) {
        auto found = m_parts.find(name);
        // After the first part that fails to load, the remaining parts are skipped.
        if (!partsOk || found == m_parts.end()) continue;
        if (!LoadAdContent(*part, found->second.Bytes())) partsOk = false;
    }
    m_parts.clear();
    if (!partsOk) {
        ad->Clear();  // post-processing deletes it
        return true;
    }
    // Only ads whose parts all loaded reach these steps.
    ad->DisarmHits();
    ad->ChooseActiveParts();
    return true;
}

void TXAdvFiler::Prepare(TXObject* obj, int kind) {
    TXRStreamFiler::Prepare(obj, kind);
    // For an object that is not TXAdvData, m_data is null and no data group is added.
    m_data = dynamic_cast<TXAdvData*>(obj);
    if (m_data) AddGroup<TXAdvDataFilerGroup>(m_data, "Data");
}

bool TXAdvFiler::SaveToStream(TXStream& stream) {
    if (m_data) {
        // Groups are rebuilt on every save so they match the current Billboards. Recording each
        // name lets AfterReadMain recreate the groups on the next load.
        Groups.Clear();
        AddGroup<TXAdvDataFilerGroup>(m_data, "Data");
        for (int i = 0; i < m_data->Billboards.Count(); ++i) {
            TXBillboardItem* billboard = m_data->Billboards.Item(i);
            if (!UsableBillboardName(billboard->Name())) continue;
            m_data->AddBillboardName(billboard->Name());
            AddGroup<TXBillboardFilerGroup>(billboard->AdsData.get(), billboard->Name(), &billboard->Ads);
        }
    }
    return TXRStreamFiler::SaveToStream(stream);
}

TXQIdentity& VarAdvIdentity() {
    // Each TXVarAdvFiler copies this identity in its constructor, so changes affect only filers
    // built afterwards.
    static TXQIdentity identity{900, 900, 0, 0, 0, "Ads"};
    return identity;
}

void ResetVarAdvIdentity() {
    VarAdvIdentity() = TXQIdentity{900, 900, 0, 0, 0, "Ads"};
}

TXVarAdvFiler::TXVarAdvFiler() {
    Identity = VarAdvIdentity();
}

bool LoadAdvDataFromBytes(TXAdvData& data, const std::string& bytes, const TXFilerFactory& filer) {
    // Oversized input is refused before any stream is built.
    if (static_cast<int64_t>(bytes.size()) > kMaxAdvFileSize) return SetResult(false, errRead);
    TXMemoryStream s(bytes);
    return LoadObjectFromStream(data, filer, 0, s);
}

bool SaveAdvDataToBytes(TXAdvData& data, std::string& bytes, const TXFilerFactory& filer) {
    TXMemoryStream s;
    if (!SaveObjectToStream(data, filer, 0, s)) return false;
    bytes = s.Bytes();
    return true;
}

bool LoadAdvDataFromFile(TXAdvData& data, const std::string& fileName, const TXFilerFactory& filer) {
    std::error_code ec;
    // A failure to read the size is reported as errFileNotFound.
    auto size = fs::file_size(PathFromUtf8(fileName), ec);
    if (ec) return SetResult(false, errFileNotFound, 0, 0, fileName);
    if (size > static_cast<uintmax_t>(kMaxAdvFileSize)) return SetResult(false, errRead, 0, 0, fileName);
    return LoadObjectFromFile(data, filer, 0, fileName);
}

bool SaveAdvDataToFile(TXAdvData& data, const std::string& fileName, const TXFilerFactory& filer) {
    return SafeSaveObjectToFile(data, filer, 0, fileName);
}

bool LoadAdvData(TXAdvData& data, const std::string& fileName, const std::string& builtIn,
                 const TXAdvIni* state, const TXAdEnvironment& env) {
    // A missing file, or any std::exception, clears the ads and counts as failure. Success needs
    // both the load and PostProcessAdvData.
    auto attempt = [&](bool fromFile) {
        try {
            if (fromFile) {
                std::error_code ec;
                if (fileName.empty() || !fs::is_regular_file(PathFromUtf8(fileName), ec)) {
                    data.ClearAds();
                    return false;
                }
                if (!LoadAdvDataFromFile(data, fileName, FilerOf<TXVarAdvFiler>())) return false;
            } else {
                if (!LoadAdvDataFromBytes(data, builtIn, FilerOf<TXVarAdvFiler>())) return false;
            }
            return PostProcessAdvData(data, state, env);
        } catch (const std::exception&) {
            data.ClearAds();
            return false;
        }
    };
    // extra1 is 0 for the file attempt and kBuiltInAdvExtra for the built-in attempt. It is reset
    // to 0 afterwards because attempt lets no std::exception out.
    VarAdvIdentity().extra1 = 0;
    bool ok = attempt(true);
    if (!ok) {
        VarAdvIdentity().extra1 = kBuiltInAdvExtra;
        ok = !builtIn.empty() && attempt(false);
        // With no built-in bytes, the ads are cleared in case the file attempt left partial data.
        if (builtIn.empty()) data.ClearAds();
    }
    VarAdvIdentity().extra1 = 0;
    return ok;
}

std::string AdvDataFileName(const std::string& dataFolder) {
    // The folder is joined as-is, so it must already end with a separator.
    return dataFolder + "vexa.adv";
}

bool LoadAdvAtSettingsLoad(TXAdvData& data, TXAdvData& clients, const TXAdvFolders& folders,
                           const std::string& builtIn, const TXAdvIni* state, const TXAdEnvironment& env) {
    // The identity is reset and set to the clients version for the clients files, then switched to
    // the ad version before the main file is loaded.
    ResetVarAdvIdentity();
    VarAdvIdentity().appId = kAdvAppId;
    VarAdvIdentity().appVersion = kClientsAppVersion;
    data.AppName = "vexa";
    const std::string clientsFile = folders.DataFolder + "clients.adv";
    std::error_code ec;
    if (fs::is_regular_file(PathFromUtf8(clientsFile), ec))
        LoadAdvDataFromFile(clients, clientsFile, FilerOf<TXVarAdvFiler>());
    const std::string tmpFile = folders.ExeFolder + "clients.tmp";
    if (!folders.ExeFolder.empty() && fs::is_regular_file(PathFromUtf8(tmpFile), ec)) {
        auto scratch = MakeOwned<TXAdvData>();
        // The temporary file is read with the plain TXAdvFiler, not the var filer.
        if (LoadAdvDataFromFile(*scratch, tmpFile, FilerOf<TXAdvFiler>()) && scratch->Clients.Count() > 0) {
            for (int i = 0; i < scratch->Clients.Count(); ++i) {
                const TXClientItem* c = scratch->Clients.Item(i);
                // Clients already present by name are kept, and only new names are copied in.
                if (!clients.Clients.FindByName(c->Name())) clients.Clients.Add()->Assign(c);
            }
            // The temporary file is removed only once the merged clients are saved.
            if (SaveAdvDataToFile(clients, clientsFile, FilerOf<TXVarAdvFiler>()))
                fs::remove(PathFromUtf8(tmpFile), ec);
        }
    }
    VarAdvIdentity().appVersion = kAdvAppVersion;
    const bool ok = LoadAdvData(data, AdvDataFileName(folders.DataFolder), builtIn, state, env);
    // The loaded data's clients are replaced by the merged list whether or not the load succeeded.
    data.Clients.Assign(&clients.Clients);
    return ok;
}

void RegisterAdvFilerClasses() {
    TXClassRegistry::RegisterClasses<TXRAdContentFiler, TXRSimpleMapObjectFiler, TXRMapObjectFiler,
                                     TXRHtmlObjectFiler, TXRFlashObjectFiler, TXAdvDataFilerGroup,
                                     TXBillboardFilerGroup, TXAdvFiler, TXVarAdvFiler>();
}

}  // namespace vx
