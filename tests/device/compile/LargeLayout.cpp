// A layout as large as the mouse's header with its 56 key-slot descriptors,
// checked at compile time by IsSoundLayout. With LAYOUT_OVERLAP one more
// field takes a bit that the last descriptor already holds, and the
// translation unit must not compile. check-layout.sh compiles it both ways.
#include "device/RegisterLayout.h"

#include <array>

namespace {

constexpr int kSlots = 56;
constexpr int kDescriptors = 160;
constexpr int kDescriptorBytes = 10;

constexpr RegisterField Slot(std::string_view name, int byte, int shift = 0, int bits = 8) {
    return RecordField(name, kDescriptors, kDescriptorBytes, kSlots, byte, shift, bits);
}

constexpr std::array kFields{
    RegisterField{.name = "header", .address = 0, .count = kDescriptors},
    Slot("code", 0),
    Slot("delay", 1, 0, 16),
    Slot("steps low", 3, 0, 4),
    Slot("steps high", 3, 4, 4),
    Slot("loop", 4, 0, 3),
    Slot("mode", 4, 3, 5),
    Slot("parameter", 5, 0, 12),
    Slot("flags", 6, 4, 4),
    Slot("consumer", 7),
    Slot("offset", 8),
    Slot("reserved", 9),
#ifdef LAYOUT_OVERLAP
    RegisterField{.name = "overlapping", .address = kDescriptors + kSlots * kDescriptorBytes - 1, .shift = 7,
                  .bits = 1},
#endif
};

constexpr RegisterLayout kLayout{kFields, 0, kDescriptors + kSlots * kDescriptorBytes - 1};
static_assert(IsSoundLayout(kLayout));

} // namespace
