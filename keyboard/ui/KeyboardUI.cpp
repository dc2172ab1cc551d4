// The keyboard page: loading, key and knob texts and marks, the knob menu,
// the key-assignment popup, the Fn row and the lock switches, and the
// dispatch of the page's notifications.
#include "keyboard/ui/KeyboardUI.h"

#include <cwchar>
#include <filesystem>

#include "keyboard/ui/PopSetWnd.h"
#include "keyboard/ui/PopTipWnd.h"
#include "macro/KeyCodes.h"
#include "platform/dui/controls/Button.h"
#include "platform/dui/controls/Combo.h"
#include "platform/dui/menu/Menu.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"
#include "uikit/Language.h"
#include "uikit/LayoutFile.h"
#include "uikit/MoreMenu.h"
#include "uikit/MsgWnd.h"
#include "uikit/OptionGroup.h"

using namespace DuiLib;

namespace {

// The text shown, and the Fn-combo row looked up, when a button has no entry in the current
// profile or a code has no known function.
constexpr const wchar_t* kUnknownKey = L"Unknown Key";

struct KnobItem {
    const wchar_t* name;
    int code;
};
// Maps knob menu rows to knob function codes. Codes 4 to 6 have no row, so KnobItemOfCode returns
// an empty name for them and the knob menu then marks no row.
constexpr KnobItem kKnobItems[] = {{L"rollup", 0}, {L"rolldn", 1}, {L"wheelup", 2},  {L"wheeldn", 3},
                                   {L"spdup", 7},  {L"spddn", 8},  {L"brightup", 9}, {L"brightdn", 10}};

bool Contains(const CDuiString& text, const wchar_t* part) {
    return text.Find(part) >= 0;
}

} // namespace

// Linear search; -1 for any name that is not a knob menu row. OnNotify and OnClick use this to
// tell menu rows from other controls.
int KnobCodeOfItem(const CDuiString& name) {
    for (const KnobItem& item : kKnobItems)
        if (name == item.name)
            return item.code;
    return -1;
}

CDuiString KnobItemOfCode(int code) {
    for (const KnobItem& item : kKnobItems)
        if (item.code == code)
            return item.name;
    return CDuiString();
}

KeyboardUI::KeyboardUI() = default;

// Closes the tip only while its window still exists, because the window may already have been
// destroyed with the main window.
KeyboardUI::~KeyboardUI() {
    if (CPopTipWnd* tip = Tip())
        tip->Close(0);
}

CPopTipWnd* KeyboardUI::Tip() const {
    // The tip goes with its window (also when the main window goes first).
    return m_pTipWnd && win::IsWindow(m_hTipWnd) ? m_pTipWnd : nullptr;
}

// Order matters here. The function table is built before LoadLayout appends its knob short names.
// The tip window is created once and kept across later Attach calls. The texts are reloaded last.
void KeyboardUI::Attach(CPaintManagerUI* pm, HWND mainWnd) {
    m_pPM = pm;
    m_hMainWnd = mainWnd;
    m_Unapplied.Bind(pm);
    m_KBFunctionTable.Build();
    if (!Tip()) {
        m_pTipWnd = new CPopTipWnd;
        m_hTipWnd =
            m_pTipWnd->Create(mainWnd, L"PopTipWnd", win::WS_POPUP, win::WS_EX_TOOLWINDOW, 0, 0, 150, 30);
        // On failure the handle is null and the pointer is dropped, so Tip() keeps returning null.
        if (!m_hTipWnd)
            m_pTipWnd = nullptr; // the window deleted itself
    }
    ReloadText();
}

void KeyboardUI::SetTextPairs(TextTable keyboard, TextTable popup) {
    m_TextPairs = std::move(keyboard);
    m_PopTextPairs = std::move(popup);
    ReloadText();
}

