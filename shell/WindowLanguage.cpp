/*
 * Resolves a language number to the language actually shown, loads its texts and applies them to a
 * window. ShownLanguage and LoadLanguageFrom both go through ShownLanguageIn, which falls back to
 * English when the number's file is absent from the shared tree. Under Wrenfold, the edition's own
 * file, or its English one, is laid over the shared texts. ApplyLanguageToWindow sets the title
 * and tray tip, then runs the caller's page hook. It then has the resource manager reload skin
 * texts, adjusts tooltips, control widths and fonts, and asks for one relayout.
 */
#include "shell/WindowLanguage.h"

#include "core/Edition.h"
#include "platform/win/ProgramPaths.h"
#include "platform/win/Window.h"

#include <string_view>
#include <system_error>
#include <utility>

using namespace DuiLib;

namespace {

// Font ids from 0 up to, not including, this bound get the language's face and sizes; ids outside
// are left alone.
constexpr int kSkinFonts = 100;
constexpr const wchar_t* kTrayIconFile = L"./res/Home/logo.png";
// Tooltips of the caption buttons, by [OthersUI] key.
constexpr std::pair<const wchar_t*, const wchar_t*> kToolTips[] = {
    {L"btn_set", L"tip_settings"}, {L"btn_min", L"tip_minimise"}, {L"btn_close", L"tip_close"}};

// Without a notification area the close button minimises the window (the
// main windows' HideToTray): its tooltip says so, in words of its own (the
// minimise button's beside it would repeat).
const wchar_t* ToolTipKey(const wchar_t* control, const wchar_t* key) {
    // Only the close button's key changes, and only when CTrayIcon reports no notification area.
    if (std::wstring_view(control) == L"btn_close" && !CTrayIcon::Available())
        return L"tip_close_minimise";
    return key;
}

std::filesystem::path ShippedOrEnglish(std::filesystem::path file, const std::filesystem::path& english) {
    std::error_code ec;
    // An error from exists leaves it false, so the English path is returned instead of throwing.
    return std::filesystem::exists(file, ec) ? file : english;
}

void ApplyControlWidths(CPaintManagerUI& pm, const LanguageTexts& texts) {
    // Records naming a control the skin lacks are skipped; a width of 0 leaves options, buttons
    // and edits at the skin's width.
    for (const ControlWidth& record : texts.controls) {
        CControlUI* control = pm.FindControl(record.name);
        if (!control)
            continue;
        const std::wstring& type = record.type.str();
        if ((type == L"option" || type == L"button" || type == L"edit") && record.width != 0) {
            control->SetFixedWidth(record.width);
        } else if (type == L"label") {
            if (record.width != 0) {
                control->SetFixedWidth(record.width);
            } else {
                // A label without a width is sized to its text: from a 200x20 box, an estimate of
                // 140x18 makes it 140 wide with a 140x18 box at the same top-left.
                const RECT rc = control->GetPos();
                const SIZE size = control->EstimateSize(SIZE{rc.right - rc.left, rc.bottom - rc.top});
                control->SetFixedWidth(size.cx);
                control->SetPos(RECT{rc.left, rc.top, rc.left + size.cx, rc.top + size.cy});
            }
        }
    }
    // These two layouts are made floating at the position they hold now, after the widths above
    // were set.
    for (const wchar_t* name : {L"HLayout_Edit_Time", L"bindkey_num_layout"}) {
        if (CControlUI* control = pm.FindControl(name)) {
            const RECT rc = control->GetPos();
            control->SetFloat(true);
            control->SetPos(rc);
        }
    }
}

void ApplyFonts(CPaintManagerUI& pm, const LanguageTexts& texts) {
    // With neither a face nor any size in the file, the skin's fonts stay untouched and nothing is
    // rebuilt.
    if (texts.fontName.IsEmpty() && texts.fontSizes.empty())
        return;
    for (int id : pm.GetFontIds()) {
        if (id < 0 || id >= kSkinFonts)
            continue;
        TFontInfo* font = pm.GetFontInfo(id);
        if (!texts.fontName.IsEmpty())
            font->sFontName = texts.fontName;
        // Sizes are keyed by font id, so a file can resize some fonts and leave others.
        if (const auto size = texts.fontSizes.find(id); size != texts.fontSizes.end())
            font->iSize = size->second;
        pm.RebuildFont(font);
    }
}

// A language file's place below a runtime tree, which the program folder
// calls "res".
std::filesystem::path InTree(const std::filesystem::path& tree, const std::wstring& file) {
    // Strips the leading res: res/a/b.ini under tree T becomes T/a/b.ini.
    return tree / std::filesystem::path(file).lexically_relative("res");
}

int ShownLanguageIn(int index, const std::filesystem::path& sharedTree) {
    std::error_code ec;
    const bool shipped = std::filesystem::exists(InTree(sharedTree, LanguageFileFor(index)), ec);
    int shown = 0;
    // A missing file passes -1, which per the header yields English's code; shown starts at 0 so
    // it holds a value whatever the lookup does.
    LanguageCodeToIndex(LanguageCodeOf(shipped ? index : -1), shown);
    return shown;
}

} // namespace

int ShownLanguage(int index) {
    return ShownLanguageIn(index, win::ProgramPath("res"));
}

LanguageTexts LoadLanguage(int index) {
    return LoadLanguageFrom(index, win::ProgramPath("res"), win::ProgramPath("res"));
}

LanguageTexts LoadLanguageFrom(int index, const std::filesystem::path& sharedTree,
                               const std::filesystem::path& ownTree) {
    // The shown number, not the requested one, picks both files, so a language the shared tree
    // lacks yields English from both.
    const int shown = ShownLanguageIn(index, sharedTree);
    LanguageTexts texts = LanguageTexts::Load(InTree(sharedTree, LanguageFileFor(shown)));
    if (IsWrenfold()) {
        const std::filesystem::path ownEnglish = InTree(ownTree, EditionLanguageFileFor(-1));
        texts.LayOver(LanguageTexts::Load(
            ShippedOrEnglish(InTree(ownTree, EditionLanguageFileFor(shown)), ownEnglish)));
    }
    return texts;
}

void ApplyLanguageToWindow(const WindowLanguageTarget& target, const LanguageTexts& texts,
                           const std::function<void()>& pages) {
    CPaintManagerUI& pm = target.pm;
    win::SetWindowText(target.hwnd, texts.windowName.str());
    if (target.tray) {
        // The icon is deleted and recreated so its tip carries the new window name; the image is
        // set again afterwards.
        target.tray->DeleteTrayIcon();
        target.tray->CreateTrayIcon(target.hwnd, target.trayIcon, texts.windowName, target.trayMessage);
        target.tray->SetIcon(win::ProgramPathW(kTrayIconFile).c_str());
    }
    if (pages)
        pages();
    // Pages run first, then the query is installed before ReloadText so the skin's text ids are
    // answered by this window.
    CResourceManager::GetInstance()->SetTextQueryInterface(target.textQuery);
    CResourceManager::GetInstance()->ReloadText();
    for (const auto& [name, key] : kToolTips)
        if (CControlUI* control = pm.FindControl(name))
            if (const CDuiString* text = FindText(texts.othersUI, ToolTipKey(name, key)))
                control->SetToolTip(*text);
    // Widths come after the reload because labels without a width are sized from their reloaded
    // text.
    ApplyControlWidths(pm, texts);
    ApplyFonts(pm, texts);
    pm.NeedUpdate();
}
