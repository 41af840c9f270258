// The clickable areas of a monitor: where they are for the window that shows them, what a click does (the
// command raised after the delay, on the manual clock), and what an area may never do.
#include <gtest/gtest.h>

#include <vector>

#include "mock/ManualLoop.h"
#include "vexa/desk/XLivePagePreview.h"
#include "vexa/desk/XSlideShow.h"

namespace vx {
namespace {

struct Raised {
    int Monitor;
    TXHitType Hit;
    std::string Args, Command, Name;
    bool operator==(const Raised&) const = default;
};

class LivePagePreviewTest : public test::ManualLoopTest {
protected:
    void SetUp() override {
        ManualLoopTest::SetUp();
        RegisterHitClasses();
        manager = std::make_unique<TXLivePagePreview>(1);
        manager->OnCommand = [this](int monitor, TXHitType hit, const std::string& args,
                                    const std::string& command, const std::string& name) {
            raised.push_back({monitor, hit, args, command, name});
        };
        manager->OpenUrl = [this](const std::string& url) {
            opened.push_back(url);
            return true;
        };
        manager->OpenProgram = [this](const std::string& file, const std::string&) {
            opened.push_back("program:" + file);
            return true;
        };
    }
    void TearDown() override {
        manager.reset();
        ManualLoopTest::TearDown();
    }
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
    manager->Click(manager->AreaAt({20, 20}));
    manager->Click(manager->AreaAt({70, 20}));
    EXPECT_TRUE(raised.empty()) << "never inside the click";
    Advance(TXLivePagePreview::ClickDelayMs - 1);
    EXPECT_TRUE(raised.empty());
    Advance(1);
    EXPECT_EQ(raised, (std::vector<Raised>{{1, xhtCustom, "20261213", "calendar_day", "day"},
                                           {1, xhtCustom, "", "next", "next"}}));
    // Outside every area, and after the page is detached, a click does nothing.
    manager->Click(manager->AreaAt({5, 5}));
    manager->Detach();
    EXPECT_EQ(manager->AreaAt({20, 20}), -1);
    manager->Click(0);
    Advance(200);
    EXPECT_EQ(raised.size(), 2u);
}

TEST_F(LivePagePreviewTest, AreasFollowTheWindowTheyAreOn) {
    Add(xhtCustom, "a", "", {0, 100, 40, 140});
    Add(xhtCustom, "b", "", {20, 120, 60, 160});  // over a: the later area is on top
    manager->AttachPage(hits);
    EXPECT_EQ(manager->AreaAt({10, 110}), 0);
    EXPECT_EQ(manager->AreaAt({30, 130}), 1);
    EXPECT_EQ(manager->AreaAt({59, 159}), 1);
    EXPECT_EQ(manager->AreaAt({60, 160}), -1) << "right and bottom edges are outside";
    // A skin window over a work area that starts 40 pixels down: the same areas, 40 pixels higher.
    manager->Reparent({0, 40});
    EXPECT_EQ(manager->WindowRect(0), (TXRect{0, 60, 40, 100}));
    EXPECT_EQ(manager->AreaAt({10, 70}), 0);
    EXPECT_EQ(manager->AreaAt({30, 110}), 1);
    EXPECT_EQ(manager->AreaAt({10, 110}), -1);
    manager->Reparent({0, 0});
    EXPECT_EQ(manager->AreaAt({10, 110}), 0);
}

TEST_F(LivePagePreviewTest, AnAreaOpensOnlySafeAddressesAndNoPrograms) {
    struct Case {
        TXHitType Hit;
        std::string Command, Args, Opened;
    };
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
        hits.Clear();
        Add(c.Hit, c.Command, c.Args, {0, 0, 10, 10}, "area");
        manager->AttachPage(hits);
        opened.clear();
        manager->Click(0);
        Advance(200);
        EXPECT_EQ(opened, c.Opened.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Opened});
    }
    EXPECT_TRUE(raised.empty()) << "an area's own action raises no command";
    // The program's own pages may start a program.
    hits.Clear();
    Add(xhtExe, "/usr/bin/true", "", {0, 0, 10, 10});
    manager->TrustPrograms = true;
    manager->AttachPage(hits);
    opened.clear();
    manager->Click(0);
    EXPECT_EQ(opened, std::vector<std::string>{"program:/usr/bin/true"});
}

TEST_F(LivePagePreviewTest, AManagerThatGoesTakesItsPendingClicksWithIt) {
    Add(xhtCustom, "next", "", {0, 0, 10, 10});
    manager->AttachPage(hits);
    manager->Click(0);
    manager.reset();
    Advance(200);
    EXPECT_TRUE(raised.empty());
}

TEST(DeskCommandsTest, ADayIsOnlyARealDay) {
    const std::pair<const char*, bool> cases[] = {
        {"20261213", true},  {"20240229", true},  {"20230229", false}, {"20261301", false},
        {"20261200", false}, {"20261232", false}, {"2026121", false},  {"202612133", false},
        {"2026-12-", false}, {"", false},         {"16001231", false}, {"99991231", true},
        {"../../x", false},  {"2026121a", false},
    };
    for (const auto& [text, valid] : cases) EXPECT_EQ(ValidCalendarDay(text), valid) << text;
}

TEST(DeskCommandsTest, TheSlideIntervalStaysWithinOneToNineThousandNineHundredNinetyNineSeconds) {
    const std::pair<int32_t, int32_t> cases[] = {{-5, 1},  {0, 1},       {1, 1},
                                                 {10, 10}, {9999, 9999}, {10000, 9999}};
    for (const auto& [in, out] : cases) EXPECT_EQ(ClampSlideInterval(in), out) << in;
}

}  // namespace
}  // namespace vx
