// The model tables of a keyboard: default key table, extra keys, switch
// matrix, Fn-row and knob values, other-key template and macro slot codes.
#include <iostream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "core/SettingsFile.h"
#include "keyboard/KBConfigData.h"
#include "platform/win/JsonNumber.h"
#include "platform/win/Profile.h"
#include "platform/win/Text.h"

using DuiLib::CDuiString;

namespace {

// One row of the built-in key table: a key's control name and its default function code.
struct DefaultKeyRow {
    const wchar_t* name;
    int code;
};

// Every key button of the keyboard page with its own function code (HID
// keyboard usages; 240 lighting on/off and 241 Fn are the program's codes).
constexpr DefaultKeyRow kDefaultKeyRows[] = {
    {L"btn_KBKey_Esc", 41},
    {L"btn_KBKey_F1", 58},
    {L"btn_KBKey_F2", 59},
    {L"btn_KBKey_F3", 60},
    {L"btn_KBKey_F4", 61},
    {L"btn_KBKey_F5", 62},
    {L"btn_KBKey_F6", 63},
    {L"btn_KBKey_F7", 64},
    {L"btn_KBKey_F8", 65},
    {L"btn_KBKey_F9", 66},
    {L"btn_KBKey_F10", 67},
    {L"btn_KBKey_F11", 68},
    {L"btn_KBKey_F12", 69},
    {L"btn_KBKey_PrintSc", 70},
    {L"btn_KBKey_Scroll", 71},
    {L"btn_KBKey_Pause", 72},
    {L"btn_KBKey_Wave", 53},
    {L"btn_KBKey_1", 30},
    {L"btn_KBKey_2", 31},
    {L"btn_KBKey_3", 32},
    {L"btn_KBKey_4", 33},
    {L"btn_KBKey_5", 34},
    {L"btn_KBKey_6", 35},
    {L"btn_KBKey_7", 36},
    {L"btn_KBKey_8", 37},
    {L"btn_KBKey_9", 38},
    {L"btn_KBKey_0", 39},
    {L"btn_KBKey_UnderLine", 45},
    {L"btn_KBKey_AddEqual", 46},
    {L"btn_KBKey_Back", 42},
    {L"btn_KBKey_Insert", 73},
    {L"btn_KBKey_Home", 74},
    {L"btn_KBKey_Pgup", 75},
    {L"btn_KBKey_NumLock", 83},
    {L"btn_KBKey_KeyPadDivide", 84},
    {L"btn_KBKey_KeyPadMulti", 85},
    {L"btn_KBKey_KeyPadSub", 86},
    {L"btn_KBKey_Tab", 43},
    {L"btn_KBKey_Q", 20},
    {L"btn_KBKey_W", 26},
    {L"btn_KBKey_E", 8},
    {L"btn_KBKey_R", 21},
    {L"btn_KBKey_T", 23},
    {L"btn_KBKey_Y", 28},
    {L"btn_KBKey_U", 24},
    {L"btn_KBKey_I", 12},
    {L"btn_KBKey_O", 18},
    {L"btn_KBKey_P", 19},
    {L"btn_KBKey_LBrace", 47},
    {L"btn_KBKey_RBrace", 48},
    {L"btn_KBKey_Enter", 40},
    {L"btn_KBKey_Delete", 76},
    {L"btn_KBKey_End", 77},
    {L"btn_KBKey_Pgdn", 78},
    {L"btn_KBKey_KeyPad7", 95},
    {L"btn_KBKey_KeyPad8", 96},
    {L"btn_KBKey_KeyPad9", 97},
    {L"btn_KBKey_KeyPadAdd", 87},
    {L"btn_KBKey_Caps", 57},
    {L"btn_KBKey_A", 4},
    {L"btn_KBKey_S", 22},
    {L"btn_KBKey_D", 7},
    {L"btn_KBKey_F", 9},
    {L"btn_KBKey_G", 10},
    {L"btn_KBKey_H", 11},
    {L"btn_KBKey_J", 13},
    {L"btn_KBKey_K", 14},
    {L"btn_KBKey_L", 15},
    {L"btn_KBKey_Semi", 51},
    {L"btn_KBKey_Quo", 52},
    {L"btn_KBKey_Vertical", 49},
    {L"btn_KBKey_KeyPad4", 92},
    {L"btn_KBKey_KeyPad5", 93},
    {L"btn_KBKey_KeyPad6", 94},
    {L"btn_KBKey_LShift", 225},
    {L"btn_KBKey_Z", 29},
    {L"btn_KBKey_X", 27},
    {L"btn_KBKey_C", 6},
    {L"btn_KBKey_V", 25},
    {L"btn_KBKey_B", 5},
    {L"btn_KBKey_N", 17},
    {L"btn_KBKey_M", 16},
    {L"btn_KBKey_LAngle", 54},
    {L"btn_KBKey_RAngle", 55},
    {L"btn_KBKey_Question", 56},
    {L"btn_KBKey_RShift", 229},
    {L"btn_KBKey_Up", 82},
    {L"btn_KBKey_KeyPad1", 89},
    {L"btn_KBKey_KeyPad2", 90},
    {L"btn_KBKey_KeyPad3", 91},
    {L"btn_KBKey_KeyPadEnter", 88},
    {L"btn_KBKey_LCtrl", 224},
    {L"btn_KBKey_LWin", 227},
    {L"btn_KBKey_LAlt", 226},
    {L"btn_KBKey_Space", 44},
    {L"btn_KBKey_RAlt", 230},
    {L"btn_KBKey_Fn", 241},
    {L"btn_KBKey_Light", 240},
    {L"btn_KBKey_RCtrl", 228},
    {L"btn_KBKey_Left", 80},
    {L"btn_KBKey_Down", 81},
    {L"btn_KBKey_Right", 79},
    {L"btn_KBKey_KeyPad0", 98},
    {L"btn_KBKey_KeyPadPoint", 99},
};
// The build fails if a row is added or removed without updating this count.
static_assert(std::size(kDefaultKeyRows) == 104);

// Letter keys whose code starts equal to their default code.
constexpr const wchar_t* kPreassignedKeys[] = {
    L"btn_KBKey_A", L"btn_KBKey_D", L"btn_KBKey_E", L"btn_KBKey_F",
    L"btn_KBKey_G", L"btn_KBKey_H", L"btn_KBKey_I",
};

// Compares string contents, not pointers, so any wide string equal to a listed name matches.
bool IsPreassigned(const wchar_t* name) {
    for (const wchar_t* key : kPreassignedKeys)
        if (std::wstring_view(key) == name)
            return true;
    return false;
}

// One INI per device directory holds both the switch matrix and the Fn-row and knob values.
std::filesystem::path KeyMapIni(const CDuiString& devDir) {
    return KBDeviceFile(devDir, L"/Config/KBconfig.ini");
}

constexpr std::wstring_view kIniSection = L"KBconfig";

} // namespace

