// The key panel in a window of the GTK host under X: a page and a function
// picked with XTest clicks, a key combination typed with XTest keys while
// the recorder records, and the panel saved as a PNG. Skipped without a
// display.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "core/Edition.h"
#include "mouse/ui/KeyPanelHost.h"
#include "platform/dui/gtk/GtkHost.h"
#include "platform/dui/gtk/GtkTestSupport.h"
#include "platform/win/Text.h"
#include "platform/win/x11/X11Display.h"
#include "support/EditionProfiles.h"
#include "uikit/Language.h"

// X11 last: its macros would spoil the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace keypaneltest {
namespace {

using namespace std::chrono_literals;

// Fixture that opens a key panel bound to the button named btn_MouseKey_Click2 in a 420 by 340
// popup on the X display, with a small three-key config in every profile; each test starts with
// the window already viewable.
class KeyPanelOnDisplay : public ::testing::Test {
protected:
    // The GTK host is shared by the suite's tests and released once, after the last one.
    static void TearDownTestSuite() { gtktest::ReleaseSuiteHost(); }

    void SetUp() override {
        // Skips before any host or X connection exists; TearDown still runs afterwards, which is
        // why it checks its pointers.
        SKIP_WITHOUT_DISPLAY();
        SetEdition(Edition::Brisling);
        host = gtktest::UseSuiteHost();
        ASSERT_TRUE(host);
        // A second X connection, apart from the host's, used to query the window, fake input
        // through XTest and read pixels.
        probe = win::x11::X11Display::Open();
        ASSERT_TRUE(probe);
        CPaintManagerUI::SetResourcePath(win::Utf8ToWide(std::string(RES_ROOT) + "/").c_str());
        // The controls' text ids answered from the English language file.
        const TextTable texts =
            ReadIniSection(std::filesystem::path(RES_ROOT) / "Language/lan_en.ini", L"MouseUI");
        for (const auto& [id, text] : texts)
            CResourceManager::GetInstance()->AddText(id.GetData(), text.GetData());
        CResourceManager::GetInstance()->AddText(L"text_combo", L"Key combination");

        // Each profile gets keys Click0 to Click2 with codes 1 to 3, so the panel's key starts at
        // code 3, never 35 or 100.
        config.KeyLists = {};
        for (std::size_t p = 0; p < kMouseProfiles; ++p)
            for (int i = 0; i < 3; ++i) {
                MouseKeyRecord key;
                key.Name = CDuiString(L"btn_MouseKey_Click" + std::to_wstring(i));
                key.Code = i + 1;
                config.KeyLists[p][key.Name] = key;
            }
        for (int i = 0; i < kMouseMappedKeys; ++i)
            config.K_MAP[static_cast<std::size_t>(i)] = i + 1;
        // The key-name table the program ships (English names).
        std::ifstream table(std::filesystem::path(RES_ROOT) / "MouseDock/Language/LanguageText.json");
        config.LoadKeyNames(nlohmann::json::parse(table));

        // The window size must match the 420 by 340 that SaveShot reads back.
        window = new PanelHostWindow(PanelSkin(L"Combo"), panel);
        ASSERT_TRUE(
            window->Create(nullptr, L"Key panel", win::WS_POPUP | win::WS_VISIBLE, 0, 60, 60, 420, 340));
        button.SetName(L"btn_MouseKey_Click2");
        panel.InitForKey(&button, config, store, &window->PM(), window->GetHWND(), L"Tip", L"OnlyOneKey",
                         L"OK", L"Cancel", L"NoRandomDelay", 0, 0, {}, L"OnlyLeft", L"Key combination");
        // XTest events sent before the window is mapped would land elsewhere, so setup waits until
        // X reports it viewable and then drains pending events.
        ASSERT_TRUE(gtktest::PumpUntil([&] { return Viewable(); }));
        gtktest::Drain(probe->get());
    }

    // After a skipped SetUp, window and host are still null, so nothing is destroyed or drained.
    void TearDown() override {
        if (window && win::IsWindow(window->GetHWND()))
            win::DestroyWindow(window->GetHWND());
        if (host)
            gtktest::Drain(probe->get());
        // Clears the texts SetUp added so the next test's SetUp fills the table again.
        CResourceManager::GetInstance()->ResetTextMap();
        DuiLib::SetUIHost(nullptr);
    }

