// A button of the mouse bound to a macro, as the running Brisling plays it:
// the reader sees the mouse's report, the program's own pages find the
// macro the button stands for, the player plays it -- but only a macro the
// mouse does not play from its own memory, and with the settings the mouse
// was given, also for the first press right after an Apply.
#include "BrislingTestSupport.h"

#include "apply/ApplyWindow.h"
#include "macro/MacroPlayback.h"
#include "mouse/MouseConfigFile.h"
#include "mouse/ui/MouseUI.h"
#include "support/EditionProfiles.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <optional>

namespace brislingtest {
namespace {

using hid::sim::ToHex;

constexpr const char* kMacroStore = "res/MacroDock/MacroData/macroConfig.json";

// Keys reports of one playback of Ctrl + a key on the device: pressed,
// released, and the release of everything at the end.
std::vector<std::string> DeviceChord(const std::string& key) {
    return {"E0 00 00 00 00 00", "E0 " + key + " 00 00 00 00", "E0 00 00 00 00 00", "00 00 00 00 00 00",
            "00 00 00 00 00 00"};
}
std::vector<std::string> SyntheticChord(const std::string& vk) {
    return {"A2+", vk + "+", vk + "-", "A2-"};
}

// Test names from the cases' texts.
std::string NameOf(const char* text) {
    std::string name;
    for (const char* p = text; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p)))
            name += *p;
    return name;
}

class MacroButtonTest : public BrislingTest {
protected:
    // The shipped store's "Office" group, its "Copy" and "Paste" given loop modes.
    struct Store {
        CDuiString group, copy, paste;
    };
    Store WriteStore(int copyLoop, int pasteLoop) {
        nlohmann::json config = nlohmann::json::parse(std::ifstream(kMacroStore));
        auto& office = config["MacroGrpInfo"][0];
        office["MacroInfo"][0]["macData"]["rptType"] = copyLoop;
        office["MacroInfo"][1]["macData"]["rptType"] = pasteLoop;
        std::ofstream(kMacroStore) << config.dump(4);
        const auto guid = [](const nlohmann::json& text) {
            return CDuiString(win::Utf8ToWide(text.get<std::string>()));
        };
        return {guid(office["GrpGuid"]), guid(office["MacroInfo"][0]["MacroGuid"]),
                guid(office["MacroInfo"][1]["MacroGuid"])};
    }

    // What the player played since the logs were cleared: the mouse's keys
    // reports (bytes 2 to 7), or the synthetic keys (virtual key, "+" down,
    // "-" up).
    std::vector<std::string> Played(hid::sim::DeviceId id, bool onDevice) {
        std::vector<std::string> out;
        if (onDevice) {
            for (const auto& r : sim->SetReports(id))
                if (r.bytes.size() == 8 && r.bytes[1] == 0x15)
                    out.push_back(ToHex(std::vector<std::uint8_t>(r.bytes.begin() + 2, r.bytes.end())));
            return out;
        }
        for (const auto& e : synthetic->Events()) {
            if (!e.isKey)
                continue;
            char text[8];
            std::snprintf(text, sizeof text, "%02X%c", e.key.vk,
                          (e.key.flags & win::KEYEVENTF_KEYUP) ? '-' : '+');
            out.push_back(text);
        }
        return out;
    }
    // The player's reports of every kind (keys 15, buttons 16, moves 0B).
    std::vector<std::string> PlayerReports(hid::sim::DeviceId id) {
        std::vector<std::string> out;
        for (const auto& r : sim->SetReports(id))
            if (r.bytes.size() == 8 && (r.bytes[1] == 0x15 || r.bytes[1] == 0x16 || r.bytes[1] == 0x0B))
                out.push_back(ToHex(r.bytes));
        return out;
    }

    // A button of the mouse pressed and let go (key number value - 240).
    void Press(hid::sim::DeviceId id, std::uint8_t value) {
        sim->InjectInput(id, {6, value, 0x00}, 0xFF00);
        sim->InjectInput(id, {6, value, 0x80}, 0xFF00);
    }
};

// Button 3 is the case's; button 4, pressed once button 3's playback would
// be over, plays the store's "Paste" in loop mode 5 (left to the program
// on every mouse), so the end of that playback shows that nothing more
// came of button 3.
struct DeviceMacroCase {
    const char* name;
    Demo device;
    const char* folder;
    int code;                        // button 3's function
    int copyLoop;                    // the loop mode of "Copy", which a code of 50 binds
    int leftMacro;                   // button 3's LeftValEn
    bool onDevice;                   // the player plays on the device (else synthetic input)
    std::vector<std::string> played; // button 3's playback
};

