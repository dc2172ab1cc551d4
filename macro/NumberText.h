// Edits that hold a number: what they show for what was typed, and the
// integer value of a text as the C library reads one (leading blanks, an
// optional sign, the digits up to the first other character; 0 without
// digits; a value too large for 64 bits saturates).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

std::int64_t LeadingInteger(std::wstring_view text);

// The decimal form of the typed text's value held to [low, high]: "0012"
// becomes "12", "12000" with high 10000 becomes "10000", "" with low 1
// becomes "1". An edit whose text differs from this shows this instead.
std::wstring HeldNumberText(std::wstring_view typed, std::int64_t low, std::int64_t high);
