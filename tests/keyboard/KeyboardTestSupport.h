// Helpers of the keyboard tests: a settings record built in code, a virtual
// keyboard opened for writing, and a sink that records an apply's progress.
#pragma once

#include <string>
#include <vector>

#include "core/Edition.h"
#include "device/ApplyProgress.h"
#include "device/FindDev.h"
#include "device/RegisterImage.h"
#include "keyboard/KBConfigData.h"
#include "macro/MacroStore.h"
#include "platform/hid/Hid.h"
#include "support/EditionProfiles.h"
#include "support/RegisterSim.h"
#include "support/ScopedEdition.h"

namespace kbtest {

// A record as the keyboard page loads it, from a matrix given in code:
// every fixed key, the extra keys given, the matrix positions given (all
// others 0), four profiles, the Fn template, seven black enabled colours.
inline KBConfigData MakeConfig(const std::vector<std::pair<std::wstring, int>>& matrix,
                               const ExtKeyMap& extKeys = {}) {
    KBConfigData config;
    config.InitMacroCodes();
    for (int r = 0; r < kKBMatrixRows; ++r)
        for (int c = 0; c < kKBMatrixColumns; ++c)
            config.m_KeyMatrix[DuiLib::CDuiString(std::to_wstring(r) + L"_" + std::to_wstring(c))] = 0;
    for (const auto& [place, code] : matrix)
        config.m_KeyMatrix[DuiLib::CDuiString(place)] = code;
    config.m_ExtKeys = extKeys;
    config.InitKeyTable();
    config.ResetProfileKeyMaps();
    config.AssignKeyPositions();
    config.SetFnDefaults();
    config.m_Colours.assign(kKBColourSlots, KBLedColour{1, 0xFF000000u});
    return config;
}

inline KBKeyItem& Key(KBConfigData& config, const wchar_t* name, int profile = 0) {
    return config.m_ProfileKeys.at(profile).at(name);
}

// Appends one step to a step table.
inline void AddStep(MacroStepTable& table, int code, int state, int delay, int x = 0, int y = 0) {
    const int j = table.num++;
    table.macVal[j] = static_cast<std::uint8_t>(code);
    table.macSta[j] = static_cast<std::uint8_t>(state);
    table.macDly[j] = static_cast<std::uint16_t>(delay);
    table.extVal[j] = {static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)};
}

// A store with one group "{G}" holding the given macros "{M0}", "{M1}", ...
inline MacroStore StoreWith(const std::vector<MacroStepTable>& tables) {
    MacroStore store{testsupport::CurrentProfile()};
    MacroGroup group;
    group.GrpGuid = L"{G}";
    for (std::size_t i = 0; i < tables.size(); ++i) {
        MacroInfo macro;
        macro.MacroGuid = DuiLib::CDuiString(L"{M" + std::to_wstring(i) + L"}");
        macro.MacData = tables[i];
        group.Macros.push_back(macro);
    }
    store.m_MacroGroups.push_back(group);
    return store;
}

// Binds a key of a profile to macro i of StoreWith's group through a code.
inline void Bind(KBConfigData& config, const wchar_t* key, int code, int macro, int profile = 0) {
    KBKeyItem& item = config.m_ProfileKeys.at(profile).at(key);
    item.code = code;
    item.grpGuid = L"{G}";
    item.macGuid = DuiLib::CDuiString(L"{M" + std::to_wstring(macro) + L"}");
}

struct RecordingSink : ApplyProgressSink {
    std::vector<int> percents;
    std::vector<ApplyResult> results;
    void OnApplyProgress(int percent) override { percents.push_back(percent); }
    void OnApplyFinished(ApplyResult result) override { results.push_back(result); }
};

// One virtual keyboard on a fresh bus, its write collection open and
// selected (g_hDevWr), in Wrenfold's edition while it lives.
class SimKeyboard {
public:
    explicit SimKeyboard(std::uint16_t baseAddress, const wchar_t* product = L"DemoKeyboard",
                         std::uint16_t pid = 0x1234) {
        auto spec = RegisterDeviceSpec::Keyboard(pid, product);
        spec.reportWord = baseAddress;
        id = sim.bus().AddDevice(spec);
        handle = hid::OpenInterface(sim.bus().InterfacePath(id, 0xFF01), hid::Access::Write);
        g_hDevWr = handle;
    }
    ~SimKeyboard() {
        g_hDevWr = hid::kInvalidHandle;
        hid::CloseHandle(handle);
    }
    SimKeyboard(const SimKeyboard&) = delete;
    SimKeyboard& operator=(const SimKeyboard&) = delete;

    testsupport::RegisterBus& bus() { return sim.bus(); }
    std::vector<std::vector<std::uint8_t>> Sent() {
        std::vector<std::vector<std::uint8_t>> sent;
        for (const auto& record : sim.bus().SetReports(id))
            sent.push_back(record.bytes);
        return sent;
    }
    std::uint8_t At(int address) {
        return sim.bus().Memory(id, static_cast<std::uint16_t>(address), 1).at(0);
    }

    testsupport::ScopedEdition edition{Edition::Wrenfold}; // Brisling again afterwards
    testsupport::RegisterSim sim;
    hid::sim::DeviceId id = 0;
    hid::Handle handle = hid::kInvalidHandle;
};

// The bytes of an image from an address on; -1 where the image holds none.
inline std::vector<int> ImageBytes(const RegisterImage& image, int from, int count) {
    std::vector<int> bytes;
    for (int a = from; a < from + count; ++a) {
        const auto found = image.find(static_cast<std::uint16_t>(a));
        bytes.push_back(found == image.end() ? -1 : found->second);
    }
    return bytes;
}

// Register address of a report of the register commands.
inline int ReportAddress(const std::vector<std::uint8_t>& report) {
    return report[4] | report[5] << 8;
}
inline bool IsCommand(const std::vector<std::uint8_t>& report, std::uint8_t command) {
    return report.size() >= 8 && report[1] == 0x18 && report[2] == command;
}

} // namespace kbtest
