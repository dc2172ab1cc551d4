/*
 * Exercises the simulated register devices both through the HID layer and directly. Each fixture
 * test adds a device to a RegisterSim and opens its 0xFF01 interface for writing. It then drives
 * the device with 8-byte feature reports, whose third byte picks stage, commit, close, read select
 * or save, and checks the live memory, the saved image and the recorded reports. The free tests
 * load JSON devices files through Load, which runs the line's factory on a fresh bus and keeps
 * each device it makes, so they can call SetFeature and GetFeature with no transport. The last
 * test builds the process transport from the shipped devices file named by an environment
 * variable.
 */
#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "device/VirtualDeviceState.h"
#include "device/VirtualDevicesFile.h"
#include "device/VirtualRegisterDevice.h"
#include "platform/hid/sim/SimDevicesFile.h"
#include "platform/hid/sim/SimTransport.h"
#include "support/RegisterSim.h"
#include "support/ScopedTempDir.h"

namespace {

using hid::sim::ToHex;
using Bytes = std::vector<std::uint8_t>;
using testsupport::GetReport;
using testsupport::SetReport;

// Gives each test a fresh RegisterSim, so device ids, memory and refusals never carry over from
// one test to the next.
class VirtualRegisterDeviceTest : public ::testing::Test {
protected:
    // Opens the device's 0xFF01 collection, where every feature report in these tests goes; the
    // first test shows that every kind of device has one, even a write-only pad.
    hid::Handle OpenWrite(hid::sim::DeviceId id) {
        return hid::OpenInterface(sim->InterfacePath(id, 0xFF01), hid::Access::Write);
    }

