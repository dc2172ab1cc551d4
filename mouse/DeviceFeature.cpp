// DeviceFeature.ini: which features a mouse model has and how its keys,
// lighting blocks and DPI gears are laid out. Read-only for the program.
#include <algorithm>
#include <string>

#include "core/EditionProfile.h"
#include "mouse/MouseConfigData.h"
#include "platform/win/Debug.h"
#include "platform/win/Profile.h"
#include "platform/win/Text.h"

namespace {

// The feature file, read once for all its keys.
class FeatureFile {
public:
    explicit FeatureFile(const std::filesystem::path& file) : ini_(file) {}

    const win::ProfileSnapshot& ini() const { return ini_; }
    std::wstring Text(const wchar_t* section, const std::wstring& key) const {
        return ini_.GetString(section, key, L"");
    }
    int Int(const wchar_t* section, const std::wstring& key) const { return LeadingInt(Text(section, key)); }

private:
    win::ProfileSnapshot ini_;
};

// A lighting block is written as 68 numbers of three digits each, one after
// the other; missing numbers read as 0, values are kept to a byte.
LedBlock ParseLedBlock(const std::wstring& text) {
    LedBlock block{};
    for (int j = 0; j < kLedBlockBytes; ++j) {
        const std::size_t pos = static_cast<std::size_t>(j) * 3;
        if (pos >= text.size())
            break;
        const int value = LeadingInt(std::wstring_view(text).substr(pos, 3));
        block[j] = static_cast<std::uint8_t>(std::clamp(value, 0, 255));
    }
    return block;
}

std::vector<DuiLib::CDuiString> SplitAtComma(const std::wstring& text) {
    std::vector<DuiLib::CDuiString> parts;
    std::size_t start = 0;
    for (;;) {
        const auto comma = text.find(L',', start);
        parts.emplace_back(text.substr(start, comma - start).c_str());
        if (comma == std::wstring::npos)
            break;
        start = comma + 1;
    }
    return parts;
}

} // namespace

bool MouseConfigData::ReadDeviceFeature(DuiLib::CDuiString folder, const EditionProfile& profile) {
    const std::string base = win::WideToUtf8(folder.GetData());
    const FeatureFile ini(std::filesystem::path(base + "/Config/DeviceFeature.ini"));
    if (!ini.ini().readable()) {
        // Zeros would describe a mouse without keys, lighting or DPI gears.
        win::OutputDebugStringA(
            "DeviceFeature.ini cannot be read, the features stay as they were: " + ini.ini().error() + "\n");
        return false;
    }
    const bool singleMouseKeys = profile.readsSingleMouseFeatureKeys;

    if (singleMouseKeys)
        MouseName = DuiLib::CDuiString(ini.Text(L"Init", L"MouseName").c_str());

    for (int i = 0; i < kMouseMappedKeys; ++i) {
        // A slot outside the twelve configurable buttons maps nowhere (0).
        const int slot = ini.Int(L"KEYMAP", L"K" + std::to_wstring(i + 1) + L"_MAP");
        K_MAP[i] = (slot >= 1 && slot <= kMouseMappedKeys) ? slot : 0;
        K_DEF[i] = ini.Int(L"KEYMAP", L"K" + std::to_wstring(i + 1) + L"_DEF");
    }
    KeyNum = std::clamp(ini.Int(L"KEYMAP", L"KeyNum"), 0, kMouseMappedKeys);

    // Models of the many-device program have no profile configurations of
    // their own: the four switches are not read and stay off.
    CFGA_EN = singleMouseKeys ? ini.Int(L"Config", L"CFGA_EN") : 0;
    CFGB_EN = singleMouseKeys ? ini.Int(L"Config", L"CFGB_EN") : 0;
    CFGC_EN = singleMouseKeys ? ini.Int(L"Config", L"CFGC_EN") : 0;
    CFGD_EN = singleMouseKeys ? ini.Int(L"Config", L"CFGD_EN") : 0;
    BIG_MODE_EN = ini.Int(L"Config", L"BIG_MODE_EN");
    BIG_MODE_SW_LOC = ini.Int(L"Config", L"BIG_MODE_SW_LOC");
    POR_MODEA_EN = ini.Int(L"Config", L"POR_MODEA_EN");
    if (singleMouseKeys)
        SEN_ANG = ini.Int(L"Config", L"SEN_ANG");
    MODE_INDICATOR_EN = ini.Int(L"Config", L"MODE_INDICATOR_EN");
    DPI_LHOLD_CFG_CHG_EN = ini.Int(L"Config", L"DPI_LHOLD_CFG_CHG_EN");
    DPI_LHOLD_LED_MODE_CHG_EN = ini.Int(L"Config", L"DPI_LHOLD_LED_MODE_CHG_EN");
    DPI_LHOLD_LED_ONOFF_EN = ini.Int(L"Config", L"DPI_LHOLD_LED_ONOFF_EN");
    LED_MODE_SW_EN = ini.Int(L"Config", L"LED_MODE_SW_EN");
    DPI_K4K5DPI_LED_STYLE_CHG_EN = ini.Int(L"Config", L"DPI_K4K5DPI_LED_STYLE_CHG_EN");
    DPI_K4K5DPI_LED_TYPE = ini.Int(L"Config", L"DPI_K4K5DPI_LED_TYPE");
    if (singleMouseKeys) {
        DEV_STRING_EN = ini.Int(L"Config", L"DEV_STRING_EN");
        MANU_STRING_EN = ini.Int(L"Config", L"MANU_STRING_EN");
        ManuString = DuiLib::CDuiString(ini.Text(L"Config", L"MANU_STRING").c_str());
        DevString = DuiLib::CDuiString(ini.Text(L"Config", L"DEV_STRING").c_str());
    }
    LED_NUM = ini.Int(L"Config", L"LED_NUM");
    LOG_LED_EN = ini.Int(L"Config", L"LOG_LED_EN");
    LOG_LED_MODE = ini.Int(L"Config", L"LOG_LED_MODE");
    LOG_LED_SPEED_BRIGHT = ini.Int(L"Config", L"LOG_LED_SPEED_BRIGHT");
    LOG_LED_DPI_EN = ini.Int(L"Config", L"LOG_LED_DPI_EN");
    LOG_FOR_CFG_EN = ini.Int(L"Config", L"LOG_FOR_CFG_EN");
    STARTUP_LED_EN = ini.Int(L"Config", L"STARTUP_LED_EN");
    CFG_LED_TYPE = ini.Int(L"Config", L"CFG_LED_TYPE");

    // Both programs read the gear map: one stored gear is one DPI in both.
    DpiGearNum = std::clamp(ini.Int(L"Chip", L"DPI_GEAR_NUM"), 0, kMaxDpiGears);
    GearMap.clear();
    for (int g = 1; g <= DpiGearNum; ++g)
        GearMap[g] = SplitAtComma(ini.Text(L"Chip", std::to_wstring(g)));

    if (STARTUP_LED_EN != 0 || CFG_LED_TYPE == 0) {
        const std::wstring boot = ini.Text(L"BOOT_LED", L"LED_DATA");
        BootLed = boot.empty() ? CfgLed[3] : ParseLedBlock(boot);
    }
    for (int p = 0; p < kMouseProfiles; ++p)
        CfgLed[p] = ParseLedBlock(ini.Text(L"CFG_LED", std::to_wstring(p)));
    return true;
}
