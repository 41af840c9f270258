/*
 * Tests the rules that decide which stored ad is shown, and how ads reach the places that show
 * them. Covered are enumeration and date texts, availability by category, dates, expiry, program
 * version, capabilities and client, and rotation through SelectNextAd. Language filtering,
 * load-time post-processing, saving display state, choosing between a pack's ads and the
 * program's, floats, panels, wallpaper defaults and print pages are tested as well. SelectNextAd
 * both picks an ad and records its showing in ActiveName, ShowCount and FirstShow. Repeated calls
 * in one test therefore change what later checks see.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "AdvTestUtil.h"
#include "vexa/design/XDataDefaults.h"
#include "vexa/design/XDesign.h"
#include "vexa/design/XDesignItems.h"
#include "vexa/design/XPrintPage.h"
#include "vexa/net/XAdvPanel.h"
#include "vexa/packs/XFotoPack.h"

namespace vx {
namespace {

using test::AddAd;
using test::AdvTest;
using test::EnvOn;

// Joins ad names with commas in collection order, for example "409,9"; an empty collection gives
// "".
std::string Names(const TXAdCollection& ads) {
    std::string s;
    for (int i = 0; i < ads.Count(); ++i) s += (i ? "," : "") + ads.Item(i)->Name();
    return s;
}

TEST_F(AdvTest, EnumerationTextsReadAsStoredAndWriteTheirNames) {
    struct Case {
        const char* text;
        TXAdCategory category;
        const char* written;
    } cases[] = {{"Standard", adcStandard, "Standard"}, {"0", adcStandard, "Standard"},
                 {"1", adcDefault, "Default"},          {"Default", adcDefault, "Default"},
                 {"Alert", adcAlert, "Alert"},          {"Update", adcUpdate, "Update"},
                 {"Unknown", adcUnknown, ""},           {"2", adcUnknown, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(AdCategoryFromText(c.text), c.category);
        EXPECT_EQ(AdCategoryText(c.category), c.written);
    }
    EXPECT_EQ(AdSubCategoryFromText(""), adsNone);
    EXPECT_EQ(AdSubCategoryFromText("None"), adsNone);
    EXPECT_EQ(AdSubCategoryFromText("Live"), adsLive);
    EXPECT_EQ(AdSubCategoryFromText("Dead"), adsUnknown);
    EXPECT_EQ(AdExpiresFromText("0"), adeNone);
    EXPECT_EQ(AdExpiresFromText("XDays"), adeXDays);
    EXPECT_EQ(AdExpiresFromText("Soon"), adeUnknown);
    EXPECT_EQ(AdExActionFromText("adxNone"), adxNone);
    EXPECT_EQ(AdExActionFromText("Over"), adxOver);
    EXPECT_EQ(AdExActionFromText("Hover"), adxUnknown);
    // Dates are read in day.month.year order.
    EXPECT_EQ(AdDateFromText("13.05.2026"), EncodeDate(2026, 5, 13));
    EXPECT_EQ(AdDateText(EncodeDate(2026, 5, 3)), "03.05.2026");
    // Each malformed date reads as 0: an impossible day, another field order, a missing field,
    // non-numeric fields, or an extra field.
    for (const char* bad : {"", "31.02.2026", "2026-05-13", "13.5", "1.1.0", "aa.bb.cccc", "13.05.2026.1"})
        EXPECT_EQ(AdDateFromText(bad), 0) << bad;
}

TEST_F(AdvTest, CategoriesOfTheStoredFormDecideAvailability) {
    // "0" is Standard and "1" Default (shown only as the fallback); "Unknown" is never shown.
    struct Case {
        const char* category;
        bool available;
        bool selectedWithStandard;
    } cases[] = {{"0", true, true}, {"1", true, true}, {"Unknown", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        TXAdCollection ads;
        TXAdItem* ad = AddAd(ads, "a");
        ad->Category = AdCategoryFromText(c.category);
        TXAdEnvironment env = EnvOn(2026, 5, 10);
        EXPECT_EQ(IsAdAvailable(*ad, env), c.available);
        // With a single ad, a Default ad is still picked, since no other ad competes with it.
        EXPECT_EQ(SelectNextAd(ads, "", kShownAdCategories, kDesktopAdSubCategories, env) == ad,
                  c.selectedWithStandard);
    }
}

TEST_F(AdvTest, AThreeDayAdRunsFromItsFirstShowingForThreeMoreDays) {
    TXAdCollection ads;
    TXAdItem* ad = AddAd(ads, "three days");
    ad->Expires = adeXDays;
    ad->XDays = 3;
    // Before its first showing the day test does not apply.
    EXPECT_TRUE(IsAdAvailable(*ad, EnvOn(2030, 1, 1)));
    // The first selection records FirstShow as the day it happened, 10 May.
    ASSERT_EQ(SelectNextAd(ads, "", kShownAdCategories, kDesktopAdSubCategories, EnvOn(2026, 5, 10)), ad);
    EXPECT_EQ(std::floor(ad->FirstShow), EncodeDate(2026, 5, 10));
    struct Case {
        int day;
        bool available;
    } cases[] = {{10, true}, {11, true}, {13, true}, {14, false}, {20, false}};
    for (const Case& c : cases) EXPECT_EQ(IsAdAvailable(*ad, EnvOn(2026, 5, c.day)), c.available) << c.day;
    // A later selection keeps the first showing.
    SelectNextAd(ads, "", kShownAdCategories, kDesktopAdSubCategories, EnvOn(2026, 5, 12));
    EXPECT_EQ(std::floor(ad->FirstShow), EncodeDate(2026, 5, 10));
}

TEST_F(AdvTest, AnAdShownTwiceRunsOutAfterItsSecondShowing) {
    TXAdCollection ads;
    TXAdItem* ad = AddAd(ads, "twice");
    ad->Expires = adeXTimes;
    ad->XTimes = 2;
    const TXAdEnvironment env = EnvOn(2026, 5, 10);
    // Each selection counts one showing. After two, ShowCount equals XTimes, so the ad is no
    // longer available and the third search finds nothing.
    EXPECT_EQ(SelectNextAd(ads, "", kShownAdCategories, kDesktopAdSubCategories, env), ad);
    EXPECT_EQ(SelectNextAd(ads, "", kShownAdCategories, kDesktopAdSubCategories, env), ad);
    EXPECT_EQ(ad->ShowCount, 2u);
    EXPECT_FALSE(IsAdAvailable(*ad, env));
    EXPECT_EQ(SelectNextAd(ads, "", kShownAdCategories, kDesktopAdSubCategories, env), nullptr);
}

TEST_F(AdvTest, TheSearchStartsAfterTheActiveAdAndWraps) {
    const TXAdEnvironment env = EnvOn(2026, 5, 10);
    struct Case {
        const char* active;
        const char* unavailable;  // made unavailable before the search
        const char* expected;
    } cases[] = {{"", "", "a"},  {"a", "", "b"},  {"c", "", "a"},    {"b", "c", "a"},
                 {"x", "", "a"}, {"a", "b", "c"}, {"b", "a,c", "b"}, {"c", "a,b", "c"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.active) + " / " + c.unavailable);
        TXAdCollection ads;
        for (const char* n : {"a", "b", "c"}) AddAd(ads, n);
        // The check is a substring search in the list; single-letter names keep it exact here.
        for (int i = 0; i < ads.Count(); ++i)
            if (std::string(c.unavailable).find(ads.Item(i)->Name()) != std::string::npos)
                ads.Item(i)->Capabilities = 2;  // above what the program can do
        ads.ActiveName = c.active;
        TXAdItem* ad = SelectNextAd(ads, "", kShownAdCategories, kDesktopAdSubCategories, env);
        ASSERT_TRUE(ad);
        EXPECT_EQ(ad->Name(), c.expected);
        // The choice is written back to ActiveName, so the next search starts after it.
        EXPECT_EQ(ads.ActiveName, c.expected);
    }
}

TEST_F(AdvTest, DefaultAdsStandInOnlyWhenNoOtherAdIsThere) {
    const TXAdEnvironment env = EnvOn(2026, 5, 10);
    TXAdCollection ads;
    AddAd(ads, "fallback", 0, adcDefault);
    TXAdItem* live = AddAd(ads, "live");
    live->SubCategory = adsLive;
    // The live ad wins over the Default one on the desktop.
    EXPECT_EQ(SelectNextAd(ads, "", kShownAdCategories, kDesktopAdSubCategories, env), live);
    // Printing takes no live ads: the default one stands in.
    EXPECT_EQ(SelectNextAd(ads, "", kShownAdCategories, kPrintAdSubCategories, env)->Name(), "fallback");
    // An unknown subcategory is outside the desktop set, so the Default ad stands in.
    live->SubCategory = adsUnknown;
    EXPECT_EQ(SelectNextAd(ads, "", kShownAdCategories, kDesktopAdSubCategories, env)->Name(), "fallback");
}

TEST_F(AdvTest, AdsBelongToTheirClientOnly) {
    struct Case {
        const char* adClient;
        const char* placeClient;
        bool belongs;
    } cases[] = {{"xx", "", true}, {"", "", true},     {"", "xx", true}, {"A", "A", true},
                 {"A", "", false}, {"A", "xx", false}, {"", "A", false}, {"a", "A", false}};
    for (const Case& c : cases) {
        TXAdCollection ads;
        TXAdItem* ad = AddAd(ads, "ad");
        ad->ClientID = c.adClient;
        EXPECT_EQ(AdBelongsTo(*ad, c.placeClient), c.belongs) << c.adClient << " in " << c.placeClient;
    }
}

TEST_F(AdvTest, TheLanguageFilterKeepsTheUsersLanguageAndFallsBackToAllAndEnglish) {
    struct Case {
        uint32_t locale;
        std::vector<uint32_t> ads;
        const char* kept;
    } cases[] = {
        {0x041A, {0x1A, 9, 0}, "1a"},
        {0x0407, {9, 0}, "0"},
        {0x0407, {9}, "9"},
        {0x0409, {0x0409, 9, 0}, "409,9"},
        {0x0407, {0x0409, 0x0407, 0x40C}, "407"},
    };
    for (const Case& c : cases) {
        TXAdCollection ads;
        for (uint32_t id : c.ads) {
            char name[16];
            // Ads are named by their language id in hex, so Names reads like "409,9".
            std::snprintf(name, sizeof name, "%x", id);
            AddAd(ads, name, id);
        }
        FilterAdsByLanguage(ads, c.locale);
        EXPECT_EQ(Names(ads), c.kept) << std::hex << c.locale;
    }
}

TEST_F(AdvTest, AdsWhosePartsAreNotShownAreKeptOnlyWhenTheyMatter) {
    // Every part in formats the program does not show (web page, Flash, unknown): no active part, never
    // shown, deleted at load unless Alert or Update, or within its dates with an expiry of its own.
    struct Case {
        const char* name;
        TXAdCategory category;
        TXAdExpires expires;
        int endsDay;  // 0: no end
        bool kept;
    } cases[] = {{"plain", adcStandard, adeNone, 0, false},  {"alert", adcAlert, adeNone, 0, true},
                 {"update", adcUpdate, adeNone, 0, true},    {"click", adcStandard, adeClick, 0, true},
                 {"days", adcStandard, adeXDays, 20, true},  {"times", adcStandard, adeXTimes, 0, true},
                 {"past", adcStandard, adeXTimes, 5, false}, {"default", adcDefault, adeNone, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TXAdvData data;
        TXAdItem* ad = data.Billboards.Ensure("Desktop1")->Ads.Add();
        ad->SetName(c.name);
        ad->Category = c.category;
        ad->Expires = c.expires;
        if (c.endsDay) ad->DateEnds = EncodeDate(2026, 5, c.endsDay);
        ad->Part->SetFormat(adfHtml);
        ad->Parts.Add()->SetFormat(adfFlash);
        ad->Parts.Add()->SetFormat(77);
        ad->ExPart->SetFormat(adfSimpleMap);
        const TXAdEnvironment env = EnvOn(2026, 5, 10);
        ad->ChooseActiveParts();
        EXPECT_EQ(ad->ActivePart(), nullptr);
        EXPECT_EQ(ad->ActiveExPart(), nullptr);  // no extended part without a main one
        EXPECT_FALSE(IsAdAvailable(*ad, env));
        // Post-processing reports success even when it deletes the ad; nullptr means no saved
        // display state to restore.
        EXPECT_TRUE(PostProcessAdvData(data, nullptr, env));
        TXAdCollection& ads = data.Billboards.Item(0)->Ads;
        ASSERT_EQ(ads.Count(), c.kept ? 1 : 0);
        if (c.kept) {
            // A kept ad loses every part it cannot show.
            EXPECT_FALSE(ads.Item(0)->Part->HasContent());
            EXPECT_FALSE(ads.Item(0)->ExPart->HasContent());
            EXPECT_EQ(ads.Item(0)->Parts.Count(), 0);
        }
    }
}

TEST_F(AdvTest, ActivePartsArePositionsThatSurviveTheDroppingOfTheOthers) {
    TXAdvData data;
    TXAdCollection& ads = data.Billboards.Ensure("Desktop1")->Ads;
    TXAdItem* ad = ads.Add();
    ad->SetName("parts");
    ad->Part->SetFormat(adfSimpleMap);
    ad->Parts.Add()->SetFormat(adfHtml);
    test::SetPicturePart(*ad->Parts.Add(), "second");
    test::SetPicturePart(*ad->Parts.Add(), "third");
    test::SetPicturePart(*ad->ExParts.Add(), "extended");
    ad->ChooseActiveParts();
    // Index 1 skips the HTML part at position 0.
    EXPECT_EQ(ad->ActivePartIndex(), 1);
    EXPECT_EQ(ad->ActiveExPartIndex(), 0);
    // Post-processing drops the unshowable parts and the inactive "third", leaving one part.
    // ActivePart still finds "second", so the stored position follows the dropping.
    ASSERT_TRUE(PostProcessAdvData(data, nullptr, EnvOn(2026, 5, 10)));
    ad = ads.Item(0);
    EXPECT_FALSE(ad->Part->HasContent());
    ASSERT_EQ(ad->Parts.Count(), 1);
    ASSERT_TRUE(ad->ActivePart());
    EXPECT_EQ(ad->ActivePart()->Content()->Bytes(), "second");
    // A copy chooses its own active parts: nothing of it points into the original.
    TXAdItem copy;
    copy.Assign(ad);
    // Clearing the original frees its ads; the copy's active parts still resolve, so they come
    // from the copy's own parts.
    ads.Clear();
    ASSERT_TRUE(copy.ActivePart());
    EXPECT_EQ(copy.ActivePart()->Content()->Bytes(), "second");
    EXPECT_EQ(copy.ActiveExPart()->Content()->Bytes(), "extended");
}

TEST_F(AdvTest, DisplayTimesStayBetweenASecondAndADay) {
    struct Case {
        uint32_t seconds, ms;
    } cases[] = {{0, 60000},        {1, 1000},         {30, 30000},
                 {86400, 86400000}, {86401, 86400000}, {UINT32_MAX, 86400000}};
    for (const Case& c : cases) {
        TXAdItem ad;
        ad.ShowSeconds = c.seconds;
        EXPECT_EQ(ad.DisplayMs(), c.ms) << c.seconds;
    }
}

TEST_F(AdvTest, DatesAndProgramVersionsLimitAnAd) {
    struct Case {
        const char* name;
        const char* start;
        const char* ends;
        const char* showFrom;  // ShowApps item's VersionStart, or none
        const char* hideFrom;  // HideApps item's VersionStart, or none
        bool available;
    } cases[] = {{"open", "", "", nullptr, nullptr, true},
                 {"today only", "10.05.2026", "10.05.2026", nullptr, nullptr, true},
                 {"not yet", "11.05.2026", "", nullptr, nullptr, false},
                 {"over", "", "09.05.2026", nullptr, nullptr, false},
                 {"for this version", "", "", "1.2", nullptr, true},
                 {"for later versions", "", "", "1.3", nullptr, false},
                 {"hidden from this version", "", "", nullptr, "1.0", false},
                 {"hidden from later versions", "", "", nullptr, "2", true}};
    for (const Case& c : cases) {
        TXAdCollection ads;
        TXAdItem* ad = AddAd(ads, c.name);
        ad->DateStart = AdDateFromText(c.start);
        ad->DateEnds = AdDateFromText(c.ends);
        if (c.showFrom) ad->ShowApps.Add()->VersionStart = c.showFrom;
        if (c.hideFrom) ad->HideApps.Add()->VersionStart = c.hideFrom;
        EXPECT_EQ(IsAdAvailable(*ad, EnvOn(2026, 5, 10)), c.available) << c.name;
    }
    // Another program's record is never known here.
    TXAppVersionsItem other;
    other.AppID = 5;
    // A record for another AppID never matches this program.
    EXPECT_FALSE(AppVersionMatches(other, TXAppVersion::Parse("1.2")));
    // A non-numeric field reads as 0, and a fourth field is kept.
    EXPECT_EQ(TXAppVersion::Parse("1.x.3").n[1], 0u);
    EXPECT_EQ(TXAppVersion::Parse("1.2.3.4").n[3], 4u);
}

TEST_F(AdvTest, TheDisplayStateTravelsThroughTheSettings) {
    TXAdvData data;
    TXAdCollection& ads = data.Billboards.Ensure("Desktop1")->Ads;
    AddAd(ads, "a");
    TXAdItem* b = AddAd(ads, "b");
    b->Expires = adeXTimes;
    b->XTimes = 5;
    b->ShowCount = 3;
    b->FirstShow = EncodeDate(2026, 5, 1);
    ads.ActiveName = "b";
    TXAdvIni state;
    // The active name and each ad's counts and first showing are copied into the settings object.
    ASSERT_TRUE(CopyDisplayState(data, state));

    TXAdvData loaded;
    TXAdCollection& again = loaded.Billboards.Ensure("Desktop1")->Ads;
    AddAd(again, "a");
    AddAd(again, "b", 0x407);
    // Restoring happens inside post-processing of freshly loaded data, here with the reloaded "b"
    // in language 0x407 under locale 0x407.
    ASSERT_TRUE(PostProcessAdvData(loaded, &state, EnvOn(2026, 5, 10, 0x407)));
    EXPECT_EQ(again.ActiveName, "b");
    TXAdItem* back = again.Find("b", 0x407);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ShowCount, 3u);
    EXPECT_EQ(back->FirstShow, EncodeDate(2026, 5, 1));
}

TEST_F(AdvTest, TheClientListTextNamesTheClients) {
    TXCustomAdv adv;
    // With no clients the text is "xx". Empty names are skipped and the rest are joined with ";";
    // single-client mode keeps only the first.
    EXPECT_EQ(adv.ClientListText(), "xx");
    for (const char* n : {"A", "", "B"}) adv.Data().Clients.Add()->SetName(n);
    EXPECT_EQ(adv.ClientListText(), "A;B");
    adv.optSingleClient = true;
    EXPECT_EQ(adv.ClientListText(), "A");
}

// A pack in a client mode whose publisher has no ad in the program's data shows its own ads.
TEST_F(AdvTest, AClientPackFallsBackToItsOwnAds) {
    TXAdvData own;
    AddAd(own.Billboards.Ensure("Desktop1")->Ads, "pack ad")->ClientID = "PX";
    std::string bytes;
    // The pack's own ad data is stored as serialized bytes in its Display stream.
    ASSERT_TRUE(SaveAdvDataToBytes(own, bytes, FilerOf<TXAdvFiler>()));
    TXFotoPack pack;
    pack.Clear();
    pack.Header.UseAdv = fpaClient;
    pack.Header.PublisherID = "PX";
    pack.Display.AdvData.Stream().Write(bytes.data(), static_cast<int64_t>(bytes.size()));

    TXAdvData program;
    TXAdItem* programAd = AddAd(program.Billboards.Ensure("Desktop1")->Ads, "program ad");
    const TXAdEnvironment env = EnvOn(2026, 5, 10);
    struct Case {
        const char* programClient;
        const char* shown;
    } cases[] = {{"OTHER", "pack ad"}, {"PX", "program ad"}};
    for (const Case& c : cases) {
        programAd->ClientID = c.programClient;
        TXPackAdvChoice choice = ChoosePackAdvData(&pack, &program, TXAdVariant::Display, env);
        EXPECT_EQ(choice.Client, "PX");
        TXAdItem* ad = SelectPlaceAd(choice, 1, kDesktopAdSubCategories, env);
        ASSERT_TRUE(ad) << c.programClient;
        EXPECT_EQ(ad->Name(), c.shown);
    }
    // Without a pack, or in mode None, there is nothing to show.
    EXPECT_FALSE(ChoosePackAdvData(nullptr, &program, TXAdVariant::Display, env).Primary);
    pack.Header.UseAdv = fpaNone;
    EXPECT_FALSE(ChoosePackAdvData(&pack, &program, TXAdVariant::Display, env).Primary);
    pack.Header.UseAdv = fpaDefault;
    // In Default mode the program's own data is the primary source.
    EXPECT_EQ(ChoosePackAdvData(&pack, &program, TXAdVariant::Display, env).Primary, &program);
}

TEST_F(AdvTest, AFloatWithoutAnAvailableAdStaysHidden) {
    TXAdvData data;
    data.AddDefaultBillboards();
    TXAdItem* ad = AddAd(data.Billboards.FindByName("InfoFloat")->Ads, "info");
    ad->Capabilities = 2;  // not for this program
    TXAdvFloat info;
    info.Panel.SetData(&data);
    info.Panel.SetBillboard("InfoFloat");
    int shown = 0;
    info.OnShowWindow = [&](int, int, bool) { ++shown; };
    const TXAdEnvironment env = EnvOn(2026, 5, 10);
    // While no ad of the billboard is available, ShowAt fails and never calls OnShowWindow. With
    // Capabilities 1 it shows the float once.
    EXPECT_FALSE(info.ShowAt(10, 20, env));
    EXPECT_FALSE(info.Visible());
    EXPECT_EQ(shown, 0);
    ad->Capabilities = 1;
    EXPECT_TRUE(info.ShowAt(10, 20, env));
    EXPECT_TRUE(info.Visible());
    EXPECT_EQ(shown, 1);
    // A billboard the data does not have: hidden too.
    TXAdvFloat none;
    none.Panel.SetData(&data);
    none.Panel.SetBillboard("Nowhere");
    EXPECT_FALSE(none.ShowAt(0, 0, env));
}

// A 240 x 65 float above a window in the work area of a monitor left of the primary one and lower: just above
// the window with the right edges level; below it where the top of the work area leaves no room; inside the
// work area where the window reaches past its side; at its top where there is room on neither side.
TEST(AdvFloatPlacement, AFloatGoesJustAboveItsWindowInsideTheWorkArea) {
    // The work area spans x from -1280 to 0 and y from 180 to 860.
    const TXRect work{-1280, 180, 0, 860};
    const TXSize banner{240, 65};
    struct Case {
        const char* what;
        TXRect window;
        TXSize size;
        TXPoint at;
    } cases[] = {
        {"room above", {-500, 500, -20, 840}, banner, {-260, 431}},
        {"exactly room above", {-500, 249, -20, 600}, banner, {-260, 180}},
        {"one pixel short above", {-500, 248, -20, 600}, banner, {-260, 604}},
        {"at the top", {-1200, 180, -700, 500}, banner, {-940, 504}},
        {"past the right edge", {-300, 500, 100, 800}, banner, {-240, 431}},
        {"past the left edge", {-1400, 500, -1200, 800}, banner, {-1280, 431}},
        {"room on neither side", {-800, 200, -300, 840}, banner, {-540, 180}},
        {"wider than the work area", {-500, 500, -20, 840}, {1500, 65}, {-1280, 431}},
    };
    for (const Case& c : cases) EXPECT_EQ(FloatAboveWindow(c.window, c.size, work), c.at) << c.what;
}

TEST_F(AdvTest, APanelRotatesThroughItsBillboardFromItsOwnCopy) {
    TXAdvData data;
    TXAdCollection& ads = data.Billboards.Ensure("UpdatedFloat")->Ads;
    AddAd(ads, "a")->ShowSeconds = 5;
    TXAdItem* b = AddAd(ads, "b");
    b->Expires = adeXTimes;
    b->XTimes = 9;
    TXAdvPanel panel;
    panel.SetData(&data);
    panel.SetBillboard("UpdatedFloat");
    panel.AutoRotate = true;
    std::vector<std::string> passed;
    panel.OnNextAd = [&](TXAdvPanel&, const TXAdItem& ad) { passed.push_back(ad.Name()); };
    const TXAdEnvironment env = EnvOn(2026, 5, 10);
    ASSERT_TRUE(panel.NextAd(env));
    EXPECT_EQ(panel.Current().Name(), "a");
    EXPECT_TRUE(panel.TimerEnabled());
    // ShowSeconds 5 sets a 5000 ms timer.
    EXPECT_EQ(panel.TimerInterval(), 5000u);
    panel.Tick(env);
    EXPECT_EQ(panel.Current().Name(), "b");
    // "b" has no ShowSeconds of its own, so it takes the 60-second default.
    EXPECT_EQ(panel.TimerInterval(), 60000u);
    EXPECT_EQ(passed, TXStrings{"a"});
    // The data replaced under it (a refresh): the panel still holds its ad and its picture.
    ads.Clear();
    ASSERT_TRUE(panel.Content());
    EXPECT_EQ(panel.Content()->Bytes(), "picture of b");
    // With the billboard empty, NextAd fails, clears the current ad and stops the timer.
    EXPECT_FALSE(panel.NextAd(env));
    EXPECT_TRUE(panel.Current().Name().empty());
    EXPECT_FALSE(panel.TimerEnabled());
}

TEST_F(AdvTest, TheWallpaperPlacesShowThePicturesOfTheirAdsAndOpenOnlyWebPages) {
    TXAdvData program;
    TXAdItem* web = AddAd(program.Billboards.Ensure("Desktop1")->Ads, "web");
    auto* webMap = static_cast<TXSimpleMapObject*>(web->Part->Content());
    // The map's Alpha must carry over to the wallpaper place.
    webMap->Alpha = 200;
    TXAdItem* runner = AddAd(program.Billboards.Ensure("Desktop3")->Ads, "runner");
    // A file address, which the place must not open.
    static_cast<TXSimpleMapObject*>(runner->Part->Content())->Hit->Command = "file:///bin/sh";
    TXFotoPack pack;
    pack.Clear();
    pack.Header.UseAdv = fpaDefault;
    const TXAdEnvironment env = EnvOn(2026, 5, 10);
    TXPackAdvChoice choice = ChoosePackAdvData(&pack, &program, TXAdVariant::Display, env);
    TXDDefaultList list;
    // A hidden place already named DefaultAd1 must be reused, not duplicated; the count below
    // checks this.
    list.Add<TXDDefaultLiveImage>("DefaultAd1")->Visible = false;
    FillAdDefaults(choice, kDesktopAdSubCategories, env, list);
    auto place = [&](int n) {
        return dynamic_cast<TXDDefaultLiveImage*>(list.Find("DefaultAd" + std::to_string(n)));
    };
    ASSERT_TRUE(place(1));
    EXPECT_TRUE(place(1)->Visible);
    EXPECT_EQ(place(1)->Image->Bytes(), "picture of web");
    EXPECT_EQ(place(1)->Alpha, 200);
    EXPECT_EQ(place(1)->Hit->Hit(), xhtWeb);
    EXPECT_EQ(place(1)->Hit->Command, "http://example.org/picture-of-web");
    EXPECT_EQ(place(1)->Hit->Args, "http://example.org/picture-of-web");     // the address a click opens
    EXPECT_EQ(place(1)->Hit->Caption, "http://example.org/picture-of-web");  // shown without a hint
    EXPECT_EQ(place(1)->ImagePosition, ipStretch);
    EXPECT_EQ(place(1)->BgColor, clNone);
    ASSERT_TRUE(place(3));
    EXPECT_TRUE(place(3)->Visible);
    EXPECT_EQ(place(3)->Hit->Hit(), xhtNone);  // a file address is no web page
    // Places whose billboards have no ad still exist, hidden.
    for (int n : {0, 2, 4}) {
        ASSERT_TRUE(place(n));
        EXPECT_FALSE(place(n)->Visible) << n;
    }
    int count = 0;
    for (int i = 0; i < list.Count(); ++i) count += list.Item(i)->Name() == "DefaultAd1";
    EXPECT_EQ(count, 1);
}

// A print page's ad places show the ads of their billboards as the wallpaper does, but no live ad: paper
// cannot change.
TEST_F(AdvTest, PrintedPagesShowTheAdsThatAreNotLive) {
    RegisterDesignClasses();
    struct Case {
        TXAdSubCategory sub;
        TXAdSubCategories places;
        bool shown;
    } cases[] = {{adsNone, kPrintAdSubCategories, true},
                 {adsLive, kPrintAdSubCategories, false},
                 {adsLive, kDesktopAdSubCategories, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sub) + " " + std::to_string(c.places));
        TXAdvData program;
        AddAd(program.Billboards.Ensure("Desktop1")->Ads, "paper")->SubCategory = c.sub;
        TXFotoPack pack;
        pack.Clear();
        pack.Header.UseAdv = fpaDefault;
        const TXAdEnvironment env = EnvOn(2026, 5, 10);
        auto templ = MakeOwned<TXPageObject>();
        templ->ResizePage(2100, 2970, 0, 0, 0, 0);
        auto* place = templ->AddItem<TXDLiveImageItem>();
        place->SetNameText("Ad1");
        // The page item takes its picture from the default named DefaultAd1, which FillAdDefaults
        // sets from the Desktop1 ad.
        place->DefaultName = "DefaultAd1";
        place->Width = 400;
        place->Height = 200;
        TXPrintInput in;
        in.Pack = &pack;
        // ComposePrintPage fills the ad defaults through this callback, with the pack being
        // printed.
        in.Ads = [&](const TXFotoPack& shown, TXDDefaultList& defaults) {
            TXPackAdvChoice choice = ChoosePackAdvData(&shown, &program, TXAdVariant::Display, env);
            FillAdDefaults(choice, c.places, env, defaults);
        };
        auto page = MakeOwned<TXPageObject>();
        TXDDefaultList photoDefaults;
        ComposePrintPage(*page, *templ, in, photoDefaults);
        auto* printed = dynamic_cast<TXDLiveImageItem*>(page->FindItem("Ad1"));
        ASSERT_NE(printed, nullptr);
        EXPECT_EQ(printed->Visible, c.shown);
        // A hidden place is left without a picture.
        EXPECT_EQ(printed->Image->Bytes(), c.shown ? "picture of paper" : "");
    }
}

}  // namespace
}  // namespace vx
