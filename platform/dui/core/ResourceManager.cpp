/*
 * Keeps a single process-wide table of texts and a process-wide lookup interface. GetText tries
 * the owner window's lookup, then the process-wide interface, then the table, returning null when
 * none knows the id; ResolveText falls back to the id. ReloadText passes every control of every
 * registered paint manager back through this lookup and asks each window to update.
 */
#include "platform/dui/core/ResourceManager.h"

#include "platform/dui/core/Container.h"
#include "platform/dui/core/PaintManager.h"

namespace DuiLib {

CResourceManager* CResourceManager::GetInstance() {
    // Created on first call and kept until the process exits.
    static CResourceManager instance;
    return &instance;
}

void CResourceManager::AddText(LPCTSTR id, LPCTSTR text) {
    // Adding an id again replaces its earlier text.
    m_texts[CDuiString(id)] = CDuiString(text);
}

LPCTSTR CResourceManager::GetText(LPCTSTR id, LPCTSTR type, const CPaintManagerUI* owner) {
    if (!id || !*id)
        return nullptr;
    // The owner's lookup is used only while that paint manager is still alive.
    IQueryControlText* own = owner && CPaintManagerUI::IsAlive(owner) ? owner->GetTextQuery() : nullptr;
    if (own) {
        if (LPCTSTR text = own->QueryControlText(id, type ? type : L""))
            return text;
    }
    // The process-wide interface is skipped when it is the owner's own, so it is not asked twice.
    if (m_pQuerypInterface && m_pQuerypInterface != own) {
        if (LPCTSTR text = m_pQuerypInterface->QueryControlText(id, type ? type : L""))
            return text;
    }
    auto it = m_texts.find(CDuiString(id));
    return it == m_texts.end() ? nullptr : it->second.GetData();
}

CDuiString CResourceManager::ResolveText(LPCTSTR id, LPCTSTR type, const CPaintManagerUI* owner) {
    LPCTSTR text = GetText(id, type, owner);
    // With no text found the id itself is shown, or an empty string for a null id.
    return CDuiString(text ? text : (id ? id : L""));
}

void CResourceManager::ReloadText() {
    for (CPaintManagerUI* pm : CPaintManagerUI::GetPaintManagers()) {
        CControlUI* root = pm->GetRoot();
        if (!root)
            continue;
        // The callback returns null so the search never stops early; each control it reaches
        // reloads its text.
        root->FindControl(
            [](CControlUI* c, LPVOID) -> CControlUI* {
                c->ReloadText();
                return nullptr;
            },
            nullptr, UIFIND_ALL);
        // The window is marked for update so changed texts are laid out and painted again.
        pm->NeedUpdate();
    }
}

} // namespace DuiLib
