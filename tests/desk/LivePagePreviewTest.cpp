// The clickable areas of a monitor: where they are for the window that shows them, what a click does (the
// command raised after the delay, on the manual clock), and what an area may never do.
#include <gtest/gtest.h>

#include <vector>

#include "mock/ManualLoop.h"
#include "vexa/desk/XHitImagesPop.h"
#include "vexa/desk/XLivePagePreview.h"
#include "vexa/desk/XSlideShow.h"

namespace vx {
namespace {

// One call of the manager's OnCommand, field for field; the defaulted equality compares all five
// fields, so comparing two vectors of these checks both what was raised and in what order.
struct Raised {
    int Monitor;
    TXHitType Hit;
    std::string Args, Command, Name;
    bool operator==(const Raised&) const = default;
};

// Each test builds one manager whose three hooks only record what they are asked to do, and drives
// its delayed clicks with Advance on the manual clock of ManualLoopTest.
class LivePagePreviewTest : public test::ManualLoopTest {
protected:
    void SetUp() override {
        ManualLoopTest::SetUp();
        // Registered before any area is made below.
        RegisterHitClasses();
        // The 1 is the monitor that every recorded command carries in the expectations below.
        manager = std::make_unique<TXLivePagePreview>(1);
        manager->OnCommand = [this](int monitor, TXHitType hit, const std::string& args,
                                    const std::string& command, const std::string& name) {
            raised.push_back({monitor, hit, args, command, name});
        };
        // Records the address and reports success; nothing is opened.
        manager->OpenUrl = [this](const std::string& url) {
            opened.push_back(url);
            return true;
        };
        // The "program:" prefix keeps a started program apart from an opened address in the one
        // list.
        manager->OpenProgram = [this](const std::string& file, const std::string&) {
            opened.push_back("program:" + file);
            return true;
        };
    }
    void TearDown() override {
        // The manager is destroyed before the manual loop is torn down, the reverse of the order
        // SetUp made them in.
        manager.reset();
        ManualLoopTest::TearDown();
    }
    // Appends one area to hits; the manager sees it only after the next AttachPage. An empty name
    // makes the command the display name, which is why the second area of the first test is raised
    // with the name "next".
    TXHitAreaItem* Add(TXHitType hit, const std::string& command, const std::string& args, TXRect rect,
                       const std::string& name = "") {
        TXHitAreaItem* item = hits.Add();
        item->SetHit(hit);
        item->Command = command;
        item->Args = args;
        item->Area = rect;
        item->SetDisplayName(name.empty() ? command : name);
        return item;
    }
    // Changed by the tests between attachments; AttachPage is called again after each change.
    TXAreaCollection hits;
    std::unique_ptr<TXLivePagePreview> manager;
    std::vector<Raised> raised;
    std::vector<std::string> opened;
};

TEST_F(LivePagePreviewTest, AClickRaisesTheAreasCommandForItsMonitorAfterTheDelay) {
    Add(xhtCustom, "calendar_day", "20261213", {10, 10, 50, 50}, "day");
    Add(xhtCustom, "next", "", {60, 10, 92, 42});
    manager->AttachPage(hits);
    ASSERT_EQ(manager->AreaCount(), 2);
    // (20, 20) lies in the first area and (70, 20) in the second, so these click areas 0 and 1.
    manager->Click(manager->AreaAt({20, 20}));
    manager->Click(manager->AreaAt({70, 20}));
    EXPECT_TRUE(raised.empty()) << "never inside the click";
    // One millisecond short of the delay nothing is raised; both commands come at exactly
    // ClickDelayMs, in the order of the clicks.
    Advance(TXLivePagePreview::ClickDelayMs - 1);
    EXPECT_TRUE(raised.empty());
    Advance(1);
    EXPECT_EQ(raised, (std::vector<Raised>{{1, xhtCustom, "20261213", "calendar_day", "day"},
                                           {1, xhtCustom, "", "next", "next"}}));
    // Outside every area, and after the page is detached, a click does nothing.
    manager->Click(manager->AreaAt({5, 5}));
    manager->Detach();
    // Once detached, no point finds an area, so the stale index 0 below has nothing to click.
    EXPECT_EQ(manager->AreaAt({20, 20}), -1);
    manager->Click(0);
    Advance(200);
    // Still the two from before: (5, 5) gave -1, and the click after Detach raised nothing.
    EXPECT_EQ(raised.size(), 2u);
}

TEST_F(LivePagePreviewTest, AreasFollowTheWindowTheyAreOn) {
    Add(xhtCustom, "a", "", {0, 100, 40, 140});
    Add(xhtCustom, "b", "", {20, 120, 60, 160});  // over a: the later area is on top
    manager->AttachPage(hits);
    // Rectangles read left, top, right, bottom: (10, 110) lies only in a; (30, 130) lies in both
    // and finds b.
    EXPECT_EQ(manager->AreaAt({10, 110}), 0);
    EXPECT_EQ(manager->AreaAt({30, 130}), 1);
    EXPECT_EQ(manager->AreaAt({59, 159}), 1);
    EXPECT_EQ(manager->AreaAt({60, 160}), -1) << "right and bottom edges are outside";
    // A skin window over a work area that starts 40 pixels down: the same areas, 40 pixels higher.
    manager->Reparent({0, 40});
    // Moving the window down by 40 moves every area up by 40 in its coordinates: a's top 100 - 40
    // = 60, its bottom 140 - 40 = 100.
    EXPECT_EQ(manager->WindowRect(0), (TXRect{0, 60, 40, 100}));
    EXPECT_EQ(manager->AreaAt({10, 70}), 0);
    EXPECT_EQ(manager->AreaAt({30, 110}), 1);
    // (10, 110) is now below a (60 to 100) and left of b (20 to 60), so it finds nothing.
    EXPECT_EQ(manager->AreaAt({10, 110}), -1);
    manager->Reparent({0, 0});
    EXPECT_EQ(manager->AreaAt({10, 110}), 0);
}

TEST_F(LivePagePreviewTest, AnAreaOpensOnlySafeAddressesAndNoPrograms) {
    struct Case {
        TXHitType Hit;
        std::string Command, Args, Opened;
    };
    // An empty Opened means nothing may be opened. A mail address without a scheme is expected
    // with "mailto:" in front, one with it stays as written; other schemes, and a mail address
    // with nothing before the @, are refused.
    const Case cases[] = {
        {xhtExe, "/bin/sh", "-c reboot", ""},
        {xhtExe, "%APPDIR%/vexa-tool", "", ""},
        {xhtWeb, "", "https://example.org/page?a=1", "https://example.org/page?a=1"},
        {xhtWeb, "", "HTTP://example.org", "HTTP://example.org"},
        {xhtWeb, "", "file:///etc/passwd", ""},
        {xhtWeb, "", "javascript:alert(1)", ""},
        {xhtWeb, "", "https://", ""},
        {xhtWeb, "", "https://exa mple.org", ""},
        {xhtMail, "", "someone@example.org", "mailto:someone@example.org"},
        {xhtMail, "", "mailto:someone@example.org?subject=Hi", "mailto:someone@example.org?subject=Hi"},
        {xhtMail, "", "https://example.org", ""},
        {xhtMail, "", "smb://host/share", ""},
        {xhtMail, "", "@example.org", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args + " " + c.Command);
        // Each case gets a page whose only area is index 0.
        hits.Clear();
        Add(c.Hit, c.Command, c.Args, {0, 0, 10, 10}, "area");
        manager->AttachPage(hits);
        // Cleared after AttachPage so only what the click opens is compared.
        opened.clear();
        manager->Click(0);
        Advance(200);
        EXPECT_EQ(opened, c.Opened.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Opened});
    }
    // Checked over all cases: program, web and mail areas act themselves and never go through
    // OnCommand.
    EXPECT_TRUE(raised.empty()) << "an area's own action raises no command";
    // The program's own pages may start a program.
    hits.Clear();
    Add(xhtExe, "/usr/bin/true", "", {0, 0, 10, 10});
    manager->TrustPrograms = true;
    manager->AttachPage(hits);
    opened.clear();
    // No Advance: with TrustPrograms on, the program is expected to start within the click itself.
    manager->Click(0);
    EXPECT_EQ(opened, std::vector<std::string>{"program:/usr/bin/true"});
}

TEST_F(LivePagePreviewTest, AManagerThatGoesTakesItsPendingClicksWithIt) {
    Add(xhtCustom, "next", "", {0, 0, 10, 10});
    manager->AttachPage(hits);
    manager->Click(0);
    // The click is still pending when the manager is destroyed; advancing afterwards must raise
    // nothing.
    manager.reset();
    Advance(200);
    EXPECT_TRUE(raised.empty());
}

// A day with three pictures: one area that holds them all. A click on the area raises nothing (its pop-up
// answers); choosing a picture does what a click on that picture's own area would, with the same rules.
TEST_F(LivePagePreviewTest, AnAreaOfSeveralPicturesRaisesThePictureChosen) {
    Add(xhtCustom, "calendar_day", "20261213", {10, 10, 50, 50}, "day");
    TXImageAreaCollection pictures;
    auto picture = [&](TXHitType hit, const std::string& command, const std::string& args) {
        TXHitImageAreaItem* p = pictures.Add();
        p->SetHit(hit);
        p->Command = command;
        p->Args = args;
        p->SetDisplayName(command);
    };
    picture(xhtCustom, "calendar_event", "uid-1");
    picture(xhtCustom, "calendar_holiday", "uid-2");
    picture(xhtExe, "/bin/sh", "-c reboot");
    picture(xhtWeb, "", "https://example.org/party");
    // All four pictures become one area, added after the day and inside it, so AreaCount is 2 and
    // that area lies on top.
    hits.AddAll(pictures, {12, 30, 24, 48});
    manager->AttachPage(hits);
    ASSERT_EQ(manager->AreaCount(), 2);
    EXPECT_EQ(manager->Pictures(0), nullptr);
    ASSERT_NE(manager->Pictures(1), nullptr);
    EXPECT_EQ(manager->Pictures(1)->Count(), 4);
    EXPECT_EQ(manager->AreaAt({15, 35}), 1) << "the pictures lie over the day";
    // A click on the whole area raises no command, even after the delay.
    manager->Click(1);
    Advance(200);
    EXPECT_TRUE(raised.empty());
    // Of the four choices the two custom ones raise commands, the program is not started because
    // TrustPrograms is off, and the web address is opened. The three calls below name no picture
    // or an area without pictures and do nothing.
    for (int i = 0; i < 4; ++i) manager->ClickPicture(1, i);
    manager->ClickPicture(1, 4);   // no such picture
    manager->ClickPicture(0, 0);   // not an area of pictures
    manager->ClickPicture(-1, 0);  // none
    EXPECT_TRUE(raised.empty()) << "never inside the click";
    // Both commands carry the manager's monitor and come in the order the pictures were chosen.
    Advance(TXLivePagePreview::ClickDelayMs);
    EXPECT_EQ(raised, (std::vector<Raised>{{1, xhtCustom, "uid-1", "calendar_event", "calendar_event"},
                                           {1, xhtCustom, "uid-2", "calendar_holiday", "calendar_holiday"}}));
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/party"}) << "and no program started";
}

// The pop-up of several pictures by the pointer, on two monitors: the primary one with a panel at its bottom
// and one left of it (at negative x) with a panel at its top.
TEST(HitImagesPopTest, ThePopUpStaysInsideTheWorkAreaOfTheMonitorUnderThePointer) {
    // Each monitor is its bounds, then its work area: the primary loses 40 pixels at the bottom
    // (1080 to 1040), the left one 40 at its top (180 to 220).
    const std::vector<TXMonitorArea> monitors = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}},
                                                 {{-1280, 180, 0, 900}, {-1280, 220, 0, 900}}};
    struct Row {
        const char* What;
        TXPoint Cursor;
        TXSize Size;
        TXPoint At;
    };
    // The corner starts at the pointer minus 8 on both axes; where the pop-up would cross the
    // right or bottom of the work area it ends 8 past the pointer instead (1900 + 8 - 200 = 1708),
    // and the result is clamped into the work area (1070 + 8 - 100 = 978 is still too low and
    // becomes 1040 - 100 = 940).
    const Row rows[] = {
        {"in the open: 8 pixels above and left of the pointer", {500, 500}, {200, 100}, {492, 492}},
        {"at the right edge: to the pointer's left", {1900, 500}, {200, 100}, {1708, 492}},
        {"at the bottom edge: above the pointer", {500, 1030}, {200, 100}, {492, 938}},
        {"over the bottom panel: above it", {500, 1070}, {200, 100}, {492, 940}},
        {"at the bottom-right corner: both", {1915, 1035}, {200, 100}, {1720, 940}},
        {"at the left edge: not onto the monitor to the left", {3, 500}, {200, 100}, {0, 492}},
        {"at the top edge", {500, 3}, {200, 100}, {492, 0}},
        {"left monitor, left edge", {-1276, 500}, {200, 100}, {-1280, 492}},
        {"left monitor, below its top panel", {-600, 224}, {200, 100}, {-608, 220}},
        {"left monitor, on its top panel", {-600, 190}, {200, 100}, {-608, 220}},
        {"left monitor, right edge: not onto the primary", {-5, 500}, {200, 100}, {-200, 492}},
        {"left monitor, bottom-right corner", {-5, 895}, {200, 100}, {-200, 800}},
        {"left monitor, near its right edge: to the pointer's left", {-20, 500}, {200, 100}, {-212, 492}},
        {"on no monitor: the nearest one's work area", {-500, 50}, {200, 100}, {-508, 220}},
        {"taller than the work area: from its top", {500, 500}, {200, 1200}, {492, 0}},
        {"wider than the work area: from its left", {-600, 500}, {1500, 100}, {-1280, 492}},
    };
    // (-500, 50) lies above the left monitor, 130 pixels from it and 500 from the primary, so the
    // left monitor's work area is used.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.What);
        EXPECT_EQ(PlaceHitImagesPop(row.Cursor, row.Size, monitors), row.At);
    }
    // With no monitors the corner is the pointer minus 8 and nothing clamps it.
    EXPECT_EQ(PlaceHitImagesPop({30, 40}, {200, 100}, {}), (TXPoint{22, 32}));
    // 24 at 96 grows in proportion, 144 giving 36 and 192 giving 48; a zero falls back to 24.
    EXPECT_EQ(HitImagesPopPictureSize(96), 24);
    EXPECT_EQ(HitImagesPopPictureSize(144), 36);
    EXPECT_EQ(HitImagesPopPictureSize(192), 48);
    EXPECT_EQ(HitImagesPopPictureSize(0), 24);
}

