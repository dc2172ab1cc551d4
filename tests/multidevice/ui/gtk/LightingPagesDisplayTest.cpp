// The lighting pages in a window of the GTK host under X: a shared-lighting
// scheme chosen and applied with XTest clicks reaches the registers and the
// live frames of a sim mouse, keyboard and pad, and the synchronisation
// timer keeps sending; screenshots of both pages in English and Simplified
// Chinese land beside the test. Skipped without a display.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <string>

#include "LightingHostWindow.h"
#include "platform/dui/gtk/GtkHost.h"
#include "platform/dui/gtk/GtkTestSupport.h"
#include "platform/win/x11/X11Display.h"
#include "support/ScopedTempDir.h"

// X11 last: its macros would spoil the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace lightingtest {
namespace {

using namespace std::chrono_literals;

// The window's size, used both when it is created and as the rectangle Screenshot reads from the
// screen at the window's origin, so each shot covers exactly the window.
constexpr int kWidth = 990;
constexpr int kHeight = 560;

// Each test gets three sim devices (mouse, keyboard, pad) plugged into a register sim, a temp
// program folder seeded with the resources, and the suite's GTK host; a test then calls Open with
// a language file, and after that drives the pages with XClick and inspects them with Selected or
// Screenshot.
class LightingPagesOnDisplay : public ::testing::Test {
protected:
    LightingPagesOnDisplay() : dir(true) {}
    // The GTK host is shared by every test of the suite, taken in SetUp through UseSuiteHost, and
    // released once, after the last test.
    static void TearDownTestSuite() { gtktest::ReleaseSuiteHost(); }

    void SetUp() override {
        // Checked first: everything after this needs an X display.
        SKIP_WITHOUT_DISPLAY();
        ASSERT_TRUE(win::SeedProgramFolder(dir.path(), fs::path(SOURCE_ROOT) / "res"));
        // Points the UI library at the copied res folder, so the pages load their skins from the
        // seeded copy.
        CPaintManagerUI::SetResourcePath(win::Utf8ToWide((dir.path() / "res").string() + "/").c_str());
        host = gtktest::UseSuiteHost();
        ASSERT_TRUE(host);
        // A separate X connection, used to query the window, synthesise input and grab the screen.
        probe = win::x11::X11Display::Open();
        ASSERT_TRUE(probe);
        for (const DeviceSpecAndFolder& device : {DemoMouse(), DemoKeyboard(), DemoPad()}) {
            hid::sim::DeviceId id = 0;
            // PlugIn fills id; devices and ids stay parallel in the order mouse, keyboard, pad,
            // which is what ids[0], ids[1] and ids[2] rely on in the tests.
            devices.push_back(PlugIn(sim, device, id));
            ids.push_back(id);
        }
    }
    void TearDown() override {
        // TearDown also runs after a failed assertion, so the window may never have been created
        // or may already be gone.
        if (window && win::IsWindow(window->GetHWND()))
            win::DestroyWindow(window->GetHWND());
        // The host is null when SetUp stopped early, as it does without a display.
        if (host)
            gtktest::Drain(probe->get());
        DuiLib::SetUIHost(nullptr);
        // The device write handle is reset, so no later test starts with a handle left over from
        // this test's devices.
        g_hDevWr = hid::kInvalidHandle;
    }

    // The order matters: the pages are bound before Create, the window must be viewable before
    // OpenPages, and the device list is shown last. selected starts at 2, the pad's index in
    // devices.
    void Open(const char* language) {
        window = new LightingHostWnd;
        selected = 2;
        BindPages(*window, dir.path() / "res" / "Language" / language, devices, selected);
        ASSERT_TRUE(window->Create(nullptr, L"Wrenfold", win::WS_POPUP | win::WS_VISIBLE, 0, 40, 30, kWidth,
                                   kHeight));
        // Clicks sent before the window is mapped would land on whatever lies beneath it.
        ASSERT_TRUE(gtktest::PumpUntil([&] { return Viewable(); }));
        OpenPages(*window, devices, selected);
        window->publicLed.ShowDevices({{L"Mouse", true, 255}, {L"Keyboard", true, 256}, {L"Pad", true, 1}});
        gtktest::Drain(probe->get());
    }
    // Returns 0 until the host has a native window for the HWND; Viewable treats that as not yet
    // viewable.
    unsigned long Xid() { return host->NativeWindowId(window->GetHWND()); }
    bool Viewable() {
        XWindowAttributes attrs{};
        return Xid() && XGetWindowAttributes(probe->get(), Xid(), &attrs) && attrs.map_state == IsViewable;
    }
    // The window's top-left corner in root-window coordinates, which both the XTest motion events
    // and XGetImage on the root window need.
    win::POINT Origin() {
        ::Window child = 0;
        win::POINT o{};
        XTranslateCoordinates(probe->get(), Xid(), DefaultRootWindow(probe->get()), 0, 0, &o.x, &o.y, &child);
        return o;
    }
    void XClick(const wchar_t* name) {
        // Layout is brought up to date first, so GetPos reflects the tab that is currently shown.
        window->PM().UpdateLayout();
        CControlUI* c = window->PM().FindControl(name);
        ASSERT_NE(c, nullptr) << win::WideToUtf8(name);
        const RECT rc = c->GetPos();
        Display* d = probe->get();
        const win::POINT o = Origin();
        // The pointer goes to the control's centre on the screen; for example, rc 100..140 by
        // 20..40 with origin (40,30) gives (160,60).
        XTestFakeMotionEvent(d, DefaultScreen(d), o.x + (rc.left + rc.right) / 2,
                             o.y + (rc.top + rc.bottom) / 2, CurrentTime);
        // Button 1 is pressed and released, then Drain runs so the click is handled before XClick
        // returns.
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        gtktest::Drain(d);
    }
    bool Selected(const wchar_t* name) {
        CControlUI* c = window->PM().FindControl(name);
        // False when the control is missing or is not an option.
        auto* o = c ? static_cast<COptionUI*>(c->GetInterface(L"Option")) : nullptr;
        return o && o->IsSelected();
    }
    // The window as the screen shows it, as a PNG beside the test.
    void Screenshot(const std::string& file) {
        // The predicate is never true, so this simply pumps events for 300 ms and lets painting
        // finish.
        gtktest::PumpUntil([] { return false; }, 300ms);
        Display* d = probe->get();
        const win::POINT o = Origin();
        // Read from the root window, so the shot holds what the screen shows at the window's
        // place.
        XImage* shot = XGetImage(d, DefaultRootWindow(d), o.x, o.y, kWidth, kHeight, AllPlanes, ZPixmap);
        ASSERT_TRUE(shot);
        cairo_surface_t* png = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
        unsigned char* data = cairo_image_surface_get_data(png);
        const int stride = cairo_image_surface_get_stride(png);
        // Only the low 24 bits of each pixel are kept, the part of each 32-bit word that
        // CAIRO_FORMAT_RGB24 reads.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                *reinterpret_cast<std::uint32_t*>(data + y * stride + x * 4) =
                    static_cast<std::uint32_t>(XGetPixel(shot, x, y)) & 0xFFFFFFu;
        // Required after writing to the surface's data directly, before cairo uses it.
        cairo_surface_mark_dirty(png);
        cairo_surface_write_to_png(png, (std::string(TEST_BINARY_DIR) + "/" + file).c_str());
        cairo_surface_destroy(png);
        XDestroyImage(shot);
    }

