/*
 * Makes the sim Transport: SimTransport passes every Transport call to a shared Bus and may own
 * the HID_SIM_INPUT socket. MakeProcessTransport creates the process bus and loads the
 * HID_SIM_DEVICES file at once when a device factory is already registered; otherwise it records
 * the bus weakly, with the file, so that SetDeviceFactory loads them later. Whichever of the two
 * calls comes second does the loading, outside the table's lock. Load failures and leftover-save
 * cleanups are only reported on stderr.
 */
#include "platform/hid/sim/SimTransport.h"

#include <cstdio>
#include <cstdlib>

#include "platform/hid/sim/SimDevicesFile.h"
#include "platform/hid/sim/SimInputSocket.h"
#include "platform/win/AtomicFile.h"

namespace hid::sim {

namespace {

class SimTransport : public Transport {
public:
    explicit SimTransport(std::shared_ptr<Bus> bus, std::unique_ptr<InputSocket> input = nullptr)
        : bus_(std::move(bus)), input_(std::move(input)) {}
    // The bus is shared and can outlive this transport, so its callback is cleared here.
    ~SimTransport() override { bus_->SetHotplugCallback(nullptr); }

    const char* Name() const override { return "sim"; }
    std::vector<InterfaceInfo> Enumerate() override { return bus_->Enumerate(); }
    Handle Open(const std::string& path, Access access) override { return bus_->Open(path, access); }
    void Close(Handle h) override { bus_->Close(h); }
    bool SetFeature(Handle h, const std::uint8_t* data, std::size_t length) override {
        return bus_->SetFeature(h, data, length);
    }
    bool GetFeature(Handle h, std::uint8_t* data, std::size_t length) override {
        return bus_->GetFeature(h, data, length);
    }
    bool ReadInput(Handle h, std::uint8_t* data, std::size_t length, std::size_t* got,
                   ReadCancel* cancel) override {
        return bus_->ReadInput(h, data, length, got, cancel);
    }
    void SetHotplugCallback(HotplugCallback cb) override { bus_->SetHotplugCallback(std::move(cb)); }
    std::string DeviceKeyOf(Handle h) override { return bus_->DeviceKeyOf(h); }
    bool InterfaceOf(Handle h, InterfaceInfo* info) override { return bus_->InterfaceOf(h, info); }

private:
    std::shared_ptr<Bus> bus_;
    // Declared after bus_, so it is destroyed first and its serving thread stops before bus_ is
    // released; the socket holds its own reference to the bus as well.
    std::unique_ptr<InputSocket> input_; // HID_SIM_INPUT, for tests only
};

// The device factory of the process and the process bus still waiting for
// it. Kept past exit like the transport.
struct ProcessDevices {
    std::mutex mutex;
    DeviceFactory factory;
    // Weak, so a process transport destroyed before a factory is registered is not kept alive;
    // lock() then yields null and nothing loads.
    std::weak_ptr<Bus> waiting;
    std::string file;
};

ProcessDevices& ProcessDeviceTable() {
    // Never freed, so the table stays valid for a factory registered late in the process.
    static auto* const p = new ProcessDevices();
    return *p;
}

void Warn(const std::string& message) {
    std::fprintf(stderr, "hid sim: %s\n", message.c_str());
}

// The devices of the file, keeping their state in HID_SIM_STATE if set.
void Load(Bus& bus, const std::string& file, const DeviceFactory& factory) {
    DeviceContext context;
    // Only a set, non-empty variable gives a state folder; an empty path means the devices keep
    // nothing.
    if (const char* state = std::getenv("HID_SIM_STATE"); state && *state) {
        context.stateFolder = state;
        // What a save of a run that was killed while it saved left there.
        for (const auto& file : win::RemoveInterruptedWrites(context.stateFolder, false))
            Warn("removed " + file.string() + ", left by a save that did not end");
    }
    context.warn = Warn;
    std::string error;
    // A failure only warns: the transport still comes up, with the devices added before the fault.
    if (!LoadDevices(bus, file, factory, context, &error))
        Warn(error);
}

} // namespace

std::unique_ptr<Transport> MakeTransport(std::shared_ptr<Bus> bus) {
    return std::make_unique<SimTransport>(std::move(bus));
}

std::unique_ptr<Transport> MakeProcessTransport() {
    auto bus = std::make_shared<Bus>();
    const char* file = std::getenv("HID_SIM_DEVICES");
    if (file && *file) {
        DeviceFactory factory;
        {
            ProcessDevices& p = ProcessDeviceTable();
            std::lock_guard lock(p.mutex);
            // The factory is copied under the lock, and Load runs after the lock is released.
            if (p.factory) {
                factory = p.factory;
            } else {
                // No factory yet: a later process transport made before one arrives replaces this
                // bus and file.
                p.waiting = bus;
                p.file = file;
            }
        }
        if (factory)
            Load(*bus, file, factory);
    }
    // Independent of the devices file: the socket listens whenever HID_SIM_INPUT is set.
    auto input = InputSocket::FromEnvironment(bus);
    return std::make_unique<SimTransport>(std::move(bus), std::move(input));
}

void SetDeviceFactory(DeviceFactory factory) {
    std::shared_ptr<Bus> bus;
    std::string file;
    {
        ProcessDevices& p = ProcessDeviceTable();
        std::lock_guard lock(p.mutex);
        p.factory = factory;
        bus = p.waiting.lock();
        // Cleared here, so a later SetDeviceFactory replaces the factory without loading the file
        // into this bus again.
        p.waiting.reset();
        file = p.file;
    }
    if (bus)
        Load(*bus, file, factory);
}

} // namespace hid::sim
