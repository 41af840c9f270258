/*
 * The advertising model. It describes the stored properties of ad contents, parts, ads,
 * billboards, clients and ping data, and decides which ads are available and which one a billboard
 * shows next. It moves the display state (active name, first show, show count) between the data
 * and the settings, and prunes loaded data. It also picks the ad data a photo pack uses to fill
 * the default live images of places 0 to 4. The usual order is: load the data, then
 * PostProcessAdvData (active parts, stored state, language filter, pruning), then SelectNextAd or
 * SelectRandomAd per billboard, which change ActiveName, FirstShow and ShowCount, then
 * CopyDisplayState to keep them. The set of shown formats is one process-wide set.
 */
#include "vexa/net/XAdv.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "vexa/core/XStrings.h"
#include "vexa/core/XTime.h"
#include "vexa/design/XDataDefaults.h"
#include "vexa/net/XAdvFilers.h"
#include "vexa/net/XAdvMerge.h"
#include "vexa/net/XUrl.h"
#include "vexa/packs/XFotoPack.h"

namespace vx {

namespace {

// A property stored as text whose field is an enumeration or a date.
template <class C, class T>
TXPropInfo& TextProperty(TXPropertyList& list, const char* name, T C::*field,
                         T (*fromText)(const std::string&), std::string (*toText)(T), const char* def) {
    // The property is text-kind, but the field keeps its enumeration or date type: reading
    // converts through fromText, so an unreadable text becomes whatever fromText returns
    // (adcUnknown for a category), and writing converts through toText.
    TXPropInfo p;
    p.name = name;
    p.kind = TXPropKind::String;
    p.owner = list.currentOwner;
    p.defStr = def;
    p.getStr = [field, toText](const TXObject& o) { return toText(static_cast<const C&>(o).*field); };
    p.setStr = [field, fromText](TXObject& o, const std::string& v) {
        static_cast<C&>(o).*field = fromText(v);
    };
    return list.Add(std::move(p));
}

// Whole days by flooring, so a date-time of 45000.75 is day 45000 and a negative time rounds down,
// not toward zero; every date rule below compares days and ignores the time of day.
int Day(TXDateTime t) {
    return static_cast<int>(std::floor(t));
}

// A function-local static, created on first use and shared by ShownAdFormats,
// RegisterShownAdFormat and UnregisterShownAdFormat; nothing here locks it.
std::set<uint32_t>& ShownFormats() {
    static std::set<uint32_t> formats;
    return formats;
}

// An environment's own Random wins, and its result is clamped into 0..n-1 (with n 5, a returned 7
// gives 4); otherwise one process-wide generator, seeded once. Callers pass n of at least 1:
// SelectRandomAd returns before on an empty list.
int RandomBelow(const TXAdEnvironment& env, int n) {
    if (env.Random) return std::clamp(env.Random(n), 0, n - 1);
    static std::mt19937 gen{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, n - 1)(gen);
}

}  // namespace

// ---- content ----

void TXSimpleMapObject::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXSimpleMapObject> b(p);
    // An unstored Alpha reads as fully opaque.
    b.Integer("Alpha", &TXSimpleMapObject::Alpha, 255);
    b.Integer("BlendContrast", &TXSimpleMapObject::BlendContrast);
    b.Boolean("Blend", &TXSimpleMapObject::Blend);
    b.Object("Hit", &TXSimpleMapObject::Hit);
}

void TXMapObject::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXMapObject> b(p);
    b.String("ImagesSuffix", &TXMapObject::ImagesSuffix);
    b.Collection("Areas", &TXMapObject::Areas);
    b.Collection("Images", &TXMapObject::Images);
}

void TXHtmlObject::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXHtmlObject> b(p);
    b.String("Link", &TXHtmlObject::Link);
}

// A format with no class here gives null, so a part of that format has no content and
// ChooseActiveParts and FillAdDefaults find nothing to show in it.
const TXClassInfo* AdContentClass(uint32_t format) {
    switch (format) {
        case adfSimpleMap:
            return &TXSimpleMapObject::StaticClass();
        case adfMap:
            return &TXMapObject::StaticClass();
        case adfHtml:
            return &TXHtmlObject::StaticClass();
        case adfFlash:
            return &TXFlashObject::StaticClass();
        default:
            return nullptr;
    }
}

const std::set<uint32_t>& ShownAdFormats() {
    return ShownFormats();
}
void RegisterShownAdFormat(uint32_t format) {
    ShownFormats().insert(format);
}
void UnregisterShownAdFormat(uint32_t format) {
    ShownFormats().erase(format);
}

// ---- parts ----

void TXAdPart::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXAdPart> b(p);
    // Format is set through SetFormat, so reading a stored format also replaces the content with a
    // fresh one of that format's class.
    b.Integer("Format", &TXAdPart::Format, &TXAdPart::SetFormat);
    b.String("URL", &TXAdPart::URL);
}

void TXAdPart::SetFormat(uint32_t format) {
    // Every call, even with the format already set, discards the content and creates an empty one.
    m_format = format;
    RenewContent();
}

