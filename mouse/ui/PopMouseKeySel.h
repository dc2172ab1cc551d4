// The key-selection popup: a small window that offers the key panel's
// choice (a function page, an item of its list or a macro from two drop
// lists, Apply and Cancel) for one key button and reports the result to its
// parent window with WM_POPSET_VALUE (wParam 1; lParam 1 after a commit, 2
// after Cancel). Brisling keeps one for the life of its main window and
// assigns keys through the key panel instead; Wrenfold's mouse page opens
// one next to the clicked key. The window deletes itself when it closes.
#pragma once

#include <cstdint>
#include <vector>

#include "macro/MacroStore.h"
#include "mouse/MouseConfigData.h"
#include "platform/dui/UIlib.h"
#include "uikit/Language.h"

class PopMouseKeySel : public DuiLib::WindowImplBase {
public:
    PopMouseKeySel() = default;
    ~PopMouseKeySel() override;

    // The layout file's folder: the layout is <folder>/Position/MouseKeySel.json.
    // Without one the popup reads ./res/MouseDock/MouseKeySel.json.
    void SetBaseFolder(const DuiLib::CDuiString& folder) { m_BaseFolder = folder; }
    // Texts of controls whose text is a language id (the page's pairs).
    void SetLanguagePairs(TextTable pairs) { m_LanguagePairs = std::move(pairs); }
    // Makes the popup the text-query interface while it lives and shows its
    // texts. Ids it has no pair for are answered by the interface it took
    // over, so the windows behind it keep their texts; that one answers
    // again once the popup has gone.
    void TakeTextQuery();
    // Binds the popup to a key button of the current profile of the loaded
    // settings: opens the page of the key's function and selects its entry.
    // The settings, the store and the button outlive the binding.
    void Bind(DuiLib::CControlUI* keyButton, MouseConfigData& config, MacroStore& store);

    // Commits the choice of the open page into the key entry; returns the
    // text shown on the button, empty when nothing was stored.
    DuiLib::CDuiString Commit();
    // The control names the layout file dressed.
    const std::vector<DuiLib::CDuiString>& LayoutControlNames() const { return m_CtrlNames; }

    DuiLib::LPCTSTR GetWindowClassName() const override { return L"PopSetWnd"; }
    void InitWindow() override;
    void Notify(DuiLib::TNotifyUI& msg) override;
    DuiLib::LPCTSTR QueryControlText(DuiLib::LPCTSTR lpstrId, DuiLib::LPCTSTR lpstrType) override;

protected:
    DuiLib::CDuiString GetSkinFile() override { return L"PopMouseKeySel.xml"; }
    DuiLib::LRESULT OnSysCommand(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                 bool& bHandled) override;
    void OnFinalMessage(DuiLib::HWND hWnd) override;

private:
    void GiveBackTextQuery();
    DuiLib::CDuiString EntryName() const;
    MouseKeyRecord* Entry();
    void SelectMacro(const MouseKeyRecord& entry);
    void FillMacroCombo(int group, int selected);
    void Report(int result);

    std::uint8_t m_Ready = 0; // "itemselect" counts only when 1
    int m_BoundGroup = 0;
    int m_BoundMacro = 0;
    std::vector<DuiLib::CDuiString> m_CtrlNames;
    TextTable m_LanguagePairs;
    DuiLib::IQueryControlText* m_PreviousQuery = nullptr; // the interface taken over
    std::uint8_t m_MacroBoundAtStart = 0;
    MacroStore* m_Store = nullptr;
    MouseConfigData* m_Config = nullptr;
    DuiLib::CControlUI* m_KeyButton = nullptr;
    DuiLib::CDuiString m_BaseFolder;
};
