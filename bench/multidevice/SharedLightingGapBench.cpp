// How free Wrenfold's UI thread stays while the shared lighting keeps the
// six devices of the demo line in step: the UI thread's message queue gets
// a probe message every millisecond and, in the rounds with the
// synchronisation on, the timer's synchronisation request (as the main
// window posts it) every kSyncPeriodMs; the figure is the longest gap
// between two handled probes. The reference is the same gap with the
// synchronisation off, in interleaved rounds of the same run; medians of
// the rounds' longest gaps.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/Edition.h"
#include "device/FindDev.h"
#include "multidevice/ui/PublicLedUI.h"
#include "platform/win/MessageQueue.h"
#include "support/RegisterSim.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 5;
constexpr auto kRoundLength = std::chrono::milliseconds(3000);
// Shorter than the timer's floor, so that a synchronisation runs most of
// the time (one takes about 150 ms with six devices).
constexpr auto kSyncPeriod = std::chrono::milliseconds(250);
constexpr double kAimMs = 20.0;
constexpr win::UINT kProbe = 0x0400 + 901;
constexpr win::UINT kSync = 0x0400 + 902;

struct DemoDevice {
    RegisterDeviceSpec model;
    DeviceKind kind;
};

std::vector<DemoDevice> DemoLine() {
    std::vector<DemoDevice> line;
    const auto mouse = [&](std::uint16_t pid, const wchar_t* name, std::uint8_t generation, const char* serial) {
        RegisterDeviceSpec model = RegisterDeviceSpec::Mouse(pid, name);
        model.generation = generation;
        model.serial = serial;
        line.push_back({model, DeviceKind::Mouse});
    };
    mouse(0x1441, L"Zel_Qor-VX4", 4, "GAP-VX4");
    mouse(0x1442, L"Zel_Qor-VX2", 0, "GAP-VX2C");
    mouse(0x1442, L"Zel_Qor-VX2", 3, "GAP-VX2P");
    mouse(0x1440, L"Zel_Qor-VX0", 0, "GAP-VX0");
    RegisterDeviceSpec keyboard = RegisterDeviceSpec::Keyboard(0x2351, L"Zel_Qor-LT1");
    keyboard.reportWord = 256;
    keyboard.generation = 4;
    keyboard.serial = "GAP-LT1";
    line.push_back({keyboard, DeviceKind::Keyboard});
    RegisterDeviceSpec pad = RegisterDeviceSpec::Pad(0x3031, L"Zel_Qor-MAT1");
    pad.reportWord = 1;
    pad.generation = 4;
    pad.serial = "GAP-MAT1";
    line.push_back({pad, DeviceKind::Pad});
    return line;
}

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// One round on the calling thread (the UI thread of this bench): the
// longest gap between two handled probes, in ms.
double Round(PublicLedUI& page, bool sync, int& syncRequests) {
    const auto start = Clock::now();
    const auto end = start + kRoundLength;
    auto nextSync = start;
    auto lastProbe = start;
    double longest = 0;
    while (Clock::now() < end) {
        if (sync && Clock::now() >= nextSync) {
            win::PostThreadMessage(kSync, 0, 0);
            nextSync += kSyncPeriod;
        }
        win::PostThreadMessage(kProbe, 0, 0);
        win::MSG msg;
        while (win::PeekMessage(msg)) {
            if (msg.message == kProbe) {
                const auto now = Clock::now();
                longest = std::max(longest, Ms(now - lastProbe));
                lastProbe = now;
            } else if (msg.message == kSync) {
                ++syncRequests;
                page.SyncToDevices();
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return longest;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

} // namespace

int main() {
    SetEdition(Edition::Wrenfold);
    testsupport::RegisterSim sim;
    std::vector<DevEntry> devices;
    for (const DemoDevice& d : DemoLine()) {
        const auto id = sim->AddDevice(d.model);
        DevEntry entry;
        entry.DevType = d.kind;
        entry.Exist = 1;
        entry.DevName = d.model.product;
        entry.hDevWr = hid::OpenInterface(sim->InterfacePath(id, 0xFF01), hid::Access::Write);
        devices.push_back(entry);
    }
    std::vector<double> off, on;
    int syncRequests = 0;
    {
        PublicLedUI page;
        page.Settings().SetDefaults();
        page.Settings().curselmode = 2;
        page.SetDeviceList(devices);
        for (int round = 0; round < kRounds; ++round) {
            off.push_back(Round(page, false, syncRequests));
            on.push_back(Round(page, true, syncRequests));
        }
    }
    for (const DevEntry& entry : devices)
        hid::CloseHandle(entry.hDevWr);

    const double gap = Median(on);
    const double reference = Median(off);
    std::printf("Wrenfold shared-lighting sync, longest UI-thread gap (6 devices, a request every %lld ms): "
                "%.1f ms | aim <= %.0f ms | reference sync off %.1f ms | %s\n",
                static_cast<long long>(kSyncPeriod.count()), gap, kAimMs, reference,
                gap <= kAimMs ? "met" : "missed");
    std::printf("  rounds on:");
    for (const double v : on)
        std::printf(" %.1f", v);
    std::printf(" ms; off:");
    for (const double v : off)
        std::printf(" %.1f", v);
    std::printf(" ms; %d requests; load average %s\n", syncRequests, LoadAverage().c_str());
    return 0;
}
