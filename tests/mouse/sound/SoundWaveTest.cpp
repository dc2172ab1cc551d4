// The engine on a sim audio source and a sim mouse, with this thread as the
// UI thread: a main window answers message 2062 by copying the page's
// settings into the engine. Silence gives level 0 and the mode 4 silence
// look; loud sound raises the level; stopping sends the page's current
// settings back in order with their pauses; no report lands while an apply
// holds the device; the engine ends on its own when the sound server or the
// device goes; without a sound server there is no mixer and nothing runs.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "device/FindDev.h"
#include "mouse/sound/SoundWave.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "uikit/BrislingMessages.h"
#include "support/PumpUntil.h"
#include "support/RegisterSim.h"
#include "support/ScopedSimAudio.h"

namespace {

using namespace std::chrono_literals;
using hid::sim::ToHex;

// The engine's loops run in real time; a slow machine gets time.
template <class Pred> bool PumpUntil(Pred pred, std::chrono::milliseconds limit = 20s) {
    return testsupport::PumpUntil(pred, limit);
}

class SoundWaveTest : public ::testing::Test {
protected:
    SoundWaveTest() {
        id = sim->AddDevice(RegisterDeviceSpec::Mouse(0x1441, L"Zel_Qor-VX1"));
        g_hDevWr = hid::OpenInterface(sim->InterfacePath(id, 0xFF01), hid::Access::Write);
        page.ledCount = 5;
        page.curDpiLevel = 2;
        page.dpiColours[2] = {1, 2, 3};
        page.lightMask = 0x15;
        page.ledMode = 3;
        page.speed = 2;
        page.direction = 1;
        page.brightness = 4;
        page.symmetry = 1;
        win::WindowCreateParams params;
        params.className = L"SoundWaveTestMain";
        params.proc = [this](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
            if (m == brisling::WM_SYNC_PAGE_STATE) {
                ++syncs;
                if (engine) // null while the engine is being destroyed
                    engine->SetLightSettings(page);
                return 0;
            }
            return win::DefWindowProc(h, m, w, l);
        };
        main = win::CreateWindowEx(params);
        engine = std::make_unique<SoundWave>();
        engine->SetMainWindow(main);
    }
    ~SoundWaveTest() override {
        engine.reset();
        win::DestroyWindow(main);
        hid::CloseHandle(g_hDevWr.load());
        g_hDevWr = hid::kInvalidHandle;
    }

    std::vector<std::string> Sent() {
        std::vector<std::string> out;
        for (const auto& r : sim->SetReports(id))
            out.push_back(ToHex(r.bytes));
        return out;
    }
    bool WasSent(const std::string& bytes) {
        for (const std::string& s : Sent())
            if (s == bytes)
                return true;
        return false;
    }
    // The stop sequence as the last four reports, with its pauses.
    void ExpectRestoreAtTheEnd(const char* parameters = "07 13 95 B2 57 04 03 FF") {
        const auto log = sim->SetReports(id);
        ASSERT_GE(log.size(), 4u);
        const std::size_t n = log.size();
        std::vector<std::string> tail;
        for (std::size_t i = n - 4; i < n; ++i)
            tail.push_back(ToHex(log[i].bytes));
        // Colour of DPI level 2 from its stored channels; the light settings
        // (mask 0x15, mode 3, speed 2, direction 1, LED value 7, brightness
        // 4, symmetry) with 03 FF; save; close.
        EXPECT_EQ(tail, (std::vector<std::string>{"07 14 42 13 00 00 00 00", parameters,
                                                  "07 18 10 00 00 00 00 00", "07 18 00 00 00 00 00 00"}));
        // Lower bounds only: the device gets at least these pauses.
        EXPECT_GE(log[n - 2].time - log[n - 3].time, 100ms);
        EXPECT_GE(log[n - 1].time - log[n - 2].time, 5ms);
    }

