#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "platform/hid/Hid.h"
#include "platform/hid/sim/ScopedSim.h"
#include "support/ScopedTempDir.h"

namespace {

using hid::sim::DeviceSpec;
using hid::sim::ReportRecord;
using hid::sim::ToHex;
using Bytes = std::vector<std::uint8_t>;

class SimTest : public ::testing::Test {
protected:
    hid::Handle OpenWrite(hid::sim::DeviceId id) {
        return hid::OpenInterface(sim->InterfacePath(id, 0xFF01), hid::Access::Write);
    }
    hid::Handle OpenRead(hid::sim::DeviceId id) {
        return hid::OpenInterface(sim->InterfacePath(id, 0xFF00), hid::Access::Read);
    }
    bool Set(hid::Handle h, Bytes report) { return hid::SetFeature(h, report.data(), report.size()); }
    Bytes Get(hid::Handle h, std::size_t length) {
        Bytes b(length, 0);
        b[0] = 7;
        return hid::GetFeature(h, b.data(), b.size()) ? b : Bytes{};
    }

    hid::sim::ScopedSim sim;
};

TEST_F(SimTest, InterfacesAreOnePerCollectionWithWindowsLikePaths) {
    const auto mouse = sim->AddDevice(DeviceSpec::Mouse(0x1441, L"Zel_Qor-VX1"));
    const auto keyboard = sim->AddDevice(DeviceSpec::Keyboard(0x2351, L"Zel_Qor-LT1"));
    const auto pad = sim->AddDevice(DeviceSpec::Pad(0x3031, L"Zel_Qor-MAT1"));

    const auto all = hid::EnumerateInterfaces();
    ASSERT_EQ(all.size(), 8u);
    std::set<std::string> paths;
    for (const auto& info : all) {
        paths.insert(info.path);
        EXPECT_EQ(info.path.rfind("\\\\?\\HID#VID_30FA&PID_", 0), 0u) << info.path;
    }
    EXPECT_EQ(paths.size(), all.size());

    const auto m = sim->Interfaces(mouse);
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].usagePage, 0x01);
    EXPECT_EQ(m[0].usage, 0x02);
    EXPECT_EQ(m[1].usagePage, 0xFF00);
    EXPECT_EQ(m[2].usagePage, 0xFF01);
    EXPECT_EQ(m[0].deviceKey, m[2].deviceKey);
    EXPECT_EQ(m[1].product, L"Zel_Qor-VX1");
    EXPECT_EQ(m[1].path.substr(8, 17), "VID_30FA&PID_1441");
    EXPECT_EQ(sim->Interfaces(keyboard)[0].usage, 0x06);
    EXPECT_EQ(sim->Interfaces(pad).size(), 2u);
    EXPECT_NE(sim->DeviceKey(mouse), sim->DeviceKey(pad));
}

TEST_F(SimTest, HandleQueriesAnswerAttributesAndProductString) {
    const auto id = sim->AddDevice(DeviceSpec::Keyboard(0x2351, L"Zel_Qor-LT2"));
    const auto h = OpenWrite(id);
    std::uint16_t vid = 0, pid = 0;
    std::wstring product;
    ASSERT_TRUE(hid::GetAttributes(h, &vid, &pid));
    ASSERT_TRUE(hid::GetProductString(h, &product));
    EXPECT_EQ(vid, 0x30FA);
    EXPECT_EQ(pid, 0x2351);
    EXPECT_EQ(product, L"Zel_Qor-LT2");
    EXPECT_FALSE(hid::GetAttributes(hid::kInvalidHandle, &vid, &pid));
    EXPECT_EQ(hid::OpenInterface("\\\\?\\HID#nothing", hid::Access::Query), hid::kInvalidHandle);
}

