// Every file the programs read and later write back whole, damaged: the
// reading keeps it aside whole ("<name>.invalid"), reports it for the box
// that names it, and the next save writes a new file beside it, losing
// nothing of it. The INI files keep every byte they cannot make sense of
// when a key is written, so they need no keeping aside.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/KeptAsideFiles.h"
#include "keyboard/KBConfigData.h"
#include "macro/MacroStore.h"
#include "mouse/MouseConfigFile.h"
#include "multidevice/PadConfigData.h"
#include "multidevice/PublicLedConfigData.h"
#include "platform/win/Profile.h"
#include "platform/win/Text.h"
#include "support/EditionProfiles.h"
#include "support/ScopedTempDir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ScopedTempDir;

DuiLib::CDuiString Wide(const fs::path& path) {
    return DuiLib::CDuiString(win::Utf8ToWide(path.string()));
}

// One file: where it lies (shipped there too), how the program reads it and
// how it writes it back (nothing: never written).
struct FileCase {
    const char* name;
    const char* relative;
    std::function<void(const fs::path& file)> read;
    std::function<bool(const fs::path& file)> save;
};

const EditionProfile& Profile() {
    return testsupport::CurrentProfile();
}

std::vector<FileCase> Files() {
    return {
        {"macroConfig", "res/MacroDock/MacroData/macroConfig.json",
         [](const fs::path&) {
             MacroStore store{Profile()};
             EXPECT_FALSE(store.LoadMacroConfig());
             EXPECT_TRUE(store.m_MacroGroups.empty());
         },
         [](const fs::path&) {
             MacroStore store{Profile()};
             (void)store.LoadMacroConfig();
             return store.NewGroup(-1, L"New group");
         }},
        {"MouseConfig", "res/MouseDock/DemoMouseV4/Config/MouseConfig.json",
         [](const fs::path& file) {
             MouseConfigData record;
             EXPECT_FALSE(LoadOwnMouseConfigFile(record, file, Profile()));
         },
         [](const fs::path& file) {
             MouseConfigData record;
             return SaveMouseConfigFile(record, file, Profile());
         }},
        {"KBconfig_record", "res/KeyboardDock/DemoKeyboard/Config/KBconfig.json",
         [](const fs::path& file) {
             KBConfigData record;
             EXPECT_FALSE(record.LoadKBConfigJson(Wide(file.parent_path().parent_path())));
         },
         [](const fs::path& file) {
             KBConfigData record;
             (void)record.LoadKBConfigJson(Wide(file.parent_path().parent_path()));
             return record.SaveJson(Wide(file));
         }},
        {"KBconfig_page", "res/KeyboardDock/DemoKeyboard/Config/KBconfig.json",
         [](const fs::path& file) {
             KBConfigData record;
             EXPECT_FALSE(record.ReadKeyJson(Wide(file.parent_path().parent_path())));
         },
         [](const fs::path& file) {
             KBConfigData record;
             return record.SaveJson(Wide(file));
         }},
        {"Padconfig", "res/PadDock/DemoPad/Config/Padconfig.json",
         [](const fs::path& file) {
             PadConfigData record;
             record.LoadPadConfig(file);
         },
         [](const fs::path& file) {
             PadConfigData record;
             record.LoadPadConfig(file);
             return record.SavePadConfig(file);
         }},
        {"PublicLedconfig", "res/Home/LightShow/PublicLedconfig.json",
         [](const fs::path& file) {
             PublicLedConfigData record;
             record.LoadPublicLedConfig(file);
         },
         [](const fs::path& file) {
             PublicLedConfigData record;
             record.LoadPublicLedConfig(file);
             return record.SavePublicLedConfig(file);
         }},
        {"PUBG", "res/MouseDock/PUBG.json",
         [](const fs::path& file) { (void)MacroStore::LoadMacroListJson(Wide(file)); },
         [](const fs::path& file) {
             std::vector<MacroInfo> guns = MacroStore::LoadMacroListJson(Wide(file));
             guns.emplace_back();
             guns.back().MacroGuid = L"G";
             return MacroStore::SaveMacroListJson(guns, Wide(file));
         }},
        {"ShortCutMac", "res/MouseDock/ShortCutMac.json",
         [](const fs::path& file) { EXPECT_TRUE(MacroStore::LoadMacroListJson(Wide(file)).empty()); },
         nullptr},
        {"CustomMac", "res/MouseDock/CustomMac.json",
         [](const fs::path& file) { EXPECT_TRUE(MacroStore::LoadMacroListJson(Wide(file)).empty()); },
         nullptr},
        {"ComboMac", "res/MouseDock/DemoMouseV4/Config/ComboMac.json",
         [](const fs::path& file) { (void)MacroStore::LoadComboMacros(Wide(file)); },
         [](const fs::path& file) {
             ComboMacroMap combos = MacroStore::LoadComboMacros(Wide(file));
             combos[1][2].MacroGuid = L"C";
             return MacroStore::SaveComboMacros(Wide(file), combos);
         }},
    };
}

// How a file is damaged, from the bytes it ships with.
struct Damage {
    const char* name;
    std::function<std::string(const std::string& shipped)> make;
};

const Damage kDamages[] = {
    // The issue's cut: two bytes off the end.
    {"two_bytes_cut", [](const std::string& s) { return s.substr(0, s.size() - 2); }},
    {"binary", [](const std::string&) { return std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16); }},
    {"half", [](const std::string& s) { return s.substr(0, s.size() / 2); }},
};

class KeptAsideFiles : public ::testing::TestWithParam<std::tuple<int, int>> {};

} // namespace

