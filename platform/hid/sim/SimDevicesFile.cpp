/*
 * Reads a JSON file of device entries, checks its shape, its device count and that serials are not
 * repeated, then hands each entry to the registered factory and adds the device it makes to the
 * bus. A read failure returns at once with "cannot open" and the reader's reason. Anything thrown
 * by the factory, the parser or the checks is caught and returned as one message led by the file
 * path.
 */
#include "platform/hid/sim/SimDevicesFile.h"

#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/win/AtomicFile.h"
#include "platform/win/JsonParse.h"

namespace hid::sim {

bool LoadDevices(Bus& bus, const std::filesystem::path& file, const DeviceFactory& factory,
                 const DeviceContext& context, std::string* error) {
    std::string reason;
    const auto text = win::ReadFileBytes(file, win::kMaxJsonBytes, &reason);
    if (!text) {
        if (error)
            *error = "cannot open " + reason;
        return false;
    }
    try {
        if (!factory)
            throw std::runtime_error("no device factory is registered");
        auto parsed = win::ParseJsonText(*text, &reason);
        if (!parsed)
            throw std::runtime_error(reason);
        const nlohmann::json doc = std::move(*parsed);
        // A top-level array is the list itself; otherwise at() throws when "devices" is missing,
        // and the catch below turns that into the message.
        const nlohmann::json& list = doc.is_array() ? doc : doc.at("devices");
        if (!list.is_array())
            throw std::runtime_error("\"devices\" must be an array");
        // Checked before any entry is made, so a file that names too many devices adds none.
        if (list.size() > kMaxSimDevices)
            throw std::runtime_error("names " + std::to_string(list.size()) + " devices, more than " +
                                     std::to_string(kMaxSimDevices));
        std::set<std::string> serials;
        for (const nlohmann::json& entry : list) {
            MadeDevice made = factory(entry, context);
            const std::string serial = made.description.serial;
            // Empty serials are not tracked, so several entries without one pass; a repeated
            // serial stops the loop but leaves the devices already added on the bus.
            if (!serial.empty() && !serials.insert(serial).second)
                throw std::runtime_error("the serial \"" + serial + "\" is used twice");
            bus.AddDevice(std::move(made));
        }
    } catch (const std::exception& ex) {
        if (error)
            *error = file.string() + ": " + ex.what();
        return false;
    }
    return true;
}

} // namespace hid::sim
