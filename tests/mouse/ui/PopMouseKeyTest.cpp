// The key panel on the headless host, driven by clicks and keys as a user
// would: the page a key's function opens, commits from the function lists,
// the only-left-click rule, macros and their bound-key counts, recorded key
// combinations and gun macros.
#include "KeyPanelHost.h"
#include "support/EditionProfiles.h"

#include "device/ApplyThread.h"
#include "mouse/MouseWriter.h"
#include "mouse/ui/GunMacroFields.h"
#include "mouse/ui/KeyPages.h"
#include "mouse/ui/KeyPanelControls.h"
#include "support/RegisterSim.h"

namespace keypaneltest {
namespace {

// Fixture: six keys per profile with codes 1, 2, 3, 4, 5 and 0, so key 0 holds the only left click
// (code 1); names for the codes the tests use, two macro groups and two gun macros that only
// SetGunMacros hands to the panel.
class PopMouseKeyTest : public uikittest::UiKitTest {
protected:
    void SetUp() override {
        UiKitTest::SetUp();
        config.KeyLists = {};
        const int codes[] = {1, 2, 3, 4, 5, 0};
        for (std::size_t p = 0; p < kMouseProfiles; ++p)
            for (int i = 0; i < 6; ++i) {
                MouseKeyRecord key;
                key.Name = KeyName(i);
                key.Code = codes[i];
                config.KeyLists[p][key.Name] = key;
            }
        // Key index i maps to device key i+1, which is how key 3 ends up under index 3 of the
        // recorded shortcuts.
        for (int i = 0; i < kMouseMappedKeys; ++i)
            config.K_MAP[static_cast<std::size_t>(i)] = i + 1;
        for (int code : {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 16, 21, 23, 24, 25, 26, 35, 40})
            config.KeyNames[code] = {CDuiString(L"Name" + std::to_wstring(code)),
                                     CDuiString(L"Show" + std::to_wstring(code))};
        // Group 0 is G1 with macros A and B, group 1 is G2 with macro C; the tests address them by
        // these indexes.
        for (const auto& [grp, macros] :
             {std::pair<const wchar_t*, std::vector<const wchar_t*>>{L"G1", {L"A", L"B"}}, {L"G2", {L"C"}}}) {
            MacroGroup group;
            group.GrpGuid = grp;
            group.GrpName = CDuiString(grp) + L" name";
            for (const wchar_t* m : macros) {
                MacroInfo macro;
                macro.MacroGuid = m;
                macro.MacroName = CDuiString(L"macro ") + m;
                group.Macros.push_back(macro);
            }
            store.m_MacroGroups.push_back(group);
        }
        for (const wchar_t* name : {L"M416", L"AKM"}) {
            MacroInfo gun;
            gun.MacroGuid = CDuiString(L"gun-") + name;
            gun.MacroName = name;
            // Both guns share these settings; the panel shows extVal[1][1] as amplitude 4, and
            // macDly[1] reads back as delay 90.
            gun.MacData.rptType = 2;
            gun.MacData.macRpt = 1;
            gun.MacData.extVal[1][1] = 4;
            gun.MacData.macDly[1] = 90;
            guns.push_back(gun);
        }
    }

    static CDuiString KeyName(int i) { return CDuiString(L"btn_MouseKey_Click" + std::to_wstring(i)); }
    // A negative profile means the current one; operator[] adds an empty record for an unknown
    // key.
    MouseKeyRecord& Key(int i, int profile = -1) {
        return config
            .KeyLists[static_cast<std::size_t>(profile < 0 ? config.CurProfile : profile)][KeyName(i)];
    }

