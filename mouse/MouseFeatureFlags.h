// The device feature flags of a mouse model, from its DeviceFeature.ini
// [Config]: which features the device has and how its registers are set.
// They are read once into the loaded settings record (MouseConfigData) and
// the settings model (MouseApply4th) takes them whole; the defaults are the
// model's, and a key missing from the file reads as 0.
#pragma once

struct MouseFeatureFlags {
    int CFGA_EN = 0, CFGB_EN = 1, CFGC_EN = 0, CFGD_EN = 0;
    int BIG_MODE_EN = 0, BIG_MODE_SW_LOC = 0, POR_MODEA_EN = 1, MODE_INDICATOR_EN = 0;
    int DPI_LHOLD_LED_ONOFF_EN = 1, DPI_LHOLD_LED_MODE_CHG_EN = 0, DPI_LHOLD_CFG_CHG_EN = 0;
    int DPI_K4K5DPI_LED_STYLE_CHG_EN = 1, DPI_K4K5DPI_LED_TYPE = 1, LED_NUM = 10;
    int LOG_LED_SPEED_BRIGHT = 0, STARTUP_LED_EN = 0, LOG_LED_EN = 0, LOG_LED_DPI_EN = 0;
    int LOG_FOR_CFG_EN = 1, LOG_LED_MODE = 0, CFG_LED_TYPE = 0, LED_MODE_SW_EN = 0x3FFF;
    int DEV_STRING_EN = 0, MANU_STRING_EN = 0, SEN_ANG = 0;

    bool operator==(const MouseFeatureFlags&) const = default;
};
