// The macro page of Brisling under X with the GTK host: keys typed through
// XTest while the recorder runs become the macro's rows and steps, and the
// page with the recorded macro is kept as a screenshot. Skipped without a
// display.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "macro/ui/MacroPage.h"
#include "platform/win/Timers.h"
#include "shell/K317MainWnd.h"
#include "support/DisplayTestSupport.h"
#include "support/EditionProfiles.h"

#include <X11/keysym.h>

namespace {

using namespace displaytest;

class MacroPageOnDisplay : public MainWindowOnDisplay {
protected:
    void SetUp() override {
        Prepare(Edition::Brisling, {"res"});
        if (!Prepared())
            return;
        RegisterDeviceSpec spec = RegisterDeviceSpec::Mouse(0x1441, L"Zel_Qor-VX4");
        spec.generation = 4;
        spec.serial = "D0";
        sim->AddDevice(spec);
        auto owned = std::make_unique<MacroPage>();
        page = owned.get();
        window = new CK317MainWnd(nullptr, std::move(owned));
        Show(window);
        ASSERT_TRUE(PumpUntil([&] { return Viewable() && window->HasPresentDevice(); }));
    }

    void Key(KeySym sym, bool down) {
        Display* d = probe->get();
        XTestFakeKeyEvent(d, XKeysymToKeycode(d, sym), down ? True : False, CurrentTime);
        XSync(d, False);
    }
    std::vector<std::wstring> StepKeys() {
        std::vector<std::wstring> keys;
        auto* list = static_cast<DuiLib::CListUI*>(Control(L"list_Macro_KeyDisplay"));
        for (int i = 0; list && i < list->GetCount(); ++i)
            keys.push_back(pm->FindSubControlByName(list->GetItemAt(i), L"key")->GetText().str());
        return keys;
    }

