// The loaded settings record (DeviceFeature.ini, MouseConfig.json, key
// names) and its conversion into the settings model.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <sys/stat.h>

#include "core/Edition.h"
#include "mouse/MouseApply4th.h"
#include "mouse/MouseConfigData.h"
#include "mouse/MouseConfigFile.h"
#include "support/EditionProfiles.h"
#include "support/ScopedTempDir.h"

namespace {

using testsupport::ScopedTempDir;
using Cfg = MouseConfigData;

// Builds count zero-padded three-digit numbers, starting at first and taken modulo 256, so each is
// a byte written in exactly three characters: Numbers(1, 3) gives "001002003" and Numbers(255, 2)
// gives "255000".
std::string Numbers(int first, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) {
        char buf[8];
        // Eight bytes hold the three digits and the terminator; the modulo keeps a non-negative
        // value below 256, so %03d never writes more than three digits.
        std::snprintf(buf, sizeof buf, "%03d", (first + i) % 256);
        s += buf;
    }
    return s;
}

// Each test gets its own temporary folder; Read writes the given text as the feature file and
// reads it into a fresh record.
class FeatureFileTest : public ::testing::Test {
protected:
    // The folder passed is Dev while the file sits in Dev/Config, so the reader is given the
    // device folder, not the Config folder. The read's result is ignored here, so a failed read
    // shows only as default fields. Each call overwrites the same file.
    Cfg Read(const std::string& ini) {
        dir.Write("Dev/Config/DeviceFeature.ini", ini);
        Cfg cfg;
        cfg.ReadDeviceFeature(DuiLib::CDuiString((dir.path() / "Dev").wstring()),
                              testsupport::CurrentProfile());
        return cfg;
    }
    ScopedTempDir dir;
};

// K3_MAP and K3_DEF go to index 2, the gear line "7=3200,12,1" is kept as three strings under gear
// 7, and LED_DATA "255000000" is cut into the three-character numbers 255, 0 and 0.
TEST_F(FeatureFileTest, ReadsKeysFlagsGearsAndWholeLightingBlocks) {
    const Cfg cfg =
        Read("[Init]\nMouseName=Demo\n"
             "[KEYMAP]\nKeyNum=12\nK1_MAP=1\nK3_MAP=5\nK3_DEF=34\n"
             "[Config]\nCFGB_EN=1\nLED_NUM=7\nDEV_STRING=Demo Mouse\nSTARTUP_LED_EN=1\nLED_MODE_SW_EN=16383\n"
             "[Chip]\nDPI_GEAR_NUM=7\n7=3200,12,1\n"
             "[BOOT_LED]\nLED_DATA=255000000\n"
             "[CFG_LED]\n0=" +
             Numbers(1, 68) + "\n");
    EXPECT_EQ(std::wstring(cfg.MouseName.GetData()), L"Demo");
    EXPECT_EQ(cfg.K_MAP[2], 5);
    EXPECT_EQ(cfg.K_DEF[2], 34);
    EXPECT_EQ(cfg.CFGB_EN, 1);
    EXPECT_EQ(cfg.LED_NUM, 7);
    // 16383 in the file is 0x3FFF, the fourteen low bits set.
    EXPECT_EQ(cfg.LED_MODE_SW_EN, 0x3FFF);
    EXPECT_EQ(std::wstring(cfg.DevString.GetData()), L"Demo Mouse");
    ASSERT_EQ(cfg.GearMap.at(7).size(), 3u);
    EXPECT_EQ(std::wstring(cfg.GearMap.at(7)[1].GetData()), L"12");
    EXPECT_EQ(cfg.BootLed[0], 255);
    EXPECT_EQ(cfg.BootLed[1], 0);
    EXPECT_EQ(cfg.BootLed[2], 0);
    // A block text of 204 characters is read whole: all 68 numbers.
    for (int j = 0; j < kLedBlockBytes; ++j)
        EXPECT_EQ(cfg.CfgLed[0][j], j + 1) << j;
    // Block 1 is absent from [CFG_LED], so its bytes keep the record's initial 0.
    EXPECT_EQ(cfg.CfgLed[1][0], 0);
}

