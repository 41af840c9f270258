// Hot keys without Qt: the stored 16-bit shortcut of a desk control (TXFotoDeskIconItem::HotKey), what it is
// called by each mechanism that makes it work system-wide, and the interface of those mechanisms.
//
// The stored form is the one the settings file has always held: the low byte is the key as a Windows
// virtual-key code ('A'..'Z', '0'..'9', 0x70.. for F1.., …), and the high bits are the modifiers Shift
// (0x2000), Ctrl (0x4000) and Alt (0x8000). 0 is "no hot key". The conversions below map that form to and
// from X11 key symbols (what a key grab needs), the key names of the desktop portal's shortcut triggers and
// the arguments of Windows' RegisterHotKey, so the same settings file works on every platform.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vx {

constexpr uint16_t kHotKeyShift = 0x2000;
constexpr uint16_t kHotKeyCtrl = 0x4000;
constexpr uint16_t kHotKeyAlt = 0x8000;
constexpr uint16_t kHotKeyModifiers = kHotKeyShift | kHotKeyCtrl | kHotKeyAlt;

// The key part (virtual-key code) of a stored shortcut.
constexpr uint8_t HotKeyKey(uint16_t hotKey) {
    return static_cast<uint8_t>(hotKey & 0xFF);
}

// The virtual-key codes of the letters A..Z, the digits 0..9 and the keypad's digits.
constexpr bool IsLetterKey(uint8_t virtualKey) {
    return virtualKey >= 'A' && virtualKey <= 'Z';
}
constexpr bool IsDigitKey(uint8_t virtualKey) {
    return virtualKey >= '0' && virtualKey <= '9';
}
constexpr bool IsKeypadDigitKey(uint8_t virtualKey) {
    return virtualKey >= 0x60 && virtualKey <= 0x69;
}

// True for F1..F24.
bool IsFunctionKey(uint8_t virtualKey);

// True when the virtual-key code names a key this system maps (letters, digits, keypad digits and
// operators, F1..F24, the editing and cursor keys, the punctuation keys of a US keyboard).
bool IsKnownHotKeyKey(uint8_t virtualKey);

// The rule every hot key follows: a key this system knows, with at least one of Shift, Ctrl and Alt, or a
// function key (alone or with modifiers). 0 (none) is not valid.
bool IsValidHotKey(uint16_t hotKey);

// The X11 key symbol of the key part (letters lower case); 0 when there is none.
uint32_t HotKeyToKeySym(uint16_t hotKey);

// The stored shortcut for an X11 key symbol and modifier flags (kHotKeyShift|…); 0 when the symbol has no
// stored form. Upper-case letters count as their keys.
uint16_t HotKeyFromKeySym(uint32_t keySym, uint16_t modifiers);

// The shortcut as a trigger of the desktop portal ("CTRL+ALT+n", "F5", "SHIFT+KP_Add"): the modifiers CTRL,
// ALT and SHIFT and the key's name among the key symbols, joined by "+". Empty for a shortcut that is not
// valid.
std::string HotKeyToTrigger(uint16_t hotKey);

// The arguments of RegisterHotKey: the virtual-key code and the MOD_* flags (MOD_NOREPEAT included, so that
// a held key raises its command once). Both 0 for a shortcut that is not valid.
struct TXWindowsHotKey {
    unsigned Modifiers = 0;
    unsigned VirtualKey = 0;
};
constexpr unsigned kWindowsModAlt = 0x0001;       // MOD_ALT
constexpr unsigned kWindowsModControl = 0x0002;   // MOD_CONTROL
constexpr unsigned kWindowsModShift = 0x0004;     // MOD_SHIFT
constexpr unsigned kWindowsModNoRepeat = 0x4000;  // MOD_NOREPEAT
TXWindowsHotKey HotKeyToWindows(uint16_t hotKey);

// How a registration went.
enum class TXHotKeyResult {
    Registered,   // the key now reaches the handler
    Conflict,     // another program holds it (X11 BadAccess, Windows ERROR_HOTKEY_ALREADY_REGISTERED)
    Invalid,      // the shortcut breaks the rule above or has no key here
    Unsupported,  // this session offers no global keys
    Pending,  // asked for: the desktop decides later (the portal may ask the user); the answer is reported
    Refused,  // the desktop (the portal, or the user in its dialog) did not bind it
};

// The system-wide hot keys of one program. Each registration has the caller's identifier, which the
// handler receives when its key is pressed anywhere in the session. The handler runs on the thread that
// runs the event loop, never inside Register.
class IXHotKeys {
public:
    using THandler = std::function<void(int id)>;
    // A result that arrives after Register returned Pending (Registered or Refused), with the reason in
    // words when it is not Registered (or how the desktop lets the user press it when it is).
    using TReport = std::function<void(int id, TXHotKeyResult result, const std::string& detail)>;
    virtual ~IXHotKeys() = default;
    // Description says what the key does, for a desktop that shows the program's shortcuts to the user.
    virtual TXHotKeyResult Register(int id, uint16_t hotKey, const std::string& description) = 0;
    TXHotKeyResult Register(int id, uint16_t hotKey) { return Register(id, hotKey, std::string()); }
    virtual void Unregister(int id) = 0;
    virtual void UnregisterAll() = 0;
    virtual void SetHandler(THandler handler) = 0;
    virtual void SetReport(TReport) {}
    // A short name of the mechanism ("X11 key grabs", "none: …") for the log.
    virtual std::string Mechanism() const = 0;
    // False for the object that answers Unsupported.
    virtual bool Works() const { return true; }
};

// The object that answers Unsupported (and Invalid for a shortcut that breaks the rule), with the reason as
// its mechanism ("none: " and the reason).
std::unique_ptr<IXHotKeys> CreateNoHotKeys(const std::string& reason);

}  // namespace vx
