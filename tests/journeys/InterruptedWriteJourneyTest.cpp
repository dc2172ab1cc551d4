// A program killed while it saved its macros: the old file stays whole, and
// the next start removes the temporary file that write left (it used to
// stay for good, one more with every such kill).
#include "journeys/JourneyTestNames.h"

#include <optional>
#include <string>
#include <vector>

namespace {

// The temporary files beside macroConfig.json.
std::vector<fs::path> TemporaryFiles(const fs::path& folder) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().filename().string().rfind(".macroConfig.json.tmp-", 0) == 0)
            found.push_back(entry.path());
    return found;
}

TEST_F(Journey, TheStartAfterAKilledMacroSaveRemovesItsTemporaryFile) {
    const fs::path folder = ProgramFolder() / fs::path(kMacroConfig).parent_path();
    // The save of macroConfig.json stops for good once part of it is written.
    SetEnv("ATOMIC_WRITE_STALL", "macroConfig.json");
    ASSERT_NO_FATAL_FAILURE(Start(Program::Brisling));
    const std::string before = ProgramFile(kMacroConfig);
    ASSERT_FALSE(before.empty());
    ASSERT_TRUE(TemporaryFiles(folder).empty());
    ASSERT_TRUE(Click("btn_Mac"));
    ASSERT_TRUE(WaitFor([&] { return Control("opt_Macro_AddNewMac").has_value(); }));
    ASSERT_TRUE(Click("opt_Macro_AddNewMac"));
    std::optional<fs::path> left;
    ASSERT_TRUE(WaitFor([&] {
        for (const fs::path& file : TemporaryFiles(folder)) {
            std::error_code ec;
            if (fs::file_size(file, ec) > 0 && !ec)
                left = file;
        }
        return left.has_value();
    })) << "the save did not begin";
    KillNow();
    ASSERT_TRUE(fs::exists(*left));
    EXPECT_EQ(ProgramFile(kMacroConfig), before);

    SetEnv("ATOMIC_WRITE_STALL", "");
    ASSERT_NO_FATAL_FAILURE(Start(Program::Brisling));
    EXPECT_TRUE(TemporaryFiles(folder).empty());
    EXPECT_EQ(ProgramFile(kMacroConfig), before);
    // The tree shows the macros of the old file.
    ASSERT_TRUE(Click("btn_Mac"));
    EXPECT_TRUE(WaitFor([](const UiTree& t) { return t.ShowsText("Office"); }));
    EXPECT_EQ(Stop(), 0) << Stderr();
    EXPECT_NE(Stdout().find("brisling: removed " + left->string() + ", left by a write that did not end\n"),
              std::string::npos)
        << Stdout();
}

} // namespace
