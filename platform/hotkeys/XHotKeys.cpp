// The stored shortcut mapped to and from Qt's key combinations, and the choice of this session's hot keys.
#include "vexa/platform/XHotKeys.h"

#include <array>

namespace vx {
namespace {

// One named key: its virtual-key code and its Qt key (with the keypad flag for the keypad).
struct TXQtKeyRow {
    uint8_t Vk;
    int QtKey;
    // Set for the keypad's operator rows. It turns into Qt::KeypadModifier and tells those rows
    // apart from main-keyboard keys with the same Qt key.
    bool Keypad;
};

// Key_Minus, Key_Period and Key_Slash each appear twice, once for each keypad flag, so a lookup by
// Qt key must also compare the flag. Key_Plus and Key_Asterisk appear only as keypad rows.
constexpr TXQtKeyRow kNamedKeys[] = {
    {0x08, Qt::Key_Backspace, false}, {0x09, Qt::Key_Tab, false},          {0x0D, Qt::Key_Return, false},
    {0x13, Qt::Key_Pause, false},     {0x1B, Qt::Key_Escape, false},       {0x20, Qt::Key_Space, false},
    {0x21, Qt::Key_PageUp, false},    {0x22, Qt::Key_PageDown, false},     {0x23, Qt::Key_End, false},
    {0x24, Qt::Key_Home, false},      {0x25, Qt::Key_Left, false},         {0x26, Qt::Key_Up, false},
    {0x27, Qt::Key_Right, false},     {0x28, Qt::Key_Down, false},         {0x2C, Qt::Key_Print, false},
    {0x2D, Qt::Key_Insert, false},    {0x2E, Qt::Key_Delete, false},       {0x6A, Qt::Key_Asterisk, true},
    {0x6B, Qt::Key_Plus, true},       {0x6D, Qt::Key_Minus, true},         {0x6E, Qt::Key_Period, true},
    {0x6F, Qt::Key_Slash, true},      {0xBA, Qt::Key_Semicolon, false},    {0xBB, Qt::Key_Equal, false},
    {0xBC, Qt::Key_Comma, false},     {0xBD, Qt::Key_Minus, false},        {0xBE, Qt::Key_Period, false},
    {0xBF, Qt::Key_Slash, false},     {0xC0, Qt::Key_QuoteLeft, false},    {0xDB, Qt::Key_BracketLeft, false},
    {0xDC, Qt::Key_Backslash, false}, {0xDD, Qt::Key_BracketRight, false}, {0xDE, Qt::Key_Apostrophe, false},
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

// Linear search by code; each Vk appears once, so the first match is the only one, and null means
// an unknown key.
const TXQtKeyRow* RowOfVk(uint8_t vk) {
    for (const TXQtKeyRow& row : kNamedKeys)
        if (row.Vk == vk) return &row;
    return nullptr;
}

}  // namespace

QKeyCombination HotKeyToKeyCombination(uint16_t hotKey) {
    const uint8_t vk = HotKeyKey(hotKey);
    // Starts empty; each stored modifier bit adds its Qt modifier.
    Qt::KeyboardModifiers modifiers;
    if (hotKey & kHotKeyShift) modifiers |= Qt::ShiftModifier;
    if (hotKey & kHotKeyCtrl) modifiers |= Qt::ControlModifier;
    if (hotKey & kHotKeyAlt) modifiers |= Qt::AltModifier;
    int key = Qt::Key_unknown;
    if (IsLetterKey(vk))
        key = Qt::Key_A + (vk - 'A');
    else if (IsDigitKey(vk))
        key = Qt::Key_0 + (vk - '0');
    else if (IsKeypadDigitKey(vk)) {
        // Keypad digits become the plain digit keys with the keypad modifier: vk 0x63 gives Key_3
        // plus KeypadModifier.
        key = Qt::Key_0 + (vk - 0x60);
        modifiers |= Qt::KeypadModifier;
    } else if (IsFunctionKey(vk))
        key = Qt::Key_F1 + (vk - 0x70);
    else if (const TXQtKeyRow* row = RowOfVk(vk)) {
        key = row->QtKey;
        if (row->Keypad) modifiers |= Qt::KeypadModifier;
    }
    // An unknown key drops the modifiers too, so callers get a bare Key_unknown.
    if (key == Qt::Key_unknown) return QKeyCombination(Qt::Key_unknown);
    return QKeyCombination(modifiers, static_cast<Qt::Key>(key));
}

// Reverses HotKeyToKeyCombination. Modifiers with no stored bit, such as Meta, are ignored, and
// the result is not checked with IsValidHotKey, so a bare letter comes back as is.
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
        // Qt reports Shift+Tab as Key_Backtab; it is stored as Tab, with Shift set whether or not
        // the combination carried it.
        vk = 0x09;
        bits |= kHotKeyShift;
    } else if (key == Qt::Key_Enter)
        vk = 0x0D;
    else {
        // Named keys are matched on Qt key and keypad flag together, so keypad Minus gives 0x6D
        // and main Minus gives 0xBD.
        for (const TXQtKeyRow& row : kNamedKeys)
            if (row.QtKey == key && row.Keypad == keypad) vk = row.Vk;
        if (!vk && keypad)  // a keypad key Qt has no keypad row for: the main key
            for (const TXQtKeyRow& row : kNamedKeys)
                if (row.QtKey == key) vk = row.Vk;
        // Shifted symbols give their unshifted key. For example, Shift+'=' arrives as Key_Plus
        // without the keypad flag and matches no row, so it becomes 0xBB with the Shift bit kept.
        if (!vk)
            for (const auto& [symbol, code] : kShiftedSymbols)
                if (symbol == key) vk = code;
    }
    // An unknown key gives 0 whatever the modifiers.
    return vk ? static_cast<uint16_t>(bits | vk) : 0;
}

// A Wayland session never uses X11 grabs, even when an X11 display is present. Elsewhere, grabs
// come before the portal, the portal is the fallback, and Neither is returned when both are
// missing.
TXHotKeyMechanism ChooseHotKeyMechanism(const TXHotKeySession& session) {
    if (session.Wayland)
        return session.PortalShortcuts ? TXHotKeyMechanism::Portal : TXHotKeyMechanism::Neither;
    if (session.X11Display) return TXHotKeyMechanism::X11Grabs;
    return session.PortalShortcuts ? TXHotKeyMechanism::Portal : TXHotKeyMechanism::Neither;
}

}  // namespace vx
