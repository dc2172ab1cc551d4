#include "platform/hid/sim/SimDevicesFile.h"

#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace hid::sim {

bool LoadDevices(Bus& bus, const std::filesystem::path& file, const DeviceFactory& factory,
                 std::string* error) {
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
        for (const nlohmann::json& entry : list)
            bus.AddDevice(factory(entry));
    } catch (const std::exception& ex) {
        if (error)
            *error = file.string() + ": " + ex.what();
        return false;
    }
    return true;
}

} // namespace hid::sim
