/*
 * Tests how MacroStore turns keyboard messages into macro steps while recording. Before every test
 * the fixture clears the remembered last event, replaces m_RecordClock with a lambda that reads
 * the `now` field, and resets the recording. Key() sets the time, then calls AddRecordedKey, which
 * returns the key's name, "Error" for a refused event, or "Over" once a limit is reached. Each
 * accepted event fills one slot: macVal holds the usage code, macSta is 1 for a press and 2 for a
 * release, and macDly gets its real value only when the next event arrives.
 */
#include <gtest/gtest.h>

#include "MacroTestSupport.h"
#include "platform/win/Messages.h"
#include "support/EditionProfiles.h"

using macrotest::Str;

namespace {

constexpr std::uint32_t kDown = win::WM_KEYDOWN;
constexpr std::uint32_t kUp = win::WM_KEYUP;
// Scan codes fed to AddRecordedKey; 0x1E is recorded as usage 0x04, as the first test checks.
constexpr std::uint32_t kA = 0x1E, kB = 0x30, kShift = 0x2A;

class Recording : public ::testing::Test {
protected:
    void SetUp() override {
        ForgetLastRecordedEvent();
        // The lambda captures this, so setting `now` before each call decides the measured gap.
        store.m_RecordClock = [this] { return now; };
        store.ResetRecording();
    }
    // One event at a time (ms since midnight).
    std::wstring Key(std::uint32_t message, std::uint32_t scan, std::uint32_t at) {
        now = at;
        return Str(store.AddRecordedKey(message, scan));
    }
    const MacroStepTable& steps() const { return store.m_CurMacro.MacData; }

    MacroStore store{testsupport::CurrentProfile()};
    std::uint32_t now = 0;
};

} // namespace

TEST_F(Recording, PressAndReleaseBecomeTwoStepsWithMeasuredDelay) {
    // The newest step holds 20 ms until another event comes.
    EXPECT_EQ(Key(kDown, kA, 1000), L"A");
    EXPECT_EQ(steps().macDly[0], 20);
    // The release at 1350 turns step 0's delay into 1350 - 1000 = 350, and the release itself now
    // carries the 20 ms placeholder.
    EXPECT_EQ(Key(kUp, kA, 1350), L"A");
    EXPECT_EQ(steps().macVal[0], 0x04);
    EXPECT_EQ(steps().macSta[0], 1);
    EXPECT_EQ(steps().macDly[0], 350);
    EXPECT_EQ(steps().macVal[1], 0x04);
    EXPECT_EQ(steps().macSta[1], 2);
    EXPECT_EQ(steps().macDly[1], 20);
    // Two steps, the last index on the release, and no key left held.
    EXPECT_EQ(store.m_RecordStepCount, 2);
    EXPECT_EQ(store.m_LastRecordIndex, 1);
    EXPECT_EQ(store.m_HeldKeyCount, 0);
}

