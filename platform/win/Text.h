// Every text conversion of the programs: wide text (wchar_t, UTF-32 here),
// UTF-8 (files, and wherever Windows used "the ANSI code page") and UTF-16
// (code-unit arrays in JSON files). Valid input converts without loss;
// invalid UTF-8 becomes U+FFFD. A wide text that carries a UTF-16 surrogate
// pair (as text copied unit by unit from UTF-16 may) is read as the one
// character the pair stands for.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace win {

std::wstring Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::wstring_view wide);

// Windows code pages a text may be stored in by programs of that system.
inline constexpr unsigned kCodePageSimplifiedChinese = 936; // GBK
inline constexpr unsigned kCodePageWesternEuropean = 1252;
// The text in a Windows code page (936 or 1252); nothing when the code page
// is another one, or a character of the text has no place in it.
std::optional<std::string> WideToCodePage(std::wstring_view wide, unsigned codePage);

// Surrogate pairs join; a lone surrogate unit is kept as it is (a wide
// string can hold it, as on Windows), so UTF-16 -> wide -> UTF-16 is exact.
std::wstring Utf16ToWide(std::u16string_view utf16);
std::u16string WideToUtf16(std::wstring_view wide);

// Case mapping for ASCII, Latin-1, Latin Extended-A, Greek, Cyrillic and
// full-width Latin letters; other characters stay as they are.
wchar_t ToLowerChar(wchar_t c);
wchar_t ToUpperChar(wchar_t c);
std::wstring ToLower(std::wstring_view text);
std::wstring ToUpper(std::wstring_view text);
bool EqualsNoCase(std::wstring_view a, std::wstring_view b);
// <0, 0 or >0 like lstrcmpiW (ordinal after lower-casing).
int CompareNoCase(std::wstring_view a, std::wstring_view b);

} // namespace win
