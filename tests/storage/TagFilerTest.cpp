/*
 * Round-trip and parsing tests for the tag filer. A TXTagFiler is given a root tag, prepared for a
 * persistent object, and handed a TitleGroup that writes each collection element as a "title"
 * block and writes the group's main content as entity-encoded text. Text is saved with SaveToText
 * and read back with LoadFromText or LoadFromStream. The tests check the raw text, the rebuilt
 * collection or list, and what a load does with near-miss tags, truncated text, a missing root and
 * elements of the wrong class.
 */
#include <gtest/gtest.h>

#include "vexa/core/XErrors.h"
#include "vexa/storage/XObjectForm.h"
#include "vexa/storage/XTagFiler.h"

namespace vx {
namespace {

// Elements keep their title as the text of a "title" tag; the main object is the collection's own name.
class TitleGroup : public TXTagFilerGroup {
public:
    // MainTag and ElementTag must be set before the filer writes or reads through this group;
    // ElementTag is the tag that frames each element, seen in the tests as "<item name=...>".
    TitleGroup() {
        MainTag = "info";
        ElementTag = "item";
    }
    // Text of the group's main tag: CatalogueFiler copies it in before a save, and ReadMainContent
    // fills it on a load.
    std::string info;
    std::string WriteMainContent() override { return EncodeTagEntities(info); }
    // The content is kept as found, without trimming, which is why the read-back info in the first
    // test is "\r\na < b\r\n".
    bool ReadMainContent(const std::string& content) override {
        info = DecodeTagEntities(content);
        return true;
    }
    std::string WriteElementContent(TXObject* el) override {
        return TagBlock("title", EncodeTagEntities(static_cast<TXNameValueItem*>(el)->Value));
    }
    bool ReadElementContent(TXObject* el, const std::string& block) override {
        std::string t;
        if (TagContent(block, "title", t))
            static_cast<TXNameValueItem*>(el)->Value = DecodeTagEntities(t.substr(2, t.size() - 4));
        return true;
    }
};

struct Catalogue : TXPersistent {
    TXNameValueCollection items;
};

// Prepare runs before Groups.Add, and the group is named "items" and bound to c.items, so the
// saved elements are nested under "<items>". info is taken by reference, but the group keeps its
// own copy.
std::unique_ptr<TXTagFiler> CatalogueFiler(Catalogue& c, std::string& info) {
    auto filer = MakeOwned<TXTagFiler>();
    filer->RootTag = "toc";
    filer->Prepare(&c, 0);
    auto* g = filer->Groups.Add<TitleGroup>(filer.get(), &c, "items", &c.items);
    g->info = info;
    return filer;
}

TEST(TagFilerTest, RoundTripWithEntitiesAndNames) {
    Catalogue c;
    c.items.SetValue("Alps & <Lakes>", "Title \"one\"");
    c.items.SetValue("Sea", "It's blue");
    std::string info = "a < b";
    std::string text;
    ASSERT_TRUE(CatalogueFiler(c, info)->SaveToText(text));
    // The 18 characters are "<toc>\r\n" (7), "<items>\r\n" (9) and "<i" (2): the root tag comes
    // first, then the group named in Groups.Add.
    EXPECT_EQ(text.substr(0, 18), "<toc>\r\n<items>\r\n<i");
    // Element names are entity-encoded inside the name attribute.
    EXPECT_NE(text.find("<item name=\"Alps &amp; &lt;Lakes&gt;\">"), std::string::npos);
    Catalogue back;
    std::string none;
    auto reader = CatalogueFiler(back, none);
    ASSERT_TRUE(reader->LoadFromText(text));
    ASSERT_EQ(back.items.Count(), 2);
    EXPECT_EQ(back.items.Item(0)->Name(), "Alps & <Lakes>");
    EXPECT_EQ(back.items.GetValue("Sea"), "It's blue");
    EXPECT_EQ(static_cast<TitleGroup*>(reader->Groups.Item(0))->info, "\r\na < b\r\n");
}

// "items2" and "item1" begin like "item" but must not be read as elements.
TEST(TagFilerTest, ElementTagsThatOnlyStartTheSameAreNotElements) {
    const std::string text =
        "<toc>\r\n<items>\r\n<items2 name=\"x\">\r\n</items2>\r\n<item1 name=\"y\">\r\n</item1>\r\n"
        "<item name=\"real\">\r\n<title>\r\nR\r\n</title>\r\n</item>\r\n<item "
        "name=\"cut\">\r\n</items>\r\n</toc>";
    Catalogue c;
    std::string none;
    ASSERT_TRUE(CatalogueFiler(c, none)->LoadFromText(text));
    ASSERT_EQ(c.items.Count(), 1);  // the truncated last element ends the scan
    EXPECT_EQ(c.items.Item(0)->Name(), "real");
    EXPECT_EQ(c.items.Item(0)->Value, "R");
}

TEST(TagFilerTest, MissingRootTagFailsAndLeavesTheGroupsUntouched) {
    Catalogue c;
    c.items.SetValue("keep", "me");
    std::string none;
    auto filer = CatalogueFiler(c, none);
    // Even with lmReplace set, a load refused for the missing "<toc>" must leave the existing
    // element in place.
    filer->LoadMode = lmReplace;
    TXRawStringStream s(std::string("<items>\r\n<item name=\"x\">\r\n</item>\r\n</items>"));
    EXPECT_FALSE(filer->LoadFromStream(s));
    // The refusal is reported through GetErrorCode as errRead.
    EXPECT_EQ(GetErrorCode(), errRead);
    ASSERT_EQ(c.items.Count(), 1);
    EXPECT_EQ(c.items.Item(0)->Name(), "keep");
}

// A list element names its class in a "class" tag; one that names a registered class the list does not hold
// makes no element, and the elements after it are read.
TEST(TagFilerTest, ListElementsOfTheWrongKindAreSkipped) {
    // Registration lets the filer look up the names written in the "class" tags.
    RegisterStorageClasses();
    const std::string text =
        "<toc>\r\n<items>\r\n"
        "<item name=\"a\"><class>TXNameValueItem</class>\r\n<title>\r\nA\r\n</title>\r\n</item>\r\n"
        "<item name=\"b\"><class>TXStringItem</class>\r\n<title>\r\nB\r\n</title>\r\n</item>\r\n"
        "<item name=\"c\"><class>TXNoSuchClass</class>\r\n<title>\r\nC\r\n</title>\r\n</item>\r\n"
        "<item name=\"d\"><class>TXNameValueItem</class>\r\n<title>\r\nD\r\n</title>\r\n</item>\r\n"
        "</items>\r\n</toc>";
    Catalogue c;
    TXTypedObjectList list(TXNameValueItem::StaticClass());
    TXTagFiler filer;
    filer.RootTag = "toc";
    filer.Prepare(&c, 0);
    // The group gets no collection (nullptr) and loads into the typed list instead, which holds
    // only TXNameValueItem.
    filer.Groups.Add<TitleGroup>(&filer, &c, "items", nullptr, &list);
    ASSERT_TRUE(filer.LoadFromText(text));
    // Only a and d are kept: b names a registered class of another kind, and c names no registered
    // class.
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(static_cast<TXNameValueItem*>(list.Item(0))->Value, "A");
    EXPECT_EQ(static_cast<TXNameValueItem*>(list.Item(1))->Value, "D");
}

}  // namespace
}  // namespace vx
