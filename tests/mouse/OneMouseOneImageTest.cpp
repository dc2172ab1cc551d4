// One mouse, one set of settings, one image: Brisling's and Wrenfold's
// models, built in one process from the same files of the VX4, write the
// same register image but for the addresses Wrenfold leaves out (the
// signature 0, the identity and sensor bytes 2 to 7, the text pointers 123
// to 126, the random word 3968 and 3969, the texts from 4000) and the
// profile switches of 67, which only Brisling reads from DeviceFeature.ini.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "macro/MacroStore.h"
#include "mouse/MouseApply4th.h"
#include "mouse/MouseConfigFile.h"
#include "support/EditionProfiles.h"
#include "support/MouseImageCheck.h"
#include "support/ScopedTempDir.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kVx4 = "res/MouseDock/DemoMouseV4";

// A set of settings of the VX4: its settings file, then changes to its keys.
struct SettingsVariant {
    const char* name;
    const char* file; // below the mouse's Config folder
    // UI button, profile, function code; macro codes bind the store's macro
    // `macro` of group 0.
    struct Key {
        int button, profile, code;
        int macro = 0;
        int leftValEn = 0;
    };
    std::vector<Key> keys;
};

void PrintTo(const SettingsVariant& v, std::ostream* os) {
    *os << v.name;
}

class OneMouseOneImageTest : public ::testing::TestWithParam<SettingsVariant> {
protected:
    OneMouseOneImageTest() : dir(true) { fs::create_directory_symlink(fs::path(SOURCE_ROOT) / "res", "res"); }

    // The image a program's model builds from the VX4's files, each read as
    // that program reads it, with the same macro lists.
    MouseImage ImageOf(const EditionProfile& profile) {
        MouseConfigData config;
        config.ReadDeviceFeature(DuiLib::CDuiString(fs::path(kVx4).wstring()), profile);
        const fs::path file = fs::path(kVx4) / "Config" / GetParam().file;
        EXPECT_TRUE(LoadMouseConfigFile(config, file, profile)) << file;
        MacroStore store(profile);
        EXPECT_TRUE(store.LoadMacroConfig());
        // The first group's first macro in loop modes 0, 2 and 1.
        std::vector<MacroInfo>& macros = store.m_MacroGroups.at(0).Macros;
        macros.resize(1);
        for (const std::uint8_t loop : {2, 1}) {
            MacroInfo macro = macros.front();
            macro.MacroGuid = DuiLib::CDuiString(L"5C0A9000-0000-4000-8000-00000000000" + std::to_wstring(loop));
            macro.MacData.rptType = loop;
            macros.push_back(macro);
        }
        config.MacroGroups = store.m_MacroGroups;
        for (const SettingsVariant::Key& k : GetParam().keys) {
            MouseKeyRecord& key =
                config.KeyLists.at(k.profile).at(DuiLib::CDuiString(L"btn_MouseKey_Click" + std::to_wstring(k.button)));
            key.Code = k.code;
            key.LeftValEn = k.leftValEn;
            key.GrpGuid = k.code == 50 ? store.m_MacroGroups[0].GrpGuid : DuiLib::CDuiString();
            key.MacGuid = k.code == 50 ? macros.at(k.macro).MacroGuid : DuiLib::CDuiString();
        }
        MouseApply4th model(profile);
        model.LoadMacroPresets();
        model.m_ShortcutMacros =
            MacroStore::LoadComboMacros(DuiLib::CDuiString((fs::path(kVx4) / "Config/ComboMac.json").wstring()));
        model.LoadFromConfig(config);
        model.PrepareKeyMap();
        model.PrepareShortcutMacros();
        return model.BuildImage();
    }

    testsupport::ScopedTempDir dir;
};

TEST_P(OneMouseOneImageTest, BothProgramsWriteOneImageButForTheAddressesWrenfoldLeavesOut) {
    const MouseImage brisling = ImageOf(testsupport::BrislingProfile());
    const MouseImage wrenfold = ImageOf(testsupport::WrenfoldProfile());
    ASSERT_EQ(brisling.status, MouseImageStatus::Ok);
    ASSERT_EQ(wrenfold.status, MouseImageStatus::Ok);
    std::vector<int> differ;
    for (int address = 0; address < 0x10000; ++address) {
        if (testsupport::WrenfoldImageMayDiffer(address))
            continue;
        const bool inB = brisling.image.count(address) != 0, inW = wrenfold.image.count(address) != 0;
        if (inB != inW || (inB && brisling.image.at(address) != wrenfold.image.at(address)))
            differ.push_back(address);
    }
    EXPECT_TRUE(differ.empty()) << differ.size() << " addresses differ, the first " << differ.front()
                                << ": Brisling " << int(brisling.image.find(differ.front())->second)
                                << ", Wrenfold "
                                << (wrenfold.image.count(differ.front()) ? int(wrenfold.image.at(differ.front()))
                                                                         : -1);
    // Wrenfold leaves out what the Parts say and writes the rest.
    for (int address : {0, 2, 7, 123, 126, 3968, 4000})
        EXPECT_FALSE(wrenfold.image.count(address)) << address;
    EXPECT_TRUE(wrenfold.image.count(67));
}

