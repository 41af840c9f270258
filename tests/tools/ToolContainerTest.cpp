/*
 * Runs the command-line tool through Tool() and checks the exit status, standard output and error
 * text it gives for the container, recur, calendar, pack and lg commands. It also checks the
 * built-in language files and the language list directly in this process. Each test builds its
 * input files in a fresh directory, passes the tool one command string, and searches the printed
 * JSON for exact fragments, so member order and spacing in the tool's output are part of what is
 * tested. Failures are judged by exit status (1 for a file or data that cannot be used, 2 for a
 * wrong command line in these cases) and by a fragment of the error text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "ToolRun.h"
#include "vexa/lang/XLanguageList.h"
#include "vexa/lang/XTexts.h"
#include "vexa/media/XBitmap.h"
#include "vexa/packs/XFotoPackFiler.h"
#include "vexa/resources/XBuiltInLanguages.h"
#include "vexa/storage/XQStream.h"

namespace fs = std::filesystem;

namespace vx {
namespace {

// Before each test, writes a small container named sample.wfp with two headers in one group; the
// dump, extract and compact tests all read that file.
class ToolContainerTest : public ::testing::Test {
protected:
    // The directory is removed before it is created, so a run that was cut short earlier cannot
    // leave files that change what dump or compact see.
    void SetUp() override {
        dir = TestDir();
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = (dir / "sample.wfp").string();
        TXQStream q;
        // The dump prints these values in order as type, app_id, app_version, extra1, extra2 and
        // name, so 6000, 6000, 0, 0, 0 and "FotoPack" appear under "identity".
        q.Identity = TXQIdentity{6000, 6000, 0, 0, 0, "FotoPack"};
        ASSERT_TRUE(q.OpenFile(qfCreate | qfWritable, file));
        // The dump reports this header as version 3 and lists one unfilled entry after the single
        // added item, with id, size and crc all 0.
        ASSERT_TRUE(q.BeginHeader("XXL", 3, 2));
        ASSERT_TRUE(q.AddItem(-3, std::string("hello, container")));
        ASSERT_TRUE(q.EndHeader());
        ASSERT_TRUE(q.BeginHeader("XXL", 4, 1));
        // The length constructor keeps the embedded NUL, so the item is 9 bytes; built from the
        // literal alone it would stop after "raw" at 3 bytes.
        ASSERT_TRUE(q.AddItem(7, std::string("raw\0bytes", 9)));
        ASSERT_TRUE(q.EndHeader());
    }
    // Every file a test writes lives under dir, so removing the directory also removes
    // compact.wfp, damaged.wfp and text.txt.
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
    std::string file;
};

TEST_F(ToolContainerTest, DumpPrintsTheStructureAsJson) {
    ToolRun r = Tool("container dump " + file);
    ASSERT_EQ(r.status, 0) << r.err;
    // rfind with position 0 matches only at the very start, so this tests that the output begins
    // with the prefix; the prefix stops before the size of item -3, which the test leaves open.
    EXPECT_EQ(r.out.rfind("{\"identity\": {\"type\": 6000, \"app_id\": 6000, \"app_version\": 0, \"extra1\": "
                          "0, \"extra2\": 0, "
                          "\"name\": \"FotoPack\"}, \"code\": 0, \"groups\": [{\"id\": 1, \"name\": \"XXL\", "
                          "\"deleted\": false, "
                          "\"headers\": [{\"version\": 3, \"valid\": true, \"deleted\": false, \"items\": "
                          "[{\"id\": -3, \"size\": ",
                          0),
              0u)
        << r.out;
    EXPECT_NE(r.out.find("{\"id\": 0, \"size\": 0, \"crc\": 0}"), std::string::npos);  // the unfilled entry
    // Item 7's size is the 9 bytes that were added, so the embedded NUL counts toward the size.
    EXPECT_NE(r.out.find("{\"id\": 7, \"size\": 9, \"crc\": "), std::string::npos);
}

TEST_F(ToolContainerTest, ExtractWritesTheUncompressedBytes) {
    // The arguments after the file are the group name, the header index and the item index, both
    // indexes 0-based; header 0 item 0 is the item with id -3.
    ToolRun r = Tool("container extract " + file + " XXL 0 0");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "hello, container");
    r = Tool("container extract " + file + " XXL 1 0");
    EXPECT_EQ(r.out, std::string("raw\0bytes", 9));
}

TEST_F(ToolContainerTest, CompactKeepsTheContent) {
    std::string out = (dir / "compact.wfp").string();
    ASSERT_EQ(Tool("container compact " + file + " " + out).status, 0);
    // Comparing whole dumps means compacting keeps every group, header, item, unfilled entry and
    // the identity just as the dump shows them.
    EXPECT_EQ(Tool("container dump " + out).out, Tool("container dump " + file).out);
}

TEST_F(ToolContainerTest, FailuresNameTheFileAndTheirCode) {
    // A damaged link, a missing file, a missing group, an index out of range, a file that is no container.
    std::string damaged = (dir / "damaged.wfp").string();
    // The damaged copy differs from the good file by one byte at offset 107; the dump case below
    // expects it to be refused with code 41.
    fs::copy_file(file, damaged);
    {
        // The stream is opened for both input and output so that put() overwrites a byte in place
        // instead of truncating the file; the closing brace flushes it before the tool runs.
        std::fstream f(damaged, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(107);
        f.put('Y');
    }
    std::string text = (dir / "text.txt").string();
    // The text is long enough that the tool reaches its container check and reports code 42, which
    // a very short file might not reach.
    std::ofstream(text)
        << "just some text that is long enough to hold a header of a container, or more than that";
    struct Case {
        std::string args;
        int status;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"container dump " + damaged, 1,
         damaged + ": cannot read the container: wrong record tag or checksum mismatch (code 41)"},
        {"container dump " + (dir / "none.wfp").string(), 1, "(code 4)"},
        {"container extract " + file + " Nope 0 0", 1, "no group named \"Nope\" (code 44)"},
        {"container extract " + file + " XXL 5 0", 1, "no header 5 (code 44)"},
        {"container extract " + file + " XXL 0 x", 2, "0-based indexes"},
        {"container dump " + text, 1, "(code 42)"},
        {"container", 2, "usage"},
        {"frobnicate", 2, "unknown command"},
    };
    for (const Case& c : cases) {
        ToolRun r = Tool(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
        // A failure with status 1 writes exactly one line to the error stream; a wrong command
        // line (status 2) writes two.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), c.status == 1 ? 1 : 2) << r.err;
    }
}

TEST(ToolRecurTest, AnswersForAMonthAndRefusesBadInput) {
    fs::path dir = fs::temp_directory_path() / "vexa-tool-recur";
    fs::create_directories(dir);
    // Writes text to a file in dir and returns its path, so each case below can build its input
    // file inline.
    auto write = [&](const char* name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    };
    std::string lastDay =
        write("last.json", R"({"kind": "event", "summary": "rent", "start": "2026-01-31", "date_only": true,)"
                           R"( "rule": {"frequency": "vfqMonthly", "interval": 1, "by_month_day": [-1]}})");
    // The rule asks for day -1 of each month, so in the queried 28-day month only the 28th is
    // marked: index 27 of a mask that here still holds 31 entries.
    ToolRun r = Tool("recur --month 2026-02 " + lastDay);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "{\"touched\": true, \"mask\": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
              "0, 0, 0, "
              "0, 0, 0, 1, 0, 0, 0]}\n");
    struct Case {
        std::string args;
        int status;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"recur --month 2026-13 " + lastDay, 2,
         "the month '2026-13' has no month 13: the months are 01 to 12"},
        {"recur --month 26-02 " + lastDay, 2, "the month '26-02' is not written YYYY-MM"},
        {"recur " + lastDay, 2, "usage"},
        {"recur --month 2026-02 " + write("broken.json", "{\"kind\": "), 1, "not JSON"},
        {"recur --month 2026-02 " + write("nokind.json", "{\"start\": \"2026-01-01\"}"), 1, "\"kind\""},
        {"recur --month 2026-02 " + write("baddate.json", "{\"kind\": \"event\", \"start\": \"2026-02-30\"}"),
         1, "\"start\": the day 2026-02-30 does not exist: February 2026 has 28 days"},
        {"recur --month 2026-02 " + write("shortyear.json", "{\"kind\": \"event\", \"start\": \"26-02-01\"}"),
         1, "\"start\" must be a date like 2026-12-25"},
        {"recur --month 2026-02 " +
             write("badfreq.json",
                   "{\"kind\": \"event\", \"start\": \"2026-02-01\", \"rule\": {\"frequency\": \"often\"}}"),
         1,
         "\"frequency\" must be one of the TXVFrequency names: vfqSecondly, vfqMinutely, vfqHourly, "
         "vfqDaily, vfqWeekly, vfqMonthly, vfqYearly, vfqNone"},
        {"recur --month 2026-02 " + (dir / "missing.json").string(), 1, "(code 4)"},
    };
    for (const Case& c : cases) {
        ToolRun run = Tool(c.args);
        EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args << "\n" << run.err;
    }
    fs::remove_all(dir);
}

TEST(ToolCalendarTest, AddMonthAndJournal) {
    fs::path dir = fs::temp_directory_path() / "vexa-tool-calendar";
    fs::remove_all(dir);
    fs::create_directories(dir);
    // A yearly holiday whose start lies years before the queried month still shows on day 1 of
    // that month, with its colours from text_color and bg_color.
    std::ofstream(dir / "h.json") << R"({"kind": "holiday", "summary": "New Year", "start": "2020-01-01",)"
                                     R"( "color_type": "vdcCustom", "text_color": 255, "bg_color": 65535,)"
                                     R"( "rule": {"frequency": "vfqYearly"}})";
    const std::string data = (dir / "data").string();
    ToolRun add = Tool("calendar --data " + data + " add " + (dir / "h.json").string());
    ASSERT_EQ(add.status, 0) << add.err;
    EXPECT_EQ(add.out.size(), 37u);  // the UID and a line break
    // The journal text is quoted so that it reaches the tool as one argument.
    ASSERT_EQ(Tool("calendar --data " + data + " journal 2027-01-02 --text 'A quiet day'").status, 0);
    ToolRun month = Tool("calendar --data " + data + " month 2027-01");
    ASSERT_EQ(month.status, 0) << month.err;
    EXPECT_NE(
        month.out.find(
            "{\"day\": 1, \"holiday\": true, \"text_color\": 255, \"bg_color\": 65535, \"journal\": null, "
            "\"entries\": [{\"summary\": \"New Year\", \"start_minute\": -1, \"end_minute\": -1, "
            "\"holiday\": true}]}"),
        std::string::npos)
        << month.out;
    EXPECT_NE(
        month.out.find("{\"day\": 2, \"holiday\": false, \"text_color\": 536870911, \"bg_color\": 536870911, "
                       "\"journal\": \"2027-01-02 - \""),
        std::string::npos)
        << month.out;
    // A damaged file is reported by its path and left as it is; what could be read is printed, and the
    // exit status tells that something could not be read.
    fs::path holiday = *fs::directory_iterator(fs::path(data) / "Calendars" / "Default" / "Holidays");
    std::ofstream(holiday, std::ios::binary | std::ios::trunc) << "damaged";
    ToolRun damaged = Tool("calendar --data " + data + " month 2027-01");
    EXPECT_EQ(damaged.status, 1);
    EXPECT_NE(damaged.out.find("\"journal\": \"2027-01-02 - \""), std::string::npos) << damaged.out;
    EXPECT_NE(damaged.err.find(holiday.string() + ": cannot read this calendar file"), std::string::npos)
        << damaged.err;
    std::ifstream in(holiday, std::ios::binary);
    // The tool reads the damaged file but does not rewrite it: its bytes stay exactly as the test
    // wrote them.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "damaged");
    // A day that does not exist and a month command without its month are both command-line
    // errors, status 2.
    EXPECT_EQ(Tool("calendar --data " + data + " journal 2027-02-30 --text x").status, 2);
    EXPECT_EQ(Tool("calendar --data " + data + " month").status, 2);
    fs::remove_all(dir);
}

// The demo photos when the machine has them, else two JPEGs written here.
std::vector<std::string> SamplePhotos(const fs::path& dir) {
    // Only the demo photos that exist are used; if even one exists, none are generated.
    std::vector<std::string> photos;
    const fs::path demo = "/usr/share/backgrounds/mate/nature";
    for (const char* name : {"Aqua.jpg", "FreshFlower.jpg", "Storm.jpg"})
        if (fs::exists(demo / name)) photos.push_back((demo / name).string());
    if (!photos.empty()) return photos;
    for (int i = 0; i < 2; ++i) {
        // Generates widths 640 and 800 at height 480, so the two photos differ in size; the second
        // byte of each pixel follows x and the lowest byte follows y, both modulo 256.
        TXBitmap b(640 + i * 160, 480);
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x) b.SetPixel(x, y, uint32_t(x % 256) << 8 | uint32_t(y % 256));
        std::string bytes;
        // Encodes at quality 90; the pack tests compare stored bytes with these files, not with
        // the bitmaps.
        EncodeJpeg(b, bytes, 90);
        const fs::path f = dir / ("sample" + std::to_string(i) + ".jpg");
        std::ofstream(f, std::ios::binary) << bytes;
        photos.push_back(f.string());
    }
    return photos;
}

// Reads the whole file in binary mode; a file that cannot be opened yields an empty string.
std::string FileBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ToolPackTest, CreateInfoAndWhatEachLoadKindGives) {
    // Registers the foto pack classes before LoadObjectFromFile is asked to build those objects
    // from the file.
    RegisterFotoPackClasses();
    const fs::path dir = TestDir();
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::vector<std::string> photos = SamplePhotos(dir);
    const std::string pack = (dir / "demo.wfp").string();
    // photos[0] comes before --author, so only the photos after it get an author and an info
    // object.
    std::string args = "pack create " + pack + " --title Nature --id demo --date 2026-03-01 " + photos[0] +
                       " --author 'Ann Example'";
    for (size_t i = 1; i < photos.size(); ++i) args += " " + photos[i];
    ToolRun r = Tool(args);
    ASSERT_EQ(r.status, 0) << r.err;

    r = Tool("pack info " + pack);
    ASSERT_EQ(r.status, 0) << r.err;
    // The title is stored under key "9", the same key the Credits helper uses for author and
    // licence texts.
    EXPECT_NE(r.out.find("\"Title\": {\"9\": \"Nature\"}"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"PackDate\": \"2026-03-01\""), std::string::npos);
    EXPECT_NE(r.out.find("\"FotoCount\": " + std::to_string(photos.size())), std::string::npos);
    for (const std::string& photo : photos) {
        int w = 0, h = 0;
        // The width and height expected from pack info are read from the photo file itself, so the
        // test holds for demo photos and generated ones alike.
        ASSERT_TRUE(ImageSize(kJpegClass, FileBytes(photo), w, h));
        const std::string entry = "{\"name\": \"" + fs::path(photo).stem().string() +
                                  "\", \"data_class\": \"TJPEGImage\", \"width\": " + std::to_string(w) +
                                  ", \"height\": " + std::to_string(h);
        EXPECT_NE(r.out.find(entry), std::string::npos) << entry << "\n" << r.out;
    }

    TXFotoPack full;
    // Load kind 0 reads everything: the photo bytes, the thumbnails and each photo's info.
    ASSERT_TRUE(LoadObjectFromFile(full, FilerOf<TXFotoPackFiler>(), 0, pack));
    ASSERT_EQ(full.Fotos.Count(), static_cast<int>(photos.size()));
    for (int i = 0; i < full.Fotos.Count(); ++i) {
        const TXFotoItem& f = *full.Fotos.Foto(i);
        // The pack must keep each photo's original file bytes exactly; it must not store a
        // re-encoded copy.
        EXPECT_EQ(f.Data().Bytes(), FileBytes(photos[static_cast<size_t>(i)]))
            << "photo bytes are kept as they are";
        // Thumbnails fit within 192 × 128 pixels.
        EXPECT_LE(f.Thn().Width, 192);
        EXPECT_LE(f.Thn().Height, 128);
        EXPECT_FALSE(f.Thn().Bytes().empty());
        EXPECT_EQ(f.Info() != nullptr, i > 0);  // --author names the pictures after it
    }
    EXPECT_EQ(full.Fotos.Foto(1)->Info()->Author.GetText(9, false), "Ann Example");

    TXFotoPack thumbs;
    // Load kind 2 brings every photo with its thumbnail but no photo data, and those thumbnails
    // match the ones from the full load byte for byte.
    ASSERT_TRUE(LoadObjectFromFile(thumbs, FilerOf<TXFotoPackFiler>(), 2, pack));
    ASSERT_EQ(thumbs.Fotos.Count(), full.Fotos.Count());
    for (int i = 0; i < thumbs.Fotos.Count(); ++i) {
        EXPECT_TRUE(thumbs.Fotos.Foto(i)->Data().Bytes().empty());
        EXPECT_EQ(thumbs.Fotos.Foto(i)->Thn().Bytes(), full.Fotos.Foto(i)->Thn().Bytes());
    }

    TXFotoPack settings;
    // Load kind 3 reads the header only: FotoCount is filled in but no photos are loaded.
    ASSERT_TRUE(LoadObjectFromFile(settings, FilerOf<TXFotoPackFiler>(), 3, pack));
    EXPECT_EQ(settings.Fotos.Count(), 0);
    EXPECT_EQ(settings.Header.FotoCount, full.Header.FotoCount);

    TXtmpFotoCollection one;
    one.FotoIndex = 1;
    // The display filer loads only the photo at FotoIndex, with its data and a display image; it
    // leaves Info null even though that photo has an info object in the full load.
    ASSERT_TRUE(LoadObjectFromFile(one, FilerOf<TXFotoPackDisplayImageFiler>(), 0, pack));
    ASSERT_EQ(one.Count(), 1);
    EXPECT_EQ(one.Foto(0)->Data().Bytes(), FileBytes(photos[1]));
    EXPECT_NE(one.Foto(0)->Display(), nullptr);
    EXPECT_EQ(one.Foto(0)->Info(), nullptr);
}

// The entry of one photo in the answer of "pack info".
std::string PhotoEntry(const std::string& info, const std::string& name) {
    // The closing quote after the name keeps a search for a name from matching a longer name that
    // begins with it, such as "stem-2" for "stem".
    const size_t entry = info.find("{\"name\": \"" + name + "\"");
    if (entry == std::string::npos) return {};
    // The search starts one past the entry, so it cannot find the entry itself; the next entry's
    // start marks where this one ends.
    const size_t next = info.find("{\"name\": ", entry + 1);
    // When no entry follows, npos as the length takes the rest of the output; an unknown name
    // gives an empty string, which contains no Credits text.
    return info.substr(entry, next == std::string::npos ? next : next - entry);
}

// The author and licence members of a photo entry, each by language.
std::string Credits(const std::string& author, const std::string& license) {
    auto byLanguage = [](const std::string& text) {
        // An empty text gives "{}", so a photo without an author or licence is expected to show an
        // empty object, not a missing member.
        return text.empty() ? "{}" : "{\"9\": \"" + text + "\"}";
    };
    // The trailing closing brace means author and licence must be the last two members of the
    // photo entry.
    return ", \"author\": " + byLanguage(author) + ", \"license\": " + byLanguage(license) + "}";
}

// --author and --license name the pictures after them until they are given again (empty for none); pack info
// shows both for every photo, and the pack keeps them in each photo's info object.
TEST(ToolPackTest, AuthorAndLicenseComeBackPerPhoto) {
    RegisterFotoPackClasses();
    const fs::path dir = TestDir();
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The same photo is added five times, so the test depends only on the options placed between
    // its copies.
    const std::string photo = SamplePhotos(dir)[0], stem = fs::path(photo).stem().string();
    const std::string pack = (dir / "credits.wfp").string();
    const struct {
        const char* options;
        std::string author, license;
    } photos[] = {
        {"", "", ""},
        {"--author 'Ann Example' --license GPL-2+", "Ann Example", "GPL-2+"},
        {"--author ''", "", "GPL-2+"},
        {"--license 'CC-BY-SA-4.0' --author 'Bo Brown, Cy Chen'", "Bo Brown, Cy Chen", "CC-BY-SA-4.0"},
        {"--license ''", "Bo Brown, Cy Chen", ""},
    };
    std::string args = "pack create " + pack;
    for (const auto& p : photos) args += std::string(" ") + p.options + " " + photo;
    ToolRun r = Tool(args);
    ASSERT_EQ(r.status, 0) << r.err;
    r = Tool("pack info " + pack);
    ASSERT_EQ(r.status, 0) << r.err;

    TXFotoPack full;
    ASSERT_TRUE(LoadObjectFromFile(full, FilerOf<TXFotoPackFiler>(), 0, pack));
    ASSERT_EQ(full.Fotos.Count(), static_cast<int>(std::size(photos)));
    auto byLanguage = [](const std::string& text) {
        return text.empty() ? "{}" : "{\"9\": \"" + text + "\"}";
    };
    for (size_t i = 0; i < std::size(photos); ++i) {
        SCOPED_TRACE(photos[i].options);
        // Repeated photos are named after the stem with "-2", "-3" and so on, the number being the
        // photo's 1-based position in the pack; the first keeps the bare stem.
        const std::string name = i == 0 ? stem : stem + "-" + std::to_string(i + 1);
        const std::string entry = PhotoEntry(r.out, name);
        EXPECT_NE(entry.find(Credits(photos[i].author, photos[i].license)), std::string::npos) << r.out;
        const TXFotoItem& f = *full.Fotos.Foto(static_cast<int>(i));
        EXPECT_EQ(f.GetName(), name);
        // An info object exists only when the photo has an author or a licence; the first photo,
        // given neither, has none.
        ASSERT_EQ(f.Info() != nullptr, !photos[i].author.empty() || !photos[i].license.empty());
        if (!f.Info()) continue;
        EXPECT_EQ(f.Info()->Author.GetText(9, false), photos[i].author);
        EXPECT_EQ(f.Info()->License.GetText(9, false), photos[i].license);
    }
    fs::remove_all(dir);
}

// The demo pack beside the programs credits every photo with the authors and the licence of Debian's
// copyright file (every holder of a photo, without years and addresses), or Vexa for generated pictures.
TEST(ToolPackTest, TheDemoPackCreditsEachPhoto) {
    // The demo pack is looked for in a Pictures folder next to the tool binary.
    const fs::path demo = fs::path(VEXA_TOOL).parent_path() / "Pictures" / "Nature.wfp";
    ToolRun r = Tool("pack info " + demo.string());
    ASSERT_EQ(r.status, 0) << r.err;
    const fs::path photos = "/usr/share/backgrounds/mate/nature";
    if (!fs::exists(photos / "Aqua.jpg") || !fs::exists("/usr/share/doc/mate-backgrounds/copyright")) {
        EXPECT_NE(PhotoEntry(r.out, "Generated").find(Credits("Vexa", "")), std::string::npos) << r.out;
        return;
    }
    const struct {
        const char* photo;
        const char* author;
    } cases[] = {
        {"Aqua", "Charles Barbin"},
        {"Blinds", "Lennart Poettering, Andrea Cimitan"},
        {"RainDrops", "blackcombwhistler07"},
        {"Wood", "Jean-François Fortin Tam"},
    };
    // Only photos present on this machine are checked, since the demo pack can hold only those.
    for (const auto& c : cases)
        if (fs::exists(photos / (std::string(c.photo) + ".jpg")))
            EXPECT_NE(PhotoEntry(r.out, c.photo).find(Credits(c.author, "GPL-2+")), std::string::npos)
                << c.photo << "\n"
                << r.out;
}

TEST(ToolPackTest, RefusesWhatIsNoPictureAndKeepsTheOldPack) {
    const fs::path dir = TestDir();
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string pack = (dir / "old.wfp").string(), text = (dir / "notes.txt").string();
    // Builds a good pack with one generated picture; every failing create below must leave its
    // bytes unchanged.
    ASSERT_EQ(Tool("pack create " + pack + " --generated 1").status, 0);
    const std::string before = FileBytes(pack);
    std::ofstream(text) << "not a picture";

    const struct {
        std::string args;
        int status;
        std::string message;
    } cases[] = {
        {"pack create " + pack + " " + text, 1, text + ": not a JPEG, PNG or BMP picture"},
        {"pack create " + pack + " " + (dir / "missing.jpg").string(), 1,
         "missing.jpg: cannot read the file"},
        {"pack create " + pack, 2, "at least one IMAGE"},
        {"pack create " + pack + " --date 2026-02-30 " + text, 2, "--date"},
        {"pack info " + text, 1, text},
    };
    for (const auto& c : cases) {
        ToolRun r = Tool(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
    }
    EXPECT_EQ(FileBytes(pack), before);
    // No failed create may leave a file with the .tmp extension in the directory.
    for (const auto& e : fs::directory_iterator(dir)) EXPECT_NE(e.path().extension(), ".tmp");
}

TEST(ToolPackTest, ListsInstalledPacksNewestFirst) {
    const fs::path dir = TestDir();
    fs::remove_all(dir);
    fs::create_directories(dir / "Pictures");
    fs::create_directories(dir / "MyPictures" / "deep");
    // --generated 1 and --generated 2 give packs of one and two pictures, the "photos" values
    // expected in the list.
    ASSERT_EQ(Tool("pack create " + (dir / "Pictures" / "older.wfp").string() +
                   " --title Older --date 2025-05-01 --generated 1")
                  .status,
              0);
    ASSERT_EQ(Tool("pack create " + (dir / "MyPictures" / "deep" / "newer.wfp").string() +
                   " --title Newer --date 2030-01-01 --generated 2")
                  .status,
              0);
    // Packs under both Pictures and MyPictures are found, including one nested a level deeper, and
    // each name is shown after the "<data>" prefix relative to the data folder.
    const ToolRun r = Tool("pack list --data " + dir.string());
    ASSERT_EQ(r.status, 0) << r.err;
    const size_t newer = r.out.find(
        "{\"name\": \"<data>MyPictures/deep/newer.wfp\", \"title\": \"Newer\", "
        "\"date\": \"2030-01-01\", \"photos\": 2}");
    const size_t older = r.out.find(
        "{\"name\": \"<data>Pictures/older.wfp\", \"title\": \"Older\", "
        "\"date\": \"2025-05-01\", \"photos\": 1}");
    ASSERT_NE(newer, std::string::npos) << r.out;
    ASSERT_NE(older, std::string::npos) << r.out;
    // The pack with the later date comes first in the output.
    EXPECT_LT(newer, older);
    // A data folder that does not exist gives status 1.
    EXPECT_EQ(Tool("pack list --data " + (dir / "missing").string()).status, 1);
}

TEST(BuiltInLanguageTest, EnglishAndGermanCarryEveryNamedTextAndAreOfferedEnglishFirst) {
    RegisterLanguageClasses();
    const auto& files = BuiltInLanguages();
    ASSERT_EQ(files.size(), 2u);
    std::vector<std::vector<uint32_t>> keys;
    for (const TXEmbeddedFile& f : files) {
        TXLgProject project;
        // The embedded bytes are copied into a memory stream so the language filer can read them
        // as it would read a file.
        TXMemoryStream s(std::string(reinterpret_cast<const char*>(f.Data), f.Size));
        ASSERT_TRUE(LoadObjectFromStream(project, FilerOf<TXLgFiler>(), 0, s)) << f.Name;
        TXLg lg;
        lg.Fill(project);
        EXPECT_EQ(lg.LanguageID(), project.LgID()) << f.Name;
        for (const char* item :
             {"license", "help"})  // the agreement and the help, rich texts of the language
            EXPECT_EQ(lg.Binary(item).rfind("{\\rtf1", 0), 0u) << f.Name << " " << item;
        std::vector<uint32_t> k = lg.Keys();
        std::sort(k.begin(), k.end());
        keys.push_back(k);
    }
    std::vector<uint32_t> named(std::begin(txt::kAll), std::end(txt::kAll));
    std::sort(named.begin(), named.end());
    // Each built-in language must hold exactly the keys in txt::kAll, no more and no fewer.
    for (const auto& k : keys) EXPECT_EQ(k, named) << "every named text in every language, and nothing else";

    const struct {
        std::vector<uint32_t> preferred;
        std::vector<std::string> offered;
    } cases[] = {
        {{}, {"English", "Deutsch"}},
        {{7}, {"Deutsch"}},
        {{7, 9}, {"English", "Deutsch"}},
        {{12}, {"English", "Deutsch"}},
    };
    for (const auto& c : cases) {
        TXLanguageList list;
        list.SetPreferred(c.preferred);
        // Languages are added in reverse order, yet with no preference English still comes first,
        // so the offered order does not follow the order in which languages were added.
        for (auto it = files.rbegin(); it != files.rend(); ++it)
            EXPECT_TRUE(list.AddLanguageStream(it->Data, it->Size));
        // A stream for a language that is already in the list is refused.
        EXPECT_FALSE(list.AddLanguageStream(files[0].Data, files[0].Size));  // a language already known
        std::vector<std::string> offered;
        for (int i = 0; i < list.LanguageCount(); ++i) offered.push_back(list.Offered(i).LanguageName);
        EXPECT_EQ(offered, c.offered);
    }

    TXLanguageList list;
    for (const TXEmbeddedFile& f : files) list.AddLanguageStream(f.Data, f.Size);
    int told = 0;
    // The listener is registered with &told as its key, the same key that Unregister uses below.
    TXLgListeners::Instance().Register([&] { ++told; }, &told);
    // Resetting after Register drops any count made during registration, so only calls caused by
    // the steps below are counted.
    told = 0;
    list.SuspendCallbacks();
    // While callbacks are suspended, MakeCurrent changes the language without notifying listeners;
    // ResumeCallbacks(true) then notifies them exactly once.
    ASSERT_EQ(list.MakeCurrent(list.IndexOf(7)), list.IndexOf(7));
    EXPECT_EQ(told, 0);
    list.ResumeCallbacks(true);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(list.CurrentIndex(), list.IndexOf(7));
    EXPECT_EQ(TXLg::Current().Text(100), "Ö&ffnen");
    EXPECT_EQ(TXLg::Current().Text(401), "Der Datenordner kann nicht verwendet werden:\r\n%s");
    // Index 5 is outside the two-language list, so MakeCurrent returns -1.
    EXPECT_EQ(list.MakeCurrent(5), -1);
    list.SetPreferred({7});  // the current language keeps its place in a rebuilt list
    EXPECT_EQ(list.CurrentIndex(), 0);
    TXLgListeners::Instance().Unregister(&told);
    // Unregistering and clearing the current language stop the German texts and the listener from
    // reaching later tests in the same process.
    TXLg::Current().ClearLanguage();

    TXLanguageList other;
    other.AppID = 6002;
    // A list with a different AppID refuses the built-in files, and a null stream with size 0 is
    // refused too.
    EXPECT_FALSE(other.AddLanguageStream(files[0].Data, files[0].Size));
    EXPECT_FALSE(other.AddLanguageStream(nullptr, 0));
}

TEST(ToolLanguageTest, BuildRefusesBadSources) {
    const fs::path dir = TestDir();
    fs::remove_all(dir);
    fs::create_directories(dir);
    const struct {
        std::string source, message;
    } cases[] = {
        {"@Name=X\n@LgID=3\n1=3\nabc=1\n", "line 4: the number must be 1 or more"},
        {"@Name=X\n@LgID=3\n5=a\n5=b\n", "line 4: number 5 given twice"},
        {"@Name=X\n2=a\n", "the header needs @Name and @LgID"},
        {"@Name=X\n@LgID=3\njust text\n", "line 3: no \"=\""},
        {"@Name=X\n@LgID=3\n@Item=help\n", "line 3: @Item needs a name and a file"},
        {"@Name=X\n@LgID=3\n@Item=help missing.rtf\n", "line 3: cannot read"},
    };
    for (const auto& c : cases) {
        const fs::path src = dir / "lang.txt";
        std::ofstream(src) << c.source;
        const ToolRun r = Tool("lg build " + src.string() + " " + (dir / "out.xlg").string());
        EXPECT_EQ(r.status, 1) << c.source;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dir / "out.xlg"));
    }
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// Joins the fixtures directory given at build time with a file name.
std::string MediaFixture(const std::string& name) {
    return std::string(VEXA_MEDIA_FIXTURES) + "/" + name;
}

// Pictures other programs wrote: a CMYK and a YCCK JPEG go in with their upright size, a photo tagged as
// turned goes in with its sides swapped; a truncated JPEG, a damaged one and a text file are each left out
// with a line that names them and says why, and the pack holds the rest.
TEST(ToolPackTest, SkipsEachPictureItCannotUseAndSaysWhy) {
    const fs::path dir = TestDir();
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string pack = (dir / "mixed.wfp").string(), text = (dir / "notes.txt").string();
    std::ofstream(text) << "not a picture";
    std::string damaged = FileBytes(MediaFixture("bands.jpg"));
    // Overwrites 40 bytes starting at the first "\xFF\xDA" pair with 0x07 bytes.
    damaged.replace(damaged.find("\xFF\xDA"), 40, std::string(40, '\x07'));  // no scan at all
    std::ofstream(dir / "damaged.jpg", std::ios::binary) << damaged;
    const std::string truncated = MediaFixture("bands-truncated.jpg"),
                      damagedFile = (dir / "damaged.jpg").string();
    ToolRun r = Tool("pack create " + pack + " " + MediaFixture("bands-cmyk-plain.jpg") + " " + truncated +
                     " " + MediaFixture("bands-ycck.jpg") + " " + damagedFile + " " + text + " " +
                     MediaFixture("quadrants-6.jpg"));
    // Skipping unusable pictures is not a failure: the tool exits with 0 as long as at least one
    // picture is used.
    ASSERT_EQ(r.status, 0) << r.err;
    const struct {
        std::string file, why;
    } skipped[] = {
        {truncated, "the picture is truncated"},
        {damagedFile, "damaged"},
        {text, "not a JPEG, PNG or BMP picture"},
    };
    for (const auto& s : skipped) {
        // Each skipped file gets its own line, prefixed with "vexa-tool: " and the file's path.
        const size_t line = r.err.find("vexa-tool: " + s.file + ": ");
        ASSERT_NE(line, std::string::npos) << s.file << "\n" << r.err;
        const std::string said = r.err.substr(line, r.err.find('\n', line) - line);
        EXPECT_NE(said.find(s.why), std::string::npos) << said;
        EXPECT_NE(said.find("skipped"), std::string::npos) << said;
    }
    // Exactly three lines on the error stream, one for each skipped file, with nothing else
    // written there.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 3) << r.err;

    r = Tool("pack info " + pack);
    ASSERT_EQ(r.status, 0) << r.err;
    // The usable pictures keep the order in which they were given.
    EXPECT_NE(r.out.find("\"FotoNames\": [\"bands-cmyk-plain\", \"bands-ycck\", \"quadrants-6\"]"),
              std::string::npos)
        << r.out;
    EXPECT_NE(PhotoEntry(r.out, "bands-ycck").find("\"width\": 48, \"height\": 48"), std::string::npos)
        << r.out;
    EXPECT_NE(PhotoEntry(r.out, "quadrants-6").find("\"width\": 32, \"height\": 16"), std::string::npos)
        << r.out;

    // Nothing usable at all: a failure, and no pack.
    const std::string none = (dir / "none.wfp").string();
    // With every picture skipped, the tool exits with 1, counts the skipped files in its message,
    // and writes no pack.
    r = Tool("pack create " + none + " " + truncated + " " + text);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(none + ": no picture could be used (2 skipped)"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(none));
}

}  // namespace
}  // namespace vx
