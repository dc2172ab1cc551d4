// The direct commands of the older mouse generations (IsStore 0 to 3), for
// every function kind and for mice that differ on every axis the commands
// branch on (MouseVariants.h): the key map of the current profile, the fire
// value and the first four DPI levels with their enable bits. Each apply
// runs as the page starts it, on a virtual mouse of that generation; the
// expected reports are written out by hand.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "MouseVariants.h"
#include "device/ApplyThread.h"
#include "mouse/MouseWriter.h"
#include "support/EditionProfiles.h"
#include "support/RegisterSim.h"
#include "support/ScopedTempDir.h"

namespace {

using hid::sim::ToHex;
using mousevariants::MouseVariant;

std::string KeyReport(int slot, int code) {
    const std::uint8_t bytes[] = {0x07, 0x10, static_cast<std::uint8_t>(slot + 1), static_cast<std::uint8_t>(code),
                                  0,    0,    0,
                                  0};
    return ToHex(std::vector<std::uint8_t>(std::begin(bytes), std::end(bytes)));
}

// A virtual mouse of one older generation, written as the page's apply
// writes it.
class OlderMouse {
public:
    explicit OlderMouse(int generation) {
        id = sim->AddDevice(RegisterDeviceSpec::Mouse(0x1040, L"Older Mouse"));
        entry.DevType = DeviceKind::Mouse;
        entry.Vid = 0x30FA;
        entry.Pid = 0x1040;
        entry.Exist = 1;
        entry.IsStore = generation;
        entry.hDevWr = hid::OpenInterface(sim->InterfacePath(id, 0xFF01), hid::Access::Write);
    }
    ~OlderMouse() { hid::CloseHandle(entry.hDevWr); }
    OlderMouse(const OlderMouse&) = delete;
    OlderMouse& operator=(const OlderMouse&) = delete;

    // The reports one apply of `model` sends.
    std::vector<std::string> Apply(MouseApply4th& model) {
        sim->ClearLog(id);
        ApplyJob job = MakeMouseApplyJob(model, entry, nullptr);
        EXPECT_EQ(RunApply(job), ApplyResult::Written);
        std::vector<std::string> sent;
        for (const auto& r : sim->SetReports(id))
            sent.push_back(ToHex(r.bytes));
        return sent;
    }

private:
    testsupport::RegisterSim sim;
    hid::sim::DeviceId id = 0;
    DevEntry entry;
};

// ---- the key map of every function kind ----

// The code byte each function kind sends: generation 0, and generations 1
// to 3. Generation 0 sends 31 for a macro of any kind and its own codes for
// the media keys; the later ones send only their plain key functions.
struct KindCode {
    int kind, generation0, later;
};
const KindCode kKindCodes[] = {
    {0, 0, 0},    {1, 1, 1},    {2, 2, 2},    {3, 3, 3},     {4, 4, 4},     {5, 5, 5},    {6, 31, 6},
    {7, 7, 7},    {8, 31, 8},   {9, 9, 9},    {10, 0, 0},    {11, 31, 11},  {12, 31, 12}, {13, 0, 0},
    {14, 0, 0},   {15, 0, 0},   {16, 0, 16},  {17, 0, 0},    {20, 0, 0},    {21, 0, 21},  {22, 0, 0},
    {28, 0, 0},   {29, 10, 0},  {30, 11, 0},  {31, 12, 0},   {32, 13, 0},   {33, 14, 0},  {34, 17, 0},
    {35, 16, 0},  {36, 0, 0},   {37, 15, 0},  {38, 0, 0},    {39, 0, 0},    {40, 31, 0},  {48, 31, 0},
    {49, 31, 0},  {50, 31, 0},  {60, 31, 0},  {100, 31, 0},  {150, 31, 0},  {151, 31, 0},
};
// 29 home, 30 media player, 31 mail, 32 volume up, 33 volume down, 34
// previous track, 35 next track, 37 play or pause.

class OlderMouseKeyMap : public ::testing::TestWithParam<int> {};

TEST_P(OlderMouseKeyMap, EveryFunctionKindSendsItsCodeFromTheCurrentProfile) {
    const int generation = GetParam();
    OlderMouse mouse(generation);
    // The kinds go 14 at a time into the current profile, a different one
    // for each apply; the other profiles hold kinds that must not be sent.
    constexpr int kCount = static_cast<int>(std::size(kKindCodes));
    for (int first = 0, round = 0; first < kCount; first += kMouseSlots, ++round) {
        MouseApply4th model{testsupport::CurrentProfile()};
        const int profile = (round + 1) % kMouseProfiles;
        model.m_CurProfile = static_cast<std::uint8_t>(profile);
        for (int p = 0; p < kMouseProfiles; ++p)
            model.m_Kind[p].fill(p == profile ? 0 : 2);
        std::vector<std::string> expected;
        for (int slot = 0; slot < kMouseSlots; ++slot) {
            const int i = first + slot;
            const KindCode* c = i < kCount ? &kKindCodes[i] : nullptr;
            model.m_Kind[profile][slot] = c ? c->kind : 0;
            expected.push_back(KeyReport(slot, c ? (generation == 0 ? c->generation0 : c->later) : 0));
        }
        const std::vector<std::string> sent = mouse.Apply(model);
        ASSERT_GE(sent.size(), expected.size());
        for (int slot = 0; slot < kMouseSlots; ++slot)
            EXPECT_EQ(sent[slot], expected[slot])
                << "kind " << model.m_Kind[profile][slot] << " in slot " << slot << " of profile " << profile;
    }
}

INSTANTIATE_TEST_SUITE_P(Generations, OlderMouseKeyMap, ::testing::Values(0, 1, 2, 3));

// ---- mice of every shape, on every older generation ----

struct CommandCase {
    const MouseVariant* mouse;
    // Code byte of slots 1..14: generation 0, and generations 1 to 3.
    std::array<int, kMouseSlots> generation0, later;
    // Fire value: generation 0, and the later ones.
    std::string fire0, fireLater;
    // The level reports of levels 0..3.
    std::array<std::string, 4> levels;
};

void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << c.mouse->name;
}

