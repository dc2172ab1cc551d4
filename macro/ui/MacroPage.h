// The macro editor page of Brisling's main window (behind the tab "btn_Mac";
// Wrenfold shows it too): the macro groups and their macros as a two-level
// tree, the steps of the selected macro, the device keys it is bound to,
// its loop options and the random delay of software playback. The page has
// no window of its own; it drives the main window's controls and owns the
// macro store. Its commands (buttons, menus, step popups, recording) live
// in MacroPageCommands.cpp, MacroPageSteps.cpp and MacroPageRecording.cpp;
// the step popups in MacroStepPopups.h.
//
// Everything runs on the UI thread.
//
// The page keeps the file and what it shows in step: every change is
// saved at once (atomically); when a save cannot be made, the store goes
// back to what the file holds (only the records the change touched are
// kept for that, MacroStoreUndo), the tree and the steps are shown again
// from it and the user is told. Tree nodes are tied to their group and macro by
// position and GUID, never by name alone; menu commands act on the node
// the menu was opened on.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "macro/MacroStore.h"
#include "macro/MacroStoreUndo.h"
#include "macro/RandomDelay.h"
#include "macro/ui/MacroRowSteps.h"
#include "platform/dui/UIlib.h"
#include "uikit/ContainerAttributes.h"
#include "uikit/DevicePages.h"

class MacroPromptsMsgBox;

// A binding's profile label as the device pages name the profile
// ("MouseProfile2" shows as the mouse page's "Profile 2", "KBProfile2" as the
// keyboard page's); another label shows as it is.
DuiLib::CDuiString BindingProfileText(const DuiLib::CDuiString& label);

// Tags of the tree nodes.
inline constexpr int kGroupNodeTag = 1;
inline constexpr int kMacroNodeTag = 2;
// Step popup modes (and insert positions).
inline constexpr int kInsertBefore = 0;
inline constexpr int kInsertAfter = 1;
inline constexpr int kEditStep = 255;
// The step limits the page checks before it offers an insertion.
inline constexpr int kMacroPageStepLimit = 200;

class MacroPage : public IMacroPage {
public:
    MacroPage();
    ~MacroPage() override;
    MacroPage(const MacroPage&) = delete;
    MacroPage& operator=(const MacroPage&) = delete;

    // ---- called by the main window
    void Init(DuiLib::CPaintManagerUI* pm, DuiLib::HWND mainWnd) override;
    void LoadLanguageText(int languageIndex, const LanguageTexts& texts) override;
    void Notify(DuiLib::TNotifyUI& msg) override;
    int OnRecordKey(DuiLib::UINT message, DuiLib::WPARAM virtualKey, DuiLib::LPARAM scanCode) override;
    bool IsRecording() const override { return m_bRecording != 0; }
    void CancelRecord() override;
    void OnMainWindowMouse(DuiLib::UINT message, DuiLib::CControlUI* underCursor, bool& handled) override;
    void ReloadMacros() override;
    void OnMacroSaveFailed() override;
    void OnInputLanguageChange() override;
    void OnRawMouseButtons(DuiLib::UINT buttonFlags) override;
    // The one store of the program: the device pages bind keys on it.
    MacroStore* GetMacroStore() override { return &m_Store; }

    // Shows the current macro's bindings, loop option and steps.
    void RefreshStepList();
    // Checks the random-delay edits (a left press outside them).
    void ApplyRandomDelayEdit();

    // ---- state (tests, the main window)
    MacroStore& Store() { return m_Store; }
    int SelectedGroup() const { return m_SelGroup; }
    int SelectedMacro() const { return m_SelMacro; }
    int InsertPosition() const { return m_InsertPos; }
    const std::vector<MacroStepView>& StepRows() const { return m_StepRows; }
    RandomDelayBounds LastRandomDelay() const { return m_LastDelay; }
    const std::vector<DuiLib::CDuiString>& LayoutControlNames() const { return m_CtrlNames; }

private:
    // A group or macro as a node shows it: its position and GUID.
    struct NodeRef {
        int group = -1;
        int macro = -1; // -1: the group itself
        DuiLib::CDuiString groupGuid;
        DuiLib::CDuiString macroGuid;
    };

