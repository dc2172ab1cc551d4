#include <cstdio>
#include <cstdlib>

#include "platform/hid/sim/ScopedSim.h"

namespace hid::sim {

namespace {

class SimTransport : public Transport {
public:
    explicit SimTransport(std::shared_ptr<Bus> bus) : bus_(std::move(bus)) {}
    ~SimTransport() override { bus_->SetHotplugCallback(nullptr); }

    std::vector<InterfaceInfo> Enumerate() override { return bus_->Enumerate(); }
    Handle Open(const std::string& path, Access access) override { return bus_->Open(path, access); }
    void Close(Handle h) override { bus_->Close(h); }
    bool SetFeature(Handle h, const std::uint8_t* data, std::size_t length) override {
        return bus_->SetFeature(h, data, length);
    }
    bool GetFeature(Handle h, std::uint8_t* data, std::size_t length) override {
        return bus_->GetFeature(h, data, length);
    }
    bool ReadInput(Handle h, std::uint8_t* data, std::size_t length, std::size_t* got) override {
        return bus_->ReadInput(h, data, length, got);
    }
    void SetHotplugCallback(HotplugCallback cb) override { bus_->SetHotplugCallback(std::move(cb)); }
    std::string DeviceKeyOf(Handle h) override { return bus_->DeviceKeyOf(h); }
    bool InterfaceOf(Handle h, InterfaceInfo* info) override { return bus_->InterfaceOf(h, info); }

    const std::shared_ptr<Bus>& bus() const { return bus_; }

private:
    std::shared_ptr<Bus> bus_;
};

} // namespace

std::unique_ptr<Transport> MakeTransport(std::shared_ptr<Bus> bus) {
    return std::make_unique<SimTransport>(std::move(bus));
}

std::shared_ptr<Bus> CurrentBus() {
    auto* sim = dynamic_cast<SimTransport*>(&transport());
    return sim ? sim->bus() : nullptr;
}

std::unique_ptr<Transport> MakeProcessTransport() {
    auto bus = std::make_shared<Bus>();
    if (const char* file = std::getenv("HID_SIM_DEVICES"); file && *file) {
        std::string error;
        if (!LoadDevices(*bus, file, &error))
            std::fprintf(stderr, "hid sim: %s\n", error.c_str());
    }
    return MakeTransport(std::move(bus));
}

ScopedSim::ScopedSim() : bus_(std::make_shared<Bus>()) {
    previous_ = SetTransport(MakeTransport(bus_));
}

ScopedSim::~ScopedSim() {
    bus_->CloseAll(); // wakes any reader a test left blocked
    SetTransport(std::move(previous_));
}

} // namespace hid::sim
