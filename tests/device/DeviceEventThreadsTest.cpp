// The device event threads: what the reader makes of input reports (queued
// events, software actions), what the consumer tells the main window, and
// the reader of a selection on virtual devices: reports injected into a sim
// mouse reach the sink, a new selection while reports arrive loses none, and
// a mouse chosen again has one reader, which takes its first report.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "device/DeviceEventThreads.h"
#include "support/EditionProfiles.h"
#include "support/RegisterSim.h"
#include "support/ScopedEdition.h"
#include "support/ScopedTempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using DeviceSpec = RegisterDeviceSpec;

struct Delivered {
    DeviceMessage message;
    int wParam;
    int devId;
    bool operator==(const Delivered&) const = default;
};

struct MacroCall {
    int button;
    int code;
    bool pressed;
    bool operator==(const MacroCall&) const = default;
};

// Records what the threads report; tests wait for a count of deliveries.
class RecordingSink : public DeviceEventSink {
public:
    std::map<int, ButtonFunction> functions; // button index -> function
    hid::Handle writeHandle = 0;

    void Deliver(DeviceMessage message, int wParam, int devId) override {
        std::lock_guard lock(mutex);
        delivered.push_back({message, wParam, devId});
        changed.notify_all();
    }
    ButtonFunction FunctionOf(int, int buttonIndex) override {
        const auto it = functions.find(buttonIndex);
        return it == functions.end() ? ButtonFunction{} : it->second;
    }
    void MacroButton(int, int buttonIndex, int code, bool pressed) override {
        std::lock_guard lock(mutex);
        macros.push_back({buttonIndex, code, pressed});
    }
    void AllKeysReleased(int) override { ++allReleased; }
    void LockWorkstation() override { ++locks; }
    hid::Handle WriteHandleOf(int) override { return writeHandle; }

    bool WaitFor(std::size_t count, std::chrono::milliseconds limit = 10s) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, limit, [&] { return delivered.size() >= count; });
    }
    std::vector<Delivered> Delivered_() {
        std::lock_guard lock(mutex);
        return delivered;
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Delivered> delivered;
    std::vector<MacroCall> macros;
    int allReleased = 0;
    int locks = 0;
};

// A device folder whose DeviceFeature.ini maps key number i to button i-1,
// with the three DPI long-hold features off unless asked.
fs::path WriteFeatureFolder(const testsupport::ScopedTempDir& dir, bool longHold = false) {
    std::string ini = "[Config]\nDPI_LHOLD_CFG_CHG_EN=" + std::string(longHold ? "1" : "0") + "\n[KEYMAP]\n";
    for (int i = 1; i <= 12; ++i)
        ini += "K" + std::to_string(i) + "_MAP=" + std::to_string(i) + "\n";
    dir.Write("Dev/Config/DeviceFeature.ini", ini);
    return dir.path() / "Dev";
}

