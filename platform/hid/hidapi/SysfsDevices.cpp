/*
 * Reads hidraw nodes from sysfs. Nodes lists /sys/class/hidraw. Node resolves a name's device link
 * to the HID device folder, then takes the vendor and product ids from its uevent, the report
 * descriptor bytes, and the product string and path of the nearest ancestor folder that holds
 * idVendor. A node whose link cannot be resolved, or whose uevent has no HID_ID line, yields
 * nothing, and callers skip it.
 */
#include "platform/hid/hidapi/SysfsDevices.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/win/Text.h"

namespace hid::hidapi {

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& file) {
    // A file that cannot be opened reads as an empty string. Trailing newlines and carriage
    // returns are cut so that sysfs values convert as plain text.
    std::ifstream in(file, std::ios::binary);
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}

std::vector<std::uint8_t> ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// HID_ID=0003:0000VVVV:0000PPPP (bus, vendor, product) from the HID device's uevent.
bool ReadIds(const fs::path& hidDevice, std::uint16_t* vid, std::uint16_t* pid) {
    std::istringstream uevent(ReadText(hidDevice / "uevent"));
    std::string line;
    while (std::getline(uevent, line)) {
        unsigned bus = 0, v = 0, p = 0;
        // The first HID_ID line that parses wins. Only the low 16 bits of each field are kept, so
        // 0000046D becomes 0x046D. The bus value is read and then dropped.
        if (std::sscanf(line.c_str(), "HID_ID=%x:%x:%x", &bus, &v, &p) == 3) {
            *vid = static_cast<std::uint16_t>(v);
            *pid = static_cast<std::uint16_t>(p);
            return true;
        }
    }
    return false;
}

// The USB device above a HID device (the folder with idVendor), or the HID
// device's parent for other buses.
fs::path PhysicalDevice(const fs::path& hidDevice) {
    std::error_code ec;
    // An error from exists counts as absent, so folders that cannot be checked are passed over
    // instead of throwing.
    for (fs::path p = hidDevice.parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path())
        if (fs::exists(p / "idVendor", ec))
            return p;
    return hidDevice.parent_path();
}

class SysfsTree : public NodeTree {
public:
    std::vector<std::string> Nodes() override {
        std::vector<std::string> names;
        std::error_code ec;
        // Because an error code is passed, a missing /sys/class/hidraw gives an empty list rather
        // than an exception.
        for (const auto& entry : fs::directory_iterator("/sys/class/hidraw", ec))
            names.push_back(entry.path().filename().string());
        return names;
    }

    std::optional<NodeFacts> Node(const std::string& name) override {
        std::error_code ec;
        // canonical follows the device symlink to the real folder, so that PhysicalDevice climbs
        // the real bus hierarchy and not the class links.
        const fs::path hidDevice = fs::canonical(fs::path("/sys/class/hidraw") / name / "device", ec);
        if (ec)
            return std::nullopt;
        NodeFacts facts;
        if (!ReadIds(hidDevice, &facts.vendorId, &facts.productId))
            return std::nullopt;
        const fs::path physical = PhysicalDevice(hidDevice);
        facts.devicePath = "/dev/" + name;
        facts.physicalDevice = physical.string();
        facts.product = win::Utf8ToWide(ReadText(physical / "product"));
        facts.reportDescriptor = ReadBytes(hidDevice / "report_descriptor");
        return facts;
    }
};

} // namespace

std::shared_ptr<NodeTree> MakeSysfsTree() {
    return std::make_shared<SysfsTree>();
}

} // namespace hid::hidapi
