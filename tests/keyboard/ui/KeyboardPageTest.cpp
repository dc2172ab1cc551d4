// The keyboard page on the headless host with the runtime tree's skins and
// a copy of the demo keyboard's folder: loading, key assignment through the
// popup, the knob menu, the Fn row and lock switches, lighting rules,
// profiles, import refusal, Apply and Reset into a sim keyboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/Edition.h"
#include "keyboard/KeyboardApply.h"
#include "keyboard/KeyboardTestSupport.h"
#include "keyboard/ui/KeyboardUI.h"
#include "keyboard/ui/PopSetWnd.h"
#include "platform/dui/UIlib.h"
#include "platform/dui/controls/Button.h"
#include "platform/dui/controls/Combo.h"
#include "platform/dui/controls/Slider.h"
#include "platform/dui/headless/HeadlessHost.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"
#include "support/EditionProfiles.h"
#include "support/ScopedEdition.h"
#include "support/ScopedTempDir.h"
#include "uikit/BrislingMessages.h"
#include "uikit/Language.h"

namespace {

namespace fs = std::filesystem;
using namespace DuiLib;

// The host window's skin: 990 by 690 like the Create call, five fonts, a 206-pixel spacer, and a
// layout named ver_kbpage that includes the keyboard page's own XML from the resource path.
const wchar_t kHostSkin[] = LR"(<?xml version="1.0" encoding="utf-8"?>
<Window size="990,690"><Font id="0" name="DejaVu Sans" size="13" default="true"/>
<Font id="1" name="DejaVu Sans" size="13" bold="true"/><Font id="2" name="DejaVu Sans" size="17" bold="true"/>
<Font id="3" name="DejaVu Sans" size="12"/><Font id="4" name="DejaVu Sans" size="15" bold="true"/>
<VerticalLayout bkcolor="#FF15171C"><Control height="206"/><VerticalLayout name="ver_kbpage" inset="20,14,20,14"><Include source="KeyboardDock/KBPage.xml"/></VerticalLayout></VerticalLayout>
</Window>)";

// A main window that hands every notification to the page, as Wrenfold's does.
class HostWindow : public WindowImplBase {
public:
    // Holds the page by reference; TearDown destroys every window while the fixture's page is
    // still alive.
    explicit HostWindow(KeyboardUI& page) : m_page(page) {}
    CPaintManagerUI& PM() { return m_pm; }
    std::vector<LPARAM> popSet;

protected:
    LPCTSTR GetWindowClassName() const override { return L"KBHostWnd"; }
    CDuiString GetSkinFile() override { return CDuiString(kHostSkin); }
    // Every notification except windowinit goes to the page.
    void Notify(TNotifyUI& msg) override {
        if (msg.sType != L"windowinit")
            m_page.OnNotify(msg);
    }
    // A WM_POPSET_VALUE message with wParam 2 becomes a PopSetValue notification carrying lParam.
    // Any other custom message stays unhandled and returns 0.
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override {
        if (uMsg == brisling::WM_POPSET_VALUE && wParam == 2) {
            TNotifyUI msg;
            msg.sType = L"PopSetValue";
            msg.lParam = lParam;
            m_page.OnNotify(msg);
            bHandled = true;
        }
        return 0;
    }
    // The window was made with new in SetUp and frees itself on its final message. TearDown's
    // destruction of all windows gets it there, and nothing else deletes it.
    void OnFinalMessage(HWND h) override {
        WindowImplBase::OnFinalMessage(h);
        delete this;
    }

private:
    KeyboardUI& m_page;
};

