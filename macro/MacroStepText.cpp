// Classification and one-line description of steps, and unique names for
// new groups and macros.
#include <algorithm>
#include <cwchar>
#include <sstream>
#include <vector>

#include "macro/KeyCodes.h"
#include "macro/MacroStore.h"
#include "macro/MacroText.h"

// The range covers all five button codes, including the two never created, so 244 still classifies
// as 1.
int ClassifyStepCode(int code) {
    if (code >= 241 && code <= 245)
        return 1;
    if (code == kStepMove)
        return 2;
    if (code == kStepDelay)
        return 3;
    return 0;
}

namespace {

// b defaults to 0 so that one-value formats can pass a single amount; the extra argument is then
// ignored.
DuiLib::CDuiString Printf(const wchar_t* format, unsigned a, unsigned b = 0) {
    wchar_t buffer[64] = {};
    std::swprintf(buffer, 64, format, a, b);
    return DuiLib::CDuiString(buffer);
}

// wcstol needs a terminated string, hence the copy. Text without leading digits gives 0, and the
// long is cut to its low 16 bits, so 70000 becomes 4464.
std::uint16_t ReadAmount(std::wstring_view text) {
    const std::wstring digits(text);
    const long value = std::wcstol(digits.c_str(), nullptr, 10);
    return static_cast<std::uint16_t>(value);
}

} // namespace

DuiLib::CDuiString MoveStepText(std::uint8_t state, unsigned x, unsigned y) {
    switch (state) {
    case kStateMoveLeftDown:
        return Printf(L"[\u2190]:%u,[\u2193]:%u", x, y);
    case kStateMoveLeftUp:
        return Printf(L"[\u2190]:%u,[\u2191]:%u", x, y);
    case kStateMoveRightDown:
        return Printf(L"[\u2192]:%u,[\u2193]:%u", x, y);
    case kStateMoveRightUp:
        return Printf(L"[\u2192]:%u,[\u2191]:%u", x, y);
    default:
        return DuiLib::CDuiString(L"[X]:eeror,[Y]:eeror");
    }
}

// The fixed offsets follow MoveStepText's layout: each arrow label such as "[←]:" is four
// characters, so X starts at index 4 and Y five past the comma. Example: "[←]:12,[↓]:7" has its
// comma at 6, so X reads "12" and Y reads from index 11, "7".
void ParseMoveText(std::wstring_view text, std::uint16_t& x, std::uint16_t& y) {
    x = y = 0;
    if (text.size() <= 4)
        return;
    const std::size_t comma = text.find(L',', 4);
    x = ReadAmount(text.substr(4, comma == std::wstring_view::npos ? std::wstring_view::npos : comma - 4));
    // With fewer than five characters after the comma Y stays 0; exactly five reads an empty tail,
    // which also gives 0.
    if (comma != std::wstring_view::npos && comma + 5 <= text.size())
        y = ReadAmount(text.substr(comma + 5));
}

