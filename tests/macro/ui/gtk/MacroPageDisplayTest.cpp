// The macro page of Brisling under X with the GTK host: keys typed through
// XTest while the recorder runs become the macro's rows and steps, and the
// page with the recorded macro is kept as a screenshot. Skipped without a
// display.
#include <gtest/gtest.h>

#include <cairo.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/Edition.h"
#include "macro/ui/MacroPage.h"
#include "platform/dui/gtk/GtkHost.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/ProgramFolder.h"
#include "platform/win/Text.h"
#include "platform/win/x11/X11Display.h"
#include "shell/K317MainWnd.h"
#include "support/RegisterSim.h"
#include "support/ScopedTempDir.h"

// X11 last: its macros (None, ...) would spoil the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using DuiLib::gtk::CGtkHost;

bool HaveDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d && win::x11::DisplayAvailable();
}

// Handles messages and GTK events until pred holds or the limit passes.
bool PumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit = 20s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        bool any = false;
        win::MSG msg;
        while (win::PeekMessage(msg)) {
            if (msg.message == win::WM_QUIT)
                continue;
            if (!DuiLib::CPaintManagerUI::TranslateMessage(&msg))
                win::DispatchMessage(msg);
            any = true;
        }
        if (g_main_context_iteration(nullptr, FALSE))
            any = true;
        if (std::chrono::steady_clock::now() > end)
            return pred();
        if (!any)
            std::this_thread::sleep_for(5ms);
    }
    return true;
}

class MacroPageOnDisplay : public ::testing::Test {
protected:
    MacroPageOnDisplay() : dir(true) {}

    void SetUp() override {
        if (!HaveDisplay())
            GTEST_SKIP() << "no X display";
        SetEdition(Edition::Brisling);
        g_FirstScanDone = 0;
        setenv("XDG_CONFIG_HOME", (dir.path() / "config").c_str(), 1);
        ASSERT_TRUE(win::SeedProgramFolder(dir.path(), fs::path(SOURCE_ROOT) / "res"));
        DuiLib::CPaintManagerUI::SetResourcePath(
            win::Utf8ToWide((dir.path() / "res").string() + "/").c_str());
        host = CGtkHost::Create();
        ASSERT_TRUE(host);
        DuiLib::SetUIHost(host);
        probe = win::x11::X11Display::Open();
        ASSERT_TRUE(probe);
        RegisterDeviceSpec spec = RegisterDeviceSpec::Mouse(0x1441, L"Zel_Qor-VX4");
        spec.generation = 4;
        spec.serial = "D0";
        sim->AddDevice(spec);
        auto owned = std::make_unique<MacroPage>();
        page = owned.get();
        window = new CK317MainWnd(nullptr, std::move(owned));
        ASSERT_TRUE(window->Create(nullptr, L"Wrenfold", 0x96C80000, 0, 40, 30, 990, 690));
        hwnd = window->GetHWND();
        ASSERT_TRUE(PumpUntil([&] { return Viewable() && window->HasPresentDevice(); }));
    }

    void TearDown() override {
        if (hwnd && win::IsWindow(hwnd))
            win::DestroyWindow(hwnd);
        if (host)
            PumpUntil([] { return win::PendingMessageCount() == 0; }, 2s);
        win::MSG msg;
        while (win::PeekMessage(msg)) {
        }
        DuiLib::SetUIHost(nullptr);
        host.reset();
        g_hDevWr = hid::kInvalidHandle;
    }

