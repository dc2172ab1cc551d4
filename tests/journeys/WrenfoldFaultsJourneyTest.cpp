// Faults found by using Wrenfold, each walked through as a person would: one
// DPI edit of the VX4 in either program leaves the same DPI registers, and
// its settings as shipped the same image (its "Fire" key included); the
// colour picker gives pure blue; the pad's import dialog closed with Escape
// leaves GTK quiet; the shared-lighting pictures are named in Chinese; the
// knob's menu shows its function, Escape changes nothing and the tip stands
// above the knob; the three lighting panels share their words.
#include "journeys/JourneyTestNames.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/MouseImageCheck.h"

// X11 last: its macros would spoil the names above.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "support/NamedWindow.h"

namespace {

class FaultJourney : public Journey {
protected:
    void StartIn(Program program, int language) {
        WriteProgramFile("res/Set.ini", ShippedSetIni(program, language));
        ASSERT_NO_FATAL_FAILURE(Start(program));
    }
    // Opens the page of the product's tile; `ready` names a control of that page.
    void OpenDevice(const std::string& product, const std::string& ready) {
        std::string tile;
        ASSERT_TRUE(WaitFor([&](const UiTree& t) {
            return !(tile = t.TileOf(MainClass(), product)).empty();
        })) << "no tile for "
            << product;
        ASSERT_TRUE(Click(tile));
        ASSERT_TRUE(WaitFor([&](const UiTree& t) {
            const UiWindow* main = t.Window(MainClass());
            return main && main->Find(ready) && main->Find(ready)->enabled;
        })) << product
            << "'s page did not open";
    }
    std::string Text(const std::string& name) { return TextOf(Tree(), MainClass(), name); }
    // What `sim-memory show SERIAL --fields` prints for the state folder.
    std::string SimMemoryFields(const std::string& serial) {
        const std::string command = std::string(SIM_MEMORY_PROGRAM) + " --state '" + StateFolder().string() +
                                    "' show " + serial + " --fields";
        std::string out;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[4096];
            std::size_t n;
            while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
                out.append(buffer, n);
            EXPECT_EQ(pclose(pipe), 0) << command;
        }
        return out;
    }
};

// ---- one mouse, one DPI in both programs ------------------------------------------------

class SameDpiJourney : public FaultJourney, public ::testing::WithParamInterface<Program> {
protected:
    // Moves the DPI slider until its label reads `dpi` (the gears rise from
    // left to right), as a person drags it and watches the number.
    bool SlideDpiTo(int dpi) {
        const auto slider = Control("btn_MouseAdv_DpiSlider");
        if (!slider)
            return false;
        int left = slider->rect.left, right = slider->rect.right - 1;
        for (int tries = 0; tries < 12 && left <= right; ++tries) {
            const int x = (left + right) / 2;
            if (!ClickAt(x, slider->rect.CentreY()))
                return false;
            const int shown = std::atoi(Text("lab_MouseAdv_DpiSliderValue").c_str());
            if (shown == dpi)
                return true;
            if (shown < dpi)
                left = x + 1;
            else
                right = x - 1;
        }
        return false;
    }
};

