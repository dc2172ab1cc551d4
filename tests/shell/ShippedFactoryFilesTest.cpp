// Every device folder the programs ship under res/ restores, on "Restore
// factory settings", the state it was shipped in: its factory file holds
// the same settings as the settings file beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/win/AtomicFile.h"

namespace {

namespace fs = std::filesystem;

// The factory file and the settings file of each kind of device dock.
struct DockFiles {
    const char* dock;
    const char* factory;
    const char* settings;
};
constexpr DockFiles kDocks[] = {
    {"MouseDock", "ResetMouseConfig.json", "MouseConfig.json"},
    {"KeyboardDock", "ResetKBConfig.json", "KBconfig.json"},
    {"PadDock", "ResetPadconfig.json", "Padconfig.json"},
};

nlohmann::json Parse(const fs::path& file) {
    const auto bytes = win::ReadFileBytes(file);
    if (!bytes)
        return nlohmann::json();
    return nlohmann::json::parse(*bytes, nullptr, false);
}

TEST(ShippedFactoryFiles, EveryDeviceFolderResetsToTheSettingsItShipsWith) {
    const fs::path res = fs::path(SOURCE_ROOT) / "res";
    std::vector<std::string> checked;
    for (const DockFiles& kind : kDocks) {
        for (const fs::directory_entry& device : fs::directory_iterator(res / kind.dock)) {
            const fs::path config = device.path() / "Config";
            if (!fs::is_directory(config))
                continue; // skins and shared files of the dock
            SCOPED_TRACE(device.path().string());
            const nlohmann::json factory = Parse(config / kind.factory);
            const nlohmann::json settings = Parse(config / kind.settings);
            ASSERT_TRUE(factory.is_object()) << kind.factory << " missing or no JSON object";
            ASSERT_TRUE(settings.is_object()) << kind.settings << " missing or no JSON object";
            // Where they differ, the first differing member shows in the patch.
            EXPECT_EQ(factory, settings) << nlohmann::json::diff(settings, factory).dump(1);
            checked.push_back(device.path().filename().string());
        }
    }
    // The demo line: four mice, a keyboard and a pad.
    EXPECT_EQ(checked.size(), 6u);
}

} // namespace
