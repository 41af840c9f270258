// The serialised forms of objects: the XML object form and the textual component form, both written
// through the wrapper component (ObjClassName, Obj), with detection by the first bytes and transparent
// inflation of compressed serialised text.
#pragma once

#include <memory>
#include <string>

#include "vexa/core/XCollections.h"
#include "vexa/core/XComponent.h"

namespace vx {

// The wrapper: ObjClassName names the class, Obj is the object. Setting ObjClassName creates a new default
// object of that class unless the wrapper was handed an object to fill.
class TXObjectComponent : public TXComponent {
    VX_CLASS(TXObjectComponent, TXComponent)
public:
    TXObjectComponent() = default;
    // Wraps an existing object (not owned).
    explicit TXObjectComponent(TXObject* obj);
    ~TXObjectComponent() override;
    static void DescribeProperties(TXPropertyList& p);

    const std::string& ObjClassName() const { return m_className; }
    void SetObjClassName(const std::string& name);
    TXObject* Obj() const { return m_obj; }
    // Hands the created object to the caller.
    TXObject* TakeObj();

private:
    std::string m_className;
    TXObject* m_obj = nullptr;
    bool m_owns = false;
    bool m_fixed = false;
};

// XML object form.
std::string WriteObjectXml(const TXObject& obj, bool indented = false);
// Fills an existing object; false when the text is no object document.
bool ReadObjectXml(const std::string& text, TXObject& obj);

// A component is written without the wrapper: the root's one "o" (named after the component) holds its
// properties directly.
std::string WriteComponentXml(const TXObject& component, const std::string& name, bool indented = true);
bool ReadComponentXml(const std::string& text, TXObject& component);

// Textual component form ("object … end").
std::string WriteObjectText(const TXObject& obj);
bool ReadObjectText(const std::string& text, TXObject& obj);
// A component's own textual form: "object Class" (or "object Name: Class" when read), its property lines,
// "end".
std::string WriteComponentText(const TXObject& component);
// ErrorLine (when given) receives the line where an unreadable text stops making sense.
bool ReadComponentText(const std::string& text, TXObject& component, int* errorLine = nullptr);

// Either form, decided by the first byte ('o': textual); compressed serialised text is inflated first.
// Fills an existing object.
bool ReadSerialisedObject(const std::string& stored, TXObject& obj);
// Creates a new default object of the class named in the text and fills it; null with code 44 when the
// class is unknown or the text is unreadable.
std::unique_ptr<TXObject> CreateSerialisedObject(const std::string& stored);
// The class name from either form, without parsing the whole text.
std::string SerialisedClassName(const std::string& stored);
// The text as stored, or inflated when it is compressed (not "objec", "<?xml" or a BOM and "<?").
// The most a compressed object text may inflate to; more is taken for damage or an attack.
inline constexpr int64_t kMaxSerialisedTextSize = int64_t{64} << 20;
std::string PlainSerialisedText(const std::string& stored, int64_t maxInflated = kMaxSerialisedTextSize);

// Polymorphic items: a class name and an object, the class name first so that a reader creates the object
// before it fills it. An object handed in by SetObj is never freed by the item; one the item created while
// reading is freed with it unless TakeObjects handed it on.
class TXObjectItem : public TXYCollectionItem {
    VX_CLASS(TXObjectItem, TXYCollectionItem)
public:
    ~TXObjectItem() override;
    static void DescribeProperties(TXPropertyList& p);
    const std::string& ObjClassName() const { return m_className; }
    // A different name forgets the held object and creates a new default one of that class.
    void SetObjClassName(const std::string& name);
    TXObject* Obj() const { return m_obj; }
    // Holds the object and takes its class name.
    void SetObj(TXObject* obj);

    // Gives up the object without freeing it.
    TXObject* ReleaseObj();

private:
    std::string m_className;
    TXObject* m_obj = nullptr;
    bool m_owns = false;
};

class TXObjectCollection : public TXCollection {
    VX_CLASS(TXObjectCollection, TXCollection)
public:
    TXObjectCollection() : TXCollection(TXObjectItem::StaticClass()) {}
    // Empties List, appends every item's object in item order, then clears the collection: the list's
    // owner owns the objects.
    void TakeObjects(TXObjectList& list);
    TXObjectItem* AddObject(TXObject* obj);
};

// Registers the storage layer's classes for creation by name.
void RegisterStorageClasses();

}  // namespace vx
