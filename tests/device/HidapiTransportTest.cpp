// The hidapi transport with the line's devices behind stand-ins for
// hidraw, sysfs and udev: what the programs see of a real device.
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "device/CommandCodes.h"
#include "device/DeviceWriter.h"
#include "device/FindDev.h"
#include "device/VirtualDevicesFile.h"
#include "device/VirtualRegisterDevice.h"
#include "support/EditionProfiles.h"
#include "support/RegisterSim.h"
#include "support/VirtualHidraw.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The devices of the shipped demo file, each made fresh.
std::vector<std::shared_ptr<VirtualRegisterDevice>> DemoLine() {
    std::ifstream in(SOURCE_ROOT "/res/sim-devices.json");
    const nlohmann::json doc = nlohmann::json::parse(in);
    std::vector<std::shared_ptr<VirtualRegisterDevice>> devices;
    for (const nlohmann::json& entry : doc.at("devices"))
        devices.push_back(
            std::static_pointer_cast<VirtualRegisterDevice>(MakeRegisterDeviceFromEntry(entry, {}).device));
    return devices;
}

// What a program sees of an interface, apart from its path and device key.
std::string Shape(const hid::InterfaceInfo& i) {
    char text[128];
    std::snprintf(text, sizeof text, "%04X:%04X %04X/%04X in %u out %u feature %u", i.vendorId, i.productId,
                  i.usagePage, i.usage, i.inputReportLength, i.outputReportLength, i.featureReportLength);
    return text + std::string(" ") + std::string(i.product.begin(), i.product.end());
}

TEST(HidapiTransport, TheDemoLineEnumeratesAsOnTheSim) {
    std::vector<std::string> onSim;
    {
        testsupport::RegisterSim sim;
        for (const auto& device : DemoLine())
            sim->AddDevice(device->Description(), device);
        for (const auto& info : hid::EnumerateInterfaces())
            onSim.push_back(Shape(info));
    }
    std::vector<std::string> onHidapi;
    std::set<std::string> nodes;
    std::set<std::string> keys;
    {
        testsupport::ScopedHidapi hidapi;
        int port = 1;
        for (const auto& device : DemoLine())
            nodes.insert(hidapi.kernel->Plug(port++, device->Description(), device));
        for (const auto& info : hid::EnumerateInterfaces()) {
            onHidapi.push_back(Shape(info));
            keys.insert(info.deviceKey);
        }
    }
    EXPECT_EQ(onHidapi, onSim);
    EXPECT_EQ(onSim.size(), 17u); // four mice and a keyboard with three collections, a pad with two
    EXPECT_EQ(nodes.size(), 6u);  // one node per device, carrying all its collections
    EXPECT_EQ(keys.size(), 6u);
}

// Writes the same register image, identity and save through whichever
// transport is installed, to the device's vendor write collection.
void ApplyImage(const std::string& writePath) {
    FindDev channel{testsupport::CurrentProfile()};
    const hid::Handle handle = hid::OpenInterface(writePath, hid::Access::Write);
    ASSERT_TRUE(hid::IsValid(handle));
    ImageTransfer transfer;
    for (int address = 0x100; address < 0x100 + 150; ++address)
        PutRegister(transfer.image, address, (address * 7 + 3) & 0xFF);
    for (int address : {0x3E0, 0x3E1, 0x3FF})
        PutRegister(transfer.image, address, address & 0xFF);
    transfer.writeEnd = 0x400;
    ASSERT_TRUE(channel.WriteDevIdentity(handle, 0x20, L"Zel_Qor-VX4", 0x1441, 0x30FA));
    ASSERT_EQ(TransferImage(channel, handle, transfer, {}), ApplyResult::Written);
    hid::CloseHandle(handle);
}

std::string WritePathOf(const std::vector<hid::InterfaceInfo>& all) {
    for (const auto& info : all)
        if (info.usagePage == protocol::kWriteUsagePage)
            return info.path;
    return {};
}

TEST(HidapiTransport, ARegisterImageLandsByteForByteAsThroughTheSim) {
    auto viaSim = std::make_shared<VirtualRegisterDevice>(RegisterDeviceSpec::Mouse(0x1441, L"Zel_Qor-VX4"));
    auto viaHidapi =
        std::make_shared<VirtualRegisterDevice>(RegisterDeviceSpec::Mouse(0x1441, L"Zel_Qor-VX4"));
    {
        testsupport::RegisterSim sim;
        sim->AddDevice(viaSim->Description(), viaSim);
        ApplyImage(WritePathOf(hid::EnumerateInterfaces()));
    }
    {
        testsupport::ScopedHidapi hidapi;
        hidapi.kernel->Plug(1, viaHidapi->Description(), viaHidapi);
        ApplyImage(WritePathOf(hid::EnumerateInterfaces()));
    }
    const Bytes written = viaSim->Memory(0, protocol::kRegisterSpace);
    EXPECT_EQ(written[0x100], 3);
    EXPECT_EQ(written[0x3FF], 0xFF);
    EXPECT_EQ(viaHidapi->Memory(0, protocol::kRegisterSpace), written);
    EXPECT_EQ(viaHidapi->SavedMemory(0, protocol::kRegisterSpace),
              viaSim->SavedMemory(0, protocol::kRegisterSpace));
    EXPECT_EQ(viaHidapi->SavedMemory(0, protocol::kRegisterSpace), written);
}

