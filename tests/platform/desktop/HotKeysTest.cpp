// The stored shortcut of a desk control against Qt's key combinations, X11 key symbols and the desktop
// portal's triggers, the rule for hot keys, the choice of mechanism, the key grabs on a real X server (Xvfb)
// pressed with xdotool, and the portal's global shortcuts against a stand-in portal on a private session bus.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <cstdlib>
#include <functional>
#include <tuple>
#include <vector>

#include "DesktopTestUtil.h"
#include "vexa/platform/XHotKeys.h"

// Xlib's macros last.
#include <X11/Xlib.h>

namespace vx {
namespace {

constexpr uint16_t kShift = kHotKeyShift, kCtrl = kHotKeyCtrl, kAlt = kHotKeyAlt;

TEST(HotKeysTest, StoredShortcutsMapToQtCombinationsAndKeySymbolsAndBack) {
    struct Row {
        uint16_t Stored;
        QKeyCombination Combination;
        uint32_t KeySym;
    };
    const Row rows[] = {
        {kCtrl | kAlt | 'N', QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_N), 'n'},
        {kShift | '7', QKeyCombination(Qt::ShiftModifier, Qt::Key_7), '7'},
        {0x74, QKeyCombination(Qt::Key_F5), 0xffc2},                                // F5 alone
        {kCtrl | 0x87, QKeyCombination(Qt::ControlModifier, Qt::Key_F24), 0xffd5},  // F24
        {kAlt | 0x60, QKeyCombination(Qt::AltModifier | Qt::KeypadModifier, Qt::Key_0), 0xffb0},
        {kAlt | 0x6B, QKeyCombination(Qt::AltModifier | Qt::KeypadModifier, Qt::Key_Plus), 0xffab},
        {kCtrl | 0xBB, QKeyCombination(Qt::ControlModifier, Qt::Key_Equal), '='},
        {kCtrl | 0xBD, QKeyCombination(Qt::ControlModifier, Qt::Key_Minus), '-'},
        {kCtrl | 0x25, QKeyCombination(Qt::ControlModifier, Qt::Key_Left), 0xff51},
        {kCtrl | 0x2E, QKeyCombination(Qt::ControlModifier, Qt::Key_Delete), 0xffff},
        {kCtrl | kShift | 0x20, QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Space), ' '},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Stored);
        EXPECT_EQ(HotKeyToKeyCombination(row.Stored), row.Combination);
        EXPECT_EQ(HotKeyFromKeyCombination(row.Combination), row.Stored);
        EXPECT_EQ(HotKeyToKeySym(row.Stored), row.KeySym);
        EXPECT_EQ(HotKeyFromKeySym(row.KeySym, row.Stored & kHotKeyModifiers), row.Stored);
    }
    // Every key the stored form knows survives both round trips.
    for (int vk = 1; vk < 256; ++vk) {
        const uint16_t stored = static_cast<uint16_t>(kCtrl | vk);
        const QKeyCombination combination = HotKeyToKeyCombination(stored);
        if (combination.key() == Qt::Key_unknown) continue;
        EXPECT_EQ(HotKeyFromKeyCombination(combination), stored) << vk;
        EXPECT_EQ(HotKeyFromKeySym(HotKeyToKeySym(stored), kCtrl), stored) << vk;
    }
}

TEST(HotKeysTest, WhatAKeyFieldRecordsBecomesTheKeyItsSymbolIsOn) {
    // A key event of a US keyboard with Shift held names the shifted symbol; Meta has no stored form.
    EXPECT_EQ(
        HotKeyFromKeyCombination(QKeyCombination(Qt::ShiftModifier | Qt::ControlModifier, Qt::Key_Exclam)),
        kShift | kCtrl | '1');
    EXPECT_EQ(HotKeyFromKeyCombination(QKeyCombination(Qt::ShiftModifier | Qt::AltModifier, Qt::Key_Plus)),
              kShift | kAlt | 0xBB);
    EXPECT_EQ(HotKeyFromKeyCombination(QKeyCombination(Qt::ShiftModifier, Qt::Key_Backtab)), kShift | 0x09);
    EXPECT_EQ(HotKeyFromKeyCombination(QKeyCombination(Qt::MetaModifier | Qt::ControlModifier, Qt::Key_K)),
              kCtrl | 'K');
    EXPECT_EQ(HotKeyFromKeySym('K', kCtrl), kCtrl | 'K');  // upper-case symbol (Shift held)
    EXPECT_EQ(HotKeyFromKeyCombination(QKeyCombination(Qt::ControlModifier, Qt::Key_Shift)), 0);
    EXPECT_EQ(HotKeyFromKeyCombination(QKeyCombination(Qt::ControlModifier, Qt::Key_VolumeUp)), 0);
    EXPECT_EQ(HotKeyToKeyCombination(0).key(), Qt::Key_unknown);
    EXPECT_EQ(HotKeyToKeySym(kCtrl | 0x10), 0u);  // Shift as a key
}

