// The files the mouse page keeps beside a device's settings (led.json,
// DpiColor.json) and the colour picker's text fields.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "mouse/ui/LedModeTable.h"
#include "uikit/ColourFields.h"
#include "uikit/DpiColorFile.h"
#include "support/ScopedTempDir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ScopedTempDir;

// Writes the text as raw bytes, so the file holds exactly the literal the reader is tested on; the
// temporary stream closes at the end of the statement, before any reader opens the file.
void Write(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// ---- colour picker fields ----

struct FieldCase {
    // Label handed to SCOPED_TRACE, so a failing row names itself.
    const char* what;
    // The four texts as the user left them: the hex field first, then the three channel fields in
    // the order the hex digits give them.
    ColourFieldTexts typed;
    // Colour on display before the edit, written as 0xAARRGGBB with alpha FF in every row.
    std::uint32_t shown;
    ColourFieldTexts expected;
    std::uint32_t expectedShown;
    // Whether the edit yields a new colour; rows that reset or keep the typed text expect false.
    bool changed;
};

TEST(ColourFieldsTest, FieldsFollowEachOtherAndBadInputIsReset) {
    // Rows show the precedence: six hex digits that differ from the shown colour rewrite the
    // channels, e.g. "a0b0c0" gives 160, 176, 192 and 0xFFA0B0C0; when the hex text equals the
    // shown colour the channels decide and rewrite the hex, e.g. "12x" keeps 12, so red is 0x0C
    // and the hex becomes "0C0203".
    const FieldCase cases[] = {
        {"six hex digits give the colour and the channels",
         {L"00FF00", L"1", L"2", L"3"},
         0xFF123456,
         {L"00FF00", L"0", L"255", L"0"},
         0xFF00FF00,
         true},
        {"lower-case digits count",
         {L"a0b0c0", L"0", L"0", L"0"},
         0xFF000000,
         {L"a0b0c0", L"160", L"176", L"192"},
         0xFFA0B0C0,
         true},
        {"a letter beyond F resets the field to the shown colour",
         {L"12G", L"1", L"2", L"3"},
         0xFF010203,
         {L"010203", L"1", L"2", L"3"},
         0xFF010203,
         false},
        {"an empty field is reset",
         {L"", L"1", L"2", L"3"},
         0xFF010203,
         {L"010203", L"1", L"2", L"3"},
         0xFF010203,
         false},
        {"shorter hex text is left while typing",
         {L"00F", L"1", L"2", L"3"},
         0xFF010203,
         {L"00F", L"1", L"2", L"3"},
         0xFF010203,
         false},
        {"text longer than six changes nothing",
         {L"0000000", L"1", L"2", L"3"},
         0xFF010203,
         {L"0000000", L"1", L"2", L"3"},
         0xFF010203,
         false},
        {"unchanged hex: the channels give the colour, over 255 is 255",
         {L"010203", L"300", L"2", L"3"},
         0xFF010203,
         {L"FF0203", L"255", L"2", L"3"},
         0xFFFF0203,
         true},
        {"an empty channel reads 0",
         {L"010203", L"", L"2", L"3"},
         0xFF010203,
         {L"000203", L"0", L"2", L"3"},
         0xFF000203,
         true},
        {"a channel keeps its leading digits",
         {L"010203", L"12x", L"2", L"3"},
         0xFF010203,
         {L"0C0203", L"12", L"2", L"3"},
         0xFF0C0203,
         true},
        {"a huge channel stays 255",
         {L"010203", L"99999999999999", L"2", L"3"},
         0xFF010203,
         {L"FF0203", L"255", L"2", L"3"},
         0xFFFF0203,
         true},
    };
    // Each row starts from its own typed texts and shown colour; nothing carries over between
    // rows.
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The result carries the rewritten texts, the colour to show and the changed flag, all
        // three checked below.
        const ColourFieldEdit edit = EditColourFields(c.typed, c.shown);
        EXPECT_EQ(edit.texts, c.expected);
        EXPECT_EQ(edit.shown, c.expectedShown);
        EXPECT_EQ(edit.changed, c.changed);
    }
}

// ---- DpiColor.json ----

