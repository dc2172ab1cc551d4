// Wrenfold as a person uses it, on the demo line: the mouse's DPI levels,
// the key popup's macro lists, a keyboard colour switched off, the knob's
// tip in Chinese, the pad's tab, the settings window's texts and its
// updater button, and the version beside the version button. Each journey
// checks where the outcome lands (saved memory, what the windows show) and
// leaves a screenshot beside the test binary ("issue39-*.png").
#include "journeys/JourneyTestNames.h"

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

class WrenfoldJourney : public Journey {
protected:
    void StartIn(int language) {
        WriteProgramFile("res/Set.ini", ShippedSetIni(Program::Wrenfold, language));
        ASSERT_NO_FATAL_FAILURE(Start(Program::Wrenfold));
    }
    // Opens the page of the product's tile; `ready` names a control of that page.
    void OpenDevice(const std::string& product, const std::string& ready) {
        std::string tile;
        ASSERT_TRUE(WaitFor([&](const UiTree& t) {
            return !(tile = t.TileOf(kWrenfoldMain, product)).empty();
        })) << "no tile for "
            << product;
        ASSERT_TRUE(Click(tile));
        ASSERT_TRUE(WaitFor([&](const UiTree& t) {
            const UiWindow* main = t.Window(kWrenfoldMain);
            return main && main->Find(ready);
        })) << product
            << "'s page did not open";
    }
};

// ---- the mouse's DPI levels ----------------------------------------------------------

TEST_F(WrenfoldJourney, TheVX4sDpiLevelsShowTheirGearsAndTheSliderWritesTheMouse) {
    ASSERT_NO_FATAL_FAILURE(StartIn(1));
    ASSERT_NO_FATAL_FAILURE(OpenDevice("VX4", "opt_mouse_adv"));
    ASSERT_TRUE(Click("opt_mouse_adv"));
    // The demo VX4 keeps the gears 2 to 7 of its gear map in its six levels.
    const char* shown[] = {"800", "1200", "1600", "2400", "3200", "4800"};
    ASSERT_TRUE(WaitFor([&](const UiTree& t) {
        for (int level = 0; level < 6; ++level)
            if (TextOf(t, kWrenfoldMain, "chk_MouseAdv_SelDPI" + std::to_string(level)) != shown[level])
                return false;
        return true;
    })) << "DPI levels: "
        << TextOf(Tree(), kWrenfoldMain, "chk_MouseAdv_SelDPI0");
    EXPECT_EQ(TextOf(Tree(), kWrenfoldMain, "lab_MouseAdv_DpiSliderMax"), "/6400");
    Screenshot("issue39-vx4-performance.png");

    // Level 3 (1600) to the slider's end: the last gear, 6400.
    ASSERT_TRUE(Click("chk_MouseAdv_SelDPI2"));
    const auto slider = Control("btn_MouseAdv_DpiSlider");
    ASSERT_TRUE(slider);
    ASSERT_TRUE(ClickAt(slider->rect.right - 2, slider->rect.CentreY()));
    ASSERT_TRUE(WaitFor([](const UiTree& t) {
        return TextOf(t, kWrenfoldMain, "lab_MouseAdv_DpiSliderValue") == "6400" &&
               TextOf(t, kWrenfoldMain, "chk_MouseAdv_SelDPI2") == "6400";
    })) << TextOf(Tree(), kWrenfoldMain, "lab_MouseAdv_DpiSliderValue");
    Screenshot("issue39-vx4-performance-moved.png");

    const Memories before = SavedMemories();
    ASSERT_TRUE(Click("btn_Mouse_Apply"));
    ASSERT_TRUE(WaitFor([&](const UiTree& t) {
        return !t.Shown("popApplyProgress") && SavedMemory("DEMO-VX4").has_value();
    })) << Stderr();
    ExpectOnlyChanged(before, SavedMemories(), "DEMO-VX4");
    // The gear map's codes of the six levels, two to a byte from address 21,
    // their fifth bits at 19: 5, 7, 22, 12, 15, 18.
    const std::vector<std::uint8_t> memory = *SavedMemory("DEMO-VX4");
    ASSERT_GT(memory.size(), 23u);
    EXPECT_EQ(memory[21], 0x57);
    EXPECT_EQ(memory[22], 0x6C);
    EXPECT_EQ(memory[23], 0xF2);
    EXPECT_EQ(memory[19] & 0x3F, 0x24);
    EXPECT_EQ(Stop(), 0) << Stderr();
}

