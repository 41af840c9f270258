// What the design dialog's controls show for a stored value and store for a position, at the edges of each
// range, and the check states of the photo images page.
#include <gtest/gtest.h>

#include "vexa/design/XDesign.h"
#include "vexa/design/XDesignItems.h"
#include "vexa/design/XPage.h"
#include "vexa/desk/XDesignValues.h"
#include "vexa/storage/XStreamObjects.h"

namespace vx {
namespace {

using namespace design_values;

struct Track {
    const char* what;
    int (*show)(uint8_t);
    uint8_t (*store)(int);
    int stored, position;  // Stored shows Position
    int moved, gives;      // position Moved stores Gives
};

TEST(DesignValuesTest, TrackBars) {
    const Track cases[] = {
        // Month-name visibility: tens, the top position is fully opaque.
        {"contrast", ContrastPosition, ContrastOfPosition, 251, 25, 24, 240},
        {"contrast", ContrastPosition, ContrastOfPosition, 63, 6, 25, 255},
        {"contrast", ContrastPosition, ContrastOfPosition, 250, 25, 0, 0},
        {"contrast", ContrastPosition, ContrastOfPosition, 0, 0, 26, 255},
        // Background and notes transparency: position 0 opaque, 25 fully transparent.
        {"transparency", TransparencyPosition, AlphaOfTransparency, 63, 19, 0, 255},
        {"transparency", TransparencyPosition, AlphaOfTransparency, 255, 0, 25, 0},
        {"transparency", TransparencyPosition, AlphaOfTransparency, 0, 25, 24, 15},
        {"transparency", TransparencyPosition, AlphaOfTransparency, 5, 25, -1, 255},
        // Icon transparency never goes below position 5 (alpha 50).
        {"icons", IconAlphaPosition, IconAlphaOfPosition, 128, 12, 5, 50},
        {"icons", IconAlphaPosition, IconAlphaOfPosition, 20, 5, 0, 50},
        {"icons", IconAlphaPosition, IconAlphaOfPosition, 255, 25, 25, 255},
        {"icons", IconAlphaPosition, IconAlphaOfPosition, 249, 24, 24, 240},
    };
    for (const Track& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.stored) + "/" + std::to_string(c.moved));
        EXPECT_EQ(c.show(static_cast<uint8_t>(c.stored)), c.position);
        EXPECT_EQ(c.store(c.moved), c.gives);
    }
    // Every position stored and shown again is the same position.
    for (int p = 0; p <= kTrackMax; ++p) {
        EXPECT_EQ(ContrastPosition(ContrastOfPosition(p)), p);
        EXPECT_EQ(TransparencyPosition(AlphaOfTransparency(p)), p);
        if (p >= kIconTrackMin) EXPECT_EQ(IconAlphaPosition(IconAlphaOfPosition(p)), p);
    }
}

TEST(DesignValuesTest, Lines) {
    const std::pair<int32_t, int> sizes[] = {{48, 0}, {32, 1}, {24, 2}, {16, 1}, {0, 1}, {64, 1}};
    for (auto [size, line] : sizes) EXPECT_EQ(IconSizeLine(size), line) << size;
    const std::pair<int, int32_t> lines[] = {{0, 48}, {1, 32}, {2, 24}, {3, 32}, {-1, 32}};
    for (auto [line, size] : lines) EXPECT_EQ(IconSizeOfLine(line), size) << line;

    EXPECT_EQ(ImagePositionLine(ipCustom), 0);
    EXPECT_EQ(ImagePositionLine(ipColorOnly), 7);
    EXPECT_EQ(ImagePositionLine(ipDefault), 0);  // not offered: shows the first line
    EXPECT_EQ(ImagePositionOfLine(0), ipCustom);
    EXPECT_EQ(ImagePositionOfLine(7), ipColorOnly);
    EXPECT_EQ(ImagePositionOfLine(9), ipColorOnly);

    EXPECT_EQ(FrequencyLine(wfMonthly), 0);
    EXPECT_EQ(FrequencyLine(wf5min), 7);
    EXPECT_EQ(FrequencyLine(wfCustom), 2);
    EXPECT_EQ(FrequencyOfLine(3), wfHourly);
    EXPECT_EQ(LeadingLine(-3), 0);
    EXPECT_EQ(LeadingLine(9), 4);

    EXPECT_EQ(ThumbnailExtent(thnSmall).Width, 96);
    EXPECT_EQ(ThumbnailExtent(thnMedium).Height, 85);
    EXPECT_EQ(ThumbnailExtent(thnLarge).Width, 192);
}

