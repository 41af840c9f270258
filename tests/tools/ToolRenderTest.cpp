#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "ToolRun.h"
#include "vexa/media/XBitmap.h"
#include "vexa/media/XPhotoColors.h"
#include "vexa/packs/XFotoPack.h"
#include "vexa/packs/XFotoPackFiler.h"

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
    ASSERT_EQ(Tool("render --size 100x50 --layout 1_s --out " + bmp.string()).status, 0);
    ASSERT_TRUE(DecodeImage(kBitmapClass, ReadAll(bmp), picture));
    EXPECT_EQ(picture.Width(), 100);
}

// A holiday with its own colours in a data folder's calendar, rendered at three monitor shapes: every day of
// the month has its hit inside the monitor, today is framed and the holiday coloured.
TEST(ToolRenderTest, CalendarFromADataFolderAtThreeSizes) {
    const fs::path dir = TestDir();
    fs::create_directories(dir);
    std::ofstream(dir / "h.json") << R"({"kind": "holiday", "summary": "Midwinter", "start": "2026-12-21",)"
                                     R"( "color_type": "vdcCustom", "text_color": 16777215, "bg_color": 255,)"
                                     R"( "rule": {"frequency": "vfqYearly"}})";
    const std::string data = (dir / "data").string();
    ASSERT_EQ(Tool("calendar --data " + data + " add " + (dir / "h.json").string()).status, 0);
    // A plain grey photo, so that the colours of the calendar can be told apart from it.
    TXBitmap grey(320, 200, 24);
    for (int y = 0; y < grey.Height(); ++y)
        for (int x = 0; x < grey.Width(); ++x) grey.SetPixel(x, y, 0x808080);
    std::string jpeg;
    ASSERT_TRUE(EncodeImage(kJpegClass, grey, jpeg));
    std::ofstream(dir / "grey.jpg", std::ios::binary) << jpeg;
    struct Monitor {
        int w, h;
    } monitors[] = {{1920, 1080}, {1080, 1920}, {3840, 2160}};
    for (const Monitor& m : monitors) {
        const std::string size = std::to_string(m.w) + "x" + std::to_string(m.h);
        const fs::path out = dir / ("wall-" + size + ".png");
        ToolRun r = Tool("render --size " + size + " --work-area 0,0," + std::to_string(m.w) + "," +
                         std::to_string(m.h - 40) + " --date 2026-12-13 --data " + data + " --image " +
                         (dir / "grey.jpg").string() + " --out " + out.string());
        ASSERT_EQ(r.status, 0) << r.err;
        int days = 0;
        for (size_t at = r.out.find("\"calendar_day\""); at != std::string::npos;
             at = r.out.find("\"calendar_day\"", at + 1))
            ++days;
        EXPECT_EQ(days, 31) << size;
        EXPECT_NE(r.out.find("\"args\": \"20261221\""), std::string::npos);
        TXBitmap picture;
        ASSERT_TRUE(DecodeImage(kPngClass, ReadAll(out), picture));
        ASSERT_EQ(picture.Width(), m.w);
        // The holiday's red background (translucent over the photo), and today's filled mark in the accent:
        // the settings' pure yellow today colour, toned to amber (never the glaring pure yellow).
        int red = 0, amber = 0, yellow = 0;
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < picture.Width(); ++x) {
                const uint32_t p = picture.Pixel(x, y) & 0xFFFFFF;
                const int r8 = p >> 16, g8 = p >> 8 & 0xFF, b8 = p & 0xFF;
                red += r8 - std::max(g8, b8) > 40;
                amber += p == 0xF2A81F;
                yellow += p == 0xFFFF00;
            }
        EXPECT_GT(red, m.w / 4) << size;  // a cell or more
        EXPECT_GT(amber, 20 * 20) << size;
        EXPECT_EQ(yellow, 0) << size;
    }
}

