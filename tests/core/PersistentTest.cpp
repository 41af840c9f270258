/*
 * Tests for the property model and persistence layer. Classes describe their properties with
 * defaults and text conversion, and an object counts as empty while every property holds its
 * default. The tests also cover Assign and AssignContent copying, the class registry, change
 * brackets, and collections with their merge and language lookups. Sorted object lists, procedure
 * lists and Windows-1252 text conversion close the file; TXTestAll and its sub-object come from
 * the mock header.
 */
#include <gtest/gtest.h>

#include "mock/AllKinds.h"
#include "vexa/core/XCollections.h"
#include "vexa/core/XStrings.h"

namespace vx {
namespace {

using test::tkOne;
using test::TXTestAll;
using test::TXTestSub;

TEST(PropertyModelTest, NewObjectHoldsItsDefaultsAndIsEmpty) {
    auto o = MakeOwned<TXTestAll>();
    // A new object starts with its declared defaults, not with zero values.
    EXPECT_EQ(o->I8, -3);
    EXPECT_EQ(o->U16, 500);
    EXPECT_TRUE(o->Flag);
    EXPECT_EQ(o->Kind, tkOne);
    EXPECT_FLOAT_EQ(o->Ratio, 0.5f);
    EXPECT_EQ(o->Title, "untitled");
    EXPECT_EQ(o->Color, clNone);
    EXPECT_EQ(o->Sub->Size, 12);
    // Empty means every property, the sub-object's included, holds its default.
    EXPECT_TRUE(o->IsEmpty());
    o->Sub->Size = 13;  // a changed sub-object makes the owner non-empty
    EXPECT_FALSE(o->IsEmpty());
    // Reset returns every property, the sub-object included, to its default.
    o->Reset();
    EXPECT_TRUE(o->IsEmpty());
    // An entry in the text collection counts as content too.
    o->Texts.SetText(9, "x");
    EXPECT_FALSE(o->IsEmpty());
}

TEST(PropertyModelTest, ValueTextsRoundTrip) {
    auto o = MakeOwned<TXTestAll>();
    struct Case {
        const char* prop;
        const char* text;
    };
    // Each text must come back unchanged. 9007199254740993 is 2^53 + 1, which a double cannot
    // hold, so the I64 text is converted without passing through a double; 0.30000000000000004
    // shows that doubles are written with enough digits to round-trip.
    const std::vector<Case> cases = {
        {"I8", "-128"},
        {"U16", "65535"},
        {"I32", "-2147483648"},
        {"I64", "9007199254740993"},
        {"Flag", "False"},
        {"Kind", "tkTwo"},
        {"Kinds", "[tkNone,tkTwo]"},
        {"Ratio", "0.1"},
        {"Scale", "1e+300"},
        {"When", "46368.75"},
        {"Title", "Grüße & <tags>"},
        {"Color", "16711680"},
        {"Lines", "a\r\nb\r\n"},
        {"Name", "main"},
        {"Kinds", "[]"},
        {"Scale", "0.30000000000000004"},
    };
    const TXPropertyList& props = o->ClassType().Properties();
    for (const Case& c : cases) {
        const TXPropInfo* p = props.Find(c.prop);
        ASSERT_NE(p, nullptr) << c.prop;
        // FromText returns whether the text was accepted, and ToText must reproduce the same text.
        EXPECT_TRUE(props::FromText(*o, *p, c.text)) << c.prop;
        EXPECT_EQ(props::ToText(*o, *p), c.text) << c.prop;
    }
}

TEST(PropertyModelTest, BadTextsAreRefusedAndLeaveZeroOrTheOldValue) {
    auto o = MakeOwned<TXTestAll>();
    const TXPropertyList& props = o->ClassType().Properties();
    // Trailing garbage makes the whole text refused.
    EXPECT_FALSE(props::FromText(*o, *props.Find("I32"), "12x"));
    EXPECT_EQ(o->I32, 0);  // bad integer text gives 0
    EXPECT_FALSE(props::FromText(*o, *props.Find("Kind"), "tkNine"));
    EXPECT_EQ(o->Kind, tkOne);  // unknown identifier keeps the value
    // A comma is not accepted as the decimal separator, and a refused float text leaves 0.
    EXPECT_FALSE(props::FromText(*o, *props.Find("Scale"), "1,5"));
    EXPECT_EQ(o->Scale, 0.0);
    // An out-of-range integer is accepted and wrapped to the 8-bit width: 300 - 256 = 44.
    EXPECT_TRUE(props::FromText(*o, *props.Find("I8"), "300"));
    EXPECT_EQ(o->I8, 44);  // narrowed to the property's width
}

TEST(PropertyModelTest, DateTimeTextsOutsideTheShownYearsAreRefused) {
    auto o = MakeOwned<TXTestAll>();
    const TXPropInfo& when = *o->ClassType().Properties().Find("When");
    struct Case {
        const char* text;
        bool accepted;
        double value;  // what the property holds afterwards
    };
    // Non-finite and huge values are refused, and a fraction that rounds up past the upper end of
    // the range is refused too.
    const std::vector<Case> cases = {
        {"inf", false, 0},
        {"-inf", false, 0},
        {"INF", false, 0},
        {"nan", false, 0},
        {"NAN", false, 0},
        {"1e300", false, 0},
        {"-1e300", false, 0},
        {"1e400", false, 0},
        {"2958466", false, 0},                           // 1 January 10000
        {"2958465.9999999999", false, 0},                // rounds to 1 January 10000
        {"-693594", false, 0},                           // 31 December of the year 0
        {"-693593", true, -693593},                      // 1 January 0001
        {"-693593.75", true, -693593.75},                // 1 January 0001, 18:00
        {"2958465.999988426", true, 2958465.999988426},  // 31 December 9999, 23:59:59
        {"0", true, 0},
        {"46368.75", true, 46368.75},
    };
    for (const Case& c : cases) {
        // Setting 1 first shows that a refusal writes 0 rather than keeping the old value.
        o->When = 1;
        EXPECT_EQ(props::FromText(*o, when, c.text), c.accepted) << c.text;
        EXPECT_EQ(o->When, c.value) << c.text;
    }
    // Plain floating-point properties keep every number.
    EXPECT_TRUE(props::FromText(*o, *o->ClassType().Properties().Find("Scale"), "1e300"));
}

TEST(PropertyModelTest, PropertiesKeepDeclarationOrderWithAncestorsFirst) {
    const auto& items = TXTestAll::StaticClass().Properties().Items();
    ASSERT_GE(items.size(), 3u);
    // The inherited property Name comes before TXTestAll's own properties, which start with I8.
    EXPECT_EQ(items[0].name, "Name");
    EXPECT_EQ(items[1].name, "I8");
    EXPECT_EQ(items.back().name, "Data");
    EXPECT_EQ(TXLgObject::StaticClass().Properties().Find("LgID")->defOrd, 9);
}

TEST(PersistentTest, AssignCopiesEverythingAndAssignContentKeepsTheOwnName) {
    auto a = MakeOwned<TXTestAll>();
    a->SetName("a");
    a->I32 = 99;
    a->Sub->Size = 20;
    a->Lines = {"x", "y"};
    a->Texts.SetText(7, "Hallo");
    auto b = MakeOwned<TXTestAll>();
    b->SetName("b");
    // AssignContent copies the sub-object, string list and texts but keeps the receiver's name.
    b->AssignContent(a.get());
    EXPECT_EQ(b->Name(), "b");
    EXPECT_EQ(b->I32, 99);
    EXPECT_EQ(b->Sub->Size, 20);
    EXPECT_EQ(b->Lines, a->Lines);
    EXPECT_EQ(b->Texts.GetText(7, false), "Hallo");
    // No assigning or keep-name state flag is left set afterwards.
    EXPECT_EQ(b->State() & (psAssigning | psKeepOwnName), 0);
    // Plain Assign copies the name as well.
    b->Assign(a.get());
    EXPECT_EQ(b->Name(), "a");
}

TEST(PersistentTest, CollectionAssignedFromANonCollectionRaisesTheConversionError) {
    auto item = MakeOwned<TXStringItem>();
    auto coll = MakeOwned<TXStringCollection>();
    try {
        // Assigning an item to a collection raises EConvertError naming both classes.
        coll->Assign(item.get());
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "Cannot assign a TXStringItem to a TXStringCollection");
    }
}

TEST(PersistentTest, ClassRegistryCreatesDefaultObjectsByName) {
    // Classes must be registered before Create can find them by name.
    TXClassRegistry::RegisterClasses<TXTestAll, TXStringItem>();
    std::unique_ptr<TXObject> o(TXClassRegistry::Create("TXTestAll"));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->ClassName(), "TXTestAll");
    // The created object is default-constructed, so Title holds its default.
    EXPECT_EQ(static_cast<TXTestAll*>(o.get())->Title, "untitled");
    // An unknown class name gives nullptr rather than throwing.
    EXPECT_EQ(TXClassRegistry::Create("TXNoSuchClass"), nullptr);
}