    testsupport::ScopedTempDir dir;
    testsupport::ScopedEdition edition{Edition::Wrenfold};
    testsupport::RegisterSim sim;
    std::shared_ptr<DuiLib::gtk::CGtkHost> host;
    std::shared_ptr<win::x11::X11Display> probe;
    std::vector<DevEntry> devices;
    std::vector<hid::sim::DeviceId> ids;
    // -1 until Open sets it.
    int selected = -1;
    LightingHostWnd* window = nullptr;
};

TEST_F(LightingPagesOnDisplay, AClickedSchemeReachesEveryDevice) {
    Open("lan_en.ini");
    window->ShowTab(0);
    gtktest::Drain(probe->get());
    XClick(L"opt_PublicLed_Mode2");
    ASSERT_TRUE(Selected(L"opt_PublicLed_Mode2"));
    XClick(L"chk_PublicLed_ColEn6");
    XClick(L"btn_PublicLed_Apply");
    // The pad is the last device; the test waits until it has received set reports and only then
    // checks the registers.
    ASSERT_TRUE(gtktest::PumpUntil([&] { return !sim->SetReports(ids[2]).empty(); }));
    // Flow with six colours in every device's registers.
    EXPECT_EQ(sim->Memory(ids[0], 29, 1)[0], 0x80 + 0x3F) << "mouse";
    EXPECT_EQ(sim->Memory(ids[1], 256 + 26, 1)[0], 0x80 + 0x3F) << "keyboard at its base 256";
    EXPECT_EQ(sim->Memory(ids[2], 306, 1)[0], 0x80 + 0x3F) << "pad";
    EXPECT_EQ(sim->Memory(ids[2], 305, 1)[0] & 0x0F, 8) << "flow on the pad";
    // The live frames end each device's part, and the timer runs.
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_FALSE(sim->SetReports(ids[i]).empty()) << i;
    // The synchronisation timer must still be set, with a period no shorter than the
    // shared-lighting minimum.
    EXPECT_GE(window->publicLed.TimerPeriod(), kSharedLightingMinPeriodMs);
}

// One screenshot run: the language file to load and the suffix used in the test's name and the PNG
// file names.
struct ShotCase {
    const char* language;
    const char* suffix;
};

// Printed by name: a parameterised test keeps its name from build to build.
void PrintTo(const ShotCase& c, std::ostream* os) {
    *os << c.suffix;
}

// The same fixture, run once for each ShotCase.
class LightingPageShots : public LightingPagesOnDisplay, public ::testing::WithParamInterface<ShotCase> {};

// Takes two shots per language: the shared-lighting page after mode 2 is clicked, and the pad page
// after mode 8 is clicked.
TEST_P(LightingPageShots, BothPages) {
    Open(GetParam().language);
    window->ShowTab(0);
    XClick(L"opt_PublicLed_Mode2");
    Screenshot(std::string("publicled-display-") + GetParam().suffix + ".png");
    window->ShowTab(1);
    auto* list = static_cast<CListUI*>(window->PM().FindControl(L"btn_PadLed_LedMode"));
    ASSERT_NE(list, nullptr);
    window->PM().UpdateLayout();
    XClick(L"opt_PadLed_Mode8");
    // A click on the pad's mode option must reach the pad page's settings.
    EXPECT_EQ(window->pad.Settings().curselmode, 8);
    Screenshot(std::string("pad-display-") + GetParam().suffix + ".png");
}

// PrintTo names the two instances en and cn.
INSTANTIATE_TEST_SUITE_P(Languages, LightingPageShots,
                         ::testing::Values(ShotCase{"lan_en.ini", "en"}, ShotCase{"lan_cn.ini", "cn"}));

} // namespace
} // namespace lightingtest
