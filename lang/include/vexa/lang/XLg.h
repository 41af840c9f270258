// The current language of the process, and the procedures that run whenever it changes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "vexa/lang/XLgFile.h"

namespace vx {

class TXLg : public TXPersistent {
    VX_CLASS(TXLg, TXPersistent)
public:
    // The process's current language.
    static TXLg& Current();

    bool Notify = true;

    // The text of a key; for keys below 0x80000000, "#13#10" becomes a line break. Empty when unknown.
    std::string Text(uint32_t key) const;
    // The text of a key with its first "%s" replaced by Value.
    std::string Text(uint32_t key, const std::string& value) const;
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

}  // namespace vx
