/*
 * Declares the pad's register layout as the header's fields in address order, spanning bytes
 * 281..306, checks it when compiling, and lets DecodePadImage read a pad image back through it.
 */
#include "multidevice/PadImageLayout.h"

#include <array>

namespace padimage {
namespace {

constexpr std::array kFields{
    kRed,          kBlue,        kGreen,    kSlotCode,     kWordHigh, kFixed295,
    kEighthEnable, kReserved296, kWord2Low, kReserved300,  kWord3Low, kSpeed,
    kDimming,      kDirection,   kMode,     kColourChoice, kSymmetry, kEnableMask,
};
constexpr RegisterLayout kLayout{kFields, 281, 306};
static_assert(IsSoundLayout(kLayout));

} // namespace

const RegisterLayout& Layout() {
    return kLayout;
}

} // namespace padimage

DecodedFields DecodePadImage(const RegisterImage& image) {
    return DecodeFields(image, 0, padimage::Layout());
}
