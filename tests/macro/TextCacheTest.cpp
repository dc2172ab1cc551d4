// The texts kept for the macros of macroConfig.json: texts made on a
// thread of their own after a load are used for the macros that did not
// change, never for one that did, and never over a text a save made since;
// a prefill that is replaced or outlived is stopped and its texts dropped.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "MacroTestSupport.h"
#include "macro/MacroTextCache.h"

using namespace macrotest;

namespace {

MacroInfo Macro(const wchar_t* guid, std::uint16_t firstDelay) {
    MacroInfo macro;
    macro.MacroGuid = guid;
    macro.MacData.macDly[0] = firstDelay;
    return macro;
}

MacroTextCache::Prefilled Texts(std::initializer_list<std::pair<MacroInfo, const char*>> entries) {
    MacroTextCache::Prefilled texts;
    for (const auto& [macro, text] : entries)
        texts.push_back(
            {macro.MacroGuid.str(), MacroSnapshot(macro), std::make_shared<const std::string>(text)});
    return texts;
}

void WaitUntilDone(const MacroTextCache& cache) {
    while (!cache.PrefillDone())
        std::this_thread::yield();
}

// One round asks for every macro; the texts it gives, in order, and how
// many it had to make.
struct Round {
    std::vector<std::string> texts;
    int made = 0;
};
Round Save(MacroTextCache& cache, const std::vector<MacroInfo>& macros) {
    Round round;
    cache.BeginRound();
    for (const MacroInfo& macro : macros)
        round.texts.push_back(*cache.TextOf(macro, [&] {
            ++round.made;
            return "made " + std::to_string(macro.MacData.macDly[0]);
        }));
    cache.EndRound();
    return round;
}

TEST(MacroTextCache, PrefilledTextsServeTheUnchangedMacrosOnly) {
    MacroTextCache cache;
    cache.Prefill([](std::stop_token) {
        return Texts({{Macro(L"A", 1), "file A"}, {Macro(L"B", 2), "file B"}, {Macro(L"C", 3), "file C"}});
    });
    WaitUntilDone(cache);
    // B changed in the records after the file was read; D is new.
    const Round first = Save(cache, {Macro(L"A", 1), Macro(L"B", 20), Macro(L"C", 3), Macro(L"D", 4)});
    EXPECT_EQ(first.texts, (std::vector<std::string>{"file A", "made 20", "file C", "made 4"}));
    EXPECT_EQ(first.made, 2);
    // The next round makes nothing; C left the store and its text goes.
    const Round second = Save(cache, {Macro(L"A", 1), Macro(L"B", 20), Macro(L"D", 4)});
    EXPECT_EQ(second.made, 0);
    EXPECT_EQ(cache.size(), 3u);
}

// A recorded macro the cases below change: three steps in use, a move, a
// binding, members kept from the file.
MacroInfo Recorded() {
    MacroInfo macro = Macro(L"R", 40);
    MacroStepTable& t = macro.MacData;
    t.num = 3;
    t.macRpt = 1;
    for (std::size_t i = 0; i < 3; ++i) {
        t.macSta[i] = kStatePress;
        t.macVal[i] = static_cast<std::uint8_t>(4 + i);
        t.macDly[i] = static_cast<std::uint16_t>(40 + i);
    }
    t.macVal[1] = kStepMove;
    t.macSta[1] = kStateMoveRightDown;
    t.extVal[1] = {5, 7};
    t.numXY = 1;
    macro.MacroName = L"Recorded";
    macro.BindKeys = 1;
    macro.BindKeysInfo[L"Mouse"] = {{L"MouseProfile1", L"Left"}};
    macro.UnknownMembers = R"({"Extra":1})";
    return macro;
}

// The text is kept for as long as the macro is the same in every field, in
// every entry of its step arrays and record tables (also those past the
// steps in use, which the file holds too) and in every text; any change
// makes it again.
TEST(MacroTextCache, AnyChangeOfAMacroMakesItsTextAgainAndAnUnchangedOneReusesIt) {
    struct Change {
        const char* what;
        std::function<void(MacroInfo&)> apply;
    };
    const Change changes[] = {
        {"a delay past the steps in use", [](MacroInfo& m) { m.MacData.macDly[200] = 1; }},
        {"the last state of the step array", [](MacroInfo& m) { m.MacData.macSta[kMacroMaxSteps - 1] = 1; }},
        {"a code past the steps in use", [](MacroInfo& m) { m.MacData.macVal[3] = 4; }},
        {"the high byte of an extra value", [](MacroInfo& m) { m.MacData.extVal[100][1] = 256; }},
        {"a step in use set to zero", [](MacroInfo& m) { m.MacData.macDly[2] = 0; }},
        {"a move's amount", [](MacroInfo& m) { m.MacData.extVal[1][0] = 6; }},
        {"the last byte of a lighting record", [](MacroInfo& m) { m.MacData.ledRecords[4][67] = 9; }},
        {"a record of the second table", [](MacroInfo& m) { m.MacData.extRecords[0][0] = 1; }},
        {"the reserved head", [](MacroInfo& m) { m.MacData.reservedHead[59] = 1; }},
        {"the reserved tail", [](MacroInfo& m) { m.MacData.reservedTail[0] = 1; }},
        {"the loop mode", [](MacroInfo& m) { m.MacData.rptType = kLoopUntilClick; }},
        {"the repeat count", [](MacroInfo& m) { m.MacData.macRpt = 2; }},
        {"the steps in use", [](MacroInfo& m) { m.MacData.num = 4; }},
        {"the move counter", [](MacroInfo& m) { m.MacData.numXY = 0; }},
        {"the lighting counter", [](MacroInfo& m) { m.MacData.numLed = 1; }},
        {"the counter of the second table", [](MacroInfo& m) { m.MacData.numExt = 1; }},
        {"YStep", [](MacroInfo& m) { m.MacData.YStep = 1; }},
        {"the name", [](MacroInfo& m) { m.MacroName = L"Recorder"; }},
        {"the binding count", [](MacroInfo& m) { m.BindKeys = 2; }},
        {"the bound device",
         [](MacroInfo& m) {
             m.BindKeysInfo = {{L"Mouse2", {{L"MouseProfile1", L"Left"}}}};
         }},
        {"a binding's profile", [](MacroInfo& m) { m.BindKeysInfo[L"Mouse"][0].first = L"MouseProfile2"; }},
        {"a binding's key", [](MacroInfo& m) { m.BindKeysInfo[L"Mouse"][0].second = L"Right"; }},
        // The same characters, split otherwise between the two texts.
        {"a binding's texts split otherwise",
         [](MacroInfo& m) {
             m.BindKeysInfo[L"Mouse"][0] = {L"MouseProfile", L"1Left"};
         }},
        {"one more binding",
         [](MacroInfo& m) {
             m.BindKeysInfo[L"Mouse"].push_back({L"MouseProfile1", L"Right"});
         }},
        {"no bindings", [](MacroInfo& m) { m.BindKeysInfo.clear(); }},
        {"the kept members", [](MacroInfo& m) { m.UnknownMembers = R"({"Extra":2})"; }},
        {"no kept members", [](MacroInfo& m) { m.UnknownMembers.clear(); }},
    };
    for (const Change& change : changes) {
        MacroTextCache cache;
        EXPECT_EQ(Save(cache, {Recorded()}).made, 1) << change.what;
        EXPECT_EQ(Save(cache, {Recorded()}).made, 0) << change.what << ": an equal macro reuses the text";
        MacroInfo changed = Recorded();
        change.apply(changed);
        ASSERT_NE(changed, Recorded()) << change.what;
        EXPECT_EQ(Save(cache, {changed}).made, 1) << change.what;
        EXPECT_EQ(Save(cache, {changed}).made, 0) << change.what;
    }
    // What is kept of a macro is a small part of the record.
    EXPECT_LT(MacroSnapshot(Recorded()).size(), sizeof(MacroStepTable) / 8);
}

TEST(MacroTextCache, ATextASaveMadeBeforeThePrefillWasTakenStays) {
    MacroTextCache cache;
    std::atomic<bool> release{false};
    cache.Prefill([&](std::stop_token) {
        while (!release)
            std::this_thread::yield();
        return Texts({{Macro(L"A", 1), "file A"}});
    });
    // A save while the prefill still runs makes its own texts.
    const Round early = Save(cache, {Macro(L"A", 5)});
    EXPECT_EQ(early.texts, std::vector<std::string>{"made 5"});
    release = true;
    WaitUntilDone(cache);
    const Round later = Save(cache, {Macro(L"A", 5)});
    EXPECT_EQ(later.texts, std::vector<std::string>{"made 5"});
    EXPECT_EQ(later.made, 0);
}

TEST(MacroTextCache, AReplacedOrOutlivedPrefillIsStoppedAndItsTextsDropped) {
    std::atomic<bool> firstStopped{false};
    const auto untilStopped = [&](std::stop_token stop) {
        while (!stop.stop_requested())
            std::this_thread::yield();
        firstStopped = true;
        return Texts({{Macro(L"A", 1), "stale A"}});
    };
    {
        MacroTextCache cache;
        cache.Prefill(untilStopped);
        cache.Prefill([](std::stop_token) { return Texts({{Macro(L"B", 2), "file B"}}); });
        EXPECT_TRUE(firstStopped);
        WaitUntilDone(cache);
        const Round round = Save(cache, {Macro(L"A", 1), Macro(L"B", 2)});
        EXPECT_EQ(round.texts, (std::vector<std::string>{"made 1", "file B"}));
    }
    firstStopped = false;
    {
        MacroTextCache cache;
        cache.Prefill(untilStopped);
    }
    EXPECT_TRUE(firstStopped);
}

// After a load the first save writes the file from the prefilled texts:
// the same bytes as a store that made every text itself.
TEST_F(StoreInFolder, TheFirstSaveAfterALoadWritesTheSameFileWithPrefilledTexts) {
    nlohmann::json macros = nlohmann::json::array();
    for (int m = 0; m < 40; ++m)
        macros.push_back(MacroJson("M-" + std::to_string(m), {77, 48 + m % 10}));
    dir.Write(kConfigFile, nlohmann::json{{"MacroGrpInfo",
                                           {{{"GrpGuid", "G-1"}, {"GrpName", {71}}, {"MacroInfo", macros}}}}}
                               .dump(4));
    ASSERT_TRUE(store.LoadMacroConfig());
    while (!store.TextsPrepared())
        std::this_thread::yield();
    MacroStore copy = store; // a copy keeps no texts: it makes them all
    store.m_MacroGroups[0].Macros[7].MacData.macDly[2] = 321;
    copy.m_MacroGroups[0].Macros[7].MacData.macDly[2] = 321;
    ASSERT_TRUE(copy.SaveMacroConfig());
    const std::string expected = ReadConfig();
    ASSERT_TRUE(store.NewMacro(0, 3, L"New", 1));
    ASSERT_TRUE(store.DeleteMacro(0, 4));
    EXPECT_EQ(ReadConfig(), expected);
    EXPECT_NE(expected.find("321"), std::string::npos);
}

} // namespace