    testsupport::RegisterSim sim;
    testsupport::ScopedSimAudio audio;
    hid::sim::DeviceId id = 0;
    SoundWaveSettings page;
    int syncs = 0;
    win::HWND main = nullptr;
    std::unique_ptr<SoundWave> engine;
};

TEST_F(SoundWaveTest, SilenceIsLevelZeroAndStoppingSendsThePageBack) {
    engine->SetSoundMode(4);
    ASSERT_TRUE(HasAudioMixer());
    ASSERT_TRUE(engine->Start());
    EXPECT_TRUE(engine->IsStarted());
    EXPECT_TRUE(engine->Start()) << "already started: nothing more";
    // Mode 4 silence on the first tick, after the page's settings came in.
    ASSERT_TRUE(PumpUntil([&] { return WasSent("07 13 FF C0 45 03 03 FF"); }))
        << ::testing::PrintToString(Sent());
    ASSERT_TRUE(audio->WaitForReadings(3, 20s));
    EXPECT_EQ(engine->GetLevel(), 0);
    EXPECT_GE(syncs, 1);
    for (const std::string& s : Sent())
        EXPECT_EQ(s, "07 13 FF C0 45 03 03 FF") << "silence sends only the silence look";

    // The page changes its speed meanwhile: the restore sends the settings
    // the page has at the stop.
    page.speed = 5;
    engine->SendLightSettings();
    EXPECT_FALSE(engine->IsStarted());
    ExpectRestoreAtTheEnd("07 13 95 B5 57 04 03 FF");
    // The loops are joined: nothing follows the restore.
    const std::size_t count = sim->SetReports(id).size();
    PumpUntil([] { return false; }, 600ms);
    EXPECT_EQ(sim->SetReports(id).size(), count);
}

TEST_F(SoundWaveTest, LoudSoundRaisesTheLevelAndMode4Follows) {
    // Full scale from now on: the history fills with 100s, the level climbs
    // through 4 (t up to 10) to 7 and above.
    audio->SetSignal([](std::uint64_t) { return 1.0f; });
    engine->SetSoundMode(4);
    ASSERT_TRUE(engine->Start());
    ASSERT_TRUE(PumpUntil([&] { return WasSent("07 13 FF 02 05 01 83 FF"); })) << "level 4's look";
    ASSERT_TRUE(PumpUntil([&] { return WasSent("07 13 FF 05 05 01 83 FF"); })) << "the look of 7 and above";
    EXPECT_GE(engine->GetLevel(), 7);
    engine->SendLightSettings();
    ExpectRestoreAtTheEnd();
}

TEST_F(SoundWaveTest, TheEngineEndsWhenTheSoundServerGoesAndSendsThePageBack) {
    engine->SetSoundMode(3);
    ASSERT_TRUE(engine->Start());
    ASSERT_TRUE(PumpUntil([&] { return !Sent().empty(); }));
    audio->SetServerRunning(false);
    ASSERT_TRUE(PumpUntil([&] { return !engine->IsStarted(); }));
    // The UI thread joins the loops and restores the page's lighting.
    ASSERT_TRUE(PumpUntil([&] {
        const auto s = Sent();
        return s.size() >= 4 && s.back() == "07 18 00 00 00 00 00 00";
    }));
    ExpectRestoreAtTheEnd();
    EXPECT_NE(engine->GetLastError().find("sound server"), std::string::npos) << engine->GetLastError();
    // It can start again once a server answers.
    audio->SetServerRunning(true);
    EXPECT_TRUE(engine->Start());
    engine->SendLightSettings();
}

TEST_F(SoundWaveTest, TheEngineEndsWhenTheDeviceGoes) {
    engine->SetSoundMode(3);
    ASSERT_TRUE(engine->Start());
    ASSERT_TRUE(PumpUntil([&] { return !Sent().empty(); }));
    sim->Unplug(id);
    ASSERT_TRUE(PumpUntil([&] { return !engine->IsStarted(); }));
    EXPECT_NE(engine->GetLastError().find("device"), std::string::npos)
        << "[" << engine->GetLastError() << "]";
    // Stopping afterwards has nothing to send to and returns.
    engine->SendLightSettings();
    EXPECT_FALSE(engine->IsStarted());
}

TEST_F(SoundWaveTest, TheSenderWaitsWhileAnApplyHoldsTheDevice) {
    engine->SetSoundMode(3); // sends on every step, no tick needed
    ASSERT_TRUE(engine->Start());
    ASSERT_TRUE(PumpUntil([&] { return !Sent().empty(); }));
    {
        // An apply holds the device's lock for its whole transfer.
        hid::DeviceLock apply(g_hDevWr.load());
        sim->ClearLog(id);
        const std::uint64_t readings = audio->Readings();
        // Several beats' time (level 0: 480 ms each) while the UI thread
        // keeps answering the sender's messages.
        ASSERT_TRUE(PumpUntil([&] { return audio->Readings() >= readings + 12; }));
        EXPECT_TRUE(Sent().empty()) << "a report landed inside the apply: "
                                    << ::testing::PrintToString(Sent());
    }
    ASSERT_TRUE(PumpUntil([&] { return !Sent().empty(); })) << "the sender goes on after the apply";
    engine->SendLightSettings();
    ExpectRestoreAtTheEnd();
}

TEST_F(SoundWaveTest, WithoutASoundServerThereIsNoMixerAndNothingRuns) {
    audio->SetServerRunning(false);
    EXPECT_FALSE(HasAudioMixer());
    engine->SetSoundMode(2);
    EXPECT_FALSE(engine->Start());
    EXPECT_FALSE(engine->IsStarted());
    EXPECT_EQ(engine->GetLastError().rfind("no mixer", 0), 0u) << engine->GetLastError();
    EXPECT_TRUE(Sent().empty());
}

TEST_F(SoundWaveTest, DestroyingARunningEngineJoinsItsLoops) {
    audio->SetSignal([](std::uint64_t n) { return (n / 2400) % 2 ? 0.9f : 0.1f; });
    engine->SetSoundMode(2);
    ASSERT_TRUE(engine->Start());
    ASSERT_TRUE(audio->WaitForReadings(2, 20s));
    engine.reset(); // must not hang on the sender's message 2062, nor leave threads behind
    const std::size_t count = sim->SetReports(id).size();
    PumpUntil([] { return false; }, 300ms);
    EXPECT_EQ(sim->SetReports(id).size(), count);
}

} // namespace