TEST_P(SameDpiJourney, TheSameDpiEditInEitherProgramShowsAndWritesTheSameDpi) {
    const Program program = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartIn(program, 1));
    ASSERT_NO_FATAL_FAILURE(OpenDevice("VX4", "opt_mouse_adv"));
    ASSERT_TRUE(Click("opt_mouse_adv"));
    // The shipped settings show the same six levels in both programs.
    const char* shown[] = {"800", "1200", "1600", "2400", "3200", "4800"};
    ASSERT_TRUE(WaitFor([&](const UiTree& t) {
        for (int level = 0; level < 6; ++level)
            if (TextOf(t, MainClass(), "chk_MouseAdv_SelDPI" + std::to_string(level)) != shown[level])
                return false;
        return true;
    })) << "level 1 shows "
        << Text("chk_MouseAdv_SelDPI0");
    EXPECT_EQ(Text("lab_MouseAdv_DpiSliderMax"), "/6400");

    // Level 3 to 3200, polling at 500 Hz, Apply.
    ASSERT_TRUE(Click("chk_MouseAdv_SelDPI2"));
    ASSERT_TRUE(SlideDpiTo(3200)) << Text("lab_MouseAdv_DpiSliderValue");
    ASSERT_TRUE(WaitFor([&] { return Text("chk_MouseAdv_SelDPI2") == "3200"; }));
    ASSERT_TRUE(Click("opt_MouseAdv_Rate2"));
    Screenshot(std::string("wrenfold-faults-dpi-") +
               (program == Program::Wrenfold ? "wrenfold" : "brisling") + ".png");
    const Memories before = SavedMemories();
    ASSERT_TRUE(Click("btn_Mouse_Apply"));
    ASSERT_TRUE(WaitFor([&](const UiTree& t) {
        return !t.Shown("popApplyProgress") && SavedMemory(kMouse).has_value();
    })) << Stderr();
    ExpectOnlyChanged(before, SavedMemories(), kMouse);

    // The gear map's codes 5, 7, 15, 12, 15, 18: two to a byte from 21, their
    // fifth bits at 19; the polling code of 500 Hz (1) at 30.
    const std::vector<std::uint8_t> memory = *SavedMemory(kMouse);
    ASSERT_GT(memory.size(), 30u);
    EXPECT_EQ(memory[21], 0x57);
    EXPECT_EQ(memory[22], 0xFC);
    EXPECT_EQ(memory[23], 0xF2);
    EXPECT_EQ(memory[19] & 0x3F, 0x20);
    EXPECT_EQ(memory[30], 1);
    EXPECT_EQ(Stop(), 0) << Stderr();

    // sim-memory names the same settings from the saved state.
    const std::string fields = SimMemoryFields(kMouse);
    for (const char* line : {"DPI code levels 0 2 4 = 5 15 15\n", "DPI code levels 1 3 5 = 7 12 2\n",
                             "DPI code bit 4 by level = 0x20\n", "polling code = 1\n"})
        EXPECT_NE(fields.find(line), std::string::npos) << "no " << line << fields;
}

INSTANTIATE_TEST_SUITE_P(Programs, SameDpiJourney, ::testing::Values(Program::Brisling, Program::Wrenfold),
                         ProgramName);

// ---- one mouse, one image in both programs ------------------------------------------------

