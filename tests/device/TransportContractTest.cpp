// The contract every HID transport keeps, run against each transport that
// can run here: opening, feature reports both ways, a blocked input read
// woken by closing its handle or by a cancel that takes no report, removal
// failing every call on the old handles, and a replugged device reached
// through new handles.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "device/CommandCodes.h"
#include "device/VirtualRegisterDevice.h"
#include "platform/hid/hidapi/HidapiTransport.h"
#include "platform/hid/sim/SimTransport.h"
#include "support/VirtualHidraw.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// One device of the line reached through one transport.
class TransportRig {
public:
    // Rigs are owned through unique_ptr<TransportRig>, so destruction must go through the derived
    // class.
    virtual ~TransportRig() = default;
    // Why the rig cannot run here; "" when it can.
    virtual std::string SkipReason() { return {}; }
    // The transport every contract test drives.
    virtual hid::Transport& transport() = 0;
    // Paths of the device's vendor collections.
    virtual std::string WritePath() = 0;
    virtual std::string ReadPath() = 0;
    // Virtual devices only: their memory is known, input can be injected
    // and the device can be pulled out and plugged in again. Empty when the
    // rig cannot do it, with the reason.
    virtual std::string CannotHandle() { return {}; }
    // These four are only used once CannotHandle is empty.
    virtual std::uint8_t MemoryAt(std::uint16_t address) = 0;
    virtual void InjectInput(const Bytes& report) = 0;
    virtual void Unplug() = 0;
    virtual void Replug() = 0;
};

// The virtual register device on the sim's bus.
class SimRig : public TransportRig {
public:
    // The device starts with 0x5A at 0x40, which AGetAnswersWhatTheDeviceHolds reads back through
    // the transport.
    SimRig() : bus_(std::make_shared<hid::sim::Bus>()), transport_(hid::sim::MakeTransport(bus_)) {
        auto spec = RegisterDeviceSpec::Mouse(0x1441, L"Zel_Qor-VX4");
        device_ = std::make_shared<VirtualRegisterDevice>(spec);
        device_->SetMemory(0x40, {0x5A});
        // The id names the device for path lookups, input injection, unplug and plug.
        id_ = bus_->AddDevice(device_->Description(), device_);
    }
    // The body runs before the members are destroyed, so the bus is closed while transport_ and
    // device_ still exist.
    ~SimRig() override { bus_->CloseAll(); }

    hid::Transport& transport() override { return *transport_; }
    std::string WritePath() override { return bus_->InterfacePath(id_, protocol::kWriteUsagePage); }
    std::string ReadPath() override { return bus_->InterfacePath(id_, protocol::kReadUsagePage); }
    std::uint8_t MemoryAt(std::uint16_t address) override { return device_->Memory(address, 1)[0]; }
    void InjectInput(const Bytes& report) override {
        bus_->InjectInput(id_, report, protocol::kReadUsagePage);
    }
    void Unplug() override { bus_->Unplug(id_); }
    void Replug() override { bus_->Plug(id_); }

private:
    // Declared before transport_, so it is built first and can be handed to MakeTransport in the
    // initializer list.
    std::shared_ptr<hid::sim::Bus> bus_;
    std::unique_ptr<hid::Transport> transport_;
    std::shared_ptr<VirtualRegisterDevice> device_;
    hid::sim::DeviceId id_ = 0;
};

// The same virtual register device in a USB port, under the hidapi
// transport through stand-ins for hidraw, sysfs and udev.
class HidapiDoublesRig : public TransportRig {
public:
    // kernel_ is declared before transport_, so the parts exist when the transport is made from
    // them.
    HidapiDoublesRig()
        : kernel_(std::make_shared<testsupport::VirtualHidraw>()),
          transport_(hid::hidapi::MakeTransport(kernel_->Parts())) {
        device_ = std::make_shared<VirtualRegisterDevice>(RegisterDeviceSpec::Mouse(0x1441, L"Zel_Qor-VX4"));
        device_->SetMemory(0x40, {0x5A});
        // The first plug: the device is present before any test runs.
        Replug();
    }

    hid::Transport& transport() override { return *transport_; }
    std::string WritePath() override { return PathOf(protocol::kWriteUsagePage); }
    std::string ReadPath() override { return PathOf(protocol::kReadUsagePage); }
    std::uint8_t MemoryAt(std::uint16_t address) override { return device_->Memory(address, 1)[0]; }
    void InjectInput(const Bytes& report) override { kernel_->InjectInput(kPort, report); }
    void Unplug() override { kernel_->Unplug(kPort); }
    void Replug() override { kernel_->Plug(kPort, device_->Description(), device_); }

private:
    // The one port every call into the virtual hidraw uses.
    static constexpr int kPort = 2;

