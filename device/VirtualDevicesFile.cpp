/*
 * Builds virtual register devices from JSON entries and registers that builder as the simulator's
 * device factory. Each entry is checked whole, its identity through ReadSpec and its memory blocks
 * through ReadMemory. Any bad value throws a runtime_error before a device exists. The device then
 * receives the entry's memory blocks. When the context names a state folder, it also receives its
 * saved state, provided the file's identity matches the entry. Otherwise it starts fresh, with a
 * warning unless it simply never saved.
 */
#include "device/VirtualDevicesFile.h"

#include <cstdio>
#include <mutex>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "device/VirtualDeviceState.h"
#include "platform/win/JsonNumber.h"
#include "platform/win/Text.h"

namespace {

using nlohmann::json;

// A 16-bit id given as hex text ("30FA") or as a number.
std::uint16_t ReadId(const json& value, const char* key) {
    // CheckedJsonNumber refuses numbers that do not fit 16 bits.
    if (value.is_number_unsigned() || value.is_number_integer()) {
        const auto n = win::CheckedJsonNumber<std::uint16_t>(value);
        if (!n)
            throw std::runtime_error(std::string(key) + " out of range");
        return *n;
    }
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        std::size_t used = 0;
        // Parsed as hex; used != size refuses trailing characters such as "30FAx", and n > 0xFFFF
        // refuses 10000.
        const unsigned long n = std::stoul(text, &used, 16);
        if (used != text.size() || n > 0xFFFF)
            throw std::runtime_error(std::string(key) + " is not a 16-bit hex id");
        return static_cast<std::uint16_t>(n);
    }
    throw std::runtime_error(std::string(key) + " must be hex text or a number");
}

// An absent key returns def without a range check; a present one must be an integer within lo..hi.
long long ReadInt(const json& object, const char* key, long long def, long long lo, long long hi) {
    auto it = object.find(key);
    if (it == object.end())
        return def;
    // Floats, booleans and text are refused even when they hold a whole number.
    if (!it->is_number_integer() && !it->is_number_unsigned())
        throw std::runtime_error(std::string(key) + " must be an integer");
    const auto n = win::CheckedJsonNumber<long long>(*it);
    if (!n || *n < lo || *n > hi)
        throw std::runtime_error(std::string(key) + " out of range");
    return *n;
}

// A HID string descriptor holds at most 126 characters; no text of an
// entry is longer.
constexpr std::size_t kMaxText = 126;

// The text of `key`, or `def` when the entry has none.
std::string ReadText(const json& object, const char* key, std::string def) {
    const auto it = object.find(key);
    if (it == object.end())
        return def;
    if (!it->is_string())
        throw std::runtime_error(std::string(key) + " must be text");
    const std::string& text = it->get_ref<const std::string&>();
    // Four bytes at most per character: longer text is too long unread.
    if (text.size() > 4 * kMaxText || win::Utf8ToWide(text).size() > kMaxText)
        throw std::runtime_error(std::string(key) + " is longer than " + std::to_string(kMaxText) +
                                 " characters");
    return text;
}

RegisterDeviceSpec ReadSpec(const json& e) {
    if (!e.is_object())
        throw std::runtime_error("a device must be an object");
    // Kind defaults to "mouse" and product to empty text.
    const std::string kind = ReadText(e, "kind", "mouse");
    const std::wstring product = win::Utf8ToWide(ReadText(e, "product", std::string()));
    // at throws when the entry has no pid, which makes pid the one required key.
    const std::uint16_t pid = ReadId(e.at("pid"), "pid");
    RegisterDeviceSpec spec;
    // The kind picks a preset, and the keys read after this line overwrite fields of that preset.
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
    // These fields are assigned whether or not the key is present, so an absent key sets the
    // default given here, not the preset's value.
    spec.reportWord = static_cast<std::uint16_t>(ReadInt(e, "reportWord", 0, 0, 0xFFFF));
    spec.generation = static_cast<std::uint8_t>(ReadInt(e, "generation", 0, 0, 0xFF));
    spec.profile = static_cast<int>(ReadInt(e, "profile", 0, 0, 3));
    // An absent length gives 64; a given one must lie between 3 and 1024.
    spec.inputReportLength = static_cast<std::uint16_t>(ReadInt(e, "inputReportLength", 64, 3, 1024));
    if (auto it = e.find("refuseWrites"); it != e.end()) {
        if (!it->is_boolean())
            throw std::runtime_error("refuseWrites must be true or false");
        spec.refuseWrites = it->get<bool>();
    }
    if (auto it = e.find("stallWrites"); it != e.end()) {
        if (!it->is_boolean())
            throw std::runtime_error("stallWrites must be true or false");
        spec.stallWrites = it->get<bool>();
    }
    // A serial that is not text is passed over rather than refused.
    if (e.contains("serial") && e.at("serial").is_string()) {
        spec.serial = ReadText(e, "serial", std::string());
        // The serial becomes a file name in the state folder, so it must be a single plain path
        // component.
        if (!IsStateSerial(spec.serial))
            throw std::runtime_error("serial \"" + spec.serial + "\" must be a plain name (it names a file)");
    }
    return spec;
}

