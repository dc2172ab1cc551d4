// The mouse register image, byte by byte, and the run discipline of the
// register writers.
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>

#include "MouseFixture.h"
#include "core/Edition.h"
#include "device/RegisterImage.h"
#include "device/RunDiscipline.h"
#include "macro/MacroStore.h"
#include "mouse/MouseApply4th.h"
#include "support/EditionProfiles.h"
#include "support/ScopedTempDir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// An address and the bytes written from it onward, so one row stands for a contiguous stretch of
// the image.
struct Row {
    int address;
    Bytes bytes;
};

using Expectation = std::map<std::uint16_t, std::uint8_t>;

// Flattens rows into one map entry per byte, at address + i. For example, {8, {0x61, 0x22}} gives
// 8→0x61 and 9→0x22. When two rows touch the same address, the later row wins.
Expectation Expected(std::initializer_list<Row> rows) {
    Expectation image;
    for (const Row& r : rows)
        for (std::size_t i = 0; i < r.bytes.size(); ++i)
            image[static_cast<std::uint16_t>(r.address + i)] = r.bytes[i];
    return image;
}

// Concatenates the unit the given number of times. Repeat({0x7F, 0x00}, 78) yields 156 bytes, and
// zero or fewer times yields an empty vector.
Bytes Repeat(Bytes unit, int times) {
    Bytes out;
    for (int i = 0; i < times; ++i)
        out.insert(out.end(), unit.begin(), unit.end());
    return out;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Fills the fixture, then derives the key map and the shortcut macros before building, in the same
// order the layout tests use, so the image reflects the derived codes rather than whatever the
// model held before.
MouseImage BuildFixture(MouseApply4th& model) {
    mousefixture::Fill(model);
    model.PrepareKeyMap();
    model.PrepareShortcutMacros();
    return model.BuildImage();
}

TEST(MouseImage, GoldenImageOfTheFixture) {
    MouseApply4th model{testsupport::CurrentProfile()};
    const MouseImage built = BuildFixture(model);
    ASSERT_EQ(built.status, MouseImageStatus::Ok);
    // The last rows start at 4000 and span 4 + 28 + 4 + 4 = 40 bytes, so the write end is 4000 +
    // 40 = 4040.
    EXPECT_EQ(built.writeEnd, 4040);

    // The row at 160 zero-fills addresses 160..719. The descriptor rows applied below then
    // overwrite parts of that range.
    Expectation expected = Expected({
        {0, {0x5A, 0x03, 0xA5, 0x78, 0x56, 0x34, 0x12, 0x12}},
        {8, {0x61, 0x22, 0x2F, 0x2D, 0x2E, 0x2D, 0x2D, 0x1E, 0x00}},
        {17, {0x00, 0x00, 0x18, 0x08, 0x13, 0x51, 0x59, 0x1A, 0x0F, 0x64, 0x00, 0xB2, 0xD5, 0x00, 0x00}},
        {32,
         {0x00, 0xF0, 0x7F, 0x1F, 0xEF, 0x70, 0x20, 0xDF, 0x77, 0x3F, 0xC0, 0x7F, 0x40, 0xBF, 0x7F, 0x5F,
          0xA0, 0x70}},
        {50, {0xFF, 0x3F, 0, 0, 0, 0, 0, 0, 0x59, 0x00, 0x10, 0x06, 0x69, 0x57, 0x88, 0x00, 0x00, 0xAB}},
        {68, {0x20, 0x3F, 0x20, 0x20, 0x20, 0x20, 0x20, 0, 0, 0, 0, 0}},
        {80, {0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0, 0, 0, 0, 0}},
        {92, {0, 0, 0, 0}},
        {96, {0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0, 0, 0, 0, 0, 0, 0}},
        {110,
         {0xD0, 0x04, 0xD8, 0x04, 0xE0, 0x04, 0xE8, 0x04, 0xC1, 0x00, 0x00, 0xF0, 0x44, 0xA0, 0x8F, 0x45,
          0x05, 0x02}},
        {152, {0x51, 0x23, 0x35, 0x08, 0x1A, 0x04}},
        {160, Bytes(560, 0)},
        // macro streams
        {1024, {0x03, 0x00, 0x8A, 0x04, 0x2E, 0x04, 0x7F, 0x00, 0x7F, 0x00}},
        {1034, {0x01, 0x00, 0x01, 0xF6, 0x03, 0x00, 0x04, 0x00}},
        {1042, {0x01, 0x00, 0x14, 0xF7, 0x01, 0x00}},
        {1048, {0x02, 0x00, 0x85, 0xF8, 0x02, 0x00, 0x7F, 0xFA, 0xE9, 0x00, 0x7F, 0x00, 0x00, 0x00}},
        {1062, Cat({{0x01, 0x00, 0xB2, 0xF1, 0x5E, 0xF1}, Repeat({0x7F, 0x00}, 78)})},
        {1224, {0x01, 0x00, 0x01, 0xF6, 0x03, 0x00, 0x04, 0x00}},
        // lighting blocks: profiles 0..3, then start-up
        {1232, {0,  1,  2,  3,  4, 5,  6,  7,  0,  11, 12, 13, 14, 15, 16, 17, 0,  21, 22, 23,
                24, 25, 26, 27, 0, 31, 32, 33, 34, 35, 36, 37, 0,  41, 42, 43, 44, 45, 46, 47}},
        {3968, {0xEF, 0xBE}},
        {4000, Cat({{'D', 'e', 'm', 'o'}, Bytes(28, 0), {'A', 'C', 'M', 'E'}, Bytes(4, 0)})},
    });
    // Descriptors: media key, preset, loop-2 macro, loop-1, loop-4, gun, and
    // the fire macro of profile 1.
    const Row descriptors[] = {
        {180, {0x00, 0x00, 0x00, 0xB6, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00}},
        {190, {0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00}},
        {200, {0x00, 0x81, 0x00, 0x00, 0x00, 0x0A, 0x04, 0x00, 0x83, 0x00}},
        {210, {0x00, 0x01, 0x00, 0x00, 0x00, 0x12, 0x84, 0x00, 0x00, 0x00}},
        {220, {0x00, 0x04, 0x00, 0x00, 0x00, 0x18, 0x44, 0x00, 0x00, 0x00}},
        {230, {0x00, 0x50, 0x00, 0x00, 0x00, 0x26, 0x04, 0x00, 0x00, 0x00}},
        {310, {0x00, 0x81, 0x00, 0x00, 0x00, 0xC8, 0x04, 0x00, 0x83, 0x00}},
    };
    // Applied after the zero fill so that each descriptor byte replaces the zero expected at its
    // address.
    for (const Row& r : descriptors)
        for (std::size_t i = 0; i < r.bytes.size(); ++i)
            expected[static_cast<std::uint16_t>(r.address + i)] = r.bytes[i];

    // Checks one direction: every expected address is written with its byte. ASSERT stops at the
    // first missing address, since later value checks would be noise.
    for (const auto& [address, value] : expected) {
        const auto it = built.image.find(address);
        ASSERT_NE(it, built.image.end()) << "missing address " << address;
        EXPECT_EQ(it->second, value) << "address " << address;
    }
    // Checks the other direction: no address outside the expectation is written. Together with the
    // loop above, this pins the image exactly.
    for (const auto& [address, value] : built.image)
        EXPECT_TRUE(expected.count(address)) << "unexpected address " << address << " = " << int(value);
}

// With the identity flag off, the id bytes at 2..6 and the text region from 4000 disappear. The
// random number at 3968..3969 then becomes the last write, giving a write end of 3970.
TEST(MouseImage, IdentityBytesOnlyWithTheCustomIdentityFlag) {
    MouseApply4th model{testsupport::CurrentProfile()};
    mousefixture::Fill(model);
    model.m_CustomIdEn = 0;
    MouseImage built = model.BuildImage();
    for (int a : {2, 3, 4, 5, 6, 4000, 4039})
        EXPECT_FALSE(built.image.count(a)) << a;
    EXPECT_EQ(built.writeEnd, 3970);
    // Never written as zero ids.
    model.m_CustomIdEn = 1;
    // A zero VID with the flag on still leaves out the identity and text bytes, so the flag alone
    // is not enough.
    model.m_CustomVid = 0;
    built = model.BuildImage();
    EXPECT_FALSE(built.image.count(2));
    EXPECT_FALSE(built.image.count(4000));
}

TEST(MouseImage, EmptyDeviceNameIsWrittenAsUsbGamingMouseAndLongNamesAreRefused) {
    MouseApply4th model{testsupport::CurrentProfile()};
    mousefixture::Fill(model);
    model.DEV_STRING = L"";
    MouseImage built = model.BuildImage();
    ASSERT_EQ(built.status, MouseImageStatus::Ok);
    const std::string name = "USB Gaming Mouse";
    for (std::size_t i = 0; i < name.size(); ++i)
        EXPECT_EQ(built.image.at(static_cast<std::uint16_t>(4000 + i)), name[i]);
    EXPECT_EQ(built.image.at(4016), 0);
    // Byte 125 holds 0x40 plus the name length including its terminator. The 16 characters plus 1
    // give 0x51, just as "Demo" gives 4 + 1 = 5 and 0x45 in the fixture.
    EXPECT_EQ(built.image.at(125), 0x40 + 17);

    // The name region runs 4000..4031 before the maker text at 4032, and a 33-character name is
    // refused instead of being cut.
    model.DEV_STRING = DuiLib::CDuiString(std::wstring(33, L'x'));
    EXPECT_EQ(model.BuildImage().status, MouseImageStatus::NameTooLong);
}

TEST(MouseImage, EmptyImageHasDataEnd1024AndBlockStartsFromCounts) {
    // A default model has no bound streams, so the data end at 110..111 reads 0x0400 = 1024 and
    // the lighting blocks start there.
    MouseApply4th model{testsupport::CurrentProfile()};
    model.m_CfgLed[0][0] = 2;
    // A count above 16 is held to 16. The second block therefore takes 16 * 4 + 4 = 68 bytes,
    // while the first, with two groups, takes 2 * 4 + 4 = 12.
    model.m_CfgLed[1][0] = 200; // more groups than a block holds: 16
    const MouseImage built = model.BuildImage();
    EXPECT_EQ(built.image.at(110), 0x00);
    EXPECT_EQ(built.image.at(111), 0x04);
    EXPECT_EQ(built.image.at(112), (1024 + 12) & 0xFF);
    EXPECT_EQ(built.image.at(114), (1024 + 12 + 68) & 0xFF);
    // With CFG_LED_TYPE 0 the blocks follow at the data end: count - 1 first.
    EXPECT_EQ(built.image.at(1024), 1);
    // 15 is the clamped count 16 minus one, at the start of the second block.
    EXPECT_EQ(built.image.at(1024 + 12), 15);
    EXPECT_EQ(built.image.at(1024 + 12 + 68), 0xFF);
}

TEST(MouseImage, WrenfoldLeavesOutTheBrislingOnlyAddresses) {
    // The edition is process-wide, so it is set back to Brisling straight after the build, before
    // any expectation can fail. Later tests then run under the usual edition.
    SetEdition(Edition::Wrenfold);
    MouseApply4th model{testsupport::CurrentProfile()};
    mousefixture::Fill(model);
    const MouseImage built = model.BuildImage();
    SetEdition(Edition::Brisling);
    for (int a : {0, 2, 6, 7, 123, 126, 3968, 3969, 4000})
        EXPECT_FALSE(built.image.count(a)) << a;
    EXPECT_TRUE(built.image.count(1));
    EXPECT_TRUE(built.image.count(127));
}

// ---- delays, loop modes and stream lengths ----

// The image of a model whose first button plays the macro as a preset.
MouseImage ImageWithPreset(const MacroInfo& macro) {
    // Kind 40 on button 0 of profile 0 plays m_PresetMacros[0].
    MouseApply4th model{testsupport::CurrentProfile()};
    model.m_PresetMacros = {macro};
    model.m_Kind[0][0] = 40;
    // With no lighting blocks after the stream, callers can read the stream from 1024 until the
    // first unwritten address. A failed status is only EXPECTed, so the caller still gets the
    // image.
    model.CFG_LED_TYPE = 1; // no lighting blocks after the stream
    model.PrepareKeyMap();
    MouseImage built = model.BuildImage();
    EXPECT_EQ(built.status, MouseImageStatus::Ok);
    return built;
}

Bytes StreamOf(const MacroInfo& macro, int* count = nullptr) {
    const MouseImage built = ImageWithPreset(macro);
    // Slot 0's step count is split across its descriptor: the low seven bits sit at 161, and the
    // higher bits at 167, shifted up by seven.
    if (count)
        *count = (built.image.at(161) & 0x7F) + (built.image.at(167) << 7);
    Bytes out;
    // Stops at the first gap. This works only because ImageWithPreset writes nothing directly
    // after the stream.
    for (int a = 1024; built.image.count(a); ++a)
        out.push_back(built.image.at(a));
    return out;
}

TEST(MouseImage, DelayChunksLoopHeadersAndCappedDelays) {
    using mousefixture::Macro;
    struct Case {
        std::uint8_t loop;
        std::uint16_t delay;
        Bytes stream;
        int count;
    };
    // A delay is cut into 127-unit chunks. For 300: two chunks of 127 leave 46, the step carries
    // the remainder, two 7F 00 pairs follow, and the descriptor counts 1 step + 2 chunks = 3.
    const Case cases[] = {
        {0, 300, {0x05, 0x00, 0xAE, 0x04, 0x7F, 0x00, 0x7F, 0x00}, 3},
        {1, 254, {0x01, 0x00, 0xFF, 0x04, 0x7F, 0x00, 0x00, 0x00}, 3},
        {2, 0, {0x01, 0x00, 0x81, 0x04}, 1},
        {4, 127, {0x05, 0x00, 0xFF, 0x04}, 1},
        {8, 128, {0x05, 0x00, 0x81, 0x04, 0x7F, 0x00}, 2},
    };
    for (const Case& c : cases) {
        int count = 0;
        // Each case binds a single key step with repeat 5. Only the loop mode and the delay vary,
        // so any difference in the stream head or count comes from them.
        EXPECT_EQ(StreamOf(Macro(L"x", c.loop, 5, {{0x04, 1, 0, 0, c.delay}}), &count), c.stream) << c.delay;
        EXPECT_EQ(count, c.count) << c.delay;
    }
    // Above the cap: the stream and the descriptor both count the capped delay.
    int count = 0;
    // A 60000 delay is capped at 10000 before chunking.
    const Bytes stream = StreamOf(Macro(L"x", 0, 1, {{0x04, 2, 0, 0, 60000}}), &count);
    // 10000 / 127 = 78 full chunks, so the count is 1 step + 78 = 79.
    EXPECT_EQ(count, 1 + 10000 / 127);
    // The 2 repeat bytes, the 2-byte step and 78 two-byte chunks make 160 bytes.
    EXPECT_EQ(stream.size(), 2u + 2 + 2 * (10000 / 127));
    // The step keeps the remainder 10000 − 127 * 78 = 94.
    EXPECT_EQ(stream[2], 10000 - 127 * (10000 / 127));
}

// The room a bound macro takes in the image follows the steps it has: a
// macro edited on the macro page (delays inserted and deleted fifty times,
// then a move) takes the room of the same macro made in one go, and its
// stream fits it.
TEST(MouseImage, AMacrosRoomFollowsTheStepsItHas) {
    testsupport::ScopedTempDir dir{true};
    // An empty macro config lets the store start with no groups. The new group is then group 0,
    // and the two macros are read back below as Macros[0] and Macros[1].
    dir.Write("res/MacroDock/MacroData/macroConfig.json", "{}");
    MacroStore store{testsupport::CurrentProfile()};
    ASSERT_TRUE(store.LoadMacroConfig());
    ASSERT_TRUE(store.NewGroup(-1, L"G"));
    const MacroStepInput key{4, L"", 1, 10};
    // A delay step (code 253) is what the edit loop inserts and removes. The move uses code 246,
    // which is 0xF6, the code that Macro counts as an XY step.
    const MacroStepInput delay{253, L"[Delay]", 0, 10};
    const MacroStepInput move{246, L"[\u2190]:3,[\u2191]:1", 4, 10};
    // Reads the data end at 110..111, low byte first, from the image with the macro bound as the
    // preset.
    const auto dataEnd = [](const MacroInfo& macro) {
        const MouseImage built = ImageWithPreset(macro);
        return built.image.at(110) + 256 * built.image.at(111);
    };

    ASSERT_TRUE(store.NewMacro(0, -1, L"Made at once"));
    store.SelectMacro(0, 0);
    for (const MacroStepInput& step : {key, key, move})
        ASSERT_TRUE(store.InsertStep(0, 0, 0, step));

    ASSERT_TRUE(store.NewMacro(0, 0, L"Edited"));
    store.SelectMacro(0, 1);
    ASSERT_TRUE(store.InsertStep(0, 1, 0, key));
    ASSERT_TRUE(store.InsertStep(0, 1, 0, key));
    // Each insert at index 1 is undone by the removal at index 1, so after fifty rounds the step
    // list is the two keys again. Any leftover count from the edits would show as extra room.
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(store.InsertStep(0, 1, 1, delay));
        ASSERT_TRUE(store.RemoveStep(0, 1, 1));
    }
    ASSERT_TRUE(store.InsertStep(0, 1, 0, move));

    const MacroInfo& once = store.m_MacroGroups[0].Macros[0];
    const MacroInfo& edited = store.m_MacroGroups[0].Macros[1];
    // The move inserted after the edits is counted once, so the move amounts take their 4 bytes
    // only once.
    EXPECT_EQ(edited.MacData.numXY, 1);
    EXPECT_EQ(dataEnd(edited), dataEnd(once));
    // Two keys and a move: 2 + 3 steps of 2 bytes, the move's amounts 4 more.
    EXPECT_EQ(dataEnd(edited), 1024 + 2 + 3 * 2 + 4);
}

