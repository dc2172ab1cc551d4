#include "mouse/ui/MouseConfigExchange.h"

#include <optional>
#include <string>

#include "core/SettingsFile.h"
#include "mouse/MouseConfigFile.h"
#include "platform/win/Debug.h"
#include "platform/win/Desktop.h"
#include "platform/win/Text.h"
#include "shell/uikit/MsgWnd.h"

namespace {

constexpr std::wstring_view kExtension = L".Mouse.Config";

win::FileDialogRequest DialogRequest(bool save) {
    win::FileDialogRequest request;
    request.save = save;
    request.owner = nullptr; // the desktop
    request.filters = {{L"Config Flie(*.Mouse.Config)", L"*.Mouse.Config"}};
    request.defaultExtension = L"Config";
    request.overwritePrompt = save;
    return request;
}

void ShowError(const ExchangeTexts& texts, DuiLib::HWND owner, const DuiLib::CDuiString& message) {
    ShowMsgBoxModeless(owner, texts.error, message, texts.messageOK, texts.messageCancel);
}

// The device name an exchange file carries; nothing when "MouseName" is
// missing or holds anything but numbers (booleans count as numbers) that
// are UTF-16 code units.
std::optional<std::wstring> NameOf(const nlohmann::json& document) {
    if (!document.is_object())
        return std::nullopt;
    const auto it = document.find("MouseName");
    if (it == document.end() || !it->is_array())
        return std::nullopt;
    std::u16string units;
    for (const nlohmann::json& unit : *it) {
        double value = 0;
        if (unit.is_boolean())
            value = unit.get<bool>() ? 1 : 0;
        else if (unit.is_number())
            value = unit.get<double>();
        else
            return std::nullopt;
        if (!(value >= 0 && value <= 0xFFFF)) // a code unit, or no name at all
            return std::nullopt;
        units.push_back(static_cast<char16_t>(value));
    }
    return win::Utf16ToWide(units);
}

} // namespace

int ImportMouseConfig(const ExchangeTexts& texts, DuiLib::HWND owner, const DuiLib::CDuiString& deviceName,
                      const std::filesystem::path& configFile) {
    const std::optional<std::wstring> chosen = win::GetOpenFileName(DialogRequest(false));
    if (!chosen || chosen->empty())
        return 0;
    const std::filesystem::path source(win::WideToUtf8(*chosen));
    std::string parseError;
    const auto document = settingsfile::ReadJsonFile(source, &parseError);
    if (!document && parseError.empty())
        return 0; // the file cannot be read
    const std::optional<std::wstring> name = document ? NameOf(*document) : std::nullopt;
    if (!name || !win::EqualsNoCase(*name, deviceName.str())) {
        ShowError(texts, owner, texts.importErr);
        return 0;
    }
    // The file is read and checked whole into a record of its own before it
    // replaces the device's settings.
    MouseConfigData scratch;
    std::string error;
    if (!ImportMouseConfigFile(scratch, source, configFile, &error)) {
        win::OutputDebugStringA("import of " + source.string() + " refused: " + error + "\n");
        ShowError(texts, owner, texts.importErr);
        return 0;
    }
    return 1;
}

bool ExportMouseConfig(const ExchangeTexts& texts, DuiLib::HWND owner, const DuiLib::CDuiString& deviceName,
                       const std::filesystem::path& configFile) {
    std::optional<std::wstring> chosen = win::GetSaveFileName(DialogRequest(true));
    if (!chosen || chosen->empty())
        return false;
    if (chosen->size() < kExtension.size() ||
        !win::EqualsNoCase(std::wstring_view(*chosen).substr(chosen->size() - kExtension.size()), kExtension))
        *chosen += kExtension;
    auto document = settingsfile::ReadJsonFile(configFile);
    std::string error;
    bool written = false;
    if (document && document->is_object()) {
        const std::u16string units = win::WideToUtf16(deviceName.str());
        nlohmann::json name = nlohmann::json::array();
        for (char16_t unit : units)
            name.push_back(static_cast<int>(unit));
        (*document)["MouseName"] = std::move(name);
        written =
            settingsfile::WriteJsonFile(std::filesystem::path(win::WideToUtf8(*chosen)), *document, &error);
    } else {
        error = "cannot read " + configFile.string();
    }
    if (!written) {
        win::OutputDebugStringA("export not written: " + error + "\n");
        ShowError(texts, owner, texts.exportErr);
    }
    return written;
}
