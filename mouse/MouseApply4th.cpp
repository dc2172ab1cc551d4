/*
 * Fills the register-ready settings of MouseApply4th from a mouse's settings record, derives the
 * lighting-mode registers and loads the macro list files. LoadFromConfig first resets the
 * MouseDeviceSettings part and then takes the feature part through TakeFeatures. It then copies
 * keys, DPI levels, polling and lighting into the device fields. The macro lists, the command
 * channel and the owner window are outside that reset, so they persist across loads.
 */
#include "mouse/MouseApply4th.h"

#include <algorithm>

#include "core/Edition.h"
#include "device/LightingLevels.h"
#include "macro/MacroStore.h"
#include "mouse/DpiGears.h"
#include "platform/win/ProgramPaths.h"

std::array<int, 3> ColourNibbles(int rgb) {
    const auto colour = static_cast<std::uint32_t>(rgb);
    return {InvertedLevel(colour, kRedShift), InvertedLevel(colour, kGreenShift),
            InvertedLevel(colour, kBlueShift)};
}

namespace {

// Report interval in milliseconds minus 1, from the saved polling value.
std::uint8_t PollingCode(int rateValue) {
    // Example: saved 3 gives 0 (1 ms), 2 gives 1 (2 ms), 1 gives 3 (4 ms), and any other value
    // gives 7 (8 ms).
    switch (rateValue) {
    case 3:
        return 0;
    case 2:
        return 1;
    case 1:
        return 3;
    default:
        return 7;
    }
}

} // namespace

MouseApply4th::MouseApply4th(const EditionProfile& edition) : m_FindDev(edition) {}

MouseApply4th::~MouseApply4th() = default;

void MouseApply4th::LoadFromConfig(MouseConfigData config) {
    // The model may have held another mouse: key slots past this one's
    // buttons, DPI levels and colours its record lacks start from the
    // defaults, not from that mouse.
    static_cast<MouseDeviceSettings&>(*this) = MouseDeviceSettings{};
    TakeFeatures(config);
    // config arrives by value, so moving its groups out leaves the caller's record untouched.
    m_MacroGroups = std::move(config.MacroGroups);
    m_CurProfile = static_cast<std::uint8_t>(
        (config.CurProfile >= 0 && config.CurProfile < kMouseProfiles) ? config.CurProfile : 0);

    struct KeyTake {
        int code = 0, macCor = 0, leftValEn = 0;
        DuiLib::CDuiString grp, mac;
    };
    // Keys are first gathered by UI button number so the K_MAP pass can index them. A button
    // missing from a profile's list stays at code 0 with empty GUIDs.
    std::array<std::array<KeyTake, kMouseUiKeys>, kMouseProfiles> keys{};
    for (int p = 0; p < kMouseProfiles; ++p) {
        for (const auto& [name, key] : config.KeyLists[p]) {
            const int i = MouseKeyNumber(name);
            if (i < 0 || i >= kMouseUiKeys)
                continue;
            // A key of function 8 is stored as kind 60; every other code is kept as is.
            keys[p][i] = {key.Code == 8 ? 60 : key.Code, key.MacCorIndex, key.LeftValEn, key.GrpGuid,
                          key.MacGuid};
        }
    }
    // Only the first KeyNum UI buttons reach a device slot, so button 12, which has no K_MAP
    // entry, never does here.
    const int keyNum = std::clamp(config.KeyNum, 0, kMouseMappedKeys);
    for (int p = 0; p < kMouseProfiles; ++p) {
        for (int i = 0; i < keyNum; ++i) {
            const int map = config.K_MAP[i];
            if (map < 1 || map > kMouseButtons)
                continue;
            // Example: K_MAP[2] = 5 puts UI button 2's function into slot 4. When two buttons name
            // the same slot, the later button wins.
            const int slot = map - 1;
            const KeyTake& take = keys[p][i];
            m_Kind[p][slot] = take.code;
            m_MacCorIndex[p][slot] = take.macCor;
            m_LeftValEn[p][slot] = take.leftValEn;
            m_GrpGuid[p][slot] = take.grp;
            m_MacGuid[p][slot] = take.mac;
        }
    }

    m_CurDpi = static_cast<std::uint8_t>(
        (config.CurSelDpi >= 0 && config.CurSelDpi < kMouseDpiLevels) ? config.CurSelDpi : 0);
    m_RateCode = PollingCode(config.RateUsbValue);
    m_FireValue = config.FireValue;

    // Levels past the record's list keep the defaults from the reset.
    for (int i = 0; i < kMouseDpiLevels && i < static_cast<int>(config.DpiList.size()); ++i) {
        const MouseDpiLevel& level = config.DpiList[i];
        m_DpiEn[i] = level.Enable != 0 ? 1 : 0;
        // Whether Value is a gear number or a line code depends on the edition and the gear map
        // (DpiGears.cpp).
        m_DpiCode[i] = DpiGearCode(config, Edition(), level.Value);
        m_DpiCol[i] = ColourNibbles(level.Colour);
    }

    m_LedMode = config.CurSelMode;
    // Brightness is stored inverted: a saved 7 writes 0 and a saved 0 writes 7.
    m_BrightReg = 7 - config.BrightnessValue;
    // A saved frequency of 1 writes speed register 0.
    m_SpeedReg = config.FrequencyValue - 1;
    m_Symmetry = config.IsSymmetry ? 1 : 0;
    m_Direction = config.DirectionSel;
    BLedForCfgEn = config.BLedForCfgEn;

    int mask = 0;
    for (int c = 0; c < kMouseLedColours && c < static_cast<int>(config.ColList.size()); ++c) {
        m_LedColEn[c] = config.ColList[c].Enable;
        m_LedCol[c] = ColourNibbles(config.ColList[c].Colour);
        // Bit c carries colour c's switch: with switches 1, 0, 1 on the first three colours the
        // mask is 5.
        mask += m_LedColEn[c] << c;
    }
    m_LedColMask = static_cast<std::uint8_t>(mask);
}

