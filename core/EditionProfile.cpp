/*
 * Defines two constant profiles: Brisling takes every default from the struct, and Wrenfold sets
 * each field explicitly. Of returns a reference to one of these statics, so callers may keep the
 * reference for the life of the process.
 */
#include "core/EditionProfile.h"

namespace {

constexpr EditionProfile kBrisling{};

// Designated initializers must follow the struct's declaration order. Wrenfold's pauses are 2 and
// 8 ms, against the defaults of 4 and 12.
constexpr EditionProfile kWrenfold{
    .edition = Edition::Wrenfold,
    .pauseAfterStaged = 2,
    .pauseAfterCommit = 8,
    .closesAfterRefusedCommit = true,
    .readsEveryDevice = true,
    .keepsLog = false,
    .playsMacrosInSoftware = false,
    .fullMouseImageHeader = false,
    .dpiCodesWithoutGearMap = true,
    .soundAndRandomInMouseConfig = false,
    .readsSingleMouseFeatureKeys = false,
    .everyMouseByImage = true,
    .mouseIdentityAfterImage = true,
    .protectedMacroGroups = false,
    .importsPasswordGroupFiles = false,
    .delayStepsCountAsMoves = false,
    .keepsEveryLegacyRecord = true,
    .fixedMacroPromptTexts = true,
    .hungarianKeyTable = false,
};

} // namespace

const EditionProfile& EditionProfile::Of(Edition edition) {
    // Any edition other than Wrenfold gets the Brisling profile.
    return edition == Edition::Wrenfold ? kWrenfold : kBrisling;
}
