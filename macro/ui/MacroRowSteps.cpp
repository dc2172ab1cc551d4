#include "macro/ui/MacroRowSteps.h"

#include <algorithm>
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
    // The tree (and the group) may be gone already: only the rows of our own go.
    if (m_window && win::IsWindow(m_window))
        win::DestroyWindow(m_window);
    for (DuiLib::CTreeNodeUI* row : m_rows)
        delete row;
}

void MacroRowSteps::Start(DuiLib::CTreeNodeUI& group, DuiLib::CTreeNodeUI* first, std::size_t count,
                          MakeRow make, StillValid valid, std::function<void(DuiLib::CTreeNodeUI&)> remake) {
    Cancel();
    m_group = &group;
    m_count = count;
    m_rows.reserve(count);
    m_rows.push_back(first);
    m_make = std::move(make);
    m_valid = std::move(valid);
    m_remake = std::move(remake);
    // Anything that needs the group's rows before they are all made (a
    // macro of the group looked up, changed or added) makes them at once.
    group.SetChildMaker([this](DuiLib::CTreeNodeUI& node) {
        auto remakeNow = std::move(m_remake);
        Cancel();
        if (remakeNow)
            remakeNow(node);
    });
    EnsureWindow();
    if (!m_window || !win::SetTimer(m_window, kTurnTimer, kTurnMs)) {
        // No loop to take turns in: all at once.
        while (m_group)
            Turn();
    }
}

void MacroRowSteps::Cancel() {
    if (m_window && win::IsWindow(m_window))
        win::KillTimer(m_window, kTurnTimer);
    for (DuiLib::CTreeNodeUI* row : m_rows)
        delete row;
    m_rows.clear();
    if (m_group)
        m_group->SetChildMaker(nullptr);
    m_group = nullptr;
    m_make = nullptr;
    m_valid = nullptr;
    m_remake = nullptr;
}

void MacroRowSteps::Turn() {
    if (!m_group)
        return;
    const std::size_t end = std::min(m_count, m_rows.size() + kRowsPerTurn);
    while (m_rows.size() < end)
        m_rows.push_back(m_make(m_rows.size()));
    if (m_rows.size() < m_count)
        return;
    if (m_window && win::IsWindow(m_window))
        win::KillTimer(m_window, kTurnTimer);
    DuiLib::CTreeNodeUI* group = std::exchange(m_group, nullptr);
    std::vector<DuiLib::CTreeNodeUI*> rows = std::exchange(m_rows, {});
    const bool valid = !m_valid || m_valid(rows);
    auto remake = std::move(m_remake);
    m_make = nullptr;
    m_valid = nullptr;
    m_remake = nullptr;
    group->SetChildMaker(nullptr);
    if (valid) {
        group->AddChildNodes(std::move(rows));
        return;
    }
    for (DuiLib::CTreeNodeUI* row : rows)
        delete row;
    if (remake)
        remake(*group);
}

void MacroRowSteps::EnsureWindow() {
    if (m_window && win::IsWindow(m_window))
        return;
    win::WindowCreateParams params;
    params.className = L"MacroRowSteps";
    params.proc = [this](win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
        if (message == win::WM_TIMER && wParam == kTurnTimer) {
            Turn();
            return win::LRESULT{0};
        }
        return win::DefWindowProc(hwnd, message, wParam, lParam);
    };
    m_window = win::CreateWindowEx(params);
}