TEST(DpiColorFileTest, OddContentNeverBreaksTheSwatches) {
    ScopedTempDir dir;
    const fs::path file = dir.path() / "DpiColor.json";
    // Key "3" mixes one usable value (4294901760 is 0xFFFF0000) with a string, a negative, a
    // fraction and 2^32, which is one past 32 bits; "4" lacks dpiCustColor, "x5" is not a number
    // and "6" is an array, so those three are dropped; "12" has nine colours.
    Write(file, R"({
        "3": {"dpiCustColor": [4294901760, "red", -1, 1.5, 4294967296]},
        "4": {"other": 1},
        "x5": {"dpiCustColor": [1]},
        "6": [1, 2],
        "12": {"dpiCustColor": [1, 2, 3, 4, 5, 6, 7, 8, 9]}
    })");
    CustomColourMap colours;
    // Read means the file parsed even though several members were skipped.
    ASSERT_EQ(ReadDpiColorFile(file, colours), pagejson::ReadResult::Read);
    ASSERT_EQ(colours.size(), 2u);
    // at() throws on a missing key, so a lost entry fails the test instead of adding an empty one.
    const SwatchColours three = colours.at(3);
    EXPECT_EQ(three[0], 0xFFFF0000u);
    // Every unusable entry of key 3 becomes kBlankSwatch rather than being dropped, so the
    // swatches keep their positions.
    for (int i = 1; i < kCustomSwatches; ++i)
        EXPECT_EQ(three[static_cast<std::size_t>(i)], kBlankSwatch) << i;
    // The ninth value of key 12 is cut; only the first eight are kept.
    EXPECT_EQ(colours.at(12), (SwatchColours{1, 2, 3, 4, 5, 6, 7, 8}));

    // Written back it reads the same, one object per key with eight colours.
    ASSERT_TRUE(WriteDpiColorFile(file, colours));
    // A fresh map, so the equality below shows that the written file alone reproduces the colours.
    CustomColourMap again;
    ASSERT_EQ(ReadDpiColorFile(file, again), pagejson::ReadResult::Read);
    EXPECT_EQ(again, colours);
    // The written file ends with a newline.
    EXPECT_EQ(ScopedTempDir::Read(file).back(), '\n');
}

TEST(DpiColorFileTest, MissingAndMalformedFilesKeepTheColours) {
    ScopedTempDir dir;
    // Preloaded colours that each failed read below must leave untouched.
    CustomColourMap colours{{1, SwatchColours{1, 2, 3, 4, 5, 6, 7, 8}}};
    const CustomColourMap before = colours;
    // A path that does not exist reports Missing, which is kept apart from Malformed.
    EXPECT_EQ(ReadDpiColorFile(dir.path() / "none.json", colours), pagejson::ReadResult::Missing);
    Write(dir.path() / "bad.json", "{\"1\": ");
    // Truncated JSON is Malformed.
    EXPECT_EQ(ReadDpiColorFile(dir.path() / "bad.json", colours), pagejson::ReadResult::Malformed);
    Write(dir.path() / "array.json", "[1, 2]");
    // Well-formed JSON whose top level is an array is also Malformed, since targets are keyed
    // members of an object.
    EXPECT_EQ(ReadDpiColorFile(dir.path() / "array.json", colours), pagejson::ReadResult::Malformed);
    // Neither failure cleared the map or filled it in part.
    EXPECT_EQ(colours, before);
}

TEST(DpiColorFileTest, TargetKeyIsTheDigitsOfTheName) {
    // All decimal digits of the name are joined in order: "a1b2" gives 12, a name with no digits
    // gives 0, and a fourteen-digit run keeps only its first nine digits, 123456789.
    EXPECT_EQ(TargetKeyOf(L"btn_MouseLed_ColVal3"), 3);
    EXPECT_EQ(TargetKeyOf(L"btn_MouseAdv_Color5"), 5);
    EXPECT_EQ(TargetKeyOf(L"a1b2"), 12);
    EXPECT_EQ(TargetKeyOf(L"none"), 0);
    EXPECT_EQ(TargetKeyOf(L"x12345678901234"), 123456789);
}

// ---- led.json ----

