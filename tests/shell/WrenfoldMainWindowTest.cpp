// Wrenfold's main window on the headless host with two mice, a keyboard and
// a pad on the sim bus: the tabs and the device row, choosing devices and
// tabs, hot-plug and removal, the shared-lighting rows and device events of
// each kind reaching their page.
#include "WrenfoldTestSupport.h"

#include "device/ApplyMessages.h"
#include "macro/ui/MacroPage.h"
#include "mouse/ui/MousePage.h"
#include "platform/dui/host/UIHost.h"
#include "platform/win/Autostart.h"
#include "shell/WrenfoldMainWnd.h"
#include "uikit/BrislingMessages.h"
#include "support/ScopedFileSizeLimit.h"

#include <optional>

#include <nlohmann/json.hpp>

#include <cwchar>
#include <fstream>
#include <functional>

#include <algorithm>

namespace brislingtest {
namespace {

// Call log shared by every recording page in a test. Besides the named calls it keeps the last row
// list handed to the shared-lighting page, which each ShowDevices call replaces, and the macro
// store given to the keyboard page.
struct WrenfoldCalls : PageCalls {
    std::vector<PublicLedRow> rows;
    MacroStore* keyboardMacros = nullptr; // the store the keyboard page was given
};

// Popup results a page was handed: "<page> <type> <lParam>".
void LogPopupResult(PageCalls& log, const char* page, const TNotifyUI& msg) {
    // Only these two popup result types are logged, so a notification of any other type leaves no
    // entry. For example, a popcolor_ok with lParam 77 handed to the mouse page is logged as
    // "Mouse popcolor_ok 77".
    if (msg.sType == L"popcolor_ok" || msg.sType == L"PopSetValue")
        log.calls.push_back(std::string(page) + " " + win::WideToUtf8(msg.sType.str()) + " " +
                            std::to_string(msg.lParam));
}

// Mouse page that records like RecordingMousePage and also logs the popup results it receives.
class NotifiedMousePage : public RecordingMousePage {
public:
    // `log` is copied into both the base and m_log, so both share the one log. Moving it into the
    // base first would leave m_log empty.
    explicit NotifiedMousePage(std::shared_ptr<WrenfoldCalls> log) : RecordingMousePage(log), m_log(log) {}
    void OnNotify(TNotifyUI& msg) override { LogPopupResult(*m_log, "Mouse", msg); }

private:
    std::shared_ptr<WrenfoldCalls> m_log;
};

// Keyboard page that does no work of its own and writes each call it gets into the shared log, so
// tests can count and order them.
class RecordingKeyboardPage : public IKeyboardPage {
public:
    explicit RecordingKeyboardPage(std::shared_ptr<WrenfoldCalls> log) : m_log(std::move(log)) {}
    std::vector<CDuiString> Init(CPaintManagerUI*, HWND, MacroStore* macros) override {
        // Keeps the store pointer so a test can check that the keyboard page got the same macro
        // store the macro page owns.
        m_log->keyboardMacros = macros;
        return {};
    }
    std::vector<CDuiString> OpenDevice(const SelectedDevice& device) override {
        m_log->calls.push_back("KB OpenDevice " + win::WideToUtf8(device.folder.str()));
        // The returned name comes back in the menu test as the sender of the forwarded menu click,
        // logged as "KB MyMenuClick KBDevice menu_import".
        return {L"KBDevice"};
    }
    void RefreshKeyState() override { m_log->calls.push_back("KB RefreshKeyState"); }
    void InitKBPage() override { m_log->calls.push_back("KB InitKBPage"); }
    void SaveKBConfig() override { m_log->calls.push_back("KB SaveKBConfig"); }
    void OnNotify(TNotifyUI& msg) override {
        LogPopupResult(*m_log, "KB", msg);
        // A menu click is logged only when it has a sender. wParam is read as a MenuCmd pointer,
        // so a message of this type must carry one.
        if (msg.sType == L"MyMenuClick" && msg.pSender)
            m_log->calls.push_back("KB MyMenuClick " + win::WideToUtf8(msg.pSender->GetName().str()) + " " +
                                   win::WideToUtf8(reinterpret_cast<const MenuCmd*>(msg.wParam)->szName));
    }

private:
    std::shared_ptr<WrenfoldCalls> m_log;
};

// Pad page that logs its calls. SavePadSettings always reports success, so the window carries on
// as if the pad settings were stored.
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
    void Notify(TNotifyUI& msg) override { LogPopupResult(*m_log, "Pad", msg); }

private:
    std::shared_ptr<WrenfoldCalls> m_log;
};

// Shared-lighting page: keeps the rows it was last shown and logs the lighting-switch notification
// that device keys with the lighting function produce.
class RecordingPublicLedPage : public IPublicLedPage {
public:
    explicit RecordingPublicLedPage(std::shared_ptr<WrenfoldCalls> log) : m_log(std::move(log)) {}
    void ShowDevices(const std::vector<PublicLedRow>& rows) override { m_log->rows = rows; }
    void Notify(TNotifyUI& msg) override {
        LogPopupResult(*m_log, "PublicLed", msg);
        if (msg.sType == L"ledSwitchSync")
            m_log->calls.push_back("PublicLed ledSwitchSync");
    }

private:
    std::shared_ptr<WrenfoldCalls> m_log;
};

// Fixture that starts the main window with chosen pages and finds, reads and clicks its controls
// by name through the headless host.
class WrenfoldTest : public WrenfoldFolderTest {
protected:
    // The window with recording pages; `real` puts the program's own mouse
    // and macro pages in.
    CMainWnd* StartWrenfold(DWORD style = 0x96C80000, bool real = false, const wchar_t* commandLine = L"") {
        // Each start gets a fresh log. `pages` is pointed at the same object, so both members name
        // one log.
        calls = std::make_shared<WrenfoldCalls>();
        pages = calls;
        WrenfoldPages p;
        // With `real`, the raw macroPage pointer stays usable because the window owns the page for
        // its whole life. Otherwise no macro page is passed at all.
        if (real) {
            p.mouse = MakeMousePage();
            auto macro = std::make_unique<MacroPage>();
            macroPage = macro.get();
            p.macro = std::move(macro);
        } else {
            p.mouse = std::make_unique<NotifiedMousePage>(calls);
        }
        p.keyboard = std::make_unique<RecordingKeyboardPage>(calls);
        p.pad = std::make_unique<RecordingPadPage>(calls);
        p.publicLed = std::make_unique<RecordingPublicLedPage>(calls);
        auto* w = new CMainWnd(std::move(p));
        // The command line is set before Create, so the start-up code that decides whether to hide
        // already sees the switch.
        w->SetCommandLine(commandLine);
        // A failed Create returns null, which is why tests ASSERT_TRUE on the result.
        if (!w->Create(nullptr, L"Wrenfold", style, 0, 0, 0, 990, 690))
            return nullptr;
        // Lets the posted start-up work, such as the device scan and page loads, finish before the
        // test inspects the window.
        host->RunUntilIdle();
        return w;
    }

