/*
 * Converts text between UTF-8, UTF-16, wide strings and two legacy code pages, and maps letter
 * case for a fixed set of alphabets. The Unicode conversions never fail: bad UTF-8 bytes become
 * U+FFFD, and unpaired surrogates become U+FFFD on the way to UTF-8 but pass through WideToUtf16
 * and Utf16ToWide unchanged. The case helpers work per code unit through LowerOf and UpperOf,
 * which return 0 when there is no partner. WideToCodePage goes through UTF-8 and iconv.
 */
#include "platform/win/Text.h"

#include <cerrno>
#include <cstdint>
#include <memory>
#include <type_traits>

#include <iconv.h>

namespace win {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(std::uint32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(std::uint32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}
bool IsSurrogate(std::uint32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

void AppendUtf8(std::string& out, std::uint32_t c) {
    // Out-of-range values and surrogates are written as U+FFFD. Example: U+00E9 takes the two-byte
    // branch, 0xC0|3 and 0x80|0x29, giving C3 A9.
    if (c > 0x10FFFF || IsSurrogate(c))
        c = kReplacement;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Lower-case partner of an upper-case letter, or 0 when c is none.
std::uint32_t LowerOf(std::uint32_t c) {
    // ASCII comes first; below 0xC0 no other character has a partner.
    if (c >= 'A' && c <= 'Z')
        return c + 32;
    if (c < 0xC0)
        return 0;
    // Blocks whose lower case lies 32 above: Latin-1 except the multiplication sign 0xD7, Greek
    // capitals except the unassigned 0x3A2, basic Cyrillic capitals 0x410..0x42F, and fullwidth
    // A..Z.
    if ((c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) || (c >= 0x410 && c <= 0x42F) ||
        (c >= 0xFF21 && c <= 0xFF3A))
        return c + 32;
    // Cyrillic 0x400..0x40F lie 80 below their lower case, e.g. 0x401 goes to 0x451.
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    if (c == 0x178)
        return 0xFF;
    // Latin Extended-A pairs: in these runs the even code is upper case, e.g. 0x100 goes to 0x101;
    // an odd code is already lower case and yields 0.
    if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return (c % 2 == 0) ? c + 1 : 0;
    // In these runs the pairing is shifted so that odd is upper case, e.g. 0x139 goes to 0x13A.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c % 2 == 1) ? c + 1 : 0;
    return 0;
}

// Upper-case partner of a lower-case letter, or 0 when c is none.
std::uint32_t UpperOf(std::uint32_t c) {
    if (c >= 'a' && c <= 'z')
        return c - 32;
    // Nothing from 0x7B to 0xDF has an upper partner here, so 0xDF maps to itself.
    if (c < 0xE0)
        return 0;
    // 0xFF pairs with 0x178, the one Latin-1 letter whose partner is not 32 away.
    if (c == 0xFF)
        return 0x178;
    if ((c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) || (c >= 0x430 && c <= 0x44F) ||
        (c >= 0xFF41 && c <= 0xFF5A))
        return c - 32;
    if (c >= 0x450 && c <= 0x45F)
        return c - 80;
    if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return (c % 2 == 1) ? c - 1 : 0;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c % 2 == 0) ? c - 1 : 0;
    return 0;
}

} // namespace

std::wstring Utf8ToWide(std::string_view utf8) {
    std::wstring out;
    out.reserve(utf8.size());
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            out += static_cast<wchar_t>(b);
            ++i;
            continue;
        }
        // lo and hi narrow only the second byte, which rules out overlong forms, surrogates and
        // values past U+10FFFF; the lead byte sets the length and the payload bits.
        int length = 0;
        std::uint32_t c = 0;
        unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
            c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            c = b & 0x0F;
            if (b == 0xE0)
                lo = 0xA0; // no overlong forms
            if (b == 0xED)
                hi = 0x9F; // no surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            c = b & 0x07;
            if (b == 0xF0)
                lo = 0x90;
            if (b == 0xF4)
                hi = 0x8F; // nothing above U+10FFFF
        } else {
            // Stray continuation bytes, C0, C1 and F5..FF cannot start a sequence; each becomes
            // one U+FFFD.
            out += static_cast<wchar_t>(kReplacement);
            ++i;
            continue;
        }
        // Take continuation bytes while they fit; a broken sequence becomes
        // one U+FFFD and decoding resumes at the byte that broke it.
        std::size_t j = i + 1;
        int taken = 1;
        for (; taken < length && j < n; ++taken, ++j) {
            const unsigned char cb = p[j];
            const unsigned char min = taken == 1 ? lo : 0x80;
            const unsigned char max = taken == 1 ? hi : 0xBF;
            if (cb < min || cb > max)
                break;
            c = (c << 6) | (cb & 0x3F);
        }
        // Example: E2 82 followed by 'A' stops at 'A' with taken 2 of 3, so one U+FFFD is written
        // and decoding resumes at 'A'.
        out += static_cast<wchar_t>(taken == length ? c : kReplacement);
        i = j;
    }
    return out;
}