// ---- the key popup and the macro's names ------------------------------------------------

TEST_F(WrenfoldJourney, TheKeyPopupOpensBesideTheListWithReadableMacroListsAndBindsTheMacro) {
    ASSERT_NO_FATAL_FAILURE(StartIn(1));
    ASSERT_NO_FATAL_FAILURE(OpenDevice("VX4", "btn_MouseKey_Click6"));
    ASSERT_EQ(TextOf(Tree(), kWrenfoldMain, "btn_MouseKey_Click6"), "Copy");
    ASSERT_TRUE(Click("btn_MouseKey_Click6"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return t.Shown("PopSetWnd"); }));
    {
        const UiTree t = Tree();
        const UiWindow* popup = t.Window("PopSetWnd");
        const UiWindow* main = t.Window(kWrenfoldMain);
        ASSERT_TRUE(popup && main);
        const UiControl* row = main->Find("btn_MouseKey_Click6");
        ASSERT_TRUE(row);
        // Beside the row, not over the list of keys, and inside the window.
        const UiControl* keys = main->Find("ver_mousekey_list");
        EXPECT_FALSE(Overlap(popup->rect, keys ? keys->rect : row->rect))
            << "the popup covers the list of keys";
        EXPECT_LE(popup->rect.bottom, main->rect.bottom);
        EXPECT_GE(popup->rect.top, main->rect.top);
    }
    ASSERT_TRUE(Click("PopSetWnd", "opt_KBSet_Macro"));
    ASSERT_TRUE(Click("PopSetWnd", "btn_MouseKey_MacroGroupVal"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return t.Shown("ComboWnd"); }));
    Screenshot("issue39-key-popup-groups-open.png");
    const UiTree groups = Tree();
    const UiWindow* list = groups.Window("ComboWnd");
    ASSERT_TRUE(list);
    const UiControl* group = nullptr;
    for (const UiControl& c : list->controls)
        if (c.visible && !c.text.empty() && c.cls.find("ListLabelElement") != std::string::npos) {
            group = &c;
            break;
        }
    ASSERT_TRUE(group) << "no macro group listed";
    ASSERT_TRUE(ClickAt(group->rect.CentreX(), group->rect.CentreY()));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return !t.Shown("ComboWnd"); }));
    ASSERT_TRUE(Click("PopSetWnd", "btn_MouseKey_MacroVal"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return t.Shown("ComboWnd"); }));
    Screenshot("issue39-key-popup-macros-open.png");
    const UiTree macros = Tree();
    ASSERT_TRUE(macros.Window("ComboWnd"));
    const UiControl* macro = nullptr;
    for (const UiControl& c : macros.Window("ComboWnd")->controls)
        if (c.visible && !c.text.empty() && c.cls.find("ListLabelElement") != std::string::npos) {
            macro = &c;
            break;
        }
    ASSERT_TRUE(macro) << "no macro listed";
    const std::string macroName = macro->text;
    ASSERT_TRUE(ClickAt(macro->rect.CentreX(), macro->rect.CentreY()));
    ASSERT_TRUE(WaitFor([&](const UiTree& t) {
        return !t.Shown("PopSetWnd") && TextOf(t, kWrenfoldMain, "btn_MouseKey_Click6") == "M:" + macroName;
    })) << TextOf(Tree(), kWrenfoldMain, "btn_MouseKey_Click6");

    EXPECT_EQ(Stop(), 0) << Stderr();
}

// ---- the keyboard: a key's function from a long drop list ------------------------------

