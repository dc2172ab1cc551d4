// Both main windows: switching to a language and the text lookup the UI
// library asks for.
#include "platform/win/Profile.h"
#include "platform/win/ProgramPaths.h"
#include "shell/MainWindowBase.h"
#include "shell/ShellFiles.h"
#include "shell/WindowLanguage.h"
#include "uikit/BrislingMessages.h"

#include <string>

using namespace DuiLib;

// Switches a main window to a language and answers the text lookups of the UI library.
// SwitchLanguage records the index and replaces the shared current text set with the loaded one.
// It then applies the texts to the window, to its tray icon (unless shutdown has begun) and to its
// pages, and calls AfterLanguageApplied. StoreAndSwitchLanguage writes the index to the settings
// file first and switches only if that write succeeded. ReloadTexts makes this window the
// library's text source and has the library reload its texts, which calls back into
// QueryControlText.
void MainWindowBase::SwitchLanguage(int index) {
    m_nCurLanguage = index;
    CurrentLanguage() = LoadLanguage(index);
    const LanguageTexts& texts = CurrentLanguage();
    const WindowLanguageTarget target{
        m_pm, m_hWnd, m_bShutDown ? nullptr : &m_Tray, this, brisling::WM_TRAY_NOTIFY, kMainIconResource};
    ApplyLanguageToWindow(target, texts, [&] { ApplyPageTexts(index, texts); });
    AfterLanguageApplied();
}

bool MainWindowBase::StoreAndSwitchLanguage(int index, std::string* error) {
    // Stored first: a language that the next start would not show is not
    // switched to.
    m_LanguageNotKept.clear();
    // If the write fails, m_LanguageNotKept keeps the cause, which OnLanguageNotKept later hands
    // out, and the current language stays in effect.
    if (!win::WritePrivateProfileString(L"Set", L"Language", std::to_wstring(index),
                                        win::ProgramPath(kSetIni), &m_LanguageNotKept)) {
        if (error)
            *error = m_LanguageNotKept;
        return false;
    }
    SwitchLanguage(index);
    return true;
}

void MainWindowBase::ReloadTexts() {
    CResourceManager::GetInstance()->SetTextQueryInterface(this);
    CResourceManager::GetInstance()->ReloadText();
}

LPCTSTR MainWindowBase::QueryControlText(LPCTSTR lpstrId, LPCTSTR) {
    if (!lpstrId)
        return nullptr;
    const LanguageTexts& texts = CurrentLanguage();
    if (const CDuiString* text = FindText(texts.othersUI, lpstrId))
        return text->GetData();
    const auto* tab = static_cast<CTabLayoutUI*>(m_pm.FindControl(L"tab_main"));
    const int page = tab ? tab->GetCurSel() : 0;
    // Shared "othersUI" texts take precedence over page texts. Page 1 of "tab_main" uses the macro
    // table and other pages use their own table. Without the tab, page 0 is used, and a null
    // result leaves the control's text to the library.
    const TextTable* table = page == 1 ? &texts.macroUI : PageTextTable(texts, page);
    const CDuiString* text = table ? FindText(*table, lpstrId) : nullptr;
    return text ? text->GetData() : nullptr;
}
