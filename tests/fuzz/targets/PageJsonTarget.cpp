// The small JSON files the mouse page keeps beside a device's settings:
// led.json (the lighting modes the mouse offers; with the mode switches
// of the choice byte made to agree, as the page does for a device of the
// register-image protocol) and DpiColor.json (the colour picker's custom
// swatches). Each is read as the page reads it and written back from what
// was read; what was written must read back the same.
#include "FuzzScratch.h"
#include "FuzzTargets.h"

#include "mouse/ui/LedModeTable.h"
#include "uikit/DpiColorFile.h"

namespace fuzztargets {

namespace {

void LedModes(std::string_view text, int modeSwitches) {
    const auto file = WriteScratch("Config/led.json", text);
    LedModeTable table;
    if (ReadLedTable(file, table) != pagejson::ReadResult::Read)
        return;
    (void)SyncLedEnable(table, modeSwitches);
    if (!WriteLedTable(file, table))
        return; // a refused write keeps the old file, which is an answer too
    LedModeTable again;
    Require(ReadLedTable(file, again) == pagejson::ReadResult::Read && again == table,
            "led.json does not read back as it was written");
}

void CustomColours(std::string_view text) {
    const auto file = WriteScratch("Config/DpiColor.json", text);
    CustomColourMap colours;
    if (ReadDpiColorFile(file, colours) != pagejson::ReadResult::Read)
        return;
    if (!WriteDpiColorFile(file, colours))
        return;
    CustomColourMap again;
    Require(ReadDpiColorFile(file, again) == pagejson::ReadResult::Read && again == colours,
            "DpiColor.json does not read back as it was written");
}

} // namespace

int PageJsonFiles(const std::uint8_t* data, std::size_t size) {
    const Input input = SplitInput(data, size);
    // Bits 1 to 7 of the choice, repeated, stand for the 14 mode switches.
    const int half = input.choice >> 1;
    if (input.choice % 2 == 0)
        LedModes(input.file, half | (half << 7));
    else
        CustomColours(input.file);
    ClearScratch();
    return 0;
}

} // namespace fuzztargets
