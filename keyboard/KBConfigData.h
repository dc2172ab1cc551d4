// Everything the program keeps about one keyboard: the tables that come
// with the model (default key table, extra keys, switch matrix, Fn-row and
// knob values, macro slot codes), four profiles of key assignments and
// Fn/knob/lock values, the current profile and the lighting settings.
//
// The tables are filled from the keyboard's folder
// ("./res/KeyboardDock/<DevFolder>", passed without a trailing separator):
// Config/KBconfig.ini, Config/ExtKeys.json; the user's settings live in
// Config/KBconfig.json (Config/ResetKBConfig.json has the same format).
//
// Every map keyed by text is ordered ordinally, wide character by wide
// character, so "0_10" sorts before "0_2".
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/dui/string/CDuiString.h"

inline constexpr int kKBProfileCount = 4;
inline constexpr int kKBMatrixRows = 8;
inline constexpr int kKBMatrixColumns = 20;
inline constexpr int kKBColourSlots = 7;
inline constexpr int kKBMacroSlots = 20;
// Code of a key that has no function assigned yet.
inline constexpr int kKBNoFunction = 11111;
// Extra keys carry codes from here on.
inline constexpr int kKBFirstExtKeyCode = 256;
// Position text of a key whose default code sits nowhere in the matrix.
inline constexpr const wchar_t* kKBNoPosition = L"Null1";

// True for the twenty macro slot codes 165..175 and 184..192.
bool IsKBMacroCode(int code);
// Slot 0..19 of a macro code; -1 for any other code.
int KBMacroSlotOfCode(int code);

// One key of the default key table and of every profile's key map.
struct KBKeyItem {
    int defaultCode = 0;         // the key's own function code
    int code = kKBNoFunction;    // function assigned in this profile
    DuiLib::CDuiString grpGuid;  // group of the bound macro, "" when none
    DuiLib::CDuiString macGuid;  // bound macro, "" when none
    DuiLib::CDuiString showText; // text the keyboard page shows
    DuiLib::CDuiString position; // "<row>_<column>" or "Null1"
};

// One entry of the Fn, knob and lock maps.
struct KBOtherKeyItem {
    int defaultValue = 0;    // the model's value from KBconfig.ini
    int value = 0;           // current value
    DuiLib::CDuiString text; // text the page shows for the value
};

// One extra key of a model: its own code (256 or above) and the keyboard
// function code that stands for it wherever a code of 0..255 is needed.
struct ExtKey {
    int number = 0;
    int map = 0;
};

// One lighting colour slot.
struct KBLedColour {
    int enabled = 0;
    std::uint32_t colour = 0; // 0xAARRGGBB
};

using KBKeyMap = std::map<DuiLib::CDuiString, KBKeyItem>;
using KBOtherKeyMap = std::map<DuiLib::CDuiString, KBOtherKeyItem>;
using ExtKeyMap = std::map<DuiLib::CDuiString, ExtKey>;
using KBTextIntMap = std::map<DuiLib::CDuiString, int>;

class KBConfigData {
public:
    // ---- Model tables (KBConfigTables.cpp) ----
    // Macro slot k (0..19) -> its function code.
    void InitMacroCodes();
    // The 160 matrix positions of Config/KBconfig.ini, then the extra keys.
    void ReadKeyMapIni(const DuiLib::CDuiString& devDir);
    // Config/ExtKeys.json; the extra keys are empty when the file is missing
    // or malformed (elements read before an error stay).
    void ReadExtKeys(const DuiLib::CDuiString& devDir);
    // The fixed rows, then one row per extra key (a name already present
    // keeps its row).
    void InitKeyTable();
    // Fn row and knobs of Config/KBconfig.ini; the lock switches are 0.
    void ReadFnIni(const DuiLib::CDuiString& devDir);
    // The other-key template, then four copies of it as the profiles'
    // other keys.
    void SetFnDefaults();
    // Sets every profile's other-key default value to the Fn value of the
    // same name (0 when there is none).
    void ApplyFnDefaultValues();
    // The default key table copied into each of the four profiles.
    void ResetProfileKeyMaps();

    // ---- KBconfig.json (KBConfigJson.cpp) ----
    // Each reader returns false when the file is missing or a JSON error
    // ended the read; what was assigned before the error stays.
    // The four profile key maps become copies of the default key table, also
    // when the file is missing; then "KBKey" and "KBKeyMacro" are applied.
    bool ReadKeyJson(const DuiLib::CDuiString& devDir);
    // "KBOtherKey" into the four profiles' other keys.
    bool ReadOtherKeyJson(const DuiLib::CDuiString& devDir);
    // "KBmain" and "KBled" of the file at the path.
    bool ReadMainLedJson(const DuiLib::CDuiString& path);
    // Reloads the default key table and applies "KBKey", "KBKeyMacro",
    // "KBmain" and "KBled" of a parsed document.
    bool FromJson(const nlohmann::json& document);
    // Config/KBconfig.json through FromJson; without the file the profiles
    // are copies of the default key table.
    bool LoadKBConfigJson(const DuiLib::CDuiString& devDir);
    void ToJson(nlohmann::json& document) const;
    // Writes the document (indent 4) atomically; false when it could not be
    // written (the old file then stays), with the cause in *error.
    [[nodiscard]] bool SaveJson(const DuiLib::CDuiString& path, std::string* error = nullptr) const;

    // ---- Profiles (KBConfigProfiles.cpp) ----
    // Position of every key: the ordinally first matrix text carrying the
    // key's default code, else "Null1"; the same in all four profiles.
    void AssignKeyPositions();
    // Every key of every profile back to its default code without a macro;
    // used-macro lists emptied.
    void ResetProfiles();
    // curporfile limited to 0..3.
    int CurrentProfile() const;

    // ---- Members ----
    std::vector<KBOtherKeyMap> m_OtherKeys; // per profile
    std::vector<KBKeyMap> m_ProfileKeys;    // per profile
    ExtKeyMap m_ExtKeys;
    std::vector<std::vector<int>> m_UsedMacros; // per profile: macro codes bound
    KBOtherKeyMap m_OtherKeyTemplate;
    KBKeyMap m_DefaultKeys;
    std::map<int, int> m_MacroCodes; // slot -> function code
    KBTextIntMap m_KeyMatrix;        // "<row>_<column>" -> code, 0 = no key
    KBTextIntMap m_FnValues;
    int ver = 0;
    int curporfile = 0;
    int siglecycle_ = 0;
    int colsel_ = 0;
    int curselmode = 0;
    int brightnessvalue = 0;
    int frequencyvalue = 0;
    bool issysmetry = false;
    int directionsel = 0;
    std::vector<KBLedColour> m_Colours;

private:
    void ApplyKeys(const nlohmann::json& document);
    void ApplyMainLed(const nlohmann::json& document);
};

// "<devDir>/<relative>" as a file-system path.
std::filesystem::path KBDeviceFile(const DuiLib::CDuiString& devDir, const wchar_t* relative);
