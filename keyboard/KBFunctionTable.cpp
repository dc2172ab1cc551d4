/*
 * Fills two code-to-name maps and answers name lookups from them. Build must run before any
 * lookup. It loads the knob rows first, then a generated row for each code from 0 to 239 that the
 * current layout can name, and finally the program's fixed function rows. GetName first turns an
 * extra key's code into its mapped byte and then looks it up among key functions; GetShowName
 * looks up knob codes. Both fall back to the "Unknown Key" text.
 */
#include "keyboard/KBFunctionTable.h"

#include "macro/KeyCodes.h"

using DuiLib::CDuiString;

namespace {

// Serves as the lookups' fallback text, and Build also compares the layout's key name against it
// to skip codes the layout cannot name.
constexpr const wchar_t* kUnknownKey = L"Unknown Key";
// Generated key rows are layout keys up to here; the program's own codes
// lie above.
constexpr int kLastGeneratedCode = 239;

// Source of one function entry; ItemOf copies the last four fields into KBFunctionItem in this
// order.
struct FunctionRow {
    int code;
    const wchar_t* funcName;
    const wchar_t* itemId;
    const wchar_t* showText;
    const wchar_t* shortName;
};

// Knob codes are not contiguous: codes 4 to 6 have no row, so GetShowName(5) gives "Unknown Key".
constexpr FunctionRow kKnobRows[] = {
    {0, L"SCR_VOL_P", L"ItemValue0x00_VolAdd", L"Roll_Vol+", L"rollup"},
    {1, L"SCR_VOL_N", L"ItemValue0x01_VolMin", L"Roll_Vol-", L"rolldn"},
    {2, L"SCR_WHL_P", L"ItemValue0x_Up", L"Roll_Up", L"wheelup"},
    {3, L"SCR_WHL_N", L"ItemValue0x_Down", L"Roll_Down", L"wheeldn"},
    {7, L"SCR_LED_SPEED_P", L"ItemValue0x_SpeedAdd", L"spdup", L"spdup"},
    {8, L"SCR_LED_SPEED_N", L"ItemValue0x_SpeedMin", L"spddn", L"spddn"},
    {9, L"SCR_LED_BRIGHT_P", L"ItemValue0x_BrighAdd", L"brightup", L"brightup"},
    {10, L"SCR_LED_BRIGHT_N", L"ItemValue0x_BrighMin", L"brightdn", L"brightdn"},
};

// In insertion order. The no-function row carries its own id with the code
// in the same place as the others ("0xFF"), naming no other entry.
constexpr FunctionRow kFixedRows[] = {
    {0xF1, L"KEY_FN", L"ItemValue0xF1_Fn", L"Fn", L"Fn"},
    {0xB0, L"SYS_POWER", L"ItemValue0xB0_SysPower", L"SysPower", L"Power"},
    {0xB1, L"SYS_SLEEP", L"ItemValue0xB1_Sleep", L"Sleep", L"Sleep"},
    {0xB2, L"SYS_WAKEUP", L"ItemValue0xB2_Wakeup", L"Wakeup", L"Wakeup"},
    {0xB3, L"MACRO_BOSS", L"ItemValue0xB3_BOSS", L"BOSS", L"BOSS"},
    {0xB5, L"MACRO_RMB", L"ItemValue0xB5_\u00A5", L"\u00A5", L"\u00A5"},
    {0xB4, L"MACRO_EUROPE", L"ItemValue0xB4_\u20AC", L"\u20AC", L"\u20AC"},
    {0xB6, L"MACRO_000", L"ItemValue0xB6_000", L"000", L"Output '000'"},
    {0xB7, L"MACRO_00", L"ItemValue0xB7_00", L"00", L"Output  '00'"},
    {0xC9, L"M_PLAY_PAUSE", L"ItemValue0xC9_PlayPause", L"播放/暂停", L"Play/Pause"},
    {0xCA, L"M_VOL_SUB", L"ItemValue0xCA_VolMin", L"音量-", L"Volume Down"},
    {0xCB, L"M_VOL_ADD", L"ItemValue0xCB_VolAdd", L"音量+", L"Volume Up"},
    {0xCC, L"M_PRE_TRACK", L"ItemValue0xCC_Next", L"下一首", L"Next Track"},
    {0xCD, L"M_NEXT_TRACK", L"ItemValue0xCD_Previous", L"上一首", L"Previous Track"},
    {0xCE, L"M_MEDIA", L"ItemValue0xCE_Player", L"播放器", L"Media Player"},
    {0xCF, L"M_MAIL", L"ItemValue0xCF_Mail", L"邮件", L"Mail"},
    {0xD6, L"M_MUTE", L"ItemValue0xD6_Mute", L"静音", L"Mute"},
    {0xD7, L"M_MYCP", L"ItemValue0xD7_Computer", L"我的电脑", L"My Computer"},
    {0xD8, L"M_STOP", L"ItemValue0xD8_Stop", L"停止", L"Stop"},
    {0xD9, L"M_CALC", L"ItemValue0xD9_Calculator", L"计算器", L"Calculator"},
    {0xDA, L"M_WEB", L"ItemValue0xDA_WebBrowser", L"浏览器", L"Browser"},
    {0xEC, L"KEY_ADD_SPD", L"ItemValue0xEC_SpeedAdd", L"灯光速度+", L"Speed Up"},
    {0xED, L"KEY_SUB_SPD", L"ItemValue0xED_SpeedMin", L"灯光速度-", L"Speed Down"},
    {0xEA, L"KEY_ADD_BRT", L"ItemValue0xEA_BrightnessAdd", L"灯光亮度+", L"Brightness Up"},
    {0xEB, L"KEY_SUB_BRT", L"ItemValue0xEB_BrightnessMin", L"灯光亮度-", L"Brightness Down"},
    {0xF0, L"KEY_ON_OFF", L"ItemValue0xF0_BacklightOnOff", L"灯光开关", L"Backlight On/Off"},
    {0xD0, L"M_WFORWARD", L"ItemValue0xD0_WWWForward", L"前进（网页）", L"WWW Forward"},
    {0xD2, L"M_WBACK", L"ItemValue0xD2_WWWBack", L"后退（网页）", L"WWW Back"},
    {0xD1, L"M_WSTOP", L"ItemValue0xD1_WWWStop", L"停止（网页）", L"WWW Stop"},
    {0xD3, L"M_WREFRESH", L"ItemValue0xD3_WWWRefresh", L"刷新（网页）", L"WWW Refresh"},
    {0xD4, L"M_WSEARCH", L"ItemValue0xD4_WWWSearch", L"搜索（网页）", L"WWW Research"},
    {0xD5, L"M_WFAVOR", L"ItemValue0xD5_WWWFavorite", L"收藏（网页）", L"WWW Favorite"},
    {0xF3, L"KEY_LOCK", L"ItemValue0xF3_FullKeyLocked", L"全键锁定", L"Full-key Locked"},
    {0xE8, L"KEY_CHG_COR", L"ItemValue0xE8_lightColor", L"灯光颜色切换", L"Backlight Color Switch"},
    {0xE9, L"KEY_CHG_MODE", L"ItemValue0xE9_lightMode", L"灯光模式切换", L"Backlight Mode Switch"},
    {0xFF, L"KEY_NULL", L"ItemValue0xFF_NoFunction", L"", L"No Function"},
};

KBFunctionItem ItemOf(const FunctionRow& row) {
    return KBFunctionItem{row.funcName, row.itemId, row.showText, row.shortName};
}

// A missing code gives the fallback text instead of inserting a row, so lookups never change the
// map.
CDuiString ShortNameOf(const std::map<int, KBFunctionItem>& map, int code) {
    const auto found = map.find(code);
    return found == map.end() ? CDuiString(kUnknownKey) : found->second.shortName;
}

} // namespace

