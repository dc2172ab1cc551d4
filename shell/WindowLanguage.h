// Switching a main window to a language (both programs): the language
// file of a number, and the texts applied to the window: title, tray tip,
// the texts the skin asks for, caption tooltips, fixed control widths and
// the skin fonts' face (and, where the file lists them, sizes).
#pragma once

#include "platform/dui/UIlib.h"
#include "uikit/Language.h"

#include <filesystem>
#include <functional>

// The language file of a number; a language the program does not ship
// falls back to English. Wrenfold's texts are its own file laid over the
// shared one (its entries come first).
LanguageTexts LoadLanguage(int index);
// The same from the runtime trees themselves (each holds what the program
// folder's res/ holds): Brisling's and Wrenfold's shared texts, and
// Wrenfold's own.
LanguageTexts LoadLanguageFrom(int index, const std::filesystem::path& sharedTree,
                               const std::filesystem::path& ownTree);
// The number of the language a window shows for `index`: the number itself
// when its file is shipped, else English's.
int ShownLanguage(int index);

struct WindowLanguageTarget {
    DuiLib::CPaintManagerUI& pm;
    DuiLib::HWND hwnd;
    DuiLib::CTrayIcon* tray;              // null: the tray icon is not (re)made
    DuiLib::IQueryControlText* textQuery; // answers the skin's text ids
    DuiLib::UINT trayMessage;
    int trayIcon;
};

// Applies `texts` (already the current language) to the window; `pages`
// runs after the title and the tray tip, before the texts are reloaded.
void ApplyLanguageToWindow(const WindowLanguageTarget& target, const LanguageTexts& texts,
                           const std::function<void()>& pages);
