// Helpers of the macro tests: a prompt recorder, a file-dialog answerer,
// small JSON fixtures and a store in a program folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "macro/MacroPrompts.h"
#include "macro/MacroStore.h"
#include "platform/win/Desktop.h"
#include "support/EditionProfiles.h"
#include "support/ScopedTempDir.h"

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

// Answers the file dialogs in order (an empty answer cancels) and keeps
// the requests.
class DialogAnswers : public win::DesktopServices {
public:
    win::POINT GetCursorPos() override { return {}; }
    win::RECT GetWorkArea() override { return {0, 0, 1920, 1080}; }
    win::UINT GetDoubleClickTime() override { return 500; }
    std::optional<std::wstring> FileDialog(const win::FileDialogRequest& request) override {
        requests.push_back(request);
        if (answers.empty())
            return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
    int MessageBox(win::HWND, const std::wstring&, const std::wstring&, win::UINT) override { return 1; }

    std::deque<std::optional<std::wstring>> answers;
    std::vector<win::FileDialogRequest> requests;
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

// A store whose program folder is the test's own temporary folder.
class StoreInFolder : public ::testing::Test {
protected:
    // A file below the program folder, as bytes ("" when missing).
    std::string Read(const std::filesystem::path& file) const {
        return testsupport::ScopedTempDir::Read(dir.path() / file);
    }
    std::string ReadConfig() const { return Read(kConfigFile); }

    testsupport::ScopedTempDir dir{true};
    MacroStore store{testsupport::CurrentProfile()};
};

// One legacy macro record: 8883 fields of three characters.
class Record {
public:
    Record() : fields_(8883, 0) {}
    Record& Set(int field, int value) {
        fields_[static_cast<std::size_t>(field)] = value;
        return *this;
    }
    Record& Step(int s, int state, int vk, int first, int second, int delay) {
        const int b = 81 + 8 * s;
        Set(b, state).Set(b + 1, vk).Set(b + 2, first & 0xFF).Set(b + 3, first >> 8);
        Set(b + 4, second & 0xFF).Set(b + 5, second >> 8).Set(b + 6, delay & 0xFF).Set(b + 7, delay >> 8);
        return *this;
    }
    std::string Text() const {
        std::string text;
        char buffer[8];
        for (int value : fields_) {
            std::snprintf(buffer, sizeof buffer, "%03d", value);
            text += buffer;
        }
        return text;
    }

private:
    std::vector<int> fields_;
};

// A legacy file; `version` >= 0 writes [Init] DAT_VER.
inline std::string DatFile(const std::string& marker, int count, const std::vector<std::string>& records,
                           int version = -1) {
    std::string text = "[Init]\n";
    if (version >= 0)
        text += "DAT_VER=" + std::to_string(version) + "\n";
    text += "MacMd5=" + marker + "\n[Macros]\nmacroNum=" + std::to_string(count) + "\n";
    for (std::size_t i = 0; i < records.size(); ++i)
        text += std::to_string(i) + "=" + records[i] + "\n";
    return text;
}

} // namespace macrotest
