/*
 * Tests the keyboard layout service: US table lookups in both directions, key names, and replacing
 * the global service. It also tests the key capture chain, where captures run in the order they
 * were added until one returns true, and may remove one another during a delivery.
 */
#include "platform/win/KeyCapture.h"
#include "platform/win/KeyboardLayout.h"
#include "platform/win/Messages.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(KeyboardLayout, UsTable) {
    // Scan codes with an E0 prefix are the extended keys: 0xE01C is Num Enter beside plain 0x1C
    // Enter. The unknown codes 0x7F and 0xE0FF give virtual key 0 and an empty name.
    struct Case {
        std::uint32_t scan;
        std::uint32_t vk;
        const wchar_t* name;
    } cases[] = {
        {0x01, win::VK_ESCAPE, L"Esc"},
        {0x02, '1', L"1"},
        {0x0B, '0', L"0"},
        {0x0E, win::VK_BACK, L"Backspace"},
        {0x1C, win::VK_RETURN, L"Enter"},
        {0xE01C, win::VK_RETURN, L"Num Enter"},
        {0x1E, 'A', L"A"},
        {0x2C, 'Z', L"Z"},
        {0x1D, win::VK_LCONTROL, L"Ctrl"},
        {0xE01D, win::VK_RCONTROL, L"Right Ctrl"},
        {0x2A, win::VK_LSHIFT, L"Shift"},
        {0xE036, win::VK_RSHIFT, L"Right Shift"},
        {0x38, win::VK_LMENU, L"Alt"},
        {0xE038, win::VK_RMENU, L"Right Alt"},
        {0x39, win::VK_SPACE, L"Space"},
        {0x3A, win::VK_CAPITAL, L"Caps Lock"},
        {0x3B, win::VK_F1, L"F1"},
        {0x58, win::VK_F12, L"F12"},
        {0x64, win::VK_F13, L"F13"},
        {0x76, win::VK_F24, L"F24"},
        {0x52, win::VK_NUMPAD0, L"Num 0"},
        {0x49, win::VK_NUMPAD9, L"Num 9"},
        {0x37, win::VK_MULTIPLY, L"Num *"},
        {0x53, win::VK_DECIMAL, L"Num Del"},
        {0xE035, win::VK_DIVIDE, L"Num /"},
        {0x35, win::VK_OEM_2, L"/"},
        {0x45, win::VK_PAUSE, L"Pause"},
        {0xE045, win::VK_NUMLOCK, L"Num Lock"},
        {0x46, win::VK_SCROLL, L"Scroll Lock"},
        {0xE037, win::VK_SNAPSHOT, L"Prnt Scrn"},
        {0xE047, win::VK_HOME, L"Home"},
        {0xE049, win::VK_PRIOR, L"Page Up"},
        {0xE048, win::VK_UP, L"Up"},
        {0xE04B, win::VK_LEFT, L"Left"},
        {0xE052, win::VK_INSERT, L"Insert"},
        {0xE053, win::VK_DELETE, L"Delete"},
        {0xE05B, win::VK_LWIN, L"Left Windows"},
        {0xE05D, win::VK_APPS, L"Application"},
        {0x27, win::VK_OEM_1, L";"},
        {0x29, win::VK_OEM_3, L"`"},
        {0x2B, win::VK_OEM_5, L"\\"},
        {0x0D, win::VK_OEM_PLUS, L"="},
        {0x7F, 0, L""},
        {0xE0FF, 0, L""},
    };
    auto& layout = win::keyboardLayout();
    // The built-in service reports layout 0x0409.
    EXPECT_EQ(layout.LayoutId(), 0x0409u);
    for (const auto& c : cases) {
        EXPECT_EQ(layout.VirtualKeyFromScanCode(c.scan), c.vk) << std::hex << c.scan;
        EXPECT_EQ(layout.KeyName(c.scan), c.name) << std::hex << c.scan;
    }
    // Reverse lookups: generic VK_SHIFT, VK_CONTROL and VK_MENU map to the left-hand scan codes,
    // extended keys come back with their E0 prefix, and 0 and the unmapped 0xFF give 0.
    struct Back {
        std::uint32_t vk;
        std::uint32_t scan;
    } back[] = {{win::VK_SHIFT, 0x2A},
                {win::VK_RSHIFT, 0x36},
                {win::VK_CONTROL, 0x1D},
                {win::VK_MENU, 0x38},
                {win::VK_RETURN, 0x1C},
                {win::VK_SNAPSHOT, 0xE037},
                {win::VK_HOME, 0xE047},
                {win::VK_NUMPAD7, 0x47},
                {win::VK_F13, 0x64},
                {'Q', 0x10},
                {0, 0},
                {0xFF, 0}};
    for (const auto& b : back)
        EXPECT_EQ(layout.ScanCodeFromVirtualKey(b.vk), b.scan) << std::hex << b.vk;
}

