/*
 * Maps function codes to page positions, page positions to function-list names, and list-item
 * names to codes. The positions are the KeyPage values, and they also index kPageLists.
 */
#include "mouse/ui/KeyPages.h"

#include <array>
#include <climits>
#include <cwctype>

namespace keypages {

namespace {
// The function list of each position 0..6; the macro page has none.
constexpr std::array<const wchar_t*, 7> kPageLists{
    L"list_MouseKey_Mouse", L"list_MouseKey_ShortCut", nullptr,
    L"list_MouseKey_Media", L"list_MouseKey_DPI",      L"list_MouseKey_Mode",
    L"list_MouseKey_Led",
};
// The nine characters before the code, as in "MouseKey_".
constexpr std::size_t kPrefixLength = 9;
} // namespace

const wchar_t* PageList(int position) {
    return position >= 0 && position < static_cast<int>(kPageLists.size()) ? kPageLists[position] : nullptr;
}

// Examples: 150 and above give position 7, and 49 falls through to the mouse page.
int PageOfCode(int code) {
    if (code == 7 || (code >= 40 && code <= 47))
        return kShortCutPage;
    if (code == kMacroCode)
        return kMacroPage;
    if (code >= 29 && code <= 39)
        return kMediaPage;
    if (code == 6 || code == 11 || code == 12)
        return kDpiPage;
    if (code >= 23 && code <= 26)
        return kModePage;
    if (code == 16 || code == 21)
        return kLedPage;
    if (code == kComboCode || code >= kFirstGunCode)
        return kExtraPage;
    return kMousePage;
}

int ItemCode(const DuiLib::CDuiString& itemName) {
    const std::wstring& name = itemName.str();
    // A name no longer than the prefix has no code.
    if (name.size() <= kPrefixLength)
        return -1;
    long value = 0;
    std::size_t digits = 0;
    // A non-digit before the first "_" gives -1 ("MouseKey_1a"), and so does a "_" right after the
    // prefix.
    for (std::size_t i = kPrefixLength; i < name.size() && name[i] != L'_'; ++i) {
        if (!std::iswdigit(name[i]))
            return -1;
        value = value * 10 + (name[i] - L'0');
        // A code above INT_MAX gives -1 rather than a wrapped value.
        if (value > INT_MAX)
            return -1;
        ++digits;
    }
    return digits == 0 ? -1 : static_cast<int>(value);
}

} // namespace keypages
