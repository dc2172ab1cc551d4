/*
 * Checks how PublicLedConfigData reads, writes and loads the shared lighting JSON document.
 * SharedDocument supplies a complete, in-range document, and the fixture supplies a temporary
 * PublicLedconfig.json path that may not exist yet. The tests cover several cases. A missing file
 * is created with factory values. A full document round-trips unchanged. Out-of-range values are
 * clamped. A missing member or an oversized number stops the read, and fields already read keep
 * their values. An unparsable file is moved to a .invalid copy and replaced from
 * ResetPublicLedconfig.json in the same folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "multidevice/PublicLedConfigData.h"
#include "support/ScopedTempDir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testsupport::ScopedTempDir;

json SharedDocument() {
    json led = {{"led_num", 15},       {"colsel_", 2},       {"curselmode", 4},  {"brightnessvalue", 6},
                {"frequencyvalue", 5}, {"issysmetry", true}, {"directionsel", 0}};
    // Slot i gets enable i % 2 and colour i * 0x10000, so slot 3 is [1, 0x30000], as the read test
    // expects.
    for (int i = 0; i < 7; ++i)
        led["ctrl_PublicLed_Col" + std::to_string(i)] = json::array({i % 2, 0x00010000u * i});
    return {{"PublicLedconfig", {{"PublicLed", led}}}};
}

class SharedLightingFiles : public ::testing::Test {
protected:
    ScopedTempDir dir;
    fs::path folder = dir.path() / "res" / "Home" / "LightShow";
    fs::path file = folder / "PublicLedconfig.json";
};

TEST_F(SharedLightingFiles, MissingFileIsCreatedWithTheFactoryValues) {
    fs::create_directories(folder);
    PublicLedConfigData data;
    data.LoadPublicLedConfig(file);
    const std::string text = ScopedTempDir::Read(file);
    const json led = json::parse(text)["PublicLedconfig"]["PublicLed"];
    EXPECT_EQ(led["curselmode"], 0);
    EXPECT_EQ(led["brightnessvalue"], 3);
    EXPECT_EQ(led["frequencyvalue"], 2);
    EXPECT_EQ(led["directionsel"], 1);
    EXPECT_EQ(led["issysmetry"], false);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(led["ctrl_PublicLed_Col" + std::to_string(i)], json::array({1, 4294901760u}));
    // The saved text is indented four spaces per level, with PublicLed at eight spaces and its
    // first member at twelve.
    EXPECT_NE(text.find("\n        \"PublicLed\": {\n            \""), std::string::npos);
}

TEST_F(SharedLightingFiles, ReadsAndSavesEverySlot) {
    PublicLedConfigData data;
    data.ReadPublicLedConfig(SharedDocument());
    EXPECT_EQ(data.led_num, 15);
    EXPECT_EQ(data.colsel_, 2);
    EXPECT_EQ(data.curselmode, 4);
    EXPECT_TRUE(data.issysmetry);
    EXPECT_EQ(data.colours[3], (PublicLedColour{1, 0x00030000u}));
    json saved;
    data.WritePublicLedConfig(saved);
    // Equality with the source document shows the write emits exactly the members the read takes,
    // with no extra keys.
    EXPECT_EQ(saved, SharedDocument());
}

TEST_F(SharedLightingFiles, MissingSlotIsFilledWithTheFactoryColour) {
    json document = SharedDocument();
    document["PublicLedconfig"]["PublicLed"].erase("ctrl_PublicLed_Col3");
    PublicLedConfigData data;
    testing::internal::CaptureStdout();
    data.ReadPublicLedConfig(document);
    const std::string out = testing::internal::GetCapturedStdout();
    // The message is nlohmann's type error for reading null as a number; the read stops at slot 3,
    // so slot 2 keeps its value and slots 3..6 stay default-constructed.
    EXPECT_NE(out.find("type must be number, but is null"), std::string::npos) << out;
    EXPECT_EQ(data.colours[2], (PublicLedColour{0, 0x00020000u}));
    for (int i = 3; i < 7; ++i)
        EXPECT_EQ(data.colours[i], PublicLedColour{});
}

TEST_F(SharedLightingFiles, ValuesAreHeldToWhatThePageCanSet) {
    struct Case {
        int colsel, mode, direction, bright, ledNum;
        int expColsel, expMode, expDirection, expBright, expLedNum;
    };
    // Expected clamps: colsel -9 to -1 and 7 to 6, mode 9 to 7 and -1 to 0, direction 3 to 2 and
    // -1 to 0, brightness 8 to 7, led_num 300 to 255 and -4 to 1.
    const Case cases[] = {
        {-1, 7, 2, 7, 0, -1, 7, 2, 7, 1}, // an effect length of 0 becomes 1
        {-9, 9, 3, 8, 300, -1, 7, 2, 7, 255},
        {7, -1, -1, -1, -4, 6, 0, 0, 1, 1}, // brightness 0 or less becomes 1, as on the page
        {0, 0, 0, 0, 1, 0, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        json document = SharedDocument();
        auto& led = document["PublicLedconfig"]["PublicLed"];
        led["colsel_"] = c.colsel;
        led["curselmode"] = c.mode;
        led["directionsel"] = c.direction;
        led["brightnessvalue"] = c.bright;
        led["led_num"] = c.ledNum;
        PublicLedConfigData data;
        data.ReadPublicLedConfig(document);
        EXPECT_EQ(data.colsel_, c.expColsel);
        EXPECT_EQ(data.curselmode, c.expMode);
        EXPECT_EQ(data.directionsel, c.expDirection);
        EXPECT_EQ(data.brightnessvalue, c.expBright);
        EXPECT_EQ(data.led_num, c.expLedNum);
    }
}

// A number an int cannot hold ends the read like a wrong type: it is never
// wrapped into range (4294967296 would become 0, then the length 1).
TEST_F(SharedLightingFiles, NumbersAnIntCannotHoldEndTheRead) {
    // 2^32, 1e300 and -1e20 lie far outside int, and 2147483648.5 lies just above its maximum;
    // led_num is preset to 40 so that any assignment would show.
    for (const json& value : {json(4294967296ULL), json(1e300), json(-1e20), json(2147483648.5)}) {
        json document = SharedDocument();
        document["PublicLedconfig"]["PublicLed"]["led_num"] = value;
        PublicLedConfigData data;
        data.led_num = 40;
        testing::internal::CaptureStdout();
        data.ReadPublicLedConfig(document);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("number out of range"), std::string::npos) << out;
        EXPECT_EQ(data.led_num, 40) << value;
    }
}

TEST_F(SharedLightingFiles, PartialFileKeepsAUsableLengthAndSpeed) {
    // The read stops at the missing first member: nothing after it is read.
    json document = SharedDocument();
    document["PublicLedconfig"]["PublicLed"].erase("led_num");
    PublicLedConfigData data;
    testing::internal::CaptureStdout();
    data.ReadPublicLedConfig(document);
    testing::internal::GetCapturedStdout();
    // Speed and brightness of 1 are a fresh record's values, unlike the 2 and 3 a created file
    // gets, and neither is 0.
    EXPECT_EQ(data.led_num, kPublicLedNumDefault);
    EXPECT_EQ(data.frequencyvalue, 1);
    EXPECT_EQ(data.brightnessvalue, 1);
}

TEST_F(SharedLightingFiles, InvalidFileSurvivesWithTheFactoryFile) {
    // The file ends after an open bracket, so parsing fails; the load then reads the factory
    // document, where curselmode is 4.
    dir.Write("res/Home/LightShow/PublicLedconfig.json", "{\"PublicLedconfig\": [");
    dir.Write("res/Home/LightShow/ResetPublicLedconfig.json", SharedDocument().dump());
    PublicLedConfigData data;
    data.LoadPublicLedConfig(file);
    EXPECT_EQ(data.curselmode, 4);
    EXPECT_EQ(ScopedTempDir::Read(file.string() + ".invalid"), "{\"PublicLedconfig\": [");
    EXPECT_EQ(json::parse(ScopedTempDir::Read(file)), SharedDocument());

    // An invalid factory file itself falls back to the defaults and is kept aside.
    const fs::path factory = folder / "ResetPublicLedconfig.json";
    dir.Write("res/Home/LightShow/ResetPublicLedconfig.json", "]");
    // Loading the factory file itself has nothing to fall back to, so the record takes the
    // defaults: mode 0 and brightness 3.
    data.LoadPublicLedConfig(factory);
    EXPECT_EQ(data.curselmode, 0);
    EXPECT_EQ(data.brightnessvalue, 3);
    EXPECT_EQ(ScopedTempDir::Read(factory.string() + ".invalid"), "]");
}

} // namespace
