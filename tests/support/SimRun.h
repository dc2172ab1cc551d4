// One run of a program on the virtual devices of a devices file that keep
// their state in a folder: the bus is made with the line's factory, as the
// process makes it from HID_SIM_DEVICES and HID_SIM_STATE, and is the
// transport while the run lasts. Ending it ends the run; a new one starts the program again. The
// devices are kept by serial for the test to look into, and the warnings
// the run gave are kept too.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "device/CommandCodes.h"
#include "device/VirtualDevicesFile.h"
#include "platform/hid/sim/SimDevicesFile.h"
#include "platform/hid/sim/SimTransport.h"

namespace testsupport {

class SimRun {
public:
    SimRun(const std::filesystem::path& devicesFile, const std::filesystem::path& stateFolder)
        : bus_(std::make_shared<hid::sim::Bus>()) {
        hid::sim::DeviceContext context;
        context.stateFolder = stateFolder;
        context.warn = [this](const std::string& message) { warnings.push_back(message); };
        const auto keep = [this](const nlohmann::json& entry, const hid::sim::DeviceContext& c) {
            auto made = MakeRegisterDeviceFromEntry(entry, c);
            devices_[made.description.serial] = std::static_pointer_cast<VirtualRegisterDevice>(made.device);
            return made;
        };
        if (!hid::sim::LoadDevices(*bus_, devicesFile, keep, context, &error))
            throw std::runtime_error(error);
        previous_ = hid::SetTransport(hid::sim::MakeTransport(bus_));
    }
    ~SimRun() {
        bus_->CloseAll();
        hid::SetTransport(std::move(previous_));
    }
    SimRun(const SimRun&) = delete;
    SimRun& operator=(const SimRun&) = delete;

    VirtualRegisterDevice& Device(const std::string& serial) { return *devices_.at(serial); }
    hid::sim::Bus& bus() { return *bus_; }

    // The path of a device's vendor write collection.
    std::string WritePath(const std::string& serial) {
        for (hid::sim::DeviceId id : bus_->Devices())
            if (bus_->Description(id).serial == serial)
                return bus_->InterfacePath(id, protocol::kWriteUsagePage);
        return {};
    }

    std::vector<std::string> warnings;
    std::string error;

private:
    std::shared_ptr<hid::sim::Bus> bus_;
    std::map<std::string, std::shared_ptr<VirtualRegisterDevice>> devices_;
    std::unique_ptr<hid::Transport> previous_;
};

} // namespace testsupport
