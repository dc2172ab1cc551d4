// A settings file that cannot be read is kept aside whole and the user is
// told, in a box naming it; the program goes on as a fresh start would: the
// page shows the device's shipped settings, an Apply writes exactly what an
// Apply on a fresh start writes, and the new file it saves holds them. A
// MouseConfig.json cut short used to give a mouse whose buttons all read
// "Disabled" and an Apply that wrote function 0 into every key; a
// macroConfig.json cut short showed no group and the next "New group"
// wrote the new group alone.
#include "journeys/JourneyTestNames.h"
#include "journeys/SimInputClient.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// The shipped file less its last two bytes.
std::string CutShort(const fs::path& relative) {
    std::string bytes = ReadText(fs::path(SOURCE_ROOT) / relative);
    bytes.resize(bytes.size() - 2);
    return bytes;
}

// What the box says of a file kept aside.
std::string KeptAsideText(const fs::path& relative) {
    return Filled(ShippedText("lan_en.ini", "OthersUI", "file_kept_aside"),
                  {relative.string(), relative.filename().string() + ".invalid"});
}

class DamagedMacroFileJourney : public Journey, public ::testing::WithParamInterface<Program> {};

TEST_P(DamagedMacroFileJourney, TheBoxNamesTheFileKeptAsideAndANewGroupLosesNothing) {
    const std::string damaged = CutShort(kMacroConfig);
    const json shipped = ReadJson(fs::path(SOURCE_ROOT) / kMacroConfig);
    ASSERT_TRUE(shipped.contains("MacroGrpInfo"));
    const std::size_t shippedGroups = shipped["MacroGrpInfo"].size();
    WriteProgramFile(kMacroConfig, damaged);
    ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    const Memories memories = SavedMemories();
    const fs::path file = ProgramFolder() / kMacroConfig;
    // The box names the file as it lies in the program folder.
    EXPECT_EQ(MessageBoxText(), KeptAsideText(kMacroConfig));
    Screenshot(GetParam() == Program::Brisling ? "journey-damaged-macros-brisling.png"
                                               : "journey-damaged-macros-wrenfold.png");
    EXPECT_EQ(ProgramFile(std::string(kMacroConfig) + ".invalid"), damaged);
    EXPECT_FALSE(fs::exists(file));
    ASSERT_TRUE(Click("MsgWnd", "confirm_btn"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return !t.Shown("MsgWnd"); }));

    ASSERT_TRUE(Click("btn_Mac"));
    ASSERT_TRUE(WaitFor([&] { return Control("opt_Macro_AddMacGroup").has_value(); }));
    ASSERT_TRUE(Click("opt_Macro_AddMacGroup"));
    // The shipped groups stand in for the file: the new group joins them.
    json saved;
    ASSERT_TRUE(WaitFor([&] {
        saved = json::parse(ProgramFile(kMacroConfig), nullptr, false);
        return !saved.is_discarded() && saved.contains("MacroGrpInfo") &&
               saved["MacroGrpInfo"].size() == shippedGroups + 1 &&
               saved["MacroGrpInfo"][shippedGroups].contains("MacroInfo");
    })) << "the new group was not saved beside the shipped ones\nstderr:\n"
        << Stderr();
    for (std::size_t i = 0; i < shippedGroups; ++i)
        EXPECT_EQ(saved["MacroGrpInfo"][i]["GrpGuid"], shipped["MacroGrpInfo"][i]["GrpGuid"]) << i;
    EXPECT_TRUE(WaitFor([](const UiTree& t) { return t.ShowsText("New Group"); }));
    // The damaged file is still there, whole, and nobody was told twice.
    EXPECT_EQ(ProgramFile(std::string(kMacroConfig) + ".invalid"), damaged);
    EXPECT_FALSE(Tree().Shown("MsgWnd"));
    EXPECT_EQ(Stop(), 0) << Stderr();
    EXPECT_EQ(SavedMemories(), memories);
}

INSTANTIATE_TEST_SUITE_P(Programs, DamagedMacroFileJourney,
                         ::testing::Values(Program::Brisling, Program::Wrenfold), ProgramName);

// ---- every file a page reads, damaged: the page and the Apply of a fresh start ----------

constexpr const char* kVx4Settings = "res/MouseDock/DemoMouseV4/Config/MouseConfig.json";

// Files damaged together in one start.
using DamagedSet = std::vector<const char*>;

