// Stand-ins for the kernel under the hidapi transport: virtual devices
// plugged into USB ports show up as hidraw nodes with their report
// descriptors in a sysfs-like tree, open as hidraw files that carry feature
// reports to the device (routed by report id, as the device does) and input
// reports to every reader, and come and go with udev-like events.
//
//   auto kernel = std::make_shared<testsupport::VirtualHidraw>();
//   auto transport = hid::hidapi::MakeTransport(kernel->Parts());
//   kernel->Plug(1, description, device);      // "hidraw0" appears
//   kernel->Unplug(1);                         // gone: its files fail
//   kernel->Plug(1, description, device);      // back on the same port
//
// Events are delivered on the thread that plugs or unplugs, after the
// model's lock is released; HoldEvents() keeps them back (udev running
// late) until ReleaseEvents().
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/hid/Hid.h"
#include "platform/hid/ReportDescriptor.h"
#include "platform/hid/hidapi/HidapiParts.h"
#include "platform/hid/hidapi/HidapiTransport.h"
#include "platform/hid/sim/VirtualDevice.h"

namespace testsupport {

class VirtualHidraw : public std::enable_shared_from_this<VirtualHidraw> {
public:
    // The transport's parts on these nodes; they keep the model alive.
    hid::hidapi::Parts Parts() {
        auto self = shared_from_this();
        return {std::make_shared<Library>(self), std::make_shared<Tree>(self),
                std::make_shared<Events>(self)};
    }

    // Plugs a device into a free port: a node with the lowest free number
    // appears and its arrival is announced. Returns the node's name.
    std::string Plug(int port, const hid::sim::DeviceDescription& description,
                     std::shared_ptr<hid::sim::VirtualDevice> device) {
        std::string name;
        {
            std::lock_guard lock(mutex_);
            if (nodes_.count(port))
                throw std::logic_error("port " + std::to_string(port) + " is taken");
            auto node = std::make_shared<Node>();
            node->name = name = FreeName();
            node->port = port;
            node->description = description;
            node->device = std::move(device);
            for (const hid::Collection& c : hid::ParseReportDescriptor(description.reportDescriptor))
                node->collections.push_back(
                    {hid::InterfaceOfCollection(c, description.vendorId, description.productId,
                                                description.product),
                     c});
            nodes_[port] = std::move(node);
            pending_.emplace_back(true, name);
        }
        Deliver();
        return name;
    }

    // Pulls the device out of its port: the node goes, every file open on
    // it fails from now on and its blocked reads return; the removal is
    // announced.
    void Unplug(int port) {
        {
            std::lock_guard lock(mutex_);
            auto it = nodes_.find(port);
            if (it == nodes_.end())
                return;
            it->second->present = false;
            pending_.emplace_back(false, it->second->name);
            nodes_.erase(it);
        }
        changed_.notify_all();
        Deliver();
    }

    // An input report from the device on a port, to every open file of its node.
    void InjectInput(int port, const std::vector<std::uint8_t>& report) {
        {
            std::lock_guard lock(mutex_);
            auto it = nodes_.find(port);
            if (it == nodes_.end())
                return;
            for (const auto& weak : it->second->files)
                if (auto file = weak.lock())
                    file->input.push_back(report);
        }
        changed_.notify_all();
    }

    std::string NodeOf(int port) {
        std::lock_guard lock(mutex_);
        auto it = nodes_.find(port);
        return it == nodes_.end() ? std::string() : it->second->name;
    }

    // The sysfs folder of the USB device in a port (the transport's device key).
    static std::string PortFolder(int port) {
        return "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-" + std::to_string(port);
    }

    // Open hidraw files of the node in a port.
    int OpenFiles(int port) {
        std::lock_guard lock(mutex_);
        auto it = nodes_.find(port);
        if (it == nodes_.end())
            return 0;
        return static_cast<int>(std::count_if(it->second->files.begin(), it->second->files.end(),
                                              [](const auto& w) { return !w.expired(); }));
    }