// The photo page's check states go into the monitor's settings; other monitors keep theirs, and monitors
// beyond the eighth record the packs but not the photos.
TEST(DesignValuesTest, CaptureChecks) {
    RegisterSettingsClasses();
    auto ini = MakeComponent<TXFotoDeskIni>();
    TXFotoDeskIniObject& desk = *ini->Desktop;
    for (int m = 0; m < 10; ++m) desk.Monitor(m);
    desk.Monitor(0)->FotoPack->UnCheckedGroups = {"Old"};
    const std::vector<TXPackChecks> groups = {
        {"B", false, true, {{"B!1", true}, {"B!2", false}}},
        {"A", true, false, {{"A!1", false}, {"A!2", true}}},
    };
    CaptureChecks(desk, 1, groups);
    EXPECT_EQ(desk.Monitor(1)->FotoPack->UnCheckedGroups, (TXStrings{"B"}));
    EXPECT_EQ(desk.Monitor(1)->FotoPack->ClosedGroups, (TXStrings{"B"}));
    EXPECT_EQ(desk.Monitor(0)->FotoPack->UnCheckedGroups, (TXStrings{"Old"}));
    EXPECT_TRUE(PhotoHidden(desk, 1, "B!2"));
    EXPECT_TRUE(PhotoHidden(desk, 1, "A!1"));
    EXPECT_FALSE(PhotoHidden(desk, 0, "A!1"));
    EXPECT_FALSE(PhotoHidden(desk, 1, "A!2"));
    EXPECT_FALSE(PackChecked(*desk.Monitor(1)->FotoPack, "B"));
    EXPECT_TRUE(PackChecked(*desk.Monitor(1)->FotoPack, "A"));
    EXPECT_TRUE(PackCollapsed(*desk.Monitor(1)->FotoPack, "B"));

    // Checked again: the photo is shown on monitor 1 again, still hidden where it was elsewhere.
    CaptureChecks(desk, 0, {{"A", true, false, {{"A!1", false}}}});
    CaptureChecks(desk, 1, {{"A", true, false, {{"A!1", true}}}});
    EXPECT_TRUE(PhotoHidden(desk, 0, "A!1"));
    EXPECT_FALSE(PhotoHidden(desk, 1, "A!1"));
    EXPECT_TRUE(desk.Monitor(1)->FotoPack->UnCheckedGroups.empty());

    // Every monitor at once; the ninth records its packs only.
    CaptureChecks(desk, -1, {{"C", false, false, {{"C!1", false}}}});
    EXPECT_EQ(desk.Monitor(8)->FotoPack->UnCheckedGroups, (TXStrings{"C"}));
    EXPECT_FALSE(PhotoHidden(desk, 8, "C!1"));
    EXPECT_TRUE(PhotoHidden(desk, 7, "C!1"));
    CaptureChecks(desk, 42, groups);  // a monitor the settings do not hold: nothing
}

