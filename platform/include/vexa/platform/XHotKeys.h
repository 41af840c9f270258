// Hot keys: the stored 16-bit shortcut of a desk control (TXFotoDeskIconItem::HotKey) and the system-wide key
// grabs that make it work.
//
// The stored form is the one the settings file has always held: the low byte is the key as a Windows
// virtual-key code ('A'..'Z', '0'..'9', 0x70.. for F1.., …), and the high bits are the modifiers Shift
// (0x2000), Ctrl (0x4000) and Alt (0x8000). 0 is "no hot key". The conversions below map that form to and
// from Qt's key combinations (what a key-sequence field records) and X11 key symbols (what a key grab
// needs), so the same settings file works on every platform.
#pragma once

#include <QKeyCombination>
#include <Qt>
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

// True for F1..F24.
bool IsFunctionKey(uint8_t virtualKey);

// The rule every hot key follows: a key this system knows, with at least one of Shift, Ctrl and Alt, or a
// function key (alone or with modifiers). 0 (none) is not valid.
bool IsValidHotKey(uint16_t hotKey);

// The stored shortcut as a Qt key combination (a keypad key carries Qt::KeypadModifier); an empty
// combination (Qt::Key_unknown) for 0 or a key this system does not know.
QKeyCombination HotKeyToKeyCombination(uint16_t hotKey);

// A Qt key combination (as a key event or a key-sequence field gives it) as the stored shortcut; the
// shifted symbols of a US keyboard (Qt::Key_Plus, Qt::Key_Exclam, …) count as their keys, Meta is dropped.
// 0 when the key has no stored form.
uint16_t HotKeyFromKeyCombination(QKeyCombination combination);

// The X11 key symbol of the key part (letters lower case); 0 when there is none.
uint32_t HotKeyToKeySym(uint16_t hotKey);

// The stored shortcut for an X11 key symbol and modifier flags (kHotKeyShift|…); 0 when the symbol has no
// stored form. Upper-case letters count as their keys.
uint16_t HotKeyFromKeySym(uint32_t keySym, uint16_t modifiers);

// How a grab went.
enum class TXHotKeyResult {
    Registered,   // the key now reaches the handler
    Conflict,     // another program holds it (X11 BadAccess, Windows ERROR_HOTKEY_ALREADY_REGISTERED)
    Invalid,      // the shortcut breaks the rule above or has no key here
    Unsupported,  // this session offers no global keys
};

// The system-wide hot keys of one program. Each registration has the caller's identifier, which the
// handler receives when its key is pressed anywhere in the session. The handler runs on the thread that
// runs the Qt event loop, never inside Register.
class IXHotKeys {
public:
    using THandler = std::function<void(int id)>;
    virtual ~IXHotKeys() = default;
    virtual TXHotKeyResult Register(int id, uint16_t hotKey) = 0;
    virtual void Unregister(int id) = 0;
    virtual void UnregisterAll() = 0;
    virtual void SetHandler(THandler handler) = 0;
    // A short name of the mechanism ("X11 key grabs", "none: …") for the log.
    virtual std::string Mechanism() const = 0;
};

// The hot keys of this session: X11 key grabs on an X11 display; on Windows RegisterHotKey; otherwise (a
// Wayland session, no display) an object that answers Unsupported.
std::unique_ptr<IXHotKeys> CreateHotKeys();

// Key grabs on the named X11 display (its own connection, read through the Qt event loop); an object that
// answers Unsupported when the display cannot be opened.
std::unique_ptr<IXHotKeys> CreateX11HotKeys(const std::string& displayName);

// The object that answers Unsupported, with the reason as its mechanism.
std::unique_ptr<IXHotKeys> CreateNoHotKeys(const std::string& reason);

}  // namespace vx
