// The key-assignment popup of the keyboard page: the user chooses what one
// key does: its default function, another keyboard key captured from the
// keyboard, a macro of the macro store, a special, media, system or
// lighting function, or nothing. Apply writes the choice straight into the
// key entry of the page's settings record (and the macro counts of the
// page's store) and reports WM_POPSET_VALUE (2, 1) to the parent; Cancel and
// Close report (2, 2) and close the popup.
//
// Key capture goes through the key-capture service (keys delivered to our
// own windows only) while the keyboard-key field is pressed; the popup
// removes the capture when capture ends and when it goes, and gives the UI
// library's text lookup back to whoever had it before.
#pragma once

#include <cstdint>

#include "keyboard/KBConfigData.h"
#include "keyboard/KBFunctionTable.h"
#include "macro/MacroStore.h"
#include "platform/dui/window/WindowImplBase.h"
#include "uikit/Language.h"

// The popup's tab for a key: 0 default, 1 keyboard key, 2 macro, 3 special,
// 4 media, 5 system, 6 lighting, 7 disabled.
int PopSetTabOf(int code, int defaultCode);

// The function code in an item name of the form "ItemValue0xE9_lightMode"
// (the hexadecimal number from position 9); -1 when there is none.
int PopSetItemCode(const DuiLib::CDuiString& itemName);

class CPopSetWnd : public DuiLib::WindowImplBase {
public:
    CPopSetWnd();
    ~CPopSetWnd() override;

    void SetTextPairs(TextTable texts) { m_TextPairs = std::move(texts); }
    // Set by the opener before ShowAt.
    int m_DefaultScan = 0;
    int m_CaptureScan = 0;

    // Fills the popup for the key button `key` of the current profile of
    // `config`; `config` and `store` are the page's and must outlive the popup.
    void ShowAt(DuiLib::CControlUI* key, KBConfigData& config, MacroStore& store,
                const DuiLib::CDuiString& defaultText);
    // Set when a macro could not be assigned because 20 are in use.
    bool MacroLimitReached() const { return m_MacroLimit; }

    DuiLib::LPCTSTR QueryControlText(DuiLib::LPCTSTR lpstrId, DuiLib::LPCTSTR lpstrType) override;

protected:
    DuiLib::LPCTSTR GetWindowClassName() const override { return L"PopSetWnd"; }
    DuiLib::CDuiString GetSkinFile() override { return DuiLib::CDuiString(L"popset.xml"); }
    void InitWindow() override;
    void Notify(DuiLib::TNotifyUI& msg) override;
    win::LRESULT HandleCustomMessage(win::UINT uMsg, win::WPARAM wParam, win::LPARAM lParam,
                                     bool& bHandled) override;
    void OnFinalMessage(DuiLib::HWND hWnd) override;

private:
    void FillMacroLists();
    void FillMacros(int group);
    void Preselect();
    void StartCapture();
    void StopCapture();
    void TakeCapturedKey(int scan);
    void Apply();
    void AssignMacro();
    void ReleaseMacro(KBKeyItem& entry);
    void Report(int result);
    MacroInfo* FindMacro(const DuiLib::CDuiString& groupGuid, const DuiLib::CDuiString& macroGuid);
    std::vector<int>& UsedMacros();

    TextTable m_TextPairs;
    DuiLib::CControlUI* m_pKey = nullptr;
    KBConfigData* m_pConfig = nullptr;
    MacroStore* m_pStore = nullptr;
    DuiLib::CDuiString m_KeyName;
    DuiLib::CDuiString m_DefaultText;
    int m_DefaultCode = 0;
    int m_Code = 0;
    DuiLib::CDuiString m_KeyboardText; // the keyboard-key choice
    int m_KeyboardCode = 0;
    DuiLib::CDuiString m_GrpGuid, m_MacGuid;
    bool m_Capturing = false;
    bool m_HasMacro = false;
    bool m_MacroLimit = false;
    int m_CaptureId = -1;
    bool m_QueryTaken = false;
    DuiLib::IQueryControlText* m_PreviousQuery = nullptr;
};
