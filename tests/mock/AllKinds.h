// A persistent class with one stored property of every kind, for the serialisation tests.
#pragma once

#include "vexa/core/XCollections.h"

namespace vx::test {

enum TestKind : uint8_t { tkNone, tkOne, tkTwo };
// The function-local static builds the names once, on the first call, and both Kind and Kinds
// share it; the names are listed in the enum's order.
inline const TXEnumInfo& TestKindInfo() {
    static const TXEnumInfo info("TestKind", {"tkNone", "tkOne", "tkTwo"});
    return info;
}

class TXTestSub : public TXPersistent {
    VX_CLASS(TXTestSub, TXPersistent)
public:
    // The third argument given to the builder is the declared default (12). The field itself
    // starts at 0, so a freshly made object does not hold its declared default.
    static void DescribeProperties(TXPropertyList& p) {
        TXPropertyBuilder<TXTestSub> b(p);
        b.Integer("Size", &TXTestSub::Size, 12);
        b.String("Label", &TXTestSub::Label);
    }
    int32_t Size = 0;
    std::string Label;
};

class TXTestAll : public TXNamedPersistent {
    VX_CLASS(TXTestAll, TXNamedPersistent)
public:
    static void DescribeProperties(TXPropertyList& p) {
        TXPropertyBuilder<TXTestAll> b(p);
        b.Integer("I8", &TXTestAll::I8, -3);
        b.Integer("U16", &TXTestAll::U16, 500);
        b.Integer("I32", &TXTestAll::I32, 7);
        b.Integer("I64", &TXTestAll::I64, 0);
        b.Boolean("Flag", &TXTestAll::Flag, true);
        b.Enum("Kind", &TXTestAll::Kind, TestKindInfo(), tkOne);
        // uint8_t{0} gives the default the same type as the Kinds field.
        b.Set("Kinds", &TXTestAll::Kinds, TestKindInfo(), uint8_t{0});
        b.Float("Ratio", &TXTestAll::Ratio, 0.5);
        b.Float("Scale", &TXTestAll::Scale, 1.0);
        b.DateTime("When", &TXTestAll::When, 0);
        b.String("Title", &TXTestAll::Title, "untitled");
        b.Strings("Lines", &TXTestAll::Lines);
        b.Color("Color", &TXTestAll::Color, clNone);
        b.Object("Sub", &TXTestAll::Sub);
        b.Collection("Texts", &TXTestAll::Texts);
        b.ObjectList("Parts", &TXTestAll::Parts);
        b.Binary("Data", &TXTestAll::Data);
    }
    int8_t I8 = 0;
    uint16_t U16 = 0;
    int32_t I32 = 0;
    int64_t I64 = 0;
    bool Flag = false;
    TestKind Kind = tkNone;
    uint8_t Kinds = 0;
    float Ratio = 0;
    double Scale = 0;
    TXDateTime When = 0;
    std::string Title;
    TXStrings Lines;
    TXColor Color = 0;
    // Every object is created with a sub-object, and FillAll dereferences Sub without checking it.
    std::unique_ptr<TXTestSub> Sub = MakeOwned<TXTestSub>();
    TXStringCollection Texts;
    TXObjectList Parts;
    TXBytes Data;

    // Every property away from its default.
    void FillAll() {
        // The name mixes '&', angle brackets and double quotes, characters that text and markup
        // formats must escape.
        SetName("all & <every> \"kind\"");
        I8 = -128;
        U16 = 65535;
        // Written as a subtraction because the literal 2147483648 does not fit an int; the result
        // is INT32_MIN.
        I32 = -2147483647 - 1;
        // This is 2^53 + 1, which a double cannot hold exactly, so any pass through floating point
        // would change it.
        I64 = 9007199254740993LL;
        Flag = false;
        Kind = tkTwo;
        Kinds = 0b101;
        // 0.1f has no exact float value, and 1e-300 lies near the small end of the double range.
        Ratio = 0.1f;
        Scale = 1e-300;
        When = 46368.75;
        // Multi-byte UTF-8 including a four-byte emoji, single quotes, and 100 trailing 'x' for
        // length.
        Title = "Grüße 😀 'quoted' " + std::string(100, 'x');
        // The empty middle line checks that empty entries are kept.
        Lines = {"first", "", "third line"};
        Color = 0x00FF00FF;
        Sub->Size = 99;
        Sub->Label = "sub";
        Texts.SetText(9, "Hello");
        Texts.SetText(7, "Hallo");
        Texts.Item(0)->SetDisplayName("a&b");
        auto* part = New<TXTestSub>();
        part->Size = 5;
        Parts.Add(part);
        // The length argument keeps the leading NUL. Built from the pointer alone, the string
        // would stop there and be empty. The 10 bytes are three escapes plus " binary".
        Data = std::string("\x00\x01\xFF binary", 10);
    }
    static void Register() { TXClassRegistry::RegisterClasses<TXTestAll, TXTestSub, TXStringItem>(); }
};

// Compares every stored property through its text.
inline std::string Describe(const TXObject& o) {
    std::string out;
    for (const TXPropInfo& p : o.ClassType().Properties().Items()) {
        if (p.IsObject()) {
            TXObject* sub = p.getObj(o);
            out += p.name + "{";
            // The collection cast is tried first, so an object matching both casts is described as
            // a collection. Collection items are prefixed with their display name, list items with
            // their class name, and a null object leaves the braces empty.
            if (auto* c = dynamic_cast<TXPlatformCollection*>(sub))
                for (int i = 0; i < c->Count(); ++i)
                    out += c->Item(i)->GetDisplayName() + ":" + Describe(*c->Item(i));
            else if (auto* l = dynamic_cast<TXObjectList*>(sub))
                for (int i = 0; i < l->Count(); ++i)
                    out += l->Item(i)->ClassName() + ":" + Describe(*l->Item(i));
            else if (sub)
                out += Describe(*sub);
            out += "}";
        } else {
            // Non-object properties become the name, '=', the text from props::ToText and ';';
            // nested objects recurse into name{...}.
            out += p.name + "=" + props::ToText(o, p) + ";";
        }
    }
    return out;
}

}  // namespace vx::test
