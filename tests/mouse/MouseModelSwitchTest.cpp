// One settings model, one mouse after another, as the mouse page keeps it:
// what it writes to a mouse (the register image, or the direct commands of
// an older generation) is what a model that never saw another mouse writes
// for it, whatever mouse was loaded before and in whichever program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "device/RegisterImage.h"
#include "macro/MacroStore.h"
#include "mouse/MouseApply4th.h"
#include "mouse/MouseConfigFile.h"
#include "mouse/MouseWriter.h"
#include "platform/win/Text.h"
#include "support/EditionProfiles.h"
#include "support/RegisterSim.h"
#include "support/ScopedTempDir.h"

namespace {

namespace fs = std::filesystem;
using hid::sim::ToHex;

// One mouse as the page hands it to the model: its settings record and the
// key combinations recorded for it.
struct SwitchedMouse {
    std::string name;
    int generation = 4;
    MouseConfigData config;
    std::map<int, std::map<int, MacroInfo>> combinations;
};

// What the program writes to a mouse.
struct Written {
    MouseImageStatus status = MouseImageStatus::Ok;
    RegisterImage image;
    std::vector<std::string> commands; // the older generations' direct commands
    bool operator==(const Written&) const = default;
};

void PrintTo(const Written& w, std::ostream* os) {
    *os << "status " << static_cast<int>(w.status) << ", " << w.image.size() << " image bytes:";
    for (const auto& [address, value] : w.image)
        *os << " " << address << "=" << int(value);
    *os << "; commands:";
    for (const std::string& c : w.commands)
        *os << " [" << c << "]";
}

class MouseModelSwitchTest : public ::testing::TestWithParam<Edition> {
protected:
    MouseModelSwitchTest() : dir(true) {
        fs::create_directory_symlink(fs::path(SOURCE_ROOT) / "res", "res");
        id = sim->AddDevice(RegisterDeviceSpec::Mouse(0x1040, L"Demo Mouse"));
        handle = hid::OpenInterface(sim->InterfacePath(id, 0xFF01), hid::Access::Write);
        variants = {Shipped("VX4", "DemoMouseV4", 4), Shipped("VX0", "DemoMouseV0", 0),
                    Shipped("VX2C", "DemoMouseV1", 1), Shipped("VX2P", "DemoMouseV3", 3),
                    BoundToTheStore(), WithoutSettingsFile()};
    }

    const EditionProfile& Profile() const { return EditionProfile::Of(GetParam()); }

    MouseConfigData Features(const fs::path& folder) const {
        MouseConfigData config;
        config.ReadDeviceFeature(DuiLib::CDuiString(folder.wstring()), Profile());
        return config;
    }

    // A demo mouse with its shipped files.
    SwitchedMouse Shipped(const char* name, const char* folder, int generation) const {
        const fs::path base = fs::path("res/MouseDock") / folder;
        SwitchedMouse v{name, generation, Features(base), {}};
        EXPECT_TRUE(LoadMouseConfigFile(v.config, base / "Config/MouseConfig.json", Profile())) << folder;
        v.combinations = MacroStore::LoadComboMacros(DuiLib::CDuiString((base / "Config/ComboMac.json").wstring()));
        return v;
    }

    // The VX4 in profile 4 at DPI level 6, its key 7 bound in every profile
    // to a macro of the store as a left-button fire macro, its colours
    // changed.
    SwitchedMouse BoundToTheStore() const {
        SwitchedMouse v = Shipped("VX4 bound to a store macro", "DemoMouseV4", 4);
        MacroStore store(Profile());
        EXPECT_TRUE(store.LoadMacroConfig());
        EXPECT_FALSE(store.m_MacroGroups.empty());
        v.config.MacroGroups = store.m_MacroGroups;
        const MacroGroup& group = store.m_MacroGroups.front();
        for (MouseKeyList& keys : v.config.KeyLists) {
            MouseKeyRecord& key = keys.at(DuiLib::CDuiString(L"btn_MouseKey_Click7"));
            key.Code = 50;
            key.GrpGuid = group.GrpGuid;
            key.MacGuid = group.Macros.front().MacroGuid;
            key.LeftValEn = 1;
            key.MacCorIndex = 6;
        }
        v.config.CurProfile = 3;
        v.config.CurSelDpi = 5;
        for (MouseLedColour& colour : v.config.ColList)
            colour.Colour = 0x123456;
        return v;
    }

    // A mouse of three buttons on slots 2, 4 and 6 whose folder has no
    // settings file: its keys and levels are the record's defaults.
    SwitchedMouse WithoutSettingsFile() const {
        // Beside the shipped tree (res/ is the source tree's, read only).
        dir.Write("Sparse/Config/DeviceFeature.ini",
                  "[KEYMAP]\nKeyNum=3\nK1_MAP=2\nK2_MAP=4\nK3_MAP=6\n"
                  "[Config]\nCFG_LED_TYPE=1\n[Chip]\nDPI_GEAR_NUM=2\n1=400,3\n2=800,6\n");
        return {"three sparse buttons, no settings file", 2, Features("Sparse"), {}};
    }