    unsigned long Xid() { return host->NativeWindowId(hwnd); }
    bool Viewable() {
        XWindowAttributes attrs{};
        return Xid() && XGetWindowAttributes(probe->get(), Xid(), &attrs) && attrs.map_state == IsViewable;
    }
    win::POINT Origin() {
        Window child = 0;
        win::POINT o{};
        XTranslateCoordinates(probe->get(), Xid(), DefaultRootWindow(probe->get()), 0, 0, &o.x, &o.y, &child);
        return o;
    }
    // A left click through XTest in the middle of a control.
    void ClickOn(DuiLib::CControlUI* c) {
        ASSERT_NE(c, nullptr);
        window->PM().UpdateLayout();
        const win::RECT rc = c->GetPos();
        Display* d = probe->get();
        const win::POINT o = Origin();
        XTestFakeMotionEvent(d, DefaultScreen(d), o.x + (rc.left + rc.right) / 2,
                             o.y + (rc.top + rc.bottom) / 2, CurrentTime);
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        XSync(d, False);
    }
    DuiLib::CControlUI* Control(const wchar_t* name) { return window->PM().FindControl(name); }
    void Key(KeySym sym, bool down) {
        Display* d = probe->get();
        XTestFakeKeyEvent(d, XKeysymToKeycode(d, sym), down ? True : False, CurrentTime);
        XSync(d, False);
    }
    std::vector<std::wstring> StepKeys() {
        std::vector<std::wstring> keys;
        auto* list = static_cast<DuiLib::CListUI*>(Control(L"list_Macro_KeyDisplay"));
        for (int i = 0; list && i < list->GetCount(); ++i)
            keys.push_back(window->PM().FindSubControlByName(list->GetItemAt(i), L"key")->GetText().str());
        return keys;
    }
    void SaveScreenshot(const char* file) {
        Display* d = probe->get();
        const win::POINT o = Origin();
        XImage* shot = XGetImage(d, DefaultRootWindow(d), o.x, o.y, 990, 690, AllPlanes, ZPixmap);
        ASSERT_NE(shot, nullptr);
        cairo_surface_t* png = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 990, 690);
        unsigned char* data = cairo_image_surface_get_data(png);
        const int stride = cairo_image_surface_get_stride(png);
        for (int y = 0; y < 690; ++y)
            for (int x = 0; x < 990; ++x)
                *reinterpret_cast<std::uint32_t*>(data + y * stride + x * 4) =
                    static_cast<std::uint32_t>(XGetPixel(shot, x, y)) & 0xFFFFFFu;
        cairo_surface_mark_dirty(png);
        cairo_surface_write_to_png(png, file);
        cairo_surface_destroy(png);
        XDestroyImage(shot);
    }

    testsupport::ScopedTempDir dir;
    testsupport::RegisterSim sim;
    std::shared_ptr<CGtkHost> host;
    std::shared_ptr<win::x11::X11Display> probe;
    CK317MainWnd* window = nullptr;
    MacroPage* page = nullptr;
    win::HWND hwnd = nullptr;
};

TEST_F(MacroPageOnDisplay, KeysTypedThroughXTestAreRecorded) {
    ClickOn(Control(L"btn_Mac"));
    ASSERT_TRUE(
        PumpUntil([&] { return static_cast<DuiLib::COptionUI*>(Control(L"btn_Mac"))->IsSelected(); }));
    // Open the group and choose its second macro.
    auto* tree = static_cast<DuiLib::CTreeViewUI*>(Control(L"tre_Macro_GroupDisplay"));
    ASSERT_GE(tree->GetCount(), 3);
    ClickOn(
        static_cast<DuiLib::CTreeNodeUI*>(tree->GetItemAt(0)->GetInterface(L"TreeNode"))->GetFolderButton());
    ASSERT_TRUE(PumpUntil([&] { return tree->GetItemAt(2)->IsVisible(); }));
    ClickOn(tree->GetItemAt(2));
    ASSERT_TRUE(PumpUntil([&] { return page->SelectedMacro() == 1; }));

    ClickOn(Control(L"btn_Macro_Record"));
    ASSERT_TRUE(PumpUntil([&] { return page->IsRecording(); }));
    const KeySym typed[] = {XK_h, XK_i, XK_Tab};
    for (KeySym sym : typed) {
        Key(sym, true);
        Key(sym, false);
    }
    ASSERT_TRUE(PumpUntil([&] { return StepKeys().size() == 6; })) << "rows: " << StepKeys().size();
    EXPECT_EQ(StepKeys(), (std::vector<std::wstring>{L"H", L"H", L"I", L"I", L"Tab", L"Tab"}));

    ClickOn(Control(L"btn_Macro_Record"));
    ASSERT_TRUE(PumpUntil([&] { return !page->IsRecording(); }));
    const MacroInfo& saved = page->Store().m_MacroGroups[0].Macros[1];
    ASSERT_EQ(saved.MacData.num, 6);
    EXPECT_EQ(saved.MacData.macVal[0], 0x0B); // H
    EXPECT_EQ(saved.MacData.macSta[0], kStatePress);
    EXPECT_EQ(saved.MacData.macSta[1], kStateRelease);
    EXPECT_EQ(saved.MacData.macVal[4], 0x2B); // Tab
    // The file holds the recording.
    MacroStore file;
    ASSERT_TRUE(file.LoadMacroConfig());
    EXPECT_EQ(file.m_MacroGroups[0].Macros[1].MacData.num, 6);

    // The page with the recorded macro, for people to look at.
    PumpUntil([] { return win::PendingMessageCount() == 0 && !g_main_context_pending(nullptr); }, 2s);
    SaveScreenshot(TEST_BINARY_DIR "/brisling-macro-page.png");
}

} // namespace
