// Brisling's main window on the headless host with sim devices: the device
// bar, the selection, hot-plug, device events, languages, the start
// switches, the hotkey, the double middle click and the orderly end.
#include "BrislingTestSupport.h"

#include "macro/MacroPlayback.h"
#include "mouse/MouseConfigFile.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/SyntheticInput.h"
#include "platform/win/Text.h"
#include "support/EditionProfiles.h"
#include "uikit/BrislingMessages.h"
#include "uikit/MsgWnd.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdio>
#include <fstream>

namespace brislingtest {
namespace {

using hid::sim::ToHex;

using Rows = std::vector<std::vector<std::wstring>>;

// Builds the expected names of one row of tiles from slot numbers, so {0, 3} gives btn_display0
// and btn_display3; the tables compare these with BarRows row by row.
std::vector<std::wstring> Names(std::initializer_list<int> devices) {
    std::vector<std::wstring> out;
    for (int d : devices)
        out.push_back(L"btn_display" + std::to_wstring(d));
    return out;
}

// A control the layout does not have counts as hidden, so the checks on deviceOption and blackWnd
// read false instead of dereferencing null.
bool Visible(CK317MainWnd* w, const wchar_t* name) {
    CControlUI* c = w->PM().FindControl(name);
    return c && c->IsVisible();
}

// One row of the device bar table: the models plugged before the start, the tile names expected in
// each row, and whether the device choice and the no-device cover should show.
struct BarCase {
    const char* name;
    std::vector<Demo> devices;
    std::vector<std::vector<std::wstring>> rows;
    bool choiceShown;
    bool noDevice;
};

// Printed by name: a parameterised test keeps its name from build to build.
void PrintTo(const BarCase& c, std::ostream* os) {
    *os << c.name;
}

class DeviceBarTest : public BrislingTest, public ::testing::WithParamInterface<BarCase> {};

// Every device is added to the simulator before Start, so all of them are present when the window
// first enumerates; none arrives by hot-plug here.
TEST_P(DeviceBarTest, ShowsThePresentDevicesInRowsOfThree) {
    const BarCase& c = GetParam();
    for (Demo d : c.devices)
        sim->AddDevice(DemoSpec(d));
    CK317MainWnd* w = Start();
    ASSERT_TRUE(w);
    // The tile number is the model's fixed slot, not its position among the plugged devices: in
    // the "one" case kVX0 alone still gives btn_display3.
    EXPECT_EQ(BarRows(w), c.rows);
    EXPECT_EQ(Visible(w, L"deviceOption"), c.choiceShown);
    EXPECT_EQ(Visible(w, L"blackWnd"), c.noDevice);
    EXPECT_EQ(w->HasPresentDevice(), !c.noDevice);
    EXPECT_EQ(w->NoDeviceBox() != nullptr, c.noDevice);
    // The tab button is enabled exactly when a device is present, in every case of the table.
    EXPECT_EQ(Find(w, L"btn_Null")->IsEnabled(), !c.noDevice);
    if (!c.noDevice) {
        // The tile, the page, Set.ini and the write handle name one mouse.
        const int selected = w->GetSelDevice();
        // m_QorDeive is indexed by the slot that GetSelDevice answers, and that entry must be a
        // mouse; the same slot is stored in Set.ini as curDeviceID.
        EXPECT_EQ(w->Devices().m_QorDeive[static_cast<std::size_t>(selected)].DevType, DeviceKind::Mouse);
        EXPECT_EQ(Option(L"Device", L"curDeviceID"), std::to_wstring(selected));
        EXPECT_EQ(g_hDevWr.load(), w->Devices().m_QorDeive[static_cast<std::size_t>(selected)].hDevWr);
    }
    if (c.noDevice) {
        EXPECT_EQ(g_hDevWr.load(), hid::kInvalidHandle); // no handle of an absent device
        // The no-device box is a window of its own, so its text is read through the paint manager
        // found from its HWND and compared with the language file's NoDevice text.
        CPaintManagerUI* box = FindPaintManager(w->NoDeviceBox()->GetHWND());
        EXPECT_EQ(box->FindControl(L"MessageText")->GetText(), LanguageText(L"Mouse", L"NoDevice"));
    }
}

// The name generator reuses each case's name, which gtest accepts only when it holds letters,
// digits and underscores; PrintTo prints the same names.
INSTANTIATE_TEST_SUITE_P(
    Table, DeviceBarTest,
    // Only the mice Brisling configures are tiles; with several and none
    // remembered the first is selected and shown, so no choice is asked.
    ::testing::Values(
        BarCase{"six", {kVX4, kVX2C, kVX2P, kVX0, kLT1, kMAT1}, {Names({0, 1, 2}), Names({3})}, false, false},
        BarCase{"four", {kVX4, kVX2C, kVX2P, kVX0}, {Names({0, 1, 2}), Names({3})}, false, false},
        BarCase{"one", {kVX0}, {Names({3})}, false, false}, BarCase{"none", {}, {}, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Clicking tile 3 stores the slot both as curDeviceID and under the model's own keys (ZQ-VX0En set
// to 1, ZQ-VX0 set to 3), opens that model's page, and moves the event reader and the write handle
// to slot 3.
TEST_F(BrislingTest, AClickOnADeviceButtonSelectsAndRemembersIt) {
    AddDevices({kVX4, kVX2C, kVX2P, kVX0});
    CK317MainWnd* w = Start();
    ASSERT_TRUE(Click(w, L"btn_display3"));
    EXPECT_EQ(w->GetSelDevice(), 3);
    EXPECT_EQ(Option(L"Device", L"curDeviceID"), L"3");
    EXPECT_EQ(Option(L"Device", L"ZQ-VX0En"), L"1");
    EXPECT_EQ(Option(L"Device", L"ZQ-VX0"), L"3");
    EXPECT_TRUE(pages->Has("OpenDevice DemoMouseV0"));
    EXPECT_TRUE(pages->Has("InitMousePage"));
    EXPECT_FALSE(Visible(w, L"deviceOption"));
    EXPECT_EQ(g_hDevWr.load(), w->Devices().m_QorDeive[3].hDevWr);
    ASSERT_TRUE(w->EventThreads().CurrentReader());
    EXPECT_EQ(w->EventThreads().CurrentReader()->Setup().deviceId, 3);
}

// The three Set.ini keys are written before Start, so the start picks slot 2 with no question
// asked; slot 2's page is DemoMouseV3, so slot numbers and page folder names differ and the test
// pins both.
TEST_F(BrislingTest, TheRememberedDeviceIsSelectedAtStart) {
    AddDevices({kVX4, kVX2C, kVX2P, kVX0});
    SetOption(L"Device", L"ZQ-VX2PEn", L"1");
    SetOption(L"Device", L"ZQ-VX2P", L"2");
    SetOption(L"Device", L"curDeviceID", L"2");
    CK317MainWnd* w = Start();
    EXPECT_EQ(w->GetSelDevice(), 2);
    EXPECT_FALSE(Visible(w, L"deviceOption"));
    EXPECT_TRUE(pages->Has("OpenDevice DemoMouseV3"));
    EXPECT_EQ(w->EventThreads().CurrentReader()->Setup().deviceId, 2);
}

// AddDevices with false registers the second model without plugging it, so the start sees one
// device; later holds its simulator id for Plug. The bar changes only once the hot-plug is pumped,
// hence PumpUntil.
TEST_F(BrislingTest, ASecondDevicePluggedInJoinsTheBarAndTheSelectionStays) {
    AddDevices({kVX4});
    const auto later = AddDevices({kVX0}, false);
    CK317MainWnd* w = Start();
    EXPECT_EQ(w->GetSelDevice(), 0); // the only device is chosen and remembered
    EXPECT_EQ(Option(L"Device", L"ZQ-VX4En"), L"1");
    sim->Plug(later[0]);
    ASSERT_TRUE(PumpUntil([&] { return BarRows(w) == Rows{Names({0, 3})}; }));
    EXPECT_EQ(w->GetSelDevice(), 0);
    EXPECT_FALSE(Visible(w, L"deviceOption"));
    EXPECT_EQ(w->EventThreads().CurrentReader()->Setup().deviceId, 0);
}

// The call log is cleared after the start so that only what the plug and unplug of the other model
// cause is checked, and that must be nothing.
TEST_F(BrislingTest, AnotherDeviceComingAndGoingLeavesTheShownMousesPageAndProfileAlone) {
    AddDevices({kVX4});
    const auto other = AddDevices({kVX0}, false);
    CK317MainWnd* w = Start();
    ASSERT_EQ(w->GetSelDevice(), 0);
    pages->calls.clear();
    sim->Plug(other[0]);
    ASSERT_TRUE(PumpUntil([&] { return BarRows(w) == Rows{Names({0, 3})}; }));
    sim->Unplug(other[0]);
    ASSERT_TRUE(PumpUntil([&] { return BarRows(w) == Rows{Names({0})}; }));
    EXPECT_EQ(w->GetSelDevice(), 0);
    // The page shows the profile its mouse is on: none is chosen for it,
    // and it is not loaded again.
    EXPECT_EQ(pages->calls, std::vector<std::string>{});
}

// A plain window titled PopColorWnd is made and both macro flags are set to 1 so the unplug can be
// seen to close the window by its title and zero the flags. ClearLog first lets SetReports show
// only reports sent after the unplug.
TEST_F(BrislingTest, RemovingTheSelectedDeviceClearsTheFlagsClosesItsWindowsAndAsksForADevice) {
    const auto ids = AddDevices({kVX4});
    CK317MainWnd* w = Start();
    ASSERT_EQ(w->GetSelDevice(), 0);
    win::WindowCreateParams params;
    params.title = L"PopColorWnd";
    HWND colour = win::CreateWindowEx(params);
    MacroPlayback::Instance().g_MacroStart = 1;
    MacroPlayback::Instance().g_MacroHeld = 1;
    sim->ClearLog(ids[0]);
    sim->Unplug(ids[0]);
    ASSERT_TRUE(PumpUntil([&] { return !w->HasPresentDevice(); }));
    EXPECT_EQ(MacroPlayback::Instance().g_MacroStart, 0);
    EXPECT_EQ(MacroPlayback::Instance().g_MacroHeld, 0);
    EXPECT_FALSE(win::IsWindow(colour));
    EXPECT_TRUE(Visible(w, L"blackWnd"));
    EXPECT_TRUE(w->NoDeviceBox());
    EXPECT_EQ(g_hDevWr.load(), hid::kInvalidHandle);
    EXPECT_TRUE(sim->SetReports(ids[0]).empty()); // no save command to a device that went away
    EXPECT_TRUE(BarRows(w).empty());
}

// The player the main window starts plays a macro by the selected device:
// as input reports to a device that plays macros itself (IsStore 4), as
// synthetic key events for an older one; what it pressed is released.
struct PlayerCase {
    // The model to play on, the reports it must receive as hex text in order (empty when none),
    // and whether two synthetic key events are expected instead.
    Demo device;
    std::vector<std::string> deviceReports; // keys and buttons reports
    bool synthetic;
};

// Printed by name: a parameterised test keeps its name from build to build.
void PrintTo(const PlayerCase& c, std::ostream* os) {
    // Indexed directly by the Demo value, so the names follow the order of Demo's values.
    static const char* const names[] = {"VX4", "VX2C", "VX2P", "VX0", "LT1", "MAT1"};
    *os << names[c.device];
}

class MainWindowPlayer : public BrislingTest, public ::testing::WithParamInterface<PlayerCase> {};

// The recording input service is installed before the start so the player's synthetic events are
// captured, and removed at the end so later tests do not record into it.
TEST_P(MainWindowPlayer, PlaysOnTheDeviceOrAsSyntheticInput) {
    const PlayerCase& c = GetParam();
    auto input = std::make_shared<win::RecordingSyntheticInput>();
    win::SetSyntheticInputService(input);
    const auto ids = AddDevices({c.device});
    Start();
    MacroStepTable macro;
    // With rptType kLoopCount and macRpt 1 the single step (num 1) is played once.
    macro.rptType = kLoopCount;
    macro.macRpt = 1;
    macro.num = 1;
    macro.macVal[0] = 4; // A, pressed and left held
    macro.macSta[0] = 1;
    macro.macDly[0] = 1;
    // Keeps, as hex text in order, only the reports whose second byte is 0x15 or 0x16, so other
    // reports the model receives do not disturb the comparison with deviceReports.
    auto keyReports = [&] {
        std::vector<std::string> out;
        for (const auto& r : sim->SetReports(ids[0]))
            if (r.bytes.size() > 1 && (r.bytes[1] == 0x15 || r.bytes[1] == 0x16))
                out.push_back(ToHex(r.bytes));
        return out;
    };
    MacroPlayback::Instance().Load(macro);
    MacroPlayback::Instance().Press();
    // Two events on the synthetic path, a press and its release; the model that plays on its own
    // gets none. PumpUntil waits until the reports and the event count both match.
    const std::size_t events = c.synthetic ? 2 : 0;
    ASSERT_TRUE(
        PumpUntil([&] { return keyReports() == c.deviceReports && input->Events().size() == events; }));
    if (c.synthetic) {
        // The same key goes down and then up with KEYEVENTF_KEYUP, so the held key is released
        // when the macro ends.
        EXPECT_EQ(input->Events()[0].key, (win::SyntheticKey{0x41, 0x1E, 0}));
        EXPECT_EQ(input->Events()[1].key, (win::SyntheticKey{0x41, 0x1E, win::KEYEVENTF_KEYUP}));
    }
    win::SetSyntheticInputService(nullptr);
}

// VX4 receives three matching reports and no synthetic events; VX0 receives no matching report and
// two synthetic events.
INSTANTIATE_TEST_SUITE_P(Devices, MainWindowPlayer,
                         ::testing::Values(PlayerCase{kVX4,
                                                      {"07 15 04 00 00 00 00 00", "07 16 04 FF 00 00 00 00",
                                                       "07 15 00 00 00 00 00 00"},
                                                      false},
                                           PlayerCase{kVX0, {}, true}));

// Closing hides the window to the tray; an unplug while hidden must not raise the no-device box,
// and the box appears only once a tray double-click brings the window back.
TEST_F(BrislingTest, HiddenInTheTrayLosingTheLastDeviceShowsNoBox) {
    const auto ids = AddDevices({kVX4});
    CK317MainWnd* w = Start();
    ASSERT_TRUE(Click(w, L"btn_close"));
    EXPECT_TRUE(w->IsHiddenInTray());
    EXPECT_FALSE(win::IsWindowVisible(w->GetHWND()));
    sim->Unplug(ids[0]);
    ASSERT_TRUE(PumpUntil([&] { return !w->HasPresentDevice(); }));
    EXPECT_FALSE(w->NoDeviceBox());
    ASSERT_EQ(host->GetTrayIcons().size(), 1u);
    host->TrayEvent(host->GetTrayIcons()[0].id, win::WM_LBUTTONDBLCLK); // back from the tray
    host->RunUntilIdle();
    EXPECT_FALSE(w->IsHiddenInTray());
    EXPECT_TRUE(win::IsWindowVisible(w->GetHWND()));
    EXPECT_TRUE(w->NoDeviceBox());
}

// A desktop without a notification area: a window hidden to the tray could
// be reached again only by a second start, so closing (and a start that
// asks to hide) minimises it instead.
TEST_F(BrislingTest, WithoutANotificationAreaCloseAndAHiddenStartMinimise) {
    // Turned off before Start, so the window is created on a host without a notification area.
    host->SetTrayAvailable(false);
    AddDevices({kVX4});
    CK317MainWnd* w = Start();
    // The close button's tooltip says what it does here.
    ASSERT_TRUE(w->PM().FindControl(L"btn_close"));
    EXPECT_EQ(w->PM().FindControl(L"btn_close")->GetToolTip(), LanguageText(L"OthersUI", L"tip_close_minimise"));
    EXPECT_NE(w->PM().FindControl(L"btn_close")->GetToolTip(), w->PM().FindControl(L"btn_min")->GetToolTip());
    ASSERT_TRUE(Click(w, L"btn_close"));
    EXPECT_FALSE(w->IsHiddenInTray());
    EXPECT_TRUE(win::IsWindowVisible(w->GetHWND()));
    EXPECT_TRUE(host->GetWindowState(w->GetHWND()).minimized);
    // The first window is destroyed and its messages drained so the second Start, with -silent and
    // both start switches on, begins on its own.
    win::DestroyWindow(w->GetHWND());
    host->RunUntilIdle();

    SetOption(L"Set", L"AutomaticallyOpenEn", L"1");
    SetOption(L"Set", L"AutomaticallyHideEn", L"1");
    // -silent with both switches on hides the window to the tray where there is one (see
    // SilentStartWindow); here it is minimised and stays visible.
    w = Start(L"-silent");
    EXPECT_FALSE(w->IsHiddenInTray());
    EXPECT_TRUE(win::IsWindowVisible(w->GetHWND()));
    EXPECT_TRUE(host->GetWindowState(w->GetHWND()).minimized);
    EXPECT_EQ(w->PM().FindControl(L"btn_close")->GetToolTip(), LanguageText(L"OthersUI", L"tip_close_minimise"));
    EXPECT_NE(w->PM().FindControl(L"btn_close")->GetToolTip(), w->PM().FindControl(L"btn_min")->GetToolTip());
}

TEST_F(BrislingTest, WithANotificationAreaTheCloseButtonSaysItClosesToTheTray) {
    AddDevices({kVX4});
    CK317MainWnd* w = Start();
    ASSERT_TRUE(w->PM().FindControl(L"btn_close"));
    EXPECT_EQ(w->PM().FindControl(L"btn_close")->GetToolTip(), LanguageText(L"OthersUI", L"tip_close"));
    EXPECT_NE(LanguageText(L"OthersUI", L"tip_close"), LanguageText(L"OthersUI", L"tip_minimise"));
}

// The device's reader must exist before the report is injected; the page call arrives only after
// pumping, so PumpUntil waits for it.
TEST_F(BrislingTest, AnInputReportOfTheMouseBecomesADpiLevelOnThePage) {
    const auto ids = AddDevices({kVX4});
    CK317MainWnd* w = Start();
    ASSERT_TRUE(w->EventThreads().CurrentReader());
    // Key 2 released with level 3 (this mouse has a long-hold feature on:
    // the state is taken as it comes).
    sim->InjectInput(ids[0], {6, 242, 0x83}, 0xFF00);
    ASSERT_TRUE(PumpUntil([&] { return pages->Has("SelectDpiLevel 3"); }));
}

// A DPI level the mouse reports: the page selects it, the settings keep it
// only when the button is a DPI key, and the notification shows the level
// the mouse reported (1-based, with that level's DPI) in either case.
struct DpiReportCase {
    const char* name;
    int code;     // button 3's function
    int saved;    // the saved level before the report
    int reported; // the level the mouse reports
    int kept;     // the saved level after it
};

// Printed by name: a parameterised test keeps its name from build to build.
void PrintTo(const DpiReportCase& c, std::ostream* os) {
    *os << c.name;
}

class DpiReport : public BrislingTest, public ::testing::WithParamInterface<DpiReportCase> {};

// VX4's MouseConfig.json is rewritten before the start so the window reads the prepared record:
// profile 0, the saved level, every level enabled so the reported one is never skipped, and button
// 3's function set to the case's code.
TEST_P(DpiReport, TheNotificationShowsTheReportedLevel) {
    const DpiReportCase& c = GetParam();
    const fs::path file = "res/MouseDock/DemoMouseV4/Config/MouseConfig.json";
    MouseConfigData record;
    ASSERT_TRUE(LoadMouseConfigFile(record, file, testsupport::CurrentProfile()));
    record.CurProfile = 0;
    record.CurSelDpi = c.saved;
    for (MouseDpiLevel& level : record.DpiList)
        level.Enable = 1;
    record.KeyLists[0][CDuiString(L"btn_MouseKey_Click3")].Code = c.code;
    ASSERT_TRUE(SaveMouseConfigFile(record, file, testsupport::CurrentProfile()));
    // The test relies on DpiPopEn already being 1 in Set.ini; it asserts the value rather than
    // setting it.
    ASSERT_EQ(Option(L"Set", L"DpiPopEn"), L"1");
    const auto ids = AddDevices({kVX4});
    CK317MainWnd* w = Start();
    ASSERT_TRUE(w->EventThreads().CurrentReader());
    // The level's DPI as the mouse's gear map names it.
    MouseConfigData features;
    features.ReadDeviceFeature(CDuiString(L"./res/MouseDock/DemoMouseV4"), testsupport::CurrentProfile());
    // The expected DPI text is the reported level's gear value looked up in the gear map
    // ReadDeviceFeature loads from the model's folder; the first name of that gear is used.
    const int gear = record.DpiList[static_cast<std::size_t>(c.reported)].Value;
    ASSERT_TRUE(features.GearMap.count(gear));
    const std::wstring dpi = features.GearMap.at(gear).front().str();

    // Key 4 (button 3) released with the level in the state's low bits.
    sim->InjectInput(ids[0], {6, 244, static_cast<std::uint8_t>(0x80 | c.reported)}, 0xFF00);
    // A text of the notification while it is shown.
    const auto pushText = [](const wchar_t* name) {
        // Empty text while no CPopPush window exists or it is hidden, so the wait below holds
        // until the notification is on screen.
        const HWND push = win::FindWindow(L"CPopPush", nullptr);
        CPaintManagerUI* pm = push && win::IsWindowVisible(push) ? FindPaintManager(push) : nullptr;
        CControlUI* control = pm ? pm->FindControl(name) : nullptr;
        return control ? control->GetText().str() : std::wstring();
    };
    // The injected state byte is 0x80 | reported, e.g. 0x85 for level 5, and the notification
    // shows the level 1-based, so reported 5 is shown as "6".
    const std::wstring shown = std::to_wstring(c.reported + 1);
    ASSERT_TRUE(PumpUntil([&] {
        return pages->Has("SelectDpiLevel " + std::to_string(c.reported)) && !pushText(L"dpilevel").empty();
    }));
    EXPECT_EQ(pushText(L"dpilevel"), shown);
    EXPECT_EQ(pushText(L"dpivalue"), dpi);
    MouseConfigData saved;
    ASSERT_TRUE(LoadMouseConfigFile(saved, file, testsupport::CurrentProfile()));
    // For dpiUp (code 11) and dpiCycleToTheTop (code 6) the saved level becomes the reported one;
    // codes 4 and 2 leave the saved levels 1 and 4 as they were.
    EXPECT_EQ(saved.CurSelDpi, c.kept);
}

// A report above and one below the saved level are both tried for a button that is no DPI key, and
// both leave the saved level unchanged.
INSTANTIATE_TEST_SUITE_P(Table, DpiReport,
                         ::testing::Values(DpiReportCase{"notADpiKeyAbove", 4, 1, 3, 1},
                                           DpiReportCase{"notADpiKeyBelow", 2, 4, 0, 4},
                                           DpiReportCase{"dpiUp", 11, 1, 2, 2},
                                           DpiReportCase{"dpiCycleToTheTop", 6, 0, 5, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

// One DPI function case: the function code sent, the saved level before, the enable flag of each
// of the six levels, and the level expected in MouseConfig.json afterwards.
struct DpiCase {
    const char* name;
    int code;
    int current;
    std::array<int, 6> enabled;
    int stored;
    bool selected; // the page was asked to select the stored level
};

// Printed by name: a parameterised test keeps its name from build to build.
void PrintTo(const DpiCase& c, std::ostream* os) {
    *os << c.name;
}

class DeviceDpiFunctions : public BrislingTest, public ::testing::WithParamInterface<DpiCase> {};

// VX0 alone occupies slot 3; the message carries the function code in wParam and 3 in lParam, the
// slot GetSelDevice answers, and RunUntilIdle handles it before the file is read back.
TEST_P(DeviceDpiFunctions, StepToTheNextEnabledLevelAndTellTheDevice) {
    const DpiCase& c = GetParam();
    const auto ids = AddDevices({kVX0});
    const fs::path file = "res/MouseDock/DemoMouseV0/Config/MouseConfig.json";
    MouseConfigData record;
    ASSERT_TRUE(LoadMouseConfigFile(record, file, testsupport::CurrentProfile()));
    for (int i = 0; i < 6; ++i)
        record.DpiList[static_cast<std::size_t>(i)].Enable = c.enabled[static_cast<std::size_t>(i)];
    record.CurSelDpi = c.current;
    ASSERT_TRUE(SaveMouseConfigFile(record, file, testsupport::CurrentProfile()));
    CK317MainWnd* w = Start();
    ASSERT_EQ(w->GetSelDevice(), 3);
    // Cleared after the start so the last report is the one the message produced; a report must be
    // sent even when the level does not change.
    sim->ClearLog(ids[0]);
    win::PostMessage(w->GetHWND(), brisling::WM_DEV_CONFIG_CHANGED, static_cast<WPARAM>(c.code), 3);
    host->RunUntilIdle();
    MouseConfigData saved;
    ASSERT_TRUE(LoadMouseConfigFile(saved, file, testsupport::CurrentProfile()));
    EXPECT_EQ(saved.CurSelDpi, c.stored) << c.name;
    EXPECT_EQ(pages->Has("SelectDpiLevel " + std::to_string(c.stored)), c.selected) << c.name;
    const auto reports = sim->SetReports(ids[0]);
    ASSERT_FALSE(reports.empty()) << c.name;
    // Only the first four bytes are compared; the last of them carries the stored level in its low
    // digit, e.g. stored 2 gives "07 09 00 82".
    EXPECT_EQ(ToHex(reports.back().bytes).substr(0, 11), "07 09 00 8" + std::to_string(c.stored)) << c.name;
}

// With levels 1 and 4 disabled: up from 0 skips 1 and stores 2; up at 5 stays; down from 3 goes to
// 2; cycle from 5 wraps to 0. With no enabled level below 3, or none enabled at all, the level is
// kept, and a kept level is not selected on the page again.
INSTANTIATE_TEST_SUITE_P(
    Table, DeviceDpiFunctions,
    ::testing::Values(DpiCase{"upSkipsDisabled", 11, 0, {1, 0, 1, 1, 0, 1}, 2, true},
                      DpiCase{"upAtTheTop", 11, 5, {1, 0, 1, 1, 0, 1}, 5, false},
                      DpiCase{"down", 12, 3, {1, 0, 1, 1, 0, 1}, 2, true},
                      DpiCase{"downAtZero", 12, 0, {1, 0, 1, 1, 0, 1}, 0, false},
                      DpiCase{"downWithNoLevelBelowKeepsTheLevel", 12, 3, {0, 0, 0, 1, 1, 1}, 3, false},
                      DpiCase{"cycleWraps", 6, 5, {1, 0, 1, 1, 0, 1}, 0, true},
                      DpiCase{"cycleNoneEnabled", 6, 2, {0, 0, 0, 0, 0, 0}, 2, false}),
    [](const auto& info) { return std::string(info.param.name); });

// VX2P alone takes slot 2, sent in lParam; codes 29, 34 and 39 each produce exactly one report,
// while 40 and 12 produce none. The log is cleared before each code so reports do not carry over.
TEST_F(BrislingTest, AConsumerKeyGoesToTheSelectedDeviceOnlyForKnownCodes) {
    const auto ids = AddDevices({kVX2P});
    CK317MainWnd* w = Start();
    for (const auto& [code, expected] : std::vector<std::pair<int, std::string>>{
             {29, "07 17 02 23"}, {34, "07 17 00 B6"}, {39, "07 17 00 B7"}, {40, ""}, {12, ""}}) {
        sim->ClearLog(ids[0]);
        win::PostMessage(w->GetHWND(), brisling::WM_DEV_CONSUMER_KEY, static_cast<WPARAM>(code), 2);
        host->RunUntilIdle();
        const auto reports = sim->SetReports(ids[0]);
        if (expected.empty()) {
            EXPECT_TRUE(reports.empty()) << code;
        } else {
            ASSERT_EQ(reports.size(), 1u) << code;
            EXPECT_EQ(ToHex(reports[0].bytes).substr(0, 11), expected) << code;
        }
    }
}

// The Chinese file holds only the window name and the tab text. LAN_CN matches lan_cn whatever its
// case and stores 0; lan_fr is known but has no file, so English shows while 2 is stored; lan_xx
// is unknown and leaves the texts and the stored 2 as they were.
TEST_F(BrislingTest, ALanguageSwitchChangesTextsWindowNameAndTrayTipAndUnshippedLanguagesFallBack) {
    AddDevices({kVX4});
    dir.Write("res/Language/lan_cn.ini",
              "[WindowName]\nWindowName=Brisling CN\n[OthersUI]\ntab_device=设备\n");
    CK317MainWnd* w = Start();
    EXPECT_EQ(Find(w, L"btn_Null")->GetText(), L"Device");
    struct Step {
        const wchar_t* code;
        const wchar_t* tab;
        const wchar_t* windowName;
        const wchar_t* stored;
    };
    const Step steps[] = {
        {L"LAN_CN", L"设备", L"Brisling CN", L"0"},
        {L"lan_fr", L"Device", L"Brisling", L"2"}, // known, not shipped: English
        {L"lan_xx", L"Device", L"Brisling", L"2"}, // unknown: nothing changes
    };
    for (const Step& s : steps) {
        win::PostMessageText(w->GetHWND(), brisling::WM_CHANGE_LANGUAGE, s.code, 0);
        host->RunUntilIdle();
        EXPECT_EQ(Find(w, L"btn_Null")->GetText(), s.tab);
        // The window title and the tray icon's tip both follow the language's WindowName.
        EXPECT_EQ(win::GetWindowText(w->GetHWND()), s.windowName);
        ASSERT_EQ(host->GetTrayIcons().size(), 1u);
        EXPECT_EQ(host->GetTrayIcons()[0].tip, s.windowName);
        EXPECT_EQ(Option(L"Set", L"Language"), s.stored);
    }
}

// Each filler line is over 40 characters, so 300 of them push the section past 8192 bytes;
// tab_device comes last, so a read that stopped early would not find it.
TEST_F(BrislingTest, ALanguageSectionLongerThan4096CharactersIsReadWhole) {
    std::string others = "[WindowName]\nWindowName=Brisling\n[OthersUI]\n";
    for (int i = 0; i < 300; ++i)
        others += "filler_key_" + std::to_string(i) + "=some text that fills the section\n";
    others += "tab_device=Device (last entry)\n";
    ASSERT_GT(others.size(), 8192u);
    dir.Write("res/Language/lan_en.ini", others);
    CK317MainWnd* w = Start();
    EXPECT_EQ(Find(w, L"btn_Null")->GetText(), L"Device (last entry)");
}

struct SilentCase {
    const wchar_t* commandLine;
    const wchar_t* open;
    const wchar_t* hide;
    bool visible;
};

// Printed by name: a parameterised test keeps its name from build to build.
void PrintTo(const SilentCase& c, std::ostream* os) {
    *os << "command line '" << win::WideToUtf8(c.commandLine) << "' open " << win::WideToUtf8(c.open) << " hide " << win::WideToUtf8(c.hide);
}

class SilentStartWindow : public BrislingTest, public ::testing::WithParamInterface<SilentCase> {};

// The window hides only for -silent with both switches at 1; upper-case -SILENT and an empty
// command line show it. The autostart entry, named from SoftName, exists exactly when
// AutomaticallyOpenEn is 1, whatever the command line or the hide switch.
TEST_P(SilentStartWindow, HidesOnlyWhenAskedAndTheFlagFollowsTheWindow) {
    const SilentCase& c = GetParam();
    AddDevices({kVX4});
    SetOption(L"Set", L"AutomaticallyOpenEn", c.open);
    SetOption(L"Set", L"AutomaticallyHideEn", c.hide);
    SetOption(L"Set", L"SoftName", L"Brisling");
    CK317MainWnd* w = Start(c.commandLine);
    EXPECT_EQ(win::IsWindowVisible(w->GetHWND()), c.visible);
    EXPECT_EQ(w->IsHiddenInTray(), !c.visible); // set only where the window is really hidden
    const bool entry = fs::exists(dir.path() / "config/autostart/Brisling.desktop");
    EXPECT_EQ(entry, std::wstring(c.open) == L"1");
}

INSTANTIATE_TEST_SUITE_P(Table, SilentStartWindow,
                         ::testing::Values(SilentCase{L"-silent", L"1", L"1", false},
                                           SilentCase{L"-silent", L"1", L"0", true},
                                           SilentCase{L"-silent", L"0", L"1", true},
                                           SilentCase{L"", L"1", L"1", true},
                                           SilentCase{L"-SILENT", L"1", L"1", true}));

// The hotkey is marked as taken elsewhere before the start: registration fails, the log gets an
// error line naming RegisterHotKey, and the device bar is still built. The log is flushed first so
// the file holds the line.
TEST_F(BrislingTest, AHotkeyHeldByAnotherProgramIsLoggedAndTheProgramGoesOn) {
    AddDevices({kVX4});
    hotkeys->SetTakenElsewhere(win::MOD_ALT, 'P', true);
    CK317MainWnd* w = Start();
    EXPECT_FALSE(w->IsHotkeyRegistered());
    Log::instance().flush();
    EXPECT_NE(testsupport::ScopedTempDir::Read("TestLog.txt").find("Error ["), std::string::npos);
    EXPECT_NE(testsupport::ScopedTempDir::Read("TestLog.txt").find("RegisterHotKey Error"),
              std::string::npos);
    EXPECT_EQ(BarRows(w), Rows{Names({0})});
}

// With the hotkey registered, pressing Alt+P through the hotkey service and running the loop makes
// the page change to profile 0.
TEST_F(BrislingTest, AltPSelectsTheFirstProfile) {
    AddDevices({kVX4});
    CK317MainWnd* w = Start();
    ASSERT_TRUE(w->IsHotkeyRegistered());
    EXPECT_TRUE(hotkeys->Press(win::MOD_ALT, 'P'));
    host->RunUntilIdle();
    EXPECT_TRUE(pages->Has("ChangeProfile 0"));
}

// Each middle press is a raw input from a device whose name is built from a vendor and a product
// number; two presses from product 0x1341 give no F13, two from 0x1340 give an F13 press at once,
// and its release follows only after AdvanceTime(60).
TEST_F(BrislingTest, TwoMiddleClicksOnTheReceiverTapF13) {
    AddDevices({kVX4});
    CK317MainWnd* w = Start();
    ASSERT_TRUE(w);
    const auto middle = [&](std::uint16_t pid) {
        rawMouse->Inject(
            {win::RawMouseDeviceName(L"Receiver", 0x30FA, pid), win::RI_MOUSE_MIDDLE_BUTTON_DOWN, 0});
        host->RunUntilIdle();
    };
    const auto f13 = [&] {
        std::vector<DWORD> flags;
        for (const auto& e : synthetic->Events())
            if (e.isKey && e.key.vk == win::VK_F13)
                flags.push_back(e.key.flags);
        return flags;
    };
    middle(0x1341);
    middle(0x1341);
    EXPECT_TRUE(f13().empty()); // another mouse
    middle(0x1340);
    middle(0x1340);
    EXPECT_EQ(f13(), (std::vector<DWORD>{0}));
    host->AdvanceTime(60);
    EXPECT_EQ(f13(), (std::vector<DWORD>{0, win::KEYEVENTF_KEYUP}));
}

// The tray menu's "exit" as the menu reports it.
void ChooseTrayItem(HWND main, const wchar_t* item) {
    // The item name is copied into the command's szName, at most 255 wide characters, and the
    // command travels with the posted WM_MENU_CLICK under shared ownership.
    auto cmd = std::make_shared<MenuCmd>();
    std::wcsncpy(cmd->szName, item, 255);
    win::PostMessageOwned(main, brisling::WM_MENU_CLICK, cmd, 0);
}

// When the host has the font file, ExFont.json lists it twice and only the entry whose name has no
// separator is installed under res/Font. While pages->applying is true the exit waits past 250
// units; once false, the window, the font, the tray icon and the write handle are gone within 150
// more.
TEST_F(BrislingTest, ExitEndsInOrderAndWaitsForARunningApply) {
    AddDevices({kVX4});
    const fs::path font = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    const bool withFont = fs::exists(font);
    if (withFont) {
        fs::copy_file(font, dir.path() / "res/Language/Mono.ttf");
        dir.Write("res/Language/ExFont.json",
                  R"({"Font": [{"FontName": "Mono", "FontPath": "res/Language/Mono.ttf"},
                               {"FontName": "../escape", "FontPath": "res/Language/Mono.ttf"}]})");
    }
    CK317MainWnd* w = Start();
    const HWND hwnd = w->GetHWND();
    if (withFont) {
        ASSERT_EQ(w->InstalledFonts().size(), 1u); // the name with a separator is refused
        EXPECT_TRUE(fs::exists("res/Font/Mono"));
    }
    pages->applying = true;
    ChooseTrayItem(hwnd, L"exit");
    host->RunUntilIdle();
    host->AdvanceTime(250);
    EXPECT_TRUE(win::IsWindow(hwnd)); // the Apply goes on
    pages->applying = false;
    host->AdvanceTime(150);
    EXPECT_FALSE(win::IsWindow(hwnd));
    EXPECT_FALSE(fs::exists("res/Font/Mono"));
    EXPECT_TRUE(host->GetTrayIcons().empty());
    EXPECT_EQ(g_hDevWr.load(), hid::kInvalidHandle);
}

TEST_F(BrislingTest, LinksOpenOnlyWebAddresses) {
    AddDevices({kVX4});
    CK317MainWnd* w = Start();
    const fs::path record = dir.path() / "opened";
    // The record appears whole (written beside it, then moved): once it
    // exists, its text is there.
    const fs::path opener =
        dir.Write("opener.sh", "#!/bin/sh\nprintf '%s' \"$1\" > \"" + record.string() + ".tmp\"\nmv \"" +
                                   record.string() + ".tmp\" \"" + record.string() + "\"\n");
    // owner_all makes the script executable; it is installed as the URL opener and removed again
    // before the record is checked.
    fs::permissions(opener, fs::perms::owner_all);
    win::SetUrlOpener(opener.string());
    SetOption(L"Set", L"link_bad", L"file:///etc/passwd");
    SetOption(L"Set", L"link_good", L"https://example.org/help");
    // Each link is clicked by calling Notify with a click from a stack control named after its
    // Set.ini key, and the record must end up holding the https address.
    for (const wchar_t* name : {L"link_bad", L"link_good"}) {
        CControlUI sender;
        sender.SetName(name);
        TNotifyUI msg;
        msg.sType = L"click";
        msg.pSender = &sender;
        static_cast<INotifyUI*>(w)->Notify(msg);
    }
    ASSERT_TRUE(PumpUntil([&] { return fs::exists(record); }));
    win::SetUrlOpener("");
    EXPECT_EQ(testsupport::ScopedTempDir::Read(record), "https://example.org/help");
}

} // namespace
} // namespace brislingtest