TEST(HotKeysTest, AHotKeyNeedsAModifierOrIsAFunctionKey) {
    const std::pair<uint16_t, bool> cases[] = {
        {0, false},                     // none
        {'N', false},                   // a letter alone would take the key from every program
        {0x20, false},                  // Space alone
        {0x1B, false},                  // Escape alone
        {kShift | 'N', true},           // one modifier is enough
        {kCtrl | kAlt | 'N', true},     //
        {0x70, true},                   // F1 alone
        {0x87, true},                   // F24 alone
        {0x88, false},                  // past F24: no key of ours
        {kCtrl | 0x10, false},          // a modifier key is no key
        {kCtrl, false},                 // modifiers without a key
        {kCtrl | 0x1000 | 'N', false},  // a bit no modifier stands for
        {kCtrl | 0xFF, false},          // an unknown key code
    };
    for (const auto& [stored, valid] : cases) EXPECT_EQ(IsValidHotKey(stored), valid) << stored;
}

TEST(HotKeysTest, PortalTriggersNameTheKeyBySymbolsX11Knows) {
    const std::pair<uint16_t, const char*> rows[] = {
        {kCtrl | kAlt | 'N', "CTRL+ALT+n"},
        {0x74, "F5"},
        {kShift | 0x87, "SHIFT+F24"},
        {kShift | 0x6B, "SHIFT+KP_Add"},
        {kAlt | 0x63, "ALT+KP_3"},
        {kCtrl | kAlt | kShift | 0x21, "CTRL+ALT+SHIFT+Page_Up"},
        {kCtrl | 0xC0, "CTRL+grave"},
        {kCtrl | '7', "CTRL+7"},
        {'N', ""},           // no hot key: no trigger
        {kCtrl | 0xFF, ""},  // an unknown key
    };
    for (const auto& [stored, trigger] : rows) EXPECT_EQ(HotKeyToTrigger(stored), trigger) << stored;
    // Every key's name is the name of its X11 key symbol (the trigger names xkbcommon's symbols).
    for (int vk = 1; vk < 256; ++vk) {
        const uint16_t stored = static_cast<uint16_t>(kCtrl | vk);
        const std::string trigger = HotKeyToTrigger(stored);
        if (!IsValidHotKey(stored)) {
            EXPECT_EQ(trigger, "") << vk;
            continue;
        }
        ASSERT_EQ(trigger.rfind("CTRL+", 0), 0u) << trigger;
        EXPECT_EQ(XStringToKeysym(trigger.substr(5).c_str()), HotKeyToKeySym(stored)) << trigger;
    }
}

TEST(HotKeysTest, TheSessionDecidesBetweenKeyGrabsAndThePortal) {
    using M = TXHotKeyMechanism;
    const std::tuple<bool, bool, bool, M> cases[] = {
        // Wayland, X display, portal with global shortcuts -> mechanism
        {true, true, true, M::Portal},      // grabs on Xwayland would see only X programs' keys
        {true, true, false, M::Neither},    //
        {true, false, true, M::Portal},     //
        {true, false, false, M::Neither},   //
        {false, true, true, M::X11Grabs},   // grabs bind at once and report a held key
        {false, true, false, M::X11Grabs},  //
        {false, false, true, M::Portal},    //
        {false, false, false, M::Neither},  //
    };
    for (const auto& [wayland, x11, portal, expected] : cases)
        EXPECT_EQ(ChooseHotKeyMechanism({wayland, x11, portal}), expected) << wayland << x11 << portal;
}

TEST(HotKeysTest, WithoutGlobalKeysRegisteringSaysSoAndStillChecksTheRule) {
    auto keys = CreateNoHotKeys("test");
    EXPECT_EQ(keys->Register(1, kCtrl | 'N'), TXHotKeyResult::Unsupported);
    EXPECT_EQ(keys->Register(1, 'N'), TXHotKeyResult::Invalid);
    EXPECT_EQ(keys->Mechanism(), "none: test");
    EXPECT_FALSE(keys->Works());
}