void KBFunctionTable::Build() {
    // Both maps are emptied, so calling Build again after a layout change leaves no stale names.
    m_KeyFunctions.clear();
    m_KnobFunctions.clear();
    for (const auto& row : kKnobRows)
        m_KnobFunctions.emplace(row.code, ItemOf(row));
    for (int code = 0; code <= kLastGeneratedCode; ++code) {
        // The layout's key name with no modifier held.
        CDuiString name = GetKeyDisplayName(HidUsageToScanCode(static_cast<std::uint32_t>(code)));
        // A code the layout cannot name gets no row, so looking it up falls back to "Unknown Key".
        if (name == kUnknownKey)
            continue;
        // Generated rows carry placeholder ids and texts; only the short name comes from the
        // layout.
        m_KeyFunctions.emplace(code, KBFunctionItem{L"Null", L"ItemValue0x_", L"Null", name});
    }
    // emplace keeps an existing entry, so a fixed row whose code (such as 0xEC, at most 239)
    // already has a generated row is not added. Fixed codes from 240 up are always added.
    for (const auto& row : kFixedRows)
        m_KeyFunctions.emplace(row.code, ItemOf(row));
}

CDuiString KBFunctionTable::GetName(int code, ExtKeyMap extKeys) const {
    // Only codes from kKBFirstExtKeyCode up are checked against the extra keys. The first extra
    // key with that number supplies its map byte; with no match, the code is looked up unchanged.
    if (code >= kKBFirstExtKeyCode) {
        for (const auto& [name, ext] : extKeys) {
            if (ext.number == code) {
                code = ext.map;
                break;
            }
        }
    }
    return ShortNameOf(m_KeyFunctions, code);
}

CDuiString KBFunctionTable::GetShowName(int code) const {
    return ShortNameOf(m_KnobFunctions, code);
}
