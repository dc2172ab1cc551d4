#include "platform/hid/sim/SimBus.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <stdexcept>

#include "platform/hid/sim/RegisterMemory.h"

namespace hid::sim {

namespace {

constexpr std::uint16_t kVendorReadPage = 0xFF00;
constexpr std::uint16_t kVendorWritePage = 0xFF01;
constexpr std::uint8_t kFeatureReportId = 7;

std::wstring Widen(const std::string& s) {
    return std::wstring(s.begin(), s.end());
}

} // namespace

DeviceSpec DeviceSpec::Mouse(std::uint16_t pid, std::wstring product) {
    DeviceSpec s;
    s.productId = pid;
    s.product = std::move(product);
    s.ordinary = Ordinary::Mouse;
    return s;
}

DeviceSpec DeviceSpec::Keyboard(std::uint16_t pid, std::wstring product) {
    DeviceSpec s = Mouse(pid, std::move(product));
    s.ordinary = Ordinary::Keyboard;
    return s;
}

DeviceSpec DeviceSpec::Pad(std::uint16_t pid, std::wstring product) {
    DeviceSpec s = Mouse(pid, std::move(product));
    s.ordinary = Ordinary::None;
    return s;
}

std::string ToHex(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    char buf[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%02X", bytes[i]);
        if (i)
            out += ' ';
        out += buf;
    }
    return out;
}

struct Bus::Device {
    DeviceId id = 0;
    DeviceSpec spec;
    bool plugged = false;
    RegisterMemory registers;
    std::vector<InterfaceInfo> interfaces;
    std::vector<ReportRecord> log;
    std::uint64_t reports = 0;           // reports seen so far
    std::vector<std::uint64_t> refuseAt; // report numbers to refuse
    std::uint64_t unplugAt = 0;          // report number that pulls the device out
    std::function<bool(const std::vector<std::uint8_t>&)> refuseIf;
};

struct Bus::OpenHandle {
    DeviceId device = 0;
    InterfaceInfo info;
    bool closed = false;
    bool dead = false; // device unplugged
    std::deque<std::vector<std::uint8_t>> input;
};

Bus::Bus() = default;
Bus::~Bus() = default;

DeviceId Bus::AddDevice(const DeviceSpec& spec, bool plugged) {
    std::vector<HotplugEvent> arrivals;
    DeviceId id;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
        auto d = std::make_unique<Device>();
        d->id = id;
        d->spec = spec;
        d->spec.profile &= 3;
        if (d->spec.serial.empty())
            d->spec.serial = std::to_string(id);
        d->registers.reportWord = spec.reportWord;
        d->registers.generation = spec.generation;
        d->registers.profile = d->spec.profile;

        struct Collection {
            std::uint16_t page, usage, in, out, feature;
        };
        std::vector<Collection> collections;
        if (spec.ordinary == Ordinary::Mouse)
            collections.push_back({0x01, 0x02, 8, 0, 0});
        else if (spec.ordinary == Ordinary::Keyboard)
            collections.push_back({0x01, 0x06, 9, 2, 0});
        if (spec.vendorRead)
            collections.push_back({kVendorReadPage, 1, spec.inputReportLength, 0, 0});
        if (spec.vendorWrite)
            collections.push_back({kVendorWritePage, 1, 0, 0, spec.featureReportLength});
        int col = 1;
        for (const Collection& c : collections) {
            InterfaceInfo info;
            char path[160];
            std::snprintf(
                path, sizeof path,
                "\\\\?\\HID#VID_%04X&PID_%04X&COL%02d#SIM&%s&0&%04X#{4D1E55B2-F16F-11CF-88CB-001111000030}",
                spec.vendorId, spec.productId, col++, d->spec.serial.c_str(), static_cast<unsigned>(id));
            info.path = path;
            info.deviceKey = "sim:" + std::to_string(id);
            info.vendorId = spec.vendorId;
            info.productId = spec.productId;
            info.product = spec.product;
            info.usagePage = c.page;
            info.usage = c.usage;
            info.inputReportLength = c.in;
            info.outputReportLength = c.out;
            info.featureReportLength = c.feature;
            d->interfaces.push_back(std::move(info));
        }
        d->plugged = plugged;
        if (plugged)
            arrivals = events(*d, true);
        devices_[id] = std::move(d);
    }
    deliver(arrivals);
    return id;
}