    // The path as the transport enumerates it now ("" when absent).
    std::string PathOf(std::uint16_t usagePage) {
        // Enumerates on every call, so a replugged device is found under its new path, and an
        // unplugged one gives "" and Open fails.
        for (const hid::InterfaceInfo& info : transport_->Enumerate())
            if (info.usagePage == usagePage && info.usage == protocol::kVendorUsage)
                return info.path;
        return {};
    }

    std::shared_ptr<testsupport::VirtualHidraw> kernel_;
    std::unique_ptr<hid::Transport> transport_;
    std::shared_ptr<VirtualRegisterDevice> device_;
};

// A real device of the line through hidraw, when one is plugged in.
class HardwareRig : public TransportRig {
public:
    // Two passes: the first takes the first write collection of the line and its device key, the
    // second takes a read collection with that same key, so both paths belong to one device. If
    // several read collections match, the last one wins.
    HardwareRig() : transport_(hid::hidapi::MakeTransport()) {
        for (const hid::InterfaceInfo& info : transport_->Enumerate()) {
            if (info.vendorId != protocol::kLineVendorId || info.usage != protocol::kVendorUsage)
                continue;
            if (info.usagePage == protocol::kWriteUsagePage && write_.empty())
                write_ = info.path, key_ = info.deviceKey;
        }
        for (const hid::InterfaceInfo& info : transport_->Enumerate())
            if (info.deviceKey == key_ && info.usagePage == protocol::kReadUsagePage &&
                info.usage == protocol::kVendorUsage)
                read_ = info.path;
    }

    // The write collection is opened once as a probe and closed at once; a missing path or a
    // failed open skips every contract test for this rig.
    std::string SkipReason() override {
        if (write_.empty() || read_.empty())
            return "no device of the line (VID 30FA) with both vendor collections is plugged in";
        const hid::Handle h = transport_->Open(write_, hid::Access::Write);
        if (!hid::IsValid(h))
            return "a device of the line is present but cannot be opened (is the udev rule of packaging/ "
                   "installed?)";
        transport_->Close(h);
        return {};
    }
    hid::Transport& transport() override { return *transport_; }
    std::string WritePath() override { return write_; }
    std::string ReadPath() override { return read_; }
    // Never empty, so every virtual-only test is skipped on hardware.
    std::string CannotHandle() override {
        return "a real device: its memory is unknown, it sends input only when used, and unplugging "
               "it needs a person";
    }
    // Stubs: the tests that need them stop at NeedsVirtualDevice or check CannotHandle first.
    std::uint8_t MemoryAt(std::uint16_t) override { return 0; }
    void InjectInput(const Bytes&) override {}
    void Unplug() override {}
    void Replug() override {}

private:
    std::unique_ptr<hid::Transport> transport_;
    std::string write_, read_, key_;
};

// name gives the parameter's test name and printed form; make builds a fresh rig for each test.
struct RigKind {
    const char* name;
    std::function<std::unique_ptr<TransportRig>()> make;
};

// Lets gtest print the parameter by name instead of as raw bytes.
void PrintTo(const RigKind& kind, std::ostream* os) {
    *os << kind.name;
}

class TransportContract : public ::testing::TestWithParam<RigKind> {
protected:
    // A new rig per test keeps a closed, cancelled or unplugged state from reaching the next test.
    void SetUp() override {
        rig = GetParam().make();
        if (const std::string why = rig->SkipReason(); !why.empty())
            GTEST_SKIP() << why;
    }
    // Marks the test skipped with the rig's reason when it cannot inject input, read its memory or
    // unplug.
    void NeedsVirtualDevice() {
        if (const std::string why = rig->CannotHandle(); !why.empty())
            GTEST_SKIP() << why;
    }
    hid::Transport& t() { return rig->transport(); }
    hid::Handle OpenWrite() { return t().Open(rig->WritePath(), hid::Access::Write); }
    hid::Handle OpenRead() { return t().Open(rig->ReadPath(), hid::Access::Read); }
    // The register close command: harmless on every device of the line.
    bool SetHarmless(hid::Handle h) {
        // An 8-byte feature report: report id, register command and close subcommand, then zero
        // padding.
        const Bytes close = {
            protocol::kFeatureReportId, protocol::kRegister, protocol::kRegClose, 0, 0, 0, 0, 0};
        return t().SetFeature(h, close.data(), close.size());
    }
    bool GetIdentity(hid::Handle h, Bytes* answer = nullptr) {
        // kIdentityLength bytes with the report id in byte 0, filled in place by GetFeature; the
        // buffer is handed back even when the call fails.
        Bytes report(protocol::kIdentityLength, 0);
        report[0] = protocol::kFeatureReportId;
        const bool ok = t().GetFeature(h, report.data(), report.size());
        if (answer)
            *answer = report;
        return ok;
    }
    bool Read(hid::Handle h, Bytes* got = nullptr, hid::ReadCancel* cancel = nullptr) {
        // Up to 64 bytes, cut to the count on success and emptied on failure; the cancel token is
        // optional.
        Bytes buffer(64, 0);
        std::size_t n = 0;
        const bool ok = t().ReadInput(h, buffer.data(), buffer.size(), &n, cancel);
        buffer.resize(ok ? n : 0);
        if (got)
            *got = buffer;
        return ok;
    }
    // Every call on the handle fails.
    void ExpectDead(hid::Handle h, const char* what) {
        EXPECT_FALSE(SetHarmless(h)) << what;
        EXPECT_FALSE(GetIdentity(h)) << what;
        EXPECT_FALSE(Read(h)) << what;
        hid::InterfaceInfo info;
        EXPECT_FALSE(t().InterfaceOf(h, &info)) << what;
    }