void TXAdPart::RenewContent() {
    // Reset first, so a format without a class leaves the part without content rather than with
    // the old one.
    m_content.reset();
    if (const TXClassInfo* cls = AdContentClass(m_format))
        m_content.reset(static_cast<TXCustomSizeStreamObject*>(cls->Create()));
}

bool TXAdPart::AssignFrom(const TXObject* source) {
    TXPersistentItem::AssignFrom(source);  // Name, Format (a fresh content), URL
    // The base assignment has already renewed the content for the copied format; the other part's
    // content is copied into it only when both sides have one.
    if (auto* other = dynamic_cast<const TXAdPart*>(source); other && other->m_content && m_content)
        m_content->Assign(other->m_content.get());
    return true;
}

void TXAdPart::Clear() {
    SetName({});
    URL.clear();
    // SetFormat(0) also renews the content, so a cleared part holds whatever content format 0 maps
    // to.
    SetFormat(0);
}

// ---- application versions ----

void TXAppVersionsItem::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXAppVersionsItem> b(p);
    b.Integer("GroupID", &TXAppVersionsItem::GroupID);
    b.Integer("AppID", &TXAppVersionsItem::AppID);
    b.String("VersionStart", &TXAppVersionsItem::VersionStart);
    b.String("VersionEnds", &TXAppVersionsItem::VersionEnds);
}

// Up to four dot-separated, trimmed parts. A part that is empty, longer than 10 characters, holds
// a non-digit or exceeds UINT32_MAX becomes 0 while parsing goes on: "2.x.15" gives 2, 0, 15 and
// the fourth part untouched, and "1.2.3.4.5" stops after four parts.
TXAppVersion TXAppVersion::Parse(const std::string& text) {
    TXAppVersion v;
    size_t start = 0;
    // A text ending in "." yields an empty last part, which becomes 0.
    for (int i = 0; i < 4 && start <= text.size(); ++i) {
        size_t dot = text.find('.', start);
        std::string part =
            Trim(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        uint64_t value = 0;
        bool ok = !part.empty() && part.size() <= 10;
        for (char c : part) {
            if (c < '0' || c > '9') ok = false;
            value = value * 10 + static_cast<uint64_t>(c - '0');
        }
        v.n[i] = ok && value <= UINT32_MAX ? static_cast<uint32_t>(value) : 0;
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return v;
}

// Part by part from the left, numerically: 1.10 is above 1.9, and a missing part is compared as 0.
int TXAppVersion::Compare(const TXAppVersion& o) const {
    for (int i = 0; i < 4; ++i)
        if (n[i] != o.n[i]) return n[i] < o.n[i] ? -1 : 1;
    return 0;
}

// ---- texts of the enumerations ----

TXAdCategory AdCategoryFromText(const std::string& text) {
    // Names without regard to ASCII case, plus the numerals "0" and "1"; anything else is
    // adcUnknown, which IsAdAvailable refuses.
    if (SameTextAscii(text, "Standard") || text == "0") return adcStandard;
    if (SameTextAscii(text, "Default") || text == "1") return adcDefault;
    if (SameTextAscii(text, "Alert")) return adcAlert;
    if (SameTextAscii(text, "Update")) return adcUpdate;
    return adcUnknown;
}
std::string AdCategoryText(TXAdCategory c) {
    // The table is indexed by the enumeration value up to adcUpdate; any higher value writes an
    // empty text.
    static const char* names[] = {"", "Standard", "Default", "Alert", "Update"};
    return c <= adcUpdate ? names[c] : "";
}

TXAdSubCategory AdSubCategoryFromText(const std::string& text) {
    // An empty text means none; any name other than "Live" is adsUnknown, which AdSubCategoryText
    // writes as an empty text.
    if (text.empty() || SameTextAscii(text, "None")) return adsNone;
    if (SameTextAscii(text, "Live")) return adsLive;
    return adsUnknown;
}
std::string AdSubCategoryText(TXAdSubCategory c) {
    return c == adsLive ? "Live" : "";
}

TXAdExpires AdExpiresFromText(const std::string& text) {
    // "0" and an empty text both mean no expiry; an unknown name gives adeUnknown, which makes the
    // ad unavailable.
    if (text.empty() || text == "0" || SameTextAscii(text, "None")) return adeNone;
    if (SameTextAscii(text, "Click")) return adeClick;
    if (SameTextAscii(text, "XDays")) return adeXDays;
    if (SameTextAscii(text, "XTimes")) return adeXTimes;
    return adeUnknown;
}
std::string AdExpiresText(TXAdExpires e) {
    // Values below Click write an empty text, the same text AdExpiresFromText reads back as none.
    static const char* names[] = {"", "", "Click", "XDays", "XTimes"};
    return e <= adeXTimes ? names[e] : "";
}

TXAdExAction AdExActionFromText(const std::string& text) {
    // The prefixed spelling "adxNone" is read as well as "None".
    if (text.empty() || SameTextAscii(text, "None") || SameTextAscii(text, "adxNone")) return adxNone;
    if (SameTextAscii(text, "Over")) return adxOver;
    if (SameTextAscii(text, "Click")) return adxClick;
    return adxUnknown;
}
std::string AdExActionText(TXAdExAction a) {
    static const char* names[] = {"", "", "Over", "Click"};
    return a <= adxClick ? names[a] : "";
}

// "day.month.year", each part 1 to 4 digits, checked against the calendar; any other form, or a
// 31st in a 30-day month, gives 0, which the rules below take as no date.
TXDateTime AdDateFromText(const std::string& text) {
    int part[3] = {0, 0, 0};
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        size_t end = i < 2 ? text.find('.', start) : text.size();
        // A missing dot, an empty part or one of more than 4 characters ends parsing with 0.
        if (end == std::string::npos || end == start || end - start > 4) return 0;
        for (size_t k = start; k < end; ++k) {
            if (text[k] < '0' || text[k] > '9') return 0;
            part[i] = part[i] * 10 + (text[k] - '0');
        }
        start = end + 1;
    }
    const int day = part[0], month = part[1], year = part[2];
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return 0;
    return EncodeDate(year, month, day);
}

std::string AdDateText(TXDateTime date) {
    // A zero or invalid date writes an empty text, so a missing date round-trips through the empty
    // default.
    if (date == 0 || !IsValidDateTime(date)) return {};
    TXDateParts p = DecodeDateTime(date);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", p.day, p.month, p.year);
    return buf;
}

// ---- ads ----

void TXAdItem::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXAdItem> b(p);
    b.String("ClientID", &TXAdItem::ClientID);
    b.Integer("Capabilities", &TXAdItem::Capabilities);
    b.Integer("Update", &TXAdItem::Update);
    // Category, sub-category, expiry and action are stored as names, and the dates as
    // day.month.year texts without the time of day.
    TextProperty(p, "Category", &TXAdItem::Category, AdCategoryFromText, AdCategoryText, "Standard");
    TextProperty(p, "SubCategory", &TXAdItem::SubCategory, AdSubCategoryFromText, AdSubCategoryText, "");
    TextProperty(p, "DateStart", &TXAdItem::DateStart, AdDateFromText, AdDateText, "");
    TextProperty(p, "DateEnds", &TXAdItem::DateEnds, AdDateFromText, AdDateText, "");
    TextProperty(p, "Expires", &TXAdItem::Expires, AdExpiresFromText, AdExpiresText, "");
    b.Integer("XDays", &TXAdItem::XDays);
    b.Integer("XTimes", &TXAdItem::XTimes);
    b.Integer("ShowSeconds", &TXAdItem::ShowSeconds);
    b.Collection("ShowApps", &TXAdItem::ShowApps);
    b.Collection("HideApps", &TXAdItem::HideApps);
    TextProperty(p, "ExAction", &TXAdItem::ExAction, AdExActionFromText, AdExActionText, "");
    b.Object("Part", &TXAdItem::Part);
    b.Object("ExPart", &TXAdItem::ExPart);
    b.Collection("Parts", &TXAdItem::Parts);
    b.Collection("ExParts", &TXAdItem::ExParts);
}

