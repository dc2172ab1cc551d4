#include "platform/hid/hidapi/SysfsDevices.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/hid/ReportDescriptor.h"
#include "platform/win/Text.h"

namespace hid::hidapi {

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& file) {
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
    for (fs::path p = hidDevice.parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path())
        if (fs::exists(p / "idVendor", ec))
            return p;
    return hidDevice.parent_path();
}

} // namespace

std::vector<NodeInterface> InterfacesOfNode(const std::string& name) {
    std::vector<NodeInterface> out;
    std::error_code ec;
    const fs::path hidDevice = fs::canonical(fs::path("/sys/class/hidraw") / name / "device", ec);
    if (ec)
        return out;
    std::uint16_t vid = 0, pid = 0;
    if (!ReadIds(hidDevice, &vid, &pid))
        return out;
    const fs::path physical = PhysicalDevice(hidDevice);
    const std::wstring product = win::Utf8ToWide(ReadText(physical / "product"));
    const auto collections = ParseReportDescriptor(ReadBytes(hidDevice / "report_descriptor"));
    int index = 1;
    for (const Collection& c : collections) {
        NodeInterface ni;
        char path[200];
        std::snprintf(path, sizeof path,
                      "\\\\?\\HID#VID_%04X&PID_%04X&COL%02d#%s&%d#{4D1E55B2-F16F-11CF-88CB-001111000030}",
                      vid, pid, index, name.c_str(), index);
        ++index;
        ni.info.path = path;
        ni.info.deviceKey = physical.string();
        ni.info.vendorId = vid;
        ni.info.productId = pid;
        ni.info.product = product;
        ni.info.usagePage = c.usagePage;
        ni.info.usage = c.usage;
        ni.info.inputReportLength = c.inputReportLength;
        ni.info.outputReportLength = c.outputReportLength;
        ni.info.featureReportLength = c.featureReportLength;
        ni.node = "/dev/" + name;
        ni.inputReportIds = c.inputReportIds;
        out.push_back(std::move(ni));
    }
    return out;
}

std::vector<NodeInterface> AllInterfaces() {
    std::vector<NodeInterface> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/sys/class/hidraw", ec)) {
        auto more = InterfacesOfNode(entry.path().filename().string());
        out.insert(out.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
    return out;
}

} // namespace hid::hidapi