Bus::Device& Bus::device(DeviceId id) {
    auto it = devices_.find(id);
    if (it == devices_.end())
        throw std::out_of_range("hid::sim: no device " + std::to_string(id));
    return *it->second;
}

const Bus::Device& Bus::device(DeviceId id) const {
    auto it = devices_.find(id);
    if (it == devices_.end())
        throw std::out_of_range("hid::sim: no device " + std::to_string(id));
    return *it->second;
}

std::vector<HotplugEvent> Bus::events(const Device& d, bool arrival) const {
    std::vector<HotplugEvent> out;
    for (const InterfaceInfo& info : d.interfaces)
        out.push_back(HotplugEvent{arrival, Widen(info.path)});
    return out;
}

void Bus::deliver(const std::vector<HotplugEvent>& events) {
    if (events.empty())
        return;
    HotplugCallback cb;
    {
        std::lock_guard lock(callbackMutex_);
        cb = callback_;
    }
    if (!cb)
        return;
    for (const HotplugEvent& e : events)
        cb(e);
}

void Bus::Unplug(DeviceId id) {
    std::vector<HotplugEvent> removals;
    {
        std::lock_guard lock(mutex_);
        unplugLocked(device(id), &removals);
    }
    inputArrived_.notify_all();
    deliver(removals);
}

void Bus::unplugLocked(Device& d, std::vector<HotplugEvent>* removals) {
    if (!d.plugged)
        return;
    d.plugged = false;
    d.unplugAt = 0;
    for (auto& [h, open] : handles_)
        if (open->device == d.id)
            open->dead = true;
    auto more = events(d, false);
    removals->insert(removals->end(), more.begin(), more.end());
}

void Bus::Plug(DeviceId id) {
    std::vector<HotplugEvent> arrivals;
    {
        std::lock_guard lock(mutex_);
        Device& d = device(id);
        if (d.plugged)
            return;
        d.plugged = true;
        arrivals = events(d, true);
    }
    deliver(arrivals);
}

bool Bus::IsPlugged(DeviceId id) const {
    std::lock_guard lock(mutex_);
    return device(id).plugged;
}

std::vector<DeviceId> Bus::Devices() const {
    std::lock_guard lock(mutex_);
    std::vector<DeviceId> ids;
    for (const auto& [id, d] : devices_)
        ids.push_back(id);
    return ids;
}

DeviceSpec Bus::Spec(DeviceId id) const {
    std::lock_guard lock(mutex_);
    const Device& d = device(id);
    DeviceSpec s = d.spec;
    s.reportWord = d.registers.reportWord;
    s.generation = d.registers.generation;
    s.profile = d.registers.profile;
    return s;
}

std::vector<InterfaceInfo> Bus::Interfaces(DeviceId id) const {
    std::lock_guard lock(mutex_);
    return device(id).interfaces;
}

std::string Bus::InterfacePath(DeviceId id, std::uint16_t usagePage, std::uint16_t usage) const {
    std::lock_guard lock(mutex_);
    for (const InterfaceInfo& info : device(id).interfaces)
        if (info.usagePage == usagePage && info.usage == usage)
            return info.path;
    return {};
}

std::string Bus::DeviceKey(DeviceId id) const {
    std::lock_guard lock(mutex_);
    return "sim:" + std::to_string(device(id).id);
}

void Bus::SetProfile(DeviceId id, int profile) {
    std::lock_guard lock(mutex_);
    device(id).registers.profile = profile & 3;
}

void Bus::SetReportWord(DeviceId id, std::uint16_t word) {
    std::lock_guard lock(mutex_);
    device(id).registers.reportWord = word;
}

void Bus::SetGeneration(DeviceId id, std::uint8_t generation) {
    std::lock_guard lock(mutex_);
    device(id).registers.generation = generation;
}