class KeyboardPageTest : public ::testing::Test {
protected:
    // Installs the headless host and points the working directory and resource path at the runtime
    // tree. The page works on a copy of the demo keyboard's folder in a temporary directory, so
    // saves never touch the tree.
    void SetUp() override {
        host = CHeadlessHost::Install(true);
        previous = fs::current_path();
        fs::current_path(fs::path(RES_ROOT).parent_path()); // "./res/..." of the popups
        CPaintManagerUI::SetResourcePath(win::Utf8ToWide(std::string(RES_ROOT) + "/").c_str());
        devDir = dir.path() / "DemoKeyboard";
        fs::copy(fs::path(RES_ROOT) / "KeyboardDock/DemoKeyboard", devDir, fs::copy_options::recursive);
        window = new HostWindow(page);
        window->Create(nullptr, L"KBHost", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 0, 990, 690);
        // The window's creation runs to idle before the page attaches to its paint manager. The
        // page then gets its device, layout and macro store before InitKBPage.
        host->RunUntilIdle();
        page.Attach(&window->PM(), window->GetHWND());
        page.SetDevice(Wide(devDir), L"Demo Keyboard", L"Demo Keyboard", nullptr);
        page.LoadLayout(Wide(devDir));
        page.SetMacroStore(&macros);
        page.InitKBPage();
        host->RunUntilIdle();
    }
    // Destroys every window, popups and message boxes included, so the host window deletes itself.
    // Then the host is removed and the old working directory comes back.
    void TearDown() override {
        for (HWND h : win::EnumWindows())
            win::DestroyWindow(h);
        host->RunUntilIdle();
        SetUIHost(nullptr);
        fs::current_path(previous);
    }
    static CDuiString Wide(const fs::path& p) { return CDuiString(win::Utf8ToWide(p.string())); }
    // One group G1 holding macros M1 and M2, named "Macro M1" and "Macro M2". In the popup's macro
    // list, index 0 is M1 and index 1 is M2.
    static MacroStore Store() {
        MacroStore store{testsupport::CurrentProfile()};
        MacroGroup group;
        group.GrpGuid = L"G1";
        group.GrpName = L"Group";
        for (const wchar_t* guid : {L"M1", L"M2"}) {
            MacroInfo macro;
            macro.MacroGuid = guid;
            macro.MacroName = CDuiString(L"Macro ") + guid;
            group.Macros.push_back(macro);
        }
        store.m_MacroGroups.push_back(group);
        return store;
    }
    CControlUI* Find(const wchar_t* name) { return window->PM().FindControl(name); }
    COptionUI* Option(const wchar_t* name) { return static_cast<COptionUI*>(Find(name)); }
    // Lays the window out first so the control's position is current, then clicks its centre and
    // runs until idle.
    void Click(CControlUI* c) {
        ASSERT_NE(c, nullptr);
        window->PM().UpdateLayout();
        const RECT rc = c->GetPos();
        host->Click(window->GetHWND(), (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
        host->RunUntilIdle();
    }
    // The popup's paint manager while it is open.
    static CPaintManagerUI* PopupPM() {
        // Looks the popup up by its window class; gives null once it has closed.
        const HWND popup = win::FindWindow(L"PopSetWnd", nullptr);
        return popup ? FindPaintManager(popup) : nullptr;
    }
    // Clicks a key; while its popup is open, `choose` picks a function and
    // the popup's Apply (or Cancel) is clicked.
    void Assign(const wchar_t* key, std::function<void(CPaintManagerUI&)> choose, bool apply = true) {
        host->QueueIdleAction([this, choose, apply] {
            CPaintManagerUI* pm = PopupPM();
            ASSERT_NE(pm, nullptr);
            choose(*pm);
            pm->UpdateLayout();
            // Clicks the centre of the Apply or Cancel button in the popup's own window.
            const RECT rc = pm->FindControl(apply ? L"btn_KBSet_Apply" : L"btn_KBSet_Cancel")->GetPos();
            host->Click(pm->GetPaintWindow(), (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
        });
        Click(Find(key));
    }
    // Opens a knob's menu and chooses an item of it.
    void ChooseKnobItem(const wchar_t* knob, const wchar_t* itemName) {
        // Opens the menu with a click, then hands the page a "menu" notification whose sender is a
        // local control carrying only the item's name. The menu window itself is never clicked.
        Click(Find(knob));
        CControlUI item;
        item.SetName(itemName);
        TNotifyUI msg;
        msg.sType = L"menu";
        msg.pSender = &item;
        page.OnNotify(msg);
        host->RunUntilIdle();
    }
    // An item of the More menu, as the main window hands it to the page.
    void MoreMenuCommand(const wchar_t* itemName) {
        // The page gets a pointer to the local MenuCmd in wParam, valid only during OnNotify.
        MenuCmd cmd{};
        std::wcscpy(cmd.szName, itemName);
        TNotifyUI msg;
        msg.sType = L"MyMenuClick";
        msg.wParam = reinterpret_cast<WPARAM>(&cmd);
        page.OnNotify(msg);
        host->RunUntilIdle();
    }
    // The text of the message box that is open, or nothing; the box goes.
    std::optional<std::wstring> TakeMessageBox() {
        // Finds the MsgWnd window, reads the MessageText control of the paint manager that paints
        // it, then destroys the box. An open box without that control gives an empty string.
        const HWND box = win::FindWindow(L"MsgWnd", nullptr);
        if (!box)
            return std::nullopt;
        std::wstring text;
        for (CPaintManagerUI* pm : CPaintManagerUI::GetPaintManagers())
            if (pm->GetPaintWindow() == box)
                if (CControlUI* c = pm->FindControl(L"MessageText"))
                    text = c->GetText().str();
        win::DestroyWindow(box);
        host->RunUntilIdle();
        return text;
    }
    // The language file's texts of the page and the popup.
    static TextTable LanguageSection(const char* file, const wchar_t* section) {
        // Reads one section of a language file under RES_ROOT/Language.
        return ReadIniSection(fs::path(RES_ROOT) / "Language" / file, section);
    }
    // A key of the profile the page shows now; at throws for an unknown name.
    const KBKeyItem& Key(const wchar_t* name) {
        return page.Config().m_ProfileKeys[static_cast<std::size_t>(page.Config().CurrentProfile())].at(name);
    }
    const KBOtherKeyItem& Other(const wchar_t* name) {
        return page.Config().m_OtherKeys[static_cast<std::size_t>(page.Config().CurrentProfile())].at(name);
    }

    // Members are built in declaration order: the edition scope first, then the temporary
    // directory, and macros before page, so the store outlives the page.
    testsupport::ScopedEdition edition{Edition::Wrenfold};
    testsupport::ScopedTempDir dir;
    std::shared_ptr<CHeadlessHost> host;
    fs::path previous;
    fs::path devDir;
    MacroStore macros = Store(); // the program's one store, outliving the page
    KeyboardUI page;
    HostWindow* window = nullptr;
};

void SelectTab(CPaintManagerUI& pm, const wchar_t* option) {
    // Selecting a tab's option switches the popup to that tab.
    static_cast<COptionUI*>(pm.FindControl(option))->Selected(true, true);
}

// The cases run in order on one page, so each starts where the last one left off. Q goes to a
// media key and back to its default; W goes to a macro, then a disable is cancelled.
TEST_F(KeyboardPageTest, KeysAssignedThroughThePopupCarryTheirMark) {
    struct Case {
        const char* what;
        const wchar_t* key;
        std::function<void(CPaintManagerUI&)> choose;
        int code;    // expected code afterwards
        bool marked; // key changed from its default
        bool apply = true;
    };
    // The mark is the key's selected state: true while its code differs from its default.
    const Case cases[] = {
        {"a media key", L"btn_KBKey_Q",
         [](CPaintManagerUI& pm) {
             SelectTab(pm, L"opt_KBSet_Media");
             auto* list = static_cast<CComboUI*>(pm.FindControl(L"btn_KBSet_MediaVal"));
             list->SelectItem(0, false, false); // Play/Pause
         },
         0xC9, true},
        {"a macro", L"btn_KBKey_W",
         [](CPaintManagerUI& pm) {
             SelectTab(pm, L"opt_KBSet_Macro");
             static_cast<CComboUI*>(pm.FindControl(L"btn_KBSet_MacroVal"))->SelectItem(1, false, false);
         },
         165, true},
        {"disabled", L"btn_KBKey_Z", [](CPaintManagerUI& pm) { SelectTab(pm, L"opt_KBSet_Disable"); }, 255,
         true},
        {"back to the default", L"btn_KBKey_Q",
         [](CPaintManagerUI& pm) { SelectTab(pm, L"opt_KBSet_Default"); }, 20, false},
        {"cancelled: the key stays as it was", L"btn_KBKey_W",
         [](CPaintManagerUI& pm) { SelectTab(pm, L"opt_KBSet_Disable"); }, 165, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Assign(c.key, c.choose, c.apply);
        EXPECT_EQ(Key(c.key).code, c.code);
        EXPECT_EQ(Option(c.key)->IsSelected(), c.marked);
        // The popup is closed after every case, whether Apply or Cancel was clicked.
        EXPECT_EQ(win::FindWindow(L"PopSetWnd", nullptr), nullptr);
    }
    // W shows "M:" and the name of macro index 1, M2.
    EXPECT_EQ(Key(L"btn_KBKey_W").showText, CDuiString(L"M:Macro M2"));
    // Profile 0's used macro codes hold only W's 165, and M2 counts one bound key.
    EXPECT_EQ(page.Config().m_UsedMacros[0], std::vector<int>{165});
    EXPECT_EQ(page.PageMacroStore().m_MacroGroups[0].Macros[1].BindKeys, 1);
}

TEST_F(KeyboardPageTest, TheMarkRuleFollowsCodeAgainstDefault) {
    // Each key's mark after a profile switch shows code != default code.
    auto& profiles = page.Config().m_ProfileKeys;
    profiles[2].at(L"btn_KBKey_A").code = 0xCB;
    profiles[2].at(L"btn_KBKey_S").code = profiles[2].at(L"btn_KBKey_S").defaultCode;
    profiles[0].at(L"btn_KBKey_A").code = profiles[0].at(L"btn_KBKey_A").defaultCode;
    auto* combo = static_cast<CComboUI*>(Find(L"btn_KB_SelProfile"));
    struct Case {
        int profile;
        bool aMarked;
    };
    // Switching profiles 2, 0, 2 sets A's mark, clears it and sets it again, so marks are
    // recomputed on every switch; curporfile follows the combo each time.
    for (const Case c : {Case{2, true}, Case{0, false}, Case{2, true}}) {
        combo->SelectItem(c.profile, false, true);
        host->RunUntilIdle();
        EXPECT_EQ(page.Config().curporfile, c.profile);
        EXPECT_EQ(Option(L"btn_KBKey_A")->IsSelected(), c.aMarked);
        EXPECT_FALSE(Option(L"btn_KBKey_S")->IsSelected());
    }
}

// Without a menu choice, the knob keeps its value and its mark.
TEST_F(KeyboardPageTest, AKnobChangesOnlyOnAMenuChoice) {
    const int before = Other(L"btn_scr1").value;
    Click(Find(L"btn_scr1"));
    // The menu is closed without a choice: the main window's activation
    // handler calls SetKeyFunction, which must not change the knob.
    page.SetKeyFunction();
    EXPECT_EQ(Other(L"btn_scr1").value, before);
    EXPECT_EQ(Option(L"btn_scr1")->IsSelected(), Other(L"btn_scr1").defaultValue != before);

    // Choosing spdup sets the knob to 7, its text to the function table's name for 7, and its mark
    // from 7 against the default.
    ChooseKnobItem(L"btn_scr1", L"spdup");
    EXPECT_EQ(Other(L"btn_scr1").value, 7);
    EXPECT_EQ(Other(L"btn_scr1").text, page.FunctionTable().GetShowName(7));
    EXPECT_EQ(Option(L"btn_scr1")->IsSelected(), Other(L"btn_scr1").defaultValue != 7);
}

TEST_F(KeyboardPageTest, TheKnobMenuSelectsTheCurrentFunctionAndEscapeLeavesTheKnobAsItWas) {
    struct Case {
        const wchar_t* knob;
        int value;
        const wchar_t* item; // the selected row; null: none
    };
    // The menu row follows the knob's value: 9 on scr1 selects brightup and 2 on scr0 selects
    // wheelup. Value 5 on scr0 has no row, so nothing is selected.
    const Case cases[] = {
        {L"btn_scr1", 9, L"brightup"}, {L"btn_scr0", 2, L"wheelup"}, {L"btn_scr0", 5, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(win::WideToUtf8(c.knob) + " " + std::to_string(c.value));
        page.Config().m_OtherKeys[0].at(c.knob).value = c.value;
        // The value is set straight in the record and the page refreshed, as a loaded setting
        // would appear.
        page.RefreshKeyState();
        const bool marked = Other(c.knob).defaultValue != c.value;
        Click(Find(c.knob));
        const HWND menu = win::FindWindow(L"MenuWnd", nullptr);
        ASSERT_NE(menu, nullptr);
        auto* root = static_cast<CMenuUI*>(FindPaintManager(menu)->FindControl(L"scroll_menu"));
        ASSERT_NE(root, nullptr);
        const int selected = root->GetCurSel();
        if (c.item) {
            ASSERT_GE(selected, 0);
            EXPECT_EQ(root->GetItemAt(selected)->GetName(), c.item);
        } else {
            EXPECT_EQ(selected, -1);
        }
        // Escape closes the menu, and the knob keeps its value and its mark.
        host->KeyPress(menu, win::VK_ESCAPE);
        host->RunUntilIdle();
        EXPECT_EQ(win::FindWindow(L"MenuWnd", nullptr), nullptr);
        EXPECT_EQ(Other(c.knob).value, c.value);
        EXPECT_EQ(Option(c.knob)->IsSelected(), marked);
    }
}

TEST_F(KeyboardPageTest, FnRowAndLockSwitches) {
    auto* keys = static_cast<CComboUI*>(Find(L"btn_KB_SelFnKey"));
    auto* funcs = static_cast<CComboUI*>(Find(L"btn_KB_SelFnFunc"));
    // Fn key index 2 is stored as FN_F3. The function is found by item name, so the list's order
    // does not matter.
    keys->SelectItem(2, false, true);
    int fnIndex = -1;
    for (int i = 0; i < funcs->GetCount(); ++i)
        if (funcs->GetItemAt(i)->GetName() == L"ItemValue0xF3_FullKeyLocked")
            fnIndex = i;
    ASSERT_GE(fnIndex, 0);
    funcs->SelectItem(fnIndex, false, true);
    host->RunUntilIdle();
    EXPECT_EQ(Other(L"FN_F3").value, 0xF3);

    // Turning the lock on shows a message box. The box is destroyed by hand so the second click
    // reaches the page, which turns the lock off without a box.
    Click(Find(L"btn_KB_AllKeyEn"));
    EXPECT_EQ(Other(L"btn_KB_AllKeyEn").value, 1);
    EXPECT_NE(win::FindWindow(L"MsgWnd", nullptr), nullptr);
    for (HWND h : win::EnumWindows())
        if (h != window->GetHWND() && win::FindWindow(L"MsgWnd", nullptr) == h)
            win::DestroyWindow(h);
    host->RunUntilIdle();
    Click(Find(L"btn_KB_AllKeyEn"));
    EXPECT_EQ(Other(L"btn_KB_AllKeyEn").value, 0);
    EXPECT_EQ(win::FindWindow(L"MsgWnd", nullptr), nullptr);
}

TEST_F(KeyboardPageTest, ToggleColorSlotKeepsOneColourAndMovesTheChoice) {
    struct Case {
        const char* what;
        std::vector<int> enabled; // slots enabled before
        int chosen;
        int toggled;
        std::vector<int> enabledAfter;
        int chosenAfter;
    };
    // The choice wraps. With 0, 2 and 5 on, switching 5 off moves the choice on past 5 back to 0,
    // and switching 2 off moves it to 5. The only slot on cannot be switched off, and other slots
    // leave the choice alone.
    const Case cases[] = {
        {"the only enabled slot stays on", {3}, 3, 3, {3}, 3},
        {"switching the chosen slot off chooses the next", {0, 2, 5}, 5, 5, {0, 2}, 0},
        {"from slot 2 the next is 5", {0, 2, 5}, 2, 2, {0, 5}, 5},
        {"another slot leaves the choice", {0, 2, 5}, 0, 5, {0, 2}, 0},
        {"switching a slot on", {1}, 1, 4, {1, 4}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& colours = page.Config().m_Colours;
        for (int i = 0; i < kKBColourSlots; ++i)
            colours[static_cast<std::size_t>(i)].enabled =
                std::find(c.enabled.begin(), c.enabled.end(), i) != c.enabled.end();
        page.Config().colsel_ = c.chosen;
        page.ShowLedPage();
        const std::wstring name = L"chk_KBLed_ColEn" + std::to_wstring(c.toggled);
        // ToggleColorSlot is called as on a click, and the box is then toggled by hand as a click
        // toggles it. The check against the record then holds for the refused switch-off only if
        // ToggleColorSlot left the box opposite to the record.
        page.ToggleColorSlot(CDuiString(name));
        // The box toggles itself after the click.
        auto* box = Option(name.c_str());
        box->Selected(!box->IsSelected(), false);
        std::vector<int> after;
        for (int i = 0; i < kKBColourSlots; ++i)
            if (colours[static_cast<std::size_t>(i)].enabled)
                after.push_back(i);
        EXPECT_EQ(after, c.enabledAfter);
        EXPECT_EQ(page.Config().colsel_, c.chosenAfter);
        EXPECT_EQ(box->IsSelected(), colours[static_cast<std::size_t>(c.toggled)].enabled != 0);
        // A colour switched off looks as on the pad and shared-lighting
        // pages: its swatch is disabled and veiled.
        for (int i = 0; i < kKBColourSlots; ++i) {
            // Each swatch is enabled exactly when its slot is, and every swatch's disabled picture
            // is swatch_off.png.
            auto* swatch = static_cast<CButtonUI*>(Find((L"btn_KBLed_ColVal" + std::to_wstring(i)).c_str()));
            EXPECT_EQ(swatch->IsEnabled(), colours[static_cast<std::size_t>(i)].enabled != 0) << i;
            EXPECT_EQ(swatch->GetDisabledImage(), L"Home/LightShow/swatch_off.png");
        }
    }
}

TEST_F(KeyboardPageTest, SlidersNeverHoldZeroAndTheLoadedDirectionSurvives) {
    for (const wchar_t* name : {L"slider_KBLed_BrightVal", L"slider_KBLed_SpeedVal"}) {
        auto* slider = static_cast<CSliderUI*>(Find(name));
        slider->SetValue(0);
        // A slider set to 0 is raised to 1, and the record keeps 1 for both brightness and speed.
        page.OnSliderChanged(slider);
        EXPECT_EQ(slider->GetValue(), 1);
    }
    EXPECT_EQ(page.Config().brightnessvalue, 1);
    EXPECT_EQ(page.Config().frequencyvalue, 1);

    page.Config().curselmode = 6; // a mode with every direction
    page.Config().directionsel = 2;
    // Direction 2 set in the record survives ShowLedPage, and the two-way option shows it.
    page.ShowLedPage();
    host->RunUntilIdle();
    EXPECT_EQ(page.Config().directionsel, 2);
    EXPECT_TRUE(Option(L"opt_KBLed_TwowayVal")->IsSelected());
}

TEST_F(KeyboardPageTest, ModeLayoutsShowTheirControls) {
    struct Case {
        const wchar_t* mode;
        bool colours, enables, speed, direction, choices, typeOptions;
    };
    // Per mode, which parts of the lighting panel are visible: colour swatches, enable boxes,
    // speed, direction, colour choice and type options. Brightness is always shown.
    const Case cases[] = {
        {L"Constant", true, true, false, false, true, false},
        {L"Wave", false, false, true, true, false, false},
        {L"Partition", false, false, false, false, false, false},
        {L"CometTail", true, true, true, true, true, true},
    };
    auto* combo = static_cast<CComboUI*>(Find(L"btn_KBLed_LedMode"));
    page.Config().siglecycle_ = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(win::WideToUtf8(c.mode));
        // Modes are chosen by item name, and KBLedModeOfName maps that name to the curselmode
        // stored.
        for (int i = 0; i < combo->GetCount(); ++i)
            if (combo->GetItemAt(i)->GetName() == c.mode)
                combo->SelectItem(i, false, true);
        host->RunUntilIdle();
        EXPECT_EQ(page.Config().curselmode, KBLedModeOfName(c.mode));
        EXPECT_EQ(Find(L"btn_KBLed_ColVal3")->IsVisible(), c.colours);
        EXPECT_EQ(Find(L"chk_KBLed_ColEn3")->IsVisible(), c.enables);
        EXPECT_TRUE(Find(L"slider_KBLed_BrightVal")->IsVisible());
        EXPECT_EQ(Find(L"slider_KBLed_SpeedVal")->IsVisible(), c.speed);
        EXPECT_EQ(Find(L"opt_KBLed_BackwardVal")->IsVisible(), c.direction);
        EXPECT_EQ(Find(L"opt_KBLed_ColSel0")->IsVisible(), c.choices);
        EXPECT_EQ(Find(L"opt_KBLed_SigleColor")->IsVisible(), c.typeOptions);
        EXPECT_TRUE(
            Option(L"opt_KBLed_BackwardVal")->IsSelected()); // every mode starts at the first direction
    }
    // Wave checks every enable box without touching the record.
    page.Config().m_Colours[4].enabled = 0;
    page.ShowLedMode(KBLedModeOfName(L"Wave"));
    EXPECT_TRUE(Option(L"chk_KBLed_ColEn4")->IsSelected());
    EXPECT_EQ(page.Config().m_Colours[4].enabled, 0);
}

// A refused import tells why, in the English Keyboard texts, and leaves both the unsaved Q edit
// and the settings file as they were.
TEST_F(KeyboardPageTest, ARefusedImportKeepsThePageAndItsEditsAndSaysWhy) {
    const TextTable texts = LanguageSection("lan_en.ini", L"Keyboard");
    page.SetTextPairs(texts, {});
    const fs::path settings = devDir / "Config/KBconfig.json";
    std::ifstream in(settings);
    const nlohmann::json mine = nlohmann::json::parse(in);
    nlohmann::json other = mine;
    other["KBName"] = nlohmann::json::array({79, 116, 104, 101, 114}); // "Other"
    nlohmann::json noSettings = nlohmann::json::object();
    noSettings["KBName"] = nlohmann::json::array({68, 101, 109, 111}); // "Demo", no "KBconfig"
    struct Case {
        const char* what;
        std::string bytes;
        const wchar_t* textKey;
    };
    const Case cases[] = {
        {"another keyboard's file", other.dump(4), L"ImportOtherDevice"},
        {"a file that is no JSON", "{\"KBName\": [68, 101", L"ImportErr"},
        {"a file of this keyboard without settings", noSettings.dump(4), L"ImportErr"},
    };
    // The device name "Demo" matches the noSettings file's name, so that file is refused as broken
    // rather than as another keyboard's.
    page.SetDevice(Wide(devDir), L"Demo", L"Demo Keyboard", nullptr);
    // Q is disabled but not saved, so the file on disk still holds Q's earlier value.
    Assign(L"btn_KBKey_Q", [](CPaintManagerUI& pm) { SelectTab(pm, L"opt_KBSet_Disable"); });
    std::stringstream before;
    before << std::ifstream(settings).rdbuf();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = dir.path() / "chosen.KB.Config";
        std::ofstream(file, std::ios::trunc) << c.bytes;
        host->QueueFileDialogAnswer(win::Utf8ToWide(file.string()));
        MoreMenuCommand(L"Import");
        const std::optional<std::wstring> told = TakeMessageBox();
        ASSERT_TRUE(told); // the failure is told
        EXPECT_EQ(*told, FindText(texts, c.textKey)->str());
        EXPECT_EQ(Key(L"btn_KBKey_Q").code, 255); // the unsaved edit stays
        EXPECT_TRUE(Option(L"btn_KBKey_Q")->IsSelected());
        std::stringstream after;
        after << std::ifstream(settings).rdbuf();
        EXPECT_EQ(after.str(), before.str());
    }
}

// Settings exported after Q was disabled and E bound to macro M1 come back on import, after both
// keys were reset and saved.
TEST_F(KeyboardPageTest, ExportedSettingsComeBackThroughImport) {
    page.SetDevice(Wide(devDir), L"Demo", L"Demo Keyboard", nullptr);
    // Q disabled and E bound to a macro, saved and exported.
    Assign(L"btn_KBKey_Q", [](CPaintManagerUI& pm) { SelectTab(pm, L"opt_KBSet_Disable"); });
    Assign(L"btn_KBKey_E", [](CPaintManagerUI& pm) {
        SelectTab(pm, L"opt_KBSet_Macro");
        static_cast<CComboUI*>(pm.FindControl(L"btn_KBSet_MacroVal"))->SelectItem(0, false, false);
    });
    ASSERT_TRUE(page.SaveKBConfig());
    const fs::path file = dir.path() / "mine.KB.Config";
    host->QueueFileDialogAnswer(win::Utf8ToWide((dir.path() / "mine").string())); // the extension is added
    MoreMenuCommand(L"Export");
    ASSERT_TRUE(fs::exists(file));
    EXPECT_FALSE(TakeMessageBox());

    // Both back to their defaults and saved: the file on disk has neither.
    for (const wchar_t* key : {L"btn_KBKey_Q", L"btn_KBKey_E"})
        Assign(key, [](CPaintManagerUI& pm) { SelectTab(pm, L"opt_KBSet_Default"); });
    ASSERT_TRUE(page.SaveKBConfig());
    ASSERT_EQ(Key(L"btn_KBKey_Q").code, Key(L"btn_KBKey_Q").defaultCode);

    host->QueueFileDialogAnswer(win::Utf8ToWide(file.string()));
    MoreMenuCommand(L"Import");
    EXPECT_FALSE(TakeMessageBox());
    // Both restored keys are marked again, and E takes code 165 with its text naming M1.
    EXPECT_EQ(Key(L"btn_KBKey_Q").code, 255);
    EXPECT_TRUE(Option(L"btn_KBKey_Q")->IsSelected());
    EXPECT_EQ(Key(L"btn_KBKey_E").code, 165);
    EXPECT_EQ(Key(L"btn_KBKey_E").showText, CDuiString(L"M:Macro M1"));
    EXPECT_TRUE(Option(L"btn_KBKey_E")->IsSelected());
    EXPECT_EQ(page.Config().m_UsedMacros[0], std::vector<int>{165});
}

// Each function is chosen, then the popup is opened again and cancelled, to see that it shows that
// function's tab, row and Chinese text.
TEST_F(KeyboardPageTest, ThePopupShowsTheKeysFunctionInChinese) {
    const TextTable popupTexts = LanguageSection("lan_cn.ini", L"KeyboardPopUI");
    page.SetTextPairs(LanguageSection("lan_cn.ini", L"Keyboard"), popupTexts);
    struct Case {
        const wchar_t* key;
        const wchar_t* tab;
        const wchar_t* list;
        const wchar_t* item;
    };
    const Case cases[] = {
        {L"btn_KBKey_E", L"opt_KBSet_Media", L"btn_KBSet_MediaVal", L"ItemValue0xCB_VolAdd"},
        {L"btn_KBKey_R", L"opt_KBSet_Special", L"btn_KBSet_SpecialVal", L"ItemValue0xB3_BOSS"},
        {L"btn_KBKey_T", L"opt_KBSet_LedControl", L"btn_KBSet_LedControlVal", L"ItemValue0xE9_lightMode"},
        {L"btn_KBKey_Y", L"opt_KBSet_System", L"btn_KBSet_SystemVal", L"ItemValue0xB2_Wakeup"},
    };
    const auto indexOf = [](CComboUI* list, const wchar_t* item) {
        for (int i = 0; i < list->GetCount(); ++i)
            if (list->GetItemAt(i)->GetName() == item)
                return i;
        return -1;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(win::WideToUtf8(c.item));
        Assign(c.key, [&](CPaintManagerUI& pm) {
            SelectTab(pm, c.tab);
            auto* list = static_cast<CComboUI*>(pm.FindControl(c.list));
            list->SelectItem(indexOf(list, c.item), false, false);
        });
        const int code = Key(c.key).code;
        // The stored code equals the code PopSetItemCode gives for the item's name.
        ASSERT_EQ(code, PopSetItemCode(c.item));
        // Opened again, the popup shows that function, in Chinese.
        bool shown = false;
        Assign(
            c.key,
            [&](CPaintManagerUI& pm) {
                auto* tab = static_cast<COptionUI*>(pm.FindControl(c.tab));
                auto* list = static_cast<CComboUI*>(pm.FindControl(c.list));
                EXPECT_TRUE(tab->IsSelected());
                EXPECT_EQ(list->GetCurSel(), indexOf(list, c.item));
                EXPECT_EQ(list->GetText(), *FindText(popupTexts, c.item));
                shown = true;
            },
            false);
        // shown proves the checks ran inside the reopened popup, and Cancel left the code and the
        // mark as they were.
        EXPECT_TRUE(shown);
        EXPECT_EQ(Key(c.key).code, code);
        EXPECT_TRUE(Option(c.key)->IsSelected());
    }
}

// Inside one popup, closed with Cancel, every item of every list must map through PopSetTabOf to
// the tab its option shows. checked counts the items, so empty lists fail.
TEST_F(KeyboardPageTest, EveryFunctionOfThePopupsListsHasItsOwnTab) {
    struct Case {
        const wchar_t* option;
        const wchar_t* list;
        int tab;
    };
    const Case cases[] = {{L"opt_KBSet_Special", L"btn_KBSet_SpecialVal", 3},
                          {L"opt_KBSet_Media", L"btn_KBSet_MediaVal", 4},
                          {L"opt_KBSet_System", L"btn_KBSet_SystemVal", 5},
                          {L"opt_KBSet_LedControl", L"btn_KBSet_LedControlVal", 6}};
    int checked = 0;
    Assign(
        L"btn_KBKey_Q",
        [&](CPaintManagerUI& pm) {
            for (const Case& c : cases) {
                // Choosing the tab's option shows the tab.
                SelectTab(pm, c.option);
                EXPECT_EQ(static_cast<CTabLayoutUI*>(pm.FindControl(L"KB_tab_switch"))->GetCurSel(), c.tab);
                auto* list = static_cast<CComboUI*>(pm.FindControl(c.list));
                ASSERT_NE(list, nullptr);
                for (int i = 0; i < list->GetCount(); ++i, ++checked) {
                    const CDuiString name = list->GetItemAt(i)->GetName();
                    EXPECT_EQ(PopSetTabOf(PopSetItemCode(name), 20), c.tab) << win::WideToUtf8(name.str());
                }
            }
        },
        false);
    EXPECT_GT(checked, 0);
}

// Q is disabled first. Then an Apply on a tab whose list has no choice leaves Q at 255 and marked,
// with no macro code used and no message box.
TEST_F(KeyboardPageTest, AListWithNothingChosenLeavesTheKeyAsItWas) {
    // A group without macros gives an empty macro list.
    macros.m_MacroGroups.push_back(MacroGroup{});
    macros.m_MacroGroups.back().GrpGuid = L"G2";
    macros.m_MacroGroups.back().GrpName = L"Empty";
    struct Case {
        const wchar_t* tab;
        std::function<void(CPaintManagerUI&)> empty; // leaves the tab's list without a choice
    };
    const auto none = [](const wchar_t* list) {
        return [list](CPaintManagerUI& pm) {
            static_cast<CComboUI*>(pm.FindControl(list))->SelectItem(-1, false, false);
        };
    };
    const Case cases[] = {
        {L"opt_KBSet_Special", none(L"btn_KBSet_SpecialVal")},
        {L"opt_KBSet_Media", none(L"btn_KBSet_MediaVal")},
        {L"opt_KBSet_System", none(L"btn_KBSet_SystemVal")},
        {L"opt_KBSet_LedControl", none(L"btn_KBSet_LedControlVal")},
        {L"opt_KBSet_Macro",
         [](CPaintManagerUI& pm) {
             // Group index 1 is G2, the empty one, so the macro list has nothing to choose.
             static_cast<CComboUI*>(pm.FindControl(L"btn_KBSet_MacroGroupVal"))->SelectItem(1, false, true);
         }},
    };
    Assign(L"btn_KBKey_Q", [](CPaintManagerUI& pm) { SelectTab(pm, L"opt_KBSet_Disable"); });
    for (const Case& c : cases) {
        SCOPED_TRACE(win::WideToUtf8(c.tab));
        Assign(L"btn_KBKey_Q", [&](CPaintManagerUI& pm) {
            SelectTab(pm, c.tab);
            c.empty(pm);
        });
        EXPECT_EQ(Key(L"btn_KBKey_Q").code, 255);
        EXPECT_TRUE(Option(L"btn_KBKey_Q")->IsSelected());
        EXPECT_TRUE(page.Config().m_UsedMacros[0].empty());
        EXPECT_FALSE(TakeMessageBox());
    }
}

// A macro key given another function frees its macro code: the next key
// that gets a macro takes that code, also when the other nineteen codes of
// the profile are in use, and the macro's bound-key count drops. Each case
// runs in a profile of its own with a different number of codes in use.
TEST_F(KeyboardPageTest, AKeyThatLeavesItsMacroFreesItsCodeForTheNextMacroKey) {
    struct Case {
        const char* what;
        int profile;
        int inUse;              // codes of slots 0.. taken by other keys first
        const wchar_t* option;  // W's new function
        int wCode;              // the code W gets with its macro, freed afterwards
        int wAfter;             // W's code afterwards
    };
    const Case cases[] = {
        {"no other macro key, W to a media key", 1, 0, L"opt_KBSet_Media", 165, 0xC9},
        {"eleven in use, W to its default", 2, 11, L"opt_KBSet_Default", 184, 26},
        {"nineteen in use, W disabled", 3, 19, L"opt_KBSet_Disable", 192, 255},
    };
    const auto macro = [](int index) {
        return [index](CPaintManagerUI& pm) {
            SelectTab(pm, L"opt_KBSet_Macro");
            static_cast<CComboUI*>(pm.FindControl(L"btn_KBSet_MacroVal"))->SelectItem(index, false, false);
        };
    };
    auto& store = page.PageMacroStore().m_MacroGroups[0].Macros;
    // One vector of used codes per profile, so each profile's list exists before it is filled.
    page.Config().m_UsedMacros.resize(kKBProfileCount);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        static_cast<CComboUI*>(Find(L"btn_KB_SelProfile"))->SelectItem(c.profile, false, true);
        host->RunUntilIdle();
        ASSERT_EQ(page.Config().curporfile, c.profile);
        // Other keys of the profile hold the codes of the first slots.
        auto& keys = page.Config().m_ProfileKeys[static_cast<std::size_t>(c.profile)];
        auto& used = page.Config().m_UsedMacros[static_cast<std::size_t>(c.profile)];
        int slot = 0;
        // Other keys, W and E skipped, take the first inUse codes of m_MacroCodes and are recorded
        // as used with macro M1. M1's bound-key count is not raised, which is why only M2's count
        // is checked.
        for (auto& [name, key] : keys) {
            if (slot == c.inUse)
                break;
            if (name == L"btn_KBKey_W" || name == L"btn_KBKey_E")
                continue;
            key.code = page.Config().m_MacroCodes.at(slot++);
            key.grpGuid = L"G1";
            key.macGuid = L"M1";
            used.push_back(key.code);
        }
        const int eBefore = Key(L"btn_KBKey_E").code;

        // W takes macro M2 and the next free code, wCode.
        Assign(L"btn_KBKey_W", macro(1));
        EXPECT_EQ(Key(L"btn_KBKey_W").code, c.wCode);
        EXPECT_EQ(store[1].BindKeys, 1);
        // With nineteen codes taken plus W's, all twenty are in use: E is refused, keeps its code,
        // and a box tells the limit.
        if (c.inUse == 19) {
            // All twenty codes are in use: E gets no macro.
            Assign(L"btn_KBKey_E", macro(0));
            EXPECT_EQ(Key(L"btn_KBKey_E").code, eBefore);
            EXPECT_EQ(used.size(), 20u);
            EXPECT_TRUE(TakeMessageBox()) << "the limit is told";
        }

        Assign(L"btn_KBKey_W", [&](CPaintManagerUI& pm) {
            SelectTab(pm, c.option);
            if (c.option == std::wstring(L"opt_KBSet_Media"))
                static_cast<CComboUI*>(pm.FindControl(L"btn_KBSet_MediaVal"))->SelectItem(0, false, false);
        });
        EXPECT_EQ(Key(L"btn_KBKey_W").code, c.wAfter);
        EXPECT_TRUE(Key(L"btn_KBKey_W").macGuid.IsEmpty());
        // W's code leaves the used list, and M2 no longer counts W.
        EXPECT_EQ(std::count(used.begin(), used.end(), c.wCode), 0);
        EXPECT_EQ(store[1].BindKeys, 0);

        Assign(L"btn_KBKey_E", macro(0));
        EXPECT_EQ(Key(L"btn_KBKey_E").code, c.wCode) << "the freed code goes to the next macro key";
        EXPECT_EQ(static_cast<int>(used.size()), c.inUse + 1);
        EXPECT_EQ(Key(L"btn_KBKey_E").showText, CDuiString(L"M:Macro M1"));
        // Closes any box the case left open; whether one is there is not checked.
        TakeMessageBox();
    }
    // Profile 0 took no part.
    EXPECT_TRUE(page.Config().m_UsedMacros[0].empty());
}

// The keyboard's register image after an apply of the page's settings,
// compared byte for byte with the image the model builds from them.
void ExpectKeyboardHolds(kbtest::SimKeyboard& keyboard, KeyboardUI& page, const fs::path& devDir,
                         std::uint16_t base) {
    // A separate model reads the device config from the copied folder and takes the page's
    // settings and macro store. It builds the image at base, and each byte is checked in the sim
    // keyboard. A failed ASSERT returns only from this helper.
    KeyboardApply model{testsupport::CurrentProfile()};
    model.ReadDevConfig(CDuiString(win::Utf8ToWide(devDir.string())));
    model.m_KBName = L"Demo Keyboard";
    model.SetSettings(page.Config(), page.PageMacroStore());
    const KeyboardImage expected = model.BuildImage(base);
    ASSERT_EQ(expected.status, KeyboardImageStatus::Ok);
    ASSERT_FALSE(expected.image.empty());
    for (const auto& [address, value] : expected.image)
        ASSERT_EQ(keyboard.At(address), value) << "register " << address;
}

TEST_F(KeyboardPageTest, EditsAcrossProfilesKnobsFnAndLightingReachTheKeyboardOnApply) {
    constexpr std::uint16_t kBase = 259;
    kbtest::SimKeyboard keyboard(kBase, L"Demo Keyboard");
    const hid::Handle handle = keyboard.handle;
    // The page gets the sim keyboard's handle through the lambda.
    page.SetDevice(Wide(devDir), L"Demo Keyboard", L"Demo Keyboard", [handle] { return handle; });
    // Profile 1: a keyboard key, a macro and a media key.
    Assign(L"btn_KBKey_Q", [](CPaintManagerUI& pm) { SelectTab(pm, L"opt_KBSet_Disable"); });
    Assign(L"btn_KBKey_W", [](CPaintManagerUI& pm) {
        SelectTab(pm, L"opt_KBSet_Macro");
        static_cast<CComboUI*>(pm.FindControl(L"btn_KBSet_MacroVal"))->SelectItem(1, false, false);
    });
    Assign(L"btn_KBKey_E", [](CPaintManagerUI& pm) {
        SelectTab(pm, L"opt_KBSet_Media");
        static_cast<CComboUI*>(pm.FindControl(L"btn_KBSet_MediaVal"))->SelectItem(0, false, false);
    });
    // The knob through its menu.
    ChooseKnobItem(L"btn_scr1", L"brightup");
    // The Fn row.
    auto* fnKeys = static_cast<CComboUI*>(Find(L"btn_KB_SelFnKey"));
    auto* fnFuncs = static_cast<CComboUI*>(Find(L"btn_KB_SelFnFunc"));
    fnKeys->SelectItem(2, false, true);
    host->RunUntilIdle();
    ASSERT_GT(fnFuncs->GetCount(), 1);
    // Chooses the last function in the list for Fn key index 2.
    fnFuncs->SelectItem(fnFuncs->GetCount() - 1, false, true);
    host->RunUntilIdle();
    // Profile 3 gets a key of its own.
    static_cast<CComboUI*>(Find(L"btn_KB_SelProfile"))->SelectItem(2, false, true);
    host->RunUntilIdle();
    ASSERT_EQ(page.Config().curporfile, 2);
    Assign(L"btn_KBKey_A", [](CPaintManagerUI& pm) { SelectTab(pm, L"opt_KBSet_Disable"); });
    // Lighting: another mode and brightness.
    auto* modes = static_cast<CComboUI*>(Find(L"btn_KBLed_LedMode"));
    for (int i = 0; i < modes->GetCount(); ++i)
        if (modes->GetItemAt(i)->GetName() == L"Wave")
            modes->SelectItem(i, false, true);
    auto* bright = static_cast<CSliderUI*>(Find(L"slider_KBLed_BrightVal"));
    bright->SetValue(2);
    page.OnSliderChanged(bright);
    host->RunUntilIdle();

    // Apply writes into the sim keyboard. Afterwards no failure box is open, and each edit is
    // still in the page's record.
    Click(Find(L"btn_KB_apply"));
    host->RunUntilIdle();

    EXPECT_EQ(win::FindWindow(L"MsgWnd", nullptr), nullptr); // no failure told
    EXPECT_EQ(page.Config().m_ProfileKeys[0].at(L"btn_KBKey_Q").code, 255);
    EXPECT_EQ(page.Config().m_ProfileKeys[0].at(L"btn_KBKey_E").code, 0xC9);
    EXPECT_EQ(page.Config().m_ProfileKeys[2].at(L"btn_KBKey_A").code, 255);
    // brightup on scr1 is value 9, as in the knob-menu test.
    EXPECT_EQ(page.Config().m_OtherKeys[0].at(L"btn_scr1").value, 9);
    EXPECT_EQ(page.Config().curselmode, KBLedModeOfName(L"Wave"));
    EXPECT_EQ(page.Config().brightnessvalue, 2);
    ExpectKeyboardHolds(keyboard, page, devDir, kBase);
}

TEST_F(KeyboardPageTest, ResetThroughTheMenuWritesTheFactorySettings) {
    constexpr std::uint16_t kBase = 259;
    kbtest::SimKeyboard keyboard(kBase, L"Demo Keyboard");
    const hid::Handle handle = keyboard.handle;
    page.SetDevice(Wide(devDir), L"Demo Keyboard", L"Demo Keyboard", [handle] { return handle; });
    Assign(L"btn_KBKey_Q", [](CPaintManagerUI& pm) { SelectTab(pm, L"opt_KBSet_Disable"); });
    ASSERT_EQ(Key(L"btn_KBKey_Q").code, 255);

    // Reset restores Q's default, clears its mark and shows no box. The image built from the reset
    // settings must then be in the keyboard.
    MoreMenuCommand(L"Reset");

    EXPECT_EQ(Key(L"btn_KBKey_Q").code, Key(L"btn_KBKey_Q").defaultCode);
    EXPECT_FALSE(Option(L"btn_KBKey_Q")->IsSelected());
    EXPECT_EQ(win::FindWindow(L"MsgWnd", nullptr), nullptr);
    ExpectKeyboardHolds(keyboard, page, devDir, kBase);
}
} // namespace

namespace {

TEST_F(KeyboardPageTest, ThePageRendersWithItsPictures) {
    // The page is laid out and rendered to a PNG in the temporary directory.
    const fs::path png = dir.path() / "page.png";
    window->PM().UpdateLayout();
    ASSERT_TRUE(host->RenderWindowToPng(window->GetHWND(), png.string()));
    EXPECT_GT(fs::file_size(png), 20000u); // keys, plate and controls, not an empty window
    // Setting KEYBOARD_PAGE_PNG keeps a copy of the picture at that path.
    if (const char* keep = std::getenv("KEYBOARD_PAGE_PNG"))
        fs::copy_file(png, keep, fs::copy_options::overwrite_existing);
}

} // namespace
