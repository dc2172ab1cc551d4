// Wrenfold's keyboard page under X with the GTK host, driven by XTest only:
// the keyboard's tile, a key, a function in the key-assignment popup, the
// popup's Apply and the page's Apply; the sim keyboard then holds the key.
// Screenshots of the page in English and in Simplified Chinese (and of the
// popup) are written for people to look at. Skipped without a display.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "WrenfoldDisplaySupport.h"
#include "keyboard/KeyboardApply.h"
#include "keyboard/ui/KeyboardPage.h"
#include "macro/ui/MacroPage.h"
#include "mouse/ui/MousePage.h"
#include "platform/win/Timers.h"
#include "support/EditionProfiles.h"

namespace {

using namespace displaytest;
using namespace std::chrono_literals;

constexpr std::uint16_t kKeyboardBase = 256; // the demo keyboard's report word

class WrenfoldKeyboardOnDisplay : public WrenfoldWindowOnDisplay {
protected:
    void SetUp() override {
        PrepareWrenfold();
        if (!Prepared())
            return;
        RegisterDeviceSpec spec = RegisterDeviceSpec::Keyboard(0x2351, L"Zel_Qor-LT1");
        spec.reportWord = kKeyboardBase;
        spec.generation = 4;
        spec.serial = "WK1";
        keyboard = sim->AddDevice(spec);
        WrenfoldPages pages;
        pages.mouse = MakeMousePage();
        auto macro = std::make_unique<MacroPage>();
        macroPage = macro.get();
        pages.macro = std::move(macro);
        auto page = std::make_unique<KeyboardPage>();
        keyboardPage = page.get();
        pages.keyboard = std::move(page);
        window = new CMainWnd(std::move(pages));
        Show(window);
        ASSERT_TRUE(PumpUntil([&] { return Viewable() && !win::IsRectEmpty(Rect(L"btn_display0")); }));
    }
    // The window of `owner` as the screen shows it (width x height), as a PNG.
    void ShootWindow(win::HWND owner, int width, int height, const char* file) {
        Display* d = probe->get();
        Window child = 0;
        int x = 0, y = 0;
        XTranslateCoordinates(d, SuiteHost()->NativeWindowId(owner), DefaultRootWindow(d), 0, 0, &x, &y,
                              &child);
        XImage* shot = XGetImage(d, DefaultRootWindow(d), x, y, width, height, AllPlanes, ZPixmap);
        ASSERT_NE(shot, nullptr);
        WritePng(shot, width, height, file);
        XDestroyImage(shot);
    }
    void Settle() {
        PumpUntil([] { return win::PendingMessageCount() == 0 && !g_main_context_pending(nullptr); }, 2s);
    }
    // Whether every register of the keyboard's image of the page's settings
    // holds its byte.
    bool KeyboardHoldsThePage() {
        KeyboardApply model{testsupport::CurrentProfile()};
        KeyboardUI& page = keyboardPage->UI();
        model.ReadDevConfig(page.DevDir());
        model.SetSettings(page.Config(), *macroPage->GetMacroStore());
        const KeyboardImage expected = model.BuildImage(kKeyboardBase);
        if (expected.status != KeyboardImageStatus::Ok || expected.image.empty())
            return false;
        const std::vector<std::uint8_t> memory = sim->Memory(keyboard, 0, 0x10000);
        for (const auto& [address, value] : expected.image)
            if (memory[static_cast<std::size_t>(address)] != value)
                return false;
        return true;
    }

    hid::sim::DeviceId keyboard = 0;
    CMainWnd* window = nullptr;
    MacroPage* macroPage = nullptr;
    KeyboardPage* keyboardPage = nullptr;
};

TEST_F(WrenfoldKeyboardOnDisplay, AKeyAssignedByClicksReachesTheKeyboard) {
    Display* d = probe->get();
    if (DefaultDepth(d, DefaultScreen(d)) < 24)
        GTEST_SKIP() << "screen without true colour";
    // The keyboard's tile shows its page.
    ASSERT_TRUE(ClickOn(L"btn_display0"));
    ASSERT_TRUE(PumpUntil([&] { return window->CurKind() == 2 && !win::IsRectEmpty(Rect(L"btn_KBKey_Q")); }));
    Settle();
    Screenshot(TEST_BINARY_DIR "/wrenfold-keyboard-page-en.png");

    // Q, then "Disable" in the popup and the popup's Apply: the popup runs
    // its modal loop inside the pump, the steps run from a timer.
    const auto popup = [] { return win::FindWindow(L"PopSetWnd", nullptr); };
    const auto selected = [&](const wchar_t* name) {
        DuiLib::CPaintManagerUI* pm = DuiLib::FindPaintManager(popup());
        auto* option = pm ? static_cast<DuiLib::COptionUI*>(pm->FindControl(name)) : nullptr;
        return option && option->IsSelected();
    };
    int stage = 0;
    int retries = 0;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    StepTimerWindow steps;
    ASSERT_TRUE(steps.Create(nullptr, L"steps", 0, 0, 0, 0, 1, 1));
    steps.step = [&] {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "stuck at stage " << stage;
            if (popup())
                win::PostMessage(popup(), win::WM_CLOSE, 0, 0);
            return true;
        }
        const win::HWND p = popup();
        switch (stage) {
        case 0: // the popup is up: its "Disable" function
            if (!WindowViewable(p))
                return false;
            if (!selected(L"opt_KBSet_Disable")) {
                // A window that has just come up may miss a click.
                if (retries++ % 50 == 0)
                    ClickIn(p, L"opt_KBSet_Disable");
                return false;
            }
            ShootWindow(p, 800, 572, TEST_BINARY_DIR "/wrenfold-keyboard-popup-en.png");
            retries = 0;
            stage = 1;
            return false;
        case 1: // its Apply closes it
            if (p) {
                if (retries++ % 50 == 0)
                    ClickIn(p, L"btn_KBSet_Apply");
                return false;
            }
            stage = 2;
            return true;
        }
        return true;
    };
    steps.Start();
    ASSERT_TRUE(ClickOn(L"btn_KBKey_Q"));
    EXPECT_TRUE(PumpUntil([&] { return stage == 2; }, 70s));
    steps.Stop();
    win::DestroyWindow(steps.GetHWND());
    const auto& keys = keyboardPage->UI().Config().m_ProfileKeys[0];
    ASSERT_EQ(keys.at(L"btn_KBKey_Q").code, 255);

    // The page's Apply writes it under the progress window (which runs its
    // loop inside the pump). The window has just taken the pointer back
    // from the popup and may miss a click: it is given again while nothing
    // has been written (a second apply writes the same image).
    int waits = 0;
    const bool applied = PumpUntil([&] {
        if (!win::FindWindow(nullptr, L"popApplyProgress") && KeyboardHoldsThePage())
            return true;
        if (waits++ % 500 == 0)
            ClickOn(L"btn_KB_apply");
        return false;
    });
    EXPECT_TRUE(applied);
    EXPECT_EQ(win::FindWindow(L"MsgWnd", nullptr), nullptr);

    // The page in Simplified Chinese.
    window->SwitchLanguage(0);
    Settle();
    Screenshot(TEST_BINARY_DIR "/wrenfold-keyboard-page-cn.png");
    EXPECT_EQ(Text(L"btn_KB_apply"), L"应用");
}

} // namespace
