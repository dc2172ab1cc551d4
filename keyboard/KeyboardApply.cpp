// The keyboard device object's settings side: device flags from
// Config/Config.ini and the copy of the page's settings taken before a write.
#include "keyboard/KeyboardApply.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <optional>
#include <string>

#include "device/LightingLevels.h"
#include "macro/MacroStore.h"
#include "platform/win/Profile.h"

using DuiLib::CDuiString;

namespace {

// The value as a fixed-size Windows buffer of `bufferChars` characters
// would hold it (one character goes to the terminating zero).
std::wstring ProfileText(const wchar_t* section, const wchar_t* key, const std::filesystem::path& file,
                         std::size_t bufferChars) {
    std::wstring text = win::GetPrivateProfileString(section, key, L"", file);
    if (text.size() > bufferChars - 1)
        text.resize(bufferChars - 1);
    return text;
}

// Leading decimal integer (blanks and a sign allowed); 0 without digits.
int LeadingInt(const std::wstring& text) {
    const long value = std::wcstol(text.c_str(), nullptr, 10);
    if (value > INT32_MAX || value < INT32_MIN)
        return 0;
    return static_cast<int>(value);
}

struct MatrixCell {
    int row = 0;
    int column = 0;
};

std::optional<int> DecimalNumber(std::wstring_view text) {
    if (text.empty() || text.size() > 4)
        return std::nullopt;
    int value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            return std::nullopt;
        value = value * 10 + (c - L'0');
    }
    return value;
}

// "<row>_<column>" inside the matrix; nothing for "Null1" or any other text.
std::optional<MatrixCell> ParsePosition(const CDuiString& position) {
    const std::wstring_view text = position.str();
    const auto split = text.find(L'_');
    if (split == std::wstring_view::npos)
        return std::nullopt;
    const auto row = DecimalNumber(text.substr(0, split));
    const auto column = DecimalNumber(text.substr(split + 1));
    if (!row || !column || *row >= kKBMatrixRows || *column >= kKBMatrixColumns)
        return std::nullopt;
    return MatrixCell{*row, *column};
}

// The one-byte code the keyboard takes for a function code: codes 0..255 as
// they are, an extra key's code through its map; nothing for anything else.
std::optional<int> DeviceCode(int code, const ExtKeyMap& extKeys) {
    if (code >= 0 && code <= 255)
        return code;
    if (code >= kKBFirstExtKeyCode) {
        for (const auto& [name, ext] : extKeys)
            if (ext.number == code)
                return ext.map;
    }
    return std::nullopt;
}

// "FN_F1" .. "FN_F12".
bool IsFnRowKey(const CDuiString& name) {
    const std::wstring_view text = name.str();
    if (!text.starts_with(L"FN_F"))
        return false;
    const auto number = DecimalNumber(text.substr(4));
    return number && *number >= 1 && *number <= 12;
}

std::optional<KBMacroSlot> FindMacro(const std::vector<MacroGroup>& groups, const CDuiString& grpGuid,
                                     const CDuiString& macGuid) {
    if (grpGuid.IsEmpty() || macGuid.IsEmpty())
        return std::nullopt;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (groups[g].GrpGuid != grpGuid)
            continue;
        for (std::size_t m = 0; m < groups[g].Macros.size(); ++m)
            if (groups[g].Macros[m].MacroGuid == macGuid)
                return KBMacroSlot{static_cast<int>(g), static_cast<int>(m)};
    }
    return std::nullopt;
}

int FlagMask(const std::array<int, 12>& flags) {
    int mask = 0;
    for (int k = 0; k < 12; ++k)
        mask |= (flags[k] ? 1 : 0) << k;
    return mask;
}

} // namespace

KeyboardApply::KeyboardApply(const EditionProfile& edition) : m_FindDev(edition) {
    ClearRecordDefaults();
}

void KeyboardApply::ClearRecordDefaults() {
    m_SelColour = 0;
    m_ColourEnable.fill(1);
    m_Red.fill(0);
    m_Green.fill(0);
    m_Blue.fill(0);
    m_Scr0 = 0;
    m_Scr1 = 0;
    m_FnKeys.fill(0);
    m_AltF4En = 0;
    m_WinAppEn = 0;
    m_AllKeyEn = 0;
}

void KeyboardApply::ReadDevConfig(const CDuiString& devDir) {
    // The keyboard shown now: its own flags, and the mode last written to
    // it (none yet: its first image starts from the effect flags), never
    // those of the keyboard shown before.
    if (!(devDir == m_DevDir)) {
        m_DevDir = devDir;
        const auto written = m_WrittenModes.find(devDir.str());
        m_ModeNibbles = written != m_WrittenModes.end() ? written->second : std::array<std::uint8_t, 3>{};
    }
    const auto file = KBDeviceFile(devDir, L"/Config/Config.ini");
    // A value outside the table gives the capacity of a keyboard that says
    // nothing of its own.
    m_Capacity = kKeyboardDefaultCapacity;
    switch (LeadingInt(ProfileText(L"Config1", L"EEP_CAP", file, 5))) {
    case 0:
        m_Capacity = 511;
        break;
    case 1:
        m_Capacity = 1023;
        break;
    case 2:
        m_Capacity = 2047;
        break;
    case 3:
        m_Capacity = 4095;
        break;
    case 4:
        m_Capacity = 8191;
        break;
    case 5:
        m_Capacity = 16383;
        break;
    default:
        break;
    }
    const std::wstring order = ProfileText(L"Init", L"RGBLED", file, 8);
    m_RGBLED = order.empty() ? CDuiString(L"RGB") : CDuiString(order);
    WIN_LOCK_SAVE_EN = LeadingInt(ProfileText(L"Config1", L"WIN_LOCK_SAVE_EN", file, 12));
    FN_W_ENB = LeadingInt(ProfileText(L"Config1", L"FN_W_ENB", file, 12));
}

