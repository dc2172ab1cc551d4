// After a write that fails part-way the settings file, the devices and the
// pages agree, or the page says they do not, walked through as a person
// meets it:
//   - a full program folder: Apply gives the device settings the file cannot
//     keep; the box names the cause and says so, and the next start shows
//     the saved settings with the hint that they are not on the device
//     (each page that writes a device, in both programs);
//   - a language chosen on a full disk: the box names the cause;
//   - the program killed while a device hangs in an Apply (the shared
//     lighting's, the keyboard's, the pad's): the next start says the device
//     may not hold the page's settings, until an Apply ends;
//   - a device that hangs during "Apply to all": the window keeps answering
//     and shows the progress, names the device that did not take the scheme
//     when the host gives up on it, and a request to end ends it in order.
#include "journeys/JourneyTestNames.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr const char* kConsoleFile = "res/Home/LightShow/PublicLedconfig.json";

// The mark beside a settings file that its device may not hold it.
fs::path MarkOf(const std::string& settingsFile) {
    return fs::path(settingsFile).replace_extension(".unapplied");
}

// A page that writes a device: where it is, an edit of its settings, its
// Apply and hint, its settings file and the devices whose saved memory an
// Apply changes.
struct PageCase {
    const char* name;
    Program program;
    const char* product; // its tile; "" for Wrenfold's console (the first page)
    const char* ready;   // a control of the page
    std::vector<const char*> edit;
    const char* apply;
    const char* hint;
    const char* hintKey; // [section] key of the hint's text
    const char* hintSection;
    const char* file;
    std::vector<std::string> written;
};

std::string CaseName(const ::testing::TestParamInfo<PageCase>& info) {
    return info.param.name;
}
void PrintTo(const PageCase& page, std::ostream* os) {
    *os << page.name;
}

// The VX4's page in either program: the polling rate to 125 Hz.
PageCase MousePage(const char* name, Program program) {
    return {name,
            program,
            "VX4",
            "btn_Mouse_Apply",
            {"opt_mouse_adv", "opt_MouseAdv_Rate0"},
            "btn_Mouse_Apply",
            "label_Mouse_Unapplied",
            "unapplied_hint",
            "MouseUI",
            "res/MouseDock/DemoMouseV4/Config/MouseConfig.json",
            {"DEMO-VX4"}};
}
const PageCase kBrislingMouse = MousePage("BrislingMouse", Program::Brisling);
const PageCase kWrenfoldMouse = MousePage("WrenfoldMouse", Program::Wrenfold);
const PageCase kWrenfoldKeyboard{"WrenfoldKeyboard",
                                 Program::Wrenfold,
                                 "LT1",
                                 "btn_KB_apply",
                                 {"btn_KB_WinAppEn"},
                                 "btn_KB_apply",
                                 "label_KB_Unapplied",
                                 "kb_unapplied_hint",
                                 "KeyboardUI",
                                 "res/KeyboardDock/DemoKeyboard/Config/KBconfig.json",
                                 {"DEMO-LT1"}};
const PageCase kWrenfoldPad{"WrenfoldPad",
                            Program::Wrenfold,
                            "MAT1",
                            "btn_Pad_apply",
                            {"opt_PadLed_Mode2"},
                            "btn_Pad_apply",
                            "label_Pad_Unapplied",
                            "pad_unapplied_hint",
                            "PadUI",
                            "res/PadDock/DemoPad/Config/Padconfig.json",
                            {"DEMO-MAT1"}};
// Breathing with the fifth colour off, as the walk-through does it.
const PageCase kWrenfoldConsole{"WrenfoldConsole",
                                Program::Wrenfold,
                                "",
                                "btn_PublicLed_Apply",
                                {"opt_PublicLed_Mode0", "chk_PublicLed_ColEn4"},
                                "btn_PublicLed_Apply",
                                "label_PublicLed_Unapplied",
                                "pl_unapplied_hint",
                                "PublicLedUI",
                                kConsoleFile,
                                {"DEMO-LT1", "DEMO-MAT1"}};

