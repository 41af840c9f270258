/*
 * TXObjectComponent wraps an object behind two properties, ObjClassName and Obj, so a writer
 * records the class and the object's properties, and a reader can create the object from that
 * name. Stored data is recognised by its first bytes as textual, XML or compressed. The entry
 * points unwrap it, pick the reader by its first character, and read into an existing object or
 * create a new one. Creation happens only for classes derived from TXPlatformPersistent.
 * TXObjectItem and TXObjectCollection hold objects of varying classes in a collection and track
 * which of them they own.
 */
#include "vexa/storage/XObjectForm.h"

#include "XObjectFormShared.h"
#include "vexa/core/XErrors.h"
#include "vexa/core/XStrings.h"
#include "vexa/storage/XStreams.h"

namespace vx {

// ---- the wrapper ----

TXObjectComponent::TXObjectComponent(TXObject* obj) : m_obj(obj), m_fixed(obj != nullptr) {
    // An object given here fixes the wrapper, so an ObjClassName read later cannot replace it.
    if (obj) m_className = obj->ClassName();
}

TXObjectComponent::~TXObjectComponent() {
    // Deletes only objects the wrapper created itself in SetObjClassName.
    if (m_owns) delete m_obj;
}

void TXObjectComponent::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXObjectComponent> b(p);
    b.String("ObjClassName", &TXObjectComponent::ObjClassName, &TXObjectComponent::SetObjClassName);
    b.Object("Obj", &TXObjectComponent::Obj);
}

void TXObjectComponent::SetObjClassName(const std::string& name) {
    // Ignored when fixed or when the name is unchanged; an object the wrapper owns is deleted
    // before the new one is created.
    if (m_fixed || name == m_className) return;
    if (m_owns) delete m_obj;
    // Only a stored object: a name of any other registered class creates nothing.
    m_obj = TXClassRegistry::Create(name, TXPlatformPersistent::StaticClass());
    m_owns = m_obj != nullptr;
    // The name is kept even when nothing was created, so setting the same name again does not
    // retry.
    m_className = name;
}

// The caller receives the object and its ownership, and the wrapper is left empty.
TXObject* TXObjectComponent::TakeObj() {
    m_owns = false;
    return std::exchange(m_obj, nullptr);
}

// ---- shared rules ----

namespace form {

bool ShouldWrite(const TXObject& obj, const TXPropInfo& p, uint8_t form) {
    if (!(p.forms & form) || !p.IsStored(obj)) return false;
    if (p.alias) return true;  // its stored predicate decides
    // An object list is written even when empty, so reading it back clears the list.
    if (p.kind == TXPropKind::ObjectList) return p.getObj(obj) != nullptr;
    if (p.IsObject()) return p.getObj(obj) != nullptr && !props::AtDefault(obj, p);
    return p.noDefault || !props::AtDefault(obj, p);
}

std::string ValueText(const TXObject& obj, const TXPropInfo& p) {
    // Binary values are written in hexadecimal.
    if (p.kind == TXPropKind::Binary) return BytesToHex(p.getStr(obj));
    return props::ToText(obj, p);
}

// Returns false on bad hexadecimal and leaves the property unchanged.
bool SetValueText(TXObject& obj, const TXPropInfo& p, const std::string& text) {
    if (p.kind == TXPropKind::Binary) {
        std::string bytes;
        if (!HexToBytes(text, bytes)) return false;
        p.setStr(obj, bytes);
        return true;
    }
    return props::FromText(obj, p, text);
}

}  // namespace form

// ---- detection ----

std::string PlainSerialisedText(const std::string& stored, int64_t maxInflated) {
    // Data starting with "objec", "<?xml" or a BOM followed by "<?" is plain text; anything else
    // is inflated up to maxInflated. A failed inflate gives an empty string, which the readers
    // treat as failure.
    if (stored.compare(0, 5, "objec") == 0 || stored.compare(0, 5, "<?xml") == 0 ||
        stored.compare(0, 5, "\xEF\xBB\xBF<?") == 0)
        return stored;
    std::string inflated;
    if (!ZDecompress(stored, inflated, maxInflated)) return {};
    return inflated;
}