std::vector<std::uint8_t> Bus::Memory(DeviceId id, std::uint16_t address, std::size_t n) const {
    std::lock_guard lock(mutex_);
    const Device& d = device(id);
    std::vector<std::uint8_t> out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = d.registers.At(static_cast<std::uint32_t>(address + i));
    return out;
}

std::vector<std::uint8_t> Bus::SavedMemory(DeviceId id, std::uint16_t address, std::size_t n) const {
    std::lock_guard lock(mutex_);
    const Device& d = device(id);
    std::vector<std::uint8_t> out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = d.registers.SavedAt(static_cast<std::uint32_t>(address + i));
    return out;
}

void Bus::SetMemory(DeviceId id, std::uint16_t address, const std::vector<std::uint8_t>& bytes) {
    std::lock_guard lock(mutex_);
    Device& d = device(id);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        d.registers.Set(static_cast<std::uint32_t>(address + i), bytes[i]);
}

void Bus::RefuseReport(DeviceId id, int n) {
    std::lock_guard lock(mutex_);
    Device& d = device(id);
    if (n >= 1)
        d.refuseAt.push_back(d.reports + static_cast<std::uint64_t>(n));
}

void Bus::RefuseWhen(DeviceId id, std::function<bool(const std::vector<std::uint8_t>&)> predicate) {
    std::lock_guard lock(mutex_);
    device(id).refuseIf = std::move(predicate);
}

void Bus::UnplugAtReport(DeviceId id, int n) {
    std::lock_guard lock(mutex_);
    Device& d = device(id);
    if (n >= 1)
        d.unplugAt = d.reports + static_cast<std::uint64_t>(n);
}

void Bus::ClearRefusals(DeviceId id) {
    std::lock_guard lock(mutex_);
    Device& d = device(id);
    d.refuseAt.clear();
    d.unplugAt = 0;
    d.refuseIf = nullptr;
}

bool Bus::refuse(Device& d, const std::vector<std::uint8_t>& bytes, std::vector<HotplugEvent>* removals) {
    const std::uint64_t number = ++d.reports;
    if (d.unplugAt != 0 && number == d.unplugAt) {
        unplugLocked(d, removals);
        return true;
    }
    bool refused = false;
    auto it = std::find(d.refuseAt.begin(), d.refuseAt.end(), number);
    if (it != d.refuseAt.end()) {
        d.refuseAt.erase(it);
        refused = true;
    }
    if (d.refuseIf && d.refuseIf(bytes))
        refused = true;
    return refused;
}

void Bus::InjectInput(DeviceId id, std::vector<std::uint8_t> report, std::uint16_t usagePage) {
    {
        std::lock_guard lock(mutex_);
        const Device& d = device(id);
        if (!d.plugged)
            return;
        for (auto& [h, open] : handles_) {
            if (open->device != id || open->closed || open->dead || open->info.usagePage != usagePage)
                continue;
            std::vector<std::uint8_t> padded = report;
            if (padded.size() < open->info.inputReportLength)
                padded.resize(open->info.inputReportLength, 0);
            open->input.push_back(std::move(padded));
        }
    }
    inputArrived_.notify_all();
}

int Bus::OpenHandles(DeviceId id) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& [h, open] : handles_)
        if (open->device == id && !open->closed)
            ++n;
    return n;
}

std::vector<ReportRecord> Bus::ReportLog(DeviceId id) const {
    std::lock_guard lock(mutex_);
    return device(id).log;
}

std::vector<ReportRecord> Bus::SetReports(DeviceId id) const {
    std::lock_guard lock(mutex_);
    std::vector<ReportRecord> out;
    for (const ReportRecord& r : device(id).log)
        if (r.type == ReportRecord::Type::SetFeature)
            out.push_back(r);
    return out;
}

void Bus::ClearLog(DeviceId id) {
    std::lock_guard lock(mutex_);
    device(id).log.clear();
}

// ---- transport side ----

std::vector<InterfaceInfo> Bus::Enumerate() const {
    std::lock_guard lock(mutex_);
    std::vector<InterfaceInfo> out;
    for (const auto& [id, d] : devices_)
        if (d->plugged)
            out.insert(out.end(), d->interfaces.begin(), d->interfaces.end());
    return out;
}

