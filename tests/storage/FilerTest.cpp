#include <gtest/gtest.h>

#include <new>

#include <filesystem>
#include <fstream>

#include "mock/AllKinds.h"
#include "vexa/core/XErrors.h"
#include "vexa/core/XProgress.h"
#include "vexa/storage/XObjectForm.h"
#include "vexa/storage/XStreamFiler.h"

namespace fs = std::filesystem;

namespace vx {
namespace {

using test::TXTestAll;

class TXTestItem : public TXYCollectionItem {
    VX_CLASS(TXTestItem, TXYCollectionItem)
public:
    static void DescribeProperties(TXPropertyList& p) {
        TXPropertyBuilder<TXTestItem> b(p);
        b.String("Text", &TXTestItem::Text);
    }
    std::string Text;
};

// A document: every property kind as its main object, a collection of items as its elements.
class TXTestDoc : public TXTestAll {
    VX_CLASS(TXTestDoc, TXTestAll)
public:
    typed::TXCollection<TXTestItem> Items;
};

class TXTestDocFiler : public TXRLStreamFiler {
    VX_CLASS(TXTestDocFiler, TXRLStreamFiler)
public:
    TXTestDocFiler() { Identity = TXQIdentity{3000, 0, 0, 0, 0, "TestDoc"}; }
    TXStrings Filter;
    void Prepare(TXObject* obj, int kind) override {
        TXRLStreamFiler::Prepare(obj, kind);
        auto* doc = static_cast<TXTestDoc*>(obj);
        AddGroup(doc, "Doc", &doc->Items)->Strings = Filter;
    }
};

class FilerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterStreamFilerClasses();
        TXTestAll::Register();
        TXClassRegistry::RegisterClasses<TXTestDoc, TXTestItem>();
        dir = fs::temp_directory_path() /
              ("vexa-filer-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Path(const std::string& name) { return (dir / name).string(); }

    static void AddItems(TXTestDoc& doc, std::initializer_list<const char*> names) {
        for (const char* n : names) {
            TXTestItem* item = doc.Items.Add();
            item->SetName(n);
            item->ItemText = n;
            item->Text = std::string("text of ") + n;
        }
    }
    fs::path dir;
};

TEST_F(FilerTest, EveryPropertyKindRoundTripsThroughAContainer) {
    auto doc = MakeOwned<TXTestDoc>();
    doc->FillAll();
    AddItems(*doc, {"one", "two"});
    TXMemoryStream stream;
    ASSERT_TRUE(SaveObjectToStream(*doc, FilerOf<TXTestDocFiler>(), 0, stream));
    auto back = MakeOwned<TXTestDoc>();
    stream.SetPosition(0);
    ASSERT_TRUE(LoadObjectFromStream(*back, FilerOf<TXTestDocFiler>(), 0, stream));
    EXPECT_EQ(test::Describe(*back), test::Describe(*doc));
    ASSERT_EQ(back->Items.Count(), 2);
    EXPECT_EQ(back->Items.Item(1)->Text, "text of two");
    EXPECT_EQ(back->Items.Item(1)->ItemText, "two");
}

TEST_F(FilerTest, ProgressRunsForwardToTheEnd) {
    auto doc = MakeOwned<TXTestDoc>();
    AddItems(*doc, {"a", "b", "c", "d", "e"});
    auto gear = MakeOwned<TXProgressGear>();
    std::vector<int32_t> positions;
    struct Sink {
        std::vector<int32_t>* out;
        void On(IXNotification* n) { out->push_back(AspectAs<TXProgressChangedAspect>(n)->Position); }
    } sink{&positions};
    gear->AddObserver<TXProgressChangedAspect>(TXObserverHandler::Of<&Sink::On>(&sink));
    for (bool load : {false, true}) {
        positions.clear();
        gear->Manager().ReportPosition(0);
        positions.clear();
        TXProgress* root = gear->Manager().StartProgress(load ? "load" : "save");
        TXMemoryStream stream;
        if (load) {
            SaveObjectToStream(*doc, FilerOf<TXTestDocFiler>(), 0, stream);
            stream.SetPosition(0);
            auto back = MakeOwned<TXTestDoc>();
            ASSERT_TRUE(LoadObjectFromStream(*back, FilerOf<TXTestDocFiler>(), 0, stream, root));
        } else {
            ASSERT_TRUE(SaveObjectToStream(*doc, FilerOf<TXTestDocFiler>(), 0, stream, root));
        }
        ASSERT_GE(positions.size(), 5u) << load;
        EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end())) << load;
        EXPECT_EQ(positions.back(), 1000) << load;
    }
}

