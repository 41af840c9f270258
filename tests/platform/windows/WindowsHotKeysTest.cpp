// The hot keys on Windows (under Wine in the cross build): the stored shortcut as RegisterHotKey's key and
// modifiers, a key held twice, and a press reaching the handler through the thread's message loop.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "vexa/platform/XWindowsHotKeys.h"

// windows.h last: its macros stay out of the headers above.
#include <windows.h>

namespace vx {
namespace {

constexpr uint16_t kShift = kHotKeyShift, kCtrl = kHotKeyCtrl, kAlt = kHotKeyAlt;

static_assert(kWindowsModAlt == MOD_ALT && kWindowsModControl == MOD_CONTROL &&
              kWindowsModShift == MOD_SHIFT && kWindowsModNoRepeat == MOD_NOREPEAT);

// Dispatches the thread's messages until Done or a second has passed.
template <typename F>
void PumpUntil(F done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!done() && std::chrono::steady_clock::now() < end) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(10);
    }
}

TEST(WindowsHotKeysTest, StoredShortcutsBecomeTheVirtualKeyAndModifiersOfTheSystem) {
    struct Row {
        uint16_t Stored;
        UINT Modifiers;
        UINT Key;
    };
    const Row rows[] = {
        {kCtrl | kAlt | 'N', MOD_CONTROL | MOD_ALT | MOD_NOREPEAT, 'N'},
        {0x74, MOD_NOREPEAT, VK_F5},  // a function key alone
        {kShift | 0x87, MOD_SHIFT | MOD_NOREPEAT, VK_F24},
        {kShift | kCtrl | kAlt | '7', MOD_SHIFT | MOD_CONTROL | MOD_ALT | MOD_NOREPEAT, '7'},
        {kAlt | 0x6B, MOD_ALT | MOD_NOREPEAT, VK_ADD},
        {kAlt | 0x60, MOD_ALT | MOD_NOREPEAT, VK_NUMPAD0},
        {kCtrl | 0xBB, MOD_CONTROL | MOD_NOREPEAT, VK_OEM_PLUS},
        {kCtrl | 0xC0, MOD_CONTROL | MOD_NOREPEAT, VK_OEM_3},
        {kCtrl | 0x21, MOD_CONTROL | MOD_NOREPEAT, VK_PRIOR},
        {kCtrl | 0x2E, MOD_CONTROL | MOD_NOREPEAT, VK_DELETE},
        {kCtrl | 0x20, MOD_CONTROL | MOD_NOREPEAT, VK_SPACE},
        {'N', 0, 0},           // no modifier: no hot key
        {kCtrl | 0x10, 0, 0},  // Shift as a key
        {kCtrl | 0xFF, 0, 0},  // no key of ours
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Stored);
        const TXWindowsHotKey key = HotKeyToWindows(row.Stored);
        EXPECT_EQ(key.Modifiers, row.Modifiers);
        EXPECT_EQ(key.VirtualKey, row.Key);
    }
    // Every key the stored form knows is a key of the keyboard layout (it has a scan code; Pause sends a
    // sequence of its own instead).
    int known = 0;
    for (int vk = 1; vk < 256; ++vk) {
        const TXWindowsHotKey key = HotKeyToWindows(static_cast<uint16_t>(kCtrl | vk));
        if (!key.VirtualKey) continue;
        ++known;
        if (key.VirtualKey != VK_PAUSE) EXPECT_NE(MapVirtualKeyW(key.VirtualKey, MAPVK_VK_TO_VSC), 0u) << vk;
    }
    EXPECT_EQ(known, 26 + 10 + 10 + 24 + 33);
}

TEST(WindowsHotKeysTest, AKeyHeldElsewhereIsAConflictUntilItIsLetGo) {
    auto first = CreateWindowsHotKeys();
    auto second = CreateWindowsHotKeys();  // another window: as another program
    ASSERT_NE(WindowsHotKeysWindow(*first), nullptr);
    EXPECT_EQ(first->Mechanism(), "RegisterHotKey");
    ASSERT_EQ(first->Register(1, kCtrl | kAlt | 'N'), TXHotKeyResult::Registered);
    EXPECT_EQ(second->Register(1, kCtrl | kAlt | 'N'), TXHotKeyResult::Conflict);
    EXPECT_EQ(first->Register(2, kCtrl | kAlt | 'N'), TXHotKeyResult::Conflict);  // two of our own
    EXPECT_EQ(second->Register(2, kCtrl | kAlt | kShift | 'N'),
              TXHotKeyResult::Registered);  // other modifiers
    EXPECT_EQ(first->Register(3, 'N'), TXHotKeyResult::Invalid);
    first->Unregister(1);
    EXPECT_EQ(second->Register(1, kCtrl | kAlt | 'N'), TXHotKeyResult::Registered);
    // Registering an id again replaces its key: the old one is free.
    EXPECT_EQ(second->Register(1, kCtrl | kAlt | 'M'), TXHotKeyResult::Registered);
    EXPECT_EQ(first->Register(1, kCtrl | kAlt | 'N'), TXHotKeyResult::Registered);
    // An object that goes lets go of its keys.
    second.reset();
    EXPECT_EQ(first->Register(4, kCtrl | kAlt | 'M'), TXHotKeyResult::Registered);
}

TEST(WindowsHotKeysTest, APressReachesTheHandlerThroughTheMessageLoop) {
    auto keys = CreateWindowsHotKeys();
    std::vector<int> seen;
    keys->SetHandler([&](int id) { seen.push_back(id); });
    ASSERT_EQ(keys->Register(7, kCtrl | kAlt | 'K'), TXHotKeyResult::Registered);
    ASSERT_EQ(keys->Register(8, 0x76), TXHotKeyResult::Registered);  // F7
    auto press = [](std::vector<WORD> held, WORD key) {
        std::vector<INPUT> inputs;
        auto add = [&](WORD vk, bool up) {
            INPUT in = {};
            in.type = INPUT_KEYBOARD;
            in.ki.wVk = vk;
            in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
            inputs.push_back(in);
        };
        for (WORD vk : held) add(vk, false);
        add(key, false);
        add(key, true);
        for (auto it = held.rbegin(); it != held.rend(); ++it) add(*it, true);
        return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    };
    ASSERT_EQ(press({VK_CONTROL, VK_MENU}, 'K'), 6u);
    PumpUntil([&] { return seen.size() >= 1; });
    ASSERT_EQ(press({}, VK_F7), 2u);
    PumpUntil([&] { return seen.size() >= 2; });
    ASSERT_EQ(press({VK_CONTROL}, 'K'), 4u);  // other modifiers: not ours
    keys->Unregister(8);
    ASSERT_EQ(press({}, VK_F7), 2u);
    PumpUntil([] { return false; });
    EXPECT_EQ(seen, (std::vector<int>{7, 8}));
}

}  // namespace
}  // namespace vx
