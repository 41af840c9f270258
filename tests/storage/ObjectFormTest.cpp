#include <gtest/gtest.h>

#include "mock/AllKinds.h"
#include "vexa/core/XErrors.h"
#include "vexa/core/XStrings.h"
#include "vexa/storage/XObjectForm.h"
#include "vexa/storage/XStreams.h"

namespace vx {
namespace {

using test::TXTestAll;

class ObjectFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        TXTestAll::Register();
        RegisterStorageClasses();
    }
};

TEST_F(ObjectFormTest, EveryPropertyKindRoundTripsThroughBothForms) {
    auto src = MakeOwned<TXTestAll>();
    src->FillAll();
    const std::string expected = test::Describe(*src);
    struct Form {
        const char* name;
        std::string text;
    };
    for (const Form& f :
         {Form{"xml", WriteObjectXml(*src)}, Form{"xml indented", WriteObjectXml(*src, true)},
          Form{"text", WriteObjectText(*src)}, Form{"compressed xml", ZCompress(WriteObjectXml(*src))}}) {
        std::unique_ptr<TXObject> back = CreateSerialisedObject(f.text);
        ASSERT_NE(back, nullptr) << f.name;
        EXPECT_EQ(test::Describe(*back), expected) << f.name << "\n" << f.text;
        EXPECT_EQ(SerialisedClassName(f.text), "TXTestAll") << f.name;
    }
}

TEST_F(ObjectFormTest, XmlDocumentLayout) {
    auto o = MakeOwned<test::TXTestSub>();
    o->Size = 5;
    EXPECT_EQ(WriteObjectXml(*o),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "<objects><o name=\"\"><p name=\"ObjClassName\">TXTestSub</p><o name=\"Obj\">"
              "<p name=\"Size\">5</p></o></o></objects>\r\n");
}

TEST_F(ObjectFormTest, DefaultsAreNotWrittenAndMissingPropertiesKeepTheirValue) {
    auto o = MakeOwned<TXTestAll>();
    o->I32 = 1;
    std::string xml = WriteObjectXml(*o);
    EXPECT_EQ(xml.find("name=\"I8\""), std::string::npos);
    EXPECT_EQ(xml.find("name=\"Sub\""), std::string::npos);
    EXPECT_NE(xml.find("name=\"Parts\""), std::string::npos);  // object lists are always written
    auto target = MakeOwned<TXTestAll>();
    target->I8 = 42;
    ASSERT_TRUE(ReadSerialisedObject(xml, *target));
    EXPECT_EQ(target->I8, 42);
    std::string text = WriteObjectText(*o);
    EXPECT_EQ(text.find("I8"), std::string::npos);
}

TEST_F(ObjectFormTest, UnknownAndBadPropertiesAreSkipped) {
    const std::string xml =
        "<?xml version=\"1.0\"?><objects><o name=\"\"><p name=\"ObjClassName\">TXTestAll</p><o name=\"Obj\">"
        "<p name=\"Nope\">1</p><p name=\"I32\">abc</p><p name=\"U16\">12</p><p name=\"Kind\">tkBad</p>"
        "<o name=\"Missing\"><p name=\"X\">1</p></o></o></o></objects>";
    std::unique_ptr<TXObject> o = CreateSerialisedObject(xml);
    ASSERT_NE(o, nullptr);
    auto* all = static_cast<TXTestAll*>(o.get());
    EXPECT_EQ(all->I32, 0);  // bad integer text gives 0
    EXPECT_EQ(all->U16, 12);
    EXPECT_EQ(all->Kind, test::tkOne);
}

TEST_F(ObjectFormTest, UnknownClassAndGarbageFailWithCode44) {
    for (const std::string& text :
         {std::string("<objects><o name=\"\"><p name=\"ObjClassName\">TXNoSuch</p></o></objects>"),
          std::string("object TXObjectComponent\r\n  ObjClassName = 'TXNoSuch'\r\nend\r\n"),
          std::string("garbage"), std::string(), std::string("<?xml version=\"1.0\"?><objects><o")}) {
        ClearError();
        EXPECT_EQ(CreateSerialisedObject(text), nullptr) << text;
        EXPECT_EQ(GetErrorCode(), errRead) << text;
    }
}

