// A macro bound to a mouse button and then deleted, as a person does it in
// either program: the button does again what it did when the mouse was new
// (the VX4's "Prev" in its first profile), and the next Apply puts exactly
// that on the mouse: its memory, its settings file and the macro store are
// as before the macro was bound, the macro aside, and no other device
// changed. The macro's list of bound keys names the button by that function
// too.
#include "journeys/JourneyTestNames.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

constexpr const char* kButton = "btn_MouseKey_Click5"; // "Prev" in the first profile
constexpr int kButtonKeyAddress = 13;                  // its key byte: profile 0, slot 5
constexpr const char* kSettings = "res/MouseDock/DemoMouseV4/Config/MouseConfig.json";

class DeletedMacroJourney : public Journey, public ::testing::WithParamInterface<Program> {
protected:
    bool Wrenfold() const { return GetParam() == Program::Wrenfold; }

    std::string Text(const std::string& name) {
        const auto c = Control(name);
        return c ? c->text : std::string("<not shown>");
    }

    // The visible control of that name showing that text, in the first
    // visible window of the class.
    std::optional<UiControl> Row(const std::string& windowClass, const std::string& name,
                                 const std::string& text) {
        std::optional<UiControl> row;
        WaitFor([&](const UiTree& t) {
            if (const UiWindow* window = t.Window(windowClass))
                for (const UiControl& c : window->controls)
                    if (c.visible && c.text == text && (name.empty() || c.name == name)) {
                        row = c;
                        return true;
                    }
            return false;
        });
        return row;
    }
    bool ClickRow(const std::optional<UiControl>& row) {
        return row && ClickAt(row->rect.CentreX(), row->rect.CentreY());
    }

    // The texts of the mouse's key buttons as the page shows them.
    std::vector<std::string> KeyTexts() {
        std::vector<std::string> texts;
        for (int i = 0; i <= 12; ++i)
            texts.push_back(Text("btn_MouseKey_Click" + std::to_string(i)));
        return texts;
    }

    // What `sim-memory show DEMO-VX4 --fields` prints: the mouse's saved
    // settings, field by field.
    std::string SimMemoryFields() {
        const std::string command = std::string(SIM_MEMORY_PROGRAM) + " --state '" + StateFolder().string() +
                                    "' show " + kMouse + " --fields";
        std::string out;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[4096];
            std::size_t n;
            while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
                out.append(buffer, n);
            EXPECT_EQ(pclose(pipe), 0) << command;
        }
        EXPECT_FALSE(out.empty()) << command;
        return out;
    }

    static std::set<std::string> Lines(const std::string& text) {
        std::set<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines.insert(line);
        return lines;
    }

    // The end of the data area the mouse reads: its start-up lighting block
    // comes last, a byte of its group count less one, four bytes a group
    // and three more.
    static std::size_t DataEnd(const std::string& fields, const std::vector<std::uint8_t>& memory) {
        const std::string key = "start-up block start = ";
        const std::size_t at = fields.find(key);
        if (at == std::string::npos)
            return memory.size();
        const std::size_t start = std::stoul(fields.substr(at + key.size()), nullptr, 16);
        return start < memory.size() ? start + 4 * (memory[start] + 1u) + 4 : memory.size();
    }

    // Apply, and wait until the progress window is gone and the mouse has
    // saved something other than `was`.
    bool ApplyAndWait(const std::optional<std::vector<std::uint8_t>>& was) {
        if (!Click("btn_Mouse_Apply"))
            return false;
        return WaitFor([&](const UiTree& t) {
            return !t.Shown("popApplyProgress") && SavedMemory(kMouse).has_value() &&
                   SavedMemory(kMouse) != was;
        });
    }

    // The button -> the macro page of its key choice -> group "Office" ->
    // macro "Paste": the key popup (Wrenfold) or the page's key panel
    // (Brisling) binds it.
    void BindPaste() {
        ASSERT_TRUE(Click(kButton));
        if (Wrenfold()) {
            ASSERT_TRUE(WaitFor([](const UiTree& t) { return t.Shown("PopSetWnd"); }));
            ASSERT_TRUE(Click("PopSetWnd", "opt_KBSet_Macro"));
            ASSERT_TRUE(Click("PopSetWnd", "btn_MouseKey_MacroGroupVal"));
            ASSERT_TRUE(ClickRow(Row("ComboWnd", "", "Office"))) << "no group Office listed";
            ASSERT_TRUE(WaitFor([](const UiTree& t) { return !t.Shown("ComboWnd"); }));
            ASSERT_TRUE(Click("PopSetWnd", "btn_MouseKey_MacroVal"));
            ASSERT_TRUE(ClickRow(Row("ComboWnd", "", "Paste"))) << "no macro Paste listed";
        } else {
            ASSERT_TRUE(WaitFor([&] { return Control("ver_mousekeysel").has_value(); }));
            ASSERT_TRUE(Click("opt_KBSet_Macro"));
            ASSERT_TRUE(Click("btn_MouseKey_MacroGroupVal"));
            ASSERT_TRUE(ClickRow(Row(MainClass(), "mac_grp_list_items", "Office")))
                << "no group Office listed";
            ASSERT_TRUE(WaitFor([&] { return Text("btn_MouseKey_MacroGroupVal") == "Office"; }));
            ASSERT_TRUE(Click("btn_MouseKey_MacroVal"));
            ASSERT_TRUE(ClickRow(Row(MainClass(), "mac_list_items", "Paste"))) << "no macro Paste listed";
        }
        ASSERT_TRUE(WaitFor([&](const UiTree& t) {
            return !t.Shown("PopSetWnd") && TextOf(t, MainClass(), kButton) == "M:Paste";
        })) << "the button shows \""
            << Text(kButton) << "\"";
    }
};

