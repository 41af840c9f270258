/*
 * Tests writing objects as XML, indented XML, the textual form and zlib-compressed XML, and
 * reading them back through CreateSerialisedObject, ReadSerialisedObject and SerialisedClassName.
 * SetUp registers the test and storage classes before each test, because the readers create
 * objects by registered class name. Some tests register further local classes (Holder, TXCounted,
 * Shelf) before they read. The readers are expected to skip unknown, malformed or wrongly typed
 * entries and go on with the rest, and failures are checked through the shared error code.
 */
#include <gtest/gtest.h>

#include <limits>

#include <cctype>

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
    // Both registrations run before every test: without them every class name in the stored texts
    // would resolve to nothing and CreateSerialisedObject would fail as it does for an unknown
    // class.
    void SetUp() override {
        TXTestAll::Register();
        RegisterStorageClasses();
    }
};

// FillAll sets every property, so any property lost or altered in one form changes Describe's
// text; the same expected text is compared for all four forms.
TEST_F(ObjectFormTest, EveryPropertyKindRoundTripsThroughBothForms) {
    auto src = MakeOwned<TXTestAll>();
    src->FillAll();
    const std::string expected = test::Describe(*src);
    struct Form {
        const char* name;
        std::string text;
    };
    // The compressed form is handed to the reader as it is, so CreateSerialisedObject and
    // SerialisedClassName must recognise zlib data themselves, as PlainSerialisedText does in
    // SerialisedTextDetection.
    for (const Form& f :
         {Form{"xml", WriteObjectXml(*src)}, Form{"xml indented", WriteObjectXml(*src, true)},
          Form{"text", WriteObjectText(*src)}, Form{"compressed xml", ZCompress(WriteObjectXml(*src))}}) {
        std::unique_ptr<TXObject> back = CreateSerialisedObject(f.text);
        ASSERT_NE(back, nullptr) << f.name;
        EXPECT_EQ(test::Describe(*back), expected) << f.name << "\n" << f.text;
        EXPECT_EQ(SerialisedClassName(f.text), "TXTestAll") << f.name;
    }
    // Strings of white space alone (a date separator of one space) come back as they were, not as nothing.
    for (const std::string title : {" ", "  ", "\t", " x "}) {
        // Title is changed on the filled source, so these round trips carry the other properties
        // too; " x " checks that spaces around other text are kept as well.
        src->Title = title;
        for (const std::string& text :
             {WriteObjectXml(*src), WriteObjectXml(*src, true), WriteObjectText(*src)}) {
            std::unique_ptr<TXObject> back = CreateSerialisedObject(text);
            ASSERT_NE(back, nullptr) << text;
            EXPECT_EQ(static_cast<TXTestAll*>(back.get())->Title, title) << text;
        }
    }
    // Floats that are no finite number come back as they were written.
    for (double v : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        src->Scale = v;
        for (const std::string& text : {WriteObjectXml(*src), WriteObjectText(*src)}) {
            std::unique_ptr<TXObject> back = CreateSerialisedObject(text);
            ASSERT_NE(back, nullptr) << text;
            // EXPECT_EQ compares exactly, which holds for infinities; NaN is not among the cases
            // since it never equals itself.
            EXPECT_EQ(static_cast<TXTestAll*>(back.get())->Scale, v) << text;
        }
    }
}

// The exact bytes fix the layout: a declaration ended by CRLF, a root objects element, a wrapper o
// with an empty name carrying ObjClassName, and the object as a nested o named Obj; only Size is
// written because everything else keeps its default.
TEST_F(ObjectFormTest, XmlDocumentLayout) {
    auto o = MakeOwned<test::TXTestSub>();
    o->Size = 5;
    EXPECT_EQ(WriteObjectXml(*o),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "<objects><o name=\"\"><p name=\"ObjClassName\">TXTestSub</p><o name=\"Obj\">"
              "<p name=\"Size\">5</p></o></o></objects>\r\n");
}

// Only I32 differs from its default, so I8 and the unset Sub object are left out of both forms,
// while the object list Parts is still written.
TEST_F(ObjectFormTest, DefaultsAreNotWrittenAndMissingPropertiesKeepTheirValue) {
    auto o = MakeOwned<TXTestAll>();
    o->I32 = 1;
    std::string xml = WriteObjectXml(*o);
    EXPECT_EQ(xml.find("name=\"I8\""), std::string::npos);
    EXPECT_EQ(xml.find("name=\"Sub\""), std::string::npos);
    EXPECT_NE(xml.find("name=\"Parts\""), std::string::npos);  // object lists are always written
    auto target = MakeOwned<TXTestAll>();
    target->I8 = 42;
    // Reading into an object whose I8 is already 42 shows that a property absent from the text is
    // not reset to a default.
    ASSERT_TRUE(ReadSerialisedObject(xml, *target));
    EXPECT_EQ(target->I8, 42);
    std::string text = WriteObjectText(*o);
    EXPECT_EQ(text.find("I8"), std::string::npos);
}

