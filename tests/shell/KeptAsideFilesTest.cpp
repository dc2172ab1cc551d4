// Every file the programs read and later write back whole, damaged: the
// reading keeps it aside whole ("<name>.invalid"), reports it for the box
// that names it, and the next save writes a new file beside it, losing
// nothing of it. The INI files keep every byte they cannot make sense of
// when a key is written, so they need no keeping aside.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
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

// ---- what stands in for a file kept aside ----------------------------------------------

namespace {

std::string Utf8(const DuiLib::CDuiString& text) {
    return win::WideToUtf8(text.str());
}

std::string Describe(const std::vector<MacroInfo>& macros) {
    std::string text;
    for (const MacroInfo& macro : macros)
        text += Utf8(macro.MacroGuid) + " " + Utf8(macro.MacroName) + " " + std::to_string(macro.MacData.num) +
                " steps\n";
    return text;
}

// The program folder is a temporary one holding a copy of one shipped
// folder; the shipped tree is the source tree's res/, or none.
class ShippedTrees {
public:
    explicit ShippedTrees(std::vector<fs::path> trees) { win::SetShippedTrees(std::move(trees)); }
    ~ShippedTrees() { win::SetShippedTrees({}); }
    ShippedTrees(const ShippedTrees&) = delete;
    ShippedTrees& operator=(const ShippedTrees&) = delete;
};

// One reader of a file the program writes back whole: the folder it needs
// from the shipped tree, and what the record holds once it has read
// (its settings as text).
struct ReaderCase {
    const char* name;
    const char* relative;
    const char* folder;
    std::function<std::string(const fs::path& file)> read;
};

DuiLib::CDuiString DeviceFolder(const fs::path& file) {
    return Wide(file.parent_path().parent_path());
}

std::string KeyboardPageReads(const fs::path& file) {
    // The keyboard page's order of reading.
    const DuiLib::CDuiString folder = DeviceFolder(file);
    KBConfigData record;
    record.InitMacroCodes();
    record.ReadKeyMapIni(folder);
    record.InitKeyTable();
    (void)record.ReadKeyJson(folder);
    record.ReadFnIni(folder);
    record.SetFnDefaults();
    record.ApplyFnDefaultValues();
    (void)record.ReadOtherKeyJson(folder);
    (void)record.ReadMainLedJson(Wide(file));
    nlohmann::json document;
    record.ToJson(document);
    return document.dump();
}

std::vector<ReaderCase> Readers() {
    return {
        {"macroConfig", "res/MacroDock/MacroData/macroConfig.json", "res/MacroDock",
         [](const fs::path&) {
             MacroStore store{Profile()};
             (void)store.LoadMacroConfig();
             std::string text;
             for (const MacroGroup& group : store.m_MacroGroups)
                 text += Utf8(group.GrpGuid) + " " + Utf8(group.GrpName) + ":\n" + Describe(group.Macros);
             return text;
         }},
        {"MouseConfig", "res/MouseDock/DemoMouseV4/Config/MouseConfig.json", "res/MouseDock/DemoMouseV4",
         [](const fs::path& file) {
             MouseConfigData record;
             record.ReadDeviceFeature(DeviceFolder(file), Profile());
             (void)LoadOwnMouseConfigFile(record, file, Profile());
             nlohmann::json document;
             record.ToJson(document, Profile());
             return document.dump();
         }},
        {"KBconfig_record", "res/KeyboardDock/DemoKeyboard/Config/KBconfig.json", "res/KeyboardDock/DemoKeyboard",
         [](const fs::path& file) {
             KBConfigData record;
             record.ReadKeyMapIni(DeviceFolder(file));
             record.InitKeyTable();
             (void)record.LoadKBConfigJson(DeviceFolder(file));
             nlohmann::json document;
             record.ToJson(document);
             return document.dump();
         }},
        {"KBconfig_page", "res/KeyboardDock/DemoKeyboard/Config/KBconfig.json", "res/KeyboardDock/DemoKeyboard",
         KeyboardPageReads},
        {"Padconfig_page", "res/PadDock/DemoPad/Config/Padconfig.json", "res/PadDock/DemoPad",
         [](const fs::path& file) {
             PadConfigData record;
             record.LoadPadConfig(file);
             nlohmann::json document;
             record.WritePadConfig(document);
             return document.dump();
         }},
        {"Padconfig_record", "res/PadDock/DemoPad/Config/Padconfig.json", "res/PadDock/DemoPad",
         [](const fs::path& file) {
             PadConfigData record;
             record.ReloadPadConfig(file.parent_path().parent_path());
             nlohmann::json document;
             record.WritePadConfig(document);
             return document.dump();
         }},
        // Wrenfold's order: the pad's record at the start, then its page.
        {"Padconfig_record_then_page", "res/PadDock/DemoPad/Config/Padconfig.json", "res/PadDock/DemoPad",
         [](const fs::path& file) {
             PadConfigData record;
             record.ReloadPadConfig(file.parent_path().parent_path());
             PadConfigData page;
             page.LoadPadConfig(file);
             nlohmann::json document;
             page.WritePadConfig(document);
             return document.dump();
         }},
        {"PublicLedconfig", "res/Home/LightShow/PublicLedconfig.json", "res/Home/LightShow",
         [](const fs::path& file) {
             PublicLedConfigData record;
             record.LoadPublicLedConfig(file);
             nlohmann::json document;
             record.WritePublicLedConfig(document);
             return document.dump();
         }},
        {"PUBG", "res/MouseDock/PUBG.json", "res/MouseDock",
         [](const fs::path& file) { return Describe(MacroStore::LoadMacroListJson(Wide(file))); }},
        {"ShortCutMac", "res/MouseDock/ShortCutMac.json", "res/MouseDock",
         [](const fs::path& file) { return Describe(MacroStore::LoadMacroListJson(Wide(file))); }},
        {"CustomMac", "res/MouseDock/CustomMac.json", "res/MouseDock",
         [](const fs::path& file) { return Describe(MacroStore::LoadMacroListJson(Wide(file))); }},
        {"ComboMac", "res/MouseDock/DemoMouseV4/Config/ComboMac.json", "res/MouseDock/DemoMouseV4",
         [](const fs::path& file) {
             std::string text;
             for (const auto& [outer, inner] : MacroStore::LoadComboMacros(Wide(file)))
                 for (const auto& [key, macro] : inner)
                     text += std::to_string(outer) + "/" + std::to_string(key) + " " + Describe({macro});
             return text;
         }},
    };
}

// A shipped tree of one folder of the source tree's res/: the pad's and
// the shared lighting's settings (and their factory files) in another mode
// than the programs' own defaults, so that it shows which were read.
void MakeShippedTree(const ScopedTempDir& shipped, const char* folder) {
    const fs::path to = shipped.path() / folder;
    fs::create_directories(to);
    fs::copy(fs::path(SOURCE_ROOT) / folder, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    for (const auto& entry : fs::recursive_directory_iterator(to)) {
        const std::string name = entry.path().filename().string();
        for (const char* lighting : {"Padconfig", "PublicLedconfig"}) {
            if (name.find(lighting) == std::string::npos || entry.path().extension() != ".json")
                continue;
            nlohmann::json settings = nlohmann::json::parse(ScopedTempDir::Read(entry.path()));
            for (auto& [member, values] : settings.items()) {
                (void)member;
                for (auto& [part, fields] : values.items()) {
                    (void)part;
                    fields["curselmode"] = 5;
                }
            }
            shipped.Write(entry.path().lexically_relative(shipped.path()), settings.dump(4));
        }
    }
}

// A copy of the shipped folder in the program folder.
void CopyShipped(const ScopedTempDir& dir, const fs::path& shipped, const char* folder) {
    fs::create_directories(dir.path() / folder);
    fs::copy(shipped / folder, dir.path() / folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

class StandIn : public ::testing::TestWithParam<std::tuple<int, int>> {};

} // namespace

// A damaged file is kept aside and the program goes on as a fresh start
// would: its reader gives what it gives for the shipped file (the buttons
// of a mouse keep their functions, the lists their macros), and so does
// the next reader of the same file in the run, which finds it gone.
TEST_P(StandIn, AFileKeptAsideReadsAsTheShippedFile) {
    const ReaderCase reader = Readers()[static_cast<std::size_t>(std::get<0>(GetParam()))];
    const Damage& damage = kDamages[std::get<1>(GetParam())];
    const ScopedTempDir shippedTree;
    MakeShippedTree(shippedTree, reader.folder);
    ScopedTempDir dir(true);
    const ShippedTrees trees({shippedTree.path() / "res"});
    CopyShipped(dir, shippedTree.path(), reader.folder);
    const fs::path file = dir.path() / reader.relative;
    const std::string shipped = ScopedTempDir::Read(file);
    const std::string fresh = reader.read(file);
    ASSERT_FALSE(fresh.empty()) << "the shipped file reads as nothing";

    const std::string damaged = damage.make(shipped);
    dir.Write(reader.relative, damaged);
    (void)keptaside::TakeReports();
    EXPECT_EQ(reader.read(file), fresh);
    EXPECT_EQ(ScopedTempDir::Read(file.string() + ".invalid"), damaged) << "not kept aside whole";
    EXPECT_EQ(keptaside::TakeReports().size(), 1u);
    EXPECT_EQ(reader.read(file), fresh) << "read again in the same run";
    EXPECT_TRUE(keptaside::TakeReports().empty());
}

INSTANTIATE_TEST_SUITE_P(Readers, StandIn,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(Readers().size())),
                                            ::testing::Range(0, static_cast<int>(std::size(kDamages)))),
                         [](const auto& info) {
                             return std::string(Readers()[std::get<0>(info.param)].name) + "_" +
                                    kDamages[std::get<1>(info.param)].name;
                         });

// A settings file the shipped tree does not hold takes the factory file
// beside it (the keyboard's spells its name "ResetKBConfig.json").
TEST(StandIn, WithoutAShippedCopyTheFactoryFileStandsIn) {
    ScopedTempDir dir(true);
    const ShippedTrees trees({});
    const std::pair<const char*, const char*> cases[] = {
        {"MouseConfig", "ResetMouseConfig.json"},
        {"KBconfig_record", "ResetKBConfig.json"},
        {"KBconfig_page", "ResetKBConfig.json"},
        {"Padconfig_page", "ResetPadconfig.json"},
        {"Padconfig_record", "ResetPadconfig.json"},
        {"PublicLedconfig", "ResetPublicLedconfig.json"},
    };
    const auto readers = Readers();
    for (const auto& [name, factoryName] : cases) {
        SCOPED_TRACE(name);
        const auto reader = std::find_if(readers.begin(), readers.end(),
                                         [&](const ReaderCase& r) { return r.name == std::string(name); });
        ASSERT_NE(reader, readers.end());
        CopyShipped(dir, SOURCE_ROOT, reader->folder);
        const fs::path file = dir.path() / reader->relative;
        // A factory file of its own, so that it shows which file was read.
        nlohmann::json settings = nlohmann::json::parse(ScopedTempDir::Read(file));
        if (settings.contains("mouseconfig"))
            settings["mouseconfig"]["mousekey"]["btn_MouseKey_Click3"] = {7, 7, 7, 7};
        else if (settings.contains("KBconfig"))
            settings["KBconfig"]["KBled"]["curselmode"] = 5;
        else if (settings.contains("Padconfig"))
            settings["Padconfig"]["Padled"]["curselmode"] = 5;
        else
            settings["PublicLedconfig"]["PublicLed"]["curselmode"] = 5;
        dir.Write(fs::path(reader->relative).parent_path() / factoryName, settings.dump(4));
        dir.Write(reader->relative, settings.dump(4));
        const std::string factorySettings = reader->read(file);
        dir.Write(reader->relative, "{");
        EXPECT_EQ(reader->read(file), factorySettings);
        EXPECT_EQ(ScopedTempDir::Read(file.string() + ".invalid"), "{");
        fs::remove(file.string() + ".invalid");
    }
    (void)keptaside::TakeReports();
}
