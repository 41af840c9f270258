// Hot keys on Windows: RegisterHotKey on a message-only window, whose WM_HOTKEY the thread's message loop
// dispatches to the window procedure below.
#include "vexa/platform/XWindowsHotKeys.h"

// windows.h first: the other system headers need its definitions.
#include <windows.h>

#include <map>

namespace vx {
namespace {

constexpr wchar_t kWindowClass[] = L"VexaHotKeys";

LRESULT CALLBACK HotKeyProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// m_ids maps each caller's id to the system id used with RegisterHotKey. One message-only window
// receives the WM_HOTKEY messages of all registrations.
class TXWindowsHotKeys final : public IXHotKeys {
public:
    TXWindowsHotKeys() {
        HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSEXW cls = {};
        cls.cbSize = sizeof cls;
        cls.lpfnWndProc = HotKeyProc;
        cls.hInstance = instance;
        cls.lpszClassName = kWindowClass;
        RegisterClassExW(&cls);  // fails harmlessly when a second object registers it again
        m_window = CreateWindowExW(0, kWindowClass, L"Vexa hot keys", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   instance, nullptr);
        // Stored so that HotKeyProc can find the object. Messages that arrive before this see null
        // and are ignored.
        if (m_window) SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~TXWindowsHotKeys() override {
        UnregisterAll();
        if (m_window) {
            // The pointer is cleared first, so messages handled while the window is destroyed no
            // longer reach this object.
            SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
            DestroyWindow(m_window);
        }
    }
    using IXHotKeys::Register;
    // Registering an id again first drops its old key. A failed re-registration therefore leaves
    // that id with no key at all.
    TXHotKeyResult Register(int id, uint16_t hotKey, const std::string&) override {
        Unregister(id);
        const TXWindowsHotKey key = HotKeyToWindows(hotKey);
        // This is checked before the window, so a key that HotKeyToWindows cannot map reports
        // Invalid even when there is no window.
        if (!key.VirtualKey) return TXHotKeyResult::Invalid;
        if (!m_window) return TXHotKeyResult::Unsupported;
        // Identifiers of a program are 0x0000..0xBFFF (those above belong to libraries' atoms).
        const int systemId = m_nextId;
        // On failure m_nextId is not advanced, so the next attempt uses the same system id again.
        if (!RegisterHotKey(m_window, systemId, key.Modifiers, key.VirtualKey))
            return GetLastError() == ERROR_HOTKEY_ALREADY_REGISTERED ? TXHotKeyResult::Conflict
                                                                     : TXHotKeyResult::Invalid;
        // System ids run from 1 to 0xBFFF and then wrap, so the id used after 0xBFFF is 1.
        m_nextId = m_nextId >= 0xBFFF ? 1 : m_nextId + 1;
        m_ids[id] = systemId;
        return TXHotKeyResult::Registered;
    }
    void Unregister(int id) override {
        const auto found = m_ids.find(id);
        if (found == m_ids.end()) return;
        UnregisterHotKey(m_window, found->second);
        m_ids.erase(found);
    }
    // Each pass unregisters the first entry, which Unregister erases, until the map is empty.
    void UnregisterAll() override {
        while (!m_ids.empty()) Unregister(m_ids.begin()->first);
    }
    void SetHandler(THandler handler) override { m_handler = std::move(handler); }
    std::string Mechanism() const override { return "RegisterHotKey"; }

    HWND Window() const { return m_window; }
    // Searches m_ids linearly for the system id. A system id that matches no registration is
    // ignored.
    void Pressed(int systemId) {
        for (const auto& [id, registered] : m_ids)
            if (registered == systemId) {
                const int caller = id;  // the handler may change the registrations
                if (m_handler) m_handler(caller);
                // Returning right after the handler keeps the loop from touching a map that the
                // handler may have changed.
                return;
            }
    }

private:
    HWND m_window = nullptr;
    std::map<int, int> m_ids;  // caller's id -> system id
    int m_nextId = 1;
    THandler m_handler;
};

LRESULT CALLBACK HotKeyProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_HOTKEY) {
        auto* keys = reinterpret_cast<TXWindowsHotKeys*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        // For WM_HOTKEY, wparam carries the system id that was given to RegisterHotKey.
        if (keys) keys->Pressed(static_cast<int>(wparam));
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

std::unique_ptr<IXHotKeys> CreateWindowsHotKeys() {
    return std::make_unique<TXWindowsHotKeys>();
}

void* WindowsHotKeysWindow(IXHotKeys& keys) {
    // Returns null for any IXHotKeys that is not a TXWindowsHotKeys.
    auto* own = dynamic_cast<TXWindowsHotKeys*>(&keys);
    return own ? own->Window() : nullptr;
}

}  // namespace vx
