// The apply progress window as the screen shows it where nothing blends
// windows (Xvfb runs no compositor): it dims the main window, which stays
// to be seen beneath it, instead of standing over it as a dark block.
#include "journeys/JourneyTestNames.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The VX4 alone, hanging in its register writes: an Apply's progress window
// stands until the host gives up on the write (five seconds).
constexpr const char* kHangingVx4 =
    R"({"devices": [{"pid": "1441", "product": "Zel_Qor-VX4", "kind": "mouse", "generation": 4,
                     "serial": "DEMO-VX4", "stallWrites": true}]})";

// The progress window's own colour over what lies beneath it (its skin's
// 0xC01E2127): what the screen shows over a pixel of the main window.
std::uint32_t Dimmed(std::uint32_t below) {
    constexpr unsigned kAlpha = 0xC0;
    constexpr std::uint32_t kCover = 0x1E2127;
    std::uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        const unsigned over = (kCover >> shift) & 0xFFu, under = (below >> shift) & 0xFFu;
        out |= ((over * kAlpha + under * (255 - kAlpha) + 127) / 255) << shift;
    }
    return out;
}

bool Near(std::uint32_t a, std::uint32_t b) {
    for (int shift : {16, 8, 0})
        if (std::abs(static_cast<int>((a >> shift) & 0xFFu) - static_cast<int>((b >> shift) & 0xFFu)) > 3)
            return false;
    return true;
}

bool Inside(int x, int y, const ScreenRect& r) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

} // namespace

// Apply on a mouse that hangs: while the progress window stands, the main
// window shows beneath it, dimmed (each pixel the window's colour over the
// main window's own, as a compositor would blend them), around the
// progress frame; the screen is no block of one dark colour.
TEST_F(Journey, TheApplyProgressDimsTheMainWindowWhereNoCompositorRuns) {
    UseDevices(kHangingVx4);
    WriteProgramFile("res/Set.ini", ShippedSetIni(Program::Brisling, 1));
    ASSERT_NO_FATAL_FAILURE(Start(Program::Brisling));
    std::string tile;
    ASSERT_TRUE(WaitFor([&](const UiTree& t) { return !(tile = t.TileOf(kBrislingMain, "VX4")).empty(); }));
    ASSERT_TRUE(Click(tile));
    ASSERT_TRUE(WaitFor([](const UiTree& t) {
        const UiWindow* main = t.Window(kBrislingMain);
        const UiControl* apply = main ? main->Find("btn_Mouse_Apply") : nullptr;
        return apply && apply->enabled;
    }));
    const UiWindow mainWindow = *Tree().Window(kBrislingMain);
    const ScreenRect area = mainWindow.rect;
    const UiControl* apply = mainWindow.Find("btn_Mouse_Apply");
    ASSERT_TRUE(apply);
    const ScreenRect applyButton = apply->rect;
    // The main window as it stands, the pointer resting on none of its
    // controls (a button under it would show its hot colour).
    ASSERT_TRUE(MoveTo(area.left + 2, area.bottom - 2));
    const std::vector<std::uint32_t> before = Pixels(area);
    ASSERT_EQ(before.size(), static_cast<std::size_t>((area.right - area.left) * (area.bottom - area.top)));

    // The share of the main window's pixels (every third one, outside the
    // progress frame and the Apply button, which the click changes) that
    // the screen shows dimmed; -1 while the progress window is not drawn.
    const auto dimmedShare = [&](const UiTree& t) {
        const UiWindow* progress = t.Window("popApplyProgress");
        const UiControl* frame = progress ? progress->Find("apply_frame") : nullptr;
        if (!frame || frame->rect.Empty())
            return -1.0;
        // Drawn: the frame shows its own colour.
        if (!Near(PixelAt(frame->rect.CentreX(), frame->rect.top + 4), 0x1E2127))
            return -1.0;
        const std::vector<std::uint32_t> now = Pixels(area);
        if (now.size() != before.size())
            return -1.0;
        const int width = area.right - area.left;
        int counted = 0, dimmed = 0;
        for (int y = area.top; y < area.bottom; y += 3)
            for (int x = area.left; x < area.right; x += 3) {
                if (Inside(x, y, frame->rect) || Inside(x, y, applyButton))
                    continue;
                const std::size_t at = static_cast<std::size_t>((y - area.top) * width + (x - area.left));
                ++counted;
                dimmed += Near(now[at], Dimmed(before[at])) ? 1 : 0;
            }
        return counted ? static_cast<double>(dimmed) / counted : -1.0;
    };

    // The hanging write holds the window five seconds at a time: an Apply
    // whose window went before it was read is made again.
    double share = -1;
    for (int attempt = 0; attempt < 4; ++attempt) {
        ASSERT_TRUE(Click("btn_Mouse_Apply"));
        ASSERT_TRUE(WaitFor([&](const UiTree& t) {
            share = t.Shown("popApplyProgress") ? dimmedShare(t) : -1.0;
            return share >= 0.95 || (!t.Shown("popApplyProgress") && t.Shown("MsgWnd"));
        })) << "no progress window";
        if (share >= 0.95) {
            Screenshot("journey-apply-progress-dims.png");
            break;
        }
        share = -1;
        // The write was given up: the box says so; the next try follows.
        ASSERT_TRUE(WaitFor([](const UiTree& t) { return t.Shown("MsgWnd"); }));
        ASSERT_TRUE(Click("MsgWnd", "confirm_btn"));
        ASSERT_TRUE(WaitFor([](const UiTree& t) { return !t.Shown("MsgWnd"); }));
    }
    ASSERT_GE(share, 0.95) << "the main window does not show dimmed beneath the progress window";

    // The write is given up in the end; the box that says so closes the
    // apply.
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return !t.Shown("popApplyProgress") && t.Shown("MsgWnd"); }));
    ASSERT_TRUE(Click("MsgWnd", "confirm_btn"));
    EXPECT_EQ(Stop(), 0) << Stderr();
}
