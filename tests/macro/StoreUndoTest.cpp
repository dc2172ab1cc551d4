/*
 * Checks that a MacroStoreUndo puts a store's groups and current macro back exactly. The undo is
 * taken with one of its factory functions before an edit. Each case rebuilds the same two-group
 * store, takes the undo, applies its change, expects Changed, restores, and then compares against
 * copies made beforehand. RemoveGroup itself alters the store and returns its undo, so that case's
 * change does nothing. A refused edit, or indexes naming no group or macro, must leave the undo
 * reporting no change.
 */
#include <gtest/gtest.h>

#include <functional>

#include "MacroTestSupport.h"
#include "macro/MacroStoreUndo.h"
#include "support/EditionProfiles.h"
#include "support/ScopedTempDir.h"

using macrotest::kConfigFile;
using macrotest::RecordingPrompts;

namespace {

// Two groups of three macros, macro 1 of group 0 current and bound on a
// device; each change below is one the macro page takes back when its save
// cannot be made.
class StoreUndo : public ::testing::Test {
protected:
    void SetUp() override { Fill(); }
    // Each case calls Fill again, so every case starts from the same groups and the same current
    // macro.
    void Fill() {
        dir.Write(kConfigFile, "{}");
        ASSERT_TRUE(store.LoadMacroConfig());
        store.m_Prompts = std::make_shared<RecordingPrompts>();
        for (int g = 0; g < 2; ++g) {
            // NewGroup(g - 1, …) adds after index g - 1. With -1, G0 goes first and G1 follows at
            // index 0 + 1. NewMacro(g, m - 1, …) likewise lines up M0, M1 and M2.
            ASSERT_TRUE(store.NewGroup(g - 1, g == 0 ? L"G0" : L"G1"));
            for (int m = 0; m < 3; ++m)
                ASSERT_TRUE(store.NewMacro(g, m - 1, (L"M" + std::to_wstring(m)).c_str()));
        }
        // This binding is what makes macro 1 of group 0 the bound macro of the removal case.
        store.m_MacroGroups[0].Macros[1].BindKeysInfo[L"Mouse"] = {{L"MouseProfile1", L"Left"}};
        store.SelectMacro(0, 1);
    }

    testsupport::ScopedTempDir dir{true};
    MacroStore store{testsupport::CurrentProfile()};
};

// before captures the part of the store that change will touch, and it must run before change
// does.
struct UndoCase {
    const char* name;
    std::function<MacroStoreUndo(MacroStore&)> before;
    std::function<void(MacroStore&)> change;
};

} // namespace

