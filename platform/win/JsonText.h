// Texts kept in JSON files as arrays of UTF-16 code units.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>

namespace win {

// Numbers and booleans are taken as code units, each cut to 16 bits
// (CheckedJsonLowBits); other elements, and floating-point values beyond
// the 64-bit range, are skipped; a value that is not an array gives "".
// Surrogate pairs join into one character.
std::wstring JsonUnitsToWide(const nlohmann::json& array);

// The text as an array of UTF-16 code units (characters above U+FFFF as
// surrogate pairs).
nlohmann::json WideToJsonUnits(std::wstring_view text);

} // namespace win