class X11HotKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::HasProgram("Xvfb") || !test::HasProgram("xdotool"))
            GTEST_SKIP() << "Xvfb or xdotool missing";
        std::string error;
        ASSERT_TRUE(m_server.Start(
            "Xvfb", {"-displayfd", "1", "-screen", "0", "640x480x24", "-nolisten", "tcp"}, error))
            << error;
        const std::string number = m_server.FirstLine(20000);
        ASSERT_FALSE(number.empty());
        m_name = ":" + number;
        m_env.Set("DISPLAY", m_name);
    }
    void Press(const std::string& keys) { ASSERT_EQ(test::Run("xdotool", {"key", keys}).Code, 0) << keys; }
    // Runs the event loop until the handler has seen Count presses or a second has passed.
    void WaitFor(const std::vector<int>& seen, size_t count) {
        QElapsedTimer timer;
        timer.start();
        while (seen.size() < count && timer.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    test::TXDaemon m_server;
    test::TXScopedEnv m_env;
    std::string m_name;
};

TEST_F(X11HotKeysTest, AGrabbedKeyReachesTheHandlerWhateverTheLockKeysSay) {
    auto keys = CreateX11HotKeys(m_name);
    ASSERT_EQ(keys->Mechanism(), "X11 key grabs");
    std::vector<int> seen;
    keys->SetHandler([&](int id) { seen.push_back(id); });
    ASSERT_EQ(keys->Register(7, kCtrl | kAlt | 'N'), TXHotKeyResult::Registered);
    ASSERT_EQ(keys->Register(8, 0x74), TXHotKeyResult::Registered);  // F5
    EXPECT_EQ(keys->Register(9, 'N'), TXHotKeyResult::Invalid);

    Press("ctrl+alt+n");
    WaitFor(seen, 1);
    Press("F5");
    WaitFor(seen, 2);
    Press("Caps_Lock");  // Lock on: the key must still be seen
    Press("ctrl+alt+n");
    WaitFor(seen, 3);
    Press("Caps_Lock");
    Press("Num_Lock");
    Press("ctrl+alt+n");
    WaitFor(seen, 4);
    Press("Num_Lock");
    Press("ctrl+n");  // other modifiers: not ours
    Press("alt+n");
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_EQ(seen, (std::vector<int>{7, 8, 7, 7}));

    keys->Unregister(7);
    Press("ctrl+alt+n");
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(X11HotKeysTest, AKeyAnotherProgramHoldsIsAConflictUntilItLetsGo) {
    auto first = CreateX11HotKeys(m_name);
    auto second = CreateX11HotKeys(m_name);  // a connection of its own: another client to the server
    ASSERT_EQ(first->Register(1, kCtrl | kShift | 'P'), TXHotKeyResult::Registered);
    EXPECT_EQ(second->Register(1, kCtrl | kShift | 'P'), TXHotKeyResult::Conflict);
    EXPECT_EQ(first->Register(2, kCtrl | kShift | 'P'), TXHotKeyResult::Conflict);  // two of our own
    EXPECT_EQ(second->Register(2, kCtrl | kShift | 'Q'), TXHotKeyResult::Registered);
    first->UnregisterAll();
    std::vector<int> seen;
    second->SetHandler([&](int id) { seen.push_back(id); });
    EXPECT_EQ(second->Register(1, kCtrl | kShift | 'P'), TXHotKeyResult::Registered);
    Press("ctrl+shift+p");
    WaitFor(seen, 1);
    EXPECT_EQ(seen, std::vector<int>{1});
}

TEST_F(X11HotKeysTest, AnUnreachableDisplayMeansNoHotKeys) {
    auto keys = CreateX11HotKeys(":999");
    EXPECT_EQ(keys->Register(1, kCtrl | 'N'), TXHotKeyResult::Unsupported);
}

// The desktop portal's global shortcuts against tests/platform/desktop/portal_stand_in.py on a bus of the
// test's own.
class PortalHotKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::HasProgram("dbus-daemon") ||
            test::Run(kPython, {"-c", "import dbus, dbus.service; from gi.repository import GLib"}).Code != 0)
            GTEST_SKIP() << "dbus-daemon or Python's dbus and gi modules missing";
        std::string error;
        ASSERT_TRUE(m_bus.Start(m_env, error)) << error;
        m_address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    }
    void TearDown() override { QDBusConnection::disconnectFromBus("portal-test-control"); }
    // Starts the stand-in answering as Mode says (its earlier copy ends first).
    void StartPortal(const std::vector<std::string>& mode) {
        m_portal = std::make_unique<test::TXDaemon>();
        std::vector<std::string> args{VEXA_PORTAL_STAND_IN};
        args.insert(args.end(), mode.begin(), mode.end());
        std::string error;
        ASSERT_TRUE(m_portal->Start(kPython, args, error)) << error;
        ASSERT_EQ(m_portal->FirstLine(20000), "ready");
    }
    QDBusMessage Control(const QString& method, const QVariantList& args = {}) {
        QDBusConnection bus =
            QDBusConnection::connectToBus(QString::fromStdString(m_address), "portal-test-control");
        QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.portal.Desktop",
                                                           "/org/freedesktop/portal/desktop",
                                                           "org.vexa.test.PortalStandIn", method);
        call.setArguments(args);
        return bus.call(call, QDBus::Block, 5000);
    }
    // (session, id, description, preferred trigger) of every shortcut the stand-in was asked to bind.
    std::vector<std::vector<std::string>> BindCalls() {
        std::vector<std::vector<std::string>> calls;
        const QDBusMessage reply = Control("Bound");
        if (reply.arguments().isEmpty()) return calls;
        const QDBusArgument list = reply.arguments()[0].value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            QString session, id, description, trigger;
            list.beginStructure();
            list >> session >> id >> description >> trigger;
            list.endStructure();
            calls.push_back(
                {session.toStdString(), id.toStdString(), description.toStdString(), trigger.toStdString()});
        }
        list.endArray();
        return calls;
    }
    unsigned OpenSessions() { return Control("OpenSessions").arguments().value(0).toUInt(); }
    // Runs the event loop until Done or three seconds have passed.
    static void WaitUntil(const std::function<bool()>& done, int ms = 3000) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    static void Settle() {
        WaitUntil([] { return false; }, 200);
    }

    struct TXReport {
        int Id;
        TXHotKeyResult Result;
        std::string Detail;
    };
    // The keys with their reports and presses recorded.
    std::unique_ptr<IXHotKeys> Keys() {
        auto keys = CreatePortalHotKeys(m_address);
        keys->SetHandler([this](int id) { m_pressed.push_back(id); });
        keys->SetReport([this](int id, TXHotKeyResult result, const std::string& detail) {
            m_reports.push_back({id, result, detail});
        });
        return keys;
    }

    static constexpr const char* kPython = "/usr/bin/python3";  // Debian's, with its dbus and gi modules
    test::TXScopedEnv m_env;
    test::TXSessionBus m_bus;
    std::string m_address;
    std::unique_ptr<test::TXDaemon> m_portal;
    std::vector<TXReport> m_reports;
    std::vector<int> m_pressed;
};

