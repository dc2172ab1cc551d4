// A settings model with buttons of every function kind, macros of every loop
// mode, six DPI levels and lighting, for the register-image tests.
#pragma once

#include <string>

#include "mouse/MouseApply4th.h"

namespace mousefixture {

struct Step {
    std::uint8_t code, state;
    std::uint16_t x, y, delay;
};

inline MacroInfo Macro(const wchar_t* guid, std::uint8_t loop, std::uint16_t repeat,
                       std::initializer_list<Step> steps) {
    MacroInfo m;
    m.MacroGuid = guid;
    m.MacroName = guid;
    MacroStepTable& t = m.MacData;
    t.rptType = loop;
    t.macRpt = repeat;
    for (const Step& s : steps) {
        const int i = t.num++;
        t.macVal[i] = s.code;
        t.macSta[i] = s.state;
        t.extVal[i] = {s.x, s.y};
        t.macDly[i] = s.delay;
        if (s.code == 0xF6)
            ++t.numXY;
        if (s.code == 0xF7)
            ++t.numWhl;
        if (s.code == 0xF8)
            ++t.numCpi;
        if (s.code == 0xFA)
            ++t.numMedia;
    }
    return m;
}

// Binds button 0 of profile 0 to a preset macro of the most steps, each with
// a long delay: the image no longer fits the device memory.
inline void BindOversizedMacro(MouseApply4th& model) {
    MacroInfo big = Macro(L"big", 0, 1, {});
    big.MacData.num = kMacroMaxSteps;
    for (int i = 0; i < kMacroMaxSteps; ++i) {
        big.MacData.macVal[i] = 4;
        big.MacData.macSta[i] = 1;
        big.MacData.macDly[i] = 10000;
    }
    model.m_PresetMacros = {big};
    model.m_Kind[0][0] = 40;
}

// Profile 0: left click (with flag B), right click, media key, preset macro,
// store macro (loop 2), left-button macro (loop 1), recorded shortcut
// (loop 4), gun macro (loop 0), kind 49, a vanished macro, lighting key,
// DPI key. Profile 1: a loop-5 macro (played in software) and the loop-2
// macro as a left-button fire macro.
inline void Fill(MouseApply4th& m) {
    m.m_CurProfile = 0;
    m.m_CustomIdEn = 1;
    m.m_CustomVid = 0x1234;
    m.m_CustomPid = 0x5678;
    m.DEV_STRING = L"Demo";
    m.DEV_STRING_EN = 1;
    m.MANU_STRING = L"ACME";
    m.MANU_STRING_EN = 1;
    m.SEN_ANG = 2;
    m.m_DpiCode = {1, 3, 5, 0x11, 0x15, 9};
    m.m_DpiEn = {1, 1, 1, 1, 0, 0};
    m.m_CurDpi = 2;
    m.m_FireValue = 800;
    m.m_LedMode = 3;
    m.m_SpeedReg = 2;
    for (int c = 0; c < kMouseLedColours; ++c)
        m.m_LedCol[c] = {c, 15 - c, 7};
    m.m_LedColMask = 0x55;
    m.m_RateCode = 0;
    m.m_Direction = 1;
    m.m_Symmetry = 1;
    m.m_BrightReg = 5;
    m.LOG_LED_SPEED_BRIGHT = 1;
    m.LOG_LED_EN = 1;
    m.CFGA_EN = 1;
    m.CFGB_EN = 1;
    m.CFGD_EN = 1;
    m.BIG_MODE_SW_LOC = 1;
    m.MODE_INDICATOR_EN = 1;
    m.STARTUP_LED_EN = 1;
    m.BLedForCfgEn = 1;
    m.randomNum = 0xBEEF;
    for (int p = 0; p < kMouseProfiles; ++p) {
        m.m_CfgLed[p] = {};
        m.m_CfgLed[p][0] = 1;
        for (int i = 1; i <= 7; ++i)
            m.m_CfgLed[p][i] = static_cast<std::uint8_t>(p * 10 + i);
    }
    m.m_BootLed = {};
    m.m_BootLed[0] = 1;
    for (int i = 1; i <= 7; ++i)
        m.m_BootLed[i] = static_cast<std::uint8_t>(40 + i);
    for (int k = 0; k < kMouseSlots; ++k)
        m.m_MacCorIndex[0][k] = k % 7;

    m.m_PresetMacros = {Macro(L"P", 0, 3, {{0x04, 1, 0, 0, 10}, {0x04, 2, 0, 0, 300}})};
    MacroGroup group;
    group.GrpGuid = L"G1";
    group.Macros = {Macro(L"M2", 2, 0, {{0xF6, 5, 3, 4, 0}}), Macro(L"M5", 5, 1, {{0x05, 1, 0, 0, 1}})};
    group.Macros[0].MacData.YStepEn = 1;
    group.Macros[0].MacData.YStep = 3;
    m.m_MacroGroups = {group};
    m.m_LeftMacros = {Macro(L"L1", 1, 0, {{0xF7, 7, 1, 0, 20}})};
    m.m_ShortcutMacros[0][6] = Macro(L"S4", 4, 2, {{0xF8, 9, 2, 0, 5}, {0xFA, 11, 0xE9, 0, 254}});
    m.m_GunMacros = {Macro(L"G0", 0, 1, {{0xF1, 1, 0, 0, 50}, {0xF1, 2, 0, 0, 12000}})};
    m.m_GunIndex = 0;

    const int kinds[kMouseButtons] = {1, 2, 34, 40, 50, 60, 100, 150, 49, 50, 16, 6};
    for (int k = 0; k < kMouseButtons; ++k)
        m.m_Kind[0][k] = kinds[k];
    m.m_FlagB[0][0] = 1;
    m.m_GrpGuid[0][4] = L"G1";
    m.m_MacGuid[0][4] = L"M2";
    m.m_GrpGuid[0][9] = L"G1";
    m.m_MacGuid[0][9] = L"gone";
    m.m_Kind[1][0] = 50;
    m.m_GrpGuid[1][0] = L"G1";
    m.m_MacGuid[1][0] = L"M5";
    m.m_Kind[1][1] = 50;
    m.m_GrpGuid[1][1] = L"G1";
    m.m_MacGuid[1][1] = L"M2";
    m.m_LeftValEn[1][1] = 1;
}

} // namespace mousefixture