std::string WideToUtf8(std::wstring_view wide) {
    std::string out;
    out.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        auto c = static_cast<std::uint32_t>(wide[i]);
        // A high surrogate joins only with a low one that directly follows it; a lone surrogate
        // reaches AppendUtf8 and becomes U+FFFD. Example: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600.
        if (IsHighSurrogate(c) && i + 1 < wide.size() &&
            IsLowSurrogate(static_cast<std::uint32_t>(wide[i + 1]))) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<std::uint32_t>(wide[i + 1]) - 0xDC00);
            ++i;
        }
        AppendUtf8(out, c);
    }
    return out;
}

std::wstring Utf16ToWide(std::u16string_view utf16) {
    std::wstring out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        std::uint32_t c = utf16[i];
        // Pairs surrogates as WideToUtf8 does, but copies unpaired surrogates as they are.
        if (IsHighSurrogate(c) && i + 1 < utf16.size() && IsLowSurrogate(utf16[i + 1])) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<std::uint32_t>(utf16[i + 1]) - 0xDC00);
            ++i;
        }
        out += static_cast<wchar_t>(c);
    }
    return out;
}

std::u16string WideToUtf16(std::wstring_view wide) {
    std::u16string out;
    out.reserve(wide.size());
    for (wchar_t wc : wide) {
        auto c = static_cast<std::uint32_t>(wc);
        // Values above U+10FFFF become U+FFFD, and surrogate values below 0x10000 are copied
        // unchanged. Example: 0x1F600 less 0x10000 is 0xF600, giving D83D and DE00.
        if (c > 0x10FFFF)
            c = kReplacement;
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

wchar_t ToLowerChar(wchar_t c) {
    const std::uint32_t l = LowerOf(static_cast<std::uint32_t>(c));
    return l ? static_cast<wchar_t>(l) : c;
}

wchar_t ToUpperChar(wchar_t c) {
    const std::uint32_t u = UpperOf(static_cast<std::uint32_t>(c));
    return u ? static_cast<wchar_t>(u) : c;
}

std::wstring ToLower(std::wstring_view text) {
    std::wstring out(text);
    for (auto& c : out)
        c = ToLowerChar(c);
    return out;
}

std::wstring ToUpper(std::wstring_view text) {
    std::wstring out(text);
    for (auto& c : out)
        c = ToUpperChar(c);
    return out;
}

int CompareNoCase(std::wstring_view a, std::wstring_view b) {
    // Compares lower-cased code units one by one, so the order follows code values, not language
    // rules; when one string is a prefix of the other, the shorter one sorts first.
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<std::uint32_t>(ToLowerChar(a[i]));
        const auto cb = static_cast<std::uint32_t>(ToLowerChar(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool EqualsNoCase(std::wstring_view a, std::wstring_view b) {
    // The size test short-circuits; strings of equal size then need every pair of code units to
    // lower-case alike.
    return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

namespace {

struct IconvClose {
    void operator()(iconv_t cd) const { iconv_close(cd); }
};
using IconvHandle = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvClose>;

// Only these two code pages are known; any other number makes WideToCodePage return nullopt.
const char* IconvName(unsigned codePage) {
    switch (codePage) {
    case kCodePageSimplifiedChinese:
        return "CP936";
    case kCodePageWesternEuropean:
        return "CP1252";
    default:
        return nullptr;
    }
}

} // namespace

std::optional<std::string> WideToCodePage(std::wstring_view wide, unsigned codePage) {
    const char* name = IconvName(codePage);
    if (!name)
        return std::nullopt;
    // UTF-8 in, the code page out; a character the code page lacks stops
    // the conversion (EILSEQ), so nothing is replaced or dropped unseen.
    const iconv_t opened = iconv_open(name, "UTF-8");
    if (opened == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    const IconvHandle cd(opened);
    std::string in = WideToUtf8(wide);
    std::string out(in.size() * 2 + 4, '\0'); // no character grows in these code pages
    char* inPtr = in.data();
    std::size_t inLeft = in.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    // Any iconv error, or input left over, gives nullopt rather than partial output; on success
    // the unused tail of out is trimmed below.
    if (iconv(cd.get(), &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0)
        return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

} // namespace win
