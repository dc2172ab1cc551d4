// CPU time of the sound-reactive lighting engine per second of audio: the
// engine runs in each sound mode on a sim audio source (loud and quiet
// passages) and a sim mouse, with this thread as the UI thread answering
// its messages; the process's CPU time over the run is divided by the
// seconds of audio played. The aim is below 2 % of one core.
#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "device/FindDev.h"
#include "mouse/sound/SoundWave.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Timers.h"
#include "platform/win/Window.h"
#include "uikit/BrislingMessages.h"
#include "support/RegisterSim.h"
#include "support/ScopedSimAudio.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kAudioPerMode = 6s;
constexpr double kAimPercent = 2.0;

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Music-like loudness: a 440 Hz tone whose level swells and falls every
// two seconds, with a beat every half second. Made once, so that playing it
// costs the run next to nothing.
const std::vector<float>& TwoSeconds() {
    static const std::vector<float> samples = [] {
        std::vector<float> v(2 * audio::sim::SimAudio::kSampleRate);
        for (std::size_t n = 0; n < v.size(); ++n) {
            const double t = static_cast<double>(n) / audio::sim::SimAudio::kSampleRate;
            const double swell = 0.5 + 0.4 * std::sin(2 * 3.141592653589793 * t / 2.0);
            const double beat = std::fmod(t, 0.5) < 0.1 ? 1.0 : 0.6;
            v[n] = static_cast<float>(swell * beat * std::sin(2 * 3.141592653589793 * 440.0 * t));
        }
        return v;
    }();
    return samples;
}

float Sample(std::uint64_t n) {
    const std::vector<float>& samples = TwoSeconds();
    return samples[n % samples.size()];
}

// Runs the engine for the given audio time while handling this thread's
// messages as a UI thread would.
double PercentOfACore(int mode) {
    testsupport::RegisterSim sim;
    testsupport::ScopedSimAudio audio;
    const auto id = sim->AddDevice(RegisterDeviceSpec::Mouse(0x1441, L"Zel_Qor-VX1"));
    g_hDevWr = hid::OpenInterface(sim->InterfacePath(id, 0xFF01), hid::Access::Write);
    TwoSeconds();
    audio->SetSignal(&Sample);

    SoundWave engine;
    SoundWaveSettings page;
    page.ledCount = 5;
    page.curDpiLevel = 1;
    win::WindowCreateParams params;
    params.className = L"SoundBenchMain";
    params.proc = [&](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
        if (m == brisling::WM_SYNC_PAGE_STATE) {
            engine.SetLightSettings(page);
            return 0;
        }
        if (m == win::WM_TIMER) {
            win::KillTimer(h, w);
            win::PostQuitMessage(0);
            return 0;
        }
        return win::DefWindowProc(h, m, w, l);
    };
    const win::HWND main = win::CreateWindowEx(params);
    engine.SetMainWindow(main);
    engine.SetSoundMode(mode);

    const double cpuStart = ProcessCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    if (!engine.Start()) {
        std::fprintf(stderr, "the engine did not start: %s\n", engine.GetLastError().c_str());
        return -1;
    }
    // The UI thread's loop until the timer ends the run.
    win::SetTimer(main, 1, static_cast<win::UINT>(std::chrono::milliseconds(kAudioPerMode).count()));
    win::MSG msg;
    while (win::GetMessage(msg))
        win::DispatchMessage(msg);
    engine.SendLightSettings();
    const double audioSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = ProcessCpuSeconds() - cpuStart;
    win::DestroyWindow(main);
    hid::CloseHandle(g_hDevWr.load());
    g_hDevWr = hid::kInvalidHandle;
    std::printf("sound mode %d: %zu reports, %.1f s of audio, %.3f s CPU\n", mode, sim->SetReports(id).size(),
                audioSeconds, cpu);
    return 100.0 * cpu / audioSeconds;
}

} // namespace

int main() {
    std::printf("Sound-reactive lighting engine, CPU time per second of audio (sim source, sim mouse)\n");
    double worst = 0;
    for (int mode : {2, 3, 4}) {
        const double percent = PercentOfACore(mode);
        if (percent < 0)
            return 1;
        std::printf("sound mode %d: %.2f %% of one core\n", mode, percent);
        worst = std::max(worst, percent);
    }
    std::printf("worst: %.2f %% of one core (aim: below %.0f %%)%s\n", worst, kAimPercent,
                worst < kAimPercent ? "" : "  ABOVE THE AIM");
    return 0;
}
