/*
 * Runs a blocking input-report reader thread for each read device and a single consumer thread,
 * linked by a DeviceEventQueue. Each reader's Run loop reads a report, and HandleReport picks one
 * of three paths by edition and device generation; these either call the sink at once or queue a
 * DevEvent. The consumer pops events into Consume, may read a feature report through the device's
 * write handle, and delivers messages to the sink. SelectDevice and SetReaders match the readers
 * to a new selection under m_mutex: they reuse a reader through the RequestStop/KeepReading
 * handshake, or park stopped readers in m_stopping until they finish. StopAll stops the readers,
 * closes the queue and joins every thread.
 */
#include "device/DeviceEventThreads.h"

#include "core/Log.h"
#include "device/CommandCodes.h"
#include "device/StateReport.h"
#include "platform/win/Debug.h"
#include "platform/win/Profile.h"
#include "platform/win/Time.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>

namespace {

using protocol::kFeatureReportId;
using protocol::kInputReportId;
// Button reports carry this base plus the key number: value 243 gives key number 3.
constexpr int kKeyEventBase = 240;
constexpr int kStateReleased = 0x80;
constexpr int kMouse = 1;
constexpr int kRegisterImageGeneration = 4;
constexpr int kMappedKeys = 12;
constexpr std::uint32_t kRetryMs = 2;
constexpr int kDockRows = 8;
constexpr int kDockColumns = 20;
constexpr int kPadKeyUpCode = 233;
constexpr int kNoKey = 255;
constexpr int kPad = 3;

// Used by RegisterImageButton: code 50 and every code from 150 up count as macro codes.
bool IsMacroCode(int code) {
    return code == 50 || code >= 150;
}

// Reads feature report 7 of the given length on the device's write handle.
bool ReadFeature(hid::Handle write, std::uint8_t* buffer, std::size_t length) {
    if (!hid::IsValid(write))
        return false;
    // The buffer is zeroed and given report id 7 in byte 0 before the request. GetFeature runs
    // under a hid::DeviceLock on the write handle. An invalid handle returns false with the buffer
    // untouched.
    std::fill(buffer, buffer + length, std::uint8_t{0});
    buffer[0] = kFeatureReportId;
    hid::DeviceLock lock(write);
    return hid::GetFeature(write, buffer, length);
}

// Whether the reader reads the device of `setup` through the same handle.
bool Reads(const DeviceReader& reader, const ReaderSetup& setup) {
    // Both id and handle must match, so the same device reopened with a new handle counts as a
    // different device.
    return reader.Setup().deviceId == setup.deviceId && reader.Setup().readHandle == setup.readHandle;
}

// Gives the mapped button index when the key is present; otherwise it gives keyNumber itself and
// sets *found false. With the map {5→0}, key 5 gives 0 (found) and key 7 gives 7 (not found).
int MappedIndex(const KeyIndexMap& map, int keyNumber, bool* found) {
    const auto it = map.find(keyNumber);
    *found = it != map.end();
    return *found ? it->second : keyNumber;
}

} // namespace

// The three flags are ORed, and absent keys read 0, so the result is 1 only when all three are 0;
// callers use it as the reader's invertState. emplace keeps the first entry: if K1_MAP and K3_MAP
// are both absent (0), key 0 maps to index 0 only.
int ReloadDeviceFeatureFlags(const std::filesystem::path& folder, KeyIndexMap& keyMap) {
    // One reading of the file for all its keys.
    const win::ProfileSnapshot file(folder / "Config" / "DeviceFeature.ini");
    int enabled = 0;
    for (const wchar_t* key :
         {L"DPI_LHOLD_CFG_CHG_EN", L"DPI_LHOLD_LED_MODE_CHG_EN", L"DPI_LHOLD_LED_ONOFF_EN"})
        enabled |= file.GetInt(L"Config", key, 0);
    keyMap.clear();
    for (int i = 1; i <= kMappedKeys; ++i) {
        const std::wstring key = L"K" + std::to_wstring(i) + L"_MAP";
        keyMap.emplace(file.GetInt(L"KEYMAP", key, 0), i - 1);
    }
    return enabled == 0 ? 1 : 0;
}