// The VX4's shipped settings applied in Brisling, then in Wrenfold on a
// fresh program folder and fresh devices: the mouse saves one image in
// both but for the addresses Wrenfold leaves out. Profile 2's "Fire" key
// (function 8, key 6) plays the left-button macro in both: key byte 0x2E
// and the macro's stream (Wrenfold wrote 0x20, no function, and no stream).
TEST_F(FaultJourney, TheVx4sSettingsSaveOneImageInBothPrograms) {
    std::map<Program, std::vector<std::uint8_t>> saved;
    for (const Program program : {Program::Brisling, Program::Wrenfold}) {
        const std::string name = program == Program::Wrenfold ? "wrenfold" : "brisling";
        SCOPED_TRACE(name);
        for (const fs::path& folder : {ProgramFolder(), StateFolder()}) {
            fs::remove_all(folder);
            fs::create_directories(folder);
        }
        ASSERT_NO_FATAL_FAILURE(StartIn(program, 1));
        ASSERT_NO_FATAL_FAILURE(OpenDevice("VX4", "btn_Mouse_Apply"));
        const Memories before = SavedMemories();
        ASSERT_TRUE(Click("btn_Mouse_Apply"));
        ASSERT_TRUE(WaitFor([&](const UiTree& t) {
            return !t.Shown("popApplyProgress") && SavedMemory(kMouse).has_value();
        })) << Stderr();
        EXPECT_FALSE(Tree().Shown("MsgWnd")) << "the apply failed";
        ExpectOnlyChanged(before, SavedMemories(), kMouse);
        Screenshot("journey-one-image-" + name + ".png");
        EXPECT_EQ(Stop(), 0) << Stderr();
        saved[program] = *SavedMemory(kMouse);
    }
    const std::vector<std::uint8_t>& brisling = saved.at(Program::Brisling);
    const std::vector<std::uint8_t>& wrenfold = saved.at(Program::Wrenfold);
    ASSERT_EQ(brisling.size(), wrenfold.size());
    std::vector<std::size_t> differ;
    for (std::size_t a = 0; a < brisling.size(); ++a)
        if (!testsupport::WrenfoldImageMayDiffer(static_cast<int>(a)) && brisling[a] != wrenfold[a])
            differ.push_back(a);
    EXPECT_TRUE(differ.empty()) << differ.size() << " addresses differ: " << testing::PrintToString(differ);

    for (const auto& [program, memory] : saved) {
        SCOPED_TRACE(program == Program::Wrenfold ? "wrenfold" : "brisling");
        ASSERT_GT(memory.size(), 2048u);
        EXPECT_EQ(memory[73], 0x2E);
        // Slot 19's descriptor (profile 2, slot 5) points at a stream that
        // starts 1, 0: the macro repeats while the key is held.
        const std::size_t descriptor = 160 + 19 * 10;
        const std::size_t stream = memory[descriptor + 5] | (memory[descriptor + 6] & 0x3F) << 8;
        ASSERT_GE(stream, 1024u);
        EXPECT_EQ(memory[stream], 1);
        EXPECT_EQ(memory[stream + 1], 0);
    }
}

// ---- the colour picker -----------------------------------------------------------------

TEST_F(FaultJourney, ThePickerGivesPureBlueAndTheLightingKeepsIt) {
    ASSERT_NO_FATAL_FAILURE(StartIn(Program::Wrenfold, 1));
    ASSERT_TRUE(WaitFor([&] { return Control("btn_PublicLed_ColVal0").has_value(); }));
    ASSERT_TRUE(Click("btn_PublicLed_ColVal0"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return t.Shown("PopColorWnd"); }));
    const auto palette = Control("PopColorWnd", "Pallet");
    ASSERT_TRUE(palette);
    // Full brightness at the bar's right end, then blue (two thirds of the
    // hue circle) in the top row of the field.
    ASSERT_TRUE(ClickAt(palette->rect.right - 1, palette->rect.bottom - 2));
    const int width = palette->rect.right - palette->rect.left;
    ASSERT_TRUE(ClickAt(palette->rect.left + width * 240 / 360, palette->rect.top));
    Screenshot("wrenfold-faults-picker-blue.png");
    ASSERT_TRUE(Click("PopColorWnd", "popok"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return !t.Shown("PopColorWnd"); }));
    ASSERT_TRUE(Click("btn_PublicLed_Apply"));
    const fs::path settings = ProgramFolder() / "res/Home/LightShow/PublicLedconfig.json";
    std::uint32_t stored = 0;
    ASSERT_TRUE(WaitFor([&] {
        const auto doc = nlohmann::json::parse(ReadText(settings), nullptr, false);
        if (!doc.is_object())
            return false;
        stored = doc["PublicLedconfig"]["PublicLed"]["ctrl_PublicLed_Col0"][1].get<std::uint32_t>();
        return stored != 0xFFFF0000u;
    })) << "the first colour stayed red";
    EXPECT_EQ(stored, 0xFF0000FFu);
    EXPECT_EQ(Stop(), 0) << Stderr();
}

// ---- the pad's import dialog ----------------------------------------------------------