// An unknown property, a non-numeric integer, a valid U16, an unknown enum word and an unknown
// nested object come in that order; U16 reaching 12 between bad entries shows the reader continues
// past them.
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
    // The unknown word tkBad leaves Kind as the freshly created object had it.
    EXPECT_EQ(all->Kind, test::tkOne);
}

TEST_F(ObjectFormTest, DateTimesOutsideTheShownYearsAreRefusedByBothForms) {
    struct Case {
        const char* text;
        double value;  // refused texts leave 0, as other bad numbers do
    };
    const Case cases[] = {
        {"inf", 0},
        {"-inf", 0},
        {"nan", 0},
        {"1e300", 0},
        {"-1e300", 0},
        {"2958466", 0},            // 1 January 10000
        {"-693594", 0},            // 31 December of the year 0
        {"-693593", -693593},      // 1 January 0001
        {"2958465.5", 2958465.5},  // 31 December 9999, noon
        {"46368.75", 46368.75},
    };
    for (const Case& c : cases) {
        const std::string value = c.text;
        // The textual form takes a sign and a word as two tokens; quoted, the value is one.
        const std::string textValue = value[0] == '-' && !std::isdigit(static_cast<unsigned char>(value[1]))
                                          ? "'" + value + "'"
                                          : value;
        // For "-inf" the second character is a letter, so the text form gets '-inf' in quotes;
        // "-693593" has a digit there and stays bare, and "inf" has no sign at all. Every case
        // text has at least two characters, so value[1] exists.
        const std::string forms[] = {
            "<?xml version=\"1.0\"?><objects><o name=\"\"><p name=\"ObjClassName\">TXTestAll</p><o "
            "name=\"Obj\">"
            "<p name=\"When\">" +
                value + "</p><p name=\"U16\">12</p></o></o></objects>",
            "object TXObjectComponent\r\n  ObjClassName = 'TXTestAll'\r\n  Obj.When = " + textValue +
                "\r\n  Obj.U16 = 12\r\nend\r\n",
        };
        for (const std::string& form : forms) {
            std::unique_ptr<TXObject> o = CreateSerialisedObject(form);
            ASSERT_NE(o, nullptr) << form;
            auto* all = static_cast<TXTestAll*>(o.get());
            // The kept values such as 2958465.5 and 46368.75 are exact in binary, so an exact
            // comparison needs no tolerance.
            EXPECT_EQ(all->When, c.value) << form;
            EXPECT_EQ(all->U16, 12) << form;  // the reader goes on after a refused value
        }
    }
}

// Covers an unregistered class in both forms, text that is neither form, an empty string and XML
// cut off inside a tag; each must give null and errRead.
TEST_F(ObjectFormTest, UnknownClassAndGarbageFailWithCode44) {
    for (const std::string& text :
         {std::string("<objects><o name=\"\"><p name=\"ObjClassName\">TXNoSuch</p></o></objects>"),
          std::string("object TXObjectComponent\r\n  ObjClassName = 'TXNoSuch'\r\nend\r\n"),
          std::string("garbage"), std::string(), std::string("<?xml version=\"1.0\"?><objects><o")}) {
        // The error code stays set between calls, so it is cleared first to show that this call is
        // the one that set it.
        ClearError();
        EXPECT_EQ(CreateSerialisedObject(text), nullptr) << text;
        EXPECT_EQ(GetErrorCode(), errRead) << text;
    }
}

// One text covers the textual syntax: doubled quotes, #13#10 character codes, + joining a string
// across lines, a #$ hex code point, a set in brackets, a dotted path into Sub, hex data in braces
// over several lines, a string list in parentheses, and a nested object block that is skipped.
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
    // The expected mask 0b110 holds the two bits set for tkOne and tkTwo.
    EXPECT_EQ(all->Kinds, 0b110);
    EXPECT_EQ(all->Sub->Size, 3);
    // The hex digits in braces are joined across the line break: 0102 and FF give three bytes.
    EXPECT_EQ(all->Data, "\x01\x02\xFF");
    EXPECT_EQ(all->Lines, (TXStrings{"a", "b"}));
}

// A stored class with a single collection property; tests register it themselves before reading it
// back by name.
class Holder : public TXPersistent {
    VX_CLASS(Holder, TXPersistent)
public:
    static void DescribeProperties(TXPropertyList& p) {
        TXPropertyBuilder<Holder> bld(p);
        bld.Collection("Items", &Holder::Items);
    }
    TXObjectCollection Items;
};

