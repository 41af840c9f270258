// The languages a program offers, and the reading that makes one of them the current language.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vexa/core/XLanguageChoice.h"
#include "vexa/lang/XLg.h"

namespace vx {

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

}  // namespace vx