TEST_P(DeletedMacroJourney, TheButtonOfADeletedMacroDoesWhatItDidWhenTheMouseWasNew) {
    WriteProgramFile("res/Set.ini", ShippedSetIni(GetParam(), 1));
    ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    std::string tile;
    ASSERT_TRUE(WaitFor([&](const UiTree& t) { return !(tile = t.TileOf(MainClass(), "Zel VX4")).empty(); }))
        << "no tile for the VX4";
    ASSERT_TRUE(Click(tile));
    ASSERT_TRUE(WaitFor([&](const UiTree& t) {
        const UiWindow* main = t.Window(MainClass());
        const UiControl* apply = main ? main->Find("btn_Mouse_Apply") : nullptr;
        return apply && apply->enabled && TextOf(t, MainClass(), kButton) == "Prev";
    })) << "the VX4's page did not open with \"Prev\": "
        << Text(kButton);
    const std::vector<std::string> keys = KeyTexts();

    // The mouse as the page first shows it, applied: what it should hold
    // again in the end.
    const Memories start = SavedMemories();
    ASSERT_TRUE(ApplyAndWait(start.at(kMouse))) << Stderr();
    const std::vector<std::uint8_t> applied = *SavedMemory(kMouse);
    const std::string fieldsApplied = SimMemoryFields();
    const json settings = ReadJson(ProgramFolder() / kSettings);
    const json macros = ReadJson(ProgramFolder() / kMacroConfig);
    ASSERT_TRUE(settings.is_object() && macros.is_object());

    ASSERT_NO_FATAL_FAILURE(BindPaste());
    ASSERT_TRUE(ApplyAndWait(applied)) << Stderr();
    const std::vector<std::uint8_t> bound = *SavedMemory(kMouse);
    ASSERT_NE(bound[kButtonKeyAddress], applied[kButtonKeyAddress]) << "the macro did not reach the mouse";

    // The macro page: Paste lists the button it is bound to by the
    // button's own function; Delete macro, confirmed.
    ASSERT_TRUE(Click("btn_Mac"));
    const std::optional<UiControl> group = TextRow("Office");
    ASSERT_TRUE(group) << "the group is not shown";
    ASSERT_TRUE(ClickAt(group->rect.left - 8, group->rect.CentreY())); // its folder arrow
    std::optional<UiControl> paste = TextRow("Paste");
    ASSERT_TRUE(paste) << "the macro is not shown";
    ASSERT_TRUE(ClickAt(paste->rect.CentreX(), paste->rect.CentreY()));
    ASSERT_TRUE(WaitFor([&] { return Control("DeviceKey").has_value(); })) << "no bound key listed";
    EXPECT_EQ(Text("DeviceKey"), "Prev");
    EXPECT_EQ(Text("DeviceConfig"), "Profile 1");
    Screenshot(std::string("journey-deleted-macro-bound-") + (Wrenfold() ? "wrenfold" : "brisling") + ".png");
    paste = TextRow("Paste");
    ASSERT_TRUE(paste);
    ASSERT_TRUE(ClickAt(paste->rect.CentreX(), paste->rect.CentreY(), 3));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return t.Shown("MenuWnd"); }));
    ASSERT_TRUE(Click("MenuWnd", "marco_delete"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return t.Shown("MsgWnd"); })) << "no confirmation";
    ASSERT_TRUE(Click("MsgWnd", "confirm_btn"));
    ASSERT_TRUE(WaitFor([&] {
        const json now = ReadJson(ProgramFolder() / kMacroConfig);
        return now.is_object() && now["MacroGrpInfo"][0]["MacroInfo"].size() == 1;
    })) << "the macro was not deleted";

    // Back to the mouse: the button reads what it did before, and so do the
    // others; Apply.
    ASSERT_TRUE(Click("btn_Null"));
    ASSERT_TRUE(WaitFor([&] {
        const std::string text = Text(kButton);
        return text != "<not shown>" && text != "M:Paste";
    })) << Text(kButton);
    EXPECT_EQ(KeyTexts(), keys);
    if (!Wrenfold()) {
        // The key panel, still open on the button, shows its function.
        const auto media = Control("opt_MouseKey_Media");
        EXPECT_TRUE(media && media->selected.value_or(false)) << "the panel does not show the button's page";
        EXPECT_NE(Text("btn_MouseKey_MacroVal"), "Paste");
    }
    Screenshot(std::string("journey-deleted-macro-button-") + (Wrenfold() ? "wrenfold" : "brisling") +
               ".png");
    ASSERT_TRUE(ApplyAndWait(bound)) << Stderr();
    const std::string fieldsAfter = SimMemoryFields();

    // The mouse holds what it held before the macro was bound: the same
    // settings field by field and the same data area (macros and lighting
    // blocks) byte for byte; past its end the longer image of the bound
    // macro may have left bytes the mouse does not read. No other device
    // changed.
    const std::vector<std::uint8_t> after = *SavedMemory(kMouse);
    ASSERT_EQ(after.size(), applied.size());
    EXPECT_EQ(after[kButtonKeyAddress], applied[kButtonKeyAddress])
        << std::hex << "key 5 = 0x" << int(after[kButtonKeyAddress]);
    EXPECT_EQ(Lines(fieldsApplied).size(), Lines(fieldsAfter).size());
    for (const std::string& line : Lines(fieldsAfter))
        EXPECT_TRUE(Lines(fieldsApplied).count(line)) << "the mouse now holds " << line;
    const std::size_t end = DataEnd(fieldsApplied, applied);
    ASSERT_LT(end, applied.size());
    std::vector<std::size_t> differ;
    for (std::size_t a = 0; a < end; ++a)
        if (after[a] != applied[a])
            differ.push_back(a);
    EXPECT_TRUE(differ.empty()) << differ.size() << " bytes differ, the first at " << differ.front();
    ExpectOnlyChanged(start, SavedMemories(), kMouse);
    // The settings file holds the button as before, no binding left; the
    // macro store holds the other macro as it was.
    EXPECT_EQ(ReadJson(ProgramFolder() / kSettings), settings);
    json expected = macros;
    auto& office = expected["MacroGrpInfo"][0]["MacroInfo"];
    for (std::size_t i = 0; i < office.size(); ++i)
        if (office[i]["MacroName"] == json(std::vector<int>{'P', 'a', 's', 't', 'e'})) {
            office.erase(i);
            break;
        }
    EXPECT_EQ(ReadJson(ProgramFolder() / kMacroConfig), expected);
    EXPECT_EQ(Stop(), 0) << Stderr();
}

INSTANTIATE_TEST_SUITE_P(Programs, DeletedMacroJourney,
                         ::testing::Values(Program::Wrenfold, Program::Brisling), ProgramName);

} // namespace
