// Transport selection, the free functions over it and the per-device send
// lock.
#include "platform/hid/Hid.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string_view>

#include "platform/hid/hidapi/HidapiTransport.h"
#include "platform/hid/sim/SimTransport.h"

namespace hid {

namespace {

// Serialises the lazy creation in transport() and the replacement in SetTransport.
std::mutex& TransportMutex() {
    static std::mutex m;
    return m;
}

// Never destroyed at exit: reader threads may still be inside a call when
// the process ends.
std::unique_ptr<Transport>& Current() {
    static auto* const t = new std::unique_ptr<Transport>();
    return *t;
}

// An unset variable or an empty one picks hidapi silently; any value other than "sim" or "hidapi"
// first prints a warning on stderr.
std::unique_ptr<Transport> FromEnvironment() {
    const char* name = std::getenv("HID_TRANSPORT");
    const std::string_view which = name ? name : "hidapi";
    if (which == "sim")
        return sim::MakeProcessTransport();
    if (which != "hidapi" && !which.empty())
        std::fprintf(stderr, "HID_TRANSPORT=%s is unknown; using hidapi\n", name);
    return hidapi::MakeTransport();
}

} // namespace

// Created on first call under the mutex, so concurrent first callers share one transport. After
// SetTransport, the previous transport lives on only in the pointer SetTransport returned.
Transport& transport() {
    std::lock_guard lock(TransportMutex());
    auto& t = Current();
    if (!t)
        t = FromEnvironment();
    return *t;
}

// Returns null when no transport was created yet; passing null makes the next transport() call
// choose from the environment again.
std::unique_ptr<Transport> SetTransport(std::unique_ptr<Transport> t) {
    std::lock_guard lock(TransportMutex());
    std::swap(Current(), t);
    return t;
}

std::vector<InterfaceInfo> EnumerateInterfaces() {
    return transport().Enumerate();
}

Handle OpenInterface(const std::string& path, Access access) {
    return transport().Open(path, access);
}

void CloseHandle(Handle h) {
    if (IsValid(h))
        transport().Close(h);
}

bool SetFeature(Handle h, const std::uint8_t* data, std::size_t length) {
    if (!IsValid(h) || !data || length == 0)
        return false;
    // The per-device lock is held across the transfer so feature reports to one physical device
    // never interleave. ReadInputReport takes no such lock, so a blocked read does not stall
    // senders.
    DeviceLock lock(h);
    return transport().SetFeature(h, data, length);
}

bool GetFeature(Handle h, std::uint8_t* data, std::size_t length) {
    if (!IsValid(h) || !data || length == 0)
        return false;
    DeviceLock lock(h);
    return transport().GetFeature(h, data, length);
}

bool ReadInputReport(Handle h, std::uint8_t* data, std::size_t length, std::size_t* got, ReadCancel* cancel) {
    if (!IsValid(h) || !data || length == 0)
        return false;
    return transport().ReadInput(h, data, length, got, cancel);
}

void ReadCancel::Cancel() {
    // The flag is set before the wake, so a woken read sees Cancelled() as true. With no read
    // waiting, the flag alone makes later reads with this token return false until Reset.
    cancelled_ = true;
    std::lock_guard lock(mutex_);
    if (wake_)
        wake_();
}

void ReadCancel::Reset() {
    cancelled_ = false;
}

// There is only one wake slot, so a second Waiting on the same token replaces the first one's
// wake.
ReadCancel::Waiting::Waiting(ReadCancel* token, std::function<void()> wake) : token_(token) {
    if (!token_)
        return;
    std::lock_guard lock(token_->mutex_);
    token_->wake_ = std::move(wake);
}

// Clearing under the mutex waits out a wake call in progress and keeps a later Cancel from calling
// into a read that has finished.
ReadCancel::Waiting::~Waiting() {
    if (!token_)
        return;
    std::lock_guard lock(token_->mutex_);
    token_->wake_ = nullptr;
}

void SetHotplugCallback(HotplugCallback cb) {
    transport().SetHotplugCallback(std::move(cb));
}

bool GetInterfaceInfo(Handle h, InterfaceInfo* info) {
    return IsValid(h) && transport().InterfaceOf(h, info);
}

// A null out-pointer is skipped and the call still succeeds.
bool GetAttributes(Handle h, std::uint16_t* vendorId, std::uint16_t* productId) {
    InterfaceInfo info;
    if (!GetInterfaceInfo(h, &info))
        return false;
    if (vendorId)
        *vendorId = info.vendorId;
    if (productId)
        *productId = info.productId;
    return true;
}

bool GetProductString(Handle h, std::wstring* product) {
    InterfaceInfo info;
    if (!GetInterfaceInfo(h, &info))
        return false;
    if (product)
        *product = info.product;
    return true;
}

// Entries are never removed, so every DeviceLock for one device key shares one mutex for the life
// of the process. The mutex is locked only after the registry lock is released, so waiting on one
// device does not block lookups for others.
DeviceLock::DeviceLock(Handle h) {
    // Kept past exit like the transport: senders may still be running.
    static auto* const registryMutex = new std::mutex();
    static auto* const registry = new std::map<std::string, std::shared_ptr<std::recursive_mutex>>();
    // An unknown handle still gets a lock of its own key ("").
    const std::string key = IsValid(h) ? transport().DeviceKeyOf(h) : std::string();
    {
        std::lock_guard lock(*registryMutex);
        auto& slot = (*registry)[key];
        if (!slot)
            slot = std::make_shared<std::recursive_mutex>();
        mutex_ = slot;
    }
    mutex_->lock();
}

DeviceLock::~DeviceLock() {
    mutex_->unlock();
}

} // namespace hid