// A page that writes a device, and the files it reads that the program
// writes back whole, in sets: each set is damaged in a start of its own.
struct DamagedPage {
    const char* name;
    Program program;
    const char* product; // its tile; "" for Wrenfold's console (the first page)
    const char* ready;   // a control of the page, enabled once it shows
    const char* apply;
    std::vector<std::string> written; // the devices whose saved memory its Apply changes
    bool reports;                     // the devices take direct commands: the reports they took are compared
    bool macroPage;                   // the macro page shows one of the files
    std::vector<DamagedSet> damaged;
};

std::string DamagedPageName(const ::testing::TestParamInfo<DamagedPage>& info) {
    return info.param.name;
}
void PrintTo(const DamagedPage& page, std::ostream* os) {
    *os << page.name;
}

// The mouse-dock macro lists the VX4's shipped buttons take: a recorded key
// combination (ComboMac.json), a gun macro (PUBG.json), a shortcut and a
// left-button macro preset (ShortCutMac.json, CustomMac.json).
const DamagedSet kVx4MacroLists = {"res/MouseDock/DemoMouseV4/Config/ComboMac.json", "res/MouseDock/PUBG.json",
                                   "res/MouseDock/ShortCutMac.json", "res/MouseDock/CustomMac.json"};

const DamagedPage kDamagedPages[] = {
    {"BrislingVX4",
     Program::Brisling,
     "VX4",
     "btn_Mouse_Apply",
     "btn_Mouse_Apply",
     {"DEMO-VX4"},
     false,
     true,
     {{kVx4Settings}, kVx4MacroLists, {kMacroConfig}}},
    // A mouse of the first generation: one direct command for each setting.
    {"BrislingVX0",
     Program::Brisling,
     "VX0",
     "btn_Mouse_Apply",
     "btn_Mouse_Apply",
     {"DEMO-VX0"},
     true,
     false,
     {{"res/MouseDock/DemoMouseV0/Config/MouseConfig.json"}}},
    // Wrenfold's mouse page reads the shortcut presets alone of the lists.
    {"WrenfoldVX4",
     Program::Wrenfold,
     "VX4",
     "btn_Mouse_Apply",
     "btn_Mouse_Apply",
     {"DEMO-VX4"},
     false,
     true,
     {{kVx4Settings}, {"res/MouseDock/ShortCutMac.json", kMacroConfig}}},
    {"WrenfoldLT1",
     Program::Wrenfold,
     "LT1",
     "btn_KB_apply",
     "btn_KB_apply",
     {"DEMO-LT1"},
     false,
     false,
     {{"res/KeyboardDock/DemoKeyboard/Config/KBconfig.json"}}},
    {"WrenfoldMAT1",
     Program::Wrenfold,
     "MAT1",
     "btn_Pad_apply",
     "btn_Pad_apply",
     {"DEMO-MAT1"},
     false,
     false,
     {{"res/PadDock/DemoPad/Config/Padconfig.json"}}},
    {"WrenfoldConsole",
     Program::Wrenfold,
     "",
     "btn_PublicLed_Apply",
     "btn_PublicLed_Apply",
     {"DEMO-LT1", "DEMO-MAT1"},
     false,
     false,
     {{"res/Home/LightShow/PublicLedconfig.json"}}},
};

// What one start showed and left: the page (and the macro page), what the
// devices took from the Apply, and the page's files afterwards.
struct DamagedOutcome {
    std::vector<std::string> page;
    std::vector<std::string> macroPage;
    std::map<std::string, std::optional<std::vector<std::uint8_t>>> memories;
    std::map<std::string, std::vector<std::string>> reports;
    std::map<std::string, std::string> files; // "" when missing
};

class DamagedFileJourney : public Journey, public ::testing::WithParamInterface<DamagedPage> {
protected:
    // Every control the main window shows, one line each: what a person
    // sees of the page.
    std::vector<std::string> View() {
        std::vector<std::string> lines;
        const UiTree tree = Tree();
        const UiWindow* main = tree.Window(MainClass());
        if (!main)
            return lines;
        for (const UiControl& c : main->controls) {
            if (!c.visible)
                continue;
            std::string line = c.name + " [" + c.cls + "] \"" + c.text + "\"";
            if (c.selected)
                line += *c.selected ? " selected" : " unselected";
            if (c.cursel)
                line += " row " + std::to_string(*c.cursel);
            if (!c.enabled)
                line += " disabled";
            for (const std::string& item : c.items)
                line += " |" + item;
            lines.push_back(std::move(line));
        }
        return lines;
    }
    // The view once two looks in a row agree.
    std::vector<std::string> SettledView() {
        std::vector<std::string> last = View();
        std::vector<std::string> now;
        WaitFor([&] {
            now = View();
            const bool same = now == last;
            last = now;
            return same;
        });
        return now;
    }
    // The view as the fresh start showed it, once it does (or what it
    // shows when it does not, for the report).
    std::vector<std::string> ViewLike(const std::vector<std::string>& fresh) {
        std::vector<std::string> now;
        WaitFor([&] { return (now = View()) == fresh; }, std::chrono::seconds(20));
        return now;
    }