// The contact sheets of the wallpaper layouts and the print templates, the thumbnails, and the list of both.
TEST(ToolRenderTest, ContactSheetsThumbnailsAndTheListOfDesigns) {
    const fs::path sheet = TestDir() / "sheet.png";
    ToolRun r = Tool("render --sheet " + sheet.string() + " --size 400x300 --date 2026-12-13");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"designs\": [\"0\", \"0_s\", \"0_q_j\", \"1\", \"1_s\""), std::string::npos)
        << r.out;
    TXBitmap picture;
    ASSERT_TRUE(DecodeImage(kPngClass, ReadAll(sheet), picture));
    EXPECT_EQ(picture.Width(), 6 * (100 + 12) + 12);       // six cells of a quarter of the width in a row
    EXPECT_EQ(picture.Height(), 8 * (75 + 28 + 12) + 12);  // 48 layouts in eight rows

    const fs::path printSheet = TestDir() / "print.png";
    r = Tool("render --print-sheet " + printSheet.string() + " --date 2026-12-13");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"1 month - lanscape - white\"]"), std::string::npos) << r.out;
    ASSERT_TRUE(DecodeImage(kPngClass, ReadAll(printSheet), picture));
    EXPECT_EQ(picture.Width(), 6 * (420 + 12) + 12);
    EXPECT_EQ(picture.Height(), 2 * (420 + 28 + 12) + 12);

    const fs::path thumbs = TestDir() / "thumbs";
    r = Tool("render --thumbnails " + thumbs.string() + " --date 2026-12-13");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(DecodeImage(kJpegClass, ReadAll(thumbs / "1_s.jpg"), picture));
    EXPECT_EQ(picture.Width(), 124);
    EXPECT_EQ(picture.Height(), 93);
    ASSERT_TRUE(DecodeImage(kBitmapClass, ReadAll(thumbs / "Image top - 12 months - portrait.bmp"), picture));
    EXPECT_EQ(picture.Height(), 124);

    ToolRun list = Tool("layouts");
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find("{\"name\": \"1_s\", \"kind\": \"wallpaper\", \"width\": 1024, \"height\": 768, "
                            "\"dpi\": 0, \"units\": \"muPixels\"}"),
              std::string::npos)
        << list.out;
    EXPECT_NE(list.out.find("{\"name\": \"1 month - landscape\", \"kind\": \"print\", \"width\": 29700, "
                            "\"height\": 21000, \"dpi\": 300, \"units\": \"muMilimeters\"}"),
              std::string::npos)
        << list.out;
    EXPECT_EQ(Tool("render --sheet x.png --layout 1 --size 400x300").status, 2);
    EXPECT_EQ(Tool("render --sheet x.png").status, 2);
    EXPECT_EQ(Tool("render --sheet x.png --print-sheet y.png --size 400x300").status, 2);
}

std::string MediaFixture(const std::string& name) {
    return std::string(VEXA_MEDIA_FIXTURES) + "/" + name;
}

// The largest difference of one colour channel.
int ChannelDistance(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int c = 0; c < 3; ++c)
        worst = std::max(worst, std::abs(int((a >> (8 * c)) & 0xFF) - int((b >> (8 * c)) & 0xFF)));
    return worst;
}

// Wallpapers over a photo (render-photo.jpg: "convert -seed 7 -size 900x600 plasma:fractal -blur 0x1
// -quality 85") compared with reference pictures the composing made before its decoding, scaling and writing
// were made leaner (render-ref-*.png): within 1 per channel everywhere. The photo is shrunk at its size,
// enlarged in one direction (the tall monitor) and shrunk through DCT scaling; the results are written as PNG
// and as BMP.
TEST(ToolRenderTest, WallpapersMatchTheReferencePictures) {
    const struct {
        const char* size;
        const char* layout;
        const char* reference;
        const char* out;
    } cases[] = {
        {"640x360", "1_s", "render-ref-640x360-1_s.png", "wall.png"},
        {"360x640", "0", "render-ref-360x640-0.png", "wall.bmp"},
        {"200x112", "1", "render-ref-200x112-1.png", "wall.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference);
        const fs::path out = TestDir() / c.out;
        fs::remove(out);
        ToolRun r =
            Tool(std::string("render --size ") + c.size + " --layout " + c.layout +
                 " --date 2026-12-13 --image " + MediaFixture("render-photo.jpg") + " --out " + out.string());
        ASSERT_EQ(r.status, 0) << r.err;
        TXBitmap picture, reference;
        ASSERT_TRUE(DecodeImage(DetectGraphicClass(ReadAll(out)), ReadAll(out), picture));
        ASSERT_TRUE(DecodeImage(kPngClass, ReadAll(MediaFixture(c.reference)), reference));
        ASSERT_EQ(picture.Width(), reference.Width());
        ASSERT_EQ(picture.Height(), reference.Height());
        int worst = 0, worstX = 0, worstY = 0;
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < picture.Width(); ++x)
                if (const int d = ChannelDistance(picture.Pixel(x, y), reference.Pixel(x, y)); d > worst) {
                    worst = d;
                    worstX = x;
                    worstY = y;
                }
        EXPECT_LE(worst, 1) << "at " << worstX << "," << worstY << ": " << std::hex
                            << picture.Pixel(worstX, worstY) << " instead of "
                            << reference.Pixel(worstX, worstY);
    }
}

