// The demo keyboard shipped in res/KeyboardDock/DemoKeyboard loads whole and
// builds an image.
#include <gtest/gtest.h>

#include "keyboard/KBConfigData.h"
#include "keyboard/KeyboardApply.h"
#include "macro/MacroStore.h"
#include "platform/win/Text.h"
#include "support/EditionProfiles.h"
#include "support/ScopedTempDir.h"

using DuiLib::CDuiString;

namespace {

// The empty wide literal in front turns the whole concatenation with SOURCE_ROOT into one wide
// literal, which the CDuiString is built from.
const CDuiString kDemoDir(L"" SOURCE_ROOT "/res/KeyboardDock/DemoKeyboard");

// Loads the demo in a fixed order: macro codes and the key map come before the key table, keys are
// read before positions are assigned, and the Fn ini is read before its defaults are set and
// applied. EXPECT_TRUE records a failed read without stopping, so callers still get whatever was
// loaded.
KBConfigData LoadDemo() {
    KBConfigData config;
    config.InitMacroCodes();
    config.ReadKeyMapIni(kDemoDir);
    config.InitKeyTable();
    EXPECT_TRUE(config.ReadKeyJson(kDemoDir));
    config.AssignKeyPositions();
    config.ReadFnIni(kDemoDir);
    config.SetFnDefaults();
    config.ApplyFnDefaultValues();
    EXPECT_TRUE(config.ReadOtherKeyJson(kDemoDir));
    // Unlike the other reads, the LED read takes the file's path rather than the demo folder.
    EXPECT_TRUE(config.ReadMainLedJson(kDemoDir + L"/Config/KBconfig.json"));
    return config;
}

TEST(DemoKeyboardTest, EveryKeySitsInTheMatrixAndTheFilesAgree) {
    const KBConfigData config = LoadDemo();
    ASSERT_EQ(config.m_ProfileKeys.size(), 4u);
    EXPECT_EQ(config.m_ProfileKeys[0].size(), 105u);
    // Every key of the first profile must have a matrix position, and a freshly loaded code must
    // equal its default.
    for (const auto& [name, key] : config.m_ProfileKeys[0]) {
        EXPECT_NE(key.position, CDuiString(kKBNoPosition)) << win::WideToUtf8(name.str());
        EXPECT_EQ(key.code, key.defaultCode) << win::WideToUtf8(name.str());
    }
    EXPECT_EQ(config.m_ProfileKeys[0].at(L"btn_KBKey_Mode").position, CDuiString(L"5_11"));
    for (const auto& [name, item] : config.m_OtherKeys[0])
        EXPECT_EQ(item.value, item.defaultValue) << win::WideToUtf8(name.str());
    EXPECT_EQ(config.m_Colours.size(), 7u);

    // Saving what was loaded gives the shipped file again.
    testsupport::ScopedTempDir dir;
    // The path goes through UTF-8 because SaveJson takes a CDuiString.
    const CDuiString copy(win::Utf8ToWide((dir.path() / "KBconfig.json").string()));
    ASSERT_TRUE(config.SaveJson(copy));
    EXPECT_EQ(
        testsupport::ScopedTempDir::Read(dir.path() / "KBconfig.json"),
        testsupport::ScopedTempDir::Read(SOURCE_ROOT "/res/KeyboardDock/DemoKeyboard/Config/KBconfig.json"));
}

TEST(DemoKeyboardTest, DeviceFlagsAndImage) {
    KeyboardApply apply{testsupport::CurrentProfile()};
    apply.ReadDevConfig(kDemoDir);
    EXPECT_EQ(apply.m_Capacity, 2047);
    EXPECT_EQ(apply.m_RGBLED, CDuiString(L"GRB"));
    EXPECT_EQ(apply.WIN_LOCK_SAVE_EN, 1);
    apply.SetSettings(LoadDemo(), MacroStore(testsupport::CurrentProfile()));
    // At base 256, the Mode key at row 5, column 11 lands at 256 + 72 + 8 * 11 + 5 = 421.
    const KeyboardImage built = apply.BuildImage(256);
    ASSERT_EQ(built.status, KeyboardImageStatus::Ok);
    // The extra key writes the keyboard code it stands for (row 5, column 11).
    EXPECT_EQ(built.image.at(256 + 72 + 8 * 11 + 5), 233);
}

} // namespace
