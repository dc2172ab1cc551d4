/*
 * Simulates a HID bus for tests. A device is added with a description and a VirtualDevice that
 * answers its reports, and it is split into one interface per top-level collection of its report
 * descriptor. The transport side (Enumerate, Open, feature reports, ReadInput, Close) works on
 * handles bound to a single interface. Test controls plug and unplug devices, inject input, refuse
 * reports or unplug at chosen report numbers, and read the log of feature reports. All bus state
 * is guarded by mutex_. Hot-plug events are collected under it and delivered after it is released.
 */
#include "platform/hid/sim/SimBus.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <set>
#include <stdexcept>

#include "platform/hid/ReportDescriptor.h"

namespace hid::sim {

namespace {

// Each char becomes one wide char by value; multi-byte UTF-8 is not decoded.
std::wstring Widen(const std::string& s) {
    return std::wstring(s.begin(), s.end());
}

} // namespace

// Bytes are separated by single spaces with none at either end. For example, {0x07, 0x18} gives
// "07 18", and an empty vector gives "".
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

// One interface of a device and the collection it shows.
struct Interface {
    InterfaceInfo info;
    Collection collection;
};

// One device on the bus. reports counts the feature reports that passed the collection check.
// refuseAt and unplugAt hold absolute numbers in that count, and an unplugAt of 0 means no planned
// unplug.
struct Bus::Device {
    DeviceId id = 0;
    DeviceDescription description;
    std::shared_ptr<VirtualDevice> answers;
    bool plugged = false;
    std::vector<Interface> interfaces;
    std::vector<ReportRecord> log;
    std::uint64_t reports = 0;           // reports seen so far
    std::vector<std::uint64_t> refuseAt; // report numbers to refuse
    std::uint64_t unplugAt = 0;          // report number that pulls the device out
    std::function<bool(const std::vector<std::uint8_t>&)> refuseIf;

    std::vector<InterfaceInfo> infos() const {
        std::vector<InterfaceInfo> out;
        for (const Interface& i : interfaces)
            out.push_back(i.info);
        return out;
    }
};

// State of one opened interface. It is held through a shared_ptr, so a reader blocked in ReadInput
// keeps it alive after Close erases it from handles_. dead is set by unplugging and stays set even
// if the device is plugged in again.
struct Bus::OpenHandle {
    DeviceId device = 0;
    Interface iface;
    bool closed = false;
    bool dead = false; // device unplugged
    std::deque<std::vector<std::uint8_t>> input;
};

Bus::Bus() = default;
Bus::~Bus() = default;

DeviceId Bus::AddDevice(MadeDevice made, bool plugged) {
    return AddDevice(made.description, std::move(made.device), plugged);
}

DeviceId Bus::AddDevice(const DeviceDescription& description, std::shared_ptr<VirtualDevice> answers,
                        bool plugged) {
    // Throws before an id is taken, so a rejected device leaves no trace on the bus.
    if (!answers)
        throw std::invalid_argument("hid::sim: a device needs an object that answers its reports");
    std::vector<HotplugEvent> arrivals;
    DeviceId id;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
        auto d = std::make_unique<Device>();
        d->id = id;
        d->description = description;
        d->answers = std::move(answers);
        // A device without a serial uses its id instead, so device 3 gets serial "3". The id also
        // ends the path in hex, as &001A for id 26.
        if (d->description.serial.empty())
            d->description.serial = std::to_string(id);
        int col = 1;
        for (const Collection& c : ParseReportDescriptor(description.reportDescriptor)) {
            Interface iface{
                InterfaceOfCollection(c, description.vendorId, description.productId, description.product),
                c};
            InterfaceInfo& info = iface.info;
            char path[160];
            std::snprintf(
                path, sizeof path,
                "\\\\?\\HID#VID_%04X&PID_%04X&COL%02d#SIM&%s&0&%04X#{4D1E55B2-F16F-11CF-88CB-001111000030}",
                description.vendorId, description.productId, col++, d->description.serial.c_str(),
                static_cast<unsigned>(id));
            info.path = path;
            info.deviceKey = "sim:" + std::to_string(id);
            d->interfaces.push_back(std::move(iface));
        }
        d->plugged = plugged;
        // Arrival events are built under the lock but delivered only after it is released, so the
        // callback runs without mutex_ held.
        if (plugged)
            arrivals = events(*d, true);
        devices_[id] = std::move(d);
    }
    deliver(arrivals);
    return id;
}

// An unknown id throws out_of_range, which every per-device call passes on. Every use here holds
// mutex_.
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
    for (const Interface& i : d.interfaces)
        out.push_back(HotplugEvent{arrival, Widen(i.info.path)});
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
    // Both waits are woken: blocked readers see their handles dead, and a sender stuck on an
    // unanswered report stops waiting.
    inputArrived_.notify_all();
    devicePulled_.notify_all();
    deliver(removals);
}