void TXAdItem::Initialize() {
    TXYCollectionItem::Initialize();
}

bool TXAdItem::AssignFrom(const TXObject* source) {
    // The base copies the stored properties; the language and the run-time counters FirstShow and
    // ShowCount are not stored, so they are copied here, and the active parts are chosen again for
    // the copied parts.
    TXYCollectionItem::AssignFrom(source);
    if (auto* other = dynamic_cast<const TXAdItem*>(source)) {
        SetLgID(other->LgID());
        // The text forms cannot carry the unknown sub-category: copy the fields themselves.
        Category = other->Category;
        SubCategory = other->SubCategory;
        Expires = other->Expires;
        ExAction = other->ExAction;
        FirstShow = other->FirstShow;
        ShowCount = other->ShowCount;
    }
    ChooseActiveParts();
    return true;
}

void TXAdItem::Clear() {
    // Reset first, then the fields that are either not stored or stored as texts are set to their
    // own defaults and both active indexes cleared.
    props::Reset(*this);
    SetName({});
    SetLgID(0);
    Category = adcStandard;
    SubCategory = adsNone;
    Expires = adeNone;
    ExAction = adxNone;
    DateStart = DateEnds = 0;
    Part->Clear();
    ExPart->Clear();
    Parts.Clear();
    ExParts.Clear();
    m_active = m_activeEx = kNoPart;
}

// kMainPart selects the single Part or ExPart, an index in range selects from the list, and any
// other value, kNoPart included, gives null.
TXAdPart* TXAdItem::PartAt(bool ex, int index) const {
    const TXAdParts& list = ex ? ExParts : Parts;
    if (index == kMainPart) return ex ? ExPart.get() : Part.get();
    if (index >= 0 && index < list.Count()) return list.Item(index);
    return nullptr;
}

// A shown part of the list wins over the single part, which is chosen only when no list part is
// shown. The extra part is chosen only when a main part was, so an ad without a shown main part
// shows no extra part either.
void TXAdItem::ChooseActiveParts() {
    auto choose = [](const TXAdParts& list, const TXAdPart& single) {
        for (int i = 0; i < list.Count(); ++i)
            if (list.Item(i)->Shown()) return i;
        return single.Shown() ? kMainPart : kNoPart;
    };
    m_active = choose(Parts, *Part);
    m_activeEx = m_active == kNoPart ? kNoPart : choose(ExParts, *ExPart);
}