// Kind 3 (pad) opens the lower-case file name. The key index runs down the rows first: row 2,
// column 3 gives k = 2 + 8·3 = 26, read from KD_2_3.
DockKeyMap ReadDockKeyMap(const std::filesystem::path& folder, int kind) {
    // A keyboard keeps its key codes in its device file, Config.ini, which
    // its writer reads too; the line's files name it in either letter case,
    // and here the case counts. 320 keys: the file is read once.
    const win::ProfileSnapshot file(folder / "Config" / (kind == kPad ? "config.ini" : "Config.ini"));
    DockKeyMap map;
    for (int i = 0; i < kDockRows; ++i) {
        for (int j = 0; j < kDockColumns; ++j) {
            const int k = i + kDockRows * j;
            const std::wstring cell = std::to_wstring(i) + L"_" + std::to_wstring(j);
            map.keyDown.emplace(k, file.GetInt(L"Config1", L"KD_" + cell, 0));
            // Only a pad looks up KU_ keys; other kinds leave padKeyUp empty.
            if (kind == kPad && file.GetInt(L"Config1", L"KU_" + cell, 0) == kPadKeyUpCode)
                map.padKeyUp.push_back(k);
        }
    }
    return map;
}

// ---- reader ----

DeviceReader::DeviceReader(const EditionProfile& edition, ReaderSetup setup,
                           std::shared_ptr<const KeyIndexMap> keyMap, bool invertState,
                           DeviceEventQueue& queue, DeviceEventSink& sink)
    : m_edition(edition), m_setup(std::move(setup)), m_keyMap(std::move(keyMap)), m_invertState(invertState),
      m_queue(queue), m_sink(sink) {
    // All members are already initialised here, so Run may start at once on this object.
    m_thread = std::thread([this] { Run(); });
}

// Destroying a reader blocks until its thread ends; StopAll and ReapFinished rely on this to join
// threads by clearing containers.
DeviceReader::~DeviceReader() {
    RequestStop();
    Join();
}

void DeviceReader::Join() {
    if (m_thread.joinable())
        m_thread.join();
}

void DeviceReader::RequestStop() {
    // Stop and cancel are set under the same lock that KeepReading takes, so a stop and its
    // calling off cannot interleave.
    std::lock_guard lock(m_stateMutex);
    m_stop = true;
    m_cancel.Cancel();
}

bool DeviceReader::KeepReading() {
    std::lock_guard lock(m_stateMutex);
    // Once m_ending is set, the reader cannot be revived. Otherwise the stop is cleared and the
    // cancel reset, so the next read waits again.
    if (m_ending)
        return false;
    m_stop = false;
    m_cancel.Reset();
    return true;
}

bool DeviceReader::ReadOn() {
    std::lock_guard lock(m_stateMutex);
    // m_ending latches: once Run has seen a stop, any later KeepReading returns false, even before
    // the thread exits.
    m_ending = m_ending || m_stop;
    return !m_ending;
}

void DeviceReader::Run() {
    // At least 3 bytes, because HandleReport needs the id, value and state bytes.
    std::vector<std::uint8_t> report(std::max<std::size_t>(m_setup.inputLength, 3));
    while (hid::IsValid(m_setup.readHandle) && ReadOn()) {
        std::size_t got = 0;
        if (hid::ReadInputReport(m_setup.readHandle, report.data(), report.size(), &got, &m_cancel)) {
            // Taken from the device: handled, also when a stop came meanwhile.
            HandleReport(report.data(), got);
            continue;
        }
        // A cancelled read goes back to ReadOn. If KeepReading reset the stop in between, the
        // reader reads on.
        if (m_cancel.Cancelled())
            continue; // told to stop: ReadOn says whether it still is
        // A handle of a device that has gone fails every call: the reader
        // ends; anything else is retried after a short wait.
        hid::InterfaceInfo info;
        // GetInterfaceInfo failing is taken as the device being gone, and the loop ends. Any other
        // failed read is retried after 2 ms.
        if (!hid::GetInterfaceInfo(m_setup.readHandle, &info))
            break;
        win::Sleep(kRetryMs);
    }
    {
        std::lock_guard lock(m_stateMutex);
        // m_ending is set before m_finished, so KeepReading already refuses while Finished may
        // still be false; TakeStopping then joins such a reader.
        m_ending = true;
    }
    // Debugger output goes to the same log: said once.
    if (m_edition.keepsLog)
        LogInfo("DEVResponse exit");
    m_finished = true;
}

