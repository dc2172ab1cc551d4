// Language files: read whole, laid over another (Wrenfold's own texts over
// the shared file), every section looked up, and each text used as the
// version window's pattern (the one text with "%s" in it).
#include "FuzzScratch.h"
#include "FuzzTargets.h"

#include "shell/VersionFiles.h"
#include "uikit/Language.h"

namespace fuzztargets {

int LanguageFiles(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto file = WriteScratch("Language/lan_en.ini", bytes);
    LanguageTexts shared = LanguageTexts::Load(file);
    const LanguageTexts own = LanguageTexts::Load(file);
    shared.LayOver(own);
    for (const wchar_t* name : {L"OthersUI", L"MacroUI", L"MacroPopUI", L"MouseUI", L"Mouse", L"Macro",
                                L"KeyboardUI", L"KeyboardPopUI", L"Keyboard", L"PadUI", L"Pad", L"PublicLedUI",
                                L"PublicLed", L"Other"})
        if (const TextTable* table = shared.Section(name))
            for (std::size_t i = 0; i < table->size(); ++i) {
                const TextPair& pair = (*table)[i];
                if (i < 16) // a lookup walks the table
                    (void)FindText(*table, pair.key.str());
                (void)FormatVersionLine(pair.text.str(), L"1.0.0", L"2.0.0");
            }
    ClearScratch();
    return 0;
}

} // namespace fuzztargets
