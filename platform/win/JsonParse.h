// The one way JSON text is parsed and written: with a limit on the text's
// size and on how deeply arrays and objects nest. Files come from outside
// (imports, files other people send); a file nested thousands of levels deep
// would otherwise be written back as gigabytes of indentation, or overflow
// the stack wherever a document is copied or printed.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace win {

// No JSON file of the programs comes near these: the largest shipped file
// is under half a megabyte and nests eight levels.
inline constexpr std::size_t kMaxJsonBytes = std::size_t{16} << 20;
inline constexpr int kMaxJsonDepth = 64;

namespace jsonlimits {

// Whether an array or object of the text starts inside kMaxJsonDepth others
// (brackets inside strings do not count). One pass over the text: the
// parser's own callback would rescan each container at every member's end.
bool NestsTooDeep(std::string_view text);

// The message of a refused text.
std::string TooLargeMessage(std::size_t size);
std::string TooDeepMessage();

// Writes the text of `write` into a string, refusing (nullopt, *error says
// why) when it would exceed `maxBytes`. `write` prints to the stream it is
// given.
std::optional<std::string> BoundedText(std::size_t maxBytes, const std::function<void(std::ostream&)>& write,
                                       std::string* error);

} // namespace jsonlimits

// Parses JSON text. Nothing when the text is larger than kMaxJsonBytes,
// nests deeper than kMaxJsonDepth or is not valid JSON; *error (when given)
// then holds the reason (the parser's own message for a syntax error).
template <typename Json = nlohmann::json>
std::optional<Json> ParseJsonText(std::string_view text, std::string* error = nullptr) {
    if (text.size() > kMaxJsonBytes) {
        if (error)
            *error = jsonlimits::TooLargeMessage(text.size());
        return std::nullopt;
    }
    if (jsonlimits::NestsTooDeep(text)) {
        if (error)
            *error = jsonlimits::TooDeepMessage();
        return std::nullopt;
    }
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {
        if (error)
            *error = e.what();
    }
    return std::nullopt;
}

// The document as text, indented by `indent` blanks per level (0 or less:
// on one line) as the library's dump writes it. Nothing
// when the text would exceed kMaxJsonBytes (a file that could not be read
// back) or holds text that is not UTF-8; *error then says why. Memory stays
// bounded either way: the text is never built past the limit.
template <typename Json>
std::optional<std::string> DumpJsonText(const Json& document, int indent, std::string* error = nullptr) {
    return jsonlimits::BoundedText(
        kMaxJsonBytes,
        [&](std::ostream& out) {
            if (indent >= 0)
                out.width(indent);
            out << document;
        },
        error);
}

} // namespace win