TEST_F(FilerTest, HeadersPerGroupAndStoredPositions) {
    auto doc = MakeOwned<TXTestDoc>();
    AddItems(*doc, {"a", "b", "c"});
    TXMemoryStream stream;
    ASSERT_TRUE(SaveObjectToStream(*doc, FilerOf<TXTestDocFiler>(), 0, stream));
    EXPECT_EQ(doc->Items.Item(2)->Idx, 3);  // header 0 is the main header
    TXQStream q;
    ASSERT_TRUE(q.Open(qfReadable, &stream));
    ASSERT_EQ(q.GroupCount(), 1);
    TXRGroupObject* g = q.FindGroup("Doc");
    ASSERT_EQ(g->HeaderCount(), 4);
    EXPECT_EQ(g->Header(1)->Version, 4);
    EXPECT_EQ(g->Header(1)->Entries[0].id, siText);
    EXPECT_EQ(g->Header(1)->Entries[1].id, siCollectionItem);
    EXPECT_EQ(g->Header(1)->Entries[2].id, siDataIndex);
}

TEST_F(FilerTest, NameFilterLoadsOnlyTheListedElements) {
    auto doc = MakeOwned<TXTestDoc>();
    AddItems(*doc, {"intro", "help", "about"});
    TXMemoryStream stream;
    ASSERT_TRUE(SaveObjectToStream(*doc, FilerOf<TXTestDocFiler>(), 0, stream));
    auto back = MakeOwned<TXTestDoc>();
    stream.SetPosition(0);
    TXFilerFactory filtered = [] {
        auto f = MakeOwned<TXTestDocFiler>();
        f->Filter = {"help"};
        return std::unique_ptr<TXFiler>(std::move(f));
    };
    ASSERT_TRUE(LoadObjectFromStream(*back, filtered, 0, stream));
    ASSERT_EQ(back->Items.Count(), 1);
    EXPECT_EQ(back->Items.Item(0)->Text, "text of help");
    EXPECT_EQ(back->Items.Item(0)->Idx, 2);
}

TEST_F(FilerTest, LoadModes) {
    auto doc = MakeOwned<TXTestDoc>();
    AddItems(*doc, {"x"});
    TXMemoryStream stream;
    ASSERT_TRUE(SaveObjectToStream(*doc, FilerOf<TXTestDocFiler>(), 0, stream));
    struct Case {
        uint8_t mode;
        bool ok;
        int items;
    };
    for (const Case& c : {Case{lmReplace, true, 1}, Case{lmOver, true, 3}, Case{3, false, 2}}) {
        auto target = MakeOwned<TXTestDoc>();
        AddItems(*target, {"old1", "old2"});
        stream.SetPosition(0);
        EXPECT_EQ(LoadObjectFromStream(*target, FilerOf<TXTestDocFiler>(), 0, stream, nullptr, 0, c.mode),
                  c.ok);
        EXPECT_EQ(target->Items.Count(), c.items) << int(c.mode);
        if (!c.ok) {
            EXPECT_EQ(GetErrorCode(), errRead);
        }
    }
}

TEST_F(FilerTest, IdentityMismatchFailsWith42AndReadsNothing) {
    auto doc = MakeOwned<TXTestDoc>();
    doc->I32 = 5;
    TXMemoryStream stream;
    ASSERT_TRUE(SaveObjectToStream(*doc, FilerOf<TXTestDocFiler>(), 0, stream));
    auto obj = MakeOwned<TXStreamObject>();
    stream.SetPosition(0);
    EXPECT_FALSE(LoadObjectFromStream(*obj, FilerOf<TXRStreamObjectFiler>(), 0, stream));
    EXPECT_EQ(GetErrorCode(), errUnsupportedVersion);
}

