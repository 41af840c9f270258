/*
 * Merges a server's ad answer into the local billboards in two passes that share state only
 * through the Mark bits kAdMarkOnServer and kAdMarkFetch. PrepareAdvMerge marks the answered and
 * local ads, deletes local ads the server no longer lists and returns the distinct part addresses
 * to download. CompleteAdvMerge reads the same marks on the same answer object, looks up each
 * fetched file through the caller's function, loads and checks the content, and copies complete
 * ads into the local billboards. ClearAdMarks resets the local marks, and ReadAdvAnswerData and
 * WriteAdvAnswerData move an answer to and from its serialised form.
 */
#include "vexa/net/XAdvMerge.h"

#include <algorithm>

#include "vexa/core/XErrors.h"
#include "vexa/core/XStrings.h"
#include "vexa/media/XBitmap.h"
#include "vexa/net/XAdvFilers.h"
#include "vexa/net/XUrl.h"
#include "vexa/storage/XObjectForm.h"

namespace vx {

// Registers Billboard as a string property, so the billboard name is read and written with each
// answered ad.
void TXMLAdItem::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXMLAdItem> b(p);
    b.String("Billboard", &TXMLAdItem::Billboard);
}

// Ping is a nested object and Ads a collection; together they are what the serialised answer
// holds.
void TXMLAdvData::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXMLAdvData> b(p);
    b.Object("Ping", &TXMLAdvData::Ping);
    b.Collection("Ads", &TXMLAdvData::Ads);
}

std::string WriteAdvAnswerData(TXMLAdvData& answer) {
    return WriteObjectXml(answer, true);
}

bool ReadAdvAnswerData(TXMLAdvData& answer, const std::string& data) {
    // The list is emptied first, so a failed read never leaves ads from an earlier answer behind.
    answer.Ads.Clear();
    if (!ReadSerialisedObject(data, answer)) return SetResult(false, errRead);
    // An answer with more than kMaxAnswerAds ads is refused as a whole and leaves the list empty.
    if (answer.Ads.Count() > kMaxAnswerAds) {
        answer.Ads.Clear();
        return SetResult(false, errRead);
    }
    return true;
}

namespace {

// A part's pictures are pictures this program can show: each decodes, within the size an ad may have. (A
// picture that cannot would leave a clickable place with nothing to see; one that says it is huge would be
// decoded at its size.)
bool PicturesUsable(const TXAdPart& part) {
    std::vector<const TXImageObject*> pictures;
    // A simple map object is itself the one picture, while a full map object adds the data of each
    // of its images.
    if (auto* simple = dynamic_cast<const TXSimpleMapObject*>(part.Content())) pictures.push_back(simple);
    if (auto* map = dynamic_cast<const TXMapObject*>(part.Content()))
        for (int i = 0; i < map->Images.Count(); ++i) pictures.push_back(&map->Images.Image(i)->Data());
    for (const TXImageObject* picture : pictures) {
        // A picture without bytes is skipped, not refused.
        if (picture->Bytes().empty()) continue;
        // The product is taken in 64 bits, so large stated sizes such as 50000 × 50000
        // (2,500,000,000) cannot wrap past the limit.
        if (int64_t{picture->Width} * picture->Height > kMaxAdPicturePixels) return false;
        TXBitmap decoded;
        // The decode must also succeed within kMaxAdPicturePixels, because the bytes may not match
        // the stated width and height.
        if (!DecodeImage(picture->DataClass, picture->Bytes(), decoded, 1, kMaxAdPicturePixels)) return false;
    }
    return true;
}

}  // namespace

// An empty URL stays empty, a web URL is kept, and anything else is resolved against base. A
// result that is still no web URL comes back empty, which callers read as nothing to fetch.
std::string AdPartAddress(const std::string& base, const std::string& url) {
    if (url.empty()) return {};
    const std::string address = IsWebUrl(url) ? url : ResolveUrl(base, url);
    return IsWebUrl(address) ? address : std::string();
}

// Only the two merge bits are cleared on every local ad; all other Mark bits stay as they are.
void ClearAdMarks(TXAdvData& local) {
    for (int b = 0; b < local.Billboards.Count(); ++b) {
        TXAdCollection& ads = local.Billboards.Item(b)->Ads;
        for (int i = 0; i < ads.Count(); ++i) ads.Item(i)->Mark &= ~(kAdMarkOnServer | kAdMarkFetch);
    }
}

