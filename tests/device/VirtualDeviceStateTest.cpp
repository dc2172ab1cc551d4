// Virtual devices remember what they saved, as the hardware does: one
// state file per device, written when it saves, read when the bus starts.
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "core/Edition.h"
#include "device/FindDev.h"
#include "device/VirtualDeviceState.h"
#include "platform/hid/sim/SimTransport.h"
#include "platform/win/AtomicFile.h"
#include "support/EditionProfiles.h"
#include "support/ScopedSim.h"
#include "support/ScopedTempDir.h"
#include "support/SimRun.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testsupport::SimRun;

// Four devices: VX4 starts with 9, 9 at address 0; LT1 and MAT1 set a report word; the last has no
// serial, which the no-serial test relies on.
constexpr const char* kDevices = R"({"devices": [
    {"pid": "1441", "product": "Zel_Qor-VX4", "kind": "mouse", "generation": 4, "serial": "VX4",
     "memory": [{"address": 0, "bytes": [9, 9]}]},
    {"pid": "2351", "product": "Zel_Qor-LT1", "kind": "keyboard", "reportWord": 256, "serial": "LT1"},
    {"pid": "3031", "product": "Zel_Qor-MAT1", "kind": "pad", "reportWord": 1, "serial": "MAT1"},
    {"pid": "1442", "product": "No serial", "kind": "mouse"}]})";

class VirtualDeviceStateTest : public ::testing::Test {
protected:
    // The state directory under the temporary directory, where each device's file is named after
    // its serial.
    fs::path State() const { return dir.path() / "state"; }

    // Writes bytes at an address through the command channel; saved or not.
    static void Write(SimRun& run, const std::string& serial, int address, const Bytes& bytes, bool save) {
        // The command channel speaks the current edition's profile.
        FindDev channel{testsupport::CurrentProfile()};
        const hid::Handle h = hid::OpenInterface(run.WritePath(serial), hid::Access::Write);
        ASSERT_TRUE(channel.WriteBlock(h, address, bytes.data(), static_cast<int>(bytes.size())));
        if (save) {
            // Saves only when asked; unsaved writes live only in the device's memory.
            ASSERT_TRUE(channel.SaveConfig(h));
        }
        hid::CloseHandle(h);
    }

    testsupport::ScopedTempDir dir;
    // Declared after dir, so the directory exists when the devices file is written.
    const fs::path devices = dir.Write("devices.json", kDevices);
};

TEST_F(VirtualDeviceStateTest, WhatADeviceSavedIsThereAfterARestartAndWhatItDidNotSaveIsGone) {
    Bytes saved;
    std::uint16_t reportWord = 0;
    {
        // The first bus lives only in this block; leaving it stands for the program's exit.
        SimRun run(devices, State());
        // Not saved by itself; it is stored because the writes below save.
        run.Device("LT1").SetProfile(2); // kept with the next save
        Write(run, "LT1", 0x0818, {0xDE, 0xAD, 0xBE, 0xEF}, true);
        Write(run, "LT1", 0x0003, {0x51, 0x23, 0xFA, 0x30}, true); // the ids the program writes
        Write(run, "LT1", 0x0900, {0x77}, false);                  // written, never saved
        // A snapshot of everything saved, taken after the two saves and so without 0x0900.
        saved = run.Device("LT1").SavedMemory(0, protocol::kRegisterSpace);
        EXPECT_EQ(run.Device("LT1").Memory(0x0900, 1), Bytes{0x77});
        reportWord = run.Device("LT1").Spec().reportWord;
        // Only a device that saved gets a file.
        EXPECT_TRUE(fs::is_regular_file(State() / "LT1.state"));
        EXPECT_FALSE(fs::exists(State() / "VX4.state")); // it never saved
    }
    // A fresh bus over the same state directory, as at the next start.
    SimRun again(devices, State());
    VirtualRegisterDevice& keyboard = again.Device("LT1");
    // Memory at startup equals what was saved, across the whole register space.
    EXPECT_EQ(keyboard.Memory(0, protocol::kRegisterSpace), saved);
    EXPECT_EQ(keyboard.SavedMemory(0, protocol::kRegisterSpace), saved);
    EXPECT_EQ(keyboard.Memory(0x0818, 4), (Bytes{0xDE, 0xAD, 0xBE, 0xEF}));
    EXPECT_EQ(keyboard.Memory(0x0900, 1), Bytes{0}); // lost at exit, as on the device
    EXPECT_EQ(keyboard.Spec().profile, 2);

    // The program reads it back through the transport as before.
    FindDev channel{testsupport::CurrentProfile()};
    const hid::Handle h = hid::OpenInterface(again.WritePath("LT1"), hid::Access::Write);
    std::uint8_t ids[4] = {};
    ASSERT_TRUE(channel.ReadRegisters(h, 3, ids, 4));
    EXPECT_EQ(Bytes(ids, ids + 4), (Bytes{0x51, 0x23, 0xFA, 0x30}));
    // The feature word still answers the report word from the devices file.
    EXPECT_EQ(channel.ReadFeatureWord(h), reportWord);
    hid::CloseHandle(h);
    // A device that never saved starts as the devices file describes it,
    // and that is no news.
    EXPECT_EQ(again.Device("VX4").Memory(0, 2), (Bytes{9, 9}));
    // Starting from the devices file is not reported, so no warning may name VX4.
    for (const std::string& warning : again.warnings)
        EXPECT_EQ(warning.find("VX4"), std::string::npos) << warning;
}

