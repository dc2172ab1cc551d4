// The JSON settings file helpers: what a read tells apart and what a failed
// write leaves behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>

#include "core/SettingsFile.h"
#include "platform/win/JsonParse.h"
#include "support/ScopedTempDir.h"

namespace {

using settingsfile::ReadJsonFile;
using settingsfile::WriteJsonFile;

TEST(SettingsFile, ReadTellsAMissingFileFromAnInvalidOne) {
    testsupport::ScopedTempDir dir;
    dir.Write("good.json", R"({"a": [1, 2]})");
    dir.Write("bad.json", R"({"a": [1, )");
    // An extra key holding 20,000 nested arrays; a file past the size limit.
    dir.Write("deep.json",
              R"({"a": [1, 2], "x": )" + std::string(20000, '[') + std::string(20000, ']') + "}");
    dir.Write("huge.json", R"({"a": [1, 2], "x": ")" + std::string(win::kMaxJsonBytes, 'x') + "\"}");
    struct Case {
        const char* name;
        bool read;
        const char* parseError; // part of the reason; empty: none
    };
    const Case cases[] = {{"good.json", true, ""},
                          {"bad.json", false, "parse_error"},
                          {"deep.json", false, "nested deeper than 64 levels"},
                          {"huge.json", false, "huge.json: JSON text of"},
                          {"missing.json", false, ""}};
    for (const Case& c : cases) {
        std::string parseError;
        const auto document = ReadJsonFile(dir.path() / c.name, &parseError);
        EXPECT_EQ(document.has_value(), c.read) << c.name;
        EXPECT_EQ(parseError.empty(), *c.parseError == '\0') << c.name;
        EXPECT_NE(parseError.find(c.parseError), std::string::npos) << parseError;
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

    // Too large to be read back indented, small enough on one line: written
    // on one line, and it reads back.
    const nlohmann::json wide = {{"a", std::vector<int>(win::kMaxJsonBytes / 8, 0)}};
    ASSERT_TRUE(WriteJsonFile(file, wide));
    EXPECT_EQ(testsupport::ScopedTempDir::Read(file).find('\n'), std::string::npos);
    EXPECT_EQ(ReadJsonFile(file), wide);

    // A folder that does not exist: nothing written, the reason given.
    error.clear();
    EXPECT_FALSE(WriteJsonFile(dir.path() / "no" / "such.json", {{"a", 1}}, &error));
    EXPECT_FALSE(error.empty());
}

// A settings file saved with what it holds already (an Apply without
// edits) is left as it is; a changed document replaces it.
TEST(SettingsFile, WriteLeavesAFileThatHoldsTheDocumentAlready) {
    testsupport::ScopedTempDir dir;
    const auto file = dir.path() / "MouseConfig.json";
    const auto inode = [&file] {
        struct stat st {};
        return ::stat(file.c_str(), &st) == 0 ? st.st_ino : ino_t{0};
    };
    const nlohmann::json settings = {{"mouseconfig", {{"dpi", 800}}}};
    ASSERT_TRUE(WriteJsonFile(file, settings, nullptr, "\n"));
    const ino_t first = inode();
    ASSERT_TRUE(WriteJsonFile(file, settings, nullptr, "\n"));
    EXPECT_EQ(inode(), first);
    // The same document with another ending is another file.
    ASSERT_TRUE(WriteJsonFile(file, settings));
    EXPECT_NE(inode(), first);
    EXPECT_EQ(testsupport::ScopedTempDir::Read(file), settings.dump(4));
    const ino_t second = inode();
    ASSERT_TRUE(WriteJsonFile(file, {{"mouseconfig", {{"dpi", 1600}}}}));
    EXPECT_NE(inode(), second);
    EXPECT_EQ(ReadJsonFile(file), (nlohmann::json{{"mouseconfig", {{"dpi", 1600}}}}));
}

// A settings file nested too deeply is an invalid file: it is kept aside
// whole and the factory file takes its place; nothing of it is written back.
TEST(SettingsFile, LoadOrCreateKeepsADeeplyNestedFileAside) {
    testsupport::ScopedTempDir dir;
    const std::string deep = R"({"v": 1, "x": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
    const auto file = dir.Write("Padconfig.json", deep);
    dir.Write("ResetPadconfig.json", R"({"v": 7})");
    int value = -1;
    const settingsfile::RecordOps ops{
        [&] { value = 0; },
        [&](const nlohmann::json& document) { value = document.at("v").get<int>(); },
        [&] {
            return nlohmann::json{{"v", value}};
        },
    };
    settingsfile::LoadOrCreate(file, ops);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(testsupport::ScopedTempDir::Read(file), "{\n    \"v\": 7\n}");
    EXPECT_EQ(testsupport::ScopedTempDir::Read(dir.path() / "Padconfig.json.invalid"), deep);
}

} // namespace