TEST_F(SimTest, ProbeIdentityAndStateReads) {
    auto spec = DeviceSpec::Keyboard(0x2351, L"Zel_Qor-LT1");
    spec.reportWord = 0x1234;
    spec.generation = 3;
    spec.profile = 2;
    const auto id = sim->AddDevice(spec);
    const auto h = OpenWrite(id);

    const Bytes probe = Get(h, 32);
    ASSERT_EQ(probe.size(), 32u);
    EXPECT_EQ(probe[0], 7);
    EXPECT_EQ(probe[16], 3);

    const Bytes identity = Get(h, 16);
    ASSERT_EQ(identity.size(), 16u);
    EXPECT_EQ(identity[14] | (identity[15] << 8), 0x1234);

    EXPECT_EQ((Get(h, 8)[6] >> 2) & 3, 2);
    sim->SetProfile(id, 1);
    EXPECT_EQ((Get(h, 8)[6] >> 2) & 3, 1);
    sim->SetGeneration(id, 0);
    EXPECT_EQ(Get(h, 32)[16], 0);
}

TEST_F(SimTest, RegisterMemoryFollowsStageCommitCloseReadAndSave) {
    const auto id = sim->AddDevice(DeviceSpec::Mouse(0x1441, L"m"));
    const auto h = OpenWrite(id);
    // Two staged bytes at 0x0102, committed.
    ASSERT_TRUE(Set(h, {7, 0x18, 0x03, 0, 0x02, 0x01, 0xAA, 1}));
    ASSERT_TRUE(Set(h, {7, 0x18, 0x03, 1, 0x02, 0x01, 0xBB, 1}));
    EXPECT_EQ(sim->Memory(id, 0x0102, 2), (Bytes{0, 0})); // not before the commit
    ASSERT_TRUE(Set(h, {7, 0x18, 0x09, 0, 0x02, 0x01, 0, 1}));
    ASSERT_TRUE(Set(h, {7, 0x18, 0x00, 0, 0x02, 0x01, 0, 0}));
    EXPECT_EQ(sim->Memory(id, 0x0102, 2), (Bytes{0xAA, 0xBB}));
    // Staged then closed without commit: dropped.
    ASSERT_TRUE(Set(h, {7, 0x18, 0x03, 0, 0x02, 0x01, 0x55, 0}));
    ASSERT_TRUE(Set(h, {7, 0x18, 0x00, 0, 0x02, 0x01, 0, 0}));
    ASSERT_TRUE(Set(h, {7, 0x18, 0x09, 0, 0x02, 0x01, 0, 0}));
    EXPECT_EQ(sim->Memory(id, 0x0102, 1), Bytes{0xAA});
    // Read select, then the 8-byte get carries the byte in byte 1.
    ASSERT_TRUE(Set(h, {7, 0x18, 0x05, 1, 0x02, 0x01, 0, 1}));
    EXPECT_EQ(Get(h, 8)[1], 0xBB);
    // Save copies memory to the saved image.
    EXPECT_EQ(sim->SavedMemory(id, 0x0102, 2), (Bytes{0, 0}));
    ASSERT_TRUE(Set(h, {7, 0x18, 0x10, 0, 0, 0, 0, 0}));
    EXPECT_EQ(sim->SavedMemory(id, 0x0102, 2), (Bytes{0xAA, 0xBB}));
    // Any other command is accepted and logged.
    ASSERT_TRUE(Set(h, {7, 0x13, 0x7F, 1, 0, 0, 0x20, 7}));
    EXPECT_EQ(ToHex(sim->SetReports(id).back().bytes), "07 13 7F 01 00 00 20 07");
}

TEST_F(SimTest, ReportLogKeepsTimeBytesAndResult) {
    const auto id = sim->AddDevice(DeviceSpec::Mouse(0x1441, L"m"));
    const auto h = OpenWrite(id);
    ASSERT_TRUE(Set(h, {7, 0x17, 0x02, 0x23, 0, 0, 0, 0}));
    Get(h, 16);
    const auto log = sim->ReportLog(id);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].type, ReportRecord::Type::SetFeature);
    EXPECT_EQ(log[1].type, ReportRecord::Type::GetFeature);
    EXPECT_EQ(log[1].bytes.size(), 16u);
    EXPECT_LE(log[0].time, log[1].time);
    EXPECT_TRUE(log[0].accepted);
    sim->ClearLog(id);
    EXPECT_TRUE(sim->ReportLog(id).empty());
}