TEST(PersistentTest, ManagedPersistentRefusesDestructionWhileReferenced) {
    auto* p = New<TXNamedPersistent>(TXRefCount::Counted);
    p->AddRef();
    // Free is refused while a reference is held.
    EXPECT_THROW(p->Free(), EInvalidOperation);
    p->Release();  // count 0: destroyed
}

TEST(PersistentTest, ChangeBracketsCallTheHandlerOnceAtTheOutermostEnd) {
    auto o = MakeOwned<TXChangeableObject>();
    int changes = 0;
    struct C {
        int* n;
        void On(TXObject*) { ++*n; }
    } c{&changes};
    o->OnChange = TXNotifyEvent::Of<&C::On>(&c);
    o->BeginUpdate();
    o->BeginUpdate();
    // Changed inside two brackets is deferred until the outermost EndUpdate.
    o->Changed();
    o->EndUpdate();
    EXPECT_EQ(changes, 0);
    o->EndUpdate();
    EXPECT_EQ(changes, 1);
    auto src = MakeOwned<TXChangeableObject>();
    src->SetLgID(7);
    // Assign counts as one change and copies the LgID.
    o->Assign(src.get());
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(o->LgID(), 7u);
}

// ---- collections ----

void AddNames(TXCustomCollection& c, std::initializer_list<const char*> names) {
    // Add appends a new default item and returns it.
    for (const char* n : names) c.Add()->SetDisplayName(n);
}