// The local OnServer bits must be cleared beforehand, for example with ClearAdMarks, because a bit
// left from an earlier pass would keep an ad from deletion. changed is only ever set to true here,
// so the caller initialises it.
std::vector<std::string> PrepareAdvMerge(TXAdvData& local, TXMLAdvData& answer, const std::string& base,
                                         bool& changed) {
    for (int i = 0; i < answer.Ads.Count(); ++i) {
        TXMLAdItem* ad = answer.Ads.Item(i);
        // Bits from an earlier pass are removed before the new ones are set.
        ad->Mark &= ~(kAdMarkOnServer | kAdMarkFetch);
        TXBillboardItem* billboard = local.Billboards.FindByName(ad->Billboard);
        TXAdItem* mine = billboard ? billboard->Ads.Find(ad->Name(), ad->LgID()) : nullptr;
        // An ad with no local counterpart, matched by billboard, name and language id, is new and
        // must be fetched.
        if (!mine) {
            ad->Mark |= kAdMarkFetch;
            continue;
        }
        // The ad is kept locally, and when the server's Update is later, both copies are marked
        // for fetching.
        mine->Mark |= kAdMarkOnServer;
        if (mine->Update < ad->Update) {
            mine->Mark |= kAdMarkFetch;
            ad->Mark |= kAdMarkFetch;
        }
    }
    // A local ad left unmarked by the loop above is gone from the server. Walking backwards keeps
    // the remaining indices valid while Delete removes items.
    for (int b = 0; b < local.Billboards.Count(); ++b) {
        TXAdCollection& ads = local.Billboards.Item(b)->Ads;
        for (int i = ads.Count() - 1; i >= 0; --i)
            if (!(ads.Item(i)->Mark & kAdMarkOnServer)) {
                ads.Delete(i);
                changed = true;
            }
    }
    // Addresses of all parts of the fetch-marked ads are collected in answer order, and one shared
    // by several parts or ads appears once.
    std::vector<std::string> addresses;
    for (int i = 0; i < answer.Ads.Count(); ++i) {
        const TXMLAdItem* ad = answer.Ads.Item(i);
        if (!(ad->Mark & kAdMarkFetch)) continue;
        for (const TXAdPart* part : ad->AllParts()) {
            const std::string address = AdPartAddress(base, part->URL);
            if (!address.empty() && std::find(addresses.begin(), addresses.end(), address) == addresses.end())
                addresses.push_back(address);
        }
    }
    return addresses;
}

// The function returns false when any fetch-marked ad could not be used, yet it still merges every
// ad that could be used, so good and changed report different things.
bool CompleteAdvMerge(TXAdvData& local, TXMLAdvData& answer, const std::string& base,
                      const TXFetchedFile& fetched, bool& changed) {
    bool good = true;
    for (int i = 0; i < answer.Ads.Count(); ++i) {
        TXMLAdItem* ad = answer.Ads.Item(i);
        if (!(ad->Mark & kAdMarkFetch)) continue;
        bool loaded = true;
        for (TXAdPart* part : ad->AllParts()) {
            const std::string address = AdPartAddress(base, part->URL);
            if (address.empty()) {
                part->Clear();  // nothing to fetch for it: an empty part
                continue;
            }
            // Every address was asked for: one without a file is one the transfer dropped (its server
            // refused it), and counts as not arrived, like a file cut off.
            bool done = false;
            // fetched returns the bytes for an address, or null, and sets done only for a file
            // that arrived whole.
            const std::string* bytes = fetched(address, done);
            if (!bytes || bytes->empty() || !done) {
                loaded = false;
                break;
            }
            // A part whose format has no content class only needs to have arrived; its bytes are
            // not loaded here.
            if (!AdContentClass(part->Format())) continue;
            // A part that fails to load or has unusable pictures is emptied, and the whole ad is
            // dropped.
            if (!LoadAdContent(*part, *bytes) || !PicturesUsable(*part)) {
                part->Clear();
                loaded = false;
                break;
            }
        }
        // A billboard's name from a server must be one the data file can hold.
        const bool usable =
            !ad->Billboard.empty() && !SameTextAscii(ad->Billboard, "Data") &&
            (local.Billboards.FindByName(ad->Billboard) || local.Billboards.Count() < kMaxBillboards);
        // A skipped ad leaves any older local copy exactly as it was.
        if (!loaded || !usable) {
            good = false;
            continue;
        }
        ad->DisarmHits();
        // Ensure creates a missing billboard; the usable check above keeps the count within
        // kMaxBillboards.
        TXBillboardItem* billboard = local.Billboards.Ensure(ad->Billboard);
        TXAdItem* mine = billboard->Ads.Find(ad->Name(), ad->LgID());
        // An ad updated in place keeps its slot, while a new one is appended.
        if (!mine) mine = billboard->Ads.Add();
        mine->Assign(ad);
        // The mark is reset after Assign, so the stored ad carries no merge bits whatever Assign
        // copied.
        mine->Mark = 0;
        changed = true;
    }
    return good;
}

void RegisterAdvMergeClasses() {
    TXClassRegistry::RegisterClasses<TXMLAdItem, TXMLAdCollection, TXMLAdvData>();
}

}  // namespace vx
