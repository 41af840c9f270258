// The stored shortcut of a desk control against Qt's key combinations and X11 key symbols, the rule for hot
// keys, and the key grabs on a real X server (Xvfb) pressed with xdotool.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <vector>

#include "DesktopTestUtil.h"
#include "vexa/platform/XHotKeys.h"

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

TEST(HotKeysTest, WithoutGlobalKeysRegisteringSaysSoAndStillChecksTheRule) {
    auto keys = CreateNoHotKeys("test");
    EXPECT_EQ(keys->Register(1, kCtrl | 'N'), TXHotKeyResult::Unsupported);
    EXPECT_EQ(keys->Register(1, 'N'), TXHotKeyResult::Invalid);
    EXPECT_EQ(keys->Mechanism(), "none: test");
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

}  // namespace
}  // namespace vx
