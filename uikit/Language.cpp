/*
 * Maps language numbers to codes, code pages and file paths through one table, and loads a
 * language file's sections into ordered text tables. The table is cut to its first 23 rows when
 * IsWrenfold() is true, so every lookup goes through KnownLanguages. Load reads all sections from
 * one snapshot; LayOver then puts an edition file's entries in front, so FindText, which returns
 * the first match, prefers them. LanguageText reads from the single LanguageTexts that
 * CurrentLanguage holds.
 */
#include "uikit/Language.h"

#include "core/Edition.h"
#include "platform/win/Profile.h"
#include "platform/win/Text.h"

#include <array>
#include <cwchar>

namespace {

// A row of the table: code is the file name stem, number the value kept as the language number,
// and codePage stays 0 unless a row gives one.
struct LanguageCode {
    const wchar_t* code;
    int number;
    unsigned codePage = 0; // Windows code page of its users' texts, when 936 or 1252
};

constexpr unsigned kGbk = win::kCodePageSimplifiedChinese;
constexpr unsigned kWestern = win::kCodePageWesternEuropean;

// Brisling's table; Wrenfold knows the first 23 codes (numbers 0 to 22).
constexpr std::array<LanguageCode, 26> kLanguages{{
    {L"lan_cn", 0, kGbk},
    {L"lan_en", 1, kWestern},
    {L"lan_fr", 2, kWestern},
    {L"lan_bili", 3},
    {L"lan_de", 4, kWestern},
    {L"lan_sp", 5, kWestern},
    {L"lan_it", 6, kWestern},
    {L"lan_ru", 7},
    {L"lan_tu", 8},
    {L"lan_po", 9, kWestern},
    {L"lan_th", 10},
    {L"lan_kr", 11},
    {L"lan_jp", 12},
    {L"lan_ar", 13},
    {L"lan_pl", 14},
    {L"lan_cz", 15},
    {L"lan_se", 16, kWestern},
    {L"lan_nl", 17, kWestern},
    {L"lan_pobr", 18, kWestern},
    {L"lan_cntw", 19},
    {L"lan_nlbe", 20, kWestern},
    {L"lan_da", 21, kWestern},
    {L"lan_sl", 22},
    {L"lan_hun", 26},
    {L"lan_ind", 27, kWestern},
    {L"lan_gr", 28},
}};
// Rows 0 to 22 hold numbers 0 to 22, so the first 23 rows are exactly the codes Wrenfold knows;
// the later rows use 26 to 28, and a number from 23 to 25 matches no row in either edition.
constexpr std::size_t kWrenfoldLanguages = 23;
constexpr const wchar_t* kFallbackCode = L"lan_en";

std::size_t KnownLanguages() {
    return IsWrenfold() ? kWrenfoldLanguages : kLanguages.size();
}

// An entry without a comma keeps an empty type and width 0; with one, type is the text before the
// first comma and width the leading decimal number after it, 0 if none: "option,120" gives type
// "option", width 120.
std::vector<ControlWidth> ParseControls(const TextTable& entries) {
    std::vector<ControlWidth> out;
    for (const auto& [name, rest] : entries) {
        ControlWidth record;
        record.name = name;
        const int comma = rest.Find(L',');
        if (comma >= 0) {
            record.type = rest.Left(comma);
            record.width = static_cast<int>(std::wcstol(rest.Mid(comma + 1).GetData(), nullptr, 10));
        }
        out.push_back(record);
    }
    return out;
}

} // namespace

// Only the rows the edition knows are searched.
bool LanguageCodeToIndex(std::wstring_view code, int& index) {
    for (std::size_t i = 0; i < KnownLanguages(); ++i) {
        if (win::EqualsNoCase(code, kLanguages[i].code)) {
            index = kLanguages[i].number;
            return true;
        }
    }
    return false;
}

std::wstring LanguageCodeOf(int index) {
    for (std::size_t i = 0; i < KnownLanguages(); ++i)
        if (kLanguages[i].number == index)
            return kLanguages[i].code;
    // A number the edition does not know, such as 26 under Wrenfold, falls back here.
    return kFallbackCode;
}

unsigned LanguageCodePage(int index) {
    for (std::size_t i = 0; i < KnownLanguages(); ++i)
        if (kLanguages[i].number == index)
            return kLanguages[i].codePage;
    return 0;
}

std::wstring LanguageFileFor(int index) {
    return L"res/Language/" + LanguageCodeOf(index) + L".ini";
}

std::wstring EditionLanguageFileFor(int index) {
    return L"res/Language/Wrenfold/" + LanguageCodeOf(index) + L".ini";
}

namespace {

// Copies the entries in the order the snapshot gives them, which is the order FindText searches.
TextTable SectionTexts(const win::ProfileSnapshot& file, std::wstring_view section) {
    TextTable table;
    for (auto& [key, value] : file.GetSection(section))
        table.push_back(TextPair{DuiLib::CDuiString(key), DuiLib::CDuiString(value)});
    return table;
}

} // namespace

TextTable ReadIniSection(const std::filesystem::path& file, std::wstring_view section) {
    return SectionTexts(win::ProfileSnapshot(file), section);
}

const DuiLib::CDuiString* FindText(const TextTable& table, std::wstring_view key) {
    for (const auto& pair : table)
        if (win::EqualsNoCase(pair.key.str(), key))
            return &pair.text;
    return nullptr;
}

