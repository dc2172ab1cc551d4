#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "SimDevices.h"
#include "support/EditionProfiles.h"
#include <nlohmann/json.hpp>

#include "core/UnappliedMark.h"
#include "multidevice/PublicLedApply.h"
#include "support/ScopedTempDir.h"

namespace {

using namespace testdevices;

using Bytes = std::vector<std::uint8_t>;

class SharedLighting : public ::testing::Test {
protected:
    void SetUp() override {
        dir.Write("res/MouseDock/DemoMouseV4/Config/DeviceFeature.ini", "[Config]\r\nLED_NUM=8\r\n");
        dir.Write("res/KeyboardDock/DemoKeyboard/Config/Config.ini", "[Init]\r\nRGBLED=GRB\r\n");
        mouse = AddOpen(sim.bus(), RegisterDeviceSpec::Mouse(0x1441, L"Zel_Qor-VX4"));
        RegisterDeviceSpec keyboardSpec = RegisterDeviceSpec::Keyboard(0x2351, L"Zel_Qor-LT1");
        keyboardSpec.reportWord = 280;
        keyboard = AddOpen(sim.bus(), keyboardSpec);
        pad = AddOpen(sim.bus(), RegisterDeviceSpec::Pad(0x3031, L"Zel_Qor-MAT1"));
        devices.m_QorDeive = {Entry(DeviceKind::Mouse, mouse, L"Zel_Qor-VX4", L"DemoMouseV4"),
                              Entry(DeviceKind::Keyboard, keyboard, L"Zel_Qor-LT1", L"DemoKeyboard"),
                              Entry(DeviceKind::Pad, pad, L"Zel_Qor-MAT1", L"DemoPad")};
        settings.SetDefaults();
        settings.colours[0].colour = 0xFF102030u; // levels r 14, g 13, b 12
        settings.colours[1].colour = 0xFF405060u; // levels r 11, g 10, b 9
        settings.colours[6].enable = 0;
        settings.led_num = 12;
    }

    std::vector<std::string> Sent(const OpenDevice& device) { return SentHex(sim.bus(), device.id); }
    void ClearLogs() {
        for (const OpenDevice* d : {&mouse, &keyboard, &pad})
            sim.bus().ClearLog(d->id);
    }