TEST_F(ObjectFormTest, TextFormStringsAndContinuations) {
    const std::string text =
        "object TXObjectComponent\r\n"
        "  ObjClassName = 'TXTestAll'\r\n"
        "  Obj.Title = 'it''s'#13#10'two' +\r\n"
        "    ' lines'#$263A\r\n"
        "  Obj.Kinds = [tkOne, tkTwo]\r\n"
        "  Obj.Sub.Size = 3\r\n"
        "  Obj.Data = {\r\n    0102\r\n    FF}\r\n"
        "  Obj.Lines.Strings = (\r\n    'a'\r\n    'b')\r\n"
        "  object Child: TButton\r\n    Caption = 'ignored'\r\n  end\r\n"
        "end\r\n";
    std::unique_ptr<TXObject> o = CreateSerialisedObject(text);
    ASSERT_NE(o, nullptr);
    auto* all = static_cast<TXTestAll*>(o.get());
    EXPECT_EQ(all->Title, "it's\r\ntwo lines☺");
    EXPECT_EQ(all->Kinds, 0b110);
    EXPECT_EQ(all->Sub->Size, 3);
    EXPECT_EQ(all->Data, "\x01\x02\xFF");
    EXPECT_EQ(all->Lines, (TXStrings{"a", "b"}));
}

class Holder : public TXPersistent {
    VX_CLASS(Holder, TXPersistent)
public:
    static void DescribeProperties(TXPropertyList& p) {
        TXPropertyBuilder<Holder> bld(p);
        bld.Collection("Items", &Holder::Items);
    }
    TXObjectCollection Items;
};

TEST_F(ObjectFormTest, PolymorphicCollectionHandsItsObjectsOn) {
    auto coll = MakeOwned<TXObjectCollection>();
    auto* a = New<test::TXTestSub>();
    a->Size = 1;
    coll->AddObject(a);
    auto* b = New<TXTestAll>();
    b->I32 = 2;
    coll->AddObject(b);
    TXClassRegistry::RegisterClasses<Holder>();
    auto h = MakeOwned<Holder>();
    h->Items.Assign(coll.get());  // the copies share the objects (an item never frees a handed object)
    std::string xml = WriteObjectXml(*h);
    std::unique_ptr<TXObject> back = CreateSerialisedObject(xml);
    ASSERT_NE(back, nullptr);
    TXObjectList list;
    static_cast<Holder*>(back.get())->Items.TakeObjects(list);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(static_cast<test::TXTestSub*>(list.Item(0))->Size, 1);
    EXPECT_EQ(static_cast<TXTestAll*>(list.Item(1))->I32, 2);
    EXPECT_EQ(static_cast<Holder*>(back.get())->Items.Count(), 0);
    delete a;
    delete b;
}

TEST_F(ObjectFormTest, SerialisedTextDetection) {
    std::string xml = WriteObjectXml(test::TXTestSub());
    EXPECT_EQ(PlainSerialisedText(xml), xml);
    EXPECT_EQ(PlainSerialisedText("\xEF\xBB\xBF<?xml"), "\xEF\xBB\xBF<?xml");
    EXPECT_EQ(PlainSerialisedText(ZCompress(xml)), xml);
    EXPECT_EQ(PlainSerialisedText("not zlib"), "");
    std::string hex;
    EXPECT_TRUE(HexToBytes("0aFf", hex));
    EXPECT_EQ(hex, "\x0a\xff");
    EXPECT_FALSE(HexToBytes("0g", hex));
    EXPECT_FALSE(HexToBytes("abc", hex));
}

}  // namespace
}  // namespace vx