TEST_F(FilerTest, MissingFilesReportCodes4And31) {
    auto doc = MakeOwned<TXTestDoc>();
    TXTestDocFiler filer;
    filer.Prepare(doc.get(), 0);
    EXPECT_FALSE(filer.LoadFile(Path("missing.xdoc")));
    EXPECT_EQ(GetErrorCode(), errFileOpen);
    EXPECT_NE(GetErrorData().detail, 0);
    EXPECT_FALSE(LoadObjectFromFile(*doc, FilerOf<TXTestDocFiler>(), 0, Path("missing.xdoc")));
    EXPECT_EQ(GetErrorCode(), errFileNotFound);
    EXPECT_EQ(GetErrorMessage(), Path("missing.xdoc"));
}

TEST_F(FilerTest, RunningOutOfMemoryIsAnErrorResult) {
    // A file whose numbers make a reader ask for more memory than there is.
    struct GreedyFiler : TXFiler {
        bool LoadFromStream(TXStream&) override { throw std::bad_alloc(); }
    };
    struct LengthFiler : TXFiler {
        bool LoadFromStream(TXStream&) override {
            std::string s;
            s.resize(s.max_size() + 1);  // throws std::length_error
            return true;
        }
    };
    auto doc = MakeOwned<TXTestDoc>();
    TXMemoryStream s("bytes");
    for (const TXFilerFactory& f : {FilerOf<GreedyFiler>(), FilerOf<LengthFiler>()}) {
        EXPECT_FALSE(LoadObjectFromStream(*doc, f, 0, s));
        EXPECT_EQ(GetErrorCode(), errRead);
        EXPECT_EQ(GetErrorMessage(), "not enough memory");
    }
}

TEST_F(FilerTest, DataIndexPositions) {
    TXDataIndexCollection index;
    index.BaseCount = 2;
    EXPECT_EQ(index.AddEntry("Data")->Idx, 2);
    index.AddEntry("Text", "", 7);
    index.AddEntry("Text", "", 0);
    EXPECT_EQ(index.PositionOf("Text"), 3);
    EXPECT_EQ(index.PositionOf("Text", 9, 5), 4);  // neither 9 nor 5: the neutral entry
    EXPECT_EQ(index.PositionOf("Text", 7, 5), 3);
    EXPECT_EQ(index.PositionOf("Nothing"), 0);
}

TEST_F(FilerTest, StoredObjectFileWithItsDataAsASeparateItem) {
    auto obj = MakeOwned<TXStreamObject>();
    obj->SetName("blob");
    obj->DataClass = ".txt";
    obj->SetBytes(std::string(3000, 'z'));
    std::string file = Path("blob.xdata");
    ASSERT_TRUE(SaveObjectToFile(*obj, FilerOf<TXRStreamObjectFiler>(), 0, file));
    EXPECT_TRUE(obj->DataInline() == false);  // the filer stored the bytes apart
    TXQStream q;
    ASSERT_TRUE(q.OpenFile(qfReadable, file));
    const TXRHeaderObject& h = *q.FindGroup("Data")->Header(0);
    ASSERT_EQ(h.Count(), 3);
    EXPECT_EQ(h.Entries[2].id, siStream);
    std::string xml;
    q.ReadItem(h, 0, xml);
    EXPECT_EQ(xml.find("DataStream"), std::string::npos);
    q.Close();
    auto back = MakeOwned<TXStreamObject>();
    ASSERT_TRUE(LoadObjectFromFile(*back, FilerOf<TXRStreamObjectFiler>(), 0, file));
    EXPECT_EQ(back->Bytes(), std::string(3000, 'z'));
    EXPECT_EQ(back->Name(), "blob");
    EXPECT_EQ(back->Size, 3000);
}