TEST_F(PortalHotKeysTest, TheKeysAreBoundTogetherAndAPressReachesTheHandler) {
    StartPortal({"--bind"});
    EXPECT_TRUE(PortalHasGlobalShortcuts(m_address));
    auto keys = Keys();
    ASSERT_TRUE(keys->Works()) << keys->Mechanism();
    EXPECT_EQ(keys->Mechanism(), "desktop portal global shortcuts");
    EXPECT_EQ(keys->Register(7, kCtrl | kAlt | 'N', "Next photo"), TXHotKeyResult::Pending);
    EXPECT_EQ(keys->Register(8, 0x74), TXHotKeyResult::Pending);  // F5, without a description
    EXPECT_EQ(keys->Register(9, 'N'), TXHotKeyResult::Invalid);
    EXPECT_EQ(keys->Register(10, kCtrl | kAlt | 'N'), TXHotKeyResult::Conflict);  // two of our own
    WaitUntil([&] { return m_reports.size() >= 2; });
    ASSERT_EQ(m_reports.size(), 2u);
    EXPECT_EQ(m_reports[0].Id, 7);
    EXPECT_EQ(m_reports[0].Result, TXHotKeyResult::Registered);
    EXPECT_EQ(m_reports[0].Detail, "CTRL+ALT+n");  // how the desktop says it is pressed
    EXPECT_EQ(m_reports[1].Id, 8);
    EXPECT_EQ(m_reports[1].Result, TXHotKeyResult::Registered);
    // One binding of both keys, described, with the stored keys as preferred triggers.
    const auto calls = BindCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], (std::vector<std::string>{calls[0][0], "hotkey-7", "Next photo", "CTRL+ALT+n"}));
    EXPECT_EQ(calls[1], (std::vector<std::string>{calls[0][0], "hotkey-8", "F5", "F5"}));
    const std::string firstSession = calls[0][0];

    Control("Activate", {"hotkey-7"});
    WaitUntil([&] { return !m_pressed.empty(); });
    EXPECT_EQ(m_pressed, std::vector<int>{7});
    Control("Activate", {"hotkey-99"});  // not ours
    Control("ActivateIn",
            {"/org/freedesktop/portal/desktop/session/other/s", "hotkey-8"});  // not our session
    Settle();
    EXPECT_EQ(m_pressed, std::vector<int>{7});

    // Taking a key away binds the rest in a new session and closes the old one.
    keys->Unregister(8);
    WaitUntil([&] { return m_reports.size() >= 3; });
    ASSERT_EQ(m_reports.size(), 3u);
    EXPECT_EQ(m_reports[2].Id, 7);
    EXPECT_EQ(m_reports[2].Result, TXHotKeyResult::Registered);
    ASSERT_EQ(BindCalls().size(), 3u);
    EXPECT_NE(BindCalls()[2][0], firstSession);
    EXPECT_EQ(OpenSessions(), 1u);
    Control("ActivateIn", {QString::fromStdString(firstSession), "hotkey-7"});  // the closed session
    Control("Activate", {"hotkey-8"});
    Control("Activate", {"hotkey-7"});
    WaitUntil([&] { return m_pressed.size() >= 2; });
    Settle();
    EXPECT_EQ(m_pressed, (std::vector<int>{7, 7}));

    // The same keys asked for again (as after every refresh) do not ask the desktop again.
    keys->UnregisterAll();
    EXPECT_EQ(keys->Register(7, kCtrl | kAlt | 'N', "Next photo"), TXHotKeyResult::Registered);
    Settle();
    EXPECT_EQ(BindCalls().size(), 3u);
    EXPECT_EQ(m_reports.size(), 3u);

    keys.reset();  // the session goes with the keys
    WaitUntil([&] { return OpenSessions() == 0; });
    EXPECT_EQ(OpenSessions(), 0u);
}

