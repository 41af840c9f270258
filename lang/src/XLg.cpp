/*
 * Holds the words and binary items of a language and hands them out by key, and the single
 * instance from Current() is the language the program shows. Words are stored as pairs of a
 * numeric key and a hex-encoded value, and each lookup decodes the value again. Fill loads the
 * words from a project's Words stream, which holds "KEY=VALUE" lines with hex keys. Changes to the
 * current instance reach registered procedures through TXLgListeners, which can be suspended.
 * Register runs a new procedure at once, so it picks up the language in use.
 */
#include "vexa/lang/XLg.h"

#include <algorithm>

#include "vexa/core/XStrings.h"

namespace vx {

namespace {
// A hexadecimal key of one to eight digits.
bool ParseKey(const std::string& text, uint32_t& key) {
    // An empty key or one over eight digits is refused, so every accepted key fits in 32 bits.
    if (text.empty() || text.size() > 8) return false;
    key = 0;
    for (char c : text) {
        const int v = HexDigitValue(c);
        if (v < 0) return false;
        // Each digit shifts the key left by four bits, so "1F4" goes 0x1, 0x1F, 0x1F4, giving 500.
        key = key << 4 | static_cast<uint32_t>(v);
    }
    return true;
}
}  // namespace

// ---- the current language ----

TXLg& TXLg::Current() {
    // This is a function-local static, so the language language guarantees the initialization runs
    // once, on the first call.
    static TXLg* current = New<TXLg>();
    return *current;
}

std::string TXLg::Text(uint32_t key) const {
    // The search is linear and the first pair with the key wins. A value that does not decode
    // gives an empty string, just like a missing key.
    for (const auto& [k, v] : m_words) {
        if (k != key) continue;
        std::string text;
        if (!DecodeLgValue(v, text)) return {};
        // Only keys below 0x80000000 have "#13#10" turned into CRLF, so "A#13#10B" becomes
        // "A\r\nB". The loop adds 2 to step past the two inserted characters, and keys with the
        // top bit set come back unchanged.
        if (key < 0x80000000u)
            for (size_t at = 0; (at = text.find("#13#10", at)) != std::string::npos; at += 2)
                text.replace(at, 6, "\r\n");
        return text;
    }
    return {};
}

// Keys come back in stored order, with any duplicates included.
std::vector<uint32_t> TXLg::Keys() const {
    std::vector<uint32_t> keys;
    for (const auto& w : m_words) keys.push_back(w.first);
    return keys;
}

// Only the first "%s" is replaced. "Page %s of %s" with "3" gives "Page 3 of %s", and a text
// without "%s" ignores the value.
std::string TXLg::Text(uint32_t key, const std::string& value) const {
    std::string text = Text(key);
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, value);
    return text;
}

uint32_t TXLg::LanguageID() const {
    const std::string t = Text(1);
    char* end = nullptr;
    const unsigned long v = std::strtoul(t.c_str(), &end, 10);
    // Text 1 is read as a decimal number. An empty text or one with trailing non-digits gives 0,
    // so "7" gives 7 and "7a" gives 0.
    return t.empty() || *end ? 0 : static_cast<uint32_t>(v);
}

std::string TXLg::LanguageIDHex() const {
    char buf[16];
    // The result has at least four lowercase hex digits, so 7 gives "0007" and a missing ID gives
    // "0000".
    std::snprintf(buf, sizeof buf, "%04x", LanguageID());
    return buf;
}

const std::string& TXLg::Binary(const std::string& name) const {
    // When no item has the name, callers get a reference to this static empty string instead of a
    // dangling one.
    static const std::string empty;
    const TXBI* b = m_items.Find(name);
    return b ? b->Data().Bytes() : empty;
}

