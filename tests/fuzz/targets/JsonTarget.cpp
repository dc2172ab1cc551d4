// JSON settings files and imports: each file read by its reader, and what
// the program writes back from it written.
#include "FuzzScratch.h"
#include "FuzzTargets.h"

#include "core/SettingsFile.h"
#include "device/DeviceCatalogue.h"
#include "device/VirtualDevicesFile.h"
#include "keyboard/KBConfigData.h"
#include "mouse/MouseApply4th.h"
#include "mouse/MouseConfigData.h"
#include "mouse/MouseConfigFile.h"
#include "multidevice/PadConfigData.h"
#include "multidevice/PublicLedConfigData.h"
#include "platform/hid/sim/SimBus.h"
#include "platform/hid/sim/SimDevicesFile.h"

namespace fuzztargets {

namespace {

// Writes the text to settings.json, and only when ReadJsonFile yields a document writes that same
// document back over the file; whether the write succeeds is ignored.
void AnySettingsFile(std::string_view text) {
    const auto file = WriteScratch("settings.json", text);
    if (const auto document = settingsfile::ReadJsonFile(file))
        (void)settingsfile::WriteJsonFile(file, *document); // a refused write is an answer too
}

// Reads the one input twice: first loaded straight into a record that feeds the model, then
// imported into MouseConfig.json; only when the import reports success is the written file loaded
// again into the imported record.
void MouseSettings(std::string_view text) {
    const auto source = WriteScratch("in.Mouse.Config", text);
    const auto config = ScratchFolder() / "MouseConfig.json";
    MouseConfigData record;
    LoadMouseConfigFile(record, source, EditionProfile::Of(CurrentEdition()));
    MouseApply4th model{EditionProfile::Of(CurrentEdition())};
    model.LoadFromConfig(record);
    MouseConfigData imported;
    if (ImportMouseConfigFile(imported, source, config, EditionProfile::Of(CurrentEdition())))
        LoadMouseConfigFile(imported, config, EditionProfile::Of(CurrentEdition()));
}

void KeyboardSettings(std::string_view text) {
    const std::filesystem::path dock = ScratchFolder() / "Dock";
    // The same text becomes both KBconfig.json and ExtKeys.json in Dock/Config, so every JSON
    // reader below gets the fuzzed bytes.
    WriteScratch("Dock/Config/KBconfig.json", text);
    WriteScratch("Dock/Config/ExtKeys.json", text);
    // The calls run in a fixed order on one object, and each later step works on what the earlier
    // ones left in it.
    KBConfigData config;
    config.InitMacroCodes();
    config.ReadKeyMapIni(WidePath(dock));
    config.InitKeyTable();
    config.ReadKeyJson(WidePath(dock));
    config.AssignKeyPositions();
    config.ReadFnIni(WidePath(dock));
    config.SetFnDefaults();
    config.ApplyFnDefaultValues();
    config.ReadOtherKeyJson(WidePath(dock));
    config.ReadMainLedJson(WidePath(dock / "Config" / "KBconfig.json"));
    (void)config.SaveJson(WidePath(dock / "Config" / "KBconfig.json"));
    KBConfigData other;
    other.LoadKBConfigJson(WidePath(dock));
}

// One text is written to two files, and each is loaded and then saved back to the same path.
void LightingSettings(std::string_view text) {
    const auto pad = WriteScratch("Padconfig.json", text);
    PadConfigData padData;
    padData.LoadPadConfig(pad);
    (void)padData.SavePadConfig(pad);
    const auto shared = WriteScratch("PublicLedconfig.json", text);
    PublicLedConfigData sharedData;
    sharedData.LoadPublicLedConfig(shared);
    (void)sharedData.SavePublicLedConfig(shared);
}

void Catalogue(std::string_view text) {
    std::string error;
    std::vector<std::string> warnings;
    // The same error string and warnings list are passed to both calls, so the file read starts
    // with whatever the in-memory parse left in them.
    ParseDeviceCatalogue(text, &error, &warnings);
    ReadDeviceCatalogue(WriteScratch("Ndevice.json", text), &error, &warnings);
}

void KeyNames(std::string_view text) {
    const auto file = WriteScratch("LanguageText.json", text);
    // Key names are loaded only from text that ReadJsonFile accepts as a document.
    if (const auto document = settingsfile::ReadJsonFile(file)) {
        MouseConfigData record;
        record.LoadKeyNames(*document);
    }
}

void SimDevices(std::string_view text) {
    // A fresh bus for each input, so no device stays over from an earlier run;
    // MakeRegisterDeviceFromEntry turns each entry into a device.
    hid::sim::Bus bus;
    std::string error;
    hid::sim::LoadDevices(bus, WriteScratch("sim-devices.json", text), MakeRegisterDeviceFromEntry, {},
                          &error);
}

} // namespace

int JsonFiles(const std::uint8_t* data, std::size_t size) {
    const Input input = SplitInput(data, size);
    // The choice picks one reader; for example a choice of 9 gives 9 % 7 = 2, which runs
    // KeyboardSettings, and a remainder of 6 runs SimDevices.
    switch (input.choice % 7) {
    case 0:
        AnySettingsFile(input.file);
        break;
    case 1:
        MouseSettings(input.file);
        break;
    case 2:
        KeyboardSettings(input.file);
        break;
    case 3:
        LightingSettings(input.file);
        break;
    case 4:
        Catalogue(input.file);
        break;
    case 5:
        KeyNames(input.file);
        break;
    default:
        SimDevices(input.file);
        break;
    }
    // Runs after every branch, whichever reader was chosen.
    ClearScratch();
    return 0;
}

} // namespace fuzztargets