TEST_F(WrenfoldJourney, AKeysLongDropListKeepsThePalettesColoursAndTheWheelScrollsIt) {
    ASSERT_NO_FATAL_FAILURE(StartIn(1));
    ASSERT_NO_FATAL_FAILURE(OpenDevice("LT1", "btn_KBKey_Q"));
    ASSERT_TRUE(Click("btn_KBKey_Q"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return t.Shown("PopSetWnd"); }));
    ASSERT_TRUE(Click("PopSetWnd", "opt_KBSet_Media"));
    ASSERT_TRUE(Click("PopSetWnd", "btn_KBSet_MediaVal"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return t.Shown("ComboWnd"); }));
    Screenshot("journey-keyboard-media-list.png");
    const UiTree t = Tree();
    const UiWindow* list = t.Window("ComboWnd");
    ASSERT_TRUE(list);
    // Below the scroll bar's thumb, beside the last rows: the list's own
    // ground, as dark as its rows (it was a white strip).
    const std::uint32_t ground = PixelAt(list->rect.right - 4, list->rect.bottom - 6);
    const int brightest = std::max({ground >> 16 & 0xFF, ground >> 8 & 0xFF, ground & 0xFF});
    EXPECT_LT(brightest, 0x60) << std::hex << "ground " << ground;
    // Its frame and its scroll bar's thumb in the palette's line colour (the
    // frame was a grey of no skin and the thumb a black bar darker than the
    // rows, as if a hole).
    constexpr std::uint32_t kLine = 0x343944;
    EXPECT_EQ(PixelAt(list->rect.left, list->rect.CentreY()), kLine) << "left frame";
    EXPECT_EQ(PixelAt(list->rect.CentreX(), list->rect.bottom - 1), kLine) << "bottom frame";
    int thumbRows = 0;
    for (int y = list->rect.top + 1; y < list->rect.bottom - 1; ++y)
        thumbRows += PixelAt(list->rect.right - 4, y) == kLine ? 1 : 0;
    EXPECT_GT(thumbRows, 10) << "no thumb in the palette's line colour under the scroll bar";

    // A wheel notch over the open list scrolls its rows; it chose the row
    // under the pointer and closed the list before.
    const std::string chosen = TextOf(t, "PopSetWnd", "btn_KBSet_MediaVal");
    const auto rowTop = [](const UiTree& tree, const std::string& text) {
        const UiWindow* w = tree.Window("ComboWnd");
        if (w)
            for (const UiControl& c : w->controls)
                if (c.text == text)
                    return c.rect.top;
        return -1;
    };
    const int muteTop = rowTop(t, "Mute");
    ASSERT_GE(muteTop, 0);
    ASSERT_TRUE(ClickAt(list->rect.CentreX(), list->rect.CentreY(), 5));
    ASSERT_TRUE(WaitFor([&](const UiTree& now) {
        const int top = rowTop(now, "Mute");
        return !now.Shown("ComboWnd") || (top >= 0 && top < muteTop);
    }));
    ASSERT_TRUE(Tree().Shown("ComboWnd")) << "the wheel closed the list";
    EXPECT_EQ(TextOf(Tree(), "PopSetWnd", "btn_KBSet_MediaVal"), chosen);

    const UiTree scrolled = Tree();
    const UiControl* mute = nullptr;
    for (const UiControl& c : scrolled.Window("ComboWnd")->controls)
        if (c.visible && c.text == "Mute")
            mute = &c;
    ASSERT_TRUE(mute) << "no Mute row shown";
    ASSERT_TRUE(ClickAt(mute->rect.CentreX(), mute->rect.CentreY()));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return !t.Shown("ComboWnd"); }));
    EXPECT_EQ(TextOf(Tree(), "PopSetWnd", "btn_KBSet_MediaVal"), "Mute");
    ASSERT_TRUE(Click("PopSetWnd", "btn_KBSet_Cancel"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return !t.Shown("PopSetWnd"); }));
    EXPECT_EQ(Stop(), 0) << Stderr();
}

