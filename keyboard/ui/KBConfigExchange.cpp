/*
 * Checks and moves keyboard settings exchange files. PathOf turns a DuiLib wide path into a UTF-8
 * filesystem path. IsValidKBConfigDocument first checks the JSON shape, then reads the document
 * into a scratch KBConfigData. ImportKBConfig passes that check, followed by a copy, to
 * ImportConfigExchange as its accept step, and ExportKBConfig passes the converted source path to
 * ExportConfigExchange. Both directions share one static exchange kind.
 */
#include "keyboard/ui/KBConfigExchange.h"

#include <filesystem>

#include "keyboard/KBConfigData.h"
#include "platform/win/JsonNumber.h"
#include "platform/win/Text.h"

namespace {

std::filesystem::path PathOf(const DuiLib::CDuiString& path) {
    return std::filesystem::path(win::WideToUtf8(path.str()));
}

} // namespace

const ExchangeFileKind& KBExchangeKind() {
    static const ExchangeFileKind kind{L".KB.Config", L"Config Flie(*.KB.Config)", "KBName"};
    return kind;
}

bool IsValidKBConfigDocument(const nlohmann::json& document, std::string* error) {
    // Stores the reason only when the caller passed an error pointer, and always returns false, so
    // each check below can simply return it.
    const auto fail = [error](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!document.is_object() || !document.contains("KBconfig") || !document["KBconfig"].is_object())
        return fail("no \"KBconfig\" object");
    const nlohmann::json& config = document["KBconfig"];
    for (const char* member : {"KBKey", "KBOtherKey", "KBmain", "KBled"})
        if (!config.contains(member) || !config[member].is_object())
            return fail(std::string("no \"") + member + "\" object");
    // Any nlohmann json exception raised while reading, including one from the number checks,
    // becomes the failure text instead of leaving this function.
    try {
        // The record reads keys, macro bindings, profile and lighting the
        // way the page will read them from the settings file.
        KBConfigData scratch;
        scratch.InitMacroCodes();
        if (!scratch.FromJson(document))
            return fail("the keys or the lighting cannot be read");
        // "KBOtherKey" is walked here as well: each member must be an array, and each element goes
        // through JsonNumberAs<int>, whose result is discarded.
        for (const auto& [name, values] : config["KBOtherKey"].items()) {
            if (!values.is_array())
                return fail("\"KBOtherKey\" " + name + " is no array");
            for (const auto& value : values)
                (void)win::JsonNumberAs<int>(value);
        }
    } catch (const nlohmann::json::exception& e) {
        return fail(e.what());
    }
    return true;
}

int ImportKBConfig(const ExchangeTexts& texts, win::HWND owner, const DuiLib::CDuiString& targetPath,
                   const DuiLib::CDuiString& kbName) {
    const std::filesystem::path target = PathOf(targetPath);
    return ImportConfigExchange(
        KBExchangeKind(), texts, owner, kbName, [&target](const ExchangeFile& file, std::string* error) {
            // The && stops at a failed check, so the target is written only for a valid document.
            return IsValidKBConfigDocument(file.document, error) && CopyExchangeFile(file, target, error);
        });
}

bool ExportKBConfig(const ExchangeTexts& texts, win::HWND owner, const DuiLib::CDuiString& sourcePath,
                    const DuiLib::CDuiString& kbName) {
    return ExportConfigExchange(KBExchangeKind(), texts, owner, kbName, PathOf(sourcePath));
}