// Only eight digits naming a real date pass: 2024 has a February 29 and 2023 has not; month 13,
// day 0 and day 32 fail, as do seven or nine digits, separators and letters. Year 1600 is refused,
// 9999 accepted.
TEST(DeskCommandsTest, ADayIsOnlyARealDay) {
    const std::pair<const char*, bool> cases[] = {
        {"20261213", true},  {"20240229", true},  {"20230229", false}, {"20261301", false},
        {"20261200", false}, {"20261232", false}, {"2026121", false},  {"202612133", false},
        {"2026-12-", false}, {"", false},         {"16001231", false}, {"99991231", true},
        {"../../x", false},  {"2026121a", false},
    };
    for (const auto& [text, valid] : cases) EXPECT_EQ(ValidCalendarDay(text), valid) << text;
}

// Values below 1 become 1 and values above 9999 become 9999; those between stay as they are.
TEST(DeskCommandsTest, TheSlideIntervalStaysWithinOneToNineThousandNineHundredNinetyNineSeconds) {
    const std::pair<int32_t, int32_t> cases[] = {{-5, 1},  {0, 1},       {1, 1},
                                                 {10, 10}, {9999, 9999}, {10000, 9999}};
    for (const auto& [in, out] : cases) EXPECT_EQ(ClampSlideInterval(in), out) << in;
}

}  // namespace
}  // namespace vx