// The system asks the program to end while a popup runs its own loop over
// the keyboard's page: the popup goes as cancelled, then the program, in
// order (the page used to go first, under the popup).
TEST_F(WrenfoldJourney, EndsInOrderWhenAskedWhileTheKeyPopupIsOpen) {
    ASSERT_NO_FATAL_FAILURE(StartIn(1));
    const Memories before = SavedMemories();
    ASSERT_NO_FATAL_FAILURE(OpenDevice("LT1", "btn_KBKey_Q"));
    ASSERT_TRUE(Click("btn_KBKey_Q"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return t.Shown("PopSetWnd"); }));
    ASSERT_TRUE(Click("PopSetWnd", "opt_KBSet_Media"));
    EXPECT_EQ(Stop(), 0) << Stderr();
    EXPECT_EQ(SavedMemories(), before) << "a device was written on the way out";
}

// ---- the keyboard: a colour switched off, one wording, the knob's tip ----------------

TEST_F(WrenfoldJourney, AKeyboardColourSwitchedOffIsVeiledAndBothColourChoicesReadAsOnThePad) {
    ASSERT_NO_FATAL_FAILURE(StartIn(1));
    ASSERT_NO_FATAL_FAILURE(OpenDevice("LT1", "chk_KBLed_ColEn3"));
    EXPECT_EQ(TextOf(Tree(), kWrenfoldMain, "opt_KBLed_SigleColor"), "One colour");
    EXPECT_EQ(TextOf(Tree(), kWrenfoldMain, "opt_KBLed_CycleColor"), "Cycle");
    ASSERT_TRUE(Click("chk_KBLed_ColEn3"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) {
        const UiWindow* main = t.Window(kWrenfoldMain);
        const UiControl* swatch = main ? main->Find("btn_KBLed_ColVal3") : nullptr;
        return swatch && !swatch->enabled;
    })) << "the swatch of the colour switched off is still enabled";
    Screenshot("issue39-keyboard-colour-off.png");

    EXPECT_EQ(Stop(), 0) << Stderr();
}

TEST_F(WrenfoldJourney, InChineseTheKnobsTipAndTheColourChoiceUseChineseWords) {
    ASSERT_NO_FATAL_FAILURE(StartIn(0));
    ASSERT_NO_FATAL_FAILURE(OpenDevice("LT1", "btn_scr1"));
    EXPECT_EQ(TextOf(Tree(), kWrenfoldMain, "opt_KBLed_SigleColor"), "单色");
    ASSERT_TRUE(Click("btn_scr1"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return t.Shown("MenuWnd"); }));
    ASSERT_TRUE(Click("MenuWnd", "spdup"));
    const auto knob = Control("btn_scr1");
    ASSERT_TRUE(knob);
    ASSERT_TRUE(MoveTo(knob->rect.CentreX(), knob->rect.bottom + 40));
    ASSERT_TRUE(MoveTo(knob->rect.CentreX(), knob->rect.CentreY()));
    ASSERT_TRUE(WaitFor([](const UiTree& t) {
        return TextOf(t, "PopTipWnd", "displaytext") == "灯光速度加";
    })) << TextOf(Tree(), "PopTipWnd", "displaytext");
    EXPECT_EQ(Stop(), 0) << Stderr();
}

// ---- the pad's tab -------------------------------------------------------------------

TEST_F(WrenfoldJourney, ThePadsTabReadsLikeTheOtherTabs) {
    ASSERT_NO_FATAL_FAILURE(StartIn(1));
    ASSERT_NO_FATAL_FAILURE(OpenDevice("MAT1", "btn_pad"));
    EXPECT_EQ(TextOf(Tree(), kWrenfoldMain, "btn_pad"), "Pad");
    ASSERT_NO_FATAL_FAILURE(OpenDevice("LT1", "btn_kb"));
    EXPECT_EQ(TextOf(Tree(), kWrenfoldMain, "btn_kb"), "Keyboard");
    EXPECT_FALSE(Tree().ShowsText("Zel_Qor-MAT1"));
    EXPECT_EQ(Stop(), 0) << Stderr();
}

// ---- settings, updater, version ------------------------------------------------------

struct SettingsCase {
    int language;
    const char* autostart;
    const char* updateHint;
};

void PrintTo(const SettingsCase& c, std::ostream* os) {
    *os << (c.language == 1 ? "English" : "Chinese");
}

