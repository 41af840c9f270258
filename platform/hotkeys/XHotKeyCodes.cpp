// The stored shortcut mapped to X11 key symbols, portal triggers and RegisterHotKey's arguments, and the
// rule for hot keys. Standard C++ only: the Windows build registers hot keys without Qt.
#include "vexa/platform/XHotKeyCodes.h"

namespace vx {
namespace {

// One named key: its virtual-key code, its X11 key symbol and the symbol's name.
struct TXKeyRow {
    // The virtual-key code, which is also the key part of a stored shortcut.
    uint8_t Vk;
    uint32_t KeySym;
    const char* Name;
};

// Keys outside the letter, digit, keypad-digit and function-key ranges; each Vk and each KeySym
// appears in one row only, so a lookup in either direction finds at most one row.
constexpr TXKeyRow kNamedKeys[] = {
    {0x08, 0xff08, "BackSpace"}, {0x09, 0xff09, "Tab"},          {0x0D, 0xff0d, "Return"},
    {0x13, 0xff13, "Pause"},     {0x1B, 0xff1b, "Escape"},       {0x20, 0x0020, "space"},
    {0x21, 0xff55, "Page_Up"},   {0x22, 0xff56, "Page_Down"},    {0x23, 0xff57, "End"},
    {0x24, 0xff50, "Home"},      {0x25, 0xff51, "Left"},         {0x26, 0xff52, "Up"},
    {0x27, 0xff53, "Right"},     {0x28, 0xff54, "Down"},         {0x2C, 0xff61, "Print"},
    {0x2D, 0xff63, "Insert"},    {0x2E, 0xffff, "Delete"},       {0x6A, 0xffaa, "KP_Multiply"},
    {0x6B, 0xffab, "KP_Add"},    {0x6D, 0xffad, "KP_Subtract"},  {0x6E, 0xffae, "KP_Decimal"},
    {0x6F, 0xffaf, "KP_Divide"}, {0xBA, 0x003b, "semicolon"},    {0xBB, 0x003d, "equal"},
    {0xBC, 0x002c, "comma"},     {0xBD, 0x002d, "minus"},        {0xBE, 0x002e, "period"},
    {0xBF, 0x002f, "slash"},     {0xC0, 0x0060, "grave"},        {0xDB, 0x005b, "bracketleft"},
    {0xDC, 0x005c, "backslash"}, {0xDD, 0x005d, "bracketright"}, {0xDE, 0x0027, "apostrophe"},
};

// Linear search for the row of a code; null when the code has none, which callers read as an
// unknown key.
const TXKeyRow* RowOfVk(uint8_t vk) {
    for (const TXKeyRow& row : kNamedKeys)
        if (row.Vk == vk) return &row;
    return nullptr;
}

// The key symbol's name of a known key ("n", "7", "KP_3", "F12", "Page_Up"); empty for an unknown one.
std::string KeyName(uint8_t vk) {
    // Letters are stored as their uppercase character and named in lowercase: vk 'N' gives "n".
    if (IsLetterKey(vk)) return std::string(1, static_cast<char>('a' + (vk - 'A')));
    if (IsDigitKey(vk)) return std::string(1, static_cast<char>(vk));
    // Keypad digits count up from 0x60: vk 0x63 gives 0x63 - 0x60 = 3, so "KP_3".
    if (IsKeypadDigitKey(vk)) return "KP_" + std::to_string(vk - 0x60);
    // Function keys count up from 0x70: vk 0x7B gives 0x7B - 0x70 + 1 = 12, so "F12".
    if (IsFunctionKey(vk)) return "F" + std::to_string(vk - 0x70 + 1);
    if (const TXKeyRow* row = RowOfVk(vk)) return row->Name;
    return {};
}

}  // namespace

// Twenty-four codes, 0x70 to 0x87, which KeyName names F1 to F24.
bool IsFunctionKey(uint8_t virtualKey) {
    return virtualKey >= 0x70 && virtualKey <= 0x87;
}

bool IsKnownHotKeyKey(uint8_t vk) {
    return IsLetterKey(vk) || IsDigitKey(vk) || IsKeypadDigitKey(vk) || IsFunctionKey(vk) ||
           RowOfVk(vk) != nullptr;
}

bool IsValidHotKey(uint16_t hotKey) {
    const uint8_t vk = HotKeyKey(hotKey);
    if (!IsKnownHotKeyKey(vk)) return false;
    // The mask keeps the key byte and the modifier bits; any other bit set makes the shortcut
    // invalid.
    if (hotKey & ~(kHotKeyModifiers | 0xFF)) return false;  // bits no modifier stands for
    // A function key may stand alone, but any other key needs at least one modifier, so a bare 'A'
    // is rejected while a bare F5 is accepted.
    return IsFunctionKey(vk) || (hotKey & kHotKeyModifiers) != 0;
}

// Returns 0 for a key that has no symbol, so callers can test for 0 to skip it.
uint32_t HotKeyToKeySym(uint16_t hotKey) {
    const uint8_t vk = HotKeyKey(hotKey);
    if (IsLetterKey(vk)) return static_cast<uint32_t>('a' + (vk - 'A'));
    if (IsDigitKey(vk)) return vk;
    // Keypad digits and function keys map by offset: vk 0x63 gives 0xffb3, and vk 0x71 gives
    // 0xffbe + 1 = 0xffbf.
    if (IsKeypadDigitKey(vk)) return 0xffb0u + (vk - 0x60);
    if (IsFunctionKey(vk)) return 0xffbeu + (vk - 0x70);
    if (const TXKeyRow* row = RowOfVk(vk)) return row->KeySym;
    return 0;
}

// Reverses HotKeyToKeySym and accepts both letter cases; KP_Enter becomes the Return key's code
// 0x0D. The result is not checked with IsValidHotKey.
uint16_t HotKeyFromKeySym(uint32_t keySym, uint16_t modifiers) {
    uint8_t vk = 0;
    if (keySym >= 'a' && keySym <= 'z')
        vk = static_cast<uint8_t>('A' + (keySym - 'a'));
    else if (keySym >= 'A' && keySym <= 'Z')
        vk = static_cast<uint8_t>(keySym);
    else if (keySym >= '0' && keySym <= '9')
        vk = static_cast<uint8_t>(keySym);
    else if (keySym >= 0xffb0 && keySym <= 0xffb9)
        vk = static_cast<uint8_t>(0x60 + (keySym - 0xffb0));
    else if (keySym >= 0xffbe && keySym <= 0xffd5)
        vk = static_cast<uint8_t>(0x70 + (keySym - 0xffbe));
    else if (keySym == 0xff8d)  // KP_Enter
        vk = 0x0D;
    else
        for (const TXKeyRow& row : kNamedKeys)
            if (row.KeySym == keySym) vk = row.Vk;
    // Modifier bits outside kHotKeyModifiers are dropped, and an unknown symbol yields 0 whatever
    // the modifiers.
    return vk ? static_cast<uint16_t>((modifiers & kHotKeyModifiers) | vk) : 0;
}

// Modifiers are written in the fixed order CTRL, ALT, SHIFT, so Ctrl+Shift+F12 gives
// "CTRL+SHIFT+F12". An invalid shortcut gives an empty string.
std::string HotKeyToTrigger(uint16_t hotKey) {
    if (!IsValidHotKey(hotKey)) return {};
    std::string trigger;
    if (hotKey & kHotKeyCtrl) trigger += "CTRL+";
    if (hotKey & kHotKeyAlt) trigger += "ALT+";
    if (hotKey & kHotKeyShift) trigger += "SHIFT+";
    return trigger + KeyName(HotKeyKey(hotKey));
}

// An invalid shortcut gives a default-constructed key.
TXWindowsHotKey HotKeyToWindows(uint16_t hotKey) {
    if (!IsValidHotKey(hotKey)) return {};
    TXWindowsHotKey key;
    // No-repeat is set on every valid shortcut; the other flags follow its modifier bits.
    key.Modifiers = kWindowsModNoRepeat;
    if (hotKey & kHotKeyShift) key.Modifiers |= kWindowsModShift;
    if (hotKey & kHotKeyCtrl) key.Modifiers |= kWindowsModControl;
    if (hotKey & kHotKeyAlt) key.Modifiers |= kWindowsModAlt;
    key.VirtualKey = HotKeyKey(hotKey);  // the stored key is the virtual-key code
    return key;
}

namespace {

// Hot keys for a session without a mechanism: nothing is registered, no handler is kept, and Works
// reports false.
class TXNoHotKeys final : public IXHotKeys {
public:
    explicit TXNoHotKeys(std::string reason) : m_reason(std::move(reason)) {}
    using IXHotKeys::Register;
    TXHotKeyResult Register(int, uint16_t hotKey, const std::string&) override {
        // Still validates, so the caller can tell a malformed key (Invalid) from a well-formed one
        // that this session cannot register (Unsupported).
        return IsValidHotKey(hotKey) ? TXHotKeyResult::Unsupported : TXHotKeyResult::Invalid;
    }
    void Unregister(int) override {}
    void UnregisterAll() override {}
    void SetHandler(THandler) override {}
    // The reason given at creation is shown after "none: ".
    std::string Mechanism() const override { return "none: " + m_reason; }
    bool Works() const override { return false; }

private:
    std::string m_reason;
};

}  // namespace

std::unique_ptr<IXHotKeys> CreateNoHotKeys(const std::string& reason) {
    return std::make_unique<TXNoHotKeys>(reason);
}

}  // namespace vx
