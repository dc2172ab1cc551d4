// Wrenfold's main window on the headless host with two mice, a keyboard and
// a pad on the sim bus: the tabs and the device row, choosing devices and
// tabs, hot-plug and removal, the shared-lighting rows and device events of
// each kind reaching their page.
#include "WrenfoldTestSupport.h"

#include "macro/ui/MacroPage.h"
#include "mouse/ui/MousePage.h"
#include "shell/WrenfoldMainWnd.h"
#include "shell/uikit/BrislingMessages.h"

#include <cwchar>
#include <fstream>

#include <algorithm>

namespace brislingtest {
namespace {

struct WrenfoldCalls : PageCalls {
    std::vector<PublicLedRow> rows;
    MacroStore* keyboardMacros = nullptr; // the store the keyboard page was given
};

class RecordingKeyboardPage : public IKeyboardPage {
public:
    explicit RecordingKeyboardPage(std::shared_ptr<WrenfoldCalls> log) : m_log(std::move(log)) {}
    std::vector<CDuiString> Init(CPaintManagerUI*, HWND, MacroStore* macros) override {
        m_log->keyboardMacros = macros;
        return {};
    }
    std::vector<CDuiString> OpenDevice(const SelectedDevice& device) override {
        m_log->calls.push_back("KB OpenDevice " + win::WideToUtf8(device.folder.str()));
        return {L"KBDevice"};
    }
    void RefreshKeyState() override { m_log->calls.push_back("KB RefreshKeyState"); }
    void InitKBPage() override { m_log->calls.push_back("KB InitKBPage"); }
    void SaveKBConfig() override { m_log->calls.push_back("KB SaveKBConfig"); }

private:
    std::shared_ptr<WrenfoldCalls> m_log;
};

class RecordingPadPage : public IPadPage {
public:
    explicit RecordingPadPage(std::shared_ptr<WrenfoldCalls> log) : m_log(std::move(log)) {}
    std::vector<CDuiString> OpenDevice(const SelectedDevice& device) override {
        m_log->calls.push_back("Pad OpenDevice " + win::WideToUtf8(device.folder.str()));
        return {};
    }
    void ShowConfig() override { m_log->calls.push_back("Pad ShowConfig"); }
    bool SavePadSettings() override {
        m_log->calls.push_back("Pad SavePadSettings");
        return true;
    }

private:
    std::shared_ptr<WrenfoldCalls> m_log;
};

class RecordingPublicLedPage : public IPublicLedPage {
public:
    explicit RecordingPublicLedPage(std::shared_ptr<WrenfoldCalls> log) : m_log(std::move(log)) {}
    void ShowDevices(const std::vector<PublicLedRow>& rows) override { m_log->rows = rows; }
    void Notify(TNotifyUI& msg) override {
        if (msg.sType == L"ledSwitchSync")
            m_log->calls.push_back("PublicLed ledSwitchSync");
    }

private:
    std::shared_ptr<WrenfoldCalls> m_log;
};

class WrenfoldTest : public WrenfoldFolderTest {
protected:
    // The window with recording pages; `real` puts the program's own mouse
    // and macro pages in.
    CMainWnd* StartWrenfold(DWORD style = 0x96C80000, bool real = false) {
        calls = std::make_shared<WrenfoldCalls>();
        pages = calls;
        WrenfoldPages p;
        if (real) {
            p.mouse = MakeMousePage();
            auto macro = std::make_unique<MacroPage>();
            macroPage = macro.get();
            p.macro = std::move(macro);
        } else {
            p.mouse = std::make_unique<RecordingMousePage>(calls);
        }
        p.keyboard = std::make_unique<RecordingKeyboardPage>(calls);
        p.pad = std::make_unique<RecordingPadPage>(calls);
        p.publicLed = std::make_unique<RecordingPublicLedPage>(calls);
        auto* w = new CMainWnd(std::move(p));
        if (!w->Create(nullptr, L"Wrenfold", style, 0, 0, 0, 990, 690))
            return nullptr;
        host->RunUntilIdle();
        return w;
    }