// Pictures other programs wrote are the wallpaper's photo as they are meant to be seen: a CMYK photo in its
// colours, a photo tagged as turned upright; of a truncated one the part that was decoded is shown and the
// command says so and fails.
TEST(ToolRenderTest, ImageFilesShowInTheirColoursAndUpright) {
    const fs::path out = TestDir() / "wall.png";
    struct Probe {
        int x, y;
        uint32_t color;
    };
    const struct {
        const char* file;
        int status;
        const char* said;  // on standard error
        std::vector<Probe> probes;
    } cases[] = {
        {"bands-ycck.jpg", 0, "", {{20, 10, 0xFF0000}, {160, 10, 0x00FF00}, {300, 10, 0x0000FF}}},
        {"bands-cmyk-plain.jpg", 0, "", {{20, 10, 0xFF0000}, {160, 10, 0x00FF00}, {300, 10, 0x0000FF}}},
        {"quadrants-6.jpg", 0, "", {{40, 20, 0xFF0000}, {280, 20, 0x00FF00}, {40, 140, 0x0000FF}}},
        {"quadrants-7.jpg", 0, "", {{40, 20, 0xFF0000}, {280, 20, 0x00FF00}, {40, 140, 0x0000FF}}},
        {"bands-truncated.jpg", 1, "the picture is truncated", {{20, 2, 0xFF0000}, {300, 2, 0x0000FF}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        fs::remove(out);
        ToolRun r = Tool("render --size 320x160 --layout 1_s --date 2026-12-13 --image " +
                         MediaFixture(c.file) + " --out " + out.string());
        EXPECT_EQ(r.status, c.status) << r.err;
        if (*c.said) {
            EXPECT_NE(r.err.find(MediaFixture(c.file) + ": " + c.said), std::string::npos) << r.err;
        } else {
            EXPECT_EQ(r.err, "");
        }
        TXBitmap picture;
        ASSERT_TRUE(DecodeImage(kPngClass, ReadAll(out), picture));
        for (const Probe& p : c.probes)
            EXPECT_LE(ChannelDistance(picture.Pixel(p.x, p.y), p.color), 40)
                << p.x << "," << p.y << ": " << std::hex << picture.Pixel(p.x, p.y);
    }
}

// A pack made with --colors carries calendar colours computed from each photo, readable against each of its
// backgrounds; a wallpaper over such a photo is drawn in them (the day numbers in its text colour, today in
// its accent), one over the same photo in a pack without them is not.
TEST(ToolRenderTest, APacksPhotoColoursColourItsWallpaper) {
    RegisterFotoPackClasses();
    const fs::path dir = TestDir();
    fs::remove_all(dir);
    fs::create_directories(dir / "data" / "Pictures");
    // Dark teal water with an orange buoy.
    TXBitmap sea(320, 200, 24);
    for (int y = 0; y < sea.Height(); ++y)
        for (int x = 0; x < sea.Width(); ++x)
            sea.SetPixel(x, y, (x - 160) * (x - 160) + (y - 60) * (y - 60) < 900 ? 0xFFF07818 : 0xFF185A64);
    std::string jpeg;
    ASSERT_TRUE(EncodeImage(kJpegClass, sea, jpeg));
    std::ofstream(dir / "sea.jpg", std::ios::binary) << jpeg;
    const fs::path own = dir / "data" / "Pictures" / "own.wfp",
                   plain = dir / "data" / "Pictures" / "plain.wfp";
    ASSERT_EQ(
        Tool("pack create " + own.string() + " --title Own --colors " + (dir / "sea.jpg").string()).status,
        0);
    ASSERT_EQ(Tool("pack create " + plain.string() + " --title Plain " + (dir / "sea.jpg").string()).status,
              0);

    TXFotoPack pack;
    ASSERT_TRUE(LoadObjectFromFile(pack, FilerOf<TXFotoPackFiler>(), 0, own.string()));
    ASSERT_EQ(pack.Fotos.Count(), 1);
    ASSERT_NE(pack.Fotos.Foto(0)->Display(), nullptr);
    const TXCalendarColors& colors = *pack.Fotos.Foto(0)->Display()->Colors;
    ASSERT_FALSE(colors.AnyNone());
    for (TXColor text :
         {colors.DayColor, colors.SaturdayColor, colors.SundayColor, colors.HolidayColor, colors.TodayColor})
        for (TXColor back :
             {colors.BgColor, colors.SaturdayBgColor, colors.SundayBgColor, colors.HolidayBgColor})
            EXPECT_GE(ContrastRatio(text, back), 4.5) << std::hex << text << " on " << back;
    // "pack info" shows them, as #RRGGBB.
    char day[8];
    std::snprintf(day, sizeof day, "#%02X%02X%02X", static_cast<unsigned>(colors.DayColor & 0xFF),
                  static_cast<unsigned>((colors.DayColor >> 8) & 0xFF),
                  static_cast<unsigned>((colors.DayColor >> 16) & 0xFF));
    ToolRun info = Tool("pack info " + own.string());
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find(std::string("\"DayColor\": \"") + day + "\""), std::string::npos) << info.out;
    info = Tool("pack info " + plain.string());
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(info.out.find("\"colors\""), std::string::npos) << info.out;
    TXFotoPack without;
    ASSERT_TRUE(LoadObjectFromFile(without, FilerOf<TXFotoPackFiler>(), 0, plain.string()));
    const TXFotoDisplayObject* none = without.Fotos.Foto(0)->Display();
    EXPECT_TRUE(!none || none->Colors->AnyNone());

    // Pixels of exactly one colour reference (red in the low byte).
    auto count = [](const TXBitmap& picture, TXColor color) {
        const uint32_t rgb = ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
        int n = 0;
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < picture.Width(); ++x) n += (picture.Pixel(x, y) & 0xFFFFFF) == rgb;
        return n;
    };
    int text[2] = {}, accent[2] = {};
    for (int k = 0; k < 2; ++k) {
        const fs::path out = dir / (k == 0 ? "own.png" : "plain.png");
        ToolRun r =
            Tool("render --size 1280x720 --layout 1_s --date 2026-12-13 --data " + (dir / "data").string() +
                 " --photo " + (k == 0 ? "Own" : "Plain") + "!sea --out " + out.string());
        ASSERT_EQ(r.status, 0) << r.err;
        TXBitmap picture;
        ASSERT_TRUE(DecodeImage(kPngClass, ReadAll(out), picture));
        text[k] = count(picture, colors.DayColor);
        accent[k] = count(picture, colors.TodayColor);
    }
    EXPECT_GT(text[0], 50);
    EXPECT_GT(accent[0], 20);
    EXPECT_LT(text[1], text[0] / 10);
    EXPECT_LT(accent[1], accent[0] / 10);
}

