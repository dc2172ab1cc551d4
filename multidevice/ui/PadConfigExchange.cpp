/*
 * Builds the pad's exchange-file kind and hands import and export to the UI kit's ConfigExchange.
 * The pad code supplies only two things: the export file name, built by PadExportPath from the
 * user's choice and a cleaned pad name, and the import step, which checks the pad settings before
 * copying the file over the target.
 */
#include "multidevice/ui/PadConfigExchange.h"

#include <filesystem>
#include <string_view>

#include "multidevice/PadConfigData.h"
#include "platform/win/Text.h"

namespace {

constexpr std::wstring_view kConfigEnding = L".Config";
constexpr std::wstring_view kPadEnding = L".Light.Config";

bool EndsWithNoCase(const std::wstring& text, std::wstring_view ending) {
    // The length test comes first, so substr never starts before the beginning of the text.
    return text.size() >= ending.size() &&
           win::EqualsNoCase(std::wstring_view(text).substr(text.size() - ending.size()), ending);
}

std::filesystem::path PathOfText(const DuiLib::CDuiString& path) {
    return std::filesystem::path(win::WideToUtf8(path.str()));
}

bool KeptInFileName(wchar_t ch) {
    // Below 0xA0 only the listed ASCII characters pass, so the control characters from 0x7F to
    // 0x9F are replaced along with separators and dots.
    if (ch >= 0xA0)
        return true; // beyond ASCII and its control characters: never a separator
    return (ch >= L'a' && ch <= L'z') || (ch >= L'A' && ch <= L'Z') || (ch >= L'0' && ch <= L'9') ||
           ch == L' ' || ch == L'-' || ch == L'_';
}

std::wstring SafeNamePart(const std::wstring& name) {
    std::wstring safe;
    for (wchar_t ch : name)
        safe += KeptInFileName(ch) ? ch : L'_';
    return safe.empty() ? std::wstring(L"Pad") : safe;
}

} // namespace

ExchangeFileKind PadExchangeKind(const std::wstring& padName) {
    ExchangeFileKind kind{L".Light.Config", L"Config Flie(*.Light.Config)", "PadName"};
    kind.exportPath = [padName](const std::wstring& chosen) { return PadExportPath(chosen, padName); };
    return kind;
}

std::wstring PadExportPath(const std::wstring& chosen, const std::wstring& padName) {
    std::wstring path = chosen;
    // The longer ending is tested first. "a.Light.Config" also ends in ".Config", and stripping
    // only that would leave "a.Light" and give "a.Light.P1.Light.Config".
    if (EndsWithNoCase(path, kPadEnding))
        path.resize(path.size() - kPadEnding.size());
    else if (EndsWithNoCase(path, kConfigEnding))
        path.resize(path.size() - kConfigEnding.size());
    return path + L"." + SafeNamePart(padName) + std::wstring(kPadEnding);
}

bool ImportPadConfig(const ExchangeTexts& texts, win::HWND owner, const DuiLib::CDuiString& targetPath,
                     const DuiLib::CDuiString& padName) {
    const std::filesystem::path target = PathOfText(targetPath);
    const auto install = [&target](const ExchangeFile& file, std::string* error) {
        // The settings check comes before the copy and && stops at the first failure, so a
        // document that fails the check is never copied to the target.
        return PadConfigData::IsValidPadConfigDocument(file.document, error) &&
               CopyExchangeFile(file, target, error);
    };
    // Only a result of 1 counts as a completed import; any other result gives false.
    return ImportConfigExchange(PadExchangeKind(padName.str()), texts, owner, padName, install) == 1;
}

bool ExportPadConfig(const ExchangeTexts& texts, win::HWND owner, const DuiLib::CDuiString& sourcePath,
                     const DuiLib::CDuiString& padName) {
    return ExportConfigExchange(PadExchangeKind(padName.str()), texts, owner, padName, PathOfText(sourcePath));
}