// The "memory" blocks of an entry, checked whole before any is used.
std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>> ReadMemory(const json& e) {
    std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>> blocks;
    auto m = e.find("memory");
    if (m == e.end())
        return blocks;
    // get_ref throws when "memory", or a block's "bytes", is not an array.
    for (const json& block : m->get_ref<const json::array_t&>()) {
        const auto address = static_cast<std::uint16_t>(ReadInt(block, "address", 0, 0, 0xFFFF));
        std::vector<std::uint8_t> bytes;
        for (const json& b : block.at("bytes").get_ref<const json::array_t&>()) {
            // Non-numbers and numbers outside 0 to 255 are both refused.
            const auto v = b.is_number() ? win::CheckedJsonNumber<std::uint8_t>(b) : std::nullopt;
            if (!v)
                throw std::runtime_error("memory bytes must be numbers from 0 to 255");
            bytes.push_back(*v);
        }
        // A block may end exactly at the end of the register space; one byte more is refused.
        if (address + bytes.size() > protocol::kRegisterSpace)
            throw std::runtime_error("memory block past the end of the register space");
        blocks.emplace_back(address, std::move(bytes));
    }
    return blocks;
}

// "30FA:1441 mouse "Zel_Qor-VX4"" for messages.
std::string Describe(const RegisterDeviceSpec& s) {
    // Holds the nine characters of "XXXX:XXXX" plus the terminator.
    char ids[16];
    std::snprintf(ids, sizeof ids, "%04X:%04X", s.vendorId, s.productId);
    return std::string(ids) + " " + KindName(s.ordinary) + " \"" + win::WideToUtf8(s.product) + "\"";
}

// Serial and profile are not compared: the serial already chose the file, and the profile is part
// of the saved state.
bool SameIdentity(const RegisterDeviceSpec& a, const RegisterDeviceSpec& b) {
    return a.vendorId == b.vendorId && a.productId == b.productId && a.ordinary == b.ordinary &&
           a.product == b.product && a.reportWord == b.reportWord && a.generation == b.generation;
}

// Powers the device up with its saved state, or says why it starts fresh.
void RestoreState(VirtualRegisterDevice& device, const RegisterDeviceSpec& spec,
                  const hid::sim::DeviceContext& context) {
    // Warnings are dropped when the context has no callback.
    const auto warn = [&](const std::string& message) {
        if (context.warn)
            context.warn(message);
    };
    // Returns before KeepStateIn, so a device without a serial is never given the state folder.
    if (spec.serial.empty()) {
        warn("device " + Describe(spec) + " has no serial: what it saves is not kept");
        return;
    }
    const StateRead read = ReadDeviceState(context.stateFolder, spec.serial);
    // A device that never saved starts fresh as a matter of course; only a
    // state file that cannot be used is news.
    if (!read.device) {
        if (!read.missing)
            warn("device " + spec.serial + " starts fresh: " + read.problem);
    } else if (!SameIdentity(read.device->identity, spec))
        warn("device " + spec.serial + " starts fresh: its state was saved by " +
             Describe(read.device->identity) + ", not " + Describe(spec));
    else
        device.Restore(read.device->memory, read.device->identity.profile);
    // Also reached on a fresh start, so the device gets the folder whether or not it restored
    // anything.
    device.KeepStateIn(context.stateFolder, context.warn);
}

} // namespace

hid::sim::MadeDevice MakeRegisterDeviceFromEntry(const json& entry, const hid::sim::DeviceContext& context) {
    // Both parts are parsed before the device is made, so a bad entry throws with no device built.
    const RegisterDeviceSpec spec = ReadSpec(entry);
    const auto blocks = ReadMemory(entry);
    auto device = std::make_shared<VirtualRegisterDevice>(spec);
    for (const auto& [address, bytes] : blocks)
        device->SetMemory(address, bytes);
    // State is restored only when a folder is configured, and after the memory blocks.
    if (!context.stateFolder.empty())
        RestoreState(*device, spec, context);
    return {device->Description(), device};
}

void UseRegisterDevicesOnSim() {
    // call_once makes the factory be set only once, even when called from several threads.
    static std::once_flag once;
    std::call_once(once, [] { hid::sim::SetDeviceFactory(&MakeRegisterDeviceFromEntry); });
}