class FailureJourney : public Journey {
protected:
    // Starts the program in English.
    void StartInEnglish(Program program) {
        WriteProgramFile("res/Set.ini", ShippedSetIni(program, 1));
        ASSERT_NO_FATAL_FAILURE(Start(program));
    }
    // The program folder made by a start, then the program ended.
    void MakeProgramFolder(Program program) {
        ASSERT_NO_FATAL_FAILURE(StartInEnglish(program));
        ASSERT_EQ(Stop(), 0) << Stderr();
    }
    void OpenPage(const PageCase& page) {
        if (*page.product) {
            std::string tile;
            ASSERT_TRUE(WaitFor([&](const UiTree& t) {
                return !(tile = t.TileOf(MainClass(), page.product)).empty();
            })) << "no tile for "
                << page.product;
            ASSERT_TRUE(Click(tile));
        } else {
            ASSERT_TRUE(WaitFor([&] { return Control("btn_console").has_value(); }));
            ASSERT_TRUE(Click("btn_console"));
        }
        ASSERT_TRUE(WaitFor([&](const UiTree& t) {
            const UiWindow* main = t.Window(MainClass());
            const UiControl* ready = main ? main->Find(page.ready) : nullptr;
            return ready && ready->enabled;
        })) << page.name
            << "'s page did not open";
    }
    void Edit(const PageCase& page) {
        for (const char* control : page.edit) {
            ASSERT_TRUE(WaitFor([&] { return Control(control).has_value(); })) << control;
            ASSERT_TRUE(Click(control));
        }
    }
    bool HintShown(const PageCase& page) {
        const auto hint = Control(page.hint);
        return hint && hint->text == ShippedText("lan_en.ini", page.hintSection, page.hintKey);
    }
    // The box's text, once it shows (then in a screenshot when named); the
    // box is then closed.
    std::string TakeBox(const std::string& screenshot = {}) {
        const std::string text = MessageBoxText();
        if (!screenshot.empty())
            Screenshot(screenshot);
        if (!text.empty()) {
            EXPECT_TRUE(Click("MsgWnd", "confirm_btn"));
            EXPECT_TRUE(WaitFor([](const UiTree& t) { return !t.Shown("MsgWnd"); }));
        }
        return text;
    }
    bool ApplyEnded() {
        return WaitFor([](const UiTree& t) { return !t.Shown("popApplyProgress"); });
    }
    // Every device of `serials` saved something else than in `before`.
    bool AllChanged(const std::vector<std::string>& serials, const Memories& before) {
        for (const std::string& serial : serials)
            if (SavedMemory(serial) == before.at(serial))
                return false;
        return true;
    }
};

// ---- a full program folder around an Apply ----------------------------------------------

class FullFolderJourney : public FailureJourney, public ::testing::WithParamInterface<PageCase> {};

// The page's edit, Apply on a full disk: the device takes the settings, the
// file keeps the old ones, and the box says both and why; the next start
// shows the saved settings and says they are not on the device, until an
// Apply ends. (The devices' own state files cannot be written on that disk
// either: what they took is read from the reports they took.)
TEST_P(FullFolderJourney, ADeviceGivenSettingsTheFileCouldNotKeepIsNamedAtTheNextStart) {
    const PageCase& page = GetParam();
    ASSERT_NO_FATAL_FAILURE(MakeProgramFolder(page.program));
    const std::string saved = ProgramFile(page.file);
    ASSERT_FALSE(saved.empty());
    const Memories before = SavedMemories();
    const auto memoryBefore = [&](const std::string& serial) {
        return before.at(serial) ? *before.at(serial) : FreshMemory(serial);
    };

    LimitFileSize(0);
    ListTakenReports();
    ASSERT_NO_FATAL_FAILURE(Start(page.program));
    ASSERT_NO_FATAL_FAILURE(OpenPage(page));
    ASSERT_NO_FATAL_FAILURE(Edit(page));
    ASSERT_TRUE(Click(page.apply));
    const std::string told = TakeBox(std::string("failure-full-folder-told-") + page.name + ".png");
    const std::string pattern = ShippedText("lan_en.ini", "OthersUI", "settings_not_saved_written");
    const std::string lead =
        Filled(pattern.substr(0, pattern.find("%s", pattern.find("%s", pattern.find("%s") + 2) + 2)),
               {page.file, "File too large"});
    const std::string tail = pattern.substr(pattern.rfind("%s") + 2);
    EXPECT_EQ(told.substr(0, lead.size()), lead) << told;
    EXPECT_GT(told.size(), lead.size() + tail.size()) << "no device named: " << told;
    EXPECT_EQ(told.substr(told.size() - std::min(told.size(), tail.size())), tail) << told;
    ASSERT_TRUE(ApplyEnded());
    Screenshot(std::string("failure-full-folder-") + page.name + ".png");
    std::map<std::string, std::vector<std::uint8_t>> taken;
    for (const std::string& serial : page.written) {
        const auto memory = TakenMemory(serial, before.at(serial));
        ASSERT_TRUE(memory) << serial << " saved nothing";
        EXPECT_NE(*memory, memoryBefore(serial)) << serial << " did not take the settings";
        taken[serial] = *memory;
    }
    EXPECT_EQ(ProgramFile(page.file), saved) << "the file changed on a full disk";
    EXPECT_TRUE(fs::exists(ProgramFolder() / MarkOf(page.file))) << "nothing keeps that the file is behind";
    // The page shows what the device holds: no hint now.
    EXPECT_FALSE(HintShown(page));
    EXPECT_EQ(Stop(), 0) << Stderr();

    NoFileSizeLimit();
    ASSERT_NO_FATAL_FAILURE(Start(page.program));
    ASSERT_NO_FATAL_FAILURE(OpenPage(page));
    EXPECT_TRUE(WaitFor([&] { return HintShown(page); })) << "the next start does not say the device differs";
    Screenshot(std::string("failure-full-folder-next-start-") + page.name + ".png");

    // An Apply of what the page shows ends the hint.
    ASSERT_TRUE(Click(page.apply));
    ASSERT_TRUE(ApplyEnded());
    EXPECT_TRUE(WaitFor([&] { return !HintShown(page); })) << "the Apply left the hint";
    for (const std::string& serial : page.written) {
        const auto memory = SavedMemory(serial);
        EXPECT_TRUE(memory && *memory != taken[serial]) << serial << " kept what the file did not hold";
    }
    EXPECT_FALSE(fs::exists(ProgramFolder() / MarkOf(page.file)));
    EXPECT_EQ(Stop(), 0) << Stderr();
}