class WrenfoldSettingsJourney : public WrenfoldJourney, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(WrenfoldSettingsJourney, TheSettingsNameWrenfoldAndAMissingUpdaterLeavesThemOpen) {
    ASSERT_NO_FATAL_FAILURE(StartIn(GetParam().language));
    ASSERT_TRUE(Click("btn_set"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return t.Shown("setting"); }));
    EXPECT_TRUE(Tree().ShowsText(GetParam().autostart));
    // The pointer rests on the settings button under the open settings: no
    // tooltip comes over them (a white "Settings" stayed there).
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    const UiTree now = Tree();
    const UiControl* gear = now.Window(kWrenfoldMain) ? now.Window(kWrenfoldMain)->Find("btn_set") : nullptr;
    ASSERT_TRUE(gear);
    const std::uint32_t below = PixelAt(gear->rect.CentreX() + 8, gear->rect.CentreY() + 28);
    EXPECT_LT(std::min({below >> 16 & 0xFF, below >> 8 & 0xFF, below & 0xFF}), 0xE0u)
        << std::hex << "a tooltip over the settings: " << below;
    ASSERT_TRUE(Click("setting", "opt_about"));
    ASSERT_TRUE(WaitFor([&](const UiTree& t) { return t.ShowsText(GetParam().updateHint); }));
    EXPECT_TRUE(Tree().ShowsText("Wrenfold"));
    const UiTree settings = Tree();
    ASSERT_TRUE(settings.Window("setting"));
    for (const UiControl& c : settings.Window("setting")->controls)
        EXPECT_EQ(c.text.find("Brisling"), std::string::npos) << c.name << ": " << c.text;

    // No updater beside the program: the box says so, and once it is
    // confirmed the settings are still open.
    ASSERT_TRUE(Click("setting", "btn_update"));
    // The box is the program's own.
    ASSERT_TRUE(WaitFor([](const UiTree& t) {
        const UiWindow* box = t.Window("MsgWnd");
        return box && box->Find("confirm_btn");
    })) << "no notice of the missing updater";
    ASSERT_TRUE(Click("MsgWnd", "confirm_btn"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return !t.Shown("MsgWnd") && t.Shown("setting"); }));
    EXPECT_TRUE(Tree().Shown("setting"));
    ASSERT_TRUE(Click("setting", "btn_close"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return !t.Shown("setting"); }));
    EXPECT_EQ(Stop(), 0) << Stderr();
}

INSTANTIATE_TEST_SUITE_P(Languages, WrenfoldSettingsJourney,
                         ::testing::Values(SettingsCase{1, "Start Wrenfold with the desktop",
                                                        "The updater looks for a newer version of Wrenfold."},
                                           SettingsCase{0, "开机自动启动 Wrenfold",
                                                        "更新程序会查找 Wrenfold 的新版本。"}),
                         [](const ::testing::TestParamInfo<SettingsCase>& info) {
                             return std::string(info.param.language == 1 ? "English" : "Chinese");
                         });

class VersionJourney : public Journey, public ::testing::WithParamInterface<Program> {};

TEST_P(VersionJourney, TheVersionBesideTheVersionButtonIsTheProjectsVersion) {
    ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    ASSERT_TRUE(WaitFor([&](const UiTree& t) {
        const UiWindow* main = t.Window(MainClass());
        const UiControl* label = main ? main->Find("lab_version") : nullptr;
        return label && label->text == PROJECT_VERSION_TEXT;
    })) << "lab_version: "
        << (Control("lab_version") ? Control("lab_version")->text : "<not shown>");
    // The program folder holds the program's version file.
    std::ifstream in(ProgramFolder() / "Version" / "LocalVersion.json");
    std::stringstream file;
    file << in.rdbuf();
    EXPECT_NE(file.str().find(std::string("\"CurVersion\": \"") + PROJECT_VERSION_TEXT + "\""),
              std::string::npos)
        << file.str();
    Screenshot(GetParam() == Program::Wrenfold ? "issue39-version-label-wrenfold.png"
                                               : "issue39-version-label-brisling.png");
    EXPECT_EQ(Stop(), 0) << Stderr();
}

INSTANTIATE_TEST_SUITE_P(Programs, VersionJourney, ::testing::Values(Program::Brisling, Program::Wrenfold),
                         ProgramName);

} // namespace
