// The stored ("published") property model: every persistent class lists its stored properties in
// declaration order with kind, default and accessors. Reset, IsEmpty, copying and the text forms of
// values all come from this description.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "vexa/core/XObject.h"

namespace vx {

using TXStrings = std::vector<std::string>;
using TXBytes = std::string;  // binary values: raw bytes
using TXDateTime = double;    // days since 30 December 1899, time of day as fraction
using TXColor = int32_t;      // red in the low byte
inline constexpr TXColor clNone = 0x1FFFFFFF;
inline constexpr TXColor clDefault = 0x20000000;

enum class TXPropKind : uint8_t {
    Integer,  // signed or unsigned, 1, 2, 4 or 8 bytes
    Boolean,
    Enumeration,
    Set,    // set of an enumeration, one bit per ordinal
    Float,  // Single or Double
    DateTime,
    String,
    StringList,
    Color,
    Object,      // owned sub-object
    Collection,  // owned collection of items
    ObjectList,  // owned polymorphic object list
    Binary,
};

// Identifiers of an enumeration, by ordinal.
class TXEnumInfo {
public:
    TXEnumInfo(std::string name, std::initializer_list<const char*> ids);
    const std::string& Name() const { return m_name; }
    int Count() const { return static_cast<int>(m_ids.size()); }
    const std::string& Identifier(int ordinal) const;
    // The ordinal of an identifier, or -1 when unknown (compared without regard to ASCII case).
    int Ordinal(const std::string& id) const;
    static const TXEnumInfo& Boolean();

private:
    std::string m_name;
    std::vector<std::string> m_ids;
};

struct TXPropInfo {
    std::string name;
    TXPropKind kind = TXPropKind::Integer;
    uint8_t size = 4;  // bytes of an integer
    bool isSigned = true;
    bool single = false;  // Float stored as Single
    bool isName = false;  // the object's own name: skipped by AssignContent
    bool alias = false;   // another view of data a property already holds: not copied, reset or compared
    uint8_t forms = 3;    // the serialised forms that carry it: 1 XML object form, 2 textual form
    // Written even at its default value: an owner starts it from another value, which a missing entry
    // would bring back on reading.
    bool noDefault = false;
    const TXEnumInfo* enumInfo = nullptr;
    const TXClassInfo* owner = nullptr;  // the declaring class

    int64_t defOrd = 0;
    double defFloat = 0;
    std::string defStr;

    std::function<int64_t(const TXObject&)> getOrd;
    std::function<void(TXObject&, int64_t)> setOrd;
    std::function<double(const TXObject&)> getFloat;
    std::function<void(TXObject&, double)> setFloat;
    std::function<std::string(const TXObject&)> getStr;
    std::function<void(TXObject&, const std::string&)> setStr;
    std::function<TXStrings(const TXObject&)> getList;
    std::function<void(TXObject&, const TXStrings&)> setList;
    std::function<TXObject*(const TXObject&)> getObj;
    std::function<bool(const TXObject&)> stored;  // empty: always stored

    bool IsOrdinal() const {
        return kind == TXPropKind::Integer || kind == TXPropKind::Boolean ||
               kind == TXPropKind::Enumeration || kind == TXPropKind::Set || kind == TXPropKind::Color;
    }
    bool IsObject() const {
        return kind == TXPropKind::Object || kind == TXPropKind::Collection || kind == TXPropKind::ObjectList;
    }
    bool IsStored(const TXObject& o) const { return !stored || stored(o); }
    // Narrows an integer to the property's width and signedness.
    int64_t Narrow(int64_t v) const;
};

class TXPropertyList {
public:
    const std::vector<TXPropInfo>& Items() const { return m_items; }
    int Count() const { return static_cast<int>(m_items.size()); }
    const TXPropInfo* Find(const std::string& name) const;  // ASCII case-insensitive
    TXPropInfo& Add(TXPropInfo info);
    // Drops an inherited property: a derived class that stores a property of that name in another form.
    void Remove(const std::string& name);
    // Gives an inherited property another default in a derived class.
    void OverrideDefault(const std::string& name, int64_t defOrd);
    void OverrideDefault(const std::string& name, double defFloat);
    void OverrideDefault(const std::string& name, const std::string& defStr);
    const TXClassInfo* currentOwner = nullptr;

private:
    std::vector<TXPropInfo> m_items;
};

namespace detail {
template <class T>
struct IsUniquePtr : std::false_type {};
template <class T>
struct IsUniquePtr<std::unique_ptr<T>> : std::true_type {};
}  // namespace detail

// Declares the properties of class C:  TXPropertyBuilder<C> b(list); b.Integer("Width", &C::m_width, 10);
template <class C>
class TXPropertyBuilder {
public:
    explicit TXPropertyBuilder(TXPropertyList& list) : m_list(list) {}

