// Hot keys: the stored 16-bit shortcut of a desk control (XHotKeyCodes.h) mapped to and from Qt's key
// combinations, and the system-wide mechanism of this session that makes it work.
#pragma once

#include <QKeyCombination>
#include <Qt>
#include <memory>
#include <string>

#include "vexa/platform/XHotKeyCodes.h"

namespace vx {

// The stored shortcut as a Qt key combination (a keypad key carries Qt::KeypadModifier); an empty
// combination (Qt::Key_unknown) for 0 or a key this system does not know.
QKeyCombination HotKeyToKeyCombination(uint16_t hotKey);

// A Qt key combination (as a key event or a key-sequence field gives it) as the stored shortcut; the
// shifted symbols of a US keyboard (Qt::Key_Plus, Qt::Key_Exclam, …) count as their keys, Meta is dropped.
// 0 when the key has no stored form.
uint16_t HotKeyFromKeyCombination(QKeyCombination combination);

// What the session offers, as CreateHotKeys finds it.
struct TXHotKeySession {
    bool Wayland = false;          // WAYLAND_DISPLAY is set or XDG_SESSION_TYPE is "wayland"
    bool X11Display = false;       // an X display was named ($DISPLAY)
    bool PortalShortcuts = false;  // the desktop portal on the session bus has global shortcuts
};
enum class TXHotKeyMechanism { X11Grabs, Portal, Neither };
// The mechanism for a session: under Wayland the portal's global shortcuts (key grabs there reach only the
// windows of X programs); on X11 key grabs, which bind at once and report a key another program holds; the
// portal also when there is no X display. Neither when neither is offered (X11 names a macro None).
TXHotKeyMechanism ChooseHotKeyMechanism(const TXHotKeySession& session);

// The hot keys of this session (ChooseHotKeyMechanism); on Windows RegisterHotKey; otherwise an object that
// answers Unsupported and names the reason in words (its Mechanism).
std::unique_ptr<IXHotKeys> CreateHotKeys();

// Key grabs on the named X11 display (its own connection, read through the Qt event loop); an object that
// answers Unsupported when the display cannot be opened.
std::unique_ptr<IXHotKeys> CreateX11HotKeys(const std::string& displayName);

// True when the desktop portal (org.freedesktop.portal.Desktop) on the bus at BusAddress ("" is the session
// bus) offers global shortcuts (org.freedesktop.portal.GlobalShortcuts); it may be started by the bus first,
// which is waited for up to TimeoutMs.
bool PortalHasGlobalShortcuts(const std::string& busAddress, int timeoutMs = 5000);

// The desktop portal's global shortcuts on the bus at BusAddress ("" is the session bus), read through the
// Qt event loop. Register answers Pending: the keys asked for in one turn of the event loop are bound
// together in a new portal session (the portal may show the user a dialog), and each key's answer is
// reported (SetReport). Pressing a bound key reaches the handler through the portal's Activated signal. An
// object that answers Unsupported when the portal has no global shortcuts.
std::unique_ptr<IXHotKeys> CreatePortalHotKeys(const std::string& busAddress);

}  // namespace vx
