// The loaded settings record of one mouse: the feature part read from the
// device's DeviceFeature.ini, the saved settings of MouseConfig.json, the
// key-name table of the language file and a copy of the macro groups. The
// mouse page owns one, edits it directly and hands copies to the settings
// model (MouseApply4th::LoadFromConfig).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/EditionProfile.h"
#include "macro/MacroRecords.h"
#include "mouse/MouseFeatureFlags.h"
#include "platform/dui/string/CDuiString.h"

inline constexpr int kMouseProfiles = 4;
inline constexpr int kMouseUiKeys = 13;     // btn_MouseKey_Click0 .. 12
inline constexpr int kMouseMappedKeys = 12; // K1_MAP .. K12_MAP
inline constexpr int kMouseDpiLevels = 6;
inline constexpr int kMouseLedColours = 7;
inline constexpr int kLedBlockBytes = 68;
inline constexpr int kMaxDpiGears = 64;
inline constexpr const wchar_t* kMouseKeyPrefix = L"btn_MouseKey_Click";

using LedBlock = std::array<std::uint8_t, kLedBlockBytes>;

// One button of one profile.
struct MouseKeyRecord {
    DuiLib::CDuiString Name;    // "btn_MouseKey_Click<n>"
    int Code = 0;               // function code
    int LeftValEn = 0;          // left-button macro switch
    int MacCorIndex = 0;        // colour that marks the macro (0..6)
    DuiLib::CDuiString GrpGuid; // bound macro's group
    DuiLib::CDuiString MacGuid; // bound macro
    int DefFunc = 0;            // default function code (DefaultFunctions.h)
    DuiLib::CDuiString Caption; // show name of Code
};
using MouseKeyList = std::map<DuiLib::CDuiString, MouseKeyRecord>;

struct MouseDpiLevel {
    int Enable = 1;
    int Value = 1;  // gear number of DeviceFeature.ini [Chip]
    int Colour = 0; // 0xRRGGBB
    bool operator==(const MouseDpiLevel&) const = default;
};

struct MouseLedColour {
    int Enable = 1;
    int Colour = 0; // 0xRRGGBB
    bool operator==(const MouseLedColour&) const = default;
};

// The language of the key names taken from the key-name table.
enum class KeyNameLanguage { English, Chinese };

class MouseConfigData : public MouseFeatureFlags {
public:
    MouseConfigData();

    // ---- feature part (DeviceFeature.cpp) ----
    // Reads <folder>/Config/DeviceFeature.ini (once, for all its keys). A
    // missing file or key reads as 0 or empty; counts, slots and indices are
    // kept within range. A file that exists but cannot be read (no regular
    // file, too large, no permission) is reported on the debugger output and
    // changes nothing: false.
    // The profile says which of the file's keys the program reads.
    bool ReadDeviceFeature(DuiLib::CDuiString folder, const EditionProfile& profile);

    std::array<LedBlock, kMouseProfiles> CfgLed{};
    LedBlock BootLed{};
    DuiLib::CDuiString MouseName;
    // The feature flags are the MouseFeatureFlags base.
    int DpiGearNum = 0;
    std::map<int, std::vector<DuiLib::CDuiString>> GearMap;
    DuiLib::CDuiString DevString, ManuString;
    int KeyNum = 0;                            // 0..12
    std::array<int, kMouseMappedKeys> K_MAP{}; // device slot of UI button i+1, 1-based; 0 = none
    std::array<int, kMouseMappedKeys> K_DEF{};
    // The function the factory settings give each button in each profile
    // (ReadFactoryFunctions, DefaultFunctions.h); nullopt where they do not
    // say. With K_DEF, it gives the buttons their default functions.
    std::array<std::array<std::optional<int>, kMouseUiKeys>, kMouseProfiles> FactoryFunctions{};

    // ---- saved settings (MouseConfigFile.cpp) ----
    // The profile says which of the optional members the file holds.
    void ToJson(nlohmann::json& doc, const EditionProfile& profile) const;
    // Reads the document into the record. A JSON error ends the read there:
    // what was read keeps its new value, the rest its old one; the error
    // text goes to the debugger output and false is returned.
    bool FromJson(const nlohmann::json& doc, const EditionProfile& profile);
    // Whether a document has every path FromJson reads, with the right
    // types; *error says what is wrong.
    static bool IsValidConfigJson(const nlohmann::json& doc, const EditionProfile& profile,
                                  std::string* error = nullptr);

    std::array<MouseKeyList, kMouseProfiles> KeyLists;
    std::vector<MouseDpiLevel> DpiList;  // 6 levels
    std::vector<MouseLedColour> ColList; // 7 colours
    int CurSelDpi = 0, FireValue = 0, RateUsbValue = 3;
    int CurSelMode = 0, BrightnessValue = 0, FrequencyValue = 1;
    bool IsSymmetry = false;
    int DirectionSel = 0, BLedForCfgEn = 0;
    int SoundOptVisible = 0; // set by the page from "SoundOpt"
    bool CurTabType = false, CurStartFlag = false;
    int CurSoundMode = 2;
    int Version = 0;
    int CurProfile = 0;
    std::uint16_t Random = 0;

    // ---- key names (KeyNames.cpp) ----
    // Each entry of "MouseFunctionText" holds the list name and the shown
    // name in Simplified Chinese (texts 0 and 2) and in English (1 and 3).
    void LoadKeyNames(const nlohmann::json& languageDoc, KeyNameLanguage language = KeyNameLanguage::English);
    // Every key record's caption (the shown name of its code) and default
    // function (DefaultMouseFunction of its factory function and K_DEF).
    void RefreshKeyNames();
    DuiLib::CDuiString GetKeyName(int code) const;
    DuiLib::CDuiString GetKeyShowName(int code) const;
    std::map<int, std::pair<DuiLib::CDuiString, DuiLib::CDuiString>> KeyNames;

    // Copy of the macro store's groups (taken by the settings model).
    std::vector<MacroGroup> MacroGroups;
};

// "btn_MouseKey_Click<n>" -> n; -1 when the name has another form.
int MouseKeyNumber(const DuiLib::CDuiString& controlName);
// Leading decimal integer of a text, as the C library reads it (sign,
// digits, stops at the first other character; 0 when none; clamped to int).
int LeadingInt(std::wstring_view text);
