/*
 * Records, right before one edit of the store, just enough to take that edit back. It keeps the
 * edit's kind and indexes, the current macro, and a copy of any record the edit overwrites or
 * removes. RemoveGroup also makes the removal itself, moving the group into the undo. Changed
 * compares the store with the saved counts or records. Restore acts only when Changed says the
 * edit took place, so an undo made for a refused edit leaves the store alone.
 */
#include "macro/MacroStoreUndo.h"

#include <algorithm>
#include <utility>

namespace {

// Used for both group and macro indexes; a negative index is rejected before the cast, so -1 (no
// macro) never counts as valid.
bool ValidGroupIndex(int index, std::size_t size) {
    return index >= 0 && static_cast<std::size_t>(index) < size;
}

// The position is clamped to the last element: with 3 items, position 7 erases index 2. An empty
// vector is left as is.
template <typename T> void EraseAt(std::vector<T>& items, int position) {
    if (items.empty())
        return;
    const auto at = static_cast<std::size_t>(std::clamp(position, 0, static_cast<int>(items.size()) - 1));
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(at));
}

// The position is clamped to [0, size], so a position past the end appends: with 2 items, position
// 5 inserts at index 2.
template <typename T> void InsertAt(std::vector<T>& items, int position, T item) {
    const auto at = static_cast<std::size_t>(std::clamp(position, 0, static_cast<int>(items.size())));
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
}

} // namespace

// The current macro is copied here, before the edit runs, so that Restore can set it back.
MacroStoreUndo::MacroStoreUndo(Kind kind, const MacroStore& store, int group, int macro)
    : m_Kind(kind), m_Group(group), m_Macro(macro), m_Current(store.m_CurMacro) {}

const MacroGroup* MacroStoreUndo::GroupAt(const MacroStore& store) const {
    if (!ValidGroupIndex(m_Group, store.m_MacroGroups.size()))
        return nullptr;
    return &store.m_MacroGroups[static_cast<std::size_t>(m_Group)];
}

// The const lookup is reused; casting away const only gives back what the non-const store already
// allows.
MacroGroup* MacroStoreUndo::GroupAt(MacroStore& store) const {
    return const_cast<MacroGroup*>(GroupAt(static_cast<const MacroStore&>(store)));
}

MacroStoreUndo MacroStoreUndo::ForMacro(const MacroStore& store, int group, int macro) {
    MacroStoreUndo undo(Kind::Macro, store, group, macro);
    // When the group or macro index names nothing, m_MacroRecord stays empty, so Changed returns
    // false and Restore does nothing.
    if (const MacroGroup* g = undo.GroupAt(store); g && ValidGroupIndex(macro, g->Macros.size()))
        undo.m_MacroRecord = g->Macros[static_cast<std::size_t>(macro)];
    return undo;
}

MacroStoreUndo MacroStoreUndo::ForGroupName(const MacroStore& store, int group) {
    MacroStoreUndo undo(Kind::GroupName, store, group, -1);
    if (const MacroGroup* g = undo.GroupAt(store)) {
        // Only the name is copied, not the macros, so the cost does not grow with the group's
        // size.
        undo.m_GroupRecord.emplace();
        undo.m_GroupRecord->GrpName = g->GrpName;
    }
    return undo;
}

MacroStoreUndo MacroStoreUndo::ForNewMacro(const MacroStore& store, int group, int position) {
    MacroStoreUndo undo(Kind::NewMacro, store, group, position);
    if (const MacroGroup* g = undo.GroupAt(store))
        undo.m_Count = g->Macros.size();
    return undo;
}

MacroStoreUndo MacroStoreUndo::ForNewGroup(const MacroStore& store, int position) {
    // The group index is the insert position; Restore erases at it, clamped.
    MacroStoreUndo undo(Kind::NewGroup, store, position, -1);
    undo.m_Count = store.m_MacroGroups.size();
    return undo;
}

MacroStoreUndo MacroStoreUndo::ForRemovedMacro(const MacroStore& store, int group, int macro) {
    MacroStoreUndo undo(Kind::RemovedMacro, store, group, macro);
    if (const MacroGroup* g = undo.GroupAt(store)) {
        undo.m_Count = g->Macros.size();
        // The group's flag is saved because removing a macro may change it; Restore puts it back
        // along with the macro.
        undo.m_ListsNoMacros = g->ListsNoMacros;
        if (ValidGroupIndex(macro, g->Macros.size()))
            undo.m_MacroRecord = g->Macros[static_cast<std::size_t>(macro)];
    }
    return undo;
}

MacroStoreUndo MacroStoreUndo::RemoveGroup(MacroStore& store, int group) {
    MacroStoreUndo undo(Kind::RemovedGroup, store, group, -1);
    // The count is taken before the erase: with 4 groups, removing one leaves 3 < 4, so Changed is
    // true.
    undo.m_Count = store.m_MacroGroups.size();
    if (ValidGroupIndex(group, store.m_MacroGroups.size())) {
        const auto at = store.m_MacroGroups.begin() + group;
        undo.m_GroupRecord = std::move(*at);
        store.m_MacroGroups.erase(at);
    }
    return undo;
}

bool MacroStoreUndo::Changed(const MacroStore& store) const {
    const MacroGroup* g = GroupAt(store);
    switch (m_Kind) {
    case Kind::Macro:
        // A Macro edit counts as changed when either the macro differs from its copy or the
        // current macro has moved.
        return m_MacroRecord && g && ValidGroupIndex(m_Macro, g->Macros.size()) &&
               (g->Macros[static_cast<std::size_t>(m_Macro)] != *m_MacroRecord ||
                store.m_CurMacro != m_Current);
    case Kind::GroupName:
        return m_GroupRecord && g && g->GrpName != m_GroupRecord->GrpName;
    case Kind::NewMacro:
        // For example, 5 macros before and 6 now means the add happened.
        return g && g->Macros.size() > m_Count;
    case Kind::NewGroup:
        return store.m_MacroGroups.size() > m_Count;
    case Kind::RemovedMacro:
        return m_MacroRecord && g && g->Macros.size() < m_Count;
    case Kind::RemovedGroup:
        return m_GroupRecord && store.m_MacroGroups.size() < m_Count;
    }
    return false;
}

void MacroStoreUndo::Restore(MacroStore& store) {
    // Changed is true only when the group (where it is used) and the saved record exist, so the
    // dereferences below have something to act on.
    if (!Changed(store))
        return;
    MacroGroup* g = GroupAt(store);
    switch (m_Kind) {
    case Kind::Macro:
        g->Macros[static_cast<std::size_t>(m_Macro)] = *m_MacroRecord;
        break;
    case Kind::GroupName:
        g->GrpName = m_GroupRecord->GrpName;
        break;
    case Kind::NewMacro:
        EraseAt(g->Macros, m_Macro);
        break;
    case Kind::NewGroup:
        EraseAt(store.m_MacroGroups, m_Group);
        break;
    case Kind::RemovedMacro:
        InsertAt(g->Macros, m_Macro, std::move(*m_MacroRecord));
        g->ListsNoMacros = m_ListsNoMacros;
        // Clearing the moved-from record makes Changed false afterwards, so a second Restore
        // cannot insert the same macro twice.
        m_MacroRecord.reset();
        break;
    case Kind::RemovedGroup:
        InsertAt(store.m_MacroGroups, m_Group, std::move(*m_GroupRecord));
        m_GroupRecord.reset();
        break;
    }
    // Runs for every kind that passed Changed.
    store.m_CurMacro = m_Current;
}