LanguageTexts LanguageTexts::Load(const std::filesystem::path& file) {
    // The file is read once for all its sections.
    const win::ProfileSnapshot ini(file);
    LanguageTexts texts;
    texts.file = file;
    texts.windowName = ini.GetString(L"WindowName", L"WindowName", L"");
    texts.fontName = ini.GetString(L"FontName", L"FontName", L"");
    texts.othersUI = SectionTexts(ini, L"OthersUI");
    texts.macroUI = SectionTexts(ini, L"MacroUI");
    texts.macroPopUI = SectionTexts(ini, L"MacroPopUI");
    texts.mouseUI = SectionTexts(ini, L"MouseUI");
    texts.mouse = SectionTexts(ini, L"Mouse");
    texts.macro = SectionTexts(ini, L"Macro");
    texts.keyboardUI = SectionTexts(ini, L"KeyboardUI");
    texts.keyboardPopUI = SectionTexts(ini, L"KeyboardPopUI");
    texts.keyboard = SectionTexts(ini, L"Keyboard");
    texts.padUI = SectionTexts(ini, L"PadUI");
    texts.pad = SectionTexts(ini, L"Pad");
    texts.publicLedUI = SectionTexts(ini, L"PublicLedUI");
    texts.publicLed = SectionTexts(ini, L"PublicLed");
    texts.controls = ParseControls(SectionTexts(ini, L"Controls"));
    // Key and value must both parse completely as decimal: "12=14" adds 12 -> 14, while "12a", a
    // size of 0 or one of 200 is skipped; emplace keeps the first of a repeated id.
    for (const auto& [id, size] : SectionTexts(ini, L"FontSize")) {
        wchar_t* idEnd = nullptr;
        wchar_t* sizeEnd = nullptr;
        const long number = std::wcstol(id.GetData(), &idEnd, 10);
        const long points = std::wcstol(size.GetData(), &sizeEnd, 10);
        // Only whole decimal numbers of a sensible size count.
        if (idEnd != id.GetData() && *idEnd == 0 && sizeEnd != size.GetData() && *sizeEnd == 0 &&
            number >= 0 && number < 1000 && points > 0 && points < 200)
            texts.fontSizes.emplace(static_cast<int>(number), static_cast<int>(points));
    }
    return texts;
}

void LanguageTexts::LayOver(const LanguageTexts& own) {
    if (!own.windowName.IsEmpty())
        windowName = own.windowName;
    if (!own.fontName.IsEmpty())
        fontName = own.fontName;
    // Prepends rather than replaces, so both entries of a key stay in the table.
    const auto over = [](TextTable& base, const TextTable& first) {
        base.insert(base.begin(), first.begin(), first.end());
    };
    over(othersUI, own.othersUI);
    over(macroUI, own.macroUI);
    over(macroPopUI, own.macroPopUI);
    over(mouseUI, own.mouseUI);
    over(mouse, own.mouse);
    over(macro, own.macro);
    over(keyboardUI, own.keyboardUI);
    over(keyboardPopUI, own.keyboardPopUI);
    over(keyboard, own.keyboard);
    over(padUI, own.padUI);
    over(pad, own.pad);
    over(publicLedUI, own.publicLedUI);
    over(publicLed, own.publicLed);
    controls.insert(controls.begin(), own.controls.begin(), own.controls.end());
    // Font sizes sit in a map, so they are overwritten per id instead.
    for (const auto& [id, size] : own.fontSizes)
        fontSizes[id] = size;
}

// Controls and FontSize have no row here, so LanguageText cannot reach them.
const TextTable* LanguageTexts::Section(std::wstring_view name) const {
    const std::pair<const wchar_t*, const TextTable*> sections[] = {
        {L"OthersUI", &othersUI},
        {L"MacroUI", &macroUI},
        {L"MacroPopUI", &macroPopUI},
        {L"MouseUI", &mouseUI},
        {L"Mouse", &mouse},
        {L"Macro", &macro},
        {L"KeyboardUI", &keyboardUI},
        {L"KeyboardPopUI", &keyboardPopUI},
        {L"Keyboard", &keyboard},
        {L"PadUI", &padUI},
        {L"Pad", &pad},
        {L"PublicLedUI", &publicLedUI},
        {L"PublicLed", &publicLed},
    };
    for (const auto& [sectionName, table] : sections)
        if (win::EqualsNoCase(name, sectionName))
            return table;
    return nullptr;
}

LanguageTexts& CurrentLanguage() {
    static LanguageTexts texts;
    return texts;
}

DuiLib::CDuiString LanguageText(std::wstring_view section, std::wstring_view key) {
    const TextTable* table = CurrentLanguage().Section(section);
    const DuiLib::CDuiString* text = table ? FindText(*table, key) : nullptr;
    return text ? *text : DuiLib::CDuiString();
}

// A '%' not followed by 's', or a lone '%' at the end, is copied as it is; with one value, "%s of
// %s" gives that value, then " of %s".
std::wstring FillText(std::wstring_view pattern, std::initializer_list<std::wstring_view> values) {
    std::wstring out;
    auto next = values.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == L'%' && i + 1 < pattern.size() && pattern[i + 1] == L's' && next != values.end()) {
            out += *next++;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}