namespace {
bool IsTextForm(const std::string& text) {
    // Anything that does not start with 'o' goes to the XML reader.
    return !text.empty() && text[0] == 'o';
}
std::string WithoutBom(const std::string& text) {
    return text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? text.substr(3) : text;
}
}  // namespace

std::string SerialisedClassName(const std::string& stored) {
    std::string text = WithoutBom(PlainSerialisedText(stored));
    return IsTextForm(text) ? form::TextClassName(text) : form::XmlClassName(text);
}

bool ReadSerialisedObject(const std::string& stored, TXObject& obj) {
    // The text form ignores the stored class name, because ReadObjectText reads through a fixed
    // wrapper around obj.
    std::string text = WithoutBom(PlainSerialisedText(stored));
    if (text.empty()) return false;
    return IsTextForm(text) ? ReadObjectText(text, obj) : ReadObjectXml(text, obj);
}

std::unique_ptr<TXObject> CreateSerialisedObject(const std::string& stored) {
    std::string text = WithoutBom(PlainSerialisedText(stored));
    std::string cls = IsTextForm(text) ? form::TextClassName(text) : form::XmlClassName(text);
    const TXClassInfo* info = TXClassRegistry::Find(cls);
    // Only a stored object is created: the name of any other registered class is refused.
    const bool persistent = info && info->InheritsFrom(TXPlatformPersistent::StaticClass());
    std::unique_ptr<TXObject> obj(persistent ? info->Create() : nullptr);
    if (!obj || !(IsTextForm(text) ? ReadObjectText(text, *obj) : ReadObjectXml(text, *obj))) {
        // The message names the first reason that applies: no class name, an unregistered class, a
        // class that is not stored, or a failure to create or read.
        SetError(errRead, 0,
                 cls.empty()   ? "no object class"
                 : !info       ? "unknown class " + cls
                 : !persistent ? cls + " is no stored object"
                               : "cannot create or read a " + cls);
        return nullptr;
    }
    return obj;
}

// ---- polymorphic items ----

TXObjectItem::~TXObjectItem() {
    if (m_owns) delete m_obj;
}

void TXObjectItem::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXObjectItem> b(p);
    b.String("ObjClassName", &TXObjectItem::ObjClassName, &TXObjectItem::SetObjClassName);
    b.Object("Obj", &TXObjectItem::Obj);
}

void TXObjectItem::SetObjClassName(const std::string& name) {
    // Resets first, so an unknown or non-stored class name leaves Obj null while the name is still
    // recorded.
    if (name == m_className) return;
    if (m_owns) delete m_obj;
    m_obj = nullptr;
    m_owns = false;
    m_className = name;
    const TXClassInfo* cls = TXClassRegistry::Find(name);
    if (cls && cls->InheritsFrom(TXPlatformPersistent::StaticClass())) {
        m_obj = cls->Create();
        m_owns = m_obj != nullptr;
    }
}

void TXObjectItem::SetObj(TXObject* obj) {
    // The old owned object is deleted unless it is the one passed in. The item never owns an
    // object given here.
    if (m_owns && obj != m_obj) delete m_obj;
    m_owns = false;
    m_obj = obj;
    m_className = obj ? obj->ClassName() : std::string();
}

// Ownership is dropped but the pointer stays in the item, so a later Clear does not delete the
// object.
TXObject* TXObjectItem::ReleaseObj() {
    m_owns = false;
    return m_obj;
}

void TXObjectCollection::TakeObjects(TXObjectList& list) {
    // Null objects are skipped. Items are cleared only after their objects are released, so the
    // objects survive in the list.
    list.Clear();
    for (int i = 0; i < Count(); ++i)
        if (TXObject* obj = static_cast<TXObjectItem*>(Item(i))->ReleaseObj()) list.Add(obj);
    Clear();
}

// The item does not own the object it is given.
TXObjectItem* TXObjectCollection::AddObject(TXObject* obj) {
    auto* item = static_cast<TXObjectItem*>(Add());
    item->SetObj(obj);
    return item;
}

void RegisterStorageClasses() {
    TXClassRegistry::RegisterClasses<TXObjectItem, TXObjectCollection, TXStringItem, TXColorStringItem,
                                     TXStorableColorStringItem, TXIntegerItem, TXNameValueItem, TXLgObject>();
}

}  // namespace vx
