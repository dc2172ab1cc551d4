// A button's default function: its factory function of the profile when
// that is a function of its own, else its feature-file default, else none;
// and the factory functions as read from a mouse's factory file.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "mouse/DefaultFunctions.h"
#include "support/EditionProfiles.h"
#include "support/ScopedTempDir.h"

namespace {

// One row of the table: what labels the case, factory is the profile's factory function (nullopt
// when it has none), featureDefault is the feature file's default, and expected is the result.
struct DefaultCase {
    const char* what;
    std::optional<int> factory;
    int featureDefault;
    int expected;
};

// gtest prints this label, not the struct's raw bytes, when a case fails.
void PrintTo(const DefaultCase& c, std::ostream* os) {
    *os << c.what;
}

class DefaultMouseFunctionTable : public ::testing::TestWithParam<DefaultCase> {};

TEST_P(DefaultMouseFunctionTable, GivesTheFunctionAButtonFallsBackTo) {
    const DefaultCase& c = GetParam();
    EXPECT_EQ(DefaultMouseFunction(c.factory, c.featureDefault), c.expected);
}

// The rows trace the rule: a factory code from 0 to 49 wins (34 over 6 gives 34, and 0 stays 0). A
// code of 50 or more, or below 0, falls back to the feature default (50 with 12 gives 12, -3 with
// 4 gives 4). A feature default that is itself 50 or more gives 0. The cases are named by index
// because the labels hold spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultMouseFunctionTable,
    ::testing::Values(DefaultCase{"a media key of the factory", 34, 6, 34},
                      DefaultCase{"a preset macro of the factory", 40, 11, 40},
                      DefaultCase{"the factory's left-button macro", 8, 6, 8},
                      DefaultCase{"the factory's Disabled", 0, 6, 0},
                      DefaultCase{"a factory macro of the store", 50, 12, 12},
                      DefaultCase{"a factory key combination", 100, 12, 12},
                      DefaultCase{"a factory gun macro", 150, 5, 5},
                      DefaultCase{"a factory code below every function", -3, 4, 4},
                      DefaultCase{"no factory function", std::nullopt, 6, 6},
                      DefaultCase{"no factory function, a binding in the feature file", std::nullopt, 100, 0},
                      DefaultCase{"a factory binding and a binding in the feature file", 150, 50, 0}),
    [](const ::testing::TestParamInfo<DefaultCase>& info) { return "Case" + std::to_string(info.index); });

TEST(DefaultMouseFunction, OnlyCodesBelowTheBindingsStandOnTheirOwn) {
    // 0 and 49 are the lowest and highest codes that stand alone; -1 and 50 are the first codes on
    // either side that do not.
    for (int code : {0, 1, 6, 8, 12, 34, 40, 47, 49})
        EXPECT_TRUE(IsStandaloneMouseFunction(code)) << code;
    for (int code : {-1, 50, 60, 100, 150, 153})
        EXPECT_FALSE(IsStandaloneMouseFunction(code)) << code;
}

// A factory file (ResetMouseConfig.json's layout) whose key table names
// `keys`; the rest of the document as every settings file has it.
std::string FactoryFile(const nlohmann::json& keys) {
    // The file is written with an indent of four. Under "mousekey", each button's name maps to an
    // array with one code per profile, and index 0 is profile 0.
    nlohmann::json doc;
    auto& root = doc["mouseconfig"];
    root["mousekey"] = keys;
    root["mousekeyLeftMac"] = nlohmann::json::object();
    root["mousekeyMacro"] = nlohmann::json::object();
    auto& adv = root["mouseadv"];
    adv["cruseldpi"] = 0;
    adv["firevalue"] = 0;
    adv["rateusbvalue"] = 3;
    // There are six DPI entries, each holding 1, the level i+1 and a colour.
    for (int i = 0; i < 6; ++i)
        adv["ctrl_MouseAdv_Dpi" + std::to_string(i)] = {1, i + 1, 0xFF0000};
    auto& led = root["mouseled"];
    led["curselmode"] = 0;
    led["brightnessvalue"] = 3;
    led["frequencyvalue"] = 2;
    led["issysmetry"] = false;
    led["directionsel"] = 0;
    for (int i = 0; i < 7; ++i)
        led["ctrl_MouseLed_Col" + std::to_string(i)] = {1, 0x00FF00};
    root["mousemain"] = {{"ver", 1}, {"curporfile", 0}};
    return doc.dump(4);
}

