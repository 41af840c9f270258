/*
 * Tests the catalogue filers: one catalogue item saved to container bytes and read back, refusal
 * of other or oversized input, a folder of .toc files, catalogues and photo-pack lists carried in
 * a CGI answer in both payload layouts, and the limits and reasons for dropped elements.
 * ExpectSameItem is the shared check that a round trip kept every field, including each action's
 * fields by position. Tests on NetDataFolderTest run in a fresh temporary folder with
 * data/Pictures and root/outside, and FilesOutsideData confirms that nothing was written beside
 * the data folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TocTestUtil.h"
#include "vexa/core/XErrors.h"
#include "vexa/net/XNetData.h"
#include "vexa/net/XTocFilers.h"
#include "vexa/storage/XQStream.h"

namespace fs = std::filesystem;

namespace vx {
namespace {

using test::NetDataFolderTest;

// The caption is compared in language 0x407 and the other texts in 9, the two codes AddTocItem
// fills. Actions must match in count and in position.
void ExpectSameItem(const TXTocItem& a, const TXTocItem& b) {
    EXPECT_EQ(a.GetName(), b.GetName());
    EXPECT_EQ(a.TocDate, b.TocDate);
    EXPECT_EQ(a.GroupName, b.GroupName);
    EXPECT_EQ(a.Action, b.Action);
    EXPECT_EQ(a.ImageAction, b.ImageAction);
    EXPECT_EQ(a.TocData, b.TocData);
    EXPECT_EQ(a.Caption.GetText(0x407, false), b.Caption.GetText(0x407, false));
    EXPECT_EQ(a.Rtf.GetText(9, false), b.Rtf.GetText(9, false));
    EXPECT_EQ(a.Data().Bytes(), b.Data().Bytes());
    EXPECT_EQ(a.Data().DataClass, b.Data().DataClass);
    ASSERT_EQ(a.Actions.Count(), b.Actions.Count());
    for (int i = 0; i < a.Actions.Count(); ++i) {
        const TXTocActionItem *x = a.Actions.Item(i), *y = b.Actions.Item(i);
        EXPECT_EQ(x->Name(), y->Name());
        EXPECT_EQ(x->Hit(), y->Hit());
        EXPECT_EQ(x->ControlType, y->ControlType);
        EXPECT_EQ(x->Log, y->Log);
        EXPECT_EQ(x->Default, y->Default);
        EXPECT_EQ(x->CaptionText(9), y->CaptionText(9));
        EXPECT_EQ(x->ArgumentText(9), y->ArgumentText(9));
        EXPECT_EQ(x->Hints.GetText(9, false), y->Hints.GetText(9, false));
        EXPECT_EQ(x->ActionData.GetText(9, false), y->ActionData.GetText(9, false));
    }
}

TEST_F(NetDataFolderTest, ACatalogueFileKeepsTheItemAndItsPicture) {
    TXTocCollection toc;
    TXTocItem* item = test::AddTocItem(toc, "summer", 45000.5, "Packs");
    item->Action = "download";
    item->ImageAction = "download";
    item->TocData = "<version>1.2.0.0</version>";
    // Item(0) is the download action that AddTocItem added, so it is set up with every flag and
    // text that the round trip must keep.
    TXTocActionItem* a = item->Actions.Item(0);
    a->ControlType = 1;
    a->Log = true;
    a->Default = true;
    a->Hints.SetText(9, "Fetch it");
    a->ActionData.SetText(9, "<scr>1920x1080</scr><scrr>7</scrr>");

    std::string bytes;
    // The bytes form a container whose identity is read back below: type and appId 250, name
    // "TocItem".
    ASSERT_TRUE(SaveTocItemToBytes(*item, bytes));
    TXMemoryStream s(bytes);
    TXQStream q;
    ASSERT_TRUE(q.Open(qfReadable, &s));
    EXPECT_EQ(q.Identity.type, 250);
    EXPECT_EQ(q.Identity.appId, 250);
    EXPECT_EQ(q.Identity.name, "TocItem");

    TXTocCollection back;
    TXTocItem* copy = back.Add();
    ASSERT_TRUE(LoadTocItemFromBytes(*copy, bytes));
    ExpectSameItem(*item, *copy);

    // The stored Caption and Hint of an action are the localized ones, once each.
    const TXPropertyList& props = TXTocActionItem::StaticClass().Properties();
    // The action class must register exactly one property named "Caption", and it must be of kind
    // Collection, so the stored caption is the localized list.
    int captions = 0;
    for (const TXPropInfo& p : props.Items()) captions += p.name == "Caption";
    EXPECT_EQ(captions, 1);
    EXPECT_EQ(props.Find("Caption")->kind, TXPropKind::Collection);
}

TEST_F(NetDataFolderTest, AnythingButACatalogueFileIsRefused) {
    TXTocCollection toc;
    TXTocItem* item = toc.Add();
    // A photo pack (a container of another kind), text that is no container, and empty bytes each
    // fail. The error is cleared first, so a nonzero code must come from this load.
    for (const std::string& bytes : {test::PackBytes("p"), std::string("not a container"), std::string()}) {
        ClearError();
        EXPECT_FALSE(LoadTocItemFromBytes(*item, bytes));
        EXPECT_NE(GetErrorCode(), 0);
    }
    // One byte over kMaxTocFileSize is refused by size alone.
    std::string big(static_cast<size_t>(kMaxTocFileSize) + 1, 'x');
    EXPECT_FALSE(LoadTocItemFromBytes(*item, big));
    // An item with more actions than any catalogue needs.
    TXTocItem* many = toc.Add();
    many->SetName("many");
    // The loop runs from 0 to kMaxTocActions inclusive, so "many" gets kMaxTocActions + 1 actions.
    // Saving succeeds but loading fails with errRead. After one Delete the count is exactly
    // kMaxTocActions, and that loads.
    for (int i = 0; i <= kMaxTocActions; ++i) many->Actions.AddAction("a" + std::to_string(i), "");
    std::string bytes;
    ASSERT_TRUE(SaveTocItemToBytes(*many, bytes));
    ClearError();
    EXPECT_FALSE(LoadTocItemFromBytes(*item, bytes));
    EXPECT_EQ(GetErrorCode(), errRead);
    many->Actions.Delete(0);
    ASSERT_TRUE(SaveTocItemToBytes(*many, bytes));
    EXPECT_TRUE(LoadTocItemFromBytes(*item, bytes));
}

TEST_F(NetDataFolderTest, AFolderOfCatalogueFilesSavesAndLoads) {
    TXTocCollection toc;
    test::AddTocItem(toc, "a", 45001);
    test::AddTocItem(toc, "b");
    // A name that would leave the folder makes SaveTocFolder return false with errNetUnsafe, while
    // "a" and "b" are still written.
    test::AddTocItem(toc, "../escape");  // never written
    const std::string folder = Utf8FromPath(data / "Editions");
    ClearError();
    EXPECT_FALSE(SaveTocFolder(toc, folder));
    EXPECT_EQ(GetErrorCode(), errNetUnsafe);
    EXPECT_TRUE(fs::exists(data / "Editions" / "a.toc"));
    EXPECT_TRUE(fs::exists(data / "Editions" / "b.toc"));
    EXPECT_EQ(FilesOutsideData(), 0);
    EXPECT_FALSE(fs::exists(data / "escape.toc"));

    // A damaged file and a file of another kind are skipped; other extensions are not read.
    std::ofstream(data / "Editions" / "broken.toc", std::ios::binary) << "XXFQ broken";
    std::ofstream(data / "Editions" / "pack.toc", std::ios::binary) << test::PackBytes("x");
    std::ofstream(data / "Editions" / "note.txt", std::ios::binary) << "text";
    fs::create_directories(data / "Editions" / "sub");
    fs::copy_file(data / "Editions" / "a.toc", data / "Editions" / "sub" / "c.toc");

    TXTocCollection back;
    // The return value is the number of items loaded, here 2. The items are compared by index with
    // the saved ones.
    EXPECT_EQ(LoadTocFolder(back, folder), 2);
    ASSERT_EQ(back.Count(), 2);
    ExpectSameItem(*toc.Item(0), *back.Item(0));
    ExpectSameItem(*toc.Item(1), *back.Item(1));
    // A folder that does not exist gives 0.
    EXPECT_EQ(LoadTocFolder(back, Utf8FromPath(root / "missing")), 0);
}

TEST_F(NetDataFolderTest, ACatalogueTravelsInAnAnswerAndBack) {
    TXTocCollection toc;
    test::AddTocItem(toc, "one", 45001);
    // "&" and quotes in the name must survive being written into the name attribute.
    test::AddTocItem(toc, "two & 'more'");
    // Picture bytes that hold the closing tags of the answer.
    static const char tags[] = "</bin></toc_item></toc></cgi_data>\0\r\n<";
    toc.Item(0)->Data().SetBytes(std::string(tags, sizeof tags - 1));
    for (int format : {cgiPlain, cgiEncoded}) {
        TXNetDataFiler answer;
        ASSERT_TRUE(answer.ParseText(WriteCgiAnswer(cgiData, format, WriteTocAnswerData(toc))));
        TXTocCollection back;
        // answer.Data is the payload after the CGI answer is parsed; the tag filer fills back from
        // it.
        ASSERT_TRUE(LoadObjectFromRaw(back, FilerOf<TXTocItemTagFiler>(), 0, answer.Data));
        ASSERT_EQ(back.Count(), 2) << format;
        ExpectSameItem(*toc.Item(0), *back.Item(0));
        ExpectSameItem(*toc.Item(1), *back.Item(1));
    }
}

// A server may frame each payload as a tag block (a CR LF after the opening tag and before the closing tag)
// or write it right after the opening tag; both give the same catalogue and pack list, and the framing is
// not part of the bytes.
TEST_F(NetDataFolderTest, CatalogueAndPackListPayloadsAreReadInBothLayouts) {
    TXTocCollection source;
    test::AddTocItem(source, "aqua", 45001, "Water");
    std::string tocFile;
    ASSERT_TRUE(SaveTocItemToBytes(*source.Item(0), tocFile));
    const std::string pack = test::PackBytes("nature-1");
    struct Layout {
        const char* name;
        // open and close wrap each payload, and between separates an item's elements; "framed"
        // uses CR LF for all three and "compact" uses nothing.
        std::string open, close, between;  // around each payload; between the elements of an item
    } layouts[] = {
        {"framed", "\r\n", "\r\n", "\r\n"},
        {"compact", "", "", ""},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.name);
        auto block = [&](const std::string& tag, const std::string& payload) {
            // The payload is entity-encoded so that bytes such as "<" cannot end the element.
            return "<" + tag + ">" + l.open + EncodeTagEntities(payload) + l.close + "</" + tag + ">";
        };
        const std::string toc = "<toc>" + l.between + "<toc_item name=\"aqua\">" + l.between +
                                block("bin", tocFile) + l.between + "</toc_item>" + l.between + "</toc>";
        TXTocItemTagFiler tocFiler;
        TXTocCollection back;
        // Prepare binds the target collection before LoadFromText fills it.
        tocFiler.Prepare(&back, 0);
        ASSERT_TRUE(tocFiler.LoadFromText(toc));
        // The streamed message, and with it Refused.front(), is evaluated only on failure, when
        // Refused is not empty.
        EXPECT_TRUE(tocFiler.Refused.empty()) << tocFiler.Refused.front();
        ASSERT_EQ(back.Count(), 1);
        ExpectSameItem(*source.Item(0), *back.Item(0));

        const std::string wfp = "<wfp>" + l.between + "<wfp_item name=\"nature-1\">" + l.between +
                                block("file", "nature-1") + l.between + block("bin", pack) + l.between +
                                "</wfp_item>" + l.between + "</wfp>";
        TXWfpItemTagFiler wfpFiler;
        // DataFolder is where the filer writes each pack, here data/Pictures/nature-1.wft.
        wfpFiler.DataFolder = D();
        TXWfpCollection files;
        wfpFiler.Prepare(&files, 0);
        ASSERT_TRUE(wfpFiler.LoadFromText(wfp));
        EXPECT_TRUE(wfpFiler.Refused.empty()) << wfpFiler.Refused.front();
        ASSERT_EQ(files.Count(), 1);
        EXPECT_EQ(files.Item(0)->Name(), "nature-1");
        EXPECT_EQ(files.Item(0)->Data, pack);
        std::string written;
        ASSERT_TRUE(ReadFileBytes(Utf8FromPath(data / "Pictures" / "nature-1.wft"), written));
        EXPECT_EQ(written, pack);
        // Removing the file makes the next layout write it again, so a file left by the first pass
        // cannot satisfy the check.
        fs::remove(data / "Pictures" / "nature-1.wft");
    }
    // What we write is framed.
    const std::string written = WriteTocAnswerData(source);
    // Framing puts CR LF right after the opening tag and right before the closing tag.
    EXPECT_NE(written.find("<bin>\r\n"), std::string::npos);
    EXPECT_NE(written.find("\r\n</bin>"), std::string::npos);
    TXWfpCollection files;
    TXWfpItem* f = files.Add();
    f->SetName("nature-1");
    f->Data = pack;
    const std::string list = WriteWfpAnswerData(files);
    EXPECT_NE(list.find("<file>\r\nnature-1\r\n</file>"), std::string::npos) << list.substr(0, 200);
    EXPECT_NE(list.find("<bin>\r\n"), std::string::npos);
}

// Elements whose bytes are no catalogue file, and items whose name would leave the folder, are dropped.
TEST_F(NetDataFolderTest, UnreadableOrUnsafeCatalogueElementsAreDropped) {
    TXTocCollection good;
    test::AddTocItem(good, "good");
    TXTocCollection evil;
    // A backslash path that climbs out of the folder and the device name "CON" are both unsafe
    // file names.
    test::AddTocItem(evil, "..\\..\\evil");
    test::AddTocItem(evil, "CON");
    std::string text = WriteTocAnswerData(good);
    std::string hostile = WriteTocAnswerData(evil);
    // Splice the hostile elements and broken ones into the good catalogue.
    size_t end = text.rfind("</toc>");
    std::string inner =
        hostile.substr(hostile.find("<toc_item"), hostile.rfind("</toc>") - hostile.find("<toc_item"));
    text.insert(
        end,
        inner +
            "<toc_item name=\"nobin\"></toc_item>\r\n<toc_item name=\"junk\"><bin>XXFQ</bin></toc_item>\r\n"
            "<toc_item name=\"cut\"><bin>");
    TXTocItemTagFiler filer;
    TXTocCollection back;
    filer.Prepare(&back, 0);
    // The return value is not checked; what counts is that only "good" survives.
    filer.LoadFromText(text);
    ASSERT_EQ(back.Count(), 1);
    EXPECT_EQ(back.Item(0)->GetName(), "good");
    // Each is named with the reason.
    EXPECT_EQ(
        filer.Refused,
        (TXStrings{"..\\..\\evil: its name \"..\\..\\evil\" is no safe file name",
                   "CON: its name \"CON\" is no safe file name", "nobin: the entry has no \"bin\" element",
                   "junk: its \"bin\" element holds no readable catalogue file (4 bytes)"}));
}

TEST_F(NetDataFolderTest, TooManyCatalogueElementsRefuseTheWholeAnswer) {
    std::string text = "<toc>";
    // The loop makes kMaxTocItems + 1 empty elements. Going over the limit refuses the whole
    // answer with errRead and loads no item.
    for (int i = 0; i <= kMaxTocItems; ++i) text += "<toc_item></toc_item>";
    text += "</toc>";
    TXTocCollection back;
    ClearError();
    EXPECT_FALSE(LoadObjectFromRaw(back, FilerOf<TXTocItemTagFiler>(), 0, text));
    EXPECT_EQ(GetErrorCode(), errRead);
    EXPECT_EQ(back.Count(), 0);
}

TEST_F(NetDataFolderTest, PhotoPackFilesAreWrittenIntoThePicturesFolder) {
    const std::string pack = test::PackBytes("ed1");
    // An existing file that must stay as it is when a bad replacement arrives.
    std::ofstream(data / "Pictures" / "old.wft", std::ios::binary) << "the old file";
    TXWfpCollection files;
    auto add = [&](const std::string& name, const std::string& bytes) {
        TXWfpItem* f = files.Add();
        f->SetName(name);
        f->Data = bytes;
    };
    add("ed1", pack);
    // An empty Data keeps "listed" in the result but writes no file.
    add("listed", "");  // a name without bytes
    add("old", "not a pack");
    // These five names are unsafe and are dropped from the result.
    add("../../outside/evil", pack);
    add("..", pack);
    add("nul", pack);
    add("sub/dir", pack);
    add("C:evil", pack);

    TXNetDataFiler answer;
    ASSERT_TRUE(answer.ParseText(WriteCgiAnswer(cgiData, cgiPlain, WriteWfpAnswerData(files))));
    TXWfpItemTagFiler filer;
    filer.DataFolder = D();
    TXWfpCollection back;
    filer.Prepare(&back, 0);
    filer.LoadFromText(answer.Data);

    // Three stay: "ed1" written, "listed" without a file, and "old", kept in the list although its
    // bytes are refused and its file left unchanged.
    ASSERT_EQ(back.Count(), 3);
    EXPECT_EQ(back.Item(0)->Name(), "ed1");
    // FileName is given relative to the "<data>" marker, with a backslash separator.
    EXPECT_EQ(back.Item(0)->FileName, "<data>Pictures\\ed1.wft");
    EXPECT_EQ(back.Item(0)->Data, pack);
    EXPECT_EQ(back.Item(1)->Name(), "listed");
    EXPECT_EQ(back.Item(2)->Name(), "old");
    EXPECT_EQ(filer.Refused.size(), 6u);  // "old" is no pack; five unsafe names
    EXPECT_EQ(filer.Refused.front(), "old: its \"bin\" element holds no photo pack");
    // Unlike the catalogue filer's reasons, a pack's unsafe-name reason does not quote the name.
    EXPECT_EQ(filer.Refused.back(), "C:evil: its name is no safe file name");

    std::string written;
    ASSERT_TRUE(ReadFileBytes(Utf8FromPath(data / "Pictures" / "ed1.wft"), written));
    EXPECT_EQ(written, pack);
    EXPECT_FALSE(fs::exists(data / "Pictures" / "listed.wft"));
    std::string old;
    ASSERT_TRUE(ReadFileBytes(Utf8FromPath(data / "Pictures" / "old.wft"), old));
    EXPECT_EQ(old, "the old file");
    EXPECT_EQ(FilesOutsideData(), 0);
    int inPictures = 0;
    // Counts every regular file under data; exactly 2 means writing ed1 left no temporary file
    // behind.
    for (auto& e : fs::recursive_directory_iterator(data)) inPictures += e.is_regular_file();
    EXPECT_EQ(inPictures, 2);  // ed1.wft and old.wft: no temporary file left
}

TEST_F(NetDataFolderTest, ACopyOfACatalogueHoldsEverything) {
    TXTocCollection toc;
    TXTocItem* item = test::AddTocItem(toc, "one", 45001, "Nature");
    item->TocData = "<version>2.0</version>";
    item->Actions.Item(0)->ActionData.SetText(9, "<scrr>7</scrr>");
    item->Actions.Item(0)->Default = true;
    test::AddTocItem(toc, "two");
    TXTocCollection copy;
    // Assign carries over every compared field, including ActionData and Default.
    copy.Assign(&toc);
    ASSERT_EQ(copy.Count(), 2);
    ExpectSameItem(*toc.Item(0), *copy.Item(0));
    ExpectSameItem(*toc.Item(1), *copy.Item(1));
}

TEST(TocFilersTest, EditionLinesAreTrimmedSortedAndUnique) {
    // Lines are trimmed, blank ones dropped, the repeated "b_2" kept once, and the result sorted.
    EXPECT_EQ(ReadEditionLines("\r\n b_2 \r\na_1\n\nb_2\r\n  \r\n"), (TXStrings{"a_1", "b_2"}));
    EXPECT_TRUE(ReadEditionLines("").empty());
}

}  // namespace
}  // namespace vx
