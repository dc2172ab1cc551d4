// Every mouse shipped under res/MouseDock/ (each folder with a
// Config/DeviceFeature.ini, so a new mouse is a new case) agrees with
// itself: the default functions of its buttons are the ones its factory
// file gives, its feature file's K<n>_DEF say the same, and every function
// of its factory file and of the settings file a fresh start reads is one
// both programs give the button. Checked as both programs read the files.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "macro/MacroStore.h"
#include "mouse/DefaultFunctions.h"
#include "mouse/MouseConfigFile.h"
#include "platform/win/AtomicFile.h"
#include "platform/win/Text.h"
#include "support/EditionProfiles.h"
#include "support/ScopedTempDir.h"

namespace {

namespace fs = std::filesystem;
using DuiLib::CDuiString;

// The mouse folders of the shipped tree, by name.
std::vector<std::string> ShippedMouseFolders() {
    std::set<std::string> names;
    for (const fs::directory_entry& folder : fs::directory_iterator(fs::path(SOURCE_ROOT) / "res/MouseDock"))
        if (fs::is_regular_file(folder.path() / "Config" / "DeviceFeature.ini"))
            names.insert(folder.path().filename().string());
    return {names.begin(), names.end()};
}

CDuiString Wide(const std::string& text) {
    return CDuiString(win::Utf8ToWide(text).c_str());
}
std::string Narrow(const CDuiString& text) {
    return win::WideToUtf8(text.str());
}

class ShippedMouseDefaults : public ::testing::TestWithParam<std::string> {
protected:
    ShippedMouseDefaults() : dir(true) { fs::create_directory_symlink(fs::path(SOURCE_ROOT) / "res", "res"); }

    std::string Base() const { return "./res/MouseDock/" + GetParam(); }

    // The mouse as a program reads it: feature file, factory functions, the
    // key names, and the settings file `file` of its Config folder.
    MouseConfigData Read(const EditionProfile& profile, const char* file) const {
        MouseConfigData record;
        const auto names = win::ReadFileBytes("res/MouseDock/Language/LanguageText.json");
        EXPECT_TRUE(names);
        if (names)
            record.LoadKeyNames(nlohmann::json::parse(*names));
        EXPECT_TRUE(record.ReadDeviceFeature(Wide(Base()), profile));
        EXPECT_TRUE(ReadFactoryFunctions(record, Wide(Base()), profile))
            << "the factory file is not read whole";
        std::string error;
        EXPECT_TRUE(LoadMouseConfigFile(record, Base() + "/Config/" + file, profile, &error))
            << file << ": " << error;
        record.RefreshKeyNames();
        return record;
    }

    testsupport::ScopedTempDir dir;
};

// Where the factory's function of a button is one of its own it is the
// button's default; where it is a binding, the feature file's default is,
// and that is the button's factory function of the first profile where the
// factory gives it one of its own. A button the mouse does not have has no
// function in either file.
TEST_P(ShippedMouseDefaults, EachButtonsDefaultIsItsFactoryFunction) {
    for (const EditionProfile* profile : {&testsupport::BrislingProfile(), &testsupport::WrenfoldProfile()}) {
        SCOPED_TRACE(profile == &testsupport::WrenfoldProfile() ? "as Wrenfold reads it"
                                                                : "as Brisling reads it");
        const MouseConfigData mouse = Read(*profile, "ResetMouseConfig.json");
        ASSERT_GT(mouse.KeyNum, 0);
        for (int b = 0; b < kMouseUiKeys; ++b) {
            SCOPED_TRACE("button " + std::to_string(b));
            const CDuiString name((std::wstring(kMouseKeyPrefix) + std::to_wstring(b)).c_str());
            const int featureDefault = b < kMouseMappedKeys ? mouse.K_DEF[static_cast<std::size_t>(b)] : 0;
            std::optional<int> firstOwn;
            for (int p = 0; p < kMouseProfiles; ++p) {
                const std::optional<int> factory = mouse.FactoryFunctions[p][static_cast<std::size_t>(b)];
                ASSERT_TRUE(factory) << "the factory file does not name the button in profile " << p;
                if (!firstOwn && IsStandaloneMouseFunction(*factory))
                    firstOwn = factory;
                if (b >= mouse.KeyNum) {
                    EXPECT_EQ(*factory, 0) << "a button the mouse does not have, profile " << p;
                    continue;
                }
                const int def = mouse.KeyLists[p].at(name).DefFunc;
                EXPECT_EQ(def, IsStandaloneMouseFunction(*factory) ? *factory : featureDefault)
                    << "profile " << p;
                EXPECT_TRUE(IsStandaloneMouseFunction(def)) << "profile " << p << " falls back to " << def;
                EXPECT_NE(Narrow(mouse.GetKeyShowName(def)), "Unknown Key") << "profile " << p << ": " << def;
            }
            if (b >= mouse.KeyNum)
                EXPECT_EQ(featureDefault, 0);
            else
                EXPECT_EQ(featureDefault, firstOwn.value_or(0)) << "K" << b + 1 << "_DEF";
        }
    }
}

// Every function of the factory file and of the settings file a fresh
// start reads is one both programs give the button and write alike: a
// function of its own, with no binding's GUIDs, whose preset or
// left-button macro is shipped. A binding would not do: Wrenfold binds no
// recorded key combination and no gun macro (it would show and write
// another function than Brisling), and a macro of the store is the user's
// to delete.
TEST_P(ShippedMouseDefaults, EveryShippedFunctionIsOneBothProgramsGive) {
    const auto presets = MacroStore::LoadMacroListJson(CDuiString(L"./res/MouseDock/ShortCutMac.json"));
    const auto leftButton = MacroStore::LoadMacroListJson(CDuiString(L"./res/MouseDock/CustomMac.json"));
    for (const char* file : {"ResetMouseConfig.json", "MouseConfig.json"}) {
        SCOPED_TRACE(file);
        const MouseConfigData mouse = Read(testsupport::BrislingProfile(), file);
        for (int p = 0; p < kMouseProfiles; ++p) {
            for (const auto& [name, key] : mouse.KeyLists[p]) {
                SCOPED_TRACE("profile " + std::to_string(p) + ", " + Narrow(name));
                EXPECT_TRUE(IsStandaloneMouseFunction(key.Code)) << "a binding: " << key.Code;
                EXPECT_NE(Narrow(mouse.GetKeyShowName(key.Code)), "Unknown Key") << key.Code;
                EXPECT_TRUE(key.GrpGuid.IsEmpty() && key.MacGuid.IsEmpty())
                    << "GUIDs " << Narrow(key.GrpGuid) << " " << Narrow(key.MacGuid);
                if (key.Code >= 40 && key.Code <= 48) {
                    EXPECT_LT(static_cast<std::size_t>(key.Code - 40), presets.size()) << "no such preset";
                }
                if (key.Code == 8) {
                    EXPECT_FALSE(leftButton.empty()) << "no left-button macro";
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Mice, ShippedMouseDefaults, ::testing::ValuesIn(ShippedMouseFolders()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace
