// The demo register-image mouse's full apply on a virtual device. The
// protocol's pauses (after the staged bytes and the commit of every run,
// after the save) set a floor on the time; the counter "over_pauses" is the
// elapsed time divided by that floor.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "macro/MacroStore.h"
#include "mouse/MouseApply4th.h"
#include "mouse/MouseConfigFile.h"
#include "mouse/MouseWriter.h"
#include "platform/win/Time.h"
#include "support/RegisterSim.h"

namespace {

// Times two things on the demo mouse: building its register image, and a full apply written to a
// simulated device. LoadDemoMouse fills a model from the demo folder's feature and config files,
// its macro presets and combo macros, then prepares the key map and shortcut macros. Both
// benchmarks first switch to the source root so those relative paths resolve.
constexpr double kPauseAfterStagedMs = 4;
constexpr double kPauseAfterCommitMs = 12;
constexpr double kPauseAfterSaveMs = 5;

void LoadDemoMouse(MouseApply4th& model) {
    const std::string base = "./res/MouseDock/DemoMouseV4";
    MouseConfigData cfg;
    cfg.ReadDeviceFeature(DuiLib::CDuiString(L"./res/MouseDock/DemoMouseV4"),
                          EditionProfile::Of(CurrentEdition()));
    LoadMouseConfigFile(cfg, base + "/Config/MouseConfig.json", EditionProfile::Of(CurrentEdition()));
    model.LoadMacroPresets();
    model.TakeFeatures(cfg);
    model.LoadFromConfig(cfg);
    model.m_ShortcutMacros =
        MacroStore::LoadComboMacros(DuiLib::CDuiString(L"./res/MouseDock/DemoMouseV4/Config/ComboMac.json"));
    model.PrepareKeyMap();
    model.PrepareShortcutMacros();
}

void BM_DemoMouseFullApply(benchmark::State& state) {
    std::filesystem::current_path(SOURCE_ROOT);
    // As the apply worker sleeps through the pauses.
    win::PreferPreciseWakeups();
    testsupport::RegisterSim sim;
    const auto id = sim->AddDevice(RegisterDeviceSpec::Mouse(0x1441, L"Zel_Qor-VX4"));
    const hid::Handle handle = hid::OpenInterface(sim->InterfacePath(id, 0xFF01), hid::Access::Write);
    g_hDevWr = handle;

    MouseApply4th model{EditionProfile::Of(CurrentEdition())};
    LoadDemoMouse(model);
    const MouseImage built = model.BuildImage();
    const auto runs = CutRegisterRuns(built.image, built.writeEnd);
    // Each run of the cut image costs a staged and a commit pause, plus one save pause at the end.
    // With 3 runs: 3 x (4 + 12) + 5 = 53 ms.
    const double pausesMs =
        static_cast<double>(runs.size()) * (kPauseAfterStagedMs + kPauseAfterCommitMs) + kPauseAfterSaveMs;

    MouseImageWriter writer(model);
    FindDev channel{EditionProfile::Of(CurrentEdition())};
    double elapsedMs = 0;
    bool ok = true;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // After one failed apply, the && skips RunDeviceWrite on later iterations, and the
        // benchmark is then reported as an error.
        ok = ok && RunDeviceWrite(writer, channel, handle) == ApplyResult::Written;
        elapsedMs +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // This runs after the elapsed time is taken, so emptying the sim's log is not counted.
        sim->ClearLog(id);
    }
    if (!ok)
        state.SkipWithError("the apply failed");
    state.counters["runs"] = static_cast<double>(runs.size());
    state.counters["pauses_ms"] = pausesMs;
    // The floor is per apply, so it is multiplied by the iteration count. With 5 iterations taking
    // 530 ms in all against a 53 ms floor, the counter is 2.0.
    state.counters["over_pauses"] = elapsedMs / (pausesMs * static_cast<double>(state.iterations()));
    g_hDevWr = hid::kInvalidHandle;
}
void BM_DemoMouseImageBuild(benchmark::State& state) {
    std::filesystem::current_path(SOURCE_ROOT);
    MouseApply4th model{EditionProfile::Of(CurrentEdition())};
    LoadDemoMouse(model);
    for (auto _ : state)
        benchmark::DoNotOptimize(model.BuildImage());
}
BENCHMARK(BM_DemoMouseImageBuild)->Unit(benchmark::kMicrosecond);

// Wall time is used because the apply sleeps through its pauses, which CPU time would leave out.
BENCHMARK(BM_DemoMouseFullApply)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
