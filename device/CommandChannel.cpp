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

#include "device/CommandCodes.h"
#include "device/FindDev.h"
#include "platform/win/Time.h"

std::atomic<hid::Handle> g_hDevWr{hid::kInvalidHandle};
std::atomic<int> g_FirstScanDone{0};

namespace {

using namespace protocol;

// Pauses the device needs after a save and between the steps of a read, in
// ms (a write's pauses are the profile's).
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

void FindDev::DuringNextPause(std::function<void()> work) {
    m_PauseWork.push_back(std::move(work));
}

void FindDev::Pause(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    RunPauseWork();
    win::SleepUntil(end);
}

void FindDev::RunPauseWork() {
    // Senders that hand nothing over (every channel but an apply's) only
    // look at the empty list.
    if (m_PauseWork.empty())
        return;
    const std::vector<std::function<void()>> work = std::move(m_PauseWork);
    m_PauseWork.clear();
    for (const auto& w : work)
        w();
}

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

DevResult FindDev::WriteBlock(hid::Handle handle, int address, const std::uint8_t* data, int n) {
    // A run is 1..32 bytes: its index and length travel in one byte each.
    if (n <= 0 || n > kMaxRun || !data || address < 0 || address > 0xFFFF)
        return DevResult(false);
    const EditionProfile& edition = Edition();
    const std::uint8_t aLo = Low(address), aHi = High(address);
    const auto last = static_cast<std::uint8_t>(n - 1);

    hid::DeviceLock lock(handle);
    for (int i = 0; i < n; ++i) {
        if (!Send(handle,
                  Command(kRegister, kRegWrite, static_cast<std::uint8_t>(i), aLo, aHi, data[i], last)))
            return DevResult(false); // no commit, no close
    }
    Pause(edition.pauseAfterStaged);
    const bool committed = Send(handle, Command(kRegister, kRegCommit, 0, aLo, aHi, 0, last));
    if (!committed && !edition.closesAfterRefusedCommit)
        return DevResult(false);
    Pause(edition.pauseAfterCommit);
    // A close after a refused commit ends the step; the run still failed.
    const bool closed = Send(handle, Command(kRegister, kRegClose, 0, aLo, aHi, 0, 0));
    return DevResult(committed && closed);
}

DevResult FindDev::SaveConfig() {
    return SaveConfig(g_hDevWr.load());
}

DevResult FindDev::SaveConfig(hid::Handle handle) {
    hid::DeviceLock lock(handle);
    // The close follows a refused save too, so the device leaves the step;
    // the save still failed.
    const bool saved = Send(handle, Command(kRegister, kRegSave, 0, 0, 0, 0, 0));
    Pause(kAfterSave);
    const bool closed = Send(handle, Command(kRegister, kRegClose, 0, 0, 0, 0, 0));
    return DevResult(saved && closed);
}

DevResult FindDev::SendCmd09(int a, int p, int b, int skip) {
    if (skip != 0)
        return DevResult(true);
    const auto q = static_cast<std::uint8_t>((a + 16 * b + 0x80) & 0xFF);
    return DevResult(
        Send(g_hDevWr.load(), Command(kLevelSelect, static_cast<std::uint8_t>(p & 0xFF), q, 0, 0, 0, 0)));
}

DevResult FindDev::SendConsumerKey(int usage) {
    return DevResult(Send(g_hDevWr.load(), Command(kConsumerKey, High(usage), Low(usage), 0, 0, 0, 0)));
}

DevResult FindDev::ReadRegisters(hid::Handle handle, int address, std::uint8_t* out, int n) {
    if (n <= 0 || n > kMaxRun || !out || address < 0 || address > 0xFFFF)
        return DevResult(false);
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
    return DevResult(ok);
}
