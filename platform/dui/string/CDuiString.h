// DuiLib's string class: wide text (wchar_t) over std::wstring, with the
// calls the programs use. Positions and lengths are int; -1 means "not
// found" (Find) or "to the end" (Mid). Out-of-range arguments are clamped
// instead of reading outside the text.
#pragma once

#include <compare>
#include <concepts>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace DuiLib {

typedef const wchar_t* LPCTSTR;
typedef wchar_t* LPTSTR;
typedef wchar_t TCHAR;

class CDuiString {
public:
    CDuiString() = default;
    CDuiString(const wchar_t* text, int length = -1); // nullptr gives ""
    CDuiString(wchar_t c) : text_(1, c) {}
    CDuiString(const std::wstring& text) : text_(text) {}
    CDuiString(std::wstring&& text) : text_(std::move(text)) {}
    explicit CDuiString(std::wstring_view text) : text_(text) {}

    // Length and access.
    int GetLength() const { return static_cast<int>(text_.size()); }
    bool IsEmpty() const { return text_.empty(); }
    void Empty() { text_.clear(); }
    LPCTSTR GetData() const { return text_.c_str(); }
    operator LPCTSTR() const { return text_.c_str(); }
    wchar_t GetAt(int index) const; // 0 outside the text
    template <std::integral I> wchar_t operator[](I index) const {
        return (index < 0 || static_cast<std::size_t>(index) >= text_.size())
                   ? L'\0'
                   : text_[static_cast<std::size_t>(index)];
    }
    void SetAt(int index, wchar_t c); // ignored outside the text

    // The text as the standard string.
    const std::wstring& str() const { return text_; }
    std::wstring ToStdWString() const { return text_; }

    // Changing.
    void Append(LPCTSTR text);
    void Assign(LPCTSTR text, int length = -1);
    CDuiString& operator=(LPCTSTR text);
    CDuiString& operator=(wchar_t c);
    CDuiString& operator=(const std::wstring& text);
    CDuiString& operator+=(const CDuiString& text);
    CDuiString& operator+=(LPCTSTR text);
    CDuiString& operator+=(wchar_t c);
    void MakeUpper();
    void MakeLower();
    // Replaces every occurrence of from (left to right, not overlapping);
    // returns how many were replaced. An empty from replaces nothing.
    int Replace(LPCTSTR from, LPCTSTR to);
    // printf-style with a wide format, following the Windows rules: %s and
    // %c take wide text and characters, %S and %C narrow ones (%ls, %hs,
    // %lc, %hc as usual); %I64d and the like are understood. Any length.
    // Returns the new length; on a bad format the text becomes "" and -1 is
    // returned.
    int Format(LPCTSTR format, ...);

    // Parts and searching.
    CDuiString Left(int length) const;
    CDuiString Mid(int pos, int length = -1) const;
    CDuiString Right(int length) const;
    int Find(wchar_t c, int start = 0) const;
    int Find(LPCTSTR text, int start = 0) const;
    int ReverseFind(wchar_t c) const;

    // Comparing: <0, 0 or >0.
    int Compare(LPCTSTR text) const;
    int CompareNoCase(LPCTSTR text) const;

    friend bool operator==(const CDuiString& a, const CDuiString& b) { return a.text_ == b.text_; }
    friend bool operator==(const CDuiString& a, LPCTSTR b) { return a.Compare(b) == 0; }
    friend std::strong_ordering operator<=>(const CDuiString& a, const CDuiString& b) {
        return a.text_.compare(b.text_) <=> 0;
    }
    friend std::strong_ordering operator<=>(const CDuiString& a, LPCTSTR b) { return a.Compare(b) <=> 0; }

    friend CDuiString operator+(const CDuiString& a, const CDuiString& b) {
        return CDuiString(a.text_ + b.text_);
    }
    friend CDuiString operator+(const CDuiString& a, LPCTSTR b);
    friend CDuiString operator+(LPCTSTR a, const CDuiString& b);
    friend CDuiString operator+(const CDuiString& a, wchar_t b) { return CDuiString(a.text_ + b); }
    friend CDuiString operator+(const CDuiString& a, const std::wstring& b) {
        return CDuiString(a.text_ + b);
    }
    friend CDuiString operator+(const std::wstring& a, const CDuiString& b) {
        return CDuiString(a + b.text_);
    }

private:
    std::wstring text_;
};

} // namespace DuiLib

template <> struct std::hash<DuiLib::CDuiString> {
    std::size_t operator()(const DuiLib::CDuiString& s) const noexcept {
        return std::hash<std::wstring>()(s.str());
    }
};
