/*
 * Runs Brisling's settings window: windowinit reads the [Set] flags of Set.ini into members, and
 * each option click writes Set.ini (for the start options also the autostart entry) before the
 * member changes, so the members hold what is stored. When a write fails, kOptionNotKept is posted
 * to the window, which after the click resets the options from the members and shows the cause.
 * Language changes and update checks go to the parent window, whose answer says whether they took
 * effect. A device click sets the main window's selection through m_Links; a posted kDeviceChosen
 * then rebuilds the grid and runs the progress window.
 */
#include "shell/Setting.h"

#include "core/Edition.h"
#include "core/Log.h"
#include "platform/dui/controls/Combo.h"
#include "platform/win/Autostart.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Profile.h"
#include "platform/win/ProgramPaths.h"
#include "platform/win/Shell.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"
#include "shell/K317MainWnd.h"
#include "shell/StartupRules.h"
#include "shell/WindowLanguage.h"
#include "uikit/BrislingMessages.h"
#include "uikit/FileErrorText.h"
#include "uikit/MsgWnd.h"

using namespace DuiLib;

namespace {

// Reads an integer from [Set] of the program folder's Set.ini; an absent key reads as 0, the
// default passed here.
int ReadSetFlag(const wchar_t* key) {
    return win::GetPrivateProfileInt(L"Set", key, 0, win::ProgramPath(kSetIni));
}

// Writes the value as decimal text. On failure it logs the key with the cause and returns false.
// The cause is read through error, so callers must pass a string.
bool WriteSetFlag(const wchar_t* key, int value, std::string* error) {
    if (win::WritePrivateProfileString(L"Set", key, std::to_wstring(value), win::ProgramPath(kSetIni), error))
        return true;
    LogError(("cannot write [Set] " + win::WideToUtf8(key) + ": " + *error).c_str());
    return false;
}

} // namespace

Setting::Setting() = default;

// The text lookup is cleared only while it still points at this window, so a lookup that another
// window has set since stays in place.
Setting::~Setting() {
    // The text lookups must not reach a window that is gone.
    if (CResourceManager::GetInstance()->GetTextQueryInterface() == this)
        CResourceManager::GetInstance()->SetTextQueryInterface(nullptr);
    // The native window may already be gone, for example after Close; IsWindow keeps DestroyWindow
    // from being called on a stale handle.
    if (m_hWnd && win::IsWindow(m_hWnd))
        win::DestroyWindow(m_hWnd);
}

// The resource manager asks for texts by control id. The answer comes from the [OthersUI] table
// loaded at InitWindow or after a language change. A null id or an id missing from the table gives
// nullptr.
LPCTSTR Setting::QueryControlText(LPCTSTR lpstrId, LPCTSTR) {
    if (!lpstrId)
        return nullptr;
    const CDuiString* text = FindText(m_OthersUI, lpstrId);
    return text ? text->GetData() : nullptr;
}

// The table is filled before the window registers itself, so the queries made by ReloadText
// already find their texts.
void Setting::InitWindow() {
    m_OthersUI = CurrentLanguage().othersUI;
    CResourceManager::GetInstance()->SetTextQueryInterface(this);
    CResourceManager::GetInstance()->ReloadText();
}

// A missing control is ignored. The static cast means the named control has to be an option
// control.
void Setting::SelectOption(const wchar_t* name, bool selected) {
    if (auto* option = static_cast<COptionUI*>(m_pm.FindControl(name)))
        option->Selected(selected, true);
}

// Making the window topmost and then not topmost raises it above the other windows without leaving
// it pinned there; the flags keep its position and size.
void Setting::BringToFront() {
    constexpr UINT kKeep = win::SWP_NOMOVE | win::SWP_NOSIZE;
    win::SetWindowPos(m_hWnd, win::HWND_TOPMOST, 0, 0, 0, 0, kKeep);
    win::SetWindowPos(m_hWnd, win::HWND_NOTOPMOST, 0, 0, 0, 0, kKeep);
}