// Printed by name: a parameterised test keeps its name from build to build.
void PrintTo(const DeviceMacroCase& c, std::ostream* os) {
    *os << c.name;
}

class DeviceMacroButtons : public MacroButtonTest, public ::testing::WithParamInterface<DeviceMacroCase> {};

TEST_P(DeviceMacroButtons, PlayTheMacroTheButtonStandsFor) {
    const DeviceMacroCase& c = GetParam();
    const Store store = WriteStore(c.copyLoop, kLoopLatch);
    const fs::path file = fs::path("res/MouseDock") / c.folder / "Config/MouseConfig.json";
    MouseConfigData record;
    ASSERT_TRUE(LoadMouseConfigFile(record, file, testsupport::CurrentProfile()));
    record.CurProfile = 0;
    const auto bind = [&](const wchar_t* button, int code, const CDuiString& macro, int leftMacro) {
        MouseKeyRecord& key = record.KeyLists[0][CDuiString(button)];
        key.Code = code;
        key.GrpGuid = store.group;
        key.MacGuid = macro;
        key.LeftValEn = leftMacro;
    };
    bind(L"btn_MouseKey_Click3", c.code, store.copy, c.leftMacro);
    bind(L"btn_MouseKey_Click4", 50, store.paste, 0);
    ASSERT_TRUE(SaveMouseConfigFile(record, file, testsupport::CurrentProfile()));

    const auto ids = AddDevices({c.device});
    CK317MainWnd* w = StartWithProgramPages();
    ASSERT_TRUE(w && w->EventThreads().CurrentReader());
    auto* page = dynamic_cast<MouseUI*>(&w->MousePage());
    ASSERT_TRUE(page);
    sim->ClearLog(ids[0]);
    synthetic->Clear();
    Press(ids[0], 244); // key number 4: button 3
    if (!c.played.empty()) {
        ASSERT_TRUE(PumpUntil([&] {
            return Played(ids[0], c.onDevice) == c.played && !MacroPlayback::Instance().g_MacroPlaying;
        })) << testing::PrintToString(Played(ids[0], c.onDevice));
    } else {
        // The register-image mouse reports level 0 with the release; once
        // the page shows it, the press before it has been handled too. No
        // playback may be asked for or running then.
        ASSERT_NE(page->Config().CurSelDpi, 0);
        ASSERT_TRUE(PumpUntil([&] {
            const MacroPlayback& playback = MacroPlayback::Instance();
            return page->Config().CurSelDpi == 0 && !playback.g_MacroStart && !playback.g_MacroPlaying;
        }));
    }
    Press(ids[0], 245); // button 4
    std::vector<std::string> all = c.played;
    for (const std::string& step : c.onDevice ? DeviceChord("19") : SyntheticChord("56"))
        all.push_back(step);
    ASSERT_TRUE(PumpUntil([&] {
        return Played(ids[0], c.onDevice) == all && !MacroPlayback::Instance().g_MacroPlaying;
    })) << testing::PrintToString(Played(ids[0], c.onDevice));
    if (c.onDevice && c.played.empty()) {
        // Of button 3 not even a release of everything came.
        std::vector<std::string> paste;
        for (const std::string& keys : DeviceChord("19"))
            paste.push_back("07 15 " + keys);
        paste.insert(paste.end() - 1, "07 16 00 FF 00 00 00 00");
        EXPECT_EQ(PlayerReports(ids[0]), paste);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, DeviceMacroButtons,
    ::testing::Values(
        // The register-image mouse leaves a latch macro (loop mode 5) to the
        // program, which plays it on the mouse.
        DeviceMacroCase{"latch store macro, register-image mouse", kVX4, "DemoMouseV4", 50, kLoopLatch, 0,
                        true, DeviceChord("06")},
        // What the mouse plays from its memory, the program does not play again.
        DeviceMacroCase{
            "store macro, register-image mouse", kVX4, "DemoMouseV4", 50, kLoopCount, 0, true, {}},
        DeviceMacroCase{"held store macro, register-image mouse",
                        kVX4,
                        "DemoMouseV4",
                        50,
                        kLoopUntilRelease,
                        0,
                        true,
                        {}},
        DeviceMacroCase{"toggled store macro, register-image mouse",
                        kVX4,
                        "DemoMouseV4",
                        50,
                        kLoopUntilClick,
                        0,
                        true,
                        {}},
        // Gun 0 of PUBG.json (held) is a fire macro of the mouse.
        DeviceMacroCase{"gun macro, register-image mouse", kVX4, "DemoMouseV4", 150, kLoopCount, 0, true, {}},
        // A left-button macro is the device's own.
        DeviceMacroCase{
            "left-button macro, register-image mouse", kVX4, "DemoMouseV4", 50, kLoopLatch, 1, true, {}},
        DeviceMacroCase{
            "shortcut preset, register-image mouse", kVX4, "DemoMouseV4", 40, kLoopCount, 0, true, {}},
        // The older mice play no macro: the program plays every one.
        DeviceMacroCase{"store macro, older mouse", kVX0, "DemoMouseV0", 50, kLoopCount, 0, false,
                        SyntheticChord("43")},
        DeviceMacroCase{"left-button store macro, older mouse", kVX0, "DemoMouseV0", 50, kLoopCount, 1, false,
                        SyntheticChord("43")},
        // Code 43: shortcut preset 3, "Select All".
        DeviceMacroCase{"shortcut preset, older mouse", kVX0, "DemoMouseV0", 43, kLoopCount, 0, false,
                        SyntheticChord("41")}),
    [](const ::testing::TestParamInfo<DeviceMacroCase>& info) { return NameOf(info.param.name); });

// The first press after an Apply: the mouse holds the settings the Apply
// wrote, and its button plays the macro the Apply bound, also before the
// page has told the main window that the Apply has ended.
struct FirstPressCase {
    const char* name;
    Demo device;
    int copyLoop; // a loop mode the program plays on this mouse
    bool onDevice;
    std::vector<std::string> played;
};

// Printed by name: a parameterised test keeps its name from build to build.
void PrintTo(const FirstPressCase& c, std::ostream* os) {
    *os << c.name;
}

class FirstPressAfterApply : public MacroButtonTest, public ::testing::WithParamInterface<FirstPressCase> {};

TEST_P(FirstPressAfterApply, PlaysTheMacroTheApplyBound) {
    const FirstPressCase& c = GetParam();
    const Store store = WriteStore(c.copyLoop, kLoopCount);
    const auto ids = AddDevices({c.device});
    std::optional<bool> played;
    auto owned = MakeMousePage([&](ApplyWindowRequest request) {
        const ApplyResult outcome = RunApplyWindow(std::move(request));
        // The write is over and the progress window closed; the page is
        // still to tell the main window so. The mouse's button is pressed.
        sim->ClearLog(ids[0]);
        synthetic->Clear();
        Press(ids[0], 244);
        played = PumpUntil([&] {
            return Played(ids[0], c.onDevice) == c.played && !MacroPlayback::Instance().g_MacroPlaying;
        });
        return outcome;
    });
    auto* page = dynamic_cast<MouseUI*>(owned.get());
    ASSERT_TRUE(page);
    CK317MainWnd* w = Create(new CK317MainWnd(std::move(owned), std::make_unique<MacroPage>()), L"");
    ASSERT_TRUE(w && w->EventThreads().CurrentReader());
    // Button 3 (a plain key so far) is bound to "Copy" on the page, then applied.
    MouseConfigData& config = page->Config();
    MouseKeyRecord& key =
        config.KeyLists[static_cast<std::size_t>(config.CurProfile & 3)][CDuiString(L"btn_MouseKey_Click3")];
    ASSERT_LT(key.Code, 50);
    key.Code = 50;
    key.GrpGuid = store.group;
    key.MacGuid = store.copy;
    key.LeftValEn = 0;
    page->OnApplyClick();
    ASSERT_TRUE(played.has_value()) << "the Apply did not run";
    EXPECT_TRUE(*played) << testing::PrintToString(Played(ids[0], c.onDevice));
}

INSTANTIATE_TEST_SUITE_P(
    Table, FirstPressAfterApply,
    ::testing::Values(FirstPressCase{"RegisterImageMouse", kVX4, kLoopLatch, true, DeviceChord("06")},
                      FirstPressCase{"OlderMouse", kVX0, kLoopCount, false, SyntheticChord("43")}),
    [](const ::testing::TestParamInfo<FirstPressCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace brislingtest