Handle Bus::Open(const std::string& path, Access) {
    std::lock_guard lock(mutex_);
    for (const auto& [id, d] : devices_) {
        if (!d->plugged)
            continue;
        for (const InterfaceInfo& info : d->interfaces) {
            if (info.path != path)
                continue;
            auto open = std::make_shared<OpenHandle>();
            open->device = id;
            open->info = info;
            const Handle h = nextHandle_++;
            handles_[h] = std::move(open);
            return h;
        }
    }
    return kInvalidHandle;
}

void Bus::Close(Handle h) {
    {
        std::lock_guard lock(mutex_);
        auto it = handles_.find(h);
        if (it == handles_.end())
            return;
        it->second->closed = true;
        handles_.erase(it);
    }
    inputArrived_.notify_all();
}

std::shared_ptr<Bus::OpenHandle> Bus::handle(Handle h) const {
    auto it = handles_.find(h);
    return it == handles_.end() ? nullptr : it->second;
}

bool Bus::SetFeature(Handle h, const std::uint8_t* data, std::size_t length) {
    return feature(h, const_cast<std::uint8_t*>(data), length, ReportRecord::Type::SetFeature);
}

bool Bus::GetFeature(Handle h, std::uint8_t* data, std::size_t length) {
    return feature(h, data, length, ReportRecord::Type::GetFeature);
}

// One feature report in either direction; data is written only for a get.
bool Bus::feature(Handle h, std::uint8_t* data, std::size_t length, ReportRecord::Type type) {
    std::vector<HotplugEvent> removals;
    bool accepted = false;
    {
        std::lock_guard lock(mutex_);
        auto open = handle(h);
        if (!open || open->dead || !data || length == 0)
            return false;
        Device& d = device(open->device);
        ReportRecord record;
        record.type = type;
        record.time = std::chrono::steady_clock::now();
        record.bytes.assign(data, data + length);
        record.usagePage = open->info.usagePage;
        // Only the vendor write collection carries feature report 7.
        record.accepted = open->info.usagePage == kVendorWritePage && data[0] == kFeatureReportId &&
                          !refuse(d, record.bytes, &removals);
        if (record.accepted) {
            if (type == ReportRecord::Type::SetFeature) {
                d.registers.OnSetFeature(data, length);
            } else {
                d.registers.Answer(data, length);
                record.bytes.assign(data, data + length);
            }
        }
        accepted = record.accepted;
        d.log.push_back(std::move(record));
    }
    if (!removals.empty()) {
        inputArrived_.notify_all();
        deliver(removals);
    }
    return accepted;
}

void Bus::CloseAll() {
    std::unique_lock lock(mutex_);
    for (auto& [h, open] : handles_)
        open->closed = true;
    handles_.clear();
    inputArrived_.notify_all();
    readerLeft_.wait(lock, [this] { return readers_ == 0; });
}

bool Bus::ReadInput(Handle h, std::uint8_t* data, std::size_t length, std::size_t* got) {
    std::unique_lock lock(mutex_);
    auto open = handle(h);
    if (!open || !data)
        return false;
    ++readers_;
    inputArrived_.wait(lock, [&] { return open->closed || open->dead || !open->input.empty(); });
    if (--readers_ == 0)
        readerLeft_.notify_all();
    if (open->closed || open->dead)
        return false;
    std::vector<std::uint8_t> report = std::move(open->input.front());
    open->input.pop_front();
    const std::size_t n = std::min(length, report.size());
    std::copy_n(report.begin(), n, data);
    if (got)
        *got = n;
    return true;
}

void Bus::SetHotplugCallback(HotplugCallback cb) {
    std::lock_guard lock(callbackMutex_);
    callback_ = std::move(cb);
}

std::string Bus::DeviceKeyOf(Handle h) const {
    std::lock_guard lock(mutex_);
    auto open = handle(h);
    return open ? open->info.deviceKey : std::string();
}

bool Bus::InterfaceOf(Handle h, InterfaceInfo* info) const {
    std::lock_guard lock(mutex_);
    auto open = handle(h);
    if (!open || open->dead)
        return false;
    if (info)
        *info = open->info;
    return true;
}

} // namespace hid::sim