// Appends the relative part to the directory as wide text, then converts the whole to UTF-8 before
// building the path.
std::filesystem::path KBDeviceFile(const CDuiString& devDir, const wchar_t* relative) {
    return std::filesystem::path(win::WideToUtf8((devDir + relative).str()));
}

bool IsKBMacroCode(int code) {
    return KBMacroSlotOfCode(code) >= 0;
}

// Two code ranges map onto consecutive slots. Codes 165..175 give slots 0..10 and 184..192 give
// slots 11..19, so code 186 gives 186 - 173 = 13. Any other code gives -1.
int KBMacroSlotOfCode(int code) {
    if (code >= 165 && code <= 175)
        return code - 165;
    if (code >= 184 && code <= 192)
        return code - 173;
    return -1;
}

void KBConfigData::InitMacroCodes() {
    m_MacroCodes.clear();
    // This is the inverse of KBMacroSlotOfCode: slot 10 gets 175 and slot 11 gets 184.
    for (int slot = 0; slot < kKBMacroSlots; ++slot)
        m_MacroCodes[slot] = slot <= 10 ? 165 + slot : 173 + slot;
}

// Every cell of the kKBMatrixRows by kKBMatrixColumns grid gets an entry under "row_column" (0
// where the INI has none), so later lookups never miss a cell.
void KBConfigData::ReadKeyMapIni(const CDuiString& devDir) {
    m_KeyMatrix.clear();
    const win::ProfileSnapshot ini(KeyMapIni(devDir)); // read once for every key
    for (int row = 0; row < kKBMatrixRows; ++row) {
        for (int column = 0; column < kKBMatrixColumns; ++column) {
            const std::wstring key = std::to_wstring(row) + L"_" + std::to_wstring(column);
            m_KeyMatrix[CDuiString(key)] = ini.GetInt(kIniSection, key, 0);
        }
    }
    // Extra keys are read here so that InitKeyTable, which appends them to the default table, can
    // see them. Calling InitKeyTable before this leaves them out.
    ReadExtKeys(devDir);
}