TEST_F(Recording, DelaysAreCappedAndCrossMidnight) {
    struct Case {
        std::uint32_t first, second;
        int delay;
    };
    // A delay is the gap between two events, capped at 10000: 16000 - 1000 = 15000 becomes 10000,
    // while 10999 - 1000 = 9999 stays. A time below the previous one counts as past midnight:
    // 86,400,000 - 86,399,000 + 500 = 1500, and with 20,000 the gap of 21,000 is capped.
    const Case cases[] = {
        {1000, 16000, 10000},                                                      // a 15 s pause
        {1000, 11000, 10000},        {1000, 10999, 9999}, {86'399'000, 500, 1500}, // across midnight
        {86'399'000, 20'000, 10000},                                               // across midnight, capped
    };
    for (const Case& c : cases) {
        // SetUp is called again so each case starts a fresh recording. The second press keeps the
        // 20 ms placeholder because nothing follows it.
        SetUp();
        Key(kDown, kA, c.first);
        Key(kDown, kB, c.second);
        EXPECT_EQ(steps().macDly[0], c.delay) << c.first << " -> " << c.second;
        EXPECT_EQ(steps().macDly[1], 20);
    }
}

TEST_F(Recording, RepeatsAndUnheldReleasesAreRefused) {
    EXPECT_EQ(Key(kDown, kA, 10), L"A");
    // A second press of A with no release in between repeats the last event.
    EXPECT_EQ(Key(kDown, kA, 20), L"Error"); // auto-repeat
    EXPECT_EQ(Key(kUp, kB, 30), L"Error");   // B was never pressed
    EXPECT_EQ(store.m_RecordStepCount, 1);

    // The last event survives into the next recording.
    store.ResetRecording();
    EXPECT_EQ(Key(kDown, kA, 40), L"Error");
    EXPECT_EQ(Key(kUp, kA, 50), L"Error"); // held before this recording started
    EXPECT_EQ(store.m_RecordStepCount, 0);
}

TEST_F(Recording, HeldKeysFillNineSlotsInPressOrder) {
    const std::uint32_t scans[] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18};
    std::uint32_t at = 0;
    for (std::uint32_t scan : scans)
        EXPECT_NE(Key(kDown, scan, at += 10), L"Error");
    EXPECT_EQ(store.m_HeldKeyCount, 9);
    // There are only nine held slots, so the tenth press is refused and adds no step.
    EXPECT_EQ(Key(kDown, 0x19, at += 10), L"Error"); // a tenth key held at once
    EXPECT_EQ(store.m_RecordStepCount, 9);

    // Releasing 0x12 removes it from m_HeldKeys and shifts the later entries left, keeping press
    // order and leaving 0 in the last slot. That frees room for the press that failed before.
    EXPECT_EQ(Key(kUp, 0x12, at += 10), L"E");
    EXPECT_EQ(store.m_HeldKeyCount, 8);
    const std::array<std::uint32_t, 9> expected = {0x10, 0x11, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0};
    EXPECT_EQ(store.m_HeldKeys, expected);
    EXPECT_EQ(Key(kDown, 0x19, at += 10), L"P");
}

TEST_F(Recording, StopsAtTwoHundredStepsAndAtOneHundredPresses) {
    std::uint32_t at = 0;
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(Key(kDown, kShift, at += 5), L"L-Shift");
        ASSERT_EQ(Key(kUp, kShift, at += 5), L"L-Shift");
    }
    // 100 taps of left Shift fill exactly 200 steps, the table limit; the next press gives "Over"
    // and adds nothing.
    EXPECT_EQ(store.m_RecordStepCount, 200);
    EXPECT_EQ(Key(kDown, kA, at += 5), L"Over");
    EXPECT_EQ(store.m_RecordStepCount, 200);

    SetUp();
    EXPECT_EQ(Key(kDown, kA, 5), L"A");
    // Setting the counter directly reaches the 100-press limit without 100 real presses. Another
    // press then gives "Over", but the release of A is still recorded.
    store.m_PressStepCount = 100; // as counted by the step list
    EXPECT_EQ(Key(kDown, kB, 10), L"Over");
    EXPECT_EQ(Key(kUp, kA, 15), L"A");
    EXPECT_EQ(store.m_RecordStepCount, 2);
}

TEST_F(Recording, TheHundredPressLimitCountsThePressesOfTheRecordingItself) {
    // Eight keys held, then 92 taps of a ninth: 192 steps, 100 presses.
    std::uint32_t at = 0;
    // Eight presses plus 92 taps give 8 + 2 * 92 = 192 steps and 8 + 92 = 100 presses, so the
    // press limit is hit well before the 200-step limit.
    for (std::uint32_t scan = 0x10; scan < 0x18; ++scan)
        ASSERT_NE(Key(kDown, scan, at += 5), L"Error");
    for (int i = 0; i < 92; ++i) {
        ASSERT_EQ(Key(kDown, kA, at += 5), L"A");
        ASSERT_EQ(Key(kUp, kA, at += 5), L"A");
    }
    EXPECT_EQ(store.m_RecordStepCount, 192);
    EXPECT_EQ(store.m_PressStepCount, 100);
    EXPECT_EQ(Key(kDown, kB, at += 5), L"Over");
    EXPECT_EQ(Key(kUp, 0x10, at += 5), L"Q"); // a release is still recorded
    EXPECT_EQ(store.m_RecordStepCount, 193);
}

TEST_F(Recording, ScanCodesWithoutUsageAreRecordedAsFF) {
    // The extended scan code 0xE036 maps to usage 0xE5.
    EXPECT_EQ(Key(kDown, 0xE036, 5), L"R-Shift");
    EXPECT_EQ(steps().macVal[0], 0xE5);
    // A plain 0x36 has no usage, so 0xFF is stored in its slot.
    Key(kDown, 0x36, 10);
    EXPECT_EQ(steps().macVal[1], 0xFF);
}
