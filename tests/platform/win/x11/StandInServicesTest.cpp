// The headless stand-ins of hotkeys, synthetic input and raw mouse input,
// and the pure key tables, without a display.
#include "X11TestSupport.h"
#include "platform/win/Desktop.h"
#include "platform/win/Hotkey.h"
#include "platform/win/Messages.h"
#include "platform/win/RawMouse.h"
#include "platform/win/SyntheticInput.h"
#include "platform/win/x11/X11KeyboardLayout.h"
#include "platform/win/x11/X11RawMouse.h"
#include "platform/win/x11/X11ScanCodes.h"

#include <gtest/gtest.h>

namespace {

using namespace win;

// Each row pairs an XKB key name with its scan code. Codes above 0xFF are extended keys written
// with an 0xE0 prefix, so KPEN (0xE01C) and RCTL (0xE01D) differ from Return (0x1C) and left Ctrl
// (0x1D) only in that prefix. PAUS gets the plain 0x45 and NMLK the extended 0xE045, and LWIN and
// LMTA share one code.
TEST(X11ScanCodes, NamesAndScanCodes) {
    struct Case {
        const char* name;
        std::uint32_t scan;
    } cases[] = {
        {"ESC", 0x01},    {"AE01", 0x02},   {"AC01", 0x1E},   {"AB10", 0x35},   {"RTSH", 0x36},
        {"KPEN", 0xE01C}, {"RCTL", 0xE01D}, {"PAUS", 0x45},   {"NMLK", 0xE045}, {"PRSC", 0xE037},
        {"LWIN", 0xE05B}, {"LMTA", 0xE05B}, {"FK13", 0x64},   {"FK24", 0x76},   {"LSGT", 0x56},
        {"KP7", 0x47},    {"KPDV", 0xE035}, {"RGHT", 0xE04D}, {"I171", 0xE019},
    };
    for (const auto& c : cases) {
        // The name is streamed into each failure so that a failing row can be told apart from the
        // others.
        EXPECT_EQ(x11::ScanCodeFromXkbName(c.name), c.scan) << c.name;
    }
    // Unknown and empty names both give 0, a code that no row of the table uses.
    EXPECT_EQ(x11::ScanCodeFromXkbName("ZZZZ"), 0u);
    EXPECT_EQ(x11::ScanCodeFromXkbName(""), 0u);
    // Where two names share a code (LWIN and LMTA at 0xE05B), the reverse lookup returns LWIN; a
    // code with no name gives an empty string.
    EXPECT_EQ(x11::XkbNameFromScanCode(0xE05B), "LWIN");
    EXPECT_EQ(x11::XkbNameFromScanCode(0x1234), "");
    // 0x1E (AC01) and 0x29 (the grave key in the US table of the display test) count as character
    // keys; Esc, keypad 7 (0x47) and Space (0x39) do not.
    EXPECT_TRUE(x11::IsCharacterKey(0x1E));
    EXPECT_TRUE(x11::IsCharacterKey(0x29));
    EXPECT_FALSE(x11::IsCharacterKey(0x01));
    EXPECT_FALSE(x11::IsCharacterKey(0x47));
    EXPECT_FALSE(x11::IsCharacterKey(0x39));
}

TEST(X11ScanCodes, LanguageIds) {
    EXPECT_EQ(x11::LanguageIdFromXkbLayout("us"), 0x0409u);
    EXPECT_EQ(x11::LanguageIdFromXkbLayout("de"), 0x0407u);
    EXPECT_EQ(x11::LanguageIdFromXkbLayout("cn"), 0x0804u);
    // A layout name that is not known falls back to the same id as "us".
    EXPECT_EQ(x11::LanguageIdFromXkbLayout("unknown"), 0x0409u);
}

TEST(HeadlessHotkeys, RegisterPressAndUnregister) {
    auto service = std::make_shared<HeadlessHotkeys>();
    SetHotkeyService(service);
    x11test::RecordingWindow window;
    ASSERT_TRUE(RegisterHotKey(window.hwnd, 1, MOD_ALT, 'P'));
    // Taken by ourselves: a second window cannot have it.
    x11test::RecordingWindow other;
    // A combination is held by modifiers plus key, whatever the id or window: Alt+P, once taken by
    // the first window, is refused to the second.
    EXPECT_FALSE(RegisterHotKey(other.hwnd, 2, MOD_ALT, 'P'));
    // A combination held by another program.
    service->SetTakenElsewhere(MOD_CONTROL, 'Q', true);
    EXPECT_FALSE(RegisterHotKey(other.hwnd, 2, MOD_CONTROL, 'Q'));

    // Press tells whether a registered combination matched: Ctrl+P matches nothing, while Alt+P
    // matches id 1.
    EXPECT_FALSE(service->Press(MOD_CONTROL, 'P'));
    EXPECT_TRUE(service->Press(MOD_ALT, 'P'));
    // WM_HOTKEY arrives as a queued message, so the thread's messages are pumped until it lands.
    ASSERT_TRUE(x11test::PumpUntil([&] { return window.received.back().message == WM_HOTKEY; }));
    const auto last = window.received.back();
    EXPECT_EQ(last.message, WM_HOTKEY);
    // wParam carries the id given at registration; lParam packs the modifiers in its low word and
    // the key in its high word.
    EXPECT_EQ(last.wParam, 1u);
    EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(last.lParam)), MOD_ALT);
    EXPECT_EQ(HIWORD(static_cast<std::uintptr_t>(last.lParam)), static_cast<unsigned>('P'));

    EXPECT_TRUE(UnregisterHotKey(window.hwnd, 1));
    // The second unregister fails because id 1 is gone; after that Alt+P matches nothing and the
    // other window can take it.
    EXPECT_FALSE(UnregisterHotKey(window.hwnd, 1));
    EXPECT_FALSE(service->Press(MOD_ALT, 'P'));
    EXPECT_TRUE(RegisterHotKey(other.hwnd, 2, MOD_ALT, 'P'));
    // A null window is refused.
    EXPECT_FALSE(RegisterHotKey(nullptr, 3, MOD_ALT, 'X'));
    SetHotkeyService(nullptr);
}

