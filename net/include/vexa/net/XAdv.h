// Advertising data: ad parts with their content objects, ads with their display rules, billboards, clients,
// the data of one source (the program's file, a photo pack, a server's answer), the display state kept in the
// settings, and the rules that decide whether an ad may be shown and which ad comes next.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "vexa/design/XHitItems.h"
#include "vexa/settings/XFotoDeskIni.h"
#include "vexa/storage/XStreamObjects.h"

namespace vx {

class TXFotoPack;

// ---- content of a part ----

// A picture with a click action.
class TXSimpleMapObject : public TXImageObject {
    VX_CLASS(TXSimpleMapObject, TXImageObject)
public:
    static void DescribeProperties(TXPropertyList& p);
    bool IsEmpty() const override { return TXImageObject::IsEmpty() && props::AllAtDefaults(*this); }
    uint8_t Alpha = 255;
    uint8_t BlendContrast = 0;
    bool Blend = false;
    std::unique_ptr<TXHitItem> Hit = MakeOwned<TXHitItem>();
};

// Pictures behind several click areas.
class TXMapObject : public TXCustomSizeStreamObject {
    VX_CLASS(TXMapObject, TXCustomSizeStreamObject)
public:
    static void DescribeProperties(TXPropertyList& p);
    bool IsEmpty() const override {
        return TXCustomSizeStreamObject::IsEmpty() && props::AllAtDefaults(*this);
    }
    std::string ImagesSuffix;
    TXAreaCollection Areas;
    TXImageCollection Images;
};

// A web page; carried and stored, not shown.
class TXHtmlObject : public TXCustomSizeStreamObject {
    VX_CLASS(TXHtmlObject, TXCustomSizeStreamObject)
public:
    static void DescribeProperties(TXPropertyList& p);
    bool IsEmpty() const override {
        return TXCustomSizeStreamObject::IsEmpty() && props::AllAtDefaults(*this);
    }
    std::string Link;
};

// A Flash movie; carried and stored, not shown.
class TXFlashObject : public TXCustomSizeStreamObject {
    VX_CLASS(TXFlashObject, TXCustomSizeStreamObject)
};

enum TXAdFormat : uint32_t { adfSimpleMap = 1, adfMap = 2, adfHtml = 3, adfFlash = 4 };

// The content class of a format; nullptr for a format without one.
const TXClassInfo* AdContentClass(uint32_t format);

// The formats that display frames registered as shown; only parts of these formats are ever chosen.
const std::set<uint32_t>& ShownAdFormats();
void RegisterShownAdFormat(uint32_t format);
void UnregisterShownAdFormat(uint32_t format);

// A part of an ad: its content's format and where it is fetched from. Setting the format frees the content
// object and creates a fresh one of the format's class.
class TXAdPart : public TXPersistentItem {
    VX_CLASS(TXAdPart, TXPersistentItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    bool AssignFrom(const TXObject* source) override;
    bool IsEmpty() const override { return props::AllAtDefaults(*this) && !HasContent(); }
    uint32_t Format() const { return m_format; }
    void SetFormat(uint32_t format);
    std::string URL;
    // The content object, nullptr for a format without a content class.
    TXCustomSizeStreamObject* Content() const { return m_content.get(); }
    bool HasContent() const { return m_content != nullptr; }
    bool Shown() const { return ShownAdFormats().count(m_format) != 0; }
    // Name, format and address gone, no content.
    void Clear();
    // A fresh content object of the part's format (the content read from a file goes into it).
    void RenewContent();

private:
    uint32_t m_format = 0;
    std::unique_ptr<TXCustomSizeStreamObject> m_content;
};

class TXAdParts : public typed::TXCollection<TXAdPart> {
    VX_CLASS(TXAdParts, TXCustomCollection)
public:
    TXAdParts() : typed::TXCollection<TXAdPart>(TXAdPart::StaticClass()) {}
};

// A range of versions of a program the ad is limited to, or kept away from.
class TXAppVersionsItem : public TXPersistentItem {
    VX_CLASS(TXAppVersionsItem, TXPersistentItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    bool IsEmpty() const override { return props::AllAtDefaults(*this); }
    uint32_t GroupID = 0, AppID = 0;
    std::string VersionStart, VersionEnds;
};

class TXAppVersionsCollection : public typed::TXCollection<TXAppVersionsItem> {
    VX_CLASS(TXAppVersionsCollection, TXCustomCollection)
public:
    TXAppVersionsCollection() : typed::TXCollection<TXAppVersionsItem>(TXAppVersionsItem::StaticClass()) {}
};

// A program version of four numbers, compared from the left.
struct TXAppVersion {
    uint32_t n[4] = {0, 0, 0, 0};
    // Split at "."; missing or invalid numbers are 0.
    static TXAppVersion Parse(const std::string& text);
    bool IsZero() const { return !n[0] && !n[1] && !n[2] && !n[3]; }
    int Compare(const TXAppVersion& o) const;
};

enum TXAdCategory : uint8_t { adcUnknown, adcStandard, adcDefault, adcAlert, adcUpdate };
enum TXAdSubCategory : uint8_t { adsUnknown, adsNone, adsLive };
enum TXAdExpires : uint8_t { adeUnknown, adeNone, adeClick, adeXDays, adeXTimes };
enum TXAdExAction : uint8_t { adxUnknown, adxNone, adxOver, adxClick };
using TXAdCategories = uint32_t;  // bit n = category n
using TXAdSubCategories = uint32_t;
constexpr uint32_t AdBit(int n) {
    return 1u << n;
}
inline constexpr TXAdCategories kShownAdCategories = AdBit(adcStandard) | AdBit(adcAlert) | AdBit(adcUpdate);
inline constexpr TXAdSubCategories kDesktopAdSubCategories = AdBit(adsNone) | AdBit(adsLive);
inline constexpr TXAdSubCategories kPrintAdSubCategories = AdBit(adsNone);
inline constexpr uint32_t kAdCapabilities = 1;  // what this program can do
// The mark bits of a refresh's merge.
inline constexpr uint32_t kAdMarkOnServer = 1u << 20;
inline constexpr uint32_t kAdMarkFetch = 1u << 21;

// The texts of the ad's enumerations, as stored.
TXAdCategory AdCategoryFromText(const std::string& text);
std::string AdCategoryText(TXAdCategory c);
TXAdSubCategory AdSubCategoryFromText(const std::string& text);
std::string AdSubCategoryText(TXAdSubCategory c);
TXAdExpires AdExpiresFromText(const std::string& text);
std::string AdExpiresText(TXAdExpires e);
TXAdExAction AdExActionFromText(const std::string& text);
std::string AdExActionText(TXAdExAction a);
// "dd.mm.yyyy"; 0 for an empty text or a text that is no valid date. 0 is written as empty text.
TXDateTime AdDateFromText(const std::string& text);
std::string AdDateText(TXDateTime date);

// Which part of an ad is active: none, Part (or ExPart), or an item of Parts (or ExParts) by position.
inline constexpr int kNoPart = -2;
inline constexpr int kMainPart = -1;

class TXAdItem : public TXYCollectionItem {
    VX_CLASS(TXAdItem, TXYCollectionItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    void Initialize() override;
    // Copies everything, FirstShow and ShowCount included, then chooses the active parts anew.
    bool AssignFrom(const TXObject* source) override;
    bool IsEmpty() const override { return false; }
    // Empty texts, zero numbers, Standard, None, no dates, no content.
    void Clear();

    std::string ClientID;
    uint32_t Capabilities = 0;
    uint32_t Update = 0;
    TXAdCategory Category = adcStandard;
    TXAdSubCategory SubCategory = adsNone;
    TXDateTime DateStart = 0, DateEnds = 0;
    TXAdExpires Expires = adeNone;
    uint32_t XDays = 0, XTimes = 0;
    uint32_t ShowSeconds = 0;
    TXAppVersionsCollection ShowApps, HideApps;
    TXAdExAction ExAction = adxNone;
    std::unique_ptr<TXAdPart> Part = MakeOwned<TXAdPart>();
    std::unique_ptr<TXAdPart> ExPart = MakeOwned<TXAdPart>();
    TXAdParts Parts, ExParts;

    // Run-time state: the display state and the merge marks.
    TXDateTime FirstShow = 0;
    uint32_t ShowCount = 0;
    uint32_t Mark = 0;

    // The active parts, held by position so that no refresh can leave them dangling.
    int ActivePartIndex() const { return m_active; }
    int ActiveExPartIndex() const { return m_activeEx; }
    TXAdPart* ActivePart() const { return PartAt(false, m_active); }
    TXAdPart* ActiveExPart() const { return PartAt(true, m_activeEx); }
    // Chooses the active parts from the formats that are shown.
    void ChooseActiveParts();
    // Keeps only the active parts (and their content); with none active, every part is cleared.
    void DropInactiveParts();
    // Clears both parts and empties both part lists.
    void DropAllParts();
    // The display time in milliseconds: ShowSeconds, 60 s when 0, within 1 s … 24 h.
    uint32_t DisplayMs() const;
    // Every part in the order a refresh fetches them: Part, ExPart, Parts, ExParts.
    std::vector<TXAdPart*> AllParts() const;
    // Part hit items of content from outside never run programs.
    void DisarmHits();

private:
    TXAdPart* PartAt(bool ex, int index) const;
    int m_active = kNoPart, m_activeEx = kNoPart;
};

class TXAdCollection : public typed::TXLocalizedCollection<TXAdItem> {
    VX_CLASS(TXAdCollection, TXCustomCollection)
public:
    explicit TXAdCollection(const TXClassInfo& itemClass = TXAdItem::StaticClass())
        : typed::TXLocalizedCollection<TXAdItem>(itemClass) {}
    std::string ActiveName;
    // The ad of that name and language identifier.
    TXAdItem* Find(const std::string& name, uint32_t lgId) const;
};

class TXAdsData : public TXFilerableObject {
    VX_CLASS(TXAdsData, TXFilerableObject)
public:
    static void DescribeProperties(TXPropertyList& p);
    int32_t Width = 240, Height = 65;
};

class TXBillboardItem : public TXPersistentItem {
    VX_CLASS(TXBillboardItem, TXPersistentItem)
public:
    bool AssignFrom(const TXObject* source) override;
    TXAdCollection Ads;
    std::unique_ptr<TXAdsData> AdsData = MakeOwned<TXAdsData>();
};

class TXBillboardCollection : public typed::TXCollection<TXBillboardItem> {
    VX_CLASS(TXBillboardCollection, TXCustomCollection)
public:
    TXBillboardCollection() : typed::TXCollection<TXBillboardItem>(TXBillboardItem::StaticClass()) {}
    // The billboard of that name, created when missing.
    TXBillboardItem* Ensure(const std::string& name);
};

class TXClientItem : public TXPersistentItem {
    VX_CLASS(TXClientItem, TXPersistentItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    TXStringCollection AboutText;
    std::unique_ptr<TXImageObject> AboutImage = MakeOwned<TXImageObject>();
};

class TXClientCollection : public typed::TXCollection<TXClientItem> {
    VX_CLASS(TXClientCollection, TXCustomCollection)
public:
    TXClientCollection() : typed::TXCollection<TXClientItem>(TXClientItem::StaticClass()) {}
};

class TXPing : public TXPersistent {
    VX_CLASS(TXPing, TXPersistent)
public:
    static void DescribeProperties(TXPropertyList& p);
    TXDateTime TimeStamp = 0, Start = 0, Expires = 0;
    int32_t Interval = 7;  // days between refreshes
};

// The advertising data of one source: clients, the refresh period, and the billboards with their ads.
class TXAdvData : public TXFilerableObject {
    VX_CLASS(TXAdvData, TXFilerableObject)
public:
    static void DescribeProperties(TXPropertyList& p);
    bool AssignFrom(const TXObject* source) override;
    TXClientCollection Clients;
    std::unique_ptr<TXPing> Ping = MakeOwned<TXPing>();
    TXStrings BillboardNames;          // sorted, no duplicates
    TXBillboardCollection Billboards;  // not stored here: one filer group each
    std::string AppName;               // sent as "app"
    // Adds a name to BillboardNames in its sorted place, unless it is there.
    void AddBillboardName(const std::string& name);
    void ClearAds();
    // The billboards a program's data starts with.
    void AddDefaultBillboards();
};

// ---- what the rules need of the running program ----

struct TXAdEnvironment {
    TXDateTime Now = 0;           // local date and time
    uint32_t Locale = 9;          // the locale identifier sent as "loc"
    TXAppVersion ProgramVersion;  // the running program's own version
    uint32_t Capabilities = kAdCapabilities;
    // A number in 0 … n-1 for the random start; empty: a generator of the process.
    std::function<int(int n)> Random;
};

// Whether an application-version item matches the running program (group 0, application 0).
bool AppVersionMatches(const TXAppVersionsItem& item, const TXAppVersion& version);
bool IsAdAvailable(const TXAdItem& ad, const TXAdEnvironment& env);
// Whether an ad belongs to a client: equal identifiers, and "xx" and empty stand for each other.
bool AdBelongsTo(const TXAdItem& ad, const std::string& client);
// Deletes the ads of other languages (the user's locale, its primary language, all-language ads and English
// ads as fallbacks).
void FilterAdsByLanguage(TXAdCollection& ads, uint32_t locale);
// The next available ad of the client with a category and sub-category of the sets after the active one
// (wrapping), else one of category Default; it becomes the active one and counts its showing.
TXAdItem* SelectNextAd(TXAdCollection& ads, const std::string& client, TXAdCategories categories,
                       TXAdSubCategories subCategories, const TXAdEnvironment& env);
// The same, starting after an ad chosen at random.
TXAdItem* SelectRandomAd(TXAdCollection& ads, const std::string& client, TXAdCategories categories,
                         TXAdSubCategories subCategories, const TXAdEnvironment& env);
// Whether some billboard has an available ad of exactly that client.
bool HasAdForClient(const TXAdvData& data, const std::string& client, const TXAdEnvironment& env);

// The display state: each billboard's active name and each ad's first showing and count.
bool CopyDisplayState(const TXAdvData& data, TXAdvIni& state);
bool ApplyDisplayState(TXAdvData& data, const TXAdvIni& state);
// After a load: active parts, the display state when given, the language filter, and the ads that are kept.
bool PostProcessAdvData(TXAdvData& data, const TXAdvIni* state, const TXAdEnvironment& env);

// ---- components ----

class TXCustomAdv : public TXComponent {
    VX_CLASS(TXCustomAdv, TXComponent)
public:
    using TXComponent::TXComponent;
    bool optSingleClient = false;
    TXAdvData& Data() const { return *m_data; }
    // The clients as the requests send them: "A;B", the first alone with optSingleClient, "xx" for none.
    std::string ClientListText() const;

protected:
    std::unique_ptr<TXAdvData> m_data = MakeOwned<TXAdvData>();
};

// ---- data for a photo pack ----

enum class TXAdVariant { Display, Info };

struct TXPackAdvChoice {
    TXAdvData* Primary = nullptr;
    TXAdvData* Fallback = nullptr;
    std::string Client;
    std::unique_ptr<TXAdvData> PackData;  // the pack's own data, owned here
};

// Reads the advertising data a pack carries (active parts chosen, hit items disarmed); false when there is
// none or it cannot be read.
bool LoadPackAdvData(const std::string& bytes, TXAdvData& data);
// The data a pack's advertising mode chooses: the program's data, the pack's own, both, or none.
TXPackAdvChoice ChoosePackAdvData(const TXFotoPack* pack, TXAdvData* program, TXAdVariant variant,
                                  const TXAdEnvironment& env);
// The advertising mode's client identifiers of installed packs feed the refresh's client list.
bool IsClientAdvMode(int useAdv);

// The ad shown in wallpaper place n (0 … 4) for a pack: from the primary data's billboard "Desktop" + n with
// a random start, else from the fallback's; nullptr when none.
TXAdItem* SelectPlaceAd(TXPackAdvChoice& choice, int place, TXAdSubCategories subCategories,
                        const TXAdEnvironment& env);

// The live-image defaults "DefaultAd0" … "DefaultAd4" of the wallpaper places for a pack (replacing those of
// the list): the picture of the ad each place selects, its opacity and its click, when that opens an http or
// https page; invisible where no ad or no picture was found.
void FillAdDefaults(TXPackAdvChoice& choice, TXAdSubCategories subCategories, const TXAdEnvironment& env,
                    class TXDDefaultList& list);

void RegisterAdvClasses();

}  // namespace vx