LightingRegisters DerivedLightingRegisters(LightingRegisters now, int mode, int speed) {
    // Modes 0 to 11 write their own number. Mode 12 is written as mode 1 with the mode12 flag.
    // Mode 13 keeps the mode register and forces the speed to 7. Any other mode returns the
    // registers unchanged.
    if (mode >= 0 && mode <= 11) {
        now.modeReg = static_cast<std::uint8_t>(mode);
        now.mode12 = 0;
        now.speedOr7 = static_cast<std::uint8_t>(speed);
    } else if (mode == 12) {
        now.modeReg = 1;
        now.mode12 = 1;
        now.speedOr7 = static_cast<std::uint8_t>(speed);
    } else if (mode == 13) {
        now.mode12 = 0;
        now.speedOr7 = 7;
    }
    return now;
}

void MouseApply4th::SetRegValue(int mode, int speed) {
    const LightingRegisters derived =
        DerivedLightingRegisters({m_LedModeReg, m_Mode12, m_SpeedOr7}, mode, speed);
    m_LedModeReg = derived.modeReg;
    m_Mode12 = derived.mode12;
    m_SpeedOr7 = derived.speedOr7;
}

void MouseApply4th::TakeFeatures(const MouseConfigData& config) {
    // Only the MouseFeatureFlags base is assigned from the record. DPI_LHOLD_NONE is derived after
    // that, so it reflects the new flags.
    static_cast<MouseFeatureFlags&>(*this) = config;
    // 1 only when none of the three long-hold DPI switches is on.
    DPI_LHOLD_NONE =
        (DPI_LHOLD_LED_ONOFF_EN == 0 && DPI_LHOLD_LED_MODE_CHG_EN == 0 && DPI_LHOLD_CFG_CHG_EN == 0) ? 1 : 0;
    m_CfgLed = config.CfgLed;
    m_BootLed = config.BootLed;
    DEV_STRING = config.DevString;
    MANU_STRING = config.ManuString;
}

void MouseApply4th::LoadShortcutPresets() {
    // Each load replaces the whole list.
    m_PresetMacros = MacroStore::LoadMacroListJson(
        DuiLib::CDuiString(win::ProgramPathW(L"./res/MouseDock/ShortCutMac.json")));
}

void MouseApply4th::LoadLeftButtonMacros() {
    m_LeftMacros = MacroStore::LoadMacroListJson(
        DuiLib::CDuiString(win::ProgramPathW(L"./res/MouseDock/CustomMac.json")));
}

void MouseApply4th::LoadMacroPresets() {
    // Loads the same two lists as the single loaders, then the gun macros that kinds from
    // kMouseFirstGunKind bind.
    LoadShortcutPresets();
    LoadLeftButtonMacros();
    m_GunMacros =
        MacroStore::LoadMacroListJson(DuiLib::CDuiString(win::ProgramPathW(L"./res/MouseDock/PUBG.json")));
}
