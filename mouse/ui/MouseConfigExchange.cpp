#include "mouse/ui/MouseConfigExchange.h"

#include "mouse/MouseConfigFile.h"

namespace {

const ExchangeFileKind& MouseExchangeKind() {
    static const ExchangeFileKind kind{L".Mouse.Config", L"Config Flie(*.Mouse.Config)", "MouseName"};
    return kind;
}

} // namespace

int ImportMouseConfig(const ExchangeTexts& texts, win::HWND owner, const DuiLib::CDuiString& deviceName,
                      const std::filesystem::path& configFile) {
    return ImportConfigExchange(MouseExchangeKind(), texts, owner, deviceName,
                                [&configFile](const ExchangeFile& file, std::string* error) {
                                    // The file is read and checked whole into a record of its
                                    // own before it replaces the device's settings.
                                    MouseConfigData scratch;
                                    return ImportMouseConfigFile(scratch, file.path, configFile, error);
                                });
}

bool ExportMouseConfig(const ExchangeTexts& texts, win::HWND owner, const DuiLib::CDuiString& deviceName,
                       const std::filesystem::path& configFile) {
    return ExportConfigExchange(MouseExchangeKind(), texts, owner, deviceName, configFile);
}
