// Macro files: read into the store or a list, the store copied (as the
// keyboard apply does) and everything written back.
#include "FuzzScratch.h"
#include "FuzzTargets.h"

#include "macro/MacroStore.h"

namespace fuzztargets {

namespace {

constexpr const char* kConfigFile = "res/MacroDock/MacroData/macroConfig.json";

void MacroConfig(std::string_view text) {
    WriteScratch(kConfigFile, text);
    const InScratch here;
    MacroStore store{EditionProfile::Of(CurrentEdition())};
    store.LoadMacroConfig();
    const MacroStore copy = store; // the keyboard apply takes a copy
    // The step texts of the first macros, as the editor lists them.
    for (std::size_t g = 0; g < copy.m_MacroGroups.size() && g < 4; ++g)
        for (std::size_t m = 0; m < copy.m_MacroGroups[g].Macros.size() && m < 4; ++m) {
            const MacroInfo& macro = store.SelectMacro(static_cast<int>(g), static_cast<int>(m));
            for (int s = 0; s < macro.MacData.num && s < kMacroMaxSteps; ++s)
                store.FormatStepText(s);
        }
    (void)store.SaveMacroConfig(); // a refused write is an answer too
    store.LoadMacroConfig();
}

void MacroList(std::string_view text) {
    const auto file = WriteScratch("PUBG.json", text);
    const auto macros = MacroStore::LoadMacroListJson(WidePath(file));
    (void)MacroStore::SaveMacroListJson(macros, WidePath(file));
}

void Combinations(std::string_view text) {
    const auto file = WriteScratch("ComboMac.json", text);
    const auto combos = MacroStore::LoadComboMacros(WidePath(file));
    (void)MacroStore::SaveComboMacros(WidePath(file), combos);
}

void LegacyFile(std::string_view text) {
    MacroStore store{EditionProfile::Of(CurrentEdition())};
    store.ParseDatMacros(WidePath(WriteScratch("Macros.dat", text)));
}

} // namespace

int MacroFiles(const std::uint8_t* data, std::size_t size) {
    const Input input = SplitInput(data, size);
    switch (input.choice % 4) {
    case 0:
        MacroConfig(input.file);
        break;
    case 1:
        MacroList(input.file);
        break;
    case 2:
        Combinations(input.file);
        break;
    default:
        LegacyFile(input.file);
        break;
    }
    ClearScratch();
    return 0;
}

} // namespace fuzztargets