// Items are written with their own class names, so reading back creates a TXTestSub and a
// TXTestAll in that order; TakeObjects moves them into list and leaves the collection empty.
TEST_F(ObjectFormTest, PolymorphicCollectionHandsItsObjectsOn) {
    auto coll = MakeOwned<TXObjectCollection>();
    auto* a = New<test::TXTestSub>();
    a->Size = 1;
    coll->AddObject(a);
    auto* b = New<TXTestAll>();
    b->I32 = 2;
    coll->AddObject(b);
    // Holder must be registered before CreateSerialisedObject, which creates the wrapped object by
    // its class name.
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
    // Both collections only hold a and b, so the test frees them itself.
    delete a;
    delete b;
}

// A registered class that is no stored object; it counts how often it was made.
class TXCounted : public TXObject {
    VX_CLASS(TXCounted, TXObject)
public:
    // Counting in the constructor shows whether a reader built an instance and discarded it, not
    // only whether it kept one.
    TXCounted() { ++made; }
    static inline int made = 0;
};

// A typed list of TXTestSub and a plain list.
class Shelf : public TXPersistent {
    VX_CLASS(Shelf, TXPersistent)
public:
    static void DescribeProperties(TXPropertyList& p) {
        TXPropertyBuilder<Shelf> bld(p);
        bld.ObjectList("Subs", &Shelf::Subs);
        bld.ObjectList("Loose", &Shelf::Loose);
    }
    // Giving the typed list TXTestSub's class is what makes the reader refuse elements of other
    // classes in Subs.
    TXTypedObjectList Subs{test::TXTestSub::StaticClass()};
    TXObjectList Loose;
};

// Joins class names with single spaces, e.g. "TXTestSub TXTestSub" for two items, so one
// comparison checks both count and order.
std::string Classes(const TXObjectList& list) {
    std::string out;
    for (int i = 0; i < list.Count(); ++i) out += (i ? " " : "") + list.Item(i)->ClassName();
    return out;
}

// An element that names a registered class of the wrong kind is skipped like one of an unknown class: the
// typed list takes only TXTestSub, the plain list only stored objects; the elements after it are read.
TEST_F(ObjectFormTest, ListElementsOfTheWrongKindAreSkipped) {
    // TXCounted is registered so its name resolves; it is then refused for being no stored object
    // rather than for being unknown.
    TXClassRegistry::RegisterClasses<TXCounted, Shelf>();
    const std::string xml =
        "<?xml version=\"1.0\"?><objects><o name=\"\"><p name=\"ObjClassName\">Shelf</p><o name=\"Obj\">"
        "<o name=\"Subs\"><i type=\"TXTestSub\"><p name=\"Size\">1</p></i>"
        "<i type=\"TXStringItem\"><p name=\"Size\">2</p></i>"
        "<i type=\"TXTestSub\"><p name=\"Size\">3</p></i></o>"
        "<o name=\"Loose\"><i type=\"TXStringItem\"/><i type=\"TXCounted\"/><i type=\"TXTestSub\"/></o>"
        "</o></o></objects>";
    // The text form lists items between < and >, each naming its class in ObjClassName; the
    // trailing Child block also names TXCounted and must be ignored without creating one.
    const std::string text =
        "object TXObjectComponent\r\n"
        "  ObjClassName = 'Shelf'\r\n"
        "  Obj.Subs = <\r\n"
        "    item\r\n      ObjClassName = 'TXTestSub'\r\n      Size = 1\r\n    end\r\n"
        "    item\r\n      ObjClassName = 'TXStringItem'\r\n      Size = 2\r\n    end\r\n"
        "    item\r\n      ObjClassName = 'TXTestSub'\r\n      Size = 3\r\n    end>\r\n"
        "  Obj.Loose = <\r\n"
        "    item\r\n      ObjClassName = 'TXStringItem'\r\n    end\r\n"
        "    item\r\n      ObjClassName = 'TXCounted'\r\n    end\r\n"
        "    item\r\n      ObjClassName = 'TXTestSub'\r\n    end>\r\n"
        "  object Child: TButton\r\n    ObjClassName = 'TXCounted'\r\n  end\r\n"
        "end\r\n";
    for (const std::string& stored : {xml, text}) {
        // Reset for each form, so a count above 0 points at the form that built an instance.
        TXCounted::made = 0;
        std::unique_ptr<TXObject> o = CreateSerialisedObject(stored);
        ASSERT_NE(o, nullptr) << stored;
        auto& shelf = static_cast<Shelf&>(*o);
        // ASSERT stops the loop body before Item(1) is used when fewer than two objects were read.
        ASSERT_EQ(Classes(shelf.Subs), "TXTestSub TXTestSub") << stored;
        EXPECT_EQ(static_cast<test::TXTestSub*>(shelf.Subs.Item(0))->Size, 1);
        EXPECT_EQ(static_cast<test::TXTestSub*>(shelf.Subs.Item(1))->Size, 3);
        // TXStringItem, refused from Subs, is kept in Loose, while TXCounted is dropped there
        // without ever being constructed.
        EXPECT_EQ(Classes(shelf.Loose), "TXStringItem TXTestSub") << stored;
        EXPECT_EQ(TXCounted::made, 0) << stored;
    }
}

