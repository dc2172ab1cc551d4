// The settings exchange files ("*.Mouse.Config"): export adds the device
// name, import takes back only a valid file of the same device, and a
// cancelled dialog writes nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "mouse/MouseConfigFile.h"
#include "mouse/ui/MouseConfigExchange.h"
#include "platform/dui/UIlib.h"
#include "platform/dui/headless/HeadlessHost.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"
#include "support/EditionProfiles.h"
#include "support/ExchangeFileFixture.h"
#include "support/ScopedEdition.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ScopedTempDir;
using namespace DuiLib;

using testsupport::ReadWholeFile;
// Reads a whole file as a string, either to compare a config before and after or to parse it as
// JSON.
std::string Read(const fs::path& file) {
    return ReadWholeFile(file);
}

class ExchangeFileTest : public testsupport::ExchangeFileFixture {
protected:
    void SetUp() override { Prepare("MouseDock/DemoMouseV4/Config/MouseConfig.json", "MouseConfig.json"); }
    std::wstring Wide(const fs::path& p) { return win::Utf8ToWide(p.string()); }
    // The page's record: the settings file as loaded.
    MouseConfigData Current() {
        // The load is checked with EXPECT, so a failed load is reported but the default-built
        // record is still returned.
        MouseConfigData record;
        EXPECT_TRUE(LoadMouseConfigFile(record, config, testsupport::CurrentProfile()));
        return record;
    }
};

TEST_F(ExchangeFileTest, ExportAddsTheNameAndTheExtension) {
    // The queued answer is what the next file dialog returns. "mine" has no extension and comes
    // back written as mine.Mouse.Config.
    host->QueueFileDialogAnswer(Wide(dir.path() / "mine"));
    EXPECT_TRUE(ExportMouseConfig(texts, nullptr, L"Mouse A", config));
    const fs::path written = dir.path() / "mine.Mouse.Config";
    ASSERT_TRUE(fs::exists(written));
    const auto document = nlohmann::json::parse(Read(written));
    // The device name is stored as a JSON array of numbers, one per character of L"Mouse A", not
    // as a string.
    EXPECT_EQ(document["MouseName"], nlohmann::json::array({77, 111, 117, 115, 101, 32, 65}));
    EXPECT_TRUE(document.contains("mouseconfig"));
    // Exactly one dialog was requested: a save dialog that asks before overwriting and whose
    // default extension is "Config".
    const auto requests = host->FileDialogRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].save);
    EXPECT_TRUE(requests[0].overwritePrompt);
    EXPECT_EQ(requests[0].defaultExtension, L"Config");
    EXPECT_FALSE(ErrorShown());
}

// The save dialog completes a bare name with its default extension
// ("vx4export" comes back as "vx4export.Config"); the format's extension
// is added once, whatever part of it was typed or added.
TEST_F(ExchangeFileTest, ExportAddsTheExtensionOnceWhateverPartOfItWasTyped) {
    struct Case {
        const char* chosen;
        const char* written;
    } cases[] = {
        {"vx4export.Config", "vx4export.Mouse.Config"},
        {"b.Mouse", "b.Mouse.Config"},
        {"c.Mouse.Config", "c.Mouse.Config"},
        {"d.MOUSE.CONFIG", "d.MOUSE.CONFIG"},
        {"e.json", "e.json.Mouse.Config"},
    };
    // Each case queues its own answer and exports once, so the dialog answers are used up in
    // order.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        host->QueueFileDialogAnswer(Wide(dir.path() / c.chosen));
        EXPECT_TRUE(ExportMouseConfig(texts, nullptr, L"Mouse A", config));
        EXPECT_TRUE(fs::exists(dir.path() / c.written));
    }
    // The config file and one exchange file per case, no doubled names.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()),
              1 + static_cast<long>(std::size(cases)));
    EXPECT_FALSE(fs::exists(dir.path() / "vx4export.Config.Mouse.Config"));
    EXPECT_FALSE(ErrorShown());
}

