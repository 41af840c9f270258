// The choice of the language: what the application wizard needs of the language files, and the menus and
// combo boxes that offer the languages to the user.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vx {

// What the wizard needs of the language files: the known languages in their offered order, reading one of
// them, and the language-change callbacks.
class IXLanguages {
public:
    virtual ~IXLanguages() = default;
    // Reads the header of a whole language file held by the caller; false when it is refused.
    virtual bool AddLanguageStream(const unsigned char* data, size_t size) = 0;
    // Offers the known languages with these language ids, in this order; all of them when none matches.
    virtual void SetPreferred(const std::vector<uint32_t>& lgIds) = 0;
    virtual int LanguageCount() const = 0;
    virtual std::string LanguageName(int index) const = 0;
    virtual uint32_t LanguageIDAt(int index) const = 0;
    // Reads offered language Index, or else the first offered one that reads, and makes it the current
    // language without calling the callbacks. The offered index made current, −1 when nothing could be read.
    virtual int MakeCurrent(int index) = 0;
    virtual void SuspendCallbacks() = 0;
    virtual void ResumeCallbacks(bool callNow) = 0;
    virtual bool CallbacksSuspended() const = 0;
};

// A menu item or combo box that offers the languages. A menu shows one radio item per language with the
// current one checked; a combo box selects the current one, or its first entry when none is current.
class IXLanguageMenu {
public:
    virtual ~IXLanguageMenu() = default;
    // Replaces the entries; Current is the entry of the current language, −1 when none is.
    virtual void FillLanguages(const std::vector<std::string>& names, int current) = 0;
    // Checks (selects) one entry; may throw, which stops the update of the remaining controls.
    virtual void CheckLanguage(int index) = 0;
    // Set by the wizard: what the user's choice of an entry does.
    std::function<void(int)> OnChoose;
};

// The platform's primary language id (the low byte of a language identifier, e.g. 7 for German) of a
// locale or language name such as "de", "de_AT", "de-AT.UTF-8" or "pt-BR"; 0 when the language is unknown.
uint32_t PrimaryLanguageIdOf(const std::string& localeName);
// The ids of a list of locale names in order, unknown and repeated languages left out.
std::vector<uint32_t> PrimaryLanguageIdsOf(const std::vector<std::string>& localeNames);

}  // namespace vx