    CK317MainWnd* window = nullptr;
    MacroPage* page = nullptr;
};

TEST_F(MacroPageOnDisplay, KeysTypedThroughXTestAreRecorded) {
    ASSERT_TRUE(ClickOn(L"btn_Mac"));
    ASSERT_TRUE(
        PumpUntil([&] { return static_cast<DuiLib::COptionUI*>(Control(L"btn_Mac"))->IsSelected(); }));
    // Open the group (its macro rows are made then) and choose its second
    // macro.
    auto* tree = static_cast<DuiLib::CTreeViewUI*>(Control(L"tre_Macro_GroupDisplay"));
    ASSERT_GE(tree->GetCount(), 1);
    ASSERT_TRUE(ClickOn(
        static_cast<DuiLib::CTreeNodeUI*>(tree->GetItemAt(0)->GetInterface(L"TreeNode"))->GetFolderButton()));
    ASSERT_TRUE(PumpUntil([&] { return tree->GetCount() >= 3 && tree->GetItemAt(2)->IsVisible(); }));
    ASSERT_TRUE(ClickOn(tree->GetItemAt(2)));
    ASSERT_TRUE(PumpUntil([&] { return page->SelectedMacro() == 1; }));

    ASSERT_TRUE(ClickOn(L"btn_Macro_Record"));
    ASSERT_TRUE(PumpUntil([&] { return page->IsRecording(); }));
    const KeySym typed[] = {XK_h, XK_i, XK_Tab};
    for (KeySym sym : typed) {
        Key(sym, true);
        Key(sym, false);
    }
    ASSERT_TRUE(PumpUntil([&] { return StepKeys().size() == 6; })) << "rows: " << StepKeys().size();
    EXPECT_EQ(StepKeys(), (std::vector<std::wstring>{L"H", L"H", L"I", L"I", L"Tab", L"Tab"}));

    ASSERT_TRUE(ClickOn(L"btn_Macro_Record"));
    ASSERT_TRUE(PumpUntil([&] { return !page->IsRecording(); }));
    const MacroInfo& saved = page->Store().m_MacroGroups[0].Macros[1];
    ASSERT_EQ(saved.MacData.num, 6);
    EXPECT_EQ(saved.MacData.macVal[0], 0x0B); // H
    EXPECT_EQ(saved.MacData.macSta[0], kStatePress);
    EXPECT_EQ(saved.MacData.macSta[1], kStateRelease);
    EXPECT_EQ(saved.MacData.macVal[4], 0x2B); // Tab
    // The file holds the recording.
    MacroStore file{testsupport::CurrentProfile()};
    ASSERT_TRUE(file.LoadMacroConfig());
    EXPECT_EQ(file.m_MacroGroups[0].Macros[1].MacData.num, 6);

    // The page with the recorded macro, for people to look at.
    PumpUntil([] { return win::PendingMessageCount() == 0 && !g_main_context_pending(nullptr); }, 2s);
    Screenshot(TEST_BINARY_DIR "/brisling-macro-page.png");
}

// The popup that edits a key step shows its whole hint ("Click the key
// field, then press the key.") on its two lines; kept as a screenshot.
TEST_F(MacroPageOnDisplay, TheEditStepPopupShowsItsWholeHint) {
    ASSERT_TRUE(ClickOn(L"btn_Mac"));
    ASSERT_TRUE(
        PumpUntil([&] { return static_cast<DuiLib::COptionUI*>(Control(L"btn_Mac"))->IsSelected(); }));
    auto* tree = static_cast<DuiLib::CTreeViewUI*>(Control(L"tre_Macro_GroupDisplay"));
    ASSERT_GE(tree->GetCount(), 1);
    ASSERT_TRUE(ClickOn(
        static_cast<DuiLib::CTreeNodeUI*>(tree->GetItemAt(0)->GetInterface(L"TreeNode"))->GetFolderButton()));
    ASSERT_TRUE(PumpUntil([&] { return tree->GetCount() >= 2 && tree->GetItemAt(1)->IsVisible(); }));
    ASSERT_TRUE(ClickOn(tree->GetItemAt(1)));
    ASSERT_TRUE(PumpUntil([&] { return page->SelectedMacro() == 0 && !StepKeys().empty(); }));
    auto* list = static_cast<DuiLib::CListUI*>(Control(L"list_Macro_KeyDisplay"));
    DuiLib::CControlUI* modify = pm->FindSubControlByName(list->GetItemAt(0), L"modify");
    ASSERT_TRUE(modify);

    // The popup runs its modal loop inside the pump; a timer looks at it.
    const auto popup = [] { return win::FindWindow(L"CPopMacroSetWnd", nullptr); };
    bool shot = false;
    DuiLib::RECT tip{};
    std::wstring tipText;
    StepTimerWindow steps;
    ASSERT_TRUE(steps.Create(nullptr, L"steps", 0, 0, 0, 0, 1, 1));
    steps.step = [&] {
        const win::HWND p = popup();
        if (!WindowViewable(p))
            return false;
        DuiLib::CPaintManagerUI* popupPm = DuiLib::FindPaintManager(p);
        DuiLib::CControlUI* label = popupPm ? popupPm->FindControl(L"lab_Motify_CaptureTip") : nullptr;
        if (!label || !label->IsVisible())
            return false;
        tip = label->GetPos();
        tipText = label->GetText().str();
        win::RECT rc{};
        win::GetWindowRect(p, &rc);
        ::Window child = 0;
        int x = 0, y = 0;
        Display* d = probe->get();
        XTranslateCoordinates(d, SuiteHost()->NativeWindowId(p), DefaultRootWindow(d), 0, 0, &x, &y, &child);
        XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, rc.right - rc.left, rc.bottom - rc.top,
                                  AllPlanes, ZPixmap);
        if (!image)
            return false;
        // Painted: the popup's background shows below its title.
        const bool painted = Near(Rgb(XGetPixel(image, 10, 100)), 0x1E2127);
        if (painted)
            WritePng(image, rc.right - rc.left, rc.bottom - rc.top, TEST_BINARY_DIR "/edit-step-popup.png");
        XDestroyImage(image);
        if (!painted)
            return false;
        shot = true;
        win::PostMessage(p, win::WM_CLOSE, 0, 0);
        return true;
    };
    steps.Start();
    ASSERT_TRUE(ClickOn(modify));
    EXPECT_TRUE(PumpUntil([&] { return shot && !popup(); }, 60s));
    steps.Stop();
    win::DestroyWindow(steps.GetHWND());
    EXPECT_FALSE(tipText.empty());
    // Room for two lines of the popup's 13-pixel font.
    EXPECT_GE(tip.bottom - tip.top, 30);
}

} // namespace