void KBConfigData::ReadExtKeys(const CDuiString& devDir) {
    // Cleared first, so a missing or unreadable file leaves no extra keys.
    m_ExtKeys.clear();
    std::string parseError;
    const auto document =
        settingsfile::ReadJsonFile(KBDeviceFile(devDir, L"/Config/ExtKeys.json"), &parseError);
    if (!document) {
        // Only a non-empty parse message is printed.
        if (!parseError.empty())
            std::cout << parseError << std::endl;
        return;
    }
    try {
        // A document of any other shape is ignored without a message.
        if (!document->is_object() || !document->contains("ExtKeys") || !document->at("ExtKeys").is_array())
            return;
        for (const auto& element : document->at("ExtKeys")) {
            // A missing or mistyped field makes at() or get() throw, which ends the whole loop;
            // keys added before it stay.
            const auto name = CDuiString(win::Utf8ToWide(element.at("name").get<std::string>()));
            ExtKey key{win::JsonNumberAs<int>(element.at("number")),
                       win::JsonNumberAs<int>(element.at("map"))};
            // An extra key needs a code of its own above the keyboard's codes
            // and a keyboard code (one byte) to stand for it.
            if (key.number < kKBFirstExtKeyCode || key.map < 0 || key.map > 255) {
                std::cout << "ExtKeys.json: extra key out of range skipped" << std::endl;
                continue;
            }
            m_ExtKeys.emplace(name, key);
        }
    } catch (const nlohmann::json::exception& e) {
        std::cout << e.what() << std::endl;
    }
}

// Builds the default table that every profile is copied from. m_ExtKeys must be read first,
// because extra keys are appended from it.
void KBConfigData::InitKeyTable() {
    m_DefaultKeys.clear();
    for (const auto& row : kDefaultKeyRows) {
        KBKeyItem item;
        item.defaultCode = row.code;
        // Only the listed keys start with their default function; every other built-in key starts
        // as kKBNoFunction.
        item.code = IsPreassigned(row.name) ? row.code : kKBNoFunction;
        m_DefaultKeys.emplace(CDuiString(row.name), item);
    }
    for (const auto& [name, ext] : m_ExtKeys) {
        KBKeyItem item;
        // An extra key's default code is its own number, not the keyboard byte it maps to. Its
        // code keeps KBKeyItem's default.
        item.defaultCode = ext.number;
        m_DefaultKeys.emplace(name, item);
    }
}

// Fn-row values come from the same INI section as the matrix, with 0 for any missing key.
void KBConfigData::ReadFnIni(const CDuiString& devDir) {
    m_FnValues.clear();
    const win::ProfileSnapshot ini(KeyMapIni(devDir)); // read once for every key
    for (int i = 1; i <= 12; ++i) {
        const std::wstring key = L"FN_F" + std::to_wstring(i);
        m_FnValues[CDuiString(key)] = ini.GetInt(kIniSection, key, 0);
    }
    const int scroll0 = ini.GetInt(kIniSection, L"SCROLL0", 0);
    const int scroll1 = ini.GetInt(kIniSection, L"SCROLL1", 0);
    // Each knob value is stored under both its control name and its INI key. ApplyFnDefaultValues
    // looks values up by the control names.
    m_FnValues[L"btn_scr0"] = scroll0;
    m_FnValues[L"SCROLL0"] = scroll0;
    m_FnValues[L"btn_scr1"] = scroll1;
    m_FnValues[L"SCROLL1"] = scroll1;
    // The three lock switches are never read from the INI and always start at 0.
    m_FnValues[L"btn_KB_AltF4En"] = 0;
    m_FnValues[L"btn_KB_WinAppEn"] = 0;
    m_FnValues[L"btn_KB_AllKeyEn"] = 0;
}

// Builds the per-profile template of Fn-row, knob and lock entries, then replaces every profile's
// entries with copies of it, dropping any values they held.
void KBConfigData::SetFnDefaults() {
    m_OtherKeyTemplate.clear();
    m_OtherKeyTemplate.emplace(L"btn_scr0", KBOtherKeyItem{});
    m_OtherKeyTemplate.emplace(L"btn_scr1", KBOtherKeyItem{});
    for (int i = 1; i <= 12; ++i)
        m_OtherKeyTemplate.emplace(CDuiString(L"FN_F" + std::to_wstring(i)), KBOtherKeyItem{});
    for (const wchar_t* lock : {L"btn_KB_AltF4En", L"btn_KB_WinAppEn", L"btn_KB_AllKeyEn"})
        m_OtherKeyTemplate.emplace(lock, KBOtherKeyItem{0, 0, L"Null"});
    m_OtherKeys.assign(kKBProfileCount, m_OtherKeyTemplate);
}

// ReadFnIni and SetFnDefaults must run first. Each entry's default value comes from m_FnValues
// under the same name, or 0 when absent, so FN_F3 takes the INI's FN_F3.
void KBConfigData::ApplyFnDefaultValues() {
    for (auto& profile : m_OtherKeys) {
        for (auto& [name, item] : profile) {
            const auto found = m_FnValues.find(name);
            item.defaultValue = found == m_FnValues.end() ? 0 : found->second;
        }
    }
}

void KBConfigData::ResetProfileKeyMaps() {
    // Each profile gets a full copy of m_DefaultKeys, which loses its codes, macro bindings and
    // positions. Positions are set only in the profile maps, so AssignKeyPositions must run again
    // afterwards.
    m_ProfileKeys.assign(kKBProfileCount, m_DefaultKeys);
}
