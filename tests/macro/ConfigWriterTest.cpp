// Saving macroConfig.json through the writer's thread: the text is the
// store's configuration in either form, each change is written once and in
// order, a failed write is reported and loses nothing, and what is waiting
// is written before the process ends.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "MacroTestSupport.h"
#include "macro/CompactJsonIndenter.h"
#include "macro/MacroText.h"
#include "support/EditionProfiles.h"
#include "support/ScopedTempDir.h"

using namespace macrotest;
using nlohmann::json;

namespace {

namespace fs = std::filesystem;

// The indented text of a whole compact text, fed to the indenter as the
// writer feeds it; nothing when it would be larger than `limit` bytes.
std::optional<std::string> IndentCompactJson(std::string_view compact, int indent, std::size_t limit) {
    std::string out;
    CompactJsonIndenter indenter(indent, [&](std::string_view block) {
        if (block.size() > limit - out.size())
            return false;
        out.append(block);
        return true;
    });
    if (!indenter.Feed(compact) || !indenter.Finish())
        return std::nullopt;
    return out;
}

// The indented text is the library's own, whatever the document holds.
TEST(IndentCompactJson, GivesTheLibrarysIndentedText) {
    const json cases[] = {
        json::object(),
        json::array(),
        json{{"a", json::array()}, {"b", json::object()}, {"c", {1, -2, 3.5, true, nullptr}}},
        json{{"text", "a,b:c{d}[e] \"quoted\" back\\slash \u00e9 \u4e2d"}, {"n", {{"deep", {{{"x", 1}}}}}}},
        json{{"MacroGrpInfo", {{{"GrpName", {72, 105}}, {"MacroInfo", json::array()}}}}},
        json::array({json::array(), json::array({json::array()}), "]", "}"}),
    };
    for (const json& document : cases) {
        const std::optional<std::string> indented = IndentCompactJson(document.dump(), 4, 1 << 20);
        ASSERT_TRUE(indented) << document.dump();
        EXPECT_EQ(*indented, document.dump(4)) << document.dump();
    }
}

// The compact text may come in pieces split anywhere (inside a string, an
// escape, between the brackets of an empty array) and the indented one
// goes out in blocks: the text is the same.
TEST(IndentCompactJson, TheTextIsTheSameWhereverTheCompactTextIsSplit) {
    const auto indentInPieces = [](const std::vector<std::string_view>& pieces) {
        std::string out;
        std::size_t blocks = 0;
        CompactJsonIndenter indenter(4, [&](std::string_view block) {
            out.append(block);
            ++blocks;
            return true;
        });
        for (std::string_view piece : pieces)
            EXPECT_TRUE(indenter.Feed(piece));
        EXPECT_TRUE(indenter.Finish());
        return std::make_pair(out, blocks);
    };
    const json small = {{"a", json::array()},
                        {"b", {{"c", json::object()}}},
                        {"t", "x\\\"y,{[:]}"},
                        {"n", {1, -2.5, nullptr, true}}};
    const std::string compact = small.dump();
    for (std::size_t at = 0; at <= compact.size(); ++at) {
        const std::string_view text(compact);
        EXPECT_EQ(indentInPieces({text.substr(0, at), text.substr(at)}).first, small.dump(4))
            << "split at " << at;
    }
    // Far more than a block of indented text, fed in pieces of seven bytes.
    json big = json::array();
    for (int i = 0; i < 5000; ++i)
        big.push_back({{"i", i}, {"s", "a\"b"}, {"e", json::array()}});
    const std::string bigCompact = big.dump();
    std::vector<std::string_view> pieces;
    for (std::size_t at = 0; at < bigCompact.size(); at += 7)
        pieces.push_back(std::string_view(bigCompact).substr(at, 7));
    const auto [text, blocks] = indentInPieces(pieces);
    EXPECT_EQ(text, big.dump(4));
    EXPECT_GT(blocks, 2u);
}

// Only counting (the writer's choice of form) gives the size of the
// indented text, wherever the compact text is split, and says when it
// passes the limit.
TEST(IndentCompactJson, CountingGivesTheIndentedTextsSize) {
    const json document = {{"a", json::array()},
                           {"b", {{"c", json::object()}}},
                           {"t", "x\\\"y,{[:]}"},
                           {"n", {1, -2.5, nullptr, true, {{"deep", {1, 2}}}}}};
    const std::string compact = document.dump();
    const std::size_t size = document.dump(4).size();
    for (std::size_t at = 0; at <= compact.size(); ++at) {
        CompactJsonIndenter counter(4, size);
        EXPECT_TRUE(counter.Feed(std::string_view(compact).substr(0, at)));
        EXPECT_TRUE(counter.Feed(std::string_view(compact).substr(at)));
        EXPECT_TRUE(counter.Finish());
        EXPECT_EQ(counter.Size(), size) << "split at " << at;
    }
    CompactJsonIndenter tooSmall(4, size - 1);
    EXPECT_FALSE(tooSmall.Feed(compact) && tooSmall.Finish());
}

TEST(IndentCompactJson, GivesNothingPastTheLimitAndTheWriterThenKeepsTheCompactText) {
    const json document = {{"MacroGrpInfo", {{{"GrpName", {72, 105}}, {"MacroInfo", {1, 2, 3}}}}}};
    const std::string compact = document.dump();
    const std::size_t indented = document.dump(4).size();
    EXPECT_FALSE(IndentCompactJson(compact, 4, indented - 1));
    EXPECT_TRUE(IndentCompactJson(compact, 4, indented));

    const MacroConfigPieces pieces = {std::make_shared<const std::string>(compact.substr(0, 7)),
                                      std::make_shared<const std::string>(compact.substr(7))};
    EXPECT_EQ(MacroConfigWriter::TextOf(pieces, true, indented), document.dump(4));
    EXPECT_EQ(MacroConfigWriter::TextOf(pieces, true, indented - 1), compact);
    EXPECT_EQ(MacroConfigWriter::TextOf(pieces, false, indented), compact);
}

class ConfigWriter : public StoreInFolder {
protected:
    void SetUp() override {
        json macros = json::array();
        for (int m = 0; m < 3; ++m)
            macros.push_back(MacroJson("M-" + std::to_string(m), {77, 48 + m}));
        dir.Write(kConfigFile,
                  json{{"MacroGrpInfo", {{{"GrpGuid", "G-1"}, {"GrpName", {71}}, {"MacroInfo", macros}}}},
                       {"Other", {{"kept", true}}}}
                      .dump(4));
        ASSERT_TRUE(store.LoadMacroConfig());
    }
    static std::uint64_t Writes() { return MacroConfigWriter::Instance().WritesDone(); }
};

// The file is the store's configuration as the library writes it, also
// after changes that reuse the texts of the unchanged macros, and a change
// made in the records directly is written too.
TEST_F(ConfigWriter, TheFileIsTheConfigurationIndentedAfterEveryKindOfChange) {
    ASSERT_TRUE(store.SaveMacroConfig());
    EXPECT_EQ(ReadConfig(), store.ConfigTree().dump(4));

    ASSERT_TRUE(store.NewMacro(0, 0, L"New", 1));
    EXPECT_EQ(ReadConfig(), store.ConfigTree().dump(4));
    store.SelectMacro(0, 2);
    ASSERT_TRUE(store.RenameMacro(0, 2, L"Renamed"));
    EXPECT_EQ(ReadConfig(), store.ConfigTree().dump(4));
    ASSERT_TRUE(store.DeleteMacro(0, 0));
    EXPECT_EQ(ReadConfig(), store.ConfigTree().dump(4));

    // Neither the GUID nor the name changes: only the steps.
    store.m_MacroGroups[0].Macros[1].MacData.macDly[3] = 777;
    store.m_MacroGroups[0].Macros[1].BindKeysInfo[L"Mouse"] = {{L"MouseProfile1", L"Left"}};
    ASSERT_TRUE(store.SaveMacroConfig());
    EXPECT_EQ(ReadConfig(), store.ConfigTree().dump(4));
    MacroStore reread{testsupport::CurrentProfile()};
    ASSERT_TRUE(reread.LoadMacroConfig());
    EXPECT_EQ(reread.m_MacroGroups, store.m_MacroGroups);

    // Every field at its widest, a name beyond the basic plane, a GUID
    // that needs escapes, members kept from elsewhere.
    MacroInfo& wide = store.m_MacroGroups[0].Macros[0];
    MacroStepTable& t = wide.MacData;
    t.rptType = 255;
    t.macRpt = t.num = t.numXY = t.numWhl = t.numCpi = t.numMedia = 65535;
    t.numLed = t.YStepEn = t.YStep = 255;
    for (std::size_t i = 0; i < t.macSta.size(); ++i) {
        t.macSta[i] = static_cast<std::uint8_t>(i);
        t.macVal[i] = static_cast<std::uint8_t>(255 - i % 256);
        t.extVal[i] = {static_cast<std::uint16_t>(65535 - i), static_cast<std::uint16_t>(i * 7)};
        t.macDly[i] = static_cast<std::uint16_t>(i * 239);
    }
    wide.MacroName = FromWide(L"A\U0001F600\u4e2d");
    wide.MacroGuid = FromWide(L"G\"\\x");
    wide.BindKeys = -3;
    ASSERT_TRUE(store.SaveMacroConfig());
    EXPECT_EQ(ReadConfig(), store.ConfigTree().dump(4));
    store.m_MacroGroups[0].Macros[2].UnknownMembers = R"({"Extra":[1,{"b":2}],"macData":{"zz":1}})";
    ASSERT_TRUE(store.SaveMacroConfig());
    EXPECT_EQ(ReadConfig(), store.ConfigTree().dump(4));
}

// A file written compact (a big store) reads as the indented one does.
TEST_F(ConfigWriter, BothFormsReadTheSame) {
    const std::string indented = store.ConfigTree().dump(4);
    dir.Write(kConfigFile, store.ConfigTree().dump());
    MacroStore compact{testsupport::CurrentProfile()};
    ASSERT_TRUE(compact.LoadMacroConfig());
    dir.Write(kConfigFile, indented);
    MacroStore pretty{testsupport::CurrentProfile()};
    ASSERT_TRUE(pretty.LoadMacroConfig());
    EXPECT_EQ(compact.m_MacroGroups, pretty.m_MacroGroups);
    EXPECT_EQ(compact.m_ConfigRest, pretty.m_ConfigRest);
    EXPECT_EQ(compact.m_MacroGroups, store.m_MacroGroups);
}

// In the background every change is written once, in order: the file ends
// with the last one, and a load waits for what was handed over.
TEST_F(ConfigWriter, InTheBackgroundEachChangeIsWrittenOnceAndTheLastOneStays) {
    std::atomic<int> failures{0};
    store.SaveInBackground([&](const std::string&) { ++failures; });
    const std::uint64_t before = Writes();
    store.SelectMacro(0, 1);
    ASSERT_TRUE(store.SetLoopMode(0, 1, kLoopUntilClick, 1));
    ASSERT_TRUE(MacroStore::FlushMacroConfig());
    EXPECT_EQ(Writes(), before + 1) << "one change, one write";

    for (int count = 1; count <= 20; ++count)
        ASSERT_TRUE(store.SetLoopMode(0, 1, kLoopCount, static_cast<std::uint16_t>(count)));
    MacroStore reread{testsupport::CurrentProfile()}; // its load waits for the writer
    ASSERT_TRUE(reread.LoadMacroConfig());
    EXPECT_EQ(reread.m_MacroGroups[0].Macros[1].MacData.macRpt, 20);
    EXPECT_EQ(ReadConfig(), store.ConfigTree().dump(4));
    EXPECT_LE(Writes(), before + 21) << "never more than one write per change";
    EXPECT_EQ(failures, 0);
}

// A write that fails is reported with its reason; the old file stays, the
// records keep the change and the next save writes it.
TEST_F(ConfigWriter, AFailedWriteIsReportedAndTheNextSaveWritesTheChange) {
    std::mutex lock;
    std::vector<std::string> reasons;
    store.SaveInBackground([&](const std::string& why) {
        std::lock_guard guard(lock);
        reasons.push_back(why);
    });
    const std::string old = ReadConfig();
    // The folder of the file is a file now: no file can be made in it.
    const fs::path folder = dir.path() / fs::path(kConfigFile).parent_path();
    const fs::path aside = dir.path() / "MacroData.aside";
    fs::rename(folder, aside);
    dir.Write(fs::path(kConfigFile).parent_path(), "not a folder");

    ASSERT_TRUE(store.NewMacro(0, 2, L"Kept", 1));
    EXPECT_FALSE(MacroStore::FlushMacroConfig());
    {
        std::lock_guard guard(lock);
        ASSERT_EQ(reasons.size(), 1u);
        EXPECT_FALSE(reasons[0].empty());
    }
    ASSERT_EQ(store.m_MacroGroups[0].Macros.size(), 4u);

    fs::remove(folder);
    fs::rename(aside, folder);
    EXPECT_EQ(ReadConfig(), old);
    store.SelectMacro(0, 0);
    ASSERT_TRUE(store.SetLoopMode(0, 0, kLoopCount, 2));
    ASSERT_TRUE(MacroStore::FlushMacroConfig());
    MacroStore reread{testsupport::CurrentProfile()};
    ASSERT_TRUE(reread.LoadMacroConfig());
    ASSERT_EQ(reread.m_MacroGroups[0].Macros.size(), 4u);
    EXPECT_EQ(Str(reread.m_MacroGroups[0].Macros[3].MacroName), L"Kept");
}

// The writer ends (as the process does) right after texts were handed
// over: the last one is in the file all the same, and only ever a whole one.
TEST(MacroConfigWriterEnd, WhatWaitsIsWrittenBeforeTheWriterEnds) {
    testsupport::ScopedTempDir dir;
    const fs::path file = dir.path() / "macroConfig.json";
    for (int round = 0; round < 3; ++round) {
        {
            MacroConfigWriter writer;
            for (int i = 0; i <= 40; ++i) {
                MacroConfigWriter::Job job;
                job.file = file;
                job.pieces = {std::make_shared<const std::string>("{\"round\":" + std::to_string(round)),
                              std::make_shared<const std::string>(",\"n\":" + std::to_string(i) + "}")};
                job.indent = false;
                writer.Submit(std::move(job));
            }
        }
        EXPECT_EQ(testsupport::ScopedTempDir::Read(file),
                  "{\"round\":" + std::to_string(round) + ",\"n\":40}");
    }
}

} // namespace