    testsupport::ScopedTempDir dir{true};
    WrenfoldSim sim;
    OpenDevice mouse, keyboard, pad;
    FindDev devices{testsupport::CurrentProfile()};
    PublicLedConfigData settings;
};

TEST_F(SharedLighting, LiveFramesByDeviceKindAndMode) {
    struct Case {
        int mode, ledNum, direction;
        std::vector<std::string> mouseFrames;
        std::string dockLast;
    };
    const std::vector<std::string> restart{"07 18 50 00 00 00 00 00", "07 18 40 00 00 00 00 00",
                                           "07 18 00 00 00 00 00 00"};
    const auto effect = [&](std::string first, std::string final) {
        std::vector<std::string> frames{std::move(first)};
        frames.insert(frames.end(), restart.begin(), restart.end());
        frames.push_back("07 1C 00 30 00 00 00 00");
        frames.push_back(std::move(final));
        return frames;
    };
    // Before any persistent phase the mouse mode code and speed byte are 0.
    const Case cases[] = {
        {7, 12, 1, restart, "07 21 50 0B FF FF FF FF"},
        {4, 15, 0, effect("07 13 FF A0 0E 07 3F FF", "07 13 BF 80 0F 04 3F FF"), "07 21 50 0E FF FF FF FF"},
        {4, 3, 0, effect("07 13 FF A0 02 07 3F FF", "07 13 BF 80 04 04 3F FF"), "07 21 50 02 FF FF FF FF"},
        {3, 12, 1, effect("07 13 FF B0 1B 07 3F FF", "07 13 BF 80 1B 04 3F FF"), "07 21 50 0B FF FF FF FF"},
        {5, 12, 2, effect("07 13 FF A0 2B 07 3F FF", "07 13 BF 80 2B 04 3F FF"), "07 21 50 0B FF FF FF FF"},
    };
    for (const Case& c : cases) {
        settings.curselmode = c.mode;
        settings.led_num = c.ledNum;
        settings.directionsel = c.direction;
        ClearLogs();
        PublicLedApply writer{testsupport::CurrentProfile()};
        EXPECT_EQ(writer.ApplyAll(devices, settings), ApplyResult::Written);
        EXPECT_EQ(Sent(mouse), c.mouseFrames) << "mode " << c.mode << " leds " << c.ledNum;
        const std::vector<std::string> dock{"07 18 10 00 00 00 00 00", "07 18 00 00 00 00 00 00", c.dockLast};
        EXPECT_EQ(Sent(keyboard), dock) << "mode " << c.mode;
        EXPECT_EQ(Sent(pad), dock) << "mode " << c.mode;
    }

    // Pauses (lower bounds) of the last synchronisation.
    const auto m = sim.bus().SetReports(mouse.id);
    ASSERT_EQ(m.size(), 6u);
    EXPECT_GE(MsBetween(m[1], m[2]), 5.0);
    EXPECT_GE(MsBetween(m[2], m[3]), 5.0);
    EXPECT_GE(MsBetween(m[3], m[4]), 10.0);
    EXPECT_GE(MsBetween(m[4], m[5]), 2.0);
    const auto k = sim.bus().SetReports(keyboard.id);
    ASSERT_EQ(k.size(), 3u);
    EXPECT_GE(MsBetween(k[0], k[1]), 5.0);
    EXPECT_GE(MsBetween(k[1], k[2]), 20.0);
}

TEST_F(SharedLighting, SettingsFromAPartialFileNeverSendALengthOrSpeedOfZero) {
    // The file lacks its first member: the read keeps a fresh record's values.
    const nlohmann::json partial = {{"PublicLedconfig", {{"PublicLed", {{"brightnessvalue", 3}}}}}};
    PublicLedConfigData read;
    testing::internal::CaptureStdout();
    read.ReadPublicLedConfig(partial);
    testing::internal::GetCapturedStdout();
    // Settings made in code with values the page cannot set are held too.
    PublicLedConfigData made = settings;
    made.led_num = 0;
    made.frequencyvalue = 0;
    made.brightnessvalue = 0;
    for (const bool fromFile : {true, false}) {
        const PublicLedConfigData& given = fromFile ? read : made;
        ClearLogs();
        PublicLedApply writer{testsupport::CurrentProfile()};
        writer.m_WriteToMemory = 1;
        EXPECT_EQ(writer.ApplyAll(devices, given), ApplyResult::Written);
        // Mode 0 on the mouse: speed byte 0 (speed 1), length 12 or 1, never
        // the 0xFF of a speed or length of 0.
        std::vector<std::string> mouseFrames;
        for (const std::string& frame : Sent(mouse))
            if (frame.rfind("07 13", 0) == 0)
                mouseFrames.push_back(frame);
        ASSERT_EQ(mouseFrames.size(), 2u);
        EXPECT_EQ(mouseFrames[0].substr(0, 14), fromFile ? "07 13 FF A0 0B" : "07 13 FF A0 10");
        EXPECT_EQ(mouseFrames[1].substr(9, 2), "90") << mouseFrames[1];
        EXPECT_EQ(Sent(keyboard).back(), fromFile ? "07 21 50 0B FF FF FF FF" : "07 21 50 00 FF FF FF FF");
    }
}

TEST_F(SharedLighting, PersistentPhaseWritesEachDeviceAndLeavesTheSelection) {
    sim.bus().SetMemory(mouse.id, 24, {0x03}); // the mouse reports colour slot 3
    settings.curselmode = 1;                   // breathing
    settings.colsel_ = 1;
    const hid::Handle selected = keyboard.handle;
    g_hDevWr = selected;

    PublicLedApply writer{testsupport::CurrentProfile()};
    writer.m_WriteToMemory = 1;
    EXPECT_EQ(writer.ApplyAll(devices, settings), ApplyResult::Written);
    EXPECT_EQ(g_hDevWr.load(), selected);

    // Mouse: code 2, speed code 1, eight LEDs; slot 3 of the second set
    // took the chosen colour's levels (11, 10, 9).
    EXPECT_EQ(sim.bus().Memory(mouse.id, 28, 2), (Bytes{0xA1, 0xBF}));
    EXPECT_EQ(sim.bus().Memory(mouse.id, 32, 3), (Bytes{0xEE, 0xDD, 0xCC}));
    EXPECT_EQ(sim.bus().Memory(mouse.id, 41, 3), (Bytes{0x0B, 0xFA, 0xF9}));
    EXPECT_EQ(sim.bus().Memory(mouse.id, 48, 4), (Bytes{0xFF, 0xFF, 0xFF, 0x3F}));
    EXPECT_EQ(sim.bus().Memory(mouse.id, 58, 1), (Bytes{0x17}));
    EXPECT_EQ(sim.bus().Memory(mouse.id, 62, 2), (Bytes{0x0F, 0x4F}));

    // Keyboard in "GRB" order: green high and blue low in the odd bytes,
    // red in the even ones; its words are 251.
    const Bytes keyboardImage = sim.bus().Memory(keyboard.id, 281, 26);
    EXPECT_EQ(keyboardImage[0], 0xDC);
    EXPECT_EQ(keyboardImage[1], 0x5E);
    EXPECT_EQ(keyboardImage[7], 0x00);
    EXPECT_EQ(keyboardImage[13], 0x00);
    EXPECT_EQ(keyboardImage[14], 0x80);
    EXPECT_EQ(keyboardImage[23], 0x21); // direction code 0, brightness 4, speed 1
    EXPECT_EQ(keyboardImage[24], 0x22); // colour choice 2, mode code 2
    EXPECT_EQ(keyboardImage[25], 0xBF);

    // Pad after the keyboard: "RGB", and the pad's own words.
    const Bytes padImage = sim.bus().Memory(pad.id, 281, 26);
    EXPECT_EQ(padImage[0], 0xEC);
    EXPECT_EQ(padImage[1], 0x5D);
    EXPECT_EQ(padImage[7], 0xFF);
    EXPECT_EQ(padImage[24], 0x22);
    EXPECT_EQ(Bytes(padImage.begin() + 15, padImage.begin() + 23), Bytes(8, 0)); // 296..303 untouched

    // Every device carries its name already: no identity writes.
    EXPECT_EQ(sim.bus().Memory(pad.id, 224, 32), Bytes(32, 0));
    EXPECT_EQ(sim.bus().Memory(mouse.id, 4000, 32), Bytes(32, 0));
}

// A keyboard's lighting lies at its register base + 1 .. + 26, whatever the
// base: the bytes around it (its key-matrix and macro pointers, its knob)
// keep what they held, and the pad keeps the fixed place.
TEST_F(SharedLighting, TheKeyboardsLightingFollowsItsRegisterBase) {
    for (const int base : {256, 280, 300}) {
        SCOPED_TRACE(base);
        testsupport::RegisterBus& bus = sim.bus();
        RegisterDeviceSpec spec = RegisterDeviceSpec::Keyboard(0x2351, L"Zel_Qor-LT1");
        spec.reportWord = static_cast<std::uint16_t>(base);
        const OpenDevice board = AddOpen(bus, spec);
        bus.SetMemory(board.id, 0, Bytes(512, 0xA5));
        FindDev list{testsupport::CurrentProfile()};
        list.m_QorDeive = {Entry(DeviceKind::Keyboard, board, L"Zel_Qor-LT1", L"DemoKeyboard")};
        PublicLedApply writer{testsupport::CurrentProfile()};
        writer.m_WriteToMemory = 1;
        ASSERT_EQ(writer.ApplyAll(list, settings), ApplyResult::Written);

        const Bytes after = bus.Memory(board.id, 0, 512);
        for (int address = 0; address < 512; ++address) {
            const bool lighting = address >= base + 1 && address <= base + 26;
            const bool name = address >= kSharedDockNameAddress && address < kSharedDockNameAddress + 32;
            if (!lighting && !name) {
                ASSERT_EQ(after[static_cast<std::size_t>(address)], 0xA5) << "address " << address;
            }
        }
        // The lighting itself as at base 280: the fixed byte of 295 and the
        // enable mask of 306 (colour 7 off).
        EXPECT_EQ(after[static_cast<std::size_t>(base + 15)], 0x80);
        EXPECT_EQ(after[static_cast<std::size_t>(base + 26)], 0xBF);
    }
}

// Two mice, two keyboards and a pad in one list, written one after another
// by one writer: each mouse gets its own LED count, each keyboard its own
// colour order at its own base; the keyboards' words have high nibbles 0
// (at 288, 290 and 292 from the base); the pad's are its own (below).
TEST_F(SharedLighting, EachDeviceOfAListGetsItsOwnCountOrderAndBase) {
    const OpenDevice secondMouse = AddOpen(sim.bus(), RegisterDeviceSpec::Mouse(0x1440, L"Zel_Qor-VX0"));
    RegisterDeviceSpec spec = RegisterDeviceSpec::Keyboard(0x2352, L"Zel_Qor-LT2");
    spec.reportWord = 300;
    const OpenDevice secondKeyboard = AddOpen(sim.bus(), spec);
    // The second mouse's feature file names no LED count; the second
    // keyboard has no Config.ini.
    dir.Write("res/MouseDock/DemoMouseV0/Config/DeviceFeature.ini", "[Config]\r\nCFGA_EN=1\r\n");
    devices.m_QorDeive = {Entry(DeviceKind::Mouse, mouse, L"Zel_Qor-VX4", L"DemoMouseV4"),
                          Entry(DeviceKind::Keyboard, keyboard, L"Zel_Qor-LT1", L"DemoKeyboard"),
                          Entry(DeviceKind::Mouse, secondMouse, L"Zel_Qor-VX0", L"DemoMouseV0"),
                          Entry(DeviceKind::Keyboard, secondKeyboard, L"Zel_Qor-LT2", L"OtherKeyboard"),
                          Entry(DeviceKind::Pad, pad, L"Zel_Qor-MAT1", L"DemoPad")};
    PublicLedApply writer{testsupport::CurrentProfile()};
    writer.m_WriteToMemory = 1;
    ASSERT_EQ(writer.ApplyAll(devices, settings), ApplyResult::Written);

    // Direction 1: 0x10, then the LED count - 1: 8 and 12 (none given).
    EXPECT_EQ(sim.bus().Memory(mouse.id, 58, 1), (Bytes{0x17}));
    EXPECT_EQ(sim.bus().Memory(secondMouse.id, 58, 1), (Bytes{0x1B}));
    // Colour 0 is red 14, green 13, blue 12: GRB gives DC and 5E, RGB EC and 5D.
    EXPECT_EQ(sim.bus().Memory(keyboard.id, 281, 2), (Bytes{0xDC, 0x5E}));
    EXPECT_EQ(sim.bus().Memory(secondKeyboard.id, 301, 2), (Bytes{0xEC, 0x5D}));
    EXPECT_EQ(sim.bus().Memory(secondKeyboard.id, 281, 2), (Bytes{0x00, 0x00})); // below its base
    EXPECT_EQ(sim.bus().Memory(pad.id, 281, 2), (Bytes{0xEC, 0x5D}));
    const std::pair<hid::sim::DeviceId, int> words[] = {{keyboard.id, 288}, {secondKeyboard.id, 308}};
    for (const auto& [device, first] : words)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(sim.bus().Memory(device, static_cast<std::uint16_t>(first + 2 * i), 1)[0] & 0xF0, 0x00)
                << "device " << device << " word " << i;
}

// Each device's registers are its own whatever was written before it in the
// same synchronisation: the pad's with or without a keyboard before it, a
// breathing mouse's levels with only its own current slot in the chosen
// colour, whatever slot another mouse reported.
TEST_F(SharedLighting, EachDeviceIsWrittenAsIfItWereAlone) {
    const OpenDevice second = AddOpen(sim.bus(), RegisterDeviceSpec::Mouse(0x1440, L"Zel_Qor-VX0"));
    const DevEntry vx4 = devices.m_QorDeive[0], board = devices.m_QorDeive[1], mat = devices.m_QorDeive[2];
    const DevEntry vx0 = Entry(DeviceKind::Mouse, second, L"Zel_Qor-VX0", L"DemoMouseV0");
    settings.curselmode = 1; // breathing
    settings.colsel_ = 1;
    struct Registers {
        Bytes vx4, vx0, pad;
    };
    const auto write = [&](const std::vector<DevEntry>& list) {
        for (const hid::sim::DeviceId id : {mouse.id, second.id, pad.id})
            sim.bus().SetMemory(id, 0, Bytes(512, 0));
        sim.bus().SetMemory(mouse.id, 24, {0x03});  // the VX4 reports colour slot 3
        sim.bus().SetMemory(second.id, 24, {0x01}); // the VX0 slot 1
        FindDev order{testsupport::CurrentProfile()};
        order.m_QorDeive = list;
        PublicLedApply writer{testsupport::CurrentProfile()};
        writer.m_WriteToMemory = 1;
        EXPECT_EQ(writer.ApplyAll(order, settings), ApplyResult::Written);
        return Registers{sim.bus().Memory(mouse.id, 28, 36), sim.bus().Memory(second.id, 28, 36),
                         sim.bus().Memory(pad.id, 281, 26)};
    };
    const Registers alone{write({vx4}).vx4, write({vx0}).vx0, write({mat}).pad};
    // The mouse alone: only its slot 3 took the chosen colour (11, 10, 9).
    EXPECT_EQ(Bytes(alone.vx4.begin() + 4, alone.vx4.begin() + 7), (Bytes{0xEE, 0xDD, 0xCC}));
    EXPECT_EQ(Bytes(alone.vx4.begin() + 13, alone.vx4.begin() + 16), (Bytes{0x0B, 0xFA, 0xF9}));
    EXPECT_EQ(alone.pad[7], 0xFF); // the pad's word nibble 15, green 15
    const struct {
        const char* name;
        std::vector<DevEntry> list;
    } orders[] = {{"VX4, VX0", {vx4, vx0}},
                  {"VX0, VX4", {vx0, vx4}},
                  {"keyboard, pad", {board, mat}},
                  {"pad, keyboard", {mat, board}},
                  {"VX4, keyboard, VX0, pad", {vx4, board, vx0, mat}}};
    for (const auto& order : orders) {
        SCOPED_TRACE(order.name);
        const Registers written = write(order.list);
        for (const DevEntry& entry : order.list) {
            if (entry.hDevWr == vx4.hDevWr) {
                EXPECT_EQ(written.vx4, alone.vx4);
            } else if (entry.hDevWr == vx0.hDevWr) {
                EXPECT_EQ(written.vx0, alone.vx0);
            } else if (entry.hDevWr == mat.hDevWr) {
                EXPECT_EQ(written.pad, alone.pad);
            }
        }
    }
}

TEST_F(SharedLighting, PadAloneWithDirectionZero) {
    devices.m_QorDeive.erase(devices.m_QorDeive.begin(), devices.m_QorDeive.begin() + 2);
    settings.directionsel = 0;
    settings.colsel_ = -1;
    settings.curselmode = 1; // mode code 2 keeps the colour choice, which is 0 here
    PublicLedApply writer{testsupport::CurrentProfile()};
    writer.m_WriteToMemory = 1;
    EXPECT_EQ(writer.ApplyAll(devices, settings), ApplyResult::Written);
    const Bytes padImage = sim.bus().Memory(pad.id, 281, 26);
    EXPECT_EQ(padImage[7], 0xFF);         // word nibble 15, green 15
    EXPECT_EQ(padImage[23], 0x40 + 0x21); // direction code 1
    EXPECT_EQ(padImage[24], 0x02);        // colour choice 0, mode code 2
    EXPECT_TRUE(Sent(mouse).empty());
    EXPECT_TRUE(Sent(keyboard).empty());
}

TEST_F(SharedLighting, IdentityComesFromTheDeviceItself) {
    devices.m_QorDeive[2].DevName = L"Wrenfold Pad";
    devices.m_QorDeive[1].Exist = 0; // an absent keyboard gets nothing
    PublicLedApply writer{testsupport::CurrentProfile()};
    writer.m_WriteToMemory = 1;
    EXPECT_EQ(writer.ApplyAll(devices, settings), ApplyResult::Written);
    const std::string name = "Wrenfold Pad";
    Bytes expected(name.begin(), name.end());
    expected.resize(32, 0);
    EXPECT_EQ(sim.bus().Memory(pad.id, 224, 32), expected);
    EXPECT_EQ(sim.bus().Memory(pad.id, 3, 4), (Bytes{0x31, 0x30, 0xFA, 0x30}));
    EXPECT_TRUE(Sent(keyboard).empty());
}

TEST_F(SharedLighting, RefusedRunSkipsTheRestOfThatDeviceOnly) {
    devices.m_QorDeive[2].DevName = L"Wrenfold Pad";
    sim.bus().RefuseWhen(pad.id, [](const Bytes& b) { return b[1] == 0x18 && b[2] == 0x09 && b[4] == 0x20; });
    PublicLedApply writer{testsupport::CurrentProfile()};
    writer.m_WriteToMemory = 1;
    // The refusal reaches the caller, not only the debug output.
    EXPECT_EQ(writer.ApplyAll(devices, settings), ApplyResult::DeviceRefused);
    EXPECT_EQ(sim.bus().Memory(pad.id, 224, 32), Bytes(32, 0)); // no name after the refusal
    EXPECT_EQ(sim.bus().Memory(pad.id, 304, 1), Bytes{0});      // later runs not sent
    const auto sent = Sent(pad);
    EXPECT_EQ(sent.back(), "07 21 50 0B FF FF FF FF"); // the live frames still follow
}

TEST_F(SharedLighting, LedCountAndColourOrderFromTheDeviceFiles) {
    struct Case {
        const char* featureIni;
        const char* configIni;
        int leds;
        const wchar_t* order;
    };
    const Case cases[] = {
        {nullptr, nullptr, 12, L"RGB"},
        {"[Config]\r\nLED_NUM=\r\n", "[Init]\r\nRGBLED=\r\n", 12, L"RGB"},
        {"[Config]\r\nLED_NUM=5\r\n", "[Init]\r\nRGBLED=BRG\r\n", 5, L"BRG"},
        {"[Config]\r\nLED_NUM=0\r\n", "[Init]\r\nRGBLED=GRB\r\n", 1, L"GRB"},
        {"[Config]\r\nLED_NUM=99\r\n", "[Init]\r\nRGBLED=GRB\r\n", 16, L"GRB"},
        // Counts beyond every int still end in the table; the order keeps seven letters.
        {"[Config]\r\nLED_NUM=99999999999\r\n", "[Init]\r\nRGBLED=RGBRGBRGBRGB\r\n", 16, L"RGBRGBR"},
        {"[Config]\r\nLED_NUM=-2147483649\r\n", "[Init]\r\nRGBLED=RGB\r\n", 16, L"RGB"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string folder = "dock" + std::to_string(n++);
        if (c.featureIni)
            dir.Write(folder + "/Config/DeviceFeature.ini", c.featureIni);
        if (c.configIni)
            dir.Write(folder + "/Config/Config.ini", c.configIni);
        PublicLedApply writer{testsupport::CurrentProfile()};
        EXPECT_EQ(writer.ReadLedNum(folder, DeviceKind::Mouse), c.leds) << folder;
        writer.ReadLedNum(folder, DeviceKind::Keyboard);
        EXPECT_EQ(writer.m_ColourOrder.str(), c.order) << folder;
    }
}

} // namespace

namespace {

namespace fs = std::filesystem;

// Each device's part let through or stopped in turn: registers of each
// present device, then its live frames.
class CountingGate : public SharedLightingGate {
public:
    explicit CountingGate(int parts) : m_Parts(parts) {}
    bool Enter() override { return m_Parts-- > 0; }
    void Leave() override {}

private:
    int m_Parts;
};

struct MarkCase {
    const char* what;
    int refusing;      // index of the device that refuses (-1: none)
    bool refusesFrame; // it refuses a live frame (else a register run)
    int parts;         // parts the gate lets through (-1: no gate)
    std::vector<bool> markedAfter; // mouse, keyboard, pad
};

void PrintTo(const MarkCase& c, std::ostream* os) {
    *os << c.what;
}

class SharedLightingMarks : public SharedLighting, public ::testing::WithParamInterface<MarkCase> {};

// From the start of a device's register write until its frames have
// followed, its page's settings file carries the unfinished mark: a device
// that did not take the whole scheme is left marked, the others not (a mark
// an earlier write left is gone once the device takes a whole one).
TEST_P(SharedLightingMarks, ADeviceThatDidNotTakeTheWholeSchemeStaysMarked) {
    const MarkCase& c = GetParam();
    const std::vector<fs::path> files = {
        dir.path() / "res/MouseDock/DemoMouseV4/Config/MouseConfig.json",
        dir.path() / "res/KeyboardDock/DemoKeyboard/Config/KBconfig.json",
        dir.path() / "res/PadDock/DemoPad/Config/Padconfig.json"};
    for (const fs::path& file : files)
        fs::create_directories(file.parent_path());
    dir.Write("res/MouseDock/DemoMouseV4/Config/MouseConfig.unfinished", "");
    const std::vector<OpenDevice*> opened = {&mouse, &keyboard, &pad};
    if (c.refusing >= 0) {
        const bool frame = c.refusesFrame;
        sim.bus().RefuseWhen(opened[static_cast<std::size_t>(c.refusing)]->id, [frame](const Bytes& b) {
            return frame ? b[1] == 0x18 && b[2] == 0x10 : b[1] == 0x18 && b[2] == 0x09;
        });
    }
    PublicLedApply writer{testsupport::CurrentProfile()};
    writer.m_WriteToMemory = 1;
    CountingGate gate(c.parts);
    (void)writer.ApplyAll(devices, settings, c.parts >= 0 ? &gate : nullptr);
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(IsMarkedUnfinished(files[i]), c.markedAfter[i]) << files[i];
        EXPECT_FALSE(IsMarkedUnapplied(files[i])) << files[i];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, SharedLightingMarks,
    ::testing::Values(MarkCase{"AllTakeIt", -1, false, -1, {false, false, false}},
                      MarkCase{"ThePadRefusesARegisterRun", 2, false, -1, {false, false, true}},
                      MarkCase{"TheKeyboardRefusesAFrame", 1, true, -1, {false, true, false}},
                      // Stopped after every register write, before any frame.
                      MarkCase{"StoppedBeforeTheFrames", -1, false, 3, {true, true, true}},
                      // Stopped after the mouse's registers: the others were not written.
                      MarkCase{"StoppedAfterTheMouse", -1, false, 1, {true, false, false}}),
    [](const auto& info) { return std::string(info.param.what); });

} // namespace
