/*
 * Builds the inputs the macro benchmarks load and drives the loops that let a window under test
 * run. ConfigText turns RealisticSteps for each macro into the store's step JSON, wraps it with
 * ids from GuidText in one group, and WriteConfig places the text at kConfigFile under a folder.
 * Pump alternates draining the program's message queue with one GTK turn until a predicate holds
 * or time runs out. FrameCounter connects to a window's GDK frame clock and holds `this` in that
 * connection, so it cannot be copied and must outlive the window's painting until its destructor
 * disconnects.
 */
#include "MacroBenchSupport.h"

#include <algorithm>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "macro/MacroStore.h"
#include "macro/MacroText.h"
#include "platform/dui/UIlib.h"
#include "platform/dui/gtk/GtkWindow.h"
#include "platform/win/AtomicFile.h"
#include "platform/win/MessageQueue.h"

namespace macrobench {

namespace {

std::string GuidText(unsigned group, unsigned index) {
    char text[40];
    // Group fills the first eight hex digits and index the last twelve, e.g. group 2, index 5
    // gives "00000002-1111-2222-3333-000000000005".
    std::snprintf(text, sizeof text, "%08X-1111-2222-3333-%012X", group, index);
    return text;
}

// A macro as a user records one: key presses and releases with delays, a
// few relative mouse moves.
MacroStepTable RealisticSteps(int seed) {
    MacroStepTable t;
    t.rptType = kLoopCount;
    t.macRpt = 1;
    for (int s = 0; s < kStepsPerMacro; ++s) {
        const auto i = static_cast<std::size_t>(s);
        // Steps 9, 19, 29 and 39 are moves, so numXY ends at 4 for 40 steps.
        if (s % 10 == 9) {
            t.macVal[i] = kStepMove;
            t.macSta[i] = kStateMoveRightDown;
            t.extVal[i] = {static_cast<std::uint16_t>(5 + s), static_cast<std::uint16_t>(3 + seed % 7)};
            ++t.numXY;
        } else {
            // Keys fall in 4..29, and steps 2k and 2k+1 share a key (s/2), e.g. seed 0: steps 2
            // and 3 both use 5.
            t.macVal[i] = static_cast<std::uint8_t>(4 + (seed + s / 2) % 26);
            t.macSta[i] = s % 2 == 0 ? kStatePress : kStateRelease;
        }
        // Delays stay within 20..169.
        t.macDly[i] = static_cast<std::uint16_t>(20 + (seed * 7 + s * 13) % 150);
    }
    t.num = kStepsPerMacro;
    return t;
}

} // namespace

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    // With an even count this takes the upper middle value, e.g. four values give index 2.
    return v[v.size() / 2];
}

const char* Verdict(bool met) {
    return met ? "met" : "missed";
}

std::string ConfigText(int macros) {
    nlohmann::json list = nlohmann::json::array();
    for (int m = 0; m < macros; ++m) {
        nlohmann::json data = nlohmann::json::object();
        MacroStore::WriteStepJson(RealisticSteps(m), data);
        list.push_back({{"MacroGuid", GuidText(2, static_cast<unsigned>(m))},
                        {"MacroName", TextToJsonUnits(L"Macro " + std::to_wstring(m + 1))},
                        {"BindKeys", 0},
                        {"macData", std::move(data)}});
    }
    nlohmann::json group = {{"GrpGuid", GuidText(1, 0)},
                            {"GrpName", TextToJsonUnits(L"Group")},
                            {"bEncrypt", 0},
                            {"MacroInfo", std::move(list)}};
    return nlohmann::json{{"MacroGrpInfo", nlohmann::json::array({std::move(group)})}}.dump();
}

void WriteConfig(const std::filesystem::path& folder, const std::string& text) {
    std::string why;
    // A failed write is only printed; the bench goes on with whatever file is there.
    if (!win::WriteFileAtomic(folder / kConfigFile, text, &why))
        std::printf("macro bench: %s\n", why.c_str());
}

bool Pump(const std::function<bool()>& done, std::chrono::seconds limit, double* longestStepMs) {
    const auto end = Clock::now() + limit;
    const auto timed = [longestStepMs](const auto& step) {
        const auto start = Clock::now();
        step();
        if (longestStepMs)
            *longestStepMs = std::max(
                *longestStepMs, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    };
    // The deadline is checked after a full pass, so one pass runs even when `done` never holds.
    while (!done()) {
        win::MSG msg;
        while (win::PeekMessage(msg))
            if (msg.message != win::WM_QUIT)
                timed([&] {
                    if (!DuiLib::CPaintManagerUI::TranslateMessage(&msg))
                        win::DispatchMessage(msg);
                });
        // Non-blocking turn: the loop polls rather than sleeps.
        timed([] { g_main_context_iteration(nullptr, FALSE); });
        if (Clock::now() > end)
            return false;
    }
    return true;
}

FrameCounter::FrameCounter(DuiLib::gtk::CGtkHost& host, win::HWND hwnd, std::function<bool()> shown)
    : m_shown(std::move(shown)) {
    // Without a window, widget or realized GdkWindow, m_clock stays null and framesShown stays 0.
    DuiLib::gtk::CGtkWindow* window = host.FindWindow(hwnd);
    GdkWindow* gdk =
        window && window->widget() ? gtk_widget_get_window(GTK_WIDGET(window->widget())) : nullptr;
    m_clock = gdk ? gdk_window_get_frame_clock(gdk) : nullptr;
    if (!m_clock)
        return;
    // The clock belongs to the window: held here until disconnected.
    g_object_ref(m_clock);
    // The unary + turns the capture-free lambda into the plain function pointer G_CALLBACK needs.
    m_handler = g_signal_connect(m_clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer self) {
                                     auto* me = static_cast<FrameCounter*>(self);
                                     if (me->m_shown())
                                         ++me->framesShown;
                                 }),
                                 this);
}

FrameCounter::~FrameCounter() {
    if (m_clock) {
        g_signal_handler_disconnect(m_clock, m_handler);
        g_object_unref(m_clock);
    }
}

} // namespace macrobench
