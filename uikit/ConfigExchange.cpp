/*
 * Imports and exports device settings exchange files. The file dialogs list only the kind's
 * extension. The device name is stored in the JSON as an array of UTF-16 code units. On import,
 * the file is checked for JSON, a device name and a matching device, in that order, before the
 * page's install callback may put it in place. Every refusal after a file was read, and every
 * failed export, is written to the debug output and shown in a modeless message box.
 */
#include "uikit/ConfigExchange.h"

#include "core/FileExtension.h"
#include "core/SettingsFile.h"
#include "platform/win/AtomicFile.h"
#include "platform/win/Debug.h"
#include "platform/win/Desktop.h"
#include "platform/win/JsonParse.h"
#include "platform/win/Text.h"
#include "uikit/MsgWnd.h"

namespace {

// The filter is "*" plus the kind's extension, and the owner is left null, so the dialog belongs
// to the desktop.
win::FileDialogRequest DialogRequest(const ExchangeFileKind& kind, bool save) {
    win::FileDialogRequest request;
    request.save = save;
    request.owner = nullptr; // the desktop
    request.filters = {{kind.filterName, L"*" + kind.extension}};
    request.defaultExtension = L"Config";
    request.overwritePrompt = save;
    return request;
}

void ShowError(const ExchangeTexts& texts, win::HWND owner, const DuiLib::CDuiString& message) {
    ShowMsgBoxModeless(owner, texts.error, message, texts.messageOK, texts.messageCancel);
}

} // namespace

// Booleans count as 1 and 0. A fraction such as 75.9 becomes 75 through the char16_t cast. NaN
// fails the range test and is refused, as are -1 and 65536. An empty array gives an empty name.
std::optional<std::wstring> ExchangeDeviceName(const nlohmann::json& document, std::string_view member) {
    if (!document.is_object())
        return std::nullopt;
    const auto it = document.find(member);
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

// For example, "K1" gives [75, 49]. A character outside the Basic Multilingual Plane becomes two
// surrogate units.
nlohmann::json ExchangeNameArray(const std::wstring& name) {
    nlohmann::json array = nlohmann::json::array();
    for (char16_t unit : win::WideToUtf16(name))
        array.push_back(static_cast<int>(unit));
    return array;
}

bool CopyExchangeFile(const ExchangeFile& file, const std::filesystem::path& target, std::string* error) {
    return win::WriteFileAtomic(target, file.bytes, error);
}

int ImportConfigExchange(const ExchangeFileKind& kind, const ExchangeTexts& texts, win::HWND owner,
                         const DuiLib::CDuiString& deviceName, const ExchangeInstall& install) {
    // A cancelled dialog or an empty path returns 0 and shows nothing.
    const std::optional<std::wstring> chosen = win::GetOpenFileName(DialogRequest(kind, false));
    if (!chosen || chosen->empty())
        return 0;
    ExchangeFile file;
    file.path = std::filesystem::path(win::WideToUtf8(*chosen));
    std::optional<std::string> bytes = win::ReadFileBytes(file.path);
    if (!bytes)
        return 0; // the file cannot be read
    file.bytes = std::move(*bytes);
    std::string error;
    // The box text defaults to ImportErr and switches only for another device's file, and then
    // only when that text is set.
    const DuiLib::CDuiString* message = &texts.importErr;
    std::optional<nlohmann::json> document = win::ParseJsonText(file.bytes, &error);
    if (document) {
        file.document = std::move(*document);
        // A name member that is missing or malformed, a different device (compared
        // case-insensitively), or a refusal from `install` all fall through to the box below.
        const std::optional<std::wstring> name = ExchangeDeviceName(file.document, kind.nameMember);
        if (!name)
            error = "no device name";
        else if (!win::EqualsNoCase(*name, deviceName.str())) {
            error = "made for another device";
            // The user is told the file is another device's.
            if (!texts.importOtherDevice.IsEmpty())
                message = &texts.importOtherDevice;
        } else if (install(file, &error))
            return 1;
    }
    // `error` holds the parser's message, one of the reasons set above, or what `install` wrote.
    win::OutputDebugStringA("import of " + file.path.string() + " refused: " + error + "\n");
    ShowError(texts, owner, *message);
    return 0;
}

bool ExportConfigExchange(const ExchangeFileKind& kind, const ExchangeTexts& texts, win::HWND owner,
                          const DuiLib::CDuiString& deviceName, const std::filesystem::path& configFile) {
    std::optional<std::wstring> chosen = win::GetSaveFileName(DialogRequest(kind, true));
    if (!chosen || chosen->empty())
        return false;
    // The page's exportPath rule replaces the extension rule completely; whichever is used must
    // keep the kind's extension.
    if (kind.exportPath) {
        *chosen = kind.exportPath(*chosen);
    } else {
        *chosen = fileext::WithExtension(*chosen, kind.extension);
    }
    // Only the page's own settings file is exported; a file that is unreadable or not a JSON
    // object writes nothing.
    auto document = settingsfile::ReadJsonFile(configFile);
    std::string error;
    bool written = false;
    if (document && document->is_object()) {
        (*document)[kind.nameMember] = ExchangeNameArray(deviceName.str());
        written =
            settingsfile::WriteJsonFile(std::filesystem::path(win::WideToUtf8(*chosen)), *document, &error);
    } else {
        error = "cannot read " + configFile.string();
    }
    // A cancelled dialog returned false earlier without any box; only read or write failures reach
    // here.
    if (!written) {
        win::OutputDebugStringA("export not written: " + error + "\n");
        ShowError(texts, owner, texts.exportErr);
    }
    return written;
}