// Keeps only the active part. With the single part active the list is emptied; with a list part
// active the single part is cleared and the others deleted from the back so indexes stay valid
// (active 2 of 4 deletes 3, 1 and 0), and the survivor is then index 0; with none active
// everything is cleared.
void TXAdItem::DropInactiveParts() {
    auto keep = [](TXAdParts& list, TXAdPart& single, int& active) {
        if (active == kMainPart) {
            list.Clear();
        } else if (active >= 0) {
            single.Clear();
            for (int i = list.Count() - 1; i >= 0; --i)
                if (i != active) list.Delete(i);
            active = 0;
        } else {
            single.Clear();
            list.Clear();
        }
    };
    keep(Parts, *Part, m_active);
    keep(ExParts, *ExPart, m_activeEx);
}

void TXAdItem::DropAllParts() {
    Part->Clear();
    ExPart->Clear();
    Parts.Clear();
    ExParts.Clear();
    m_active = m_activeEx = kNoPart;
}

uint32_t TXAdItem::DisplayMs() const {
    // Zero means 60 seconds; other values are clamped to 1 through 86400 seconds, so 90 gives
    // 90000 ms and 100000 gives 86400000 ms, which still fits in 32 bits.
    const uint32_t seconds = ShowSeconds == 0 ? 60 : std::clamp<uint32_t>(ShowSeconds, 1, 24 * 60 * 60);
    return seconds * 1000;
}

std::vector<TXAdPart*> TXAdItem::AllParts() const {
    // The single parts come first, then the lists, in the order the disarming loop visits them.
    std::vector<TXAdPart*> all{Part.get(), ExPart.get()};
    for (int i = 0; i < Parts.Count(); ++i) all.push_back(Parts.Item(i));
    for (int i = 0; i < ExParts.Count(); ++i) all.push_back(ExParts.Item(i));
    return all;
}

// A hit that runs a program becomes no hit, and its command and arguments are cleared; simple-map
// hits and every area of a map are visited, while other content kinds are left as they are.
void TXAdItem::DisarmHits() {
    auto disarm = [](TXHitItem& hit) {
        if (hit.Hit() == xhtExe) {
            hit.SetHit(xhtNone);
            hit.Command.clear();
            hit.Args.clear();
        }
    };
    for (TXAdPart* part : AllParts()) {
        if (auto* simple = dynamic_cast<TXSimpleMapObject*>(part->Content())) disarm(*simple->Hit);
        if (auto* map = dynamic_cast<TXMapObject*>(part->Content()))
            for (int i = 0; i < map->Areas.Count(); ++i) disarm(*map->Areas.Item(i));
    }
}

// ---- collections ----

TXAdItem* TXAdCollection::Find(const std::string& name, uint32_t lgId) const {
    for (int i = 0; i < Count(); ++i)
        if (Item(i)->LgID() == lgId && SameItemName(Item(i)->Name(), name)) return Item(i);
    return nullptr;
}

void TXAdsData::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXAdsData> b(p);
    // An unstored size reads as 240 by 65.
    b.Integer("Width", &TXAdsData::Width, 240);
    b.Integer("Height", &TXAdsData::Height, 65);
}

bool TXBillboardItem::AssignFrom(const TXObject* source) {
    TXPersistentItem::AssignFrom(source);
    if (auto* other = dynamic_cast<const TXBillboardItem*>(source)) {
        // The collection's ActiveName is copied explicitly after its items, together with the size
        // data.
        Ads.Assign(&other->Ads);
        Ads.ActiveName = other->Ads.ActiveName;
        AdsData->Assign(other->AdsData.get());
    }
    return true;
}

TXBillboardItem* TXBillboardCollection::Ensure(const std::string& name) {
    // Find or create, so calling twice with one name leaves one billboard.
    if (TXBillboardItem* b = FindByName(name)) return b;
    TXBillboardItem* b = Add();
    b->SetName(name);
    return b;
}

void TXClientItem::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXClientItem> b(p);
    b.Collection("AboutText", &TXClientItem::AboutText);
    b.Object("AboutImage", &TXClientItem::AboutImage);
}

void TXPing::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXPing> b(p);
    b.DateTime("TimeStamp", &TXPing::TimeStamp);
    b.DateTime("Start", &TXPing::Start);
    b.DateTime("Expires", &TXPing::Expires);
    b.Integer("Interval", &TXPing::Interval, 7);
}

void TXAdvData::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXAdvData> b(p);
    b.Collection("Clients", &TXAdvData::Clients);
    b.Object("Ping", &TXAdvData::Ping);
    b.Strings("BillboardNames", &TXAdvData::BillboardNames);
}

bool TXAdvData::AssignFrom(const TXObject* source) {
    // Returns what the base assignment returned, after the billboards and the application name are
    // copied.
    bool handled = TXFilerableObject::AssignFrom(source);
    if (auto* other = dynamic_cast<const TXAdvData*>(source)) {
        Billboards.Assign(&other->Billboards);
        AppName = other->AppName;
    }
    return handled;
}

