/*
 * Ties the mouse's exchange file kind to the shared ConfigExchange import and export routines.
 * Import passes a callback that reads the chosen file into the device's settings file.
 */
#include "mouse/ui/MouseConfigExchange.h"

#include "mouse/MouseConfigFile.h"

namespace {

// A function-local static, built once on first use, that holds the extension and the JSON member
// naming the device.
const ExchangeFileKind& MouseExchangeKind() {
    static const ExchangeFileKind kind{L".Mouse.Config", L"Config Flie(*.Mouse.Config)", "MouseName"};
    return kind;
}

} // namespace

int ImportMouseConfig(const ExchangeTexts& texts, win::HWND owner, const DuiLib::CDuiString& deviceName,
                      const MouseConfigData& current, const std::filesystem::path& configFile,
                      const std::function<void()>& beforeWrite) {
    return ImportConfigExchange(MouseExchangeKind(), texts, owner, deviceName,
                                [&](const ExchangeFile& file, std::string* error) {
                                    // The callback runs only once ImportConfigExchange has
                                    // accepted a file for this device, so the hook fires before
                                    // anything can be written.
                                    if (beforeWrite)
                                        beforeWrite();
                                    // The file is read over a copy of the page's record, so
                                    // what it leaves out keeps its value; the page reloads
                                    // the settings file afterwards.
                                    MouseConfigData scratch = current;
                                    // The reader gets the current edition's profile. Its return
                                    // value goes straight back through ImportConfigExchange as the
                                    // import result.
                                    return ImportMouseConfigFile(scratch, file.path, configFile,
                                                                 EditionProfile::Of(CurrentEdition()), error);
                                });
}

bool ExportMouseConfig(const ExchangeTexts& texts, win::HWND owner, const DuiLib::CDuiString& deviceName,
                       const std::filesystem::path& configFile) {
    return ExportConfigExchange(MouseExchangeKind(), texts, owner, deviceName, configFile);
}