// Each text pair is matched case-insensitively against every key. A key with no pair keeps its
// previous text. Example: pairs ("tip","A") then ("Tip","B") leave m_Tip as "B".
void KeyboardUI::ReloadText() {
    const std::pair<const wchar_t*, CDuiString*> members[] = {
        {L"Json Warn", &m_JsonWarn},
        {L"Tip", &m_Tip},
        {L"FullKeyWarn", &m_FullKeyWarn},
        {L"maxMacroWarn", &m_MaxMacroWarn},
        {L"Error", &m_ExchangeTexts.error},
        {L"ImportErr", &m_ExchangeTexts.importErr},
        {L"ImportOtherDevice", &m_ExchangeTexts.importOtherDevice},
        {L"ExportErr", &m_ExchangeTexts.exportErr},
        {L"ApplyErr", &m_ApplyErr},
        {L"MessageOK", &m_MessageOK},
        {L"MessageCancel", &m_MessageCancel},
    };
    for (const TextPair& pair : m_TextPairs)
        for (const auto& [key, member] : members)
            if (win::EqualsNoCase(pair.key.str(), key))
                *member = pair.text; // a later duplicate wins
    // Import and export boxes get the same button captions as the page's own boxes.
    m_ExchangeTexts.messageOK = m_MessageOK;
    m_ExchangeTexts.messageCancel = m_MessageCancel;
}

CDuiString KeyboardUI::Text(const wchar_t* key) const {
    const CDuiString* text = FindText(m_TextPairs, key);
    return text ? *text : CDuiString();
}

void KeyboardUI::SetDevice(const CDuiString& devDir, const CDuiString& kbName, const CDuiString& devName,
                           std::function<hid::Handle()> writeHandle,
                           std::function<std::optional<WriteTarget>()> writeTarget) {
    m_DevDir = devDir;
    m_KBName = kbName;
    m_DevName = devName;
    m_WriteHandle = std::move(writeHandle);
    m_WriteTarget = std::move(writeTarget);
}

// Each missing layout file raises a modeless warning and is skipped, so the remaining files still
// load. Names from all the files are collected, the key file's names are also kept on their own,
// and the knob functions' short names are appended before the list is returned.
std::vector<CDuiString> KeyboardUI::LoadLayout(const CDuiString& devDir) {
    m_CtrlNames.clear();
    m_KeyCtrlNames.clear();
    for (const wchar_t* file :
         {L"/Position/KBMain.json", L"/Position/KBKey.json", L"/Position/KBlight.json"}) {
        const CDuiString path = devDir + file;
        if (!std::filesystem::exists(std::filesystem::path(win::WideToUtf8(path.str())))) {
            ShowMsgBoxModeless(m_hMainWnd, m_Tip, m_JsonWarn, m_MessageOK, m_MessageCancel);
            continue;
        }
        const std::vector<CDuiString> names = ApplyLayoutFile(m_pPM, path);
        m_CtrlNames.insert(m_CtrlNames.end(), names.begin(), names.end());
        if (std::wstring_view(file) == L"/Position/KBKey.json")
            m_KeyCtrlNames = names;
    }
    for (const auto& [code, item] : m_KBFunctionTable.m_KnobFunctions)
        m_CtrlNames.push_back(item.shortName);
    return m_CtrlNames;
}

// The reads depend on each other's order. Macro codes come before the key map, and the key table
// before the key JSON. Key texts come before positions. Macro names are resolved only after the
// keys are read. Fn defaults apply after the Fn ini. The other keys get their texts after they are
// read. The controls are set last.
void KeyboardUI::InitKBPage() {
    m_KBConfig.InitMacroCodes();
    m_KBConfig.ReadKeyMapIni(m_DevDir);
    m_KBConfig.InitKeyTable();
    m_KBConfig.ReadKeyJson(m_DevDir);
    m_KeyboardApply.ReadDevConfig(m_DevDir);
    RefreshKeyText();
    m_KBConfig.AssignKeyPositions();
    SetMacroStore(m_pMacroStore);
    m_KBConfig.ReadFnIni(m_DevDir);
    m_KBConfig.SetFnDefaults();
    m_KBConfig.ApplyFnDefaultValues();
    m_KBConfig.ReadOtherKeyJson(m_DevDir);
    RefreshOtherKeyText();
    m_KBConfig.ReadMainLedJson(ConfigPath(L"/Config/KBconfig.json"));
    SelectProfileCombo();
    RefreshKeyState();
    RefreshOtherKeyState();
    ShowLedPage();
    m_Unapplied.ShowFile(SettingsFile());
}

CDuiString KeyboardUI::ConfigPath(const wchar_t* file) const {
    return m_DevDir + file;
}

// Returns an empty path while no device directory is set.
std::filesystem::path KeyboardUI::SettingsFile() const {
    if (m_DevDir.IsEmpty())
        return {};
    return std::filesystem::path(win::WideToUtf8(ConfigPath(L"/Config/KBconfig.json").str()));
}

