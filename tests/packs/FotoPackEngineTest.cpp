/*
 * Checks the photo-pack engine against pack files written into a folder of each test's own. The
 * fixture builds a headers component that searches that folder for every pack type, an engine that
 * reads through those headers, and an init component handed to the engine. A test writes packs
 * with WritePack and calls headers->Refresh before asking the engine for them. The tests cover
 * which load kinds a kept pack serves, loading photos by "pack!photo" names, folder packs that
 * read their images from disk, thumbnails over all packs, and what the engine drops when the
 * components it refers to are freed.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "vexa/core/XSystem.h"
#include "vexa/media/XBitmap.h"
#include "vexa/packs/XFotoPackEngine.h"
#include "vexa/packs/XFotoPackFiler.h"

namespace fs = std::filesystem;

namespace vx {
namespace {

class FotoPackEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterFotoPackClasses();
        dir = fs::temp_directory_path() /
              ("vexa-pack-engine-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The folder ends with the path delimiter, so file names can be appended to it directly.
        folder = dir.string() + std::string(1, PathDelimiter());
        headers = MakeComponent<TXFotoPackHeaders>();
        headers->SearchFolders = {folder};
        // All bits are set, so the headers accept every pack type.
        headers->Types = ~TXFotoPackTypes{0};
        engine = MakeComponent<TXCustomFotoPacksEngine>();
        engine->SetHeaders(headers.get());
        init = MakeComponent<TXWInitFotoPacks>();
        engine->SetInitFotoPacks(init.get());
    }
    void TearDown() override {
        // The engine is released before the folder is removed; the other components go away with
        // the fixture's members.
        engine.reset();
        fs::remove_all(dir);
    }
    // Photos "a0", "a1", … whose bytes name them; photo 1 has an info object.
    void WritePack(const std::string& name, int photos, TXFotoPackType type = fpFoto,
                   const TXStrings& names = {}) {
        // When names is given, photo i takes names[i], so names must hold at least as many entries
        // as there are photos. The data and thumbnail bytes are "image i" and "thn i".
        TXFotoPack pack;
        pack.Clear();
        pack.Header.FotoPackType = type;
        for (int i = 0; i < photos; ++i) {
            TXFotoItem* f = pack.Fotos.AddFoto();
            f->SetName(names.empty() ? "a" + std::to_string(i) : names[static_cast<size_t>(i)]);
            f->Data().SetBytes("image " + std::to_string(i));
            f->Thn().SetBytes("thn " + std::to_string(i));
            f->UseInfo = i == 1;
            // CreateInfo runs for every photo, and the author is set whenever it returns an
            // object; only photo 1 has UseInfo set.
            if (auto* info = f->CreateInfo()) info->Author.SetText(9, "Ann");
            pack.Header.FotoNames.push_back(f->GetName());
        }
        pack.Header.FotoCount = photos;
        // A failed save ends only this helper, since ASSERT returns from the function it is in.
        ASSERT_TRUE(SaveObjectToFile(pack, FilerOf<TXFotoPackFiler>(), 0, folder + name));
    }
    fs::path dir;
    std::string folder;
    XComponentPtr<TXFotoPackHeaders> headers;
    XComponentPtr<TXCustomFotoPacksEngine> engine;
    XComponentPtr<TXWInitFotoPacks> init;
};

TEST_F(FotoPackEngineTest, KeepsThePackWhileItHoldsTheKindAsked) {
    WritePack("p.wfp", 3);
    headers->Refresh();
    const std::string name = folder + "p.wfp";
    // The first load reads the file and keeps the pack at list position 0.
    ASSERT_TRUE(engine->LoadPack(name, 0));
    EXPECT_EQ(engine->PackIndex(), 0);
    EXPECT_EQ(engine->Pack()->Fotos.Count(), 3);

    fs::remove(name);                        // from here on, only a kept pack can succeed
    ASSERT_TRUE(engine->LoadPack(name, 2));  // after kind 0 any kind is held
    // LoadKinds now holds bit 2 alone, which is the value 4.
    EXPECT_EQ(engine->Pack()->LoadKinds, 1u << 2);
    ASSERT_TRUE(engine->LoadPack(name, 2));
    EXPECT_FALSE(engine->LoadPack(name, 3));  // read again: the file is gone, the pack is closed
    EXPECT_EQ(engine->Pack(), nullptr);
    EXPECT_EQ(engine->PackIndex(), -1);
    EXPECT_FALSE(engine->LoadPack(folder + "unlisted.wfp", 0));
}

TEST_F(FotoPackEngineTest, LoadsPhotosByNameWithWhatTheKindPromises) {
    WritePack("p.wfp", 3);
    headers->Refresh();
    const std::string pack = folder + "p.wfp";
    // The text after "!" names the photo inside the pack. Kind 0 brings its data and its stored
    // info.
    ASSERT_TRUE(engine->LoadFotoByName(pack + "!a1", 0));
    TXFotoItem& current = engine->Pack()->Foto();
    EXPECT_EQ(current.GetName(), "a1");
    EXPECT_EQ(current.Data().Bytes(), "image 1");
    ASSERT_NE(current.Info(), nullptr);
    EXPECT_EQ(current.Info()->Author.GetText(9, false), "Ann");

    // Kind 3 adds a display object for the same photo.
    ASSERT_TRUE(engine->LoadFotoByName(pack + "!a1", 3));
    EXPECT_EQ(engine->Pack()->Foto().Data().Bytes(), "image 1");
    EXPECT_NE(engine->Pack()->Foto().Display(), nullptr);
    EXPECT_EQ(engine->Pack()->Foto().Info()->Author.Count(), 0);  // a fresh, empty info object

    ASSERT_TRUE(engine->LoadFotoByName(pack + "!a2", 0));
    // A missing photo name and index 7 of a three-photo pack both fail.
    EXPECT_FALSE(engine->LoadFotoByName(pack + "!missing", 0));
    EXPECT_FALSE(engine->LoadFoto(7, 0));
    EXPECT_EQ(engine->Pack()->Foto().GetName(), "a2");  // unchanged by the failures
}

TEST_F(FotoPackEngineTest, FolderPacksReadTheirImagesFromDisk) {
    TXBitmap b(4, 3);
    std::string png;
    // A 4×3 bitmap encoded as PNG is written beside the packs. The folder pack's only photo is
    // named by that image's full path.
    ASSERT_TRUE(EncodePng(b, png));
    const std::string image = folder + "pic.png";
    {
        // The stream's block ends before the pack is written and loaded.
        TXFileStream f;
        ASSERT_TRUE(f.Open(image, fmCreate));
        f.Write(png.data(), static_cast<int64_t>(png.size()));
    }
    WritePack("folder.wfp", 1, fpFolder, {image});
    headers->Refresh();
    ASSERT_TRUE(engine->LoadPack(folder + "folder.wfp", 0));
    ASSERT_TRUE(engine->LoadFoto(0, 0));
    const TXFotoItem& current = engine->Pack()->Foto();
    // The photo's data are the image file's bytes, marked with the PNG data class.
    EXPECT_EQ(current.Data().Bytes(), png);
    EXPECT_EQ(current.Data().DataClass, kPngClass);
    EXPECT_FALSE(current.UseInfo);
}

TEST_F(FotoPackEngineTest, ThumbnailsOfEveryPack) {
    WritePack("one.wfp", 2);
    WritePack("two.wfp", 1);
    headers->Refresh();
    std::vector<int> before;
    // The callback gets the first thumbnail index of each pack. The two photos of one.wfp take 0
    // and 1, so two.wfp starts at 2.
    engine->FillThumbnails([&](int n, const TXFotoPackHeader&) { before.push_back(n); });
    ASSERT_EQ(engine->Thumbnails.Count(), 3);
    EXPECT_EQ(before, (std::vector<int>{0, 2}));
    // Thumbnail items are named by pack path and photo name. Position 2 is two.wfp's a0, whose
    // thumbnail bytes are "thn 0".
    EXPECT_EQ(engine->Thumbnails.Item(0)->GetName(), folder + "one.wfp!a0");
    EXPECT_EQ(engine->Thumbnails.Image(2)->Thn().Bytes(), "thn 0");
    // Thumbnails carry no image data.
    EXPECT_TRUE(engine->Thumbnails.Image(0)->Data().Bytes().empty());
}

TEST_F(FotoPackEngineTest, DropsItsReferencesWhenHeadersOrTemplatesGoAway) {
    WritePack("p.wfp", 2);
    headers->Refresh();
    ASSERT_TRUE(engine->LoadPack(folder + "p.wfp", 0));
    // Freeing the init component clears the engine's reference to it.
    init.reset();
    EXPECT_EQ(engine->InitFotoPacks(), nullptr);
    headers.reset();
    EXPECT_EQ(engine->Headers(), nullptr);
    EXPECT_EQ(engine->Pack(), nullptr);  // its list position meant nothing any more
    // Without headers, neither a load by name nor opening a list position succeeds.
    EXPECT_FALSE(engine->LoadPack(folder + "p.wfp", 0));
    EXPECT_FALSE(engine->OpenPosition(0));

    // The engine going first leaves nothing behind in the component it watched.
    auto other = MakeComponent<TXFotoPackHeaders>();
    engine->SetHeaders(other.get());
    engine.reset();
    other.reset();  // would touch the freed engine if it were still listed
}

}  // namespace
}  // namespace vx