TEST_F(FilerTest, EmptyIndexedDataIsAnEmptyItem) {
    TXStreamCollection items;
    items.Add()->SetDisplayName("empty");
    struct Holder : TXPersistent {};
    TXRStreamFiler filer;
    filer.Prepare(nullptr, 0);
    filer.AddGroup<TXRStreamItemsFilerGroup>(nullptr, "Streams", &items);
    TXMemoryStream stream;
    ASSERT_TRUE(filer.SaveToStream(stream));
    TXQStream q;
    ASSERT_TRUE(q.Open(qfReadable, &stream));
    const TXRHeaderObject& h = *q.FindGroup("Streams")->Header(1);
    ASSERT_EQ(h.Count(), 4);
    EXPECT_EQ(h.Entries[3].size, 0);
    TXStreamCollection back;
    TXRStreamFiler reader;
    reader.Prepare(nullptr, 0);
    reader.AddGroup<TXRStreamItemsFilerGroup>(nullptr, "Streams", &back);
    stream.SetPosition(0);
    ASSERT_TRUE(reader.LoadFromStream(stream));
    ASSERT_EQ(back.Count(), 1);
    EXPECT_TRUE(back.Item(0)->DataObject()->IsEmpty());
}

TEST_F(FilerTest, SafeSaveSkipsLeftoverTempFilesAndKeepsTheOldFileOnFailure) {
    std::string target = Path("sub/doc.xdoc");
    auto doc = MakeOwned<TXTestDoc>();
    doc->I32 = 1;
    ASSERT_TRUE(SafeSaveObjectToFile(*doc, FilerOf<TXTestDocFiler>(), 0, target));  // creates the folder
    std::ofstream(Path("sub/doc.tmp")) << "leftover";
    fs::create_directory(Path("sub/doc1.tmp"));
    EXPECT_EQ(FreeTempName(target), Path("sub/doc2.tmp"));
    doc->I32 = 2;
    ASSERT_TRUE(SafeSaveObjectToFile(*doc, FilerOf<TXTestDocFiler>(), 0, target));
    EXPECT_FALSE(fs::exists(Path("sub/doc2.tmp")));
    EXPECT_TRUE(fs::exists(Path("sub/doc.tmp")));  // somebody else's file is left alone

    // A save that fails halfway leaves the previous file as it was.
    std::string before;
    ReadFileBytes(target, before);
    struct FailingFiler : TXTestDocFiler {
        bool SaveToStream(TXStream& s) override {
            s.WriteString("half a container");
            return SetResult(false, errWrite);
        }
    };
    doc->I32 = 3;
    EXPECT_FALSE(SafeSaveObjectToFile(*doc, FilerOf<FailingFiler>(), 0, target));
    EXPECT_EQ(GetErrorCode(), errWrite);
    std::string after;
    ReadFileBytes(target, after);
    EXPECT_EQ(after, before);
    EXPECT_FALSE(fs::exists(Path("sub/doc2.tmp")));
    auto back = MakeOwned<TXTestDoc>();
    ASSERT_TRUE(LoadObjectFromFile(*back, FilerOf<TXTestDocFiler>(), 0, target));
    EXPECT_EQ(back->I32, 2);
}

TEST_F(FilerTest, SaveIntoAnExistingFileAppendsToTheSameGroups) {
    std::string file = Path("grow.xdoc");
    auto doc = MakeOwned<TXTestDoc>();
    AddItems(*doc, {"a"});
    ASSERT_TRUE(SaveObjectToFile(*doc, FilerOf<TXTestDocFiler>(), 0, file));
    TXTestDocFiler filer;
    filer.Prepare(doc.get(), 0);
    ASSERT_TRUE(filer.SaveIntoFile(file));
    TXQStream q;
    ASSERT_TRUE(q.OpenFile(qfReadable, file));
    EXPECT_EQ(q.GroupCount(), 1);
    EXPECT_EQ(q.FindGroup("Doc")->HeaderCount(), 4);
    q.Close();
    // Appending does not walk the file: the new group record takes the first free id of an empty list (1),
    // which the reader already knows, so the new headers join the first group of that id.
    ASSERT_TRUE(filer.AppendToFile(file));
    ASSERT_TRUE(q.OpenFile(qfReadable, file));
    EXPECT_EQ(q.GroupCount(), 1);
    EXPECT_EQ(q.FindGroup("Doc")->HeaderCount(), 6);
}

