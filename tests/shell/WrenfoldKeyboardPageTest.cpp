// Wrenfold's keyboard page in the main window on the headless host with the
// demo keyboard on the sim bus: the keyboard's tile opens its page, keys
// assigned through the popup (a keyboard key, a macro made on the macro
// page, a media key), the knob menu and the Fn row reach the keyboard on
// Apply and nothing else of its memory changes, the binding is saved in
// the program's macro file, a key event of the keyboard reaches the shared
// lighting, and a language switch reaches the page's texts.
#include "WrenfoldTestSupport.h"
#include "support/EditionProfiles.h"

#include "keyboard/KeyboardApply.h"
#include "keyboard/ui/KeyboardPage.h"
#include "macro/ui/MacroPage.h"
#include "mouse/ui/MousePage.h"
#include "platform/dui/controls/Combo.h"
#include "shell/WrenfoldMainWnd.h"

#include <fstream>

namespace brislingtest {
namespace {

constexpr std::uint8_t kUntouched = 0xA5; // what the keyboard's memory holds before an apply

class SwitchRecordingPublicLedPage : public IPublicLedPage {
public:
    explicit SwitchRecordingPublicLedPage(int& switches) : m_switches(switches) {}
    void Notify(TNotifyUI& msg) override {
        if (msg.sType == L"ledSwitchSync")
            ++m_switches;
    }

private:
    int& m_switches;
};

class WrenfoldKeyboardTest : public WrenfoldFolderTest {
protected:
    // The window with the program's own mouse, macro and keyboard pages.
    CMainWnd* StartWrenfold() {
        WrenfoldPages p;
        p.mouse = MakeMousePage();
        auto macro = std::make_unique<MacroPage>();
        macroPage = macro.get();
        p.macro = std::move(macro);
        auto keyboard = std::make_unique<KeyboardPage>();
        keyboardPage = keyboard.get();
        p.keyboard = std::move(keyboard);
        p.publicLed = std::make_unique<SwitchRecordingPublicLedPage>(lightingSwitches);
        auto* w = new CMainWnd(std::move(p));
        if (!w->Create(nullptr, L"Wrenfold", 0x96C80000, 0, 0, 0, 990, 690))
            return nullptr;
        host->RunUntilIdle();
        return w;
    }

