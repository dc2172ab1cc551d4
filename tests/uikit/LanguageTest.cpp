// The language table, the language files' sections and the lookups pages use.
#include <gtest/gtest.h>

#include "core/Edition.h"
#include "platform/win/Text.h"
#include "uikit/Language.h"
#include "support/ScopedEdition.h"
#include "support/ScopedTempDir.h"

namespace {

// Each case starts `number` at 99, so a case whose expected number is 99 checks that an unknown
// code leaves it unwritten. The same code can be known in one edition and not in the other:
// lan_hun is 26 in Brisling and unknown in Wrenfold.
TEST(LanguageIndex, CodesCompareWithoutCaseAndUnknownCodesLeaveTheNumber) {
    struct Case {
        const wchar_t* code;
        Edition edition;
        bool known;
        int number;
    };
    const Case cases[] = {
        {L"lan_cn", Edition::Brisling, true, 0},  {L"LAN_DE", Edition::Brisling, true, 4},
        {L"lan_sl", Edition::Brisling, true, 22}, {L"lan_hun", Edition::Brisling, true, 26},
        {L"lan_gr", Edition::Brisling, true, 28}, {L"lan_xx", Edition::Brisling, false, 99},
        {L"lan_sl", Edition::Wrenfold, true, 22}, {L"lan_hun", Edition::Wrenfold, false, 99},
    };
    for (const Case& c : cases) {
        // The edition is set inside the loop body, so it returns to the previous one after each
        // case.
        testsupport::ScopedEdition edition(c.edition);
        int number = 99;
        EXPECT_EQ(LanguageCodeToIndex(c.code, number), c.known);
        EXPECT_EQ(number, c.number);
    }
}

// LanguageFileFor falls back to the English file for any number with no entry in the current
// edition's table. In Brisling that covers the gaps 23–25 and 29, negative numbers and large
// numbers.
TEST(LanguageIndex, NumbersOutsideTheTableLoadEnglish) {
    testsupport::ScopedEdition edition(Edition::Brisling);
    for (int number : {23, 24, 25, 29, -1, 1000})
        EXPECT_EQ(LanguageFileFor(number), L"res/Language/lan_en.ini") << number;
    EXPECT_EQ(LanguageFileFor(0), L"res/Language/lan_cn.ini");
    EXPECT_EQ(LanguageFileFor(27), L"res/Language/lan_ind.ini");
    // This nested scope overrides Brisling for the rest of the test. There, 27 has no file and
    // loads English.
    testsupport::ScopedEdition wrenfold(Edition::Wrenfold);
    EXPECT_EQ(LanguageFileFor(27), L"res/Language/lan_en.ini");
}

TEST(LanguageTexts, SectionsControlsAndLookups) {
    testsupport::ScopedTempDir dir;
    // The OthersUI section repeats one key in two letter cases and has a value that contains "=".
    // Controls has an entry with no comma, so that entry has no type.
    const auto file = dir.Write("lan.ini", "[WindowName]\nWindowName=Brisling\n[FontName]\nFontName=Sans\n"
                                           "[OthersUI]\nok=OK\nOK=second\nurl=a=b\n"
                                           "[Mouse]\nTip=Notice\n"
                                           "[Controls]\nlab_a=label,0\nbtn_b=button,120\nbad=120\n");
    // Load splits the file into its named fields (windowName, fontName) and into per-section
    // key/text lists.
    const LanguageTexts texts = LanguageTexts::Load(file);
    EXPECT_EQ(texts.windowName, L"Brisling");
    EXPECT_EQ(texts.fontName, L"Sans");
    ASSERT_TRUE(FindText(texts.othersUI, L"OK"));
    EXPECT_EQ(*FindText(texts.othersUI, L"OK"), L"OK");   // the first of a key, case ignored
    EXPECT_EQ(*FindText(texts.othersUI, L"url"), L"a=b"); // split at the first "="
    // FindText looks only in the list it is given. "ok" is in OthersUI, not in the Mouse list.
    EXPECT_FALSE(FindText(texts.mouseUI, L"ok"));
    ASSERT_EQ(texts.controls.size(), 3u);
    EXPECT_EQ(texts.controls[0].type, L"label");
    EXPECT_EQ(texts.controls[0].width, 0);
    EXPECT_EQ(texts.controls[1].width, 120);
    EXPECT_TRUE(texts.controls[2].type.IsEmpty()); // no ",": never applied
    CurrentLanguage() = texts;
    // LanguageText reads from CurrentLanguage(), which is why the texts are assigned to it first.
    // It finds [Mouse] Tip by the names "mouse" and "tip", so both the section and the key are
    // matched without case. An unknown section gives an empty string.
    EXPECT_EQ(LanguageText(L"mouse", L"tip"), L"Notice");
    EXPECT_TRUE(LanguageText(L"Nowhere", L"Tip").IsEmpty());
    // A missing file loads as empty texts instead of failing. This also leaves the process-wide
    // CurrentLanguage empty when the test ends.
    CurrentLanguage() = LanguageTexts::Load(dir.path() / "missing.ini");
    EXPECT_TRUE(CurrentLanguage().othersUI.empty());
}

// Every text a program shows names that program: the shared texts with
// Wrenfold's own laid over them never name Brisling, and Brisling's never
// name Wrenfold. Only the key of Brisling's own title bar is Brisling's.
TEST(LanguageTexts, EveryTextNamesTheProgramThatShowsIt) {
    // The shipped language files are read from the source tree, not from copies.
    const std::filesystem::path root = SOURCE_ROOT;
    const wchar_t* sections[] = {L"OthersUI", L"MacroUI", L"MacroPopUI", L"MouseUI",   L"Mouse",
                                 L"Macro",    L"KeyboardUI", L"KeyboardPopUI", L"Keyboard", L"PadUI",
                                 L"Pad",      L"PublicLedUI", L"PublicLed"};
    for (const char* file : {"lan_en.ini", "lan_cn.ini"}) {
        SCOPED_TRACE(file);
        const LanguageTexts brisling = LanguageTexts::Load(root / "res/Language" / file);
        // Wrenfold's texts are Brisling's texts with Wrenfold's own file laid over them. Any key
        // that Wrenfold's file does not replace keeps Brisling's text, and that text is checked
        // too.
        LanguageTexts wrenfold = brisling;
        wrenfold.LayOver(LanguageTexts::Load(root / "res-wrenfold/Language/Wrenfold" / file));
        for (const wchar_t* section : sections) {
            // Section is dereferenced without a null check, so every name in `sections` must be a
            // section Section knows.
            for (const TextPair& pair : *wrenfold.Section(section)) {
                if (pair.key == L"title_brisling")
                    continue;
                // The text is looked up by key instead of being read from the pair. When a key
                // appears twice, the text checked is the one FindText returns, which is the first
                // one.
                const DuiLib::CDuiString* shown = FindText(*wrenfold.Section(section), pair.key.str());
                ASSERT_NE(shown, nullptr);
                EXPECT_EQ(shown->str().find(L"Brisling"), std::wstring::npos)
                    << win::WideToUtf8(pair.key.str()) << " in Wrenfold: " << win::WideToUtf8(shown->str());
            }
            // On Brisling's side each pair's own text is checked, duplicates included.
            for (const TextPair& pair : *brisling.Section(section))
                EXPECT_EQ(pair.text.str().find(L"Wrenfold"), std::wstring::npos)
                    << win::WideToUtf8(pair.key.str()) << " in Brisling";
        }
        EXPECT_EQ(wrenfold.windowName, L"Wrenfold");
        // After the overlay the title key holds Wrenfold's own name, while Brisling's file keeps
        // its own.
        EXPECT_EQ(*FindText(wrenfold.othersUI, L"title_program"), L"Wrenfold");
        EXPECT_EQ(*FindText(brisling.othersUI, L"title_program"), L"Brisling");
    }
}

} // namespace
