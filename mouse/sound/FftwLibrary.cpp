#include "mouse/sound/FftwLibrary.h"

#include "platform/win/ProcessLibrary.h"

const FftwApi* LoadFftw(std::string* error) {
    // The run-time name of FFTW 3's single-precision library.
    return win::LoadForProcess<FftwApi>(
        "libfftw3f.so.3", "FFTW",
        [](const win::SharedLibrary& library, FftwApi& api, std::string& why) {
#define FFTW_ENTRY_POINT_BIND(name) library.Bind("fftwf_" #name, api.name, why);
            FFTW_ENTRY_POINTS(FFTW_ENTRY_POINT_BIND)
#undef FFTW_ENTRY_POINT_BIND
        },
        error);
}
