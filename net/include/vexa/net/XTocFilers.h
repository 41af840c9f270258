// The stored forms of the catalogue: one ".toc" file per item (a container of identity 250 / 250 / 0 / 0 / 0
// "TocItem"), the catalogue inside a script's answer ("toc" with "toc_item" elements whose "bin" holds one
// ".toc" file), the photo-pack files of an edition ("wfp" with "wfp_item" elements of "file" and "bin"), and
// folders of ".toc" files. Everything read here may come from a server and is bounded and checked.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "vexa/net/XToc.h"
#include "vexa/storage/XStreamFiler.h"
#include "vexa/storage/XTagFiler.h"

namespace vx {

// The most photo-pack files one answer may carry.
inline constexpr int kMaxWfpItems = 64;

// "TocItem", version 250: the item's picture and its stored properties.
class TXTocItemFilerGroup : public TXRImageItemFilerGroup {
    VX_CLASS(TXTocItemFilerGroup, TXRImageItemFilerGroup)
public:
    TXTocItemFilerGroup() {
        Name = "TocItem";
        MainVersion = 250;
        ElementVersion = 250;
    }
};

// Prepared with a TXTocItem; any other object adds no group.
class TXTocItemFiler : public TXRStreamFiler {
    VX_CLASS(TXTocItemFiler, TXRStreamFiler)
public:
    TXTocItemFiler() { Identity = TXQIdentity{250, 250, 0, 0, 0, "TocItem"}; }
    void Prepare(TXObject* obj, int kind) override;
};

// One ".toc" file's bytes to an item and back; at most kMaxTocFileSize bytes are read, and an item with more
// than kMaxTocActions actions is refused (44).
bool LoadTocItemFromBytes(TXTocItem& item, const std::string& bytes);
bool SaveTocItemToBytes(TXTocItem& item, std::string& bytes);
bool LoadTocItemFromFile(TXTocItem& item, const std::string& fileName);

// Loads the "*.toc" files of a folder (not its subfolders) into the collection (added to what it holds);
// files that fail to load, and items whose name is no safe file name, are left out. Returns how many were
// added.
int LoadTocFolder(TXTocCollection& toc, const std::string& folder);
// Saves every item as Name + ".toc" into the folder (created when missing), each through a temporary file.
// Items whose name is no safe file name are not written (1011 reported); false when any item was not saved.
bool SaveTocFolder(TXTocCollection& toc, const std::string& folder);

class TXTocItemTagFilerGroup : public TXTagFilerGroup {
    VX_CLASS(TXTocItemTagFilerGroup, TXTagFilerGroup)
public:
    TXTocItemTagFilerGroup() { ElementTag = "toc_item"; }
    std::string WriteElementContent(TXObject* element) override;
    bool ReadElementContent(TXObject* element, const std::string& block) override;
    // The elements read that are dropped, each with the reason.
    std::vector<std::pair<TXObject*, std::string>> Unreadable;
};

// Reads a catalogue answer into a TXTocCollection (added to what it holds). An element without a readable
// "bin", or whose item has no safe file name, is dropped and named in Refused with the reason ("NAME: why");
// more than kMaxTocItems elements refuse the whole text (44). The payload of "bin" (and of "file" below) may
// be framed by the CR LF of a tag block, after its opening and before its closing tag, or follow the opening
// tag right away; the framing is not part of the bytes.
class TXTocItemTagFiler : public TXTagFiler {
    VX_CLASS(TXTocItemTagFiler, TXTagFiler)
public:
    void Prepare(TXObject* obj, int kind) override;
    bool LoadFromText(const std::string& text) override;
    TXStrings Refused;
};

class TXWfpItemTagFilerGroup : public TXTagFilerGroup {
    VX_CLASS(TXWfpItemTagFilerGroup, TXTagFilerGroup)
public:
    TXWfpItemTagFilerGroup() { ElementTag = "wfp_item"; }
    std::string WriteElementContent(TXObject* element) override;
    bool ReadElementContent(TXObject* element, const std::string& block) override;
    // The elements read that are dropped, each with the reason.
    std::vector<std::pair<TXObject*, std::string>> Unsafe;
};

// Reads a photo-pack file list into a TXWfpCollection. Each item's FileName becomes
// "<data>Pictures\" + name + ".wft"; with WriteFiles its "bin" bytes, when present and readable as a photo
// pack, replace that file (through a temporary file; folders created). A name that is no safe file name, or
// whose file would lie outside the data folder, drops the item; a "bin" that is no pack or cannot be written
// is ignored; each is named in Refused with the reason ("NAME: why"). More than kMaxWfpItems elements refuse
// the whole text (44).
class TXWfpItemTagFiler : public TXTagFiler {
    VX_CLASS(TXWfpItemTagFiler, TXTagFiler)
public:
    void Prepare(TXObject* obj, int kind) override;
    bool LoadFromText(const std::string& text) override;
    // The data folder "<data>" stands for; empty: the macro's own value.
    std::string DataFolder;
    bool WriteFiles = true;
    TXStrings Refused;
};

// The answer's data of a catalogue, as the content server writes it: every element a tag block.
std::string WriteTocAnswerData(TXTocCollection& toc);
std::string WriteWfpAnswerData(TXWfpCollection& files);

// Edition lines of an answer: trimmed lines, sorted, no duplicates.
TXStrings ReadEditionLines(const std::string& data);

}  // namespace vx