    static CControlUI* Find(CMainWnd* w, const wchar_t* name) { return w->PM().FindControl(name); }
    static bool Visible(CMainWnd* w, const wchar_t* name) {
        CControlUI* c = Find(w, name);
        return c && c->IsVisible();
    }
    static bool Selected(CMainWnd* w, const wchar_t* name) {
        auto* o = static_cast<COptionUI*>(Find(w, name));
        return o && o->IsSelected();
    }
    static int TabItem(CMainWnd* w) {
        auto* tab = static_cast<CTabLayoutUI*>(Find(w, L"tab_main"));
        return tab ? tab->GetCurSel() : -1;
    }
    static std::vector<std::wstring> Row(CMainWnd* w) {
        std::vector<std::wstring> names;
        auto* row = static_cast<CContainerUI*>(Find(w, L"device_item_hlayout"));
        for (int i = 0; row && i < row->GetCount(); ++i)
            names.push_back(row->GetItemAt(i)->GetName().str());
        return names;
    }
    bool Click(CMainWnd* w, const wchar_t* name) {
        w->PM().UpdateLayout();
        CControlUI* c = Find(w, name);
        if (!c || !c->IsVisible())
            return false;
        const RECT rc = c->GetPos();
        host->Click(w->GetHWND(), (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
        host->RunUntilIdle();
        return true;
    }
    int Count(const std::string& call) const {
        return static_cast<int>(std::count(calls->calls.begin(), calls->calls.end(), call));
    }
    hid::Handle WriteHandle(CMainWnd* w, int index) {
        return w->Devices().m_QorDeive[static_cast<std::size_t>(index)].hDevWr;
    }

    std::shared_ptr<WrenfoldCalls> calls;
    MacroPage* macroPage = nullptr;
};

TEST_F(WrenfoldTest, StartsOnTheConsoleWithOneButtonAndOneReaderPerPresentDevice) {
    AddDevices({kVX4, kVX0, kLT1, kMAT1});
    CMainWnd* w = StartWrenfold();
    ASSERT_TRUE(w);
    EXPECT_EQ(win::GetClassName(w->GetHWND()), L"MainWnd");
    EXPECT_EQ(w->PresentDevices(), (std::vector<int>{kVX4, kVX0, kLT1, kMAT1}));
    EXPECT_EQ(Row(w), (std::vector<std::wstring>{L"btn_display0", L"btn_display1", L"btn_display2",
                                                 L"btn_display3"}));
    EXPECT_EQ(w->EventThreads().ReadDevices(), (std::vector<int>{kVX4, kVX0, kLT1, kMAT1}));
    EXPECT_TRUE(Selected(w, L"btn_console"));
    EXPECT_EQ(TabItem(w), 0);
    EXPECT_EQ(w->CurKind(), 0);
    for (const wchar_t* tab : {L"btn_Null", L"btn_kb", L"btn_pad"})
        EXPECT_FALSE(Visible(w, tab)) << tab;
    EXPECT_TRUE(Find(w, L"btn_Mac")->IsEnabled());
    // The window's texts come from Wrenfold's own language file over the shared one.
    EXPECT_EQ(win::GetWindowText(w->GetHWND()), L"Wrenfold");
    EXPECT_EQ(Find(w, L"btn_kb")->GetText(), L"Keyboard");
}

TEST_F(WrenfoldTest, DeviceButtonsChooseTabPageAndWriteHandleByKind) {
    AddDevices({kVX4, kVX0, kLT1, kMAT1});
    CMainWnd* w = StartWrenfold();
    struct Case {
        const wchar_t* button;
        int entry;
        const wchar_t* tab;
        int kind;
        int item;
    };
    const Case cases[] = {
        {L"btn_display2", kLT1, L"btn_kb", 2, 3},
        {L"btn_display0", kVX4, L"btn_Null", 1, 2},
        {L"btn_display3", kMAT1, L"btn_pad", 3, 4},
        {L"btn_display1", kVX0, L"btn_Null", 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(win::WideToUtf8(c.button));
        ASSERT_TRUE(Click(w, c.button));
        EXPECT_EQ(w->CurDevIndex(), c.entry);
        EXPECT_EQ(w->CurKind(), c.kind);
        EXPECT_EQ(w->SelectedOfKind(c.kind), c.entry);
        EXPECT_TRUE(Visible(w, c.tab));
        EXPECT_TRUE(Selected(w, c.tab));
        EXPECT_EQ(w->LastTabButton(), c.tab);
        EXPECT_EQ(TabItem(w), c.item);
        EXPECT_EQ(g_hDevWr.load(), WriteHandle(w, c.entry));
    }
    // Each device's page was loaded once, with its settings read after the layout.
    EXPECT_EQ(Count("KB OpenDevice DemoKeyboard"), 1);
    EXPECT_EQ(Count("OpenDevice DemoMouseV4"), 1);
    EXPECT_EQ(Count("OpenDevice DemoMouseV0"), 1);
    EXPECT_EQ(Count("Pad OpenDevice DemoPad"), 1);
    EXPECT_EQ(Count("KB InitKBPage"), 1);
    EXPECT_EQ(Count("Pad ShowConfig"), 1);
    // Leaving the pad for the mouse stored the pad page.
    EXPECT_EQ(Count("Pad SavePadSettings"), 1);
}

TEST_F(WrenfoldTest, TabButtonsReturnToEachKindsDeviceAndAKeyboardLoadsOnce) {
    AddDevices({kVX4, kLT1, kMAT1});
    CMainWnd* w = StartWrenfold();
    ASSERT_TRUE(Click(w, L"btn_display1")); // the keyboard
    ASSERT_TRUE(Click(w, L"btn_display1"));
    EXPECT_EQ(Count("KB OpenDevice DemoKeyboard"), 1);
    EXPECT_EQ(Count("KB RefreshKeyState"), 1);
    ASSERT_TRUE(Click(w, L"btn_display0")); // the mouse: leaving the keyboard saves it
    EXPECT_EQ(Count("KB SaveKBConfig"), 1);
    ASSERT_TRUE(Click(w, L"btn_Mac"));
    EXPECT_EQ(w->CurKind(), 0);
    EXPECT_EQ(TabItem(w), 1);
    EXPECT_TRUE(calls->Has("SaveMouseSettings"));
    ASSERT_TRUE(Click(w, L"btn_kb"));
    EXPECT_EQ(w->CurKind(), 2);
    EXPECT_EQ(w->CurDevIndex(), kLT1);
    EXPECT_EQ(g_hDevWr.load(), WriteHandle(w, kLT1));
    EXPECT_EQ(Count("KB OpenDevice DemoKeyboard"), 1);
    ASSERT_TRUE(Click(w, L"btn_console"));
    EXPECT_EQ(TabItem(w), 0);
    EXPECT_EQ(Count("KB SaveKBConfig"), 2);
}

TEST_F(WrenfoldTest, AKeyboardPluggedInGetsItsButtonAndReader) {
    const auto later = AddDevices({kLT1}, false);
    AddDevices({kVX4, kVX0});
    CMainWnd* w = StartWrenfold();
    EXPECT_EQ(Row(w).size(), 2u);
    sim->Plug(later[0]);
    ASSERT_TRUE(PumpUntil([&] { return Row(w).size() == 3u; }));
    EXPECT_EQ(w->EventThreads().ReadDevices(), (std::vector<int>{kVX4, kVX0, kLT1}));
    ASSERT_TRUE(Click(w, L"btn_display2"));
    EXPECT_EQ(w->CurDevIndex(), kLT1);
}

TEST_F(WrenfoldTest, RemovingTheShownMouseReturnsToTheConsoleWithAConsistentSelection) {
    const auto ids = AddDevices({kVX4, kVX0, kLT1});
    CMainWnd* w = StartWrenfold();
    ASSERT_TRUE(Click(w, L"btn_display0")); // VX4
    ASSERT_EQ(w->CurKind(), 1);
    sim->Unplug(ids[0]);
    ASSERT_TRUE(PumpUntil([&] { return Row(w).size() == 2u; }));
    EXPECT_TRUE(Selected(w, L"btn_console"));
    EXPECT_EQ(TabItem(w), 0);
    EXPECT_EQ(w->CurKind(), 0);
    EXPECT_FALSE(Visible(w, L"btn_Null"));
    // The mouse selection names the mouse still present; nothing writes to the gone one.
    EXPECT_EQ(w->SelectedOfKind(1), kVX0);
    EXPECT_NE(w->CurDevIndex(), kVX4);
    EXPECT_FALSE(hid::IsValid(g_hDevWr.load()));
    EXPECT_EQ(w->EventThreads().ReadDevices(), (std::vector<int>{kVX0, kLT1}));
    // The mouse tab leads to that mouse now.
    ASSERT_TRUE(Click(w, L"btn_display0"));
    EXPECT_EQ(w->CurDevIndex(), kVX0);
    EXPECT_EQ(g_hDevWr.load(), WriteHandle(w, kVX0));
}

TEST_F(WrenfoldTest, TheLastDeviceGoneDisablesTheTabs) {
    const auto ids = AddDevices({kLT1});
    CMainWnd* w = StartWrenfold();
    ASSERT_TRUE(Click(w, L"btn_display0"));
    sim->Unplug(ids[0]);
    ASSERT_TRUE(PumpUntil([&] { return Row(w).empty(); }));
    EXPECT_FALSE(Find(w, L"btn_Mac")->IsEnabled());
    EXPECT_FALSE(Find(w, L"btn_console")->IsEnabled());
    EXPECT_FALSE(Visible(w, L"btn_kb"));
    EXPECT_EQ(TabItem(w), 0);
    EXPECT_TRUE(w->EventThreads().ReadDevices().empty());
}

TEST_F(WrenfoldTest, SharedLightingRowsFollowThePresentDevicesAndKeepAbsentValues) {
    SetOption(L"PublicLed", L"Absent", L"7");
    AddDevices({kVX4, kLT1, kMAT1});
    CMainWnd* w = StartWrenfold();
    ASSERT_FALSE(calls->rows.empty());
    for (const PublicLedRow& row : calls->rows) {
        SCOPED_TRACE(win::WideToUtf8(row.name.str()));
        int present = -1;
        for (int index : w->PresentDevices())
            if (w->Devices().m_QorDeive[static_cast<std::size_t>(index)].DevTypeString == row.name) {
                present = index;
                break;
            }
        EXPECT_EQ(row.present, present >= 0);
        if (present >= 0) {
            const int value = w->Devices().m_QorDeive[static_cast<std::size_t>(present)].ReportWord;
            EXPECT_EQ(row.value, value);
            EXPECT_EQ(Option(L"PublicLed", row.name.GetData()), std::to_wstring(value));
        } else {
            EXPECT_EQ(row.value, -1); // never seen, nothing written
            EXPECT_EQ(Option(L"PublicLed", row.name.GetData()), L"");
        }
    }
    EXPECT_EQ(w->PublicLedTable().at(L"Absent"), 7);
}

TEST_F(WrenfoldTest, DeviceEventsOfEachKindReachTheirPage) {
    // The pad's key 8 (row 0, column 1) is released with 233: it switches the lighting.
    std::ofstream(dir.path() / "res/PadDock/DemoPad/Config/config.ini")
        << "[Config1]\nKD_0_1=30\nKU_0_1=233\n";
    SetOption(L"Set", L"OverallLightControlEn", L"1");
    const auto ids = AddDevices({kVX4, kLT1, kMAT1});
    CMainWnd* w = StartWrenfold();
    ASSERT_TRUE(w->KeyMapsOf(kMAT1));
    EXPECT_EQ(w->KeyMapsOf(kMAT1)->dockKeys.padKeyUp, (std::vector<int>{8}));
    ASSERT_TRUE(Click(w, L"btn_display0"));
    // The shown mouse: key 2 released with level 3.
    sim->InjectInput(ids[0], {6, 242, 0x83}, 0xFF00);
    ASSERT_TRUE(PumpUntil([&] { return calls->Has("SelectDpiLevel 3"); }));
    // The pad: key 8 released.
    sim->InjectInput(ids[2], {6, 8, 0x80}, 0xFF00);
    ASSERT_TRUE(PumpUntil([&] { return calls->Has("PublicLed ledSwitchSync"); }));
    // A keyboard key without the lighting function switches nothing.
    calls->calls.clear();
    sim->InjectInput(ids[1], {6, 8, 0x80}, 0xFF00);
    sim->InjectInput(ids[2], {6, 9, 0x80}, 0xFF00);
    sim->InjectInput(ids[2], {6, 8, 0x80}, 0xFF00);
    ASSERT_TRUE(PumpUntil([&] { return calls->Has("PublicLed ledSwitchSync"); }));
    EXPECT_EQ(Count("PublicLed ledSwitchSync"), 1);
}

TEST_F(WrenfoldTest, CloseHidesToTheTrayAndTheTrayMenuExitEnds) {
    AddDevices({kVX4});
    CMainWnd* w = StartWrenfold();
    const HWND hwnd = w->GetHWND();
    win::SendMessage(hwnd, win::WM_CLOSE, 0, 0);
    EXPECT_TRUE(win::IsWindow(hwnd));
    EXPECT_FALSE(win::IsWindowVisible(hwnd));
    EXPECT_TRUE(w->IsHiddenInTray());
    MenuCmd exitItem{};
    std::wcscpy(exitItem.szName, L"exit");
    win::SendMessage(hwnd, brisling::WM_MENU_CLICK, reinterpret_cast<WPARAM>(&exitItem), 0);
    host->RunUntilIdle();
    EXPECT_FALSE(win::IsWindow(hwnd));
}

TEST_F(WrenfoldTest, AWindowCreatedHiddenStaysInTheTray) {
    AddDevices({kVX4});
    CMainWnd* w = StartWrenfold(0x96C80000 & ~win::WS_VISIBLE);
    ASSERT_TRUE(w);
    EXPECT_FALSE(win::IsWindowVisible(w->GetHWND()));
    EXPECT_TRUE(w->IsHiddenInTray());
    win::SendMessage(w->GetHWND(), brisling::WM_ACTIVATE_REQUEST, 0, 0);
    EXPECT_TRUE(win::IsWindowVisible(w->GetHWND()));
    EXPECT_FALSE(w->IsHiddenInTray());
}

TEST_F(WrenfoldTest, TheMouseAndMacroPagesWorkInWrenfoldsForm) {
    AddDevices({kVX4, kLT1});
    CMainWnd* w = StartWrenfold(0x96C80000, true);
    ASSERT_TRUE(w);
    // One macro store: the pages bind keys on the macro page's own.
    ASSERT_NE(macroPage->GetMacroStore(), nullptr);
    EXPECT_EQ(calls->keyboardMacros, macroPage->GetMacroStore());

    ASSERT_TRUE(Click(w, L"btn_display0"));
    EXPECT_EQ(TabItem(w), 2);
    EXPECT_EQ(Find(w, L"lab_mouse_name")->GetText(), L"Zel VX4");
    EXPECT_EQ(w->CurDevIndex(), kVX4);
    EXPECT_FALSE(Visible(w, L"SoundOpt")); // no sound-reactive lighting

    ASSERT_TRUE(Click(w, L"btn_Mac"));
    EXPECT_EQ(TabItem(w), 1);
    auto* tree = static_cast<CContainerUI*>(Find(w, L"tre_Macro_GroupDisplay"));
    ASSERT_TRUE(tree);
    EXPECT_GE(tree->GetCount(), 1);
    // Wrenfold's macro page has no "once, stop on release" repeat and no
    // random delay.
    EXPECT_FALSE(Visible(w, L"opt_Macro_ClickUntilRelease"));
    EXPECT_FALSE(Visible(w, L"layout_Macro_RandomDelay"));

    // Back on the mouse's tab the page shows the same mouse again.
    ASSERT_TRUE(Click(w, L"btn_Null"));
    EXPECT_EQ(TabItem(w), 2);
    EXPECT_EQ(Find(w, L"lab_mouse_name")->GetText(), L"Zel VX4");
}

} // namespace
} // namespace brislingtest
