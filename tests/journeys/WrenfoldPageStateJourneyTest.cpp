// Wrenfold's device pages and the shared lighting, as a person moves
// between them, and what each says about its device afterwards:
//   - opening a page writes nothing: on a normal program folder no file's
//     bytes or time change; on a full one no box comes; a page left with an
//     edit its file cannot take says so in a box that names the file, and
//     no file changes;
//   - "Apply to all" while the pad hangs, or while the keyboard hangs and the
//     program is killed, then started again: the shared page and the page of
//     each device that did not take the whole scheme say so; the pages of
//     the devices that took it say nothing;
//   - a clean "Apply to all" leaves no page saying its device lacks its
//     settings, also after an interrupted one and after an edit a full
//     folder could not keep.
#include "journeys/JourneyTestNames.h"

#include <sys/stat.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace pagestate {
namespace {

// ---- the program folder, file by file --------------------------------------------------

struct FileState {
    std::string bytes;
    long long modified = 0; // ns
    bool operator==(const FileState&) const = default;
};
using FolderState = std::map<std::string, FileState>;

// Every file of the program folder but the log, which each start writes anew.
FolderState FolderNow(const fs::path& folder) {
    FolderState state;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.path() == folder / "TestLog.txt")
            continue;
        struct stat st {};
        if (stat(entry.path().c_str(), &st) != 0)
            continue;
        state[fs::relative(entry.path(), folder).string()] = {
            ReadText(entry.path()), st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
    }
    return state;
}

// What changed from `before` to `after`, a line per file ("" when nothing).
std::string ChangedFiles(const FolderState& before, const FolderState& after) {
    std::string changes;
    for (const auto& [name, state] : after) {
        const auto old = before.find(name);
        if (old == before.end())
            changes += "new: " + name + "\n";
        else if (old->second.bytes != state.bytes)
            changes += "bytes: " + name + "\n";
        else if (old->second.modified != state.modified)
            changes += "time: " + name + "\n";
    }
    for (const auto& [name, state] : before)
        if (!after.count(name))
            changes += "gone: " + name + "\n";
    return changes;
}

// ---- the pages ----------------------------------------------------------------------

// A page of a device, or the shared lighting's (no product).
struct Page {
    const char* name;
    const char* product; // its tile; "" for the console
    const char* ready;   // its Apply, enabled once the page shows
    std::vector<const char*> edit;
    const char* hint;
    const char* hintSection;
    const char* hintKey;
    const char* file; // its settings file in the program folder
};

const Page kMousePage{"mouse",
                      "VX4",
                      "btn_Mouse_Apply",
                      {"opt_mouse_adv", "opt_MouseAdv_Rate0"},
                      "label_Mouse_Unapplied",
                      "MouseUI",
                      "unapplied_hint",
                      "res/MouseDock/DemoMouseV4/Config/MouseConfig.json"};
const Page kKeyboardPage{"keyboard",
                         "LT1",
                         "btn_KB_apply",
                         {"btn_KB_WinAppEn"},
                         "label_KB_Unapplied",
                         "KeyboardUI",
                         "kb_unapplied_hint",
                         "res/KeyboardDock/DemoKeyboard/Config/KBconfig.json"};
const Page kPadPage{"pad",
                    "MAT1",
                    "btn_Pad_apply",
                    {"opt_PadLed_Mode2"},
                    "label_Pad_Unapplied",
                    "PadUI",
                    "pad_unapplied_hint",
                    "res/PadDock/DemoPad/Config/Padconfig.json"};
const Page kConsolePage{"shared lighting",
                        "",
                        "btn_PublicLed_Apply",
                        {"opt_PublicLed_Mode0", "chk_PublicLed_ColEn4"},
                        "label_PublicLed_Unapplied",
                        "PublicLedUI",
                        "pl_unapplied_hint",
                        "res/Home/LightShow/PublicLedconfig.json"};

std::string AnsweringDevices() {
    return ReadText(fs::path(SOURCE_ROOT) / "res/sim-devices.json");
}

// The marks beside a settings file that its device may lack what it holds.
std::vector<fs::path> MarksOf(const Page& page) {
    return {fs::path(page.file).replace_extension(".unapplied"),
            fs::path(page.file).replace_extension(".unfinished")};
}