void Bus::unplugLocked(Device& d, std::vector<HotplugEvent>* removals) {
    // Unplugging a device that is already out does nothing. Otherwise a pending unplugAt is
    // cleared, so a replugged device is not pulled out again by the old plan.
    if (!d.plugged)
        return;
    d.plugged = false;
    d.unplugAt = 0;
    // Handles are only marked dead and stay in handles_ until they are closed.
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
        // Plugging a device that is already in sends no events.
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

DeviceDescription Bus::Description(DeviceId id) const {
    std::lock_guard lock(mutex_);
    return device(id).description;
}

std::vector<InterfaceInfo> Bus::Interfaces(DeviceId id) const {
    std::lock_guard lock(mutex_);
    return device(id).infos();
}

std::string Bus::InterfacePath(DeviceId id, std::uint16_t usagePage, std::uint16_t usage) const {
    std::lock_guard lock(mutex_);
    for (const Interface& i : device(id).interfaces)
        if (i.info.usagePage == usagePage && i.info.usage == usage)
            return i.info.path;
    // Returns the first interface in collection order that matches both usage page and usage, or
    // an empty string if none does.
    return {};
}

std::string Bus::DeviceKey(DeviceId id) const {
    std::lock_guard lock(mutex_);
    return "sim:" + std::to_string(device(id).id);
}

void Bus::RefuseReport(DeviceId id, int n) {
    std::lock_guard lock(mutex_);
    Device& d = device(id);
    // n counts from the next report: with 4 reports seen, n=1 refuses report 5. A value below 1 is
    // ignored, and several refusals can be queued.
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
    // Only one planned unplug is kept, so a later call replaces the earlier one.
    if (n >= 1)
        d.unplugAt = d.reports + static_cast<std::uint64_t>(n);
}

void Bus::SetUnansweredLimit(std::chrono::milliseconds limit) {
    std::lock_guard lock(mutex_);
    unansweredLimit_ = limit;
}

void Bus::ClearRefusals(DeviceId id) {
    std::lock_guard lock(mutex_);
    Device& d = device(id);
    d.refuseAt.clear();
    d.unplugAt = 0;
    d.refuseIf = nullptr;
}

bool Bus::refuse(Device& d, const std::vector<std::uint8_t>& bytes, std::vector<HotplugEvent>* removals) {
    // The count rises for every report checked here, whether refused or not.
    const std::uint64_t number = ++d.reports;
    // A planned unplug takes precedence over any refusal, and the report that triggers it is
    // itself refused.
    if (d.unplugAt != 0 && number == d.unplugAt) {
        unplugLocked(d, removals);
        return true;
    }
    bool refused = false;
    auto it = std::find(d.refuseAt.begin(), d.refuseAt.end(), number);
    // Each planned refusal fires once and is then removed.
    if (it != d.refuseAt.end()) {
        d.refuseAt.erase(it);
        refused = true;
    }
    // The predicate sees the bytes as sent; for a get, that is the request buffer before it is
    // answered.
    if (d.refuseIf && d.refuseIf(bytes))
        refused = true;
    return refused;
}

int Bus::InjectInput(DeviceId id, std::vector<std::uint8_t> report, std::uint16_t usagePage) {
    int queued = 0;
    {
        std::lock_guard lock(mutex_);
        const Device& d = device(id);
        // Input for an unplugged device is dropped, and 0 is returned.
        if (!d.plugged)
            return 0;
        for (auto& [h, open] : handles_) {
            // Every live handle on the device whose interface has the given usage page receives
            // its own copy.
            if (open->device != id || open->closed || open->dead || open->iface.info.usagePage != usagePage)
                continue;
            std::vector<std::uint8_t> padded = report;
            // Short reports are zero-padded to the interface's input report length, and longer
            // ones are kept whole.
            if (padded.size() < open->iface.info.inputReportLength)
                padded.resize(open->iface.info.inputReportLength, 0);
            open->input.push_back(std::move(padded));
            ++queued;
        }
    }
    inputArrived_.notify_all();
    return queued;
}

int Bus::OpenHandles(DeviceId id) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    // Dead handles of an unplugged device still count until they are closed.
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
            for (const Interface& i : d->interfaces)
                out.push_back(i.info);
    return out;
}