TEST_P(KeptAsideFiles, ADamagedFileIsKeptAsideReportedAndNotLostOnTheNextSave) {
    const FileCase file = Files()[static_cast<std::size_t>(std::get<0>(GetParam()))];
    const Damage& damage = kDamages[std::get<1>(GetParam())];
    ScopedTempDir dir(true);
    const std::string shipped = ScopedTempDir::Read(fs::path(SOURCE_ROOT) / file.relative);
    ASSERT_GT(shipped.size(), 2u) << file.relative;
    const std::string damaged = damage.make(shipped);
    const fs::path path = dir.Write(file.relative, damaged);
    const fs::path aside = path.string() + ".invalid";
    (void)keptaside::TakeReports();

    file.read(path);
    EXPECT_EQ(ScopedTempDir::Read(aside), damaged) << "not kept aside whole";
    const std::vector<keptaside::KeptFile> reports = keptaside::TakeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].file, path);
    EXPECT_EQ(reports[0].aside, aside);
    EXPECT_FALSE(reports[0].why.empty());

    if (file.save) {
        EXPECT_TRUE(file.save(path));
        const auto written = nlohmann::json::parse(ScopedTempDir::Read(path), nullptr, false);
        EXPECT_FALSE(written.is_discarded()) << "the new file is no JSON";
        EXPECT_TRUE(keptaside::TakeReports().empty());
    }
    // The damaged file is still there, aside, whole; a second damaged one
    // would go beside it under a number.
    EXPECT_EQ(ScopedTempDir::Read(aside), damaged);
    dir.Write(file.relative, damaged);
    file.read(path);
    EXPECT_EQ(ScopedTempDir::Read(path.string() + ".invalid.2"), damaged);
    EXPECT_EQ(ScopedTempDir::Read(aside), damaged);
    EXPECT_EQ(keptaside::TakeReports().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Files, KeptAsideFiles,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(Files().size())),
                                            ::testing::Range(0, static_cast<int>(std::size(kDamages)))),
                         [](const auto& info) {
                             return std::string(Files()[std::get<0>(info.param)].name) + "_" +
                                    kDamages[std::get<1>(info.param)].name;
                         });

// Files whose records cannot take what they hold (valid JSON of another
// shape) are kept aside as well: the next save would lose what was not read.
TEST(KeptAsideFiles, FilesReadOnlyUpToAnErrorAreKeptAside) {
    struct Case {
        const char* relative;
        std::string bytes;
        std::function<void(const fs::path&)> read;
    };
    const Case cases[] = {
        {"res/MouseDock/DemoMouseV4/Config/MouseConfig.json", R"({"mouseconfig": {"mousekey": 5}})",
         [](const fs::path& f) {
             MouseConfigData record;
             EXPECT_FALSE(LoadOwnMouseConfigFile(record, f, Profile()));
         }},
        {"res/KeyboardDock/DemoKeyboard/Config/KBconfig.json", R"({"KBconfig": {"KBKey": []}})",
         [](const fs::path& f) {
             KBConfigData record;
             EXPECT_FALSE(record.LoadKBConfigJson(Wide(f.parent_path().parent_path())));
         }},
        {"res/MouseDock/PUBG.json", R"({"MacroInfo": [{"MacroGuid": "G"}]})",
         [](const fs::path& f) { (void)MacroStore::LoadMacroListJson(Wide(f)); }},
        {"res/MouseDock/PUBG.json", R"([1, 2])",
         [](const fs::path& f) { (void)MacroStore::LoadMacroListJson(Wide(f)); }},
        {"res/MouseDock/DemoMouseV4/Config/ComboMac.json", R"({"1": {"x": {}}})",
         [](const fs::path& f) { (void)MacroStore::LoadComboMacros(Wide(f)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.relative) + " " + c.bytes);
        ScopedTempDir dir(true);
        const fs::path path = dir.Write(c.relative, c.bytes);
        (void)keptaside::TakeReports();
        c.read(path);
        EXPECT_EQ(ScopedTempDir::Read(path.string() + ".invalid"), c.bytes);
        EXPECT_EQ(keptaside::TakeReports().size(), 1u);
    }
    // Empty lists as the program saves them are no damage.
    ScopedTempDir dir(true);
    for (const char* relative :
         {"res/MouseDock/PUBG.json", "res/MouseDock/DemoMouseV4/Config/ComboMac.json"}) {
        const fs::path path = dir.Write(relative, "null\n");
        (void)MacroStore::LoadComboMacros(Wide(path));
        (void)MacroStore::LoadMacroListJson(Wide(path));
        EXPECT_TRUE(fs::exists(path)) << relative;
    }
    EXPECT_TRUE(keptaside::TakeReports().empty());
}

// Set.ini and KBconfig.ini: a write of one key keeps every other byte of a
// file it cannot make sense of, and nothing is reported.
TEST(KeptAsideFiles, IniFilesKeepWhatTheyCannotReadWhenAKeyIsWritten) {
    const std::string junk("\x89PNG\r\n\x1a\n\0\0\xff\xfe[Set\n=\n", 18);
    for (const char* relative : {"res/Set.ini", "res/KeyboardDock/DemoKeyboard/Config/KBconfig.ini"}) {
        SCOPED_TRACE(relative);
        ScopedTempDir dir(true);
        const fs::path path = dir.Write(relative, junk);
        ASSERT_TRUE(win::WritePrivateProfileString(L"Set", L"Language", L"1", path));
        const std::string after = ScopedTempDir::Read(path);
        EXPECT_EQ(after.substr(0, junk.size()), junk);
        EXPECT_EQ(win::GetPrivateProfileInt(L"Set", L"Language", 0, path), 1);
    }
    EXPECT_TRUE(keptaside::TakeReports().empty());
}
