/*
 * Reads and writes the page JSON files and pulls integers out of them without throwing. Read sorts
 * each outcome by the settings reader's error text: no document with no text means a missing file,
 * and no document with text means a malformed one. ReadObject builds on Read. DecimalName, IntOf
 * and IntOr turn member names and values into ints, with an explicit result for bad input.
 */
#include "uikit/PageJsonFile.h"

#include <limits>

#include "core/SettingsFile.h"
#include "platform/win/AtomicFile.h"

namespace pagejson {

std::optional<nlohmann::json> Read(const std::filesystem::path& file, ReadResult& result,
                                   std::string* error) {
    std::string parseError;
    auto document = settingsfile::ReadJsonFile(file, &parseError);
    if (document) {
        result = ReadResult::Read;
    } else {
        // In the missing case *error is set to the empty text the reader gave.
        result = parseError.empty() ? ReadResult::Missing : ReadResult::Malformed;
        if (error)
            *error = parseError;
    }
    return document;
}

bool Write(const std::filesystem::path& file, const nlohmann::json& document, std::string* error) {
    std::string text;
    try {
        // dump throws for strings that are not valid UTF-8. That becomes a false return carrying
        // the library's message, and nothing is written.
        text = document.dump(4) + "\n";
    } catch (const nlohmann::json::exception& e) {
        if (error)
            *error = e.what();
        return false;
    }
    return win::WriteFileAtomic(file, text, error);
}

std::optional<nlohmann::json> ReadObject(const std::filesystem::path& file, ReadResult& result,
                                         std::string* error) {
    auto document = Read(file, result, error);
    if (document && !document->is_object()) {
        result = ReadResult::Malformed;
        if (error)
            *error = file.filename().string() + " is not one JSON object";
        return std::nullopt;
    }
    return document;
}

std::optional<int> DecimalName(std::string_view name, int limit) {
    // At most nine digits keeps value * 10 within an int, since 999999999 fits. A leading zero is
    // refused ("07"), but "0" itself is accepted.
    if (name.empty() || name.size() > 9 || (name.size() > 1 && name[0] == '0'))
        return std::nullopt;
    int value = 0;
    for (char c : name) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    // The limit is exclusive: with limit 8, "7" gives 7 and "8" gives nothing.
    if (value >= limit)
        return std::nullopt;
    return value;
}

int IntOf(const nlohmann::json& value, int fallback) {
    // Unsigned is tested first, because the library also reports an unsigned number as an integer.
    // 3000000000 is above int's maximum and gives the fallback, and a float such as 2.0 gives it
    // too.
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        return v <= static_cast<std::uint64_t>(std::numeric_limits<int>::max()) ? static_cast<int>(v)
                                                                                : fallback;
    }
    if (value.is_number_integer()) {
        const auto v = value.get<std::int64_t>();
        return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()
                   ? static_cast<int>(v)
                   : fallback;
    }
    return fallback;
}

int IntOr(const nlohmann::json& object, const char* key, int fallback) {
    // An array or null gives the fallback instead of a lookup on a non-object.
    if (!object.is_object())
        return fallback;
    const auto it = object.find(key);
    return it == object.end() ? fallback : IntOf(*it, fallback);
}

} // namespace pagejson