// Each case is a lone step in a loop-1 macro with repeat 0. The stream's 2 repeat bytes are
// skipped, and an empty expectation means the step writes nothing.
TEST(MouseImage, StepEncodings) {
    using mousefixture::Macro;
    struct Case {
        mousefixture::Step step;
        Bytes bytes;
    };
    const Case cases[] = {
        {{0xF6, 3, 2, 1, 1}, {0x01, 0xF6, 0xFE, 0xFF, 0x01, 0x00}},
        {{0xF6, 4, 2, 1, 1}, {0x01, 0xF6, 0xFE, 0xFF, 0xFF, 0xFF}},
        {{0xF6, 6, 2, 1, 1}, {0x01, 0xF6, 0x02, 0x00, 0xFF, 0xFF}},
        {{0xF7, 8, 1, 0, 1}, {0x01, 0xF7, 0xFF, 0x00}},
        {{0xF8, 10, 3, 0, 1}, {0x01, 0xF8, 0x03, 0x00}},
        {{0xFA, 12, 0x1234, 0, 1}, {0x81, 0xFA, 0x34, 0x12}},
        {{0xF1, 2, 0, 0, 9}, {0x09, 0xF1}},
        {{0xF9, 13, 0, 0, 9}, {}}, // lighting step of a macro without lighting
        {{0x04, 3, 0, 0, 9}, {}},  // key step in no press or release state
    };
    for (const Case& c : cases) {
        const Bytes stream = StreamOf(Macro(L"x", 1, 0, {c.step}));
        EXPECT_EQ(Bytes(stream.begin() + 2, stream.end()), c.bytes)
            << int(c.step.code) << "/" << int(c.step.state);
    }
}

