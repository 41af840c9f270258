#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "vexa/core/XSystem.h"
#include "vexa/net/XNetNames.h"

namespace fs = std::filesystem;

namespace vx {
namespace {

TEST(NetNamesTest, AServerFileNameIsOneHarmlessPathComponent) {
    for (const char* ok : {"summer.wfp", "Sommer 2024.wft", "pack-1_a.toc", "Grüße.wfp", "東京.wfp", "a",
                           ".hidden", "con_test.wfp", "com10.txt", "lpt.wfp"})
        EXPECT_TRUE(IsSafeFileName(ok)) << ok;
    const std::string bad[] = {"",
                               ".",
                               "..",
                               "../x.wfp",
                               "a/b.wfp",
                               "a\\b.wfp",
                               "C:x.wfp",
                               "c:",
                               "x.wfp:stream",
                               std::string("a\0b", 3),
                               "a\tb",
                               "line\nbreak",
                               "del\x7f",
                               "star*.wfp",
                               "what?.wfp",
                               "q\"uote",
                               "<x>",
                               "pi|pe",
                               " lead.wfp",
                               "trail.wfp ",
                               "trail.",
                               "CON",
                               "con.wfp",
                               "Nul.txt",
                               "aux",
                               "prn.toc",
                               "COM1.wfp",
                               "lpt9",
                               "CONIN$",
                               "conout$.txt",
                               std::string(kMaxServerFileName + 1, 'a'),
                               "\xC3",          // cut short
                               "\xC0\xAF",      // overlong "/"
                               "\xED\xA0\x80",  // a surrogate
                               "\xFF.wfp"};
    for (const std::string& b : bad) EXPECT_FALSE(IsSafeFileName(b)) << b;
    EXPECT_TRUE(IsSafeFileName(std::string(kMaxServerFileName, 'a')));
}

class NetFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               (std::string("vexa-net-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        data = root / "data";
        fs::create_directories(data / "Pictures");
        fs::create_directories(root / "outside");
    }
    void TearDown() override { fs::remove_all(root); }
    std::string D() const { return Utf8FromPath(data); }
    fs::path root, data;
};

TEST_F(NetFolderTest, ADestinationLiesInsideTheDataFolder) {
    EXPECT_TRUE(IsInsideFolder(Utf8FromPath(data / "Pictures" / "a.wfp"), D()));
    EXPECT_TRUE(IsInsideFolder("Pictures/a.wfp", D()));
    EXPECT_TRUE(IsInsideFolder("Pictures\\new\\a.wfp", D()));
    EXPECT_FALSE(IsInsideFolder(D(), D()));
    EXPECT_FALSE(IsInsideFolder(Utf8FromPath(data / "Pictures" / ".." / ".." / "outside" / "a.wfp"), D()));
    EXPECT_FALSE(IsInsideFolder("../outside/a.wfp", D()));
    EXPECT_FALSE(IsInsideFolder("Pictures\\..\\..\\outside\\a.wfp", D()));
    EXPECT_FALSE(
        IsInsideFolder(Utf8FromPath(root / "data2" / "a.wfp"), D()));  // a sibling with a longer name
    EXPECT_FALSE(IsInsideFolder("/etc/passwd", D()));
    EXPECT_FALSE(IsInsideFolder("", D()));
}

TEST_F(NetFolderTest, ALinkOutOfTheDataFolderDoesNotCount) {
    std::error_code ec;
    fs::create_directory_symlink(root / "outside", data / "link", ec);
    if (ec) GTEST_SKIP() << "no symbolic links here: " << ec.message();
    EXPECT_FALSE(IsInsideFolder(Utf8FromPath(data / "link" / "a.wfp"), D()));
    EXPECT_TRUE(SafeDestination(D(), "link/a.wfp").empty());
}

TEST_F(NetFolderTest, SafeDestinationJoinsOnlySafeComponents) {
    EXPECT_EQ(fs::path(SafeDestination(D(), "Pictures/summer.wft")), data / "Pictures" / "summer.wft");
    EXPECT_EQ(fs::path(SafeDestination(D(), "Editions\\e1.toc")), data / "Editions" / "e1.toc");
    for (const char* bad : {"", "/etc/passwd", "../outside/x", "Pictures/../../outside/x", "Pictures//x",
                            "Pictures/CON", "C:/Windows/x", "Pictures/x:y", "Pictures/"})
        EXPECT_TRUE(SafeDestination(D(), bad).empty()) << bad;
}

TEST_F(NetFolderTest, ACheckedDestinationOfAnExpandedPath) {
    const std::string pictures = Utf8FromPath(data / "Pictures") + "/";
    EXPECT_EQ(fs::path(CheckedDestination(D(), pictures + "a.wfp")), data / "Pictures" / "a.wfp");
    EXPECT_TRUE(CheckedDestination(D(), pictures + "../../outside/a.wfp").empty());
    EXPECT_TRUE(CheckedDestination(D(), pictures + "nul").empty());
    EXPECT_TRUE(CheckedDestination(D(), "Pictures/a.wfp").empty());  // an unexpanded, relative path
    EXPECT_TRUE(CheckedDestination(D(), "/tmp/a.wfp").empty());
    EXPECT_TRUE(CheckedDestination(D(), pictures).empty());
    // Every folder on the way is a safe name too.
    EXPECT_EQ(fs::path(CheckedDestination(D(), pictures + "new/a.wfp")), data / "Pictures" / "new" / "a.wfp");
    EXPECT_TRUE(CheckedDestination(D(), D() + "/CON/a.wfp").empty());
    EXPECT_TRUE(CheckedDestination(D(), D() + "/Pictures/x:y/a.wfp").empty());
}

// A download from a server installs a photo pack into Pictures or a catalogue file into Editions, and nothing
// else: not the settings, not the calendar store, not a program, not a file outside the data folder.
TEST_F(NetFolderTest, ADownloadInstallsOnlyPacksInPicturesAndCatalogueFilesInEditions) {
    const std::string d = D() + "/";
    struct Accepted {
        std::string expanded;
        fs::path installed;
    } accepted[] = {
        {d + "Pictures/summer.wfp", data / "Pictures" / "summer.wfp"},
        {d + "Pictures\\Summer 2.WFT", data / "Pictures" / "Summer 2.WFT"},
        {d + "pictures/list.wfl", data / "Pictures" / "list.wfl"},  // the folder as the program spells it
        {d + "Editions/nature.toc", data / "Editions" / "nature.toc"},
        {d + "Pictures/new/../summer.wfp", data / "Pictures" / "summer.wfp"},
    };
    for (const Accepted& a : accepted) {
        std::string why;
        EXPECT_EQ(fs::path(DownloadDestination(D(), a.expanded, &why)), a.installed)
            << a.expanded << ": " << why;
    }
    struct Refused {
        std::string expanded;
        const char* why;  // words the reason holds
    } refused[] = {
        {d + "vexa.ini", "may only install photo packs (.wfp, .wft, .wfl) in Pictures"},
        {d + "vexa.ini.wfp", "may only install"},
        {d + "Calendars/Calendar.xvd", "may only install"},
        {d + "Calendars\\Holidays\\h.toc", "may only install"},
        {d + "Pictures/../vexa.ini", "may only install"},
        {d + "Pictures/sub/summer.wfp", "may only install"},
        {d + "MyPictures/summer.wfp", "may only install"},
        {d + "summer.wfp", "may only install"},
        {d + "Pictures/run.exe", "the folder Pictures takes only photo packs"},
        {d + "Pictures/vexa.ini", "the folder Pictures takes only photo packs"},
        {d + "Pictures/summer.wfp.exe", "the folder Pictures takes only photo packs"},
        {d + "Pictures/summer", "the folder Pictures takes only photo packs"},
        {d + "Editions/nature.wfp", "the folder Editions takes only catalogue files (.toc)"},
        {d + "Pictures/../../outside/summer.wfp", "outside the data folder"},
        {d + "..\\outside\\summer.wfp", "outside the data folder"},
        // Absolute here, relative on the other platform: never in the data folder.
        {"/etc/cron.d/summer.wfp", "data folder"},
        {Utf8FromPath(root / "outside" / "Pictures" / "summer.wfp"), "outside the data folder"},
        {"Pictures/summer.wfp", "no path in the data folder"},
        {"C:\\Vexa\\Pictures\\summer.wfp", "data folder"},
        {"", "no path in the data folder"},
        {d + "Pictures/CON.wfp", "no safe file name"},
        {d + "Pictures/x:y.wfp", "no safe file name"},
        {d + "Pictures/", "no safe file name"},
    };
    for (const Refused& r : refused) {
        std::string why;
        EXPECT_TRUE(DownloadDestination(D(), r.expanded, &why).empty()) << r.expanded;
        EXPECT_NE(why.find(r.why), std::string::npos) << r.expanded << ": " << why;
    }
}

TEST_F(NetFolderTest, ADownloadFolderThatLinksOutOfTheDataFolderIsRefused) {
    std::error_code ec;
    fs::create_directory_symlink(root / "outside", data / "Editions", ec);
    if (ec) GTEST_SKIP() << "no symbolic links here: " << ec.message();
    std::string why;
    EXPECT_TRUE(DownloadDestination(D(), D() + "/Editions/nature.toc", &why).empty());
    EXPECT_NE(why.find("outside the data folder"), std::string::npos) << why;
}

}  // namespace
}  // namespace vx