void DeviceReader::Queue(int type, int value, int extra) {
    // The Push result is ignored: an event that finds the queue full or closed is simply lost
    // here.
    m_queue.Push(DevEvent{m_setup.deviceId, type, value, extra});
}

void DeviceReader::HandleReport(const std::uint8_t* report, std::size_t length) {
    // For report {id, 243, 0x80}: with readsEveryDevice it goes to WrenfoldReport. Otherwise only
    // a mouse goes on, and only for values above 240, or value 0 when isStore is 0. isStore 4
    // takes RegisterImageButton; every other generation takes LegacyButton.
    if (length < 3 || report[0] != kInputReportId)
        return;
    const int value = report[1];
    const int state = report[2];
    if (m_edition.readsEveryDevice) {
        WrenfoldReport(value, state);
        return;
    }
    if (m_setup.devType != kMouse)
        return;
    if (!(value > kKeyEventBase || (value == 0 && m_setup.isStore == 0)))
        return;
    // For value 0 this is -240; LegacyButton returns before using it.
    const int keyNumber = value - kKeyEventBase;
    if (m_setup.isStore == kRegisterImageGeneration)
        RegisterImageButton(value, state, keyNumber);
    else
        LegacyButton(value, state, keyNumber);
}

void DeviceReader::RegisterImageButton(int value, int state, int keyNumber) {
    // Inversion flips which states queue a ButtonState event (0x80 becomes 0x7F, with the release
    // bit clear). The press/release checks below use the raw state.
    const int s = m_invertState ? (~state & 0xFF) : state;
    if (s & kStateReleased) {
        char line[128];
        std::snprintf(line, sizeof line,
                      "***Devrespon****\n msg.devenent >>> %d\n msg.devid >>> %d\n msg.eventvalue1 >>> %d\n",
                      1, m_setup.deviceId, value);
        win::OutputDebugStringA(line);
        Queue(kDevEventButtonState, value, state);
    }
    bool found = false;
    // An unmapped key is passed on with its key number as the button index.
    const int button = MappedIndex(*m_keyMap, keyNumber, &found);
    const ButtonFunction function = m_sink.FunctionOf(m_setup.deviceId, button);
    const int c = function.code;
    // On a press (bit 7 clear), codes 22..26 queue a Profile event, codes 21 and 16 queue a Report
    // event, and macro codes start the macro unless skip is set. A release only ends a macro.
    if (!(state & kStateReleased)) {
        if (c >= 22 && c <= 26)
            Queue(kDevEventProfile, value, 0);
        else if (c == 21 || c == 16)
            Queue(kDevEventReport, value, 0);
        else if (IsMacroCode(c) && !function.skip)
            m_sink.MacroButton(m_setup.deviceId, button, c, true);
    } else if (IsMacroCode(c) && !function.skip) {
        m_sink.MacroButton(m_setup.deviceId, button, c, false);
    }
}

void DeviceReader::WrenfoldReport(int value, int state) {
    if (m_setup.devType != kMouse) {
        // Keyboards and pads: a key released (state exactly 128).
        if (value != kNoKey && state == kStateReleased)
            Queue(kDevEventProfile, value, 0);
        return;
    }
    if (value <= kKeyEventBase)
        return;
    const int s = m_invertState ? (~state & 0xFF) : state;
    if (s & kStateReleased)
        Queue(kDevEventButtonState, value, state);
    // Without inversion, state 0x80 queues only ButtonState and state 0x00 only Profile. With
    // inversion, state 0x00 becomes 0xFF and queues both.
    if (!(state & kStateReleased))
        Queue(kDevEventProfile, value, 0);
}

