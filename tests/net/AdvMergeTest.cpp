/*
 * Tests how a server's ad answer is merged into local ad data in two steps. PrepareAdvMerge
 * deletes local ads the answer no longer lists and returns the part addresses to fetch.
 * CompleteAdvMerge then reads those files through a lookup callback and installs or updates the
 * ads. Server keeps the fetched files in memory for that callback. The file also checks how part
 * URLs resolve to addresses, and that the answer survives an XML round trip with a bound on its ad
 * count.
 */
#include <gtest/gtest.h>

#include <map>

#include "AdvTestUtil.h"
#include "vexa/net/XAdvMerge.h"

namespace vx {
namespace {

using test::AddAd;
using test::AdvTest;

// Base address that relative part URLs resolve against; every fetched address in these tests is
// kBase followed by a path.
const std::string kBase = "http://127.0.0.1:8080";

// A server's ad of a billboard with one picture part at an address relative to the server.
TXMLAdItem* AddAnswerAd(TXMLAdvData& answer, const std::string& billboard, const std::string& name,
                        uint32_t update, const std::string& url = {}) {
    TXMLAdItem* ad = answer.Ads.Add();
    ad->SetName(name);
    ad->Billboard = billboard;
    ad->Update = update;
    ad->Part->SetFormat(adfSimpleMap);
    // Without an explicit URL the part lives at "/ads/<billboard>/<name>.part". For example,
    // "Desktop1" and "sale" give "/ads/Desktop1/sale.part", which resolves to kBase +
    // "/ads/Desktop1/sale.part".
    ad->Part->URL = url.empty() ? "/ads/" + billboard + "/" + name + ".part" : url;
    return ad;
}

// The bytes of a part file as the server sends it: a small PNG that leads to the page named after Picture (a
// picture that does not decode when Decodes is false).
std::string PartFile(const std::string& picture, TXHitType hit = xhtWeb, bool decodes = true) {
    TXAdPart part;
    test::SetPicturePart(part, picture);
    auto* map = static_cast<TXSimpleMapObject*>(part.Content());
    // With decodes false no bitmap is loaded, so the saved part carries no picture; the "no
    // picture" case depends on this.
    if (decodes) EXPECT_TRUE(map->LoadFromBitmap(TXBitmap(8, 4, 24), kPngClass));
    map->Hit->SetHit(hit);
    std::string bytes;
    EXPECT_TRUE(SaveAdContent(part, bytes));
    return bytes;
}

// In-memory table of fetched files keyed by address; the bool marks a transfer that finished
// rather than one that was cut off.
struct Server {
    std::map<std::string, std::pair<std::string, bool>> files;  // address -> (bytes, done)
    // The callback captures this, so the Server must outlive the CompleteAdvMerge call. It yields
    // nullptr for an address without a file; otherwise it sets done and returns a pointer into the
    // map.
    TXFetchedFile Lookup() {
        return [this](const std::string& address, bool& done) -> const std::string* {
            auto it = files.find(address);
            if (it == files.end()) return nullptr;
            done = it->second.second;
            return &it->second.first;
        };
    }
};

class AdvMergeTest : public AdvTest {};

TEST_F(AdvMergeTest, AHigherUpdateIsFetchedAndOverwritesAnEqualOneIsKept) {
    struct Case {
        uint32_t local, server;
        bool fetched;
    } cases[] = {{3, 4, true}, {4, 4, false}, {5, 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.local) + " vs " + std::to_string(c.server));
        TXAdvData local;
        TXAdItem* mine = AddAd(local.Billboards.Ensure("Desktop1")->Ads, "sale");
        mine->Update = c.local;
        mine->ShowCount = 2;
        TXMLAdvData answer;
        AddAnswerAd(answer, "Desktop1", "sale", c.server);
        ClearAdMarks(local);
        bool changed = false;
        const auto addresses = PrepareAdvMerge(local, answer, kBase, changed);
        // Nothing is deleted here because the only local ad is listed by the server, so the
        // prepare step reports no change.
        EXPECT_FALSE(changed);
        EXPECT_EQ(addresses.size(), c.fetched ? 1u : 0u);
        Server server;
        // The new file is offered in every case, but it must only be taken where an address was
        // asked for; otherwise equal or lower updates would be overwritten.
        server.files[kBase + "/ads/Desktop1/sale.part"] = {PartFile("new picture"), true};
        EXPECT_TRUE(CompleteAdvMerge(local, answer, kBase, server.Lookup(), changed));
        EXPECT_EQ(changed, c.fetched);
        const TXAdItem* after = local.Billboards.Item(0)->Ads.Item(0);
        EXPECT_EQ(after->Update, c.fetched ? c.server : c.local);
        // The hit command shows whose content the ad now holds: the fetched "new picture" part or
        // the local picture AddAd gave "sale".
        EXPECT_EQ(static_cast<TXSimpleMapObject*>(after->Part->Content())->Hit->Command,
                  c.fetched ? "http://example.org/new-picture" : "http://example.org/picture-of-sale");
    }
}

TEST_F(AdvMergeTest, AnAdTheServerNoLongerListsIsDeleted) {
    TXAdvData local;
    AddAd(local.Billboards.Ensure("Desktop1")->Ads, "kept")->Update = 1;
    AddAd(local.Billboards.Ensure("Desktop1")->Ads, "gone");
    AddAd(local.Billboards.Ensure("InfoFloat")->Ads, "gone too");
    TXMLAdvData answer;
    AddAnswerAd(answer, "Desktop1", "kept", 1);
    bool changed = false;
    // "gone" and "gone too" are missing from the answer, so they are deleted and changed is set.
    // "kept" has the same Update 1 on both sides, so nothing is fetched.
    EXPECT_TRUE(PrepareAdvMerge(local, answer, kBase, changed).empty());
    EXPECT_TRUE(changed);
    ASSERT_EQ(local.Billboards.FindByName("Desktop1")->Ads.Count(), 1);
    EXPECT_EQ(local.Billboards.FindByName("Desktop1")->Ads.Item(0)->Name(), "kept");
    // The InfoFloat billboard itself remains; only its ads are removed.
    EXPECT_EQ(local.Billboards.FindByName("InfoFloat")->Ads.Count(), 0);
}

TEST_F(AdvMergeTest, ANewAdArrivesOnlyWithAllItsParts) {
    struct Case {
        const char* name;
        bool listed;  // a file arrived for the part's address
        bool done;
        const char* bytes;
        bool added;
    } cases[] = {{"whole", true, true, nullptr, true},
                 {"cut off", true, false, nullptr, false},
                 {"empty", true, true, "", false},
                 {"no container", true, true, "garbage", false},
                 {"no picture", true, true, "no picture", false},
                 {"dropped by the transfer", false, true, nullptr, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TXAdvData local;
        TXMLAdvData answer;
        AddAnswerAd(answer, "Desktop3", "new", 1);
        bool changed = false;
        const auto addresses = PrepareAdvMerge(local, answer, kBase, changed);
        ASSERT_EQ(addresses, (std::vector<std::string>{kBase + "/ads/Desktop3/new.part"}));
        Server server;
        // A null bytes field means a good part file, and the "no picture" marker builds one
        // without a bitmap. Any other text is sent as raw bytes.
        const std::string bytes = !c.bytes                               ? PartFile("fresh")
                                  : std::string(c.bytes) == "no picture" ? PartFile("fresh", xhtWeb, false)
                                                                         : std::string(c.bytes);
        // The dropped case lists no file, so the lookup returns nullptr for the address.
        if (c.listed) server.files[addresses[0]] = {bytes, c.done};
        EXPECT_EQ(CompleteAdvMerge(local, answer, kBase, server.Lookup(), changed), c.added);
        EXPECT_EQ(changed, c.added);
        TXBillboardItem* billboard = local.Billboards.FindByName("Desktop3");
        // A refused ad leaves no ad behind in Desktop3.
        EXPECT_EQ(billboard != nullptr && billboard->Ads.Count() == 1, c.added);
    }
}

TEST_F(AdvMergeTest, PartAddressesAreWebAddressesOfTheServerOrAbsolute) {
    struct Case {
        const char* url;
        const char* address;
    } cases[] = {{"/ads/a.part", "http://127.0.0.1:8080/ads/a.part"},
                 {"ads/a.part", "http://127.0.0.1:8080/ads/a.part"},
                 {"../../../etc/passwd", "http://127.0.0.1:8080/etc/passwd"},
                 {"https://cdn.example/a.part", "https://cdn.example/a.part"},
                 {"file:///etc/passwd", ""},
                 {"ftp://x/a", ""},
                 {"//other.example/a.part", "http://other.example/a.part"},
                 {"", ""}};
    for (const Case& c : cases) EXPECT_EQ(AdPartAddress(kBase, c.url), c.address) << c.url;
}

TEST_F(AdvMergeTest, FetchedPartsNeverRunProgramsAndOddBillboardsAreRefused) {
    TXAdvData local;
    TXMLAdvData answer;
    AddAnswerAd(answer, "Desktop1", "runner", 1);
    AddAnswerAd(answer, "Data", "clash", 1);
    AddAnswerAd(answer, "", "nowhere", 1);
    bool changed = false;
    const auto addresses = PrepareAdvMerge(local, answer, kBase, changed);
    Server server;
    // Every fetched part has a hit that would run a program.
    for (const std::string& a : addresses) server.files[a] = {PartFile("run me", xhtExe), true};
    // The merge reports false because not every listed ad was taken. The "Data" billboard name and
    // the empty one are refused, so only Desktop1 remains, and its ad's program hit is turned into
    // xhtNone.
    EXPECT_FALSE(CompleteAdvMerge(local, answer, kBase, server.Lookup(), changed));
    ASSERT_EQ(local.Billboards.Count(), 1);
    const TXAdItem* ad = local.Billboards.Item(0)->Ads.Item(0);
    EXPECT_EQ(static_cast<TXSimpleMapObject*>(ad->Part->Content())->Hit->Hit(), xhtNone);
}

TEST_F(AdvMergeTest, TheAnswerTravelsAsXmlAndIsBounded) {
    TXMLAdvData answer;
    TXMLAdItem* ad = AddAnswerAd(answer, "Desktop2", "sale", 7);
    ad->Category = adcAlert;
    ad->DateEnds = AdDateFromText("31.12.2026");
    answer.Ping->Interval = 3;
    TXMLAdvData back;
    ASSERT_TRUE(ReadAdvAnswerData(back, WriteAdvAnswerData(answer)));
    ASSERT_EQ(back.Ads.Count(), 1);
    EXPECT_EQ(back.Ads.Item(0)->Billboard, "Desktop2");
    EXPECT_EQ(back.Ads.Item(0)->Update, 7u);
    EXPECT_EQ(back.Ads.Item(0)->Category, adcAlert);
    EXPECT_EQ(back.Ads.Item(0)->Part->URL, "/ads/Desktop2/sale.part");
    EXPECT_EQ(back.Ping->Interval, 3);
    // After this loop the answer holds kMaxAnswerAds + 1 ads, one over the bound.
    for (int i = 0; i < kMaxAnswerAds; ++i) AddAnswerAd(answer, "Desktop2", "more" + std::to_string(i), 1);
    EXPECT_FALSE(ReadAdvAnswerData(back, WriteAdvAnswerData(answer)));
    // The refused read leaves back with no ads, even though it held one ad from the previous read.
    EXPECT_EQ(back.Ads.Count(), 0);
    // Truncated XML is refused too.
    EXPECT_FALSE(ReadAdvAnswerData(back, "<objects><o"));
}

}  // namespace
}  // namespace vx
