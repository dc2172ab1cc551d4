/*
 * Converts between the line's DPI codes 1 to 24, their texts and the slider positions 1 to 23,
 * which skip code 11 by shifting every code above it down one.
 */
#include "mouse/DpiValueText.h"

#include <algorithm>
#include <array>

namespace {

constexpr int kNoStep = 11;
constexpr std::array<const wchar_t*, 24> kDpiTexts{
    L"200",  L"400",  L"600",  L"800",  L"1000", L"1200",  L"1400",  L"1600",
    L"1800", L"2000", L"Null", L"2400", L"3200", L"4000",  L"4800",  L"5600",
    L"6400", L"7200", L"8000", L"8800", L"9600", L"10400", L"11200", L"12800",
};

} // namespace

std::wstring DpiValueText(int code) {
    if (code < 1 || code > static_cast<int>(kDpiTexts.size()))
        return L"Null";
    return kDpiTexts[static_cast<std::size_t>(code - 1)];
}

int DpiSliderPosition(int code) {
    return code > 10 ? code - 1 : code;
}

int DpiCodeAtPosition(int position) {
    const int held = std::clamp(position, 1, kDpiSliderPositions);
    // Position 11 gives code 12 and 23 gives 24, so code 11 is never produced; 0 is held to 1.
    return held >= kNoStep ? held + 1 : held;
}

int NearestDpiStep(int code) {
    // Example round trip: 11 goes to position 10 and back to code 10; 30 is held to 24, goes to
    // position 23 and back to 24.
    return DpiCodeAtPosition(DpiSliderPosition(std::clamp(code, 1, static_cast<int>(kDpiTexts.size()))));
}