void KeyboardUI::SelectProfileCombo() {
    if (auto* combo = static_cast<CComboUI*>(m_pPM ? m_pPM->FindControl(L"btn_KB_SelProfile") : nullptr))
        combo->SelectItem(m_KBConfig.CurrentProfile(), false, false);
}

// Rebuilds the used-macro lists, one per profile up to kKBProfileCount; profiles beyond that are
// skipped. A macro-bound key whose macro still exists shows "M:" plus its name and records its
// code in that profile's list. A key whose macro is gone reverts to its default code and loses its
// guids.
void KeyboardUI::SetMacroStore(MacroStore* store) {
    m_pMacroStore = store;
    m_KBConfig.m_UsedMacros.assign(kKBProfileCount, {});
    for (std::size_t p = 0; p < m_KBConfig.m_ProfileKeys.size() && p < kKBProfileCount; ++p) {
        for (auto& [name, item] : m_KBConfig.m_ProfileKeys[p]) {
            if (!IsKBMacroCode(item.code))
                continue;
            const CDuiString text = MacroNameOf(item.grpGuid, item.macGuid);
            if (text == L"Macro_Null") {
                // The bound macro is gone: the key falls back to its own function.
                item.code = item.defaultCode;
                item.grpGuid = L"";
                item.macGuid = L"";
                item.showText = m_KBFunctionTable.GetName(item.defaultCode, m_KBConfig.m_ExtKeys);
            } else {
                item.showText = text;
                m_KBConfig.m_UsedMacros[p].push_back(item.code);
            }
        }
    }
}

// Returns "Macro_Null" when either guid matches nothing; SetMacroStore treats that as a deleted
// macro.
CDuiString KeyboardUI::MacroNameOf(const CDuiString& groupGuid, const CDuiString& macroGuid) const {
    for (const MacroGroup& group : Macros().m_MacroGroups)
        if (group.GrpGuid == groupGuid)
            for (const MacroInfo& macro : group.Macros)
                if (macro.MacroGuid == macroGuid)
                    return CDuiString(L"M:") + macro.MacroName;
    return L"Macro_Null";
}

// Keys bound to macros keep the "M:" text that SetMacroStore gave them.
void KeyboardUI::RefreshKeyText() {
    for (auto& profile : m_KBConfig.m_ProfileKeys)
        for (auto& [name, item] : profile)
            if (!IsKBMacroCode(item.code))
                item.showText = m_KBFunctionTable.GetName(item.code, m_KBConfig.m_ExtKeys);
}

// Lock switches get a fixed "btn_En" text. Knob buttons get the short name, which KnobText later
// turns into menu words. Every other entry gets the full function name.
void KeyboardUI::RefreshOtherKeyText() {
    for (auto& profile : m_KBConfig.m_OtherKeys) {
        for (auto& [name, item] : profile) {
            if (name == L"btn_KB_AltF4En" || name == L"btn_KB_WinAppEn" || name == L"btn_KB_AllKeyEn")
                item.text = L"btn_En";
            else if (name == L"btn_scr0" || name == L"btn_scr1")
                item.text = m_KBFunctionTable.GetShowName(item.value);
            else
                item.text = m_KBFunctionTable.GetName(item.value, m_KBConfig.m_ExtKeys);
        }
    }
}

// Returns null when the current profile has no key map or the name is not in it. The pointer
// points into the profile map and is valid only while that map is unchanged.
KBKeyItem* KeyboardUI::KeyEntry(const CDuiString& name) {
    const int p = m_KBConfig.CurrentProfile();
    if (p >= static_cast<int>(m_KBConfig.m_ProfileKeys.size()))
        return nullptr;
    auto& keys = m_KBConfig.m_ProfileKeys[static_cast<std::size_t>(p)];
    const auto found = keys.find(name);
    return found == keys.end() ? nullptr : &found->second;
}

KBOtherKeyItem* KeyboardUI::OtherKeyEntry(const CDuiString& name) {
    const int p = m_KBConfig.CurrentProfile();
    if (p >= static_cast<int>(m_KBConfig.m_OtherKeys.size()))
        return nullptr;
    auto& keys = m_KBConfig.m_OtherKeys[static_cast<std::size_t>(p)];
    const auto found = keys.find(name);
    return found == keys.end() ? nullptr : &found->second;
}

