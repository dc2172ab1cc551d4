// Which mouse buttons the program's player plays: only those whose macro
// the mouse does not play from its own memory. The answer has to agree
// with the image an Apply writes: a slot the image gives a macro stream is
// the mouse's, a slot without one is the program's.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "MouseFixture.h"
#include "macro/MacroStore.h"
#include "mouse/MouseApply4th.h"
#include "mouse/ProgramPlayedButtons.h"
#include "support/EditionProfiles.h"
#include "support/ScopedTempDir.h"

namespace {

namespace fs = std::filesystem;
using mousefixture::Macro;

constexpr int kButton = 3;    // the button the case binds
constexpr int kOther = 5;     // bound to a macro the mouse plays, in every case
constexpr int kGunKind = 150; // gun 0 of PUBG.json

enum class Binding { StoreMacro, MissingMacro, ShortcutPreset, Gun };

struct PlayCase {
    const char* name;
    int generation;
    Binding binding;
    int loopMode;     // of the bound store macro or gun
    int leftValEn;    // the button's left-button switch
    bool randomDelay; // [Macro] UseRandomDelay
    int profile;      // the current profile (the binding is made there)
    int slot;         // the mouse's key slot of button 3 (K4_MAP - 1)
    bool program;     // the program plays button 3
};

// Printed by name: a parameterised test keeps its name from build to build.
void PrintTo(const PlayCase& c, std::ostream* os) {
    *os << c.name;
}

class ProgramPlayedButtonsTest : public ::testing::TestWithParam<PlayCase> {
protected:
    ProgramPlayedButtonsTest() : dir(true) {
        const fs::path shipped = fs::path(SOURCE_ROOT) / "res/MouseDock";
        fs::create_directories("res/MouseDock");
        for (const char* file : {"ShortCutMac.json", "CustomMac.json"})
            fs::create_symlink(shipped / file, fs::path("res/MouseDock") / file);
    }