void TXAdvData::AddBillboardName(const std::string& name) {
    // Binary-search insertion: the list must already be sorted, and a name already present is not
    // added again.
    auto at = std::lower_bound(BillboardNames.begin(), BillboardNames.end(), name);
    if (at == BillboardNames.end() || *at != name) BillboardNames.insert(at, name);
}

void TXAdvData::ClearAds() {
    // The billboards stay; only their ads go.
    for (int i = 0; i < Billboards.Count(); ++i) Billboards.Item(i)->Ads.Clear();
}

void TXAdvData::AddDefaultBillboards() {
    // Through Ensure, so billboards already present keep their ads and none is added twice.
    for (const char* name :
         {"Desktop1", "Desktop2", "Desktop3", "Desktop4", "Float", "UpdatedFloat", "InfoFloat"})
        Billboards.Ensure(name);
}

// ---- the rules ----

bool AppVersionMatches(const TXAppVersionsItem& item, const TXAppVersion& version) {
    // Only the running program's own record (group 0, application 0) is known.
    if (item.GroupID != 0 || item.AppID != 0) return false;
    // A bound that parses to all zeros is open, and both bounds are inclusive: with start "2.0"
    // and no end, 1.9 fails while 2.0 and 5 match.
    const TXAppVersion start = TXAppVersion::Parse(item.VersionStart);
    const TXAppVersion ends = TXAppVersion::Parse(item.VersionEnds);
    if (!start.IsZero() && version.Compare(start) < 0) return false;
    if (!ends.IsZero() && version.Compare(ends) > 0) return false;
    return true;
}

bool IsAdAvailable(const TXAdItem& ad, const TXAdEnvironment& env) {
    // The checks, in order: capabilities within the environment's, today within the start and end
    // days (both inclusive), a known category and action with an active part, the expiry rule,
    // then the application lists.
    if (ad.Capabilities > env.Capabilities) return false;
    const int today = Day(env.Now);
    if (ad.DateStart != 0 && today < Day(ad.DateStart)) return false;
    if (ad.DateEnds != 0 && today > Day(ad.DateEnds)) return false;
    if (ad.Category == adcUnknown || ad.ExAction == adxUnknown || !ad.ActivePart()) return false;
    switch (ad.Expires) {
        case adeNone:
            break;
        case adeClick:
            // A negative FirstShow ends an ad that expires on click.
            if (ad.FirstShow < 0) return false;
            break;
        case adeXDays:
            // Gone once today is more than XDays days after the first show: first shown on day D
            // with XDays 3, it stays through D+3 and goes on D+4. The widening keeps the sum from
            // overflowing, and XDays 0 means no limit.
            if (ad.XDays > 0 && ad.FirstShow > 0 &&
                Day(ad.FirstShow) + static_cast<int64_t>(ad.XDays) < today)
                return false;
            break;
        case adeXTimes:
            // XTimes 0 means no limit; otherwise XTimes selections use the ad up.
            if (ad.XTimes > 0 && ad.ShowCount >= ad.XTimes) return false;
            break;
        default:
            // An unknown expiry makes the ad unavailable.
            return false;
    }
    auto matches = [&](const TXAppVersionsCollection& apps) {
        for (int i = 0; i < apps.Count(); ++i)
            if (AppVersionMatches(*apps.Item(i), env.ProgramVersion)) return true;
        return false;
    };
    // An empty list restricts nothing; a non-empty ShowApps needs a matching record, and any match
    // in HideApps excludes the ad.
    if (ad.ShowApps.Count() > 0 && !matches(ad.ShowApps)) return false;
    if (ad.HideApps.Count() > 0 && matches(ad.HideApps)) return false;
    return true;
}

bool AdBelongsTo(const TXAdItem& ad, const std::string& client) {
    // An empty client ID and "xx" stand for each other, in both directions; other IDs must be
    // equal exactly, with case.
    return ad.ClientID == client || (client == "xx" && ad.ClientID.empty()) ||
           (client.empty() && ad.ClientID == "xx");
}

void FilterAdsByLanguage(TXAdCollection& ads, uint32_t locale) {
    // Primary language is the low 8 bits. If some ad is in the locale or its primary language,
    // all-language ads (0) go and English ads (9) stay only for an English locale; if none is,
    // English ads go only when an all-language ad exists. Other languages stay only on an exact or
    // primary match. Locale 0x0407 with ads 7, 9, 0 keeps only 7; with ads 9, 0, 12 keeps only 0.
    const uint32_t primary = locale & 0xFF;
    bool own = false, anyAll = false;
    for (int i = 0; i < ads.Count(); ++i) {
        const uint32_t id = ads.Item(i)->LgID();
        own = own || id == locale || id == primary;
        anyAll = anyAll || id == 0;
    }
    const bool englishIsOwn = locale == 9 || primary == 9;
    const bool dropEnglish = own ? !englishIsOwn : anyAll;
    // Deletion runs from the back so the indexes still to visit stay valid.
    for (int i = ads.Count() - 1; i >= 0; --i) {
        const uint32_t id = ads.Item(i)->LgID();
        bool drop;
        if (id == 0)
            drop = own;
        else if (id == 9)
            drop = dropEnglish;
        else
            drop = id != locale && id != primary;
        if (drop) ads.Delete(i);
    }
}