    std::unique_ptr<TransportRig> rig;
};

TEST_P(TransportContract, OpensTheDevicesCollectionsAndRefusesUnknownPaths) {
    const hid::Handle w = OpenWrite();
    const hid::Handle r = OpenRead();
    ASSERT_TRUE(hid::IsValid(w));
    ASSERT_TRUE(hid::IsValid(r));
    // Two collections of one device still give distinct handles.
    EXPECT_NE(w, r);
    hid::InterfaceInfo info;
    ASSERT_TRUE(t().InterfaceOf(w, &info));
    EXPECT_EQ(info.usagePage, protocol::kWriteUsagePage);
    EXPECT_EQ(info.vendorId, protocol::kLineVendorId);
    // Both collections belong to one device, so they share a key, and it is not empty.
    EXPECT_EQ(t().DeviceKeyOf(w), t().DeviceKeyOf(r));
    EXPECT_FALSE(t().DeviceKeyOf(w).empty());
    // A well-formed path naming no present device must give kInvalidHandle rather than a handle
    // that fails later.
    EXPECT_EQ(t().Open("\\\\?\\HID#VID_30FA&PID_0000#nothing", hid::Access::Write), hid::kInvalidHandle);
    t().Close(w);
    t().Close(r);
    ExpectDead(w, "closed write handle");
    // A closed handle no longer maps to any device.
    EXPECT_TRUE(t().DeviceKeyOf(w).empty());
}

TEST_P(TransportContract, FeatureReportsGoBothWays) {
    const hid::Handle w = OpenWrite();
    ASSERT_TRUE(hid::IsValid(w));
    EXPECT_TRUE(SetHarmless(w));
    Bytes identity;
    ASSERT_TRUE(GetIdentity(w, &identity));
    EXPECT_EQ(identity.size(), protocol::kIdentityLength);
    EXPECT_EQ(identity[0], protocol::kFeatureReportId);
    t().Close(w);
}

TEST_P(TransportContract, AGetAnswersWhatTheDeviceHolds) {
    NeedsVirtualDevice();
    const hid::Handle w = OpenWrite();
    const Bytes select = {
        protocol::kFeatureReportId, protocol::kRegister, protocol::kRegRead, 0, 0x40, 0, 0, 0};
    ASSERT_TRUE(t().SetFeature(w, select.data(), select.size()));
    Bytes state(protocol::kStateLength, 0);
    state[0] = protocol::kFeatureReportId;
    ASSERT_TRUE(t().GetFeature(w, state.data(), state.size()));
    EXPECT_EQ(state[protocol::kRegisterByte], rig->MemoryAt(0x40));
    EXPECT_EQ(state[protocol::kRegisterByte], 0x5A);
    t().Close(w);
}

TEST_P(TransportContract, ClosingTheHandleWakesABlockedReader) {
    const hid::Handle r = OpenRead();
    ASSERT_TRUE(hid::IsValid(r));
    std::atomic<int> result{-1};
    // The reader may block before or after Close runs; either way its read must end once the
    // handle is closed.
    std::thread reader([&] { result = Read(r) ? 1 : 0; });
    t().Close(r);
    reader.join();
    // A real device may have sent a report before the close.
    if (rig->CannotHandle().empty()) {
        EXPECT_EQ(result, 0);
    }
    // A read on the closed handle fails at once.
    EXPECT_FALSE(Read(r));
}

