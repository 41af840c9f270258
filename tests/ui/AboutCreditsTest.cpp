// The photo credits of the about box: every photo of every installed pack with its authors and licence, read
// from the pack files, in the current language's words.
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <filesystem>
#include <tuple>

#include "mock/WidgetsApp.h"
#include "vexa/lang/XLanguageList.h"
#include "vexa/lang/XLg.h"
#include "vexa/packs/XFotoPackFiler.h"
#include "vexa/packs/XFotoPackHeaders.h"
#include "vexa/resources/XBuiltInLanguages.h"
#include "vexa/ui/XAboutDialog.h"

namespace fs = std::filesystem;

namespace vx {
namespace {

// One photo to put in a test pack: its name inside the pack, and the optional image name, author
// and licence that go into its info object.
struct Photo {
    std::string name, imageName, author, license;
};

class AboutCreditsTest : public ::testing::Test {
protected:
    // Each test starts with every built-in language loaded into the list and an empty folder of
    // its own, named after the test.
    void SetUp() override {
        test::UseWidgets();
        RegisterFotoPackClasses();
        for (const TXEmbeddedFile& f : BuiltInLanguages()) languages.AddLanguageStream(f.Data, f.Size);
        dir = fs::temp_directory_path() /
              ("vexa-about-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // Language 9 is made current again so a test that switched language, or cleared it with 0,
    // does not leave that choice for the next test.
    void TearDown() override {
        UseLanguage(9);
        fs::remove_all(dir);
    }
    void UseLanguage(uint32_t lgId) {
        // An id of 0 unloads the current language instead of picking one from the list; the about
        // box then shows values without their words.
        if (lgId == 0) return TXLg::Current().ClearLanguage();
        languages.MakeCurrent(languages.IndexOf(lgId));
    }
    // A pack file of these photos (a photo without author, licence and image name has no info object), and
    // its header in the list.
    void AddPack(const std::string& file, const std::string& title, const std::string& publisher,
                 const std::vector<Photo>& photos) {
        TXFotoPack pack;
        // The pack is cleared before it is filled, so it starts with no photos and no header
        // fields set.
        pack.Clear();
        pack.Header.Title.SetText(9, title);
        if (!publisher.empty()) pack.Header.Publisher = publisher;
        for (const Photo& p : photos) {
            TXFotoItem* f = pack.Fotos.AddFoto();
            f->SetName(p.name);
            // Seven bytes of text stand in for the picture; the credits read only names and info
            // objects, not the image data.
            f->Data().DataStream().Write("picture", 7);
            pack.Header.FotoNames.push_back(p.name);
            if (p.imageName.empty() && p.author.empty() && p.license.empty()) continue;
            f->UseInfo = true;
            TXFotoInfoObject* info = f->CreateInfo();
            if (!p.imageName.empty()) info->ImageName.SetText(9, p.imageName);
            if (!p.author.empty()) info->Author.SetText(9, p.author);
            if (!p.license.empty()) info->License.SetText(9, p.license);
        }
        // The header's count and name list are kept equal to the photos added, so the header
        // agrees with the pack written.
        pack.Header.FotoCount = static_cast<int32_t>(photos.size());
        const std::string path = (dir / file).string();
        ASSERT_TRUE(SaveObjectToFile(pack, FilerOf<TXFotoPackFiler>(), 0, path));
        // The header gets its absolute file name only after the save; the relative name with the
        // "<data>Pictures/" prefix is what a photo reference in the second test names, as
        // "<data>Pictures/city.wfp!p1".
        pack.Header.FileName = path;
        pack.Header.RelativeName = "<data>Pictures/" + file;
        packs.AddHeader(pack.Header);
    }
    TXLanguageList languages;
    TXFotoPackHeaders packs;
    fs::path dir;
};

TEST_F(AboutCreditsTest, EveryPhotoWithItsAuthorsAndLicence) {
    AddPack("nature.wfp", "Nature", "",
            {{"Aqua", "", "Charles Barbin", "GPL-2+"},
             {"Blinds", "", "Lennart Poettering, Andrea Cimitan", "GPL-2+"},
             {"Plain", "", "", ""}});
    // This photo has an image name, so its credit is listed as "Harbour at dusk" rather than as
    // "p1".
    AddPack("city.wfp", "City", "Lens & Co", {{"p1", "Harbour at dusk", "Ann Example", ""}});
    // A header whose file was never written: it still yields a credit, titled "Gone", with no
    // photos.
    TXFotoPackHeader missing;
    missing.Title.SetText(9, "Gone");
    missing.FileName = (dir / "gone.wfp").string();
    packs.AddHeader(missing);

    // Three credits, one per header, the unreadable one included.
    const std::vector<TXPhotoCredit> credits = PhotoCredits(packs);
    ASSERT_EQ(credits.size(), 3u);
    // Reduces a credit's photos to (name, author, licence) tuples so a whole pack can be compared
    // at once.
    auto photos = [](const TXPhotoCredit& c) {
        std::vector<std::tuple<std::string, std::string, std::string>> out;
        for (const TXPhotoCreditPhoto& p : c.Photos) out.emplace_back(p.Name, p.Author, p.License);
        return out;
    };
    using Photos = std::vector<std::tuple<std::string, std::string, std::string>>;
    const struct {
        std::string title, publisher;
        Photos photos;
    } packsWanted[] = {
        // The default publisher is not named.
        {"Nature",
         "",
         {{"Aqua", "Charles Barbin", "GPL-2+"},
          {"Blinds", "Lennart Poettering, Andrea Cimitan", "GPL-2+"},
          {"Plain", "", ""}}},
        {"City", "Lens & Co", {{"Harbour at dusk", "Ann Example", ""}}},
        {"Gone", "", {}},  // its file cannot be read
    };
    // Credits are looked up by title, so the test does not depend on the order PhotoCredits
    // returns them in.
    for (const auto& want : packsWanted) {
        const auto c = std::find_if(credits.begin(), credits.end(),
                                    [&](const TXPhotoCredit& c) { return c.Title == want.title; });
        ASSERT_NE(c, credits.end()) << want.title;
        EXPECT_EQ(c->Publisher, want.publisher) << want.title;
        EXPECT_EQ(photos(*c), want.photos) << want.title;
    }

    // The box says who took each photo and under which licence, in the current language.
    const struct {
        uint32_t lgId;
        std::vector<std::string> lines;
    } languagesWanted[] = {
        {9,
         {"<li>Aqua — Author: Charles Barbin — License: GPL-2+</li>",
          "<li>Blinds — Author: Lennart Poettering, Andrea Cimitan — License: GPL-2+</li>", "<li>Plain</li>",
          "<li>Harbour at dusk — Author: Ann Example</li>", "<b>Nature</b></p>",
          "<b>City</b> — Lens &amp; Co"}},
        {7,
         {"<li>Aqua — Urheber: Charles Barbin — Lizenz: GPL-2+</li>",
          "<li>Harbour at dusk — Urheber: Ann Example</li>"}},
        {0, {"<li>Aqua — Charles Barbin — GPL-2+</li>"}},  // no language loaded: the values alone
    };
    // The same credits are rendered once per language; only the words around the values change,
    // e.g. "Author:" in language 9 becomes "Urheber:" in language 7.
    for (const auto& want : languagesWanted) {
        UseLanguage(want.lgId);
        const QString html = AboutHtml("1.0", credits, LibraryNotices());
        for (const std::string& line : want.lines)
            EXPECT_TRUE(html.contains(QString::fromStdString(line))) << want.lgId << ": " << line << "\n"
                                                                     << html.toStdString();
        EXPECT_FALSE(html.contains("— Vexa")) << html.toStdString();
    }
}

// The information of one photo ("copyright" on the photo page): its name, author and licence, then its
// pack; a photo of no listed pack has none.
TEST_F(AboutCreditsTest, OnePhotosInformation) {
    AddPack("nature.wfp", "Nature", "",
            {{"Aqua", "", "Charles Barbin", "GPL-2+"}, {"Blinds", "", "Lennart Poettering", "CC-BY-4.0"}});
    AddPack("city.wfp", "City", "Lens & Co",
            {{"p1", "Harbour at dusk", "Ann Example", ""}, {"p2", "", "", ""}});
    UseLanguage(9);
    const struct {
        std::string photo;
        bool found;
        std::string text;
    } cases[] = {
        {"<data>Pictures/nature.wfp!Blinds", true,
         "Blinds\nAuthor: Lennart Poettering\nLicense: CC-BY-4.0\n\nNature"},
        {"<data>Pictures/city.wfp!p1", true, "Harbour at dusk\nAuthor: Ann Example\n\nCity — Lens & Co"},
        {"<data>Pictures/city.wfp!p2", true, "p2\n\nCity — Lens & Co"},  // nothing known of the photo
        {"<data>Pictures/gone.wfp!p1", false, ""},
    };
    for (const auto& c : cases) {
        // Labels any failure below with the photo reference being checked.
        SCOPED_TRACE(c.photo);
        TXPhotoCredit credit;
        // A reference whose pack has no header in the list, like gone.wfp, is not found; the text
        // is checked only for found photos.
        ASSERT_EQ(PhotoCredit(packs, c.photo, credit), c.found);
        if (c.found) EXPECT_EQ(PhotoCreditText(credit), c.text);
    }
}

}  // namespace
}  // namespace vx
