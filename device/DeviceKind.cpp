/*
 * Maps each device kind to its list word and to whether it reports a register base, using one
 * constant table that each lookup scans in order. A kind missing from the table gets the pad's
 * values from both lookups.
 */
#include "device/DeviceKind.h"

namespace {

struct KindTraits {
    DeviceKind kind;
    const wchar_t* word;
    bool reportsBase;
};

constexpr KindTraits kKinds[] = {
    {DeviceKind::Mouse, L"Mouse", false},
    {DeviceKind::Keyboard, L"Keyboard", true},
    {DeviceKind::Pad, L"Pad", true},
};

const KindTraits* TraitsOf(DeviceKind kind) {
    for (const KindTraits& traits : kKinds)
        if (traits.kind == kind)
            return &traits;
    return nullptr;
}

} // namespace

// Compares the number with each row's kind number, so only 1, 2 and 3 give a kind.
std::optional<DeviceKind> DeviceKindOfNumber(int number) {
    for (const KindTraits& traits : kKinds)
        if (DeviceKindNumber(traits.kind) == number)
            return traits.kind;
    return std::nullopt;
}

const wchar_t* DeviceKindWord(DeviceKind kind) {
    const KindTraits* traits = TraitsOf(kind);
    return traits ? traits->word : L"Pad";
}

bool ReportsRegisterBase(DeviceKind kind) {
    const KindTraits* traits = TraitsOf(kind);
    return traits ? traits->reportsBase : true;
}