class PageStateJourney : public Journey {
protected:
    void StartInEnglish() {
        WriteProgramFile("res/Set.ini", ShippedSetIni(Program::Wrenfold, 1));
        ASSERT_NO_FATAL_FAILURE(Start(Program::Wrenfold));
    }
    // The program folder made by a start, then the program ended.
    void MakeProgramFolder() {
        ASSERT_NO_FATAL_FAILURE(StartInEnglish());
        ASSERT_EQ(Stop(), 0) << Stderr();
    }
    void Open(const Page& page) {
        if (*page.product) {
            std::string tile;
            ASSERT_TRUE(WaitFor([&](const UiTree& t) {
                return !(tile = t.TileOf(kWrenfoldMain, page.product)).empty();
            })) << "no tile for "
                << page.product;
            ASSERT_TRUE(Click(tile));
        } else {
            ASSERT_TRUE(WaitFor([&] { return Control("btn_console").has_value(); }));
            ASSERT_TRUE(Click("btn_console"));
        }
        ASSERT_TRUE(WaitFor([&](const UiTree& t) {
            const UiWindow* main = t.Window(kWrenfoldMain);
            const UiControl* ready = main ? main->Find(page.ready) : nullptr;
            return ready && ready->enabled;
        })) << "the "
            << page.name << " page did not open";
    }
    void Edit(const Page& page) {
        for (const char* control : page.edit) {
            ASSERT_TRUE(WaitFor([&] { return Control(control).has_value(); })) << control;
            ASSERT_TRUE(Click(control));
        }
    }
    // The page in front shows its hint, with its text.
    bool HintShown(const Page& page) {
        const auto hint = Control(page.hint);
        return hint && hint->text == ShippedText("lan_en.ini", page.hintSection, page.hintKey);
    }
    // Opens each page and reads whether it says its device lacks its settings.
    std::map<std::string, bool> HintsOf(const std::vector<const Page*>& pages) {
        std::map<std::string, bool> shown;
        for (const Page* page : pages) {
            Open(*page);
            if (::testing::Test::HasFatalFailure())
                return shown;
            shown[page->name] = HintShown(*page);
        }
        return shown;
    }
    static std::map<std::string, bool> Expect(std::initializer_list<std::pair<const Page*, bool>> hints) {
        std::map<std::string, bool> expected;
        for (const auto& [page, shown] : hints)
            expected[page->name] = shown;
        return expected;
    }
    // The marks beside the settings files of `pages` in the program folder.
    std::vector<std::string> MarksLeft(const std::vector<const Page*>& pages) const {
        std::vector<std::string> left;
        for (const Page* page : pages)
            for (const fs::path& mark : MarksOf(*page))
                if (fs::exists(ProgramFolder() / mark))
                    left.push_back(mark.string());
        return left;
    }
    // The box's text once it shows (then closed); "" when none came.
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
    bool NoBox() { return !Tree().Shown("MsgWnd"); }
    // "Apply to all" on the console; returns once its progress window has
    // gone, with the text of the box it brings when it is `told` (which is
    // then closed).
    std::string ApplyToAll(bool told) {
        Open(kConsolePage);
        EXPECT_TRUE(Click("btn_PublicLed_Apply"));
        const std::string box = told ? TakeBox() : std::string();
        EXPECT_TRUE(WaitFor([](const UiTree& t) { return !t.Shown("popApplyProgress"); }));
        EXPECT_TRUE(NoBox()) << "Apply to all told " << TakeBox();
        return box;
    }
};

const std::vector<const Page*> kDevicePages{&kMousePage, &kKeyboardPage, &kPadPage};
const std::vector<const Page*> kAllPages{&kMousePage, &kKeyboardPage, &kPadPage, &kConsolePage};

// ---- opening pages --------------------------------------------------------------------

// Every page opened, left and opened again, by its tile, its tab and the
// console: no file of the program folder changes, not even its time.
TEST_F(PageStateJourney, OpeningThePagesWritesNothing) {
    ASSERT_NO_FATAL_FAILURE(MakeProgramFolder());
    const FolderState before = FolderNow(ProgramFolder());
    ASSERT_NO_FATAL_FAILURE(Start(Program::Wrenfold));
    for (const Page* page : {&kMousePage, &kKeyboardPage, &kPadPage, &kMousePage, &kConsolePage, &kPadPage,
                             &kKeyboardPage, &kMousePage}) {
        ASSERT_NO_FATAL_FAILURE(Open(*page));
        EXPECT_TRUE(NoBox()) << "opening the " << page->name << " page told " << TakeBox();
        EXPECT_FALSE(HintShown(*page)) << page->name;
    }
    for (const char* tab : {"btn_kb", "btn_pad", "btn_Null", "btn_Mac", "btn_pad"}) {
        ASSERT_TRUE(Click(tab));
        EXPECT_TRUE(NoBox()) << "the tab " << tab << " told " << TakeBox();
    }
    Screenshot("pagestate-opened-pages.png");
    EXPECT_EQ(Stop(), 0) << Stderr();
    EXPECT_EQ(ChangedFiles(before, FolderNow(ProgramFolder())), "");
}

