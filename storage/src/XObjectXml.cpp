// The XML object form (the only user of pugixml).
#include <pugixml.hpp>

#include <sstream>
#include <string_view>

#include "XObjectFormShared.h"
#include "vexa/core/XCollections.h"
#include "vexa/storage/XObjectForm.h"

namespace vx {

namespace {

// A value of white space alone (a date separator of one space) is the element's only text and is kept; the
// indentation between elements is not.
constexpr unsigned kXmlParse = pugi::parse_default | pugi::parse_ws_pcdata_single;

// Declared ahead because WriteProps and WriteObjectValue call each other to write nested objects.
void WriteProps(pugi::xml_node parent, const TXObject& obj);

// Collection items become <i name="display name"> and object-list entries become <i type="class
// name">, each holding that item's own properties; any other object property writes its properties
// straight into the <o> element.
void WriteObjectValue(pugi::xml_node o, const TXPropInfo& p, TXObject* sub) {
    if (p.kind == TXPropKind::Collection) {
        // The casts depend on p.kind alone, so a property's kind must match the object that getObj
        // returns.
        auto* coll = static_cast<TXPlatformCollection*>(sub);
        for (int i = 0; i < coll->Count(); ++i) {
            pugi::xml_node item = o.append_child("i");
            item.append_attribute("name") = coll->Item(i)->GetDisplayName().c_str();
            WriteProps(item, *coll->Item(i));
        }
    } else if (p.kind == TXPropKind::ObjectList) {
        auto* list = static_cast<TXObjectList*>(sub);
        for (int i = 0; i < list->Count(); ++i) {
            pugi::xml_node item = o.append_child("i");
            item.append_attribute("type") = list->Item(i)->ClassName().c_str();
            WriteProps(item, *list->Item(i));
        }
    } else {
        WriteProps(o, *sub);
    }
}

// Each property that ShouldWrite passes for the XML form becomes <o name> for an object or <p
// name>text</p> for a value, in the order the class lists them.
void WriteProps(pugi::xml_node parent, const TXObject& obj) {
    for (const TXPropInfo& p : obj.ClassType().Properties().Items()) {
        if (!form::ShouldWrite(obj, p, form::kXmlForm)) continue;
        if (p.IsObject()) {
            pugi::xml_node o = parent.append_child("o");
            o.append_attribute("name") = p.name.c_str();
            WriteObjectValue(o, p, p.getObj(obj));
        } else {
            pugi::xml_node e = parent.append_child("p");
            e.append_attribute("name") = p.name.c_str();
            e.text().set(form::ValueText(obj, p).c_str());
        }
    }
}

// Children are matched to properties by their name attribute, not by position, so order in the
// document does not matter; a child without a name, with an unknown name, or with a property not
// marked for the XML form is skipped.
void ReadProps(pugi::xml_node node, TXObject& obj) {
    const TXPropertyList& props = obj.ClassType().Properties();
    for (pugi::xml_node child : node.children()) {
        pugi::xml_attribute nameAttr = child.attribute("name");
        if (!nameAttr) continue;
        const TXPropInfo* p = props.Find(nameAttr.value());
        if (!p || !(p->forms & form::kXmlForm)) continue;
        try {
            std::string tag = child.name();
            // A tag that does not fit the property's kind (<p> for an object, <o> for a value) is
            // ignored.
            if (tag == "p" && !p->IsObject()) {
                form::SetValueText(obj, *p, child.text().get());
            } else if (tag == "o" && p->IsObject()) {
                TXObject* sub = p->getObj(obj);
                // A null sub-object has nowhere to read into, so its element is skipped.
                if (!sub) continue;
                if (p->kind == TXPropKind::Collection) {
                    auto* coll = static_cast<TXPlatformCollection*>(sub);
                    // The collection is emptied first, so the document replaces its items rather
                    // than adding to them; for example, three <i> children always leave exactly
                    // three items.
                    coll->Clear();
                    for (pugi::xml_node i : child.children("i")) {
                        TXPlatformCollectionItem* item = coll->Add();
                        item->SetDisplayName(i.attribute("name").value());
                        ReadProps(i, *item);
                    }
                } else if (p->kind == TXPropKind::ObjectList) {
                    auto* list = static_cast<TXObjectList*>(sub);
                    // As with collections, the list's old entries are dropped before the
                    // document's entries are added.
                    list->Clear();
                    for (pugi::xml_node i : child.children("i")) {
                        // An unknown class, or one the list does not hold, is skipped.
                        std::unique_ptr<TXObject> entry(
                            TXClassRegistry::Create(i.attribute("type").value(), list->ElementClass()));
                        if (!entry) continue;
                        ReadProps(i, *entry);
                        // Ownership moves to the list only after the entry's properties are read,
                        // so if ReadProps throws, the unique_ptr still frees the entry.
                        list->Add(entry.release());
                    }
                } else {
                    ReadProps(child, *sub);
                }
            }
        } catch (...) {
            // A property that fails does not stop the others.
        }
    }
}

// When <objects> or its first <o> is missing, pugixml returns an empty node that tests false, and
// ReadDocument relies on that.
pugi::xml_node WrapperNode(const pugi::xml_document& doc) {
    return doc.child("objects").child("o");
}

}  // namespace

namespace {
// Builds <objects><o name=...>properties</o></objects>, writes the XML declaration by hand with
// CRLF, and replaces any trailing line breaks with a single CRLF, so indented and raw output end
// the same way.
std::string Document(const TXObject& top, const std::string& name, bool indented) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("objects");
    pugi::xml_node o = root.append_child("o");
    o.append_attribute("name") = name.c_str();
    WriteProps(o, top);
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    if (indented)
        root.print(out, "  ", pugi::format_indent, pugi::encoding_utf8);
    else
        root.print(out, "", pugi::format_raw, pugi::encoding_utf8);
    std::string text = out.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text + "\r\n";
}

bool ReadDocument(const std::string& text, TXObject& top) {
    pugi::xml_document doc;
    // A document that pugixml cannot parse gives false. A document that parses returns true even
    // if every property in it was skipped.
    if (!doc.load_buffer(text.data(), text.size(), kXmlParse, pugi::encoding_utf8)) return false;
    pugi::xml_node first = WrapperNode(doc);
    if (!first) return false;
    ReadProps(first, top);
    return true;
}
}  // namespace

