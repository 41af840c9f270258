// Language files (".xlg"): a container of identity 100 / AppID / AppVer / 0 / 0 "Language" holding the
// language header, the table of numbered texts ("Words") and named binary items such as the help text; the
// current language of the process, and the procedures that run whenever it changes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vexa/core/XLanguageChoice.h"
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

class TXLg : public TXPersistent {
    VX_CLASS(TXLg, TXPersistent)
public:
    // The process's current language.
    static TXLg& Current();

    bool Notify = true;

    // The text of a key; for keys below 0x80000000, "#13#10" becomes a line break. Empty when unknown.
    std::string Text(uint32_t key) const;
    // Word 1 as a decimal number, 0 when absent; and as four lower-case hexadecimal digits.
    uint32_t LanguageID() const;
    std::string LanguageIDHex() const;
    // The bytes of a binary item; empty when there is none.
    const std::string& Binary(const std::string& name) const;
    TXBI* AddBinary(const std::string& dataClass, TXStream& stream, const std::string& name);
    // Appends the lines of a words stream ("KEY=VALUE"; bad lines and key 0 skipped), then notifies.
    void LoadWords(TXStream& stream, bool rewind = true);
    void ClearLanguage();
    void CopyFrom(const TXLg& other);
    // Clears, takes the project's binary items and words, notifies.
    void Fill(TXLgProject& project);
    int WordCount() const { return static_cast<int>(m_words.size()); }
    std::vector<uint32_t> Keys() const;

private:
    void Changed();
    std::vector<std::pair<uint32_t, std::string>> m_words;  // encoded values, in load order
    TXBCollection m_items;
};

// Procedures that run when the current language changes, in registration order.
class TXLgListeners {
public:
    using TXProc = std::function<void()>;
    static TXLgListeners& Instance();
    // Appends and, unless suspended, calls the procedure at once.
    void Register(const TXProc& proc, const void* owner);
    void Unregister(const void* owner);
    // Calls every procedure; one that throws ends the round.
    void NotifyAll();
    void Suspend() { ++m_suspended; }
    void Resume(bool notify);
    bool Suspended() const { return m_suspended > 0; }

private:
    std::vector<std::pair<TXProc, const void*>> m_listeners;
    int m_suspended = 0;
};

// Kind 0: a TXLgProject with its words and items; kind 1: a TXLgHeader only. The identity takes AppID and
// AppVer from the object, so a file of another application or version is refused (42).
class TXLgFiler : public TXRStreamFiler {
    VX_CLASS(TXLgFiler, TXRStreamFiler)
public:
    void Prepare(TXObject* obj, int kind) override;
};

// The languages a program offers: headers of language streams (built in, or files), in the offered order
// (the preferred languages, else all of them; the default language 9 first, the others by name), and the
// reading that makes one of them current.
class TXLanguageList : public IXLanguages {
public:
    uint32_t AppID = kLgAppID;
    uint32_t AppVer = kLgAppVer;

    // Reads the header of a whole language file held by the caller (it must outlive the list). Refused when
    // the bytes are empty, not a language of this AppID/AppVer, or of a language already known.
    bool AddLanguageStream(const unsigned char* data, size_t size) override;
    void SetPreferred(const std::vector<uint32_t>& lgIds) override;
    int LanguageCount() const override { return static_cast<int>(m_offered.size()); }
    std::string LanguageName(int index) const override { return Offered(index).LanguageName; }
    uint32_t LanguageIDAt(int index) const override { return Offered(index).LgID(); }
    int MakeCurrent(int index) override;
    void SuspendCallbacks() override { TXLgListeners::Instance().Suspend(); }
    void ResumeCallbacks(bool callNow) override { TXLgListeners::Instance().Resume(callNow); }
    bool CallbacksSuspended() const override { return TXLgListeners::Instance().Suspended(); }

    const TXLgHeader& Offered(int i) const { return *m_offered.at(static_cast<size_t>(i)); }
    int IndexOf(uint32_t lgId) const;
    // The offered language made current last, −1 before any.
    int CurrentIndex() const { return m_current; }

private:
    struct Known {
        std::unique_ptr<TXLgHeader> header;
        const unsigned char* data;
        size_t size;
    };
    void RebuildOffered();
    bool Read(const Known& k, TXLgProject& project) const;
    const Known* KnownOf(const TXLgHeader* h) const;
    std::vector<uint32_t> m_preferred;
    std::vector<Known> m_known;
    std::vector<const TXLgHeader*> m_offered;
    int m_current = -1;
};

// Reads the readable source of a language: "@Field=value" header lines (Name, LgID, Author, Contact,
// Comments, Revision), "@Item=NAME FILE" lines that add a named binary item from a file in Folder (its data
// class is the file's extension, e.g. "help" from "help-en.rtf" as ".rtf"), "NUMBER=TEXT" lines with
// decimal numbers, "#" comment lines and blank lines. False with the line and reason in Error.
bool ParseLanguageSource(const std::string& text, TXLgProject& out, std::string& error,
                         const std::string& folder = {});

void RegisterLanguageClasses();

}  // namespace vx
