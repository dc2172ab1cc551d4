// FFTW (single precision), loaded when a spectrum is first computed rather
// than with the program: mapping and relocating it cost every start about
// as much as drawing the first frame, and only sound-reactive lighting uses
// it. Once loaded it stays for the rest of the process.
#pragma once

#include <fftw3.h>

#include <string>

// The entry points the spectrum uses, each named after its fftwf_ function.
#define FFTW_ENTRY_POINTS(X)                                                                                 \
    X(alloc_complex)                                                                                         \
    X(alloc_real)                                                                                            \
    X(destroy_plan)                                                                                          \
    X(execute)                                                                                               \
    X(free)                                                                                                  \
    X(plan_dft_c2r_1d)                                                                                       \
    X(plan_dft_r2c_1d)

struct FftwApi {
#define FFTW_ENTRY_POINT_MEMBER(name) decltype(&::fftwf_##name) name = nullptr;
    FFTW_ENTRY_POINTS(FFTW_ENTRY_POINT_MEMBER)
#undef FFTW_ENTRY_POINT_MEMBER
};

// The loaded library; null with *error set ("FFTW could not be loaded: …")
// when it cannot be loaded. Safe from any thread; the first call loads it.
const FftwApi* LoadFftw(std::string* error);
