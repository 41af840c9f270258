/*
 * Tests hit items: that setting a hit type replaces the cursor with the one that type calls for,
 * that area text reads into a rectangle and prints back, and that Execute passes each hit to the
 * installed actions or else raises it on the owning collection. The actions are global, so the
 * routing test clears them when it ends.
 */
#include <gtest/gtest.h>

#include "vexa/design/XDesign.h"
#include "vexa/design/XHitItems.h"

namespace vx {
namespace {

TEST(HitItemsTest, EachHitTypeHasItsCursor) {
    struct Case {
        TXHitType hit;
        int32_t cursor;
    } cases[] = {
        {xhtNone, crDefault},        {xhtClient, crDefault},   {xhtBorder, crDefault},
        {xhtCaption, crHandMove},    {xhtSize, crSizeNWSE},    {xhtBottomRight, crSizeNWSE},
        {xhtLeft, crSizeWE},         {xhtTop, crSizeNS},       {xhtTopRight, crSizeNESW},
        {xhtBottomLeft, crSizeNESW}, {xhtCustom, crHandPoint}, {xhtWeb, crHandPoint},
    };
    for (const Case& c : cases) {
        auto item = MakeOwned<TXHitItem>();
        // Starting from 77 shows that SetHit overwrites any earlier cursor, even for types that
        // map to crDefault.
        item->Cursor = 77;
        item->SetHit(c.hit);
        EXPECT_EQ(item->Cursor, c.cursor) << HitTypeInfo().Identifier(c.hit);
    }
}

TEST(HitItemsTest, AreaText) {
    struct Case {
        const char* text;
        TXRect area;
    } cases[] = {
        {"1,2,3,4", {1, 2, 3, 4}},
        {"-5, 6 ,7,8", {-5, 6, 7, 8}},
        {"1,x,3", {1, 0, 3, 0}},
        {"", {0, 0, 0, 0}},
        {"9", {9, 0, 0, 0}},
        {"1,2,3,4,5", {1, 2, 3, 4}},
        {"99999999999,1,2,3", {0, 1, 2, 3}},
    };
    // Spaces around numbers are allowed. A field that is not a number, or is out of int32 range,
    // reads as 0. Missing fields give 0, and fields past the fourth are dropped.
    for (const Case& c : cases) {
        auto item = MakeOwned<TXHitAreaItem>();
        item->SetAreaText(c.text);
        EXPECT_EQ(item->Area, c.area) << c.text;
    }
    auto item = MakeOwned<TXHitAreaItem>();
    item->Area = {10, 20, 30, 40};
    EXPECT_EQ(item->AreaText(), "10,20,30,40");
}

TEST(HitItemsTest, ExecuteRoutesTheHit) {
    RegisterDesignClasses();
    std::string opened, web;
    // The second slot receives the file and its arguments, and the fourth receives the web
    // address. The null slots leave those hit kinds without an action.
    SetHitActions({nullptr,
                   [&](const std::string& file, const std::string& args) {
                       opened = file + " " + args;
                       return true;
                   },
                   nullptr,
                   [&](const std::string& a) {
                       web = a;
                       return true;
                   }});
    TXHitCollection hits;
    std::vector<std::string> raised;
    hits.OnHit = [&](TXHitItem* item) { raised.push_back(item->Command); };
    TXHitItem* custom = hits.Add();
    custom->SetHit(xhtCustom);
    custom->Command = "photo";
    TXHitItem* site = hits.Add();
    site->SetHit(xhtWeb);
    site->Args = "https://example.org/";
    TXHitItem* exe = hits.Add();
    exe->SetHit(xhtExe);
    exe->Command = "viewer";
    exe->Args = "file.txt";
    TXHitItem* mail = hits.Add();  // no mail action set: not handled, so the collection hears of it
    mail->SetHit(xhtMail);
    mail->Command = "mail";
    // A custom hit has no action, so Execute returns false and OnHit records "photo".
    EXPECT_FALSE(custom->Execute());
    EXPECT_TRUE(site->Execute());
    EXPECT_TRUE(exe->Execute());
    EXPECT_FALSE(mail->Execute());
    EXPECT_EQ(web, "https://example.org/");
    EXPECT_EQ(opened, "viewer file.txt");
    EXPECT_EQ(raised, (std::vector<std::string>{"photo", "mail"}));
    // Once OnHandleHit returns true, Execute reports the hit as handled and OnHit is not raised,
    // so raised stays at two.
    hits.OnHandleHit = [](TXHitItem*) { return true; };  // a handler may claim every hit
    EXPECT_TRUE(custom->Execute());
    EXPECT_EQ(raised.size(), 2u);
    // The installed lambdas capture this test's locals by reference, so they must not outlive it.
    SetHitActions({});
}

}  // namespace
}  // namespace vx
