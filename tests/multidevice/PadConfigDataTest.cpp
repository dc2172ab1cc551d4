/*
 * Checks how PadConfigData reads and writes Padconfig.json under a pad's Config folder, using a
 * temporary directory for each test. LoadPadConfig reads the file, or writes one with factory
 * values when it is missing. When the file is not valid JSON, it moves it to a numbered .invalid
 * copy and falls back to ResetPadconfig.json or the factory values; it leaves alone a path it
 * cannot read. ReadPadConfig stops at the first value of the wrong type or outside int range,
 * prints the error and clamps indices to their ranges. ReloadPadConfig changes the data only when
 * a readable file is there, and ReadBrightMax reads Setup.ini.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "multidevice/PadConfigData.h"
#include "support/ScopedTempDir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testsupport::ScopedTempDir;

// One colour group as the file stores it, with the colour as a plain 32-bit number.
json Group(int enable, std::uint32_t colour) {
    return {{"enable", enable}, {"ledcolor", colour}};
}

// A complete "Padconfig" document with the given colour groups.
json PadDocument(json groups) {
    // These values differ from the factory ones (mode 0, brightness 3, frequency 2, direction 1),
    // so a test can tell a value that was read from a default. response holds one entry, enable 0
    // and mode 2.
    json led = {{"curselmode", 8},
                {"brightnessvalue", 5},
                {"frequencyvalue", 4},
                {"issysmetry", true},
                {"directionsel", 2},
                {"singlecycle", 1},
                {"colsel", 3},
                {"ledcolorgroup", std::move(groups)},
                {"response", json::array({{{"enable", 0}, {"mode", 2}}})}};
    return {{"Padconfig", {{"Padled", led}}}};
}

json ReadJson(const fs::path& file) {
    return json::parse(ScopedTempDir::Read(file));
}

class PadConfigFiles : public ::testing::Test {
protected:
    ScopedTempDir dir;
    // The pad's folder, which ReloadPadConfig and ReadBrightMax take as their argument. The
    // settings and factory files sit in its Config subfolder.
    fs::path dock = dir.path() / "DemoPad";
    fs::path file = dock / "Config" / "Padconfig.json";
    fs::path reset = dock / "Config" / "ResetPadconfig.json";
    // Takes a full path under the temp dir and hands ScopedTempDir::Write the part relative to it.
    void WriteFile(const fs::path& path, const std::string& text) const {
        dir.Write(fs::relative(path, dir.path()), text);
    }
};

TEST_F(PadConfigFiles, MissingFileIsCreatedWithTheFactoryValues) {
    // Only the folder exists, so the load must create the file itself.
    fs::create_directories(file.parent_path());
    PadConfigData data;
    data.LoadPadConfig(file);

    const json led = ReadJson(file)["Padconfig"]["Padled"];
    EXPECT_EQ(led["curselmode"], 0);
    EXPECT_EQ(led["brightnessvalue"], 3);
    EXPECT_EQ(led["frequencyvalue"], 2);
    EXPECT_EQ(led["directionsel"], 1);
    EXPECT_EQ(led["issysmetry"], false);
    // The factory file has seven identical colour groups and eight identical response entries.
    ASSERT_EQ(led["ledcolorgroup"].size(), 7u);
    for (const auto& group : led["ledcolorgroup"])
        EXPECT_EQ(group, Group(1, 4294901760u));
    ASSERT_EQ(led["response"].size(), 8u);
    for (const auto& entry : led["response"])
        EXPECT_EQ(entry, json({{"enable", 1}, {"mode", 1}}));
    // Written with an indent of four, the colour as an unsigned number.
    const std::string text = ScopedTempDir::Read(file);
    EXPECT_NE(text.find("\n    \"Padconfig\": {\n        \"Padled\""), std::string::npos);
    // The colour is written as an unsigned integer, not as a negative signed one.
    EXPECT_NE(text.find("\"ledcolor\": 4294901760"), std::string::npos);
    EXPECT_EQ(data.brightnessvalue, 3);
}

TEST_F(PadConfigFiles, NineGroupsAreReadAndSavedAsSevenAndMissingOnesFilled) {
    json nine = json::array();
    for (int i = 0; i < 9; ++i)
        nine.push_back(Group(i % 2, 0xFF000000u + static_cast<std::uint32_t>(i)));
    WriteFile(file, PadDocument(nine).dump());
    PadConfigData data;
    data.LoadPadConfig(file);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(data.ledcolorgroup[i],
                  (PadColourGroup{i % 2, 0xFF000000u + static_cast<std::uint32_t>(i)}));
    EXPECT_EQ(data.curselmode, 8);
    EXPECT_EQ(data.colsel, 3);
    ASSERT_TRUE(data.SavePadConfig(file));
    // The save writes back only the seven groups the data keeps and drops the other two.
    EXPECT_EQ(ReadJson(file)["Padconfig"]["Padled"]["ledcolorgroup"].size(), 7u);

    // A second file with two groups: exactly its entries, the rest factory ones.
    WriteFile(file, PadDocument(json::array({Group(0, 0x00112233u), Group(1, 0x00445566u)})).dump());
    // This is a second load into the same object. Groups the file lacks become empty
    // PadColourGroup values instead of keeping what the nine-group file gave.
    data.LoadPadConfig(file);
    EXPECT_EQ(data.ledcolorgroup[0], (PadColourGroup{0, 0x00112233u}));
    EXPECT_EQ(data.ledcolorgroup[1], (PadColourGroup{1, 0x00445566u}));
    for (int i = 2; i < 7; ++i)
        EXPECT_EQ(data.ledcolorgroup[i], PadColourGroup{});
    // response is replaced by the file's single entry, not added to the one read before.
    EXPECT_EQ(data.response, (std::vector<PadResponseEntry>{{0, 2}}));
}

TEST_F(PadConfigFiles, TypeErrorEndsTheReadAndKeepsTheRest) {
    json document = PadDocument(json::array({Group(1, 0x00FF00u)}));
    // issysmetry given as a number is a type error. The read takes frequencyvalue before it and
    // singlecycle and colsel after it.
    document["Padconfig"]["Padled"]["issysmetry"] = 1;
    document["Padconfig"]["Padled"].erase("response");
    PadConfigData data;
    // Non-default starting values show which fields the failed read left alone.
    data.singlecycle = 1;
    data.colsel = 5;
    testing::internal::CaptureStdout();
    data.ReadPadConfig(document);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("type must be boolean, but is number"), std::string::npos) << out;
    EXPECT_EQ(data.frequencyvalue, 4); // read before the fault
    EXPECT_EQ(data.singlecycle, 1);    // after it: unchanged
    EXPECT_EQ(data.colsel, 5);
    EXPECT_TRUE(data.response.empty());
    json saved;
    data.WritePadConfig(saved);
    // Even when response is empty, writing gives an empty array instead of leaving the key out.
    EXPECT_EQ(saved["Padconfig"]["Padled"]["response"], json::array());
}

// A number an int cannot hold ends the read like a wrong type: it is never
// wrapped into range (4294967300 would become 4).
TEST_F(PadConfigFiles, NumbersAnIntCannotHoldEndTheRead) {
    // The values are 2^32 + 4, a huge positive and a large negative double, and a value just past
    // INT_MAX (2147483647). Each is rejected, not converted.
    for (const json& value : {json(4294967300ULL), json(1e300), json(-1e20), json(2147483648.5)}) {
        json document = PadDocument(json::array({Group(1, 0x00FF00u)}));
        document["Padconfig"]["Padled"]["curselmode"] = value;
        PadConfigData data;
        data.curselmode = 2;
        testing::internal::CaptureStdout();
        data.ReadPadConfig(document);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("number out of range"), std::string::npos) << out;
        EXPECT_EQ(data.brightnessvalue, 5) << value; // read before the fault
        EXPECT_EQ(data.curselmode, 2) << value;      // unchanged
        EXPECT_EQ(data.directionsel, 0) << value;    // after it: unchanged
    }
}

TEST_F(PadConfigFiles, IndicesAndStepsAreHeldToTheirRanges) {
    struct Case {
        int singlecycle, colsel, mode, bright, speed, direction;
        int expSingle, expColsel, expMode, expBright, expSpeed, expDirection;
    };
    // Each field is clamped: singlecycle to 0..1, colsel 0..6, mode 0..11, brightness and
    // frequency 0..7, direction 0..3. The first row lies above each top, the second below zero,
    // and the third sits exactly at the tops and passes unchanged.
    const Case cases[] = {
        {2, 7, 12, 8, 9, 4, 1, 6, 11, 7, 7, 3},
        {-1, -1, -3, -1, -2, -1, 0, 0, 0, 0, 0, 0},
        {1, 6, 11, 7, 7, 3, 1, 6, 11, 7, 7, 3},
    };
    for (const Case& c : cases) {
        // An empty group array, so only the scalar fields matter here.
        json document = PadDocument(json::array());
        auto& led = document["Padconfig"]["Padled"];
        led["singlecycle"] = c.singlecycle;
        led["colsel"] = c.colsel;
        led["curselmode"] = c.mode;
        led["brightnessvalue"] = c.bright;
        led["frequencyvalue"] = c.speed;
        led["directionsel"] = c.direction;
        PadConfigData data;
        data.ReadPadConfig(document);
        EXPECT_EQ(data.singlecycle, c.expSingle);
        EXPECT_EQ(data.colsel, c.expColsel);
        EXPECT_EQ(data.curselmode, c.expMode);
        EXPECT_EQ(data.brightnessvalue, c.expBright);
        EXPECT_EQ(data.frequencyvalue, c.expSpeed);
        EXPECT_EQ(data.directionsel, c.expDirection);
    }
}

TEST_F(PadConfigFiles, InvalidFileIsKeptAsideAndReplacedByTheFactoryFile) {
    WriteFile(file, "{\"Padconfig\": {");
    WriteFile(reset, PadDocument(json::array({Group(1, 0x0000FFu)})).dump());
    PadConfigData data;
    data.LoadPadConfig(file);
    EXPECT_EQ(data.curselmode, 8);
    EXPECT_EQ(data.ledcolorgroup[0].ledcolor, 0x0000FFu);
    // The damaged text survives in a .invalid copy, and the main file is rewritten with what was
    // read from the factory file.
    EXPECT_EQ(ScopedTempDir::Read(file.string() + ".invalid"), "{\"Padconfig\": {");
    EXPECT_EQ(ReadJson(file)["Padconfig"]["Padled"]["curselmode"], 8);

    // Without a factory file the defaults are used; the older copy stays.
    fs::remove(reset);
    WriteFile(file, "not json");
    data.LoadPadConfig(file);
    EXPECT_EQ(data.curselmode, 0);
    EXPECT_EQ(data.brightnessvalue, 3);
    EXPECT_EQ(ScopedTempDir::Read(file.string() + ".invalid"), "{\"Padconfig\": {");
    // With .invalid already taken, the next damaged file goes to .invalid.2, so the first copy is
    // not overwritten.
    EXPECT_EQ(ScopedTempDir::Read(file.string() + ".invalid.2"), "not json");
    EXPECT_EQ(ReadJson(file)["Padconfig"]["Padled"]["brightnessvalue"], 3);
}

TEST_F(PadConfigFiles, UnreadableFileIsNotOverwritten) {
    // A directory at the file's path can be neither read nor replaced.
    fs::create_directories(file); // a folder where the file should be
    PadConfigData data;
    data.LoadPadConfig(file);
    EXPECT_TRUE(fs::is_directory(file));
    // Brightness reads 3, the factory value, even though nothing was written.
    EXPECT_EQ(data.brightnessvalue, 3);
    EXPECT_FALSE(data.SavePadConfig(file));
}

// Without a readable file nothing changes; a damaged one is kept aside, so
// that the next save cannot go over it.
TEST_F(PadConfigFiles, ReloadChangesNothingWithoutAReadableFile) {
    PadConfigData data;
    data.curselmode = 4;
    // Unlike LoadPadConfig, a reload with no file creates none.
    data.ReloadPadConfig(dock);
    EXPECT_FALSE(fs::exists(file));
    WriteFile(file, "[1, 2");
    data.ReloadPadConfig(dock);
    EXPECT_EQ(data.curselmode, 4);
    EXPECT_FALSE(fs::exists(file));
    // The damaged file is moved to .invalid and not replaced, so curselmode stays 4 and no
    // settings file is left.
    EXPECT_EQ(ScopedTempDir::Read(file.string() + ".invalid"), "[1, 2");
    WriteFile(file, PadDocument(json::array()).dump());
    data.ReloadPadConfig(dock);
    EXPECT_EQ(data.curselmode, 8);
}

TEST_F(PadConfigFiles, BrightMaxFromSetupIni) {
    const fs::path setup = dock / "Config" / "Setup.ini";
    // 7 is used when the file or the BrightMax value is missing or empty, and 40 also gives 7. 0
    // and negative values become 1.
    EXPECT_EQ(PadConfigData::ReadBrightMax(dock), 7); // no file
    const std::pair<std::string, int> cases[] = {
        {"[Set]\r\nBrightMax=5\r\n", 5}, {"[Set]\r\nBrightMax=\r\n", 7},   {"[Set]\r\nOther=1\r\n", 7},
        {"[Set]\r\nBrightMax=0\r\n", 1}, {"[Set]\r\nBrightMax=40\r\n", 7}, {"[Set]\r\nBrightMax=-3\r\n", 1},
    };
    for (const auto& [text, expected] : cases) {
        // Each case overwrites Setup.ini, with CRLF line ends.
        WriteFile(setup, text);
        EXPECT_EQ(PadConfigData::ReadBrightMax(dock), expected) << text;
    }
}

} // namespace