// Any nonzero stored value counts as set, so "2" reads as on. Language stays a number, which
// ShowLanguage turns into a code.
void Setting::ReadFlags() {
    m_DpiPopEn = ReadSetFlag(L"DpiPopEn") != 0;
    m_AutomaticallyOpenEn = ReadSetFlag(L"AutomaticallyOpenEn") != 0;
    m_AutomaticallyHideEn = ReadSetFlag(L"AutomaticallyHideEn") != 0;
    m_OverallLightControlEn = ReadSetFlag(L"OverallLightControlEn") != 0;
    m_PlayEn = ReadSetFlag(L"PlayEn") != 0;
    m_nLanguage = ReadSetFlag(L"Language");
}

// Runs once the skin's controls exist. The red point marks an available update, taken from
// m_bUpdate as set by the creator. The phone option is hidden on every edition.
void Setting::OnWindowInit() {
    ReadFlags();
    SelectOption(L"opt_play", m_PlayEn);
    if (CControlUI* point = m_pm.FindControl(L"setting_red_point"))
        point->SetVisible(m_bUpdate != 0);
    ShowLanguage();
    ShowStartOptions();
    SelectOption(L"opt_dpipopck", m_DpiPopEn);
    if (CControlUI* phone = m_pm.FindControl(L"opt_phone"))
        phone->SetVisible(false);
    // Wrenfold's window chooses its devices in its own row and plays no
    // macros in software: no device page, no play option.
    if (IsWrenfold())
        for (const wchar_t* name : {L"opt_hard", L"row_play"})
            if (CControlUI* option = m_pm.FindControl(name))
                option->SetVisible(false);
}

// A notification without a sender gets an empty name. Every notification still reaches the base
// class after this window's own handling.
void Setting::Notify(TNotifyUI& msg) {
    const CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
    if (msg.sType == L"windowinit")
        OnWindowInit();
    else if (msg.sType == L"itemselect" && name == L"btn_language")
        OnLanguageSelected();
    else if (msg.sType == L"click")
        OnControlClick(name);
    WindowImplBase::Notify(msg);
}

// The combo's items are named by language code. When no item matches the code, the current
// selection is left as it is.
void Setting::ShowLanguage() {
    auto* combo = static_cast<CComboUI*>(m_pm.FindControl(L"btn_language"));
    if (!combo)
        return;
    // A language whose file is not shipped is shown in English: the list
    // names the language shown.
    const std::wstring code = LanguageCodeOf(ShownLanguage(m_nLanguage));
    for (int i = 0; i < combo->GetCount(); ++i)
        if (combo->GetItemAt(i)->GetName() == code.c_str()) {
            // The language in use is shown, not chosen again.
            combo->SelectItem(i, false, false);
            break;
        }
}

// SendMessage is synchronous, so the code's buffer stays valid while the parent reads it. A 0
// answer means the language was not changed; the parent then fills cause through a second message.
void Setting::OnLanguageSelected() {
    auto* combo = static_cast<CComboUI*>(m_pm.FindControl(L"btn_language"));
    if (!combo || combo->GetCurSel() < 0)
        return;
    const CDuiString code = combo->GetItemAt(combo->GetCurSel())->GetName();
    if (win::SendMessage(win::GetParent(m_hWnd), brisling::WM_CHANGE_LANGUAGE,
                         reinterpret_cast<WPARAM>(code.GetData()), 0) == 0) {
        // Set.ini keeps the language in use, and so does the list.
        std::string cause;
        win::SendMessage(win::GetParent(m_hWnd), brisling::WM_LANGUAGE_NOT_KEPT,
                         reinterpret_cast<WPARAM>(&cause), 0);
        NotKept(L"settings_language_not_saved", cause);
        return;
    }
    // The language number is read back from Set.ini, not from the combo, so m_nLanguage holds what
    // was stored.
    m_nLanguage = ReadSetFlag(L"Language");
    // The main window has switched the texts: show them here too.
    m_OthersUI = CurrentLanguage().othersUI;
    CResourceManager::GetInstance()->SetTextQueryInterface(this);
    CResourceManager::GetInstance()->ReloadText();
    win::InvalidateRect(m_hWnd, nullptr, true);
}