    // Each call makes a new window with the given skin around the same panel object, so what the
    // panel stores survives closing a window; pm is re-read every time.
    void OpenPanel(const wchar_t* kind) {
        window = new PanelHostWindow(PanelSkin(kind), panel);
        ASSERT_NE(window->Create(nullptr, L"panel", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 0, 420, 340),
                  nullptr);
        host->RunUntilIdle();
        pm = &window->PM();
    }
    void Bind(int key) {
        button.SetName(KeyName(key));
        // Among these texts, "OnlyOneKey" is what the left-click refusal box shows and "Key
        // combination" is the recorder's idle caption.
        panel.InitForKey(&button, config, store, pm, window->GetHWND(), L"Tip", L"OnlyOneKey", L"OK",
                         L"Cancel", L"NoRandomDelay", 0, 0, {}, L"OnlyLeft", L"Key combination");
        host->RunUntilIdle();
        // Layout after binding, so clicks hit the controls where they are drawn.
        pm->UpdateLayout();
    }
    void Click(const wchar_t* name) {
        ASSERT_TRUE(ClickControl(window->GetHWND(), name)) << name;
        host->RunUntilIdle();
    }
    void ClickAt(CControlUI* c) { ClickOn(*host, window->GetHWND(), c); }
    CControlUI* ListItem(const wchar_t* list, int code) { return FunctionItem(pm, list, code); }
    CControlUI* Row(const wchar_t* list, int index) {
        CListUI* l = keypanel::List(pm, list);
        // nullptr when the list is not found or the row is past its end.
        return l && index < l->GetCount() ? l->GetItemAt(index) : nullptr;
    }
    int SwitchPage() {
        auto* tabs = keypanel::Find<CTabLayoutUI>(pm, L"MouseKey_switch", L"TabLayout");
        // -1 when the tab layout is not found, which no valid page equals.
        return tabs ? tabs->GetCurSel() : -1;
    }
    int Bound(int group, int macro) const {
        return store.m_MacroGroups[static_cast<std::size_t>(group)]
            .Macros[static_cast<std::size_t>(macro)]
            .BindKeys;
    }
    // Answers the next message box with its confirm button and keeps its text.
    void AnswerNextBox(std::wstring& text) {
        // Queued before the click that raises the box; it runs when the host next idles, finds the
        // box, records its text and confirms it.
        host->QueueIdleAction([this, &text] {
            HWND box = win::FindWindow(L"MsgWnd", L"msgwnd");
            text = TextOf(box, L"MessageText");
            ClickControl(box, L"confirm_btn");
        });
    }

