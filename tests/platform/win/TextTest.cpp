/*
 * Tests conversions between wide text, UTF-8, UTF-16 and JSON arrays of UTF-16 code units, plus
 * case mapping and case-insensitive comparison. Valid text must round-trip unchanged. Malformed
 * UTF-8 turns into U+FFFD. Surrogate pairs stored unit by unit in wide text still count as one
 * character.
 */
#include "platform/win/Text.h"
#include "platform/win/JsonText.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using win::Utf16ToWide;
using win::Utf8ToWide;
using win::WideToUtf16;
using win::WideToUtf8;

TEST(Text, ValidTextRoundTripsThroughUtf8AndUtf16) {
    // The samples span empty, ASCII, accented Latin, CJK, a character outside the BMP and the
    // highest code point, U+10FFFF.
    const std::wstring samples[] = {L"",          L"Set.ini", L"Grüße", L"无法打开json文件", L"a\U0001F600b",
                                    L"\U0010FFFF"};
    for (const auto& s : samples) {
        EXPECT_EQ(Utf8ToWide(WideToUtf8(s)), s);
        EXPECT_EQ(Utf16ToWide(WideToUtf16(s)), s);
    }
    // U+1F600 takes four UTF-8 bytes and the UTF-16 pair D83D DE00.
    EXPECT_EQ(WideToUtf8(L"\U0001F600"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(WideToUtf16(L"\U0001F600"), u"\xD83D\xDE00");
    EXPECT_EQ(Utf16ToWide(u"\xD83D\xDE00"), L"\U0001F600");
}

TEST(Text, InvalidUtf8BecomesReplacementCharacters) {
    struct Case {
        const char* bytes;
        const wchar_t* wide;
    } cases[] = {
        {"a\xFF"
         "b",
         L"a\xFFFD"
         L"b"},
        {"\xC3", L"\xFFFD"}, // truncated at the end
        {"\xE2\x82"
         "x",
         L"\xFFFD"
         L"x"},                                            // truncated sequence is one U+FFFD
        {"\xC0\xAF", L"\xFFFD\xFFFD"},                     // overlong
        {"\xED\xA0\x80", L"\xFFFD\xFFFD\xFFFD"},           // encoded surrogate
        {"\xF4\x90\x80\x80", L"\xFFFD\xFFFD\xFFFD\xFFFD"}, // above U+10FFFF
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8ToWide(c.bytes), c.wide) << c.bytes;
}

// Wide text may already hold UTF-16 surrogates; the converters join a pair and keep a lone one
// where the target encoding allows it.
TEST(Text, SurrogatesInWideText) {
    // A pair copied unit by unit into wide text is still one character.
    const std::wstring pair = {wchar_t(0xD83D), wchar_t(0xDE00)};
    EXPECT_EQ(WideToUtf8(pair), "\xF0\x9F\x98\x80");
    EXPECT_EQ(WideToUtf16(pair), u"\xD83D\xDE00");
    // A lone surrogate survives UTF-16 -> wide -> UTF-16, but not UTF-8.
    const std::u16string lone = u"x\xDC00y";
    EXPECT_EQ(WideToUtf16(Utf16ToWide(lone)), lone);
    EXPECT_EQ(WideToUtf8(Utf16ToWide(lone)), "x\xEF\xBF\xBDy");
}

TEST(Text, CaseMapping) {
    // The mapping covers Latin-1, Latin Extended, Cyrillic and Greek letters; ß and digits stay as
    // they are.
    EXPECT_EQ(win::ToUpper(L"set.ini äöü ÿ ж ω ą"), L"SET.INI ÄÖÜ Ÿ Ж Ω Ą");
    EXPECT_EQ(win::ToLower(L"SET ÄÖÜ Ÿ Ж Ω Ą ß 1"), L"set äöü ÿ ж ω ą ß 1");
    EXPECT_TRUE(win::EqualsNoCase(L"PublicLed", L"PUBLICLED"));
    EXPECT_FALSE(win::EqualsNoCase(L"Set", L"Sets"));
    // The result is signed like strcmp, and a shorter prefix sorts first.
    EXPECT_LT(win::CompareNoCase(L"abc", L"ABD"), 0);
    EXPECT_GT(win::CompareNoCase(L"abcd", L"ABC"), 0);
}

TEST(JsonText, UnitsToWide) {
    using nlohmann::json;
    // Numbers are cut to 16 bits, so 0x10041 gives 'A' and -1 gives U+FFFF. 66.9 becomes 'B' and
    // true becomes U+0001, while strings and null are dropped. Anything other than an array gives
    // empty text.
    struct Case {
        json units;
        std::wstring text;
    } cases[] = {
        {json::array({72, 105}), L"Hi"},
        {json::array({0xD83D, 0xDE00, 33}), L"\U0001F600!"},
        {json::array({65, true, "x", 66.9, nullptr, 0x10041}), L"A\x01"
                                                               L"BA"}, // cut to 16 bits, others skipped
        {json::array({-1}), L"\xFFFF"},
        {json::object({{"a", 65}}), L""},
        {json(65), L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(win::JsonUnitsToWide(c.units), c.text) << c.units.dump();
    // Characters outside the BMP are written as two units.
    EXPECT_EQ(win::WideToJsonUnits(L"A\U0001F600"), json::array({65, 0xD83D, 0xDE00}));
    EXPECT_EQ(win::JsonUnitsToWide(win::WideToJsonUnits(L"无\U00020000")), L"无\U00020000");
}

} // namespace