// "Fire" (function 8) plays the left-button macro in both programs: the
// VX4's profile 2 key 6 (slot 5) is written as a macro key (code 14, the
// macro loops while held) with its stream.
TEST(OneMouseOneImage, FireIsTheLeftButtonMacroInBothPrograms) {
    testsupport::ScopedTempDir dir(true);
    fs::create_directory_symlink(fs::path(SOURCE_ROOT) / "res", "res");
    for (const EditionProfile* profile : {&testsupport::BrislingProfile(), &testsupport::WrenfoldProfile()}) {
        SCOPED_TRACE(profile->edition == Edition::Wrenfold ? "Wrenfold" : "Brisling");
        MouseConfigData config;
        config.ReadDeviceFeature(DuiLib::CDuiString(fs::path(kVx4).wstring()), *profile);
        ASSERT_TRUE(LoadMouseConfigFile(config, fs::path(kVx4) / "Config/MouseConfig.json", *profile));
        ASSERT_EQ(config.KeyLists[1].at(DuiLib::CDuiString(L"btn_MouseKey_Click5")).Code, 8);
        MouseApply4th model(*profile);
        model.LoadLeftButtonMacros();
        model.LoadFromConfig(config);
        model.PrepareKeyMap();
        model.PrepareShortcutMacros();
        const MouseImage built = model.BuildImage();
        ASSERT_EQ(built.status, MouseImageStatus::Ok);
        EXPECT_EQ(built.image.at(73), 0x2E);
        const int descriptor = kMouseDescriptorBase + (1 * kMouseSlots + 5) * kMouseDescriptorBytes;
        const int stream = built.image.at(descriptor + 5) | (built.image.at(descriptor + 6) & 0x3F) << 8;
        EXPECT_GE(stream, kMouseDataStart);
        EXPECT_EQ(built.image.at(stream), 1); // loops while held: the stream starts 1, 0
    }
}

const SettingsVariant kVariants[] = {
    {"shipped", "MouseConfig.json", {}},
    {"factory", "ResetMouseConfig.json", {}},
    // Every function of the key lists both programs offer, over the four
    // profiles' eight buttons.
    {"mouse and shortcut functions",
     "MouseConfig.json",
     {{0, 0, 1},  {1, 0, 2},  {2, 0, 3},  {3, 0, 4},  {4, 0, 5},  {5, 0, 0},  {6, 0, 8},  {7, 0, 9},
      {0, 1, 1},  {1, 1, 10}, {2, 1, 7},  {3, 1, 40}, {4, 1, 41}, {5, 1, 42}, {6, 1, 43}, {7, 1, 44},
      {0, 2, 1},  {1, 2, 45}, {2, 2, 46}, {3, 2, 47}, {4, 2, 48}, {5, 2, 49}, {6, 2, 13}, {7, 2, 28},
      {0, 3, 1},  {1, 3, 8},  {2, 3, 8},  {3, 3, 16}, {4, 3, 21}, {5, 3, 23}, {6, 3, 26}, {7, 3, 8}}},
    {"media, DPI, mode, lighting and macros",
     "MouseConfig.json",
     {{0, 0, 1},        {1, 0, 29},       {2, 0, 30},       {3, 0, 31},       {4, 0, 32},
      {5, 0, 33},       {6, 0, 34},       {7, 0, 35},       {0, 1, 1},        {1, 1, 36},
      {2, 1, 37},       {3, 1, 38},       {4, 1, 39},       {5, 1, 6},        {6, 1, 11},
      {7, 1, 12},       {0, 2, 1},        {1, 2, 24},       {2, 2, 25},       {3, 2, 50, 0},
      {4, 2, 50, 1},    {5, 2, 50, 2},    {6, 2, 50, 0, 1}, {7, 2, 50, 1, 1}, {0, 3, 50, 2, 1},
      {1, 3, 1},        {2, 3, 8},        {3, 3, 50, 1},    {4, 3, 50, 0},    {5, 3, 8},
      {6, 3, 50, 2, 1}, {7, 3, 50, 2}}},
};

INSTANTIATE_TEST_SUITE_P(Vx4Settings, OneMouseOneImageTest, ::testing::ValuesIn(kVariants),
                         [](const ::testing::TestParamInfo<SettingsVariant>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

} // namespace
