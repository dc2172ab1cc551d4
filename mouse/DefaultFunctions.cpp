#include "mouse/DefaultFunctions.h"

#include <climits>
#include <string>

#include "mouse/MouseConfigFile.h"
#include "platform/win/Debug.h"
#include "platform/win/Text.h"

namespace {

// The first code of the bindings: a macro of the store (50), the left-button
// macro as the settings model keeps it (60), a recorded key combination
// (100), the gun macros (150 + n).
constexpr int kFirstBindingCode = 50;

// A key entry the factory file does not name keeps this code.
constexpr int kNotInFile = INT_MIN;

} // namespace

bool IsStandaloneMouseFunction(int code) {
    return code >= 0 && code < kFirstBindingCode;
}

int DefaultMouseFunction(std::optional<int> factory, int featureDefault) {
    if (factory && IsStandaloneMouseFunction(*factory))
        return *factory;
    return IsStandaloneMouseFunction(featureDefault) ? featureDefault : 0;
}

bool ReadFactoryFunctions(MouseConfigData& record, const DuiLib::CDuiString& folder,
                          const EditionProfile& profile) {
    for (auto& profileFunctions : record.FactoryFunctions)
        profileFunctions.fill(std::nullopt);
    MouseConfigData factory;
    for (auto& list : factory.KeyLists)
        for (auto& [name, key] : list)
            key.Code = kNotInFile;
    const std::filesystem::path file =
        std::filesystem::path(win::WideToUtf8(folder.GetData())) / "Config" / "ResetMouseConfig.json";
    std::string error;
    if (!LoadMouseConfigFile(factory, file, profile, &error)) {
        win::OutputDebugStringA("the factory functions are not known: " + error + "\n");
        return false;
    }
    for (std::size_t p = 0; p < factory.KeyLists.size(); ++p) {
        for (const auto& [name, key] : factory.KeyLists[p]) {
            const int button = MouseKeyNumber(name);
            if (button >= 0 && button < kMouseUiKeys && key.Code != kNotInFile)
                record.FactoryFunctions[p][static_cast<std::size_t>(button)] = key.Code;
        }
    }
    return true;
}
