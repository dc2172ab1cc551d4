/*
 * Parses the leading integer of a wide text the C-library way, saturating on overflow, and clamps
 * it to a range for display.
 */
#include "macro/NumberText.h"

#include <algorithm>
#include <cwctype>
#include <limits>

std::int64_t LeadingInteger(std::wstring_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::iswspace(static_cast<std::wint_t>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
        negative = text[i++] == L'-';
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        const int digit = text[i] - L'0';
        // value*10+digit fits exactly when value <= (kMax-digit)/10; once it would not, the value
        // saturates and the remaining digits are ignored.
        if (value > (kMax - digit) / 10) {
            value = kMax;
            break;
        }
        value = value * 10 + digit;
    }
    // A negative overflow gives -kMax, which is one above the int64 minimum.
    return negative ? -value : value;
}

std::wstring HeldNumberText(std::wstring_view typed, std::int64_t low, std::int64_t high) {
    // std::clamp requires low <= high.
    return std::to_wstring(std::clamp(LeadingInteger(typed), low, high));
}