    // The page's road for one mouse: the recorded combinations and the
    // record into the model, the key map prepared, then what the writers
    // send (the image, and the direct commands of the generation).
    Written Write(MouseApply4th& model, const SwitchedMouse& v) {
        model.m_ShortcutMacros = v.combinations;
        model.LoadFromConfig(v.config);
        model.PrepareKeyMap();
        model.PrepareShortcutMacros();
        Written out;
        const MouseImage built = model.BuildImage();
        out.status = built.status;
        out.image = built.image;
        // Brisling gives the older generations direct commands; Wrenfold
        // writes every mouse as an image.
        if (v.generation != kRegisterImageGeneration && !Profile().everyMouseByImage) {
            const std::size_t before = sim->SetReports(id).size();
            MouseCommandWriter writer(model, v.generation);
            EXPECT_EQ(writer.Write(model.m_FindDev, handle, {}, {}), ApplyResult::Written);
            const auto reports = sim->SetReports(id);
            for (std::size_t i = before; i < reports.size(); ++i)
                out.commands.push_back(ToHex(reports[i].bytes));
        }
        return out;
    }

    // What a model that never saw another mouse writes.
    Written Fresh(const SwitchedMouse& v) {
        MouseApply4th model(Profile());
        model.LoadMacroPresets();
        return Write(model, v);
    }

    testsupport::ScopedTempDir dir;
    testsupport::RegisterSim sim;
    hid::sim::DeviceId id = 0;
    hid::Handle handle = hid::kInvalidHandle;
    std::vector<SwitchedMouse> variants;
};

TEST_P(MouseModelSwitchTest, EachMouseGetsWhatAFreshModelWritesForItAfterEveryOtherMouse) {
    std::vector<Written> fresh;
    for (const SwitchedMouse& v : variants) {
        fresh.push_back(Fresh(v));
        ASSERT_EQ(fresh.back().status, MouseImageStatus::Ok) << v.name;
    }
    for (std::size_t first = 0; first < variants.size(); ++first) {
        for (std::size_t second = 0; second < variants.size(); ++second) {
            if (first == second)
                continue;
            SCOPED_TRACE(variants[first].name + ", then " + variants[second].name);
            MouseApply4th model(Profile());
            model.LoadMacroPresets();
            EXPECT_EQ(Write(model, variants[first]), fresh[first]);
            EXPECT_EQ(Write(model, variants[second]), fresh[second]);
        }
    }
}

TEST_P(MouseModelSwitchTest, OneModelThroughTheWholeLineTwiceWritesEachMouseAsAFreshOne) {
    MouseApply4th model(Profile());
    model.LoadMacroPresets();
    for (int round = 0; round < 2; ++round) {
        for (const SwitchedMouse& v : variants) {
            SCOPED_TRACE(v.name + ", round " + std::to_string(round));
            EXPECT_EQ(Write(model, v), Fresh(v));
        }
    }
}

// The key byte of profile p, slot k in the image.
int KeyByte(const RegisterImage& image, int p, int k) {
    static constexpr int kProfileBase[kMouseProfiles] = {0, 68, 80, 96};
    int address = 0;
    if (p == 0)
        address = k <= 8 ? 8 + k : 59 + (k - 9);
    else
        address = kProfileBase[p] + k;
    return image.at(address);
}

// The older mouse after the VX4, slot by slot: its five buttons as its
// settings say, and the slots past them without a function (the VX4's
// Prev, Copy and DPI- buttons gave 11, 1F, 1F there in the direct
// commands, and their codes and macros in the image).
TEST_P(MouseModelSwitchTest, TheSlotsPastAnOlderMousesButtonsCarryNoFunctionOfTheMouseBefore) {
    MouseApply4th model(Profile());
    model.LoadMacroPresets();
    (void)Write(model, variants[0]);
    const Written vx0 = Write(model, variants[1]);
    for (int p = 0; p < kMouseProfiles; ++p) {
        for (int k = 5; k < kMouseButtons; ++k) {
            EXPECT_EQ(KeyByte(vx0.image, p, k), k <= 6 ? 0x20 : 0) << "profile " << p << " slot " << k;
            for (int b = 0; b < kMouseDescriptorBytes; ++b)
                EXPECT_EQ(vx0.image.at(kMouseDescriptorBase + (p * kMouseSlots + k) * kMouseDescriptorBytes + b), 0);
        }
    }
    EXPECT_EQ(vx0.image.at(110) | vx0.image.at(111) << 8, kMouseDataStart) << "no macro stream";
    if (Profile().everyMouseByImage)
        return;
    ASSERT_GE(vx0.commands.size(), 14u);
    const std::vector<std::string> keys(vx0.commands.begin(), vx0.commands.begin() + 14);
    std::vector<std::string> expected = {"07 10 01 01 00 00 00 00", "07 10 02 02 00 00 00 00",
                                         "07 10 03 03 00 00 00 00", "07 10 04 04 00 00 00 00",
                                         "07 10 05 05 00 00 00 00"};
    for (int slot = 6; slot <= kMouseSlots; ++slot)
        expected.push_back("07 10 " + ToHex({static_cast<std::uint8_t>(slot)}) + " 00 00 00 00 00");
    EXPECT_EQ(keys, expected);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, MouseModelSwitchTest, ::testing::Values(Edition::Brisling, Edition::Wrenfold),
                         [](const ::testing::TestParamInfo<Edition>& info) {
                             return info.param == Edition::Wrenfold ? std::string("Wrenfold")
                                                                    : std::string("Brisling");
                         });

} // namespace