    testsupport::ScopedTempDir dir;
};

TEST_P(ProgramPlayedButtonsTest, OnlyWhatTheMouseDoesNotPlay) {
    const PlayCase& c = GetParam();
    dir.Write("res/Set.ini", std::string("[Macro]\nUseRandomDelay=") + (c.randomDelay ? "1" : "0") + "\n");
    // One gun, in the case's loop mode.
    std::vector<MacroInfo> guns = {
        Macro(L"gun", static_cast<std::uint8_t>(c.loopMode), 1, {{4, 1, 0, 0, 5}})};
    ASSERT_TRUE(MacroStore::SaveMacroListJson(guns, DuiLib::CDuiString(L"res/MouseDock/PUBG.json")));

    MacroGroup group;
    group.GrpGuid = L"group";
    group.Macros = {
        Macro(L"case", static_cast<std::uint8_t>(c.loopMode), 1, {{6, 1, 0, 0, 5}, {6, 2, 0, 0, 5}}),
        Macro(L"once", 0, 1, {{25, 1, 0, 0, 5}, {25, 2, 0, 0, 5}})};

    MouseConfigData record;
    record.KeyNum = 8;
    for (int i = 0; i < 8; ++i)
        record.K_MAP[static_cast<std::size_t>(i)] = i + 1;
    // Button 3 on the case's slot; the button that had that slot takes slot 3.
    record.K_MAP[static_cast<std::size_t>(c.slot)] = kButton + 1;
    record.K_MAP[kButton] = c.slot + 1;
    record.CurProfile = c.profile;
    for (int p = 0; p < kMouseProfiles; ++p) {
        auto& keys = record.KeyLists[static_cast<std::size_t>(p)];
        for (int i = 0; i < kMouseUiKeys; ++i)
            keys[DuiLib::CDuiString(kMouseKeyPrefix + std::to_wstring(i))].Code = i + 1;
        MouseKeyRecord& other = keys[DuiLib::CDuiString(kMouseKeyPrefix + std::to_wstring(kOther))];
        other.Code = 50;
        other.GrpGuid = L"group";
        other.MacGuid = L"once";
    }
    MouseKeyRecord& key = record.KeyLists[static_cast<std::size_t>(c.profile)]
                                         [DuiLib::CDuiString(kMouseKeyPrefix + std::to_wstring(kButton))];
    key.LeftValEn = c.leftValEn;
    switch (c.binding) {
    case Binding::StoreMacro:
    case Binding::MissingMacro:
        key.Code = 50;
        key.GrpGuid = L"group";
        key.MacGuid = c.binding == Binding::StoreMacro ? L"case" : L"gone";
        break;
    case Binding::ShortcutPreset:
        key.Code = 40;
        break;
    case Binding::Gun:
        key.Code = kGunKind;
        break;
    }

    const ProgramPlayedButtons played =
        ButtonsPlayedByProgram(record, {group}, c.generation, testsupport::CurrentProfile());
    EXPECT_EQ(played[kButton], c.program);
    // The other bound button (a store macro in loop mode 0) is the mouse's
    // on a register-image mouse without random delays; a button without a
    // slot is the program's.
    EXPECT_EQ(played[kOther], c.generation != 4 || c.randomDelay);
    EXPECT_TRUE(played[12]);

    if (c.generation != 4)
        return;
    // The image an Apply writes from the same settings: a macro stream for
    // the slot exactly where the mouse plays the macro.
    MouseApply4th model(testsupport::CurrentProfile());
    model.LoadMacroPresets();
    MouseConfigData copy = record;
    copy.MacroGroups = {group};
    model.LoadFromConfig(copy);
    model.PrepareKeyMap();
    model.PrepareShortcutMacros();
    const MouseImage built = model.BuildImage();
    ASSERT_EQ(built.status, MouseImageStatus::Ok);
    const int descriptor = kMouseDescriptorBase + kMouseDescriptorBytes * (c.profile * kMouseSlots + c.slot);
    const auto count = built.image.find(static_cast<std::uint16_t>(descriptor + 1));
    ASSERT_NE(count, built.image.end());
    EXPECT_EQ((count->second & 0x7F) == 0, c.program) << "the image disagrees";
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProgramPlayedButtonsTest,
    ::testing::Values(
        // A register-image mouse plays its store macros itself...
        PlayCase{"StoreMacroLoopCount", 4, Binding::StoreMacro, 0, 0, false, 0, kButton, false},
        PlayCase{"StoreMacroUntilClicked", 4, Binding::StoreMacro, 1, 0, false, 0, kButton, false},
        PlayCase{"StoreMacroWhileHeld", 4, Binding::StoreMacro, 2, 0, false, 0, kButton, false},
        PlayCase{"StoreMacroLoopFour", 4, Binding::StoreMacro, 4, 0, false, 0, kButton, false},
        // ... but leaves loop mode 5 and random delays to the program,
        PlayCase{"StoreMacroLatch", 4, Binding::StoreMacro, 5, 0, false, 0, kButton, true},
        PlayCase{"StoreMacroRandomDelay", 4, Binding::StoreMacro, 0, 0, true, 0, kButton, true},
        // unless the button is a left-button (fire) macro.
        PlayCase{"LeftButtonLatch", 4, Binding::StoreMacro, 5, 1, false, 0, kButton, false},
        PlayCase{"LeftButtonRandomDelay", 4, Binding::StoreMacro, 2, 1, true, 0, kButton, false},
        // A macro that is gone leaves the slot empty: nothing on the mouse.
        PlayCase{"MissingMacro", 4, Binding::MissingMacro, 0, 0, false, 0, kButton, true},
        PlayCase{"ShortcutPreset", 4, Binding::ShortcutPreset, 0, 0, false, 0, kButton, false},
        PlayCase{"GunWhileHeld", 4, Binding::Gun, 2, 0, false, 0, kButton, false},
        PlayCase{"GunLatch", 4, Binding::Gun, 5, 0, false, 0, kButton, true},
        PlayCase{"GunRandomDelay", 4, Binding::Gun, 0, 0, true, 0, kButton, true},
        // The current profile's bindings count, on whatever slot the button has.
        PlayCase{"ThirdProfileLatch", 4, Binding::StoreMacro, 5, 0, false, 2, kButton, true},
        PlayCase{"ThirdProfileLoopCount", 4, Binding::StoreMacro, 0, 0, false, 2, kButton, false},
        PlayCase{"OtherSlotLatch", 4, Binding::StoreMacro, 5, 0, false, 1, 6, true},
        PlayCase{"OtherSlotLoopCount", 4, Binding::StoreMacro, 0, 0, false, 1, 6, false},
        // The older generations play no macro themselves.
        PlayCase{"GenerationZero", 0, Binding::StoreMacro, 0, 0, false, 0, kButton, true},
        PlayCase{"GenerationOne", 1, Binding::StoreMacro, 2, 0, false, 0, kButton, true},
        PlayCase{"GenerationThreeLeftButton", 3, Binding::StoreMacro, 0, 1, false, 0, kButton, true},
        PlayCase{"GenerationThreePreset", 3, Binding::ShortcutPreset, 0, 0, false, 0, kButton, true}),
    [](const ::testing::TestParamInfo<PlayCase>& info) { return std::string(info.param.name); });

} // namespace
