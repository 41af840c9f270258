/*
 * Tests for saving and loading photo packs through TXFotoPackFiler into grouped TXQStream files. A
 * TXFotoPack holds a Header, a pack Display with advertising bytes, and Fotos. Each TXFotoItem
 * carries image and thumbnail streams and optional Info, Display and Vexa objects. The fixture
 * builds packs with Fill, writes them with a "kind", and reads them back with the same or another
 * kind to check which parts travel. Further tests cover header navigation, name parsing,
 * advertising mode, per-photo layout inside the "Images" group, single-photo filers, and rejection
 * of foreign files.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "vexa/core/XErrors.h"
#include "vexa/packs/XFotoPackFiler.h"
#include "vexa/storage/XQStream.h"

namespace fs = std::filesystem;

namespace vx {
namespace {

class FotoPackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The filer classes must be registered before any pack is saved or loaded.
        RegisterFotoPackClasses();
        dir = fs::temp_directory_path() /
              ("vexa-pack-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Path(const std::string& name) const { return (dir / name).string(); }

    // A pack of n photos whose image and thumbnail bytes name the photo; photo 1 has an info object with
    // three rights texts and advertising data, photo 2 a display and a Vexa object.
    static void Fill(TXFotoPack& pack, int n) {
        // Clear first, so a pack reused between calls starts with no photos and default header
        // values.
        pack.Clear();
        pack.Header.ID = "demo";
        pack.Header.Title.SetText(9, "Demo");
        pack.Header.Thn->DataStream().Write("THN", 3);
        pack.Display.AdvData.Stream().Write("pack-adv", 8);
        for (int i = 0; i < n; ++i) {
            TXFotoItem* f = pack.Fotos.AddFoto();
            f->SetName("p" + std::to_string(i));
            const std::string img = "image" + std::to_string(i), thn = "thn" + std::to_string(i);
            // The image and thumbnail bytes name the photo, such as "image1" and "thn1", so a
            // loaded stream shows which photo it came from.
            f->Data().DataStream().Write(img.data(), static_cast<int64_t>(img.size()));
            f->Thn().DataStream().Write(thn.data(), static_cast<int64_t>(thn.size()));
            pack.Header.FotoNames.push_back(f->GetName());
        }
        pack.Header.FotoCount = n;
        if (n > 1) {
            TXFotoItem* f = pack.Fotos.Foto(1);
            f->UseInfo = true;
            TXFotoInfoObject* info = f->CreateInfo();
            info->Author.SetText(9, "Ann");
            // Languages are written in the order 9, 7, 12. The round-trip test expects the license
            // items back in that same order.
            for (uint32_t lg : {9u, 7u, 12u}) info->License.SetText(lg, "rights " + std::to_string(lg));
            info->AdvData.Stream().Write("info-adv", 8);
        }
        if (n > 2) {
            TXFotoItem* f = pack.Fotos.Foto(2);
            f->CreateDisplay()->ImageCopyright = true;
            f->UseVexa = true;
            f->CreateVexa()->AdvEmpty = true;
        }
    }
    // The kind selects what is written. 0 writes every group; 1 writes only "XXL" and "Header".
    bool Save(TXFotoPack& pack, int kind, const std::string& file) {
        return SaveObjectToFile(pack, FilerOf<TXFotoPackFiler>(), kind, file);
    }
    bool Load(TXFotoPack& pack, int kind, const std::string& file) {
        return LoadObjectFromFile(pack, FilerOf<TXFotoPackFiler>(), kind, file);
    }
    // Lists the file's group names in stored order. A file that cannot be opened yields an empty
    // list.
    static std::vector<std::string> GroupNames(const std::string& file) {
        TXQStream q;
        std::vector<std::string> names;
        if (!q.OpenFile(qfReadable, file)) return names;
        for (int i = 0; i < q.GroupCount(); ++i) names.push_back(q.Group(i)->Name);
        return names;
    }
    // Rewinds before reading, since streams written by Fill are left at their end. Rewinds again
    // afterwards so a second read starts at 0.
    static std::string Bytes(TXStream& s) {
        std::string out(static_cast<size_t>(s.GetSize()), '\0');
        s.SetPosition(0);
        s.Read(out.data(), static_cast<int64_t>(out.size()));
        s.SetPosition(0);
        return out;
    }

    fs::path dir;
};

TEST_F(FotoPackTest, ClearedHeaderAndNavigation) {
    TXFotoPackHeader h;
    h.FotoNames = {"x"};
    h.UseAdv = fpaClient;
    // Reset returns the header to defaults: type fpFoto, no photos, an empty advertising text,
    // publisher "Vexa"/"VX", and title language 9.
    h.Reset();
    EXPECT_EQ(h.FotoPackType, fpFoto);
    EXPECT_TRUE(h.FotoNames.empty());
    EXPECT_EQ(h.UseAdvText(), "");
    EXPECT_EQ(h.Publisher, "Vexa");
    EXPECT_EQ(h.PublisherID, "VX");
    EXPECT_EQ(h.Title.LgID(), 9u);

    h.FotoCount = 3;
    h.FotoNames = {"a", "b", "c"};
    h.RelativeName = "$(Pictures)demo.wfp";
    const struct {
        int i, prior, next;
    } cases[] = {{0, -1, 1}, {1, 0, 2}, {2, 1, -1}, {3, -1, -1}, {-1, -1, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(h.PriorFoto(c.i), c.prior) << c.i;
        EXPECT_EQ(h.NextFoto(c.i), c.next) << c.i;
    }
    EXPECT_EQ(h.FullFotoName(1), "$(Pictures)demo.wfp!b");
    // Index 3 is past FotoNames, so no name is built.
    EXPECT_EQ(h.FullFotoName(3), "");
    TXFotoName n;
    // Parse splits at the first '!'. The photo part may itself contain '!'.
    ASSERT_TRUE(TXFotoName::Parse("$(Pictures)demo.wfp!b!c", n));
    EXPECT_EQ(n.Pack, "$(Pictures)demo.wfp");
    EXPECT_EQ(n.Foto, "b!c");

    h.Title.SetText(7, "Natur");
    h.Title.SetText(9, "Nature");
    // The identifier 0x407 finds the text stored under 7. 0x40C finds none and falls back to
    // language 9.
    h.ResolveTexts(0x407);
    EXPECT_EQ(h.TitleText, "Natur");
    h.ResolveTexts(0x40C);
    EXPECT_EQ(h.TitleText, "Nature");  // English fallback
}

TEST_F(FotoPackTest, AdvertisingModeAndItemCopy) {
    TXFotoPack pack;
    const struct {
        TXFotoPackSponsor sponsor;
        TXFotoPackUseAdv mode;
    } cases[] = {{fpsDefault, fpaDefault},
                 {fpsForceDefault, fpaForceDefault},
                 {fpsFotoPack, fpaFotoPack},
                 {fpsForceFotoPack, fpaForceFotoPack},
                 {fpsNone, fpaNone}};
    // While the header's UseAdv keeps its default, each sponsor maps to the matching fpa mode.
    for (const auto& c : cases) {
        pack.Display.Sponsor = c.sponsor;
        EXPECT_EQ(pack.AdvertisingMode(), c.mode);
    }
    pack.Header.UseAdv = fpaNone;
    pack.Display.Sponsor = fpsForceFotoPack;
    // A header set to fpaNone overrides even a forcing sponsor.
    EXPECT_EQ(pack.AdvertisingMode(), fpaNone);

    TXFotoItem source, target;
    target.UseInfo = true;
    target.CreateInfo()->Author.SetText(9, "old");
    source.CreateDisplay()->ImageCopyright = true;
    EXPECT_EQ(source.CreateInfo(), nullptr);  // only with UseInfo
    // Assign copies the source's objects as they are. The source has no info and UseInfo false, so
    // the target's existing info is dropped.
    target.Assign(&source);
    EXPECT_FALSE(target.UseInfo);
    EXPECT_EQ(target.Info(), nullptr);
    ASSERT_NE(target.Display(), nullptr);
    EXPECT_TRUE(target.Display()->ImageCopyright);
}

TEST_F(FotoPackTest, FullRoundTripKeepsPhotosTextsAndAdvertisingBytes) {
    TXFotoPack pack;
    Fill(pack, 3);
    const std::string file = Path("demo.wfp");
    ASSERT_TRUE(Save(pack, 0, file));
    // Groups appear in this fixed order. "Info" and "Vexa" are present because photos 1 and 2
    // carry those objects.
    EXPECT_EQ(GroupNames(file),
              (std::vector<std::string>{"XXL", "Header", "Display", "Info", "Vexa", "Images"}));

    TXFotoPack back;
    ASSERT_TRUE(Load(back, 0, file));
    // A full load (kind 0) records LoadKinds as 1.
    EXPECT_EQ(back.LoadKinds, 1u);
    EXPECT_EQ(back.Header.ID, "demo");
    EXPECT_EQ(Bytes(back.Header.Thn->DataStream()), "THN");
    EXPECT_EQ(Bytes(back.Display.AdvData.Stream()), "pack-adv");
    ASSERT_EQ(back.Fotos.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back.Fotos.Foto(i)->GetName(), "p" + std::to_string(i));
        EXPECT_EQ(Bytes(back.Fotos.Foto(i)->Data().DataStream()), "image" + std::to_string(i));
        EXPECT_EQ(Bytes(back.Fotos.Foto(i)->Thn().DataStream()), "thn" + std::to_string(i));
    }
    TXFotoInfoObject* info = back.Fotos.Foto(1)->Info();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->Author.GetText(9, false), "Ann");
    ASSERT_EQ(info->License.Count(), 3);
    const uint32_t langs[] = {9, 7, 12};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(info->License.Item(i)->LgID(), langs[i]);
        EXPECT_EQ(info->License.Item(i)->s, "rights " + std::to_string(langs[i]));
    }
    EXPECT_EQ(Bytes(info->AdvData.Stream()), "info-adv");
    // Photo 0 had no info object on saving and gets none on loading.
    EXPECT_EQ(back.Fotos.Foto(0)->Info(), nullptr);
    ASSERT_NE(back.Fotos.Foto(2)->Vexa(), nullptr);
    EXPECT_TRUE(back.Fotos.Foto(2)->Vexa()->AdvEmpty);
    EXPECT_TRUE(back.Fotos.Foto(2)->Display()->ImageCopyright);

    // Rewriting what was read keeps the opaque advertising bytes.
    const std::string again = Path("again.wfp");
    ASSERT_TRUE(Save(back, 0, again));
    TXFotoPack third;
    ASSERT_TRUE(Load(third, 0, again));
    EXPECT_EQ(Bytes(third.Display.AdvData.Stream()), "pack-adv");
    EXPECT_EQ(Bytes(third.Fotos.Foto(1)->Info()->AdvData.Stream()), "info-adv");
}

TEST_F(FotoPackTest, PhotoElementLayout) {
    TXFotoPack pack;
    Fill(pack, 2);
    const std::string file = Path("layout.wfp");
    ASSERT_TRUE(Save(pack, 0, file));
    TXQStream q;
    ASSERT_TRUE(q.OpenFile(qfReadable, file));
    TXRGroupObject* images = q.FindGroup("Images");
    ASSERT_NE(images, nullptr);
    // With two photos, "Images" holds three headers: one with a single entry, then one per photo.
    ASSERT_EQ(images->HeaderCount(), 3);
    EXPECT_EQ(images->Header(0)->Count(), 1);

    const TXRHeaderObject& bare = *images->Header(1);
    // Photo 0 has no optional objects. Its entries 5 to 7 are written with id -2 and no bytes.
    ASSERT_EQ(bare.Count(), 8);
    const int32_t ids[] = {-1, -4, -6, -2, -2, -2, -2, -2};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(bare.Entries[k].id, ids[k]) << k;
    for (int k = 5; k < 8; ++k) {
        std::string bytes;
        ASSERT_TRUE(q.ReadItem(bare, k, bytes));
        EXPECT_TRUE(bytes.empty()) << k;
    }
    // Info object XML (-3), then "InfoAdvData" and three "License" texts.
    const TXRHeaderObject& withInfo = *images->Header(2);
    // Photo 1 has an info object, which raises its entry count to 12.
    ASSERT_EQ(withInfo.Count(), 12);
    EXPECT_EQ(withInfo.Entries[6].id, -3);
    EXPECT_EQ(withInfo.Entries[8].id, -2);
    for (int k = 9; k < 12; ++k) EXPECT_EQ(withInfo.Entries[k].id, -1) << k;
    std::string infoXml;
    ASSERT_TRUE(q.ReadItem(withInfo, 6, infoXml));
    EXPECT_EQ(infoXml.find("rights"), std::string::npos);  // the texts live in their own items
}

TEST_F(FotoPackTest, LoadKinds) {
    TXFotoPack pack;
    Fill(pack, 3);
    const std::string full = Path("full.wfp"), headerOnly = Path("header.wfp");
    ASSERT_TRUE(Save(pack, 0, full));
    // Kind 1 writes only the header, so the file carries FotoCount but no photos.
    ASSERT_TRUE(Save(pack, 1, headerOnly));
    EXPECT_EQ(GroupNames(headerOnly), (std::vector<std::string>{"XXL", "Header"}));

    TXFotoPack back;
    ASSERT_TRUE(Load(back, 0, headerOnly));
    EXPECT_EQ(back.Header.FotoCount, 3);
    // The header-only file still reports three photos, but no photo items are read from it.
    EXPECT_EQ(back.Fotos.Count(), 0);

    // Kind 2 reads each photo's name and thumbnail, but not image bytes, display objects or info
    // objects.
    ASSERT_TRUE(Load(back, 2, full));
    ASSERT_EQ(back.Fotos.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back.Fotos.Foto(i)->Data().DataStream().GetSize(), 0) << i;
        EXPECT_EQ(Bytes(back.Fotos.Foto(i)->Thn().DataStream()), "thn" + std::to_string(i));
        EXPECT_EQ(back.Fotos.Foto(i)->Display(), nullptr);
    }
    EXPECT_EQ(back.Fotos.Foto(1)->Info(), nullptr);

    // Kind 3 reads no photos but does read the pack's advertising bytes. The emptied list shows
    // that each load replaces the photos of the previous one.
    ASSERT_TRUE(Load(back, 3, full));
    EXPECT_EQ(back.Fotos.Count(), 0);
    EXPECT_EQ(Bytes(back.Display.AdvData.Stream()), "pack-adv");

    // The credits: every photo's info object with its rights texts, no picture and no settings.
    ASSERT_TRUE(Load(back, kFotoPackInfoKind, full));
    ASSERT_EQ(back.Fotos.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        const TXFotoItem& f = *back.Fotos.Foto(i);
        EXPECT_EQ(f.Data().DataStream().GetSize(), 0) << i;
        EXPECT_EQ(f.Thn().DataStream().GetSize(), 0) << i;
        EXPECT_EQ(f.Display(), nullptr) << i;
        EXPECT_EQ(f.Vexa(), nullptr) << i;
        EXPECT_EQ(f.Info() != nullptr, i == 1) << i;
    }
    const TXFotoInfoObject& info = *back.Fotos.Foto(1)->Info();
    EXPECT_EQ(info.Author.GetText(9, false), "Ann");
    ASSERT_EQ(info.License.Count(), 3);
    for (uint32_t lg : {9u, 7u, 12u})
        EXPECT_EQ(info.License.GetText(lg, false), "rights " + std::to_string(lg));
    // The info kind leaves the pack's advertising stream empty.
    EXPECT_TRUE(back.Display.AdvData.Empty());

    // The listing: the credits and every photo's display object (its calendar colours), still no picture.
    ASSERT_TRUE(Load(back, kFotoPackListingKind, full));
    ASSERT_EQ(back.Fotos.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        const TXFotoItem& f = *back.Fotos.Foto(i);
        EXPECT_EQ(f.Data().DataStream().GetSize(), 0) << i;
        EXPECT_EQ(f.Thn().DataStream().GetSize(), 0) << i;
        ASSERT_NE(f.Display(), nullptr) << i;
        EXPECT_EQ(f.Display()->ImageCopyright, i == 2) << i;
        EXPECT_EQ(f.Info() != nullptr, i == 1) << i;
    }
    EXPECT_EQ(back.Fotos.Foto(1)->Info()->License.Count(), 3);

    TXFotoPack none;
    TXFotoPackFiler filer;
    // Kind 7 on an empty pack prepares no groups at all.
    filer.Prepare(&none, 7);
    EXPECT_EQ(filer.Groups.Count(), 0);
}

TEST_F(FotoPackTest, SinglePhotoFilers) {
    TXFotoPack pack;
    Fill(pack, 3);
    const std::string file = Path("single.wfp");
    ASSERT_TRUE(Save(pack, 0, file));

    // FotoIndex selects the one photo the single-photo filers read.
    TXtmpFotoCollection one;
    one.FotoIndex = 1;
    // The image filer reads photo 1's image bytes together with its info and license texts.
    ASSERT_TRUE(LoadObjectFromFile(one, FilerOf<TXFotoPackImageFiler>(), 0, file));
    ASSERT_EQ(one.Count(), 1);
    EXPECT_EQ(Bytes(one.Foto(0)->Data().DataStream()), "image1");
    ASSERT_NE(one.Foto(0)->Info(), nullptr);
    EXPECT_EQ(one.Foto(0)->Info()->License.Count(), 3);

    // The display-image filer reads the image and the display object but not the info object.
    ASSERT_TRUE(LoadObjectFromFile(one, FilerOf<TXFotoPackDisplayImageFiler>(), 0, file));
    ASSERT_EQ(one.Count(), 1);
    EXPECT_EQ(Bytes(one.Foto(0)->Data().DataStream()), "image1");
    EXPECT_NE(one.Foto(0)->Display(), nullptr);
    EXPECT_EQ(one.Foto(0)->Info(), nullptr);

    one.FotoIndex = 3;  // past the last photo
    // An index past the last photo fails the load and empties the collection, which held one photo
    // before.
    EXPECT_FALSE(LoadObjectFromFile(one, FilerOf<TXFotoPackImageFiler>(), 0, file));
    EXPECT_EQ(one.Count(), 0);
}

TEST_F(FotoPackTest, ForeignGroupsIgnoredAndForeignIdentityRejected) {
    TXFotoPack pack;
    Fill(pack, 2);
    const std::string file = Path("extra.wfp");
    ASSERT_TRUE(Save(pack, 0, file));
    {
        TXQStream q;
        ASSERT_TRUE(q.OpenFile(qfReadable | qfWritable, file));
        TXRGroupObject* g = q.EnsureGroup("Extra");
        ASSERT_NE(g, nullptr);
        // Adds an "Extra" group with one header holding one item. The pack filer does not know
        // this group and must skip it.
        ASSERT_TRUE(q.BeginHeader(g->Id, 1, 1) && q.AddItem(-2, "whatever") && q.EndHeader());
    }
    TXFotoPack back;
    ASSERT_TRUE(Load(back, 0, file));
    EXPECT_EQ(back.Fotos.Count(), 2);

    const std::string other = Path("other.wfp");
    {
        TXQStream q;
        q.Identity = TXQIdentity{6000, 6001, 0, 0, 0, "FotoPack"};
        ASSERT_TRUE(q.OpenFile(qfCreate | qfWritable, other));
    }
    // The error state is cleared first, so the code checked below comes from this load alone.
    ClearError();
    EXPECT_FALSE(Load(back, 1, other));
    EXPECT_EQ(GetErrorCode(), errUnsupportedVersion);
}

}  // namespace
}  // namespace vx