TEST(StoredObjectTest, FormsCarryDataOrCompressedData) {
    RegisterStreamFilerClasses();
    struct Case {
        bool compressed;
        bool empty;
        const char* expect;
        const char* absent;
    };
    for (const Case& c : {Case{false, false, "Obj.Data = {", "CData"},
                          Case{true, false, "Obj.CData = {\r\n    789C", "Obj.Data ="},
                          Case{true, true, "ObjClassName", "Data ="}}) {
        auto obj = MakeOwned<TXStreamObject>();
        obj->Compressed = c.compressed;
        if (!c.empty) obj->SetBytes("some bytes to keep, some bytes to keep");
        std::string text = WriteObjectText(*obj);
        EXPECT_NE(text.find(c.expect), std::string::npos) << text;
        EXPECT_EQ(text.find(c.absent), std::string::npos) << text;
        std::unique_ptr<TXObject> back = CreateSerialisedObject(text);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(static_cast<TXStreamObject*>(back.get())->Bytes(), obj->Bytes());
    }
}

TEST_F(FilerTest, LabelGroupComesFirstWithAnEmptyDataIndex) {
    auto label = MakeOwned<TXLC>();
    label->Label().Info.SetValue("Class", "TXVTab");
    TXMemoryStream stream;
    TXQIdentity tab{3000, 0, 0, 0, 0, "Tab"};
    TXFilerFactory factory = [tab] {
        auto f = MakeOwned<TXRLStreamFiler>();
        f->Identity = tab;
        return std::unique_ptr<TXFiler>(std::move(f));
    };
    ASSERT_TRUE(SaveObjectToStream(*label, factory, 0, stream));
    TXQStream q;
    ASSERT_TRUE(q.Open(qfReadable, &stream));
    ASSERT_EQ(q.GroupCount(), 1);
    EXPECT_EQ(q.Group(0)->Name, "XXL");
    ASSERT_EQ(q.Group(0)->HeaderCount(), 1);
    const TXRHeaderObject& h = *q.Group(0)->Header(0);
    EXPECT_EQ(h.Version, 3);
    ASSERT_EQ(h.Count(), 2);
    EXPECT_EQ(h.Entries[0].id, siObject);
    EXPECT_EQ(h.Entries[1].id, siDataIndex);
    auto back = MakeOwned<TXLC>();
    stream.SetPosition(0);
    ASSERT_TRUE(LoadObjectFromStream(*back, factory, 0, stream));
    EXPECT_EQ(back->Label().Info.GetValue("Class"), "TXVTab");
}

TEST(StoredObjectTest, ImageFilesTakeTheirGraphicClassAndBadBytesConvertToNothing) {
    fs::path dir = fs::temp_directory_path() / "vexa-stored-image";
    fs::create_directories(dir);
    TXBitmap bmp(8, 6);
    bmp.SetPixel(1, 1, 0xFF112233);
    std::string jpeg;
    ASSERT_TRUE(EncodeImage(kJpegClass, bmp, jpeg));
    std::string file = (dir / "PHOTO.JPG").string();
    std::ofstream(file, std::ios::binary) << jpeg;
    auto image = MakeOwned<TXImageObject>();
    ASSERT_TRUE(image->LoadFromFile(file));
    EXPECT_EQ(image->DataClass, kJpegClass);
    EXPECT_EQ(image->Width, 8);
    EXPECT_EQ(image->Height, 6);
    auto plain = MakeOwned<TXStreamObject>();
    ASSERT_TRUE(plain->LoadFromFile(file));
    EXPECT_EQ(plain->DataClass, ".jpg");
    TXBitmap out;
    EXPECT_TRUE(TXImageObjectToBitmapConverter::Convert(*image, out));
    EXPECT_EQ(out.Width(), 8);
    image->SetBytes("not a jpeg");
    EXPECT_FALSE(TXImageObjectToBitmapConverter::Convert(*image, out));
    EXPECT_TRUE(out.Empty());
    std::ofstream(file, std::ios::binary) << "garbage";
    EXPECT_FALSE(image->LoadFromFile(file));
    EXPECT_TRUE(image->IsEmpty());
    fs::remove_all(dir);
}

}  // namespace
}  // namespace vx