    // Clicks the middle of a visible control of any of our windows, and
    // (unless a popup's loop runs the clicks) handles what follows.
    bool ClickControl(const wchar_t* name, bool pump = true) {
        for (CPaintManagerUI* pm : CPaintManagerUI::GetPaintManagers()) {
            pm->UpdateLayout();
            CControlUI* c = pm->FindControl(name);
            if (!c || !c->IsVisible())
                continue;
            const RECT rc = c->GetPos();
            host->Click(pm->GetPaintWindow(), (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
            if (pump)
                host->RunUntilIdle();
            return true;
        }
        return false;
    }
    static CPaintManagerUI* PopupPM() {
        const HWND popup = win::FindWindow(L"PopSetWnd", nullptr);
        return popup ? FindPaintManager(popup) : nullptr;
    }
    // Clicks a key of the page; while its popup is open the steps run in
    // turn (each when the popup's loop is idle), then its Apply.
    void Assign(const wchar_t* key, std::vector<std::function<void(CPaintManagerUI&)>> steps) {
        steps.push_back([this](CPaintManagerUI&) { ASSERT_TRUE(ClickControl(L"btn_KBSet_Apply", false)); });
        for (auto& step : steps)
            host->QueueIdleAction([step] {
                CPaintManagerUI* pm = PopupPM();
                ASSERT_NE(pm, nullptr);
                step(*pm);
            });
        ASSERT_TRUE(ClickControl(key));
        EXPECT_EQ(win::FindWindow(L"PopSetWnd", nullptr), nullptr);
    }
    static void SelectTab(CPaintManagerUI& pm, const wchar_t* option) {
        static_cast<COptionUI*>(pm.FindControl(option))->Selected(true, true);
    }
    static void SelectItem(CPaintManagerUI& pm, const wchar_t* combo, int index) {
        static_cast<CComboUI*>(pm.FindControl(combo))->SelectItem(index, false, true);
    }

    KeyboardUI& Page() { return keyboardPage->UI(); }
    const KBKeyItem& Key(int profile, const wchar_t* name) {
        return Page().Config().m_ProfileKeys[static_cast<std::size_t>(profile)].at(name);
    }

    // Every register of the keyboard holds the image the model builds from
    // the page's settings, and every other register is as it was.
    void ExpectKeyboardHoldsOnlyThePagesImage(hid::sim::DeviceId keyboard) {
        KeyboardApply model{testsupport::CurrentProfile()};
        model.ReadDevConfig(Page().DevDir());
        model.SetSettings(Page().Config(), *macroPage->GetMacroStore());
        const KeyboardImage expected = model.BuildImage(DemoSpec(kLT1).reportWord);
        ASSERT_EQ(expected.status, KeyboardImageStatus::Ok);
        ASSERT_FALSE(expected.image.empty());
        const std::vector<std::uint8_t> memory = sim->Memory(keyboard, 0, 0x10000);
        for (std::size_t a = 0; a < memory.size(); ++a) {
            const auto it = expected.image.find(static_cast<int>(a));
            const int want = it == expected.image.end() ? kUntouched : it->second;
            ASSERT_EQ(memory[a], want) << "register " << a;
        }
    }

    int lightingSwitches = 0;
    MacroPage* macroPage = nullptr;
    KeyboardPage* keyboardPage = nullptr;
};

TEST_F(WrenfoldKeyboardTest, KeysAssignedOnThePageReachTheKeyboardAndNothingElse) {
    const auto ids = AddDevices({kVX4, kLT1});
    const hid::sim::DeviceId keyboard = ids[1];
    sim->SetMemory(keyboard, 0, std::vector<std::uint8_t>(0x10000, kUntouched));
    CMainWnd* w = StartWrenfold();
    ASSERT_TRUE(w);

    // A macro made on the macro page ...
    ASSERT_TRUE(ClickControl(L"btn_Mac"));
    ASSERT_TRUE(ClickControl(L"opt_Macro_AddMacGroup"));
    MacroStore& store = *macroPage->GetMacroStore();
    ASSERT_EQ(store.m_MacroGroups.size(), 2u);
    const MacroGroup made = store.m_MacroGroups[1];
    ASSERT_EQ(made.Macros.size(), 1u);

    // ... the keyboard's tile shows its page ...
    ASSERT_TRUE(ClickControl(L"btn_display1"));
    EXPECT_EQ(w->CurKind(), 2);
    EXPECT_EQ(static_cast<CTabLayoutUI*>(w->PM().FindControl(L"tab_main"))->GetCurSel(), 3);
    ASSERT_NE(w->PM().FindControl(L"btn_KBKey_Q"), nullptr);
    EXPECT_TRUE(w->PM().FindControl(L"btn_KBKey_Q")->IsVisible());

    // ... and is bound to a key, next to a keyboard key and a media key.
    Assign(L"btn_KBKey_W", {[](CPaintManagerUI& pm) {
               SelectTab(pm, L"opt_KBSet_Macro");
               SelectItem(pm, L"btn_KBSet_MacroGroupVal", 1);
               SelectItem(pm, L"btn_KBSet_MacroVal", 0);
           }});
    Assign(L"btn_KBKey_Q",
           {[](CPaintManagerUI& pm) { SelectTab(pm, L"opt_KBSet_KeyBoard"); },
            [this](CPaintManagerUI&) { ASSERT_TRUE(ClickControl(L"btn_KBSet_KeyBoardVal", false)); },
            [this](CPaintManagerUI& pm) { host->KeyPress(pm.GetPaintWindow(), 'B'); }});
    Assign(L"btn_KBKey_E", {[w](CPaintManagerUI& pm) {
               SelectTab(pm, L"opt_KBSet_Media");
               SelectItem(pm, L"btn_KBSet_MediaVal", 0);
               // The page behind the popup keeps its texts.
               EXPECT_EQ(w->PM().FindControl(L"btn_KB_apply")->GetText(), L"Apply");
               EXPECT_EQ(w->PM().FindControl(L"lab_KB_FnTitle")->GetText(), L"Fn row");
           }});
    EXPECT_EQ(Key(0, L"btn_KBKey_W").code, 165);
    EXPECT_EQ(Key(0, L"btn_KBKey_W").showText, CDuiString(L"M:") + made.Macros[0].MacroName);
    EXPECT_EQ(Key(0, L"btn_KBKey_Q").code, 5); // HID usage of B
    EXPECT_EQ(Key(0, L"btn_KBKey_E").code, 0xC9);
    for (const wchar_t* key : {L"btn_KBKey_W", L"btn_KBKey_Q", L"btn_KBKey_E"})
        EXPECT_TRUE(static_cast<COptionUI*>(w->PM().FindControl(key))->IsSelected()) << win::WideToUtf8(key);

    // The knob through its menu, the Fn row through its lists.
    ASSERT_TRUE(ClickControl(L"btn_scr1"));
    ASSERT_TRUE(ClickControl(L"spdup"));
    EXPECT_EQ(Page().Config().m_OtherKeys[0].at(L"btn_scr1").value, 7);
    // Its tip names the function in words and leaves the Apply button free.
    w->PM().SendNotify(w->PM().FindControl(L"btn_scr1"), L"mouseenter");
    host->RunUntilIdle();
    const HWND tip = win::FindWindow(L"PopTipWnd", nullptr);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(FindPaintManager(tip)->FindControl(L"displaytext")->GetText(), L"Lighting speed up");
    RECT tipRect{};
    win::GetWindowRect(tip, &tipRect);
    RECT apply = w->PM().FindControl(L"btn_KB_apply")->GetPos();
    POINT applyTop{apply.left, apply.top}, applyBottom{apply.right, apply.bottom};
    win::ClientToScreen(w->GetHWND(), &applyTop);
    win::ClientToScreen(w->GetHWND(), &applyBottom);
    RECT overlap{};
    EXPECT_FALSE(
        win::IntersectRect(&overlap, tipRect, RECT{applyTop.x, applyTop.y, applyBottom.x, applyBottom.y}));
    auto* fnKeys = static_cast<CComboUI*>(w->PM().FindControl(L"btn_KB_SelFnKey"));
    auto* fnFuncs = static_cast<CComboUI*>(w->PM().FindControl(L"btn_KB_SelFnFunc"));
    fnKeys->SelectItem(1, false, true);
    fnFuncs->SelectItem(fnFuncs->GetCount() - 1, false, true);
    host->RunUntilIdle();
    EXPECT_EQ(Page().Config().m_OtherKeys[0].at(L"FN_F2").value, 0xFF);

    ASSERT_TRUE(ClickControl(L"btn_KB_apply"));
    EXPECT_EQ(win::FindWindow(L"MsgWnd", nullptr), nullptr); // no failure told
    ExpectKeyboardHoldsOnlyThePagesImage(keyboard);

    // The binding went into the program's macro file (WM_RELOAD_MACROS).
    MacroStore saved{testsupport::CurrentProfile()};
    ASSERT_TRUE(saved.LoadMacroConfig());
    ASSERT_EQ(saved.m_MacroGroups.size(), 2u);
    const MacroInfo& bound = saved.m_MacroGroups[1].Macros.at(0);
    EXPECT_EQ(bound.MacroGuid, made.Macros[0].MacroGuid);
    ASSERT_EQ(bound.BindKeysInfo.size(), 1u);
    const MacroBindingList& pairs = bound.BindKeysInfo.begin()->second;
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].first, L"KBProfile1");

