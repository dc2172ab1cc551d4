// Input translation and dialog rules of the GTK host that need no display.
#include "platform/dui/gtk/GtkInputTranslate.h"
#include "platform/dui/gtk/GtkDesktop.h"
#include "platform/win/Messages.h"

#include <gtest/gtest.h>

namespace {

using namespace DuiLib::gtk;

// Left and right Shift, Control and Alt fold into their generic key; every other key, letters and
// F13 included, passes through unchanged.
TEST(GtkInputTranslate, GenericVirtualKeys) {
    const std::pair<win::UINT, win::UINT> cases[] = {
        {win::VK_LSHIFT, win::VK_SHIFT},
        {win::VK_RSHIFT, win::VK_SHIFT},
        {win::VK_LCONTROL, win::VK_CONTROL},
        {win::VK_RCONTROL, win::VK_CONTROL},
        {win::VK_LMENU, win::VK_MENU},
        {win::VK_RMENU, win::VK_MENU},
        {'A', 'A'},
        {win::VK_F13, win::VK_F13},
        {win::VK_RETURN, win::VK_RETURN},
    };
    // The streamed key shows which input failed, since all cases share one assertion.
    for (auto [in, out] : cases)
        EXPECT_EQ(GenericVirtualKey(in), out) << in;
}

// The expected values follow the Win32 key message lParam: repeat count 1 in bits 0–15 and the
// scan code's low byte in bits 16–23. 0xE0 prefixed codes set bit 24, as 0xE01D gives 0x011D0001.
// Alt sets bit 29 (0x20…). An auto-repeat sets bit 30 (0x40…). A release sets bits 30 and 31
// (0xC0…).
TEST(GtkInputTranslate, KeyMessageLParam) {
    struct Case {
        std::uint32_t scan;
        bool up, alt, repeat;
        std::uint32_t expected;
    } cases[] = {
        {0x1E, false, false, false, 0x001E0001u},   {0x1E, true, false, false, 0xC01E0001u},
        {0xE01D, false, false, false, 0x011D0001u}, {0x19, false, true, false, 0x20190001u},
        {0x1E, false, false, true, 0x401E0001u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<std::uint32_t>(KeyMessageLParam(c.scan, c.up, c.alt, c.repeat)), c.expected)
            << c.scan;
}

// GDK button and modifier masks map to MK_ flags; no mask gives zero, and button 3 maps to the
// right button.
TEST(GtkInputTranslate, MouseKeyState) {
    EXPECT_EQ(MouseKeyState(0), 0u);
    EXPECT_EQ(MouseKeyState(GDK_BUTTON1_MASK | GDK_CONTROL_MASK), win::MK_LBUTTON | win::MK_CONTROL);
    EXPECT_EQ(MouseKeyState(GDK_BUTTON3_MASK | GDK_SHIFT_MASK), win::MK_RBUTTON | win::MK_SHIFT);
    EXPECT_EQ(MouseKeyState(GDK_BUTTON2_MASK), win::MK_MBUTTON);
}

// Presses are fed in order to one detector with a 500 ms limit, so each row depends on the rows
// before it.
TEST(GtkInputTranslate, DoubleClicks) {
    auto* a = win::HandleFromValue(0x100);
    auto* b = win::HandleFromValue(0x200);
    struct Press {
        win::HWND hwnd;
        unsigned button;
        int x, y;
        std::uint32_t time;
        bool isDouble;
    } presses[] = {
        {a, 1, 10, 10, 1000, false}, {a, 1, 12, 11, 1300, true}, // within time and four pixels
        {a, 1, 12, 11, 1400, false},                             // a double click does not start the next
        {a, 1, 30, 11, 1500, false},                             // too far
        {a, 1, 30, 11, 2100, false},                             // too late
        {a, 3, 30, 11, 2200, false},                             // another button
        {b, 3, 30, 11, 2300, false},                             // another window
        {b, 3, 30, 11, 2400, true},
    };
    // The first row at 1000 starts a candidate, and the second at 1300 is 300 ms later and two
    // pixels off, so it is a double. The row at 1400 shows the pair is used up. At 1500 x jumps by
    // 18 pixels, and 2100 is 600 ms after it. 2200 changes button and 2300 changes window, so only
    // 2400, 100 ms after a press on the same window and button, is a double again.
    DoubleClickDetector detector;
    for (const auto& p : presses)
        EXPECT_EQ(detector.Press(p.hwnd, p.button, p.x, p.y, p.time, 500), p.isDouble) << p.time;
}

// A dot is added before the extension only when the file name has none. A trailing dot is reused,
// a dot in a folder name does not count, and an empty extension leaves the path alone.
TEST(GtkDesktopRules, DefaultExtension) {
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"/tmp/profile", "Mouse.Config", "/tmp/profile.Mouse.Config"},
        {"/tmp/profile.", "cfg", "/tmp/profile.cfg"},
        {"/tmp/profile.ini", "cfg", "/tmp/profile.ini"},
        {"/tmp/dir.d/profile", "cfg", "/tmp/dir.d/profile.cfg"},
        {"/tmp/profile", "", "/tmp/profile"},
    };
    for (const auto& [path, ext, expected] : cases)
        EXPECT_EQ(WithDefaultExtension(path, ext), expected) << path;
}

} // namespace