// A key is marked when its code differs from its default. Without a paint manager or a valid
// profile, nothing changes.
void KeyboardUI::RefreshKeyState() {
    const int p = m_KBConfig.CurrentProfile();
    if (!m_pPM || p >= static_cast<int>(m_KBConfig.m_ProfileKeys.size()))
        return;
    for (const auto& [name, item] : m_KBConfig.m_ProfileKeys[static_cast<std::size_t>(p)])
        if (COptionUI* key = OptionOf(m_pPM->FindControl(name)))
            key->Selected(item.code != item.defaultCode, true);
}

// After the marks are set, the Fn row is reset to F1 and its function. Each lock switch shows
// checked for any non-zero value, not for a difference from its default.
void KeyboardUI::RefreshOtherKeyState() {
    const int p = m_KBConfig.CurrentProfile();
    if (!m_pPM || p >= static_cast<int>(m_KBConfig.m_OtherKeys.size()))
        return;
    for (const auto& [name, item] : m_KBConfig.m_OtherKeys[static_cast<std::size_t>(p)])
        if (COptionUI* control = OptionOf(m_pPM->FindControl(name)))
            control->Selected(item.value != item.defaultValue, true);
    // The Fn row shows F1 first, with its function.
    if (auto* keys = static_cast<CComboUI*>(m_pPM->FindControl(L"btn_KB_SelFnKey")))
        keys->SelectItem(0, false, false);
    ShowFnKeyFunction(L"FN_F1");
    for (const wchar_t* lock : {L"btn_KB_AltF4En", L"btn_KB_WinAppEn", L"btn_KB_AllKeyEn"})
        if (auto* box = OptionOf(m_pPM->FindControl(lock)))
            if (const KBOtherKeyItem* item = OtherKeyEntry(lock))
                box->Selected(item->value != 0, false);
}

// Looks up the Fn key's value in the function table; an unknown value looks for a row named
// kUnknownKey instead. An empty item id, or no row with that name, leaves the combo's selection
// unchanged. Otherwise the first row with that name is selected.
void KeyboardUI::ShowFnKeyFunction(const CDuiString& name) {
    const KBOtherKeyItem* item = OtherKeyEntry(name);
    if (!item || !m_pPM)
        return;
    const auto found = m_KBFunctionTable.m_KeyFunctions.find(item->value);
    const CDuiString id =
        found == m_KBFunctionTable.m_KeyFunctions.end() ? CDuiString(kUnknownKey) : found->second.itemId;
    auto* combo = static_cast<CComboUI*>(m_pPM->FindControl(L"btn_KB_SelFnFunc"));
    if (id.IsEmpty() || !combo)
        return;
    for (int i = 0; i < combo->GetCount(); ++i)
        if (combo->GetItemAt(i)->GetName() == id) {
            combo->SelectItem(i, false, false);
            return;
        }
}

void KeyboardUI::HideTip() {
    if (CPopTipWnd* tip = Tip())
        tip->ShowWindow(false);
}

// The table is rebuilt first, because the key names come from it.
void KeyboardUI::OnKeyboardLayoutChanged() {
    m_KBFunctionTable.Build();
    RefreshKeyText();
}

// A "menu" notification is handled only for knob menu rows, which reuse the click path.
void KeyboardUI::OnNotify(TNotifyUI& msg) {
    const CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
    const CDuiString& type = msg.sType;
    if (type == L"mouseenter")
        ShowTip(msg.pSender);
    else if (type == L"setfocus")
        OpenColorPopup(name);
    else if (type == L"click")
        OnClick(msg.pSender);
    else if (type == L"menu" && KnobCodeOfItem(name) >= 0)
        OnClick(msg.pSender); // a knob-menu item chosen
    else if (type == L"selectchanged")
        OnSelectChanged(msg.pSender);
    else if (type == L"movevaluechanged" || type == L"valuechanged")
        OnSliderChanged(msg.pSender);
    else if (type == L"mouseleave")
        HideTip();
    else if (type == L"itemselect")
        OnItemSelect(name);
    else if (type == L"PopSetValue" || type == L"popcolor_ok" || type == L"popcolor_cancel")
        OnPopupResult(msg);
    else if (type == L"MyMenuClick")
        OnMenuCommand(msg);
}

CDuiString KeyboardUI::KnobText(const CDuiString& shortName) {
    // The knob menu's own words for the function ("knob_spdup"), else the
    // function's short name.
    const CDuiString text = LanguageText(L"KeyboardUI", L"knob_" + shortName.str());
    return text.IsEmpty() ? shortName : text;
}

