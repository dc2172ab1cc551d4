// Helpers of the macro tests: a prompt recorder and small JSON fixtures.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "macro/MacroPrompts.h"
#include "macro/MacroStore.h"

namespace macrotest {

// Records every prompt and answers with a fixed value.
class RecordingPrompts : public MacroPrompts {
public:
    int Show(const MacroPrompt& prompt) override {
        shown.push_back(prompt);
        return answer;
    }
    std::vector<MacroPrompt> shown;
    int answer = 1;
};

// A macData object of an empty step table.
inline nlohmann::json EmptyMacData() {
    nlohmann::json data = nlohmann::json::object();
    MacroStore::WriteStepJson(MacroStepTable{}, data);
    return data;
}

inline nlohmann::json MacroJson(const std::string& guid, std::vector<int> name) {
    return {{"MacroGuid", guid}, {"MacroName", name}, {"macData", EmptyMacData()}};
}

// Field by field (the record has a padding byte).
inline bool SameTable(const MacroStepTable& a, const MacroStepTable& b) {
    nlohmann::json ja = nlohmann::json::object(), jb = nlohmann::json::object();
    MacroStore::WriteStepJson(a, ja);
    MacroStore::WriteStepJson(b, jb);
    return ja == jb && a.reservedHead == b.reservedHead && a.numExt == b.numExt &&
           a.reservedTail == b.reservedTail && a.ledRecords == b.ledRecords && a.extRecords == b.extRecords;
}

inline const char* kConfigFile = "res/MacroDock/MacroData/macroConfig.json";

inline std::wstring Str(const DuiLib::CDuiString& s) {
    return std::wstring(s.GetData(), s.GetLength());
}

} // namespace macrotest