TEST_F(FaultJourney, ThePadsImportDialogClosedWithEscapeChangesNothingAndLeavesGtkQuiet) {
    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    const auto open = [&] { return testsupport::FindViewableWindow(x, DefaultRootWindow(x), "Open") != 0; };
    ASSERT_NO_FATAL_FAILURE(StartIn(Program::Wrenfold, 1));
    ASSERT_NO_FATAL_FAILURE(OpenDevice("MAT1", "btn_Pad_More"));
    const std::string padSettings = ReadText(ProgramFolder() / "res/PadDock/DemoPad/Config/Padconfig.json");
    const Memories before = SavedMemories();
    ASSERT_TRUE(Click("btn_Pad_More"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return t.Shown("MenuWnd"); }));
    ASSERT_TRUE(Click("MenuWnd", "Import"));
    ASSERT_TRUE(WaitFor(open)) << "no file dialog";
    {
        // Without a window manager the keys go to the window under the pointer.
        testsupport::XErrorTrap trap(x);
        const ::Window dialog = testsupport::FindViewableWindow(x, DefaultRootWindow(x), "Open");
        XWindowAttributes attrs{};
        ASSERT_TRUE(dialog && XGetWindowAttributes(x, dialog, &attrs));
        XWarpPointer(x, 0, dialog, 0, 0, 0, 0, attrs.width / 2, attrs.height / 2);
        XSync(x, False);
    }
    ASSERT_TRUE(Key(XK_Escape));
    ASSERT_TRUE(WaitFor([&] { return !open(); })) << "the dialog stayed";
    // The page still answers.
    ASSERT_TRUE(Click("btn_Pad_More"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return t.Shown("MenuWnd"); }));
    ASSERT_TRUE(Key(XK_Escape));
    EXPECT_EQ(Stop(), 0) << Stderr();
    XCloseDisplay(x);
    EXPECT_EQ(Stderr().find("CRITICAL"), std::string::npos) << Stderr();
    EXPECT_EQ(ReadText(ProgramFolder() / "res/PadDock/DemoPad/Config/Padconfig.json"), padSettings);
    EXPECT_EQ(SavedMemories(), before);
}

// ---- the devices in step, in Chinese ----------------------------------------------------

TEST_F(FaultJourney, InChineseTheDevicesInStepAreNamedInChinese) {
    ASSERT_NO_FATAL_FAILURE(StartIn(Program::Wrenfold, 0));
    std::vector<std::string> tips;
    ASSERT_TRUE(WaitFor([&](const UiTree& t) {
        tips.clear();
        if (const UiWindow* main = t.Window(MainClass()))
            for (const UiControl& c : main->controls)
                if (c.visible && c.name == "showDev")
                    tips.push_back(c.tooltip);
        return tips.size() == 3;
    })) << tips.size()
        << " pictures";
    EXPECT_EQ(tips, (std::vector<std::string>{"鼠标", "键盘", "鼠标垫"}));
    Screenshot("wrenfold-faults-devices-in-step-cn.png");
    EXPECT_EQ(Stop(), 0) << Stderr();
}

// ---- the knob ----------------------------------------------------------------------

