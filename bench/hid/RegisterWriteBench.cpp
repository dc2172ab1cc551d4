// Writes a 4 KiB register image in 32-byte runs to a virtual device, as an
// apply does, and reports how close the transfer comes to the pauses the
// device protocol demands (overhead_ratio = elapsed / sum of pauses).
#include <chrono>
#include <cstdio>
#include <numeric>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/Edition.h"
#include "device/FindDev.h"
#include "platform/win/Time.h"
#include "support/RegisterSim.h"

namespace {

constexpr int kImageSize = 4096;
constexpr int kRun = 32;
// Per run: 4 ms after the staged bytes, 12 ms after the commit; 5 ms after the save.
constexpr double kPausePerRunMs = 16.0;
constexpr double kSavePauseMs = 5.0;

void BM_RegisterImageWrite(benchmark::State& state) {
    SetEdition(Edition::Brisling);
    // As the apply worker sleeps through the pauses.
    win::PreferPreciseWakeups();
    testsupport::RegisterSim sim;
    const auto id = sim->AddDevice(RegisterDeviceSpec::Mouse(0x1441, L"Zel_Qor-VX1"));
    const hid::Handle handle = hid::OpenInterface(sim->InterfacePath(id, 0xFF01), hid::Access::Write);
    g_hDevWr = handle;
    std::vector<std::uint8_t> image(kImageSize);
    std::iota(image.begin(), image.end(), 0);
    FindDev dev{EditionProfile::Of(CurrentEdition())};

    double elapsedMs = 0;
    double pausesMs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int address = 0; address < kImageSize; address += kRun) {
            if (!dev.WriteBlock(handle, address, image.data() + address, kRun)) {
                state.SkipWithError("a run was refused");
                return;
            }
        }
        if (!dev.SaveConfig()) {
            state.SkipWithError("the save was refused");
            return;
        }
        elapsedMs +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        pausesMs += (kImageSize / kRun) * kPausePerRunMs + kSavePauseMs;
        sim->ClearLog(id);
    }
    state.counters["overhead_ratio"] = elapsedMs / pausesMs;
    std::printf(
        "Register-write bench, 4 KiB image in 32-byte runs: %.3f x the protocol's pauses | aim <= 1.05 x | "
        "reference pauses %.0f ms per write | %s\n",
        elapsedMs / pausesMs, pausesMs / static_cast<double>(state.iterations()),
        elapsedMs / pausesMs <= 1.05 ? "met" : "missed");
    g_hDevWr = hid::kInvalidHandle;
}

BENCHMARK(BM_RegisterImageWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
