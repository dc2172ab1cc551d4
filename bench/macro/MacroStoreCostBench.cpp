// What a big macro store costs on Brisling's macro page (its main window on
// sim devices of the demo line, one group of realistic macros):
//  (a) adding, renaming, deleting and editing (the loop option) one macro
//      with 1,000 and with 4,000 macros in the store: milliseconds from the
//      user's action until macroConfig.json holds the change and GTK has
//      painted a frame after it, as a ratio to the same action with one
//      macro (aims: at most 3 x with 1,000, at most 5 x with 4,000), and
//      the longest the UI thread was busy at one go meanwhile (aim: at most
//      50 ms); medians of interleaved rounds;
//  (b) memory kept after an edit: all the program holds per stored macro
//      after the first edit with 1,000 and 4,000 macros (resident memory
//      then, less the same with one macro; aim: at most 20 KB), and for
//      context what resident memory grew by at that edit (the texts of a
//      loaded store are made right after the load, so most of what a big
//      store costs is there before the first edit);
//  (c) opening the group of 4,000 macros in the tree until GTK has painted
//      it (aim: at most 100 ms).
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchProgram.h"
#include "MacroBenchSupport.h"
#include "core/Edition.h"
#include "device/FindDev.h"
#include "macro/MacroConfigWriter.h"
#include "macro/ui/MacroPage.h"
#include "mouse/ui/MousePage.h"
#include "platform/dui/UIlib.h"
#include "platform/dui/controls/Tree.h"
#include "platform/dui/gtk/GtkHost.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "platform/win/x11/X11Display.h"
#include "shell/K317MainWnd.h"
#include "support/RegisterSim.h"
#include "support/ScopedTempDir.h"

namespace {

using macrobench::Clock;
using macrobench::FrameCounter;
using macrobench::Median;
using macrobench::Pump;
using macrobench::Verdict;

constexpr int kRounds = 5;
const int kSizes[] = {1, 1000, 4000};

std::shared_ptr<DuiLib::gtk::CGtkHost> g_host;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Resident memory of the process in KB.
double ResidentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1024.0;
}

