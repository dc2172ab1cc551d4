#include "platform/hid/sim/SimDevicesFile.h"

#include <fstream>
#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace hid::sim {

bool LoadDevices(Bus& bus, const std::filesystem::path& file, const DeviceFactory& factory,
                 const DeviceContext& context, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error)
            *error = "cannot open " + file.string();
        return false;
    }
    try {
        if (!factory)
            throw std::runtime_error("no device factory is registered");
        const nlohmann::json doc = nlohmann::json::parse(in);
        const nlohmann::json& list = doc.is_array() ? doc : doc.at("devices");
        if (!list.is_array())
            throw std::runtime_error("\"devices\" must be an array");
        std::set<std::string> serials;
        for (const nlohmann::json& entry : list) {
            MadeDevice made = factory(entry, context);
            const std::string serial = made.description.serial;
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
