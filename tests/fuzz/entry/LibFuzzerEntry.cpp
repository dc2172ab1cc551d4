// The libFuzzer program of one family; FUZZ_TARGET names its entry point in
// targets/FuzzTargets.h.
#include "targets/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzztargets::FUZZ_TARGET(data, size);
}
