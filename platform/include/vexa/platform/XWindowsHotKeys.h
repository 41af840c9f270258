// Hot keys on Windows (built by the Windows builds only, without Qt).
#pragma once

#include <memory>

#include "vexa/platform/XHotKeyCodes.h"

namespace vx {

// RegisterHotKey on a message-only window of the object's own (HotKeyToWindows gives the key and the
// modifiers, MOD_NOREPEAT included): its WM_HOTKEY messages are dispatched by the thread's message loop (Qt's
// on the program's main thread) and reach the handler. A key another program (or another registration)
// holds answers Conflict (ERROR_HOTKEY_ALREADY_REGISTERED). Must be made and used on one thread.
std::unique_ptr<IXHotKeys> CreateWindowsHotKeys();
// The message-only window (an HWND) of an object made by CreateWindowsHotKeys; null for any other.
void* WindowsHotKeysWindow(IXHotKeys& keys);

}  // namespace vx
