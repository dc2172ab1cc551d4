// The small JSON files the mouse page keeps beside a device's settings
// (led.json, DpiColor.json): read whole, written atomically in the form the
// shipped files have (indent 4, a line end after the text).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace pagejson {

enum class ReadResult { Read, Missing, Malformed };

// The parsed document; `result` says why there is none (*error then holds
// the parser's text for a malformed file).
std::optional<nlohmann::json> Read(const std::filesystem::path& file, ReadResult& result,
                                   std::string* error = nullptr);

// False, the old file kept, when the document cannot be written as text or
// the file cannot be written; *error says why.
[[nodiscard]] bool Write(const std::filesystem::path& file, const nlohmann::json& document,
                         std::string* error = nullptr);

// The document when it is one JSON object; otherwise nothing, `result`
// saying why (a document of another kind is Malformed).
std::optional<nlohmann::json> ReadObject(const std::filesystem::path& file, ReadResult& result,
                                         std::string* error = nullptr);

// A member name that is a number in plain decimal (digits only, no leading
// zero) below `limit`; nothing for any other name.
std::optional<int> DecimalName(std::string_view name, int limit);

// A value read as an int, or `fallback` when it is no integer or does not
// fit an int.
int IntOf(const nlohmann::json& value, int fallback = 0);

// An integer member of an object, or `fallback` when the member is missing,
// is not an integer or does not fit an int.
int IntOr(const nlohmann::json& object, const char* key, int fallback = 0);

} // namespace pagejson