    // ---- MacroPage.cpp: set-up, texts, dispatch, random delay
    void LoadLayout();
    void ApplyRandomDelaySettings();
    void ShowBox(const DuiLib::CDuiString& text);
    int AskBox(const DuiLib::CDuiString& text);
    bool IsEncrypted(int group) const;
    bool RefuseEncrypted(int group);
    // After a store operation: true when it saved. A save that failed after
    // the store changed puts the store back (the file still holds that
    // state), shows the tree and steps again and tells the user.
    bool Committed(bool saved, MacroStoreUndo& undo);
    template <class T> T* Find(const wchar_t* name) const {
        return m_pm ? static_cast<T*>(m_pm->FindControl(name)) : nullptr;
    }
    void SetVisible(const wchar_t* name, bool visible) const;
    void SetEnabled(const wchar_t* name, bool enabled) const;
    void SetText(const wchar_t* name, const DuiLib::CDuiString& text) const;
    void SetSelected(const wchar_t* name, bool selected) const;
    void ShowLoopOptions(bool visible) const;
    void ShowRepeatCountIdle() const;
    void OnRepeatCountCommit();
    void OnRepeatCountTyped();

    // ---- MacroPageTree.cpp: tree, selection, renaming
    // The group rows; each group's macro rows are made by AddMacroRows
    // when the group is first opened or one of its macros is looked up
    // (MacroNode).
    void BuildGroupTree();
    // A group of more than MacroRowSteps::kRowsPerTurn macros gets its rows
    // over several turns of the loop (m_RowSteps), a smaller one at once.
    void AddMacroRows(DuiLib::CTreeNodeUI& groupNode);
    // Makes the group's rows anew from the store, all at once.
    void AddMacroRowsAtOnce(DuiLib::CTreeNodeUI& groupNode);
    // The row of a macro: built from its skin now (height null), or when it
    // is first shown, with that height.
    DuiLib::CTreeNodeUI* MacroRow(const MacroInfo& macro, const int* height);
    // The skin of the nodes of the kind `tag`, read once.
    DuiLib::CDialogBuilder& NodeBuilder(int tag);
    // A node of the kind `tag` showing `name`, built from its skin.
    DuiLib::CTreeNodeUI* CreateTreeNode(int tag, const DuiLib::CDuiString& name);
    // The same, its row built from the skin when it is first shown; it
    // takes the row's height now.
    DuiLib::CTreeNodeUI* CreateTreeNodeWhenShown(int tag, const DuiLib::CDuiString& name, int height);
    void NameNode(DuiLib::CTreeNodeUI& node, int tag, const DuiLib::CDuiString& name);
    DuiLib::CTreeNodeUI* GroupNode(int group) const;
    DuiLib::CTreeNodeUI* MacroNode(int group, int macro) const;
    std::optional<NodeRef> RefOf(DuiLib::CTreeNodeUI* node) const;
    // The current position of what a reference named (its GUID moves with
    // it); nothing when it is gone.
    std::optional<NodeRef> Resolve(const NodeRef& ref) const;
    void InsertGroupNode(int group, const DuiLib::CDuiString& name);
    void InsertMacroNode(int group, int macro, const DuiLib::CDuiString& name);
    void SelectNode(DuiLib::CTreeNodeUI* node);
    void OnTreeSelect();
    // No macro selected: no steps, bindings or loop options.
    void ShowGroupOnly();
    void OpenTreeMenu(DuiLib::CTreeNodeUI* node);
    void OpenRenameEdit();
    // Ends a rename with what the edit (the page's or the node's) holds.
    void CommitRename(DuiLib::CControlUI* edit);
    void CloseRenameEdit();

