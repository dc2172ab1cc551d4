// Mice that differ on every axis the mouse writers branch on: how many
// buttons the model has and which device slot each one takes (KeyNum below
// the twelve slots, gaps, a button mapped nowhere or past the slots), which
// DPI levels are enabled (gaps, none, a gear past the model's gear count, a
// register code with bit 4 set), which profile configurations are enabled
// (each of CFGA_EN to CFGD_EN on and off) and which profile is current.
// Each variant is a DeviceFeature.ini and a saved-settings record, read and
// loaded into the settings model as the mouse page does it. What each
// writer makes of a variant is written down in that writer's test.
#pragma once

#include <array>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "mouse/MouseApply4th.h"
#include "mouse/MouseConfigData.h"
#include "support/EditionProfiles.h"

namespace mousevariants {

struct DpiSetting {
    int enable;
    int gear; // gear number of the [Chip] section
};

struct MouseVariant {
    const char* name;
    int keyNum;
    std::array<int, kMouseMappedKeys> kMap; // K1_MAP .. K12_MAP
    std::array<int, 4> cfg;                 // CFGA_EN .. CFGD_EN
    // Function code of UI button i in every profile; the buttons past
    // KeyNum have codes too, which the model must not take.
    std::array<int, kMouseMappedKeys> codes;
    std::array<DpiSetting, kMouseDpiLevels> dpi;
    int currentProfile;
    int currentDpi;
    int fireValue;
};

// Printed by name, so a parameterised test keeps its name from build to build.
inline void PrintTo(const MouseVariant& v, std::ostream* os) {
    *os << v.name;
}

// The gear map every variant's mouse has: gear g shows a DPI and writes the
// register code of its second field (18 and 22 have bit 4 set).
inline constexpr const char* kGearMap = "[Chip]\nDPI_GEAR_NUM=8\n"
                                        "1=400,3,1\n2=800,5,2\n3=1200,7,3\n4=1600,9,4\n"
                                        "5=2400,12,5\n6=3200,15,6\n7=4800,18,7\n8=6400,22,8\n";

// Twelve buttons in slot order, every DPI level on; profile configurations
// A and B.
inline const MouseVariant kTwelveButtons{"TwelveButtonsInSlotOrder",
                                         12,
                                         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
                                         {1, 1, 0, 0},
                                         {1, 2, 3, 4, 5, 6, 7, 9, 16, 21, 25, 26},
                                         {{{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}}},
                                         0,
                                         0,
                                         800};
// Five buttons (the demo VX0), the other seven slots unmapped; DPI levels
// with gaps, level 5 on a gear past the gear count; configurations C and D.
inline const MouseVariant kFiveButtons{"FiveButtonsLevelsWithGaps",
                                       5,
                                       {1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 0, 0},
                                       {0, 0, 1, 1},
                                       {1, 2, 3, 4, 5, 9, 9, 9, 9, 9, 9, 9},
                                       {{{1, 2}, {0, 4}, {1, 7}, {0, 1}, {0, 8}, {1, 9}}},
                                       3,
                                       2,
                                       1000};
// Seven buttons scattered over the slots; levels 1, 2 and 4 on, level 4 on
// gear 0 (none); configurations A and D.
inline const MouseVariant kSevenScattered{"SevenButtonsScattered",
                                          7,
                                          {2, 1, 4, 3, 9, 12, 7, 0, 0, 0, 0, 0},
                                          {1, 0, 0, 1},
                                          {1, 2, 3, 4, 5, 6, 16, 21, 21, 21, 21, 21},
                                          {{{0, 1}, {1, 8}, {1, 8}, {0, 3}, {1, 0}, {0, 6}}},
                                          1,
                                          5,
                                          16};
// Four buttons, the second mapped nowhere and the third past the twelve
// slots; every DPI level off; no profile configuration enabled.
inline const MouseVariant kFourWithHoles{"FourButtonsWithHoles",
                                         4,
                                         {1, 0, 13, 4, 5, 6, 7, 8, 9, 10, 11, 12},
                                         {0, 0, 0, 0},
                                         {7, 10, 11, 12, 1, 1, 1, 1, 1, 1, 1, 1},
                                         {{{0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}}},
                                         2,
                                         1,
                                         0};

inline const std::vector<MouseVariant>& AllVariants() {
    static const std::vector<MouseVariant> all{kTwelveButtons, kFiveButtons, kSevenScattered, kFourWithHoles};
    return all;
}

// The variant's DeviceFeature.ini: its key map and configurations, the
// gear map, lighting blocks kept in the header (CFG_LED_TYPE 1, no start-up
// block) and six LEDs.
inline std::string FeatureIni(const MouseVariant& v) {
    std::string ini = "[Init]\nMouseName=" + std::string(v.name) + "\n[KEYMAP]\nKeyNum=" + std::to_string(v.keyNum) +
                      "\n";
    for (int i = 0; i < kMouseMappedKeys; ++i)
        ini += "K" + std::to_string(i + 1) + "_MAP=" + std::to_string(v.kMap[i]) + "\n";
    ini += "[Config]\n";
    const char* cfgKeys[] = {"CFGA_EN", "CFGB_EN", "CFGC_EN", "CFGD_EN"};
    for (int i = 0; i < 4; ++i)
        ini += std::string(cfgKeys[i]) + "=" + std::to_string(v.cfg[i]) + "\n";
    ini += "CFG_LED_TYPE=1\nSTARTUP_LED_EN=0\nLED_NUM=6\n";
    return ini + kGearMap;
}

// The settings record of the variant as the page holds it after reading the
// device's folder `folder`: the feature file and the saved settings.
inline MouseConfigData LoadVariant(const MouseVariant& v, const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder / "Config");
    {
        std::ofstream out(folder / "Config" / "DeviceFeature.ini", std::ios::binary | std::ios::trunc);
        out << FeatureIni(v);
    }
    MouseConfigData config;
    config.ReadDeviceFeature(DuiLib::CDuiString(folder.wstring()), testsupport::CurrentProfile());
    config.CurProfile = v.currentProfile;
    config.CurSelDpi = v.currentDpi;
    config.FireValue = v.fireValue;
    for (int p = 0; p < kMouseProfiles; ++p) {
        config.KeyLists[p].clear();
        for (int i = 0; i < kMouseMappedKeys; ++i) {
            MouseKeyRecord key;
            key.Name = DuiLib::CDuiString(kMouseKeyPrefix + std::to_wstring(i));
            key.Code = v.codes[i];
            config.KeyLists[p][key.Name] = key;
        }
    }
    config.DpiList.assign(kMouseDpiLevels, MouseDpiLevel{});
    for (int i = 0; i < kMouseDpiLevels; ++i)
        config.DpiList[i] = MouseDpiLevel{v.dpi[i].enable, v.dpi[i].gear, 0xFFFFFF};
    return config;
}

// What the page does with a record before an apply: the model takes the
// feature part whole, then the settings.
inline void Take(MouseApply4th& model, const MouseConfigData& config) {
    model.TakeFeatures(config);
    model.LoadFromConfig(config);
}

} // namespace mousevariants
