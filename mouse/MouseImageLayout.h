// The mouse's register image as declared fields: the header (0..157), the
// descriptors of the 56 key slots (160..719), the random number (3968) and
// the device texts (4000..4039). The macro streams and lighting blocks of
// the data area from 1024 are variable and not fields; the header says
// where they lie. MouseImage.cpp builds through these fields and
// DecodeMouseImage reads them back.
#pragma once

#include <array>

#include "device/RegisterLayout.h"
#include "mouse/MouseConfigData.h"

namespace mouseimage {

using F = RegisterField;
inline constexpr FieldShow kHex = FieldShow::Hex;

// ---- identity and switches ----
inline constexpr F kMagic{.name = "magic", .address = 0, .show = kHex}; // 0x5A, Brisling only
// Byte 1 packs the marker in bits 0..4 and the current profile in bits 5..6, enough for profiles
// 0..3; bit 7 has no field.
inline constexpr F kProfileMarker{.name = "profile marker", .address = 1, .bits = 5};
inline constexpr F kCurrentProfile{.name = "current profile", .address = 1, .shift = 5, .bits = 2};
inline constexpr F kIdentityMarker{.name = "identity marker", .address = 2, .show = kHex}; // 0xA5
// PID and VID are 16 bits each, so they fill bytes 3..4 and 5..6, directly before the sensor bits
// of byte 7.
inline constexpr F kCustomPid{.name = "custom PID", .address = 3, .bits = 16, .show = kHex};
inline constexpr F kCustomVid{.name = "custom VID", .address = 5, .bits = 16, .show = kHex};
// Byte 7 holds SEN_ANG in bits 0..1 and POR_MODEA_EN in bit 4; bits 2..3 and 5..7 carry no field.
inline constexpr F kSenAng{.name = "SEN_ANG", .address = 7, .bits = 2};
inline constexpr F kPorModeA{.name = "POR_MODEA_EN", .address = 7, .shift = 4, .bits = 1};

// ---- DPI levels, fire rate, lighting ----
inline constexpr F kReserved17{.name = "reserved 17..18", .address = 17, .count = 2};
// One bit per DPI level: bit i supplies bit 4 of level i's code, above the four low bits kept in
// bytes 21..23.
inline constexpr F kDpiCodeBit4{
    .name = "DPI code bit 4 by level", .address = 19, .bits = kMouseDpiLevels, .show = kHex};
inline constexpr F kDpiLedType{.name = "DPI_K4K5DPI_LED_TYPE", .address = 20, .shift = 3, .bits = 2};
// DPI code bits 0..3 of level i: levels 0, 2, 4 in the high nibbles of
// 21..23, levels 1, 3, 5 in the low ones.
inline constexpr F kDpiCodeEven{
    .name = "DPI code levels 0 2 4", .address = 21, .shift = 4, .bits = 4, .count = 3};
// Shares bytes 21..23 with kDpiCodeEven, reading bits 0..3 of each; level 3's low bits are the low
// nibble of byte 22.
inline constexpr F kDpiCodeOdd{.name = "DPI code levels 1 3 5", .address = 21, .bits = 4, .count = 3};
// Byte 24 holds the current level in bits 0..2 and four enable flags in bits 3..6.
inline constexpr F kCurrentDpi{.name = "current DPI level", .address = 24, .bits = 3};
inline constexpr F kLholdLedOnOff{.name = "DPI_LHOLD_LED_ONOFF_EN", .address = 24, .shift = 3, .bits = 1};
inline constexpr F kLedStyleChange{
    .name = "DPI_K4K5DPI_LED_STYLE_CHG_EN", .address = 24, .shift = 4, .bits = 1};
inline constexpr F kLholdCfgChange{.name = "DPI_LHOLD_CFG_CHG_EN", .address = 24, .shift = 5, .bits = 1};
inline constexpr F kLholdLedModeChange{
    .name = "DPI_LHOLD_LED_MODE_CHG_EN", .address = 24, .shift = 6, .bits = 1};
// Bit i set enables DPI level i.
inline constexpr F kDpiEnableMask{
    .name = "DPI enable mask", .address = 25, .bits = kMouseDpiLevels, .show = kHex};
// Spans bytes 26..27; a fire value of 800 is stored as 100.
inline constexpr F kFire{.name = "fire value / 8", .address = 26, .bits = 16};
inline constexpr F kLedSpeed{.name = "lighting speed", .address = 28, .bits = 3};
inline constexpr F kMode12{.name = "lighting mode 12", .address = 28, .shift = 3, .bits = 1};
// Only the low three bits of the lighting mode live here; bit 3 sits in byte 51 bit 7. Mode 9
// (binary 1001) stores 1 here and 1 in byte 51.
inline constexpr F kLedMode{.name = "lighting mode bits 0..2", .address = 28, .shift = 4, .bits = 3};
inline constexpr F kLedOn28{.name = "lighting marker 28", .address = 28, .shift = 7, .bits = 1};
// Byte 29 keeps the mask in bits 0..6 and its marker in bit 7, mirroring byte 28's layout.
inline constexpr F kLedColourMask{.name = "lighting colour mask", .address = 29, .bits = 7, .show = kHex};
inline constexpr F kLedOn29{.name = "lighting marker 29", .address = 29, .shift = 7, .bits = 1};
inline constexpr F kPollingCode{.name = "polling code", .address = 30};
inline constexpr F kReserved31{.name = "reserved 31", .address = 31};
// Byte 32 + i: lighting colour nibble i (high) and DPI colour nibble i
// (low), channel i % 3 (R, G, B) of colour or level i / 3.
inline constexpr F kLedNibbles{
    .name = "lighting colour nibbles", .address = 32, .shift = 4, .bits = 4, .count = 18};
// Low halves of the same 18 bytes as kLedNibbles. For i = 7, byte 39 holds channel 7 % 3 = 1
// (green) of level 7 / 3 = 2.
inline constexpr F kDpiNibbles{.name = "DPI colour nibbles", .address = 32, .bits = 4, .count = 18};
// Fourteen bits from byte 50 take all of it and bits 0..5 of byte 51, leaving bits 6 and 7 of byte
// 51 to the next two fields.
inline constexpr F kLedModeSwitch{.name = "LED_MODE_SW_EN", .address = 50, .bits = 14, .show = kHex};
inline constexpr F kLogLedDpi{.name = "LOG_LED_DPI_EN", .address = 51, .shift = 6, .bits = 1};
inline constexpr F kLedModeBit3{.name = "lighting mode bit 3", .address = 51, .shift = 7, .bits = 1};
inline constexpr F kReserved52{.name = "reserved 52..57", .address = 52, .count = 6};
// Stores the LED count minus one in four bits, so 1..16 LEDs; eight LEDs are stored as 7.
inline constexpr F kLedCount{.name = "LED_NUM - 1", .address = 58, .bits = 4};
inline constexpr F kDirection{.name = "direction", .address = 58, .shift = 4, .bits = 2};
inline constexpr F kSymmetry{.name = "symmetry", .address = 58, .shift = 6, .bits = 1};
// Colour 6 is split: red and green share byte 62 (high and low nibble), blue takes the low nibble
// of byte 63, whose bits 4..6 hold the brightness.
inline constexpr F kColour6Red{.name = "lighting colour 6 red", .address = 62, .shift = 4, .bits = 4};
inline constexpr F kColour6Green{.name = "lighting colour 6 green", .address = 62, .bits = 4};
inline constexpr F kColour6Blue{.name = "lighting colour 6 blue", .address = 63, .bits = 4};
inline constexpr F kBrightness{.name = "brightness register", .address = 63, .shift = 4, .bits = 3};
inline constexpr F kLogLedSpeedBright{.name = "LOG_LED_SPEED_BRIGHT", .address = 64, .shift = 3, .bits = 1};
inline constexpr F kLogLedMode{.name = "LOG_LED_MODE", .address = 64, .shift = 5, .bits = 1};
inline constexpr F kLogLed{.name = "LOG_LED_EN", .address = 64, .shift = 7, .bits = 1};
// Every bit of byte 67 is its own flag, bit 0 through bit 7.
inline constexpr F kCfgA{.name = "CFGA_EN", .address = 67, .shift = 0, .bits = 1};
inline constexpr F kCfgB{.name = "CFGB_EN", .address = 67, .shift = 1, .bits = 1};
inline constexpr F kCfgC{.name = "CFGC_EN", .address = 67, .shift = 2, .bits = 1};
inline constexpr F kCfgD{.name = "CFGD_EN", .address = 67, .shift = 3, .bits = 1};
inline constexpr F kBigMode{.name = "BIG_MODE_EN", .address = 67, .shift = 4, .bits = 1};
inline constexpr F kBigModeSwitch{.name = "BIG_MODE_SW_LOC", .address = 67, .shift = 5, .bits = 1};
inline constexpr F kCfgLedType{.name = "CFG_LED_TYPE", .address = 67, .shift = 6, .bits = 1};
inline constexpr F kModeIndicator{.name = "MODE_INDICATOR_EN", .address = 67, .shift = 7, .bits = 1};

// ---- key bytes: flag A (bit 5), flag B (bit 6) over the device key code ----
struct KeyRun {
    int profile;
    int firstSlot;
    F field;
};
// The runs are in address order and give each profile 14 key bytes; profile 0's keys are scattered
// over 8..16, 59..61 and 65..66, the other profiles lie in 68..109. Profile 2 key 13 is byte 94 +
// (13 - 12) = 95.
inline constexpr std::array kKeyRuns{
    KeyRun{0, 0, F{.name = "profile 0 keys 0..8", .address = 8, .count = 9, .show = kHex}},
    KeyRun{0, 9, F{.name = "profile 0 keys 9..11", .address = 59, .count = 3, .show = kHex}},
    KeyRun{0, 12, F{.name = "profile 0 keys 12..13", .address = 65, .count = 2, .show = kHex}},
    KeyRun{1, 0, F{.name = "profile 1 keys 0..11", .address = 68, .count = 12, .show = kHex}},
    KeyRun{2, 0, F{.name = "profile 2 keys 0..11", .address = 80, .count = 12, .show = kHex}},
    KeyRun{1, 12, F{.name = "profile 1 keys 12..13", .address = 92, .count = 2, .show = kHex}},
    KeyRun{2, 12, F{.name = "profile 2 keys 12..13", .address = 94, .count = 2, .show = kHex}},
    KeyRun{3, 0, F{.name = "profile 3 keys 0..11", .address = 96, .count = 12, .show = kHex}},
    KeyRun{3, 12, F{.name = "profile 3 keys 12..13", .address = 108, .count = 2, .show = kHex}},
};

// ---- where the data area's parts lie; configuration and texts ----
inline constexpr F kDataEnd{.name = "data end", .address = 110, .bits = 16, .show = kHex};
// Stride 2 places the three 16-bit starts at 112, 114 and 116; block i starts at the word at 112 +
// 2 * (i - 1).
inline constexpr F kBlockStarts{
    .name = "lighting blocks 1..3 start", .address = 112, .bits = 16, .count = 3, .stride = 2, .show = kHex};
// Byte 118 holds the selector in bits 0..2 and flags in bits 4, 6 and 7.
inline constexpr F kSelector{.name = "configuration selector", .address = 118, .bits = 3};
inline constexpr F kFirstStageOff{.name = "first stage off", .address = 118, .shift = 4, .bits = 1};
inline constexpr F kLogForCfg{.name = "LOG_FOR_CFG_EN", .address = 118, .shift = 6, .bits = 1};
inline constexpr F kBLedForCfg{.name = "BLedForCfgEn", .address = 118, .shift = 7, .bits = 1};
inline constexpr F kReserved119{.name = "reserved 119..120", .address = 119, .count = 2};
// Fourteen bits from byte 121 leave bit 6 of byte 122 free for STARTUP_LED_EN.
inline constexpr F kStartupBlock{.name = "start-up block start", .address = 121, .bits = 14, .show = kHex};
inline constexpr F kStartupLed{.name = "STARTUP_LED_EN", .address = 122, .shift = 6, .bits = 1};
inline constexpr F kTextMarker{.name = "text marker", .address = 123, .show = kHex}; // 0xA0
inline constexpr F kTextCode{.name = "text code", .address = 124, .bits = 7};        // 15
inline constexpr F kManuString{.name = "MANU_STRING_EN", .address = 124, .shift = 7, .bits = 1};
// Six bits give the device name length; bit 6 is the enable.
inline constexpr F kNameCount{.name = "device name bytes", .address = 125, .bits = 6};
inline constexpr F kDevString{.name = "DEV_STRING_EN", .address = 125, .shift = 6, .bits = 1};
inline constexpr F kMakerCount{.name = "maker text bytes", .address = 126};
inline constexpr F kVersion{.name = "layout version", .address = 127}; // 2
// Macro colours of the current profile's slots 1..11: odd slots in bits
// 0..2 of 152..157, even slots in bits 3..5 of 152..156.
inline constexpr F kMacroColourOdd{
    .name = "macro colours slots 1 3 5 7 9 11", .address = 152, .bits = 3, .count = 6};
// Five even slots cover 152..156, so byte 157 carries only slot 11's colour. Slot 7 maps to bits
// 0..2 and slot 8 to bits 3..5 of byte 155.
inline constexpr F kMacroColourEven{
    .name = "macro colours slots 2 4 6 8 10", .address = 152, .shift = 3, .bits = 3, .count = 5};
inline constexpr F kMacroColourMarker{.name = "macro colour marker", .address = 152, .shift = 6, .bits = 1};

// ---- descriptors of the 56 key slots (slot 14 * profile + key) ----
inline constexpr int kSlots = kMouseProfiles * 14;
inline constexpr int kDescriptors = 160;
inline constexpr int kDescriptorBytes = 10;
// Repeats one byte of the 10-byte record for every slot: slot s's record starts at 160 + 10 * s.
// Profile 1 key 3 is slot 17, so its consumer usage starts at 160 + 170 + 3 = 333.
inline constexpr F DescriptorField(std::string_view name, int byte, int shift = 0, int bits = 8,
                                   FieldShow show = FieldShow::Number) {
    return RecordField(name, kDescriptors, kDescriptorBytes, kSlots, byte, shift, bits, show);
}
inline constexpr F kDescDelayUnit = DescriptorField("slot delay unit - 1", 0);
// A 13-bit step count is split: bits 0..6 here and bits 7..12 in byte 7. 300 steps store 300 & 127
// = 44 here and 300 >> 7 = 2 in byte 7.
inline constexpr F kSteps = DescriptorField("slot steps bits 0..6", 1, 0, 7);
inline constexpr F kLoop2 = DescriptorField("slot loop mode 2", 1, 7, 1);
inline constexpr F kParameter = DescriptorField("slot parameter", 2);
inline constexpr F kConsumer = DescriptorField("slot consumer usage", 3, 0, 16, kHex);
// Fourteen bits over bytes 5..6 leave bits 6..7 of byte 6 to the loop modes.
inline constexpr F kStreamOffset = DescriptorField("slot stream offset", 5, 0, 14, kHex);
inline constexpr F kLoopModes = DescriptorField("slot loop modes 1 and 4", 6, 6, 2);
inline constexpr F kStepsHigh = DescriptorField("slot steps bits 7..12", 7, 0, 6);
inline constexpr F kMacroFlags = DescriptorField("slot macro flags", 8, 0, 8, kHex);
inline constexpr F kDescriptorReserved = DescriptorField("slot reserved", 9);

// ---- after the data area ----
inline constexpr F kRandom{.name = "random number", .address = 3968, .bits = 16, .show = kHex};
// Name and maker text are contiguous: 4000..4031 and 4032..4039.
inline constexpr F kDeviceName{.name = "device name", .address = 4000, .count = 32, .show = FieldShow::Text};
inline constexpr F kMakerText{.name = "maker text", .address = 4032, .count = 8, .show = FieldShow::Text};

// The header and descriptor table (0..719) as one layout; the random number
// and the texts as another (3968..4039).
const RegisterLayout& HeaderLayout();
const RegisterLayout& TailLayout();

} // namespace mouseimage

// The fields a mouse image holds, by name, in address order.
DecodedFields DecodeMouseImage(const RegisterImage& image);
