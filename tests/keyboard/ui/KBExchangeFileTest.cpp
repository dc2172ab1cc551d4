// The keyboard's exchange files ("*.KB.Config"): export adds "KBName",
// import takes back only a valid file of the same keyboard, byte for byte,
// and a cancelled dialog writes nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "keyboard/ui/KBConfigExchange.h"
#include "platform/dui/UIlib.h"
#include "platform/dui/headless/HeadlessHost.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"
#include "support/ExchangeFileFixture.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ScopedTempDir;
using namespace DuiLib;

using testsupport::ReadWholeFile;
// Reads the whole file into a string for byte-for-byte comparisons.
std::string Read(const fs::path& file) {
    return ReadWholeFile(file);
}

class KBExchangeFileTest : public testsupport::ExchangeFileFixture {
protected:
    // Each test starts from the fixture's copy of the demo keyboard's settings file, known here as
    // config, in a temporary directory.
    void SetUp() override { Prepare("KeyboardDock/DemoKeyboard/Config/KBconfig.json", "KBconfig.json"); }
    // Converts a path through UTF-8 to the CDuiString the exchange functions take.
    CDuiString Wide(const fs::path& p) { return CDuiString(win::Utf8ToWide(p.string())); }
};

TEST_F(KBExchangeFileTest, ExportCarriesTheNameAndCancelWritesNothing) {
    // A cancelled dialog: export fails and the directory still holds only the settings file.
    host->QueueFileDialogAnswer(std::nullopt);
    EXPECT_FALSE(ExportKBConfig(texts, nullptr, Wide(config), L"K1"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    // The answer has no extension, and the file is written as board.KB.Config.
    host->QueueFileDialogAnswer(Wide(dir.path() / "board").str());
    EXPECT_TRUE(ExportKBConfig(texts, nullptr, Wide(config), L"K1"));
    const auto document = nlohmann::json::parse(Read(dir.path() / "board.KB.Config"));
    // The name is stored as an array of character codes: "K1" gives 75 and 49.
    EXPECT_EQ(document["KBName"], nlohmann::json::array({75, 49}));
    // The KBconfig part is copied unchanged from the settings file.
    EXPECT_EQ(document["KBconfig"], nlohmann::json::parse(Read(config))["KBconfig"]);
    // Both dialogs are recorded. The second was a save dialog with an overwrite prompt and the
    // single filter *.KB.Config.
    const auto requests = host->FileDialogRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[1].save);
    EXPECT_TRUE(requests[1].overwritePrompt);
    ASSERT_EQ(requests[1].filters.size(), 1u);
    EXPECT_EQ(requests[1].filters[0].second, L"*.KB.Config");
    EXPECT_FALSE(ErrorShown());
}

TEST_F(KBExchangeFileTest, ImportTakesOnlyAValidFileOfTheSameKeyboard) {
    const auto settings = nlohmann::json::parse(Read(config));
    // Each case starts from the real settings named "Board-A", applies its change and is written
    // with four-space indenting.
    auto with = [&](const std::function<void(nlohmann::json&)>& change) {
        auto d = settings;
        d["KBName"] = nlohmann::json::array({66, 111, 97, 114, 100, 45, 65}); // "Board-A"
        change(d);
        return d.dump(4);
    };
    struct Case {
        const char* what;
        std::string content;
        const wchar_t* keyboard;
        int result;
    };
    // Result 0 is a refusal, which shows an error; 1 is an accepted file. The cases run in order
    // on the same settings file.
    const Case cases[] = {
        {"another keyboard", with([](auto&) {}), L"Board-B", 0},
        {"no JSON", "{\"KBName\": [", L"Board-A", 0},
        {"no name", with([](auto& d) { d.erase("KBName"); }), L"Board-A", 0},
        {"a name element that is text", with([](auto& d) { d["KBName"][1] = "o"; }), L"Board-A", 0},
        {"no key map", with([](auto& d) { d["KBconfig"].erase("KBKey"); }), L"Board-A", 0},
        {"lighting of the wrong type", with([](auto& d) { d["KBconfig"]["KBled"]["colsel_"] = "red"; }),
         L"Board-A", 0},
        {"a top level that is no object", "[1, 2]", L"Board-A", 0},
        {"the same keyboard, case ignored", with([](auto&) {}), L"board-a", 1},
        {"name elements as a fraction and a boolean", with([](auto& d) {
             // Name elements are taken as integers: 75.9 counts as 75, the code of 'K', and true
             // as 1, so this name matches L"K\x01".
             d["KBName"] = nlohmann::json::array({75.9, true});
         }),
         L"K\x01", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Read again in each case, because an accepted case replaces the settings file.
        const std::string before = Read(config);
        const fs::path source = dir.path() / "in.KB.Config";
        // Opened binary and truncating, so the file holds exactly this case's bytes.
        std::ofstream(source, std::ios::binary | std::ios::trunc) << c.content;
        host->QueueFileDialogAnswer(Wide(source).str());
        EXPECT_EQ(ImportKBConfig(texts, nullptr, Wide(config), c.keyboard), c.result);
        EXPECT_EQ(ErrorShown(), c.result == 0);
        // A refused file leaves the settings file as it was; an accepted
        // one is copied as it stands, its name included.
        EXPECT_EQ(Read(config), c.result == 0 ? before : c.content);
        // Closes what the case left open, so the next case's ErrorShown sees only its own error;
        // the accepted cases after the refused ones rely on this.
        CloseAll();
    }
}

// Neither a cancelled dialog nor a file that does not exist shows an error or changes the
// settings.
TEST_F(KBExchangeFileTest, CancelledOrUnreadableImportsSayNothing) {
    const std::string before = Read(config);
    host->QueueFileDialogAnswer(std::nullopt);
    EXPECT_EQ(ImportKBConfig(texts, nullptr, Wide(config), L"K1"), 0);
    host->QueueFileDialogAnswer(Wide(dir.path() / "missing.KB.Config").str());
    EXPECT_EQ(ImportKBConfig(texts, nullptr, Wide(config), L"K1"), 0);
    EXPECT_FALSE(ErrorShown());
    EXPECT_EQ(Read(config), before);
}

} // namespace
