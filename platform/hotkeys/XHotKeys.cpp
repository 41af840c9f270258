// The stored shortcut mapped to Qt key combinations and X11 key symbols, and the rule for hot keys.
#include "vexa/platform/XHotKeys.h"

#include <array>

namespace vx {
namespace {

// One key: its virtual-key code, its Qt key (with the keypad flag for the keypad) and its X11 key symbol.
struct TXKeyRow {
    uint8_t Vk;
    int QtKey;
    bool Keypad;
    uint32_t KeySym;
};

constexpr TXKeyRow kNamedKeys[] = {
    {0x08, Qt::Key_Backspace, false, 0xff08},  {0x09, Qt::Key_Tab, false, 0xff09},
    {0x0D, Qt::Key_Return, false, 0xff0d},     {0x13, Qt::Key_Pause, false, 0xff13},
    {0x1B, Qt::Key_Escape, false, 0xff1b},     {0x20, Qt::Key_Space, false, 0x0020},
    {0x21, Qt::Key_PageUp, false, 0xff55},     {0x22, Qt::Key_PageDown, false, 0xff56},
    {0x23, Qt::Key_End, false, 0xff57},        {0x24, Qt::Key_Home, false, 0xff50},
    {0x25, Qt::Key_Left, false, 0xff51},       {0x26, Qt::Key_Up, false, 0xff52},
    {0x27, Qt::Key_Right, false, 0xff53},      {0x28, Qt::Key_Down, false, 0xff54},
    {0x2C, Qt::Key_Print, false, 0xff61},      {0x2D, Qt::Key_Insert, false, 0xff63},
    {0x2E, Qt::Key_Delete, false, 0xffff},     {0x6A, Qt::Key_Asterisk, true, 0xffaa},
    {0x6B, Qt::Key_Plus, true, 0xffab},        {0x6D, Qt::Key_Minus, true, 0xffad},
    {0x6E, Qt::Key_Period, true, 0xffae},      {0x6F, Qt::Key_Slash, true, 0xffaf},
    {0xBA, Qt::Key_Semicolon, false, 0x003b},  {0xBB, Qt::Key_Equal, false, 0x003d},
    {0xBC, Qt::Key_Comma, false, 0x002c},      {0xBD, Qt::Key_Minus, false, 0x002d},
    {0xBE, Qt::Key_Period, false, 0x002e},     {0xBF, Qt::Key_Slash, false, 0x002f},
    {0xC0, Qt::Key_QuoteLeft, false, 0x0060},  {0xDB, Qt::Key_BracketLeft, false, 0x005b},
    {0xDC, Qt::Key_Backslash, false, 0x005c},  {0xDD, Qt::Key_BracketRight, false, 0x005d},
    {0xDE, Qt::Key_Apostrophe, false, 0x0027},
};

// The shifted symbols of a US keyboard: Qt reports Shift+1 as Key_Exclam; the key is the unshifted one.
constexpr std::array<std::pair<int, uint8_t>, 21> kShiftedSymbols = {{
    {Qt::Key_Exclam, '1'},     {Qt::Key_At, '2'},          {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},     {Qt::Key_Percent, '5'},     {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},  {Qt::Key_Asterisk, '8'},    {Qt::Key_ParenLeft, '9'},
    {Qt::Key_ParenRight, '0'}, {Qt::Key_Colon, 0xBA},      {Qt::Key_Plus, 0xBB},
    {Qt::Key_Less, 0xBC},      {Qt::Key_Underscore, 0xBD}, {Qt::Key_Greater, 0xBE},
    {Qt::Key_Question, 0xBF},  {Qt::Key_AsciiTilde, 0xC0}, {Qt::Key_BraceLeft, 0xDB},
    {Qt::Key_Bar, 0xDC},       {Qt::Key_BraceRight, 0xDD}, {Qt::Key_QuoteDbl, 0xDE},
}};

const TXKeyRow* RowOfVk(uint8_t vk) {
    for (const TXKeyRow& row : kNamedKeys)
        if (row.Vk == vk) return &row;
    return nullptr;
}

bool IsLetter(uint8_t vk) {
    return vk >= 'A' && vk <= 'Z';
}
bool IsDigit(uint8_t vk) {
    return vk >= '0' && vk <= '9';
}
bool IsKeypadDigit(uint8_t vk) {
    return vk >= 0x60 && vk <= 0x69;
}

// True when the virtual-key code names a key this system maps.
bool IsKnownKey(uint8_t vk) {
    return IsLetter(vk) || IsDigit(vk) || IsKeypadDigit(vk) || IsFunctionKey(vk) || RowOfVk(vk) != nullptr;
}

}  // namespace

bool IsFunctionKey(uint8_t virtualKey) {
    return virtualKey >= 0x70 && virtualKey <= 0x87;
}

bool IsValidHotKey(uint16_t hotKey) {
    const uint8_t vk = HotKeyKey(hotKey);
    if (!IsKnownKey(vk)) return false;
    if (hotKey & ~(kHotKeyModifiers | 0xFF)) return false;  // bits no modifier stands for
    return IsFunctionKey(vk) || (hotKey & kHotKeyModifiers) != 0;
}

QKeyCombination HotKeyToKeyCombination(uint16_t hotKey) {
    const uint8_t vk = HotKeyKey(hotKey);
    Qt::KeyboardModifiers modifiers;
    if (hotKey & kHotKeyShift) modifiers |= Qt::ShiftModifier;
    if (hotKey & kHotKeyCtrl) modifiers |= Qt::ControlModifier;
    if (hotKey & kHotKeyAlt) modifiers |= Qt::AltModifier;
    int key = Qt::Key_unknown;
    if (IsLetter(vk))
        key = Qt::Key_A + (vk - 'A');
    else if (IsDigit(vk))
        key = Qt::Key_0 + (vk - '0');
    else if (IsKeypadDigit(vk)) {
        key = Qt::Key_0 + (vk - 0x60);
        modifiers |= Qt::KeypadModifier;
    } else if (IsFunctionKey(vk))
        key = Qt::Key_F1 + (vk - 0x70);
    else if (const TXKeyRow* row = RowOfVk(vk)) {
        key = row->QtKey;
        if (row->Keypad) modifiers |= Qt::KeypadModifier;
    }
    if (key == Qt::Key_unknown) return QKeyCombination(Qt::Key_unknown);
    return QKeyCombination(modifiers, static_cast<Qt::Key>(key));
}

uint16_t HotKeyFromKeyCombination(QKeyCombination combination) {
    const int key = combination.key();
    const Qt::KeyboardModifiers mods = combination.keyboardModifiers();
    const bool keypad = mods.testFlag(Qt::KeypadModifier);
    uint16_t bits = 0;
    if (mods.testFlag(Qt::ShiftModifier)) bits |= kHotKeyShift;
    if (mods.testFlag(Qt::ControlModifier)) bits |= kHotKeyCtrl;
    if (mods.testFlag(Qt::AltModifier)) bits |= kHotKeyAlt;
    uint8_t vk = 0;
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        vk = static_cast<uint8_t>('A' + (key - Qt::Key_A));
    else if (key >= Qt::Key_0 && key <= Qt::Key_9)
        vk = static_cast<uint8_t>(keypad ? 0x60 + (key - Qt::Key_0) : '0' + (key - Qt::Key_0));
    else if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        vk = static_cast<uint8_t>(0x70 + (key - Qt::Key_F1));
    else if (key == Qt::Key_Backtab) {
        vk = 0x09;
        bits |= kHotKeyShift;
    } else if (key == Qt::Key_Enter)
        vk = 0x0D;
    else {
        for (const TXKeyRow& row : kNamedKeys)
            if (row.QtKey == key && row.Keypad == keypad) vk = row.Vk;
        if (!vk && keypad)  // a keypad key Qt has no keypad row for: the main key
            for (const TXKeyRow& row : kNamedKeys)
                if (row.QtKey == key) vk = row.Vk;
        if (!vk)
            for (const auto& [symbol, code] : kShiftedSymbols)
                if (symbol == key) vk = code;
    }
    return vk ? static_cast<uint16_t>(bits | vk) : 0;
}

uint32_t HotKeyToKeySym(uint16_t hotKey) {
    const uint8_t vk = HotKeyKey(hotKey);
    if (IsLetter(vk)) return static_cast<uint32_t>('a' + (vk - 'A'));
    if (IsDigit(vk)) return vk;
    if (IsKeypadDigit(vk)) return 0xffb0u + (vk - 0x60);
    if (IsFunctionKey(vk)) return 0xffbeu + (vk - 0x70);
    if (const TXKeyRow* row = RowOfVk(vk)) return row->KeySym;
    return 0;
}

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
    return vk ? static_cast<uint16_t>((modifiers & kHotKeyModifiers) | vk) : 0;
}

namespace {

class TXNoHotKeys final : public IXHotKeys {
public:
    explicit TXNoHotKeys(std::string reason) : m_reason(std::move(reason)) {}
    TXHotKeyResult Register(int, uint16_t hotKey) override {
        return IsValidHotKey(hotKey) ? TXHotKeyResult::Unsupported : TXHotKeyResult::Invalid;
    }
    void Unregister(int) override {}
    void UnregisterAll() override {}
    void SetHandler(THandler) override {}
    std::string Mechanism() const override { return "none: " + m_reason; }

private:
    std::string m_reason;
};

}  // namespace

std::unique_ptr<IXHotKeys> CreateNoHotKeys(const std::string& reason) {
    return std::make_unique<TXNoHotKeys>(reason);
}

}  // namespace vx