// K1_MAP 40 and K2_MAP -3 name no slot and leave 0, while 12, the last slot, is taken; counts
// above their limits are clamped to the limit, and a block number above a byte, 999, becomes 255.
TEST_F(FeatureFileTest, OutOfRangeCountsSlotsAndIndicesAreContained) {
    const Cfg cfg = Read("[KEYMAP]\nKeyNum=99\nK1_MAP=40\nK2_MAP=-3\nK3_MAP=12\n"
                         "[Chip]\nDPI_GEAR_NUM=100000\n"
                         "[CFG_LED]\n0=999\n");
    EXPECT_EQ(cfg.KeyNum, kMouseMappedKeys);
    EXPECT_EQ(cfg.K_MAP[0], 0);
    EXPECT_EQ(cfg.K_MAP[1], 0);
    EXPECT_EQ(cfg.K_MAP[2], 12);
    EXPECT_EQ(cfg.DpiGearNum, kMaxDpiGears);
    EXPECT_EQ(cfg.CfgLed[0][0], 255);

    // Numbers beyond every int (read modulo 2^32, as profile files are) end
    // in the same ranges; a block's three-character numbers stay bytes.
    const Cfg beyond = Read("[KEYMAP]\nKeyNum=99999999999\nK1_MAP=-2147483649\n"
                            "[Chip]\nDPI_GEAR_NUM=2147483647\n"
                            "[CFG_LED]\n0=-2147483648\n");
    // 99999999999 modulo 2^32 is 1215752191, still above the key limit, so KeyNum is clamped as 99
    // was; -2147483649 wraps to 2147483647, which names no slot.
    EXPECT_EQ(beyond.KeyNum, kMouseMappedKeys);
    EXPECT_EQ(beyond.K_MAP[0], 0);
    EXPECT_EQ(beyond.DpiGearNum, kMaxDpiGears);
    // The block text "-2147483648" is cut into "-21", "474", "836" and "48": the negative group
    // clamps to 0, the two above a byte to 255, and the short last group reads as 48.
    const int block[] = {0, 255, 255, 48};
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(beyond.CfgLed[0][j], block[j]) << j;
}

// Two reads into the same record show when the start-up block is taken from the file and when from
// profile block 3.
TEST_F(FeatureFileTest, StartupBlockFollowsTheLightingFlags) {
    // Not read with STARTUP_LED_EN 0 and CFG_LED_TYPE 1: the block keeps its bytes.
    dir.Write("Dev/Config/DeviceFeature.ini",
              "[Config]\nSTARTUP_LED_EN=0\nCFG_LED_TYPE=1\n[BOOT_LED]\nLED_DATA=009\n[CFG_LED]\n3=004\n");
    Cfg cfg;
    // A value no read of this file would produce, so an untouched BootLed is visible.
    cfg.BootLed[0] = 77;
    const DuiLib::CDuiString folder((dir.path() / "Dev").wstring());
    cfg.ReadDeviceFeature(folder, testsupport::CurrentProfile());
    EXPECT_EQ(cfg.BootLed[0], 77);
    // An empty LED_DATA takes profile block 3 as it was before the read.
    dir.Write("Dev/Config/DeviceFeature.ini",
              "[Config]\nCFG_LED_TYPE=0\n[BOOT_LED]\nLED_DATA=\n[CFG_LED]\n3=008\n");
    cfg.ReadDeviceFeature(folder, testsupport::CurrentProfile());
    // 4 is block 3 from the first read, not the 8 this read stores in it, so the copy into BootLed
    // is taken before block 3 is read again.
    EXPECT_EQ(cfg.BootLed[0], 4);
    EXPECT_EQ(cfg.CfgLed[3][0], 8);
}

