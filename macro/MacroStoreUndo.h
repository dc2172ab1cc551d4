// What one change of the macro store needs to be taken back when its save
// fails: only the records the change touches (one macro, one group's name,
// the place of an added or removed macro or group) and the current macro,
// so that a change costs the same with thousands of stored macros as with
// one. Made right before the change; a change whose indexes name nothing
// is never taken back.
#pragma once

#include <cstddef>
#include <optional>

#include "macro/MacroStore.h"

class MacroStoreUndo {
public:
    // Macro `macro` of `group` changes (its name, steps or loop), through
    // the current macro.
    static MacroStoreUndo ForMacro(const MacroStore& store, int group, int macro);
    // The name of `group` changes.
    static MacroStoreUndo ForGroupName(const MacroStore& store, int group);
    // A macro is added to `group` at `position` (it becomes the current macro).
    static MacroStoreUndo ForNewMacro(const MacroStore& store, int group, int position);
    // A group is added at `position`.
    static MacroStoreUndo ForNewGroup(const MacroStore& store, int position);
    // Macro `macro` of `group` is removed.
    static MacroStoreUndo ForRemovedMacro(const MacroStore& store, int group, int macro);
    // Removes `group` from the store; it is kept to be put back.
    static MacroStoreUndo RemoveGroup(MacroStore& store, int group);

    // Whether the store differs from before in what the change touches
    // (false: the change was refused and nothing needs taking back).
    bool Changed(const MacroStore& store) const;
    // Puts back what the change touched, and the current macro.
    void Restore(MacroStore& store);

private:
    enum class Kind { Macro, GroupName, NewMacro, NewGroup, RemovedMacro, RemovedGroup };

    MacroStoreUndo(Kind kind, const MacroStore& store, int group, int macro);
    const MacroGroup* GroupAt(const MacroStore& store) const;
    MacroGroup* GroupAt(MacroStore& store) const;

    Kind m_Kind;
    int m_Group;
    int m_Macro;
    // How many groups (NewGroup, RemovedGroup) or macros of the group
    // (NewMacro, RemovedMacro) there were before.
    std::size_t m_Count = 0;
    MacroInfo m_Current;
    std::optional<MacroInfo> m_MacroRecord;  // Macro, RemovedMacro
    std::optional<MacroGroup> m_GroupRecord; // RemovedGroup: the whole group; GroupName: without macros
    bool m_ListsNoMacros = false;            // RemovedMacro: the group's flag before
};
