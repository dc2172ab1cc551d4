/*
 * Tests JSON parsing limits on nesting depth and size, and dumping that refuses text which could
 * not be parsed back. It also tests checked number conversions, which give nullopt or throw
 * library exceptions when a value falls outside the target type.
 */
#include "platform/win/JsonParse.h"
#include "platform/win/JsonNumber.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

using nlohmann::json;

// Wraps inner in the given number of brackets: Nested(2, "1") gives [[1]].
std::string Nested(int levels, const std::string& inner = "") {
    return std::string(static_cast<std::size_t>(levels), '[') + inner +
           std::string(static_cast<std::size_t>(levels), ']');
}

TEST(JsonParse, DepthAndSizeAreLimited) {
    struct Case {
        std::string text;
        bool parses;
        const char* reason; // part of the error
    };
    // Every array and object counts as a level. kMaxJsonDepth arrays parse and one more fails; an
    // object holding kMaxJsonDepth-1 arrays sits exactly at the limit. In the string case the 200
    // brackets are text, while the object, the array and Nested(kMaxJsonDepth-2) reach the limit
    // exactly. After "\\\\" the string is closed, so the brackets after it count.
    const Case cases[] = {
        {Nested(win::kMaxJsonDepth, "1"), true, ""},
        {R"({"a": )" + Nested(win::kMaxJsonDepth - 1) + "}", true, ""},
        {Nested(win::kMaxJsonDepth + 1), false, "nested deeper than 64 levels"},
        {R"({"mouseconfig": {"x": )" + Nested(20000) + "}}", false, "nested deeper than 64 levels"},
        {Nested(200000), false, "nested deeper than 64 levels"},
        {std::string(win::kMaxJsonBytes + 1, ' '), false, "larger than the limit"},
        {"{\"a\": 1,}", false, "parse_error"},
        // Brackets inside strings, escaped quotes among them, nest nothing.
        {R"({"a": ")" + std::string(200, '[') + R"(\"{{", "b": [)" + Nested(win::kMaxJsonDepth - 2) + "]}", true, ""},
        {R"(["\\", )" + Nested(win::kMaxJsonDepth) + "]", false, "nested deeper than 64 levels"},
    };
    // Each reason is matched as a substring; an empty reason matches any error, so cases that
    // parse check nothing there.
    for (const Case& c : cases) {
        std::string error;
        const auto document = win::ParseJsonText(c.text, &error);
        // Only the first 40 characters are printed, because some texts are hundreds of thousands
        // of bytes long.
        EXPECT_EQ(document.has_value(), c.parses) << c.text.substr(0, 40);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // The ordered document type of the layout files keeps the same limits.
        EXPECT_EQ(win::ParseJsonText<nlohmann::ordered_json>(c.text).has_value(), c.parses);
    }
}

TEST(JsonParse, DumpMatchesTheLibraryAndRefusesWhatCouldNotBeReadBack) {
    const json document = json::parse(R"({"b": [1, 2, {"c": "\u00e9"}], "a": null})");
    EXPECT_EQ(win::DumpJsonText(document, 4), document.dump(4));
    EXPECT_EQ(win::DumpJsonText(document, 0), document.dump());

    struct Case {
        json document;
        const char* reason;
    };
    // A string of exactly kMaxJsonBytes characters dumps to two bytes more once quoted, so it goes
    // over the limit. The bytes FF FE are not valid UTF-8.
    const Case cases[] = {
        {json(std::string(win::kMaxJsonBytes, 'x')), "larger than the limit"},
        {json(std::string("\xFF\xFE")), "invalid UTF-8"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(win::DumpJsonText(c.document, 4, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(JsonNumber, ConversionsAreCheckedAgainstTheFieldsRange) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> asInt;
        std::optional<std::uint16_t> asU16;
        std::optional<std::uint32_t> lowBits; // nullopt: refused
    };
    // Values are truncated toward zero before the range check: 3.9 gives 3, -0.5 gives 0 and true
    // gives 1. lowBits keeps the value modulo 2^32, so 4294967298 gives 2, -1 gives 0xFFFFFFFF and
    // -2147483649 gives 0x7FFFFFFF. Values outside a 64-bit integer, such as 1e300 and -1e20, and
    // anything that is not a number are refused.
    const Case cases[] = {
        {"7", 7, 7, 7u},
        {"-1", -1, std::nullopt, 0xFFFFFFFFu},
        {"3.9", 3, 3, 3u},
        {"-0.5", 0, 0, 0u},
        {"true", 1, 1, 1u},
        {"2147483647", 2147483647, std::nullopt, 0x7FFFFFFFu},
        {"2147483648", std::nullopt, std::nullopt, 0x80000000u},
        {"-2147483648", INT32_MIN, std::nullopt, 0x80000000u},
        {"-2147483649", std::nullopt, std::nullopt, 0x7FFFFFFFu},
        {"4294967296", std::nullopt, std::nullopt, 0u},
        {"4294967298", std::nullopt, std::nullopt, 2u},
        {"18446744073709551615", std::nullopt, std::nullopt, 0xFFFFFFFFu},
        {"70000.5", 70000, std::nullopt, 70000u},
        {"2147483647.9", 2147483647, std::nullopt, 0x7FFFFFFFu},
        {"2147483648.0", std::nullopt, std::nullopt, 0x80000000u},
        {"1e300", std::nullopt, std::nullopt, std::nullopt},
        {"-1e20", std::nullopt, std::nullopt, std::nullopt},
        {"\"5\"", std::nullopt, std::nullopt, std::nullopt},
        {"null", std::nullopt, std::nullopt, std::nullopt},
        {"[1]", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const json value = json::parse(c.text);
        EXPECT_EQ(win::CheckedJsonNumber<std::int32_t>(value), c.asInt) << c.text;
        EXPECT_EQ(win::CheckedJsonNumber<std::uint16_t>(value), c.asU16) << c.text;
        // Where CheckedJsonNumber gives nullopt, JsonNumberAs must throw instead.
        if (c.asInt)
            EXPECT_EQ(win::JsonNumberAs<std::int32_t>(value), *c.asInt) << c.text;
        else
            EXPECT_THROW(win::JsonNumberAs<std::int32_t>(value), nlohmann::json::exception) << c.text;
        if (c.lowBits)
            EXPECT_EQ(win::JsonNumberLowBits<std::uint32_t>(value), *c.lowBits) << c.text;
        else
            EXPECT_THROW(win::JsonNumberLowBits<std::uint32_t>(value), nlohmann::json::exception) << c.text;
    }
    // The two refusals carry the library's own error kinds.
    EXPECT_THROW(win::JsonNumberAs<int>(json(1e300)), nlohmann::json::out_of_range);
    EXPECT_THROW(win::JsonNumberAs<int>(json("5")), nlohmann::json::type_error);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN has no integer value and is refused.
    EXPECT_FALSE(win::CheckedJsonNumber<int>(json(nan)));
    // -2^63 is exact as a double and fits int64. +2^63 is one past INT64_MAX and is refused.
    EXPECT_EQ(win::CheckedJsonNumber<std::int64_t>(json(-9223372036854775808.0)), INT64_MIN);
    EXPECT_FALSE(win::CheckedJsonNumber<std::int64_t>(json(9223372036854775808.0)));
}

} // namespace
