// What the macro benchmarks share: a macroConfig.json of one group of
// realistic macros, pumping the program's and GTK's messages, and counting
// the frames GTK paints for a window.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "platform/dui/gtk/GtkHost.h"
#include "platform/win/WindowTypes.h"

namespace macrobench {

using Clock = std::chrono::steady_clock;

inline constexpr char kConfigFile[] = "res/MacroDock/MacroData/macroConfig.json";
// Steps of each macro: key presses and releases, a few moves, delays
// (about 3.6 KB of JSON each).
inline constexpr int kStepsPerMacro = 40;

double Median(std::vector<double> v);
const char* Verdict(bool met);

// One group of `macros` macros, as compact JSON.
std::string ConfigText(int macros);
void WriteConfig(const std::filesystem::path& folder, const std::string& text);

// Dispatches the program's messages and runs GTK until `done` holds;
// false when `limit` passed first. `longestStepMs`, when given, is raised
// to the longest single dispatch (one message, or one turn of GTK).
bool Pump(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(60),
          double* longestStepMs = nullptr);

// Counts the frames GDK paints for a window while `shown` holds.
class FrameCounter {
public:
    FrameCounter(DuiLib::gtk::CGtkHost& host, win::HWND hwnd, std::function<bool()> shown);
    ~FrameCounter();
    FrameCounter(const FrameCounter&) = delete;
    FrameCounter& operator=(const FrameCounter&) = delete;
    int framesShown = 0;

private:
    std::function<bool()> m_shown;
    GdkFrameClock* m_clock = nullptr;
    gulong m_handler = 0;
};

} // namespace macrobench