TEST(HeadlessHotkeys, NoRepeatDropsHeldKeyRepeats) {
    auto service = std::make_shared<HeadlessHotkeys>();
    SetHotkeyService(service);
    x11test::RecordingWindow window;
    // With MOD_NOREPEAT, presses flagged as auto-repeat (the third argument) are dropped, so three
    // presses give one WM_HOTKEY.
    ASSERT_TRUE(RegisterHotKey(window.hwnd, 7, MOD_CONTROL | MOD_NOREPEAT, VK_F5));
    service->Press(MOD_CONTROL, VK_F5);
    service->Press(MOD_CONTROL, VK_F5, true);
    service->Press(MOD_CONTROL, VK_F5, true);
    // The queue is drained before counting, so any repeat that had been posted would be counted.
    x11test::PumpUntil([] { return PendingMessageCount() == 0; });
    int hotkeys = 0;
    for (const auto& r : window.received)
        hotkeys += r.message == WM_HOTKEY;
    EXPECT_EQ(hotkeys, 1);
    SetHotkeyService(nullptr);
}

TEST(RecordingSyntheticInput, RecordsEventsAndKeyState) {
    auto service = std::make_shared<RecordingSyntheticInput>();
    SetSyntheticInputService(service);
    keybd_event(static_cast<std::uint8_t>(VK_F13), 100, 0);
    // The high bit 0x8000 of GetAsyncKeyState means the key is down, as the recorder tracks it.
    EXPECT_TRUE(GetAsyncKeyState(VK_F13) & 0x8000);
    keybd_event(static_cast<std::uint8_t>(VK_F13), 100, KEYEVENTF_KEYUP);
    EXPECT_FALSE(GetAsyncKeyState(VK_F13) & 0x8000);
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0);
    EXPECT_TRUE(GetAsyncKeyState(VK_LBUTTON) & 0x8000);
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0);
    // dx is passed as DWORD(-5) and recorded back as the signed -5.
    mouse_event(MOUSEEVENTF_MOVE, static_cast<DWORD>(-5), 7, 0);
    const auto events = service->Events();
    // Five calls give five events, in call order.
    ASSERT_EQ(events.size(), 5u);
    EXPECT_TRUE(events[0].isKey);
    EXPECT_EQ(events[0].key, (SyntheticKey{static_cast<std::uint8_t>(VK_F13), 100, 0}));
    EXPECT_EQ(events[1].key.flags, KEYEVENTF_KEYUP);
    EXPECT_FALSE(events[2].isKey);
    EXPECT_EQ(events[2].mouse.flags, MOUSEEVENTF_LEFTDOWN);
    // After LEFTUP the left button reads as up again.
    EXPECT_FALSE(GetAsyncKeyState(VK_LBUTTON) & 0x8000);
    EXPECT_EQ(events[4].mouse, (SyntheticMouse{MOUSEEVENTF_MOVE, -5, 7, 0}));
    SetSyntheticInputService(nullptr);
}