namespace {

// Starts after the item named ActiveName and wraps once through all n items, ending at that item
// itself: with n 4 and active 1 the order is 2, 3, 0, 1; with no active item it is 0, 1, 2, 3. The
// first ad in both bit sets, belonging to the client and available, is taken.
TXAdItem* Search(TXAdCollection& ads, const std::string& client, TXAdCategories categories,
                 TXAdSubCategories subCategories, const TXAdEnvironment& env) {
    int active = -1;
    if (!ads.ActiveName.empty())
        for (int i = 0; i < ads.Count(); ++i)
            if (ads.Item(i)->Name() == ads.ActiveName) {
                active = i;
                break;
            }
    const int n = ads.Count();
    for (int k = 1; k <= n; ++k) {
        TXAdItem* ad = ads.Item((active + k + n) % n);
        if ((categories & AdBit(ad->Category)) && (subCategories & AdBit(ad->SubCategory)) &&
            AdBelongsTo(*ad, client) && IsAdAvailable(*ad, env))
            return ad;
    }
    return nullptr;
}

}  // namespace

TXAdItem* SelectNextAd(TXAdCollection& ads, const std::string& client, TXAdCategories categories,
                       TXAdSubCategories subCategories, const TXAdEnvironment& env) {
    if (ads.Count() == 0) return nullptr;
    TXAdItem* ad = Search(ads, client, categories, subCategories, env);
    // When no ad of the asked categories is found, the search is repeated for the Default category
    // alone.
    if (!ad) ad = Search(ads, client, AdBit(adcDefault), subCategories, env);
    if (!ad) return nullptr;
    // State changes only on success: the chosen ad becomes the starting point of the next search,
    // and its first show or show count is recorded for the expiry rules.
    ads.ActiveName = ad->Name();
    if ((ad->Expires == adeClick || ad->Expires == adeXDays) && ad->FirstShow == 0) ad->FirstShow = env.Now;
    if (ad->Expires == adeXTimes) ++ad->ShowCount;
    return ad;
}

TXAdItem* SelectRandomAd(TXAdCollection& ads, const std::string& client, TXAdCategories categories,
                         TXAdSubCategories subCategories, const TXAdEnvironment& env) {
    if (ads.Count() == 0) return nullptr;
    // A random ad becomes the starting point, so the following search begins just after it;
    // ActiveName is changed even when nothing is then found.
    ads.ActiveName = ads.Item(RandomBelow(env, ads.Count()))->Name();
    return SelectNextAd(ads, client, categories, subCategories, env);
}

bool HasAdForClient(const TXAdvData& data, const std::string& client, const TXAdEnvironment& env) {
    for (int b = 0; b < data.Billboards.Count(); ++b) {
        const TXAdCollection& ads = data.Billboards.Item(b)->Ads;
        for (int i = 0; i < ads.Count(); ++i)
            if (ads.Item(i)->ClientID == client && IsAdAvailable(*ads.Item(i), env)) return true;
    }
    return false;
}

