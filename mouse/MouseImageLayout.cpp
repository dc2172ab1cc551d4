/*
 * Gathers the field declarations of MouseImageLayout.h into two register layouts, and decodes an
 * image through both. One layout runs from address 0 to the end of the descriptor table, the other
 * covers the random number and the device texts. The header list follows ascending address, with
 * each key run placed where its bytes fall, so decoded output reads in address order. Compile-time
 * asserts run IsSoundLayout on both layouts and pin the header's end at 719.
 */
#include "mouse/MouseImageLayout.h"

namespace mouseimage {
namespace {

constexpr std::array kHeaderFields{
    kMagic,
    kProfileMarker,
    kCurrentProfile,
    kIdentityMarker,
    kCustomPid,
    kCustomVid,
    kSenAng,
    kPorModeA,
    kKeyRuns[0].field,
    kReserved17,
    kDpiCodeBit4,
    kDpiLedType,
    kDpiCodeEven,
    kDpiCodeOdd,
    kCurrentDpi,
    kLholdLedOnOff,
    kLedStyleChange,
    kLholdCfgChange,
    kLholdLedModeChange,
    kDpiEnableMask,
    kFire,
    kLedSpeed,
    kMode12,
    kLedMode,
    kLedOn28,
    kLedColourMask,
    kLedOn29,
    kPollingCode,
    kReserved31,
    kLedNibbles,
    kDpiNibbles,
    kLedModeSwitch,
    kLogLedDpi,
    kLedModeBit3,
    kReserved52,
    kLedCount,
    kDirection,
    kSymmetry,
    kKeyRuns[1].field,
    kColour6Red,
    kColour6Green,
    kColour6Blue,
    kBrightness,
    kLogLedSpeedBright,
    kLogLedMode,
    kLogLed,
    kKeyRuns[2].field,
    kCfgA,
    kCfgB,
    kCfgC,
    kCfgD,
    kBigMode,
    kBigModeSwitch,
    kCfgLedType,
    kModeIndicator,
    kKeyRuns[3].field,
    kKeyRuns[4].field,
    kKeyRuns[5].field,
    kKeyRuns[6].field,
    kKeyRuns[7].field,
    kKeyRuns[8].field,
    kDataEnd,
    kBlockStarts,
    kSelector,
    kFirstStageOff,
    kLogForCfg,
    kBLedForCfg,
    kReserved119,
    kStartupBlock,
    kStartupLed,
    kTextMarker,
    kTextCode,
    kManuString,
    kNameCount,
    kDevString,
    kMakerCount,
    kVersion,
    kMacroColourOdd,
    kMacroColourEven,
    kMacroColourMarker,
    kDescDelayUnit,
    kSteps,
    kLoop2,
    kParameter,
    kConsumer,
    kStreamOffset,
    kLoopModes,
    kStepsHigh,
    kMacroFlags,
    kDescriptorReserved,
};
// The end is 160 + 56 * 10 - 1 = 719; changing the slot count or the descriptor size moves it and
// trips the assert below.
constexpr RegisterLayout kHeader{kHeaderFields, 0, kDescriptors + kSlots* kDescriptorBytes - 1};
static_assert(IsSoundLayout(kHeader));
static_assert(kHeader.last == 719);

constexpr std::array kTailFields{kRandom, kDeviceName, kMakerText};
constexpr RegisterLayout kTail{kTailFields, 3968, 4039};
static_assert(IsSoundLayout(kTail));

} // namespace

const RegisterLayout& HeaderLayout() {
    return kHeader;
}

const RegisterLayout& TailLayout() {
    return kTail;
}

} // namespace mouseimage

// Decodes the header layout, then the tail layout, from the same image, and moves the tail's
// entries after the header's, so header fields always come first.
DecodedFields DecodeMouseImage(const RegisterImage& image) {
    DecodedFields fields = DecodeFields(image, 0, mouseimage::HeaderLayout());
    DecodedFields tail = DecodeFields(image, 0, mouseimage::TailLayout());
    fields.insert(fields.end(), std::make_move_iterator(tail.begin()), std::make_move_iterator(tail.end()));
    return fields;
}
