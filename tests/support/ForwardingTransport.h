// A transport that passes every call on to another one; a test derives from
// it and overrides only the calls it counts or changes.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/hid/Hid.h"

namespace testsupport {

class ForwardingTransport : public hid::Transport {
public:
    explicit ForwardingTransport(std::unique_ptr<hid::Transport> inner) : inner_(std::move(inner)) {}

    // Gives the wrapped transport back (to restore it as the process's own).
    std::unique_ptr<hid::Transport> Release() { return std::move(inner_); }

    const char* Name() const override { return inner_->Name(); }
    std::vector<hid::InterfaceInfo> Enumerate() override { return inner_->Enumerate(); }
    hid::Handle Open(const std::string& path, hid::Access access) override {
        return inner_->Open(path, access);
    }
    void Close(hid::Handle h) override { inner_->Close(h); }
    bool SetFeature(hid::Handle h, const std::uint8_t* data, std::size_t length) override {
        return inner_->SetFeature(h, data, length);
    }
    bool GetFeature(hid::Handle h, std::uint8_t* data, std::size_t length) override {
        return inner_->GetFeature(h, data, length);
    }
    bool ReadInput(hid::Handle h, std::uint8_t* data, std::size_t length, std::size_t* got,
                   hid::ReadCancel* cancel) override {
        return inner_->ReadInput(h, data, length, got, cancel);
    }
    void SetHotplugCallback(hid::HotplugCallback cb) override { inner_->SetHotplugCallback(std::move(cb)); }
    std::string DeviceKeyOf(hid::Handle h) override { return inner_->DeviceKeyOf(h); }
    bool InterfaceOf(hid::Handle h, hid::InterfaceInfo* info) override {
        return inner_->InterfaceOf(h, info);
    }

private:
    std::unique_ptr<hid::Transport> inner_;
};

} // namespace testsupport