// A feature file that exists but cannot be read is reported and changes
// nothing; it is never read as a mouse whose features are all zero.
TEST_F(FeatureFileTest, UnreadableFileIsReportedAndChangesNothing) {
    // The fixture's Read helper is not used: these cases need a path that exists but is no regular
    // file.
    const DuiLib::CDuiString folder((dir.path() / "Dev").wstring());
    const auto file = dir.path() / "Dev" / "Config" / "DeviceFeature.ini";
    // Only the Config folder is made; each case then puts its own object at the file's path.
    std::filesystem::create_directories(file.parent_path());
    Cfg cfg;
    // Nonzero values that a read setting the features to zero would visibly change.
    cfg.KeyNum = 6;
    cfg.LED_NUM = 3;
    cfg.CfgLed[0][0] = 9;
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* reason;
    };
    // A FIFO and a folder both exist under the file's name without being regular files; both must
    // be refused with the same reason.
    const Case cases[] = {
        {"fifo", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, "not a regular file"},
        {"folder", [&] { std::filesystem::create_directory(file); }, "not a regular file"},
    };
    for (const Case& c : cases) {
        // Clears the previous case's FIFO or folder so each case starts from an empty path.
        std::filesystem::remove_all(file);
        c.make();
        // The reason is checked in the text written to standard error; the return value only says
        // false.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(cfg.ReadDeviceFeature(folder, testsupport::CurrentProfile())) << c.what;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("DeviceFeature.ini cannot be read"), std::string::npos) << err;
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
        // The seeded values must survive a failed read in every case.
        EXPECT_EQ(cfg.KeyNum, 6) << c.what;
        EXPECT_EQ(cfg.LED_NUM, 3) << c.what;
        EXPECT_EQ(cfg.CfgLed[0][0], 9) << c.what;
    }
    // With the path removed the read succeeds and resets the record: KeyNum drops from the seeded
    // 6 to 0, unlike the two cases above.
    std::filesystem::remove_all(file);
    EXPECT_TRUE(
        cfg.ReadDeviceFeature(folder, testsupport::CurrentProfile())); // a missing file reads as zeros
    EXPECT_EQ(cfg.KeyNum, 0);
}

// The edition is global state, so it is set back to Brisling right after the read, before any
// assertion, and later tests run under Brisling. Under Wrenfold the name, CFGA_EN and SEN_ANG stay
// 0 while the gear map and LED_NUM are read.
TEST_F(FeatureFileTest, WrenfoldSkipsTheBrislingOnlyKeysButReadsTheGearMap) {
    SetEdition(Edition::Wrenfold);
    const Cfg cfg = Read("[Init]\nMouseName=Demo\n[Config]\nCFGA_EN=1\nSEN_ANG=2\nLED_NUM=5\n"
                         "[Chip]\nDPI_GEAR_NUM=1\n1=400,1\n");
    SetEdition(Edition::Brisling);
    EXPECT_TRUE(cfg.MouseName.IsEmpty());
    EXPECT_EQ(cfg.CFGA_EN, 0);
    EXPECT_EQ(cfg.CFGB_EN, 0); // Wrenfold's models have no profile configurations
    EXPECT_EQ(cfg.SEN_ANG, 0);
    EXPECT_EQ(cfg.DpiGearNum, 1); // one gear map for both programs
    ASSERT_EQ(cfg.GearMap.count(1), 1u);
    EXPECT_EQ(cfg.GearMap.at(1)[1].str(), L"1");
    EXPECT_EQ(cfg.LED_NUM, 5);
}

// The flags are read once and the model takes them whole: a fresh record and
// a fresh model agree, and what the file says (a missing key as 0) is what
// the image carries.
TEST_F(FeatureFileTest, TheModelTakesTheFlagsAsReadWithOneSetOfDefaults) {
    // Compared through the MouseFeatureFlags base, so only the flag part counts: a default record
    // and a fresh model start from the same flags.
    EXPECT_TRUE(static_cast<const MouseFeatureFlags&>(Cfg()) ==
                static_cast<const MouseFeatureFlags&>(MouseApply4th(testsupport::CurrentProfile())));
    const Cfg cfg = Read("[Config]\nCFGB_EN=5\nLED_NUM=7\nSEN_ANG=3\nLOG_LED_MODE=1\n");
    // POR_MODEA_EN is absent from the text and reads as 0.
    EXPECT_EQ(cfg.POR_MODEA_EN, 0);
    MouseApply4th model{testsupport::CurrentProfile()};
    model.TakeFeatures(cfg);
    EXPECT_TRUE(static_cast<const MouseFeatureFlags&>(model) == static_cast<const MouseFeatureFlags&>(cfg));
    const MouseImage built = model.BuildImage();
    ASSERT_EQ(built.status, MouseImageStatus::Ok);
    EXPECT_EQ(built.image.at(7), 0x03);        // POR_MODEA_EN 0, SEN_ANG 3
    EXPECT_EQ(built.image.at(58) & 15, 6);     // LED_NUM - 1
    EXPECT_EQ(built.image.at(64), 0x20);       // LOG_LED_MODE
    EXPECT_EQ(built.image.at(67) & 0x0F, 0x2); // CFGB_EN 5 counts as set
    EXPECT_EQ(built.image.at(118) & 7, 1);
}

