/*
 * Tests the editing operations of MacroStore against a config file in a temporary folder. The
 * operations cover creating, copying, renaming and deleting groups and macros, inserting,
 * replacing and removing steps, loop modes, and how bindings are written. The StoreOps fixture
 * loads an empty "{}" file and hooks a RecordingPrompts object so refusals can be checked without
 * dialogs. It also sets the prompt texts, creates group "G" holding macro "M", and selects that
 * macro, so m_CurMacro mirrors macro 0 of group 0. Each operation writes the file, and tests
 * compare memory with the parsed file.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <ostream>
#include <regex>

#include "MacroTestSupport.h"
#include "macro/MacroGuid.h"
#include "macro/MacroText.h"
#include "support/EditionProfiles.h"
#include "support/ScopedTempDir.h"

using macrotest::kConfigFile;
using macrotest::RecordingPrompts;
using macrotest::Str;
using nlohmann::json;

namespace {

class StoreOps : public ::testing::Test {
protected:
    void SetUp() override {
        // The config must exist and be loaded before NewGroup and NewMacro write to it.
        dir.Write(kConfigFile, "{}");
        ASSERT_TRUE(store.LoadMacroConfig());
        store.m_Prompts = prompts;
        store.m_strTip = L"Tip text";
        store.m_strExceed = L"Too many steps";
        store.m_strXYWarn = L"Too many moves";
        store.m_strMessageOK = L"OK";
        store.m_strMessageCancel = L"Cancel";
        EXPECT_TRUE(store.NewGroup(-1, L"G"));
        EXPECT_TRUE(store.NewMacro(0, -1, L"M"));
        // SelectMacro comes last because it needs macro 0 of group 0 to exist; cur() then reads
        // its copy.
        store.SelectMacro(0, 0);
    }
    std::string ReadConfig() const { return testsupport::ScopedTempDir::Read(dir.path() / kConfigFile); }
    // Parses the first macro of the first group straight from disk, so each call sees the latest
    // write.
    json FileMacro() const { return json::parse(ReadConfig())["MacroGrpInfo"][0]["MacroInfo"][0]; }
    MacroStepTable& cur() { return store.m_CurMacro.MacData; }

    testsupport::ScopedTempDir dir{true};
    std::shared_ptr<RecordingPrompts> prompts = std::make_shared<RecordingPrompts>();
    MacroStore store{testsupport::CurrentProfile()};
};

// The same, with a store of Wrenfold's profile.
class WrenfoldStoreOps : public StoreOps {
protected:
    void SetUp() override {
        // The store is replaced before the base SetUp runs, so loading and creating the first
        // group and macro already use the other profile.
        store = MacroStore(testsupport::WrenfoldProfile());
        StoreOps::SetUp();
    }
};

MacroStepInput Key(int usage, std::uint8_t state = 1) {
    // A key step as InsertStep takes it: usage, no text, state 1 (press) by default, and a 10 ms
    // delay.
    return {usage, L"", state, 10};
}

} // namespace

TEST_F(StoreOps, NewGroupsAndMacrosLandAtTheirPlace) {
    const std::string guid = GenerateGuid();
    // GenerateGuid gives upper-case hex in 8-4-4-4-12 form, 36 characters in all.
    EXPECT_TRUE(
        std::regex_match(guid, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")))
        << guid;
    // `after` is the index of the group to follow, and -1 means first. After 0 with only G
    // appends; the next after 0 lands between G and "After first".
    EXPECT_TRUE(store.NewGroup(0, L"After first")); // appended (after = last index)
    EXPECT_TRUE(store.NewGroup(0, L"Between"));
    EXPECT_TRUE(store.NewGroup(-1, L"First"));
    const wchar_t* expected[] = {L"First", L"G", L"Between", L"After first"};
    const json file = json::parse(ReadConfig());
    ASSERT_EQ(store.m_MacroGroups.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Str(store.m_MacroGroups[i].GrpName), expected[i]);
        EXPECT_EQ(Str(JsonUnitsToText(file["MacroGrpInfo"][i]["GrpName"])), expected[i]);
        EXPECT_EQ(file["MacroGrpInfo"][i]["GrpGuid"], ToNarrow(store.m_MacroGroups[i].GrpGuid));
        EXPECT_EQ(file["MacroGrpInfo"][i]["bEncrypt"], 0);
    }
    // A new macro in an empty group is appended whatever "after" says.
    EXPECT_TRUE(store.NewMacro(0, 7, L"Only"));
    ASSERT_EQ(store.m_MacroGroups[0].Macros.size(), 1u);
    const json macro = json::parse(ReadConfig())["MacroGrpInfo"][0]["MacroInfo"][0];
    // A new macro has BindKeys 0, no BindKeysInfo key at all, and an empty step table.
    EXPECT_EQ(macro["BindKeys"], 0);
    EXPECT_FALSE(macro.contains("BindKeysInfo"));
    EXPECT_EQ(macro["macData"]["num"], 0);
}

TEST_F(StoreOps, ImportedCopiesGetNewGuids) {
    const DuiLib::CDuiString groupGuid = store.m_MacroGroups[0].GrpGuid;
    const MacroInfo macro = store.m_MacroGroups[0].Macros[0];
    // Passing an existing GUID to AddGroup or AddMacro gives the written entry a fresh
    // 36-character GUID.
    EXPECT_TRUE(store.AddGroup(groupGuid, L"Copy", 1));
    EXPECT_TRUE(store.AddMacro(1, macro, 0));
    const json file = json::parse(ReadConfig());
    EXPECT_NE(file["MacroGrpInfo"][1]["GrpGuid"], ToNarrow(groupGuid));
    EXPECT_NE(file["MacroGrpInfo"][1]["MacroInfo"][0]["MacroGuid"], ToNarrow(macro.MacroGuid));
    EXPECT_EQ(file["MacroGrpInfo"][1]["MacroInfo"][0]["MacroGuid"].get<std::string>().size(), 36u);
}

TEST_F(StoreOps, ACopyWhoseGuidIsReplacedTakesTheNewGuidInMemoryToo) {
    // An imported copy is put into memory first, with the GUIDs it came with.
    MacroGroup copy = store.m_MacroGroups[0];
    // The copy already sits at index 1 with its old GUIDs before AddGroup runs. The new GUID must
    // therefore also land in that entry in memory, not only in the file.
    store.m_MacroGroups.push_back(copy);
    EXPECT_TRUE(store.AddGroup(copy.GrpGuid, L"Copy", 1));
    EXPECT_TRUE(store.AddMacro(1, copy.Macros[0], 0));
    const json file = json::parse(ReadConfig());
    const MacroGroup& added = store.m_MacroGroups[1];
    EXPECT_NE(added.GrpGuid, copy.GrpGuid);
    EXPECT_EQ(file["MacroGrpInfo"][1]["GrpGuid"], ToNarrow(added.GrpGuid));
    EXPECT_NE(added.Macros[0].MacroGuid, copy.Macros[0].MacroGuid);
    EXPECT_EQ(file["MacroGrpInfo"][1]["MacroInfo"][0]["MacroGuid"], ToNarrow(added.Macros[0].MacroGuid));
    // The original keeps its own.
    EXPECT_EQ(store.m_MacroGroups[0].GrpGuid, copy.GrpGuid);
    EXPECT_EQ(store.m_MacroGroups[0].Macros[0].MacroGuid, copy.Macros[0].MacroGuid);
}

TEST_F(StoreOps, InsertUpToTheLimitAndOneMore) {
    for (int i = 0; i < 274; ++i)
        ASSERT_TRUE(store.InsertStep(0, 0, i, Key(4 + i % 20)));
    // The 275th step is still accepted; 275 is the limit.
    ASSERT_TRUE(store.InsertStep(0, 0, 274, Key(5)));
    EXPECT_EQ(cur().num, 275);
    EXPECT_EQ(FileMacro()["macData"]["num"], 275);
    const std::string before = ReadConfig();

    // The 276th step is refused with one modal prompt built from the fixture's m_strTip,
    // m_strExceed, OK and Cancel, and the file stays the same byte for byte.
    EXPECT_FALSE(store.InsertStep(0, 0, 0, Key(6)));
    EXPECT_EQ(cur().num, 275);
    EXPECT_EQ(ReadConfig(), before);
    ASSERT_EQ(prompts->shown.size(), 1u);
    const MacroPrompt& p = prompts->shown[0];
    EXPECT_EQ(p.kind, MacroPromptKind::ModalBox);
    EXPECT_EQ(p.textKey, L"Exceed");
    EXPECT_EQ(Str(p.title), L"Tip text");
    EXPECT_EQ(Str(p.text), L"Too many steps");
    EXPECT_EQ(Str(p.confirm), L"OK");
    EXPECT_EQ(Str(p.cancel), L"Cancel");
}

TEST_F(StoreOps, InsertMovesLaterStepsAndReadsMoveAmounts) {
    EXPECT_TRUE(store.InsertStep(0, 0, 0, Key(4)));
    EXPECT_TRUE(store.InsertStep(0, 0, 1, Key(5)));
    // The two move amounts are read from the numbers in the text, 12 and 345, and stored in
    // extVal.
    EXPECT_TRUE(store.InsertStep(0, 0, 1, {246, L"[\u2190]:12,[\u2193]:345", 3, 50}));
    // Position 99 lies past num 3, so the step lands at index 3.
    EXPECT_TRUE(store.InsertStep(0, 0, 99, {253, L"[Delay]", 0, 700})); // past the end: appended
    EXPECT_EQ(cur().num, 4);
    EXPECT_EQ(cur().macVal[0], 4);
    EXPECT_EQ(cur().macVal[1], 246);
    EXPECT_EQ(cur().extVal[1], (std::array<std::uint16_t, 2>{12, 345}));
    EXPECT_EQ(cur().macSta[1], 3);
    EXPECT_EQ(cur().macDly[1], 50);
    EXPECT_EQ(cur().macVal[2], 5);
    EXPECT_EQ(cur().macVal[3], 253);
    // With the current profile numXY counts code 246 and code 253 together, so one move plus one
    // delay gives 2.
    EXPECT_EQ(cur().numXY, 2); // moves and delays of code 253 together
    EXPECT_EQ(FileMacro()["macData"]["extVal"][1], json({12, 345}));
    EXPECT_EQ(store.m_MacroGroups[0].Macros[0].MacData.num, 4);
}

TEST_F(StoreOps, TheFiftyFirstMoveIsRefused) {
    for (int i = 0; i < 25; ++i) {
        // Each round adds one move and one delay, so 25 rounds reach the limit of 50.
        ASSERT_TRUE(store.InsertStep(0, 0, 0, {246, L"[\u2192]:1,[\u2191]:1", 6, 5}));
        ASSERT_TRUE(store.InsertStep(0, 0, 0, {253, L"", 0, 5}));
    }
    // The 51st counted step is refused with the XYWarnStr prompt; key steps are not limited by it.
    EXPECT_FALSE(store.InsertStep(0, 0, 0, {253, L"", 0, 5}));
    ASSERT_EQ(prompts->shown.size(), 1u);
    EXPECT_EQ(prompts->shown[0].textKey, L"XYWarnStr");
    EXPECT_EQ(Str(prompts->shown[0].text), L"Too many moves");
    EXPECT_TRUE(store.InsertStep(0, 0, 0, Key(4))); // keys do not count

    // Removing a delay of code 253 lowers the move counter as removing a
    // move does: the counter counts what the macro has.
    EXPECT_TRUE(store.RemoveStep(0, 0, 1));
    EXPECT_EQ(cur().numXY, 49);
    EXPECT_TRUE(store.RemoveStep(0, 0, 1)); // a move
    EXPECT_EQ(cur().numXY, 48);
    // 48 + 1 = 49, which the file also shows.
    EXPECT_TRUE(store.InsertStep(0, 0, 0, {253, L"", 0, 5})); // room again
    EXPECT_EQ(FileMacro()["macData"]["numXY"], 49);
}

TEST_F(WrenfoldStoreOps, CountsOnlyMovesAndUsesSystemBoxes) {
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(store.InsertStep(0, 0, 0, {246, L"[\u2192]:1,[\u2191]:1", 6, 5}));
    // A 253 delay is still accepted and leaves numXY at 50.
    EXPECT_TRUE(store.InsertStep(0, 0, 0, {253, L"", 0, 5}));
    EXPECT_EQ(cur().numXY, 50);
    EXPECT_FALSE(store.InsertStep(0, 0, 0, {246, L"[\u2192]:1,[\u2191]:1", 6, 5}));
    // num is set directly to the 275-step limit so the key insert fails without 275 inserts.
    cur().num = 275;
    EXPECT_FALSE(store.InsertStep(0, 0, 0, Key(4)));
    ASSERT_EQ(prompts->shown.size(), 2u);
    EXPECT_EQ(prompts->shown[0].kind, MacroPromptKind::SystemBox);
    // This profile's prompts are system boxes with fixed texts, not the m_str fields set in SetUp.
    EXPECT_EQ(Str(prompts->shown[0].text), L"  MAC_XY_MAX -  More than limit!");
    EXPECT_EQ(Str(prompts->shown[1].text), L" More than limit!");
    EXPECT_EQ(Str(prompts->shown[1].title), L"\u63d0\u793a\u6846");
}

namespace {

// The steps of each kind a table has among its steps in use, as its
// counters should say.
struct Counts {
    int moves = 0, wheels = 0, dpis = 0, media = 0;
    bool operator==(const Counts&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Counts& c) {
    return os << "{moves " << c.moves << ", wheels " << c.wheels << ", dpis " << c.dpis << ", media "
              << c.media << "}";
}

// Only the first num entries are counted. With delaysAreMoves, code 253 counts as a move like 246,
// matching the current profile.
Counts Present(const MacroStepTable& t, bool delaysAreMoves) {
    Counts c;
    for (int i = 0; i < t.num; ++i) {
        const int code = t.macVal[i];
        c.moves += code == 246 || (delaysAreMoves && code == 253);
        c.wheels += code == 247;
        c.dpis += code == 248;
        c.media += code == 250;
    }
    return c;
}

// The counters as stored in the table.
Counts Counters(const MacroStepTable& t) {
    return {t.numXY, t.numWhl, t.numCpi, t.numMedia};
}

// The same counters as written in the file's macData.
Counts Counters(const json& macData) {
    return {macData["numXY"].get<int>(), macData["numWhl"].get<int>(), macData["numCpi"].get<int>(),
            macData["numMedia"].get<int>()};
}

// One step operation on macro 0 of group 0: insert at, replace at, or
// remove at a position; `times` repeats it.
struct Op {
    char what; // 'i' insert, 'r' replace, 'd' delete
    int at;
    MacroStepInput step;
    int times = 1;
};

// A move right/up by 3 and 4 (state 6), a 40 ms delay, a press of usage 4, and a wheel step with
// state 7.
const MacroStepInput kMove{246, L"[\u2192]:3,[\u2191]:4", 6, 5};
const MacroStepInput kDelay{253, L"[Delay]", 0, 40};
const MacroStepInput kKey{4, L"", 1, 10};
const MacroStepInput kWheel{247, L"", 7, 10};

struct CounterCase {
    const char* name;
    bool wrenfold;
    // Steps the macro starts with (wheel, DPI and media steps come only
    // from files), with counters that say otherwise.
    std::vector<std::uint8_t> start;
    std::vector<Op> ops;
};

void PrintTo(const CounterCase& c, std::ostream* os) {
    *os << c.name;
}

class StepCounters : public ::testing::TestWithParam<CounterCase> {};

} // namespace

// After every step operation the counters count the steps the macro has,
// in memory and in the file, whatever the counters said before.
TEST_P(StepCounters, CountTheStepsTheMacroHas) {
    const CounterCase& c = GetParam();
    testsupport::ScopedTempDir dir{true};
    dir.Write(kConfigFile, "{}");
    MacroStore store{c.wrenfold ? testsupport::WrenfoldProfile() : testsupport::BrislingProfile()};
    ASSERT_TRUE(store.LoadMacroConfig());
    store.m_Prompts = std::make_shared<RecordingPrompts>();
    ASSERT_TRUE(store.NewGroup(-1, L"G"));
    ASSERT_TRUE(store.NewMacro(0, -1, L"M"));
    store.SelectMacro(0, 0);
    MacroStepTable& t = store.m_CurMacro.MacData;
    for (std::uint8_t code : c.start) {
        // Starting steps are written straight into the table, bypassing InsertStep, so the
        // counters start out wrong.
        t.macVal[t.num] = code;
        t.macSta[t.num] = 1;
        ++t.num;
    }
    // A counter adjusted by one from these values would fail the check; only a full recount
    // matches.
    t.numXY = 50; // drifted, as an older program left them
    t.numWhl = t.numCpi = t.numMedia = 7;
    // Delays count as moves for every profile except the one picked by `wrenfold`.
    const bool delaysAreMoves = !c.wrenfold;
    int done = 0;
    for (const Op& op : c.ops) {
        for (int n = 0; n < op.times; ++n) {
            const bool ok = op.what == 'i'   ? store.InsertStep(0, 0, op.at, op.step)
                            : op.what == 'r' ? store.ReplaceStep(0, 0, op.at, op.step)
                                             : store.RemoveStep(0, 0, op.at);
            ASSERT_TRUE(ok) << c.name << ": operation " << done;
            ++done;
            // After each single operation the check covers the m_CurMacro table, the stored macro
            // in m_MacroGroups, and the file.
            const Counts present = Present(t, delaysAreMoves);
            ASSERT_EQ(Counters(t), present) << c.name << ": operation " << done;
            ASSERT_EQ(Counters(store.m_MacroGroups[0].Macros[0].MacData), present) << c.name;
            const json file = json::parse(testsupport::ScopedTempDir::Read(dir.path() / kConfigFile));
            ASSERT_EQ(Counters(file["MacroGrpInfo"][0]["MacroInfo"][0]["macData"]), present)
                << c.name << ": operation " << done;
        }
    }
}

// One case reaches exactly 50 counted steps with 30 moves plus 20 delays, deletes 25 and adds 25
// moves back. The long case ends with 200 keys + 40 moves + 5 delays - 60 deleted, then one
// replace, staying under 275 steps.
INSTANTIATE_TEST_SUITE_P(
    Sequences, StepCounters,
    ::testing::Values(
        // The clicks: a delay inserted and deleted, fifty times, then
        // a move into the emptied macro.
        CounterCase{
            "delay in and out",
            false,
            {4, 4, 4, 4},
            {{'i', 4, kDelay}, {'d', 4, {}}, {'i', 0, kDelay, 49}, {'d', 0, {}, 49}, {'i', 2, kMove}}},
        CounterCase{"delay in and out, Wrenfold",
                    true,
                    {4, 4},
                    {{'i', 1, kDelay, 50}, {'d', 1, {}, 50}, {'i', 0, kMove}}},
        CounterCase{"moves to the limit and back",
                    false,
                    {},
                    {{'i', 0, kMove, 30}, {'i', 9, kDelay, 20}, {'d', 3, {}, 25}, {'i', 0, kMove, 25}}},
        CounterCase{"replaced both ways",
                    false,
                    {4, 246, 253},
                    {{'r', 0, kMove}, {'r', 1, kKey}, {'r', 2, kKey}, {'r', 0, kDelay}, {'r', 2, kWheel}}},
        CounterCase{"replaced both ways, Wrenfold",
                    true,
                    {4, 246, 253},
                    {{'r', 0, kMove}, {'r', 1, kKey}, {'r', 2, kMove}}},
        CounterCase{"wheel, DPI and media steps from a file",
                    false,
                    {247, 248, 250, 250, 4, 247},
                    {{'d', 0, {}}, {'i', 3, kWheel}, {'d', 1, {}, 3}, {'r', 0, kDelay}, {'d', 9, {}}}},
        CounterCase{"a long macro",
                    false,
                    std::vector<std::uint8_t>(200, 4),
                    {{'i', 199, kMove, 40}, {'i', 100, kDelay, 5}, {'d', 0, {}, 60}, {'r', 5, kMove}}}),
    [](const auto& info) {
        std::string name = info.param.name;
        // Test names may only hold letters, digits and '_', so spaces and commas become '_'.
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// A move that would make a fifty-first replaces nothing: the moves box, and
// the macro and the file as they were.
TEST_F(StoreOps, AReplacedStepThatWouldMakeTheFiftyFirstMoveIsRefused) {
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(store.InsertStep(0, 0, 0, i % 2 ? kMove : kDelay));
    ASSERT_TRUE(store.InsertStep(0, 0, 0, kKey));
    const std::string before = ReadConfig();
    // Replacing the key at index 0 with a move would make 51 counted steps, so nothing changes.
    EXPECT_FALSE(store.ReplaceStep(0, 0, 0, kMove));
    EXPECT_EQ(cur().macVal[0], 4);
    EXPECT_EQ(ReadConfig(), before);
    ASSERT_EQ(prompts->shown.size(), 1u);
    EXPECT_EQ(prompts->shown[0].textKey, L"XYWarnStr");
    // A move that takes a move's place is no new one.
    EXPECT_TRUE(store.ReplaceStep(0, 0, 1, kMove));
    EXPECT_EQ(cur().numXY, 50);
}

TEST_F(StoreOps, LegacyMarkerBlocksInsertion) {
    // A nonzero m_DatMarker makes InsertStep fail without showing a prompt.
    store.m_DatMarker = 1;
    EXPECT_FALSE(store.InsertStep(0, 0, 0, Key(4)));
    EXPECT_TRUE(prompts->shown.empty());
    EXPECT_TRUE(store.NewGroup(0, L"Legacy"));
    // New groups get bEncrypt 1 in memory and in the file.
    EXPECT_EQ(store.m_MacroGroups[1].bEncrypt, 1);
    EXPECT_EQ(json::parse(ReadConfig())["MacroGrpInfo"][1]["bEncrypt"], 1);
}

TEST_F(StoreOps, RemovingStepsKeepsCountersAndArraysClean) {
    // From an empty macro nothing is removed, but the macro is written back.
    std::filesystem::remove(dir.path() / kConfigFile);
    EXPECT_TRUE(store.RemoveStep(0, 0, 0));
    EXPECT_EQ(cur().num, 0);
    EXPECT_EQ(FileMacro()["macData"]["num"], 0);

    // A wheel step raises numWhl.
    EXPECT_TRUE(store.InsertStep(0, 0, 0, {247, L"", 1, 9}));
    EXPECT_EQ(cur().numWhl, 1);
    // Removing the wheel step lowers numWhl and clears the freed slot's code, state and delay.
    EXPECT_TRUE(store.RemoveStep(0, 0, 0));
    EXPECT_EQ(cur().num, 0);
    EXPECT_EQ(cur().numWhl, 0);
    EXPECT_EQ(cur().macVal[0], 0);
    EXPECT_EQ(cur().macSta[0], 0);
    EXPECT_EQ(cur().macDly[0], 0);

    // A position past the last step removes nothing.
    EXPECT_TRUE(store.InsertStep(0, 0, 0, Key(4)));
    // Removing past the end still returns true and leaves num at 1.
    EXPECT_TRUE(store.RemoveStep(0, 0, 5));
    EXPECT_EQ(cur().num, 1);
}

TEST_F(StoreOps, RemovingALightingStepRenumbersLaterOnes) {
    auto& t = cur();
    // A hand-built table with lighting steps (249) at 0, 2 and 3. Their extVal[0] points at
    // ledRecords 0, 1 and 2, which are filled with 10, 11 and 12.
    t.num = 4;
    t.numLed = 3;
    const std::uint8_t codes[] = {249, 4, 249, 249};
    const std::uint16_t index[] = {0, 0, 1, 2};
    for (int i = 0; i < 4; ++i) {
        t.macVal[i] = codes[i];
        t.extVal[i][0] = index[i];
    }
    for (int r = 0; r < 3; ++r)
        t.ledRecords[r].fill(static_cast<std::uint8_t>(10 + r));
    // Removing the first lighting step drops record 0 and shifts records 1 and 2 down. Later
    // lighting steps' indexes drop by one, and the freed last record is cleared.
    EXPECT_TRUE(store.RemoveStep(0, 0, 0));
    EXPECT_EQ(t.num, 3);
    EXPECT_EQ(t.numLed, 2);
    EXPECT_EQ(t.macVal[0], 4);
    // The step that pointed at record 1 now points at 0, and the one that pointed at 2 now points
    // at 1.
    EXPECT_EQ(t.extVal[1][0], 0);
    EXPECT_EQ(t.extVal[2][0], 1);
    EXPECT_EQ(t.ledRecords[0][0], 11);
    EXPECT_EQ(t.ledRecords[1][67], 12);
    EXPECT_EQ(t.ledRecords[2][0], 0);
}

TEST_F(StoreOps, LoopModes) {
    EXPECT_TRUE(store.SetLoopMode(0, 0, 5, 3));
    // SetLoopMode stores the repeat type and count as given.
    EXPECT_EQ(FileMacro()["macData"]["rptType"], 5);
    EXPECT_EQ(FileMacro()["macData"]["macRpt"], 3);
    const std::pair<const wchar_t*, int> cases[] = {{L"opt_Macro_CycleUntilRelease", 0x0A},
                                                    {L"opt_Macro_CycleUntilClick", 0x09},
                                                    {L"opt_Macro_CycleTimes", 0x04}};
    for (auto [option, expected] : cases) {
        // rptType is preset to 0x0F each time, so the check proves the option overwrote it. The
        // stored macro in m_MacroGroups must change too.
        cur().rptType = 0x0F;
        EXPECT_TRUE(store.SetLoopModeByOption(0, 0, option, 2));
        EXPECT_EQ(cur().rptType, expected) << Str(option);
        EXPECT_EQ(store.m_MacroGroups[0].Macros[0].MacData.rptType, expected);
    }
}

TEST_F(StoreOps, RenameAndDelete) {
    EXPECT_TRUE(store.RenameMacro(0, 0, L"Renamed"));
    // The new name is written as code units and also reaches m_CurMacro.
    EXPECT_EQ(Str(JsonUnitsToText(FileMacro()["MacroName"])), L"Renamed");
    EXPECT_EQ(Str(store.m_CurMacro.MacroName), L"Renamed");

    EXPECT_TRUE(store.DeleteMacro(0, 0));
    EXPECT_TRUE(store.m_MacroGroups[0].Macros.empty());
    EXPECT_TRUE(json::parse(ReadConfig())["MacroGrpInfo"][0]["MacroInfo"].empty());
    const std::string before = ReadConfig();
    // Deleting from an empty group shows a system box and leaves the file unchanged.
    EXPECT_FALSE(store.DeleteMacro(0, 0)); // empty group: a notice, nothing changes
    ASSERT_EQ(prompts->shown.size(), 1u);
    EXPECT_EQ(prompts->shown[0].kind, MacroPromptKind::SystemBox);
    EXPECT_EQ(Str(prompts->shown[0].text), L"DeleteMacro  !");
    EXPECT_EQ(ReadConfig(), before);
}

TEST_F(StoreOps, BindingsInMemoryAreWrittenInDeviceOrder) {
    // "Unbound" goes after index 0, so "M" stays first and receives the bindings directly in
    // memory; SaveMacroConfig then writes them.
    EXPECT_TRUE(store.NewMacro(0, 0, L"Unbound"));
    MacroInfo& bound = store.m_MacroGroups[0].Macros[0];
    bound.BindKeys = 3;
    bound.BindKeysInfo[L"Zeta"] = {{L"MouseProfile1", L"Left"}, {L"MouseProfile2", L"Right"}};
    bound.BindKeysInfo[L"Alpha"] = {{L"MouseProfile1", L"Middle"}};
    ASSERT_TRUE(store.SaveMacroConfig());

    const json file = json::parse(ReadConfig());
    const json& macros = file["MacroGrpInfo"][0]["MacroInfo"];
    ASSERT_EQ(macros[0]["BindKeysInfo"].size(), 2u);
    // The entries come out in device-name order, Alpha before Zeta, although Zeta was added first.
    // Device names are code-unit arrays, while Config and KeyName are plain strings.
    EXPECT_EQ(macros[0]["BindKeysInfo"][0]["BindDeviceName"], TextToJsonUnits(L"Alpha"));
    EXPECT_EQ(macros[0]["BindKeysInfo"][1]["BindDeviceName"], TextToJsonUnits(L"Zeta"));
    EXPECT_EQ(macros[0]["BindKeysInfo"][1]["BindKeysData"][1],
              json({{"Config", "MouseProfile2"}, {"KeyName", "Right"}}));
    EXPECT_EQ(macros[0]["BindKeys"], 3);
    // A macro without bindings gets no BindKeysInfo key.
    EXPECT_FALSE(macros[1].contains("BindKeysInfo"));
    EXPECT_EQ(file["MacroGrpInfo"][0]["bEncrypt"], 0);
}