TEST(KeyboardLayout, ServiceCanBeReplacedAndRestored) {
    struct Fake : win::KeyboardLayoutService {
        std::wstring KeyName(std::uint32_t) override { return L"fake"; }
        std::uint32_t VirtualKeyFromScanCode(std::uint32_t) override { return 1; }
        std::uint32_t ScanCodeFromVirtualKey(std::uint32_t) override { return 2; }
        std::uint32_t LayoutId() override { return 0x0407; }
    };
    win::KeyboardLayoutService& before = win::keyboardLayout();
    // Replacing the service changes what keyboardLayout returns; passing nullptr brings back the
    // built-in object, the same one as before.
    win::SetKeyboardLayoutService(std::make_unique<Fake>());
    EXPECT_EQ(win::keyboardLayout().KeyName(0x01), L"fake");
    EXPECT_EQ(win::keyboardLayout().LayoutId(), 0x0407u);
    win::SetKeyboardLayoutService(nullptr);
    EXPECT_EQ(&win::keyboardLayout(), &before);
    EXPECT_EQ(win::keyboardLayout().KeyName(0x01), L"Esc");
}

TEST(KeyCapture, CapturesRunInOrderUntilOneSwallows) {
    std::vector<int> calls;
    // A capture returns true to swallow the event; AddKeyCapture returns an id used for removal.
    const int first = win::AddKeyCapture([&](const win::KeyEvent&) {
        calls.push_back(1);
        return false;
    });
    const int second = win::AddKeyCapture([&](const win::KeyEvent& e) {
        calls.push_back(2);
        return e.vk == win::VK_TAB;
    });
    const int third = win::AddKeyCapture([&](const win::KeyEvent&) {
        calls.push_back(3);
        return false;
    });
    // The second capture swallows Tab, so the third never runs and delivery returns true.
    EXPECT_TRUE(win::DeliverKeyEvent({win::WM_KEYDOWN, win::VK_TAB, 0x0F, false}));
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    calls.clear();
    // No capture swallows A, so all three run and delivery returns false.
    EXPECT_FALSE(win::DeliverKeyEvent({win::WM_KEYUP, 'A', 0x1E, false}));
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));

    // A capture may remove a later one during a delivery; that one is not called.
    win::RemoveKeyCapture(first);
    win::RemoveKeyCapture(second);
    win::RemoveKeyCapture(third);
    int victim = 0;
    // victim is captured by reference and set after it is added, so the remover sees the real id
    // when the event is delivered.
    const int remover = win::AddKeyCapture([&](const win::KeyEvent&) {
        calls.push_back(4);
        win::RemoveKeyCapture(victim);
        return false;
    });
    victim = win::AddKeyCapture([&](const win::KeyEvent&) {
        calls.push_back(5);
        return true;
    });
    calls.clear();
    // The victim would swallow the event but is removed before its turn, so only 4 is recorded and
    // the event is not swallowed.
    EXPECT_FALSE(win::DeliverKeyEvent({win::WM_KEYDOWN, win::VK_TAB, 0x0F, false}));
    EXPECT_EQ(calls, (std::vector<int>{4}));
    win::RemoveKeyCapture(remover);
    win::RemoveKeyCapture(12345); // unknown: ignored
}

} // namespace