TEST_F(VirtualDeviceStateTest, AnUnusableStateFileGivesAFreshDeviceAndAWarning) {
    {
        SimRun run(devices, State());
        // One save produces a good state file, which the cases below alter.
        Write(run, "VX4", 0x0100, {1, 2, 3}, true);
    }
    const std::string good = *win::ReadFileBytes(State() / "VX4.state");
    // The good file must decode; its identity is altered to build files of other devices.
    SavedDevice other = *DecodeDeviceState(good, nullptr);
    // A different product id makes this the state of another device.
    other.identity.productId = 0x1443;
    SavedDevice renamed = other;
    // The right product id but LT1's serial makes this another serial's state.
    renamed.identity.productId = 0x1441;
    renamed.identity.serial = "LT1";

    struct Case {
        const char* what;
        std::string bytes;
        const char* warning;
    };
    std::string flipped = good;
    // Flips one bit in the middle byte, keeping the length, so only the contents' check can catch
    // it.
    flipped[flipped.size() / 2] ^= 0x40;
    // Each case must give the common "starts fresh" warning plus its own reason; the cut-short
    // case needs a good file longer than 100 bytes.
    const Case cases[] = {
        {"empty", std::string(), "not a virtual device state file"},
        {"cut short", good.substr(0, good.size() - 100), "cut short"},
        {"header only", good.substr(0, 20), "cut short"},
        {"a byte changed", flipped, "corrupt"},
        {"longer", good + "xx", "longer than its contents"},
        {"not a state file", "{\"memory\": []}", "not a virtual device state file"},
        {"another device's", EncodeDeviceState(other), "saved by 30FA:1443"},
        {"another serial's", EncodeDeviceState(renamed), "holds the state of \"LT1\""},
    };
    for (const Case& c : cases) {
        // The file is replaced before each case, so no case sees the previous one's file.
        fs::remove(State() / "VX4.state");
        dir.Write("state/VX4.state", c.bytes);
        SimRun run(devices, State());
        // The saved bytes at 0x0100 are not loaded from a rejected file.
        EXPECT_EQ(run.Device("VX4").Memory(0x0100, 3), (Bytes{0, 0, 0})) << c.what;
        EXPECT_EQ(run.Device("VX4").Memory(0, 2), (Bytes{9, 9})) << c.what; // as the devices file says
        std::string all;
        for (const auto& w : run.warnings)
            all += w + "\n";
        EXPECT_NE(all.find("device VX4 starts fresh"), std::string::npos) << c.what << ": " << all;
        EXPECT_NE(all.find(c.warning), std::string::npos) << c.what << ": " << all;
    }
    // The next save writes a good file again.
    {
        // A save after a rejected file replaces it with a good one, and the next start loads it
        // silently.
        SimRun run(devices, State());
        Write(run, "VX4", 0x0100, {4, 5}, true);
    }
    SimRun run(devices, State());
    EXPECT_EQ(run.Device("VX4").Memory(0x0100, 2), (Bytes{4, 5}));
    for (const auto& w : run.warnings)
        EXPECT_EQ(w.find("VX4"), std::string::npos) << w;
}

TEST_F(VirtualDeviceStateTest, ADeviceWithoutASerialKeepsNothingAndSaysSo) {
    // The device without a serial is named by vendor, product id, kind and product in the warning,
    // and no state file is kept for it.
    SimRun run(devices, State());
    bool told = false;
    for (const auto& w : run.warnings)
        told = told || w.find("30FA:1442 mouse \"No serial\" has no serial") != std::string::npos;
    EXPECT_TRUE(told);
    EXPECT_TRUE(StateSerials(State()).empty());
}