    // Zero while the host has no native window, which makes Viewable false.
    unsigned long Xid() { return host->NativeWindowId(window->GetHWND()); }
    bool Viewable() {
        XWindowAttributes attrs{};
        return Xid() && XGetWindowAttributes(probe->get(), Xid(), &attrs) && attrs.map_state == IsViewable;
    }
    // Top-left of the window in root coordinates, because XTest motion and XGetImage take screen
    // positions while control rectangles are window-relative; with origin (60, 60) a control at
    // 10,20,110,50 is clicked at (120, 95).
    win::POINT Origin() {
        ::Window child = 0;
        win::POINT o{};
        XTranslateCoordinates(probe->get(), Xid(), DefaultRootWindow(probe->get()), 0, 0, &o.x, &o.y, &child);
        return o;
    }
    void ClickControl(CControlUI* c) {
        ASSERT_NE(c, nullptr);
        // Lays the controls out first so GetPos reflects the current layout before the centre is
        // computed.
        window->PM().UpdateLayout();
        const RECT rc = c->GetPos();
        Display* d = probe->get();
        const win::POINT o = Origin();
        XTestFakeMotionEvent(d, DefaultScreen(d), o.x + (rc.left + rc.right) / 2,
                             o.y + (rc.top + rc.bottom) / 2, CurrentTime);
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        gtktest::Drain(d);
    }
    void Click(const wchar_t* name) { ClickControl(window->PM().FindControl(name)); }
    void Key(KeySym sym, bool down) {
        Display* d = probe->get();
        // The keysym is turned into a keycode of the current keymap, so the typed key depends on
        // that layout.
        XTestFakeKeyEvent(d, XKeysymToKeycode(d, sym), down ? True : False, CurrentTime);
        gtktest::Drain(d);
    }
    // The window's pixels as a PNG in the test's folder.
    void SaveShot(const char* file) {
        Display* d = probe->get();
        const win::POINT o = Origin();
        // Reads from the root window, so anything covering the window ends up in the picture.
        XImage* shot = XGetImage(d, DefaultRootWindow(d), o.x, o.y, 420, 340, AllPlanes, ZPixmap);
        ASSERT_TRUE(shot);
        cairo_surface_t* png = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 420, 340);
        unsigned char* data = cairo_image_surface_get_data(png);
        const int stride = cairo_image_surface_get_stride(png);
        // Rows are addressed by the surface's stride, which may exceed 420 times 4; the mask keeps
        // only the 24 colour bits RGB24 uses.
        for (int y = 0; y < 340; ++y)
            for (int x = 0; x < 420; ++x)
                *reinterpret_cast<std::uint32_t*>(data + y * stride + x * 4) =
                    static_cast<std::uint32_t>(XGetPixel(shot, x, y)) & 0xFFFFFFu;
        // Cairo must be told the buffer was written directly before it encodes it.
        cairo_surface_mark_dirty(png);
        cairo_surface_write_to_png(png, (std::string(TEST_BINARY_DIR) + "/" + file).c_str());
        cairo_surface_destroy(png);
        XDestroyImage(shot);
    }

    std::shared_ptr<DuiLib::gtk::CGtkHost> host;
    std::shared_ptr<win::x11::X11Display> probe;
    MouseConfigData config;
    MacroStore store{testsupport::CurrentProfile()};
    PopMouseKey panel;
    CButtonUI button;
    PanelHostWindow* window = nullptr;
};

TEST_F(KeyPanelOnDisplay, APickedFunctionAndATypedCombinationAreAssigned) {
    // The first picture shows the panel as it opens, before any choice.
    SaveShot("key-panel-mouse.png");
    Click(L"opt_MouseKey_Media");
    ClickControl(FunctionItem(&window->PM(), L"list_MouseKey_Media", 35));
    // The click is handled through the event loop, so the code is polled rather than checked at
    // once.
    ASSERT_TRUE(gtktest::PumpUntil([&] { return config.KeyLists[0][L"btn_MouseKey_Click2"].Code == 35; }));
    EXPECT_EQ(config.KeyLists[0][L"btn_MouseKey_Click2"].Caption, config.GetKeyShowName(35));
    // The panel has reported exactly one result to its host window, with the value 1.
    EXPECT_EQ(window->results, std::vector<LPARAM>{1});
    SaveShot("key-panel-media.png");

    Click(L"opt_MouseKey_Keyboard");
    Click(L"SetRecordKey");
    ASSERT_TRUE(panel.IsRecording());
    // Ctrl, Shift and A are pressed in that order and released in reverse, so the recorder sees
    // all three held together.
    for (KeySym sym : {XK_Control_L, XK_Shift_L, XK_a})
        Key(sym, true);
    for (KeySym sym : {XK_a, XK_Shift_L, XK_Control_L})
        Key(sym, false);
    CControlUI* recorder = window->PM().FindControl(L"SetRecordKey");
    ASSERT_TRUE(gtktest::PumpUntil([&] { return recorder->GetText() == L"Ctrl+Shift+A"; }));
    Click(L"SetRecordKey");
    EXPECT_FALSE(panel.IsRecording());
    SaveShot("key-panel-combination.png");
    Click(L"BtnRecordConfirm");
    // Confirming a recorded combination stores code 100, and the caption holds the combination in
    // single quotes.
    ASSERT_TRUE(gtktest::PumpUntil([&] { return config.KeyLists[0][L"btn_MouseKey_Click2"].Code == 100; }));
    EXPECT_EQ(config.KeyLists[0][L"btn_MouseKey_Click2"].Caption, CDuiString(L"'Ctrl+Shift+A'"));
}

} // namespace
} // namespace keypaneltest
