// Brisling's side of the languages: its pages' texts and the table of the
// page that shows.
#include "shell/K317MainWnd.h"

using namespace DuiLib;

void CK317MainWnd::ApplyPageTexts(int index, const LanguageTexts& texts) {
    m_pMacroPage->LoadLanguageText(index, texts);
    m_pMousePage->SetLanguageTexts(texts);
}

void CK317MainWnd::AfterLanguageApplied() {
    // The device bar's hint is a message text the skin's ids do not reach.
    if (CControlUI* hint = m_pm.FindControl(L"Choose_first"))
        hint->SetText(LanguageText(L"Mouse", L"Choose_first"));
}

// Every page but the macro page is the mouse page: its texts answer whether
// or not a device is open, so that a start without a device shows words,
// not text ids, behind the "no device" cover.
const TextTable* CK317MainWnd::PageTextTable(const LanguageTexts& texts, int) const {
    return &texts.mouseUI;
}