// Names are matched in order. The btn_display and link_ branches match a substring anywhere in the
// name, so the exact names tested before them win.
void Setting::OnControlClick(const CDuiString& name) {
    if (name == L"btn_close") {
        Close();
    } else if (name == L"opt_routine") {
        // Opening the general tab shows the start and DPI options from the members again.
        m_nLanguage = ReadSetFlag(L"Language");
        SelectOption(L"opt_automaticallyOpen", m_AutomaticallyOpenEn);
        SelectOption(L"opt_automaticallyHide", m_AutomaticallyHideEn);
        SelectOption(L"opt_dpipopck", m_DpiPopEn);
    } else if (name == L"opt_hard") {
        BuildDeviceGrid();
    } else if (name == L"opt_more") {
        SelectOption(L"opt_lightmode", m_OverallLightControlEn);
    } else if (name == L"opt_about") {
        if (CControlUI* point = m_pm.FindControl(L"setting_about_red_point"))
            point->SetVisible(m_bUpdate != 0);
    } else if (name.Find(L"btn_display") >= 0) {
        OnDeviceButton(name);
    } else if (name == L"opt_automaticallyOpen") {
        OnAutomaticallyOpen();
    } else if (name == L"opt_automaticallyHide") {
        OnAutomaticallyHide();
    } else if (name == L"opt_dpipopck") {
        ToggleSetFlag(L"DpiPopEn", m_DpiPopEn);
        BringToFront();
    } else if (name == L"opt_play") {
        ToggleSetFlag(L"PlayEn", m_PlayEn);
        BringToFront();
    } else if (name == L"opt_lightmode") {
        ToggleSetFlag(L"OverallLightControlEn", m_OverallLightControlEn);
        BringToFront();
    } else if (name.Find(L"link_") >= 0) {
        const std::wstring target =
            win::GetPrivateProfileString(L"Set", name.str(), L"", win::ProgramPath(kSetIni));
        // Only web addresses are opened, by the desktop's browser.
        if (!win::OpenWebAddress(target))
            LogInfo((L"link not opened: " + name.str()).c_str());
    } else if (name == L"btn_update") {
        // The window stays open when the updater could not be started: the
        // user has just been told so and is still in the settings.
        if (win::SendMessage(win::GetParent(m_hWnd), brisling::WM_CHECK_UPDATE, 1, 0) != 0)
            Close();
    }
}

// Writes !flag, which is 0 or 1: a stored 2 is written as 0. The member changes only after the
// write succeeds. Otherwise the option, already toggled by its click, is reset through NotKept.
void Setting::ToggleSetFlag(const wchar_t* key, int& flag) {
    std::string error;
    if (!WriteSetFlag(key, !flag, &error)) {
        NotKept(L"settings_not_saved", error);
        return;
    }
    flag = !flag;
}

// m_NotKept holds only the latest text. If two failures come before the posts are handled, both
// boxes show the second cause.
void Setting::NotKept(const wchar_t* textKey, const std::string& cause) {
    m_NotKept = FillText(LanguageText(L"OthersUI", textKey).str(), {FileErrorCause(cause)});
    // After the click: the option has toggled itself by then.
    win::PostMessage(m_hWnd, kOptionNotKept, 0, 0);
}

// Every option and the language list are reset from the members, which still hold what is stored,
// and then the box gives the cause.
void Setting::OnOptionNotKept() {
    ShowLanguage();
    ShowStartOptions();
    SelectOption(L"opt_dpipopck", m_DpiPopEn);
    SelectOption(L"opt_play", m_PlayEn);
    SelectOption(L"opt_lightmode", m_OverallLightControlEn);
    ShowMsgBox(m_hWnd, LanguageText(L"OthersUI", L"msg_caption"), CDuiString(m_NotKept), 0, CDuiString(),
               CDuiString());
}

