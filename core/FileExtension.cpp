/*
 * Gives a name chosen in a save dialog the format extension exactly once, completing whatever
 * leading part of the extension the name already ends with.
 */
#include "core/FileExtension.h"

#include "platform/win/Text.h"

namespace fileext {

bool EndsWithNoCase(std::wstring_view text, std::wstring_view suffix) {
    // The size test comes first, so the subtraction never wraps for a text shorter than the
    // suffix.
    return text.size() >= suffix.size() && win::EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

std::wstring WithExtension(std::wstring_view chosen, std::wstring_view extension) {
    std::wstring name(chosen);
    if (EndsWithNoCase(name, extension))
        return name;
    // The longest leading part of the extension (".Macro", ".Macro.Config")
    // that the name already ends with is completed.
    for (std::size_t cut = extension.rfind(L'.'); cut != 0 && cut != std::wstring_view::npos;
         cut = extension.rfind(L'.', cut - 1))
        if (EndsWithNoCase(name, extension.substr(0, cut)))
            return name + std::wstring(extension.substr(cut));
    // For example, "a.Config" with ".Mouse.Config" matches no leading part in the loop above,
    // loses ".Config" here and becomes "a.Mouse.Config".
    constexpr std::wstring_view kDialogExtension = L".Config";
    if (EndsWithNoCase(name, kDialogExtension))
        name.resize(name.size() - kDialogExtension.size());
    return name + std::wstring(extension);
}

} // namespace fileext