TEST(HidapiTransport, InputReportsReachOnlyTheirCollectionsReaders) {
    testsupport::ScopedHidapi hidapi;
    auto device = std::make_shared<VirtualRegisterDevice>(RegisterDeviceSpec::Mouse(0x1441, L"m"));
    hidapi.kernel->Plug(1, device->Description(), device);
    std::string mousePath, vendorPath;
    for (const auto& info : hid::EnumerateInterfaces()) {
        if (info.usagePage == 0x01)
            mousePath = info.path;
        if (info.usagePage == protocol::kReadUsagePage)
            vendorPath = info.path;
    }
    const hid::Handle mouse = hid::OpenInterface(mousePath, hid::Access::Read);
    const hid::Handle vendor = hid::OpenInterface(vendorPath, hid::Access::Read);
    Bytes fromMouse(8), fromVendor(64);
    std::size_t mouseGot = 0, vendorGot = 0;
    std::thread mouseReader(
        [&] { hid::ReadInputReport(mouse, fromMouse.data(), fromMouse.size(), &mouseGot); });
    std::thread vendorReader(
        [&] { hid::ReadInputReport(vendor, fromVendor.data(), fromVendor.size(), &vendorGot); });
    // One node carries both collections: each reader takes only its own.
    hidapi.kernel->InjectInput(1, {protocol::kInputReportId, 0xF1, 0x80});
    hidapi.kernel->InjectInput(1, {1, 0x01, 0x05, 0x00, 0xFB, 0xFF, 0x00, 0x00});
    mouseReader.join();
    vendorReader.join();
    EXPECT_EQ(mouseGot, 8u);
    EXPECT_EQ(fromMouse, (Bytes{1, 0x01, 0x05, 0x00, 0xFB, 0xFF, 0x00, 0x00}));
    EXPECT_EQ(vendorGot, 64u); // padded to the collection's report length, as on the sim
    EXPECT_EQ(Bytes(fromVendor.begin(), fromVendor.begin() + 4),
              (Bytes{protocol::kInputReportId, 0xF1, 0x80, 0}));
    hid::CloseHandle(mouse);
    hid::CloseHandle(vendor);
}

TEST(HidapiTransport, ANodeThatVanishesBetweenEnumerationAndOpenIsRefused) {
    testsupport::ScopedHidapi hidapi;
    auto& kernel = *hidapi.kernel;
    auto mouse = std::make_shared<VirtualRegisterDevice>(RegisterDeviceSpec::Mouse(0x1441, L"m"));
    auto pad = std::make_shared<VirtualRegisterDevice>(RegisterDeviceSpec::Pad(0x3031, L"p"));
    std::vector<hid::HotplugEvent> events;
    hid::SetHotplugCallback([&](const hid::HotplugEvent& e) { events.push_back(e); });
    kernel.Plug(1, mouse->Description(), mouse);
    const std::string path = WritePathOf(hid::EnumerateInterfaces());

    // udev runs late: the transport still knows the node when it is opened.
    kernel.HoldEvents();
    kernel.Unplug(1);
    EXPECT_EQ(hid::OpenInterface(path, hid::Access::Write), hid::kInvalidHandle); // the node is gone
    // Another device takes the node's name: the old path does not reach it.
    EXPECT_EQ(kernel.Plug(3, pad->Description(), pad), "hidraw0");
    EXPECT_EQ(hid::OpenInterface(path, hid::Access::Write), hid::kInvalidHandle);
    EXPECT_EQ(kernel.OpenFiles(3), 0);

    events.clear();
    kernel.ReleaseEvents();
    ASSERT_EQ(events.size(), 5u); // the mouse's three collections leave, the pad's two arrive
    EXPECT_FALSE(events[0].arrival);
    EXPECT_TRUE(events[4].arrival);
    const hid::Handle h = hid::OpenInterface(WritePathOf(hid::EnumerateInterfaces()), hid::Access::Write);
    ASSERT_TRUE(hid::IsValid(h));
    std::uint16_t vid = 0, pid = 0;
    ASSERT_TRUE(hid::GetAttributes(h, &vid, &pid));
    EXPECT_EQ(pid, 0x3031);
    hid::CloseHandle(h);
    hid::SetHotplugCallback(nullptr);
}

} // namespace