std::vector<std::string> NamesOf(const TXPlatformCollection& c) {
    std::vector<std::string> out;
    for (int i = 0; i < c.Count(); ++i) out.push_back(c.Item(i)->GetDisplayName());
    return out;
}

TEST(CollectionTest, AssignClearsFirstAndAddFromAppends) {
    TXNameValueCollection src, dst;
    AddNames(src, {"x", "y"});
    AddNames(dst, {"old"});
    // AddFrom appends copies after the existing items.
    dst.AddFrom(&src);
    EXPECT_EQ(NamesOf(dst), (std::vector<std::string>{"old", "x", "y"}));
    // Assign clears the destination first.
    dst.Assign(&src);
    EXPECT_EQ(NamesOf(dst), (std::vector<std::string>{"x", "y"}));
}

TEST(CollectionTest, MergeModes) {
    struct Case {
        int mode;
        std::vector<std::string> names;
        std::string valueOfA;
    };
    // dst holds A=old, while src holds a=new and b=nb; names are compared ignoring case, so a
    // matches A. Mode 0 keeps A and adds only b; modes 1 and 7 append everything, the duplicate a
    // included; mode 3 replaces A with src's a and adds b; mode 4 replaces A and adds nothing
    // else.
    const std::vector<Case> cases = {
        {0, {"A", "b"}, "old"}, {1, {"A", "a", "b"}, "old"}, {7, {"A", "a", "b"}, "old"},
        {3, {"a", "b"}, "new"}, {4, {"a"}, "new"},
    };
    for (const Case& c : cases) {
        TXNameValueCollection dst;
        dst.SetValue("A", "old");
        TXNameValueCollection src;
        src.SetValue("a", "new");
        src.SetValue("b", "nb");
        dst.Merge(src, c.mode);
        EXPECT_EQ(NamesOf(dst), c.names) << "mode " << c.mode;
        EXPECT_EQ(dst.GetValue("A"), c.valueOfA) << "mode " << c.mode;
    }
    TXNameValueCollection dst, src;
    dst.SetValue("A", "old");
    src.SetValue("a", "new");
    try {
        // Mode 2 raises on a duplicate and reports the name as spelled in src.
        dst.Merge(src, 2);
        FAIL();
    } catch (const EListError& e) {
        EXPECT_STREQ(e.what(), "Duplicate: a");
    }
}

