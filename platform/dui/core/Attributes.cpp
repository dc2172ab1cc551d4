/*
 * Turns skin attribute text into values: whitespace is trimmed, numbers are clamped and comma
 * lists are split before each part is checked. ParseInt underlies the boolean, rectangle and size
 * parsers and the fade of an image string. ParseAttributeList splits quoted name/value pairs, and
 * ParseDrawInfo maps those pairs onto TDrawInfo fields. Each bool-returning parser writes its
 * output only once the whole text is accepted, so a failed parse leaves the caller's value as it
 * was.
 */
#include "platform/dui/core/Attributes.h"

#include <cwchar>
#include <string>

#include "platform/win/Text.h"

#include <algorithm>
#include <cwctype>

namespace DuiLib {
namespace {

// Uses iswspace, so tabs and newlines go as well as spaces; an all-blank text becomes empty.
std::wstring_view Trim(std::wstring_view s) {
    while (!s.empty() && std::iswspace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && std::iswspace(s.back()))
        s.remove_suffix(1);
    return s;
}

// Reads `count` comma-separated integers, each trimmed by ParseInt. Too few parts, or an empty or
// non-numeric part (the middle of "1,,3"), gives false. values may be partly written on failure,
// so callers parse into a local array.
bool ParseIntList(std::wstring_view text, int* values, int count) {
    int n = 0;
    std::size_t pos = 0;
    while (n < count) {
        std::size_t comma = text.find(L',', pos);
        std::wstring_view part =
            text.substr(pos, comma == std::wstring_view::npos ? std::wstring_view::npos : comma - pos);
        if (!ParseInt(part, values[n]))
            return false;
        ++n;
        if (comma == std::wstring_view::npos)
            break;
        pos = comma + 1;
    }
    return n == count;
}

} // namespace

// A null name compares as the empty string, and the comparison ignores case.
bool Is(LPCTSTR name, LPCTSTR expected) {
    return win::EqualsNoCase(name ? name : L"", expected);
}

bool ParseInt(std::wstring_view text, int& out) {
    text = Trim(text);
    if (text.empty())
        return false;
    bool neg = false;
    // One leading sign is allowed; a lone "+" or "-" fails at the check below.
    if (text.front() == L'-' || text.front() == L'+') {
        neg = text.front() == L'-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return false;
    long long v = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            return false;
        // Clamping after every digit keeps v bounded, so no number of digits can overflow:
        // "123456" ends at 100000 and "-999999" at -100000.
        v = std::min<long long>(v * 10 + (c - L'0'), kMaxAttributeNumber);
    }
    out = static_cast<int>(neg ? -v : v);
    return true;
}

bool ParseBool(std::wstring_view text) {
    text = Trim(text);
    if (win::EqualsNoCase(text, L"true"))
        return true;
    int v = 0;
    // Anything other than "true" must be a number: "0", "false", "yes" and "" give false, while
    // "2" or "-1" give true.
    return ParseInt(text, v) && v != 0;
}

bool ParsePercent(std::wstring_view text, TPercentInfo& out) {
    double values[4] = {};
    int count = 0;
    // Copied into a wstring because wcstod needs a null-terminated buffer.
    std::wstring rest(Trim(text));
    std::size_t start = 0;
    // Allowing start == size lets a trailing comma, as in "1,2,3,", yield an empty last part,
    // which fails.
    while (count < 4 && start <= rest.size()) {
        const std::size_t comma = rest.find(L',', start);
        const std::wstring part(Trim(std::wstring_view(rest).substr(start, comma - start)));
        if (part.empty())
            return false;
        wchar_t* end = nullptr;
        values[count++] = std::wcstod(part.c_str(), &end);
        // wcstod must consume the whole part, so "0.5x" fails, and so does "abc", whose end stays
        // at its start; "0.25" passes.
        if (!end || *end != 0)
            return false;
        if (comma == std::wstring::npos)
            break;
        start = comma + 1;
    }
    if (count != 4 || rest.find(L',', start) != std::wstring::npos)
        return false;
    out = TPercentInfo{values[0], values[1], values[2], values[3]};
    return true;
}

bool ParseRect(std::wstring_view text, RECT& out) {
    int v[4];
    // Parsed into a local array so that out is untouched when any of the four numbers fails.
    if (!ParseIntList(Trim(text), v, 4))
        return false;
    out = RECT{v[0], v[1], v[2], v[3]};
    return true;
}

bool ParseSize(std::wstring_view text, SIZE& out) {
    int v[2];
    if (!ParseIntList(Trim(text), v, 2))
        return false;
    out = SIZE{v[0], v[1]};
    return true;
}

bool ParseColor(std::wstring_view text, DWORD& out) {
    text = Trim(text);
    // A prefix is required, so bare hex such as "FF0000" is rejected.
    if (!text.empty() && text.front() == L'#')
        text.remove_prefix(1);
    else if (text.size() > 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X'))
        text.remove_prefix(2);
    else
        return false;
    if (text.size() != 6 && text.size() != 8)
        return false;
    DWORD v = 0;
    for (wchar_t c : text) {
        int d;
        if (c >= L'0' && c <= L'9')
            d = c - L'0';
        else if (c >= L'a' && c <= L'f')
            d = c - L'a' + 10;
        else if (c >= L'A' && c <= L'F')
            d = c - L'A' + 10;
        else
            return false;
        v = (v << 4) | static_cast<DWORD>(d);
    }
    // Six digits get an opaque alpha: "#336699" becomes 0xFF336699; eight digits are kept as
    // AARRGGBB.
    if (text.size() == 6)
        v |= 0xFF000000u;
    out = v;
    return true;
}

std::vector<std::pair<CDuiString, CDuiString>> ParseAttributeList(std::wstring_view list) {
    std::vector<std::pair<CDuiString, CDuiString>> out;
    std::size_t i = 0;
    // Stops at the first malformed pair (no "=", no opening quote or no closing quote) and returns
    // the pairs found before it.
    while (i < list.size()) {
        while (i < list.size() && std::iswspace(list[i]))
            ++i;
        std::size_t nameStart = i;
        // A name ends at "=" or whitespace, so "file = 'a.png'" is accepted.
        while (i < list.size() && list[i] != L'=' && !std::iswspace(list[i]))
            ++i;
        std::wstring_view name = list.substr(nameStart, i - nameStart);
        while (i < list.size() && std::iswspace(list[i]))
            ++i;
        if (i >= list.size() || list[i] != L'=')
            break;
        ++i;
        while (i < list.size() && std::iswspace(list[i]))
            ++i;
        if (i >= list.size() || (list[i] != L'"' && list[i] != L'\''))
            break;
        const wchar_t quote = list[i++];
        // The value runs to the next quote of the same kind with no escapes, so a value holding '
        // must be wrapped in double quotes.
        std::size_t end = list.find(quote, i);
        if (end == std::wstring_view::npos)
            break;
        out.emplace_back(CDuiString(name), CDuiString(list.substr(i, end - i)));
        i = end + 1;
    }
    return out;
}

TDrawInfo ParseDrawInfo(std::wstring_view text) {
    TDrawInfo info;
    // Keeps the untrimmed original; the parsing below works on the trimmed text.
    info.sDrawString = CDuiString(text);
    std::wstring_view t = Trim(text);
    if (t.empty())
        return info;
    // Text without "=" is taken whole as the file name: "btn.png" gives sImageName btn.png and
    // bValid true.
    if (t.find(L'=') == std::wstring_view::npos) {
        info.sImageName = CDuiString(t);
        info.bValid = true;
        return info;
    }
    // Unknown names are skipped and a repeated name overwrites the earlier one; a malformed
    // source, dest, corner or mask leaves that field at its default.
    for (auto& [name, value] : ParseAttributeList(t)) {
        std::wstring_view n = name.str();
        std::wstring_view v = value.str();
        if (win::EqualsNoCase(n, L"file") || win::EqualsNoCase(n, L"res")) {
            info.sImageName = value;
            info.bValid = !value.IsEmpty();
        } else if (win::EqualsNoCase(n, L"source")) {
            ParseRect(v, info.rcSource);
        } else if (win::EqualsNoCase(n, L"dest")) {
            ParseRect(v, info.rcDest);
        } else if (win::EqualsNoCase(n, L"corner")) {
            ParseRect(v, info.rcCorner);
        } else if (win::EqualsNoCase(n, L"mask")) {
            ParseColor(v, info.dwMask);
        } else if (win::EqualsNoCase(n, L"fade")) {
            int f = 255;
            if (ParseInt(v, f))
                info.uFade = static_cast<BYTE>(f < 0 ? 0 : (f > 255 ? 255 : f));
        } else if (win::EqualsNoCase(n, L"hole")) {
            info.bHole = ParseBool(v);
        } else if (win::EqualsNoCase(n, L"xtiled")) {
            info.bTiledX = ParseBool(v);
        } else if (win::EqualsNoCase(n, L"ytiled")) {
            info.bTiledY = ParseBool(v);
        }
    }
    return info;
}

void ApplyAlign(std::wstring_view value, UINT& style) {
    // Matching is by substring and later checks override earlier ones: "left right" ends as
    // DT_RIGHT, and "right bottom" gives DT_RIGHT with DT_BOTTOM.
    if (value.find(L"left") != std::wstring_view::npos) {
        style &= ~(DT_CENTER | DT_RIGHT);
        style |= DT_LEFT;
    }
    if (value.find(L"center") != std::wstring_view::npos) {
        style &= ~(DT_LEFT | DT_RIGHT);
        style |= DT_CENTER;
    }
    if (value.find(L"right") != std::wstring_view::npos) {
        style &= ~(DT_LEFT | DT_CENTER);
        style |= DT_RIGHT;
    }
    if (value.find(L"top") != std::wstring_view::npos) {
        style &= ~(DT_BOTTOM | DT_VCENTER);
        style |= DT_TOP;
    }
    if (value.find(L"bottom") != std::wstring_view::npos) {
        style &= ~(DT_TOP | DT_VCENTER);
        style |= DT_BOTTOM;
    }
}

void ApplyVAlign(std::wstring_view value, UINT& style) {
    if (value.find(L"top") != std::wstring_view::npos)
        style = (style & ~(DT_BOTTOM | DT_VCENTER)) | DT_TOP;
    // "vcenter" anywhere, or exactly "center", picks vertical centring; bottom is tested last, so
    // "top bottom" ends as DT_BOTTOM.
    if (value.find(L"vcenter") != std::wstring_view::npos || value == L"center")
        style = (style & ~(DT_TOP | DT_BOTTOM)) | DT_VCENTER;
    if (value.find(L"bottom") != std::wstring_view::npos)
        style = (style & ~(DT_TOP | DT_VCENTER)) | DT_BOTTOM;
}

} // namespace DuiLib