// What a layout shows, read from its page: the month's place by the edges it is held to (or, free, by where
// its middle lies), its look and the notes beside it.
TEST(DesignValuesTest, LayoutTraits) {
    RegisterDesignClasses();
    struct Case {
        const char* what;
        int l, t, r, b;  // anchors: -1 none, 0 the page
        int left, top, width;
        uint8_t style;
        TXDDayLength days;
        int months;
        int notes;  // -1 none, else the schedule's parts
        TXLayoutTraits expected;
    };
    using P = TXLayoutPlace;
    using N = TXLayoutNotes;
    const uint8_t bold = 1u << fsBold;
    const Case cases[] = {
        {"bottom right", -1, -1, 0, 0, 0, 0, 310, 0, dtLetter, 1, -1, {1, P::BottomRight}},
        {"top left, bold", 0, 0, -1, -1, 0, 0, 310, bold, dtLetter, 1, -1, {1, P::TopLeft, true}},
        {"large, day names", -1, 0, 0, -1, 0, 0, 380, 0, dtShort, 1, -1, {1, P::TopRight, false, true, true}},
        {"a row along the bottom is not large",
         0,
         -1,
         0,
         0,
         0,
         0,
         800,
         0,
         dtLetter,
         1,
         -1,
         {1, P::AlongBottom}},
        {"a row along the top", 0, 0, 0, -1, 0, 0, 800, 0, dtLetter, 1, -1, {1, P::AlongTop}},
        {"a column at the left", 0, 0, -1, 0, 0, 0, 120, 0, dtLetter, 1, -1, {1, P::AlongLeft}},
        {"a column at the right", -1, 0, 0, 0, 0, 0, 120, 0, dtLetter, 1, -1, {1, P::AlongRight}},
        {"free in the middle", -1, -1, -1, -1, 400, 300, 224, 0, dtLetter, 1, -1, {1, P::Middle}},
        {"free at the bottom left", -1, -1, -1, -1, 10, 600, 224, 0, dtLetter, 1, -1, {1, P::BottomLeft}},
        {"three months, journal",
         -1,
         0,
         0,
         -1,
         0,
         0,
         226,
         0,
         dtLetter,
         3,
         1 << vspJournals,
         {3, P::TopRight, false, false, false, N::Journal}},
        {"notes and journal",
         -1,
         -1,
         0,
         0,
         0,
         0,
         310,
         0,
         dtLetter,
         1,
         (1 << vspQNote) | (1 << vspJournals),
         {1, P::BottomRight, false, false, false, N::NotesAndJournal}},
        {"no month", -1, -1, -1, -1, 0, 0, 0, 0, dtLetter, 0, -1, {0, P::Middle}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TXPageObject page;
        page.ResizePage(1024, 768, 0, 0, 0, 0);
        for (int m = 0; m < c.months; ++m) {
            auto* month = page.AddItem<TXDMonthItem>();
            month->SetNameText(m == 0 ? "Month" : "Month+" + std::to_string(m));
            month->AlLTo = c.l, month->AlTTo = c.t, month->AlRTo = c.r, month->AlBTo = c.b;
            month->Left = c.left, month->Top = c.top, month->Width = c.width, month->Height = 180;
            month->Font->Style = c.style;
            month->DayLength = c.days;
        }
        if (c.notes >= 0) page.AddItem<TXDVScheduleItem>()->VScheduleParts = static_cast<uint8_t>(c.notes);
        EXPECT_EQ(LayoutTraits(page), c.expected);
    }
    EXPECT_EQ(LayoutCaption(TXLayoutTraits{}), "");  // no month: no caption
}

// A layout that cannot be read, or shows no month, is called by its name; a repeated caption is numbered.
TEST(DesignValuesTest, LayoutCaptionsFallBackAndNumber) {
    RegisterDesignClasses();
    RegisterStreamObjectClasses();
    TXPageObject month;
    month.ResizePage(1024, 768, 0, 0, 0, 0);
    auto* grid = month.AddItem<TXDMonthItem>();
    grid->SetNameText("Month");
    grid->AlRTo = grid->AlBTo = 0;
    grid->Width = 300;
    TXPageObject empty;
    empty.ResizePage(1024, 768, 0, 0, 0, 0);
    TXTemplatesBox box;
    auto add = [&](const std::string& name, const std::string& text) {
        auto* item = static_cast<TXTemplateItem*>(box.Items.Add());
        item->SetName(name);
        item->TemplateData().SetBytes(text);
    };
    add("a", SaveDesignText(month));
    add("b", "object TXStoredPage\n  Page.Items = <\n    item\n");  // cut short
    add("c", SaveDesignText(empty));
    add("d", SaveDesignText(month));
    const std::vector<std::string> captions = LayoutCaptions(box);
    ASSERT_EQ(captions.size(), 4u);
    EXPECT_NE(captions[0], "a");
    EXPECT_EQ(captions[1], "b");
    EXPECT_EQ(captions[2], "c");
    EXPECT_EQ(captions[3], captions[0] + " (2)");
}

}  // namespace
}  // namespace vx
