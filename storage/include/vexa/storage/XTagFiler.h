// The tag text format (nested "<tag>…</tag>" blocks with entities) with its filer, and the filers that
// keep one object as a whole XML document.
#pragma once

#include <string>

#include "vexa/storage/XFiler.h"

namespace vx {

// "&lt;", "&gt;", "&amp;", "&apos;", "&quot;" stand for the characters they name.
std::string DecodeTagEntities(const std::string& text);
std::string EncodeTagEntities(const std::string& text);
// "<tag>" CR LF content CR LF "</tag>".
std::string TagBlock(const std::string& tag, const std::string& content);
// "<tag name="…">" CR LF content CR LF "</tag>".
std::string NamedTagBlock(const std::string& tag, const std::string& name, const std::string& content);
// The text between the first "<tag>" and the next "</tag>" (both CR LFs included); false when missing.
bool TagContent(const std::string& text, const std::string& tag, std::string& content);

class TXTextFilerGroup : public TXFilerGroup {
    VX_CLASS(TXTextFilerGroup, TXFilerGroup)
};

class TXTagFilerGroup : public TXTextFilerGroup {
    VX_CLASS(TXTagFilerGroup, TXTextFilerGroup)
public:
    std::string MainTag;
    std::string ElementTag;

    virtual std::string WriteMainContent() { return {}; }
    virtual bool ReadMainContent(const std::string& /*content*/) { return true; }
    virtual std::string WriteElementContent(TXObject* /*element*/) { return {}; }
    virtual bool ReadElementContent(TXObject* /*element*/, const std::string& /*block*/) { return true; }

    // The main-object block (write option 1), then one block per element, wrapped in the group tag.
    std::string GroupText() override;
    // Reads the group's section of a text.
    bool ReadText(const std::string& text);

private:
    TXObject* NewElement(const std::string& block);
};

class TXTagFiler : public TXTextFiler {
    VX_CLASS(TXTagFiler, TXTextFiler)
public:
    std::string RootTag;
    bool SaveToText(std::string& utf8) override;
    // Fails with 44 when a root tag is set and missing from the text; the groups are then untouched.
    bool LoadFromText(const std::string& utf8) override;
    bool LoadFromStream(TXStream& stream) override;
    bool SaveToStream(TXStream& stream) override;
};

// The first group's main object, loaded from or saved to a whole stream in the XML object form.
class TXCustomXMLFiler : public TXFiler {
    VX_CLASS(TXCustomXMLFiler, TXFiler)
public:
    bool Indented = true;
    bool LoadFromStream(TXStream& stream) override;
    bool SaveToStream(TXStream& stream) override;
};

class TXMLFiler : public TXCustomXMLFiler {
    VX_CLASS(TXMLFiler, TXCustomXMLFiler)
public:
    void Prepare(TXObject* obj, int kind) override;
};

}  // namespace vx
