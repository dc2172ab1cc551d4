/*
 * Gathers the keyboard image's declared fields into one layout spanning offsets 0 to 347.
 * Compile-time checks confirm the layout is sound and that the key matrix, Fn row and macro
 * directory sit back to back. The same layout serves the image builder and DecodeKeyboardImage, so
 * writing and reading agree field for field.
 */
#include "keyboard/KeyboardImageLayout.h"

#include <array>

namespace keyboardimage {
namespace {

constexpr std::array kFields{
    kAllKeys,          kWinApp,        kFnW,          kWinLockSave,  kAltF4Off,       kHeaderFlag,
    kFirstLevels,      kLastLevels,    kMiddleLevels, kModeNibbles,  kMask1High,      kMask2High,
    kMask3High,        kSecondaryFlag, kReserved16,   kModeLow,      kReserved18,     kMask2Low,
    kReserved20,       kMask3Low,      kSpeed,        kBrightness,   kDirection,      kMode,
    kSelectedColour,   kSymmetry,      kColourMask,   kColourMarker, kMask1Low,       kMatrixAddress,
    kDirectoryAddress, kKnob0,         kKnob1,        kKeyMatrix,    kFnRow,          kFnReserved,
    kEntrySize,        kEntryCount,    kEntryLoop2,   kEntryStart,   kEntryLoopModes, kEntryCountBit7,
};
// The layout ends on the directory's last byte, 248 + 20 * 5 - 1 = 347. Macro bodies after it vary
// in size and are not fields.
constexpr RegisterLayout kLayout{kFields, 0, kDirectoryOffset + kKBMacroSlots* kEntryBytes - 1};
static_assert(IsSoundLayout(kLayout));
static_assert(kLayout.last == 347);
static_assert(kKeyMatrix.LastAddress() + 1 == kFnOffset && kFnReserved.LastAddress() + 1 == kDirectoryOffset);

} // namespace

const RegisterLayout& Layout() {
    return kLayout;
}

} // namespace keyboardimage

DecodedFields DecodeKeyboardImage(const RegisterImage& image, int base) {
    return DecodeFields(image, base, keyboardimage::Layout());
}