// Kind 150 + n plays gun n of m_GunMacros, whatever gun m_GunIndex names.
TEST(MouseImage, EachGunKeyPlaysItsOwnGun) {
    using mousefixture::Macro;
    MouseApply4th model{testsupport::CurrentProfile()};
    model.CFG_LED_TYPE = 1; // no lighting blocks after the streams
    model.m_GunMacros = {Macro(L"G0", 0, 1, {{0xF1, 1, 0, 0, 5}}),
                         Macro(L"G1", 0, 2, {{0xF1, 1, 0, 0, 7}, {0xF1, 2, 0, 0, 9}})};
    model.m_GunIndex = 0; // the gun the page shows has no say
    model.m_Kind[0][0] = 150;
    model.m_Kind[0][1] = 151;
    // Kind 152 asks for a third gun that does not exist, so the slot has no macro and its key code
    // is 0.
    model.m_Kind[0][2] = 152; // no third gun: unbound
    EXPECT_EQ(model.SlotMacro(0, 0), &model.m_GunMacros[0]);
    EXPECT_EQ(model.SlotMacro(0, 1), &model.m_GunMacros[1]);
    EXPECT_EQ(model.SlotMacro(0, 2), nullptr);
    model.PrepareKeyMap();
    EXPECT_EQ(model.m_KeyCode[0][2], 0);
    const MouseImage built = model.BuildImage();
    ASSERT_EQ(built.status, MouseImageStatus::Ok);
    // Descriptors of slots 0 and 1: step counts 1 and 2, streams one after
    // the other from 1024 with each gun's own repeat count and steps.
    EXPECT_EQ(built.image.at(161), 1);
    EXPECT_EQ(built.image.at(171), 2);
    Bytes streams;
    for (int a = 1024; built.image.count(a); ++a)
        streams.push_back(built.image.at(a));
    // Gun 0 writes repeat 01 00 and one step. Gun 1 follows at once with repeat 02 00 and its two
    // steps.
    EXPECT_EQ(streams, (Bytes{0x01, 0x00, 0x85, 0xF1, 0x02, 0x00, 0x87, 0xF1, 0x09, 0xF1}));
}

