#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>

#include "MacroTestSupport.h"
#include "support/EditionProfiles.h"
#include "support/ScopedTempDir.h"

using macrotest::DatFile;
using macrotest::Record;

TEST(LegacyDat, FieldsFillTheStepTable) {
    testsupport::ScopedTempDir dir;
    Record r;
    r.Set(0, 7).Set(59, 8).Set(60, 2).Set(61, 0x34).Set(62, 0x12).Set(63, 3).Set(65, 9).Set(67, 1).Set(73, 2);
    r.Set(74, 1).Set(75, 1).Set(76, 6).Set(77, 5);
    r.Step(0, 1, 'A', 0, 0, 300).Step(1, 3, 246, 10, 258, 20).Step(274, 2, 13, 0, 0, 65535);
    r.Set(2281, 11).Set(2281 + 4 * 68 + 67, 12);
    std::string text = r.Text();
    text.replace(60 * 3, 3, "  2"); // leading blanks inside a field
    text.replace(63 * 3, 3, "+3x"); // digits end at the first non-digit
    const auto file = dir.Write("old.dat", DatFile("MacMd5", 1, {text}));

    MacroStore store{testsupport::CurrentProfile()};
    store.m_LayoutIndex = 2; // French: 'A' is 0x14
    ASSERT_TRUE(store.ParseDatMacros(DuiLib::CDuiString(file.wstring())));
    EXPECT_EQ(store.m_DatMarker, 1u);
    ASSERT_EQ(store.m_DatMacros.size(), 1u);
    const MacroStepTable& t = store.m_DatMacros[0];
    EXPECT_EQ(t.reservedHead[0], 7);
    EXPECT_EQ(t.reservedHead[59], 8);
    EXPECT_EQ(t.rptType, 2);
    EXPECT_EQ(t.macRpt, 0x1234);
    EXPECT_EQ(t.num, 3);
    EXPECT_EQ(t.numXY, 0);
    EXPECT_EQ(t.numWhl, 1);
    EXPECT_EQ(t.numLed, 2);
    EXPECT_EQ(t.numExt, 1);
    EXPECT_EQ(t.YStepEn, 1);
    EXPECT_EQ(t.YStep, 6);
    EXPECT_EQ(t.reservedTail[0], 5);
    EXPECT_EQ(t.macVal[0], 20);
    EXPECT_EQ(t.macDly[0], 300);
    EXPECT_EQ(t.macVal[1], 246);
    EXPECT_EQ(t.extVal[1], (std::array<std::uint16_t, 2>{10, 258}));
    EXPECT_EQ(t.macVal[274], 40);
    EXPECT_EQ(t.macDly[274], 65535);
    EXPECT_EQ(t.ledRecords[0][0], 11);
    EXPECT_EQ(t.ledRecords[4][67], 12);
}

TEST(LegacyDat, MarkerMoveLimitAndCounts) {
    testsupport::ScopedTempDir dir;
    Record fifty, fiftyOne, shortRecord;
    for (int s = 0; s < 51; ++s) {
        if (s < 50)
            fifty.Step(s, 3, 246, 1, 1, 5);
        fiftyOne.Step(s, 3, 246, 1, 1, 5);
    }
    shortRecord.Set(63, 0xFF).Set(64, 0xFF); // num 65535 is cut to the table
    const std::string text = shortRecord.Text().substr(0, 200);
    // macroNum claims more records than the file holds.
    const auto file = dir.Write("old.dat", DatFile("macmd5", 30000, {fifty.Text(), fiftyOne.Text(), text}));

    MacroStore store{testsupport::CurrentProfile()};
    ASSERT_TRUE(store.ParseDatMacros(DuiLib::CDuiString(file.wstring())));
    EXPECT_EQ(store.m_DatMarker, 0u);
    ASSERT_EQ(store.m_DatMacros.size(), 2u);
    EXPECT_EQ(store.m_DatMacros[0].macVal[49], 246);
    EXPECT_EQ(store.m_DatMacros[1].num, 275);

    MacroStore wrenfold{testsupport::WrenfoldProfile()};
    ASSERT_TRUE(wrenfold.ParseDatMacros(DuiLib::CDuiString(file.wstring())));
    EXPECT_EQ(wrenfold.m_DatMacros.size(), 3u);

    EXPECT_FALSE(store.ParseDatMacros(L"/nonexistent/old.dat"));
    EXPECT_TRUE(store.m_DatMacros.empty());
}

// The file is read once for all its records (32,767 tiny records were once
// read by reading the whole file again for each); a count beyond the
// records the file holds reads only those, and a file that cannot be read
// is refused.
TEST(LegacyDat, ManyRecordsAreReadInOnePass) {
    testsupport::ScopedTempDir dir;
    std::string text = "[Init]\nMacMd5=MacMd5\n[Macros]\nmacroNum=32767\n";
    for (int n = 0; n < 32767; ++n)
        text += std::to_string(n) + "=" + std::to_string(n % 10) + "\n";
    text += "12=099\n"; // a second key of a name does not count
    const auto file = dir.Write("many.dat", text);
    MacroStore store{testsupport::CurrentProfile()};
    ASSERT_TRUE(store.ParseDatMacros(DuiLib::CDuiString(file.wstring())));
    EXPECT_EQ(store.m_DatMarker, 1u);
    ASSERT_EQ(store.m_DatMacros.size(), 32767u);
    EXPECT_EQ(store.m_DatMacros[12].reservedHead[0], 2);
    EXPECT_EQ(store.m_DatMacros[32766].reservedHead[0], 6);

    const auto fifo = dir.path() / "fifo.dat";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(store.ParseDatMacros(DuiLib::CDuiString(fifo.wstring())));
    EXPECT_TRUE(store.m_DatMacros.empty());
}