void DeviceReader::LegacyButton(int value, int state, int keyNumber) {
    // Value 0 with state 0 reports every key released; value 0 with any other state is ignored.
    if (value == 0) {
        if (state == 0)
            m_sink.AllKeysReleased(m_setup.deviceId);
        return;
    }
    bool found = false;
    const int button = MappedIndex(*m_keyMap, keyNumber, &found);
    // Here an unmapped key is ignored entirely.
    if (!found)
        return;
    const int c = m_sink.FunctionOf(m_setup.deviceId, button).code;
    const int id = m_setup.deviceId;
    // Only a state of exactly 128 is a release, and it ends macros of code 40 and above; any other
    // state is treated as a press.
    if (state == kStateReleased) {
        if (c >= 40)
            m_sink.MacroButton(id, button, c, false);
        return;
    }
    const bool legacyProtocol = m_setup.isStore == 0;
    switch (c) {
    case 21:
        m_sink.Deliver(DeviceMessage::KeyEvent, button, id);
        break;
    case 6:
    case 8:
    case 11:
    case 12:
        // Code 8 always sends ConfigChanged. On a non-legacy device, codes 6, 11 and 12 send
        // DpiLevel with the low three bits: state 0x05 gives level 5.
        if (legacyProtocol || c == 8)
            m_sink.Deliver(DeviceMessage::ConfigChanged, c, id);
        else
            m_sink.Deliver(DeviceMessage::DpiLevel, state & 7, id);
        break;
    // Code 44 is caught before the range checks of the default case.
    case 44:
        if (legacyProtocol)
            m_sink.LockWorkstation();
        else
            m_sink.MacroButton(id, button, c, true);
        break;
    default:
        // Codes 29..39 send ConsumerKey only on non-legacy devices; codes from 40 up start a
        // macro.
        if (c >= 29 && c <= 39) {
            if (!legacyProtocol)
                m_sink.Deliver(DeviceMessage::ConsumerKey, c, id);
        } else if (c >= 40) {
            m_sink.MacroButton(id, button, c, true);
        }
        break;
    }
}

// ---- consumer and selection ----

DeviceEventThreads::DeviceEventThreads(const EditionProfile& edition, DeviceEventSink& sink,
                                       std::size_t capacity)
    : m_edition(edition), m_sink(sink), m_queue(capacity) {}

DeviceEventThreads::~DeviceEventThreads() {
    StopAll();
}

void DeviceEventThreads::StartConsumer() {
    std::lock_guard lock(m_mutex);
    // At most one consumer runs. Its loop ends when Pop returns nullopt, that is, once the queue
    // is closed and drained.
    if (m_consumer.joinable())
        return;
    m_consumerFinished = false;
    m_consumer = std::thread([this] {
        while (const auto event = m_queue.Pop())
            Consume(*event);
        m_consumerFinished = true;
    });
}

void DeviceEventThreads::Consume(const DevEvent& event) {
    char line[48];
    std::snprintf(line, sizeof line, "msg.devid===%d\n", event.devId);
    win::OutputDebugStringA(line);
    if (m_edition.readsEveryDevice) {
        ConsumeWrenfold(event);
        return;
    }
    // The current selection's map is copied as a shared_ptr, so a SelectDevice running meanwhile
    // does not change the map this event uses.
    const std::shared_ptr<const KeyIndexMap> map = KeyMap();
    const int keyNumber = event.value - kKeyEventBase;
    bool found = false;
    switch (event.type) {
    case kDevEventButtonState:
        if (event.value > kKeyEventBase && event.value < 256) {
            const int index = MappedIndex(*map, keyNumber, &found);
            if (found)
                m_sink.Deliver(DeviceMessage::DpiLevel, index * 256 + (event.extra & 7), event.devId);
        }
        break;
    case kDevEventProfile:
        if (event.value > kKeyEventBase && event.value < 255) {
            std::array<std::uint8_t, protocol::kStateLength> report{};
            // The state feature report is read through the device's current write handle; if the
            // read fails, nothing is delivered.
            if (!ReadFeature(m_sink.WriteHandleOf(event.devId), report.data(), report.size()))
                break;
            const int profile = protocol::StateProfile(report);
            const int index = MappedIndex(*map, keyNumber, &found);
            if (found)
                m_sink.Deliver(DeviceMessage::Profile, index * 256 + profile, event.devId);
        }
        break;
    case kDevEventReport:
        if (event.value < 256) {
            std::array<std::uint8_t, 16> report{};
            // The 16-byte read's result is ignored: KeyEvent is delivered whether or not the read
            // succeeded.
            ReadFeature(m_sink.WriteHandleOf(event.devId), report.data(), report.size());
            m_sink.Deliver(DeviceMessage::KeyEvent, keyNumber, event.devId);
        }
        break;
    default:
        break; // readers queue no other type; anything else is dropped
    }
}

