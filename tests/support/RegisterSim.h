// The product line's register devices on a virtual bus, for the tests of
// the layers that talk to them:
//
//   testsupport::RegisterSim sim;           // fresh bus, installed
//   auto id = sim->AddDevice(RegisterDeviceSpec::Mouse(0x1441, L"Zel_Qor-VX1"));
//   ... an apply writes to it ...
//   EXPECT_EQ(sim->Memory(id, 0x0818, 4), expected);
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include "device/VirtualRegisterDevice.h"
#include "support/ScopedSim.h"

namespace testsupport {

// A sim bus that also keeps each register device it creates by id, so tests can read and set a
// device's memory and state directly alongside the HID traffic.
class RegisterBus : public hid::sim::Bus {
public:
    using Bus::AddDevice;
    // Also brings the base's AddDevice overloads into view, which this one would otherwise hide.
    hid::sim::DeviceId AddDevice(const RegisterDeviceSpec& spec, bool plugged = true) {
        auto device = std::make_shared<VirtualRegisterDevice>(spec);
        // The device is registered on the bus first to get its id; only then is it recorded under
        // mutex_.
        const hid::sim::DeviceId id = Bus::AddDevice(device->Description(), device, plugged);
        std::lock_guard lock(mutex_);
        devices_[id] = std::move(device);
        return id;
    }

    VirtualRegisterDevice& Registers(hid::sim::DeviceId id) {
        std::lock_guard lock(mutex_);
        auto it = devices_.find(id);
        // Devices added through the base AddDevice are not in devices_, so their ids throw here
        // too.
        if (it == devices_.end())
            throw std::out_of_range("no register device " + std::to_string(id));
        // The reference points at a device held by devices_, which no member here removes entries
        // from, so it stays valid while the bus lives.
        return *it->second;
    }

    // Each accessor below goes through Registers, so any of them throws out_of_range for an
    // unknown id.
    RegisterDeviceSpec Spec(hid::sim::DeviceId id) { return Registers(id).Spec(); }
    std::vector<std::uint8_t> Memory(hid::sim::DeviceId id, std::uint16_t address, std::size_t n) {
        return Registers(id).Memory(address, n);
    }
    std::vector<std::uint8_t> SavedMemory(hid::sim::DeviceId id, std::uint16_t address, std::size_t n) {
        return Registers(id).SavedMemory(address, n);
    }
    void SetMemory(hid::sim::DeviceId id, std::uint16_t address, const std::vector<std::uint8_t>& bytes) {
        Registers(id).SetMemory(address, bytes);
    }
    void SetProfile(hid::sim::DeviceId id, int profile) { Registers(id).SetProfile(profile); }
    void SetReportWord(hid::sim::DeviceId id, std::uint16_t word) { Registers(id).SetReportWord(word); }
    void SetGeneration(hid::sim::DeviceId id, std::uint8_t generation) {
        Registers(id).SetGeneration(generation);
    }

private:
    std::mutex mutex_;
    std::map<hid::sim::DeviceId, std::shared_ptr<VirtualRegisterDevice>> devices_;
};

using RegisterSim = BasicScopedSim<RegisterBus>;

} // namespace testsupport
