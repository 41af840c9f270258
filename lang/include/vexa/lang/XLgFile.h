// Language files (".xlg"): a container of identity 100 / AppID / AppVer / 0 / 0 "Language" holding the
// language header, the table of numbered texts ("Words") and named binary items such as the help text.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "vexa/storage/XStreamFiler.h"
#include "vexa/storage/XStreamObjects.h"

namespace vx {

inline constexpr uint32_t kLgAppID = 6001;
inline constexpr uint32_t kLgAppVer = 600;

class TXLgHeader : public TXFilerableObject {
    VX_CLASS(TXLgHeader, TXFilerableObject)
public:
    static void DescribeProperties(TXPropertyList& p);
    // The language's own name, stored as "Name"; its identifier is the inherited LgID.
    std::string LanguageName;
    uint32_t AppID = kLgAppID;
    uint32_t AppVer = kLgAppVer;
    std::string Revision, Author, Contact, Comments, Data;
    // Run-time.
    std::string FileName;
    TXMemoryStream* BuiltIn = nullptr;  // the whole file, for a built-in language
};

// A named stored object of a language, e.g. "help" (".rtf").
class TXBI : public TXStreamItem {
    VX_CLASS(TXBI, TXStreamItem)
};

class TXBCollection : public TXStreamCollection {
    VX_CLASS(TXBCollection, TXStreamCollection)
public:
    TXBCollection() : TXStreamCollection(TXBI::StaticClass()) {}
    TXBI* Find(const std::string& name) const;
};

class TXLgProject : public TXLgHeader {
    VX_CLASS(TXLgProject, TXLgHeader)
public:
    TXMemoryStream Words;
    TXBCollection Items;
    // Writes the words table: one line per text, the key in eight hexadecimal digits.
    void SetWords(const std::vector<std::pair<uint32_t, std::string>>& words);
};

// The word values' encoding: UTF-8 bytes as upper-case hexadecimal digits. Decoding fails on anything else.
std::string EncodeLgValue(const std::string& utf8);
bool DecodeLgValue(const std::string& encoded, std::string& utf8);

// Kind 0: a TXLgProject with its words and items; kind 1: a TXLgHeader only. The identity takes AppID and
// AppVer from the object, so a file of another application or version is refused (42).
class TXLgFiler : public TXRStreamFiler {
    VX_CLASS(TXLgFiler, TXRStreamFiler)
public:
    void Prepare(TXObject* obj, int kind) override;
};

void RegisterLanguageClasses();

}  // namespace vx
