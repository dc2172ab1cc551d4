// A virtual bus installed as the process transport for one scope.
//
//   testsupport::ScopedSim sim;             // fresh bus, installed
//   auto id = sim->AddDevice(description, device);
//   ... code under test uses hid::transport() ...
//   EXPECT_EQ(hid::sim::ToHex(sim->SetReports(id)[0].bytes), "07 18 ...");
//
// When it ends, every handle of its bus is closed (blocked readers wake
// with false) and the previous transport is restored.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/hid/Hid.h"
#include "platform/hid/sim/SimBus.h"
#include "platform/hid/sim/SimTransport.h"

namespace testsupport {

template <class BusType> class BasicScopedSim {
public:
    BasicScopedSim() : bus_(std::make_shared<BusType>()) {
        previous_ = hid::SetTransport(hid::sim::MakeTransport(bus_));
    }
    ~BasicScopedSim() {
        bus_->CloseAll(); // wakes any reader a test left blocked
        hid::SetTransport(std::move(previous_));
    }
    BasicScopedSim(const BasicScopedSim&) = delete;
    BasicScopedSim& operator=(const BasicScopedSim&) = delete;

    BusType& bus() { return *bus_; }
    BusType* operator->() { return bus_.get(); }
    const std::shared_ptr<BusType>& shared() const { return bus_; }

private:
    std::shared_ptr<BusType> bus_;
    std::unique_ptr<hid::Transport> previous_;
};

using ScopedSim = BasicScopedSim<hid::sim::Bus>;

// A set feature report through the process transport.
inline bool SetReport(hid::Handle h, const std::vector<std::uint8_t>& report) {
    return hid::SetFeature(h, report.data(), report.size());
}

// A get of `length` bytes of the report through the process transport;
// empty when refused.
inline std::vector<std::uint8_t> GetReport(hid::Handle h, std::size_t length, std::uint8_t reportId) {
    std::vector<std::uint8_t> report(length, 0);
    report[0] = reportId;
    return hid::GetFeature(h, report.data(), report.size()) ? report : std::vector<std::uint8_t>{};
}

} // namespace testsupport