const CommandCase kCommandCases[] = {
    {&mousevariants::kTwelveButtons,
     {1, 2, 3, 4, 5, 31, 7, 9, 0, 0, 0, 0, 0, 0},
     {1, 2, 3, 4, 5, 6, 7, 9, 16, 21, 0, 0, 0, 0},
     "07 12 64 00 00 00 00 00", // 800 / 8
     "07 12 00 32 00 00 00 00", // 800 / 16
     // Current level 0, codes 3 5 7 9, every level on.
     {"07 09 00 38 0F 00 00 00", "07 09 00 59 0F 00 00 00", "07 09 00 7A 0F 00 00 00", "07 09 00 9B 0F 00 00 00"}},
    {&mousevariants::kFiveButtons,
     {1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     "07 12 7D 00 00 00 00 00",
     "07 12 00 3E 00 00 00 00",
     // Current level 2, codes 5 9 0x12 3, levels 0 and 2 on: enables 0b0101.
     {"07 09 02 58 05 00 00 00", "07 09 02 99 05 00 00 00", "07 09 42 2A 05 00 00 00", "07 09 02 3B 05 00 00 00"}},
    {&mousevariants::kSevenScattered,
     {2, 1, 4, 3, 0, 0, 0, 0, 5, 0, 0, 31, 0, 0},
     {2, 1, 4, 3, 0, 0, 16, 0, 5, 0, 0, 6, 0, 0},
     "07 12 02 00 00 00 00 00",
     "07 12 00 01 00 00 00 00",
     // Current level 5, codes 3 0x16 0x16 7, levels 1 and 2 on: 0b0110.
     {"07 09 05 38 06 00 00 00", "07 09 45 69 06 00 00 00", "07 09 45 6A 06 00 00 00", "07 09 05 7B 06 00 00 00"}},
    {&mousevariants::kFourWithHoles,
     {7, 0, 0, 31, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {7, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     "07 12 00 00 00 00 00 00",
     "07 12 00 00 00 00 00 00",
     // Current level 1, every level off.
     {"07 09 01 38 00 00 00 00", "07 09 01 39 00 00 00 00", "07 09 01 3A 00 00 00 00", "07 09 01 3B 00 00 00 00"}},
};

// The reports of one apply up to the last DPI level: the key map, the fire
// value, the level start and the four levels (on generations 2 and 3 each
// after its prefix).
std::vector<std::string> ExpectedReports(const CommandCase& c, int generation) {
    std::vector<std::string> out;
    for (int slot = 0; slot < kMouseSlots; ++slot)
        out.push_back(KeyReport(slot, generation == 0 ? c.generation0[slot] : c.later[slot]));
    out.push_back(generation == 0 ? c.fire0 : c.fireLater);
    out.push_back("07 11 00 00 00 00 00 00");
    for (const std::string& level : c.levels) {
        if (generation == 2 || generation == 3)
            out.push_back("07 1C 00 20 00 00 00 00");
        out.push_back(level);
    }
    return out;
}

class OlderMouseVariant : public ::testing::TestWithParam<CommandCase> {
protected:
    MouseConfigData Config(const MouseVariant& v) { return mousevariants::LoadVariant(v, dir.path() / v.name); }
    static void ExpectApply(const std::vector<std::string>& sent, const std::vector<std::string>& expected) {
        ASSERT_GE(sent.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(sent[i], expected[i]) << "report " << i;
    }
    testsupport::ScopedTempDir dir;
};

TEST_P(OlderMouseVariant, KeyMapFireValueAndLevelsOnEveryGeneration) {
    const CommandCase& c = GetParam();
    for (int generation = 0; generation <= 3; ++generation) {
        SCOPED_TRACE("generation " + std::to_string(generation));
        OlderMouse mouse(generation);
        MouseApply4th model{testsupport::CurrentProfile()};
        mousevariants::Take(model, Config(*c.mouse));
        ExpectApply(mouse.Apply(model), ExpectedReports(c, generation));
    }
}

// The page's model holds the mouse shown before: the next one gets its own
// buttons only, every other slot nothing.
TEST_P(OlderMouseVariant, TheSameCommandsAfterAnotherMouse) {
    const CommandCase& c = GetParam();
    for (const MouseVariant& before : mousevariants::AllVariants()) {
        if (before.name == std::string(c.mouse->name))
            continue;
        SCOPED_TRACE(std::string("after ") + before.name);
        OlderMouse mouse(0);
        MouseApply4th model{testsupport::CurrentProfile()};
        mousevariants::Take(model, Config(before));
        mouse.Apply(model);
        mousevariants::Take(model, Config(*c.mouse));
        ExpectApply(mouse.Apply(model), ExpectedReports(c, 0));
    }
}

INSTANTIATE_TEST_SUITE_P(Mice, OlderMouseVariant, ::testing::ValuesIn(kCommandCases));

} // namespace