    // Clicks the page's tile (a box that names a damaged file may show).
    void ChooseDevice(const DamagedPage& page) {
        if (!*page.product)
            return;
        std::string tile;
        ASSERT_TRUE(WaitFor([&](const UiTree& t) { return !(tile = t.TileOf(MainClass(), page.product)).empty(); }))
            << "no tile for " << page.product;
        ASSERT_TRUE(Click(tile));
    }
    void WaitForPage(const DamagedPage& page) {
        ASSERT_TRUE(WaitFor([&](const UiTree& t) {
            const UiWindow* main = t.Window(MainClass());
            const UiControl* ready = main ? main->Find(page.ready) : nullptr;
            return !t.Shown("MsgWnd") && ready && ready->enabled;
        })) << page.name
            << "'s page did not open";
    }
    // The texts of the boxes shown at once, once `count` are (they stand
    // one over the other), then every box closed as a person would: the
    // one on top, then the next.
    std::vector<std::string> TakeBoxes(std::size_t count, const std::string& screenshot) {
        const auto boxes = [](const UiTree& t) {
            std::vector<std::string> texts;
            for (const UiWindow& window : t.windows) {
                const UiControl* message = window.Find("MessageText");
                if (window.cls == "MsgWnd" && window.visible && message)
                    texts.push_back(message->text);
            }
            return texts;
        };
        std::vector<std::string> texts;
        if (count == 0)
            return texts;
        EXPECT_TRUE(WaitFor([&](const UiTree& t) { return (texts = boxes(t)).size() >= count; }))
            << texts.size() << " of " << count << " boxes came";
        Screenshot(screenshot);
        for (std::size_t open = texts.size(); open > 0; --open) {
            if (!Click("MsgWnd", "confirm_btn"))
                break;
            EXPECT_TRUE(WaitFor([&](const UiTree& t) { return boxes(t).size() < open; }));
        }
        return texts;
    }

    // One start on fresh folders, with the files of `damaged` cut short in
    // the program folder first (none: a fresh start): the boxes, the page,
    // the macro page, the Apply.
    DamagedOutcome Run(const DamagedPage& page, const DamagedSet& damaged, const DamagedOutcome* fresh) {
        DamagedOutcome outcome;
        for (const fs::path& folder : {ProgramFolder(), StateFolder()}) {
            fs::remove_all(folder);
            fs::create_directories(folder);
        }
        std::map<std::string, std::string> bytes;
        for (const char* file : damaged) {
            bytes[file] = CutShort(file);
            WriteProgramFile(file, bytes[file]);
        }
        const fs::path socket = SimInputSocket();
        if (page.reports)
            SetEnv("HID_SIM_INPUT", socket.string());
        Start(page.program);
        if (HasFatalFailure())
            return outcome;
        const Memories before = SavedMemories();
        ChooseDevice(page);
        if (HasFatalFailure())
            return outcome;
        const std::string shot = std::string("journey-damaged-") + page.name + "-" +
                                 (damaged.empty() ? "none" : fs::path(damaged.front()).filename().string());
        // A box names each file (at the start, or once the device is
        // chosen); each lies aside, whole.
        std::vector<std::string> expected;
        for (const char* file : damaged)
            expected.push_back(KeptAsideText(file));
        std::vector<std::string> told = TakeBoxes(damaged.size(), shot + "-box.png");
        std::sort(expected.begin(), expected.end());
        std::sort(told.begin(), told.end());
        EXPECT_EQ(told, expected);
        for (const auto& [file, cut] : bytes)
            EXPECT_EQ(ProgramFile(file + ".invalid"), cut) << file << " was not kept aside whole";
        WaitForPage(page);
        if (HasFatalFailure())
            return outcome;
        outcome.page = fresh ? ViewLike(fresh->page) : SettledView();
        Screenshot(shot + ".png");
        if (page.macroPage) {
            EXPECT_TRUE(Click("btn_Mac"));
            EXPECT_TRUE(WaitFor([&] { return Control("opt_Macro_AddMacGroup").has_value(); }));
            outcome.macroPage = fresh ? ViewLike(fresh->macroPage) : SettledView();
            EXPECT_TRUE(Click("btn_Null"));
            WaitForPage(page);
            if (HasFatalFailure())
                return outcome;
        }

        std::optional<journey::SimInput> input;
        if (page.reports) {
            input.emplace(socket);
            EXPECT_TRUE(input->Connected());
        }
        EXPECT_TRUE(Click(page.apply));
        EXPECT_TRUE(WaitFor([&](const UiTree& t) {
            if (t.Shown("popApplyProgress"))
                return false;
            for (const std::string& serial : page.written)
                if (page.reports ? input->Reports(serial).empty() : SavedMemory(serial) == before.at(serial))
                    return false;
            return true;
        })) << page.name
            << ": the Apply did not reach its devices\nstderr:\n"
            << Stderr();
        EXPECT_FALSE(Tree().Shown("MsgWnd")) << "the Apply told something";
        for (const std::string& serial : page.written) {
            if (page.reports)
                outcome.reports[serial] = input->Reports(serial);
            else
                outcome.memories[serial] = SavedMemory(serial);
        }
        input.reset();
        EXPECT_EQ(Stop(), 0) << Stderr();
        // No other device saved anything.
        for (const auto& [serial, memory] : SavedMemories()) {
            if (std::find(page.written.begin(), page.written.end(), serial) == page.written.end()) {
                EXPECT_EQ(memory, before.at(serial)) << serial << " changed";
            }
        }
        for (const DamagedSet& set : page.damaged)
            for (const char* file : set)
                outcome.files[file] = ProgramFile(file);
        for (const auto& [file, cut] : bytes)
            EXPECT_EQ(ProgramFile(file + ".invalid"), cut) << file << " did not stay aside";
        return outcome;
    }
};