// Start hidden can be changed only while start with the desktop is set.
void Setting::ShowStartOptions() {
    SelectOption(L"opt_automaticallyOpen", m_AutomaticallyOpenEn);
    if (CControlUI* hide = m_pm.FindControl(L"opt_automaticallyHide"))
        hide->SetEnabled(m_AutomaticallyOpenEn != 0);
    SelectOption(L"opt_automaticallyHide", m_AutomaticallyHideEn);
}

// Steps run in order: autostart entry, then AutomaticallyOpenEn, then AutomaticallyHideEn. Turning
// start off also clears hide: open 1, hide 1 becomes open 0, hide 0 with the entry removed.
// Turning it on keeps the old hide value.
void Setting::OnAutomaticallyOpen() {
    const int open = !m_AutomaticallyOpenEn;
    const int hide = open ? m_AutomaticallyHideEn : 0;
    if (CControlUI* option = m_pm.FindControl(L"opt_automaticallyHide")) {
        option->SetEnabled(open != 0);
        if (!open)
            SelectOption(L"opt_automaticallyHide", false);
    }
    // The entry's name comes from Set.ini on each click; when the key is absent it is empty.
    const std::wstring softName =
        win::GetPrivateProfileString(L"Set", L"SoftName", L"", win::ProgramPath(kSetIni));
    const std::filesystem::path program = win::CurrentProgramPath();
    std::string error;
    if (win::SetAutoStart(open != 0, softName, hide != 0, program, &error) == 0) {
        // The entry is as it was: so are the option and Set.ini.
        LogError(("SetAutoStart Error: " + error).c_str());
        NotKept(open ? L"settings_autostart_not_written" : L"settings_autostart_not_removed", error);
        return;
    }
    // The rollback restores the entry from the old members. Its result is not checked, and it
    // passes no error string.
    if (!WriteSetFlag(L"AutomaticallyOpenEn", open, &error)) {
        // Set.ini keeps the old choice: the entry follows it again.
        win::SetAutoStart(m_AutomaticallyOpenEn != 0, softName, m_AutomaticallyHideEn != 0, program);
        NotKept(L"settings_not_saved", error);
        return;
    }
    m_AutomaticallyOpenEn = open;
    BringToFront();
    if (!WriteSetFlag(L"AutomaticallyHideEn", hide, &error)) {
        // Start with the desktop is saved; start hidden keeps its stored value.
        NotKept(L"settings_not_saved", error);
        return;
    }
    m_AutomaticallyHideEn = hide;
    BringToFront();
}

void Setting::OnAutomaticallyHide() {
    const std::wstring softName =
        win::GetPrivateProfileString(L"Set", L"SoftName", L"", win::ProgramPath(kSetIni));
    const std::filesystem::path program = win::CurrentProgramPath();
    const int hide = !m_AutomaticallyHideEn;
    std::string error;
    if (win::SetAutoStart(true, softName, hide != 0, program, &error) == 0) {
        LogError(("SetAutoStart Error: " + error).c_str());
        NotKept(L"settings_autostart_not_written", error);
        return;
    }
    if (!WriteSetFlag(L"AutomaticallyHideEn", hide, &error)) {
        win::SetAutoStart(true, softName, m_AutomaticallyHideEn != 0, program);
        NotKept(L"settings_not_saved", error);
        return;
    }
    m_AutomaticallyHideEn = hide;
    BringToFront();
}

