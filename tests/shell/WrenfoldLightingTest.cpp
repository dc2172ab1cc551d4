// Wrenfold's pad page and shared-lighting page in its main window on the
// headless host with a sim mouse, keyboard and pad: the pad tile opens the
// pad page whose Apply lands in the pad's registers; the console's Apply
// writes every device's registers and live frames and the timer keeps them
// in step without moving the selected handle, quiet while an apply runs,
// also for devices that came or went meanwhile; a
// pad's lighting switch moves every device to the next mode; the row of
// device pictures.
#include "WrenfoldTestSupport.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "apply/ApplyWindow.h"
#include "multidevice/PadApply.h"
#include "multidevice/PublicLedConfigData.h"
#include "multidevice/ui/PadUI.h"
#include "multidevice/ui/PublicLedUI.h"
#include "platform/dui/controls/ColorPalette.h"
#include "platform/dui/core/Render.h"
#include "platform/hid/sim/SimBus.h"
#include "shell/WrenfoldMainWnd.h"
#include "support/PadImage.h"
#include "uikit/BrislingMessages.h"
#include "uikit/Language.h"
#include "uikit/SharedLightingTimer.h"

namespace brislingtest {
namespace {

using testsupport::PadImageOf;

// Device buttons of the three present devices, in the device list's order.
constexpr const wchar_t* kMouseTile = L"btn_display0";
constexpr const wchar_t* kPadTile = L"btn_display2";

class WrenfoldLightingTest : public WrenfoldFolderTest {
protected:
    // A sim mouse, keyboard and pad (the pad plugged in later when asked); Wrenfold with the program's pad
    // and shared-lighting pages (the other tabs empty).
    CMainWnd* Start(bool padPlugged = true) {
        ids = AddDevices({kVX4, kLT1});
        ids.push_back(AddDevices({kMAT1}, padPlugged)[0]);
        WrenfoldPages pages;
        auto pad = std::make_unique<PadUI>([](ApplyWindowRequest r) { return RunApplyWindow(std::move(r)); });
        padPage = pad.get();
        pages.pad = std::move(pad);
        auto publicLed = std::make_unique<PublicLedUI>();
        ledPage = publicLed.get();
        pages.publicLed = std::move(publicLed);
        auto* w = new CMainWnd(std::move(pages));
        if (!w->Create(nullptr, L"Wrenfold", 0x96C80000, 0, 0, 0, 990, 690))
            return nullptr;
        host->RunUntilIdle();
        window = w;
        return w;
    }
    fs::path LightShow() { return dir.path() / "res" / "Home" / "LightShow"; }
    static nlohmann::json ReadJson(const fs::path& file) {
        std::ifstream in(file);
        return nlohmann::json::parse(in);
    }
    // The first `count` colour slots of the saved scheme enabled, the rest off.
    void EnableColours(int count) {
        const fs::path file = LightShow() / "PublicLedconfig.json";
        nlohmann::json document = ReadJson(file);
        for (int i = 0; i < 7; ++i)
            document["PublicLedconfig"]["PublicLed"]["ctrl_PublicLed_Col" + std::to_string(i)][0] =
                i < count ? 1 : 0;
        std::ofstream(file, std::ios::trunc) << document.dump(4);
    }
    bool Click(const wchar_t* name) {
        window->PM().UpdateLayout();
        CControlUI* c = window->PM().FindControl(name);
        if (!c || !c->IsVisible())
            return false;
        const RECT rc = c->GetPos();
        host->Click(window->GetHWND(), (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
        host->RunUntilIdle();
        return true;
    }
    int TabItem() {
        auto* tab = static_cast<CTabLayoutUI*>(window->PM().FindControl(L"tab_main"));
        return tab ? tab->GetCurSel() : -1;
    }
    std::vector<std::uint8_t> Memory(std::size_t device, std::uint16_t address, std::size_t n) {
        return sim->Memory(ids[device], address, n);
    }
    // Time moves on by ms and the synchronisation a tick started is over.
    void Tick(unsigned ms) {
        host->AdvanceTime(ms);
        ledPage->WaitForSync();
    }
    std::size_t Reports(std::size_t device) { return sim->SetReports(ids[device]).size(); }
    std::string LastReport(std::size_t device) {
        const auto reports = sim->SetReports(ids[device]);
        return reports.empty() ? std::string() : hid::sim::ToHex(reports.back().bytes);
    }
    std::vector<std::uint8_t> PadRegisters() {
        return Memory(2, kPadImageFirst, kPadImageLast - kPadImageFirst + 1);
    }

    std::vector<hid::sim::DeviceId> ids;
    CMainWnd* window = nullptr;
    PadUI* padPage = nullptr;
    PublicLedUI* ledPage = nullptr;
};

TEST_F(WrenfoldLightingTest, ThePadTileOpensThePadPageWhoseEditsAndApplyLandInThePad) {
    ASSERT_TRUE(Start());
    const std::size_t mouseReports = Reports(0), keyboardReports = Reports(1);
    ASSERT_TRUE(Click(kPadTile));
    EXPECT_EQ(TabItem(), 4);
    EXPECT_EQ(win::WideToUtf8(padPage->DockFolder().str()), (dir.path() / "res/PadDock/DemoPad").string());
    ASSERT_TRUE(window->PM().FindControl(L"btn_PadLed_LedMode")->IsVisible());

    // Flow, the Cover direction, brightness 6, by the page's controls.
    ASSERT_TRUE(Click(L"opt_PadLed_Mode8"));
    ASSERT_TRUE(Click(L"opt_PadLed_CoverVal"));
    auto* bright = static_cast<CSliderUI*>(window->PM().FindControl(L"slider_PadLed_BrightVal"));
    bright->SetValue(6);
    window->PM().SendNotify(bright, L"valuechanged");
    host->RunUntilIdle();
    ASSERT_TRUE(Click(L"btn_Pad_apply"));

    const PadConfigData& edited = padPage->Settings();
    EXPECT_EQ(edited.curselmode, 8);
    EXPECT_EQ(edited.directionsel, 3);
    EXPECT_EQ(edited.brightnessvalue, 6);
    EXPECT_EQ(PadRegisters(), PadImageOf(edited));
    PadConfigData saved;
    saved.ReadPadConfig(ReadJson(dir.path() / "res/PadDock/DemoPad/Config/Padconfig.json"));
    EXPECT_EQ(saved.curselmode, 8);
    // Only the pad was written.
    EXPECT_EQ(Reports(0), mouseReports);
    EXPECT_EQ(Reports(1), keyboardReports);

    // An edit left unapplied is saved when the user leaves the pad's tab.
    ASSERT_TRUE(Click(L"opt_PadLed_Mode2"));
    ASSERT_TRUE(Click(L"btn_console"));
    saved.ReadPadConfig(ReadJson(dir.path() / "res/PadDock/DemoPad/Config/Padconfig.json"));
    EXPECT_EQ(saved.curselmode, 2);
    EXPECT_EQ(TabItem(), 0);
}

TEST_F(WrenfoldLightingTest, SharedLightingApplyWritesEveryDeviceAndTheTimerKeepsThemInStep) {
    EnableColours(3);
    ASSERT_TRUE(Start());
    // The mouse is the selected device; the console's writes leave it so.
    ASSERT_TRUE(Click(kMouseTile));
    const hid::Handle selected = g_hDevWr.load();
    ASSERT_NE(selected, hid::kInvalidHandle);
    ASSERT_TRUE(Click(L"btn_console"));
    EXPECT_EQ(TabItem(), 0);

    ASSERT_TRUE(Click(L"opt_PublicLed_Mode2"));
    ASSERT_TRUE(Click(L"btn_PublicLed_Apply"));
    EXPECT_EQ(Memory(0, 29, 1)[0], 0x80 + 0x07) << "mouse";
    EXPECT_EQ(Memory(1, 256 + 26, 1)[0], 0x80 + 0x07) << "keyboard at its base 256";
    EXPECT_EQ(Memory(2, 306, 1)[0], 0x80 + 0x07) << "pad";
    EXPECT_EQ(LastReport(0).substr(0, 5), "07 13");
    EXPECT_EQ(LastReport(1).substr(0, 8), "07 21 50");
    EXPECT_EQ(LastReport(2).substr(0, 8), "07 21 50");
    EXPECT_EQ(g_hDevWr.load(), selected);
    ledPage->WaitForSync(); // the apply's worker may still be winding down
    const unsigned period = ledPage->TimerPeriod();
    ASSERT_GT(period, 0u);

    // Timer 1 of the main window: each tick sends every device its live
    // frames again, the registers stay, the selected handle too.
    for (int tick = 0; tick < 2; ++tick) {
        SCOPED_TRACE(tick);
        const std::vector<std::size_t> before{Reports(0), Reports(1), Reports(2)};
        const auto padRegisters = PadRegisters();
        Tick(period);
        for (std::size_t d = 0; d < 3; ++d)
            EXPECT_GT(Reports(d), before[d]) << d;
        EXPECT_EQ(PadRegisters(), padRegisters);
        EXPECT_EQ(g_hDevWr.load(), selected);
    }

    // While an apply runs nothing is sent.
    {
        SharedLightingPause applying;
        const std::vector<std::size_t> before{Reports(0), Reports(1), Reports(2)};
        Tick(period);
        EXPECT_EQ((std::vector<std::size_t>{Reports(0), Reports(1), Reports(2)}), before);
    }
    Tick(period);
    EXPECT_EQ(LastReport(2).substr(0, 8), "07 21 50");

    // The pad's own Apply gives the pad its own lighting: the timer stops.
    ASSERT_TRUE(Click(kPadTile));
    ASSERT_TRUE(Click(L"btn_Pad_apply"));
    EXPECT_EQ(PadRegisters(), PadImageOf(padPage->Settings()));
    const std::vector<std::size_t> after{Reports(0), Reports(1), Reports(2)};
    Tick(3 * period);
    EXPECT_EQ((std::vector<std::size_t>{Reports(0), Reports(1), Reports(2)}), after);
}

TEST_F(WrenfoldLightingTest, APadsLightingSwitchMovesEveryDeviceToTheNextMode) {
    // The pad's key 8 (row 0, column 1) released with 233 is its lighting switch.
    std::ofstream(dir.path() / "res/PadDock/DemoPad/Config/config.ini")
        << "[Config1]\nKD_0_1=30\nKU_0_1=233\n";
    SetOption(L"Set", L"OverallLightControlEn", L"1");
    EnableColours(3);
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Click(L"opt_PublicLed_Mode2"));
    ASSERT_TRUE(Click(L"btn_PublicLed_Apply"));
    const auto padMode = Memory(2, 305, 1);
    const auto keyboardRegisters = Memory(1, 256 + 1, 26);

    sim->InjectInput(ids[2], {6, 8, 0x80}, 0xFF00);
    ASSERT_TRUE(PumpUntil([&] { return ledPage->Settings().curselmode == 3; }));
    // The switch's write runs on the page's worker.
    ledPage->WaitForSync();
    auto* mode3 = static_cast<COptionUI*>(window->PM().FindControl(L"opt_PublicLed_Mode3"));
    EXPECT_TRUE(mode3 && mode3->IsSelected());
    // Stored in every device's registers, not only sent live.
    EXPECT_NE(Memory(2, 305, 1), padMode);
    EXPECT_NE(Memory(1, 256 + 1, 26), keyboardRegisters);
}

TEST_F(WrenfoldLightingTest, TheTimerKeepsDevicesThatCameAndWentInStep) {
    EnableColours(3);
    ASSERT_TRUE(Start(false));
    ASSERT_TRUE(Click(L"opt_PublicLed_Mode2"));
    ASSERT_TRUE(Click(L"btn_PublicLed_Apply"));
    ledPage->WaitForSync(); // the apply's worker may still be winding down
    const unsigned period = ledPage->TimerPeriod();
    ASSERT_GT(period, 0u);
    EXPECT_EQ(Reports(2), 0u);

    // A pad plugged in while the timer runs is kept in step from the next tick.
    sim->Plug(ids[2]);
    ASSERT_TRUE(PumpUntil([&] { return window->PresentDevices().size() == 3u; }));
    Tick(period);
    EXPECT_EQ(LastReport(2).substr(0, 8), "07 21 50");

    // A mouse unplugged: the ticks go on for the others, and nobody is told
    // of a failure.
    sim->Unplug(ids[0]);
    ASSERT_TRUE(PumpUntil([&] { return window->PresentDevices().size() == 2u; }));
    const std::size_t before = Reports(2);
    Tick(period);
    EXPECT_GT(Reports(2), before);
    EXPECT_EQ(win::FindWindow(L"MsgWnd", nullptr), nullptr);
}

TEST_F(WrenfoldLightingTest, AColourPickedOnTheConsoleGoesToItsSlot) {
    ASSERT_TRUE(Start());
    win::RECT picked{};
    // The picker answers as its OK button does, then closes.
    host->QueueIdleAction([&] {
        const HWND picker = win::FindWindow(nullptr, L"PopColorWnd");
        ASSERT_NE(picker, nullptr);
        win::GetWindowRect(picker, &picked);
        win::PostMessage(window->GetHWND(), brisling::WM_POPCOLOR_OK, kPublicLedColourTarget, 0xFF2040C0);
        win::PostMessage(picker, win::WM_CLOSE, 0, 0);
    });
    ASSERT_TRUE(Click(L"btn_PublicLed_ColVal3"));
    host->RunUntilIdle();
    win::RECT main{};
    win::GetWindowRect(window->GetHWND(), &main);
    EXPECT_EQ(picked.left - main.left, 410);
    EXPECT_EQ(picked.top - main.top, 200);
    EXPECT_EQ(picked.right - picked.left, 244);
    EXPECT_EQ(picked.bottom - picked.top, 312);
    EXPECT_EQ(ledPage->Settings().colours[3].colour, 0xFF2040C0u);
    EXPECT_EQ(window->PM().FindControl(L"btn_PublicLed_ColVal3")->GetBkColor(), 0xFF2040C0u);
    EXPECT_NE(ledPage->Settings().colours[2].colour, 0xFF2040C0u);
}

// The picker at its place beside the page shows its palette whole: a click
// across it reaches every hue (blue, purple and magenta too), and its
// buttons show their captions uncut.
TEST_F(WrenfoldLightingTest, ThePickerReachesTheWholeHueCircleAndItsButtonsFit) {
    ASSERT_TRUE(Start());
    std::vector<std::uint32_t> picked;
    bool paletteWhole = false, buttonsFit = false;
    std::wstring okText;
    host->QueueIdleAction([&] {
        const HWND picker = win::FindWindow(nullptr, L"PopColorWnd");
        ASSERT_NE(picker, nullptr);
        CPaintManagerUI* pm = FindPaintManager(picker);
        pm->UpdateLayout();
        const RECT window = pm->GetRoot()->GetPos();
        auto* palette = pm->FindControl(L"Pallet");
        const RECT p = palette->GetPos();
        paletteWhole = p.left >= window.left && p.right <= window.right && p.bottom <= window.bottom;
        buttonsFit = true;
        for (const wchar_t* name : {L"popok", L"popcancel"}) {
            auto* button = static_cast<CButtonUI*>(pm->FindControl(name));
            const RECT b = button->GetPos();
            const SIZE text =
                CRenderEngine::GetTextSize(nullptr, pm, button->GetText(), button->GetFont(), DT_SINGLELINE);
            buttonsFit = buttonsFit && b.right <= window.right && text.cx <= b.right - b.left;
        }
        okText = pm->FindControl(L"popok")->GetText().str();
        // Across the top row of the palette, full saturation: one click at a
        // time, its colour read once the click was handled.
        auto pick = std::make_shared<std::function<void(int)>>();
        std::weak_ptr<std::function<void(int)>> self = pick; // the queued actions own it
        *pick = [this, &picked, palette, picker, p, self](int i) {
            if (i > 6) {
                win::PostMessage(picker, win::WM_CLOSE, 0, 0);
                return;
            }
            host->Click(picker, p.left + (p.right - 1 - p.left) * i / 6, p.top + 1);
            host->QueueIdleAction([&picked, palette, next = self.lock(), i] {
                picked.push_back(static_cast<CColorPaletteUI*>(palette)->GetSelectColor() & 0xFFFFFF);
                (*next)(i + 1);
            });
        };
        (*pick)(0);
    });
    ASSERT_TRUE(Click(L"btn_PublicLed_ColVal3"));
    host->RunUntilIdle();
    EXPECT_TRUE(paletteWhole);
    EXPECT_TRUE(buttonsFit);
    EXPECT_EQ(okText, LanguageText(L"MouseUI", L"colour_ok").str());
    ASSERT_EQ(picked.size(), 7u);
    // Red, yellow, green, cyan, blue, magenta and red again, at sixths of
    // the width (at whatever brightness the bar holds).
    const std::uint32_t hues[] = {0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF, 0xFF00FF, 0xFF0000};
    for (std::size_t i = 0; i < 7; ++i) {
        const int brightest = std::max({picked[i] >> 16 & 0xFF, picked[i] >> 8 & 0xFF, picked[i] & 0xFF});
        ASSERT_GT(brightest, 0) << i;
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(static_cast<int>((picked[i] >> shift) & 0xFF) * 255 / brightest,
                        static_cast<int>((hues[i] >> shift) & 0xFF), 16)
                << i << " " << std::hex << picked[i];
    }
}

TEST_F(WrenfoldLightingTest, TheConsoleShowsAPictureForEachKindOfDevice) {
    ASSERT_TRUE(Start());
    auto* row = static_cast<CContainerUI*>(window->PM().FindControl(L"btn_PublicLed_DevShow"));
    ASSERT_TRUE(row);
    const auto& kinds = window->Devices().m_TypeNames;
    ASSERT_GE(kinds.size(), 3u);
    ASSERT_EQ(row->GetCount(), static_cast<int>(kinds.size()));
    for (int i = 0; i < row->GetCount(); ++i) {
        CControlUI* picture = row->GetItemAt(i);
        EXPECT_EQ(picture->GetName(), L"showDev");
        EXPECT_EQ(picture->GetToolTip(), kinds[static_cast<std::size_t>(i)]);
        // Every kind of the demo line is present: no "_NULL" picture.
        EXPECT_EQ(picture->GetBkImage().Find(L"_NULL"), -1) << win::WideToUtf8(picture->GetBkImage().str());
    }
}

} // namespace
} // namespace brislingtest