TEST(ToolRenderTest, RefusesBadInputInOneLine) {
    fs::create_directories(TestDir());
    const std::string broken = (TestDir() / "broken.txt").string();
    std::ofstream(broken)
        << "object TXStoredPage\n  Page.Width = 1024\n  Page.Items = <\n    item\n      = 5\n";
    const std::string notPicture = (TestDir() / "photo.jpg").string();
    std::ofstream(notPicture) << "not a picture";
    // A JPEG whose header is sound and whose last segment, after the scan, is a bogus Huffman table: the
    // wallpaper was written without its photo.
    const std::string damaged = (TestDir() / "damaged.jpg").string();
    std::string bytes = ReadAll(MediaFixture("bands.jpg"));
    ASSERT_EQ(bytes.substr(bytes.size() - 2), "\xFF\xD9");
    bytes.insert(bytes.size() - 2, std::string("\xFF\xC4\x00\x13\x00", 5) + std::string(16, '\xFF'));
    std::ofstream(damaged, std::ios::binary) << bytes;
    // A layout of more items than any real one: refused at the line of the first one too many.
    const std::string crowded = (TestDir() / "crowded.txt").string();
    {
        std::ofstream layout(crowded);
        layout << "object TXStoredPage\n  Page.Width = 1024\n  Page.Height = 768\n  Page.Items = <\n";
        for (int i = 0; i < 1001; ++i) layout << "    item\n      ObjClassName = 'TXDShapeItem'\n    end\n";
        layout << "  >\nend\n";
    }
    const std::string out = (TestDir() / "x.png").string();
    struct Case {
        std::string args, message;
    } cases[] = {
        {"render --size 15x100", "sides from 16 to 16384"},
        {"render --size 16385x100", "sides from 16 to 16384"},
        {"render --size 100", "sides from 16 to 16384"},
        {"render --size 100x100 --layout no-such-layout --out " + out, "no layout of that name"},
        {"render --size 100x100 --layout " + broken + " --out " + out, "unreadable at line 5"},
        {"render --size 100x100 --layout " + crowded + " --out " + out, "more than 1000 items at line 3005"},
        {"render --size 100x100 --image " + notPicture + " --out " + out, notPicture},
        {"render --size 100x100 --image " + damaged + " --out " + out,
         damaged + ": the JPEG data are damaged"},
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