TEST_F(PortalHotKeysTest, WhatThePortalRefusesIsReportedPerKeyAndNeverPressed) {
    struct Case {
        std::vector<std::string> Mode;
        TXHotKeyResult Seven, Eight;
        std::string Why;  // a part of the refusal's words
    };
    const Case cases[] = {
        {{"--cancel"}, TXHotKeyResult::Refused, TXHotKeyResult::Refused, "declined"},
        {{"--refuse"}, TXHotKeyResult::Refused, TXHotKeyResult::Refused, "refused"},
        {{"--leave-out", "F5"}, TXHotKeyResult::Registered, TXHotKeyResult::Refused, "unbound"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Mode[0]);
        StartPortal(c.Mode);
        m_reports.clear();
        m_pressed.clear();
        auto keys = Keys();
        keys->Register(7, kCtrl | kShift | 'P', "Print");
        keys->Register(8, 0x74, "Refresh");
        WaitUntil([&] { return m_reports.size() >= 2; });
        ASSERT_EQ(m_reports.size(), 2u);
        EXPECT_EQ(m_reports[0].Result, c.Seven);
        EXPECT_EQ(m_reports[1].Result, c.Eight);
        EXPECT_NE(m_reports[1].Detail.find(c.Why), std::string::npos) << m_reports[1].Detail;
        Control("Activate", {"hotkey-8"});
        Control("Activate", {"hotkey-7"});
        Settle();
        EXPECT_EQ(m_pressed,
                  c.Seven == TXHotKeyResult::Registered ? std::vector<int>{7} : std::vector<int>{});
        // A refusal is not asked again until the keys change (the user would see the dialog every refresh).
        keys->UnregisterAll();
        keys->Register(7, kCtrl | kShift | 'P', "Print");
        keys->Register(8, 0x74, "Refresh");
        Settle();
        EXPECT_EQ(m_reports.size(), 2u);
    }
}

TEST_F(PortalHotKeysTest, WithoutThePortalsShortcutsThereAreNoHotKeysAndTheReasonSaysSo) {
    EXPECT_FALSE(PortalHasGlobalShortcuts(m_address));  // no portal on the bus at all
    StartPortal({"--no-shortcuts"});                    // a portal without global shortcuts
    EXPECT_FALSE(PortalHasGlobalShortcuts(m_address));
    auto keys = CreatePortalHotKeys(m_address);
    EXPECT_FALSE(keys->Works());
    EXPECT_EQ(keys->Mechanism(), "none: the desktop portal offers no global shortcuts here");
    EXPECT_EQ(keys->Register(1, kCtrl | 'N'), TXHotKeyResult::Unsupported);
    EXPECT_FALSE(CreatePortalHotKeys("unix:path=/nonexistent/bus")->Works());
}

}  // namespace
}  // namespace vx