TEST(LedModeTableTest, OddMembersAreSkippedAndShortArraysPadded) {
    ScopedTempDir dir;
    const fs::path file = dir.path() / "led.json";
    // Only "0" and "2" survive: "01" with a leading zero, "-1", "name" and the non-object "5" are
    // skipped, and so is "14", so accepted modes end below 14; inside "0" the arrays are padded or
    // cut to seven and a string entry reads 0.
    Write(file, R"({
        "0": {"LedName": "opt_MouseLed_Mode0", "LedGif": "LED_Off.gif", "LedEn": 1, "LedColor": [1, 1],
              "LedColorEn": [1, "x", 1, 1, 1, 1, 1, 1, 1], "LedSpeedMax": "6", "LedBrightMax": 7},
        "2": {"LedEn": 1},
        "01": {"LedEn": 1},
        "14": {"LedEn": 1},
        "-1": {"LedEn": 1},
        "name": {"LedEn": 1},
        "5": 3
    })");
    LedModeTable table;
    ASSERT_EQ(ReadLedTable(file, table), pagejson::ReadResult::Read);
    ASSERT_EQ(table.size(), 2u);
    const LedModeEntry& zero = table.at(0);
    EXPECT_EQ(zero.LedName, L"opt_MouseLed_Mode0");
    EXPECT_EQ(zero.LedEn, 1);
    // Two given values, then zero padding up to seven entries.
    EXPECT_EQ(zero.LedColor, (std::array<int, 7>{1, 1, 0, 0, 0, 0, 0}));
    // "x" became 0 and the ninth value was cut.
    EXPECT_EQ(zero.LedColorEn, (std::array<int, 7>{1, 0, 1, 1, 1, 1, 1}));
    EXPECT_EQ(zero.LedSpeedMax, 0); // a text is no number
    EXPECT_EQ(zero.LedBrightMax, 7);
    // Fields missing from an entry keep their defaults, here an empty name.
    EXPECT_TRUE(table.at(2).LedName.IsEmpty());
}

TEST(LedModeTableTest, WriteKeepsUtf8AllKeysAndTextOrder) {
    ScopedTempDir dir;
    const fs::path file = dir.path() / "led.json";
    LedModeTable table;
    // operator[] adds default entries, so only modes 2 and 10 exist.
    table[2].LedName = L"opt_MouseLed_Mode2";
    table[10].LedGif = L"灯效.gif";
    table[10].LedColor = {1, 2, 3, 4, 5, 6, 7};
    ASSERT_TRUE(WriteLedTable(file, table));
    const std::string text = ScopedTempDir::Read(file);
    // "10" comes before "2": keys are written in text order, not numeric order.
    EXPECT_LT(text.find("\"10\""), text.find("\"2\""));
    // The non-ASCII file name is written as UTF-8 in quotes, not as escape sequences.
    EXPECT_NE(text.find("\"灯效.gif\""), std::string::npos);
    // LedCoverValEn was never set but is still written: every field of an entry goes out, defaults
    // included.
    EXPECT_NE(text.find("\"LedCoverValEn\""), std::string::npos);
    EXPECT_EQ(text.back(), '\n');
    LedModeTable again;
    ASSERT_EQ(ReadLedTable(file, again), pagejson::ReadResult::Read);
    // Reading the written file gives back an equal table.
    EXPECT_EQ(again, table);
}

TEST(LedModeTableTest, SyncFollowsTheDeviceModeSwitches) {
    LedModeTable table;
    table[0].LedEn = 1;
    table[1].LedEn = 0;
    // Bits 0 and 1 set: mode 1 is switched on, nothing else changes.
    EXPECT_TRUE(SyncLedEnable(table, 0b11));
    // Mode 0 was already on, so only mode 1 changed and no entry was added.
    EXPECT_EQ(table.at(1).LedEn, 1);
    EXPECT_EQ(table.size(), 2u);
    // The same mask again changes nothing and returns false: the result reports whether any entry
    // changed.
    EXPECT_FALSE(SyncLedEnable(table, 0b11));
    // Bit 5 offers a mode the table lacks: it gets an entry.
    EXPECT_TRUE(SyncLedEnable(table, 0b100011));
    EXPECT_EQ(table.at(5).LedEn, 1);
    // Mask 0 turns every mode off, the added mode 5 included, and returns true because entries
    // changed.
    EXPECT_TRUE(SyncLedEnable(table, 0));
    for (const auto& [mode, entry] : table)
        EXPECT_EQ(entry.LedEn, 0) << mode;
}

TEST(LedModeTableTest, MissingAndMalformedFilesKeepTheTable) {
    ScopedTempDir dir;
    LedModeTable table;
    table[3].LedEn = 1;
    const LedModeTable before = table;
    EXPECT_EQ(ReadLedTable(dir.path() / "none.json", table), pagejson::ReadResult::Missing);
    Write(dir.path() / "bad.json", "{\"0\": {");
    std::string error;
    // The optional error string gets a message when the file is Malformed.
    EXPECT_EQ(ReadLedTable(dir.path() / "bad.json", table, &error), pagejson::ReadResult::Malformed);
    EXPECT_FALSE(error.empty());
    // Both failures left the table as it was.
    EXPECT_EQ(table, before);
}

} // namespace
