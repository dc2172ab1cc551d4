// One step of software playback as synthetic events (recorded by the
// headless stand-in, US layout): input codes of step codes, extended keys
// and their scan codes, buttons sent only when their state changes, moves
// in screen directions within the signed 16-bit range.
#include <gtest/gtest.h>

#include "macro/PlayMacroStep.h"
#include "platform/win/Messages.h"
#include "platform/win/SyntheticInput.h"

#include <memory>
#include <vector>

namespace {

using win::KEYEVENTF_EXTENDEDKEY;
using win::KEYEVENTF_KEYUP;

class PlayMacroStepTest : public ::testing::Test {
protected:
    PlayMacroStepTest() { win::SetSyntheticInputService(input); }
    ~PlayMacroStepTest() override { win::SetSyntheticInputService(nullptr); }
    std::vector<win::RecordingSyntheticInput::Event> Take() {
        auto events = input->Events();
        input->Clear();
        return events;
    }
    std::shared_ptr<win::RecordingSyntheticInput> input = std::make_shared<win::RecordingSyntheticInput>();
};

TEST(StepInputCode, ButtonsMoveAndKeysOfTheLayout) {
    const std::pair<int, int> cases[] = {
        {241, 0xF0},  {242, 0xF2},  {243, 0xF1}, {246, 246}, // buttons and the move
        {4, 0x41},    {0x4F, 0x27},                          // A, right arrow
        {0xE0, 0xA2}, {0xE4, 0xA3},                          // left and right Ctrl
        {0, 0},                                              // no key
    };
    for (const auto& [step, input] : cases)
        EXPECT_EQ(StepInputCode(static_cast<std::uint8_t>(step)), input) << step;
}

struct KeyCase {
    int vk, state;
    std::vector<win::SyntheticKey> sent;
};

TEST_F(PlayMacroStepTest, KeysWithScanCodesAndExtendedFlags) {
    const KeyCase cases[] = {
        {0x41, 1, {{0x41, 0x1E, 0}}},
        {0x41, 2, {{0x41, 0x1E, KEYEVENTF_KEYUP}}},
        {0x27, 1, {{0x27, 0x4D, KEYEVENTF_EXTENDEDKEY}}},                   // right arrow
        {0x2C, 1, {{0x2C, 0x37, KEYEVENTF_EXTENDEDKEY}}},                   // Print Screen
        {0x13, 2, {{0x13, 0x45, KEYEVENTF_KEYUP}}},                         // Pause
        {0x5B, 1, {{0x5B, 0x5B, KEYEVENTF_EXTENDEDKEY}}},                   // left Windows key
        {0xA3, 2, {{0xA3, 0x1D, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP}}}, // right Ctrl
        {0xA2, 1, {{0xA2, 0x1D, 0}}},                                       // left Ctrl
        {0x07, 1, {}},                                                      // no scan code: nothing
        {0x41, 3, {}},                                                      // not a key state
    };
    for (const KeyCase& c : cases) {
        PlayMacroStep(c.vk, c.state, 0, 0, 0, 0);
        std::vector<win::SyntheticKey> sent;
        for (const auto& e : Take())
            if (e.isKey)
                sent.push_back(e.key);
        EXPECT_EQ(sent, c.sent) << c.vk << "/" << c.state;
    }
}

struct MouseCase {
    int code, state, x, y, yStep, yStepEn;
    std::vector<win::SyntheticMouse> sent;
};

TEST_F(PlayMacroStepTest, ButtonsChangeOnlyTheirStateAndMovesGoAcrossThenDown) {
    using win::SyntheticMouse;
    const MouseCase cases[] = {
        {0xF0, 1, 0, 0, 0, 0, {{win::MOUSEEVENTF_LEFTDOWN}}},
        {0xF0, 1, 0, 0, 0, 0, {}}, // down already
        {0xF0, 2, 0, 0, 0, 0, {{win::MOUSEEVENTF_LEFTUP}}},
        {0xF0, 2, 0, 0, 0, 0, {}}, // up already
        {0xF1, 1, 0, 0, 0, 0, {{win::MOUSEEVENTF_RIGHTDOWN}}},
        {0xF1, 2, 0, 0, 0, 0, {{win::MOUSEEVENTF_RIGHTUP}}},
        {0xF5, 1, 0, 0, 0, 0, {{win::MOUSEEVENTF_MIDDLEDOWN}}}, // any other button code: middle
        {0xF2, 2, 0, 0, 0, 0, {{win::MOUSEEVENTF_MIDDLEUP}}},
        {246, 3, 5, 7, 0, 0, {{win::MOUSEEVENTF_MOVE, -5, 0}, {win::MOUSEEVENTF_MOVE, 0, 7}}},
        {246, 4, 5, 7, 2, 1, {{win::MOUSEEVENTF_MOVE, -5, 0}, {win::MOUSEEVENTF_MOVE, 0, -9}}},
        {246, 5, 5, 7, 2, 0, {{win::MOUSEEVENTF_MOVE, 5, 0}, {win::MOUSEEVENTF_MOVE, 0, 7}}},
        {246, 6, 5, 7, 2, 1, {{win::MOUSEEVENTF_MOVE, 5, 0}, {win::MOUSEEVENTF_MOVE, 0, -9}}},
        {246, 2, 5, 7, 0, 0, {}},
        {246, 5, 40000, 65535, 0, 0, {{win::MOUSEEVENTF_MOVE, 32767, 0}, {win::MOUSEEVENTF_MOVE, 0, 32767}}},
        {246,
         4,
         40000,
         65535,
         255,
         1,
         {{win::MOUSEEVENTF_MOVE, -32768, 0}, {win::MOUSEEVENTF_MOVE, 0, -32768}}},
    };
    for (const MouseCase& c : cases) {
        PlayMacroStep(c.code, c.state, c.x, c.y, c.yStep, c.yStepEn);
        std::vector<SyntheticMouse> sent;
        for (const auto& e : Take())
            if (!e.isKey)
                sent.push_back(e.mouse);
        EXPECT_EQ(sent, c.sent) << c.code << "/" << c.state;
    }
}

} // namespace