TEST_F(SimTest, RefusedReportsFailAndAreLogged) {
    const auto id = sim->AddDevice(DeviceSpec::Mouse(0x1441, L"m"));
    const auto h = OpenWrite(id);
    sim->RefuseReport(id, 2);
    EXPECT_TRUE(Set(h, {7, 0x11, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(Set(h, {7, 0x11, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(Set(h, {7, 0x11, 0, 0, 0, 0, 0, 0}));
    sim->RefuseWhen(id, [](const Bytes& b) { return b[1] == 0x12; });
    EXPECT_FALSE(Set(h, {7, 0x12, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(Get(h, 16).empty());
    sim->ClearRefusals(id);
    EXPECT_TRUE(Set(h, {7, 0x12, 0, 0, 0, 0, 0, 0}));
    const auto log = sim->SetReports(id);
    ASSERT_EQ(log.size(), 5u);
    EXPECT_FALSE(log[1].accepted);
    EXPECT_FALSE(log[3].accepted);
    // Report 7 goes only through the vendor write collection.
    const auto read = OpenRead(id);
    EXPECT_FALSE(Set(read, {7, 0x11, 0, 0, 0, 0, 0, 0}));
}

TEST_F(SimTest, InjectedInputWakesABlockedReader) {
    const auto id = sim->AddDevice(DeviceSpec::Mouse(0x1441, L"m"));
    const auto h = OpenRead(id);
    Bytes got(64, 0xEE);
    std::size_t n = 0;
    std::atomic<bool> ok{false};
    std::thread reader([&] { ok = hid::ReadInputReport(h, got.data(), got.size(), &n); });
    sim->InjectInput(id, {6, 241, 0x80});
    reader.join();
    EXPECT_TRUE(ok);
    EXPECT_EQ(n, 64u); // padded to the collection's input length
    EXPECT_EQ(got[0], 6);
    EXPECT_EQ(got[1], 241);
    EXPECT_EQ(got[2], 0x80);
    EXPECT_EQ(got[3], 0);
}

TEST_F(SimTest, ClosingTheHandleWakesAReader) {
    const auto id = sim->AddDevice(DeviceSpec::Mouse(0x1441, L"m"));
    const auto h = OpenRead(id);
    std::atomic<int> result{-1};
    std::thread reader([&] {
        Bytes buf(64);
        result = hid::ReadInputReport(h, buf.data(), buf.size(), nullptr) ? 1 : 0;
    });
    hid::CloseHandle(h);
    reader.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(sim->OpenHandles(id), 0);
}

TEST_F(SimTest, UnplugKillsHandlesWakesReadersAndReportsRemoval) {
    std::vector<hid::HotplugEvent> events;
    std::mutex m;
    hid::SetHotplugCallback([&](const hid::HotplugEvent& e) {
        std::lock_guard lock(m);
        events.push_back(e);
    });
    const auto id = sim->AddDevice(DeviceSpec::Mouse(0x1441, L"m"));
    const auto w = OpenWrite(id);
    const auto r = OpenRead(id);
    std::atomic<int> result{-1};
    std::thread reader([&] {
        Bytes buf(64);
        result = hid::ReadInputReport(r, buf.data(), buf.size(), nullptr) ? 1 : 0;
    });

    sim->Unplug(id);
    reader.join();
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(Set(w, {7, 0x11, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(Get(w, 16).empty());
    EXPECT_TRUE(hid::EnumerateInterfaces().empty());

    sim->Plug(id);
    EXPECT_FALSE(Set(w, {7, 0x11, 0, 0, 0, 0, 0, 0})); // old handles stay dead
    EXPECT_TRUE(Set(OpenWrite(id), {7, 0x11, 0, 0, 0, 0, 0, 0}));

    std::lock_guard lock(m);
    ASSERT_EQ(events.size(), 9u); // 3 arrivals, 3 removals, 3 arrivals
    EXPECT_TRUE(events[0].arrival);
    EXPECT_FALSE(events[3].arrival);
    EXPECT_TRUE(events[6].arrival);
    EXPECT_EQ(events[3].interfaceName.substr(0, 25), L"\\\\?\\HID#VID_30FA&PID_1441");
    hid::SetHotplugCallback(nullptr);
}

TEST_F(SimTest, UnplugAtReportPullsTheDeviceOutMidTransfer) {
    std::atomic<int> removals{0};
    hid::SetHotplugCallback([&](const hid::HotplugEvent& e) { removals += e.arrival ? 0 : 1; });
    const auto id = sim->AddDevice(DeviceSpec::Pad(0x3031, L"p"));
    const auto h = OpenWrite(id);
    sim->UnplugAtReport(id, 2);
    EXPECT_TRUE(Set(h, {7, 0x11, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(Set(h, {7, 0x11, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(sim->IsPlugged(id));
    EXPECT_EQ(removals, 2);
    hid::SetHotplugCallback(nullptr);
}

TEST_F(SimTest, DeviceLockIsRecursive) {
    const auto id = sim->AddDevice(DeviceSpec::Mouse(0x1441, L"m"));
    const auto h = OpenWrite(id);
    hid::DeviceLock outer(h);
    hid::DeviceLock inner(OpenRead(id)); // same device, same thread
    EXPECT_TRUE(Set(h, {7, 0x11, 0, 0, 0, 0, 0, 0}));
}

TEST(SimTransport, ScopedSimInstallsAndRestores) {
    hid::Transport* before = &hid::transport();
    {
        hid::sim::ScopedSim sim;
        EXPECT_NE(&hid::transport(), before);
        EXPECT_EQ(hid::sim::CurrentBus().get(), &sim.bus());
    }
    EXPECT_EQ(&hid::transport(), before);
}

TEST(SimDevicesFile, LoadsDevicesAndRejectsBadFiles) {
    testsupport::ScopedTempDir dir;
    const auto good = dir.Write("devices.json", R"({"devices": [
        {"vid": "30FA", "pid": "1441", "product": "Zel_Qor-VX1", "kind": "mouse", "generation": 4,
         "memory": [{"address": 16, "bytes": [1, 2, 3]}]},
        {"pid": 9041, "product": "Zel_Qor-LT1", "kind": "keyboard", "reportWord": 4660}]})");
    hid::sim::Bus bus;
    std::string error;
    ASSERT_TRUE(hid::sim::LoadDevices(bus, good, &error)) << error;
    const auto ids = bus.Devices();
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(bus.Spec(ids[0]).generation, 4);
    EXPECT_EQ(bus.Memory(ids[0], 16, 3), (Bytes{1, 2, 3}));
    EXPECT_EQ(bus.Spec(ids[1]).productId, 0x2351);
    EXPECT_EQ(bus.Spec(ids[1]).reportWord, 0x1234);

    struct Case {
        const char* text;
    };
    for (const Case& c :
         {Case{"{not json"}, Case{R"({"devices": [{"pid": "XYZ"}]})"},
          Case{R"({"devices": [{"pid": 1, "kind": "toaster"}]})"},
          Case{R"({"devices": [{"pid": 1, "memory": [{"address": 65535, "bytes": [1, 2]}]}]})"},
          Case{R"({"devices": [{"pid": 70000}]})"}}) {
        const auto bad = dir.Write("bad.json", c.text);
        hid::sim::Bus b;
        EXPECT_FALSE(hid::sim::LoadDevices(b, bad, &error)) << c.text;
        EXPECT_FALSE(error.empty());
    }
    hid::sim::Bus none;
    EXPECT_FALSE(hid::sim::LoadDevices(none, dir.path() / "missing.json", &error));
}

TEST(SimTransport, ProcessTransportIsTheSimUnderTests) {
    // The test runner sets HID_TRANSPORT=sim.
    const char* env = std::getenv("HID_TRANSPORT");
    if (!env || std::string(env) != "sim")
        GTEST_SKIP() << "HID_TRANSPORT is not sim";
    EXPECT_NE(hid::sim::CurrentBus(), nullptr);
}

} // namespace