// Brisling's main window on the macro page, macro 1 of the group selected.
class Session {
public:
    Session() {
        auto page = std::make_unique<MacroPage>();
        m_page = page.get();
        m_window = new CK317MainWnd(MakeMousePage(), std::move(page));
        m_window->Create(nullptr, L"Wrenfold", 0x96C80000, 0, 0, 0, 990, 690);
        m_hwnd = m_window->GetHWND();
        m_frames = std::make_unique<FrameCounter>(*g_host, m_hwnd, [] { return true; });
        Pump([this] { return m_frames->framesShown > 0; });
        Click(L"btn_Mac", true);
        Settle();
        // As a person finds it: the texts of the loaded store are made.
        Pump([this] { return m_page->GetMacroStore()->TextsPrepared(); });
    }
    ~Session() {
        m_frames.reset();
        if (win::IsWindow(m_hwnd))
            win::DestroyWindow(m_hwnd);
        Pump([] { return win::PendingMessageCount() == 0; });
        win::MSG msg;
        while (win::PeekMessage(msg)) {
        }
        g_FirstScanDone = 0;
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    DuiLib::CPaintManagerUI& PM() { return m_window->PM(); }
    DuiLib::CTreeViewUI* Tree() {
        return static_cast<DuiLib::CTreeViewUI*>(PM().FindControl(L"tre_Macro_GroupDisplay"));
    }
    DuiLib::CTreeNodeUI* Row(int row) {
        DuiLib::CControlUI* item = Tree()->GetItemAt(row);
        return item ? static_cast<DuiLib::CTreeNodeUI*>(item->GetInterface(L"TreeNode")) : nullptr;
    }

    // A control's notification, as the window makes it for a person's action.
    void Send(const wchar_t* type, DuiLib::CControlUI* sender, DuiLib::WPARAM wParam = 0) {
        PM().SendNotify(sender, type, wParam, 0, false);
    }
    void Click(const wchar_t* name, bool select = false) {
        DuiLib::CControlUI* control = PM().FindControl(name);
        if (!control)
            return;
        if (select)
            if (auto* option = static_cast<DuiLib::COptionUI*>(control->GetInterface(L"Option")))
                option->Selected(true);
        Send(L"click", control);
    }
    // Opens the tree menu on a row and chooses an item in it.
    void MenuItem(int row, const wchar_t* item) {
        Send(L"itemrclick", Row(row));
        DuiLib::MenuCmd cmd{};
        std::wcsncpy(cmd.szName, item, 255);
        Send(L"MyMenuClick", Tree(), reinterpret_cast<DuiLib::WPARAM>(&cmd));
        if (const win::HWND menu = win::FindWindow(L"MenuWnd", nullptr))
            win::DestroyWindow(menu);
    }
    void SelectRow(int row) {
        Row(row)->Select(true);
        Settle();
    }
    void OpenGroup() {
        Row(0)->Expand(true);
        Settle();
    }
    // Until what was asked is done: written and shown.
    void Settle() {
        MacroStore::FlushMacroConfig();
        const int frames = m_frames->framesShown;
        PM().Invalidate();
        Pump([&] { return m_frames->framesShown > frames && win::PendingMessageCount() == 0; });
    }

    // Milliseconds from the action until macroConfig.json holds its change
    // and a frame was painted after it; the longest the UI thread was busy
    // at one go goes to `busyMs`.
    double Timed(const std::function<void()>& act, double& busyMs) {
        const std::uint64_t writes = MacroConfigWriter::Instance().WritesDone();
        const int frames = m_frames->framesShown;
        const auto start = Clock::now();
        act();
        busyMs = Ms(Clock::now() - start);
        const bool done = Pump(
            [&] {
                return MacroConfigWriter::Instance().WritesDone() > writes && m_frames->framesShown > frames;
            },
            std::chrono::seconds(60), &busyMs);
        if (!done) {
            // An action that saves nothing would time the limit: no figure.
            std::printf("bench_macro_store_cost: an action was not saved and shown within 60 s\n");
            std::exit(1);
        }
        return Ms(Clock::now() - start);
    }

    MacroPage* Page() { return m_page; }

private:
    CK317MainWnd* m_window = nullptr;
    MacroPage* m_page = nullptr;
    win::HWND m_hwnd = nullptr;
    std::unique_ptr<FrameCounter> m_frames;
};

struct OpFigures {
    std::vector<double> ms, busy;
};

// The four actions on macro 1 of the group (row 1 of the tree, its group
// opened): add after it, rename it, delete the added one, edit its loop.
void MeasureActions(Session& s, std::map<std::string, OpFigures>& figures, int round) {
    double busy = 0;
    s.SelectRow(1);
    OpFigures& add = figures["add"];
    add.ms.push_back(s.Timed([&] { s.Click(L"opt_Macro_AddNewMac", true); }, busy));
    add.busy.push_back(busy);
    s.Settle();

    // The rename edit opens over the row; the typed name is committed by Enter.
    s.MenuItem(1, L"marco_rename");
    s.Settle();
    auto* edit = s.PM().FindControl(L"EditGrpNodeAll");
    edit->SetText((L"Renamed " + std::to_wstring(round)).c_str());
    OpFigures& rename = figures["rename"];
    rename.ms.push_back(s.Timed([&] { s.Send(L"return", edit); }, busy));
    rename.busy.push_back(busy);
    s.Settle();

    OpFigures& del = figures["delete"];
    s.Send(L"itemrclick", s.Row(2));
    del.ms.push_back(s.Timed(
        [&] {
            DuiLib::MenuCmd cmd{};
            std::wcsncpy(cmd.szName, L"marco_delete", 255);
            s.Send(L"MyMenuClick", s.Tree(), reinterpret_cast<DuiLib::WPARAM>(&cmd));
        },
        busy));
    if (const win::HWND menu = win::FindWindow(L"MenuWnd", nullptr))
        win::DestroyWindow(menu);
    del.busy.push_back(busy);
    s.Settle();

    // The macro plays a number of times (as the file has it): the edit
    // changes that, so every round saves.
    s.SelectRow(1);
    OpFigures& edits = figures["edit"];
    edits.ms.push_back(s.Timed([&] { s.Click(L"opt_Macro_CycleUntilClick", true); }, busy));
    edits.busy.push_back(busy);
    s.Settle();
}

} // namespace