TXBI* TXLg::AddBinary(const std::string& dataClass, TXStream& stream, const std::string& name) {
    auto* b = static_cast<TXBI*>(m_items.Add());
    // The item is added before its data loads. On failure the last item, the one just added, is
    // deleted and null returned, and the name is set only on success.
    if (!b->Data().LoadFromStream(dataClass, stream)) {
        m_items.Delete(m_items.Count() - 1);
        return nullptr;
    }
    b->SetName(name);
    return b;
}

// Reading starts at the stream's position, or at 0 when rewind is set, and runs to the end. New
// words are added to m_words without clearing it first, so Fill clears before calling this.
void TXLg::LoadWords(TXStream& stream, bool rewind) {
    if (rewind) stream.SetPosition(0);
    // The size is clamped to 0 when the position is already past the end.
    std::string text(static_cast<size_t>(std::max<int64_t>(0, stream.GetSize() - stream.Position())), '\0');
    const int64_t read = stream.Read(text.data(), static_cast<int64_t>(text.size()));
    text.resize(read > 0 ? static_cast<size_t>(read) : 0);  // a failed read adds nothing
    size_t start = 0;
    while (start < text.size()) {
        // CR and LF each end a line, so "\r\n" leaves an empty line between them, and that line is
        // skipped.
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const size_t eq = line.find('=');
        uint32_t key = 0;
        // Lines without '=', with a bad key or with key 0 are skipped. Everything after the first
        // '=' is kept still encoded, so a value may itself contain '='.
        if (eq == std::string::npos || !ParseKey(line.substr(0, eq), key) || key == 0) continue;
        m_words.emplace_back(key, line.substr(eq + 1));
    }
    Changed();
}

// Nothing is notified here. Fill notifies through LoadWords once the new words are in.
void TXLg::ClearLanguage() {
    m_words.clear();
    m_items.Clear();
}

void TXLg::CopyFrom(const TXLg& other) {
    m_words = other.m_words;
    m_items.Assign(&other.m_items);
    // Notify is copied too, and Changed fires only if this instance is the current one.
    Notify = other.Notify;
    Changed();
}

// Items are copied by Assign, then the Words stream is read from its start whatever its position.
void TXLg::Fill(TXLgProject& project) {
    ClearLanguage();
    for (int i = 0; i < project.Items.Count(); ++i) {
        auto* source = static_cast<TXBI*>(project.Items.Item(i));
        auto* b = static_cast<TXBI*>(m_items.Add());
        b->Assign(source);
    }
    LoadWords(project.Words, true);
}

void TXLg::Changed() {
    // Only the global instance with Notify set reaches listeners, so copies and other instances
    // change without notifying.
    if (Notify && this == &Current()) TXLgListeners::Instance().NotifyAll();
}

// ---- listeners ----

TXLgListeners& TXLgListeners::Instance() {
    static TXLgListeners listeners;
    return listeners;
}

// The procedure runs at once unless notifications are suspended. One owner may register several
// procedures, and Unregister removes them together.
void TXLgListeners::Register(const TXProc& proc, const void* owner) {
    m_listeners.emplace_back(proc, owner);
    if (!Suspended() && proc) proc();
}

void TXLgListeners::Unregister(const void* owner) {
    // Every entry with this owner is removed.
    std::erase_if(m_listeners, [&](const auto& l) { return l.second == owner; });
}

void TXLgListeners::NotifyAll() {
    if (Suspended()) return;
    // The round works on a copy, so a procedure may change the list safely. A procedure
    // unregistered during the round still runs in that round.
    const auto round = m_listeners;  // a procedure may register or unregister
    // An exception stops the remaining procedures and is swallowed, so NotifyAll never throws.
    try {
        for (const auto& [proc, owner] : round)
            if (proc) proc();
    } catch (...) {
        // a failing procedure ends the round
    }
}

// Suspensions nest, and extra Resume calls never take the count below zero. Listeners are notified
// only when notify is set and the last suspension ends.
void TXLgListeners::Resume(bool notify) {
    if (m_suspended > 0) --m_suspended;
    if (notify && !Suspended()) NotifyAll();
}

}  // namespace vx