void DeviceEventThreads::ConsumeWrenfold(const DevEvent& event) {
    ReadDevice device;
    {
        // The entry is copied under the lock; its shared_ptr keeps the map alive while the event
        // is handled without the lock. Events of devices that are no longer read are dropped.
        std::lock_guard lock(m_mutex);
        const auto it = m_readDevices.find(event.devId);
        if (it == m_readDevices.end())
            return; // the device is no longer read
        device = it->second;
    }
    const KeyIndexMap& map = *device.keyMap;
    const int keyNumber = event.value - kKeyEventBase;
    bool found = false;
    if (event.type == kDevEventButtonState) {
        if (device.kind == kMouse && event.value > kKeyEventBase && event.value < 256) {
            const int index = MappedIndex(map, keyNumber, &found);
            if (found)
                m_sink.Deliver(DeviceMessage::DpiLevel, index * 256 + (event.extra & 7), event.devId);
        }
    } else if (event.type == kDevEventProfile) {
        // For a keyboard or pad, the raw value is delivered as the key.
        if (device.kind != kMouse) {
            m_sink.Deliver(DeviceMessage::KeyEvent, event.value, event.devId);
            return;
        }
        if (event.value <= kKeyEventBase || event.value >= kNoKey)
            return;
        std::array<std::uint8_t, protocol::kStateLength> report{};
        if (ReadFeature(m_sink.WriteHandleOf(event.devId), report.data(), report.size())) {
            const int profile = protocol::StateProfile(report);
            const int index = MappedIndex(map, keyNumber, &found);
            if (found)
                m_sink.Deliver(DeviceMessage::Profile, index * 256 + profile, event.devId);
        }
        // KeyEvent is delivered even when the feature read failed or the key is unmapped.
        m_sink.Deliver(DeviceMessage::KeyEvent, keyNumber, event.devId);
    }
}

std::shared_ptr<const KeyIndexMap> DeviceEventThreads::KeyMapOf(int deviceId) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_readDevices.find(deviceId);
    // An unknown id gives a fresh empty map rather than null.
    return it != m_readDevices.end() ? it->second.keyMap : std::make_shared<KeyIndexMap>();
}

std::vector<int> DeviceEventThreads::ReadDevices() const {
    std::lock_guard lock(m_mutex);
    std::vector<int> ids;
    // SetReaders pushes readers in the order of its setups, so the ids come back in that order.
    for (const auto& reader : m_readers)
        ids.push_back(reader->Setup().deviceId);
    return ids;
}

void DeviceEventThreads::SetReaders(const std::vector<ReaderSetup>& setups) {
    std::lock_guard lock(m_mutex);
    // Entries moved out of m_readers become null, hence the null checks below and in the final
    // loop.
    ReapFinished();
    std::vector<std::unique_ptr<DeviceReader>> kept;
    std::map<int, ReadDevice> devices;
    for (const ReaderSetup& setup : setups) {
        auto same = std::find_if(m_readers.begin(), m_readers.end(),
                                 [&](const auto& r) { return r && Reads(*r, setup); });
        std::unique_ptr<DeviceReader> reader;
        // A reader that refuses KeepReading is parked in m_stopping. TakeStopping may then find
        // that same reader and join it, so the new reader below is the device's only one.
        if (same != m_readers.end() && (*same)->KeepReading()) {
            reader = std::move(*same);
        } else {
            if (same != m_readers.end()) { // it has ended or is ending
                m_stopping.push_back(std::move(*same));
            }
            reader = TakeStopping(setup);
        }
        if (!reader) {
            auto map = std::make_shared<KeyIndexMap>();
            bool invert = false;
            if (setup.devType == kMouse)
                invert = ReloadDeviceFeatureFlags(setup.folder, *map) == 1;
            reader = std::make_unique<DeviceReader>(m_edition, setup, map, invert, m_queue, m_sink);
            win::OutputDebugString(L"创建线程\n");
        }
        // A kept reader keeps the map it was built with; the map is not re-read.
        devices[setup.deviceId] = ReadDevice{setup.devType, reader->KeyMap()};
        kept.push_back(std::move(reader));
    }
    // The entries still left belong to devices no longer listed. They are stopped and wait in
    // m_stopping until a later ReapFinished.
    for (auto& reader : m_readers) {
        if (!reader)
            continue;
        reader->RequestStop();
        m_stopping.push_back(std::move(reader));
    }
    m_readers = std::move(kept);
    m_readDevices = std::move(devices);
}