std::string WriteObjectXml(const TXObject& obj, bool indented) {
    // The object is written through a TXObjectComponent with an empty wrapper name; ReadObjectXml
    // reads through the same kind of wrapper, so the two stay symmetrical.
    TXObjectComponent component(const_cast<TXObject*>(&obj));
    return Document(component, "", indented);
}

bool ReadObjectXml(const std::string& text, TXObject& obj) {
    TXObjectComponent component(&obj);
    return ReadDocument(text, component);
}

// Unlike WriteObjectXml, the component is written directly under the given wrapper name.
std::string WriteComponentXml(const TXObject& component, const std::string& name, bool indented) {
    return Document(component, name, indented);
}

bool ReadComponentXml(const std::string& text, TXObject& component) {
    return ReadDocument(text, component);
}

namespace form {
std::string XmlClassName(const std::string& text) {
    // The wrapper's own "ObjClassName" property; a class name deeper in the document does not count.
    pugi::xml_document doc;
    // Returns an empty string on a parse failure, on a missing wrapper (whose children() is
    // empty), or when no such property exists.
    if (!doc.load_buffer(text.data(), text.size(), kXmlParse, pugi::encoding_utf8)) return {};
    for (pugi::xml_node p : WrapperNode(doc).children("p"))
        if (std::string_view(p.attribute("name").value()) == "ObjClassName") return p.text().get();
    return {};
}
}  // namespace form

}  // namespace vx