    static CControlUI* Find(CMainWnd* w, const wchar_t* name) { return w->PM().FindControl(name); }
    // Also false when no control has that name, so a "not visible" expectation holds for a missing
    // control too.
    static bool Visible(CMainWnd* w, const wchar_t* name) {
        CControlUI* c = Find(w, name);
        return c && c->IsVisible();
    }
    // The control is cast to COptionUI without a check, so this is only meant for option buttons.
    static bool Selected(CMainWnd* w, const wchar_t* name) {
        auto* o = static_cast<COptionUI*>(Find(w, name));
        return o && o->IsSelected();
    }
    // Returns -1 when tab_main is missing, which no real page index can be.
    static int TabItem(CMainWnd* w) {
        auto* tab = static_cast<CTabLayoutUI*>(Find(w, L"tab_main"));
        return tab ? tab->GetCurSel() : -1;
    }
    // Names of the device-row buttons in row order, e.g. btn_display0 to btn_display3 for four
    // present devices.
    static std::vector<std::wstring> Row(CMainWnd* w) {
        std::vector<std::wstring> names;
        auto* row = static_cast<CContainerUI*>(Find(w, L"device_item_hlayout"));
        for (int i = 0; row && i < row->GetCount(); ++i)
            names.push_back(row->GetItemAt(i)->GetName().str());
        return names;
    }
    bool Click(CMainWnd* w, const wchar_t* name) {
        // The layout is brought up to date first, because a plug or unplug may have rebuilt the
        // row since positions were last set.
        w->PM().UpdateLayout();
        CControlUI* c = Find(w, name);
        // A missing or hidden control is never clicked; the false result lets the caller fail.
        if (!c || !c->IsVisible())
            return false;
        const RECT rc = c->GetPos();
        // Clicks at the centre of the control's rectangle: for a rectangle spanning x from 100 to
        // 140, the click lands at x 120.
        host->Click(w->GetHWND(), (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
        host->RunUntilIdle();
        return true;
    }
    int Count(const std::string& call) const {
        // Counts whole-string matches only, so "OpenDevice DemoMouseV4" does not also count "KB
        // OpenDevice DemoKeyboard".
        return static_cast<int>(std::count(calls->calls.begin(), calls->calls.end(), call));
    }
    // The entries whose tiles show the selected (pressed) picture.
    static std::vector<int> MarkedTiles(CMainWnd* w) {
        // Tile i is paired with PresentDevices()[i], so this relies on the row listing tiles in
        // the same order as the present-device list. The result holds device-table indices, not
        // tile positions.
        std::vector<int> marked;
        auto* row = static_cast<CContainerUI*>(Find(w, L"device_item_hlayout"));
        for (int i = 0; row && i < row->GetCount(); ++i) {
            const int index = w->PresentDevices()[static_cast<std::size_t>(i)];
            const DevEntry& entry = w->Devices().m_QorDeive[static_cast<std::size_t>(index)];
            const std::wstring image = static_cast<CButtonUI*>(row->GetItemAt(i))->GetNormalImage().str();
            // Matching the end of the image string lets the button's image carry a leading part
            // before the entry's pushed-image name.
            if (image.ends_with(entry.PushedImage.str()))
                marked.push_back(index);
        }
        return marked;
    }
    // The device's write handle from the table. Tests compare it with g_hDevWr to see which device
    // the window now writes to.
    hid::Handle WriteHandle(CMainWnd* w, int index) {
        return w->Devices().m_QorDeive[static_cast<std::size_t>(index)].hDevWr;
    }

    std::shared_ptr<WrenfoldCalls> calls;
    // Set only when StartWrenfold ran with real pages; null otherwise.
    MacroPage* macroPage = nullptr;
};

TEST_F(WrenfoldTest, StartsOnTheConsoleWithOneButtonAndOneReaderPerPresentDevice) {
    // The devices are plugged before the window starts, so all four are found by its first scan.
    AddDevices({kVX4, kVX0, kLT1, kMAT1});
    CMainWnd* w = StartWrenfold();
    ASSERT_TRUE(w);
    EXPECT_EQ(win::GetClassName(w->GetHWND()), L"MainWnd");
    EXPECT_EQ(w->PresentDevices(), (std::vector<int>{kVX4, kVX0, kLT1, kMAT1}));
    EXPECT_EQ(Row(w), (std::vector<std::wstring>{L"btn_display0", L"btn_display1", L"btn_display2",
                                                 L"btn_display3"}));
    // Every present device gets a reader, in the same order as the present-device list.
    EXPECT_EQ(w->EventThreads().ReadDevices(), (std::vector<int>{kVX4, kVX0, kLT1, kMAT1}));
    EXPECT_TRUE(Selected(w, L"btn_console"));
    EXPECT_EQ(TabItem(w), 0);
    EXPECT_EQ(w->CurKind(), 0);
    // The kind tabs stay hidden until a device of that kind has been chosen.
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
    // Each case pairs a tile with the table entry, tab button, kind and tab page it should lead
    // to. For device kinds the page index is the kind plus one: mouse 1 gives page 2, keyboard 2
    // gives page 3, pad 3 gives page 4.
    struct Case {
        const wchar_t* button;
        int entry;
        const wchar_t* tab;
        int kind;
        int item;
    };
    // The order runs keyboard, mouse, pad, then the other mouse, so one step leaves the pad for a
    // mouse; the pad-save count below depends on that.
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
        // Each kind remembers its own chosen entry, and the tab buttons later return to it.
        EXPECT_EQ(w->SelectedOfKind(c.kind), c.entry);
        EXPECT_TRUE(Visible(w, c.tab));
        EXPECT_TRUE(Selected(w, c.tab));
        EXPECT_EQ(w->LastTabButton(), c.tab);
        EXPECT_EQ(TabItem(w), c.item);
        // Choosing a device also moves the global write handle to that device's own.
        EXPECT_EQ(g_hDevWr.load(), WriteHandle(w, c.entry));
    }
    // The tabs read as the kinds' own words, the pad's too; the tooltip
    // names the device.
    EXPECT_EQ(Find(w, L"btn_Null")->GetText(), L"Mouse");
    EXPECT_EQ(Find(w, L"btn_kb")->GetText(), L"Keyboard");
    EXPECT_EQ(Find(w, L"btn_pad")->GetText(), L"Pad");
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
    // A second click on the shown keyboard must not reopen its page; it only refreshes the key
    // state, so both counts stay at 1.
    ASSERT_TRUE(Click(w, L"btn_display1"));
    EXPECT_EQ(Count("KB OpenDevice DemoKeyboard"), 1);
    EXPECT_EQ(Count("KB RefreshKeyState"), 1);
    ASSERT_TRUE(Click(w, L"btn_display0")); // the mouse: leaving the keyboard saves it
    EXPECT_EQ(Count("KB SaveKBConfig"), 1);
    // Going to the macro tab stores the shown mouse's settings. It leaves the kind at 0 and shows
    // tab page 1.
    ASSERT_TRUE(Click(w, L"btn_Mac"));
    EXPECT_EQ(w->CurKind(), 0);
    EXPECT_EQ(TabItem(w), 1);
    EXPECT_TRUE(calls->Has("SaveMouseSettings"));
    // The keyboard tab returns to the keyboard chosen before, with its write handle, and without
    // opening the page again.
    ASSERT_TRUE(Click(w, L"btn_kb"));
    EXPECT_EQ(w->CurKind(), 2);
    EXPECT_EQ(w->CurDevIndex(), kLT1);
    EXPECT_EQ(g_hDevWr.load(), WriteHandle(w, kLT1));
    EXPECT_EQ(Count("KB OpenDevice DemoKeyboard"), 1);
    // Leaving for the console stores the keyboard a second time, once per departure.
    ASSERT_TRUE(Click(w, L"btn_console"));
    EXPECT_EQ(TabItem(w), 0);
    EXPECT_EQ(Count("KB SaveKBConfig"), 2);
}

TEST_F(WrenfoldTest, AKeyboardPluggedInGetsItsButtonAndReader) {
    // Passing false registers the keyboard without plugging it; its id is kept for the later Plug.
    const auto later = AddDevices({kLT1}, false);
    AddDevices({kVX4, kVX0});
    CMainWnd* w = StartWrenfold();
    EXPECT_EQ(Row(w).size(), 2u);
    sim->Plug(later[0]);
    // The arrival is handled asynchronously, so the test pumps until the row has grown rather than
    // checking at once.
    ASSERT_TRUE(PumpUntil([&] { return Row(w).size() == 3u; }));
    // The new device's reader is appended after the ones started at the scan.
    EXPECT_EQ(w->EventThreads().ReadDevices(), (std::vector<int>{kVX4, kVX0, kLT1}));
    ASSERT_TRUE(Click(w, L"btn_display2"));
    EXPECT_EQ(w->CurDevIndex(), kLT1);
}

TEST_F(WrenfoldTest, RemovingTheShownMouseReturnsToTheConsoleWithAConsistentSelection) {
    const auto ids = AddDevices({kVX4, kVX0, kLT1});
    CMainWnd* w = StartWrenfold();
    ASSERT_TRUE(Click(w, L"btn_display0")); // VX4
    ASSERT_EQ(w->CurKind(), 1);
    // Unplugs the mouse whose page is in front.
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
    // The only device is a keyboard; it is chosen before it is removed.
    const auto ids = AddDevices({kLT1});
    CMainWnd* w = StartWrenfold();
    ASSERT_TRUE(Click(w, L"btn_display0"));
    sim->Unplug(ids[0]);
    ASSERT_TRUE(PumpUntil([&] { return Row(w).empty(); }));
    // With nothing present, both the macro and console tabs are disabled and the view falls back
    // to page 0.
    EXPECT_FALSE(Find(w, L"btn_Mac")->IsEnabled());
    EXPECT_FALSE(Find(w, L"btn_console")->IsEnabled());
    EXPECT_FALSE(Visible(w, L"btn_kb"));
    EXPECT_EQ(TabItem(w), 0);
    EXPECT_TRUE(w->EventThreads().ReadDevices().empty());
}

TEST_F(WrenfoldTest, SharedLightingRowsFollowThePresentDevicesAndKeepAbsentValues) {
    // A value is stored for a name no present device has. It must survive the scan's rewrite of
    // the table.
    SetOption(L"PublicLed", L"Absent", L"7");
    AddDevices({kVX4, kLT1, kMAT1});
    CMainWnd* w = StartWrenfold();
    ASSERT_FALSE(calls->rows.empty());
    // Settings writes are flushed first, so the values the scan wrote can be read back from the
    // options.
    w->FlushSettingsWrites();
    for (const PublicLedRow& row : calls->rows) {
        SCOPED_TRACE(win::WideToUtf8(row.name.str()));
        int present = -1;
        // Finds the present device whose type string names this row, if any.
        for (int index : w->PresentDevices())
            if (w->Devices().m_QorDeive[static_cast<std::size_t>(index)].DevTypeString == row.name) {
                present = index;
                break;
            }
        // A present row shows the device's report word and stores it under the device's name. For
        // example, a report word of 5 is written as "5".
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
    // The absent name's stored 7 stays in the table even though no row shows a present device for
    // it.
    EXPECT_EQ(w->PublicLedTable().at(L"Absent"), 7);
}

TEST_F(WrenfoldTest, DeviceEventsOfEachKindReachTheirPage) {
    // The pad's key 8 (row 0, column 1) is released with 233: it switches the lighting.
    std::ofstream(dir.path() / "res/PadDock/DemoPad/Config/config.ini")
        << "[Config1]\nKD_0_1=30\nKU_0_1=233\n";
    // Turns on lighting control, without which the lighting key in the pad config would not be
    // asked to switch anything.
    SetOption(L"Set", L"OverallLightControlEn", L"1");
    const auto ids = AddDevices({kVX4, kLT1, kMAT1});
    CMainWnd* w = StartWrenfold();
    // The pad's key map is read at the start-up scan, from the config.ini written above.
    ASSERT_TRUE(w->KeyMapsOf(kMAT1));
    EXPECT_EQ(w->KeyMapsOf(kMAT1)->dockKeys.padKeyUp, (std::vector<int>{8}));
    // Shows the mouse page, so the mouse event below is delivered to it.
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
    // After waiting for a switch, a count of exactly 1 shows that neither the keyboard's key 8 nor
    // the pad's key 9 also switched the lighting.
    ASSERT_TRUE(PumpUntil([&] { return calls->Has("PublicLed ledSwitchSync"); }));
    EXPECT_EQ(Count("PublicLed ledSwitchSync"), 1);
}

TEST_F(WrenfoldTest, EveryPresentDevicesSettingsAreReadAtTheScanAndAKeyboardsFollowItsFile) {
    // The pad's saved mode, and the keyboard's key "1" (row 1, column 1:
    // key index 9) that switches the lighting once its page saved it so.
    const fs::path pad = dir.path() / "res/PadDock/DemoPad/Config/Padconfig.json";
    // The pad settings file is loaded, given mode 5 and saved before the window starts, so the
    // later arrival reads it.
    PadConfigData padSettings;
    padSettings.LoadPadConfig(pad);
    padSettings.curselmode = 5;
    ASSERT_TRUE(padSettings.SavePadConfig(pad));
    SetOption(L"Set", L"OverallLightControlEn", L"1");
    // The pad is registered unplugged, so it has no record at the first scan.
    const auto later = AddDevices({kMAT1}, false);
    const auto ids = AddDevices({kVX4, kLT1});
    CMainWnd* w = StartWrenfold();
    ASSERT_TRUE(w);
    // Each kind of record exists only for devices of that kind: a mouse has no keyboard record,
    // and a keyboard no pad record.
    EXPECT_EQ(w->KeyboardRecord(kVX4), nullptr);
    EXPECT_EQ(w->PadRecord(kLT1), nullptr);
    EXPECT_EQ(w->PadRecord(kMAT1), nullptr); // not present
    const KBConfigData* keyboard = w->KeyboardRecord(kLT1);
    ASSERT_TRUE(keyboard);
    // The keyboard record holds one key table per profile, kKBProfileCount in all.
    ASSERT_EQ(keyboard->m_ProfileKeys.size(), static_cast<std::size_t>(kKBProfileCount));
    const CDuiString key = L"btn_KBKey_1";
    ASSERT_EQ(keyboard->m_ProfileKeys[0].count(key), 1u);
    // The key must not switch the lighting yet, or the later check could pass without the file
    // being reread.
    EXPECT_NE(keyboard->m_ProfileKeys[0].at(key).code, 233);

    // A pad that arrives is read with the scan of its arrival.
    sim->Plug(later[0]);
    // The record is created by the scan that follows the plug, so the test pumps until it exists.
    ASSERT_TRUE(PumpUntil([&] { return w->PadRecord(kMAT1) != nullptr; }));
    EXPECT_EQ(w->PadRecord(kMAT1)->curselmode, 5);

    // The keyboard page saves the key with the lighting switch: the next key
    // event reads it into the keyboard's record and switches the lighting.
    KBConfigData saved = *w->KeyboardRecord(kLT1);
    // Every profile gets the lighting code, so the switch happens whichever profile is current.
    for (auto& profile : saved.m_ProfileKeys)
        profile.at(key).code = 233;
    ASSERT_TRUE(saved.SaveJson(CDuiString(L"./res/KeyboardDock/DemoKeyboard/Config/KBconfig.json")));
    // Clears the log so only a switch caused by the key event below is seen.
    calls->calls.clear();
    sim->InjectInput(ids[1], {6, 9, 0x80}, 0xFF00);
    ASSERT_TRUE(PumpUntil([&] { return calls->Has("PublicLed ledSwitchSync"); }));
    // The key event reread the saved file into the keyboard's record.
    EXPECT_EQ(w->KeyboardRecord(kLT1)->m_ProfileKeys[0].at(key).code, 233);
}

TEST_F(WrenfoldTest, AChosenKeyboardIsAskedForItsReport7OnItsOwnHandle) {
    const auto ids = AddDevices({kVX4, kLT1, kMAT1});
    CMainWnd* w = StartWrenfold();
    ASSERT_TRUE(Click(w, L"btn_display0")); // the mouse is shown first
    // Counts the 16-byte feature reads whose first byte, the report ID, is 7.
    const auto gets = [&](hid::sim::DeviceId id) {
        int n = 0;
        for (const auto& report : sim->ReportLog(id))
            if (report.type == hid::sim::ReportRecord::Type::GetFeature && report.bytes.size() == 16 &&
                report.bytes[0] == 7)
                ++n;
        return n;
    };
    // The logs are cleared after the mouse is shown, so only requests made by the later clicks are
    // counted.
    for (auto id : ids)
        sim->ClearLog(id);
    ASSERT_TRUE(Click(w, L"btn_display1"));
    EXPECT_EQ(gets(ids[1]), 1);
    EXPECT_EQ(gets(ids[0]), 0);
    // Choosing the pad sends no such request to the pad, and the keyboard's count stays at 1.
    ASSERT_TRUE(Click(w, L"btn_display2")); // a pad is not asked
    EXPECT_EQ(gets(ids[2]), 0);
    EXPECT_EQ(gets(ids[1]), 1);
}

TEST_F(WrenfoldTest, TheTileOfTheDeviceInFrontShowsSelected) {
    const auto later = AddDevices({kLT1}, false);
    const auto ids = AddDevices({kVX4, kVX0, kMAT1});
    // Row at the start: VX4, VX0, pad. So btn_display1 is VX0 and btn_display2 is the pad.
    CMainWnd* w = StartWrenfold();
    {
        // The pictures differ, or the mark could not be seen.
        const DevEntry& vx4 = w->Devices().m_QorDeive[kVX4];
        ASSERT_NE(vx4.NormalImage, vx4.PushedImage);
    }
    // The macro and console pages show no device, so no tile is marked.
    const std::vector<int> none;
    EXPECT_EQ(MarkedTiles(w), none); // the console shows no device
    struct Step {
        const char* what;
        std::function<bool()> act;
        std::vector<int> marked;
    };
    // The steps run in order on one window, and each depends on the selection left by the steps
    // before it.
    const Step steps[] = {
        {"VX0's tile", [&] { return Click(w, L"btn_display1"); }, {kVX0}},
        {"the pad's tile", [&] { return Click(w, L"btn_display2"); }, {kMAT1}},
        {"the macro tab", [&] { return Click(w, L"btn_Mac"); }, none},
        {"the mouse tab returns to VX0", [&] { return Click(w, L"btn_Null"); }, {kVX0}},
        {"a keyboard plugged in keeps the mark",
         [&] {
             sim->Plug(later[0]);
             return PumpUntil([&] { return Row(w).size() == 4u; });
         },
         {kVX0}},
        {"the keyboard's tile", [&] { return Click(w, L"btn_display2"); }, {kLT1}},
        {"the pad tab", [&] { return Click(w, L"btn_pad"); }, {kMAT1}},
        {"a mouse not shown removed keeps the mark",
         [&] {
             sim->Unplug(ids[0]);
             return PumpUntil([&] { return Row(w).size() == 3u; });
         },
         {kMAT1}},
        {"VX0's tile again", [&] { return Click(w, L"btn_display0"); }, {kVX0}},
        {"the shown mouse removed: the console, no mark",
         [&] {
             sim->Unplug(ids[1]);
             return PumpUntil([&] { return Row(w).size() == 2u; });
         },
         none},
        {"the console tab", [&] { return Click(w, L"btn_console"); }, none},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(step.act());
        EXPECT_EQ(MarkedTiles(w), step.marked);
        // ShownDevice is the one marked entry, or -1 when nothing is marked.
        EXPECT_EQ(w->ShownDevice(), step.marked.empty() ? -1 : step.marked.front());
    }
}

TEST_F(WrenfoldTest, MouseEventsReachTheShownPageAndEveryMousesOwnRecord) {
    // VX4's keys 8 and 9 of profile 1 switch the DPI level and the profile.
    const fs::path file = dir.path() / "res/MouseDock/DemoMouseV4/Config/MouseConfig.json";
    // The mouse's config JSON is edited on disk before start, so the window reads keys 8 and 9
    // with those values in all four slots.
    nlohmann::json config = nlohmann::json::parse(std::ifstream(file));
    config["mouseconfig"]["mousekey"]["btn_MouseKey_Click8"] = {6, 6, 6, 6};
    config["mouseconfig"]["mousekey"]["btn_MouseKey_Click9"] = {22, 22, 22, 22};
    std::ofstream(file) << config.dump(4);
    AddDevices({kVX4, kVX0});
    CMainWnd* w = StartWrenfold();
    // Reads back the mouse's stored DPI level and profile from the file after each case.
    const auto saved = [&] {
        const auto c = nlohmann::json::parse(std::ifstream(file))["mouseconfig"];
        return std::pair{c["mouseadv"]["cruseldpi"].get<int>(), c["mousemain"]["curporfile"].get<int>()};
    };
    // The file starts at level 1 and profile 0.
    ASSERT_EQ(saved(), (std::pair{1, 0}));
    struct Case {
        const char* what;
        bool shown;   // VX4's page in front
        UINT message; // WM_DEV_DPI_LEVEL or WM_DEV_PROFILE
        int key, value;
        const char* pageCall; // "" when the page is not told
        std::pair<int, int> file;
    };
    // The file is saved only when the key has the matching function and the value is in range. The
    // page is told only when VX4 is in front.
    const Case cases[] = {
        {"level 2 by a DPI key, page in front",
         true,
         brisling::WM_DEV_DPI_LEVEL,
         8,
         2,
         "SelectDpiLevel 2",
         {2, 0}},
        {"level 3 by a key without a DPI function: the page only",
         true,
         brisling::WM_DEV_DPI_LEVEL,
         1,
         3,
         "SelectDpiLevel 3",
         {2, 0}},
        {"a level beyond the list is not saved",
         true,
         brisling::WM_DEV_DPI_LEVEL,
         8,
         9,
         "SelectDpiLevel 9",
         {2, 0}},
        {"profile 2 by a profile key", true, brisling::WM_DEV_PROFILE, 9, 2, "SelectProfile 2", {2, 2}},
        {"profile 3 by a DPI key is not saved",
         true,
         brisling::WM_DEV_PROFILE,
         8,
         3,
         "SelectProfile 3",
         {2, 2}},
        {"level 0 while another mouse is shown: saved only",
         false,
         brisling::WM_DEV_DPI_LEVEL,
         8,
         0,
         "",
         {0, 2}},
        {"profile 1 while another mouse is shown", false, brisling::WM_DEV_PROFILE, 9, 1, "", {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // btn_display0 shows VX4 and btn_display1 shows VX0, so `shown` decides which mouse page
        // is in front.
        ASSERT_TRUE(Click(w, c.shown ? L"btn_display0" : L"btn_display1"));
        calls->calls.clear();
        // wParam packs the value into the low byte and the key above it. Key 8 with value 2 gives
        // 2 | 0x800 = 0x802. lParam names the mouse by table index.
        win::SendMessage(w->GetHWND(), c.message, static_cast<WPARAM>(c.value | (c.key << 8)), kVX4);
        std::vector<std::string> expected;
        if (*c.pageCall)
            expected.push_back(c.pageCall);
        EXPECT_EQ(calls->calls, expected);
        EXPECT_EQ(saved(), c.file);
    }
}

TEST_F(WrenfoldTest, TheSilentSwitchHidesOnlyWithBothAutostartOptions) {
    struct Case {
        const wchar_t* commandLine;
        const wchar_t* open;
        const wchar_t* hide;
        bool visible;
    };
    // Hiding needs the exact, case-sensitive "-silent" with both options on. "-SILENT" and a
    // switch after another argument do not hide.
    const Case cases[] = {
        {L"-silent", L"1", L"1", false},  {L"-silent", L"1", L"0", true}, {L"-silent", L"0", L"1", true},
        {L"-silent", L"0", L"0", true},   {L"", L"1", L"1", true},        {L"-SILENT", L"1", L"1", true},
        {L"x -silent", L"1", L"1", true},
    };
    AddDevices({kVX4});
    for (const Case& c : cases) {
        SCOPED_TRACE(win::WideToUtf8(std::wstring(c.commandLine) + L" open " + c.open + L" hide " + c.hide));
        SetOption(L"Set", L"AutomaticallyOpenEn", c.open);
        SetOption(L"Set", L"AutomaticallyHideEn", c.hide);
        // The style argument is the default one, given only so the command line can be passed.
        CMainWnd* w = StartWrenfold(0x96C80000, false, c.commandLine);
        ASSERT_TRUE(w);
        EXPECT_EQ(win::IsWindowVisible(w->GetHWND()), c.visible);
        EXPECT_EQ(w->IsHiddenInTray(), !c.visible);
        // Exactly one tray icon is expected whether the window is hidden or not.
        EXPECT_EQ(host->GetTrayIcons().size(), 1u); // hidden or not, the tray icon brings it back
        // Each window is destroyed and its messages drained before the next case starts.
        win::DestroyWindow(w->GetHWND());
        host->RunUntilIdle();
        MSG msg;
        while (win::PeekMessage(msg)) {
        }
        // The first-scan flag is cleared, so the next window scans as a fresh start would.
        g_FirstScanDone = 0;
    }
}

TEST_F(WrenfoldTest, TheAutostartCleanUpRemovesOnlyOurOwnEntry) {
    // The autostart folder in the test directory, holding ".desktop" entries.
    const fs::path autostart = dir.path() / "config/autostart";
    const std::string foreign = "[Desktop Entry]\nType=Application\nExec=/usr/bin/other -silent\n";
    struct Case {
        const char* what;
        const wchar_t* open;
        const wchar_t* softName;
        bool ours; // the entry named SoftName starts this program (else another one)
        bool kept;
    };
    // Cleanup happens only with autostart off, only for an entry that starts this program, and
    // only for a SoftName that is a plain file name.
    const Case cases[] = {
        {"off: our entry goes", L"0", L"Wrenfold", true, false},
        {"on: our entry stays", L"1", L"Wrenfold", true, true},
        {"off: another program's entry of that name stays", L"0", L"Wrenfold", false, true},
        {"off: a name that is no plain file name touches nothing", L"0", L"../autostart/Wrenfold", true,
         true},
    };
    AddDevices({kVX4});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty autostart folder.
        fs::remove_all(autostart);
        if (c.ours) {
            // Writes this program's own entry through the same function the program uses; the call
            // returns 1 on success.
            ASSERT_EQ(win::SetAutoStart(true, L"Wrenfold", true, win::CurrentProgramPath()), 1);
        } else {
            dir.Write("config/autostart/Wrenfold.desktop", foreign);
        }
        // An entry that is kept must come through byte for byte unchanged.
        const std::string before = testsupport::ScopedTempDir::Read(autostart / "Wrenfold.desktop");
        SetOption(L"Set", L"AutomaticallyOpenEn", c.open);
        SetOption(L"Set", L"SoftName", c.softName);
        CMainWnd* w = StartWrenfold();
        ASSERT_TRUE(w);
        EXPECT_EQ(fs::exists(autostart / "Wrenfold.desktop"), c.kept);
        if (c.kept) {
            EXPECT_EQ(testsupport::ScopedTempDir::Read(autostart / "Wrenfold.desktop"), before);
        }
        win::DestroyWindow(w->GetHWND());
        host->RunUntilIdle();
        MSG msg;
        while (win::PeekMessage(msg)) {
        }
        g_FirstScanDone = 0;
    }
}

TEST_F(WrenfoldTest, ALanguageFromTheSettingsWindowIsStoredAndShown) {
    AddDevices({kVX4});
    // The window starts in English. Its keyboard-tab text is kept to tell the two languages apart.
    SetOption(L"Set", L"Language", L"1"); // English
    CMainWnd* w = StartWrenfold();
    const std::wstring english = Find(w, L"btn_kb")->GetText().str();
    struct Step {
        const wchar_t* code;
        LPARAM option;
        bool chinese;
        const wchar_t* language;
        const wchar_t* option_;
        bool fullDisk = false;
    };
    // Codes are matched without regard to case. An unknown code changes nothing. The option passed
    // in lParam is stored as curLanguageOpt.
    const Step steps[] = {
        {L"LAN_CN", 3, true, L"0", L"3"},
        {L"lan_xx", 5, true, L"0", L"3"}, // unknown: nothing changes
        {L"lan_en", 1, false, L"1", L"1"},
        {L"lan_cn", 3, false, L"1", L"1", true}, // not stored: not switched to
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(win::WideToUtf8(s.code));
        // On the full-disk step, file size is capped at 16 bytes while the message is handled, so
        // the settings write fails. A language that cannot be stored is not switched to.
        std::optional<testsupport::ScopedFileSizeLimit> full;
        if (s.fullDisk)
            full.emplace(16);
        win::PostMessageText(w->GetHWND(), brisling::WM_CHANGE_LANGUAGE, s.code, s.option);
        host->RunUntilIdle();
        // The cap is lifted before the settings are read back.
        full.reset();
        // The shown text differs from the English one only while Chinese is in use.
        EXPECT_EQ(Find(w, L"btn_kb")->GetText() != english.c_str(), s.chinese);
        EXPECT_EQ(w->GetLanguageIndex(), s.chinese ? 0 : 1);
        EXPECT_EQ(Option(L"Set", L"Language"), s.language);
        EXPECT_EQ(Option(L"Set", L"curLanguageOpt"), s.option_);
    }
}

TEST_F(WrenfoldTest, APageMenuItemGoesToThePageOfTheDeviceInFront) {
    AddDevices({kVX4, kLT1, kMAT1});
    CMainWnd* w = StartWrenfold();
    ASSERT_TRUE(Click(w, L"btn_display2")); // the pad
    // Going from the pad to the keyboard stores the pad page before the keyboard page is
    // initialised, as the order check below confirms.
    ASSERT_TRUE(Click(w, L"btn_display1")); // the keyboard: the pad page is stored first
    const auto order = [&](const std::string& call) {
        return std::find(calls->calls.begin(), calls->calls.end(), call) - calls->calls.begin();
    };
    EXPECT_LT(order("Pad SavePadSettings"), order("KB InitKBPage"));
    calls->calls.clear();
    MenuCmd item{};
    std::wcscpy(item.szName, L"menu_import");
    // wParam carries a pointer to the menu item, which must stay alive during the send.
    win::SendMessage(w->GetHWND(), brisling::WM_MENU_CLICK, reinterpret_cast<WPARAM>(&item), 0);
    // The click reaches only the keyboard page, the page in front, with its device control as
    // sender.
    EXPECT_EQ(calls->calls, (std::vector<std::string>{"KB MyMenuClick KBDevice menu_import"}));
    // An item without a name is taken and goes nowhere.
    calls->calls.clear();
    MenuCmd unnamed{};
    win::SendMessage(w->GetHWND(), brisling::WM_MENU_CLICK, reinterpret_cast<WPARAM>(&unnamed), 0);
    EXPECT_TRUE(calls->calls.empty());
    // The unnamed item is not mistaken for exit, so the window stays open.
    EXPECT_TRUE(win::IsWindowVisible(w->GetHWND()));
}

TEST_F(WrenfoldTest, PopupResultsGoToThePageTheyNameAndDataWarningsUseThatPagesTexts) {
    AddDevices({kVX4, kLT1, kMAT1});
    CMainWnd* w = StartWrenfold();
    struct Case {
        UINT message;
        WPARAM target;
        std::vector<std::string> calls;
    };
    // wParam names the target page: 1 mouse, 2 keyboard, 3 pad, 4 shared lighting. Target 5
    // reaches no page. Value popups reach only the mouse and keyboard pages.
    const Case cases[] = {
        {brisling::WM_POPCOLOR_OK, 1, {"Mouse popcolor_ok 77"}},
        {brisling::WM_POPCOLOR_OK, 2, {"KB popcolor_ok 77"}},
        {brisling::WM_POPCOLOR_OK, 3, {"Pad popcolor_ok 77"}},
        {brisling::WM_POPCOLOR_OK, 4, {"PublicLed popcolor_ok 77"}},
        {brisling::WM_POPCOLOR_OK, 5, {}},
        {brisling::WM_POPSET_VALUE, 1, {"Mouse PopSetValue 77"}},
        {brisling::WM_POPSET_VALUE, 2, {"KB PopSetValue 77"}},
        {brisling::WM_POPSET_VALUE, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.message) + " target " + std::to_string(c.target));
        calls->calls.clear();
        win::SendMessage(w->GetHWND(), c.message, c.target, 77);
        EXPECT_EQ(calls->calls, c.calls);
    }

    struct Warning {
        UINT message;
        const wchar_t* section;
    };
    // Each data warning opens a message box whose text comes from that page's own section of the
    // language file.
    for (const Warning& warning :
         {Warning{WM_MAX_DATA_WARN, L"Mouse"}, Warning{brisling::WM_MAX_DATA_WARN_KB, L"Keyboard"}}) {
        SCOPED_TRACE(warning.message);
        win::SendMessage(w->GetHWND(), warning.message, 0, 0);
        host->RunUntilIdle();
        const HWND box = win::FindWindow(L"MsgWnd", nullptr);
        ASSERT_TRUE(box);
        CPaintManagerUI* pm = FindPaintManager(box);
        ASSERT_TRUE(pm && pm->FindControl(L"MessageText"));
        const CDuiString expected = LanguageText(warning.section, L"maxDataWarn");
        EXPECT_FALSE(expected.IsEmpty());
        EXPECT_EQ(pm->FindControl(L"MessageText")->GetText(), expected);
        // The box is destroyed so that the next FindWindow finds the new box, not the old one.
        win::DestroyWindow(box);
        host->RunUntilIdle();
    }
}

TEST_F(WrenfoldTest, CloseHidesToTheTrayAndTheTrayMenuExitEnds) {
    AddDevices({kVX4});
    CMainWnd* w = StartWrenfold();
    const HWND hwnd = w->GetHWND();
    // Closing hides the window to the tray instead of destroying it.
    win::SendMessage(hwnd, win::WM_CLOSE, 0, 0);
    EXPECT_TRUE(win::IsWindow(hwnd));
    EXPECT_FALSE(win::IsWindowVisible(hwnd));
    EXPECT_TRUE(w->IsHiddenInTray());
    MenuCmd exitItem{};
    std::wcscpy(exitItem.szName, L"exit");
    // The tray menu's exit item is the way that actually ends the window.
    win::SendMessage(hwnd, brisling::WM_MENU_CLICK, reinterpret_cast<WPARAM>(&exitItem), 0);
    host->RunUntilIdle();
    EXPECT_FALSE(win::IsWindow(hwnd));
}

TEST_F(WrenfoldTest, WithoutANotificationAreaCloseMinimises) {
    // With no notification area there is no tray to hide into, so closing minimises instead.
    host->SetTrayAvailable(false);
    AddDevices({kVX4});
    CMainWnd* w = StartWrenfold();
    const HWND hwnd = w->GetHWND();
    ASSERT_TRUE(w->PM().FindControl(L"btn_close"));
    // The close button's tooltip uses the minimise wording, and it must still differ from the
    // minimise button's own tooltip.
    EXPECT_EQ(w->PM().FindControl(L"btn_close")->GetToolTip(), LanguageText(L"OthersUI", L"tip_close_minimise"));
    EXPECT_NE(w->PM().FindControl(L"btn_close")->GetToolTip(), w->PM().FindControl(L"btn_min")->GetToolTip());
    for (const bool button : {false, true}) {
        SCOPED_TRACE(button ? "close button" : "window manager's close");
        if (button)
            ASSERT_TRUE(Click(w, L"btn_close"));
        else
            win::SendMessage(hwnd, win::WM_CLOSE, 0, 0);
        host->RunUntilIdle();
        EXPECT_TRUE(win::IsWindow(hwnd));
        EXPECT_TRUE(win::IsWindowVisible(hwnd));
        EXPECT_FALSE(w->IsHiddenInTray());
        EXPECT_TRUE(host->GetWindowState(hwnd).minimized);
        // The window is restored between the two routes, so each route is seen minimising from a
        // normal window.
        win::ShowWindow(hwnd, win::SW_RESTORE);
        host->RunUntilIdle();
    }
}

TEST_F(WrenfoldTest, AWindowCreatedHiddenStaysInTheTray) {
    AddDevices({kVX4});
    // Clearing the visible bit from the default style creates the window hidden.
    CMainWnd* w = StartWrenfold(0x96C80000 & ~win::WS_VISIBLE);
    ASSERT_TRUE(w);
    EXPECT_FALSE(win::IsWindowVisible(w->GetHWND()));
    EXPECT_TRUE(w->IsHiddenInTray());
    // An activate request brings it out of the tray and shows it.
    win::SendMessage(w->GetHWND(), brisling::WM_ACTIVATE_REQUEST, 0, 0);
    EXPECT_TRUE(win::IsWindowVisible(w->GetHWND()));
    EXPECT_FALSE(w->IsHiddenInTray());
}

TEST_F(WrenfoldTest, TheMouseAndMacroPagesWorkInWrenfoldsForm) {
    AddDevices({kVX4, kLT1});
    // Starts with the program's own mouse and macro pages instead of recording ones.
    CMainWnd* w = StartWrenfold(0x96C80000, true);
    ASSERT_TRUE(w);
    // One macro store: the pages bind keys on the macro page's own.
    ASSERT_NE(macroPage->GetMacroStore(), nullptr);
    // The keyboard page was given the macro page's own store, so both pages bind keys to the same
    // macros.
    EXPECT_EQ(calls->keyboardMacros, macroPage->GetMacroStore());

    ASSERT_TRUE(Click(w, L"btn_display0"));
    // The real mouse page is on tab page 2, the same page the recording pages use for a mouse.
    EXPECT_EQ(TabItem(w), 2);
    EXPECT_EQ(Find(w, L"lab_mouse_name")->GetText(), L"Zel VX4");
    EXPECT_EQ(w->CurDevIndex(), kVX4);
    EXPECT_FALSE(Visible(w, L"SoundOpt")); // no sound-reactive lighting

    ASSERT_TRUE(Click(w, L"btn_Mac"));
    EXPECT_EQ(TabItem(w), 1);
    auto* tree = static_cast<CContainerUI*>(Find(w, L"tre_Macro_GroupDisplay"));
    ASSERT_TRUE(tree);
    // The macro group tree holds at least one entry once the macro page is shown.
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
