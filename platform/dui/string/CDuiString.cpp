/*
 * Implements CDuiString over a std::wstring. A null pointer argument is read as empty text through
 * View, and int positions are checked before they reach std::wstring, so out-of-range values give
 * an empty result or -1 rather than an exception. Format rewrites its Windows-style format with
 * TranslateFormat, then prints into a growing memory stream, so the result has no length limit.
 */
#include "platform/dui/string/CDuiString.h"

#include "platform/win/Text.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <memory>

namespace DuiLib {
namespace {

std::wstring_view View(LPCTSTR text) {
    return text ? std::wstring_view(text) : std::wstring_view();
}

// Rewrites a format with the Windows meaning of the conversions into the C
// library's: %s/%c take wide arguments, %S/%C narrow ones, %I64 is long long.
std::wstring TranslateFormat(std::wstring_view format) {
    // Examples: "%s" becomes "%ls", "%hs" and "%S" become "%s", "%ws" becomes "%ls", "%I64d"
    // becomes "%lld", "%Id" becomes "%zd", and "%I32d" becomes "%d".
    std::wstring out;
    out.reserve(format.size() + 8);
    std::size_t i = 0;
    while (i < format.size()) {
        const wchar_t c = format[i++];
        out += c;
        if (c != L'%')
            continue;
        // "%%" is copied whole, so the second % is not taken as the start of a conversion.
        if (i < format.size() && format[i] == L'%') {
            out += format[i++];
            continue;
        }
        // Flags, width, precision.
        while (i < format.size() &&
               std::wstring_view(L"-+ #0123456789.*'").find(format[i]) != std::wstring_view::npos)
            out += format[i++];
        // Length modifier.
        std::wstring length;
        while (i < format.size()) {
            const std::wstring_view rest = format.substr(i);
            if (rest.starts_with(L"I64")) {
                length += L"ll";
                i += 3;
            } else if (rest.starts_with(L"I32")) {
                i += 3;
            } else if (rest.front() == L'w') {
                length += L"w"; // wide text or character (%ws, %wc)
                ++i;
            } else if (rest.front() == L'I') {
                length += L"z";
                ++i;
            } else if (std::wstring_view(L"hlLqjzt").find(rest.front()) != std::wstring_view::npos) {
                length += rest.front();
                ++i;
            } else {
                break;
            }
        }
        // A format that ends inside a conversion keeps what was read and stops; vfwprintf then
        // deals with it.
        if (i >= format.size()) {
            out += length;
            break;
        }
        const wchar_t conv = format[i++];
        switch (conv) {
        case L's':
        case L'c':
            // Unmarked means wide on Windows; "h" means narrow.
            out += (length == L"h") ? std::wstring() : std::wstring(L"l");
            out += conv;
            break;
        case L'S':
        case L'C':
            // Narrow unless marked "l".
            out += (length == L"l" || length == L"w") ? L"l" : L"";
            out += static_cast<wchar_t>(conv == L'S' ? L's' : L'c');
            break;
        default:
            // The "w" marker has meaning only for text and characters, so it is dropped elsewhere;
            // "%wd" becomes "%d".
            if (length != L"w")
                out += length;
            out += conv;
            break;
        }
    }
    return out;
}

} // namespace

CDuiString::CDuiString(const wchar_t* text, int length) {
    Assign(text, length);
}

wchar_t CDuiString::GetAt(int index) const {
    return (*this)[index];
}

void CDuiString::SetAt(int index, wchar_t c) {
    if (index >= 0 && index < GetLength())
        text_[static_cast<std::size_t>(index)] = c;
}

void CDuiString::Append(LPCTSTR text) {
    text_ += View(text);
}

// A negative length, or one longer than the text, takes the whole text. Assign(L"abc", 10) gives
// "abc", and Assign(L"abc", 2) gives "ab".
void CDuiString::Assign(LPCTSTR text, int length) {
    const std::wstring_view view = View(text);
    if (length < 0 || static_cast<std::size_t>(length) > view.size())
        text_.assign(view);
    else
        text_.assign(view.substr(0, static_cast<std::size_t>(length)));
}

CDuiString& CDuiString::operator=(LPCTSTR text) {
    Assign(text);
    return *this;
}

CDuiString& CDuiString::operator=(wchar_t c) {
    text_.assign(1, c);
    return *this;
}

CDuiString& CDuiString::operator=(const std::wstring& text) {
    text_ = text;
    return *this;
}

CDuiString& CDuiString::operator+=(const CDuiString& text) {
    text_ += text.text_;
    return *this;
}

CDuiString& CDuiString::operator+=(LPCTSTR text) {
    Append(text);
    return *this;
}

CDuiString& CDuiString::operator+=(wchar_t c) {
    text_ += c;
    return *this;
}

void CDuiString::MakeUpper() {
    text_ = win::ToUpper(text_);
}

void CDuiString::MakeLower() {
    text_ = win::ToLower(text_);
}

int CDuiString::Replace(LPCTSTR from, LPCTSTR to) {
    const std::wstring_view f = View(from);
    const std::wstring_view t = View(to);
    if (f.empty())
        return 0;
    int count = 0;
    std::wstring result;
    std::size_t pos = 0;
    // Each search resumes after the previous match, so inserted text is never searched again, and
    // "aaa" with from "aa" gives one replacement.
    for (;;) {
        const std::size_t hit = text_.find(f, pos);
        if (hit == std::wstring::npos)
            break;
        result.append(text_, pos, hit - pos);
        result += t;
        pos = hit + f.size();
        ++count;
    }
    // The text changes only when something matched; otherwise result is discarded.
    if (count > 0) {
        result.append(text_, pos, std::wstring::npos);
        text_ = std::move(result);
    }
    return count;
}

int CDuiString::Format(LPCTSTR format, ...) {
    // The text is cleared first, so a null format or any failure leaves "".
    text_.clear();
    if (!format)
        return 0;
    const std::wstring translated = TranslateFormat(format);
    wchar_t* buffer = nullptr;
    std::size_t size = 0;
    FILE* stream = ::open_wmemstream(&buffer, &size);
    if (!stream)
        return -1;
    va_list args;
    va_start(args, format);
    const int written = std::vfwprintf(stream, translated.c_str(), args);
    va_end(args);
    // The stream sets buffer and size when it is closed, so both are read only after fclose. The
    // buffer is freed through owned on every return path below.
    std::fclose(stream);
    std::unique_ptr<wchar_t, decltype(&std::free)> owned(buffer, &std::free);
    if (written < 0)
        return -1;
    text_.assign(buffer, size);
    return GetLength();
}

// A length past the end is safe because substr stops at the end of the text.
CDuiString CDuiString::Left(int length) const {
    if (length <= 0)
        return CDuiString();
    return CDuiString(text_.substr(0, static_cast<std::size_t>(length)));
}

// A negative pos counts as 0, and pos at or past the end gives "". On "hello", Mid(2) and Mid(2,
// 10) both give "llo".
CDuiString CDuiString::Mid(int pos, int length) const {
    if (pos < 0)
        pos = 0;
    if (pos >= GetLength())
        return CDuiString();
    if (length < 0)
        return CDuiString(text_.substr(static_cast<std::size_t>(pos)));
    return CDuiString(text_.substr(static_cast<std::size_t>(pos), static_cast<std::size_t>(length)));
}

CDuiString CDuiString::Right(int length) const {
    if (length <= 0)
        return CDuiString();
    // Asking for at least the whole length returns a copy of the whole text; Right(3) of "hello"
    // gives "llo".
    if (length >= GetLength())
        return *this;
    return CDuiString(text_.substr(text_.size() - static_cast<std::size_t>(length)));
}

int CDuiString::Find(wchar_t c, int start) const {
    // start may equal the length, where nothing is found for a character. An empty text, however,
    // is found at start itself.
    if (start < 0 || start > GetLength())
        return -1;
    const std::size_t hit = text_.find(c, static_cast<std::size_t>(start));
    return hit == std::wstring::npos ? -1 : static_cast<int>(hit);
}

int CDuiString::Find(LPCTSTR text, int start) const {
    if (start < 0 || start > GetLength())
        return -1;
    const std::size_t hit = text_.find(View(text), static_cast<std::size_t>(start));
    return hit == std::wstring::npos ? -1 : static_cast<int>(hit);
}

int CDuiString::ReverseFind(wchar_t c) const {
    const std::size_t hit = text_.rfind(c);
    return hit == std::wstring::npos ? -1 : static_cast<int>(hit);
}

// Reduces the comparison to -1, 0 or 1; a null argument compares as "".
int CDuiString::Compare(LPCTSTR text) const {
    const int r = std::wstring_view(text_).compare(View(text));
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CDuiString::CompareNoCase(LPCTSTR text) const {
    return win::CompareNoCase(text_, View(text));
}

CDuiString operator+(const CDuiString& a, LPCTSTR b) {
    CDuiString r(a);
    r.Append(b);
    return r;
}

CDuiString operator+(LPCTSTR a, const CDuiString& b) {
    CDuiString r(a);
    r += b;
    return r;
}

} // namespace DuiLib