bool CopyDisplayState(const TXAdvData& data, TXAdvIni& state) {
    try {
        // The state is rebuilt from scratch; on an exception false is returned with whatever part
        // was built so far.
        state.Billboards.Clear();
        for (int b = 0; b < data.Billboards.Count(); ++b) {
            const TXBillboardItem* billboard = data.Billboards.Item(b);
            TXBillboardIniItem* item = state.Billboards.Add();
            item->SetName(billboard->Name());
            item->Ads.ActiveName = billboard->Ads.ActiveName;
            for (int i = 0; i < billboard->Ads.Count(); ++i) {
                const TXAdItem* ad = billboard->Ads.Item(i);
                TXAdIniItem* adState = item->Ads.Add();
                adState->SetName(ad->Name());
                adState->FirstShow = ad->FirstShow;
                adState->ShowCount = ad->ShowCount;
            }
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool ApplyDisplayState(TXAdvData& data, const TXAdvIni& state) {
    try {
        // Billboards are matched by name and those missing from the data are skipped; every ad
        // with an equal name takes the stored counters, and an invalid stored first show becomes
        // 0.
        for (int b = 0; b < state.Billboards.Count(); ++b) {
            const TXBillboardIniItem* item = state.Billboards.Item(b);
            TXBillboardItem* billboard = data.Billboards.FindByName(item->Name());
            if (!billboard) continue;
            billboard->Ads.ActiveName = item->Ads.ActiveName;
            for (int i = 0; i < item->Ads.Count(); ++i) {
                const TXAdIniItem* adState = item->Ads.Item(i);
                // The ad keeps its own language: the settings do not store one.
                for (int k = 0; k < billboard->Ads.Count(); ++k) {
                    TXAdItem* ad = billboard->Ads.Item(k);
                    if (ad->Name() != adState->Name()) continue;
                    ad->FirstShow = IsValidDateTime(adState->FirstShow) ? adState->FirstShow : 0;
                    ad->ShowCount = adState->ShowCount;
                }
            }
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool PostProcessAdvData(TXAdvData& data, const TXAdvIni* state, const TXAdEnvironment& env) {
    for (int b = 0; b < data.Billboards.Count(); ++b) {
        TXAdCollection& ads = data.Billboards.Item(b)->Ads;
        // Active parts first, since IsAdAvailable needs an active part; the stored state is
        // applied before the availability test, so expiry sees the stored counters.
        for (int i = 0; i < ads.Count(); ++i) ads.Item(i)->ChooseActiveParts();
    }
    bool ok = !state || ApplyDisplayState(data, *state);
    const int today = Day(env.Now);
    for (int b = 0; b < data.Billboards.Count(); ++b) {
        TXAdCollection& ads = data.Billboards.Item(b)->Ads;
        FilterAdsByLanguage(ads, env.Locale);
        for (int i = ads.Count() - 1; i >= 0; --i) {
            TXAdItem* ad = ads.Item(i);
            if (IsAdAvailable(*ad, env)) {
                ad->DropInactiveParts();
                continue;
            }
            const bool inDates = (ad->DateStart == 0 || today >= Day(ad->DateStart)) &&
                                 (ad->DateEnds == 0 || today <= Day(ad->DateEnds));
            const bool expiring =
                ad->Expires == adeClick || ad->Expires == adeXDays || ad->Expires == adeXTimes;
            // An unavailable alert or update, or an expiring ad still within its dates, stays as
            // an empty entry (all parts dropped, counters kept); every other unavailable ad is
            // deleted.
            if (ad->Category == adcAlert || ad->Category == adcUpdate || (inDates && expiring))
                ad->DropAllParts();
            else
                ads.Delete(i);
        }
    }
    // Only the outcome of applying the stored state is reported.
    return ok;
}

// ---- components ----

std::string TXCustomAdv::ClientListText() const {
    std::string text;
    const TXClientCollection& clients = m_data->Clients;
    // With a single client the first name is taken even when empty; otherwise non-empty names are
    // joined by ";". No name at all gives "xx".
    if (optSingleClient) {
        if (clients.Count() > 0) text = clients.Item(0)->Name();
    } else {
        for (int i = 0; i < clients.Count(); ++i) {
            if (clients.Item(i)->Name().empty()) continue;
            if (!text.empty()) text += ";";
            text += clients.Item(i)->Name();
        }
    }
    return text.empty() ? "xx" : text;
}

// ---- packs ----

bool IsClientAdvMode(int useAdv) {
    return useAdv == fpaClient || useAdv == fpaForceClient || useAdv == fpaClientXX ||
           useAdv == fpaForceClientXX;
}

bool LoadPackAdvData(const std::string& bytes, TXAdvData& data) {
    // Empty bytes load nothing; loaded data get their active parts chosen, but no stored state,
    // language filter or pruning.
    if (bytes.empty()) return false;
    if (!LoadAdvDataFromBytes(data, bytes, FilerOf<TXAdvFiler>())) return false;
    for (int b = 0; b < data.Billboards.Count(); ++b) {
        TXAdCollection& ads = data.Billboards.Item(b)->Ads;
        for (int i = 0; i < ads.Count(); ++i) ads.Item(i)->ChooseActiveParts();
    }
    return true;
}

TXPackAdvChoice ChoosePackAdvData(const TXFotoPack* pack, TXAdvData* program, TXAdVariant variant,
                                  const TXAdEnvironment& env) {
    TXPackAdvChoice choice;
    if (!pack) return choice;
    const TXFotoPackUseAdv mode = pack->AdvertisingMode();
    // Without program data, these modes choose nothing, the pack's own mode included; only the
    // forced modes go on with the pack's data alone.
    if (!program && (mode == fpaNone || mode == fpaDefault || mode == fpaFotoPack || mode == fpaClient ||
                     mode == fpaClientXX))
        return choice;
    auto packData = [&]() -> TXAdvData* {
        const TXFotoItem& foto = pack->Foto();
        std::string bytes;
        if (variant == TXAdVariant::Display) {
            const TXFotoDisplayObject* d = foto.Display();
            // The photo's own data unless it is marked empty, else the pack-wide data of the same
            // variant.
            bytes = d && !d->AdvEmpty ? d->AdvData.Bytes() : pack->Display.AdvData.Bytes();
        } else {
            const TXFotoInfoObject* i = foto.Info();
            bytes = i && !i->AdvEmpty ? i->AdvData.Bytes() : pack->Info.AdvData.Bytes();
        }
        auto data = MakeOwned<TXAdvData>();
        if (!LoadPackAdvData(bytes, *data)) return nullptr;
        // The choice owns the loaded data, so Primary and Fallback pointing at it stay valid as
        // long as the choice lives.
        choice.PackData = std::move(data);
        return choice.PackData.get();
    };
    switch (mode) {
        case fpaNone:
            break;
        case fpaFotoPack:
        case fpaForceFotoPack:
            choice.Primary = packData();
            break;
        case fpaClient:
        case fpaForceClient:
        case fpaClientXX:
        case fpaForceClientXX: {
            choice.Client = pack->Header.PublisherID;
            TXAdvData* own = packData();
            // Program data are preferred when they hold an available ad for the pack's publisher;
            // the pack's own data are always the fallback and may also be the primary.
            choice.Primary = program && HasAdForClient(*program, choice.Client, env) ? program : own;
            choice.Fallback = own;
            break;
        }
        default:  // unknown, default, forced default
            // May be null for a forced default without program data; SelectPlaceAd and
            // FillAdDefaults then find nothing.
            choice.Primary = program;
            break;
    }
    return choice;
}

TXAdItem* SelectPlaceAd(TXPackAdvChoice& choice, int place, TXAdSubCategories subCategories,
                        const TXAdEnvironment& env) {
    // Place 3 uses billboard "Desktop3"; the primary data are searched first, then the fallback.
    const std::string name = "Desktop" + std::to_string(place);
    for (TXAdvData* data : {choice.Primary, choice.Fallback}) {
        if (!data) continue;
        TXBillboardItem* billboard = data->Billboards.FindByName(name);
        if (!billboard) continue;
        if (TXAdItem* ad =
                SelectRandomAd(billboard->Ads, choice.Client, kShownAdCategories, subCategories, env))
            return ad;
    }
    return nullptr;
}

void FillAdDefaults(TXPackAdvChoice& choice, TXAdSubCategories subCategories, const TXAdEnvironment& env,
                    TXDDefaultList& list) {
    // Five defaults, "DefaultAd0" to "DefaultAd4", each invisible until an ad's picture is loaded
    // into it.
    for (int place = 0; place <= 4; ++place) {
        auto def = MakeOwned<TXDDefaultLiveImage>();
        def->SetNameText("DefaultAd" + std::to_string(place));
        def->Visible = false;
        // The picture fills its place and nothing is painted behind it (a default's own position and colour
        // would paint the place black instead).
        def->ImagePosition = ipStretch;
        def->BgColor = clNone;
        const TXAdItem* ad = choice.Primary ? SelectPlaceAd(choice, place, subCategories, env) : nullptr;
        const TXAdPart* part = ad ? ad->ActivePart() : nullptr;
        if (auto* simple = part ? dynamic_cast<const TXSimpleMapObject*>(part->Content()) : nullptr;
            simple && !simple->Bytes().empty()) {
            def->Image->LoadFromObject(simple);
            // Blended into the photo with its contrast, or laid over it with its opacity.
            def->ImageStyle = simple->Blend ? isBlendRaised : isFlat;
            // Blending uses full opacity with the ad's contrast; laying over uses the ad's opacity
            // with no contrast.
            def->Alpha = simple->Blend ? 255 : simple->Alpha;
            def->BlendContrast = simple->Blend ? simple->BlendContrast : 0;
            def->Visible = true;
            // A click opens a web page, nothing else.
            if (simple->Hit->Hit() == xhtWeb && IsWebUrl(simple->Hit->Command)) {
                def->Hit->SetHit(xhtWeb);
                def->Hit->Command = simple->Hit->Command;
                def->Hit->Args = simple->Hit->Command;  // what a web hit of the wallpaper opens
                def->Hit->Hint = simple->Hit->Hint;
                // What the pointer over the place shows: the ad's hint, or where a click leads.
                def->Hit->Caption = simple->Hit->Hint.empty() ? simple->Hit->Command : simple->Hit->Hint;
                def->Hit->SetName(ad->Name());
            }
        } else if (auto* map = part ? dynamic_cast<const TXMapObject*>(part->Content()) : nullptr;
                   map && map->Images.Count() > 0 && !map->Images.Image(0)->Data().Bytes().empty()) {
            // A map shows its first picture only, and carries no hit.
            def->Image->LoadFromObject(&map->Images.Image(0)->Data());
            def->Visible = true;
        }
        bool replaced = false;
        // A default of the same name is replaced in place, so repeated calls keep one default per
        // place.
        for (int i = 0; i < list.Count() && !replaced; ++i)
            if (list.Item(i)->Name() == def->Name()) {
                list.Replace(i, std::move(def));
                replaced = true;
            }
        if (!replaced) list.Add(std::move(def));
    }
}

void RegisterAdvClasses() {
    // The layers these classes build on are registered first, then the classes, then their filers
    // and merge classes.
    RegisterStreamFilerClasses();
    RegisterHitClasses();
    RegisterFotoPackClasses();
    RegisterSettingsClasses();
    TXClassRegistry::RegisterClasses<TXSimpleMapObject, TXMapObject, TXHtmlObject, TXFlashObject, TXAdPart,
                                     TXAdParts, TXAppVersionsItem, TXAppVersionsCollection, TXAdItem,
                                     TXAdCollection, TXAdsData, TXBillboardItem, TXBillboardCollection,
                                     TXClientItem, TXClientCollection, TXPing, TXAdvData>();
    RegisterAdvFilerClasses();
    RegisterAdvMergeClasses();
}

}  // namespace vx