// ---- settings model ----

TEST(MouseModel, PollingCodesFromTheSavedRate) {
    // Pairs of saved rate and expected code: rates 3 down to 0 give 0, 1, 3 and 7, that is 2^(3 -
    // rate) - 1, and the out-of-range 4 gives 7 like rate 0.
    const std::pair<int, int> cases[] = {{3, 0}, {2, 1}, {1, 3}, {0, 7}, {4, 7}};
    for (auto [rate, code] : cases) {
        // A fresh record and model per case, so no earlier case's rate can carry over.
        Cfg cfg;
        cfg.RateUsbValue = rate;
        MouseApply4th model{testsupport::CurrentProfile()};
        model.LoadFromConfig(cfg);
        EXPECT_EQ(model.m_RateCode, code) << rate;
    }
}

// Each colour channel becomes 15 minus its top four bits: 0x80FF10 has top nibbles 8, F and 1,
// giving 7, 0 and 14.
TEST(MouseModel, ColoursBecomeInvertedNibblesAndEnablesAMask) {
    Cfg cfg;
    cfg.DpiList[0].Colour = 0xFFFFFF;
    cfg.DpiList[1].Colour = 0x000000;
    cfg.DpiList[2].Colour = 0x80FF10;
    for (int c = 0; c < kMouseLedColours; ++c)
        cfg.ColList[c] = {c % 2, 0xFF0000};
    cfg.ColList[6].Enable = 2; // adds arithmetically
    MouseApply4th model{testsupport::CurrentProfile()};
    model.LoadFromConfig(cfg);
    EXPECT_EQ(model.m_DpiCol[0], (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(model.m_DpiCol[1], (std::array<int, 3>{15, 15, 15}));
    EXPECT_EQ(model.m_DpiCol[2], (std::array<int, 3>{7, 0, 14}));
    // Every LED colour is 0xFF0000, so each gives 0, 15, 15; colour 3 stands for them.
    EXPECT_EQ(model.m_LedCol[3], (std::array<int, 3>{0, 15, 15}));
    // Enable 2 on colour 6 is added as 2 << 6 = 128 rather than setting bit 6, so the mask is 42 +
    // 128 = 170.
    EXPECT_EQ(model.m_LedColMask, 0b0101010 + (2 << 6));
}

// K_MAP[i] is the device slot of UI button i, and the model files the button under slot minus one:
// UI 2 maps to slot 3 and lands at index 2.
TEST(MouseModel, KeysGoToTheirMappedSlots) {
    Cfg cfg;
    cfg.KeyNum = 3;
    cfg.K_MAP = {1, 2, 3, 4};
    cfg.K_MAP[2] = 3;
    // at() throws on a missing name, so this relies on a default record already holding an entry
    // for each button name.
    auto key = [&](int p, int i) -> MouseKeyRecord& {
        return cfg.KeyLists[p].at(DuiLib::CDuiString(L"btn_MouseKey_Click" + std::to_wstring(i)));
    };
    // Code 8 is not stored as given: the model's kind for it is 60, while code 34 passes through
    // unchanged.
    key(0, 0).Code = 8;
    key(1, 2).Code = 34;
    key(1, 2).GrpGuid = L"G";
    key(1, 2).MacGuid = L"M";
    key(1, 2).LeftValEn = 1;
    key(1, 2).MacCorIndex = 5;
    key(2, 3).Code = 7; // UI index 3 is not below KeyNum
    MouseApply4th model{testsupport::CurrentProfile()};
    model.LoadFromConfig(cfg);
    EXPECT_EQ(model.m_Kind[0][0], 60);
    EXPECT_EQ(model.m_Kind[1][2], 34);
    EXPECT_EQ(std::wstring(model.m_GrpGuid[1][2].GetData()), L"G");
    EXPECT_EQ(std::wstring(model.m_MacGuid[1][2].GetData()), L"M");
    EXPECT_EQ(model.m_LeftValEn[1][2], 1);
    EXPECT_EQ(model.m_MacCorIndex[1][2], 5);
    EXPECT_EQ(model.m_Kind[2][3], 0);
}

// Each DPI level holds enable, gear and colour; its register code is the second text field of its
// gear's line, parsed as a number.
TEST(MouseModel, DpiCodeFromTheGearMap) {
    Cfg cfg;
    cfg.GearMap[7] = {L"3200", L"12", L"1"};
    cfg.GearMap[8] = {L"3600"};
    // Level 3 is disabled, yet its code is still taken: 12 from gear 7's "12".
    cfg.DpiList[3] = {0, 7, 0xFF0000};
    cfg.DpiList[4] = {1, 8, 0}; // no register code: the default stays
    // Gear 99 has no line at all, so, like gear 8 with one field, the level keeps the default code
    // 5.
    cfg.DpiList[5] = {1, 99, 0};
    MouseApply4th model{testsupport::CurrentProfile()};
    model.LoadFromConfig(cfg);
    EXPECT_EQ(model.m_DpiEn[3], 0);
    EXPECT_EQ(model.m_DpiCode[3], 12);
    EXPECT_EQ(model.m_DpiCode[4], 5);
    EXPECT_EQ(model.m_DpiCode[5], 5);
}

// Each case starts from reg 9, Mode12 1 and SpeedOr7 5, so a field a mode leaves alone shows its
// preset: modes 0 and 11 copy mode and speed and clear Mode12, mode 12 gives reg 1 and Mode12 1,
// mode 13 keeps reg 9 and writes 7 in place of speed 4, and mode 14 changes none of the three.
TEST(MouseModel, SetRegValueTable) {
    struct Case {
        int mode, speed;
        int reg, mode12, speedOr7;
    };
    const Case cases[] = {
        {0, 3, 0, 0, 3}, {11, 2, 11, 0, 2}, {12, 4, 1, 1, 4}, {13, 4, 9, 0, 7}, {14, 4, 9, 1, 5}};
    for (const Case& c : cases) {
        MouseApply4th model{testsupport::CurrentProfile()};
        model.m_LedModeReg = 9;
        model.m_Mode12 = 1;
        model.m_SpeedOr7 = 5;
        model.SetRegValue(c.mode, c.speed);
        EXPECT_EQ(model.m_LedModeReg, c.reg) << c.mode;
        EXPECT_EQ(model.m_Mode12, c.mode12) << c.mode;
        EXPECT_EQ(model.m_SpeedOr7, c.speedOr7) << c.mode;
    }
}

// ---- MouseConfig.json ----

Cfg FilledRecord() {
    // Every key in every profile gets a distinct code from the running counter n, and each MacGuid
    // holds a non-ASCII character, so a round trip that mixes keys up or loses wide characters
    // shows.
    Cfg cfg;
    int n = 0;
    for (int p = 0; p < kMouseProfiles; ++p)
        for (auto& [name, key] : cfg.KeyLists[p]) {
            key.Code = ++n;
            key.LeftValEn = n % 2;
            key.MacCorIndex = n % 7;
            key.GrpGuid = L"grp-" + std::to_wstring(n);
            key.MacGuid = L"mac-\u00e9" + std::to_wstring(n);
        }
    for (int i = 0; i < kMouseDpiLevels; ++i)
        cfg.DpiList[i] = {i % 2, i + 1, 0x102030 * i};
    for (int i = 0; i < kMouseLedColours; ++i)
        cfg.ColList[i] = {1 - i % 2, 0x010203 * i};
    cfg.CurSelDpi = 4;
    cfg.FireValue = 800;
    cfg.RateUsbValue = 2;
    cfg.CurSelMode = 13;
    cfg.BrightnessValue = 5;
    cfg.FrequencyValue = 3;
    cfg.IsSymmetry = true;
    cfg.DirectionSel = 1;
    cfg.BLedForCfgEn = 1;
    cfg.SoundOptVisible = 1;
    cfg.CurTabType = true;
    cfg.CurStartFlag = true;
    cfg.CurSoundMode = 4;
    cfg.Version = 7;
    cfg.CurProfile = 2;
    cfg.Random = 0xBEEF;
    return cfg;
}

// Compares only the saved settings, not the feature flags; keys are looked up in b with at(), so a
// name that a's list has and b's lacks throws and fails the test.
void ExpectSameSettings(const Cfg& a, const Cfg& b) {
    for (int p = 0; p < kMouseProfiles; ++p)
        for (const auto& [name, key] : a.KeyLists[p]) {
            const MouseKeyRecord& other = b.KeyLists[p].at(name);
            EXPECT_EQ(key.Code, other.Code);
            EXPECT_EQ(key.LeftValEn, other.LeftValEn);
            EXPECT_EQ(key.MacCorIndex, other.MacCorIndex);
            EXPECT_TRUE(key.GrpGuid == other.GrpGuid);
            EXPECT_TRUE(key.MacGuid == other.MacGuid);
        }
    EXPECT_EQ(a.DpiList, b.DpiList);
    EXPECT_EQ(a.ColList, b.ColList);
    EXPECT_EQ(a.CurSelDpi, b.CurSelDpi);
    EXPECT_EQ(a.FireValue, b.FireValue);
    EXPECT_EQ(a.RateUsbValue, b.RateUsbValue);
    EXPECT_EQ(a.CurSelMode, b.CurSelMode);
    EXPECT_EQ(a.BrightnessValue, b.BrightnessValue);
    EXPECT_EQ(a.FrequencyValue, b.FrequencyValue);
    EXPECT_EQ(a.IsSymmetry, b.IsSymmetry);
    EXPECT_EQ(a.DirectionSel, b.DirectionSel);
    EXPECT_EQ(a.BLedForCfgEn, b.BLedForCfgEn);
    EXPECT_EQ(a.CurTabType, b.CurTabType);
    EXPECT_EQ(a.CurStartFlag, b.CurStartFlag);
    EXPECT_EQ(a.CurSoundMode, b.CurSoundMode);
    EXPECT_EQ(a.Version, b.Version);
    EXPECT_EQ(a.CurProfile, b.CurProfile);
    EXPECT_EQ(a.Random, b.Random);
}

// Saves, loads, and also reads the raw JSON: each key is stored as a four-element array, and the
// member spelled issysmetry must be a JSON boolean.
TEST(MouseConfigFile, RoundTripThroughTheFile) {
    ScopedTempDir dir;
    const Cfg saved = FilledRecord();
    ASSERT_TRUE(SaveMouseConfigFile(saved, dir.path() / "MouseConfig.json", testsupport::CurrentProfile()));
    Cfg loaded;
    ASSERT_TRUE(LoadMouseConfigFile(loaded, dir.path() / "MouseConfig.json", testsupport::CurrentProfile()));
    ExpectSameSettings(saved, loaded);
    const auto doc = nlohmann::json::parse(ScopedTempDir::Read(dir.path() / "MouseConfig.json"));
    EXPECT_EQ(doc["mouseconfig"]["mousekey"]["btn_MouseKey_Click3"].size(), 4u);
    EXPECT_TRUE(doc["mouseconfig"]["mouseled"]["issysmetry"].is_boolean());
}

// Members erased from an otherwise complete document: random, soundwave and BLedForCfgEn keep what
// the record held, here 5, 3 and the initial 0.
TEST(MouseConfigFile, OptionalMembersKeepTheirOldValuesAndShortArraysChangeFirstProfiles) {
    nlohmann::json doc;
    FilledRecord().ToJson(doc, testsupport::CurrentProfile());
    auto& root = doc["mouseconfig"];
    root["mouseled"].erase("soundwave");
    root["mouseled"].erase("BLedForCfgEn");
    root["mousemain"].erase("random");
    // A one-element key array sets profile 0 only; profile 1 keeps its 42.
    root["mousekey"]["btn_MouseKey_Click0"] = {99};
    // An unknown key name is ignored, not an error, since FromJson still succeeds.
    root["mousekey"]["btn_MouseKey_Nope"] = {1, 2};
    root["mouseadv"]["ctrl_MouseAdv_Dpi3"] = {0, 7, 0xFF0000};
    Cfg cfg;
    cfg.Random = 5;
    cfg.CurSoundMode = 3;
    cfg.KeyLists[1].at(L"btn_MouseKey_Click0").Code = 42;
    ASSERT_TRUE(cfg.FromJson(doc, testsupport::CurrentProfile()));
    EXPECT_EQ(cfg.Random, 5);
    EXPECT_EQ(cfg.CurSoundMode, 3);
    EXPECT_EQ(cfg.BLedForCfgEn, 0);
    EXPECT_EQ(cfg.KeyLists[0].at(L"btn_MouseKey_Click0").Code, 99);
    EXPECT_EQ(cfg.KeyLists[1].at(L"btn_MouseKey_Click0").Code, 42);
    EXPECT_EQ(cfg.DpiList[3], (MouseDpiLevel{0, 7, 0xFF0000}));
}

TEST(MouseConfigFile, ReadStopsAtTheFirstErrorKeepingWhatWasRead) {
    nlohmann::json doc;
    FilledRecord().ToJson(doc, testsupport::CurrentProfile());
    // Members are read in a fixed order, the fire value before curselmode and curporfile after it,
    // so a string here splits the record into read and unread fields.
    doc["mouseconfig"]["mouseled"]["curselmode"] = "three";
    Cfg cfg;
    EXPECT_FALSE(cfg.FromJson(doc, testsupport::CurrentProfile()));
    EXPECT_EQ(cfg.FireValue, 800);     // before the error
    EXPECT_EQ(cfg.ColList.size(), 7u); // lists stay whole
    EXPECT_EQ(cfg.CurProfile, 0);      // after the error
}

// The settings file is saved once from a full record; each bad import below must fail with a
// message and leave both the record copy and that file's bytes as they were.
TEST(MouseConfigFile, MalformedImportLeavesRecordAndFileUnchanged) {
    ScopedTempDir dir;
    const auto config = dir.path() / "MouseConfig.json";
    Cfg cfg = FilledRecord();
    ASSERT_TRUE(SaveMouseConfigFile(cfg, config, testsupport::CurrentProfile()));
    const std::string before = ScopedTempDir::Read(config);

    nlohmann::json partial;
    FilledRecord().ToJson(partial, testsupport::CurrentProfile());
    // Complete but for curporfile, so a missing required member must fail the import.
    partial["mouseconfig"]["mousemain"].erase("curporfile");
    // Numbers the record's fields cannot hold are refused, never wrapped
    // into range or converted with undefined results.
    const auto with = [](const char* table, const char* member, const nlohmann::json& value) {
        nlohmann::json doc;
        FilledRecord().ToJson(doc, testsupport::CurrentProfile());
        doc["mouseconfig"][table][member] = value;
        return doc.dump();
    };
    // 4294967298 is 2^32 + 2 and 4294967296 is 2^32: wrapped to 32 bits they would become the
    // valid 2 and 0, so refusing them shows no wrapping; 1e300, 70000.5, -1e20 and 1e10 do not fit
    // the fields they land in, and curporfile 9 is refused as a profile.
    const std::string bad[] = {
        "{\"mouseconfig\": {", "[]", partial.dump(), with("mousemain", "curporfile", 9),
        with("mousemain", "curporfile", 4294967298ULL), with("mouseadv", "cruseldpi", 4294967296ULL),
        with("mouseadv", "cruseldpi", 1e300), with("mousemain", "random", 70000.5),
        with("mousekey", "btn_MouseKey_Click0", {-1e20, 1, 2, 3}),
        with("mouseadv", "ctrl_MouseAdv_Dpi0", {1, 2, 1e10}),
        // an extra member nested 20,000 levels deep
        R"({"x": )" + std::string(20000, '[') + std::string(20000, ']') + "}"};
    for (const std::string& text : bad) {
        const auto source = dir.Write("in.Mouse.Config", text);
        // A fresh copy per case, so a partial read in one case cannot hide behind another's.
        Cfg copy = cfg;
        std::string error;
        EXPECT_FALSE(ImportMouseConfigFile(copy, source, config, testsupport::CurrentProfile(), &error))
            << text;
        EXPECT_FALSE(error.empty());
        ExpectSameSettings(cfg, copy);
        // The settings file must match, byte for byte, its text from before the imports.
        EXPECT_EQ(ScopedTempDir::Read(config), before);
    }

    Cfg other;
    other.FireValue = 1600;
    const auto good = dir.path() / "good.Mouse.Config";
    ASSERT_TRUE(SaveMouseConfigFile(other, good, testsupport::CurrentProfile()));
    // A good import both changes the record and rewrites the settings file, which a fresh load
    // confirms.
    ASSERT_TRUE(ImportMouseConfigFile(cfg, good, config, testsupport::CurrentProfile()));
    EXPECT_EQ(cfg.FireValue, 1600);
    Cfg reread;
    ASSERT_TRUE(LoadMouseConfigFile(reread, config, testsupport::CurrentProfile()));
    EXPECT_EQ(reread.FireValue, 1600);
}

// The settings file an import writes holds the format's members only.
TEST(MouseConfigFile, ImportWritesOnlyTheMembersOfTheFormat) {
    ScopedTempDir dir;
    const auto config = dir.path() / "MouseConfig.json";
    nlohmann::json doc;
    Cfg other = FilledRecord();
    other.FireValue = 1200;
    other.ToJson(doc, testsupport::CurrentProfile());
    // Members outside the format: a nested array at the top, an extra member, and an unknown key
    // name.
    doc["junk"] = nlohmann::json::parse(std::string(60, '[') + std::string(60, ']'));
    doc["mouseconfig"]["extra"] = std::string(1000, 'x');
    doc["mouseconfig"]["mousekey"]["btn_NoSuchKey"] = {1, 2, 3, 4};
    const auto source = dir.Write("in.Mouse.Config", doc.dump());

    Cfg cfg;
    ASSERT_TRUE(ImportMouseConfigFile(cfg, source, config, testsupport::CurrentProfile()));
    EXPECT_EQ(cfg.FireValue, 1200);
    nlohmann::json expected;
    cfg.ToJson(expected, testsupport::CurrentProfile());
    // The written file equals the loaded record's own ToJson, so none of the extra members reach
    // it.
    EXPECT_EQ(nlohmann::json::parse(ScopedTempDir::Read(config)), expected);
}

// ---- key names ----

TEST(KeyNames, LoadLookupAndRefresh) {
    // Each code's entry is an array of four strings; element 1 is the key name and element 3 the
    // name to show.
    Cfg cfg;
    cfg.LoadKeyNames(nlohmann::json::parse(R"({"MouseFunctionText": {
        "29": ["a", "Home", "c", "Home key"],
        "1": ["a", "Left", "c", "Left click"]}})"));
    // A second load with code 29 does not replace the first entry: the name stays Home.
    cfg.LoadKeyNames(nlohmann::json::parse(R"({"MouseFunctionText": {"29": ["x", "Other", "y", "Other"]}})"));
    EXPECT_EQ(std::wstring(cfg.GetKeyName(29).GetData()), L"Home");
    EXPECT_EQ(std::wstring(cfg.GetKeyShowName(29).GetData()), L"Home key");
    // A code with no entry gives the fixed text "Unknown Key".
    EXPECT_EQ(std::wstring(cfg.GetKeyName(500).GetData()), L"Unknown Key");

    // RefreshKeyNames sets each button's DefFunc from K_DEF by UI index and its Caption from the
    // show name of its code: Click3 gets K_DEF[3] = 13 and, with code 1, "Left click".
    cfg.K_DEF = {10, 11, 12, 13};
    cfg.KeyLists[0].at(L"btn_MouseKey_Click3").Code = 1;
    cfg.KeyLists[0].at(L"btn_MouseKey_Click4").Code = 77;
    cfg.RefreshKeyNames();
    EXPECT_EQ(cfg.KeyLists[0].at(L"btn_MouseKey_Click3").DefFunc, 13);
    EXPECT_EQ(std::wstring(cfg.KeyLists[0].at(L"btn_MouseKey_Click3").Caption.GetData()), L"Left click");
    EXPECT_EQ(std::wstring(cfg.KeyLists[0].at(L"btn_MouseKey_Click4").Caption.GetData()), L"Unknown Key");
    // Click12 ends with DefFunc 0, none of the four values set above.
    EXPECT_EQ(cfg.KeyLists[0].at(L"btn_MouseKey_Click12").DefFunc, 0);
}

// nlohmann::json keeps object members sorted by name, so "1", "2" and "3" are read in that order:
// the entry for 1 is kept, the broken entry for 2 stops the read, and 3 is never loaded.
TEST(KeyNames, MalformedEntryKeepsWhatWasRead) {
    Cfg cfg;
    cfg.LoadKeyNames(nlohmann::json::parse(R"({"MouseFunctionText": {
        "1": ["a", "Left", "c", "Left click"], "2": "broken", "3": ["a", "b", "c", "d"]}})"));
    EXPECT_EQ(std::wstring(cfg.GetKeyName(1).GetData()), L"Left");
    EXPECT_EQ(std::wstring(cfg.GetKeyName(3).GetData()), L"Unknown Key");
}

} // namespace
