#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ToolRun.h"
#include "vexa/media/XBitmap.h"

namespace fs = std::filesystem;

namespace vx {
namespace {

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(ToolRenderTest, WritesThePictureAndItsAreas) {
    const fs::path out = TestDir() / "wall.png";
    ToolRun r = Tool("render --size 640x360 --work-area 0,0,640,330 --date 2026-02-14 --out " + out.string());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("\"out\": \"" + out.string() + "\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"hits\": ["), std::string::npos) << r.out;
    TXBitmap picture;
    ASSERT_TRUE(DecodeImage(kPngClass, ReadAll(out), picture));
    EXPECT_EQ(picture.Width(), 640);
    EXPECT_EQ(picture.Height(), 360);
    const fs::path bmp = TestDir() / "wall.bmp";
    ASSERT_EQ(Tool("render --size 100x50 --layout plain_s --out " + bmp.string()).status, 0);
    ASSERT_TRUE(DecodeImage(kBitmapClass, ReadAll(bmp), picture));
    EXPECT_EQ(picture.Width(), 100);
}

TEST(ToolRenderTest, RefusesBadInputInOneLine) {
    fs::create_directories(TestDir());
    const std::string broken = (TestDir() / "broken.txt").string();
    std::ofstream(broken)
        << "object TXStoredPage\n  Page.Width = 1024\n  Page.Items = <\n    item\n      = 5\n";
    const std::string notPicture = (TestDir() / "photo.jpg").string();
    std::ofstream(notPicture) << "not a picture";
    const std::string out = (TestDir() / "x.png").string();
    struct Case {
        std::string args, message;
    } cases[] = {
        {"render --size 15x100", "sides from 16 to 16384"},
        {"render --size 16385x100", "sides from 16 to 16384"},
        {"render --size 100", "sides from 16 to 16384"},
        {"render --size 100x100 --layout no-such-layout --out " + out, "no layout of that name"},
        {"render --size 100x100 --layout " + broken + " --out " + out, "unreadable at line 5"},
        {"render --size 100x100 --image " + notPicture + " --out " + out, notPicture},
        {"render --size 100x100 --date 2026-13-01 --out " + out, "not a date"},
        {"render --size 100x100 --out picture.gif", "a .png or .bmp file"},
        {"render --size 100x100 --work-area 0,0,200,100 --out " + out, "outside the monitor"},
    };
    for (const Case& c : cases) {
        ToolRun r = Tool(c.args);
        EXPECT_EQ(r.status, 1) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << "\n" << r.err;
    }
    EXPECT_FALSE(fs::exists(out));
}

}  // namespace
}  // namespace vx
