// Languages and UI texts. Every visible text comes from one language file,
// res/Language/lan_<code>.ini, chosen by a language number (LanguageIndex)
// kept in res/Set.ini [Set] Language. The main window loads the file into
// the current texts; pages and popups look their texts up here (on the UI
// thread) by section and key.
#pragma once

#include "platform/dui/string/CDuiString.h"

#include <filesystem>
#include <initializer_list>
#include <map>
#include <string_view>
#include <vector>

// A key text and a value text; a language section is an ordered list of
// them (lookups find the first of a key, letter case ignored).
struct TextPair {
    DuiLib::CDuiString key;
    DuiLib::CDuiString text;
};
using TextTable = std::vector<TextPair>;

// An entry of [Controls]: control name = type,width.
struct ControlWidth {
    DuiLib::CDuiString type; // "option", "label", "button" or "edit"
    DuiLib::CDuiString name;
    int width = 0;
};

// The number of a language code (letter case ignored); false, the number
// untouched, for a code the edition does not know.
bool LanguageCodeToIndex(std::wstring_view code, int& index);
// The code of a number ("lan_en" for a number outside the table).
std::wstring LanguageCodeOf(int index);
// The Windows code page (936 or 1252) in which the language's users kept
// their texts; 0 for another code page or a number outside the table.
unsigned LanguageCodePage(int index);
// "res/Language/lan_<code>.ini" for a number (lan_en outside the table).
std::wstring LanguageFileFor(int index);
// Wrenfold's own texts, laid over the shared file:
// "res/Language/Wrenfold/lan_<code>.ini".
std::wstring EditionLanguageFileFor(int index);

// Every entry of a section, each split at its first "=", read whole.
TextTable ReadIniSection(const std::filesystem::path& file, std::wstring_view section);
// The value of the first entry with the key, or null.
const DuiLib::CDuiString* FindText(const TextTable& table, std::wstring_view key);

struct LanguageTexts {
    std::filesystem::path file;
    DuiLib::CDuiString windowName; // [WindowName] WindowName: title and tray tip
    DuiLib::CDuiString fontName;   // [FontName] FontName: face of every skin font
    TextTable othersUI, macroUI, macroPopUI, mouseUI, mouse, macro;
    // Wrenfold's pages: keyboard, pad and shared lighting.
    TextTable keyboardUI, keyboardPopUI, keyboard, padUI, pad, publicLedUI, publicLed;
    std::vector<ControlWidth> controls;
    // [FontSize]: skin font number -> size (Wrenfold).
    std::map<int, int> fontSizes;

    // A missing file or section gives empty texts and tables.
    static LanguageTexts Load(const std::filesystem::path& file);
    // Puts `own` over these texts: its entries are found first, its window
    // and font names replace these when set.
    void LayOver(const LanguageTexts& own);
    // The table of a section name ("OthersUI", "Mouse", ...); null for
    // another name.
    const TextTable* Section(std::wstring_view name) const;
};

// The texts of the language in use (empty until the main window loads one).
LanguageTexts& CurrentLanguage();
// A text of the language in use; empty when the section or key is missing.
DuiLib::CDuiString LanguageText(std::wstring_view section, std::wstring_view key);

// A text with its "%s" places filled: each, in order, becomes the next value
// (a "%s" past the last value stays); nothing else of the pattern is read.
std::wstring FillText(std::wstring_view pattern, std::initializer_list<std::wstring_view> values);
