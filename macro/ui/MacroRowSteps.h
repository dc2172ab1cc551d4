// Makes the macro rows of a large group a batch at a time, each batch in a
// turn of the UI thread's loop of its own, and adds each batch to the group
// in its turn: between two batches the loop answers the window system and
// paints, so opening a group of thousands of macros never holds the window
// for the whole of it, and the rows show as they come, in the store's
// order. Once all are in, the group's rows are checked against its macros
// and, should they no longer be the ones shown, made again from the store.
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

    // Makes row `index` of the group (not yet in the tree); null past the
    // group's last macro.
    using MakeRow = std::function<DuiLib::CTreeNodeUI*(std::size_t index)>;
    // Whether the group's rows still show its macros.
    using StillValid = std::function<bool(const DuiLib::CTreeNodeUI& group)>;

    MacroRowSteps() = default;
    // A row not handed to its group yet is dropped (the group, which may be
    // gone with the tree, is not touched).
    ~MacroRowSteps();
    MacroRowSteps(const MacroRowSteps&) = delete;
    MacroRowSteps& operator=(const MacroRowSteps&) = delete;

    // Starts making `count` rows of `group`, `first` (made already) the
    // first of them, a batch per turn, each batch added to the group in its
    // turn; whatever needs the group's rows before (its child maker) has
    // the rest made at once, as many as `make` gives. Once all are in and
    // `valid` does not hold, `remake` makes the group's rows again at once.
    // The rows of another group still being made stop coming first.
    void Start(DuiLib::CTreeNodeUI& group, DuiLib::CTreeNodeUI* first, std::size_t count, MakeRow make,
               StillValid valid, std::function<void(DuiLib::CTreeNodeUI&)> remake);
    // Whether rows of this group are being made.
    bool Making(const DuiLib::CTreeNodeUI* group) const { return group && group == m_group; }
    // Makes no more rows (the group is going, or its rows are made anew).
    void Cancel();

private:
    // Makes and adds the next batch of rows, or all that are left.
    void Turn(bool all);
    void EnsureWindow();

    DuiLib::CTreeNodeUI* m_group = nullptr;
    // The first row, until its batch is added.
    DuiLib::CTreeNodeUI* m_first = nullptr;
    std::size_t m_count = 0;
    std::size_t m_joined = 0; // rows added to the group
    MakeRow m_make;
    StillValid m_valid;
    std::function<void(DuiLib::CTreeNodeUI&)> m_remake;
    // A message-only window whose timer gives each batch a turn of its own
    // (the loop answers the window system before a due timer).
    win::HWND m_window = nullptr;
};
