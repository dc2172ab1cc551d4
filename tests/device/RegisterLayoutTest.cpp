// Declared register layouts: fields that share a byte are combined, wide
// fields run on little-endian, repeated fields keep their stride, a bit
// staged twice spoils the image, and decoding gives back what was staged.
#include <gtest/gtest.h>

#include <array>

#include "device/RegisterLayout.h"
#include "support/DecodedFieldLookup.h"

namespace registerlayouttest {

using testsupport::FindField;

using F = RegisterField;

// kLow takes bits 0..2 of byte 10 and kHigh bits 5..7, so the two share byte 10 without sharing a
// bit.
constexpr F kLow{.name = "low", .address = 10, .bits = 3};
constexpr F kHigh{.name = "high", .address = 10, .shift = 5, .bits = 3};
// The 12 bits start at bit 4 of byte 11: the value's low nibble fills the high nibble of 11, and
// its next 8 bits fill byte 12, little-endian.
constexpr F kWide{.name = "wide", .address = 11, .shift = 4, .bits = 12, .show = FieldShow::Hex};
// Three 4-bit elements at 13, 15 and 17; stride 2 leaves 14 and 16 unstaged.
constexpr F kPairs{.name = "pairs", .address = 13, .bits = 4, .count = 3, .stride = 2};
constexpr F kName{.name = "name", .address = 19, .count = 4, .show = FieldShow::Text};
constexpr std::array kFields{kLow, kHigh, kWide, kPairs, kName};
// The span is 10..22 with both ends included, since kName's last element sits at 22.
constexpr RegisterLayout kLayout{kFields, 10, 22};
// Checked at compile time, so an unsound layout does not build.
static_assert(IsSoundLayout(kLayout));

// Layouts that break the rules: overlapping bits, a field outside the span,
// elements that run into each other.
constexpr std::array kOverlap{kLow, F{.name = "x", .address = 10, .shift = 2, .bits = 2}};
// x takes bits 2..3 of byte 10, and bit 2 already belongs to kLow.
static_assert(!IsSoundLayout(RegisterLayout{kOverlap, 10, 10}));
constexpr std::array kOutside{kWide};
// kWide reaches byte 12, outside the span 10..11.
static_assert(!IsSoundLayout(RegisterLayout{kOutside, 10, 11}));
constexpr std::array kCrowded{F{.name = "x", .address = 0, .bits = 16, .count = 2, .stride = 1}};
// Each 16-bit element covers two bytes, so stride 1 starts the second element on the first one's
// high byte.
static_assert(!IsSoundLayout(RegisterLayout{kCrowded, 0, 3}));
constexpr std::array kElementOverlap{F{.name = "a", .address = 0, .bits = 4, .count = 2, .stride = 2},
                                     F{.name = "b", .address = 2, .shift = 3, .bits = 2}};
// a's second element takes bits 0..3 of byte 2, and b's bits 3..4 share bit 3 with it.
static_assert(!IsSoundLayout(RegisterLayout{kElementOverlap, 0, 3}));

// Stages every field of the layout at the given base and returns the image PutInto builds from it.
RegisterImage Staged(int base) {
    FieldWriter w(kLayout, base);
    w.Set(kLow, 5);
    w.Set(kHigh, 6);
    w.Set(kWide, 0xABC);
    for (int i = 0; i < 3; ++i)
        w.Set(kPairs, 7 + i, i);
    const char* text = "Qor";
    // Four elements take the three letters and the string's terminating zero.
    for (int i = 0; i < 4; ++i)
        w.Set(kName, text[i], i);
    RegisterImage image;
    w.PutInto(image);
    return image;
}

TEST(RegisterLayout, StagedFieldsBecomeOneByteEachAtTheBase) {
    // Two bases show that layout addresses are offsets added to the base.
    for (const int base : {0, 0x100}) {
        const RegisterImage image = Staged(base);
        ASSERT_TRUE(image.IsValid());
        // 10: 110.....101; 11: C in the high nibble; 12: AB; 13, 15, 17 the
        // pairs; 14 and 16 never staged; 19..22 the text and its zero.
        const std::map<int, int> expected{{10, 0xC5}, {11, 0xC0}, {12, 0xAB}, {13, 7},   {15, 8},
                                          {17, 9},    {19, 'Q'},  {20, 'o'},  {21, 'r'}, {22, 0}};
        // Only staged bytes appear, so the size check rules out anything written at 14 or 16.
        EXPECT_EQ(image.size(), expected.size());
        for (const auto& [address, value] : expected)
            EXPECT_EQ(image.at(base + address), value) << address;
    }
}

TEST(RegisterLayout, ValuesAreCutToTheirBitsAndNegativeOnesWrap) {
    FieldWriter w(kLayout, 0);
    // 0xFF cut to 3 bits is 7.
    w.Set(kLow, 0xFF); // 111
    // -1 cut to 12 bits is 0xFFF: 0xF lands in the high nibble of 11 and 0xFF in 12.
    w.Set(kWide, -1);  // 0xFFF
    RegisterImage image;
    w.PutInto(image);
    EXPECT_EQ(image.at(10), 0x07);
    EXPECT_EQ(image.at(11), 0xF0);
    EXPECT_EQ(image.at(12), 0xFF);
}

TEST(RegisterLayout, ABitStagedTwiceOrOutsideTheFieldMakesTheImageInvalid) {
    // Runs one staging function on a fresh writer and reports whether the image it builds is
    // invalid.
    const auto invalid = [](auto stage) {
        FieldWriter w(kLayout, 0);
        stage(w);
        RegisterImage image;
        w.PutInto(image);
        return !image.IsValid();
    };
    EXPECT_TRUE(invalid([](FieldWriter& w) {
        w.Set(kLow, 1);
        w.Set(kLow, 1);
    }));
    // Element index 3 is one past count 3, and -1 is before the first; both spoil the image, as
    // does a field at 23 past the span's end.
    EXPECT_TRUE(invalid([](FieldWriter& w) { w.Set(kPairs, 1, 3); }));
    EXPECT_TRUE(invalid([](FieldWriter& w) { w.Set(kPairs, 1, -1); }));
    EXPECT_TRUE(invalid([](FieldWriter& w) { w.Set(F{.name = "past", .address = 23}, 1); }));
    // kLow and kHigh share byte 10 but no bit, so the image stays valid.
    EXPECT_FALSE(invalid([](FieldWriter& w) {
        w.Set(kLow, 1);
        w.Set(kHigh, 1);
    }));
}

TEST(RegisterLayout, DecodingGivesBackEveryFieldWhoseBytesArePresent) {
    const RegisterImage image = Staged(0x100);
    const DecodedFields fields = DecodeFields(image, 0x100, kLayout);
    const DecodedFields expected{
        {"low", {5}, FieldShow::Number},
        {"high", {6}, FieldShow::Number},
        {"wide", {0xABC}, FieldShow::Hex},
        {"pairs", {7, 8, 9}, FieldShow::Number},
        {"name", {'Q', 'o', 'r', 0}, FieldShow::Text},
    };
    EXPECT_EQ(fields, expected);
    // Hex values print as 0x with upper-case digits, elements are separated by spaces, and text is
    // quoted and stops at its zero.
    EXPECT_EQ(FormatFields(fields), "low = 5\nhigh = 6\nwide = 0xABC\npairs = 7 8 9\nname = \"Qor\"\n");

    // A field with a byte missing is left out, the others stay.
    RegisterImage partial;
    // Copies every byte except 12 at the base, the high byte of wide.
    for (const auto& [address, value] : image)
        if (address != 0x100 + 12)
            partial.Put(address, value);
    const DecodedFields some = DecodeFields(partial, 0x100, kLayout);
    EXPECT_EQ(FindField(some, "wide"), nullptr);
    ASSERT_NE(FindField(some, "pairs"), nullptr);
    EXPECT_EQ(FindField(some, "pairs")->values, (std::vector<int>{7, 8, 9}));
}

} // namespace registerlayouttest