TEST(CollectionTest, FindForLanguageOrder) {
    struct Case {
        std::vector<uint32_t> entries;
        uint32_t own;
        bool useEnglish;
        int expectedLanguage;  // -1: nothing found
    };
    // Every case queries 0x0407. An exact entry wins over 7, and an entry of 7 or 0 is found when
    // there is no exact one. Entry 9 is found only with useEnglish, an entry in the collection's
    // own language (5) is found, and an empty collection finds nothing.
    const std::vector<Case> cases = {
        {{7, 9}, 0, false, 7},           {{0, 9}, 0, false, 0},  {{9}, 0, false, -1}, {{9}, 0, true, 9},
        {{0x0407, 7}, 0, false, 0x0407}, {{12, 5}, 5, false, 5}, {{9}, 9, true, 9},   {{}, 0, true, -1},
    };
    for (const Case& c : cases) {
        TXStringCollection coll;
        coll.Language().SetLgID(c.own);
        // SetText adds one item per language id.
        for (uint32_t lg : c.entries) coll.SetText(lg, "t" + std::to_string(lg));
        int i = coll.FindForLanguage(0x0407, c.useEnglish);
        // Compares the language id of the found item.
        EXPECT_EQ(i < 0 ? -1 : static_cast<int>(coll.Item(i)->LgID()), c.expectedLanguage);
    }
}

TEST(CollectionTest, StringCollectionTexts) {
    TXStringCollection coll;
    coll.SetText(9, "Hello");
    coll.SetText(7, "Hallo");
    // Setting the text of an existing language replaces it, so the count stays 2.
    coll.SetText(9, "Hi");
    EXPECT_EQ(coll.Count(), 2);
    EXPECT_EQ(coll.GetText(0x0407, true), "Hallo");
    EXPECT_EQ(coll.GetText(0x0407, false), "");
    // Language 12 has no entry; the English flag falls back to 9.
    EXPECT_EQ(coll.GetText(12, true), "Hi");
    EXPECT_FALSE(coll.IsEmpty());
    // Items whose texts are empty count as empty.
    coll.SetText(9, "");
    coll.SetText(7, "");
    EXPECT_TRUE(coll.IsEmpty());
}

TEST(CollectionTest, SortedCollectionSortsAfterAddFrom) {
    typed::TXCollection<TXNameValueItem> sorted;
    // Sorting is switched on before adding, so the items from AddFrom end up in case-insensitive
    // order.
    sorted.SetSorted(true);
    TXNameValueCollection src;
    AddNames(src, {"b", "A", "c"});
    sorted.AddFrom(&src);
    EXPECT_EQ(NamesOf(sorted), (std::vector<std::string>{"A", "b", "c"}));
    // Name lookup ignores case.
    EXPECT_EQ(sorted.IndexOfName("B"), 1);
    TXPersistentCollection localized(TXNameValueItem::StaticClass());
    localized.Add()->SetDisplayName("Ärger");
    EXPECT_EQ(localized.IndexOfName("äRGER"), 0);  // locale-aware lookup
    // An empty name never matches.
    EXPECT_EQ(sorted.IndexOfName(""), -1);
}