    // A second apply with another change writes the keyboard's image again
    // and still nothing outside it.
    Assign(L"btn_KBKey_E", {[](CPaintManagerUI& pm) { SelectTab(pm, L"opt_KBSet_Default"); }});
    ASSERT_TRUE(ClickControl(L"btn_KB_apply"));
    EXPECT_EQ(Key(0, L"btn_KBKey_E").code, Key(0, L"btn_KBKey_E").defaultCode);
    ExpectKeyboardHoldsOnlyThePagesImage(keyboard);
}

TEST_F(WrenfoldKeyboardTest, AKeyOfTheKeyboardWithTheLightingSwitchReachesTheSharedLighting) {
    SetOption(L"Set", L"OverallLightControlEn", L"1");
    const auto ids = AddDevices({kLT1});
    CMainWnd* w = StartWrenfold();
    ASSERT_TRUE(w);
    ASSERT_TRUE(ClickControl(L"btn_display0"));
    // F1 switches the lighting: the popup's lighting list, "lightMode".
    Assign(L"btn_KBKey_F1", {[](CPaintManagerUI& pm) {
               SelectTab(pm, L"opt_KBSet_LedControl");
               auto* list = static_cast<CComboUI*>(pm.FindControl(L"btn_KBSet_LedControlVal"));
               for (int i = 0; i < list->GetCount(); ++i)
                   if (list->GetItemAt(i)->GetName().Find(L"0xE9") >= 0)
                       list->SelectItem(i, false, true);
           }});
    ASSERT_EQ(Key(0, L"btn_KBKey_F1").code, 233);
    // Leaving the tab saves the page.
    ASSERT_TRUE(ClickControl(L"btn_console"));

    // The keyboard reports its keys by matrix index (row + 8 x column):
    // Esc (0) does not switch the lighting, F1 (row 0, column 1) does. The
    // events are handled in order, so once F1 has switched, Esc is done.
    sim->InjectInput(ids[0], {6, 0, 0x80}, 0xFF00);
    sim->InjectInput(ids[0], {6, 8, 0x80}, 0xFF00);
    ASSERT_TRUE(PumpUntil([&] { return lightingSwitches >= 1; }));
    EXPECT_EQ(lightingSwitches, 1);
}

TEST_F(WrenfoldKeyboardTest, ALanguageSwitchReachesThePageAndItsMessages) {
    AddDevices({kLT1});
    CMainWnd* w = StartWrenfold();
    ASSERT_TRUE(w);
    ASSERT_TRUE(ClickControl(L"btn_display0"));
    struct Case {
        int language;
        const wchar_t* apply;
        const wchar_t* fnTitle;
        const wchar_t* lockWarning; // the box of the all-keys lock
    };
    const Case cases[] = {
        {0, L"应用", L"Fn 组合键", L"全部按键已锁定，可在此处或用键盘组合键解锁。"},
        {1, L"Apply", L"Fn row",
         L"All keys are locked now. Unlock them here or with the keyboard's own key combination."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        w->SwitchLanguage(c.language);
        host->RunUntilIdle();
        EXPECT_EQ(w->PM().FindControl(L"btn_KB_apply")->GetText(), c.apply);
        EXPECT_EQ(w->PM().FindControl(L"lab_KB_FnTitle")->GetText(), c.fnTitle);
        ASSERT_TRUE(ClickControl(L"btn_KB_AllKeyEn")); // locked: the box tells
        const HWND box = win::FindWindow(L"MsgWnd", nullptr);
        ASSERT_NE(box, nullptr);
        CControlUI* text = nullptr;
        for (CPaintManagerUI* pm : CPaintManagerUI::GetPaintManagers())
            if (pm->GetPaintWindow() == box)
                text = pm->FindControl(L"MessageText");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->GetText(), c.lockWarning);
        win::DestroyWindow(box);
        host->RunUntilIdle();
        ASSERT_TRUE(ClickControl(L"btn_KB_AllKeyEn")); // unlocked again
    }
}

} // namespace
} // namespace brislingtest