// A read called off returns without a report, and so does every read with
// its token until the token is reset: the reports stay for the next read.
TEST_P(TransportContract, ACancelWakesABlockedReaderAndLeavesTheReportsToTheNextRead) {
    const hid::Handle r = OpenRead();
    ASSERT_TRUE(hid::IsValid(r));
    hid::ReadCancel cancel;
    std::atomic<int> result{-1};
    // The cancel may fire before the reader reaches ReadInput; it must still end without a report.
    std::thread reader([&] { result = Read(r, nullptr, &cancel) ? 1 : 0; });
    cancel.Cancel();
    reader.join();
    const bool virtualDevice = rig->CannotHandle().empty();
    // A real device may have sent a report before the cancel.
    if (virtualDevice) {
        EXPECT_EQ(result, 0);
        // Injected while the token is still cancelled, so the read below must leave them queued.
        rig->InjectInput({protocol::kInputReportId, 0xF2, 0x81});
        rig->InjectInput({protocol::kInputReportId, 0xF3, 0x82});
    }
    EXPECT_TRUE(cancel.Cancelled());
    // The token stays set after waking the reader, so this read fails at once.
    EXPECT_FALSE(Read(r, nullptr, &cancel));
    // After the reset the queued reports come out in the order they were injected, F2 then F3.
    cancel.Reset();
    if (virtualDevice) {
        for (const std::uint8_t value : {0xF2, 0xF3}) {
            Bytes got;
            ASSERT_TRUE(Read(r, &got, &cancel));
            ASSERT_GE(got.size(), 3u);
            EXPECT_EQ(got[1], value);
        }
    }
    t().Close(r);
}

TEST_P(TransportContract, AnInputReportReachesABlockedReader) {
    NeedsVirtualDevice();
    const hid::Handle r = OpenRead();
    Bytes got;
    std::atomic<bool> ok{false};
    // Whether the reader blocks before or after the injection, it must receive the report.
    std::thread reader([&] { ok = Read(r, &got); });
    rig->InjectInput({protocol::kInputReportId, 0xF1, 0x80});
    reader.join();
    ASSERT_TRUE(ok);
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got[0], protocol::kInputReportId);
    EXPECT_EQ(got[1], 0xF1);
    EXPECT_EQ(got[2], 0x80);
    t().Close(r);
}

TEST_P(TransportContract, RemovalFailsEveryCallOnTheOldHandles) {
    NeedsVirtualDevice();
    const hid::Handle w = OpenWrite();
    const hid::Handle r = OpenRead();
    // Proves the handle worked before the removal.
    ASSERT_TRUE(SetHarmless(w));
    std::atomic<int> blocked{-1};
    // Blocked on the read handle; the unplug must wake it with a failure.
    std::thread reader([&] { blocked = Read(r) ? 1 : 0; });
    rig->Unplug();
    reader.join();
    EXPECT_EQ(blocked, 0);
    ExpectDead(w, "write handle after removal");
    ExpectDead(r, "read handle after removal");
    // The removed device's path no longer opens.
    EXPECT_EQ(OpenWrite(), hid::kInvalidHandle);
    // Closing handles that are already dead is still done and must not disturb the test.
    t().Close(w);
    t().Close(r);
}

TEST_P(TransportContract, AReplugGivesNewHandlesAndTheOldOnesStayDead) {
    NeedsVirtualDevice();
    const hid::Handle oldWrite = OpenWrite();
    const hid::Handle oldRead = OpenRead();
    // The handles opened before this unplug are the ones that must stay dead.
    rig->Unplug();
    rig->Replug();
    const hid::Handle w = OpenWrite();
    const hid::Handle r = OpenRead();
    ASSERT_TRUE(hid::IsValid(w));
    ASSERT_TRUE(hid::IsValid(r));
    // New handles differ from the old ones, so a stale handle cannot reach the replugged device.
    EXPECT_NE(w, oldWrite);
    EXPECT_NE(r, oldRead);
    EXPECT_TRUE(SetHarmless(w));
    EXPECT_TRUE(GetIdentity(w));
    ExpectDead(oldWrite, "write handle from before the replug");
    ExpectDead(oldRead, "read handle from before the replug");
    std::atomic<bool> ok{false};
    std::thread reader([&] { ok = Read(r); });
    // A report of just the id and one byte is enough to wake the reader.
    rig->InjectInput({protocol::kInputReportId, 1});
    reader.join();
    EXPECT_TRUE(ok);
    // All four are closed, the dead ones as well.
    for (hid::Handle h : {oldWrite, oldRead, w, r})
        t().Close(h);
}

// The hardware rig runs only when a device of the line is plugged in and can be opened; otherwise
// its tests are skipped.
const RigKind kRigs[] = {
    {"sim", [] { return std::unique_ptr<TransportRig>(new SimRig()); }},
    {"hidapi_doubles", [] { return std::unique_ptr<TransportRig>(new HidapiDoublesRig()); }},
    {"hidapi_hardware", [] { return std::unique_ptr<TransportRig>(new HardwareRig()); }},
};

// Names each instance after the rig, such as sim or hidapi_doubles.
INSTANTIATE_TEST_SUITE_P(Transports, TransportContract, ::testing::ValuesIn(kRigs),
                         [](const ::testing::TestParamInfo<RigKind>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
