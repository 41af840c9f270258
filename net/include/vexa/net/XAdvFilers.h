// The stored forms of the advertising data: each part's content as a container of its own (identity
// 3000 / 0 / 0 / 0 / 0 named after its class), and the data file (identity 900 / … "Ads"): the group "Data"
// with the clients, the refresh period and the billboard names, then one group per billboard holding its ads,
// each ad's parts in its data index ("Part", "ExPart", "Part0", …, "ExPart0", …). Everything read here may
// come from a photo pack or a server and is bounded and checked.
#pragma once

#include <map>
#include <string>

#include "vexa/net/XAdv.h"
#include "vexa/storage/XStreamFiler.h"

namespace vx {

// What an advertising file may hold.
inline constexpr int64_t kMaxAdvFileSize = int64_t{16} << 20;
inline constexpr int kMaxBillboards = 64;

// The filer of a part's content object: the object and its picture bytes in the group "Data".
class TXRAdContentFiler : public TXRStreamFiler {
    VX_CLASS(TXRAdContentFiler, TXRStreamFiler)
public:
    void Prepare(TXObject* obj, int kind) override;
};
class TXRSimpleMapObjectFiler : public TXRAdContentFiler {
    VX_CLASS(TXRSimpleMapObjectFiler, TXRAdContentFiler)
public:
    TXRSimpleMapObjectFiler() { Identity = TXQIdentity{3000, 0, 0, 0, 0, "TXSimpleMapObject"}; }
};
class TXRMapObjectFiler : public TXRAdContentFiler {
    VX_CLASS(TXRMapObjectFiler, TXRAdContentFiler)
public:
    TXRMapObjectFiler() { Identity = TXQIdentity{3000, 0, 0, 0, 0, "TXMapObject"}; }
};
class TXRHtmlObjectFiler : public TXRAdContentFiler {
    VX_CLASS(TXRHtmlObjectFiler, TXRAdContentFiler)
public:
    TXRHtmlObjectFiler() { Identity = TXQIdentity{3000, 0, 0, 0, 0, "TXHtmlObject"}; }
};
class TXRFlashObjectFiler : public TXRAdContentFiler {
    VX_CLASS(TXRFlashObjectFiler, TXRAdContentFiler)
public:
    TXRFlashObjectFiler() { Identity = TXQIdentity{3000, 0, 0, 0, 0, "TXFlashObject"}; }
};

// A part's content to bytes and back, by the part's format; false for a format without a content class or a
// content that cannot be read (the part keeps a fresh, empty content then).
bool SaveAdContent(const TXAdPart& part, std::string& bytes);
bool LoadAdContent(TXAdPart& part, const std::string& bytes);

class TXAdvDataFilerGroup : public TXRStreamFilerGroup {
    VX_CLASS(TXAdvDataFilerGroup, TXRStreamFilerGroup)
public:
    TXAdvDataFilerGroup() { Name = "Data"; }
    // Rebuilds the billboards from the names read and adds a group for each.
    bool AfterReadMain() override;
};

class TXBillboardFilerGroup : public TXRStreamFilerGroup {
    VX_CLASS(TXBillboardFilerGroup, TXRStreamFilerGroup)
public:
    TXBillboardFilerGroup() {
        MainVersion = 900;
        ElementVersion = 900;
    }
    void RegisterData(TXObject* owner, bool isMain, TXDataIndexCollection& index) override;
    void BindData(TXObject* owner, bool isMain, TXDataIndexCollection& index) override;

protected:
    bool ReadIndexedData(TXQStream& q, const TXRHeaderObject& header, int indexItem, TXObject* owner,
                         bool isMain) override;

private:
    std::map<std::string, TXMemoryStream> m_parts;
};

// The advertising data of photo packs and of "clients.tmp": 900 / 900 / 0 / 0 / 0 "Ads".
class TXAdvFiler : public TXRStreamFiler {
    VX_CLASS(TXAdvFiler, TXRStreamFiler)
public:
    TXAdvFiler() { Identity = TXQIdentity{900, 900, 0, 0, 0, "Ads"}; }
    void Prepare(TXObject* obj, int kind) override;
    // Adds every billboard's name to the data's names and a group per billboard, then writes.
    bool SaveToStream(TXStream& stream) override;
    TXAdvData* Data() const { return m_data; }

private:
    TXAdvData* m_data = nullptr;
};

// The program's own files: the identity the program sets while it runs (VarAdvIdentity).
class TXVarAdvFiler : public TXAdvFiler {
    VX_CLASS(TXVarAdvFiler, TXAdvFiler)
public:
    TXVarAdvFiler();
};

// The identity TXVarAdvFiler uses; it starts as 900 / 900 / 0 / 0 / 0 "Ads".
TXQIdentity& VarAdvIdentity();
// 900 / 900 / 0 / 0 / 0 "Ads" again.
void ResetVarAdvIdentity();
inline constexpr int32_t kAdvAppId = 6001;
inline constexpr int32_t kClientsAppVersion = 600;
inline constexpr int32_t kAdvAppVersion = 601;
inline constexpr int32_t kBuiltInAdvExtra = 2;

bool LoadAdvDataFromBytes(TXAdvData& data, const std::string& bytes, const TXFilerFactory& filer);
bool SaveAdvDataToBytes(TXAdvData& data, std::string& bytes, const TXFilerFactory& filer);
// Files larger than kMaxAdvFileSize are refused.
bool LoadAdvDataFromFile(TXAdvData& data, const std::string& fileName, const TXFilerFactory& filer);
// Through a temporary file and a rename.
bool SaveAdvDataToFile(TXAdvData& data, const std::string& fileName, const TXFilerFactory& filer);

// The program's load: the file when it exists and reads, else the built-in data (extra code 1 = 2 while it
// is read), each post-processed with the display state. A missing file, or an exception, empties every
// billboard's ads and fails; a read that reports failure fails without emptying.
bool LoadAdvData(TXAdvData& data, const std::string& fileName, const std::string& builtIn,
                 const TXAdvIni* state, const TXAdEnvironment& env);

// The load at settings load: identity for the clients file, "clients.adv" read into Clients, "clients.tmp"
// merged into it (and deleted once the merged file is saved), then the data file "vexa.adv" with the display
// state, and the data's clients replaced by those of the clients file.
struct TXAdvFolders {
    std::string DataFolder;  // with a trailing delimiter
    std::string ExeFolder;   // with a trailing delimiter
};
bool LoadAdvAtSettingsLoad(TXAdvData& data, TXAdvData& clients, const TXAdvFolders& folders,
                           const std::string& builtIn, const TXAdvIni* state, const TXAdEnvironment& env);
std::string AdvDataFileName(const std::string& dataFolder);

void RegisterAdvFilerClasses();

}  // namespace vx