TEST_F(FaultJourney, TheKnobsMenuShowsItsFunctionEscapeChangesNothingAndTheTipStandsAbove) {
    ASSERT_NO_FATAL_FAILURE(StartIn(Program::Wrenfold, 1));
    ASSERT_NO_FATAL_FAILURE(OpenDevice("LT1", "btn_scr1"));
    const auto knob = Control("btn_scr1");
    ASSERT_TRUE(knob && knob->selected.has_value());
    const bool marked = *knob->selected;
    const std::string settings =
        ReadText(ProgramFolder() / "res/KeyboardDock/DemoKeyboard/Config/KBconfig.json");

    // The demo keyboard's second knob turns the brightness up: its row is the
    // menu's selected one.
    ASSERT_TRUE(Click("btn_scr1"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return t.Shown("MenuWnd"); }));
    const auto current = Control("MenuWnd", "brightup");
    ASSERT_TRUE(current);
    EXPECT_EQ(current->selected, std::optional<bool>(true));
    const auto other = Control("MenuWnd", "rollup");
    ASSERT_TRUE(other);
    EXPECT_NE(other->selected, std::optional<bool>(true));
    Screenshot("wrenfold-faults-knob-menu.png");
    ASSERT_TRUE(Key(XK_Escape));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return !t.Shown("MenuWnd"); }));
    ASSERT_TRUE(WaitFor([&] {
        const auto now = Control("btn_scr1");
        return now && now->selected == std::optional<bool>(marked);
    })) << "the knob's mark changed";

    // The tip stands above the knob and covers neither a key nor Apply.
    ASSERT_TRUE(MoveTo(knob->rect.CentreX(), knob->rect.bottom + 40));
    ASSERT_TRUE(MoveTo(knob->rect.CentreX(), knob->rect.CentreY()));
    ASSERT_TRUE(
        WaitFor([](const UiTree& t) { return TextOf(t, "PopTipWnd", "displaytext") == "Brightness up"; }));
    const UiTree tree = Tree();
    const UiWindow* tip = tree.Window("PopTipWnd");
    ASSERT_TRUE(tip);
    EXPECT_LE(tip->rect.bottom, knob->rect.top);
    for (const UiControl& c : tree.Window(MainClass())->controls) {
        if (c.visible && (c.name.rfind("btn_KBKey_", 0) == 0 || c.name.rfind("btn_scr", 0) == 0 ||
                          c.name == "btn_KB_apply")) {
            EXPECT_FALSE(Overlap(tip->rect, c.rect)) << c.name;
        }
    }
    Screenshot("wrenfold-faults-knob-tip.png");
    EXPECT_EQ(Stop(), 0) << Stderr();
    EXPECT_EQ(ReadText(ProgramFolder() / "res/KeyboardDock/DemoKeyboard/Config/KBconfig.json"), settings);
}

// ---- one wording on the three lighting panels ------------------------------------------

struct WordingCase {
    int language;
    const char* modeLabel;
    const char* single;
};

// Printed by name: a parameterised test keeps its name from build to build.
void PrintTo(const WordingCase& c, std::ostream* os) {
    *os << (c.language == 0 ? "Chinese" : "English");
}

class LightingWordsJourney : public FaultJourney, public ::testing::WithParamInterface<WordingCase> {};

TEST_P(LightingWordsJourney, TheThreeLightingPanelsShareTheirWords) {
    const WordingCase c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartIn(Program::Wrenfold, c.language));
    ASSERT_TRUE(WaitFor([&] { return Text("lab_publicled_mode") == c.modeLabel; }))
        << Text("lab_publicled_mode");
    ASSERT_NO_FATAL_FAILURE(OpenDevice("MAT1", "btn_PadLed_LedMode"));
    EXPECT_EQ(Text("label_PadLed_ModeText"), c.modeLabel);
    const auto padModes = Control("btn_PadLed_LedMode");
    ASSERT_TRUE(padModes);
    ASSERT_NO_FATAL_FAILURE(OpenDevice("LT1", "btn_KBLed_LedMode"));
    EXPECT_EQ(Text("lab_KBLed_Mode"), c.modeLabel);
    const auto keyboardModes = Control("btn_KBLed_LedMode");
    ASSERT_TRUE(keyboardModes);
    // The pad and the keyboard name their twelve modes alike.
    EXPECT_EQ(keyboardModes->items, padModes->items);
    EXPECT_NE(std::find(padModes->items.begin(), padModes->items.end(), c.single), padModes->items.end());
    // The label is read whole beside its list.
    const auto label = Control("lab_KBLed_Mode");
    ASSERT_TRUE(label);
    EXPECT_FALSE(Overlap(label->rect, keyboardModes->rect));
    Screenshot(std::string("wrenfold-faults-keyboard-lighting-") + (c.language == 0 ? "cn" : "en") + ".png");
    EXPECT_EQ(Stop(), 0) << Stderr();
}

INSTANTIATE_TEST_SUITE_P(Languages, LightingWordsJourney,
                         ::testing::Values(WordingCase{1, "Lighting mode", "Single"},
                                           WordingCase{0, "灯效模式", "单点"}),
                         [](const auto& info) { return info.param.language == 0 ? "Chinese" : "English"; });

} // namespace