TEST_F(ExchangeFileTest, CancelledDialogsWriteNothing) {
    // std::nullopt stands for a cancelled dialog. Export then returns false and import returns 0.
    host->QueueFileDialogAnswer(std::nullopt);
    EXPECT_FALSE(ExportMouseConfig(texts, nullptr, L"Mouse A", config));
    // before is read after the cancelled export, so the comparison covers the import. The single
    // directory entry checked below covers both calls.
    const std::string before = Read(config);
    host->QueueFileDialogAnswer(std::nullopt);
    EXPECT_EQ(ImportMouseConfig(texts, nullptr, L"Mouse A", Current(), config), 0);
    EXPECT_EQ(Read(config), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    EXPECT_FALSE(ErrorShown());
}

TEST_F(ExchangeFileTest, ImportTakesOnlyAValidFileOfTheSameDevice) {
    // An exported file of "Mouse A" with one setting changed.
    const fs::path exported = dir.path() / "a.Mouse.Config";
    // The exported file is the base that every case edits. original is loaded before any case, so
    // a successful import can be compared with it.
    host->QueueFileDialogAnswer(Wide(exported));
    ASSERT_TRUE(ExportMouseConfig(texts, nullptr, L"Mouse A", config));
    auto document = nlohmann::json::parse(Read(exported));
    MouseConfigData original;
    ASSERT_TRUE(LoadMouseConfigFile(original, config, testsupport::CurrentProfile()));

    struct Case {
        const char* what;
        std::function<std::string()> content;
        const wchar_t* device;
        int result;
    };
    // Copies the exported document with MouseName replaced, so the document itself stays unchanged
    // for later cases.
    auto withName = [&](nlohmann::json name) {
        auto d = document;
        d["MouseName"] = std::move(name);
        return d.dump();
    };
    // Only the last case is accepted, which shows device names are compared without regard to
    // case. Every other case must return 0, show an error and leave the config file exactly as it
    // was.
    const Case cases[] = {
        {"another device", [&] { return document.dump(); }, L"Mouse B", 0},
        {"no JSON", [] { return std::string("{\"MouseName\": ["); }, L"Mouse A", 0},
        {"no name",
         [&] {
             auto d = document;
             d.erase("MouseName");
             return d.dump();
         },
         L"Mouse A", 0},
        {"a name that is no number",
         [&] {
             return withName({77, "o"});
         },
         L"Mouse A", 0},
        {"settings that are no settings",
         [] { return std::string(R"({"MouseName": [65], "mouseconfig": 3})"); }, L"A", 0},
        {"the same device, case ignored", [&] { return document.dump(); }, L"mouse a", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = Read(config);
        const fs::path source = dir.path() / "in.Mouse.Config";
        // The source file is truncated and rewritten for each case, so no content from an earlier
        // case remains.
        std::ofstream(source, std::ios::binary | std::ios::trunc) << c.content();
        host->QueueFileDialogAnswer(Wide(source));
        EXPECT_EQ(ImportMouseConfig(texts, nullptr, c.device, Current(), config), c.result);
        EXPECT_EQ(ErrorShown(), c.result == 0);
        if (c.result == 0) {
            EXPECT_EQ(Read(config), before);
        } else {
            MouseConfigData imported;
            ASSERT_TRUE(LoadMouseConfigFile(imported, config, testsupport::CurrentProfile()));
            // A CurProfile equal to the loaded original shows the imported settings were written
            // back as a loadable settings file.
            EXPECT_EQ(imported.CurProfile, original.CurProfile);
        }
        // Every window is closed and the host runs until idle, so no window opened by one case is
        // still open when the next case runs.
        for (HWND h : win::EnumWindows())
            win::DestroyWindow(h);
        host->RunUntilIdle();
    }
}

TEST_F(ExchangeFileTest, ImportKeepsWhatTheFileLeavesOutAndTheFilesSoundSettings) {
    // The page's record differs from the file in the members a file may
    // leave out; the imported file is the shipped one with one change each.
    MouseConfigData current = Current();
    // Each of these members differs from the shipped file, so each case can tell whether the
    // import took the file's value or kept the record's.
    current.BLedForCfgEn = 1;
    current.Random = 1234;
    current.SoundOptVisible = 0; // the file's sound settings are kept all the same
    current.CurTabType = false;
    current.CurStartFlag = false;
    current.CurSoundMode = 2;
    // Click1's code becomes 40, 41, 42 and 43 in profiles 0 to 3. The key-array case therefore
    // expects the one-element array to replace only profile 0, giving 7, 41, 42, 43.
    for (int p = 0; p < 4; ++p)
        current.KeyLists[p].at(L"btn_MouseKey_Click1").Code = 40 + p;

    nlohmann::json shipped = nlohmann::json::parse(Read(config));
    // This is the same number array as the exported name, so the file names the device "Mouse A",
    // which every import below passes.
    shipped["MouseName"] = nlohmann::json::array({77, 111, 117, 115, 101, 32, 65});
    struct Case {
        const char* what;
        bool brislingOnly; // Wrenfold's files have no "random" and no "soundwave"
        std::function<void(nlohmann::json& root)> change;
        std::function<void(const nlohmann::json& root)> check;
    };
    const Case cases[] = {
        {"no BLedForCfgEn: the record's value stays", false,
         [](nlohmann::json& root) { root["mouseled"].erase("BLedForCfgEn"); },
         [](const nlohmann::json& root) { EXPECT_EQ(root["mouseled"]["BLedForCfgEn"], 1); }},
        {"no random: the record's value stays", true,
         [](nlohmann::json& root) { root["mousemain"].erase("random"); },
         [](const nlohmann::json& root) { EXPECT_EQ(root["mousemain"]["random"], 1234); }},
        {"a key array of one profile changes only the first", false,
         [](nlohmann::json& root) { root["mousekey"]["btn_MouseKey_Click1"] = {7}; },
         [](const nlohmann::json& root) {
             EXPECT_EQ(root["mousekey"]["btn_MouseKey_Click1"], nlohmann::json::array({7, 41, 42, 43}));
         }},
        {"the file's sound settings are kept", true,
         [](nlohmann::json& root) {
             root["mouseled"]["soundwave"] = {
                 {"curTabType", true}, {"curStartFlag", true}, {"curSoundMode", 4}};
         },
         [](const nlohmann::json& root) {
             EXPECT_EQ(root["mouseled"]["soundwave"],
                       (nlohmann::json{{"curTabType", true}, {"curStartFlag", true}, {"curSoundMode", 4}}));
         }},
    };
    const std::string original = Read(config);
    for (const Edition edition : {Edition::Brisling, Edition::Wrenfold})
        for (const Case& c : cases) {
            if (c.brislingOnly && edition == Edition::Wrenfold)
                continue;
            testsupport::ScopedEdition scoped(edition);
            SCOPED_TRACE(std::string(c.what) + (edition == Edition::Wrenfold ? " (Wrenfold)" : ""));
            // The config file is reset to its shipped content before each case, so one case's
            // import can't change the next case's base.
            std::ofstream(config, std::ios::binary | std::ios::trunc) << original;
            nlohmann::json file = shipped;
            // change edits only the mouseconfig object, so MouseName stays valid and every import
            // must return 1.
            c.change(file["mouseconfig"]);
            const fs::path source = dir.path() / "in.Mouse.Config";
            std::ofstream(source, std::ios::binary | std::ios::trunc) << file.dump();
            host->QueueFileDialogAnswer(Wide(source));
            ASSERT_EQ(ImportMouseConfig(texts, nullptr, L"Mouse A", current, config), 1);
            EXPECT_FALSE(ErrorShown());
            // check reads the config file as the import wrote it, not the in-memory record.
            c.check(nlohmann::json::parse(Read(config))["mouseconfig"]);
        }
}

} // namespace
