// The demo mice shipped in res/MouseDock/ load cleanly and build an image
// that fits the device.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Edition.h"
#include "macro/MacroStore.h"
#include "mouse/DpiGears.h"
#include "mouse/MouseApply4th.h"
#include "mouse/MouseConfigFile.h"
#include "platform/win/AtomicFile.h"
#include "platform/win/Text.h"
#include "support/EditionProfiles.h"
#include "support/ScopedTempDir.h"

namespace {

namespace fs = std::filesystem;

// Member initializers run before the constructor body, so the temporary directory exists before
// the link is made. The link is created under the relative name "res", so every relative "res/..."
// and "./res/..." path in these tests resolves through it to the source tree's resources.
class DemoMouseDataTest : public ::testing::Test {
protected:
    DemoMouseDataTest() : dir(true) { fs::create_directory_symlink(fs::path(SOURCE_ROOT) / "res", "res"); }
    testsupport::ScopedTempDir dir;
};

// The key names, the macro presets and one model are loaded once. Each of the four demo folders
// then goes through the same path: read its device features, load its shipped and reset configs,
// parse three more JSON files, and feed the model until BuildImage reports Ok.
TEST_F(DemoMouseDataTest, EveryDemoMouseLoadsAndBuildsItsImage) {
    MouseConfigData names;
    const auto language = win::ReadFileBytes("res/MouseDock/Language/LanguageText.json");
    ASSERT_TRUE(language);
    names.LoadKeyNames(nlohmann::json::parse(*language));
    EXPECT_EQ(std::wstring(names.GetKeyName(34).GetData()), L"Previous Track");

    // This one model is reused for every folder and for the DemoMouseV4 checks after the loop.
    // Each pass relies on TakeFeatures and LoadFromConfig replacing what the previous mouse left
    // in it.
    MouseApply4th model{testsupport::CurrentProfile()};
    model.LoadMacroPresets();
    EXPECT_EQ(model.m_PresetMacros.size(), 9u);
    EXPECT_EQ(model.m_LeftMacros.size(), 1u);
    EXPECT_EQ(model.m_GunMacros.size(), 4u);

    for (const char* folder : {"DemoMouseV4", "DemoMouseV1", "DemoMouseV3", "DemoMouseV0"}) {
        SCOPED_TRACE(folder);
        const std::string base = std::string("./res/MouseDock/") + folder;
        MouseConfigData cfg;
        cfg.ReadDeviceFeature(DuiLib::CDuiString(win::Utf8ToWide(base)), testsupport::CurrentProfile());
        EXPECT_GT(cfg.KeyNum, 0);
        EXPECT_EQ(cfg.DpiGearNum, 8);
        std::string error;
        ASSERT_TRUE(LoadMouseConfigFile(cfg, base + "/Config/MouseConfig.json", testsupport::CurrentProfile(),
                                        &error))
            << error;
        // The copy carries the features that ReadDeviceFeature put into cfg, so the reset file is
        // loaded onto the same key and gear counts. Only its successful load is checked.
        MouseConfigData reset = cfg;
        ASSERT_TRUE(LoadMouseConfigFile(reset, base + "/Config/ResetMouseConfig.json",
                                        testsupport::CurrentProfile(), &error))
            << error;
        for (const char* file : {"/Config/led.json", "/Config/DpiColor.json", "/Config/ComboMac.json"})
            EXPECT_NO_THROW(nlohmann::json::parse(*win::ReadFileBytes(base + file))) << file;

        // The calls keep this order: features before settings, combo macros before
        // PrepareShortcutMacros, and the key map before the shortcut macros, ending in BuildImage.
        model.TakeFeatures(cfg);
        model.LoadFromConfig(cfg);
        model.m_ShortcutMacros =
            MacroStore::LoadComboMacros(DuiLib::CDuiString(win::Utf8ToWide(base + "/Config/ComboMac.json")));
        model.PrepareKeyMap();
        model.PrepareShortcutMacros();
        const MouseImage built = model.BuildImage();
        EXPECT_EQ(built.status, MouseImageStatus::Ok);
    }
    // The register-image mouse binds a media key, a preset and the
    // left-button macro as shipped, and the key combination recorded for
    // it and a gun macro as Brisling's key panel binds them.
    MouseConfigData v4;
    // The configuration is read again into a fresh object, so the key edits below do not touch the
    // loop's cfg. The model is not given TakeFeatures here, so it keeps the features of the last
    // folder in the loop.
    v4.ReadDeviceFeature(DuiLib::CDuiString(L"./res/MouseDock/DemoMouseV4"), testsupport::CurrentProfile());
    ASSERT_TRUE(LoadMouseConfigFile(v4, "./res/MouseDock/DemoMouseV4/Config/MouseConfig.json",
                                    testsupport::CurrentProfile()));
    model.m_ShortcutMacros =
        MacroStore::LoadComboMacros(DuiLib::CDuiString(L"./res/MouseDock/DemoMouseV4/Config/ComboMac.json"));
    // This guards the at(7) call below, which would throw if the first combo set had no entry for
    // key 7.
    ASSERT_EQ(model.m_ShortcutMacros.at(0).count(7), 1u);
    MouseKeyRecord& combination = v4.KeyLists[0].at(DuiLib::CDuiString(L"btn_MouseKey_Click7"));
    combination.Code = 100;
    combination.MacGuid = model.m_ShortcutMacros.at(0).at(7).MacroGuid;
    // The second key list is edited here, and its result shows in row 1 of m_KeyCode.
    MouseKeyRecord& gun = v4.KeyLists[1].at(DuiLib::CDuiString(L"btn_MouseKey_Click4"));
    gun.Code = 150;
    gun.MacGuid = model.m_GunMacros.at(0).MacroGuid;
    model.LoadFromConfig(v4);
    model.PrepareKeyMap();
    model.PrepareShortcutMacros();
    EXPECT_EQ(model.m_KeyCode[0][5], 15);
    // Slot 5 of the first list needs both arrays: a media binding fills a key code and a consumer
    // code.
    EXPECT_EQ(model.m_Consumer[0][5], 0xB6);
    EXPECT_EQ(model.m_KeyCode[0][6], 13);
    EXPECT_EQ(model.m_KeyCode[0][7], 13);
    EXPECT_EQ(model.m_KeyCode[1][4], 31);
    EXPECT_EQ(model.m_KeyCode[1][5], 14);
}

// One stored DPI is one DPI in both programs: every demo mouse's shipped
// and factory levels show the same texts and give the same register codes
// in Brisling and in Wrenfold.
TEST_F(DemoMouseDataTest, EveryDemoMouseShowsAndWritesTheSameDpiInBothPrograms) {
    // The defaulted == compares both vectors element by element, so one EXPECT_EQ checks texts and
    // codes together.
    struct Seen {
        std::vector<std::wstring> texts;
        std::vector<int> codes;
        bool operator==(const Seen&) const = default;
    };
    // The lambda uses EXPECT_TRUE rather than ASSERT_TRUE because ASSERT_* returns void, which
    // cannot compile in a lambda that returns Seen. The edition is set globally, so the lambda
    // always ends by setting Brisling back.
    const auto seen = [](Edition edition, const std::string& base, const char* file) {
        SetEdition(edition);
        MouseConfigData cfg;
        cfg.ReadDeviceFeature(DuiLib::CDuiString(win::Utf8ToWide(base)), testsupport::CurrentProfile());
        EXPECT_TRUE(LoadMouseConfigFile(cfg, base + file, testsupport::CurrentProfile()));
        MouseApply4th model{testsupport::CurrentProfile()};
        model.LoadFromConfig(cfg);
        Seen out;
        // Each text comes from the stored Value of a DPI level, and each code comes from the
        // model's m_DpiCode at the same index.
        for (std::size_t i = 0; i < cfg.DpiList.size(); ++i) {
            out.texts.push_back(DpiGearText(cfg, testsupport::CurrentProfile(), cfg.DpiList[i].Value));
            out.codes.push_back(model.m_DpiCode[i]);
        }
        SetEdition(Edition::Brisling);
        return out;
    };
    for (const char* folder : {"DemoMouseV4", "DemoMouseV1", "DemoMouseV3", "DemoMouseV0"}) {
        for (const char* file : {"/Config/MouseConfig.json", "/Config/ResetMouseConfig.json"}) {
            SCOPED_TRACE(std::string(folder) + file);
            const std::string base = std::string("./res/MouseDock/") + folder;
            const Seen brisling = seen(Edition::Brisling, base, file);
            EXPECT_EQ(brisling.texts.size(), 6u);
            // An empty text means a gear that DpiGearText could not resolve, so none may appear
            // among the six levels.
            EXPECT_EQ(std::count(brisling.texts.begin(), brisling.texts.end(), L""), 0);
            EXPECT_EQ(seen(Edition::Wrenfold, base, file), brisling);
        }
    }
}

// Every mouse folder shipped under res/MouseDock/ has its lighting modes
// (Config/led.json) and each mode's preview picture, and the pictures of
// the background light, under mouseled/.
TEST_F(DemoMouseDataTest, EveryShippedMouseHasItsLightingPreviews) {
    int mice = 0;
    for (const fs::directory_entry& folder : fs::directory_iterator("res/MouseDock")) {
        if (!fs::exists(folder.path() / "Config" / "MouseConfig.json"))
            continue; // shared files of the dock
        SCOPED_TRACE(folder.path().string());
        ++mice;
        const auto led = win::ReadFileBytes(folder.path() / "Config" / "led.json");
        ASSERT_TRUE(led) << "no led.json";
        // With a null callback and exceptions off, bad JSON yields a discarded value instead of
        // throwing, and the is_object check then fails on it.
        const auto table = nlohmann::json::parse(*led, nullptr, false);
        ASSERT_TRUE(table.is_object());
        EXPECT_EQ(table.size(), 14u);
        for (const auto& [mode, entry] : table.items()) {
            ASSERT_TRUE(entry.contains("LedGif")) << mode;
            // get<std::string> throws if LedGif holds anything other than a string.
            const std::string picture = entry["LedGif"].get<std::string>();
            EXPECT_TRUE(fs::is_regular_file(folder.path() / "mouseled" / picture)) << mode << " " << picture;
        }
        for (const char* picture : {"LED_LightOn.png", "LED_LightOff.png"})
            EXPECT_TRUE(fs::is_regular_file(folder.path() / "mouseled" / picture)) << picture;
    }
    // Only folders with a Config/MouseConfig.json are counted, so adding or losing one changes
    // this count.
    EXPECT_EQ(mice, 4);
}

} // namespace