void KeyboardApply::SetFnKey(const CDuiString& name, int value) {
    const auto low = static_cast<std::uint8_t>(value & 0xFF);
    if (name == L"btn_scr0") {
        m_Scr0 = low;
    } else if (name == L"btn_scr1") {
        m_Scr1 = low;
    } else if (name == L"btn_KB_AltF4En") {
        m_AltF4En = value;
    } else if (name == L"btn_KB_WinAppEn") {
        m_WinAppEn = value;
    } else if (name == L"btn_KB_AllKeyEn") {
        m_AllKeyEn = value;
    } else {
        for (int i = 1; i <= 12; ++i) {
            if (name == CDuiString(L"FN_F" + std::to_wstring(i))) {
                m_FnKeys[i - 1] = low;
                return;
            }
        }
    }
}

void KeyboardApply::SetSettings(KBConfigData config, MacroStore store) {
    // What the record may leave unset starts from the defaults, never from
    // the settings taken before (another keyboard's, maybe).
    ClearRecordDefaults();
    m_MacroGroups = std::move(store.m_MacroGroups);
    m_MacroSlots.clear();
    for (auto& row : m_KeyMatrix)
        row.fill(0);
    if (config.m_ProfileKeys.size() != kKBProfileCount)
        config.ResetProfileKeyMaps();
    const int profile = config.CurrentProfile();
    m_KeyMap = config.m_ProfileKeys[profile];

    for (const auto& [name, key] : m_KeyMap) {
        // A key without a matrix position is not on this keyboard.
        const auto cell = ParsePosition(key.position);
        if (!cell)
            continue;
        const int fallback = DeviceCode(key.defaultCode, config.m_ExtKeys).value_or(0);
        int code = fallback;
        const int slot = KBMacroSlotOfCode(key.code);
        if (slot >= 0) {
            // A key bound to a macro that no longer exists stays unbound.
            if (const auto bound = FindMacro(m_MacroGroups, key.grpGuid, key.macGuid)) {
                m_MacroSlots.emplace(slot, *bound);
                const MacroStepTable& steps = m_MacroGroups[bound->group].Macros[bound->macro].MacData;
                code = steps.num + steps.numXY + steps.numWhl + steps.numCpi == 0 ? 0 : key.code;
            }
        } else {
            code = DeviceCode(key.code, config.m_ExtKeys).value_or(fallback);
        }
        m_KeyMatrix[cell->row][cell->column] = code;
    }

    // An Fn-row key given an extra key's code takes the extra key's map
    // byte, as a matrix key does.
    if (profile < static_cast<int>(config.m_OtherKeys.size()))
        for (const auto& [name, item] : config.m_OtherKeys[profile])
            SetFnKey(name, IsFnRowKey(name) ? DeviceCode(item.value, config.m_ExtKeys).value_or(item.value)
                                            : item.value);

    m_Mode = config.curselmode;
    m_Mode2 = config.curselmode;
    if (config.curselmode == 2 || config.siglecycle_ == 0)
        m_SelColour = config.colsel_ + 1;
    else if (config.siglecycle_ == 1)
        m_SelColour = 0;

    const int slots = std::min<int>(kKBColourSlots, static_cast<int>(config.m_Colours.size()));
    for (int i = 0; i < slots; ++i) {
        const KBLedColour& colour = config.m_Colours[i];
        m_ColourEnable[i] = colour.enabled;
        m_Red[i] = InvertedLevel(colour.colour, kRedShift);
        m_Green[i] = InvertedLevel(colour.colour, kGreenShift);
        m_Blue[i] = InvertedLevel(colour.colour, kBlueShift);
    }

    m_Brightness = 7 - config.brightnessvalue;
    m_Speed = config.frequencyvalue - 1;
    m_Symmetry = config.issysmetry ? 1 : 0;
    m_Direction = config.directionsel == 0 ? 1 : config.directionsel == 1 ? 0 : config.directionsel;
    m_ConstFlag = 1;
    for (auto& flags : m_EffectFlags)
        flags.fill(1);
    m_Mask1 = 4095;
    m_ColourMask = 0;
    for (int i = 0; i < kKBColourSlots; ++i)
        m_ColourMask |= (m_ColourEnable[i] ? 1 : 0) << i;
    m_Mask2 = FlagMask(m_EffectFlags[1]);
    m_Mask3 = FlagMask(m_EffectFlags[2]);
}
