// The virtual devices' state files: read by serial, and a device of the
// sim devices file powered up from one (then saving its memory back). The
// file ends with a CRC-32 of the rest; with the second choice the target
// appends the right one, so the fields behind it are reached too.
#include "FuzzScratch.h"
#include "FuzzTargets.h"

#include "device/VirtualDeviceState.h"
#include "device/VirtualDevicesFile.h"

#include <nlohmann/json.hpp>
#include <zlib.h>

#include <string>

namespace fuzztargets {

namespace {

constexpr const char* kSerial = "DEMO-1";

std::string WithCrc(std::string_view body) {
    const auto crc = static_cast<std::uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    std::string file(body);
    for (int i = 0; i < 4; ++i)
        file += static_cast<char>((crc >> (8 * i)) & 0xFF);
    return file;
}

void StateFile(std::string_view bytes) {
    const std::filesystem::path folder = ScratchFolder() / "state";
    WriteScratch(std::filesystem::path("state") / (std::string(kSerial) + ".state"), bytes);
    (void)StateSerials(folder);
    const StateRead read = ReadDeviceState(folder, kSerial);
    if (read.device) {
        std::string error;
        (void)WriteDeviceState(folder, *read.device, &error);
    }
    // A device of the line with that serial powers up from the file.
    for (const char* kind : {"mouse", "keyboard", "pad"}) {
        const nlohmann::json entry = {{"pid", 0x1441}, {"kind", kind}, {"product", "Zel_Qor-VX1"},
                                      {"serial", kSerial}};
        hid::sim::DeviceContext context;
        context.stateFolder = folder;
        context.warn = [](const std::string&) {};
        (void)MakeRegisterDeviceFromEntry(entry, context);
    }
}

} // namespace

int StateFiles(const std::uint8_t* data, std::size_t size) {
    const Input input = SplitInput(data, size);
    if (input.choice % 2 == 0)
        StateFile(input.file);
    else
        StateFile(WithCrc(input.file));
    ClearScratch();
    return 0;
}

} // namespace fuzztargets
