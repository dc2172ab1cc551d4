// Languages of the main window: loading a language file, switching the
// running window to it, and the text lookup of the UI library.
#include "platform/win/Window.h"
#include "shell/K317MainWnd.h"
#include "shell/WindowLanguage.h"
#include "uikit/BrislingMessages.h"

using namespace DuiLib;

void CK317MainWnd::LoadLanguageTexts(const std::filesystem::path& file) {
    CurrentLanguage() = LanguageTexts::Load(file);
}

void CK317MainWnd::SwitchLanguage(int index) {
    m_nCurLanguage = index;
    CurrentLanguage() = LoadLanguage(index);
    const LanguageTexts& texts = CurrentLanguage();
    const WindowLanguageTarget target{
        m_pm, m_hWnd, m_bShutDown ? nullptr : &m_Tray, this, brisling::WM_TRAY_NOTIFY, kMainIconResource};
    ApplyLanguageToWindow(target, texts, [&] {
        m_pMacroPage->LoadLanguageText(index, texts);
        m_pMousePage->SetLanguageTexts(texts);
    });
    // The device bar's hint is a message text the skin's ids do not reach.
    if (CControlUI* hint = m_pm.FindControl(L"Choose_first"))
        hint->SetText(LanguageText(L"Mouse", L"Choose_first"));
}

LPCTSTR CK317MainWnd::QueryControlText(LPCTSTR lpstrId, LPCTSTR) {
    if (!lpstrId)
        return nullptr;
    const LanguageTexts& texts = CurrentLanguage();
    if (const CDuiString* text = FindText(texts.othersUI, lpstrId))
        return text->GetData();
    const auto* tab = static_cast<CTabLayoutUI*>(m_pm.FindControl(L"tab_main"));
    if (tab && tab->GetCurSel() == 1) {
        if (const CDuiString* text = FindText(texts.macroUI, lpstrId))
            return text->GetData();
    } else if (m_DevicePageOpen) {
        if (const CDuiString* text = FindText(texts.mouseUI, lpstrId))
            return text->GetData();
    }
    return nullptr;
}
