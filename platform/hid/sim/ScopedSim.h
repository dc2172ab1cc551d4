// The sim as the process transport.
//
//   hid::sim::ScopedSim sim;                      // fresh bus, installed
//   auto id = sim.bus().AddDevice(hid::sim::DeviceSpec::Mouse(0x1441, L"Zel_Qor-VX1"));
//   ... code under test uses hid::transport() ...
//   EXPECT_EQ(hid::sim::ToHex(sim.bus().SetReports(id)[0].bytes), "07 18 ...");
//
// When the ScopedSim ends, every handle of its bus is closed (blocked
// readers wake with false) and the previous transport is restored.
#pragma once

#include <memory>

#include "platform/hid/Hid.h"
#include "platform/hid/sim/SimBus.h"

namespace hid::sim {

// A transport serving the devices of one bus.
std::unique_ptr<Transport> MakeTransport(std::shared_ptr<Bus> bus);

// The process transport for HID_TRANSPORT=sim: a bus with the devices of
// the JSON file named by HID_SIM_DEVICES, if any.
std::unique_ptr<Transport> MakeProcessTransport();

// The bus behind the process transport when that is the sim, else nullptr.
std::shared_ptr<Bus> CurrentBus();

class ScopedSim {
public:
    ScopedSim();
    ~ScopedSim();
    ScopedSim(const ScopedSim&) = delete;
    ScopedSim& operator=(const ScopedSim&) = delete;

    Bus& bus() { return *bus_; }
    Bus* operator->() { return bus_.get(); }

private:
    std::shared_ptr<Bus> bus_;
    std::unique_ptr<Transport> previous_;
};

} // namespace hid::sim
