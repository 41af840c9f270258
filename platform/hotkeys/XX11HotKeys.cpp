// Hot keys on X11: passive key grabs on the root window through a connection of our own, read by the Qt
// event loop. Each key is grabbed with every combination of Caps Lock and Num Lock, so that it works
// whatever the lock keys say; a key another client holds is reported as a conflict (BadAccess).
#include <QSocketNotifier>
#include <QTimer>
#include <cstdlib>
#include <map>
#include <vector>

#include "vexa/platform/XHotKeys.h"

// Xlib's macros (Status, Bool, None) last: Qt's headers must come before them.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace vx {
namespace {

// The protocol errors of the calls between its construction and Take (Xlib's handler is process-wide).
class TXGrabErrorTrap {
public:
    TXGrabErrorTrap() : m_previous(XSetErrorHandler(&Handler)) { s_error = 0; }
    ~TXGrabErrorTrap() { XSetErrorHandler(m_previous); }
    int Take(Display* display) {
        XSync(display, False);
        const int error = s_error;
        s_error = 0;
        return error;
    }

private:
    static int Handler(Display*, XErrorEvent* event) {
        if (!s_error) s_error = event->error_code;
        return 0;
    }
    static inline int s_error = 0;
    int (*m_previous)(Display*, XErrorEvent*);
};

struct TXGrab {
    KeyCode Code = 0;
    unsigned Modifiers = 0;
};

class TXX11HotKeys final : public IXHotKeys {
public:
    explicit TXX11HotKeys(Display* display) : m_display(display), m_root(DefaultRootWindow(display)) {
        m_numLock = LockMaskOf(XK_Num_Lock);
        // Held keys repeat as press/release pairs unless the server is told to report only presses.
        Bool supported = False;
        XkbSetDetectableAutoRepeat(m_display, True, &supported);
        m_notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(m_display), QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                         [this] { Drain(); });
    }
    ~TXX11HotKeys() override {
        UnregisterAll();
        m_notifier.reset();
        XCloseDisplay(m_display);
    }

    using IXHotKeys::Register;
    TXHotKeyResult Register(int id, uint16_t hotKey, const std::string&) override {
        Unregister(id);
        if (!IsValidHotKey(hotKey)) return TXHotKeyResult::Invalid;
        const KeySym sym = HotKeyToKeySym(hotKey);
        const KeyCode code = sym ? XKeysymToKeycode(m_display, sym) : 0;
        if (!code) return TXHotKeyResult::Invalid;  // no key of this keyboard makes the symbol
        unsigned modifiers = 0;
        if (hotKey & kHotKeyShift) modifiers |= ShiftMask;
        if (hotKey & kHotKeyCtrl) modifiers |= ControlMask;
        if (hotKey & kHotKeyAlt) modifiers |= Mod1Mask;
        for (const auto& [other, grab] : m_grabs)
            if (grab.Code == code && grab.Modifiers == modifiers) return TXHotKeyResult::Conflict;
        int error = 0;
        {
            TXGrabErrorTrap trap;
            for (unsigned locks : LockVariants())
                XGrabKey(m_display, code, modifiers | locks, m_root, False, GrabModeAsync, GrabModeAsync);
            error = trap.Take(m_display);
        }
        if (error) {
            Ungrab({code, modifiers});
            return error == BadAccess ? TXHotKeyResult::Conflict : TXHotKeyResult::Invalid;
        }
        m_grabs[id] = {code, modifiers};
        // XSync may have read events into Xlib's queue, which the socket notifier no longer sees.
        QTimer::singleShot(0, m_notifier.get(), [this] { Drain(); });
        return TXHotKeyResult::Registered;
    }
    void Unregister(int id) override {
        const auto found = m_grabs.find(id);
        if (found == m_grabs.end()) return;
        const TXGrab grab = found->second;
        m_grabs.erase(found);
        Ungrab(grab);
    }
    void UnregisterAll() override {
        while (!m_grabs.empty()) Unregister(m_grabs.begin()->first);
    }
    void SetHandler(THandler handler) override { m_handler = std::move(handler); }
    std::string Mechanism() const override { return "X11 key grabs"; }

private:
    // The modifier bit the key symbol is on (Num Lock is Mod2 on most servers, not all); 0 when none.
    unsigned LockMaskOf(KeySym sym) {
        const KeyCode code = XKeysymToKeycode(m_display, sym);
        XModifierKeymap* map = XGetModifierMapping(m_display);
        unsigned mask = 0;
        if (map && code) {
            for (int modifier = 0; modifier < 8 && !mask; ++modifier)
                for (int k = 0; k < map->max_keypermod; ++k)
                    if (map->modifiermap[modifier * map->max_keypermod + k] == code) mask = 1u << modifier;
        }
        if (map) XFreeModifiermap(map);
        return mask;
    }
    std::vector<unsigned> LockVariants() const {
        std::vector<unsigned> variants{0, LockMask};
        if (m_numLock) {
            variants.push_back(m_numLock);
            variants.push_back(m_numLock | LockMask);
        }
        return variants;
    }
    void Ungrab(const TXGrab& grab) {
        TXGrabErrorTrap trap;  // ungrabbing what was never grabbed is harmless but may say so
        for (unsigned locks : LockVariants())
            XUngrabKey(m_display, grab.Code, grab.Modifiers | locks, m_root);
        trap.Take(m_display);
    }
    void Drain() {
        std::vector<int> pressed;
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type != KeyPress) continue;
            const unsigned state = event.xkey.state & (ShiftMask | ControlMask | Mod1Mask);
            for (const auto& [id, grab] : m_grabs)
                if (grab.Code == event.xkey.keycode && grab.Modifiers == state) pressed.push_back(id);
        }
        // The handler may register or unregister keys: it runs after the queue is read.
        for (int id : pressed)
            if (m_handler) m_handler(id);
    }

    Display* m_display;
    Window m_root;
    unsigned m_numLock = 0;
    std::map<int, TXGrab> m_grabs;
    THandler m_handler;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

}  // namespace

std::unique_ptr<IXHotKeys> CreateX11HotKeys(const std::string& displayName) {
    Display* display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (!display) return CreateNoHotKeys("cannot open the X display " + displayName);
    return std::make_unique<TXX11HotKeys>(display);
}

std::unique_ptr<IXHotKeys> CreateHotKeys() {
    auto env = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
    };
    TXHotKeySession session;
    session.Wayland = !env("WAYLAND_DISPLAY").empty() || env("XDG_SESSION_TYPE") == "wayland";
    session.X11Display = !env("DISPLAY").empty();
    // The portal is asked only where it would be chosen (starting it costs the session a process).
    if (session.Wayland || !session.X11Display) session.PortalShortcuts = PortalHasGlobalShortcuts("");
    switch (ChooseHotKeyMechanism(session)) {
        case TXHotKeyMechanism::Portal:
            return CreatePortalHotKeys("");
        case TXHotKeyMechanism::X11Grabs:
            return CreateX11HotKeys(env("DISPLAY"));
        case TXHotKeyMechanism::Neither:
            break;
    }
    if (session.Wayland)
        return CreateNoHotKeys(
            "a Wayland session lets no program grab keys, and the desktop portal here offers no global "
            "shortcuts; the commands are in the tray menu and in \"vexa --command\"");
    return CreateNoHotKeys(
        "there is neither an X display nor a desktop portal with global shortcuts; the commands are in the "
        "tray menu and in \"vexa --command\"");
}

}  // namespace vx