TEST(CollectionTest, IntegerAndNameValueLookups) {
    TXIntegerCollection ints;
    ints.AddValue(5);
    ints.AddValue(-1);
    // FindValue returns the item that holds the value, or nullptr.
    EXPECT_EQ(ints.FindValue(-1), ints.Item(1));
    EXPECT_EQ(ints.FindValue(3), nullptr);
    TXNameValueCollection nv;
    nv.SetValue("Class", "TXVTab");
    // The names differ only in case, so this overwrites the existing entry.
    nv.SetValue("class", "TXVNotebook");
    EXPECT_EQ(nv.Count(), 1);
    EXPECT_EQ(nv.GetValue("CLASS"), "TXVNotebook");
    EXPECT_EQ(nv.GetValue("none"), "");
}

TEST(CollectionTest, ChangeableCollectionHearsItsItems) {
    TXChangeablePersistentCollection coll(TXChangeablePersistentItem::StaticClass());
    int changes = 0;
    struct C {
        int* n;
        void On(TXObject*) { ++*n; }
    } c{&changes};
    coll.OnChange = TXNotifyEvent::Of<&C::On>(&c);
    // Adding an item counts as one change of the collection.
    auto* item = static_cast<TXChangeablePersistentItem*>(coll.Add());
    EXPECT_EQ(changes, 1);
    item->BeginUpdate();
    // The item's change inside its own bracket does not reach the collection yet.
    item->Changed();
    EXPECT_EQ(changes, 1);
    // The outermost EndUpdate passes the change on to the collection.
    item->EndUpdate();
    EXPECT_EQ(changes, 2);
}

// ---- object lists ----

class TXNamedEntry : public TXFilerableObject {
    // Persistent entry whose only described property is Value; its name is not among the described
    // properties.
    VX_CLASS(TXNamedEntry, TXFilerableObject)
public:
    static void DescribeProperties(TXPropertyList& p) {
        TXPropertyBuilder<TXNamedEntry> b(p);
        b.Integer("Value", &TXNamedEntry::Value);
    }
    int32_t Value = 0;
};

// Returns a new entry; the tests hand it to a list and do not free it themselves.
TXNamedEntry* Entry(const std::string& name, int value) {
    auto* e = New<TXNamedEntry>();
    e->SetName(name);
    e->Value = value;
    return e;
}

TEST(ObjectListTest, PlaceInsertsOrMovesWithClamping) {
    TXObjectList list;
    TXNamedEntry* a = Entry("a", 1);
    list.Add(a);
    list.Add(Entry("b", 2));
    list.Add(Entry("c", 3));
    // Index 99 is clamped to the last position: with 3 entries, a moves to 2.
    EXPECT_EQ(list.Place(a, 99), 2);
    EXPECT_EQ(list.IndexOf(a), 2);
    TXNamedEntry* d = Entry("d", 4);
    // A negative index is clamped to 0, so d is inserted at the front.
    EXPECT_EQ(list.Place(d, -5), 0);
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.IndexOfName("B"), 1);  // d, b, c, a
}

