// Names of the button function codes, from the language file's
// "MouseFunctionText" object: code -> (list name, name shown on the button).
#include <iostream>

#include "mouse/DefaultFunctions.h"
#include "mouse/MouseConfigData.h"
#include "platform/win/Text.h"

namespace {
const wchar_t* const kUnknownKey = L"Unknown Key";
}

void MouseConfigData::LoadKeyNames(const nlohmann::json& languageDoc, KeyNameLanguage language) {
    // The list name sits at index first and the shown name two further on.
    const std::size_t first = language == KeyNameLanguage::Chinese ? 0 : 1;
    // A missing table, a non-array entry, a short array or a non-string text throws and ends the
    // load there. Names added before the throw stay; the rest fall back to Unknown Key.
    try {
        const auto& table = languageDoc.at("MouseFunctionText");
        if (!table.is_object())
            throw std::runtime_error("MouseFunctionText is not an object");
        for (const auto& [key, value] : table.items()) {
            // The object key is the code as text, so a key with no leading digits reads as code 0.
            const int code = LeadingInt(win::Utf8ToWide(key));
            DuiLib::CDuiString name(win::Utf8ToWide(value.at(first).get<std::string>()).c_str());
            DuiLib::CDuiString show(win::Utf8ToWide(value.at(first + 2).get<std::string>()).c_str());
            // emplace keeps an entry already present, so a later load does not replace the names
            // of a code, and two keys that read as the same code keep the first.
            KeyNames.emplace(code, std::make_pair(name, show));
        }
    } catch (const std::exception& e) {
        // The error goes to standard output only; the caller gets no result.
        std::cout << e.what() << std::endl;
    }
}

void MouseConfigData::RefreshKeyNames() {
    for (std::size_t p = 0; p < KeyLists.size(); ++p) {
        for (auto& [name, key] : KeyLists[p]) {
            // Captions follow the current KeyNames, so this is meant to run after LoadKeyNames.
            key.Caption = GetKeyShowName(key.Code);
            const int button = MouseKeyNumber(name);
            if (button < 0 || button >= kMouseUiKeys) {
                // A name that is not a button control, or is past button 12, gets no default
                // function.
                key.DefFunc = 0;
                continue;
            }
            // Button 12 has no K_DEF entry: its feature-file default is 0.
            const int featureDefault =
                button < kMouseMappedKeys ? K_DEF[static_cast<std::size_t>(button)] : 0;
            key.DefFunc =
                DefaultMouseFunction(FactoryFunctions[p][static_cast<std::size_t>(button)], featureDefault);
        }
    }
}

DuiLib::CDuiString MouseConfigData::GetKeyName(int code) const {
    const auto it = KeyNames.find(code);
    return it == KeyNames.end() ? DuiLib::CDuiString(kUnknownKey) : it->second.first;
}

DuiLib::CDuiString MouseConfigData::GetKeyShowName(int code) const {
    const auto it = KeyNames.find(code);
    return it == KeyNames.end() ? DuiLib::CDuiString(kUnknownKey) : it->second.second;
}