// Needs the present devices and the device table. A missing SelDevice means no device is shown
// selected (-1). Indices outside the table are skipped. Each button's name, btn_display<d>, is
// what OnDeviceButton matches.
void Setting::BuildDeviceGrid() {
    auto* grid = static_cast<CContainerUI*>(m_pm.FindControl(L"setting_layout_device"));
    if (!grid || !m_Links.m_PresentDevs || !m_Links.m_QorDeive)
        return;
    grid->RemoveAll();
    const std::vector<DevEntry>& entries = *m_Links.m_QorDeive;
    const int selected = m_Links.SelDevice ? *m_Links.SelDevice : -1;
    for (const auto& row : DeviceBarRows(*m_Links.m_PresentDevs)) {
        auto* line = new CHorizontalLayoutUI;
        // Sizes and paddings are halved, so an entry 120 wide gives a button 60 wide. A row is
        // half the first entry's height, or 50 when the table is empty.
        line->SetFixedHeight(entries.empty() ? 50 : entries.front().Height / 2);
        grid->Add(line);
        for (int d : row) {
            if (d < 0 || d >= static_cast<int>(entries.size()))
                continue;
            const DevEntry& entry = entries[static_cast<std::size_t>(d)];
            auto* button = new CButtonUI;
            button->SetName(CDuiString(L"btn_display" + std::to_wstring(d)));
            const std::wstring icons = win::ProgramPathW(kIconFolder);
            // The selected device shows its hot picture.
            const CDuiString& normal = d == selected ? entry.HotImage : entry.NormalImage;
            button->SetNormalImage((icons + normal.str()).c_str());
            button->SetHotImage((icons + entry.HotImage.str()).c_str());
            button->SetPushedImage((icons + entry.PushedImage.str()).c_str());
            button->SetFixedWidth(entry.Width / 2);
            button->SetFixedHeight(entry.Height / 2);
            button->SetPadding(
                RECT{entry.Padding[0] / 2, entry.Padding[1] / 2, entry.Padding[2] / 2, entry.Padding[3] / 2});
            button->SetVisible(true);
            button->SetCursor(32649); // IDC_HAND
            button->SetToolTip(entry.UITextName);
            line->Add(button);
        }
    }
}

// Needs all three links. On a match the previous selection moves to oldDevice. kDeviceChosen is
// posted even when no device matched.
void Setting::OnDeviceButton(const CDuiString& name) {
    if (!m_Links.m_PresentDevs || !m_Links.SelDevice || !m_Links.oldDevice)
        return;
    for (int d : *m_Links.m_PresentDevs)
        if (name == CDuiString(L"btn_display" + std::to_wstring(d))) {
            *m_Links.oldDevice = *m_Links.SelDevice;
            *m_Links.SelDevice = d;
        }
    // The grid is rebuilt once the click is over: the clicked button is
    // one of the controls the rebuild deletes.
    m_ChosenButton = name;
    win::PostMessage(m_hWnd, kDeviceChosen, 0, 0);
}

// The rebuild shows the new selection's hot picture. The progress window lives on this stack and
// runs modally. If it cannot be created, the main window is not told to switch.
void Setting::OnDeviceChosen() {
    BuildDeviceGrid();
    settingDevChangeProgress progress(m_ChosenButton);
    if (!progress.Create(m_hWnd, L"settingDevChangeProgress", 0x96C80000, 0))
        return;
    progress.CenterWindow();
    progress.ShowModal();
}

// bHandled starts false, so messages not handled here go on to the base class. Every message
// handled here answers 0.
LRESULT Setting::HandleCustomMessage(UINT uMsg, WPARAM, LPARAM, bool& bHandled) {
    bHandled = false;
    if (uMsg == win::WM_CLOSE) {
        if (HWND main = brisling::FindMainWindow())
            win::PostMessage(main, brisling::WM_RESET_SUMMARY, 0, 0);
        // The window's own handling closes it.
    } else if (uMsg == kDeviceChosen) {
        OnDeviceChosen();
        bHandled = true;
    } else if (uMsg == kOptionNotKept) {
        OnOptionNotKept();
        bHandled = true;
    } else if (uMsg == WM_SETTING_PHONE) {
        if (CControlUI* phone = m_pm.FindControl(L"opt_phone"))
            phone->SetVisible(false);
        bHandled = true;
    }
    return 0;
}

// Closing at windowinit ends the modal loop almost as soon as it starts. The main window reads the
// SelDevice that OnDeviceButton has already set.
void settingDevChangeProgress::Notify(TNotifyUI& msg) {
    if (msg.sType == L"windowinit") {
        // The main window selects the device of SelDevice when the message
        // arrives; this window is done.
        if (HWND main = brisling::FindMainWindow())
            win::PostMessage(main, brisling::WM_CLICKDEVICE, 0, 0);
        Close();
    }
    WindowImplBase::Notify(msg);
}