// A full program folder: pages opened and left unchanged bring no box; a
// page left with an edit its file cannot take names the file in its box,
// and no file changes. The next start shows the saved settings, which the
// devices hold: no page says otherwise.
TEST_F(PageStateJourney, AFullFolderTakesNothingAndTheBoxNamesTheFile) {
    ASSERT_NO_FATAL_FAILURE(MakeProgramFolder());
    const FolderState before = FolderNow(ProgramFolder());
    LimitFileSize(0);
    ASSERT_NO_FATAL_FAILURE(Start(Program::Wrenfold));
    for (const Page* page : {&kMousePage, &kKeyboardPage, &kPadPage, &kMousePage, &kPadPage, &kKeyboardPage}) {
        ASSERT_NO_FATAL_FAILURE(Open(*page));
        EXPECT_TRUE(NoBox()) << "opening the " << page->name << " page told " << TakeBox();
    }

    // Each page edited, then the next one opened.
    const std::string pattern = ShippedText("lan_en.ini", "OthersUI", "settings_file_not_saved");
    const struct {
        const Page* edited;
        const Page* next;
    } steps[] = {{&kKeyboardPage, &kPadPage}, {&kPadPage, &kMousePage}, {&kMousePage, &kKeyboardPage}};
    for (const auto& step : steps) {
        ASSERT_NO_FATAL_FAILURE(Edit(*step.edited));
        ASSERT_NO_FATAL_FAILURE(Open(*step.next));
        const std::string told = TakeBox(std::string("pagestate-full-folder-") + step.edited->name + ".png");
        EXPECT_EQ(told, Filled(pattern, {step.edited->file, "File too large"})) << step.edited->name;
    }
    EXPECT_EQ(Stop(), 0) << Stderr();
    EXPECT_EQ(ChangedFiles(before, FolderNow(ProgramFolder())), "");

    NoFileSizeLimit();
    ASSERT_NO_FATAL_FAILURE(Start(Program::Wrenfold));
    EXPECT_EQ(HintsOf(kDevicePages), Expect({{&kMousePage, false}, {&kKeyboardPage, false}, {&kPadPage, false}}));
    EXPECT_EQ(Stop(), 0) << Stderr();
}

// ---- "Apply to all" ----------------------------------------------------------------

// The pad hangs: the keyboard and the mice take the scheme, the pad does
// not. The shared page and the pad's page say so, the keyboard's and the
// mouse's do not (also for pages opened before), and so again after a new
// start; a clean "Apply to all" then ends every hint.
TEST_F(PageStateJourney, APadThatHangsInApplyToAllIsNamedByItsPage) {
    UseDevices(DevicesWithHanging("DEMO-MAT1"));
    ASSERT_NO_FATAL_FAILURE(StartInEnglish());
    EXPECT_EQ(HintsOf(kAllPages), Expect({{&kMousePage, false},
                                          {&kKeyboardPage, false},
                                          {&kPadPage, false},
                                          {&kConsolePage, false}}));
    ASSERT_NO_FATAL_FAILURE(Edit(kConsolePage));
    const std::string told = ApplyToAll(true);
    const std::string pad = Tree().Tiles(kWrenfoldMain)[Tree().TileOf(kWrenfoldMain, "MAT1")];
    EXPECT_EQ(told, Filled(ShippedText("lan_en.ini", "PublicLedUI", "SyncFailedOn"), {pad}));
    EXPECT_TRUE(HintShown(kConsolePage));
    const auto afterHang = Expect(
        {{&kMousePage, false}, {&kKeyboardPage, false}, {&kPadPage, true}, {&kConsolePage, true}});
    EXPECT_EQ(HintsOf(kAllPages), afterHang);
    ASSERT_NO_FATAL_FAILURE(Open(kPadPage));
    Screenshot("pagestate-pad-hung-pad-page.png");
    EXPECT_EQ(Stop(), 0) << Stderr();

    UseDevices(AnsweringDevices());
    ASSERT_NO_FATAL_FAILURE(Start(Program::Wrenfold));
    EXPECT_EQ(HintsOf(kAllPages), afterHang) << "after a new start";
    ApplyToAll(false);
    EXPECT_EQ(HintsOf(kAllPages), Expect({{&kMousePage, false},
                                          {&kKeyboardPage, false},
                                          {&kPadPage, false},
                                          {&kConsolePage, false}}));
    EXPECT_EQ(MarksLeft(kAllPages), std::vector<std::string>{});
    EXPECT_EQ(Stop(), 0) << Stderr();
}

