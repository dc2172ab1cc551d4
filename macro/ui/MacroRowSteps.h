// Makes the macro rows of a large group a batch at a time, each batch in a
// turn of the UI thread's loop of its own: between two batches the loop
// answers the window system and paints, so opening a group of thousands of
// macros never holds the window for the whole of it. The rows join the
// group's node together once all are made, and only if the group's macros
// are still the ones they show; until then the group shows no rows.
//
// Used on the UI thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "platform/win/WindowTypes.h"

namespace DuiLib {
class CTreeNodeUI;
}

class MacroRowSteps {
public:
    // Rows made in one turn of the loop.
    static constexpr std::size_t kRowsPerTurn = 500;

    // Makes row `index` of the group (not yet in the tree).
    using MakeRow = std::function<DuiLib::CTreeNodeUI*(std::size_t index)>;
    // Whether the rows made still show the group's macros.
    using StillValid = std::function<bool(const std::vector<DuiLib::CTreeNodeUI*>& rows)>;

    MacroRowSteps() = default;
    // Rows not handed to their group yet are dropped (the group, which may
    // be gone with the tree, is not touched).
    ~MacroRowSteps();
    MacroRowSteps(const MacroRowSteps&) = delete;
    MacroRowSteps& operator=(const MacroRowSteps&) = delete;

    // Starts making `count` rows of `group`, `first` (made already) the
    // first of them, the others a batch per turn; once all are made and
    // `valid` holds they are added to the group (else they are dropped and
    // `remake` makes the group's rows at once). Rows of another group still
    // being made are dropped first.
    void Start(DuiLib::CTreeNodeUI& group, DuiLib::CTreeNodeUI* first, std::size_t count, MakeRow make,
               StillValid valid, std::function<void(DuiLib::CTreeNodeUI&)> remake);
    // Whether rows of this group are being made.
    bool Making(const DuiLib::CTreeNodeUI* group) const { return group && group == m_group; }
    // Drops the rows made so far (the group is going, or its rows are made
    // at once instead).
    void Cancel();

private:
    void Turn();
    void EnsureWindow();

    DuiLib::CTreeNodeUI* m_group = nullptr;
    std::vector<DuiLib::CTreeNodeUI*> m_rows;
    std::size_t m_count = 0;
    MakeRow m_make;
    StillValid m_valid;
    std::function<void(DuiLib::CTreeNodeUI&)> m_remake;
    // A message-only window whose timer gives each batch a turn of its own
    // (the loop answers the window system before a due timer).
    win::HWND m_window = nullptr;
};