TEST(HeadlessRawMouse, InjectedInputReachesRegisteredWindows) {
    auto service = std::make_shared<HeadlessRawMouse>();
    SetRawMouseService(service);
    x11test::RecordingWindow window;
    x11test::RecordingWindow bystander;
    std::vector<RawMouseInput> seen;
    window.onMessage = [&](UINT m, WPARAM w, LPARAM) {
        if (m == WM_INPUT)
            seen.push_back(*RawMouseInputFromMessage(w));
    };
    // Injected before any window has registered, this input reaches no one, so only the later
    // event is seen.
    service->Inject(RawMouseInput{L"ignored", RI_MOUSE_LEFT_BUTTON_DOWN, 0});
    ASSERT_TRUE(RegisterRawMouseInput(window.hwnd));
    const std::wstring name = RawMouseDeviceName(L"Gaming Mouse", 0x30FA, 0x1340);
    service->Inject(RawMouseInput{name, RI_MOUSE_MIDDLE_BUTTON_DOWN, 0});
    ASSERT_TRUE(x11test::PumpUntil([&] { return !seen.empty(); }));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].buttonFlags, RI_MOUSE_MIDDLE_BUTTON_DOWN);
    EXPECT_NE(seen[0].deviceName.find(L"VID_30FA&PID_1340"), std::wstring::npos);
    // Only registered windows get WM_INPUT; the bystander never registered.
    for (const auto& r : bystander.received)
        EXPECT_NE(r.message, WM_INPUT);
    UnregisterRawMouseInput(window.hwnd);
    EXPECT_FALSE(service->IsRegistered(window.hwnd));
    EXPECT_FALSE(RegisterRawMouseInput(nullptr));
    SetRawMouseService(nullptr);
}

TEST(RawMouseDeviceNames, OneComponentWithIds) {
    // Ids are written as four upper-case hex digits, and '#', '\' and '/' in the name become '_',
    // so the name stays a single component.
    EXPECT_EQ(RawMouseDeviceName(L"Mouse", 0x30FA, 0x1340), L"\\\\?\\HID#VID_30FA&PID_1340#Mouse");
    EXPECT_EQ(RawMouseDeviceName(L"a#b\\c/d", 0, 0), L"\\\\?\\HID#VID_0000&PID_0000#a_b_c_d");
    std::uint16_t vid = 0, pid = 0;
    // Event-node paths that leave /dev/input, lack a number, are not event nodes, or are empty
    // give no ids.
    EXPECT_FALSE(x11::UsbIdsOfEventNode("/dev/input/../../etc/passwd", vid, pid));
    EXPECT_FALSE(x11::UsbIdsOfEventNode("/dev/input/event", vid, pid));
    EXPECT_FALSE(x11::UsbIdsOfEventNode("/dev/input/mouse0", vid, pid));
    EXPECT_FALSE(x11::UsbIdsOfEventNode("", vid, pid));
}

} // namespace
