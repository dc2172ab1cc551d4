// Identity and register reads of the register-image devices: the product
// and vendor ids, the base address of the configuration area, eight
// register bytes, and the product string and ids the device carries.
#include <array>
#include <cstring>
#include <string>

#include "device/CommandCodes.h"
#include "device/FindDev.h"
#include "platform/win/Text.h"

namespace {

constexpr int kBlockAddress = 24;
constexpr int kIdAddress = 3;
constexpr int kNameBytes = 32;
constexpr int kNameRun = 8;

struct Identity {
    std::wstring product;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
};

bool ReadIdentity(hid::Handle handle, Identity& identity) {
    return hid::GetProductString(handle, &identity.product) &&
           hid::GetAttributes(handle, &identity.vendorId, &identity.productId);
}

bool IsId(int id) {
    return id > 0 && id <= 0xFFFF;
}

// The name as UTF-8, whole characters only, at most kNameBytes - 1 bytes,
// zero-filled to kNameBytes.
std::array<std::uint8_t, kNameBytes> NameBytes(const DuiLib::CDuiString& name) {
    std::array<std::uint8_t, kNameBytes> bytes{};
    std::size_t used = 0;
    for (wchar_t c : name.str()) {
        const std::string encoded = win::WideToUtf8(std::wstring_view(&c, 1));
        if (used + encoded.size() > kNameBytes - 1)
            break;
        std::memcpy(bytes.data() + used, encoded.data(), encoded.size());
        used += encoded.size();
    }
    return bytes;
}

} // namespace

DevResult FindDev::GetDevIdentity(hid::Handle handle, int& productId, int& vendorId) {
    Identity identity;
    if (!ReadIdentity(handle, identity))
        return DevResult(false);
    productId = identity.productId;
    vendorId = identity.vendorId;
    return DevResult(true);
}

std::optional<int> FindDev::ReadFeatureWord(hid::Handle handle) {
    std::array<std::uint8_t, protocol::kIdentityLength> report{};
    report[0] = protocol::kFeatureReportId;
    if (!hid::GetFeature(handle, report.data(), report.size()))
        return std::nullopt;
    return report[protocol::kReportWordByte] + 256 * report[protocol::kReportWordByte + 1];
}

DevResult FindDev::ReadBlock(hid::Handle handle, std::uint8_t (&out)[8]) {
    if (ReadRegisters(handle, kBlockAddress, out, 8))
        return DevResult(true);
    std::memset(out, 0, sizeof out);
    return DevResult(false);
}

DevResult FindDev::WriteDevIdentity(hid::Handle handle, int address, const DuiLib::CDuiString& name,
                                    int productId, int vendorId) {
    if (address < 0 || address + kNameBytes > 0x10000)
        return DevResult(false);
    hid::DeviceLock lock(handle);
    Identity current;
    if (!ReadIdentity(handle, current))
        return DevResult(false);
    if (current.product == name.str() && current.productId == productId && current.vendorId == vendorId)
        return DevResult(true);
    // Ids never come from anywhere but a read of the same device: a zero id
    // or an empty name would make the device unrecognisable.
    if (!IsId(productId) || !IsId(vendorId) || name.IsEmpty())
        return DevResult(false);

    const auto bytes = NameBytes(name);
    for (int offset = 0; offset < kNameBytes; offset += kNameRun) {
        if (!WriteBlock(handle, address + offset, bytes.data() + offset, kNameRun))
            return DevResult(false);
    }
    const std::uint8_t ids[4] = {
        static_cast<std::uint8_t>(productId & 0xFF), static_cast<std::uint8_t>(productId >> 8),
        static_cast<std::uint8_t>(vendorId & 0xFF), static_cast<std::uint8_t>(vendorId >> 8)};
    return WriteBlock(handle, kIdAddress, ids, 4);
}