// Lines of one view that the other lacks, for a report.
std::string ViewDifferences(const std::vector<std::string>& expected, const std::vector<std::string>& shown) {
    std::string text;
    for (const std::string& line : expected)
        if (std::find(shown.begin(), shown.end(), line) == shown.end())
            text += "  fresh: " + line + "\n";
    for (const std::string& line : shown)
        if (std::find(expected.begin(), expected.end(), line) == expected.end())
            text += "  shown: " + line + "\n";
    return text;
}

TEST_P(DamagedFileJourney, EachDamagedFileIsKeptAsideAndThePageShowsAndWritesTheShippedSettings) {
    const DamagedPage& page = GetParam();
    const DamagedOutcome fresh = Run(page, {}, nullptr);
    ASSERT_FALSE(HasFailure()) << "the fresh start failed";
    ASSERT_FALSE(fresh.page.empty());

    for (const DamagedSet& set : page.damaged) {
        SCOPED_TRACE(testing::PrintToString(std::vector<std::string>(set.begin(), set.end())));
        const DamagedOutcome damaged = Run(page, set, &fresh);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(damaged.page, fresh.page) << "the page differs from a fresh start's:\n"
                                            << ViewDifferences(fresh.page, damaged.page);
        EXPECT_EQ(damaged.macroPage, fresh.macroPage) << "the macro page differs from a fresh start's:\n"
                                                      << ViewDifferences(fresh.macroPage, damaged.macroPage);
        for (const auto& [serial, memory] : fresh.memories) {
            ASSERT_TRUE(memory && damaged.memories.at(serial)) << serial;
            std::vector<std::size_t> differ;
            for (std::size_t a = 0; a < memory->size(); ++a)
                if ((*memory)[a] != (*damaged.memories.at(serial))[a])
                    differ.push_back(a);
            EXPECT_TRUE(differ.empty()) << serial << ": " << differ.size()
                                        << " bytes differ from an Apply on a fresh start, at "
                                        << testing::PrintToString(differ);
        }
        for (const auto& [serial, reports] : fresh.reports)
            EXPECT_EQ(damaged.reports.at(serial), reports) << serial << " took other reports";
        // A file written anew holds what a fresh start's Apply leaves; one
        // the program does not write stays missing until the next start
        // puts the shipped one in its place.
        for (const char* file : set) {
            if (damaged.files.at(file).empty()) {
                EXPECT_EQ(fresh.files.at(file), ReadText(fs::path(SOURCE_ROOT) / file))
                    << file << ": the Apply writes this file, yet no new one was written";
            } else {
                EXPECT_EQ(json::parse(damaged.files.at(file), nullptr, false),
                          json::parse(fresh.files.at(file), nullptr, false))
                    << file << ": the new file does not hold the shipped settings";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, DamagedFileJourney, ::testing::ValuesIn(kDamagedPages), DamagedPageName);

} // namespace
