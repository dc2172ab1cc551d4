// Languages of the main window: loading a language file, switching the
// running window to it, and the text lookup of the UI library.
#include "platform/win/Window.h"
#include "shell/K317MainWnd.h"
#include "shell/uikit/BrislingMessages.h"

#include <system_error>
#include <utility>

using namespace DuiLib;

namespace {

constexpr int kSkinFonts = 100;
constexpr const wchar_t* kTrayIconFile = L"./res/Home/logo.png";
// Tooltips of the caption buttons, by [OthersUI] key.
constexpr std::pair<const wchar_t*, const wchar_t*> kToolTips[] = {
    {L"btn_set", L"tip_settings"}, {L"btn_min", L"tip_minimise"}, {L"btn_close", L"tip_close"}};

// The language file of a number; a language the program does not ship
// falls back to English.
std::filesystem::path LanguagePath(int index) {
    std::filesystem::path file(LanguageFileFor(index));
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
        file = LanguageFileFor(-1);
    return file;
}

} // namespace

void CK317MainWnd::LoadLanguageTexts(const std::filesystem::path& file) {
    CurrentLanguage() = LanguageTexts::Load(file);
}

void CK317MainWnd::SwitchLanguage(int index) {
    m_nCurLanguage = index;
    LoadLanguageTexts(LanguagePath(index));
    const LanguageTexts& texts = CurrentLanguage();

    win::SetWindowText(m_hWnd, texts.windowName.str());
    if (!m_bShutDown) {
        m_Tray.DeleteTrayIcon();
        m_Tray.CreateTrayIcon(m_hWnd, kMainIconResource, texts.windowName, brisling::WM_TRAY_NOTIFY);
        m_Tray.SetIcon(kTrayIconFile);
    }

    m_pMacroPage->LoadLanguageText(index, texts);
    m_pMousePage->SetLanguageTexts(texts);

    CResourceManager::GetInstance()->SetTextQueryInterface(this);
    CResourceManager::GetInstance()->ReloadText();
    for (const auto& [name, key] : kToolTips)
        if (CControlUI* control = m_pm.FindControl(name))
            if (const CDuiString* text = FindText(texts.othersUI, key))
                control->SetToolTip(*text);

    for (const ControlWidth& record : texts.controls) {
        CControlUI* control = m_pm.FindControl(record.name);
        if (!control)
            continue;
        const std::wstring& type = record.type.str();
        if ((type == L"option" || type == L"button" || type == L"edit") && record.width != 0) {
            control->SetFixedWidth(record.width);
        } else if (type == L"label") {
            if (record.width != 0) {
                control->SetFixedWidth(record.width);
            } else {
                const RECT rc = control->GetPos();
                const SIZE size = control->EstimateSize(SIZE{rc.right - rc.left, rc.bottom - rc.top});
                control->SetFixedWidth(size.cx);
                control->SetPos(RECT{rc.left, rc.top, rc.left + size.cx, rc.top + size.cy});
            }
        }
    }
    for (const wchar_t* name : {L"HLayout_Edit_Time", L"bindkey_num_layout"}) {
        if (CControlUI* control = m_pm.FindControl(name)) {
            const RECT rc = control->GetPos();
            control->SetFloat(true);
            control->SetPos(rc);
        }
    }
    if (!texts.fontName.IsEmpty()) {
        for (int id : m_pm.GetFontIds()) {
            if (id < 0 || id >= kSkinFonts)
                continue;
            TFontInfo* font = m_pm.GetFontInfo(id);
            font->sFontName = texts.fontName;
            m_pm.RebuildFont(font);
        }
    }
    m_pm.NeedUpdate();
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
