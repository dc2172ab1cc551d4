// The shared-lighting page in the lighting host on the headless host with a
// sim mouse, keyboard and pad: the synchronisation period and its floor,
// Apply into every device's registers and live frames, the timer's ticks
// on the page's worker (the bytes each device gets, their pause during an
// apply, also one that starts while a synchronisation runs, the window's end
// while one runs), Cancel, the lighting switch, and the device pictures.
#include "LightingPageHost.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

#include <nlohmann/json.hpp>

#include "multidevice/ui/SyncPeriod.h"

namespace lightingtest {
namespace {

// ---- the period ----

struct PeriodCase {
    const char* what;
    int mode, speed, ledNum, colours;
    unsigned period;
};

// Printed by name: a parameterised test keeps its name from build to build.
void PrintTo(const PeriodCase& c, std::ostream* os) {
    *os << c.what;
}

class SyncPeriodTable : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(SyncPeriodTable, FollowsTheEffectsCycle) {
    const PeriodCase& c = GetParam();
    PublicLedConfigData settings;
    settings.frequencyvalue = c.speed;
    settings.led_num = c.ledNum;
    for (int i = 0; i < kPublicLedColourSlots; ++i)
        settings.colours[static_cast<std::size_t>(i)].enable = i < c.colours ? 1 : 0;
    EXPECT_EQ(SyncPeriodMs(settings, c.mode), c.period) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Examples, SyncPeriodTable,
    ::testing::Values(PeriodCase{"three colours, mode 0, speed 2", 0, 2, 12, 3, 5 * 3 * 4232},
                      PeriodCase{"mode 2, 12 LEDs, speed 6, two colours", 2, 6, 12, 2, 5088},
                      PeriodCase{"mode 3 as mode 2", 3, 6, 12, 2, 5088},
                      PeriodCase{"mode 4, 16 LEDs, speed 5, two colours", 4, 5, 16, 2, 3392},
                      PeriodCase{"mode 4, 3 LEDs", 4, 6, 3, 2, 1272},
                      PeriodCase{"mode 5 counts six colours", 5, 2, 12, 1, 5 * 6 * 4232},
                      PeriodCase{"mode 1 with one colour: no timer", 1, 2, 12, 1, 0},
                      PeriodCase{"top speed: the floor", 0, 7, 12, 3, kSharedLightingMinPeriodMs},
                      PeriodCase{"no effect length: the floor", 2, 2, 0, 3, kSharedLightingMinPeriodMs},
                      PeriodCase{"a short cycle: the floor", 2, 6, 1, 2, kSharedLightingMinPeriodMs}));

// ---- the page ----

// Waits (bounded) until pred holds, for what another thread does.
template <class Pred> bool WaitUntil(Pred pred) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class PublicLedPageTest : public LightingPageTest {
protected:
    fs::path LightShow() { return dir.path() / "res" / "Home" / "LightShow"; }
    nlohmann::json ReadJson(const fs::path& file) {
        std::ifstream in(file);
        return nlohmann::json::parse(in);
    }
    void EditConfig(const std::function<void(nlohmann::json&)>& edit) {
        nlohmann::json document = ReadJson(LightShow() / "PublicLedconfig.json");
        edit(document["PublicLedconfig"]["PublicLed"]);
        std::ofstream(LightShow() / "PublicLedconfig.json", std::ios::trunc) << document.dump(4);
    }
    // Sets the enable flags of the colour slots in the file.
    void EnableColours(int count) {
        EditConfig([count](nlohmann::json& led) {
            for (int i = 0; i < 7; ++i)
                led["ctrl_PublicLed_Col" + std::to_string(i)][0] = i < count ? 1 : 0;
        });
    }
    PublicLedUI& Page() { return window->publicLed; }
    void OpenAll() {
        AddDevices({DemoMouse(), DemoKeyboard(), DemoPad()});
        ASSERT_NE(Open(), nullptr);
    }
    // Time moves on by ms while no synchronisation runs (a tick then would
    // be dropped: an apply's worker may still be winding down once its
    // outcome came), and the synchronisation the tick started is over.
    void Tick(unsigned ms) {
        Page().WaitForSync();
        host->AdvanceTime(ms);
        Page().WaitForSync();
    }
    std::size_t Reports(std::size_t device) { return sim->SetReports(ids[device]).size(); }
    std::vector<std::size_t> AllReports() { return {Reports(0), Reports(1), Reports(2)}; }
    // A device's set reports as text, from the first one on.
    std::vector<std::string> ReportsFrom(std::size_t device, std::size_t first) {
        const auto reports = sim->SetReports(ids[device]);
        std::vector<std::string> text;
        for (std::size_t i = first; i < reports.size(); ++i)
            text.push_back(hid::sim::ToHex(reports[i].bytes));
        return text;
    }
    // The last set report of a device as text.
    std::string LastReport(std::size_t device) {
        const auto reports = sim->SetReports(ids[device]);
        return reports.empty() ? std::string() : hid::sim::ToHex(reports.back().bytes);
    }
};

TEST_F(PublicLedPageTest, ApplyWritesEveryDeviceAndKeepsThemInStep) {
    EnableColours(3);
    OpenAll();
    const hid::Handle selected = devices_[2].hDevWr;
    g_hDevWr = selected;
    Click(L"opt_PublicLed_Mode2");
    SetSlider(L"slider_PublicLed_SpeedVal", 6);
    Click(L"btn_PublicLed_Apply");

    // Registers: the enable mask (three colours) in each device's image.
    EXPECT_EQ(Memory(0, 29, 1)[0], 0x80 + 0x07) << "mouse";
    EXPECT_EQ(Memory(1, 256 + 26, 1)[0], 0x80 + 0x07) << "keyboard at its base 256";
    EXPECT_EQ(Memory(2, 306, 1)[0], 0x80 + 0x07) << "pad";
    EXPECT_EQ(Memory(2, 305, 1)[0] & 0x0F, 8) << "flow on the pad";
    // Live frames end each device's part.
    EXPECT_EQ(LastReport(0).substr(0, 5), "07 13");
    EXPECT_EQ(LastReport(1).substr(0, 8), "07 21 50");
    EXPECT_EQ(LastReport(2).substr(0, 8), "07 21 50");
    // The selected device's handle is as it was.
    EXPECT_EQ(g_hDevWr.load(), selected);
    // Saved, and the timer runs with the mode's period.
    PublicLedConfigData saved;
    saved.ReadPublicLedConfig(ReadJson(LightShow() / "PublicLedconfig.json"));
    EXPECT_EQ(saved.curselmode, 2);
    EXPECT_EQ(saved.frequencyvalue, 6);
    EXPECT_EQ(Page().TimerPeriod(), SyncPeriodMs(saved, 2));

    // Each tick sends the live frames again, registers no more.
    Page().WaitForSync(); // the apply's worker may still be winding down
    const std::size_t before = Reports(2);
    const auto registers = Memory(2, 281, 26);
    Tick(Page().TimerPeriod());
    EXPECT_EQ(window->syncs, 1);
    EXPECT_EQ(Reports(2), before + 3);
    EXPECT_EQ(Memory(2, 281, 26), registers);
    EXPECT_EQ(g_hDevWr.load(), selected);
}

TEST_F(PublicLedPageTest, OneStillColourSetsNoTimerAndLeavesARunningOneRunning) {
    EnableColours(1);
    OpenAll();
    const auto oneColourSaved = [&] {
        PublicLedConfigData saved;
        saved.ReadPublicLedConfig(ReadJson(LightShow() / "PublicLedconfig.json"));
        int enabled = 0;
        for (const PublicLedColour& slot : saved.colours)
            enabled += slot.enable;
        return saved.curselmode == 1 && enabled == 1;
    };
    // Mode 1 with one colour and no timer yet: saved and sent, no timer.
    Click(L"opt_PublicLed_Mode1");
    std::size_t before = Reports(1);
    Click(L"btn_PublicLed_Apply");
    EXPECT_TRUE(oneColourSaved());
    EXPECT_GT(Reports(1), before);
    EXPECT_EQ(Page().TimerPeriod(), 0u);
    Tick(200000);
    EXPECT_EQ(window->syncs, 0);

    // Three colours set the timer.
    Click(L"chk_PublicLed_ColEn1");
    Click(L"chk_PublicLed_ColEn2");
    Click(L"btn_PublicLed_Apply");
    const unsigned period = Page().TimerPeriod();
    ASSERT_EQ(period, SyncPeriodMs(Page().Settings(), 1));
    ASSERT_GT(period, 0u);

    // Back to one colour: saved and sent, and the timer keeps its period;
    // its next tick sends the one colour.
    Click(L"chk_PublicLed_ColEn1");
    Click(L"chk_PublicLed_ColEn2");
    before = Reports(1);
    Click(L"btn_PublicLed_Apply");
    EXPECT_TRUE(oneColourSaved());
    EXPECT_GT(Reports(1), before);
    EXPECT_EQ(Page().TimerPeriod(), period);
    Page().WaitForSync();
    before = Reports(1);
    Tick(period);
    EXPECT_EQ(window->syncs, 1);
    EXPECT_GT(Reports(1), before);
}

TEST_F(PublicLedPageTest, ModeFiveWithOneColourStillSynchronises) {
    EnableColours(1);
    OpenAll();
    Click(L"opt_PublicLed_Mode5");
    Click(L"btn_PublicLed_Apply");
    EXPECT_EQ(Page().TimerPeriod(), SyncPeriodMs(Page().Settings(), 5));
    EXPECT_GT(Page().TimerPeriod(), 0u);
}

TEST_F(PublicLedPageTest, NoSynchronisationWhileAnApplyRuns) {
    EnableColours(3);
    OpenAll();
    Click(L"btn_PublicLed_Apply");
    Page().WaitForSync(); // the apply's worker may still be winding down
    const auto registers = Memory(2, 281, 26);
    std::size_t before = Reports(2);
    {
        SharedLightingPause pause;
        // The device's lighting switch asks for a register write meanwhile.
        TNotifyUI msg;
        msg.sType = L"ledSwitchSync";
        Page().Notify(msg);
        Tick(Page().TimerPeriod());
        EXPECT_EQ(window->syncs, 1);
        EXPECT_EQ(Reports(2), before);
    }
    // The next tick makes up for the skipped register write.
    Tick(Page().TimerPeriod());
    EXPECT_GT(Reports(2), before + 3);
    EXPECT_NE(Memory(2, 281, 26), registers);
    before = Reports(2);
    Tick(Page().TimerPeriod());
    EXPECT_EQ(Reports(2), before + 3);
}

TEST_F(PublicLedPageTest, CancelShowsTheFactorySchemeThatApplySaves) {
    EditConfig([](nlohmann::json& led) {
        led["curselmode"] = 6;
        led["brightnessvalue"] = 7;
    });
    OpenAll();
    ASSERT_EQ(Page().Settings().curselmode, 6);
    Click(L"btn_PublicLed_Cancel");
    PublicLedConfigData factory;
    factory.ReadPublicLedConfig(ReadJson(LightShow() / "ResetPublicLedconfig.json"));
    EXPECT_EQ(Page().Settings().curselmode, factory.curselmode);
    EXPECT_TRUE(Selected(L"opt_PublicLed_Mode" + std::to_wstring(factory.curselmode)));
    // Nothing saved until Apply.
    EXPECT_EQ(ReadJson(LightShow() / "PublicLedconfig.json")["PublicLedconfig"]["PublicLed"]["curselmode"],
              6);
    Click(L"btn_PublicLed_Apply");
    PublicLedConfigData saved;
    saved.ReadPublicLedConfig(ReadJson(LightShow() / "PublicLedconfig.json"));
    EXPECT_EQ(saved.curselmode, factory.curselmode);
    EXPECT_EQ(saved.brightnessvalue, factory.brightnessvalue);
    EXPECT_EQ(saved.colours, factory.colours);
}

TEST_F(PublicLedPageTest, TheLightingSwitchWrapsToTheFirstMode) {
    EditConfig([](nlohmann::json& led) { led["curselmode"] = 7; });
    EnableColours(2);
    OpenAll();
    TNotifyUI msg;
    msg.sType = L"ledSwitchSync";
    Page().Notify(msg);
    // The switch's write runs on the worker.
    Page().WaitForSync();
    EXPECT_EQ(Page().Settings().curselmode, 0);
    EXPECT_TRUE(Selected(L"opt_PublicLed_Mode0"));
    EXPECT_EQ(Page().TimerPeriod(), SyncPeriodMs(Page().Settings(), 0));
    EXPECT_EQ(Memory(2, 305, 1)[0] & 0x0F, 1) << "breathing on the pad";
}

TEST_F(PublicLedPageTest, LoadingKeepsTheStoredDirection) {
    EditConfig([](nlohmann::json& led) {
        led["curselmode"] = 2;
        led["directionsel"] = 2;
    });
    OpenAll();
    EXPECT_EQ(Page().Settings().directionsel, 2);
    EXPECT_TRUE(Selected(L"opt_PublicLed_TwowayVal"));
    Click(L"opt_PublicLed_Mode3");
    EXPECT_EQ(Page().Settings().directionsel, 0);
}

TEST_F(PublicLedPageTest, EachModeShowsItsOwnControls) {
    // Per mode: the colour text, the colour buttons with their enable boxes,
    // the choice options, brightness, speed, direction (text, backward,
    // positive) and the two-way option; symmetry is never shown.
    struct Case {
        int mode;
        bool colourText, colours, choices, brightness, speed, direction, twoway;
    };
    const Case cases[] = {
        {0, true, true, false, true, true, false, false},
        {1, true, true, true, true, false, false, false},
        {2, true, true, false, true, true, true, true},
        {3, true, true, false, true, true, true, true},
        {4, true, true, false, true, true, true, true},
        {5, false, false, false, true, true, false, false},
        {6, false, false, false, true, true, true, false},
        {7, false, false, false, false, false, false, false},
    };
    OpenAll();
    const auto shown = [&](const std::wstring& name) {
        CControlUI* control = Control(name);
        EXPECT_NE(control, nullptr) << name;
        return control && control->IsVisible();
    };
    const auto expectAll = [&](std::vector<std::wstring> names, bool visible, int mode) {
        for (const std::wstring& name : names)
            EXPECT_EQ(shown(name), visible) << "mode " << mode << ": " << name;
    };
    // Every mode after every other one, so nothing is left from the one before.
    for (const Case& from : cases) {
        for (const Case& c : cases) {
            Click(L"opt_PublicLed_Mode" + std::to_wstring(from.mode));
            Click(L"opt_PublicLed_Mode" + std::to_wstring(c.mode));
            ASSERT_EQ(Page().Settings().curselmode, c.mode);
            expectAll({L"label_PublicLed_ColText"}, c.colourText, c.mode);
            for (int i = 0; i < 7; ++i) {
                const std::wstring n = std::to_wstring(i);
                expectAll({L"btn_PublicLed_ColVal" + n, L"chk_PublicLed_ColEn" + n}, c.colours, c.mode);
                expectAll({L"opt_PublicLed_ColSel" + n}, c.choices, c.mode);
            }
            expectAll({L"label_PublicLed_BrightText", L"slider_PublicLed_BrightVal",
                       L"label_PublicLed_BrightValText"},
                      c.brightness, c.mode);
            expectAll(
                {L"label_PublicLed_SpeedText", L"slider_PublicLed_SpeedVal", L"label_PublicLed_SpeedValText"},
                c.speed, c.mode);
            expectAll(
                {L"label_PublicLed_DirtectText", L"opt_PublicLed_BackwardVal", L"opt_PublicLed_PositiveVal"},
                c.direction, c.mode);
            expectAll({L"opt_PublicLed_TwowayVal"}, c.twoway, c.mode);
            expectAll({L"label_PublicLed_SymmeText", L"Chk_PublicLed_SymnetryVal"}, false, c.mode);
        }
    }
}

// What a tick sends: mode 2, three colours, twelve LEDs, speed 2.
struct TickFrames {
    const char* kind;
    std::size_t device;
    std::vector<std::string> frames;
};

const std::vector<TickFrames>& ModeTwoTickFrames() {
    static const std::vector<TickFrames> table{
        {"mouse",
         0,
         {"07 13 FF A1 0B 07 3F FF", "07 18 50 00 00 00 00 00", "07 18 40 00 00 00 00 00",
          "07 18 00 00 00 00 00 00", "07 1C 00 30 00 00 00 00", "07 13 87 B1 0B 04 3F FF"}},
        {"keyboard", 1, {"07 18 10 00 00 00 00 00", "07 18 00 00 00 00 00 00", "07 21 50 0B FF FF FF FF"}},
        {"pad", 2, {"07 18 10 00 00 00 00 00", "07 18 00 00 00 00 00 00", "07 21 50 0B FF FF FF FF"}},
    };
    return table;
}

TEST_F(PublicLedPageTest, TheWorkersTicksPutTheSameBytesOnTheWireAsTheWindowsOwnWrites) {
    EnableColours(3);
    OpenAll();
    Click(L"opt_PublicLed_Mode2");
    std::vector<std::size_t> start = AllReports();
    Click(L"btn_PublicLed_Apply");
    Page().WaitForSync();
    std::vector<std::vector<std::string>> applied;
    for (std::size_t d = 0; d < 3; ++d)
        applied.push_back(ReportsFrom(d, start[d]));

    // A tick: each device's live frames, in order, nothing else.
    start = AllReports();
    Tick(Page().TimerPeriod());
    for (const TickFrames& c : ModeTwoTickFrames())
        EXPECT_EQ(ReportsFrom(c.device, start[c.device]), c.frames) << c.kind;

    // An Apply while an apply writes sends nothing; the next tick makes up
    // for it on the worker with the very reports the Apply sends.
    {
        SharedLightingPause applying;
        start = AllReports();
        Click(L"btn_PublicLed_Apply");
        EXPECT_EQ(AllReports(), start);
    }
    start = AllReports();
    Tick(Page().TimerPeriod());
    for (const TickFrames& c : ModeTwoTickFrames())
        EXPECT_EQ(ReportsFrom(c.device, start[c.device]), applied[c.device]) << c.kind;
}

TEST_F(PublicLedPageTest, AnApplyStartedWhileASynchronisationRunsSeesNoFrameOfIt) {
    EnableColours(3);
    OpenAll();
    Click(L"opt_PublicLed_Mode2");
    Click(L"btn_PublicLed_Apply");
    Page().WaitForSync(); // the apply's worker may still be winding down
    const unsigned period = Page().TimerPeriod();
    ASSERT_GT(period, 0u);
    const std::vector<std::size_t> before = AllReports();
    const auto& frames = ModeTwoTickFrames();

    // The keyboard is busy with another sender: the tick's synchronisation
    // sends the mouse its frames and then waits at the keyboard.
    std::promise<void> keyboardBusy, keyboardFree;
    std::thread sender([&] {
        hid::DeviceLock lock(devices_[1].hDevWr);
        keyboardBusy.set_value();
        keyboardFree.get_future().wait();
    });
    keyboardBusy.get_future().wait();
    host->AdvanceTime(period);
    ASSERT_TRUE(Page().SyncRunning());
    ASSERT_TRUE(WaitUntil([&] { return Reports(0) == before[0] + frames[0].frames.size(); }));

    // An apply starts on a thread of its own and takes its pause.
    std::atomic<bool> applying{false};
    std::vector<std::size_t> atPause;
    std::promise<void> applyDone;
    std::thread apply([&] {
        SharedLightingPause pause;
        atPause = AllReports();
        applying = true;
        applyDone.get_future().wait();
    });
    ASSERT_TRUE(WaitUntil([] { return SharedLightingPaused(); }));
    keyboardFree.set_value();
    sender.join();
    ASSERT_TRUE(WaitUntil([&] { return applying.load(); }));
    Page().WaitForSync();

    // Nothing came once the pause was held: the keyboard got its frames
    // whole before it or none, the pad none.
    EXPECT_EQ(AllReports(), atPause);
    const std::size_t keyboardFrames = Reports(1) - before[1];
    EXPECT_TRUE(keyboardFrames == 0 || keyboardFrames == frames[1].frames.size()) << keyboardFrames;
    EXPECT_EQ(Reports(2), before[2]);
    // Ticks while the apply runs send nothing either.
    Tick(period);
    EXPECT_EQ(AllReports(), atPause);
    applyDone.set_value();
    apply.join();

    // Once it is over the next tick reaches every device again.
    const std::vector<std::size_t> after = AllReports();
    Tick(period);
    for (const TickFrames& c : frames)
        EXPECT_EQ(ReportsFrom(c.device, after[c.device]), c.frames) << c.kind;
}

TEST_F(PublicLedPageTest, ATickWhileASynchronisationRunsIsDropped) {
    EnableColours(3);
    OpenAll();
    Click(L"opt_PublicLed_Mode2");
    Click(L"btn_PublicLed_Apply");
    // The apply's write runs on the synchronisation's worker, which may
    // still be winding down once the progress window has closed.
    Page().WaitForSync();
    const unsigned period = Page().TimerPeriod();
    ASSERT_GT(period, 0u);
    const std::vector<std::size_t> before = AllReports();

    // The first tick's synchronisation waits at the busy mouse while two
    // more ticks come; they start nothing and leave nothing queued.
    std::promise<void> mouseBusy, mouseFree;
    std::thread sender([&] {
        hid::DeviceLock lock(devices_[0].hDevWr);
        mouseBusy.set_value();
        mouseFree.get_future().wait();
    });
    mouseBusy.get_future().wait();
    const int requests = window->syncs;
    host->AdvanceTime(period);
    ASSERT_TRUE(Page().SyncRunning());
    host->AdvanceTime(period);
    host->AdvanceTime(period);
    EXPECT_EQ(window->syncs, requests + 3);
    mouseFree.set_value();
    sender.join();
    Page().WaitForSync();
    for (const TickFrames& c : ModeTwoTickFrames())
        EXPECT_EQ(ReportsFrom(c.device, before[c.device]), c.frames) << c.kind;
}

TEST_F(PublicLedPageTest, ADeviceUnpluggedWhileASynchronisationRunsIsSkippedQuietly) {
    EnableColours(3);
    OpenAll();
    Click(L"opt_PublicLed_Mode2");
    Click(L"btn_PublicLed_Apply");
    Page().WaitForSync(); // the apply's worker may still be winding down
    const unsigned period = Page().TimerPeriod();
    ASSERT_GT(period, 0u);
    const std::vector<std::size_t> before = AllReports();

    // The synchronisation waits at the busy mouse while the keyboard goes:
    // its copy of the list still holds the keyboard's handle.
    std::promise<void> mouseBusy, mouseFree;
    std::thread sender([&] {
        hid::DeviceLock lock(devices_[0].hDevWr);
        mouseBusy.set_value();
        mouseFree.get_future().wait();
    });
    mouseBusy.get_future().wait();
    host->AdvanceTime(period);
    ASSERT_TRUE(Page().SyncRunning());
    sim->Unplug(ids[1]);
    mouseFree.set_value();
    sender.join();
    Page().WaitForSync();
    host->RunUntilIdle();

    // The others got their frames, the gone keyboard nothing, and nobody
    // is told.
    const auto& frames = ModeTwoTickFrames();
    EXPECT_EQ(ReportsFrom(0, before[0]), frames[0].frames);
    EXPECT_EQ(Reports(1), before[1]);
    EXPECT_EQ(ReportsFrom(2, before[2]), frames[2].frames);
    EXPECT_EQ(win::FindWindow(L"MsgWnd", nullptr), nullptr);
}

TEST_F(PublicLedPageTest, TheWindowEndsWhileASynchronisationRuns) {
    EnableColours(3);
    OpenAll();
    Click(L"opt_PublicLed_Mode2");
    Click(L"btn_PublicLed_Apply");
    Page().WaitForSync(); // the apply's worker may still be winding down
    const unsigned period = Page().TimerPeriod();
    ASSERT_GT(period, 0u);

    // The mouse is busy with another sender until the window is on its way
    // out: the synchronisation is still running then.
    std::promise<void> mouseBusy;
    std::promise<void> closing;
    std::thread sender([&] {
        hid::DeviceLock lock(devices_[0].hDevWr);
        mouseBusy.set_value();
        closing.get_future().wait();
    });
    mouseBusy.get_future().wait();
    host->AdvanceTime(period);
    ASSERT_TRUE(Page().SyncRunning());

    const HWND hwnd = window->GetHWND();
    window = nullptr;
    closing.set_value();
    win::DestroyWindow(hwnd);
    host->RunUntilIdle();
    sender.join();
    EXPECT_FALSE(win::IsWindow(hwnd));
    // The page and its worker are gone: nothing more reaches a device.
    const std::vector<std::size_t> gone = AllReports();
    host->AdvanceTime(3 * period);
    EXPECT_EQ(AllReports(), gone);
}

// A pad that hangs in its register writes: "Apply to all" waits for it on
// the worker under the progress window while the window's thread goes on;
// once the pad's write fails (here the pad is pulled out while it hangs),
// the box names the pad, the other devices hold the scheme, and the page
// says not every device does.
TEST_F(PublicLedPageTest, ApplyToAllWaitsForAHangingPadOffTheWindowsThreadAndNamesIt) {
    EnableColours(3);
    DeviceSpecAndFolder pad = DemoPad();
    pad.spec.stallWrites = true;
    AddDevices({DemoMouse(), DemoKeyboard(), pad});
    ASSERT_NE(Open(), nullptr);
    sim->SetUnansweredLimit(std::chrono::hours(1));
    Click(L"opt_PublicLed_Mode2");
    const auto keyboardBefore = Memory(1, 256 + 26, 1);
    const auto padBefore = Memory(2, 281, 26);
    const auto hanging = [&] {
        for (const auto& report : sim->SetReports(ids[2]))
            if (!report.accepted && report.bytes.size() > 2 && report.bytes[2] == 0x03)
                return true;
        return false;
    };
    // Inside the progress window's loop: the window's thread runs while the
    // pad hangs, with the progress window up and the keyboard already done.
    bool answered = false;
    std::function<void()> look = [&] {
        if (!hanging()) {
            host->QueueIdleAction(look);
            return;
        }
        answered = win::FindWindow(nullptr, L"popApplyProgress") != nullptr && Page().SyncRunning();
        sim->Unplug(ids[2]);
    };
    host->QueueIdleAction(look);
    Click(L"btn_PublicLed_Apply");
    EXPECT_TRUE(answered) << "the window's thread waited for the pad";
    EXPECT_EQ(win::FindWindow(nullptr, L"popApplyProgress"), nullptr);
    const HWND box = win::FindWindow(L"MsgWnd", nullptr);
    ASSERT_NE(box, nullptr) << "nobody was told";
    EXPECT_EQ(FindPaintManager(box)->FindControl(L"MessageText")->GetText().str(),
              L"The lighting scheme did not reach Zel_Qor-MAT1: the device did not take it.");
    EXPECT_EQ(Memory(0, 29, 1)[0], 0x80 + 0x07) << "mouse";
    EXPECT_NE(Memory(1, 256 + 26, 1), keyboardBefore) << "keyboard";
    EXPECT_EQ(Memory(2, 281, 26), padBefore) << "pad";
    EXPECT_TRUE(Visible(L"label_PublicLed_Unapplied"));
    EXPECT_TRUE(fs::exists(LightShow() / "PublicLedconfig.unapplied"));
}

TEST_F(PublicLedPageTest, DevicePicturesFollowPresence) {
    OpenAll();
    Page().ShowDevices(
        {{L"Mouse", true, 255}, {L"Keyboard", false, 256}, {L"Pad", false, -1}, {L"../x", true, 1}});
    auto* row = static_cast<CContainerUI*>(Control(L"btn_PublicLed_DevShow"));
    ASSERT_EQ(row->GetCount(), 3);
    EXPECT_EQ(row->GetItemAt(0)->GetBkImage().str(), L"Home/LightShow/Mouse_1.png");
    EXPECT_EQ(row->GetItemAt(1)->GetBkImage().str(), L"Home/LightShow/Keyboard_2.png");
    EXPECT_EQ(row->GetItemAt(2)->GetBkImage().str(), L"Home/LightShow/Pad_NULL.png");
    // Each picture is a layer of the whole row: its place and size.
    window->PM().UpdateLayout();
    ASSERT_GT(row->GetFixedWidth(), 0);
    ASSERT_GT(row->GetFixedHeight(), 0);
    const RECT at = row->GetPos();
    for (int i = 0; i < row->GetCount(); ++i) {
        const RECT rc = row->GetItemAt(i)->GetPos();
        EXPECT_EQ(std::vector<LONG>({rc.left, rc.top, rc.right, rc.bottom}),
                  std::vector<LONG>(
                      {at.left, at.top, at.left + row->GetFixedWidth(), at.top + row->GetFixedHeight()}))
            << i;
    }
}

} // namespace
} // namespace lightingtest
