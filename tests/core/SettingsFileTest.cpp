// The JSON settings file helpers: what a read tells apart and what a failed
// write leaves behind.
#include <gtest/gtest.h>

#include <string>

#include "core/SettingsFile.h"
#include "support/ScopedTempDir.h"

namespace {

using settingsfile::ReadJsonFile;
using settingsfile::WriteJsonFile;

TEST(SettingsFile, ReadTellsAMissingFileFromAnInvalidOne) {
    testsupport::ScopedTempDir dir;
    dir.Write("good.json", R"({"a": [1, 2]})");
    dir.Write("bad.json", R"({"a": [1, )");
    struct Case {
        const char* name;
        bool read;
        bool parseError;
    };
    const Case cases[] = {
        {"good.json", true, false}, {"bad.json", false, true}, {"missing.json", false, false}};
    for (const Case& c : cases) {
        std::string parseError;
        const auto document = ReadJsonFile(dir.path() / c.name, &parseError);
        EXPECT_EQ(document.has_value(), c.read) << c.name;
        EXPECT_EQ(!parseError.empty(), c.parseError) << c.name;
        if (document) {
            EXPECT_EQ((*document)["a"][1], 2);
        }
    }
}

TEST(SettingsFile, WriteIndentsByFourAndAFailureKeepsTheOldFile) {
    testsupport::ScopedTempDir dir;
    const auto file = dir.Write("settings.json", "old");
    ASSERT_TRUE(WriteJsonFile(file, {{"a", 1}}));
    EXPECT_EQ(testsupport::ScopedTempDir::Read(file), "{\n    \"a\": 1\n}");

    // Text that is no UTF-8 cannot be written as JSON: the file stays.
    std::string error;
    EXPECT_FALSE(WriteJsonFile(file, {{"a", std::string("\xFF")}}, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(testsupport::ScopedTempDir::Read(file), "{\n    \"a\": 1\n}");

    // A folder that does not exist: nothing written, the reason given.
    error.clear();
    EXPECT_FALSE(WriteJsonFile(dir.path() / "no" / "such.json", {{"a", 1}}, &error));
    EXPECT_FALSE(error.empty());
}

} // namespace
