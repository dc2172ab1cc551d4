// The command channel of FindDev: every setting reaches a device as an
// 8-byte feature report 7 on its write handle. Register transfers write
// runs into the device's configuration memory (staged bytes, commit,
// close) and read them back; older devices take direct commands.
//
// Each report is composed in a buffer of its own call, so senders on
// different threads never mix their bytes; sending on one device is
// serialised with hid::DeviceLock, held for a whole transfer.
#include <array>
#include <chrono>

#include "core/Edition.h"
#include "device/CommandCodes.h"
#include "device/FindDev.h"
#include "platform/win/Time.h"

std::atomic<hid::Handle> g_hDevWr{hid::kInvalidHandle};
std::atomic<int> g_FirstScanDone{0};

namespace {

using namespace protocol;

// Pauses the device needs between the steps of a transfer, in ms.
struct Pauses {
    int afterStaged;
    int afterCommit;
};
constexpr Pauses kBrislingPauses{4, 12};
constexpr Pauses kWrenfoldPauses{2, 8};
constexpr int kAfterSave = 5;
constexpr int kReadStep = 2;

// Consumer-control usage per key function code.
struct ConsumerUsage {
    int functionCode;
    int usage;
};
constexpr std::array<ConsumerUsage, 11> kConsumerUsages{{
    {29, 0x223},
    {30, 0x183},
    {31, 0x18A},
    {32, 0xE9},
    {33, 0xEA},
    {34, 0xB6},
    {35, 0xB5},
    {36, 0xE2},
    {37, 0xCD},
    {38, 0x192},
    {39, 0xB7},
}};

void Pause(int ms) {
    win::SleepAtLeast(std::chrono::milliseconds(ms));
}

using Report = std::array<std::uint8_t, kCommandLength>;

Report Command(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4, std::uint8_t b5,
               std::uint8_t b6, std::uint8_t b7) {
    return Report{kFeatureReportId, b1, b2, b3, b4, b5, b6, b7};
}

bool Send(hid::Handle handle, const Report& report) {
    return hid::SetFeature(handle, report.data(), report.size());
}

std::uint8_t Low(int address) {
    return static_cast<std::uint8_t>(address & 0xFF);
}
std::uint8_t High(int address) {
    return static_cast<std::uint8_t>((address >> 8) & 0xFF);
}

} // namespace

int ConsumerUsageForFunction(int functionCode) {
    for (const ConsumerUsage& c : kConsumerUsages)
        if (c.functionCode == functionCode)
            return c.usage;
    return 0;
}

bool FindDev::SendCommand(hid::Handle handle, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                          std::uint8_t b4, std::uint8_t b5, std::uint8_t b6, std::uint8_t b7) {
    return Send(handle, Command(b1, b2, b3, b4, b5, b6, b7));
}

int FindDev::WriteBlock(hid::Handle handle, int address, const std::uint8_t* data, int n) {
    // A run is 1..32 bytes: its index and length travel in one byte each.
    if (n <= 0 || n > kMaxRun || !data || address < 0 || address > 0xFFFF)
        return 0;
    const bool wrenfold = IsWrenfold();
    const Pauses pauses = wrenfold ? kWrenfoldPauses : kBrislingPauses;
    const std::uint8_t aLo = Low(address), aHi = High(address);
    const auto last = static_cast<std::uint8_t>(n - 1);

    hid::DeviceLock lock(handle);
    for (int i = 0; i < n; ++i) {
        if (!Send(handle,
                  Command(kRegister, kRegWrite, static_cast<std::uint8_t>(i), aLo, aHi, data[i], last)))
            return 0; // no commit, no close
    }
    Pause(pauses.afterStaged);
    const bool committed = Send(handle, Command(kRegister, kRegCommit, 0, aLo, aHi, 0, last));
    if (!committed && !wrenfold)
        return 0;
    Pause(pauses.afterCommit);
    // Wrenfold closes the step even after a refused commit; the run still failed.
    const bool closed = Send(handle, Command(kRegister, kRegClose, 0, aLo, aHi, 0, 0));
    return committed && closed ? 1 : 0;
}

int FindDev::SaveConfig() {
    return SaveConfig(g_hDevWr.load());
}

int FindDev::SaveConfig(hid::Handle handle) {
    hid::DeviceLock lock(handle);
    // The close follows a refused save too, so the device leaves the step;
    // the save still failed.
    const bool saved = Send(handle, Command(kRegister, kRegSave, 0, 0, 0, 0, 0));
    Pause(kAfterSave);
    const bool closed = Send(handle, Command(kRegister, kRegClose, 0, 0, 0, 0, 0));
    return saved && closed ? 1 : 0;
}

int FindDev::SendCmd09(int a, int p, int b, int skip) {
    if (skip != 0)
        return 1;
    const auto q = static_cast<std::uint8_t>((a + 16 * b + 0x80) & 0xFF);
    return Send(g_hDevWr.load(), Command(kLevelSelect, static_cast<std::uint8_t>(p & 0xFF), q, 0, 0, 0, 0))
               ? 1
               : 0;
}

int FindDev::SendConsumerKey(int usage) {
    return Send(g_hDevWr.load(), Command(kConsumerKey, High(usage), Low(usage), 0, 0, 0, 0)) ? 1 : 0;
}

int FindDev::ReadRegisters(hid::Handle handle, int address, std::uint8_t* out, int n) {
    if (n <= 0 || n > kMaxRun || !out || address < 0 || address > 0xFFFF)
        return 0;
    const std::uint8_t aLo = Low(address), aHi = High(address);
    const auto last = static_cast<std::uint8_t>(n - 1);

    hid::DeviceLock lock(handle);
    // Every report of the sequence is sent, also after a failed one, so the
    // device always sees the whole read and leaves its read mode; a failure
    // anywhere fails the read.
    bool ok = true;
    const auto send = [&](const Report& report) { ok = Send(handle, report) && ok; };
    for (int i = 0; i < n; ++i) {
        send(Command(kRegister, kRegWrite, static_cast<std::uint8_t>(i), aLo, aHi, 0, last));
        Pause(kReadStep);
    }
    Pause(kReadStep);
    send(Command(kRegister, kRegClose, 0, aLo, aHi, 0, 0));
    for (int i = 0; i < n; ++i) {
        send(Command(kRegister, kRegRead, static_cast<std::uint8_t>(i), aLo, aHi, 0, last));
        Pause(kReadStep);
        std::array<std::uint8_t, kStateLength> answer{kFeatureReportId};
        if (hid::GetFeature(handle, answer.data(), answer.size()))
            out[i] = answer[kRegisterByte];
        else
            ok = false;
    }
    Pause(kReadStep);
    send(Command(kRegister, kRegClose, 0, 0, 0, 0, 0));
    return ok ? 1 : 0;
}