TEST(DeviceEventQueue, HoldsAtMostItsCapacityAndWakesTheConsumerOnClose) {
    DeviceEventQueue queue(3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(queue.Push({0, 1, 241 + i, 0}));
    EXPECT_FALSE(queue.Push({0, 1, 250, 0}));
    EXPECT_EQ(queue.Size(), 3u);
    EXPECT_EQ(queue.Dropped(), 1u);
    EXPECT_EQ(queue.Pop()->value, 241); // first in, first out
    std::thread closer([&] {
        while (queue.TryPop()) {
        }
        queue.Close();
    });
    // A consumer waiting on an empty queue wakes when the queue closes.
    while (queue.Pop()) {
    }
    closer.join();
    EXPECT_FALSE(queue.Push({0, 1, 241, 0}));
}

TEST(DeviceEventFeatureFlags, KeyMapFirstInsertionWinsAndLongHoldDecidesTheInversion) {
    testsupport::ScopedTempDir dir;
    dir.Write("A/Config/DeviceFeature.ini",
              "[Config]\nDPI_LHOLD_LED_MODE_CHG_EN=1\n[KEYMAP]\nK1_MAP=3\nK2_MAP=3\nK3_MAP=1\n");
    KeyIndexMap map;
    EXPECT_EQ(ReloadDeviceFeatureFlags(dir.path() / "A", map), 0);
    EXPECT_EQ(map.at(3), 0); // K1 and K2 both name key 3: the first wins
    EXPECT_EQ(map.at(1), 2);
    EXPECT_EQ(ReloadDeviceFeatureFlags(dir.path() / "missing", map), 1);
}

// One report on a reader of a given generation, and what follows from it.
struct ReportCase {
    const char* name;
    int isStore;
    bool invert;      // the three long-hold features are off
    int value, state; // bytes 1 and 2 of report 6
    int function;     // code of the button the key maps to
    std::vector<DevEvent> queued;
    std::vector<Delivered> delivered;
    std::vector<MacroCall> macros;
    int allReleased = 0;
};

// Printed by name: a parameterised test keeps its name from build to build.
void PrintTo(const ReportCase& c, std::ostream* os) {
    *os << c.name;
}

class ReaderReports : public ::testing::TestWithParam<ReportCase> {};

TEST_P(ReaderReports, BecomeTheRightEventsAndActions) {
    const ReportCase& c = GetParam();
    RecordingSink sink;
    sink.functions[0] = ButtonFunction{c.function, false};
    DeviceEventQueue queue;
    auto map = std::make_shared<KeyIndexMap>(KeyIndexMap{{1, 0}, {2, 1}});
    ReaderSetup setup;
    setup.deviceId = 2;
    setup.devType = 1;
    setup.isStore = c.isStore;
    setup.inputLength = 8;
    DeviceReader reader(testsupport::CurrentProfile(), setup, map, c.invert, queue,
                        sink); // no handle: its thread ends at once
    const std::uint8_t report[8] = {6, static_cast<std::uint8_t>(c.value),
                                    static_cast<std::uint8_t>(c.state)};
    reader.HandleReport(report, sizeof report);

    std::vector<DevEvent> queued;
    while (auto e = queue.TryPop())
        queued.push_back(*e);
    ASSERT_EQ(queued.size(), c.queued.size()) << c.name;
    for (std::size_t i = 0; i < queued.size(); ++i) {
        EXPECT_EQ(queued[i].type, c.queued[i].type) << c.name;
        EXPECT_EQ(queued[i].value, c.queued[i].value) << c.name;
        EXPECT_EQ(queued[i].extra, c.queued[i].extra) << c.name;
        EXPECT_EQ(queued[i].devId, 2) << c.name;
    }
    EXPECT_EQ(sink.Delivered_(), c.delivered) << c.name;
    EXPECT_EQ(sink.macros, c.macros) << c.name;
    EXPECT_EQ(sink.allReleased, c.allReleased) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReaderReports,
    ::testing::Values(
        // Register-image generation: the button state is queued by the long-hold rule.
        ReportCase{"pressInvertedIsQueued", 4, true, 241, 0x00, 0, {{2, 1, 241, 0x00}}, {}, {}},
        ReportCase{"pressWithLongHoldIsNot", 4, false, 241, 0x00, 0, {}, {}, {}},
        ReportCase{"profileFunctionAsksForTheProfile", 4, false, 241, 0x00, 23, {{2, 2, 241, 0}}, {}, {}},
        ReportCase{"lightingKeyAsksForTheReport", 4, false, 241, 0x00, 21, {{2, 4, 241, 0}}, {}, {}},
        ReportCase{"macroPressAndRelease", 4, false, 241, 0x00, 50, {}, {}, {{0, 50, true}}},
        ReportCase{"macroRelease", 4, false, 241, 0x80, 155, {{2, 1, 241, 0x80}}, {}, {{0, 155, false}}},
        ReportCase{"otherReportsAreIgnored", 4, true, 200, 0x00, 50, {}, {}, {}},
        // Older generations act in software.
        ReportCase{"legacyDpiUp", 0, false, 241, 0x00, 11, {}, {{DeviceMessage::ConfigChanged, 11, 2}}, {}},
        ReportCase{"isStore3DpiLevel", 3, false, 241, 0x03, 11, {}, {{DeviceMessage::DpiLevel, 3, 2}}, {}},
        ReportCase{"doubleClickAlwaysConfig",
                   3,
                   false,
                   241,
                   0x00,
                   8,
                   {},
                   {{DeviceMessage::ConfigChanged, 8, 2}},
                   {}},
        ReportCase{"lightingKeyIsSent", 1, false, 241, 0x00, 21, {}, {{DeviceMessage::KeyEvent, 0, 2}}, {}},
        ReportCase{
            "consumerKeyOnNewer", 1, false, 241, 0x00, 33, {}, {{DeviceMessage::ConsumerKey, 33, 2}}, {}},
        ReportCase{"consumerKeyNotOnLegacy", 0, false, 241, 0x00, 33, {}, {}, {}},
        ReportCase{"presetMacroPress", 0, false, 241, 0x00, 42, {}, {}, {{0, 42, true}}},
        ReportCase{"presetMacroRelease", 0, false, 241, 0x80, 42, {}, {}, {{0, 42, false}}},
        ReportCase{"unmappedKeyDoesNothing", 0, false, 245, 0x00, 11, {}, {}, {}},
        ReportCase{"allKeysUpStopsAHeldMacro", 0, false, 0, 0x00, 0, {}, {}, {}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The consumer: what each event type becomes.
TEST(DeviceEventConsumer, TurnsEventsIntoMessagesWithTheMappedButton) {
    testsupport::RegisterSim sim;
    const auto mouse = sim->AddDevice(DeviceSpec::Mouse(0x1441, L"Zel_Qor-VX4"));
    sim->SetProfile(mouse, 2);
    RecordingSink sink;
    sink.writeHandle = hid::OpenInterface(sim->InterfacePath(mouse, 0xFF01), hid::Access::Write);
    testsupport::ScopedTempDir dir;
    DeviceEventThreads threads(testsupport::CurrentProfile(), sink);
    ReaderSetup setup; // no read handle: only the key map of the selection matters here
    setup.deviceId = 4;
    setup.folder = WriteFeatureFolder(dir);
    threads.SelectDevice(setup);

    threads.Consume({4, kDevEventButtonState, 243, 0x85}); // key 3 -> button 2, level 5
    threads.Consume({4, kDevEventProfile, 242, 0});        // key 2 -> button 1, profile from the device
    threads.Consume({4, kDevEventProfile, 255, 0});        // value 255: removed without a message
    threads.Consume({4, kDevEventReport, 244, 0});         // key 4
    threads.Consume({4, 9, 241, 0});                       // an unknown type is dropped
    EXPECT_EQ(sink.Delivered_(), (std::vector<Delivered>{{DeviceMessage::DpiLevel, 2 * 256 + 5, 4},
                                                         {DeviceMessage::Profile, 1 * 256 + 2, 4},
                                                         {DeviceMessage::KeyEvent, 4, 4}}));
    threads.StopAll();
    hid::CloseHandle(sink.writeHandle);
}

// A sim mouse with its read collection open, and the setup of its reader.
// The handle closes when the mouse goes, before the threads it was given to
// (made earlier), so that its reader wakes whatever became of the test.
struct OpenMouse {
    hid::sim::DeviceId id = 0;
    hid::Handle read = 0;
    ReaderSetup setup;

    OpenMouse() = default;
    OpenMouse(OpenMouse&& other) noexcept
        : id(other.id), read(std::exchange(other.read, 0)), setup(std::move(other.setup)) {}
    OpenMouse& operator=(OpenMouse&&) = delete;
    ~OpenMouse() { hid::CloseHandle(read); }
};

OpenMouse Open(testsupport::RegisterBus& bus, int deviceId, const fs::path& folder) {
    OpenMouse m;
    m.id = bus.AddDevice(DeviceSpec::Mouse(static_cast<std::uint16_t>(0x1441 + deviceId), L"Zel_Qor-VX4"));
    m.read = hid::OpenInterface(bus.InterfacePath(m.id, 0xFF00), hid::Access::Read);
    m.setup.deviceId = deviceId;
    m.setup.readHandle = m.read;
    m.setup.devType = 1;
    m.setup.isStore = 4;
    m.setup.inputLength = 64;
    m.setup.folder = folder;
    return m;
}

TEST(DeviceEventThreadsSim, AnInjectedReportReachesTheMainWindowAsADpiLevel) {
    testsupport::RegisterSim sim;
    testsupport::ScopedTempDir dir;
    RecordingSink sink;
    DeviceEventThreads threads(testsupport::CurrentProfile(), sink);
    threads.StartConsumer();
    OpenMouse mouse = Open(sim.bus(), 0, WriteFeatureFolder(dir));
    threads.SelectDevice(mouse.setup);
    sim->InjectInput(mouse.id, {6, 242, 0x02}, 0xFF00); // key 2 pressed; inverted state has bit 7
    ASSERT_TRUE(sink.WaitFor(1));
    EXPECT_EQ(sink.Delivered_().front(), (Delivered{DeviceMessage::DpiLevel, 1 * 256 + 2, 0}));
    // The device closes: its reader wakes and ends; everything joins.
    hid::CloseHandle(mouse.read);
    threads.StopAll();
}

TEST(DeviceEventThreadsSim, SelectionsWhileReportsArriveLoseNone) {
    testsupport::RegisterSim sim;
    testsupport::ScopedTempDir dir;
    const fs::path folder = WriteFeatureFolder(dir);
    RecordingSink sink;
    DeviceEventThreads threads(testsupport::CurrentProfile(), sink);
    threads.StartConsumer();
    OpenMouse a = Open(sim.bus(), 0, folder);
    OpenMouse b = Open(sim.bus(), 1, folder);
    threads.SelectDevice(a.setup);

    constexpr int kReports = 40;
    const auto inject = [&](hid::sim::DeviceId id) {
        return std::thread([&sim, id] {
            for (int i = 0; i < kReports; ++i) {
                sim->InjectInput(id, {6, 241, 0x00}, 0xFF00);
                std::this_thread::yield();
            }
        });
    };
    // The selected device chosen again and again while it reports: its
    // reader stays, every report arrives once.
    std::thread toA = inject(a.id);
    for (int i = 0; i < 20; ++i)
        threads.SelectDevice(a.setup);
    toA.join();
    ASSERT_TRUE(sink.WaitFor(kReports));
    // The other device chosen while it reports: none of its reports is lost.
    std::thread toB = inject(b.id);
    threads.SelectDevice(b.setup);
    toB.join();
    ASSERT_TRUE(sink.WaitFor(2 * kReports));
    hid::CloseHandle(a.read);
    hid::CloseHandle(b.read);
    threads.StopAll(); // the queue is drained: a report read twice would show now
    const auto delivered = sink.Delivered_();
    ASSERT_EQ(delivered.size(), 2u * kReports);
    for (int i = 0; i < 2 * kReports; ++i)
        EXPECT_EQ(delivered[static_cast<std::size_t>(i)].devId, i < kReports ? 0 : 1);
    EXPECT_EQ(threads.ReaderCount(), 0u);
}

// A mouse chosen again, after another one, has one reader, and the first
// report it sends reaches the main window: the reader of the earlier
// selection stopped at once, without waiting for a report to take.
TEST(DeviceEventThreadsSim, AMouseChosenAgainHasOneReaderAndItsFirstReportArrives) {
    testsupport::RegisterSim sim;
    testsupport::ScopedTempDir dir;
    const fs::path folder = WriteFeatureFolder(dir);
    RecordingSink sink;
    DeviceEventThreads threads(testsupport::CurrentProfile(), sink);
    threads.StartConsumer();
    OpenMouse a = Open(sim.bus(), 0, folder);
    OpenMouse b = Open(sim.bus(), 1, folder);
    threads.SelectDevice(a.setup);
    ASSERT_TRUE(sim->WaitForReaders(a.id, 1, 10s));
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        threads.SelectDevice(b.setup);
        ASSERT_TRUE(sim->WaitForReaders(a.id, 0, 10s)) << "the first mouse's reader still waits";
        ASSERT_TRUE(sim->WaitForReaders(b.id, 1, 10s));
        threads.SelectDevice(a.setup);
        ASSERT_TRUE(sim->WaitForReaders(b.id, 0, 10s)) << "the second mouse's reader still waits";
        ASSERT_TRUE(sim->WaitForReaders(a.id, 1, 10s)) << "the first mouse has more than one reader";
        sim->InjectInput(a.id, {6, 242, static_cast<std::uint8_t>(round % 6)}, 0xFF00);
        ASSERT_TRUE(sink.WaitFor(static_cast<std::size_t>(round) + 1)) << "the report was lost";
    }
    hid::CloseHandle(a.read);
    hid::CloseHandle(b.read);
    threads.StopAll();
    const auto delivered = sink.Delivered_();
    ASSERT_EQ(delivered.size(), static_cast<std::size_t>(kRounds));
    for (int round = 0; round < kRounds; ++round)
        EXPECT_EQ(delivered[static_cast<std::size_t>(round)],
                  (Delivered{DeviceMessage::DpiLevel, 1 * 256 + round % 6, 0}));
    EXPECT_EQ(threads.ReaderCount(), 0u);
}

// A sink whose button lookup holds the reader, once asked, until released:
// the reader is then known to be handling a report.
class HoldingSink : public RecordingSink {
public:
    ButtonFunction FunctionOf(int devId, int buttonIndex) override {
        std::unique_lock lock(mutex);
        if (hold) {
            held = true;
            changed.notify_all();
            changed.wait(lock, [&] { return !hold; });
            held = false;
        }
        lock.unlock();
        return RecordingSink::FunctionOf(devId, buttonIndex);
    }
    void Hold() {
        std::lock_guard lock(mutex);
        hold = true;
    }
    bool WaitUntilHeld() {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 10s, [&] { return held; });
    }
    void Release() {
        std::lock_guard lock(mutex);
        hold = false;
        changed.notify_all();
    }

private:
    bool hold = false;
    bool held = false;
};

// A mouse chosen again while the reader told to stop still handles its
// report: that reader reads on, and no second one starts on the mouse.
TEST(DeviceEventThreadsSim, AReaderToldToStopWhileItHandlesAReportReadsOnWhenItsMouseIsChosenAgain) {
    testsupport::RegisterSim sim;
    testsupport::ScopedTempDir dir;
    const fs::path folder = WriteFeatureFolder(dir);
    HoldingSink sink;
    DeviceEventThreads threads(testsupport::CurrentProfile(), sink);
    threads.StartConsumer();
    OpenMouse a = Open(sim.bus(), 0, folder);
    OpenMouse b = Open(sim.bus(), 1, folder);
    threads.SelectDevice(a.setup);
    const DeviceReader* reader = threads.CurrentReader();
    sink.Hold();
    // Let go whatever became of the test, before the threads are stopped.
    const std::unique_ptr<HoldingSink, void (*)(HoldingSink*)> letGo(&sink,
                                                                     [](HoldingSink* s) { s->Release(); });
    sim->InjectInput(a.id, {6, 242, 0x02}, 0xFF00);
    ASSERT_TRUE(sink.WaitUntilHeld());
    threads.SelectDevice(b.setup);
    threads.SelectDevice(a.setup);
    EXPECT_EQ(threads.CurrentReader(), reader);
    sink.Release();
    ASSERT_TRUE(sink.WaitFor(1));
    ASSERT_TRUE(sim->WaitForReaders(b.id, 0, 10s));
    ASSERT_TRUE(sim->WaitForReaders(a.id, 1, 10s));
    sim->InjectInput(a.id, {6, 243, 0x04}, 0xFF00);
    ASSERT_TRUE(sink.WaitFor(2));
    hid::CloseHandle(a.read);
    hid::CloseHandle(b.read);
    threads.StopAll();
    EXPECT_EQ(sink.Delivered_(), (std::vector<Delivered>{{DeviceMessage::DpiLevel, 1 * 256 + 2, 0},
                                                         {DeviceMessage::DpiLevel, 2 * 256 + 4, 0}}));
    EXPECT_EQ(threads.ReaderCount(), 0u);
}

// Wrenfold: a device left out of the list and listed again (a device change
// elsewhere) has one reader, and its next report arrives.
TEST(DeviceEventThreadsSim, WrenfoldKeepsOneReaderOnADeviceListedAgain) {
    testsupport::ScopedEdition edition(Edition::Wrenfold);
    testsupport::RegisterSim sim;
    testsupport::ScopedTempDir dir;
    const fs::path folder = WriteFeatureFolder(dir);
    RecordingSink sink;
    DeviceEventThreads threads(testsupport::CurrentProfile(), sink);
    threads.StartConsumer();
    OpenMouse a = Open(sim.bus(), 0, folder);
    OpenMouse b = Open(sim.bus(), 1, folder);
    threads.SetReaders({a.setup, b.setup});
    constexpr int kRounds = 10;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        threads.SetReaders({b.setup});
        ASSERT_TRUE(sim->WaitForReaders(a.id, 0, 10s)) << "the reader of the device left out still waits";
        threads.SetReaders({a.setup, b.setup});
        EXPECT_EQ(threads.ReadDevices(), (std::vector<int>{0, 1}));
        ASSERT_TRUE(sim->WaitForReaders(a.id, 1, 10s)) << "the device listed again has more than one reader";
        ASSERT_TRUE(sim->WaitForReaders(b.id, 1, 10s));
        // Key 3 pressed: a level (the inverted state has bit 7) and the key.
        sim->InjectInput(a.id, {6, 243, 0x01}, 0xFF00);
        ASSERT_TRUE(sink.WaitFor(2 * (static_cast<std::size_t>(round) + 1))) << "the report was lost";
    }
    hid::CloseHandle(a.read);
    hid::CloseHandle(b.read);
    threads.StopAll();
    const auto delivered = sink.Delivered_();
    ASSERT_EQ(delivered.size(), 2u * kRounds);
    for (std::size_t i = 0; i < delivered.size(); i += 2) {
        EXPECT_EQ(delivered[i], (Delivered{DeviceMessage::DpiLevel, 2 * 256 + 1, 0}));
        EXPECT_EQ(delivered[i + 1], (Delivered{DeviceMessage::KeyEvent, 3, 0}));
    }
    EXPECT_EQ(threads.ReaderCount(), 0u);
}

// Wrenfold: the keys of a keyboard by its device file Config.ini (the one
// its writer reads), of a pad by its config.ini.
TEST(DockKeyMapTest, KeyDownCodesByIndexAndThePadKeysReleasedWith233) {
    testsupport::ScopedTempDir dir;
    const std::string keys =
        "[Config1]\nKD_0_0=41\nKD_0_1=30\nKU_0_1=233\nKD_7_19=99\nKU_7_19=233\nKU_3_2=232\n";
    dir.Write("Keyboard/Config/Config.ini", "[Config1]\nEEP_CAP=2\n" + keys.substr(10));
    dir.Write("Pad/Config/config.ini", keys);
    // The other letter case is another file: nothing of it is read.
    dir.Write("Keyboard/Config/config.ini", "[Config1]\nKD_0_0=7\n");
    dir.Write("Pad/Config/Config.ini", "[Config1]\nKD_0_0=7\n");
    struct Case {
        const char* folder;
        int kind;
        std::vector<int> padKeyUp;
    };
    for (const Case& c : {Case{"Keyboard", 2, {}}, Case{"Pad", 3, {8, 7 + 8 * 19}}}) {
        SCOPED_TRACE(c.folder);
        const DockKeyMap map = ReadDockKeyMap(dir.path() / c.folder, c.kind);
        EXPECT_EQ(map.keyDown.size(), 160u);
        EXPECT_EQ(map.keyDown.at(0), 41);
        EXPECT_EQ(map.keyDown.at(8), 30); // row 0, column 1
        EXPECT_EQ(map.keyDown.at(7 + 8 * 19), 99);
        EXPECT_EQ(map.keyDown.at(1), 0); // an absent key reads as 0
        EXPECT_EQ(map.padKeyUp, c.padKeyUp);
    }
    EXPECT_TRUE(ReadDockKeyMap(dir.path() / "Missing", 3).padKeyUp.empty());
}

// Wrenfold reads every present device: mice, a keyboard and a pad report at
// once, each event reaches the main window with its device, and a new list
// keeps the readers of devices still present.
TEST(DeviceEventThreadsSim, WrenfoldReadsEveryPresentDeviceWithItsOwnKeyMap) {
    testsupport::ScopedEdition edition(Edition::Wrenfold);
    testsupport::RegisterSim sim;
    testsupport::ScopedTempDir dir;
    const fs::path folder = WriteFeatureFolder(dir);
    RecordingSink sink;
    DeviceEventThreads threads(testsupport::CurrentProfile(), sink);
    threads.StartConsumer();
    OpenMouse mouse = Open(sim.bus(), 0, folder);
    sim->SetProfile(mouse.id, 3);
    sink.writeHandle = hid::OpenInterface(sim->InterfacePath(mouse.id, 0xFF01), hid::Access::Write);
    const auto keyboardId = sim->AddDevice(DeviceSpec::Keyboard(0x2351, L"Zel_Qor-LT1"));
    const auto padId = sim->AddDevice(DeviceSpec::Pad(0x3031, L"Zel_Qor-MAT1"));
    const auto openOther = [&](hid::sim::DeviceId id, int deviceId, int kind) {
        ReaderSetup setup;
        setup.deviceId = deviceId;
        setup.readHandle = hid::OpenInterface(sim->InterfacePath(id, 0xFF00), hid::Access::Read);
        setup.devType = kind;
        setup.inputLength = 64;
        setup.folder = dir.path() / "None";
        return setup;
    };
    const ReaderSetup keyboard = openOther(keyboardId, 4, 2);
    const ReaderSetup pad = openOther(padId, 5, 3);
    threads.SetReaders({mouse.setup, keyboard, pad});
    EXPECT_EQ(threads.ReadDevices(), (std::vector<int>{0, 4, 5}));
    EXPECT_EQ(threads.KeyMapOf(0)->at(3), 2);

    // The mouse: key 3 pressed; without long-hold the inverted state counts
    // as a level report, the press asks the device for its profile and
    // tells the key.
    sim->InjectInput(mouse.id, {6, 243, 0x01}, 0xFF00);
    ASSERT_TRUE(sink.WaitFor(3));
    // The keyboard: key 17 released; 255 and a press are not events.
    sim->InjectInput(keyboardId, {6, 255, 0x80}, 0xFF00);
    sim->InjectInput(keyboardId, {6, 17, 0x00}, 0xFF00);
    sim->InjectInput(keyboardId, {6, 17, 0x80}, 0xFF00);
    ASSERT_TRUE(sink.WaitFor(4));
    sim->InjectInput(padId, {6, 9, 0x80}, 0xFF00);
    ASSERT_TRUE(sink.WaitFor(5));
    EXPECT_EQ(sink.Delivered_(), (std::vector<Delivered>{{DeviceMessage::DpiLevel, 2 * 256 + 1, 0},
                                                         {DeviceMessage::Profile, 2 * 256 + 3, 0},
                                                         {DeviceMessage::KeyEvent, 3, 0},
                                                         {DeviceMessage::KeyEvent, 17, 4},
                                                         {DeviceMessage::KeyEvent, 9, 5}}));

    // The same list again keeps every reader; the keyboard gone stops its own.
    threads.SetReaders({mouse.setup, keyboard, pad});
    EXPECT_EQ(threads.ReadDevices(), (std::vector<int>{0, 4, 5}));
    hid::CloseHandle(keyboard.readHandle);
    threads.SetReaders({mouse.setup, pad});
    EXPECT_EQ(threads.ReadDevices(), (std::vector<int>{0, 5}));
    // An event of a device no longer read is dropped.
    threads.Consume({4, kDevEventProfile, 17, 0});
    EXPECT_EQ(sink.Delivered_().size(), 5u);
    hid::CloseHandle(mouse.read);
    hid::CloseHandle(pad.readHandle);
    threads.StopAll();
    EXPECT_EQ(threads.ReaderCount(), 0u);
    hid::CloseHandle(sink.writeHandle);
}

} // namespace
