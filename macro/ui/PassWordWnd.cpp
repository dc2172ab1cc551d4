/*
 * A modal password prompt that, while open, answers every control text lookup and hands that role
 * back when it goes. InitWindow saves the resource manager's current text source and puts itself
 * in its place. RestoreTextQuery hands the role back, from OnFinalMessage and again from the
 * destructor. Each edit change copies the typed text into m_Password and hides the tip. Confirm
 * decrypts the SetDecrypt file into the caller's string and closes with kPasswordOk only on
 * success; otherwise the tip shows and the window stays open.
 */
#include "macro/ui/PassWordWnd.h"

#include <algorithm>

#include "macro/ui/MacroStepPopups.h"
#include "platform/win/Text.h"

using namespace DuiLib;

PassWordWnd::PassWordWnd() = default;

PassWordWnd::~PassWordWnd() {
    // The typed password does not outlive the window.
    std::wstring cleared(static_cast<std::size_t>(m_Password.GetLength()), L'\0');
    m_Password = cleared.c_str();
    RestoreTextQuery();
}

void PassWordWnd::RestoreTextQuery() {
    // Text lookups go back to whoever answered them before.
    CResourceManager* resources = CResourceManager::GetInstance();
    // The role is handed back only while this window still holds it, so a source set later is not
    // displaced and the second call is a no-op.
    if (resources->GetTextQueryInterface() == this) {
        resources->SetTextQueryInterface(m_pPreviousQuery);
        resources->ReloadText();
    }
}

void PassWordWnd::SetDecrypt(const std::string& filePath, std::string* result, unsigned codePage) {
    // Nothing is checked here; a null `result` makes every Confirm fail and show the tip.
    m_FilePath = filePath;
    m_pResult = result;
    m_CodePage = codePage;
}

void PassWordWnd::OnFinalMessage(HWND hWnd) {
    // Restores the text source before delete this.
    RestoreTextQuery();
    WindowImplBase::OnFinalMessage(hWnd);
    delete this;
}

void PassWordWnd::InitWindow() {
    m_Texts = CurrentLanguage().macroPopUI;
    CResourceManager* resources = CResourceManager::GetInstance();
    // The previous source is saved before this window takes over.
    m_pPreviousQuery = resources->GetTextQueryInterface();
    resources->SetTextQueryInterface(this);
    resources->ReloadText();
}

LPCTSTR PassWordWnd::QueryControlText(LPCTSTR lpstrId, LPCTSTR) {
    return MacroPopupText(m_Texts, lpstrId);
}

void PassWordWnd::ShowTip(bool visible) {
    if (CControlUI* tip = m_pm.FindControl(L"label_tip"); tip && tip->IsVisible() != visible)
        tip->SetVisible(visible);
}

void PassWordWnd::Confirm() {
    // On failure the window stays open with the tip shown, and the next edit change hides it
    // again.
    if (m_pResult &&
        m_Decryptor.DecryptFileWithTypedPassword(std::filesystem::path(m_FilePath), *m_pResult,
                                                 m_Password.str(), m_CodePage)) {
        Close(kPasswordOk);
        return;
    }
    ShowTip(true);
}

void PassWordWnd::Notify(TNotifyUI& msg) {
    const CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
    if (msg.sType == L"click") {
        if (name == L"btn_close") {
            Close(kPasswordClosed);
        } else if (name == L"btn_ok") {
            Confirm();
        } else if (name == L"btn_cancel") {
            Close(kPasswordCancel);
        } else if (name == L"check_show") {
            // The click comes before the box toggles: ticked now means
            // masked after the click.
            auto* box = static_cast<CCheckBoxUI*>(msg.pSender);
            if (auto* edit = static_cast<CEditUI*>(m_pm.FindControl(L"edit_pwd")))
                edit->SetPasswordMode(box->GetCheck());
        }
    } else if (msg.sType == L"textchanged" && name == L"edit_pwd") {
        ShowTip(false);
        // The typed text is copied on every change, so Confirm uses the latest entry.
        m_Password = msg.pSender->GetText();
    } else if (msg.sType == L"return" && name == L"edit_pwd") {
        // Enter in the edit is the OK button.
        Confirm();
    }
}