// The access mode is ignored. Each call makes a new handle, so opening one path twice gives two
// independent input queues. An unplugged or unknown path gives kInvalidHandle.
Handle Bus::Open(const std::string& path, Access) {
    std::lock_guard lock(mutex_);
    for (const auto& [id, d] : devices_) {
        if (!d->plugged)
            continue;
        for (const Interface& i : d->interfaces) {
            if (i.info.path != path)
                continue;
            auto open = std::make_shared<OpenHandle>();
            open->device = id;
            open->iface = i;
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
        // closed is set before the erase, because a blocked reader still holds the OpenHandle and
        // must see the flag when it wakes.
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
    // The const_cast does not lead to a write, because feature writes into data only for a get.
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
        std::unique_lock lock(mutex_);
        auto open = handle(h);
        // An unknown or dead handle, a null buffer or a zero length returns false without being
        // logged or counted.
        if (!open || open->dead || !data || length == 0)
            return false;
        Device& d = device(open->device);
        ReportRecord record;
        record.type = type;
        record.time = std::chrono::steady_clock::now();
        record.bytes.assign(data, data + length);
        record.usagePage = open->iface.info.usagePage;
        // A report goes only to the collection that carries its id.
        record.accepted =
            CarriesFeatureReport(open->iface.collection, data[0]) && !refuse(d, record.bytes, &removals);
        // A report whose id the collection does not carry is logged as refused, and it never
        // reaches the counter or the device. An answered get logs the bytes as filled in.
        bool unanswered = false;
        if (record.accepted) {
            if (type == ReportRecord::Type::SetFeature) {
                // LeavesUnanswered is asked first. Such a set is logged as not accepted, and the
                // sender then blocks below.
                unanswered = d.answers->LeavesUnanswered(open->iface.info, data, length);
                record.accepted = !unanswered && d.answers->SetFeature(open->iface.info, data, length);
            } else {
                record.accepted = d.answers->GetFeature(open->iface.info, data, length);
                if (record.accepted)
                    record.bytes.assign(data, data + length);
            }
        }
        // Every report that passes the first checks is logged, whether accepted or not.
        accepted = record.accepted;
        d.log.push_back(std::move(record));
        if (unanswered) {
            // The sender waits for an answer that does not come, until the
            // host gives up or the device is pulled out; the lock is free
            // meanwhile, so everything else on the bus goes on.
            devicePulled_.wait_for(lock, unansweredLimit_, [&open] { return open->dead; });
        }
    }
    // An unplug triggered by this report wakes waiters and is announced only after the lock is
    // dropped.
    if (!removals.empty()) {
        inputArrived_.notify_all();
        devicePulled_.notify_all();
        deliver(removals);
    }
    return accepted;
}

// Marks every handle closed, drops them, and waits until every blocked ReadInput has left. After
// it returns, no reader is still waiting inside the bus.
void Bus::CloseAll() {
    std::unique_lock lock(mutex_);
    for (auto& [h, open] : handles_)
        open->closed = true;
    handles_.clear();
    inputArrived_.notify_all();
    readerLeft_.wait(lock, [this] { return readers_ == 0; });
}

bool Bus::ReadInput(Handle h, std::uint8_t* data, std::size_t length, std::size_t* got, ReadCancel* cancel) {
    // Registered before the lock is taken: a cancel takes the token's lock,
    // then the bus's.
    const ReadCancel::Waiting waiting(cancel, [this] {
        std::lock_guard lock(mutex_);
        inputArrived_.notify_all();
    });
    // A null token never cancels.
    const auto cancelled = [cancel] { return cancel && cancel->Cancelled(); };
    std::unique_lock lock(mutex_);
    auto open = handle(h);
    if (!open || !data)
        return false;
    // readers_ and readersOn_ count the threads waiting here, which is what CloseAll and
    // WaitForReaders watch.
    ++readers_;
    ++readersOn_[open->device];
    readersChanged_.notify_all();
    inputArrived_.wait(lock,
                       [&] { return open->closed || open->dead || cancelled() || !open->input.empty(); });
    --readersOn_[open->device];
    readersChanged_.notify_all();
    if (--readers_ == 0)
        readerLeft_.notify_all();
    // A cancelled read leaves the report for the next one.
    if (open->closed || open->dead || cancelled())
        return false;
    // Reached only with input queued. A longer report is cut to length, and got receives the count
    // copied: a 64-byte report into an 8-byte buffer copies 8.
    std::vector<std::uint8_t> report = std::move(open->input.front());
    open->input.pop_front();
    const std::size_t n = std::min(length, report.size());
    std::copy_n(report.begin(), n, data);
    if (got)
        *got = n;
    return true;
}

// True once exactly count readers are blocked on the device, or false if the limit passes first. A
// count of 0 also matches a device never read.
bool Bus::WaitForReaders(DeviceId id, int count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return readersChanged_.wait_for(lock, limit, [&] {
        const auto it = readersOn_.find(id);
        return (it == readersOn_.end() ? 0 : it->second) == count;
    });
}

void Bus::SetHotplugCallback(HotplugCallback cb) {
    std::lock_guard lock(callbackMutex_);
    callback_ = std::move(cb);
}

std::string Bus::DeviceKeyOf(Handle h) const {
    std::lock_guard lock(mutex_);
    auto open = handle(h);
    // An unknown handle gives an empty key, while a dead handle still returns its key.
    return open ? open->iface.info.deviceKey : std::string();
}

bool Bus::InterfaceOf(Handle h, InterfaceInfo* info) const {
    std::lock_guard lock(mutex_);
    auto open = handle(h);
    // Unlike DeviceKeyOf, a dead handle returns false here.
    if (!open || open->dead)
        return false;
    if (info)
        *info = open->iface.info;
    return true;
}

} // namespace hid::sim