TEST(ReadFactoryFunctions, TakesEachButtonsFunctionOfEachProfileTheFileNames) {
    testsupport::ScopedTempDir dir;
    dir.Write("Mouse/Config/ResetMouseConfig.json",
              FactoryFile({{"btn_MouseKey_Click5", {34, 8, 6}}, {"btn_MouseKey_Click7", {100, 12, 12, 12}}}));
    const DuiLib::CDuiString folder((dir.path() / "Mouse").wstring().c_str());
    MouseConfigData record;
    // These feature-file defaults are what RefreshKeyNames falls back to when there is no usable
    // factory code.
    record.K_DEF[5] = 6;
    record.K_DEF[7] = 12;
    ASSERT_TRUE(ReadFactoryFunctions(record, folder, testsupport::CurrentProfile()));
    EXPECT_EQ(record.FactoryFunctions[0][5], 34);
    EXPECT_EQ(record.FactoryFunctions[1][5], 8);
    EXPECT_EQ(record.FactoryFunctions[2][5], 6);
    EXPECT_EQ(record.FactoryFunctions[3][5], std::nullopt) << "the file gives three profiles only";
    EXPECT_EQ(record.FactoryFunctions[0][7], 100);
    EXPECT_EQ(record.FactoryFunctions[0][4], std::nullopt) << "a button the file does not name";

    // The key records take them per profile; a binding falls to K_DEF.
    record.RefreshKeyNames();
    // Here at() throws if a button is missing. Click5 in profile 3 has no factory code, so it gets
    // K_DEF 6. Click7 in profile 0 has the binding 100, so it also falls to K_DEF, giving 12.
    const auto defaultOf = [&](int p, const wchar_t* key) { return record.KeyLists[p].at(key).DefFunc; };
    EXPECT_EQ(defaultOf(0, L"btn_MouseKey_Click5"), 34);
    EXPECT_EQ(defaultOf(1, L"btn_MouseKey_Click5"), 8);
    EXPECT_EQ(defaultOf(2, L"btn_MouseKey_Click5"), 6);
    EXPECT_EQ(defaultOf(3, L"btn_MouseKey_Click5"), 6);
    EXPECT_EQ(defaultOf(0, L"btn_MouseKey_Click7"), 12);
    EXPECT_EQ(defaultOf(1, L"btn_MouseKey_Click7"), 12);
}

TEST(ReadFactoryFunctions, AFileMissingOrNotReadableWholeGivesNone) {
    testsupport::ScopedTempDir dir;
    const DuiLib::CDuiString folder((dir.path() / "Mouse").wstring().c_str());
    MouseConfigData record;
    // Planting a value first shows that a failed read clears what an earlier mouse left behind.
    record.FactoryFunctions[0][5] = 34; // of the mouse read before
    EXPECT_FALSE(ReadFactoryFunctions(record, folder, testsupport::CurrentProfile()));
    EXPECT_EQ(record.FactoryFunctions[0][5], std::nullopt);

    std::string cut = FactoryFile({{"btn_MouseKey_Click5", {34, 8, 6, 6}}});
    // Cutting the text in half leaves JSON that does not parse.
    cut.resize(cut.size() / 2);
    dir.Write("Mouse/Config/ResetMouseConfig.json", cut);
    EXPECT_FALSE(ReadFactoryFunctions(record, folder, testsupport::CurrentProfile()));
    EXPECT_EQ(record.FactoryFunctions[0][5], std::nullopt);

    // Read up to an error (a member of the wrong type): nothing is taken.
    nlohmann::json wrong = nlohmann::json::parse(FactoryFile({{"btn_MouseKey_Click5", {34, 8, 6, 6}}}));
    // The "mousekey" table before this member is still well formed, but the error later in the
    // document means none of it is kept.
    wrong["mouseconfig"]["mouseled"]["issysmetry"] = "no";
    dir.Write("Mouse/Config/ResetMouseConfig.json", wrong.dump());
    EXPECT_FALSE(ReadFactoryFunctions(record, folder, testsupport::CurrentProfile()));
    EXPECT_EQ(record.FactoryFunctions[0][5], std::nullopt);
}

} // namespace
