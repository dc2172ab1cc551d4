// The keyboard's register image as declared fields, at offsets from the
// keyboard's base address: the header (0..32), the key matrix (72..231,
// column-major, 8 rows), the Fn row (232..247) and the macro directory
// (248..347, 20 slots of 5 bytes). The macro bodies after the directory are
// variable and not fields; the directory says where they lie.
// KeyboardImage.cpp builds through these fields and DecodeKeyboardImage
// reads them back.
#pragma once

#include "device/RegisterLayout.h"
#include "keyboard/KBConfigData.h"

namespace keyboardimage {

using F = RegisterField;
inline constexpr FieldShow kHex = FieldShow::Hex;

// ---- byte 0: switches ----
inline constexpr F kAllKeys{.name = "all keys", .address = 0, .bits = 1};
inline constexpr F kWinApp{.name = "Win and App keys", .address = 0, .shift = 2, .bits = 1};
inline constexpr F kFnW{.name = "FN_W_ENB", .address = 0, .shift = 4, .bits = 1};
inline constexpr F kWinLockSave{.name = "WIN_LOCK_SAVE_EN", .address = 0, .shift = 5, .bits = 1};
inline constexpr F kAltF4Off{.name = "Alt+F4 off", .address = 0, .shift = 6, .bits = 1};
inline constexpr F kHeaderFlag{.name = "header flag", .address = 0, .shift = 7, .bits = 1};

// ---- colour levels in the keyboard's channel order, each stored as
//      15 - level; mode nibbles, masks ----
inline constexpr F kFirstLevels{
    .name = "15 - first channel", .address = 1, .shift = 4, .bits = 4, .count = kKBColourSlots, .stride = 2};
inline constexpr F kLastLevels{
    .name = "15 - last channel", .address = 1, .bits = 4, .count = kKBColourSlots, .stride = 2};
inline constexpr F kMiddleLevels{
    .name = "15 - middle channel", .address = 2, .bits = 4, .count = kKBColourSlots, .stride = 2};
inline constexpr F kModeNibbles{
    .name = "mode nibbles", .address = 2, .shift = 4, .bits = 4, .count = 3, .stride = 2};
// Bits 8..11 of the three masks; their low bytes follow at 27, 19 and 23.
inline constexpr F kMask1High{.name = "mask 1 bits 8..11", .address = 8, .shift = 4, .bits = 4, .show = kHex};
inline constexpr F kMask2High{
    .name = "mask 2 bits 8..11", .address = 10, .shift = 4, .bits = 4, .show = kHex};
inline constexpr F kMask3High{
    .name = "mask 3 bits 8..11", .address = 12, .shift = 4, .bits = 4, .show = kHex};
inline constexpr F kSecondaryFlag{.name = "secondary flag", .address = 15, .shift = 7, .bits = 1};
inline constexpr F kReserved16{.name = "reserved 16", .address = 16};
inline constexpr F kModeLow{.name = "mode", .address = 17, .bits = 4};
inline constexpr F kReserved18{.name = "reserved 18", .address = 18};
inline constexpr F kMask2Low{.name = "mask 2 bits 0..7", .address = 19, .show = kHex};
inline constexpr F kReserved20{.name = "reserved 20..22", .address = 20, .count = 3};
inline constexpr F kMask3Low{.name = "mask 3 bits 0..7", .address = 23, .show = kHex};
inline constexpr F kSpeed{.name = "speed", .address = 24, .bits = 3};
inline constexpr F kBrightness{.name = "brightness", .address = 24, .shift = 3, .bits = 3};
inline constexpr F kDirection{.name = "direction", .address = 24, .shift = 6, .bits = 2};
inline constexpr F kMode{.name = "lighting mode", .address = 25, .bits = 4};
inline constexpr F kSelectedColour{.name = "selected colour", .address = 25, .shift = 4, .bits = 3};
inline constexpr F kSymmetry{.name = "symmetry", .address = 25, .shift = 7, .bits = 1};
inline constexpr F kColourMask{.name = "colour mask", .address = 26, .bits = 7, .show = kHex};
inline constexpr F kColourMarker{.name = "colour marker", .address = 26, .shift = 7, .bits = 1};
inline constexpr F kMask1Low{.name = "mask 1 bits 0..7", .address = 27, .show = kHex};
inline constexpr F kMatrixAddress{.name = "key matrix address", .address = 28, .bits = 16, .show = kHex};
inline constexpr F kDirectoryAddress{
    .name = "macro directory address", .address = 30, .bits = 16, .show = kHex};
inline constexpr F kKnob0{.name = "scroll knob 0", .address = 32, .bits = 4};
inline constexpr F kKnob1{.name = "scroll knob 1", .address = 32, .shift = 4, .bits = 4};

// ---- keys ----
inline constexpr int kMatrixOffset = 72;
inline constexpr int kFnOffset = 232;
inline constexpr int kFnKeys = 12;
// Element 8 * column + row.
inline constexpr F kKeyMatrix{
    .name = "key matrix", .address = kMatrixOffset, .count = kKBMatrixColumns * kKBMatrixRows, .show = kHex};
inline constexpr F kFnRow{.name = "Fn row", .address = kFnOffset, .count = kFnKeys, .show = kHex};
inline constexpr F kFnReserved{.name = "Fn row reserved", .address = kFnOffset + kFnKeys, .count = 4};

// ---- macro directory: one entry of 5 bytes per slot ----
inline constexpr int kDirectoryOffset = 248;
inline constexpr int kEntryBytes = 5;
inline constexpr F EntryField(std::string_view name, int byte, int shift = 0, int bits = 8,
                              FieldShow show = FieldShow::Number) {
    return RecordField(name, kDirectoryOffset, kEntryBytes, kKBMacroSlots, byte, shift, bits, show);
}
inline constexpr F kEntrySize = EntryField("macro entry size", 0);
inline constexpr F kEntryCount = EntryField("macro steps bits 0..6", 1, 0, 7);
inline constexpr F kEntryLoop2 = EntryField("macro loop mode 2", 1, 7, 1);
inline constexpr F kEntryStart = EntryField("macro start", 2, 0, 14, kHex);
inline constexpr F kEntryLoopModes = EntryField("macro loop modes 1 and 4", 3, 6, 2);
inline constexpr F kEntryCountBit7 = EntryField("macro steps bit 7", 4, 7, 1);

const RegisterLayout& Layout();

} // namespace keyboardimage

// The fields a keyboard image at `base` holds, by name, in address order.
DecodedFields DecodeKeyboardImage(const RegisterImage& image, int base);
