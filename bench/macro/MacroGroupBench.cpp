// A group of 1,000 macros, three figures (the program is the first
// argument: "brisling", the default, or "wrenfold"):
//  (a) start: creating the program's main window (its pages as the program
//      makes them, on sim devices of the demo line) until GTK has drawn its
//      first frame with the device buttons, with a macroConfig.json of one
//      group of 1,000 macros, as a ratio to the same start with one macro;
//      in-process, interleaved rounds, medians (aim: at most 1.2);
//  (b) (brisling run) heap the macro store holds per macro: in use after
//      loading 1,000 macros minus in use after loading the same group
//      empty, over 1,000 (aim: at most 8 KB);
//  (c) (brisling run) cost of appending a row to a tree view that holds 100
//      rows and one that holds 10,000 (aim: flat, at most 2 x).
// The macros are realistic ones: 40 steps each (key presses and releases,
// a few mouse moves, delays), about 3.6 KB of JSON each.
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "BenchProgram.h"
#include "MacroBenchSupport.h"
#include "core/Edition.h"
#include "core/EditionProfile.h"
#include "device/FindDev.h"
#include "keyboard/ui/KeyboardPage.h"
#include "macro/MacroStore.h"
#include "macro/MacroText.h"
#include "macro/ui/MacroPage.h"
#include "mouse/ui/MousePage.h"
#include "multidevice/ui/PadUI.h"
#include "multidevice/ui/PublicLedUI.h"
#include "platform/dui/controls/Tree.h"
#include "platform/dui/gtk/GtkHost.h"
#include "platform/dui/gtk/GtkWindow.h"
#include "platform/win/AtomicFile.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/x11/X11Display.h"
#include "shell/K317MainWnd.h"
#include "shell/WrenfoldMainWnd.h"
#include "support/RegisterSim.h"
#include "support/ScopedTempDir.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMacros = 1000;
constexpr int kRounds = 7;

std::shared_ptr<DuiLib::gtk::CGtkHost> g_host;

using macrobench::Clock;
using macrobench::ConfigText;
using macrobench::FrameCounter;
using macrobench::Median;
using macrobench::Pump;
using macrobench::Verdict;
using macrobench::WriteConfig;

// ---- (b) heap per macro ---------------------------------------------------------------------

std::size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Heap a loaded store holds beyond the heap before it was made.
std::size_t StoreHeap(const fs::path& folder, const std::string& text) {
    WriteConfig(folder, text);
    const std::size_t before = HeapInUse();
    MacroStore store{EditionProfile::Of(CurrentEdition())};
    store.LoadMacroConfig();
    return HeapInUse() - before;
}

// ---- (c) appending tree rows ------------------------------------------------------------------

// Microseconds per row appended to a group node of a view holding `rows`.
double AppendMicros(int rows) {
    constexpr int kAppended = 200;
    DuiLib::CTreeViewUI view;
    auto* group = new DuiLib::CTreeNodeUI;
    view.Add(group);
    for (int i = 1; i < rows; ++i)
        group->AddChildNode(new DuiLib::CTreeNodeUI);
    const auto start = Clock::now();
    for (int i = 0; i < kAppended; ++i)
        group->AddChildNode(new DuiLib::CTreeNodeUI);
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kAppended;
}

// ---- (a) start ------------------------------------------------------------------------------

