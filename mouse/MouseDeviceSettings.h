// What the settings model holds of one mouse: everything the mouse's own
// settings record gives it (feature flags, lighting blocks and texts of its
// DeviceFeature.ini; keys, DPI levels, polling, lighting and profile of its
// MouseConfig.json; the macro groups bound by its keys), the key map
// prepared from them, and the fixed fields of its image. The defaults are
// those of a model that has seen no mouse yet.
//
// The model (MouseApply4th) takes all of it afresh from each record it
// loads, so a mouse never keeps a value of the mouse loaded before it: a
// key slot past its button count, a DPI level or colour its record lacks.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "macro/MacroRecords.h"
#include "mouse/MouseConfigData.h"
#include "mouse/MouseFeatureFlags.h"
#include "platform/dui/string/CDuiString.h"

inline constexpr int kMouseSlots = 14;   // device key slots per profile
inline constexpr int kMouseButtons = 12; // configurable slots 0..11

struct MouseDeviceSettings : MouseFeatureFlags {
    // ---- macro groups the keys bind (the record's copy of the store) ----
    std::vector<MacroGroup> m_MacroGroups;

    // ---- identity flag: set by the writer from the ids the mouse reports ----
    int m_CustomIdEn = 0;

    // ---- profile, random number, current DPI level ----
    std::uint8_t m_CurProfile = 1;
    std::uint16_t randomNum = 0;
    std::uint8_t m_CurDpi = 0;

    // ---- DPI levels, polling, fire rate and lighting ----
    std::array<std::array<int, 3>, kMouseDpiLevels> m_DpiCol{
        {{0, 0, 15}, {15, 15, 0}, {0, 15, 7}, {15, 0, 15}, {0, 15, 15}, {15, 0, 0}}}; // colour nibbles (R, G, B)
    std::array<std::uint8_t, kMouseDpiLevels> m_DpiEn{1, 1, 1, 1, 1, 1};
    std::array<std::uint8_t, kMouseDpiLevels> m_DpiCode{5, 5, 5, 5, 5, 5};
    std::uint8_t m_RateCode = 7;
    int m_FireValue = 0;
    int m_DevKind = 0; // generation of an older device, for the direct commands
    int m_LedMode = 0;
    std::array<int, kMouseLedColours> m_LedColEn{};
    std::array<std::array<int, 3>, kMouseLedColours> m_LedCol{};
    int m_BrightReg = 0;
    int m_SpeedReg = 0;
    int m_Symmetry = 0;
    int m_Direction = 0;

    // ---- key slots: flags, function kinds, macro bindings and texts ----
    // Flag A is set for buttons 0 to 6 of every profile.
    std::array<std::array<int, kMouseButtons>, kMouseProfiles> m_FlagA{{{1, 1, 1, 1, 1, 1, 1},
                                                                        {1, 1, 1, 1, 1, 1, 1},
                                                                        {1, 1, 1, 1, 1, 1, 1},
                                                                        {1, 1, 1, 1, 1, 1, 1}}};
    std::array<std::array<std::uint8_t, kMouseButtons>, kMouseProfiles> m_FlagB{};
    std::array<std::array<int, kMouseSlots>, kMouseProfiles> m_Kind{};
    std::array<std::array<int, kMouseSlots>, kMouseProfiles> m_LeftValEn{};
    std::array<std::array<int, kMouseSlots>, kMouseProfiles> m_MacCorIndex{};
    std::array<std::array<DuiLib::CDuiString, kMouseSlots>, kMouseProfiles> m_SlotText1;
    std::array<std::array<DuiLib::CDuiString, kMouseSlots>, kMouseProfiles> m_SlotText2;
    std::array<std::array<DuiLib::CDuiString, kMouseSlots>, kMouseProfiles> m_GrpGuid;
    std::array<std::array<DuiLib::CDuiString, kMouseSlots>, kMouseProfiles> m_MacGuid;

    // ---- prepared key map: consumer usages and device key codes ----
    std::array<std::array<int, kMouseSlots>, kMouseProfiles> m_Consumer{};
    std::array<std::array<std::uint8_t, kMouseSlots>, kMouseProfiles> m_KeyCode{};

    // ---- custom identity ----
    int m_CustomVid = 0x30FA;
    int m_CustomPid = 0x1040;
    DuiLib::CDuiString m_CustomName;

    // ---- device feature flags: the MouseFeatureFlags base, and the texts ----
    int DPI_LHOLD_NONE = 0; // none of the three DPI_LHOLD flags is set
    DuiLib::CDuiString DEV_STRING, MANU_STRING;

    // ---- lighting blocks ----
    LedBlock m_BootLed{};
    std::array<LedBlock, kMouseProfiles> m_CfgLed{};

    // ---- lighting registers (SetRegValue) and the colour mask ----
    std::uint8_t m_LedModeReg = 0;
    std::uint8_t m_Mode12 = 0;
    std::uint8_t m_SpeedOr7 = 0;
    std::uint8_t m_LedColMask = 0;
    int BLedForCfgEn = 0;

    // ---- image constants: first stage, delay cap, descriptor parameters ----
    int m_FirstStage = 1;
    int m_DelayCap = 10000;
    std::array<int, kMouseProfiles * kMouseSlots> m_DescParam{};

    // ---- extra key slots 12 and 13 of each profile ----
    std::array<std::uint8_t, kMouseProfiles> m_ExtraA12{}, m_ExtraA13{};
    std::array<std::uint8_t, kMouseProfiles> m_ExtraB12{}, m_ExtraB13{};
    std::array<std::uint8_t, kMouseProfiles> m_ExtraC12{}, m_ExtraC13{};
    std::array<int, kMouseProfiles> m_ExtraKind12{}, m_ExtraKind13{};
};
