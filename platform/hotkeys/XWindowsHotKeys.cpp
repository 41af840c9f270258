// Hot keys on Windows: RegisterHotKey for the thread (no window), whose WM_HOTKEY messages a native event
// filter of the Qt event loop picks up. A key another program holds fails with
// ERROR_HOTKEY_ALREADY_REGISTERED.
#include <windows.h>

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <map>

#include "vexa/platform/XHotKeys.h"

namespace vx {
namespace {

class TXWindowsHotKeys final : public IXHotKeys, public QAbstractNativeEventFilter {
public:
    // The filter is installed at once, so a QCoreApplication must exist before construction; from
    // then on WM_HOTKEY messages reach nativeEventFilter.
    TXWindowsHotKeys() { QCoreApplication::instance()->installNativeEventFilter(this); }
    ~TXWindowsHotKeys() override {
        UnregisterAll();
        // The filter is removed only while an application instance still exists, since this object
        // may outlive it.
        if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
    }
    TXHotKeyResult Register(int id, uint16_t hotKey) override {
        // Registering an id again first releases its previous key, so each caller id holds at most
        // one system hot key.
        Unregister(id);
        if (!IsValidHotKey(hotKey)) return TXHotKeyResult::Invalid;
        // MOD_NOREPEAT makes a held key raise WM_HOTKEY once, not on every auto-repeat.
        UINT modifiers = MOD_NOREPEAT;
        if (hotKey & kHotKeyShift) modifiers |= MOD_SHIFT;
        if (hotKey & kHotKeyCtrl) modifiers |= MOD_CONTROL;
        if (hotKey & kHotKeyAlt) modifiers |= MOD_ALT;
        // System ids count upward from 1 and are not reused; an attempt that fails still uses one.
        const int systemId = m_nextId++;
        if (!RegisterHotKey(nullptr, systemId, modifiers, HotKeyKey(hotKey)))
            return GetLastError() == ERROR_HOTKEY_ALREADY_REGISTERED ? TXHotKeyResult::Conflict
                                                                     : TXHotKeyResult::Invalid;
        // Only a successful registration is recorded, so Unregister and the filter see only live
        // system ids.
        m_ids[id] = systemId;
        return TXHotKeyResult::Registered;
    }
    void Unregister(int id) override {
        const auto found = m_ids.find(id);
        if (found == m_ids.end()) return;
        UnregisterHotKey(nullptr, found->second);
        m_ids.erase(found);
    }
    // Each pass erases the first entry, so the loop ends once the map is empty.
    void UnregisterAll() override {
        while (!m_ids.empty()) Unregister(m_ids.begin()->first);
    }
    void SetHandler(THandler handler) override { m_handler = std::move(handler); }
    std::string Mechanism() const override { return "RegisterHotKey"; }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "windows_generic_MSG") return false;
        const MSG* msg = static_cast<const MSG*>(message);
        // Hot keys registered with a null window arrive with a null hwnd; WM_HOTKEY for a window
        // is left to Qt.
        if (msg->message != WM_HOTKEY || msg->hwnd) return false;
        // wParam is the system id given to RegisterHotKey, so the map is searched by value: caller
        // id 7 registered as system id 3 reports 7.
        for (const auto& [id, systemId] : m_ids)
            if (systemId == static_cast<int>(msg->wParam)) {
                if (m_handler) m_handler(id);
                // Returning true stops Qt from dispatching the message further.
                return true;
            }
        return false;
    }

private:
    std::map<int, int> m_ids;  // caller's id -> system id (0x0000..0xBFFF)
    int m_nextId = 1;
    THandler m_handler;
};

}  // namespace

std::unique_ptr<IXHotKeys> CreateHotKeys() {
    return std::make_unique<TXWindowsHotKeys>();
}

// There is no X11 here, so the returned object answers Unsupported with this reason.
std::unique_ptr<IXHotKeys> CreateX11HotKeys(const std::string&) {
    return CreateNoHotKeys("no X11 here");
}

}  // namespace vx
