#include "macro/ui/MacroRowSteps.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/dui/controls/Tree.h"
#include "platform/win/Messages.h"
#include "platform/win/Timers.h"
#include "platform/win/Window.h"

namespace {

constexpr win::UINT_PTR kTurnTimer = 1;
// Milliseconds between two batches: the loop's turn, not a wait.
constexpr win::UINT kTurnMs = 1;

} // namespace

MacroRowSteps::~MacroRowSteps() {
    // The tree (and the group) may be gone already: only a row of our own goes.
    if (m_window && win::IsWindow(m_window))
        win::DestroyWindow(m_window);
    delete m_first;
}

void MacroRowSteps::Start(DuiLib::CTreeNodeUI& group, DuiLib::CTreeNodeUI* first, std::size_t count,
                          MakeRow make, StillValid valid, std::function<void(DuiLib::CTreeNodeUI&)> remake) {
    Cancel();
    m_group = &group;
    m_count = count;
    m_joined = 0;
    m_first = first;
    m_make = std::move(make);
    m_valid = std::move(valid);
    m_remake = std::move(remake);
    // Anything that needs the group's rows before they are all made (a
    // macro of the group looked up, changed or added) has the others made
    // at once.
    group.SetChildMaker([this](DuiLib::CTreeNodeUI&) { Turn(true); });
    EnsureWindow();
    if (!m_window || !win::SetTimer(m_window, kTurnTimer, kTurnMs)) {
        // No loop to take turns in: all at once.
        Turn(true);
    }
}

void MacroRowSteps::Cancel() {
    if (m_window && win::IsWindow(m_window))
        win::KillTimer(m_window, kTurnTimer);
    delete std::exchange(m_first, nullptr);
    if (m_group)
        m_group->SetChildMaker(nullptr);
    m_group = nullptr;
    m_make = nullptr;
    m_valid = nullptr;
    m_remake = nullptr;
}

void MacroRowSteps::Turn(bool all) {
    if (!m_group)
        return;
    // All that are left: as many as the store holds then.
    const std::size_t end = all ? SIZE_MAX : std::min(m_count, m_joined + kRowsPerTurn);
    std::vector<DuiLib::CTreeNodeUI*> rows;
    if (m_first)
        rows.push_back(std::exchange(m_first, nullptr));
    bool more = true;
    while (m_joined + rows.size() < end) {
        DuiLib::CTreeNodeUI* row = m_make(m_joined + rows.size());
        if (!row) {
            more = false;
            break;
        }
        rows.push_back(row);
    }
    m_joined += rows.size();
    m_group->AddChildNodes(std::move(rows));
    if (more && !all && m_joined < m_count)
        return;
    if (m_window && win::IsWindow(m_window))
        win::KillTimer(m_window, kTurnTimer);
    DuiLib::CTreeNodeUI* group = std::exchange(m_group, nullptr);
    const bool valid = !m_valid || m_valid(*group);
    auto remake = std::move(m_remake);
    m_make = nullptr;
    m_valid = nullptr;
    m_remake = nullptr;
    group->SetChildMaker(nullptr);
    if (!valid && remake)
        remake(*group);
}

void MacroRowSteps::EnsureWindow() {
    if (m_window && win::IsWindow(m_window))
        return;
    win::WindowCreateParams params;
    params.className = L"MacroRowSteps";
    params.proc = [this](win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
        if (message == win::WM_TIMER && wParam == kTurnTimer) {
            Turn(false);
            return win::LRESULT{0};
        }
        return win::DefWindowProc(hwnd, message, wParam, lParam);
    };
    m_window = win::CreateWindowEx(params);
}