namespace {

// Level 4 and every unlisted level fall to 800, and the pairs 7/8, 9/10 and 11/12 each share one
// value.
const wchar_t* DpiText(unsigned level) {
    switch (level) {
    case 1:
        return L"[DPI]:200 ";
    case 2:
        return L"[DPI]:400 ";
    case 3:
        return L"[DPI]:600 ";
    case 5:
        return L"[DPI]:1000 ";
    case 6:
        return L"[DPI]:1200 ";
    case 7:
    case 8:
        return L"[DPI]:1600 ";
    case 9:
    case 10:
        return L"[DPI]:2000 ";
    case 11:
    case 12:
        return L"[DPI]:2400 ";
    case 13:
        return L"[DPI]:3200 ";
    case 14:
        return L"[DPI]:4000 ";
    case 15:
        return L"[DPI]:4800 ";
    default:
        return L"[DPI]:800 ";
    }
}

// The smallest suffix not taken among names that begin with base: base
// itself (-1 stands for it), then base0, base1, ...
DuiLib::CDuiString UniqueName(const std::vector<const DuiLib::CDuiString*>& names,
                              const DuiLib::CDuiString& base) {
    const std::wstring_view prefix = TextView(base);
    std::vector<long long> taken;
    for (const DuiLib::CDuiString* name : names) {
        const std::wstring_view text = TextView(*name);
        // Only names beginning with base count; a rest that is not an integer text takes no
        // number.
        if (text.substr(0, prefix.size()) != prefix)
            continue;
        if (text.size() == prefix.size()) {
            taken.push_back(-1);
            continue;
        }
        const std::string rest = ToNarrow(FromWide(text.substr(prefix.size())));
        if (!IsIntegerText(rest))
            continue;
        std::istringstream in(rest);
        int value = 0;
        in >> value;
        taken.push_back(value);
    }
    if (taken.empty())
        return base;
    // After sorting, n climbs from -1 while the values are consecutive, skipping repeats, and
    // stops at the first gap. Example: taken {-1, 0, 0, 2} leaves n = 1, so the result is base1.
    std::sort(taken.begin(), taken.end());
    long long n = -1;
    for (long long value : taken) {
        if (value < n)
            continue; // a number seen before (two names with the same suffix)
        if (value != n)
            break;
        ++n;
    }
    // n stays -1 only when base itself is free; for example, taken {0, 1} breaks at once and
    // returns base.
    if (n == -1)
        return base;
    wchar_t suffix[32] = {};
    std::swprintf(suffix, 32, L"%lld", n);
    return FromWide(std::wstring(prefix) + suffix);
}

} // namespace

// An out-of-range step gives an empty view with code 0. Keyboard steps also raise the press or
// release counter, so formatting one step twice counts it twice.
MacroStepView MacroStore::FormatStepText(int step) {
    MacroStepView view;
    if (step < 0 || step >= kMacroMaxSteps)
        return view;
    const MacroStepTable& t = m_CurMacro.MacData;
    view.code = t.macVal[step];
    view.state = t.macSta[step];
    view.delay = t.macDly[step];
    const unsigned first = t.extVal[step][0];
    const unsigned second = t.extVal[step][1];

    switch (view.code) {
    case kStepDelayZero:
    case kStepDelay:
        view.text = m_strDelayStep;
        break;
    case kStepMove:
        view.text = MoveStepText(view.state, first, second);
        break;
    case kStepDpi:
        if (view.state == kStateDpiSet)
            view.text = DpiText(first);
        else if (view.state == kStateDpiRestore)
            view.text = L"[DPI]:\u8fd4\u56de\u6267\u884c\u524d\u7684\u503c";
        else
            view.text = L"[DPI]:Error";
        break;
    case kStepLed:
        if (view.state == kStateLed13)
            view.text = Printf(L"LED  %u ", first);
        else if (view.state == kStateLed14 || view.state == kStateLed15)
            view.text = Printf(L"LED  %u", first);
        else
            view.text = L"[LED0/1/2]:error";
        break;
    default:
        // Any other code is a HID keyboard usage, turned into a scan code to look up the key's
        // display name.
        view.text = GetKeyDisplayName(HidUsageToScanCode(view.code));
        if (view.state == kStatePress)
            ++m_PressStepCount;
        else if (view.state == kStateRelease)
            ++m_ReleaseStepCount;
        break;
    }
    return view;
}

DuiLib::CDuiString MacroStore::UniqueGroupName(const DuiLib::CDuiString& base) const {
    std::vector<const DuiLib::CDuiString*> names;
    for (const MacroGroup& group : m_MacroGroups)
        names.push_back(&group.GrpName);
    return UniqueName(names, base);
}

// An out-of-range group index contributes no names, so base comes back unchanged.
DuiLib::CDuiString MacroStore::UniqueMacroName(int group, const DuiLib::CDuiString& base) const {
    std::vector<const DuiLib::CDuiString*> names;
    if (group >= 0 && static_cast<std::size_t>(group) < m_MacroGroups.size())
        for (const MacroInfo& macro : m_MacroGroups[static_cast<std::size_t>(group)].Macros)
            names.push_back(&macro.MacroName);
    return UniqueName(names, base);
}