// The wrapper and the polymorphic item create only stored objects.
TEST_F(ObjectFormTest, ObjectsOfAClassThatIsNoStoredObjectAreRefused) {
    TXClassRegistry::RegisterClasses<TXCounted, Holder>();
    TXCounted::made = 0;
    for (const std::string& text :
         {std::string("<?xml version=\"1.0\"?><objects><o name=\"\"><p "
                      "name=\"ObjClassName\">TXCounted</p></o></objects>"),
          std::string("object TXObjectComponent\r\n  ObjClassName = 'TXCounted'\r\nend\r\n")}) {
        ClearError();
        EXPECT_EQ(CreateSerialisedObject(text), nullptr) << text;
        EXPECT_EQ(GetErrorCode(), errRead) << text;
        // The name is still reported for a refused class, because SerialisedClassName only reads
        // the text.
        EXPECT_EQ(SerialisedClassName(text), "TXCounted") << text;
    }
    // Naming a class that is no stored object leaves Obj null; naming a stored class gives an
    // object.
    TXObjectComponent wrapper;
    wrapper.SetObjClassName("TXCounted");
    EXPECT_EQ(wrapper.Obj(), nullptr);
    wrapper.SetObjClassName("TXTestSub");
    EXPECT_NE(wrapper.Obj(), nullptr);

    // The first item names TXCounted and is dropped, the second is read, so one TXTestSub with
    // Size 4 comes back and no TXCounted is built on the way.
    const std::string holder =
        "<?xml version=\"1.0\"?><objects><o name=\"\"><p name=\"ObjClassName\">Holder</p><o name=\"Obj\"><o "
        "name=\"Items\">"
        "<i name=\"\"><p name=\"ObjClassName\">TXCounted</p></i>"
        "<i name=\"\"><p name=\"ObjClassName\">TXTestSub</p><o name=\"Obj\"><p name=\"Size\">4</p></o></i>"
        "</o></o></o></objects>";
    std::unique_ptr<TXObject> back = CreateSerialisedObject(holder);
    ASSERT_NE(back, nullptr);
    TXObjectList list;
    static_cast<Holder*>(back.get())->Items.TakeObjects(list);
    ASSERT_EQ(Classes(list), "TXTestSub");
    EXPECT_EQ(static_cast<test::TXTestSub*>(list.Item(0))->Size, 4);
    EXPECT_EQ(TXCounted::made, 0);
}

// Only the wrapper's own class name counts, written with entities or not.
TEST_F(ObjectFormTest, XmlClassNameIsTheWrappersOwn) {
    // The ObjClassName inside Obj is passed over and &amp; is decoded; with no name at wrapper
    // level, or a value cut off before its closing tag, the result is empty.
    EXPECT_EQ(SerialisedClassName("<?xml version=\"1.0\"?><objects><o name=\"\"><o name=\"Obj\"><p "
                                  "name=\"ObjClassName\">Inner</p></o>"
                                  "<p name=\"ObjClassName\">A&amp;B</p></o></objects>"),
              "A&B");
    EXPECT_EQ(
        SerialisedClassName(
            "<?xml version=\"1.0\"?><objects><o name=\"\"><o name=\"Obj\"><p name=\"ObjClassName\">Inner</p>"
            "</o></o></objects>"),
        "");
    EXPECT_EQ(
        SerialisedClassName("<?xml version=\"1.0\"?><objects><o name=\"\"><p name=\"ObjClassName\">Cut"), "");
}

// PlainSerialisedText returns XML as it stands, with or without a UTF-8 byte order mark, inflates
// zlib data, and gives an empty string for anything else.
TEST_F(ObjectFormTest, SerialisedTextDetection) {
    std::string xml = WriteObjectXml(test::TXTestSub());
    EXPECT_EQ(PlainSerialisedText(xml), xml);
    EXPECT_EQ(PlainSerialisedText("\xEF\xBB\xBF<?xml"), "\xEF\xBB\xBF<?xml");
    EXPECT_EQ(PlainSerialisedText(ZCompress(xml)), xml);
    EXPECT_EQ(PlainSerialisedText("not zlib"), "");
    std::string hex;
    // HexToBytes takes both letter cases; it refuses a non-hex character and an odd number of
    // digits.
    EXPECT_TRUE(HexToBytes("0aFf", hex));
    EXPECT_EQ(hex, "\x0a\xff");
    EXPECT_FALSE(HexToBytes("0g", hex));
    EXPECT_FALSE(HexToBytes("abc", hex));
}

}  // namespace
}  // namespace vx