    testsupport::RegisterSim sim;
};

TEST_F(VirtualRegisterDeviceTest, MouseKeyboardAndPadShowTheLinesCollections) {
    // The fields are usage page and usage, then the input, output and feature report lengths in
    // bytes, with zero where the collection shows no report of that kind.
    struct Expected {
        std::uint16_t page, usage, in, out, feature;
    };
    // Only the 0xFF00 collection takes inputReportLength: the mouse collection stays at 8 bytes,
    // while the vendor one drops from 64 to 16.
    auto longInput = RegisterDeviceSpec::Mouse(0x1441, L"m");
    longInput.inputReportLength = 16;
    // With vendorRead off, the pad loses its 0xFF00 collection and keeps only the 0xFF01 feature
    // one.
    auto writeOnly = RegisterDeviceSpec::Pad(0x3031, L"p");
    writeOnly.vendorRead = false;
    struct Case {
        RegisterDeviceSpec spec;
        std::vector<Expected> interfaces;
    };
    // Collections come in a fixed order. The ordinary mouse (page 0x01, usage 0x02) or keyboard
    // (usage 0x06) collection comes first, if there is one, then the 0xFF00 input collection, then
    // the 0xFF01 feature collection; a pad has no ordinary collection.
    const Case cases[] = {
        {RegisterDeviceSpec::Mouse(0x1441, L"m"),
         {{0x01, 0x02, 8, 0, 0}, {0xFF00, 1, 64, 0, 0}, {0xFF01, 1, 0, 0, 65}}},
        {RegisterDeviceSpec::Keyboard(0x2351, L"k"),
         {{0x01, 0x06, 9, 2, 0}, {0xFF00, 1, 64, 0, 0}, {0xFF01, 1, 0, 0, 65}}},
        {RegisterDeviceSpec::Pad(0x3031, L"p"), {{0xFF00, 1, 64, 0, 0}, {0xFF01, 1, 0, 0, 65}}},
        {longInput, {{0x01, 0x02, 8, 0, 0}, {0xFF00, 1, 16, 0, 0}, {0xFF01, 1, 0, 0, 65}}},
        {writeOnly, {{0xFF01, 1, 0, 0, 65}}},
    };
    for (const Case& c : cases) {
        const auto id = sim->AddDevice(c.spec);
        const auto got = sim->Interfaces(id);
        ASSERT_EQ(got.size(), c.interfaces.size()) << id;
        for (std::size_t i = 0; i < got.size(); ++i) {
            const Expected& e = c.interfaces[i];
            EXPECT_EQ(got[i].usagePage, e.page) << id << " " << i;
            EXPECT_EQ(got[i].usage, e.usage) << id << " " << i;
            EXPECT_EQ(got[i].inputReportLength, e.in) << id << " " << i;
            EXPECT_EQ(got[i].outputReportLength, e.out) << id << " " << i;
            EXPECT_EQ(got[i].featureReportLength, e.feature) << id << " " << i;
            // Every collection reports vendor 0x30FA and the product id from its spec.
            EXPECT_EQ(got[i].vendorId, 0x30FA);
            EXPECT_EQ(got[i].productId, c.spec.productId);
        }
    }
}

TEST_F(VirtualRegisterDeviceTest, ProbeIdentityAndStateReads) {
    auto spec = RegisterDeviceSpec::Keyboard(0x2351, L"Zel_Qor-LT1");
    spec.reportWord = 0x1234;
    spec.generation = 3;
    spec.profile = 2;
    const auto id = sim->AddDevice(spec);
    const auto h = OpenWrite(id);

    // The buffer length picks the answer, each asked for with report id 7: 32 bytes gives the
    // probe, 16 the identity and 8 the state read. The probe echoes the report id in byte 0 and
    // holds the generation in byte 16.
    const Bytes probe = GetReport(h, 32, 7);
    ASSERT_EQ(probe.size(), 32u);
    EXPECT_EQ(probe[0], 7);
    EXPECT_EQ(probe[16], 3);

    const Bytes identity = GetReport(h, 16, 7);
    ASSERT_EQ(identity.size(), 16u);
    // reportWord is written little-endian into bytes 14 and 15, so 0x1234 comes back as 0x34
    // followed by 0x12.
    EXPECT_EQ(identity[14] | (identity[15] << 8), 0x1234);

    // The profile sits in bits 2 and 3 of byte 6 of the state read. Profile 2 puts 0b1000 there,
    // so shifting right by 2 and masking with 3 yields 2.
    EXPECT_EQ((GetReport(h, 8, 7)[6] >> 2) & 3, 2);
    // SetProfile and SetGeneration change what later reads return and, as the last check shows,
    // the stored spec as well.
    sim->SetProfile(id, 1);
    EXPECT_EQ((GetReport(h, 8, 7)[6] >> 2) & 3, 1);
    sim->SetGeneration(id, 0);
    EXPECT_EQ(GetReport(h, 32, 7)[16], 0);
    EXPECT_EQ(sim->Spec(id).profile, 1);
}

TEST_F(VirtualRegisterDeviceTest, RegisterMemoryFollowsStageCommitCloseReadAndSave) {
    const auto id = sim->AddDevice(RegisterDeviceSpec::Mouse(0x1441, L"m"));
    const auto h = OpenWrite(id);
    // Two staged bytes at 0x0102, committed.
    ASSERT_TRUE(SetReport(h, {7, 0x18, 0x03, 0, 0x02, 0x01, 0xAA, 1}));
    // Byte 3 is an offset added to the little-endian address in bytes 4 and 5, where 0x02, 0x01
    // means 0x0102; so this stages 0xBB at 0x0103.
    ASSERT_TRUE(SetReport(h, {7, 0x18, 0x03, 1, 0x02, 0x01, 0xBB, 1}));
    EXPECT_EQ(sim->Memory(id, 0x0102, 2), (Bytes{0, 0})); // not before the commit
    // Commit (0x09), then close (0x00); memory shows both staged bytes only after this pair.
    ASSERT_TRUE(SetReport(h, {7, 0x18, 0x09, 0, 0x02, 0x01, 0, 1}));
    ASSERT_TRUE(SetReport(h, {7, 0x18, 0x00, 0, 0x02, 0x01, 0, 0}));
    EXPECT_EQ(sim->Memory(id, 0x0102, 2), (Bytes{0xAA, 0xBB}));
    // Staged then closed without commit: dropped.
    ASSERT_TRUE(SetReport(h, {7, 0x18, 0x03, 0, 0x02, 0x01, 0x55, 0}));
    // Closing before any commit discards the staged 0x55, so the commit that follows finds nothing
    // to write.
    ASSERT_TRUE(SetReport(h, {7, 0x18, 0x00, 0, 0x02, 0x01, 0, 0}));
    ASSERT_TRUE(SetReport(h, {7, 0x18, 0x09, 0, 0x02, 0x01, 0, 0}));
    EXPECT_EQ(sim->Memory(id, 0x0102, 1), Bytes{0xAA});
    // Read select, then the 8-byte get carries the byte in byte 1.
    ASSERT_TRUE(SetReport(h, {7, 0x18, 0x05, 1, 0x02, 0x01, 0, 1}));
    EXPECT_EQ(GetReport(h, 8, 7)[1], 0xBB);
    // Save copies memory to the saved image.
    EXPECT_EQ(sim->SavedMemory(id, 0x0102, 2), (Bytes{0, 0}));
    // Save (0x10) copies the current memory into the saved image, which held only zeros until now.
    ASSERT_TRUE(SetReport(h, {7, 0x18, 0x10, 0, 0, 0, 0, 0}));
    EXPECT_EQ(sim->SavedMemory(id, 0x0102, 2), (Bytes{0xAA, 0xBB}));
    // Any other command is accepted, logged and recorded by the device.
    ASSERT_TRUE(SetReport(h, {7, 0x13, 0x7F, 1, 0, 0, 0x20, 7}));
    ASSERT_TRUE(SetReport(h, {7, 0x17, 0x00, 0xE9, 0, 0, 0, 0}));
    // SetReports logs every report sent, register commands included. DirectCommands keeps only the
    // two non-0x18 commands, in the order they were sent.
    EXPECT_EQ(ToHex(sim->SetReports(id).back().bytes), "07 17 00 E9 00 00 00 00");
    const auto direct = sim->Registers(id).DirectCommands();
    ASSERT_EQ(direct.size(), 2u);
    EXPECT_EQ(ToHex(direct[0]), "07 13 7F 01 00 00 20 07");
    EXPECT_EQ(ToHex(direct[1]), "07 17 00 E9 00 00 00 00");
}

TEST_F(VirtualRegisterDeviceTest, RefusedReportsLeaveMemoryAndRecordUntouched) {
    const auto id = sim->AddDevice(RegisterDeviceSpec::Pad(0x3031, L"p"));
    const auto h = OpenWrite(id);
    // A predicate that always returns true refuses every report, so each SetReport below fails
    // whatever its command.
    sim->RefuseWhen(id, [](const Bytes&) { return true; });
    EXPECT_FALSE(SetReport(h, {7, 0x18, 0x03, 0, 0, 0, 0x77, 0}));
    EXPECT_FALSE(SetReport(h, {7, 0x18, 0x09, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(SetReport(h, {7, 0x17, 0, 0, 0, 0, 0, 0}));
    sim->ClearRefusals(id);
    // With refusals cleared the commit succeeds, yet memory stays zero because the refused stage
    // left nothing to write, and the refused 0x17 command was never recorded.
    ASSERT_TRUE(SetReport(h, {7, 0x18, 0x09, 0, 0, 0, 0, 0}));
    EXPECT_EQ(sim->Memory(id, 0, 1), Bytes{0});
    EXPECT_TRUE(sim->Registers(id).DirectCommands().empty());
}

// A device holds no memory until something is written to it; until then it
// reads as zeros everywhere, and a save keeps a whole image of zeros.
TEST_F(VirtualRegisterDeviceTest, MemoryNeverWrittenReadsAsZerosAndSavesWhole) {
    testsupport::ScopedTempDir dir;
    RegisterDeviceSpec spec = RegisterDeviceSpec::Mouse(0x1441, L"m");
    spec.serial = "FRESH";
    const auto id = sim->AddDevice(spec);
    // Keeps saved state in the temporary folder, where a save writes a file that ReadDeviceState
    // finds by the serial FRESH.
    sim->Registers(id).KeepStateIn(dir.path(), nullptr);
    const auto h = OpenWrite(id);
    EXPECT_EQ(sim->Memory(id, 0xFFFF, 2), (Bytes{0, 0})); // the last byte, then the first
    // A read select at 0xFFFF answers zero from memory that was never written.
    ASSERT_TRUE(SetReport(h, {7, 0x18, 0x05, 0, 0xFF, 0xFF, 0, 0}));
    EXPECT_EQ(GetReport(h, 8, 7)[1], 0);
    // A commit with nothing staged and an empty block write nothing.
    ASSERT_TRUE(SetReport(h, {7, 0x18, 0x09, 0, 0, 0, 0, 7}));
    sim->SetMemory(id, 0x0100, {});
    ASSERT_TRUE(SetReport(h, {7, 0x18, 0x10, 0, 0, 0, 0, 0}));
    // The saved image holds the full register space, kRegisterSpace zero bytes, rather than an
    // empty image.
    const StateRead saved = ReadDeviceState(dir.path(), "FRESH");
    ASSERT_TRUE(saved.device) << saved.problem;
    EXPECT_EQ(saved.device->memory, Bytes(protocol::kRegisterSpace, 0));

    // The first write, across the end of the space, lands where it should.
    sim->SetMemory(id, 0xFFFF, {0x11, 0x22});
    // The block wrapped around: 0x11 went to 0xFFFF and 0x22 to 0x0000. Reading three bytes from
    // 0xFFFE therefore gives 0, 0x11, 0x22, while 0x0001 stays zero.
    EXPECT_EQ(sim->Memory(id, 0xFFFE, 3), (Bytes{0, 0x11, 0x22}));
    EXPECT_EQ(sim->Memory(id, 0x0001, 1), Bytes{0});
    // SetMemory changes only live memory; the saved image takes the new bytes at the next save
    // command.
    EXPECT_EQ(sim->SavedMemory(id, 0xFFFF, 2), (Bytes{0, 0}));
    ASSERT_TRUE(SetReport(h, {7, 0x18, 0x10, 0, 0, 0, 0, 0}));
    EXPECT_EQ(sim->SavedMemory(id, 0xFFFF, 2), (Bytes{0x11, 0x22}));
}

// Loads a devices file with the line's factory, keeping the devices made.
struct LoadedDevices {
    // Set from the result of LoadDevices; when loading fails, error holds the message it wrote.
    bool ok = false;
    std::string error;
    // Every device the factory made, in file order, kept alive by these shared pointers after the
    // bus is gone.
    std::vector<std::shared_ptr<VirtualRegisterDevice>> devices;
};

LoadedDevices Load(const std::filesystem::path& file) {
    LoadedDevices loaded;
    // A fresh bus for each load, dropped on return; the devices stay usable through the pointers
    // kept in loaded.devices.
    hid::sim::Bus bus;
    loaded.ok = hid::sim::LoadDevices(
        bus, file,
        [&](const nlohmann::json& entry, const hid::sim::DeviceContext& context) {
            auto made = MakeRegisterDeviceFromEntry(entry, context);
            // The cast treats the made device as a VirtualRegisterDevice, so tests can reach its
            // spec, memory and feature calls.
            loaded.devices.push_back(std::static_pointer_cast<VirtualRegisterDevice>(made.device));
            return made;
        },
        {}, &loaded.error);
    return loaded;
}

TEST(VirtualDevicesFile, LoadsDevicesAndRejectsBadFiles) {
    testsupport::ScopedTempDir dir;
    // A pid given as a string is read as hex, so "1441" is 0x1441, and one given as a number is
    // read as decimal, so 9041 is 0x2351. reportWord 4660 is 0x1234, and vid may be left out.
    const auto good = dir.Write("devices.json", R"({"devices": [
        {"vid": "30FA", "pid": "1441", "product": "Zel_Qor-VX1", "kind": "mouse", "generation": 4,
         "memory": [{"address": 16, "bytes": [1, 2, 3]}]},
        {"pid": 9041, "product": "Zel_Qor-LT1", "kind": "keyboard", "reportWord": 4660, "serial": "K1"}]})");
    const LoadedDevices loaded = Load(good);
    ASSERT_TRUE(loaded.ok) << loaded.error;
    ASSERT_EQ(loaded.devices.size(), 2u);
    EXPECT_EQ(loaded.devices[0]->Spec().generation, 4);
    EXPECT_EQ(loaded.devices[0]->Memory(16, 3), (Bytes{1, 2, 3}));
    EXPECT_EQ(loaded.devices[1]->Spec().productId, 0x2351);
    EXPECT_EQ(loaded.devices[1]->Spec().vendorId, 0x30FA); // the line's by default
    EXPECT_EQ(loaded.devices[1]->Spec().reportWord, 0x1234);
    EXPECT_EQ(loaded.devices[1]->Spec().ordinary, OrdinaryCollection::Keyboard);
    EXPECT_EQ(loaded.devices[1]->Description().serial, "K1");

    // Each bad file fails with a message. The cases are: broken JSON, a pid that is not hex, an
    // unknown kind, a memory block running past 0xFFFF, a byte over 255 or not an integer, a
    // profile or pid that overflows, a pid over 16 bits, and a profile of 4, which the two profile
    // bits of the state read cannot hold.
    for (const char* text :
         {"{not json", R"({"devices": [{"pid": "XYZ"}]})", R"({"devices": [{"pid": 1, "kind": "toaster"}]})",
          R"({"devices": [{"pid": 1, "memory": [{"address": 65535, "bytes": [1, 2]}]}]})",
          R"({"devices": [{"pid": 1, "memory": [{"address": 0, "bytes": [256]}]}]})",
          R"({"devices": [{"pid": 1, "memory": [{"address": 0, "bytes": [1e300]}]}]})",
          R"({"devices": [{"pid": 1, "profile": 4294967296}]})",
          R"({"devices": [{"pid": 18446744073709551615}]})", R"({"devices": [{"pid": 70000}]})",
          R"({"devices": [{"pid": 1, "profile": 4}]})"}) {
        // Rewriting bad.json each round keeps every case independent of the one before.
        const LoadedDevices bad = Load(dir.Write("bad.json", text));
        EXPECT_FALSE(bad.ok) << text;
        EXPECT_FALSE(bad.error.empty()) << text;
    }
    EXPECT_FALSE(Load(dir.path() / "missing.json").ok);
}

// A device that refuses writes answers its reads, refuses the write,
// commit and save commands, and keeps its memory and its state file as
// they were.
TEST(VirtualDevicesFile, ADeviceThatRefusesWritesAnswersReadsAndKeepsItsMemory) {
    testsupport::ScopedTempDir dir;
    const LoadedDevices loaded = Load(dir.Write("devices.json", R"({"devices": [
        {"pid": "1441", "product": "m", "generation": 4, "serial": "RO", "refuseWrites": true,
         "memory": [{"address": 256, "bytes": [9]}]},
        {"pid": "1441", "product": "m", "serial": "RW", "refuseWrites": false}]})"));
    ASSERT_TRUE(loaded.ok) << loaded.error;
    ASSERT_EQ(loaded.devices.size(), 2u);
    // The refusing device gets its memory from the file, 9 at 0x0100; the writable one starts with
    // none.
    VirtualRegisterDevice& refusing = *loaded.devices[0];
    VirtualRegisterDevice& writable = *loaded.devices[1];
    EXPECT_TRUE(refusing.Spec().refuseWrites);
    EXPECT_FALSE(writable.Spec().refuseWrites);
    // Only the refusing device keeps state, so the check below shows that a refused save writes no
    // RO.state.
    refusing.KeepStateIn(dir.path() / "state", nullptr);

    // An empty InterfaceInfo serves here because the calls go straight to the devices rather than
    // through a transport.
    const hid::InterfaceInfo iface{};
    const auto set = [&](VirtualRegisterDevice& d, Bytes b) {
        return d.SetFeature(iface, b.data(), b.size());
    };
    struct Case {
        const char* what;
        Bytes command;
        bool accepted;
    };
    // Stage, commit and save are refused; close, read select and direct commands still go through.
    // Address bytes 0x00, 0x01 make 0x0100.
    const Case cases[] = {
        {"stage", {7, 0x18, 0x03, 0, 0x00, 0x01, 0xAA, 0}, false},
        {"commit", {7, 0x18, 0x09, 0, 0x00, 0x01, 0, 0}, false},
        {"close", {7, 0x18, 0x00, 0, 0x00, 0x01, 0, 0}, true},
        {"save", {7, 0x18, 0x10, 0, 0, 0, 0, 0}, false},
        {"read select", {7, 0x18, 0x05, 0, 0x00, 0x01, 0, 0}, true},
        {"direct command", {7, 0x17, 0x00, 0xE9, 0, 0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(set(refusing, c.command), c.accepted) << c.what;
        EXPECT_TRUE(set(writable, c.command)) << c.what;
    }
    EXPECT_EQ(refusing.Memory(0x0100, 1), Bytes{9});
    // The writable device took the stage and then the commit, so 0xAA reached 0x0100.
    EXPECT_EQ(writable.Memory(0x0100, 1), Bytes{0xAA});
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "state" / "RO.state"));

    // Probe and state reads are answered as usual.
    Bytes probe(32), state(8);
    EXPECT_TRUE(refusing.GetFeature(iface, probe.data(), probe.size()));
    EXPECT_EQ(probe[16], 4);
    EXPECT_TRUE(refusing.GetFeature(iface, state.data(), state.size()));
    EXPECT_EQ(state[1], 9); // the byte the read select picked

    // refuseWrites must be a JSON boolean, and the error names the key.
    const LoadedDevices bad =
        Load(dir.Write("bad.json", R"({"devices": [{"pid": 1, "refuseWrites": "yes"}]})"));
    EXPECT_FALSE(bad.ok);
    EXPECT_NE(bad.error.find("refuseWrites"), std::string::npos) << bad.error;
}

// A device that hangs on its first register write (the journeys see it
// hang) answers everything else as usual.
TEST(VirtualDevicesFile, AStallingDeviceAnswersAllButRegisterWrites) {
    testsupport::ScopedTempDir dir;
    const LoadedDevices loaded = Load(dir.Write("devices.json", R"({"devices": [
        {"pid": "1441", "product": "m", "generation": 4, "stallWrites": true}]})"));
    ASSERT_TRUE(loaded.ok) << loaded.error;
    VirtualRegisterDevice& stalling = *loaded.devices[0];
    EXPECT_TRUE(stalling.Spec().stallWrites);
    const hid::InterfaceInfo iface{};
    // Close is not a register write, so it returns even with stallWrites set. No stage, commit or
    // save is sent, since the first register write would not return.
    Bytes close{7, 0x18, 0x00, 0, 0x00, 0x01, 0, 0};
    EXPECT_TRUE(stalling.SetFeature(iface, close.data(), close.size()));
    Bytes probe(32);
    EXPECT_TRUE(stalling.GetFeature(iface, probe.data(), probe.size()));