std::shared_ptr<const KeyIndexMap> DeviceEventThreads::KeyMap() const {
    std::lock_guard lock(m_mutex);
    return m_keyMap;
}

void DeviceEventThreads::SelectDevice(const ReaderSetup& setup) {
    auto map = std::make_shared<KeyIndexMap>();
    // The file is read before the lock is taken. m_keyMap is replaced on every selection, but a
    // kept reader goes on using the map it was built with.
    const bool invert = ReloadDeviceFeatureFlags(setup.folder, *map) == 1;
    std::lock_guard lock(m_mutex);
    m_keyMap = map;
    ReapFinished();
    if (m_current && Reads(*m_current, setup) && m_current->KeepReading())
        return; // the device is being read already: its reader reads on
    if (m_current) {
        m_current->RequestStop();
        m_stopping.push_back(std::move(m_current));
    }
    m_current = TakeStopping(setup);
    if (m_current)
        return;
    m_current = std::make_unique<DeviceReader>(m_edition, setup, map, invert, m_queue, m_sink);
    // Debugger output goes to the same log: said once.
    LogInfo("创建DEVResponse线程");
}

void DeviceEventThreads::ReapFinished() {
    // Erasing destroys the reader, whose thread has already ended, so the join does not wait.
    std::erase_if(m_stopping, [](const std::unique_ptr<DeviceReader>& r) { return r->Finished(); });
}

std::unique_ptr<DeviceReader> DeviceEventThreads::TakeStopping(const ReaderSetup& setup) {
    for (auto it = m_stopping.begin(); it != m_stopping.end(); ++it) {
        // Only the first matching entry is considered, and it is removed from m_stopping either
        // way. The join runs under the caller's m_mutex.
        if (!Reads(**it, setup))
            continue;
        std::unique_ptr<DeviceReader> reader = std::move(*it);
        m_stopping.erase(it);
        if (reader->KeepReading())
            return reader;
        // It reads no more and only says so: joined, so that the device's
        // next reader is its only one.
        reader->Join();
        return nullptr;
    }
    return nullptr;
}

void DeviceEventThreads::StopAll(const std::function<void()>& whileWaiting) {
    std::vector<std::unique_ptr<DeviceReader>> readers;
    std::thread consumer;
    {
        // Everything is collected under the lock and stopped outside it, so threads calling
        // accessors do not deadlock against the joins.
        std::lock_guard lock(m_mutex);
        readers = std::move(m_stopping);
        m_stopping.clear();
        if (m_current)
            readers.push_back(std::move(m_current));
        for (auto& reader : m_readers)
            readers.push_back(std::move(reader));
        m_readers.clear();
        m_readDevices.clear();
        consumer = std::move(m_consumer);
    }
    for (auto& reader : readers)
        reader->RequestStop();
    // Closing after the stop requests lets the consumer drain the events already queued and then
    // leave Pop.
    m_queue.Close();
    const auto allFinished = [&] {
        for (const auto& reader : readers)
            if (!reader->Finished())
                return false;
        // A consumer that was never started counts as finished.
        return !consumer.joinable() || m_consumerFinished;
    };
    // Without whileWaiting, the waiting is skipped and the joins below block directly.
    while (whileWaiting && !allFinished()) {
        whileWaiting();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Each reader's destructor joins its thread.
    readers.clear(); // joins
    if (consumer.joinable())
        consumer.join();
}

std::size_t DeviceEventThreads::ReaderCount() const {
    std::lock_guard lock(m_mutex);
    // m_current may be null when nothing has been selected.
    const auto running = [](const std::unique_ptr<DeviceReader>& r) { return r && !r->Finished(); };
    return static_cast<std::size_t>(std::count_if(m_stopping.begin(), m_stopping.end(), running) +
                                    std::count_if(m_readers.begin(), m_readers.end(), running) +
                                    (running(m_current) ? 1 : 0));
}

const DeviceReader* DeviceEventThreads::CurrentReader() const {
    std::lock_guard lock(m_mutex);
    // The pointer stays valid only until the next SelectDevice or StopAll replaces m_current.
    return m_current.get();
}
