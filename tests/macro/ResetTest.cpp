// The reset of the macro configuration: a backup of its own per reset, the
// defaults checked before anything changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "MacroTestSupport.h"
#include "support/ScopedTempDir.h"

using namespace macrotest;
using nlohmann::json;

namespace {

namespace fs = std::filesystem;

// Path of the defaults that ResetMacroConfig loads, relative to the fixture's temporary folder.
const char kDefaultsFile[] = "res/MacroDock/MacroDataReset/macroReset.json";

// Builds a config with one group, whose name is a code-unit array and which holds one macro from
// MacroJson. The unrelated "Other" key shows which top-level data survives a reset.
json OneGroup(const std::string& guid, std::vector<int> name) {
    return json{{"MacroGrpInfo",
                 {{{"GrpGuid", guid}, {"GrpName", name}, {"MacroInfo", {MacroJson("M-" + guid, {77})}}}}},
                {"Other", 7}};
}

class Reset : public StoreInFolder {
protected:
    // The backups beside the configuration, by name.
    std::vector<fs::path> Backups() const {
        std::vector<fs::path> found;
        // A backup name is the config name plus an 8-digit date and 6-digit time, with an optional
        // "-n" counter, so two resets within one second still give distinct files.
        const std::regex pattern(R"(macroConfig\.json\.\d{8}-\d{6}(-\d+)?\.bak)");
        for (const auto& entry : fs::directory_iterator(dir.path() / "res/MacroDock/MacroData"))
            if (std::regex_match(entry.path().filename().string(), pattern))
                found.push_back(entry.path());
        // directory_iterator gives no fixed order, so sorting by name keeps indexes into the
        // result stable.
        std::sort(found.begin(), found.end());
        return found;
    }
};

} // namespace

TEST_F(Reset, EveryResetKeepsItsOwnBackupAndLoadsTheDefaults) {
    const std::string mine = OneGroup("MINE", {77, 101}).dump(4);
    dir.Write(kConfigFile, mine);
    dir.Write(kDefaultsFile, OneGroup("DEF", {68}).dump(4));
    ASSERT_TRUE(store.LoadMacroConfig());

    // After the reset the store holds the defaults' group, the config file equals the defaults,
    // and the single backup holds the exact text that was replaced.
    ASSERT_TRUE(store.ResetMacroConfig());
    ASSERT_EQ(store.m_MacroGroups.size(), 1u);
    EXPECT_EQ(Str(store.m_MacroGroups[0].GrpGuid), L"DEF");
    EXPECT_EQ(json::parse(Read(kConfigFile)), OneGroup("DEF", {68}));
    ASSERT_EQ(Backups().size(), 1u);
    EXPECT_EQ(testsupport::ScopedTempDir::Read(Backups()[0]), mine);

    // A second reset (within the same second, too) keeps the first backup.
    ASSERT_TRUE(store.ResetMacroConfig());
    ASSERT_EQ(Backups().size(), 2u);
    // The second reset backs up the defaults written by the first, so exactly one of the two
    // backups may match the original text.
    int keptMine = 0;
    for (const fs::path& backup : Backups())
        keptMine += testsupport::ScopedTempDir::Read(backup) == mine ? 1 : 0;
    EXPECT_EQ(keptMine, 1);
}

TEST_F(Reset, WithoutDefaultsTheGroupsGoAndTheRestStays) {
    dir.Write(kConfigFile, OneGroup("MINE", {77}).dump(4));
    ASSERT_TRUE(store.LoadMacroConfig());
    // With no defaults file the groups are cleared, other top-level keys such as "Other" stay, and
    // a backup is still made.
    ASSERT_TRUE(store.ResetMacroConfig());
    EXPECT_TRUE(store.m_MacroGroups.empty());
    EXPECT_EQ(json::parse(Read(kConfigFile)), (json{{"Other", 7}}));
    EXPECT_EQ(Backups().size(), 1u);
}

TEST_F(Reset, DefaultsThatDoNotLoadChangeNothing) {
    const std::string mine = OneGroup("MINE", {77}).dump(4);
    for (const std::string& defaults :
         {std::string("{not json"), std::string(R"({"MacroGrpInfo":[{"GrpName":[65]}]})")}) {
        dir.Write(kConfigFile, mine);
        dir.Write(kDefaultsFile, defaults);
        ASSERT_TRUE(store.LoadMacroConfig());
        // The reset returns false before writing, so the file, the loaded group and the backup
        // folder all stay as they were.
        EXPECT_FALSE(store.ResetMacroConfig()) << defaults;
        EXPECT_EQ(Read(kConfigFile), mine);
        ASSERT_EQ(store.m_MacroGroups.size(), 1u);
        EXPECT_EQ(Str(store.m_MacroGroups[0].GrpGuid), L"MINE");
        EXPECT_TRUE(Backups().empty());
    }
}

TEST_F(Reset, AFailedWriteIsReportedAndKeepsTheStore) {
    dir.Write(kConfigFile, OneGroup("MINE", {77}).dump(4));
    dir.Write(kDefaultsFile, OneGroup("DEF", {68}).dump(4));
    ASSERT_TRUE(store.LoadMacroConfig());
    // A directory where the file was: no write can replace it.
    fs::remove(dir.path() / kConfigFile);
    // The config path is now a directory holding a file, so it cannot be replaced by a write.
    dir.Write(std::string(kConfigFile) + "/keep", "x");
    // The failed write is reported; m_MacroGroups keeps the loaded group and the directory
    // remains.
    EXPECT_FALSE(store.ResetMacroConfig());
    ASSERT_EQ(store.m_MacroGroups.size(), 1u);
    EXPECT_EQ(Str(store.m_MacroGroups[0].GrpGuid), L"MINE");
    EXPECT_TRUE(fs::is_directory(dir.path() / kConfigFile));
}