    // Fields may be declared in a base class of C.
    template <class T, class B>
    TXPropInfo& Integer(const char* name, T B::*field, int64_t def = 0) {
        static_assert(std::is_integral_v<T> && std::is_base_of_v<B, C>);
        return AddOrd(name, TXPropKind::Integer, static_cast<T C::*>(field), def, sizeof(T),
                      std::is_signed_v<T>);
    }
    template <class T>
    TXPropInfo& Integer(const char* name, T (C::*get)() const, void (C::*set)(T), int64_t def = 0) {
        return AddOrd(name, TXPropKind::Integer, get, set, def, sizeof(T), std::is_signed_v<T>);
    }
    TXPropInfo& Boolean(const char* name, bool C::*field, bool def = false) {
        auto& p = AddOrd(name, TXPropKind::Boolean, field, def, 1, false);
        p.enumInfo = &TXEnumInfo::Boolean();
        return p;
    }
    TXPropInfo& Boolean(const char* name, bool (C::*get)() const, void (C::*set)(bool), bool def = false) {
        auto& p = AddOrd(name, TXPropKind::Boolean, get, set, def, 1, false);
        p.enumInfo = &TXEnumInfo::Boolean();
        return p;
    }
    template <class E>
    TXPropInfo& Enum(const char* name, E C::*field, const TXEnumInfo& info, E def) {
        auto& p = AddOrd(name, TXPropKind::Enumeration, field, static_cast<int64_t>(def), 1, false);
        p.enumInfo = &info;
        return p;
    }
    template <class E>
    TXPropInfo& Enum(const char* name, E (C::*get)() const, void (C::*set)(E), const TXEnumInfo& info,
                     E def) {
        auto& p = AddOrd(name, TXPropKind::Enumeration, get, set, static_cast<int64_t>(def), 1, false);
        p.enumInfo = &info;
        return p;
    }
    // A set of an enumeration held as a bit mask (bit n = ordinal n).
    template <class T>
    TXPropInfo& Set(const char* name, T C::*field, const TXEnumInfo& info, T def = 0) {
        auto& p = AddOrd(name, TXPropKind::Set, field, static_cast<int64_t>(def), sizeof(T), false);
        p.enumInfo = &info;
        return p;
    }
    TXPropInfo& Color(const char* name, TXColor C::*field, TXColor def = clNone) {
        return AddOrd(name, TXPropKind::Color, field, def, 4, true);
    }
    TXPropInfo& Color(const char* name, TXColor (C::*get)() const, void (C::*set)(TXColor),
                      TXColor def = clNone) {
        return AddOrd(name, TXPropKind::Color, get, set, def, 4, true);
    }
    template <class T>
    TXPropInfo& Float(const char* name, T C::*field, double def = 0) {
        static_assert(std::is_floating_point_v<T>);
        TXPropInfo p = Base(name, TXPropKind::Float);
        p.single = sizeof(T) == 4;
        p.defFloat = def;
        p.getFloat = [field](const TXObject& o) { return static_cast<double>(Obj(o).*field); };
        p.setFloat = [field](TXObject& o, double v) { Obj(o).*field = static_cast<T>(v); };
        return m_list.Add(std::move(p));
    }
    TXPropInfo& DateTime(const char* name, TXDateTime C::*field, double def = 0) {
        auto& p = Float(name, field, def);
        p.kind = TXPropKind::DateTime;
        return p;
    }
    template <class B>
    TXPropInfo& String(const char* name, std::string B::*field, std::string def = {}) {
        static_assert(std::is_base_of_v<B, C>);
        return AddStr(name, TXPropKind::String, static_cast<std::string C::*>(field), std::move(def));
    }
    TXPropInfo& String(const char* name, const std::string& (C::*get)() const,
                       void (C::*set)(const std::string&), std::string def = {}) {
        TXPropInfo p = Base(name, TXPropKind::String);
        p.defStr = std::move(def);
        p.getStr = [get](const TXObject& o) { return (Obj(o).*get)(); };
        p.setStr = [set](TXObject& o, const std::string& v) { (Obj(o).*set)(v); };
        return m_list.Add(std::move(p));
    }
    TXPropInfo& Binary(const char* name, TXBytes C::*field) {
        return AddStr(name, TXPropKind::Binary, field, {});
    }
    TXPropInfo& Binary(const char* name, std::string (C::*get)() const, void (C::*set)(const std::string&)) {
        TXPropInfo p = Base(name, TXPropKind::Binary);
        p.getStr = [get](const TXObject& o) { return (Obj(o).*get)(); };
        p.setStr = [set](TXObject& o, const std::string& v) { (Obj(o).*set)(v); };
        return m_list.Add(std::move(p));
    }
    TXPropInfo& Strings(const char* name, TXStrings C::*field) {
        TXPropInfo p = Base(name, TXPropKind::StringList);
        p.getList = [field](const TXObject& o) { return Obj(o).*field; };
        p.setList = [field](TXObject& o, const TXStrings& v) { Obj(o).*field = v; };
        return m_list.Add(std::move(p));
    }
    // An owned sub-object (a member object or a std::unique_ptr member), a collection or an object list.
    template <class T>
    requires(!std::is_function_v<T>) TXPropInfo& Object(const char* name, T C::*field) {
        return AddObj(name, TXPropKind::Object, field);
    }
    // An object reached through a getter (the object is owned elsewhere, or created on demand).
    template <class T, class B>
    TXPropInfo& Object(const char* name, T* (B::*get)() const) {
        static_assert(std::is_base_of_v<B, C>);
        TXPropInfo p = Base(name, TXPropKind::Object);
        p.getObj = [get](const TXObject& o) -> TXObject* { return (static_cast<const B&>(Obj(o)).*get)(); };
        return m_list.Add(std::move(p));
    }
    template <class T>
    TXPropInfo& Collection(const char* name, T C::*field) {
        return AddObj(name, TXPropKind::Collection, field);
    }
    template <class T>
    TXPropInfo& ObjectList(const char* name, T C::*field) {
        return AddObj(name, TXPropKind::ObjectList, field);
    }

private:
    static const C& Obj(const TXObject& o) { return static_cast<const C&>(o); }
    static C& Obj(TXObject& o) { return static_cast<C&>(o); }

