#include "uikit/FileErrorText.h"

#include <cerrno>
#include <cstring>

#include "platform/win/Text.h"
#include "uikit/Language.h"

namespace {

// The causes a user can do something about, by the system's number, and the
// [OthersUI] key of their words.
struct KnownCause {
    int code;
    const wchar_t* key;
};

constexpr KnownCause kKnownCauses[] = {
    {ENOSPC, L"file_error_no_space"}, {EFBIG, L"file_error_too_large"},  {EDQUOT, L"file_error_quota"},
    {EROFS, L"file_error_read_only"}, {EACCES, L"file_error_no_access"}, {EPERM, L"file_error_not_permitted"},
    {EIO, L"file_error_disk"},
};

} // namespace

std::wstring FileErrorCause(const std::string& error) {
    // The helpers end their errors with the system's words after ": ".
    const std::size_t mark = error.rfind(": ");
    const std::string words = mark == std::string::npos ? error : error.substr(mark + 2);
    for (const KnownCause& cause : kKnownCauses) {
        if (words != std::strerror(cause.code))
            continue;
        const DuiLib::CDuiString text = LanguageText(L"OthersUI", cause.key);
        if (!text.IsEmpty())
            return text.str();
        break;
    }
    // A cause the language does not name is told as the helper gave it,
    // with the file it stopped at: that is what the user must look at.
    return win::Utf8ToWide(error);
}
