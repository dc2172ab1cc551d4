/*
 * Reads the font list into m_listed, then gives each font a resource file in res/Font, named after
 * the font, and registers the font file. Every font that gets both lands in m_added, which
 * RemoveAll walks to unregister fonts and delete their files.
 */
#include "shell/ExtraFonts.h"

#include "core/SettingsFile.h"
#include "device/DeviceCatalogue.h"
#include "platform/win/Debug.h"
#include "platform/win/Fonts.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/ProgramPaths.h"
#include "platform/win/Text.h"

#include <nlohmann/json.hpp>

#include <system_error>

namespace {

constexpr const char* kFontFolder = "./res/Font/";

} // namespace

void ExtraFonts::Install(const std::filesystem::path& exFontJson) {
    std::string parseError;
    const auto read = settingsfile::ReadJsonFile(exFontJson, &parseError);
    // A failed read with no parse message is not logged, and no font is registered.
    if (!read) {
        if (!parseError.empty())
            win::OutputDebugStringA("ExFont.json: " + parseError + "\n");
        return;
    }
    try {
        const nlohmann::json& doc = *read;
        for (const auto& font : doc.at("Font")) {
            const std::wstring name = win::Utf8ToWide(font.at("FontName").get<std::string>());
            const std::wstring file = win::Utf8ToWide(font.at("FontPath").get<std::string>());
            // The name becomes a file name beside the fonts: one plain component.
            if (name.empty() || !IsSinglePathComponent(name)) {
                win::OutputDebugString(L"ExFont.json: font name \"" + name +
                                       L"\" is not a plain file name\n");
                continue;
            }
            // emplace keeps the first entry for a repeated FontName, so later duplicates are
            // dropped. The font path is resolved against the program folder.
            m_listed.emplace(name, win::ProgramPath(win::WideToUtf8(file)));
        }
    } catch (const nlohmann::json::exception& e) {
        // The fonts read before the error are still registered.
        win::OutputDebugStringA(std::string("ExFont.json: ") + e.what() + "\n");
    }
    // This runs even after a JSON error, over whatever was listed before it.
    for (const auto& [name, file] : m_listed) {
        const std::filesystem::path resource = win::ProgramPath(kFontFolder) / win::WideToUtf8(name);
        std::error_code stale;
        std::filesystem::remove(resource, stale); // left by a run that was killed
        if (!win::CreateScalableFontResource(resource, file))
            continue;
        // If registration fails, the resource file just made is deleted, so no file is left
        // without a registered font.
        if (!win::AddFontResource(file)) {
            std::error_code ec;
            std::filesystem::remove(resource, ec);
            continue;
        }
        m_added.emplace(resource, file);
        win::PostMessage(win::HWND_BROADCAST, win::WM_FONTCHANGE, 0, 0);
    }
}

void ExtraFonts::RemoveAll(bool announce) {
    // Each resource file is deleted even when unregistering fails, but the change is announced
    // only for fonts that were actually removed.
    for (const auto& [resource, file] : m_added) {
        const bool removed = win::RemoveFontResource(file);
        std::error_code ec;
        std::filesystem::remove(resource, ec);
        if (removed && announce)
            win::PostMessage(win::HWND_BROADCAST, win::WM_FONTCHANGE, 0, 0);
    }
    // Clearing makes a second call do nothing.
    m_added.clear();
}
