// Wrenfold's shared-lighting page (the console tab) and pad page under X with
// the GTK host, driven by XTest clicks only: a scheme chosen and applied on
// the console reaches the registers of the sim mouse, keyboard and pad; the
// pad tile opens the pad page, whose Apply writes the pad. Screenshots of
// both pages in English and Simplified Chinese are written beside the test
// for people to look at. Skipped without a display.
#include <gtest/gtest.h>

#include <string>

#include "WrenfoldDisplaySupport.h"
#include "macro/ui/MacroPage.h"
#include "mouse/ui/MousePage.h"
#include "multidevice/ui/PadUI.h"
#include "multidevice/ui/PublicLedUI.h"
#include "platform/win/Profile.h"
#include "shell/ShellFiles.h"
#include "apply/ApplyWindow.h"
#include "support/PadImage.h"

namespace {

using namespace displaytest;

constexpr int kChinese = 0; // Set.ini [Set] Language
constexpr int kEnglish = 1;

class WrenfoldLightingOnDisplay : public WrenfoldWindowOnDisplay {
protected:
    // Wrenfold in `language` with the program's pages on a sim mouse,
    // keyboard and pad (device buttons 0, 1 and 2).
    void Start(int language) {
        PrepareWrenfold();
        if (!Prepared())
            return;
        ASSERT_TRUE(win::WritePrivateProfileString(L"Set", L"Language", std::to_wstring(language), kSetIni));
        RegisterDeviceSpec specs[] = {RegisterDeviceSpec::Mouse(0x1441, L"Zel_Qor-VX4"),
                                      RegisterDeviceSpec::Keyboard(0x2351, L"Zel_Qor-LT1"),
                                      RegisterDeviceSpec::Pad(0x3031, L"Zel_Qor-MAT1")};
        specs[1].reportWord = 256;
        specs[2].reportWord = 1;
        int n = 0;
        for (RegisterDeviceSpec& spec : specs) {
            spec.generation = 4;
            spec.serial = "L" + std::to_string(n++);
            ids.push_back(sim->AddDevice(spec));
        }
        const auto runApply = [](ApplyWindowRequest request) { return RunApplyWindow(std::move(request)); };
        WrenfoldPages pages;
        pages.mouse = MakeMousePage(runApply);
        pages.macro = std::make_unique<MacroPage>();
        auto pad = std::make_unique<PadUI>(runApply);
        padPage = pad.get();
        pages.pad = std::move(pad);
        pages.publicLed = std::make_unique<PublicLedUI>();
        window = new CMainWnd(std::move(pages));
        Show(window);
        ASSERT_TRUE(PumpUntil([&] { return Viewable() && Row() && Row()->GetCount() == 3; }));
    }
    bool Selected(const wchar_t* name) {
        DuiLib::CControlUI* c = Control(name);
        auto* o = c ? static_cast<DuiLib::COptionUI*>(c->GetInterface(L"Option")) : nullptr;
        return o && o->IsSelected();
    }
    // Clicks a control once it has a place on the window.
    void Click(const wchar_t* name) {
        ASSERT_TRUE(PumpUntil([&] { return !win::IsRectEmpty(Rect(name)); })) << win::WideToUtf8(name);
        ASSERT_TRUE(ClickOn(name)) << win::WideToUtf8(name);
    }
    std::uint8_t Register(std::size_t device, std::uint16_t address) {
        return sim->Memory(ids[device], address, 1)[0];
    }
    std::vector<std::uint8_t> PadRegisters() {
        return sim->Memory(ids[2], kPadImageFirst, kPadImageLast - kPadImageFirst + 1);
    }
    void Shot(const std::string& name) {
        PumpUntil([] { return win::PendingMessageCount() == 0 && !g_main_context_pending(nullptr); }, 2s);
        Screenshot((std::string(TEST_BINARY_DIR) + "/" + name).c_str());
    }

    std::vector<hid::sim::DeviceId> ids;
    CMainWnd* window = nullptr;
    PadUI* padPage = nullptr;
};

TEST_F(WrenfoldLightingOnDisplay, AConsoleChangeReachesEveryDeviceAndThePadTileOpensThePadPage) {
    Start(kEnglish);
    if (!Prepared())
        return;
    ASSERT_TRUE(Selected(L"btn_console"));
    ASSERT_EQ(TabItem(), 0);
    // Flow, colour 7 off, "Apply to all".
    Click(L"opt_PublicLed_Mode2");
    ASSERT_TRUE(PumpUntil([&] { return Selected(L"opt_PublicLed_Mode2"); }));
    Click(L"chk_PublicLed_ColEn6");
    Click(L"btn_PublicLed_Apply");
    EXPECT_TRUE(PumpUntil([&] {
        return Register(0, 29) == 0xBF && Register(1, 256 + 26) == 0xBF && Register(2, 306) == 0xBF;
    })) << std::hex
        << int(Register(0, 29)) << " " << int(Register(1, 256 + 26)) << " " << int(Register(2, 306));
    EXPECT_EQ(Register(2, 305) & 0x0F, 8) << "flow on the pad";
    Shot("wrenfold-lighting-en.png");

    // The pad's tile: its page, a mode from the list and Apply.
    Click(L"btn_display2");
    ASSERT_TRUE(PumpUntil([&] { return TabItem() == 4 && window->CurKind() == 3; }));
    Click(L"opt_PadLed_Mode6");
    ASSERT_TRUE(PumpUntil([&] { return padPage->Settings().curselmode == 6; }));
    Click(L"btn_Pad_apply");
    EXPECT_TRUE(PumpUntil([&] { return PadRegisters() == testsupport::PadImageOf(padPage->Settings()); }));
    Shot("wrenfold-pad-en.png");
}

TEST_F(WrenfoldLightingOnDisplay, BothPagesInSimplifiedChinese) {
    Start(kChinese);
    if (!Prepared())
        return;
    ASSERT_EQ(TabItem(), 0);
    EXPECT_EQ(Text(L"btn_PublicLed_Apply"), L"应用到全部");
    Click(L"opt_PublicLed_Mode2");
    Shot("wrenfold-lighting-cn.png");
    Click(L"btn_display2");
    ASSERT_TRUE(PumpUntil([&] { return TabItem() == 4; }));
    Click(L"opt_PadLed_Mode8");
    ASSERT_TRUE(PumpUntil([&] { return padPage->Settings().curselmode == 8; }));
    EXPECT_EQ(Text(L"btn_Pad_apply"), L"应用");
    Shot("wrenfold-pad-cn.png");
}

} // namespace
