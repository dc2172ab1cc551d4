// The shared-lighting synchronisation as the timer runs it (live frames
// only) to a virtual mouse, keyboard and pad: the CPU time one
// synchronisation takes on the thread that runs it, beside the pauses the device
// protocol puts between the frames, and what the running synchronisation
// costs per second (CPU beside the protocol's pauses) at the timer's
// shortest period and at a usual one.
#include <chrono>
#include <ctime>
#include <string>
#include <utility>

#include <benchmark/benchmark.h>

#include "core/Edition.h"
#include "device/FindDev.h"
#include "multidevice/PublicLedApply.h"
#include "support/RegisterSim.h"

namespace {

// Pauses after the live frames: 5, 5, 10 and 2 ms for a mouse; 5 and 20 ms
// for a keyboard or a pad.
constexpr double kMousePausesMs = 22.0;
constexpr double kDockPausesMs = 25.0;
constexpr double kFloorPeriodMs = 1000.0; // the timer's floor
constexpr double kUsualPeriodMs = 5088.0; // mode 2, 12 LEDs, speed 6, two colours

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

DevEntry Open(testsupport::RegisterSim& sim, const RegisterDeviceSpec& spec, DeviceKind kind) {
    const auto id = sim->AddDevice(spec);
    DevEntry entry;
    entry.DevType = kind;
    entry.Exist = 1;
    entry.DevName = spec.product;
    entry.hDevWr = hid::OpenInterface(sim->InterfacePath(id, 0xFF01), hid::Access::Write);
    return entry;
}

void BM_SharedLightingSync(benchmark::State& state) {
    SetEdition(Edition::Wrenfold);
    testsupport::RegisterSim sim;
    FindDev devices{EditionProfile::Of(CurrentEdition())};
    RegisterDeviceSpec mouse = RegisterDeviceSpec::Mouse(0x1441, L"Zel_Qor-VX4");
    mouse.serial = "BENCH-M";
    RegisterDeviceSpec keyboard = RegisterDeviceSpec::Keyboard(0x2351, L"Zel_Qor-LT1");
    keyboard.serial = "BENCH-K";
    RegisterDeviceSpec pad = RegisterDeviceSpec::Pad(0x3031, L"Zel_Qor-MAT1");
    pad.serial = "BENCH-P";
    devices.m_QorDeive = {Open(sim, mouse, DeviceKind::Mouse), Open(sim, keyboard, DeviceKind::Keyboard),
                          Open(sim, pad, DeviceKind::Pad)};
    PublicLedConfigData settings;
    settings.SetDefaults();
    settings.curselmode = 2;
    PublicLedApply writer{EditionProfile::Of(CurrentEdition())};

    double cpuMs = 0;
    double wallMs = 0;
    int syncs = 0;
    for (auto _ : state) {
        const double cpu0 = ThreadCpuMs();
        const auto wall0 = std::chrono::steady_clock::now();
        writer.m_WriteToMemory = 0;
        if (!Succeeded(writer.ApplyAll(devices, settings))) {
            state.SkipWithError("a device refused a frame");
            return;
        }
        cpuMs += ThreadCpuMs() - cpu0;
        wallMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall0).count();
        ++syncs;
    }
    const double cpuPerSync = cpuMs / syncs;
    const double pauses = kMousePausesMs + 2 * kDockPausesMs;
    state.counters["cpu_ms_per_sync"] = cpuPerSync;
    state.counters["wall_ms_per_sync"] = wallMs / syncs;
    state.counters["protocol_pauses_ms"] = pauses;
    // While the timer runs: CPU and protocol pauses per second of running,
    // at the floor and at a usual period.
    for (const auto& [label, period] :
         {std::pair{"floor", kFloorPeriodMs}, std::pair{"5088ms", kUsualPeriodMs}}) {
        const double syncsPerSecond = 1000.0 / period;
        state.counters[std::string("cpu_ms_per_s_at_") + label] = cpuPerSync * syncsPerSecond;
        state.counters[std::string("pause_ms_per_s_at_") + label] = pauses * syncsPerSecond;
    }
    state.counters["sync_busy_pct_at_floor"] = 100.0 * (wallMs / syncs) / kFloorPeriodMs;
}

BENCHMARK(BM_SharedLightingSync)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace

BENCHMARK_MAIN();
