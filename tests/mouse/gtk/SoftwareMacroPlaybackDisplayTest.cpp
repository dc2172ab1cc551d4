// A macro played by the software player on a real display: its key steps
// go out through XTest and type into an edit of our own window. Skipped
// without a display.
#include <gtest/gtest.h>

#include "platform/dui/gtk/GtkTestSupport.h"
#include "support/EditionProfiles.h"

#include "macro/MacroPlayback.h"
#include "macro/PlaybackClock.h"
#include "mouse/SoftwareMacroPlayer.h"
#include "platform/dui/UIlib.h"
#include "platform/dui/gtk/GtkHost.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Text.h"
#include "platform/win/x11/X11Display.h"
#include "support/ScopedTempDir.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <memory>

namespace {

using namespace std::chrono_literals;
using namespace DuiLib;

// A plain window whose skin holds a single edit named "edit", used as the target of the typed
// keys.
class EditWindow : public WindowImplBase {
public:
    CPaintManagerUI& PM() { return m_pm; }

protected:
    LPCTSTR GetWindowClassName() const override { return L"PlaybackEditWnd"; }
    // Inset 20,40 inside a 300-wide window puts the 28-high edit at roughly 20,40 to 280,68, well
    // inside the client area for the focus click.
    CDuiString GetSkinFile() override {
        return CDuiString(LR"(<Window size="300,120">
  <Font id="0" name="DejaVu Sans" size="12" default="true"/>
  <VerticalLayout bkcolor="#FFF0F0F0" inset="20,40,20,40">
    <Edit name="edit" height="28" bkcolor="#FFFFFFFF"/>
  </VerticalLayout>
</Window>)");
    }
};

// A HID usage pressed and released, 5 ms after each.
void AddTap(MacroStepTable& t, std::uint8_t usage) {
    // State 1 is the press and 2 the release, so each usage becomes two consecutive steps.
    for (std::uint8_t state : {1, 2}) {
        // Steps go in at the next free index num, so three taps fill six entries; the table needs
        // room for them.
        const auto i = t.num++;
        t.macVal[i] = usage;
        t.macSta[i] = state;
        t.macDly[i] = 5;
    }
}

class SoftwareMacroPlaybackDisplay : public ::testing::Test {
protected:
    // The GTK host is shared by every test of the suite and released once, after the last.
    static void TearDownTestSuite() { gtktest::ReleaseSuiteHost(); }
    void SetUp() override {
        SKIP_WITHOUT_DISPLAY();
        host = gtktest::UseSuiteHost();
        ASSERT_TRUE(host);
        // A separate X connection through which the test fakes input with XTest.
        probe = win::x11::X11Display::Open();
        ASSERT_TRUE(probe);
        window = std::make_unique<EditWindow>();
        ASSERT_TRUE(window->Create(nullptr, L"Playback", UI_WNDSTYLE_DIALOG, 0, 80, 80, 300, 120));
        window->ShowWindow(true, true);
        edit = window->PM().FindControl(L"edit");
        ASSERT_TRUE(edit);
        // Until layout runs the edit's rect is empty, and a click at its centre would miss it.
        ASSERT_TRUE(gtktest::PumpUntil([&] { return !win::IsRectEmpty(edit->GetPos()); }));
        gtktest::Drain(probe->get());
    }
    void TearDown() override {
        if (window && win::IsWindow(window->GetHWND()))
            win::DestroyWindow(window->GetHWND());
        window.reset();
        // Messages from the destroyed window are pumped out, for at most 2 s, before the UI host
        // is cleared and released.
        if (host)
            gtktest::PumpUntil([] { return win::PendingMessageCount() == 0; }, 2s);
        SetUIHost(nullptr);
        host.reset();
    }
    // A click in the middle of the edit gives it the focus.
    void FocusEdit() {
        Display* d = probe->get();
        const RECT rc = edit->GetPos();
        Window child = 0;
        int x = 0, y = 0;
        // XTest moves the pointer in root coordinates, so the edit's centre is translated from the
        // native window, e.g. a rect 20,40,280,68 gives 150,54 plus the window's origin.
        XTranslateCoordinates(d, host->NativeWindowId(window->GetHWND()), DefaultRootWindow(d),
                              (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2, &x, &y, &child);
        XTestFakeMotionEvent(d, DefaultScreen(d), x, y, CurrentTime);
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        // Flushes the fake events to the server before waiting on the focus change.
        XSync(d, False);
        ASSERT_TRUE(gtktest::PumpUntil([&] { return window->PM().GetFocus() == edit; }));
    }

    std::shared_ptr<gtk::CGtkHost> host;
    std::shared_ptr<win::x11::X11Display> probe;
    std::unique_ptr<EditWindow> window;
    CControlUI* edit = nullptr;
};

TEST_F(SoftwareMacroPlaybackDisplay, AMacroTypesIntoAnEditOfOurWindow) {
    FocusEdit();
    testsupport::ScopedTempDir dir(true); // no random delay
    MacroStepTable table;
    table.rptType = kLoopCount;
    // A loop count of 1 plays the taps once, so the edit ends with exactly "hi2".
    table.macRpt = 1;
    for (std::uint8_t usage : {0x0B, 0x0C, 0x1F}) // h, i, 2
        AddTap(table, usage);
    MacroPlayback playback;
    SteadyPlaybackClock clock;
    SoftwareMacroPlayer player(testsupport::CurrentProfile(), playback, clock, nullptr);
    // The player must be started before the table is loaded and pressed.
    ASSERT_TRUE(player.Start());
    playback.Load(table);
    playback.Press();
    // On failure the message shows the text the edit actually holds.
    EXPECT_TRUE(gtktest::PumpUntil([&] { return edit->GetText() == L"hi2"; }))
        << win::WideToUtf8(edit->GetText().str());
    player.Stop();
}

} // namespace
