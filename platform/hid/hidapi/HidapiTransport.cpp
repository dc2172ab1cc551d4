// Real devices through hidraw. One node may carry several top-level
// collections; each is an interface of its own (as on Windows), and a
// handle opened on one of them reads only that collection's input reports.
//
// Removal of a node kills every handle opened on it: each call fails from
// then on and a blocked reader returns, also when a device comes back on
// the same port (same node name, same physical device) — it is reached
// only through new handles.
#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

#include "platform/hid/hidapi/HidapiTransport.h"
#include "platform/hid/hidapi/NodeInterfaces.h"
#include "platform/win/Text.h"

namespace hid::hidapi {

namespace {

constexpr int kReadSliceMs = 100; // how often a blocked reader looks for a close or a cancel

// One open interface; the node closes when the last user lets go, so a
// reader blocked in a read never sees a closed device.
struct OpenDevice {
    std::unique_ptr<HidrawDevice> device;
    NodeInterface iface;
    std::atomic<bool> closed{false};
    std::atomic<bool> dead{false}; // its node was removed
    bool usable() const { return !closed && !dead; }
};

class HidapiTransport : public Transport {
public:
    explicit HidapiTransport(Parts parts) : parts_(std::move(parts)) {}
    ~HidapiTransport() override {
        {
            std::lock_guard lock(watchMutex_);
            watch_.reset(); // no node event runs after this
        }
        std::lock_guard lock(mutex_);
        handles_.clear();
    }

    const char* Name() const override { return "hidapi"; }

    std::vector<InterfaceInfo> Enumerate() override {
        auto all = AllInterfaces(*parts_.tree);
        std::lock_guard lock(mutex_);
        std::vector<InterfaceInfo> out;
        for (NodeInterface& ni : all) {
            out.push_back(ni.info);
            byNode_[ni.name].insert(ni.info.path);
            known_[ni.info.path] = std::move(ni);
        }
        return out;
    }

    Handle Open(const std::string& path, Access) override {
        NodeInterface iface;
        std::uint64_t removalsBefore = 0;
        {
            std::lock_guard lock(mutex_);
            auto it = known_.find(path);
            if (it == known_.end())
                return kInvalidHandle;
            iface = it->second;
            removalsBefore = removals_[iface.name];
        }
        watch(); // removals must reach the handles from now on
        auto device = parts_.library->Open(iface.node);
        if (!device || !SameDevice(iface, parts_.tree->Node(iface.name)))
            return kInvalidHandle; // gone, or another device took the node meanwhile
        auto open = std::make_shared<OpenDevice>();
        open->device = std::move(device);
        open->iface = std::move(iface);
        std::lock_guard lock(mutex_);
        if (removals_[open->iface.name] != removalsBefore)
            return kInvalidHandle; // removed while it was being opened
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
        auto open = usable(h);
        return open && open->device->SendFeatureReport(data, length) >= 0 && !open->dead;
    }

    bool GetFeature(Handle h, std::uint8_t* data, std::size_t length) override {
        auto open = usable(h);
        return open && open->device->GetFeatureReport(data, length) >= 0 && !open->dead;
    }

    bool ReadInput(Handle h, std::uint8_t* data, std::size_t length, std::size_t* got,
                   ReadCancel* cancel) override {
        auto open = usable(h);
        if (!open)
            return false;
        const bool numbered = !open->iface.inputReportIds.empty();
        const std::size_t reportLength = std::max<std::size_t>(open->iface.info.inputReportLength, 2);
        std::vector<std::uint8_t> buffer(reportLength);
        // A cancel is seen between two slices of the read; a report the
        // slice took is returned.
        while (open->usable() && !(cancel && cancel->Cancelled())) {
            // hidraw gives the report id first when the device uses ids;
            // without ids, Windows puts a 0 in front.
            std::uint8_t* target = numbered ? buffer.data() : buffer.data() + 1;
            const std::size_t room = numbered ? buffer.size() : buffer.size() - 1;
            const int n = open->device->ReadTimeout(target, room, kReadSliceMs);
            if (n < 0)
                return false;
            if (n == 0 || !open->usable())
                continue;
            if (numbered && !open->iface.inputReportIds.count(buffer[0]))
                continue; // a report of another collection of the node
            if (!numbered)
                buffer[0] = 0;
            const std::size_t total =
                numbered ? static_cast<std::size_t>(n) : static_cast<std::size_t>(n) + 1;
            std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(std::min(total, buffer.size())),
                      buffer.end(), std::uint8_t{0});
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
        Enumerate(); // know the present nodes, so removals can be named
        watch();
    }

    std::string DeviceKeyOf(Handle h) override {
        auto open = get(h);
        return open ? open->iface.info.deviceKey : std::string();
    }

    bool InterfaceOf(Handle h, InterfaceInfo* info) override {
        auto open = usable(h);
        if (!open)
            return false;
        if (info)
            *info = open->iface.info;
        return true;
    }

private:
    // True when the node still shows the device the interface was found on.
    static bool SameDevice(const NodeInterface& iface, const std::optional<NodeFacts>& facts) {
        return facts && facts->devicePath == iface.node && facts->physicalDevice == iface.info.deviceKey &&
               facts->vendorId == iface.info.vendorId && facts->productId == iface.info.productId;
    }

    // Starts following node events once; they name removals to the handles
    // and arrivals and removals to the hot-plug callback.
    void watch() {
        std::lock_guard lock(watchMutex_);
        if (!watch_)
            watch_ =
                parts_.events->Watch([this](bool added, const std::string& name) { onNode(added, name); });
    }

    std::shared_ptr<OpenDevice> get(Handle h) {
        std::lock_guard lock(mutex_);
        auto it = handles_.find(h);
        return it == handles_.end() ? nullptr : it->second;
    }

    std::shared_ptr<OpenDevice> usable(Handle h) {
        auto open = get(h);
        return open && open->usable() ? open : nullptr;
    }

    void onNode(bool added, const std::string& name) {
        std::vector<HotplugEvent> events;
        if (added) {
            const auto facts = parts_.tree->Node(name);
            auto ifaces = facts ? InterfacesOfNode(name, *facts) : std::vector<NodeInterface>{};
            std::lock_guard lock(mutex_);
            for (NodeInterface& ni : ifaces) {
                events.push_back({true, win::Utf8ToWide(ni.info.path)});
                byNode_[name].insert(ni.info.path);
                known_[ni.info.path] = std::move(ni);
            }
        } else {
            std::lock_guard lock(mutex_);
            ++removals_[name];
            for (auto& [h, open] : handles_)
                if (open->iface.name == name)
                    open->dead = true;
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

    Parts parts_;
    std::mutex mutex_;
    std::map<std::string, NodeInterface> known_;          // path -> interface
    std::map<std::string, std::set<std::string>> byNode_; // "hidrawN" -> paths
    std::map<std::string, std::uint64_t> removals_;       // "hidrawN" -> removals seen
    std::map<Handle, std::shared_ptr<OpenDevice>> handles_;
    Handle nextHandle_ = 100;
    std::mutex callbackMutex_;
    HotplugCallback callback_;
    std::mutex watchMutex_;
    std::unique_ptr<NodeWatch> watch_;
};

} // namespace

std::unique_ptr<Transport> MakeTransport(Parts parts) {
    return std::make_unique<HidapiTransport>(std::move(parts));
}

std::unique_ptr<Transport> MakeTransport() {
    return MakeTransport(SystemParts());
}

} // namespace hid::hidapi