TEST_F(VirtualDeviceStateTest, SerialsThatAreNoPlainNameAreRefused) {
    // Path separators, dot names, an absolute path, a drive prefix, the empty string and a tab are
    // each refused when the bus is built.
    for (const char* serial : {"../escape", "a/b", "a\\b", ".", "..", "/abs", "C:x", "", "tab\tname"}) {
        const nlohmann::json entry = {{"pid", 1}, {"serial", serial}};
        const auto file = dir.Write("bad.json", nlohmann::json::array({entry}).dump());
        EXPECT_THROW(SimRun(file, State()), std::runtime_error) << serial;
    }
    // Two devices with one serial would share a state file, so this is refused too.
    EXPECT_THROW(
        SimRun(dir.Write("twice.json", R"([{"pid": 1, "serial": "A"}, {"pid": 2, "serial": "A"}])"), State()),
        std::runtime_error);
    // No refused serial made a file outside the state directory.
    EXPECT_FALSE(fs::exists(dir.path() / "escape.state"));
    // Dashes, dots, underscores and spaces are all allowed.
    for (const char* serial : {"DEMO-VX4", "x.y_z", "Zel Qor 1"})
        EXPECT_TRUE(IsStateSerial(serial)) << serial;
}

TEST_F(VirtualDeviceStateTest, AStateThatCannotBeWrittenIsReportedAndTheDeviceStillSaves) {
    // A file stands where the state directory should be, so no state file can be written.
    const fs::path blocked = dir.Write("not-a-folder", "a file where the folder should be");
    SimRun run(devices, blocked);
    // Warnings from startup are cleared so that only the save's warning is counted.
    run.warnings.clear();
    Write(run, "MAT1", 0x10, {0xAB}, true);
    // The device still holds what it saved; only the file is lost.
    EXPECT_EQ(run.Device("MAT1").SavedMemory(0x10, 1), Bytes{0xAB});
    ASSERT_EQ(run.warnings.size(), 1u);
    EXPECT_NE(run.warnings[0].find("device MAT1: what it saved is not kept"), std::string::npos)
        << run.warnings[0];
    // The file in the way is left untouched.
    EXPECT_EQ(testsupport::ScopedTempDir::Read(blocked), "a file where the folder should be");
}

TEST(VirtualDeviceStateProcess, TheProcessBusKeepsStateInHidSimState) {
    testsupport::ScopedTempDir dir;
    const auto devices = dir.Write("devices.json", R"([{"pid": "3031", "kind": "pad", "serial": "PAD"}])");
    // Called before the process transports are made.
    UseRegisterDevicesOnSim();
    ::setenv("HID_SIM_DEVICES", devices.c_str(), 1);
    ::setenv("HID_SIM_STATE", (dir.path() / "state").c_str(), 1);
    // The path of the first collection on the write usage page, or "" when none is found.
    const auto writePath = [](hid::Transport& t) {
        for (const auto& info : t.Enumerate())
            if (info.usagePage == protocol::kWriteUsagePage)
                return info.path;
        return std::string();
    };
    const auto send = [](hid::Transport& t, hid::Handle h, Bytes report) {
        return t.SetFeature(h, report.data(), report.size());
    };
    {
        auto first = hid::sim::MakeProcessTransport();
        const hid::Handle h = first->Open(writePath(*first), hid::Access::Write);
        // Raw feature reports with id 7 sent through the first process transport, which is
        // destroyed before the second is made.
        ASSERT_TRUE(send(*first, h, {7, 0x18, 0x03, 0, 0x34, 0x12, 0x5A, 0}));
        ASSERT_TRUE(send(*first, h, {7, 0x18, 0x09, 0, 0x34, 0x12, 0, 0}));
        ASSERT_TRUE(send(*first, h, {7, 0x18, 0x10, 0, 0, 0, 0, 0}));
        first->Close(h);
    }
    // Made while both variables are still set; they are unset after it so they do not reach later
    // tests.
    auto second = hid::sim::MakeProcessTransport();
    ::unsetenv("HID_SIM_DEVICES");
    ::unsetenv("HID_SIM_STATE");
    const hid::Handle h = second->Open(writePath(*second), hid::Access::Write);
    ASSERT_TRUE(send(*second, h, {7, 0x18, 0x05, 0, 0x34, 0x12, 0, 0}));
    Bytes state(8, 0);
    state[0] = 7;
    ASSERT_TRUE(second->GetFeature(h, state.data(), state.size()));
    // The byte the first transport wrote comes back through a transport made after the first one
    // was gone.
    EXPECT_EQ(state[1], 0x5A);
    second->Close(h);
}

} // namespace
