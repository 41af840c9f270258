// What the design dialog's controls show for a stored value and store for a position, at the edges of each
// range, and the check states of the photo images page.
#include <gtest/gtest.h>

#include "vexa/desk/XDesignValues.h"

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

}  // namespace
}  // namespace vx