    TXPropInfo Base(const char* name, TXPropKind kind) {
        TXPropInfo p;
        p.name = name;
        p.kind = kind;
        p.owner = m_list.currentOwner;
        return p;
    }
    template <class T>
    TXPropInfo& AddOrd(const char* name, TXPropKind kind, T C::*field, int64_t def, int size, bool isSigned) {
        TXPropInfo p = Base(name, kind);
        p.size = static_cast<uint8_t>(size);
        p.isSigned = isSigned;
        p.defOrd = def;
        p.getOrd = [field](const TXObject& o) { return static_cast<int64_t>(Obj(o).*field); };
        p.setOrd = [field](TXObject& o, int64_t v) { Obj(o).*field = static_cast<T>(v); };
        return m_list.Add(std::move(p));
    }
    template <class T>
    TXPropInfo& AddOrd(const char* name, TXPropKind kind, T (C::*get)() const, void (C::*set)(T), int64_t def,
                       int size, bool isSigned) {
        TXPropInfo p = Base(name, kind);
        p.size = static_cast<uint8_t>(size);
        p.isSigned = isSigned;
        p.defOrd = def;
        p.getOrd = [get](const TXObject& o) { return static_cast<int64_t>((Obj(o).*get)()); };
        p.setOrd = [set](TXObject& o, int64_t v) { (Obj(o).*set)(static_cast<T>(v)); };
        return m_list.Add(std::move(p));
    }
    TXPropInfo& AddStr(const char* name, TXPropKind kind, std::string C::*field, std::string def) {
        TXPropInfo p = Base(name, kind);
        p.defStr = std::move(def);
        p.getStr = [field](const TXObject& o) { return Obj(o).*field; };
        p.setStr = [field](TXObject& o, const std::string& v) { Obj(o).*field = v; };
        return m_list.Add(std::move(p));
    }
    template <class T>
    TXPropInfo& AddObj(const char* name, TXPropKind kind, T C::*field) {
        TXPropInfo p = Base(name, kind);
        if constexpr (detail::IsUniquePtr<T>::value)
            p.getObj = [field](const TXObject& o) -> TXObject* { return (Obj(o).*field).get(); };
        else
            p.getObj = [field](const TXObject& o) -> TXObject* {
                return const_cast<TXObject*>(static_cast<const TXObject*>(&(Obj(o).*field)));
            };
        return m_list.Add(std::move(p));
    }

    TXPropertyList& m_list;
};

// Generic operations over the stored properties of an object's class.
namespace props {
// Sets every property to its default; sub-objects are reset, collections and lists emptied.
void Reset(TXObject& obj);
// True when one property holds its default (sub-objects: when they are empty).
bool AtDefault(const TXObject& obj, const TXPropInfo& prop);
// True when every stored property holds its default.
bool AllAtDefaults(const TXObject& obj);
// Copies the properties that dst's class declares at a level that src's class also has
// (the "copy what this class knows when Source is of this class" rule); keepName skips the own name.
void Copy(TXObject& dst, const TXObject& src, bool keepName);
// Value texts of the stored forms: integers in decimal, enumerations and Booleans by identifier,
// floats in the shortest form with ".", sets as "[a,b]", string lists as lines joined by CR LF.
std::string ToText(const TXObject& obj, const TXPropInfo& prop);
// Sets a simple property from its text; false when the text does not convert (integers and floats
// then take 0, enumerations and sets keep their value).
bool FromText(TXObject& obj, const TXPropInfo& prop, const std::string& text);
// The identifier of a named colour ("clWhite", "clNone", "clWindow", …), or empty.
std::string ColorIdent(TXColor color);
// The colour an identifier names; false when it names none (ASCII case ignored).
bool IdentToColor(const std::string& ident, TXColor& color);
// Shortest round-trip decimal text of a float ("." as separator).
std::string FloatToText(double v, bool single);
}  // namespace props

}  // namespace vx
