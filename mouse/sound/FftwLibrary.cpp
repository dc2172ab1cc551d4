#include "mouse/sound/FftwLibrary.h"

#include "platform/win/ProcessLibrary.h"

const FftwApi* LoadFftw(std::string* error) {
    // The run-time name of FFTW 3's single-precision library.
    return WIN_LOAD_ENTRY_POINTS(FftwApi, FFTW_ENTRY_POINTS, "fftwf_", "libfftw3f.so.3", "FFTW", error);
}