    // ---- MacroPageSteps.cpp: step list, popups, step commands
    void ClearStepList();
    void AddStepRow(const MacroStepView& step, int index);
    void ShowStepRow(DuiLib::CControlUI* row, const MacroStepView& step, bool editedImages);
    void RefreshBindings();
    void OpenInsertMenu();
    void OpenStepPopup(const MacroStepView& step, int mode);
    void OnStepPopupResult(const DuiLib::TNotifyUI& msg);
    void EditStepRow(DuiLib::CControlUI* sender);
    void DeleteStep();
    void OnInsertMenuItem(const DuiLib::CDuiString& item);
    int SelectedRow() const;
    void SelectRow(int row);

    // ---- MacroPageCommands.cpp: clicks, menus, groups and macros
    void OnClick(const DuiLib::CDuiString& name, DuiLib::CControlUI* sender);
    void OnMenuClick(const DuiLib::TNotifyUI& msg);
    void OnMenuCommand(const DuiLib::CDuiString& item);
    void AddNewGroup();
    void AddNewMacro();
    void DeleteGroup(const NodeRef& ref);
    void DeleteMacro(const NodeRef& ref);
    void ResetAllMacros();
    // Imports a group file (protected: the password-protected one) after
    // the group `ref` names, and shows and selects the new group.
    void ImportGroup(bool protectedFile, const std::optional<NodeRef>& ref);
    void SetLoopMode(int mode);
    void ToggleRandomDelay();
    bool HasBindings(const MacroInfo& macro) const;

    // ---- MacroPageRecording.cpp
    void ToggleRecord(DuiLib::CControlUI* button);
    void StopRecord(bool byButton);
    void AppendRecordedRow();

    // ---- members
    std::vector<DuiLib::CDuiString> m_CtrlNames;
    CContainerAttributes m_Layout;
    MacroStore m_Store{EditionProfile::Of(CurrentEdition())};
    std::shared_ptr<MacroPromptsMsgBox> m_Prompts;
    DuiLib::CTreeNodeUI* m_pRenameNode = nullptr;
    std::optional<NodeRef> m_RenameRef;
    DuiLib::CDuiString m_strNewMacro, m_strJsonWarn, m_strTip, m_strRecordWarn, m_strNewGroup, m_strExceed,
        m_strSelMacro, m_strDelMacro, m_strSelWarn, m_strSelOne, m_strNullWarn, m_strMacroRecord,
        m_strMessageCancel, m_strMessageOK, m_strIsEncrypted, m_strSaveFailed, m_strSaveFailedKept,
        m_strResetAsk, m_strResetFailed;
    DuiLib::CPaintManagerUI* m_pm = nullptr;
    DuiLib::HWND m_hMainWnd = nullptr;
    std::optional<NodeRef> m_MenuRef; // the node the last tree menu was opened on
    std::uint8_t m_bRecording = 0;
    int m_LanguageIndex = 0;
    int m_SelMacro = -1;
    int m_SelGroup = 0;
    RandomDelayBounds m_LastDelay;
    TextTable m_PageTexts;  // [Macro]
    TextTable m_PopupTexts; // [MacroPopUI]
    DuiLib::CTreeViewUI* m_pTree = nullptr;
    // The group and macro node skins, each read once and built from for
    // every node of its kind.
    std::unique_ptr<DuiLib::CDialogBuilder> m_NodeBuilders[2];
    // The rows of a large group being made; declared after the tree's
    // builders, so it goes first (it may still hold a row of its own).
    MacroRowSteps m_RowSteps;
    std::vector<MacroStepView> m_StepRows;
    DuiLib::CListUI* m_pStepList = nullptr;
    int m_InsertPos = 255;

    // The step popup that is open: its mode and the record its result
    // points to (results of anything else are refused).
    int m_PopupMode = -1;
    const MacroStepView* m_pPopupStep = nullptr;
};
