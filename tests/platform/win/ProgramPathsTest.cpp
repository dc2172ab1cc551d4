// Full paths of the program's files: names relative to the program folder
// become paths inside it, whatever the working directory is later.
#include "platform/win/ProgramPaths.h"

#include "support/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// The working directory and the program folder for one test, put back
// afterwards.
class ProgramPaths : public ::testing::Test {
protected:
    ProgramPaths() : previous_(fs::current_path()) { win::SetProgramFolder({}); }
    ~ProgramPaths() override {
        win::SetProgramFolder({});
        fs::current_path(previous_);
    }

    testsupport::ScopedTempDir dir;

private:
    fs::path previous_;
};

TEST_F(ProgramPaths, NamesBecomePathsInTheFolderAsTheyAreWritten) {
    win::SetProgramFolder(dir.path() / "program");
    const fs::path folder = dir.path() / "program";
    struct Case {
        const char* name;
        fs::path full;
    };
    const Case cases[] = {
        {"./res/Set.ini", folder / "res/Set.ini"},
        {"res/Set.ini", folder / "res/Set.ini"},
        {"TestLog.txt", folder / "TestLog.txt"},
        // A folder that names are appended to keeps its separator.
        {"./res/MouseDock/", folder / "res/MouseDock/"},
        {"/elsewhere/file.json", "/elsewhere/file.json"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(win::ProgramPath(c.name), c.full) << c.name;
        EXPECT_EQ(win::ProgramPathW(std::wstring(c.name, c.name + std::string(c.name).size())),
                  c.full.wstring())
            << c.name;
    }
    EXPECT_EQ(win::ProgramFolder(), folder);
}

// A folder named relative to the working directory is that folder for good:
// a later change of the working directory does not move it.
TEST_F(ProgramPaths, ARelativeFolderMeansTheWorkingDirectoryOfTheMomentItIsSet) {
    fs::create_directories(dir.path() / "start" / "program");
    fs::current_path(dir.path() / "start");
    win::SetProgramFolder("program");
    fs::current_path(dir.path());
    EXPECT_EQ(win::ProgramFolder(), dir.path() / "start" / "program");
    EXPECT_EQ(win::ProgramPath("./res/Set.ini"), dir.path() / "start" / "program" / "res/Set.ini");
}

// Without a folder (tools, tests that never set one) names stay relative
// to the working directory, as they were given.
TEST_F(ProgramPaths, WithoutAFolderNamesStayAsGiven) {
    fs::current_path(dir.path());
    EXPECT_EQ(win::ProgramPath("./res/Set.ini"), fs::path("./res/Set.ini"));
    EXPECT_EQ(win::ProgramPathW(L"./res/MouseDock/"), L"./res/MouseDock/");
    EXPECT_EQ(win::ProgramFolder(), dir.path());
}

} // namespace