    // A number in place of a boolean is refused, with the key named in the error.
    const LoadedDevices bad = Load(dir.Write("bad.json", R"({"devices": [{"pid": 1, "stallWrites": 1}]})"));
    EXPECT_FALSE(bad.ok);
    EXPECT_NE(bad.error.find("stallWrites"), std::string::npos) << bad.error;
}

// A devices file of `count` mice, the first with the given texts.
std::string DevicesFile(int count, const std::string& firstTexts = "") {
    std::string text = R"({"devices": [)";
    for (int i = 0; i < count; ++i)
        text += std::string(i ? "," : "") + R"({"pid": 1)" + (i == 0 ? firstTexts : "") + "}";
    return text + "]}";
}

// Concatenates unit times times; used here to build strings of multi-byte characters.
std::string Repeat(const std::string& unit, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += unit;
    return text;
}

TEST(VirtualDevicesFile, AtMost256DevicesAndTextsOfAtMost126CharactersWithAnErrorNamingTheFile) {
    testsupport::ScopedTempDir dir;
    const std::string chinese = "\xE4\xB8\xAD"; // one character, three bytes
    struct Case {
        const char* what;
        std::string text;
        bool ok;
    };
    // The product limit counts characters, not bytes: 126 three-byte characters (378 bytes) pass,
    // while 127 plain characters fail.
    const Case cases[] = {
        {"256 devices", DevicesFile(256), true},
        {"257 devices", DevicesFile(257), false},
        {"a product of 126 characters", DevicesFile(1, R"(, "product": ")" + std::string(126, 'P') + "\""),
         true},
        {"a product of 126 Chinese characters",
         DevicesFile(1, R"(, "product": ")" + Repeat(chinese, 126) + "\""), true},
        {"a product of 127 characters", DevicesFile(1, R"(, "product": ")" + std::string(127, 'P') + "\""),
         false},
        {"a product of 127 Chinese characters",
         DevicesFile(1, R"(, "product": ")" + Repeat(chinese, 127) + "\""), false},
        {"a product of 15 MiB", DevicesFile(1, R"(, "product": ")" + std::string(15u << 20, 'P') + "\""),
         false},
        {"a product that is no text", DevicesFile(1, R"(, "product": 5)"), false},
        {"a kind of 1 MiB", DevicesFile(1, R"(, "kind": ")" + std::string(1u << 20, 'k') + "\""), false},
        {"a serial of 1 MiB", DevicesFile(1, R"(, "serial": ")" + std::string(1u << 20, 's') + "\""), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = dir.Write("devices.json", c.text);
        const LoadedDevices loaded = Load(file);
        EXPECT_EQ(loaded.ok, c.ok) << loaded.error.substr(0, 200);
        if (c.ok)
            continue;
        // The error starts with the file path and a colon, so it shows which file failed.
        EXPECT_EQ(loaded.error.rfind(file.string() + ": ", 0), 0u) << loaded.error.substr(0, 200);
        EXPECT_LT(loaded.error.size(), 300u); // the text itself is not repeated
        // Even with 257 otherwise valid entries no device is kept, so a failing file yields no
        // devices at all.
        EXPECT_TRUE(loaded.devices.empty());
    }
}

TEST(VirtualDevicesFile, TheProcessBusBuildsTheShippedDemoLine) {
    UseRegisterDevicesOnSim();
    ::setenv("HID_SIM_DEVICES", SOURCE_ROOT "/res/sim-devices.json", 1);
    // The devices file is read while the transport is built, since the variable is unset again
    // before Enumerate runs.
    auto transport = hid::sim::MakeProcessTransport();
    ::unsetenv("HID_SIM_DEVICES");
    const auto all = transport->Enumerate();
    // Four mice and a keyboard with three collections each, a pad with two.
    EXPECT_EQ(all.size(), 17u);
    int vendorWrite = 0;
    for (const auto& info : all)
        vendorWrite += info.usagePage == 0xFF01 ? 1 : 0;
    // The six devices each have exactly one 0xFF01 write collection.
    EXPECT_EQ(vendorWrite, 6);
}

} // namespace