INSTANTIATE_TEST_SUITE_P(Pages, FullFolderJourney,
                         ::testing::Values(kBrislingMouse, kWrenfoldMouse, kWrenfoldKeyboard, kWrenfoldPad,
                                           kWrenfoldConsole),
                         CaseName);

// ---- a language chosen on a full disk ---------------------------------------------------

class FullFolderLanguageJourney : public FailureJourney, public ::testing::WithParamInterface<Program> {};

TEST_P(FullFolderLanguageJourney, ALanguageTheDiskCannotKeepIsRefusedWithItsCause) {
    const Program program = GetParam();
    ASSERT_NO_FATAL_FAILURE(MakeProgramFolder(program));
    const std::string settings = ProgramFile("res/Set.ini");
    LimitFileSize(0);
    ASSERT_NO_FATAL_FAILURE(Start(program));
    ASSERT_TRUE(ChooseLanguage("lan_cn"));
    const std::string told = MessageBoxText();
    Screenshot(std::string("failure-language-full-folder-") + (program == Program::Wrenfold ? "w" : "b") +
               ".png");
    EXPECT_EQ(told, Filled(ShippedText("lan_en.ini", "OthersUI", "settings_language_not_saved"),
                           {"File too large"}));
    ASSERT_TRUE(Click("MsgWnd", "confirm_btn"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return !t.Shown("MsgWnd"); }));
    EXPECT_TRUE(Tree().ShowsText("Settings")) << "the window left English";
    EXPECT_EQ(Stop(), 0) << Stderr();
    EXPECT_EQ(ProgramFile("res/Set.ini"), settings);
}

INSTANTIATE_TEST_SUITE_P(Programs, FullFolderLanguageJourney,
                         ::testing::Values(Program::Brisling, Program::Wrenfold), ProgramName);

// ---- killed while a device hangs in an Apply --------------------------------------------

struct KilledCase {
    PageCase page;
    const char* hanging; // the serial that hangs
};

void PrintTo(const KilledCase& c, std::ostream* os) {
    *os << c.page.name << " with " << c.hanging << " hanging";
}

class KilledApplyJourney : public FailureJourney, public ::testing::WithParamInterface<KilledCase> {};

// The program is killed while the device hangs in the write. The next start,
// on a device that answers, shows the page's settings and says they are not
// on the device; an Apply writes them and the hint goes.
TEST_P(KilledApplyJourney, TheNextStartSaysTheDeviceMayNotHoldTheSettings) {
    const KilledCase& c = GetParam();
    const PageCase& page = c.page;
    UseDevices(DevicesWithHanging(c.hanging));
    ASSERT_NO_FATAL_FAILURE(StartInEnglish(page.program));
    const Memories before = SavedMemories();
    ASSERT_NO_FATAL_FAILURE(OpenPage(page));
    EXPECT_FALSE(HintShown(page));
    const std::string shipped = ProgramFile(page.file);
    ASSERT_NO_FATAL_FAILURE(Edit(page));
    ASSERT_TRUE(Click(page.apply));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return t.Shown("popApplyProgress"); }));
    KillNow();
    const std::string saved = ProgramFile(page.file);
    EXPECT_NE(saved, shipped) << "the settings were not saved for the Apply";
    EXPECT_EQ(SavedMemory(c.hanging), before.at(c.hanging));

    UseDevices(ReadText(fs::path(SOURCE_ROOT) / "res/sim-devices.json"));
    ASSERT_NO_FATAL_FAILURE(Start(page.program));
    ASSERT_NO_FATAL_FAILURE(OpenPage(page));
    EXPECT_TRUE(WaitFor([&] { return HintShown(page); }))
        << "no hint that the device may not hold the settings";
    Screenshot(std::string("failure-killed-") + page.name + ".png");
    EXPECT_EQ(ProgramFile(page.file), saved);
    EXPECT_EQ(SavedMemory(c.hanging), before.at(c.hanging));

    ASSERT_TRUE(Click(page.apply));
    ASSERT_TRUE(ApplyEnded());
    EXPECT_TRUE(WaitFor([&] { return !HintShown(page) && AllChanged(page.written, before); }))
        << "the Apply left the hint or the devices";
    EXPECT_FALSE(fs::exists(ProgramFolder() / MarkOf(page.file)));
    EXPECT_EQ(Stop(), 0) << Stderr();
}