// The edition's main window with the program's pages, created and painted
// with its device buttons; milliseconds from creation to that frame.
double StartMs() {
    const auto start = Clock::now();
    DuiLib::WindowImplBase* window = nullptr;
    DuiLib::CPaintManagerUI* pm = nullptr;
    const wchar_t* row = L"layout_device";
    if (IsWrenfold()) {
        WrenfoldPages pages;
        pages.mouse = MakeMousePage();
        pages.keyboard = MakeKeyboardPage();
        pages.pad = std::make_unique<PadUI>();
        pages.publicLed = std::make_unique<PublicLedUI>();
        pages.macro = std::make_unique<MacroPage>();
        auto* wrenfold = new CMainWnd(std::move(pages));
        pm = &wrenfold->PM();
        window = wrenfold;
        row = L"device_item_hlayout";
    } else {
        auto* brisling = new CK317MainWnd(MakeMousePage(), std::make_unique<MacroPage>());
        pm = &brisling->PM();
        window = brisling;
    }
    window->Create(nullptr, L"Wrenfold", 0x96C80000, 0, 0, 0, 990, 690);
    const win::HWND hwnd = window->GetHWND();
    double ms = 0;
    {
        FrameCounter counter(*g_host, hwnd, [pm, row] {
            auto* buttons = static_cast<DuiLib::CContainerUI*>(pm->FindControl(row));
            return buttons && buttons->GetCount() > 0;
        });
        Pump([&] { return counter.framesShown > 0; });
        ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    if (win::IsWindow(hwnd))
        win::DestroyWindow(hwnd);
    Pump([] { return win::PendingMessageCount() == 0; });
    win::MSG msg;
    while (win::PeekMessage(msg)) {
    }
    g_FirstScanDone = 0;
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    const bool wrenfold = argc > 1 && std::strcmp(argv[1], "wrenfold") == 0;
    const char* program = wrenfold ? "Wrenfold" : "Brisling";
    SetEdition(wrenfold ? Edition::Wrenfold : Edition::Brisling);
    testsupport::ScopedTempDir dir(true); // the program folder while it lives
    benchprogram::SeedProgram(dir.path(), wrenfold);
    const std::string one = ConfigText(1), many = ConfigText(kMacros), none = ConfigText(0);

    if (!wrenfold) {
        // (b) heap per macro, the fewest of three tries (the least noise).
        std::vector<double> perMacro;
        for (int i = 0; i < 3; ++i) {
            const std::size_t empty = StoreHeap(dir.path(), none);
            const std::size_t full = StoreHeap(dir.path(), many);
            perMacro.push_back(static_cast<double>(full - std::min(full, empty)) / kMacros / 1024.0);
        }
        const double kb = *std::min_element(perMacro.begin(), perMacro.end());
        std::printf(
            "Macro store heap per macro, 1,000 macros (%.1f KB of JSON each): %.2f KB | aim <= 8 KB | "
            "reference empty group's store %zu bytes | %s\n",
            static_cast<double>(many.size() - none.size()) / kMacros / 1024.0, kb,
            StoreHeap(dir.path(), none), Verdict(kb <= 8.0));

        // (c) appending a tree row at 100 and at 10,000 rows.
        AppendMicros(100);
        std::vector<double> small, large;
        for (int i = 0; i < 5; ++i) {
            small.push_back(AppendMicros(100));
            large.push_back(AppendMicros(10000));
        }
        const double s = Median(small), l = Median(large);
        std::printf("Tree row appended at 10,000 rows: %.2f x the cost at 100 rows (%.2f us vs %.2f us) | "
                    "aim <= 2 x (flat) | reference 100 rows %.2f us | %s\n",
                    l / s, l, s, s, Verdict(l / s <= 2.0));
    }

    // (a) start with 1,000 macros against the start with one.
    if (!win::x11::DisplayAvailable()) {
        std::printf("bench_macro_group: no X display for the start figure; run it under xvfb-run\n");
        return 0;
    }
    testsupport::RegisterSim sim;
    g_host = benchprogram::StartOnDisplay("bench_macro_group", dir.path(), sim,
                                          wrenfold ? benchprogram::Devices::MiceKeyboardAndPad
                                                   : benchprogram::Devices::Mice);
    if (!g_host)
        return 1;
    // Warm caches first, then interleaved rounds.
    WriteConfig(dir.path(), one);
    StartMs();
    WriteConfig(dir.path(), many);
    StartMs();
    std::vector<double> withOne, withMany;
    for (int i = 0; i < kRounds; ++i) {
        WriteConfig(dir.path(), one);
        withOne.push_back(StartMs());
        WriteConfig(dir.path(), many);
        withMany.push_back(StartMs());
    }
    const double oneMs = Median(withOne), manyMs = Median(withMany);
    std::printf("%s start with 1,000 macros in a group (in-process: main window created to first painted "
                "frame): %.2f x the 1-macro start (%.1f ms) | aim <= 1.2 x | reference 1-macro start %.1f ms "
                "| %s\n",
                program, manyMs / oneMs, manyMs, oneMs, Verdict(manyMs / oneMs <= 1.2));
    DuiLib::SetUIHost(nullptr);
    g_host.reset();
    return 0;
}