// The fixture's oversized preset exceeds the data area.
TEST(MouseImage, DataBeyondTheLimitIsRefused) {
    MouseApply4th model{testsupport::CurrentProfile()};
    mousefixture::BindOversizedMacro(model);
    model.PrepareKeyMap();
    const MouseImage built = model.BuildImage();
    // A refused image is returned empty, so no partial image can reach a writer.
    EXPECT_EQ(built.status, MouseImageStatus::TooLarge);
    EXPECT_TRUE(built.image.empty());
}

// Macros whose lighting flag is set: each lighting step points at its
// record's sub-block, placed right after the macro's stream; the next
// stream, the data end and the lighting blocks all come after it, so no
// region overlaps another.
MacroInfo LightingMacro(const wchar_t* guid, int firstRecordCount, int secondRecordCount) {
    using mousefixture::Macro;
    // Two lighting steps (0xF9) surround a key step. Byte 0 of each record holds its group count,
    // and the remaining bytes get distinct patterns (0x10 + i and 0x80 + i) so that each byte can
    // be traced to its record in the image.
    MacroInfo macro = Macro(guid, 1, 0, {{0xF9, 13, 0, 0, 1}, {0x04, 1, 0, 0, 2}, {0xF9, 14, 1, 0, 3}});
    MacroStepTable& t = macro.MacData;
    t.numLed = 2;
    t.ledRecords[0][0] = static_cast<std::uint8_t>(firstRecordCount);
    t.ledRecords[1][0] = static_cast<std::uint8_t>(secondRecordCount);
    for (int i = 1; i < kMacroLedRecordBytes; ++i) {
        t.ledRecords[0][static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(0x10 + i);
        t.ledRecords[1][static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(0x80 + i);
    }
    return macro;
}

TEST(MouseImage, LightingSubBlocksFollowTheirStreamAndMoveTheDataEnd) {
    MouseApply4th model{testsupport::CurrentProfile()};
    model.m_PresetMacros = {LightingMacro(L"A", 1, 2), LightingMacro(L"B", 2, 1)};
    model.m_Kind[0][0] = 40;
    model.m_Kind[0][1] = 41;
    model.m_CfgLed[0][0] = 1; // lighting blocks after the data end
    model.PrepareKeyMap();
    const MouseImage built = model.BuildImage();
    ASSERT_EQ(built.status, MouseImageStatus::Ok);
    // Returns −1 for an unwritten address, so gaps fail the comparisons instead of throwing.
    const auto at = [&](int a) { return built.image.count(a) ? int(built.image.at(a)) : -1; };

    // Stream A: 2 repeat bytes, three steps of 4, 2 and 4 bytes.
    const int streamA = 1024, subA = streamA + 12;
    // A sub-block takes count * 4 + 4 bytes. Traced: subA = 1036, subA2 = 1044, streamB = 1056,
    // subB = 1068, subB2 = 1080, and the data end is 1088.
    const int subA2 = subA + 1 * 4 + 4; // record 0 holds one group
    const int streamB = subA2 + 2 * 4 + 4;
    const int subB = streamB + 12;
    const int subB2 = subB + 2 * 4 + 4;
    const int dataEnd = subB2 + 1 * 4 + 4;
    const Bytes streamABytes{0x01,
                             0x00,
                             0x01,
                             0xF9,
                             static_cast<std::uint8_t>(subA & 0xFF),
                             static_cast<std::uint8_t>(subA >> 8),
                             0x82,
                             0x04,
                             0x03,
                             0xF9,
                             static_cast<std::uint8_t>(subA2 & 0xFF),
                             static_cast<std::uint8_t>((subA2 >> 8) ^ (1 << 6))};
    for (std::size_t i = 0; i < streamABytes.size(); ++i)
        EXPECT_EQ(at(streamA + static_cast<int>(i)), streamABytes[i]) << i;
    // Each sub-block: count - 1, then its count * 4 + 3 record bytes.
    EXPECT_EQ(at(subA), 0);
    EXPECT_EQ(at(subA + 1), 0x11);
    EXPECT_EQ(at(subA + 7), 0x17);
    EXPECT_EQ(at(subA2), 1);
    EXPECT_EQ(at(subA2 + 11), 0x8B);
    // Stream B starts after A's sub-blocks, and its descriptor says so.
    EXPECT_EQ(at(kMouseDescriptorBase + 10 + 5), streamB & 0xFF);
    EXPECT_EQ(at(kMouseDescriptorBase + 10 + 6) & 0x3F, streamB >> 8);
    EXPECT_EQ(at(streamB), 0x01);
    EXPECT_EQ(at(streamB + 4), subB & 0xFF);
    EXPECT_EQ(at(subB), 1);
    EXPECT_EQ(at(subB2), 0);
    EXPECT_EQ(at(subB2 + 7), 0x87);
    // The data end and the first lighting block lie past every sub-block.
    EXPECT_EQ(at(110) + at(111) * 256, dataEnd);
    // Profile 0's block starts at the data end with 1 − 1 = 0. The next block then starts 1 * 4 +
    // 4 bytes later, at 1096.
    EXPECT_EQ(at(dataEnd), 0);
    EXPECT_EQ(at(112) + at(113) * 256, dataEnd + 1 * 4 + 4);
}

TEST(MouseImage, LightingSubBlocksCountTowardsTheDataLimit) {
    // The streams alone fit the data area; with their sub-blocks they do not.
    MouseApply4th model{testsupport::CurrentProfile()};
    model.CFG_LED_TYPE = 1;
    // Two 16-group records take 68 bytes each. Every button of every profile plays this macro, and
    // each bound slot carries its own stream, as the golden image's loop-2 stream repeated at 1034
    // and 1224 shows.
    model.m_PresetMacros = {LightingMacro(L"A", 16, 16)};
    for (int k = 0; k < kMouseButtons; ++k)
        for (int p = 0; p < kMouseProfiles; ++p)
            model.m_Kind[p][k] = 40;
    model.PrepareKeyMap();
    const MouseImage built = model.BuildImage();
    EXPECT_EQ(built.status, MouseImageStatus::TooLarge);
    EXPECT_TRUE(built.image.empty());
}

// ---- key map ----

TEST(MouseKeyMap, FunctionKindsToDeviceCodesAndConsumerUsages) {
    struct Case {
        int kind, code, usage;
    };
    // Kinds 29..39 map to code 15 with a consumer usage, kind 40 maps to 13, and kind 150 maps to
    // 30 because a gun exists. Every other kind listed gets code 0.
    const Case cases[] = {{0, 0, 0},       {1, 1, 0},       {13, 13, 0},    {28, 28, 0},     {29, 15, 0x223},
                          {30, 15, 0x183}, {31, 15, 0x18A}, {32, 15, 0xE9}, {33, 15, 0xEA},  {34, 15, 0xB6},
                          {35, 15, 0xB5},  {36, 15, 0xE2},  {37, 15, 0xCD}, {38, 15, 0x192}, {39, 15, 0xB7},
                          {40, 13, 0},     {41, 0, 0},      {49, 0, 0},     {51, 0, 0},      {99, 0, 0},
                          {150, 30, 0},    {160, 0, 0}}; // kind 160 is gun 10: none, unbound
    MouseApply4th model{testsupport::CurrentProfile()};
    model.m_PresetMacros = {mousefixture::Macro(L"p", 0, 1, {{4, 1, 0, 0, 1}})};
    // Gun 0 is a copy of the preset, so that kind 150 finds a gun.
    model.m_GunMacros = model.m_PresetMacros;
    for (const Case& c : cases) {
        model.m_Kind[2][3] = c.kind;
        // The 99 is overwritten on every pass, so a kind that maps to 0 shows that PrepareKeyMap
        // writes the code rather than leaving the old one.
        model.m_KeyCode[2][3] = 99;
        model.PrepareKeyMap();
        EXPECT_EQ(model.m_KeyCode[2][3], c.code) << c.kind;
        EXPECT_EQ(model.m_Consumer[2][3], c.usage) << c.kind;
    }
}

TEST(MouseKeyMap, BoundMacrosByLoopModeLeftButtonAndRandomDelay) {
    using mousefixture::Macro;
    MouseApply4th model{testsupport::CurrentProfile()};
    MacroGroup group;
    group.GrpGuid = L"g";
    group.Macros = {Macro(L"once", 0, 1, {{4, 1, 0, 0, 1}}), Macro(L"held", 2, 0, {{4, 1, 0, 0, 1}}),
                    Macro(L"empty", 0, 1, {})};
    model.m_MacroGroups = {group};
    struct Case {
        const wchar_t* mac;
        int leftValEn;
        int code;
    };
    // Loop 0 gives 13 and loop 2 gives 14. With the left-button switch, the codes become 30 and
    // 31. An empty macro or a missing GUID leaves the button at 0.
    const Case cases[] = {{L"once", 0, 13}, {L"held", 0, 14}, {L"once", 1, 30},
                          {L"held", 1, 31}, {L"empty", 0, 0}, {L"missing", 0, 0}};
    for (const Case& c : cases) {
        model.m_Kind[0][0] = 50;
        model.m_GrpGuid[0][0] = L"g";
        model.m_MacGuid[0][0] = c.mac;
        model.m_LeftValEn[0][0] = c.leftValEn;
        model.PrepareKeyMap();
        model.PrepareShortcutMacros();
        EXPECT_EQ(model.m_KeyCode[0][0], c.code) << c.mac << c.leftValEn;
    }
    // A vanished macro is never replaced by another one.
    EXPECT_EQ(model.SlotMacro(0, 0), nullptr);

    // UseRandomDelay plays in software unless the left-button switch is on.
    testsupport::ScopedTempDir dir(true);
    dir.Write("res/Set.ini", "[Macro]\nUseRandomDelay=1\n");
    model.m_MacGuid[0][0] = L"once";
    model.m_LeftValEn[0][0] = 0;
    // Both preparations are re-run after each change, since the key codes are derived from the
    // settings at the time of the call.
    model.PrepareKeyMap();
    model.PrepareShortcutMacros();
    EXPECT_EQ(model.m_KeyCode[0][0], 0);
    model.m_LeftValEn[0][0] = 1;
    model.PrepareKeyMap();
    model.PrepareShortcutMacros();
    EXPECT_EQ(model.m_KeyCode[0][0], 30);
}

// ---- the fixture image's runs ----

TEST(MouseImage, FixtureImageCutsIntoDisciplinedRuns) {
    using registertest::ExpectRunDiscipline;
    MouseApply4th model{testsupport::CurrentProfile()};
    // The fixture image, cut into runs up to its write end, must satisfy the shared run checks
    // used by the register writers.
    const MouseImage built = BuildFixture(model);
    ExpectRunDiscipline(built.image, built.writeEnd, CutRegisterRuns(built.image, built.writeEnd));
}

} // namespace
