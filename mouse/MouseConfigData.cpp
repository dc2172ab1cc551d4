/*
 * Builds a record's defaults and holds two text helpers. LeadingInt is the integer reader used for
 * feature-file values, key-name codes and button numbers. MouseKeyNumber turns a button control
 * name back into its index.
 */
#include "mouse/MouseConfigData.h"

#include <climits>
#include <cwctype>
#include <string>

MouseConfigData::MouseConfigData() {
    for (auto& list : KeyLists) {
        for (int i = 0; i < kMouseUiKeys; ++i) {
            MouseKeyRecord key;
            // Each profile's list starts with all 13 buttons, btn_MouseKey_Click0 to 12, keyed by
            // their names.
            key.Name = DuiLib::CDuiString((std::wstring(kMouseKeyPrefix) + std::to_wstring(i)).c_str());
            list.emplace(key.Name, key);
        }
    }
    DpiList.assign(kMouseDpiLevels, MouseDpiLevel{});
    // Six DPI levels and seven colours, each enabled with value or colour at its default.
    ColList.assign(kMouseLedColours, MouseLedColour{});
}

int LeadingInt(std::wstring_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::iswspace(static_cast<wint_t>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
        negative = text[i] == L'-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = value * 10 + (text[i] - L'0');
        // The cap stops a long digit run from overflowing long long and still lets "-2147483648"
        // come out as INT_MIN.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

int MouseKeyNumber(const DuiLib::CDuiString& controlName) {
    const std::wstring_view name(controlName.GetData());
    const std::wstring_view prefix(kMouseKeyPrefix);
    // An empty suffix fails the size test, so the bare prefix gives -1.
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix)
        return -1;
    const auto rest = name.substr(prefix.size());
    for (wchar_t c : rest)
        if (c < L'0' || c > L'9')
            return -1;
    // At most four digits are accepted: "btn_MouseKey_Click007" gives 7, but five digits give -1.
    if (rest.size() > 4)
        return -1;
    return LeadingInt(rest);
}
