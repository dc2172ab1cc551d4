// Profile files: every section and key read back through the profile
// functions and one reading, a key written and read again; and the readers
// of the device folders' INI files.
#include "FuzzScratch.h"
#include "FuzzTargets.h"

#include "keyboard/KBConfigData.h"
#include "mouse/MouseApply4th.h"
#include "mouse/MouseConfigData.h"
#include "multidevice/PadConfigData.h"
#include "multidevice/PublicLedApply.h"
#include "platform/win/Profile.h"

namespace fuzztargets {

namespace {

// Every key through one reading; the first keys also one by one (each
// such lookup reads the file again).
void ProfileFunctions(const std::filesystem::path& file) {
    const win::ProfileSnapshot once(file);
    int single = 0;
    for (const std::wstring& section : win::GetPrivateProfileSectionNames(file)) {
        for (const auto& [key, value] : win::GetPrivateProfileSection(section, file)) {
            (void)value;
            if (++single <= 8)
                win::GetPrivateProfileString(section, key, L"default", file);
            once.GetInt(section, key, -1);
        }
        once.GetSectionValues(section);
    }
    win::WritePrivateProfileString(L"Fuzz", L"Key", std::wstring_view(L"value"), file);
    win::WritePrivateProfileString(L"Set", L"Language", std::nullopt, file);
    win::GetPrivateProfileInt(L"Fuzz", L"Key", 0, file);
}

} // namespace

int IniFiles(const std::uint8_t* data, std::size_t size) {
    const Input input = SplitInput(data, size);
    const std::filesystem::path dock = ScratchFolder() / "Dock";
    switch (input.choice % 4) {
    case 0:
        ProfileFunctions(WriteScratch("Set.ini", input.file));
        break;
    case 1: {
        WriteScratch("Dock/Config/DeviceFeature.ini", input.file);
        MouseConfigData config;
        if (config.ReadDeviceFeature(WidePath(dock), EditionProfile::Of(CurrentEdition()))) {
            MouseApply4th model{EditionProfile::Of(CurrentEdition())};
            model.LoadFromConfig(config);
        }
        PublicLedApply shared{EditionProfile::Of(CurrentEdition())};
        shared.ReadLedNum(dock, DeviceKind::Mouse);
        break;
    }
    case 2: {
        WriteScratch("Dock/Config/KBconfig.ini", input.file);
        KBConfigData config;
        config.InitMacroCodes();
        config.ReadKeyMapIni(WidePath(dock));
        config.InitKeyTable();
        config.ResetProfileKeyMaps();
        config.AssignKeyPositions();
        config.ReadFnIni(WidePath(dock));
        config.SetFnDefaults();
        config.ApplyFnDefaultValues();
        break;
    }
    default:
        WriteScratch("Dock/Config/Setup.ini", input.file);
        WriteScratch("Dock/Config/Config.ini", input.file);
        PadConfigData::ReadBrightMax(dock);
        PublicLedApply shared{EditionProfile::Of(CurrentEdition())};
        shared.ReadLedNum(dock, DeviceKind::Keyboard);
        break;
    }
    ClearScratch();
    return 0;
}

} // namespace fuzztargets
