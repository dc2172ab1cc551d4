// Real devices through libhidapi-hidraw. One hidraw node may carry several
// top-level collections; each is an interface of its own (as on Windows),
// and a handle opened on one of them reads only that collection's input
// reports.
#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

#include <hidapi/hidapi.h>

#include "platform/hid/hidapi/HidapiTransport.h"
#include "platform/hid/hidapi/SysfsDevices.h"
#include "platform/hid/hidapi/UdevMonitor.h"
#include "platform/win/Text.h"

namespace hid::hidapi {

namespace {

// One open interface; the hidraw device closes when the last user lets go,
// so a reader blocked in a read never sees a closed device.
struct OpenDevice {
    hid_device* device = nullptr;
    NodeInterface iface;
    std::atomic<bool> closed{false};
    ~OpenDevice() {
        if (device)
            hid_close(device);
    }
};

class HidapiTransport : public Transport {
public:
    HidapiTransport() { hid_init(); }
    ~HidapiTransport() override {
        monitor_.reset(); // joins the monitor thread before anything else goes
        std::lock_guard lock(mutex_);
        handles_.clear();
        hid_exit();
    }

    const char* Name() const override { return "hidapi"; }

    std::vector<InterfaceInfo> Enumerate() override {
        auto all = AllInterfaces();
        std::lock_guard lock(mutex_);
        std::vector<InterfaceInfo> out;
        for (NodeInterface& ni : all) {
            out.push_back(ni.info);
            known_[ni.info.path] = ni;
            byNode_[nodeName(ni.node)].insert(ni.info.path);
        }
        return out;
    }

    Handle Open(const std::string& path, Access) override {
        NodeInterface iface;
        {
            std::lock_guard lock(mutex_);
            auto it = known_.find(path);
            if (it == known_.end())
                return kInvalidHandle;
            iface = it->second;
        }
        hid_device* device = hid_open_path(iface.node.c_str());
        if (!device)
            return kInvalidHandle;
        auto open = std::make_shared<OpenDevice>();
        open->device = device;
        open->iface = std::move(iface);
        std::lock_guard lock(mutex_);
        const Handle h = nextHandle_++;
        handles_[h] = std::move(open);
        return h;
    }

    void Close(Handle h) override {
        std::lock_guard lock(mutex_);
        auto it = handles_.find(h);
        if (it == handles_.end())
            return;
        it->second->closed = true;
        handles_.erase(it);
    }

    bool SetFeature(Handle h, const std::uint8_t* data, std::size_t length) override {
        auto open = get(h);
        return open && hid_send_feature_report(open->device, data, length) >= 0;
    }

    bool GetFeature(Handle h, std::uint8_t* data, std::size_t length) override {
        auto open = get(h);
        return open && hid_get_feature_report(open->device, data, length) >= 0;
    }

    bool ReadInput(Handle h, std::uint8_t* data, std::size_t length, std::size_t* got) override {
        auto open = get(h);
        if (!open)
            return false;
        const bool numbered = !open->iface.inputReportIds.empty();
        const std::size_t reportLength = std::max<std::size_t>(open->iface.info.inputReportLength, 2);
        std::vector<std::uint8_t> buffer(reportLength);
        while (!open->closed) {
            // hidraw gives the report id first when the device uses ids;
            // without ids, Windows puts a 0 in front.
            std::uint8_t* target = numbered ? buffer.data() : buffer.data() + 1;
            const std::size_t room = numbered ? buffer.size() : buffer.size() - 1;
            const int n = hid_read_timeout(open->device, target, room, 100);
            if (n < 0)
                return false;
            if (n == 0)
                continue;
            if (numbered && !open->iface.inputReportIds.count(buffer[0]))
                continue; // a report of another collection of the node
            if (!numbered)
                buffer[0] = 0;
            const std::size_t total =
                numbered ? static_cast<std::size_t>(n) : static_cast<std::size_t>(n) + 1;
            std::fill(buffer.begin() + total, buffer.end(), std::uint8_t{0});
            const std::size_t copy = std::min(length, buffer.size());
            std::copy_n(buffer.begin(), copy, data);
            if (got)
                *got = copy;
            return true;
        }
        return false;
    }

    void SetHotplugCallback(HotplugCallback cb) override {
        {
            std::lock_guard lock(callbackMutex_);
            callback_ = std::move(cb);
        }
        if (!monitor_) {
            Enumerate(); // know the present nodes, so removals can be named
            monitor_ = std::make_unique<UdevMonitor>(
                [this](bool added, const std::string& name) { onNode(added, name); });
        }
    }

    std::string DeviceKeyOf(Handle h) override {
        auto open = get(h);
        return open ? open->iface.info.deviceKey : std::string();
    }

    bool InterfaceOf(Handle h, InterfaceInfo* info) override {
        auto open = get(h);
        if (!open)
            return false;
        if (info)
            *info = open->iface.info;
        return true;
    }

private:
    static std::string nodeName(const std::string& node) {
        const auto slash = node.rfind('/');
        return slash == std::string::npos ? node : node.substr(slash + 1);
    }

    std::shared_ptr<OpenDevice> get(Handle h) {
        std::lock_guard lock(mutex_);
        auto it = handles_.find(h);
        return it == handles_.end() ? nullptr : it->second;
    }

    void onNode(bool added, const std::string& name) {
        std::vector<HotplugEvent> events;
        if (added) {
            auto ifaces = InterfacesOfNode(name);
            std::lock_guard lock(mutex_);
            for (NodeInterface& ni : ifaces) {
                events.push_back({true, win::Utf8ToWide(ni.info.path)});
                byNode_[name].insert(ni.info.path);
                known_[ni.info.path] = std::move(ni);
            }
        } else {
            std::lock_guard lock(mutex_);
            for (const std::string& path : byNode_[name]) {
                events.push_back({false, win::Utf8ToWide(path)});
                known_.erase(path);
            }
            byNode_.erase(name);
        }
        HotplugCallback cb;
        {
            std::lock_guard lock(callbackMutex_);
            cb = callback_;
        }
        if (cb)
            for (const HotplugEvent& e : events)
                cb(e);
    }

    std::mutex mutex_;
    std::map<std::string, NodeInterface> known_;          // path -> interface
    std::map<std::string, std::set<std::string>> byNode_; // "hidrawN" -> paths
    std::map<Handle, std::shared_ptr<OpenDevice>> handles_;
    Handle nextHandle_ = 100;
    std::mutex callbackMutex_;
    HotplugCallback callback_;
    std::unique_ptr<UdevMonitor> monitor_;
};

} // namespace

std::unique_ptr<Transport> MakeTransport() {
    return std::make_unique<HidapiTransport>();
}

} // namespace hid::hidapi