// Example: a button with left 100, right 140 and top 200, and a tip of 150 by 30, gives x = 100 +
// 20 - 75 = 45 and y = 200 - 30 - 4 = 166 in client coordinates. These are then converted to
// screen coordinates.
void KeyboardUI::ShowTip(CControlUI* sender) {
    CPopTipWnd* tip = Tip();
    if (!sender || !tip || !sender->IsVisible())
        return;
    const CDuiString name = sender->GetName();
    CDuiString text;
    if (Contains(name, L"btn_scr")) {
        const KBOtherKeyItem* item = OtherKeyEntry(name);
        text = item ? KnobText(item->text) : CDuiString(kUnknownKey);
    } else if (Contains(name, L"btn_KBKey")) {
        const KBKeyItem* item = KeyEntry(name);
        text = item ? item->showText : CDuiString(kUnknownKey);
    } else {
        return;
    }
    const RECT r = sender->GetPos();
    RECT client{};
    win::GetClientRect(m_hTipWnd, &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    // Centred over the button, its bottom edge just above the button, so
    // that it covers none of the keys around it.
    POINT pt{r.left + (r.right - r.left) / 2 - width / 2, r.top - height - 4};
    win::ClientToScreen(m_hMainWnd, &pt);
    tip->ShowWindow(true, false);
    tip->SetTipText(text);
    win::MoveWindow(m_hTipWnd, pt.x, pt.y, width, height, true);
}

// The checks run in this order. Knob menu rows come first, then knob buttons, keys, the More
// button and the buttons that are ignored. btn_Cfg1 goes back to profile 0 and btn_MarkRed
// repaints the marks. Every other name goes to ApplyKBConfig.
void KeyboardUI::OnClick(CControlUI* sender) {
    if (!sender)
        return;
    const CDuiString name = sender->GetName();
    if (const int code = KnobCodeOfItem(name); code >= 0) {
        m_SelKnobCode = code;
        m_KnobChosen = true;
        SetKeyFunction();
        // The menu closes itself after a choice; close it only while it lives.
        if (m_pKnobMenu && CMenuWnd::IsMenuAlive(m_pKnobMenu))
            m_pKnobMenu->Close(1);
        m_pKnobMenu = nullptr;
        return;
    }
    if (Contains(name, L"btn_scr")) {
        if (sender->IsVisible())
            OpenKnobMenu(sender);
        return;
    }
    if (Contains(name, L"btn_KBKey")) {
        if (sender->IsVisible())
            OpenKeyPopup(sender);
        return;
    }
    if (name == L"btn_KB_More") {
        OpenMoreMenu(sender);
        return;
    }
    if (name == L"btn_Reset" || name == L"btn_Cfg2" || name == L"btn_Other")
        return;
    if (name == L"btn_Cfg1") {
        m_KBConfig.curporfile = 0;
        RefreshKeyState();
        return;
    }
    if (name == L"btn_MarkRed") {
        RefreshKeyState();
        return;
    }
    ApplyKBConfig(sender);
}

// The menu opens at the knob's bottom-left corner. If Init fails, m_pKnobMenu is cleared, so
// OnClick does not close a menu that does not exist. A knob with no entry uses code 0, so the
// "rollup" row is shown as current.
void KeyboardUI::OpenKnobMenu(CControlUI* sender) {
    m_SelKnobName = sender->GetName();
    m_KnobChosen = false;
    // The knob toggles its own mark once this click is handled: set it to the
    // opposite of what its function says, so that a menu closed without a
    // choice (Escape, a click elsewhere) leaves the mark as it was. A choice
    // sets it anew (SetKeyFunction).
    const KBOtherKeyItem* item = OtherKeyEntry(m_SelKnobName);
    if (auto* box = OptionOf(sender))
        box->Selected(!(item && item->defaultValue != item->value), false);
    const RECT r = sender->GetPos();
    POINT pt{r.left, r.bottom};
    win::ClientToScreen(m_hMainWnd, &pt);
    m_pKnobMenu = new CMenuWnd;
    if (!m_pKnobMenu->Init(nullptr, L"scroll_menu.xml", pt, m_pPM, nullptr,
                           eMenuAlignment_Left | eMenuAlignment_Top)) {
        m_pKnobMenu = nullptr;
        return;
    }
    m_pKnobMenu->ResizeMenu();
    // The knob's current function is the menu's selected row, with its mark.
    const CDuiString itemName = KnobItemOfCode(item ? item->value : 0);
    if (CMenuUI* root = m_pKnobMenu->GetMenuUI(); root && !itemName.IsEmpty())
        for (int i = 0; i < root->GetCount(); ++i) {
            const bool current = root->GetItemAt(i)->GetName() == itemName;
            if (auto* element =
                    static_cast<CMenuElementUI*>(root->GetItemAt(i)->GetInterface(L"MenuElement")))
                element->Selected(current, false);
            if (current)
                root->SelectItem(i, false, false);
        }
}

// Called when a row is chosen and also from outside through the page. m_KnobChosen is cleared
// after use, so a repeated call only resets the mark.
void KeyboardUI::SetKeyFunction() {
    KBOtherKeyItem* item = OtherKeyEntry(m_SelKnobName);
    if (!item)
        return;
    // Only a choice in the menu changes the knob; a menu closed without one
    // leaves it as it was and puts its mark back.
    if (m_KnobChosen) {
        item->value = m_SelKnobCode;
        item->text = m_KBFunctionTable.GetShowName(item->value);
        if (CPopTipWnd* tip = Tip())
            tip->SetTipText(KnobText(item->text));
        m_KnobChosen = false;
    }
    if (auto* box = OptionOf(m_pPM ? m_pPM->FindControl(m_SelKnobName) : nullptr))
        box->Selected(item->defaultValue != item->value, false);
}

// A key with no entry uses 255 both as its default code and as its current code. The HID usages
// are converted to scan codes for the popup. The pointer is cleared after ShowModal returns.
void KeyboardUI::OpenKeyPopup(CControlUI* sender) {
    const CDuiString name = sender->GetName();
    const KBKeyItem* item = KeyEntry(name);
    const CDuiString defaultText =
        item ? m_KBFunctionTable.GetName(item->defaultCode, m_KBConfig.m_ExtKeys) : CDuiString(kUnknownKey);
    m_EditCtrlName = name;
    m_pPopSet = new CPopSetWnd;
    m_pPopSet->SetTextPairs(m_PopTextPairs);
    if (!m_pPopSet->Create(m_hMainWnd, L"PopSetWnd", win::WS_POPUP | win::WS_VISIBLE, win::WS_EX_TOOLWINDOW,
                           0, 0, 800, 572)) {
        m_pPopSet = nullptr; // the window deleted itself
        return;
    }
    const int defaultCode = item ? item->defaultCode : 255;
    const int code = item ? item->code : 255;
    m_pPopSet->m_DefaultScan = static_cast<int>(HidUsageToScanCode(static_cast<std::uint32_t>(defaultCode)));
    m_pPopSet->m_CaptureScan = static_cast<int>(HidUsageToScanCode(static_cast<std::uint32_t>(code)));
    m_pPopSet->ShowAt(sender, m_KBConfig, Macros(), defaultText);
    m_pPopSet->CenterWindow();
    m_pPopSet->ShowModal();
    m_pPopSet = nullptr; // gone with its window
}

void KeyboardUI::OpenMoreMenu(CControlUI* sender) {
    ::OpenMoreMenu(m_pPM, m_hMainWnd, sender);
}

// For a colour result, the digit at the end of the edited name picks the slot: "btn_KBLed_ColVal3"
// gives slot 3. The bounds checks keep any other last character from indexing m_Colours.
void KeyboardUI::OnPopupResult(TNotifyUI& msg) {
    if (msg.sType == L"popcolor_ok") {
        const CDuiString name = m_EditCtrlName;
        if (CControlUI* button = m_pPM ? m_pPM->FindControl(name) : nullptr)
            button->SetBkColor(static_cast<DWORD>(msg.lParam));
        const wchar_t last = name.IsEmpty() ? L'x' : name.str().back();
        const int slot = last - L'0';
        if (Contains(name, L"btn_KBLed_ColVal") && slot >= 0 && slot < kKBColourSlots &&
            slot < static_cast<int>(m_KBConfig.m_Colours.size()))
            m_KBConfig.m_Colours[static_cast<std::size_t>(slot)].colour =
                static_cast<std::uint32_t>(msg.lParam);
        return;
    }
    // Only PopSetValue results of 1 or 2 go on. Both rebuild the table and the key texts; 2 only
    // puts the mark back.
    if (msg.sType != L"PopSetValue" || (msg.lParam != 1 && msg.lParam != 2))
        return;
    m_KBFunctionTable.Build();
    RefreshKeyText();
    COptionUI* key = OptionOf(m_pPM ? m_pPM->FindControl(m_EditCtrlName) : nullptr);
    if (msg.lParam == 2) {
        // The button's own toggle after the click puts the mark back.
        if (key)
            key->Selected(!key->IsSelected(), false);
        return;
    }
    const KBKeyItem* item = KeyEntry(m_EditCtrlName);
    if (!item) {
        if (CPopTipWnd* tip = Tip())
            tip->SetTipText(L"没有找到该控件");
    } else if (key) {
        // Set to the opposite of the mark: the button's own toggle when the
        // modal popup returns leaves it at code != default code.
        key->Selected(item->code == item->defaultCode, false);
    }
    // The limit is read before Close, while the popup object is still used here.
    const bool limit = m_pPopSet && m_pPopSet->MacroLimitReached();
    if (m_pPopSet)
        m_pPopSet->Close(0);
    if (limit)
        ShowMsgBoxModeless(m_hMainWnd, m_Tip, m_MaxMacroWarn, m_MessageOK, m_MessageCancel);
}

// Fn combo row i stands for "FN_F" plus i+1; for example, row 2 edits FN_F3. A chosen function
// whose row name gives a negative PopSetItemCode leaves the key unchanged.
void KeyboardUI::OnItemSelect(const CDuiString& name) {
    if (!m_pPM)
        return;
    auto* combo = static_cast<CComboUI*>(m_pPM->FindControl(name));
    if (name == L"btn_KB_SelProfile") {
        OnProfileSelect();
    } else if (name == L"btn_KB_SelFnKey" && combo) {
        ShowFnKeyFunction(CDuiString(L"FN_F" + std::to_wstring(combo->GetCurSel() + 1)));
    } else if (name == L"btn_KB_SelFnFunc" && combo && combo->GetCurSel() >= 0) {
        const int code = PopSetItemCode(combo->GetItemAt(combo->GetCurSel())->GetName());
        auto* keys = static_cast<CComboUI*>(m_pPM->FindControl(L"btn_KB_SelFnKey"));
        if (code < 0 || !keys)
            return;
        if (KBOtherKeyItem* item =
                OtherKeyEntry(CDuiString(L"FN_F" + std::to_wstring(keys->GetCurSel() + 1))))
            item->value = code;
    } else if (name == L"btn_KBLed_LedMode" && combo && combo->GetCurSel() >= 0) {
        // A name that KBLedModeOfName does not recognise keeps the previous mode, which is shown
        // again.
        const int mode = KBLedModeOfName(combo->GetItemAt(combo->GetCurSel())->GetName());
        if (mode >= 0)
            m_KBConfig.curselmode = mode;
        ShowLedMode(m_KBConfig.curselmode);
    }
}

// Example: a box that is still selected when the click arrives stores 0. Turning the all-keys lock
// on also shows its warning box.
void KeyboardUI::OnLockSwitch(const CDuiString& name, CControlUI* sender) {
    auto* box = OptionOf(sender);
    KBOtherKeyItem* item = OtherKeyEntry(name);
    if (!box || !item)
        return;
    // The click arrives before the box toggles: the new value is the opposite.
    item->value = box->IsSelected() ? 0 : 1;
    if (name == L"btn_KB_AllKeyEn" && item->value == 1)
        ShowMsgBoxModeless(m_hMainWnd, m_Tip, m_FullKeyWarn, m_MessageOK, m_MessageCancel);
}

// Names not handled by OnClick end up here; an unmatched name does nothing. Symmetry takes the
// opposite of the box's state for the same reason as the lock switches.
void KeyboardUI::ApplyKBConfig(CControlUI* sender) {
    const CDuiString name = sender->GetName();
    if (name == L"btn_KB_apply")
        ApplyAll();
    else if (name == L"btn_KB_AltF4En" || name == L"btn_KB_WinAppEn" || name == L"btn_KB_AllKeyEn")
        OnLockSwitch(name, sender);
    else if (Contains(name, L"chk_KBLed_ColEn"))
        ToggleColorSlot(name);
    else if (name == L"Chk_KBLed_SymnetryVal")
        if (COptionUI* box = OptionOf(sender))
            m_KBConfig.issysmetry = !box->IsSelected();
}
