#include "device/VirtualDevicesFile.h"

#include <mutex>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/hid/sim/SimDevicesFile.h"
#include "platform/win/Text.h"

namespace {

using nlohmann::json;

// A 16-bit id given as hex text ("30FA") or as a number.
std::uint16_t ReadId(const json& value, const char* key) {
    if (value.is_number_unsigned() || value.is_number_integer()) {
        const long long n = value.get<long long>();
        if (n < 0 || n > 0xFFFF)
            throw std::runtime_error(std::string(key) + " out of range");
        return static_cast<std::uint16_t>(n);
    }
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        std::size_t used = 0;
        const unsigned long n = std::stoul(text, &used, 16);
        if (used != text.size() || n > 0xFFFF)
            throw std::runtime_error(std::string(key) + " is not a 16-bit hex id");
        return static_cast<std::uint16_t>(n);
    }
    throw std::runtime_error(std::string(key) + " must be hex text or a number");
}

long long ReadInt(const json& object, const char* key, long long def, long long lo, long long hi) {
    auto it = object.find(key);
    if (it == object.end())
        return def;
    if (!it->is_number_integer() && !it->is_number_unsigned())
        throw std::runtime_error(std::string(key) + " must be an integer");
    const long long n = it->get<long long>();
    if (n < lo || n > hi)
        throw std::runtime_error(std::string(key) + " out of range");
    return n;
}

RegisterDeviceSpec ReadSpec(const json& e) {
    if (!e.is_object())
        throw std::runtime_error("a device must be an object");
    const std::string kind = e.value("kind", std::string("mouse"));
    const std::wstring product = win::Utf8ToWide(e.value("product", std::string()));
    const std::uint16_t pid = ReadId(e.at("pid"), "pid");
    RegisterDeviceSpec spec;
    if (kind == "mouse")
        spec = RegisterDeviceSpec::Mouse(pid, product);
    else if (kind == "keyboard")
        spec = RegisterDeviceSpec::Keyboard(pid, product);
    else if (kind == "pad")
        spec = RegisterDeviceSpec::Pad(pid, product);
    else
        throw std::runtime_error("unknown kind \"" + kind + "\"");
    if (e.contains("vid"))
        spec.vendorId = ReadId(e.at("vid"), "vid");
    spec.reportWord = static_cast<std::uint16_t>(ReadInt(e, "reportWord", 0, 0, 0xFFFF));
    spec.generation = static_cast<std::uint8_t>(ReadInt(e, "generation", 0, 0, 0xFF));
    spec.profile = static_cast<int>(ReadInt(e, "profile", 0, 0, 3));
    spec.inputReportLength = static_cast<std::uint16_t>(ReadInt(e, "inputReportLength", 64, 3, 1024));
    if (e.contains("serial") && e.at("serial").is_string())
        spec.serial = e.at("serial").get<std::string>();
    return spec;
}

// The "memory" blocks of an entry, checked whole before any is used.
std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>> ReadMemory(const json& e) {
    std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>> blocks;
    auto m = e.find("memory");
    if (m == e.end())
        return blocks;
    for (const json& block : m->get_ref<const json::array_t&>()) {
        const auto address = static_cast<std::uint16_t>(ReadInt(block, "address", 0, 0, 0xFFFF));
        std::vector<std::uint8_t> bytes;
        for (const json& b : block.at("bytes").get_ref<const json::array_t&>()) {
            const long long v = b.get<long long>();
            if (v < 0 || v > 0xFF)
                throw std::runtime_error("memory byte out of range");
            bytes.push_back(static_cast<std::uint8_t>(v));
        }
        if (address + bytes.size() > protocol::kRegisterSpace)
            throw std::runtime_error("memory block past the end of the register space");
        blocks.emplace_back(address, std::move(bytes));
    }
    return blocks;
}

} // namespace

hid::sim::MadeDevice MakeRegisterDeviceFromEntry(const json& entry) {
    const RegisterDeviceSpec spec = ReadSpec(entry);
    const auto blocks = ReadMemory(entry);
    auto device = std::make_shared<VirtualRegisterDevice>(spec);
    for (const auto& [address, bytes] : blocks)
        device->SetMemory(address, bytes);
    return {device->Description(), device};
}

void UseRegisterDevicesOnSim() {
    static std::once_flag once;
    std::call_once(once, [] { hid::sim::SetDeviceFactory(&MakeRegisterDeviceFromEntry); });
}
