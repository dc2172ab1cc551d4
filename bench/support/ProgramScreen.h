// What the benchmarks that start the real programs as processes share to
// drive them as a person would: what the program shows, asked of its
// inspection socket (DUI_INSPECT_SOCKET), and clicks through XTest on a
// display connection of the benchmark's own.
#pragma once

#include <X11/Xlib.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace benchscreen {

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int CentreX() const { return (left + right) / 2; }
    int CentreY() const { return (top + bottom) / 2; }
    bool Empty() const { return right <= left || bottom <= top; }
};

struct Shown {
    std::string cls, name, text;
    Rect rect;
    bool enabled = false;
    bool selected = false; // options and list items
};

// The visible controls of the visible windows, by window class.
using Screen = std::multimap<std::string, Shown>;

// What the program shows now; with `mainRect`, the rectangle of the
// window of class `mainClass` as well.
Screen Look(const std::filesystem::path& socket, const std::string& mainClass = {}, Rect* mainRect = nullptr);

// The control of that name in a window of that class, with a place on the
// screen.
std::optional<Shown> Named(const Screen& screen, const std::string& window, const std::string& name);

// The pointer moved to (x, y) of the screen, and a click of `button`
// (pressed and released) there.
void MoveTo(Display* display, int x, int y);
void Press(Display* display, unsigned button);
void Click(Display* display, int x, int y, unsigned button = 1);

} // namespace benchscreen
