#include "mouse/ui/KeyPages.h"

#include <array>
#include <climits>
#include <cwctype>

namespace keypages {

namespace {
struct PageNames {
    const wchar_t* option;
    const wchar_t* list;
};
constexpr std::array<PageNames, 7> kPages{{
    {L"opt_MouseKey_Mouse", L"list_MouseKey_Mouse"},
    {L"opt_MouseKey_ShortCut", L"list_MouseKey_ShortCut"},
    {L"opt_KBSet_Macro", nullptr},
    {L"opt_MouseKey_Media", L"list_MouseKey_Media"},
    {L"opt_MouseKey_DPI", L"list_MouseKey_DPI"},
    {L"opt_MouseKey_Mode", L"list_MouseKey_Mode"},
    {L"opt_MouseKey_Led", L"list_MouseKey_Led"},
}};
constexpr std::size_t kPrefixLength = 9;
} // namespace

const wchar_t* PageOption(int position) {
    return position >= 0 && position < static_cast<int>(kPages.size()) ? kPages[position].option : nullptr;
}

const wchar_t* PageList(int position) {
    return position >= 0 && position < static_cast<int>(kPages.size()) ? kPages[position].list : nullptr;
}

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
    if (name.size() <= kPrefixLength)
        return -1;
    long value = 0;
    std::size_t digits = 0;
    for (std::size_t i = kPrefixLength; i < name.size() && name[i] != L'_'; ++i) {
        if (!std::iswdigit(name[i]))
            return -1;
        value = value * 10 + (name[i] - L'0');
        if (value > INT_MAX)
            return -1;
        ++digits;
    }
    return digits == 0 ? -1 : static_cast<int>(value);
}

} // namespace keypages
