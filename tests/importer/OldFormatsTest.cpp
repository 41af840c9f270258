/*
 * Checks that the readers of the old program's diary, holidays and notes files accept every form
 * such a file may take: the textual object form, a component's XML, and that XML inside the
 * filer's wrapper. Each case builds a fresh reader with MakeOwned and feeds it bytes through
 * LoadBytes or a path through Load. It then checks the decoded fields, the Data item count, and on
 * failure Problem(), Unreadable() and the error code. Text is converted from Windows-1252 to UTF-8
 * unless the XML declares UTF-8. Refused input, from a non-plain file to a damaged or oversized
 * one, must leave the reader empty.
 */
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <fstream>
#include <vector>

#include "OldFiles.h"
#include "vexa/core/XErrors.h"
#include "vexa/importer/XOldFormats.h"
#include "vexa/storage/XObjectForm.h"

namespace fs = std::filesystem;

namespace vx {
namespace {

using test::OldItem;

TEST(OldFormatsTest, TheTextualFormReadsQuotesCodesContinuationsAndAnyRootClass) {
    // A foreign root (the old program's own form class), an unknown property, a doubled quote, "#nn" codes
    // of the Windows-1252 page (128 is the euro sign there), a "+" continuation over two lines.
    const std::string text =
        "object MainForm: TWDeskForm\r\n"
        "  DocType = 'Diary'\r\n"
        "  DocVer = 3\r\n"
        "  Unknown = 'skipped'\r\n"
        "  Data = <\r\n"
        "    item\r\n"
        "      idx = '2013/05/12'\r\n"
        "      Lines = 'It''s caf'#233' time, '#128'5'#13#10 +\r\n"
        "        'second line'\r\n"
        "      Title = 'Caf\xE9'\r\n"
        "      Color = clRed\r\n"
        "      Shape = <\r\n"
        "        item\r\n"
        "          X = 1\r\n"
        "        end>\r\n"
        "    end\r\n"
        "    item\r\n"
        "      idx = '2013/05/13'\r\n"
        "    end>\r\n"
        "end\r\n";
    // LoadBytes takes the whole file content from memory and returns false with a Problem() text
    // when it refuses it.
    auto diary = MakeOwned<TAPXSkinDiaryBase>();
    ASSERT_TRUE(diary->LoadBytes(text)) << diary->Problem();
    EXPECT_EQ(diary->DocType, "Diary");
    EXPECT_EQ(diary->DocVer, 3);
    ASSERT_EQ(diary->Data.Count(), 2);
    const TAPXBDiaryItem& first = *diary->Data.Item(0);
    EXPECT_EQ(first.idx, "2013/05/12");
    // The doubled quote becomes one quote, #13#10 becomes CR LF, and the "+" joins the next line's
    // string with nothing in between. Code 233 comes back as the two UTF-8 bytes C3 A9.
    EXPECT_EQ(first.Lines,
              "It's caf\xC3\xA9 time, \xE2\x82\xAC"
              "5\r\nsecond line");
    // A raw byte inside quotes is read as Windows-1252 too, so 0xE9 gives the same UTF-8 pair as
    // #233.
    EXPECT_EQ(first.Title, "Caf\xC3\xA9");
    // The named colour clRed is read as 0x0000FF, with red in the low byte.
    EXPECT_EQ(first.Color, 0x0000FF);
    // The nested Shape list and the Unknown property are stepped over without closing the first
    // item early, so the second item is still found.
    EXPECT_EQ(diary->Data.Item(1)->idx, "2013/05/13");
}

TEST(OldFormatsTest, HolidaysReadEveryScheduleAndNotesReadTheirLines) {
    std::vector<OldItem> items;
    for (int s = 0; s < 8; ++s)
        items.push_back({"2020/01/0" + std::to_string(s + 1), "", "H" + std::to_string(s), s});
    // "tw\xF6" holds a single Windows-1252 byte, expected as the UTF-8 pair C3 B6 in all three
    // forms.
    const TXStrings lines{"one", "tw\xF6", "three"};
    // Every form a file may have: the textual one, the XML of a component, the XML filer's wrapper.
    const struct Form {
        const char* name;
        std::string holidays, notes;
    } forms[] = {
        {"text", test::HolidayText(items), test::NotesText(lines)},
        {"XML", test::HolidayXml(items), test::NotesXml(lines)},
        {"wrapped XML", test::Wrapped(test::HolidayXml(items), "TAPXSkinHoliday"),
         test::Wrapped(test::NotesXml(lines), "TWNotes")},
    };
    for (const Form& form : forms) {
        auto holidays = MakeOwned<TAPXSkinHolidayBase>();
        ASSERT_TRUE(holidays->LoadBytes(form.holidays)) << holidays->Problem();
        ASSERT_EQ(holidays->Data.Count(), 8) << form.name;
        for (int s = 0; s < 8; ++s) {
            EXPECT_EQ(holidays->Data.Item(s)->Schedule, static_cast<TAPXSchType>(s)) << form.name;
            EXPECT_EQ(holidays->Data.Item(s)->Title, "H" + std::to_string(s));
        }
        auto notes = MakeOwned<TWNotesBase>();
        ASSERT_TRUE(notes->LoadBytes(form.notes)) << notes->Problem();
        EXPECT_EQ(notes->QuickNote, (TXStrings{"one", "tw\xC3\xB6", "three"})) << form.name;
    }
}

// A diary as the framework's XML filer writes a reader: the wrapper with the class name and the object.
TEST(OldFormatsTest, TheXmlFilersWrapperIsReadLikeTheBareObject) {
    RegisterImporterClasses();
    auto written = MakeOwned<TAPXSkinDiaryBase>();
    written->DocType = "APXDiary";
    written->DocVer = 2;
    for (const char* day : {"2019/03/04", "2019/03/05"}) {
        TAPXBDiaryItem* page = written->Data.Add();
        page->idx = day;
        // These lines are already UTF-8 and must come back byte for byte, so the writer and reader
        // pair does not re-encode them as Windows-1252.
        page->Lines = std::string("Caf\xC3\xA9 on ") + day;
        page->Title = "t";
    }
    const std::string xml = WriteObjectXml(*written);
    // In the default, unindented output the ObjClassName property comes directly before the Obj
    // object, with nothing between them.
    ASSERT_NE(xml.find("<p name=\"ObjClassName\">TAPXSkinDiaryBase</p><o name=\"Obj\">"), std::string::npos)
        << xml;
    // Both layouts must read the same, so the whitespace of indented output must not disturb the
    // reader.
    for (const bool indented : {false, true}) {
        auto diary = MakeOwned<TAPXSkinDiaryBase>();
        ASSERT_TRUE(diary->LoadBytes(WriteObjectXml(*written, indented))) << diary->Problem();
        EXPECT_EQ(diary->DocType, "APXDiary");
        EXPECT_EQ(diary->DocVer, 2);
        ASSERT_EQ(diary->Data.Count(), 2) << indented;
        EXPECT_EQ(diary->Data.Item(1)->idx, "2019/03/05");
        EXPECT_EQ(diary->Data.Item(1)->Lines, "Caf\xC3\xA9 on 2019/03/05");
    }
}

TEST(OldFormatsTest, TheXmlFormIsWindows1252UnlessItSaysUtf8) {
    // There is no encoding declaration, so the single bytes \xE9 count as Windows-1252. The Extra
    // and Unknown properties are skipped.
    const std::string body =
        "<objects><o name=\"x\"><p name=\"DocType\">D</p><p name=\"Extra\">1</p>"
        "<o name=\"Data\"><i><p name=\"idx\">2001/02/03</p><p name=\"Title\">\xE9t\xE9</p>"
        "<p name=\"Unknown\">z</p></i></o></o></objects>";
    auto diary = MakeOwned<TAPXSkinDiaryBase>();
    ASSERT_TRUE(diary->LoadBytes("<?xml version=\"1.0\"?>" + body)) << diary->Problem();
    ASSERT_EQ(diary->Data.Count(), 1);
    EXPECT_EQ(diary->Data.Item(0)->Title, "\xC3\xA9t\xC3\xA9");
    const std::string utf8 =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><objects><o name=\"x\"><o name=\"Data\"><i>"
        "<p name=\"Title\">\xC3\xA9t\xC3\xA9</p></i></o></o></objects>";
    // With the UTF-8 declaration the bytes are kept as they are. A second conversion would
    // double-encode each byte.
    ASSERT_TRUE(diary->LoadBytes(utf8));
    EXPECT_EQ(diary->Data.Item(0)->Title, "\xC3\xA9t\xC3\xA9");
}

TEST(OldFormatsTest, EmptyAndMissingFilesLoadAsEmptyReaders) {
    const fs::path dir = fs::temp_directory_path() / "vexa-oldformats-empty";
    fs::create_directories(dir);
    // Creates a zero-byte file.
    std::ofstream(dir / "wdiary.dat").close();
    auto diary = MakeOwned<TAPXSkinDiaryBase>();
    // The reader first holds one item, so the zero count afterwards shows that Load empties it
    // rather than leaving the old data.
    ASSERT_TRUE(diary->LoadBytes(test::DiaryText({{"2013/01/01", "x", "y"}})));
    EXPECT_TRUE(diary->Load((dir / "wdiary.dat").string()));
    EXPECT_EQ(diary->Data.Count(), 0);
    ASSERT_TRUE(diary->LoadBytes(test::DiaryText({{"2013/01/01", "x", "y"}})));
    // A plain path that does not exist also loads as empty and succeeds. A dangling link, further
    // on, is refused instead.
    EXPECT_TRUE(diary->Load((dir / "nothing.dat").string()));
    EXPECT_EQ(diary->Data.Count(), 0);
    fs::remove_all(dir);
}

// Only a plain file of a bounded size is opened: a folder, a pipe or a device in a file's place (or behind a
// link) is refused at once instead of failing, blocking or reading without end.
TEST(OldFormatsTest, OnlyPlainFilesOfABoundedSizeAreRead) {
    const fs::path dir = fs::temp_directory_path() / "vexa-oldformats-plain";
    // Removes leftovers from an earlier run, since mkfifo must return 0 and would fail on an
    // existing path.
    fs::remove_all(dir);
    fs::create_directories(dir / "folder.dat");
    std::ofstream(dir / "fine.dat", std::ios::binary) << test::DiaryText({{"2013/01/01", "x", "y"}});
    std::ofstream(dir / "large.dat", std::ios::binary)
        << "object A: B\r\n" + std::string(kMaxOldFileSize, ' ') + "end\r\n";
    struct Case {
        const char* name;
        // A file that is too large is refused without being marked unreadable. Only folders,
        // pipes, devices and dangling links set Unreadable().
        bool loads, unreadable;
        const char* problem;
    };
    std::vector<Case> cases = {
        {"fine.dat", true, false, ""},
        {"folder.dat", false, true, "it is a folder, not a file"},
        {"large.dat", false, false, "the file is larger than 8 MB"},
    };
#ifndef _WIN32
    ASSERT_EQ(mkfifo((dir / "fifo.dat").c_str(), 0600), 0);
    // A link to an endless device must be refused by its kind before any reading starts.
    fs::create_symlink("/dev/zero", dir / "zero.dat");
    // A link to a plain file is followed and loads like the file itself.
    fs::create_symlink(dir / "fine.dat", dir / "link.dat");
    fs::create_symlink(dir / "nowhere", dir / "dangling.dat");
    cases.push_back({"fifo.dat", false, true, "it is not a plain file but a device, a pipe or a socket"});
    cases.push_back({"zero.dat", false, true, "it is not a plain file but a device, a pipe or a socket"});
    cases.push_back({"link.dat", true, false, ""});
    cases.push_back({"dangling.dat", false, true, "there is no such file"});
#endif
    for (const Case& c : cases) {
        auto diary = MakeOwned<TAPXSkinDiaryBase>();
        EXPECT_EQ(diary->Load((dir / c.name).string()), c.loads) << c.name;
        EXPECT_EQ(diary->Unreadable(), c.unreadable) << c.name;
        EXPECT_EQ(diary->Problem(), c.problem) << c.name;
        // Only fine.dat and link.dat hold the one-item diary. Every refused case leaves Data
        // empty.
        EXPECT_EQ(diary->Data.Count(), c.loads ? 1 : 0) << c.name;
    }
    fs::remove_all(dir);
}

TEST(OldFormatsTest, DamagedInputIsRefusedWithCode44AndLeavesTheReaderEmpty) {
    std::string deep = "object X: TY\r\n";
    // Forty nested Data lists that never close, meant to exceed the nesting the reader accepts.
    // The XML variant below does the same with elements.
    for (int i = 0; i < 40; ++i) deep += "  Data = <\r\n item\r\n";
    std::string deepXml = "<?xml version=\"1.0\"?><objects><o name=\"x\">";
    for (int i = 0; i < 40; ++i) deepXml += "<o name=\"Data\"><i>";
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a code above 255", "object A: B\r\n  DocType = 'a'#300'b'\r\nend\r\n"},
        {"an unterminated string", "object A: B\r\n  DocType = 'open\r\n  DocVer = 1\r\nend\r\n"},
        {"a string open at the end", "object A: B\r\n  DocType = 'open"},
        {"deep nesting", deep},
        {"deep XML nesting", deepXml},
        {"an oversized file", "object A: B\r\n" + std::string(kMaxOldFileSize, ' ') + "end\r\n"},
        {"no object", "<?xml version=\"1.0\"?><other/>"},
        {"neither form", "\x01\x02garbage"},
        {"text that stops making sense", "object A: B\r\n  DocType = = 3\r\nend\r\n"},
    };
    for (const Case& c : cases) {
        auto diary = MakeOwned<TAPXSkinDiaryBase>();
        // Each case starts from a reader holding one item, so the count check afterwards shows
        // that a failed load also clears it.
        ASSERT_TRUE(diary->LoadBytes(test::DiaryText({{"2013/01/01", "x", "y"}})));
        // The error state is reset so that errRead must come from this load and not from an
        // earlier one.
        ClearError();
        EXPECT_FALSE(diary->LoadBytes(c.bytes)) << c.what;
        EXPECT_EQ(GetErrorCode(), errRead) << c.what;
        EXPECT_FALSE(diary->Problem().empty()) << c.what;
        EXPECT_EQ(diary->Data.Count(), 0) << c.what;
    }
}

}  // namespace
}  // namespace vx
