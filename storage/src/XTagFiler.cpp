/*
 * Writes objects as tag-delimited text and reads them back. Free helpers escape five markup
 * characters, wrap content in CRLF-separated open and close tags (optionally with an escaped name
 * attribute), and extract the text between a tag pair. A group writes an optional main block and
 * then one block per element, wrapped in a block named after the group when it has a name. Reading
 * finds those same blocks, creates elements through the collection or the list, and passes each
 * block to the element reader. The tag filer wraps the base text filer's output in a root tag,
 * while the XML filers serialise only the first group's main object.
 */
#include "vexa/storage/XTagFiler.h"

#include "vexa/core/XErrors.h"
#include "vexa/storage/XObjectForm.h"

namespace vx {

// Works in a single pass, so "&amp;lt;" becomes "&lt;", not "<". An unknown entity such as "&x;",
// or a lone '&', is copied unchanged.
std::string DecodeTagEntities(const std::string& text) {
    static const std::pair<const char*, char> entities[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&apos;", '\''}, {"&quot;", '"'}};
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        bool replaced = false;
        if (text[i] == '&')
            for (const auto& [name, c] : entities)
                if (text.compare(i, std::char_traits<char>::length(name), name) == 0) {
                    out += c;
                    // Minus one because the loop's ++i steps past the last character of the name.
                    i += std::char_traits<char>::length(name) - 1;
                    replaced = true;
                    break;
                }
        if (!replaced) out += text[i];
    }
    return out;
}

// Escapes '&' as well, so DecodeTagEntities restores the original text exactly.
std::string EncodeTagEntities(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '\'':
                out += "&apos;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string TagBlock(const std::string& tag, const std::string& content) {
    // The CRLFs lie inside the tag pair, so TagContent returns them as part of the content.
    return "<" + tag + ">\r\n" + content + "\r\n</" + tag + ">";
}

std::string NamedTagBlock(const std::string& tag, const std::string& name, const std::string& content) {
    // Only the name is escaped, so a quote in it cannot end the attribute early. The content is
    // inserted as given.
    return "<" + tag + " name=\"" + EncodeTagEntities(name) + "\">\r\n" + content + "\r\n</" + tag + ">";
}

// Matches only the bare "<tag>" form, with no attributes. The close is the first one after the
// open, so an inner block with the same tag ends the match early. On failure, content is left
// empty.
bool TagContent(const std::string& text, const std::string& tag, std::string& content) {
    content.clear();
    std::string open = "<" + tag + ">", close = "</" + tag + ">";
    size_t a = text.find(open);
    if (a == std::string::npos) return false;
    a += open.size();
    size_t b = text.find(close, a);
    if (b == std::string::npos) return false;
    content = text.substr(a, b - a);
    return true;
}

std::string TXTagFilerGroup::GroupText() {
    std::string body;
    if (HasOption(WriteOptions, 1) && !MainTag.empty())
        body += TagBlock(MainTag, WriteMainContent()) + "\r\n";
    for (int i = 0; i < ElementCount(); ++i) {
        TXObject* el = Element(i);
        std::string content = WriteElementContent(el);
        // Collection items are named by their display name, and other filerable objects by their
        // name. Plain objects get an unnamed block.
        if (auto* item = dynamic_cast<TXPlatformCollectionItem*>(el))
            body += NamedTagBlock(ElementTag, item->GetDisplayName(), content) + "\r\n";
        else if (auto* f = dynamic_cast<TXFilerableObject*>(el))
            body += NamedTagBlock(ElementTag, f->GetName(), content) + "\r\n";
        else
            body += TagBlock(ElementTag, content);
    }
    return Name.empty() ? body : TagBlock(Name, body) + "\r\n";
}

TXObject* TXTagFilerGroup::NewElement(const std::string& block) {
    // A collection takes precedence over a list. With neither, no element is made and the caller
    // skips the block.
    if (Collection) return Collection->Add();
    if (!List) return nullptr;
    std::string cls;
    if (TagContent(block, "class", cls)) {
        // An unknown class, or one the list does not hold, makes no element.
        TXObject* obj = TXClassRegistry::Create(DecodeTagEntities(cls), List->ElementClass());
        if (obj) List->Add(obj);
        return obj;
    }
    return List->AddNew();
}

bool TXTagFilerGroup::ReadText(const std::string& text) {
    std::string section = text;
    // When a named group's block is absent, reading runs over empty text: nothing is found and the
    // result is true.
    if (!Name.empty() && !TagContent(text, Name, section)) section.clear();
    bool ok = true;
    if (MainObject && !MainTag.empty()) {
        std::string content;
        if (TagContent(section, MainTag, content)) ok = ReadMainContent(content);
    }
    // Without a target container or an element tag, only the main content is read.
    if ((!Collection && !List) || ElementTag.empty()) return ok;
    const std::string open = "<" + ElementTag, close = "</" + ElementTag + ">";
    size_t pos = 0;
    for (;;) {
        size_t a = section.find(open, pos);
        if (a == std::string::npos) break;
        size_t after = a + open.size();
        // Requiring a space or '>' after "<item" keeps it from matching "<items>".
        if (after >= section.size() || (section[after] != ' ' && section[after] != '>')) {
            pos = after;  // a longer tag that merely starts with the element tag
            continue;
        }
        size_t b = section.find(close, after);
        if (b == std::string::npos) break;  // a truncated text ends the scan
        // The block starts right after "<tag", so it holds the attributes, the '>' and the
        // content, e.g. ` name="A">\r\nbody\r\n`.
        std::string block = section.substr(after, b - after);
        std::string name;
        size_t n = block.find("name=\"");
        size_t gt = block.find('>');
        // A name counts only before the first '>', so a `name="` inside the content is ignored.
        if (n != std::string::npos && (gt == std::string::npos || n < gt)) {
            // 6 is the length of `name="`. A missing closing quote takes the rest of the block.
            size_t e = block.find('"', n + 6);
            name = DecodeTagEntities(
                block.substr(n + 6, e == std::string::npos ? std::string::npos : e - n - 6));
        }
        if (TXObject* el = NewElement(block)) {
            if (auto* item = dynamic_cast<TXPlatformCollectionItem*>(el)) item->SetDisplayName(name);
            if (auto* f = dynamic_cast<TXFilerableObject*>(el)) f->SetName(name);
            // One failed element marks the result false, but the scan continues with the next
            // block.
            if (!ReadElementContent(el, block)) ok = false;
        }
        pos = b + close.size();
    }
    return ok;
}

bool TXTagFiler::SaveToText(std::string& utf8) {
    std::string body;
    TXTextFiler::SaveToText(body);
    utf8 = RootTag.empty() ? body : TagBlock(RootTag, body);
    return true;
}

bool TXTagFiler::LoadFromText(const std::string& utf8) {
    // Checks only that the root tag occurs somewhere. Each group then scans the whole text, not
    // just the root's content.
    if (!RootTag.empty() && utf8.find("<" + RootTag + ">") == std::string::npos)
        return SetResult(false, errRead);
    bool ok = true;
    for (int i = 0; i < Groups.Count(); ++i)
        if (auto* g = dynamic_cast<TXTagFilerGroup*>(Groups.Item(i)))
            if (!g->ReadText(utf8)) ok = false;
    return ok;
}

bool TXTagFiler::LoadFromStream(TXStream& stream) {
    std::string bytes;
    if (!stream.ReadAll(bytes)) return SetResult(false, errRead);
    return LoadFromText(bytes);  // tag text travels as UTF-8
}

bool TXTagFiler::SaveToStream(TXStream& stream) {
    std::string text;
    // The && means the stream is written only when SaveToText succeeds.
    return SaveToText(text) && SetResult(stream.WriteString(text), errWrite);
}

bool TXCustomXMLFiler::LoadFromStream(TXStream& stream) {
    // Reading needs a first group with a main object to fill.
    if (Groups.Count() == 0 || !Groups.Item(0)->MainObject) return SetResult(false, errRead);
    std::string text;
    if (!stream.ReadAll(text)) return SetResult(false, errRead);
    return SetResult(ReadSerialisedObject(text, *Groups.Item(0)->MainObject), errRead);
}

bool TXCustomXMLFiler::SaveToStream(TXStream& stream) {
    if (Groups.Count() == 0 || !Groups.Item(0)->MainObject) return SetResult(false, errWrite);
    return SetResult(stream.WriteString(WriteObjectXml(*Groups.Item(0)->MainObject, Indented)), errWrite);
}

void TXMLFiler::Prepare(TXObject* obj, int kind) {
    TXCustomXMLFiler::Prepare(obj, kind);
    // Base preparation runs first, then one group for obj is added under "Object".
    Groups.Add(this, obj, "Object");
}

}  // namespace vx