    void HoldEvents() {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    void ReleaseEvents() {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        Deliver();
    }

private:
    struct Collection {
        hid::InterfaceInfo info;
        hid::Collection collection;
    };
    struct File;
    struct Node {
        std::string name;
        int port = 0;
        hid::sim::DeviceDescription description;
        std::shared_ptr<hid::sim::VirtualDevice> device;
        std::vector<Collection> collections;
        bool present = true;
        std::vector<std::weak_ptr<File>> files;
    };
    struct File {
        std::shared_ptr<Node> node;
        std::deque<std::vector<std::uint8_t>> input;
    };

    // An open hidraw file.
    class Device : public hid::hidapi::HidrawDevice {
    public:
        Device(std::shared_ptr<VirtualHidraw> model, std::shared_ptr<File> file)
            : model_(std::move(model)), file_(std::move(file)) {}
        int SendFeatureReport(const std::uint8_t* data, std::size_t length) override {
            return model_->Feature(*file_, const_cast<std::uint8_t*>(data), length, true);
        }
        int GetFeatureReport(std::uint8_t* data, std::size_t length) override {
            return model_->Feature(*file_, data, length, false);
        }
        int ReadTimeout(std::uint8_t* data, std::size_t length, int milliseconds) override {
            return model_->Read(*file_, data, length, milliseconds);
        }

    private:
        std::shared_ptr<VirtualHidraw> model_;
        std::shared_ptr<File> file_;
    };

    class Library : public hid::hidapi::HidrawLibrary {
    public:
        explicit Library(std::shared_ptr<VirtualHidraw> model) : model_(std::move(model)) {}
        std::unique_ptr<hid::hidapi::HidrawDevice> Open(const std::string& devicePath) override {
            std::lock_guard lock(model_->mutex_);
            for (auto& [port, node] : model_->nodes_) {
                if ("/dev/" + node->name != devicePath)
                    continue;
                auto file = std::make_shared<File>();
                file->node = node;
                node->files.push_back(file);
                return std::make_unique<Device>(model_, std::move(file));
            }
            return nullptr;
        }

    private:
        std::shared_ptr<VirtualHidraw> model_;
    };

    class Tree : public hid::hidapi::NodeTree {
    public:
        explicit Tree(std::shared_ptr<VirtualHidraw> model) : model_(std::move(model)) {}
        std::vector<std::string> Nodes() override {
            std::lock_guard lock(model_->mutex_);
            std::vector<std::string> names;
            for (const auto& [port, node] : model_->nodes_)
                names.push_back(node->name);
            std::sort(names.begin(), names.end());
            return names;
        }
        std::optional<hid::hidapi::NodeFacts> Node(const std::string& name) override {
            std::lock_guard lock(model_->mutex_);
            for (const auto& [port, node] : model_->nodes_) {
                if (node->name != name)
                    continue;
                hid::hidapi::NodeFacts facts;
                facts.devicePath = "/dev/" + name;
                facts.physicalDevice = PortFolder(port);
                facts.vendorId = node->description.vendorId;
                facts.productId = node->description.productId;
                facts.product = node->description.product;
                facts.reportDescriptor = node->description.reportDescriptor;
                return facts;
            }
            return std::nullopt;
        }

    private:
        std::shared_ptr<VirtualHidraw> model_;
    };

    class Watch : public hid::hidapi::NodeWatch {
    public:
        explicit Watch(std::shared_ptr<VirtualHidraw> model) : model_(std::move(model)) {}
        ~Watch() override {
            std::lock_guard lock(model_->callbackMutex_);
            model_->callback_ = nullptr;
        }

    private:
        std::shared_ptr<VirtualHidraw> model_;
    };

    class Events : public hid::hidapi::NodeEvents {
    public:
        explicit Events(std::shared_ptr<VirtualHidraw> model) : model_(std::move(model)) {}
        std::unique_ptr<hid::hidapi::NodeWatch> Watch(hid::hidapi::NodeCallback callback) override {
            std::lock_guard lock(model_->callbackMutex_);
            model_->callback_ = std::move(callback);
            return std::make_unique<VirtualHidraw::Watch>(model_);
        }

    private:
        std::shared_ptr<VirtualHidraw> model_;
    };

    std::string FreeName() const {
        std::set<std::string> taken;
        for (const auto& [port, node] : nodes_)
            taken.insert(node->name);
        for (int n = 0;; ++n)
            if (!taken.count("hidraw" + std::to_string(n)))
                return "hidraw" + std::to_string(n);
    }

    // A feature report goes to the collection that carries its id.
    int Feature(File& file, std::uint8_t* data, std::size_t length, bool set) {
        std::lock_guard lock(mutex_);
        const Node& node = *file.node;
        if (!node.present || length == 0)
            return -1;
        for (const Collection& c : node.collections) {
            if (!hid::CarriesFeatureReport(c.collection, data[0]))
                continue;
            const bool ok = set ? node.device->SetFeature(c.info, data, length)
                                : node.device->GetFeature(c.info, data, length);
            return ok ? static_cast<int>(length) : -1;
        }
        return -1;
    }

    int Read(File& file, std::uint8_t* data, std::size_t length, int milliseconds) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                          [&] { return !file.node->present || !file.input.empty(); });
        if (!file.node->present)
            return -1;
        if (file.input.empty())
            return 0;
        const std::vector<std::uint8_t> report = std::move(file.input.front());
        file.input.pop_front();
        const std::size_t n = std::min(length, report.size());
        std::copy_n(report.begin(), n, data);
        return static_cast<int>(n);
    }

    void Deliver() {
        std::lock_guard delivering(callbackMutex_);
        std::vector<std::pair<bool, std::string>> events;
        {
            std::lock_guard lock(mutex_);
            if (held_)
                return;
            events.swap(pending_);
        }
        if (callback_)
            for (const auto& [added, name] : events)
                callback_(added, name);
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<int, std::shared_ptr<Node>> nodes_; // by port
    std::vector<std::pair<bool, std::string>> pending_;
    bool held_ = false;
    std::mutex callbackMutex_; // held while events are delivered
    hid::hidapi::NodeCallback callback_;
};

// The hidapi transport on virtual hidraw nodes, installed as the process
// transport for one scope; the previous transport comes back afterwards.
class ScopedHidapi {
public:
    ScopedHidapi() : kernel(std::make_shared<VirtualHidraw>()) {
        previous_ = hid::SetTransport(hid::hidapi::MakeTransport(kernel->Parts()));
    }
    ~ScopedHidapi() { hid::SetTransport(std::move(previous_)); }
    ScopedHidapi(const ScopedHidapi&) = delete;
    ScopedHidapi& operator=(const ScopedHidapi&) = delete;

    const std::shared_ptr<VirtualHidraw> kernel;

private:
    std::unique_ptr<hid::Transport> previous_;
};

} // namespace testsupport
