// What the journey files name alike: the support's types by their short
// names, the demo line's mouse, the main windows' classes, the macro store
// of the program folder, and the small readings of files and windows that
// several journeys make.
#pragma once

#include "journeys/JourneySupport.h"

#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using journey::Journey;
using journey::Memories;
using journey::Program;
using journey::ReadText;
using journey::ScreenRect;
using journey::UiControl;
using journey::UiTree;
using journey::UiWindow;

// The VX4 of the demo line, by its serial.
inline constexpr const char* kMouse = "DEMO-VX4";
// The main windows' classes.
inline constexpr const char* kBrislingMain = "K317MainWnd";
inline constexpr const char* kWrenfoldMain = "MainWnd";
// The macro store, relative to the program folder (and to the source tree).
inline constexpr const char* kMacroConfig = "res/MacroDock/MacroData/macroConfig.json";

// A JSON file (discarded, is_discarded(), when it is missing or not JSON).
inline nlohmann::json ReadJson(const fs::path& file) {
    return nlohmann::json::parse(ReadText(file), nullptr, false);
}

// The demo line with one device (by serial) that hangs in its register writes.
inline std::string DevicesWithHanging(const std::string& serial) {
    nlohmann::json devices = ReadJson(fs::path(SOURCE_ROOT) / "res/sim-devices.json");
    for (auto& device : devices["devices"])
        if (device["serial"] == serial)
            device["stallWrites"] = true;
    return devices.dump();
}

// A program's shipped Set.ini with another language (0 Simplified Chinese,
// 1 English): its "Language" and, where it has one, its "curLanguageOpt".
inline std::string ShippedSetIni(Program program, int language) {
    std::string text =
        ReadText(fs::path(SOURCE_ROOT) / (program == Program::Wrenfold ? "res-wrenfold" : "res") / "Set.ini");
    for (const std::string key : {"Language=", "curLanguageOpt="}) {
        const std::size_t at = text.find("\n" + key);
        if (at == std::string::npos)
            continue;
        const std::size_t value = at + 1 + key.size();
        text.replace(value, text.find('\n', value) - value, std::to_string(language));
    }
    return text;
}

// A value of a shipped language file (res/Language/<file>), as the program
// shows it ("" when it is missing).
inline std::string ShippedText(const char* file, const std::string& section, const std::string& key) {
    std::istringstream in(ReadText(fs::path(SOURCE_ROOT) / "res/Language" / file));
    std::string line;
    std::string current;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.front() == '[') {
            current = line.substr(1, line.find(']') - 1);
        } else if (current == section && line.rfind(key + "=", 0) == 0) {
            return line.substr(key.size() + 1);
        }
    }
    return {};
}

// A shipped text with its "%s" places filled in order.
inline std::string Filled(std::string pattern, std::initializer_list<std::string> values) {
    std::size_t at = 0;
    for (const std::string& value : values) {
        at = pattern.find("%s", at);
        if (at == std::string::npos)
            break;
        pattern.replace(at, 2, value);
        at += value.size();
    }
    return pattern;
}

// The text of a visible control of the first visible window of the class.
inline std::string TextOf(const UiTree& tree, const std::string& windowClass, const std::string& name) {
    const UiWindow* window = tree.Window(windowClass);
    const UiControl* control = window ? window->Find(name) : nullptr;
    return control ? control->text : std::string("<not shown>");
}

inline bool Overlap(const ScreenRect& a, const ScreenRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// "Brisling" or "Wrenfold": a journey's name for its program parameter.
inline std::string ProgramName(const ::testing::TestParamInfo<Program>& info) {
    return info.param == Program::Wrenfold ? "Wrenfold" : "Brisling";
}