// The keyboard hangs and the program is killed while it does: the mice
// took their registers and not yet the frames that follow, the pad was
// not reached. The next start: the shared page, the keyboard's page and the
// mouse's say so, the pad's does not; a clean "Apply to all" ends it.
TEST_F(PageStateJourney, AKeyboardThatHangsWhenTheProgramIsKilledIsNamedAtTheNextStart) {
    UseDevices(DevicesWithHanging("DEMO-LT1"));
    ASSERT_NO_FATAL_FAILURE(StartInEnglish());
    const Memories before = SavedMemories();
    ASSERT_NO_FATAL_FAILURE(Open(kConsolePage));
    ASSERT_NO_FATAL_FAILURE(Edit(kConsolePage));
    ASSERT_TRUE(Click("btn_PublicLed_Apply"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return t.Shown("popApplyProgress"); }));
    // While the keyboard's write hangs (its mark stands from the write's start).
    const bool hanging = WaitFor([&] { return fs::exists(ProgramFolder() / MarksOf(kKeyboardPage)[1]); });
    KillNow();
    EXPECT_TRUE(hanging) << "no sign of the keyboard's write";
    EXPECT_EQ(SavedMemory("DEMO-LT1"), before.at("DEMO-LT1"));
    EXPECT_EQ(SavedMemory("DEMO-MAT1"), before.at("DEMO-MAT1")) << "the pad was reached";

    UseDevices(AnsweringDevices());
    ASSERT_NO_FATAL_FAILURE(Start(Program::Wrenfold));
    EXPECT_EQ(HintsOf(kAllPages), Expect({{&kMousePage, true},
                                          {&kKeyboardPage, true},
                                          {&kPadPage, false},
                                          {&kConsolePage, true}}));
    ASSERT_NO_FATAL_FAILURE(Open(kKeyboardPage));
    Screenshot("pagestate-keyboard-killed-keyboard-page.png");
    ApplyToAll(false);
    EXPECT_EQ(HintsOf(kAllPages), Expect({{&kMousePage, false},
                                          {&kKeyboardPage, false},
                                          {&kPadPage, false},
                                          {&kConsolePage, false}}));
    EXPECT_EQ(MarksLeft(kAllPages), std::vector<std::string>{});
    EXPECT_EQ(Stop(), 0) << Stderr();
}

// A clean "Apply to all" on a fresh folder, and again after the pad's page
// was left with an edit a full folder could not keep (the file and the pad
// still agree): no page says its device lacks its settings.
TEST_F(PageStateJourney, ACleanApplyToAllLeavesNoPageSayingItsDeviceLacksItsSettings) {
    ASSERT_NO_FATAL_FAILURE(StartInEnglish());
    const auto none = Expect(
        {{&kMousePage, false}, {&kKeyboardPage, false}, {&kPadPage, false}, {&kConsolePage, false}});
    ApplyToAll(false);
    EXPECT_EQ(HintsOf(kAllPages), none);
    EXPECT_EQ(Stop(), 0) << Stderr();

    LimitFileSize(0);
    ASSERT_NO_FATAL_FAILURE(Start(Program::Wrenfold));
    ASSERT_NO_FATAL_FAILURE(Open(kPadPage));
    ASSERT_NO_FATAL_FAILURE(Edit(kPadPage));
    ASSERT_NO_FATAL_FAILURE(Open(kConsolePage));
    EXPECT_FALSE(TakeBox().empty()) << "the edit the folder could not keep was not told";
    EXPECT_EQ(Stop(), 0) << Stderr();

    NoFileSizeLimit();
    ASSERT_NO_FATAL_FAILURE(Start(Program::Wrenfold));
    ApplyToAll(false);
    EXPECT_EQ(HintsOf(kAllPages), none);
    ASSERT_NO_FATAL_FAILURE(Open(kPadPage));
    Screenshot("pagestate-clean-pad-page.png");
    EXPECT_EQ(MarksLeft(kAllPages), std::vector<std::string>{});
    EXPECT_EQ(Stop(), 0) << Stderr();
}

} // namespace
} // namespace pagestate
