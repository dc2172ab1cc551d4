/*
 * Reads what a running program shows and drives it with synthetic input. Look sends "tree" to the
 * inspection socket and flattens the JSON reply into a multimap from window class to each visible
 * control of each visible window. Named picks a control out of that map. MoveTo, Press and Click
 * send XTest events on the caller's display connection and flush them.
 */
#include "ProgramScreen.h"

#include <X11/extensions/XTest.h>

#include <nlohmann/json.hpp>

#include "support/ProgramSocket.h"

namespace benchscreen {

namespace {

using nlohmann::json;

Rect ReadRect(const json& r) {
    // Anything but a four-element array yields an all-zero rect, which Empty reports as empty, so
    // Named skips it.
    if (!r.is_array() || r.size() != 4)
        return {};
    return {r[0].get<int>(), r[1].get<int>(), r[2].get<int>(), r[3].get<int>()};
}

} // namespace

Screen Look(const std::filesystem::path& socket, const std::string& mainClass, Rect* mainRect) {
    Screen screen;
    // Parsing without exceptions turns a malformed reply into a discarded value, which returns an
    // empty screen.
    const json doc = json::parse(testsupport::AskSocket(socket, "tree\n"), nullptr, false);
    if (doc.is_discarded() || !doc.contains("windows"))
        return screen;
    for (const json& w : doc.at("windows")) {
        if (!w.value("visible", false))
            continue;
        const std::string window = w.value("class", "");
        // mainRect is written only for a visible window of mainClass; if several match, the last
        // one wins, and if none match it is left unchanged.
        if (mainRect && window == mainClass)
            *mainRect = ReadRect(w.value("rect", json()));
        for (const json& c : w.at("controls"))
            if (c.value("visible", false))
                screen.emplace(window, Shown{c.value("class", ""), c.value("name", ""), c.value("text", ""),
                                             ReadRect(c.value("rect", json())), c.value("enabled", false),
                                             c.value("selected", false)});
    }
    return screen;
}

std::optional<Shown> Named(const Screen& screen, const std::string& window, const std::string& name) {
    const auto [from, to] = screen.equal_range(window);
    // This returns the first match in insertion order among that window's controls; a control with
    // an empty rect is passed over.
    for (auto it = from; it != to; ++it)
        if (it->second.name == name && !it->second.rect.Empty())
            return it->second;
    return std::nullopt;
}

void MoveTo(Display* display, int x, int y) {
    XTestFakeMotionEvent(display, DefaultScreen(display), x, y, 0);
    XFlush(display);
}

void Press(Display* display, unsigned button) {
    // The press and release use zero delay, and XFlush sends both at once.
    XTestFakeButtonEvent(display, button, True, 0);
    XTestFakeButtonEvent(display, button, False, 0);
    XFlush(display);
}

void Click(Display* display, int x, int y, unsigned button) {
    MoveTo(display, x, y);
    Press(display, button);
}

} // namespace benchscreen
