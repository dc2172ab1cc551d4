/*
 * Checks PadApply, which turns a PadConfigData into a 26-byte RegisterImage for addresses 281 to
 * 306 and writes it to a pad over the simulated bus. The image tests set fields, call SetSettings
 * and then BuildImage, and compare the bytes in address order. The write tests call ApplyAll on an
 * opened sim pad and check the reports sent, the live and saved memory, the percents given to a
 * RecordingSink and the pauses between reports. One PadApply object can be given several settings
 * in turn, and the handle passed to ApplyAll, not g_hDevWr, decides which pad gets the save.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <string>
#include <vector>

#include "SimDevices.h"
#include "multidevice/PadApply.h"
#include "support/EditionProfiles.h"

namespace {

using namespace testdevices;

// Factory settings with singlecycle and colsel forced to 0. Every image case and the PadWrite
// fixture start from this, so they share one table of expected bytes.
PadConfigData AllRed() {
    PadConfigData settings;
    settings.SetDefaults();
    settings.singlecycle = 0;
    settings.colsel = 0;
    return settings;
}

// Drops the addresses and keeps the values in the image's iteration order. The expected tables run
// from address 281 upward, and BytesForTheSettings checks that the first and last keys are
// kPadImageFirst and kPadImageLast.
std::vector<std::uint8_t> ImageBytes(const RegisterImage& image) {
    std::vector<std::uint8_t> bytes;
    for (const auto& [address, value] : image)
        bytes.push_back(value);
    return bytes;
}

TEST(PadImage, BytesForTheSettings) {
    struct Case {
        const char* what;
        int mode, singlecycle, colsel, brightness;
        std::uint8_t b304, b305;
    };
    // Only bytes 304 and 305 change between these cases; the other 24 of the 26 stay fixed
    // whatever mode, cycling, colour or brightness is chosen.
    const Case cases[] = {
        {"all red, mode 0", 0, 0, 0, 3, 0x62, 0x10},
        {"constant, cycling, colour 3", 2, 1, 3, 3, 0x62, 0x42},
        {"cycling in another mode", 5, 1, 3, 3, 0x62, 0x05},
        {"brightness 0", 0, 0, 0, 0, 0x7A, 0x10},
    };
    for (const Case& c : cases) {
        PadConfigData settings = AllRed();
        settings.curselmode = c.mode;
        settings.singlecycle = c.singlecycle;
        settings.colsel = c.colsel;
        settings.brightnessvalue = c.brightness;
        PadApply pad{testsupport::CurrentProfile()};
        pad.SetSettings(settings);
        const RegisterImage image = pad.BuildImage();
        ASSERT_EQ(image.size(), 26u) << c.what;
        EXPECT_EQ(image.begin()->first, kPadImageFirst);
        EXPECT_EQ(image.rbegin()->first, kPadImageLast);
        const std::vector<std::uint8_t> expected{0x0F, 0x5F, 0x0F, 0x5F, 0x0F, 0x5F,   0x0F,   0xFF, 0x0F,
                                                 0xFF, 0x0F, 0xFF, 0x0F, 0x0F, 0x81,   0x00,   0x00, 0x00,
                                                 0xFF, 0x00, 0x00, 0x00, 0xFF, c.b304, c.b305, 0x7F};
        EXPECT_EQ(ImageBytes(image), expected) << c.what;
        // Brightness is stored inverted in bits 3 to 5 of byte 304: 0x62 gives (0x62 >> 3) & 7 = 4
        // = 7 − 3, and 0x7A gives 7 = 7 − 0.
        EXPECT_EQ((image.at(304) >> 3) & 7, 7 - c.brightness) << c.what;
    }
}

TEST(PadImage, ColoursEnablesAndDirection) {
    PadConfigData settings = AllRed();
    settings.ledcolorgroup[1] = {0, 0xFF0080F0u}; // red 0 -> 15, green 0x80 -> 7, blue 0xF0 -> 0
    settings.ledcolorgroup[6] = {5, 0xFFFFFFFFu}; // any non-zero enable counts as on
    settings.directionsel = 3;
    settings.issysmetry = true;
    settings.frequencyvalue = 5;
    PadApply pad{testsupport::CurrentProfile()};
    pad.SetSettings(settings);
    const RegisterImage image = pad.BuildImage();
    EXPECT_EQ(image.at(283), 0xF0);
    EXPECT_EQ(image.at(284), 0x57);
    EXPECT_EQ(image.at(293), 0x00);
    EXPECT_EQ(image.at(294), 0x00);
    // 4 * 8 puts 4, the inverted form of brightness 3, into bits 3 to 5, and 5 is the
    // frequencyvalue set above.
    EXPECT_EQ(image.at(304), 0xC0 + 4 * 8 + 5);
    EXPECT_EQ(image.at(305), 0x80 + 0x10);
    EXPECT_EQ(image.at(306), 0x7D);
}

// Pads whose settings differ in every field the image takes, given to one
// device object one after another (as the page gives each pad's settings to
// its one object): each image holds its own pad's settings only.
TEST(PadImage, EveryFieldFromEachPadInTurn) {
    struct Case {
        const char* what;
        std::function<void(PadConfigData&)> set;
        std::vector<std::uint8_t> bytes; // 281..306
    };
    const Case cases[] = {
        {"seven colours, every other one on, cycling in mode 5",
         [](PadConfigData& s) {
             // Slot i: red 16 i, green 16 (i + 8), blue 255: levels 15 - i, 7 - i, 0.
             for (int i = 0; i < kPadColourSlots; ++i)
                 s.ledcolorgroup[i] = {i % 2 == 0 ? 1 : 0, 0xFF0000FFu | std::uint32_t(16 * i) << 16 |
                                                               std::uint32_t(16 * (i + 8)) << 8};
             s.curselmode = 5;
             s.singlecycle = 1;
             s.colsel = 4;
             s.brightnessvalue = 7;
             s.frequencyvalue = 4;
             s.directionsel = 2;
             s.issysmetry = true;
         },
         {0xF0, 0x57, 0xE0, 0x56, 0xD0, 0x55, 0xC0, 0xF4, 0xB0, 0xF3, 0xA0, 0xF2, 0x90,
          0x01, 0x81, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x84, 0x85, 0x55}},
        {"white, the seventh colour fixed in mode 2",
         [](PadConfigData& s) {
             s.ledcolorgroup.fill({1, 0xFFFFFFFFu});
             s.curselmode = 2;
             s.singlecycle = 1;
             s.colsel = 6;
             s.brightnessvalue = 0;
             s.frequencyvalue = 1;
             s.directionsel = 3;
             s.issysmetry = false;
         },
         {0x00, 0x50, 0x00, 0x50, 0x00, 0x50, 0x00, 0xF0, 0x00, 0xF0, 0x00, 0xF0, 0x00,
          0x00, 0x81, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0xF9, 0x72, 0x7F}},
        {"black, no colour on, the fourth fixed in mode 11",
         [](PadConfigData& s) {
             s.ledcolorgroup.fill({0, 0xFF000000u});
             s.curselmode = 11;
             s.singlecycle = 0;
             s.colsel = 3;
             s.brightnessvalue = 3;
             s.frequencyvalue = 8; // speed bits 0
             s.directionsel = 1;
             s.issysmetry = false;
         },
         {0xFF, 0x5F, 0xFF, 0x5F, 0xFF, 0x5F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
          0x0F, 0x81, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x60, 0x4B, 0x00}},
    };
    // One object serves all cases and both rounds, so the second round runs the first case after
    // the third. A field left over from an earlier SetSettings would show up as a wrong byte.
    PadApply pad{testsupport::CurrentProfile()};
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            PadConfigData settings;
            // Each case starts from SetDefaults rather than AllRed and sets every field the image
            // reads.
            settings.SetDefaults();
            c.set(settings);
            pad.SetSettings(settings);
            EXPECT_EQ(ImageBytes(pad.BuildImage()), c.bytes);
        }
    }
}

// Each test gets a fresh WrenfoldSim with one pad opened on its bus and a writer holding the
// AllRed settings. g_hDevWr points at that pad, so the global and the handle given to ApplyAll
// agree unless a test changes it.
class PadWrite : public ::testing::Test {
protected:
    void SetUp() override {
        pad = AddOpen(sim.bus(), RegisterDeviceSpec::Pad(0x3031, L"Zel_Qor-MAT1"));
        g_hDevWr = pad.handle;
        // Equal to the name the sim pad was created with; with equal names ApplyAll sends no name
        // write.
        writer.m_DevName = L"Zel_Qor-MAT1";
        writer.SetSettings(AllRed());
    }
    // The pad's set reports as hex strings, compared in order against the expected sequences.
    std::vector<std::string> Sent() { return SentHex(sim.bus(), pad.id); }

    WrenfoldSim sim;
    OpenDevice pad;
    PadApply writer{testsupport::CurrentProfile()};
    RecordingSink sink;
};

TEST_F(PadWrite, FourRunsWithProgressThenTheSave) {
    ASSERT_EQ(writer.ApplyAll(pad.handle, &sink), ApplyResult::Written);
    // One percent per run is the bytes done out of 26, truncated: 7/26 gives 26, 15/26 gives 57,
    // 23/26 gives 88, 26/26 gives 100. The last 100 follows the save.
    EXPECT_EQ(sink.percents, (std::vector<int>{26, 57, 88, 100, 100}));

    const std::vector<std::uint8_t> image = ImageBytes(writer.BuildImage());
    EXPECT_EQ(sim.bus().Memory(pad.id, 281, 26), image);
    // The saved memory must match too, which shows the save step took effect and not just the
    // staging.
    EXPECT_EQ(sim.bus().SavedMemory(pad.id, 281, 26), image);

    // Each run: its staged bytes, the commit, the close; then the save.
    struct Run {
        int address, length;
    };
    // The 26 bytes go in runs of 7, 8, 8 and 3, each starting where the one before ends.
    const Run runs[] = {{281, 7}, {288, 8}, {296, 8}, {304, 3}};
    std::vector<std::string> expected;
    int offset = 0;
    char text[64];
    for (const Run& run : runs) {
        for (int i = 0; i < run.length; ++i) {
            // A staging report holds command 03, the byte's index in the run, the run address low
            // byte then high byte, the image byte, and the run length minus one. The first one is
            // 07 18 03 00 19 01 0F 06, since 281 is 0x119.
            std::snprintf(text, sizeof text, "07 18 03 %02X %02X %02X %02X %02X", i, run.address & 0xFF,
                          run.address >> 8, image[offset + i], run.length - 1);
            expected.push_back(text);
        }
        // The commit, command 09, repeats the run's address and its last index.
        std::snprintf(text, sizeof text, "07 18 09 00 %02X %02X 00 %02X", run.address & 0xFF,
                      run.address >> 8, run.length - 1);
        expected.push_back(text);
        // The close, command 00, carries only the address.
        std::snprintf(text, sizeof text, "07 18 00 00 %02X %02X 00 00", run.address & 0xFF, run.address >> 8);
        expected.push_back(text);
        offset += run.length;
    }
    // After the last run come the save, command 10, and a close with no address.
    expected.push_back("07 18 10 00 00 00 00 00");
    expected.push_back("07 18 00 00 00 00 00 00");
    EXPECT_EQ(Sent(), expected); // the pad carries its name: no name write

    // Pauses (lower bounds): 2 ms before each commit, 8 ms before each
    // close, 5 ms after the save.
    const auto log = sim.bus().SetReports(pad.id);
    // Each report is judged by the command byte at index 2, its own and the previous one's. Pairs
    // with no rule only need a gap that is not negative.
    for (std::size_t i = 1; i < log.size(); ++i) {
        const std::uint8_t command = log[i].bytes[2];
        const std::uint8_t previous = log[i - 1].bytes[2];
        double atLeast = 0;
        if (command == 0x09)
            atLeast = 2.0;
        else if (command == 0x00 && previous == 0x09)
            atLeast = 8.0;
        else if (command == 0x00 && previous == 0x10)
            atLeast = 5.0;
        EXPECT_GE(MsBetween(log[i - 1], log[i]), atLeast) << i;
    }
}

TEST_F(PadWrite, PadWithAnotherNameGetsItsNameAndOwnIds) {
    writer.m_DevName = L"Wrenfold Pad";
    ASSERT_EQ(writer.ApplyAll(pad.handle, &sink), ApplyResult::Written);
    const std::string name = "Wrenfold Pad";
    std::vector<std::uint8_t> expectedName(name.begin(), name.end());
    // The name is written as its bytes, padded with zeros to 32.
    expectedName.resize(32, 0);
    EXPECT_EQ(sim.bus().Memory(pad.id, kPadNameAddress, 32), expectedName);
    // The first two bytes are the spec's id 0x3031, low byte first.
    EXPECT_EQ(sim.bus().Memory(pad.id, 3, 4), (std::vector<std::uint8_t>{0x31, 0x30, 0xFA, 0x30}));
    EXPECT_EQ(sink.percents.back(), 100);
}

TEST_F(PadWrite, RefusedReportEndsTheWriteWithoutSaveOrName) {
    writer.m_DevName = L"Wrenfold Pad";
    // The fourth staged byte of the run at 288 is refused.
    sim.bus().RefuseWhen(pad.id, [](const std::vector<std::uint8_t>& b) {
        // Matches the staging report for index 3 of the run at 288, where 0x120 gives low byte
        // 0x20 and high byte 0x01.
        return b.size() >= 8 && b[1] == 0x18 && b[2] == 0x03 && b[3] == 3 && b[4] == (288 & 0xFF) &&
               b[5] == 1;
    });
    EXPECT_EQ(writer.ApplyAll(pad.handle, &sink), ApplyResult::DeviceRefused);
    // The first run finished and reported 26; the refusal inside the second run reports 0, and
    // nothing more is reported.
    EXPECT_EQ(sink.percents, (std::vector<int>{26, 0}));

    const auto log = sim.bus().SetReports(pad.id);
    ASSERT_FALSE(log.empty());
    EXPECT_FALSE(log.back().accepted); // nothing was sent after the refusal
    // The refused report carries image byte 10, which is run offset 7 plus index 3 and is 0x0F in
    // the AllRed image. The trailing 07 is the last index of an 8-byte run.
    EXPECT_EQ(hid::sim::ToHex(log.back().bytes), "07 18 03 03 20 01 0F 07");
    const auto sent = Sent();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "07 18 10 00 00 00 00 00"), 0);
    EXPECT_EQ(sim.bus().Memory(pad.id, kPadNameAddress, 32), std::vector<std::uint8_t>(32, 0));
    // Neither the name nor the saved bytes of the first run changed, although that run's staging
    // was accepted.
    EXPECT_EQ(sim.bus().SavedMemory(pad.id, 281, 7), std::vector<std::uint8_t>(7, 0));
}

TEST_F(PadWrite, NoHandleSendsNothingAndFails) {
    EXPECT_EQ(writer.ApplyAll(hid::kInvalidHandle, &sink), ApplyResult::NoDevice);
    // An invalid handle stops ApplyAll before any report, with a single progress value of 0.
    EXPECT_EQ(sink.percents, (std::vector<int>{0}));
    EXPECT_TRUE(Sent().empty());
}

TEST_F(PadWrite, SaveGoesToThePadThatGotTheRuns) {
    // Another pad, or none, is selected by the time the apply runs.
    const OpenDevice other = AddOpen(sim.bus(), RegisterDeviceSpec::Pad(0x3032, L"Zel_Qor-MAT2"));
    // g_hDevWr is set first to a second pad, then to no handle, while ApplyAll still gets the
    // first pad's handle. In both rounds exactly one save reaches the first pad, and the second
    // pad gets no report at all.
    for (const hid::Handle selected : {other.handle, hid::kInvalidHandle}) {
        SCOPED_TRACE(selected);
        // Only the first pad's log is cleared, so each round counts its own save.
        sim.bus().ClearLog(pad.id);
        g_hDevWr = selected;
        EXPECT_EQ(writer.ApplyAll(pad.handle, &sink), ApplyResult::Written);
        EXPECT_EQ(sink.percents.back(), 100);
        const auto sent = Sent();
        EXPECT_EQ(std::count(sent.begin(), sent.end(), "07 18 10 00 00 00 00 00"), 1);
        EXPECT_EQ(sim.bus().SavedMemory(pad.id, 281, 26), ImageBytes(writer.BuildImage()));
        EXPECT_TRUE(sim.bus().SetReports(other.id).empty());
    }
    // AddOpen opened this handle, so the test closes it.
    hid::CloseHandle(other.handle);
}

} // namespace