int main() {
    SetEdition(Edition::Brisling);
    if (!win::x11::DisplayAvailable()) {
        std::printf("bench_macro_store_cost: no X display; run it under xvfb-run\n");
        return 0;
    }
    testsupport::ScopedTempDir dir(true); // the program folder while it lives
    benchprogram::SeedProgram(dir.path(), false);
    testsupport::RegisterSim sim;
    g_host =
        benchprogram::StartOnDisplay("bench_macro_store_cost", dir.path(), sim, benchprogram::Devices::Vx4);
    if (!g_host)
        return 1;

    std::map<int, std::string> configs;
    for (int n : kSizes)
        configs[n] = macrobench::ConfigText(n);

    // (b) and (c) first, each size in a session of its own: memory after
    // the first edit, and opening the group.
    std::map<int, double> keptKb, editKb;
    double openMs = 0;
    for (int n : kSizes) {
        macrobench::WriteConfig(dir.path(), configs[n]);
        malloc_trim(0);
        Session s;
        double busy = 0;
        MacroStore::FlushMacroConfig(); // a save of the start is no part of it
        const auto start = Clock::now();
        s.OpenGroup();
        if (n == 4000)
            openMs = Ms(Clock::now() - start);
        s.SelectRow(1);
        const double before = ResidentKb();
        s.Timed([&] { s.Click(L"opt_Macro_CycleUntilClick", true); }, busy);
        s.Settle();
        keptKb[n] = ResidentKb();
        editKb[n] = keptKb[n] - before;
    }

    // (a) interleaved rounds over the sizes.
    std::map<int, std::map<std::string, OpFigures>> figures;
    for (int round = 0; round < kRounds; ++round)
        for (int n : kSizes) {
            macrobench::WriteConfig(dir.path(), configs[n]);
            Session s;
            s.OpenGroup();
            MeasureActions(s, figures[n], round);
        }

    std::printf("load: ");
    std::fflush(stdout);
    if (std::system("uptime") != 0)
        std::printf("\n");
    for (const char* op : {"add", "rename", "delete", "edit"}) {
        const double one = Median(figures[1][op].ms);
        for (int n : {1000, 4000}) {
            const double many = Median(figures[n][op].ms);
            const double aim = n == 1000 ? 3.0 : 5.0;
            double busiest = 0;
            for (int size : kSizes)
                for (double b : figures[size][op].busy)
                    busiest = std::max(busiest, b);
            std::printf(
                "Macro %s with %d macros (until saved and repainted): %.2f x the 1-macro time (%.1f ms) | "
                "aim <= %.0f x | reference 1 macro %.1f ms | %s\n",
                op, n, many / one, many, aim, one, Verdict(many / one <= aim));
            if (n == 4000)
                std::printf(
                    "Macro %s, longest the UI thread was busy at one go (1 to 4,000 macros): %.1f ms | "
                    "aim <= 50 ms | reference 1-macro median %.1f ms | %s\n",
                    op, busiest, one, Verdict(busiest <= 50.0));
        }
    }
    for (int n : {1000, 4000}) {
        const double perMacro = (keptKb[n] - keptKb[1]) / (n - 1);
        std::printf(
            "Memory kept after the first edit with %d macros: %.1f KB per stored macro (all the program "
            "holds, "
            "its open tree rows included: resident after the edit %.0f MB less %.0f MB with one macro; grown "
            "at the edit %.1f KB per stored macro) | aim <= 20 KB | %s\n",
            n, perMacro, keptKb[n] / 1024.0, keptKb[1] / 1024.0, editKb[n] / n, Verdict(perMacro <= 20.0));
    }
    std::printf("Opening a group of 4,000 macros until painted: %.1f ms | aim <= 100 ms | %s\n", openMs,
                Verdict(openMs <= 100.0));
    DuiLib::SetUIHost(nullptr);
    g_host.reset();
    return 0;
}