    MouseConfigData config;
    MacroStore store{testsupport::CurrentProfile()};
    std::vector<MacroInfo> guns;
    PopMouseKey panel;
    CButtonUI button;
    PanelHostWindow* window = nullptr;
    CPaintManagerUI* pm = nullptr;
};

TEST_F(PopMouseKeyTest, AKeysFunctionOpensItsPageAndSelectsItsEntry) {
    OpenPanel(L"Combo");
    // Codes with no item of their own, 13 and 49, fall back to page 0; 100 and 150 open page 7,
    // which has no function list.
    const struct {
        int code;
        int page;
        const wchar_t* list; // the list whose item carries the code, or null
    } cases[] = {
        {0, 0, L"list_MouseKey_Mouse"},
        {8, 0, L"list_MouseKey_Mouse"},
        {9, 0, L"list_MouseKey_Mouse"},
        {10, 0, L"list_MouseKey_Mouse"},
        {13, 0, nullptr},
        {49, 0, nullptr},
        {40, 1, L"list_MouseKey_ShortCut"},
        {35, 3, L"list_MouseKey_Media"},
        {6, 4, L"list_MouseKey_DPI"},
        {24, 5, L"list_MouseKey_Mode"},
        {21, 6, L"list_MouseKey_Led"},
        {100, 7, nullptr},
        {150, 7, nullptr},
    };
    for (const auto& c : cases) {
        Key(3).Code = c.code;
        // Each bind picks the page again from the key's current code.
        Bind(3);
        EXPECT_EQ(keypanel::SelectedPage(pm), c.page) << "code " << c.code;
        // The selected option and the tab layout must agree on the page.
        EXPECT_EQ(SwitchPage(), c.page) << "code " << c.code;
        if (c.list) {
            EXPECT_EQ(keypanel::SelectedItemCode(pm, c.page), std::optional<int>(c.code))
                << "code " << c.code;
        }
    }
    // The lists show the key-name table's names.
    EXPECT_EQ(ListItem(L"list_MouseKey_Media", 35)->GetText(), CDuiString(L"Name35"));
}

TEST_F(PopMouseKeyTest, AnItemClickCommitsTheItemsCodeAndReportsIt) {
    OpenPanel(L"Combo");
    Bind(3);
    const struct {
        const wchar_t* option;
        const wchar_t* list;
        int code;
    } cases[] = {
        {L"opt_MouseKey_Media", L"list_MouseKey_Media", 35},
        {L"opt_MouseKey_DPI", L"list_MouseKey_DPI", 6},
        {L"opt_MouseKey_ShortCut", L"list_MouseKey_ShortCut", 40},
        {L"opt_MouseKey_Mouse", L"list_MouseKey_Mouse", 9},
    };
    for (const auto& c : cases) {
        // The option comes first so its list is the visible one; the results are cleared so each
        // commit must report exactly one 1.
        Click(c.option);
        window->results.clear();
        ClickAt(ListItem(c.list, c.code));
        EXPECT_EQ(Key(3).Code, c.code);
        EXPECT_EQ(Key(3).Caption, CDuiString(L"Show" + std::to_wstring(c.code)));
        EXPECT_EQ(window->results, std::vector<LPARAM>{1}) << c.code;
    }
    Click(L"btn_MouseKey_Cancel");
    // Cancel reports 2.
    EXPECT_EQ(window->results.back(), 2);
}

TEST_F(PopMouseKeyTest, TheLastLeftClickOfEveryProfileStays) {
    OpenPanel(L"Combo");
    // Key lists are per profile, so the rule is checked in each of the first two.
    for (int profile : {0, 1}) {
        config.CurProfile = profile;
        Bind(0);
        std::wstring box;
        AnswerNextBox(box);
        // Moving the only left click away is refused with the box, the code stays 1 and item 1 is
        // selected again.
        ClickAt(ListItem(L"list_MouseKey_Mouse", 2));
        EXPECT_EQ(box, L"OnlyOneKey") << "profile " << profile;
        EXPECT_EQ(Key(0).Code, 1);
        EXPECT_EQ(keypanel::SelectedItemCode(pm, 0), std::optional<int>(1));
        box.clear();
        AnswerNextBox(box);
        // Leaving the mouse page is refused as well, so page and tab stay at 0.
        Click(L"opt_MouseKey_Media");
        EXPECT_EQ(box, L"OnlyOneKey") << "profile " << profile;
        EXPECT_EQ(keypanel::SelectedPage(pm), 0);
        EXPECT_EQ(SwitchPage(), 0);
        Click(L"btn_MouseKey_Apply");
        // Apply stores no change either.
        EXPECT_EQ(Key(0).Code, 1) << "profile " << profile;
    }
    // With a second left click the key may change.
    config.CurProfile = 0;
    // Key 4 also holds a left click now, so key 0 may give up its own without a box.
    Key(4).Code = 1;
    Bind(0);
    ClickAt(ListItem(L"list_MouseKey_Mouse", 2));
    EXPECT_EQ(Key(0).Code, 2);
}

TEST_F(PopMouseKeyTest, MacrosAreBoundAndTheirCountsFollow) {
    OpenPanel(L"Combo");
    Bind(3);
    // Opens the macro page, picks a group row from its drop list, then a macro row from the
    // refilled one.
    const auto choose = [this](int group, int macro) {
        Click(L"opt_KBSet_Macro");
        Click(L"btn_MouseKey_MacroGroupVal");
        ClickAt(Row(L"macrogrp_list_layout", group));
        Click(L"btn_MouseKey_MacroVal");
        ClickAt(Row(L"macro_list_layout", macro));
    };
    choose(0, 1);
    EXPECT_EQ(Key(3).Code, 50);
    EXPECT_EQ(Key(3).Caption, CDuiString(L"M:macro B"));
    EXPECT_EQ(Key(3).GrpGuid, CDuiString(L"G1"));
    EXPECT_EQ(Key(3).MacGuid, CDuiString(L"B"));
    // Binding B raised its count to 1.
    EXPECT_EQ(Bound(0, 1), 1);

    Bind(3); // the page rebinds: the macro is shown and chosen again
    EXPECT_EQ(keypanel::SelectedPage(pm), 2);
    EXPECT_EQ(keypanel::Control(pm, L"btn_MouseKey_MacroVal")->GetText(), CDuiString(L"macro B"));
    // Choosing the same macro again leaves the count at 1, not 2.
    choose(0, 1);
    EXPECT_EQ(Bound(0, 1), 1);
    // Moving to G2's macro C releases B and counts C.
    choose(1, 0);
    EXPECT_EQ(Bound(0, 1), 0);
    EXPECT_EQ(Bound(1, 0), 1);
    Bind(3);
    Click(L"opt_MouseKey_Mouse");
    // A plain function clears the key's macro guid and releases the macro's count.
    ClickAt(ListItem(L"list_MouseKey_Mouse", 2));
    EXPECT_EQ(Key(3).Code, 2);
    EXPECT_TRUE(Key(3).MacGuid.IsEmpty());
    EXPECT_EQ(Bound(1, 0), 0);
}

TEST_F(PopMouseKeyTest, ARecordedCombinationBecomesAShortcutMacro) {
    OpenPanel(L"Combo");
    Bind(3);
    Click(L"opt_MouseKey_Keyboard");
    // Confirm stays disabled until a combination is recorded.
    EXPECT_FALSE(keypanel::Control(pm, L"BtnRecordConfirm")->IsEnabled());
    Click(L"SetRecordKey");
    ASSERT_TRUE(panel.IsRecording());
    const HWND h = window->GetHWND();
    // 162 and 160 are the Windows virtual-key codes for left Ctrl and left Shift; keys are pressed
    // in order and released in reverse, and the caption below reads "Ctrl+Shift+A".
    for (UINT vk : {162u, 160u, UINT('A')})
        host->KeyDown(h, vk);
    for (UINT vk : {UINT('A'), 160u, 162u})
        host->KeyUp(h, vk);
    host->RunUntilIdle();
    EXPECT_EQ(keypanel::Control(pm, L"SetRecordKey")->GetText(), CDuiString(L"Ctrl+Shift+A"));
    Click(L"SetRecordKey"); // recording ends
    EXPECT_FALSE(panel.IsRecording());
    EXPECT_TRUE(keypanel::Control(pm, L"BtnRecordConfirm")->IsEnabled());
    window->results.clear();
    // Confirm commits code 100 with the combination in single quotes as caption, and stores a
    // shortcut macro under profile 0 and key index 3 whose guid the key keeps.
    Click(L"BtnRecordConfirm");
    EXPECT_EQ(window->results, std::vector<LPARAM>{1});
    EXPECT_EQ(Key(3).Code, 100);
    EXPECT_EQ(Key(3).Caption, CDuiString(L"'Ctrl+Shift+A'"));
    const auto& shortcuts = panel.RecordedShortcuts();
    ASSERT_EQ(shortcuts.count(0), 1u);
    ASSERT_EQ(shortcuts.at(0).count(3), 1u); // key 3 is device key 4, index 3
    const MacroInfo& macro = shortcuts.at(0).at(3);
    EXPECT_EQ(Key(3).MacGuid, macro.MacroGuid);
    EXPECT_FALSE(macro.MacroGuid.IsEmpty());
    EXPECT_EQ(macro.MacroName, CDuiString(L"Ctrl+Shift+A"));
    // Two steps per key: three keys give six, and Ctrl+C below gives four; the last step's delay
    // is 20.
    EXPECT_EQ(macro.MacData.num, 6);
    EXPECT_EQ(macro.MacData.macDly[5], 20);

    // Rebinding shows the stored combination.
    Bind(3);
    EXPECT_EQ(keypanel::Control(pm, L"SetRecordKey")->GetText(), CDuiString(L"Ctrl+Shift+A"));
}

TEST_F(PopMouseKeyTest, RecordingTakesOnlyTheProgramsKeysAndEndsOnRebindAndFocusLoss) {
    OpenPanel(L"Combo");
    Bind(3);
    Click(L"opt_MouseKey_Keyboard");
    Click(L"SetRecordKey");
    ASSERT_TRUE(panel.IsRecording());
    Bind(2); // a rebind ends the recording
    EXPECT_FALSE(panel.IsRecording());
    // The record button is deselected as well.
    EXPECT_FALSE(keypanel::IsSelected(pm, L"SetRecordKey"));
    Click(L"opt_MouseKey_Keyboard");
    Click(L"SetRecordKey");
    ASSERT_TRUE(panel.IsRecording());
    Click(L"opt_MouseKey_Mouse"); // the recorder loses the focus
    EXPECT_FALSE(panel.IsRecording());
    // Keys after the recording reach the window again; nothing is recorded.
    host->KeyPress(window->GetHWND(), 'B');
    host->RunUntilIdle();
    // The caption is back to its idle text: the 'B' after the recording was not recorded.
    EXPECT_EQ(keypanel::Control(pm, L"SetRecordKey")->GetText(), CDuiString(L"Key combination"));
}

TEST_F(PopMouseKeyTest, EachGunKeyPlaysItsOwnGunAndEditsStayInRange) {
    OpenPanel(L"Gun");
    // The panel is given the two guns, which the gun combo later lists.
    panel.SetGunMacros(guns);
    Bind(3);
    window->results.clear();
    // Opening the gun page commits at once: code 150 for gun 0 with "C:" and its name as caption,
    // and its guid; exactly one result is sent.
    Click(L"opt_MouseKey_Gun");
    EXPECT_EQ(Key(3).Code, 150);
    EXPECT_EQ(Key(3).Caption, CDuiString(L"C:M416"));
    EXPECT_EQ(Key(3).MacGuid, CDuiString(L"gun-M416"));
    EXPECT_EQ(keypanel::Control(pm, L"edit_GunMacAmp")->GetText(), CDuiString(L"4"));
    EXPECT_TRUE(keypanel::IsSelected(pm, L"opt_fire"));
    // With the fire option selected the delay edit is disabled.
    EXPECT_FALSE(keypanel::Control(pm, L"edit_GunMacDelVal")->IsEnabled());
    EXPECT_EQ(window->results.size(), 1u);

    CComboUI* combo = keypanel::Combo(pm, L"combo_MouseKey_GunMacVal");
    ASSERT_EQ(combo->GetCount(), 2);
    combo->SelectItem(1, false, true);
    host->RunUntilIdle();
    // The second gun gives code 151, so the code is 150 plus the gun's index.
    EXPECT_EQ(Key(3).Code, 151);
    EXPECT_EQ(Key(3).Caption, CDuiString(L"C:AKM"));
    EXPECT_EQ(panel.CurrentGun(), 1u);
    const std::size_t sent = window->results.size();
    combo->SelectItem(1, false, true); // the same gun: nothing stored, nothing sent
    host->RunUntilIdle();
    EXPECT_EQ(window->results.size(), sent);

    const struct {
        const wchar_t* edit;
        const wchar_t* typed;
        const wchar_t* shown;
    } edits[] = {{L"edit_GunMacAmp", L"", L"1"},
                 {L"edit_GunMacAmp", L"007", L"7"},
                 {L"edit_GunMacDel", L"", L"0"},
                 {L"edit_GunMacDel", L"123456", L"10000"}};
    // Rows show the ranges: an empty amplitude becomes 1 and "007" becomes 7, an empty delay
    // becomes 0 and 123456 is clamped to 10000.
    for (const auto& e : edits) {
        CControlUI* edit = keypanel::Control(pm, e.edit);
        edit->SetText(e.typed);
        // The value is checked and stored on killfocus; setting the text alone does not.
        pm->SendNotify(edit, L"killfocus");
        host->RunUntilIdle();
        EXPECT_EQ(edit->GetText(), CDuiString(e.shown)) << e.typed;
    }
    // Edits go to the current gun, index 1; gun 0 keeps its delay of 90.
    EXPECT_EQ(GetGunField(panel.GunMacros()[1], GunField::Amplitude), 7);
    EXPECT_EQ(GetGunField(panel.GunMacros()[1], GunField::Delay), 10000);
    EXPECT_EQ(GetGunField(panel.GunMacros()[0], GunField::Delay), 90); // the other gun keeps its own

    // Another key gets the other gun; a commit with the gun page open
    // stores nothing of its own.
    Bind(4);
    Click(L"opt_MouseKey_Gun");
    EXPECT_EQ(Key(4).Code, 150);
    // Apply with the gun page open leaves key 4 on 150, and key 3 keeps its own gun.
    Click(L"btn_MouseKey_Apply");
    EXPECT_EQ(Key(4).Code, 150);
    EXPECT_EQ(Key(3).Code, 151);
}

// A macro, a recorded shortcut and a gun macro on three buttons, applied to
// a register-image mouse: its memory holds the image the model builds, and
// the three slots name those macros.
TEST_F(PopMouseKeyTest, AssignedMacroShortcutAndGunLandInTheMouse) {
    store.m_MacroGroups[0].Macros[1].MacData.num = 2; // steps of its own: a stream
    store.m_MacroGroups[0].Macros[1].MacData.macVal[0] = 4;
    store.m_MacroGroups[0].Macros[1].MacData.macSta[0] = 1;
    store.m_MacroGroups[0].Macros[1].MacData.macVal[1] = 4;
    store.m_MacroGroups[0].Macros[1].MacData.macSta[1] = 2;
    // The guns also get two steps each.
    for (MacroInfo& gun : guns) {
        gun.MacData.num = 2;
        gun.MacData.macVal[1] = 0xF6;
        gun.MacData.macSta[1] = 5;
        gun.MacData.numXY = 1;
    }
    // Six keys, matching the six records per profile.
    config.KeyNum = 6;
    OpenPanel(L"Combo");
    Bind(1); // macro on key 1
    Click(L"opt_KBSet_Macro");
    Click(L"btn_MouseKey_MacroGroupVal");
    ClickAt(Row(L"macrogrp_list_layout", 0));
    Click(L"btn_MouseKey_MacroVal");
    ClickAt(Row(L"macro_list_layout", 1));
    Bind(2); // Ctrl+C on key 2
    Click(L"opt_MouseKey_Keyboard");
    Click(L"SetRecordKey");
    // Left Ctrl down, C down, C up, Ctrl up: the two-key combination that yields four steps.
    host->KeyDown(window->GetHWND(), 162);
    host->KeyDown(window->GetHWND(), 'C');
    host->KeyUp(window->GetHWND(), 'C');
    host->KeyUp(window->GetHWND(), 162);
    host->RunUntilIdle();
    Click(L"SetRecordKey");
    Click(L"BtnRecordConfirm");
    // The panel outlives its window, so the recorded shortcut is still there when the Gun skin is
    // opened.
    win::DestroyWindow(window->GetHWND());
    host->RunUntilIdle();
    OpenPanel(L"Gun"); // the second gun on key 3
    panel.SetGunMacros(guns);
    Bind(3);
    Click(L"opt_MouseKey_Gun");
    keypanel::Combo(pm, L"combo_MouseKey_GunMacVal")->SelectItem(1, false, true);
    host->RunUntilIdle();
    // The three commits are asserted so the slot checks below rest on them.
    ASSERT_EQ(Key(1).Code, 50);
    ASSERT_EQ(Key(2).Code, 100);
    ASSERT_EQ(Key(3).Code, 151);

    // The page's Apply: the key entries, the recorded shortcuts and the guns.
    testsupport::RegisterSim sim;
    const auto id = sim->AddDevice(RegisterDeviceSpec::Mouse(0x1040, L"Demo Mouse"));
    DevEntry device;
    device.DevType = DeviceKind::Mouse;
    device.Vid = 0x30FA;
    device.Pid = 0x1040;
    device.Exist = 1;
    device.IsStore = 4;
    // The write handle opens the simulated device's interface; g_hDevWr is set for the duration of
    // the apply and reset afterwards.
    device.hDevWr = hid::OpenInterface(sim->InterfacePath(id, 0xFF01), hid::Access::Write);
    g_hDevWr = device.hDevWr;
    MouseApply4th model{testsupport::CurrentProfile()};
    // The model takes its macro groups from the config, so the store's groups, with their updated
    // counts, are copied in first.
    config.MacroGroups = store.m_MacroGroups;
    model.LoadFromConfig(config);
    // Recorded shortcuts and gun macros are not part of the config and are handed to the model
    // directly.
    model.m_ShortcutMacros = panel.RecordedShortcuts();
    model.m_GunMacros = panel.GunMacros();
    ApplyJob job = MakeMouseApplyJob(model, device, nullptr);
    EXPECT_EQ(RunApply(job), ApplyResult::Written);
    g_hDevWr = hid::kInvalidHandle;

    // Profile 0, keys 1, 2 and 3; each slot must name a macro.
    const MacroInfo* bound[] = {model.SlotMacro(0, 1), model.SlotMacro(0, 2), model.SlotMacro(0, 3)};
    ASSERT_NE(bound[0], nullptr);
    ASSERT_NE(bound[1], nullptr);
    ASSERT_NE(bound[2], nullptr);
    EXPECT_EQ(bound[0]->MacroGuid, CDuiString(L"B"));
    EXPECT_EQ(bound[1]->MacroName, CDuiString(L"Ctrl+C"));
    // The Ctrl+C shortcut has four steps.
    EXPECT_EQ(bound[1]->MacData.num, 4);
    EXPECT_EQ(bound[2]->MacroGuid, CDuiString(L"gun-AKM"));
    const MouseImage built = model.BuildImage();
    ASSERT_EQ(built.status, MouseImageStatus::Ok);
    // The built image is cut into register runs up to writeEnd; each run's bytes must equal the
    // simulated memory at its address.
    for (const RegisterRun& run : CutRegisterRuns(built.image, built.writeEnd))
        EXPECT_EQ(sim->Memory(id, run.address, run.bytes.size()), run.bytes) << "run at " << run.address;
}

} // namespace
} // namespace keypaneltest