TEST(ObjectListTest, SortedAddHandlesDuplicatesByMode) {
    // Compare orders entries by Value; Equal decides duplicates by name.
    auto cmp = [](const TXObject* x, const TXObject* y) {
        return static_cast<const TXNamedEntry*>(x)->Value - static_cast<const TXNamedEntry*>(y)->Value;
    };
    auto eq = [](const TXObject* x, const TXObject* y) {
        return static_cast<const TXNamedEntry*>(x)->GetName() ==
               static_cast<const TXNamedEntry*>(y)->GetName();
    };
    for (uint8_t mode : {TXObjectList::dupIgnore, TXObjectList::dupAccept, TXObjectList::dupError}) {
        TXObjectList list;
        list.Compare = cmp;
        list.Equal = eq;
        list.DuplicatesMode = mode;
        list.SetSorted(true);
        list.Add(Entry("c", 3));
        list.Add(Entry("a", 1));
        // b (2) goes between a (1) and c (3), at index 1.
        EXPECT_EQ(list.Add(Entry("b", 2)), 1);
        std::unique_ptr<TXNamedEntry> dup(Entry("a", 1));
        if (mode == TXObjectList::dupError) {
            EXPECT_THROW(list.Add(dup.get()), EListError);
        } else if (mode == TXObjectList::dupIgnore) {
            // An ignored duplicate returns the index of the existing a, and the list does not take
            // it, so the unique_ptr still frees it.
            EXPECT_EQ(list.Add(dup.get()), 0);
            EXPECT_EQ(list.Count(), 3);
        } else {
            // An accepted duplicate passes to the list, hence release.
            list.Add(dup.release());
            EXPECT_EQ(list.Count(), 4);
        }
    }
}

TEST(ObjectListTest, AssignCopiesPersistentEntriesOnly) {
    TXObjectList src;
    src.Add(Entry("x", 5));
    // A plain TXObject, not a persistent one.
    src.Add(new TXObject);  // not persistent: skipped
    src.LgObject().SetLgID(7);
    TXObjectList dst;
    dst.Add(Entry("old", 1));
    // Assign drops the old entry and copies the persistent entries as new objects, along with the
    // language id.
    dst.Assign(&src);
    ASSERT_EQ(dst.Count(), 1);
    EXPECT_EQ(static_cast<TXNamedEntry*>(dst.Item(0))->Value, 5);
    EXPECT_NE(dst.Item(0), src.Item(0));
    EXPECT_EQ(dst.LgObject().LgID(), 7u);
    EXPECT_FALSE(dst.IsEmpty());
    dst.DeleteByName("x");  // the name is not copied by Assign (it is not stored)
    EXPECT_EQ(dst.Count(), 1);
}

TEST(ProcedureListTest, RegisteringCallsAtOnceUnlessSuspended) {
    int calls = 0;
    TXAnyProcedureList list;
    struct P {
        int* n;
        void Call() { ++*n; }
        void Fail() { throw std::runtime_error("x"); }
    } p{&calls};
    list.Add(TXAnyProcedureList::Proc::Of<&P::Call>(&p));
    // Add calls the procedure at once while the list is not suspended.
    EXPECT_EQ(calls, 1);
    list.Suspend();
    list.Add(TXAnyProcedureList::Proc::Of<&P::Fail>(&p));
    list.Add(TXAnyProcedureList::Proc::Bind(&p, [&] { ++calls; }));
    // While the list is suspended, Add only registers the procedures.
    EXPECT_EQ(calls, 1);
    list.Resume();
    // CallAll runs in order: Call raises the count to 2, Fail throws, and the third procedure is
    // not reached.
    EXPECT_FALSE(list.CallAll());  // stops at the failing one
    EXPECT_EQ(calls, 2);
}

TEST(StringsTest, AnsiConversionRoundTripsWindows1252) {
    std::string ansi;
    // Every byte from 0x20 to 0xFF.
    for (int c = 0x20; c < 0x100; ++c) ansi += static_cast<char>(c);
    std::string utf8 = AnsiToUtf8(ansi);
    // In Windows-1252 the byte 0x80 maps to the euro sign.
    EXPECT_NE(utf8.find("€"), std::string::npos);
    EXPECT_EQ(Utf8ToAnsi(utf8), ansi);
    // Each character outside the code page becomes one '?'.
    EXPECT_EQ(Utf8ToAnsi("日本"), "??");
    // Comparison ignores case across Latin and Greek letters.
    EXPECT_TRUE(SameTextLocale("ŽLUŤOUČKÝ Ωμέγα", "žluťoučký ωμέγα"));
    EXPECT_FALSE(SameTextLocale("abc", "abd"));
}

}  // namespace
}  // namespace vx