INSTANTIATE_TEST_SUITE_P(Pages, KilledApplyJourney,
                         ::testing::Values(KilledCase{kWrenfoldConsole, "DEMO-MAT1"},
                                           KilledCase{kWrenfoldKeyboard, "DEMO-LT1"},
                                           KilledCase{kWrenfoldPad, "DEMO-MAT1"}),
                         [](const auto& info) { return std::string(info.param.page.name); });

// ---- a device that hangs during "Apply to all" -------------------------------------------

// The pad hangs: while it does, the window answers and shows the progress;
// when the write gives up on the pad the box names it, the other devices
// hold the scheme, the page says not every device does, and the tabs work.
TEST_F(FailureJourney, WrenfoldAnswersWhileThePadHangsAndNamesItWhenItGivesUp) {
    UseDevices(DevicesWithHanging("DEMO-MAT1"));
    ASSERT_NO_FATAL_FAILURE(StartInEnglish(Program::Wrenfold));
    const Memories before = SavedMemories();
    ASSERT_NO_FATAL_FAILURE(OpenPage(kWrenfoldConsole));
    ASSERT_NO_FATAL_FAILURE(Edit(kWrenfoldConsole));
    ASSERT_TRUE(Click("btn_PublicLed_Apply"));
    // The window answers while the pad hangs, and shows the progress in
    // every answer until the write gives up on the pad (a loaded machine
    // may answer only once in that time: the answer that showed the
    // progress counts).
    int answers = 0;
    const auto showsProgress = [&](const UiTree& t) {
        if (!t.answered || !t.Shown("popApplyProgress"))
            return false;
        ++answers;
        EXPECT_NE(t.Window("popApplyProgress")->FindAny("apply_progress"), nullptr);
        return true;
    };
    ASSERT_TRUE(WaitFor(showsProgress)) << "no progress while the devices are written";
    while (showsProgress(Tree())) {
    }
    EXPECT_GT(answers, 0);
    // The box names the pad as its tile does.
    const std::string pad = Tree().Tiles(kWrenfoldMain)[Tree().TileOf(kWrenfoldMain, "MAT1")];
    ASSERT_FALSE(pad.empty());
    const std::string told = TakeBox("failure-hanging-pad-told.png");
    EXPECT_EQ(told, Filled(ShippedText("lan_en.ini", "PublicLedUI", "SyncFailedOn"), {pad}));
    EXPECT_FALSE(Tree().Shown("popApplyProgress"));
    EXPECT_TRUE(WaitFor([&] { return HintShown(kWrenfoldConsole); }))
        << "the page does not say the pad lacks it";
    const Memories after = SavedMemories();
    EXPECT_FALSE(ChangedAddresses("DEMO-LT1", before, after).empty()) << "the keyboard lost its turn";
    EXPECT_TRUE(ChangedAddresses("DEMO-MAT1", before, after).empty()) << "the pad took a register";
    // The tabs answer.
    ASSERT_TRUE(Click("btn_Mac"));
    EXPECT_TRUE(WaitFor([](const UiTree& t) {
        const UiWindow* main = t.Window(kWrenfoldMain);
        return main && main->Find("btn_Mac") && main->Find("btn_Mac")->selected == std::optional<bool>(true);
    }));
    EXPECT_EQ(Stop(), 0) << Stderr();
}

// Asked to end while the pad hangs in "Apply to all", Wrenfold ends in order.
TEST_F(FailureJourney, WrenfoldEndsInOrderWhileThePadHangs) {
    UseDevices(DevicesWithHanging("DEMO-MAT1"));
    ASSERT_NO_FATAL_FAILURE(StartInEnglish(Program::Wrenfold));
    ASSERT_NO_FATAL_FAILURE(OpenPage(kWrenfoldConsole));
    ASSERT_NO_FATAL_FAILURE(Edit(kWrenfoldConsole));
    ASSERT_TRUE(Click("btn_PublicLed_Apply"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return t.Shown("popApplyProgress"); }));
    EXPECT_EQ(Stop(), 0) << Stderr();
}

} // namespace