TEST_F(StoreUndo, EachChangeIsTakenBackToTheStoreAsItWas) {
    const UndoCase cases[] = {
        {"steps of a macro", [](MacroStore& s) { return MacroStoreUndo::ForMacro(s, 0, 1); },
         [](MacroStore& s) {
             // Macro 1 of group 0 is the current macro, so the undo must also restore m_CurMacro.
             ASSERT_TRUE(s.InsertStep(0, 1, 0, {4, L"", 1, 10}));
         }},
        {"a macro's name, another macro current",
         [](MacroStore& s) { return MacroStoreUndo::ForMacro(s, 1, 2); },
         [](MacroStore& s) {
             // Emptying the name and switching the current macro are part of the change. The undo
             // must therefore bring back both the old name and the old current macro.
             s.m_MacroGroups[1].Macros[2].MacroName = L"";
             s.SelectMacro(1, 2);
             ASSERT_TRUE(s.RenameMacro(1, 2, L"Renamed"));
         }},
        {"a group's name", [](MacroStore& s) { return MacroStoreUndo::ForGroupName(s, 1); },
         [](MacroStore& s) {
             s.m_MacroGroups[1].GrpName = L"";
             ASSERT_TRUE(s.RenameGroup(L"", L"Renamed", 1));
         }},
        {"a macro added in the middle", [](MacroStore& s) { return MacroStoreUndo::ForNewMacro(s, 0, 1); },
         [](MacroStore& s) { ASSERT_TRUE(s.NewMacro(0, 0, L"New", 1)); }},
        {"a macro added to the end", [](MacroStore& s) { return MacroStoreUndo::ForNewMacro(s, 1, 3); },
         [](MacroStore& s) { ASSERT_TRUE(s.NewMacro(1, 2, L"New", 1)); }},
        {"a group added first", [](MacroStore& s) { return MacroStoreUndo::ForNewGroup(s, 0); },
         [](MacroStore& s) { ASSERT_TRUE(s.NewGroup(-1, L"New")); }},
        {"a bound macro removed", [](MacroStore& s) { return MacroStoreUndo::ForRemovedMacro(s, 0, 1); },
         [](MacroStore& s) { ASSERT_TRUE(s.DeleteMacro(0, 1)); }},
        {"the last macro of a group removed",
         [](MacroStore& s) { return MacroStoreUndo::ForRemovedMacro(s, 1, 2); },
         [](MacroStore& s) { ASSERT_TRUE(s.DeleteMacro(1, 2)); }},
        {"a group removed", [](MacroStore& s) { return MacroStoreUndo::RemoveGroup(s, 0); },
         [](MacroStore&) {}},
    };
    for (const UndoCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fill();
        // These copies are taken before the undo is captured, so the check does not rest on the
        // undo's own record.
        const std::vector<MacroGroup> groups = store.m_MacroGroups;
        const MacroInfo current = store.m_CurMacro;
        MacroStoreUndo undo = c.before(store);
        c.change(store);
        // A change that altered nothing would make the restore check prove nothing, so the case
        // stops here.
        ASSERT_TRUE(undo.Changed(store));
        undo.Restore(store);
        EXPECT_TRUE(store.m_MacroGroups == groups);
        EXPECT_TRUE(store.m_CurMacro == current);
        EXPECT_FALSE(undo.Changed(store));
    }
}

TEST_F(StoreUndo, ARefusedChangeHasNothingToTakeBack) {
    // The macro is full: the insertion is refused and changes nothing.
    store.m_CurMacro.MacData.num = kMacroMaxSteps;
    // Saving num at kMacroMaxSteps into macro 1 of group 0 fills it, so the insertion below is
    // refused.
    ASSERT_TRUE(store.SaveMacroSteps(0, 1));
    const std::vector<MacroGroup> groups = store.m_MacroGroups;
    MacroStoreUndo full = MacroStoreUndo::ForMacro(store, 0, 1);
    EXPECT_FALSE(store.InsertStep(0, 1, 0, {4, L"", 1, 10}));
    EXPECT_FALSE(full.Changed(store));

    // Indexes that name nothing: the operations change nothing, and neither
    // does taking them back.
    MacroStoreUndo noMacro = MacroStoreUndo::ForMacro(store, 0, 9);
    MacroStoreUndo noGroup = MacroStoreUndo::ForNewMacro(store, 5, 0);
    MacroStoreUndo noneRemoved = MacroStoreUndo::ForRemovedMacro(store, 0, 9);
    // Group 0 has macros 0 to 2 and there are only groups 0 and 1, so index 9 and group 5 name
    // nothing.
    EXPECT_FALSE(store.SetLoopMode(0, 9, 1, 1));
    EXPECT_FALSE(store.NewMacro(5, 0, L"New"));
    EXPECT_FALSE(store.DeleteMacro(0, 9));
    // Restoring an undo that captured nothing must leave the store as it is, which the final
    // comparison checks.
    for (MacroStoreUndo* undo : {&noMacro, &noGroup, &noneRemoved}) {
        EXPECT_FALSE(undo->Changed(store));
        undo->Restore(store);
    }
    EXPECT_TRUE(store.m_MacroGroups == groups);
}
