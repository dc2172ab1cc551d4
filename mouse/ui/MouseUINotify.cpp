// The notifications the main window hands the page: those of the page's
// controls, the clicks on them, and "PopSetValue" and "popcolor_ok" built
// from the key panel's and the colour picker's results.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/Edition.h"
#include "mouse/ui/MousePageHelpers.h"
#include "mouse/ui/MouseUI.h"
#include "platform/win/Debug.h"
#include "platform/win/Profile.h"
#include "platform/win/ProgramPaths.h"
#include "platform/win/Shell.h"
#include "platform/win/Window.h"
#include "uikit/MoreMenu.h"
#include "uikit/MsgWnd.h"

using namespace DuiLib;

namespace {

// A name made of the prefix and one digit from 0 to `last`.
bool IsNumbered(const std::wstring& name, std::wstring_view prefix, wchar_t last) {
    return name.size() == prefix.size() + 1 && name.compare(0, prefix.size(), prefix) == 0 &&
           name.back() >= L'0' && name.back() <= last;
}

bool IsDpiSwitch(const std::wstring& name) {
    return IsNumbered(name, L"chk_MouseAdv_PDIEn", L'5');
}

template <class T> T* FindControl(CPaintManagerUI* pm, const std::wstring& name, const wchar_t* iface) {
    CControlUI* control = pm ? pm->FindControl(name.c_str()) : nullptr;
    return control ? static_cast<T*>(control->GetInterface(iface)) : nullptr;
}

void SetMarkImages(COptionUI* mark, const CDuiString& image) {
    mark->SetSelectedImage(image);
    mark->SetPushedImage(image);
    mark->SetHotImage(image);
}

void SetKeyTextColours(COptionUI* button, DWORD colour) {
    button->SetSelectedTextColor(colour);
    button->SetHotTextColor(colour);
    button->SetPushedTextColor(colour);
}

const std::filesystem::path kPageSetIni = "./res/Set.ini";

bool IsColourButton(const std::wstring& name) {
    return IsNumbered(name, L"btn_MouseAdv_Color", L'5') || IsNumbered(name, L"btn_MouseLed_ColVal", L'6');
}

// The colour picker's result tag of the mouse page.
constexpr int kMouseColourTarget = 1;

// Clicks Wrenfold's page does not take: the sound-reactive lighting, the
// background light, the lighting-mode button and the key marks (a key is
// chosen by its button).
bool IsBrislingOnlyClick(const std::wstring& name) {
    return name == L"SoundOpt" || name == L"check_mouseBk" || name == L"check_sound" ||
           name == L"btn_MouseLed_LedModeBut" || name.find(L"btn_MouseKey_Mark") != std::wstring::npos;
}

} // namespace

// The panel fills its function lists at binding, so their rows' names are
// not in the layout file: anything inside the panel's area is the panel's.
bool MouseUI::InKeyPanel(const CControlUI* control) const {
    const CControlUI* area = m_pm ? m_pm->FindControl(L"ver_mousekeysel") : nullptr;
    for (const CControlUI* c = control; c && area; c = c->GetParent())
        if (c == area)
            return true;
    return false;
}

void MouseUI::OnNotify(TNotifyUI& msg) {
    const CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
    const std::wstring& text = name.str();
    // Wrenfold's page has no key panel: keys are assigned in the
    // key-selection popup, which reports through "PopSetValue".
    const bool wrenfold = IsWrenfold();
    if (!wrenfold && (msg.sType == L"Combina_KeyDown" || msg.sType == L"Combina_KeyUp")) {
        if (m_pKeyPanel)
            m_pKeyPanel->ShowRecordKey(static_cast<std::uint32_t>(msg.wParam),
                                       static_cast<std::uint32_t>(msg.lParam),
                                       msg.sType == L"Combina_KeyDown" ? 256 : 257);
        return;
    }
    // Every notification of the key panel's controls is the panel's alone.
    if (!wrenfold && !text.empty() &&
        (std::find(m_KeySelCtrlNames.begin(), m_KeySelCtrlNames.end(), name) != m_KeySelCtrlNames.end() ||
         InKeyPanel(msg.pSender))) {
        if (m_pKeyPanel)
            m_pKeyPanel->Notify(msg);
        return;
    }
    if (msg.sType == L"setfocus") {
        if (IsColourButton(text))
            OpenColourPicker(name);
    } else if (msg.sType == L"mouseenter") {
        // Wrenfold: the pointer over a key button lights its mark.
        if (wrenfold && text.rfind(kMouseKeyPrefix, 0) == 0)
            if (auto* mark = FindControl<COptionUI>(
                    m_pm, L"btn_MouseKey_Mark" + text.substr(std::wstring_view(kMouseKeyPrefix).size()),
                    L"Option");
                mark && mark->IsVisible())
                mark->Selected(true, false);
    } else if (msg.sType == L"mouseleave") {
        SelectKeyButton(name);
    } else if (msg.sType == L"click") {
        OnMousePageClick(msg.pSender);
    } else if (msg.sType == L"selectchanged") {
        OnSelectChanged(msg.pSender);
    } else if (msg.sType == L"movevaluechanged" || msg.sType == L"valuechanged") {
        OnValueChanged(msg.pSender);
    } else if (msg.sType == L"MyMenuClick") {
        OnMouseMenu(msg.pSender, msg);
    } else if (msg.sType == L"itemselect") {
        if (wrenfold)
            OnWrenfoldItemSelect(msg.pSender);
        else
            OnItemSelect(msg.pSender);
    } else if (msg.sType == L"PopSetValue" || msg.sType == L"popcolor_ok") {
        OnPopupResult(msg);
    }
}

// Wrenfold's profile box and list of lighting effects.
void MouseUI::OnWrenfoldItemSelect(CControlUI* control) {
    const CDuiString name = control ? control->GetName() : CDuiString();
    if (name == L"btn_Mouse_SelProfile") {
        auto* combo = static_cast<CComboUI*>(control->GetInterface(L"Combo"));
        if (combo && combo->GetCurSel() >= 0 && combo->GetCurSel() < kMouseProfiles) {
            CloseKeyPopup(true); // it shows the key of the profile left
            m_MouseConfig.CurProfile = combo->GetCurSel();
            ShowProfileKeyTexts();
        }
    } else if (name == L"btn_MouseLed_LedMode") {
        auto* list = static_cast<CListUI*>(control->GetInterface(L"List"));
        const int mode = list ? list->GetCurSel() : -1;
        if (mode >= 0 && mode < kLedModeCount) {
            m_MouseConfig.CurSelMode = mode;
            ApplyLedModeControls(mode);
        }
    }
}

void MouseUI::OpenColourPicker(const CDuiString& name) {
    if (CControlUI* temp = m_pm ? m_pm->FindControl(L"btn_Mouse_Temp") : nullptr)
        temp->SetFocus();
    m_ColourTarget = name;
    m_ControlState.deviceFolder = m_DevicePath;
    if (!IsWrenfold()) {
        ShowColorPopup(m_ControlState.deviceFolder, m_pm, m_hMainWnd, name);
        return;
    }
    // Wrenfold's picker opens at a fixed place over the main window.
    const RECT place = ColourPickerPlace(m_hMainWnd);
    ShowColorPopup(m_ControlState.deviceFolder, m_pm, m_hMainWnd, name, kMouseColourTarget, &place);
}

void MouseUI::OnMousePageClick(CControlUI* sender) {
    if (!sender)
        return;
    const CDuiString name = sender->GetName();
    const std::wstring& text = name.str();
    if (IsWrenfold() && IsBrislingOnlyClick(text))
        return;
    if (text == L"lab_Mouse") {
        return;
    } else if (text == L"btn_Mouse_Apply") {
        OnApplyClick();
    } else if (text == L"SoundOpt") {
        OnSoundOptionClick();
    } else if (text == L"green_light") {
        m_MouseConfig.BLedForCfgEn = 0;
    } else if (text == L"ledforcfgEn") {
        m_MouseConfig.BLedForCfgEn = 1;
    } else if (text == L"check_mouseBk") {
        ToggleBackgroundLight();
    } else if (text == L"check_sound") {
        ToggleSoundRunning();
    } else if (text == L"btn_Mouse_TempButn") {
        LoadModelFromPage();
    } else if (text.find(L"btn_MouseKey_Click") != std::wstring::npos ||
               text.find(L"btn_MouseKey_Mark") != std::wstring::npos) {
        SelectKeyForEdit(sender, name);
    } else if (text == L"btn_MouseLed_LedModeBut") {
        ToggleLedModeList();
    } else if (IsDpiSwitch(text)) {
        ToggleDpiLevel(name);
    } else if (IsNumbered(text, L"chk_MouseLed_ColEn", L'6')) {
        ToggleLedColourSlot(text);
    } else if (text == L"Chk_MouseLed_SymnetryVal") {
        ToggleSymmetry(sender);
    } else if (text == L"btn_MouseAdv_Sysproperties") {
        // The desktop's own mouse settings, by a fixed program and
        // arguments (the button is hidden where the desktop has none).
        if (!win::OpenMouseSettings())
            win::OutputDebugStringA("no mouse settings program could be started\n");
    } else if (text == L"btn_Mouse_More") {
        OpenMoreMenu(sender);
    }
}

void MouseUI::OnSoundOptionClick() {
    if (m_pSoundWave && m_pSoundWave->HasAudioMixer()) {
        SetSoundMode(0);
        return;
    }
    // No audio output: the option's own toggle after this click leaves it
    // as it was (normal lighting), and the user is told why.
    if (auto* option = FindControl<COptionUI>(m_pm, L"SoundOpt", L"Option"))
        option->Selected(true, true);
    CloseDropDowns(); // nothing of the page stays open over the box
    ShowMsgBox(m_hMainWnd, m_Texts.tip, m_Texts.soundWarn, 0, m_Texts.messageOK, m_Texts.messageCancel);
}

void MouseUI::ToggleBackgroundLight() {
    auto* box = FindControl<COptionUI>(m_pm, L"check_mouseBk", L"Option");
    CControlUI* key = m_pm ? m_pm->FindControl(L"gif_key2") : nullptr;
    CControlUI* light = m_pm ? m_pm->FindControl(L"gif_light2") : nullptr;
    CControlUI* label = m_pm ? m_pm->FindControl(L"label_mouseBk") : nullptr;
    if (!box || !key || !light || !label)
        return;
    // The click comes before the box toggles: selected now means switching off.
    const bool on = !box->IsSelected();
    const CDuiString picture = PreviewPicture(on);
    key->SetBkImage(picture);
    light->SetBkImage(picture);
    label->SetText(on ? m_Texts.mouseBkText2 : m_Texts.mouseBkText);
    if (!win::WritePrivateProfileString(L"Set", L"isCheckMouseBk", on ? L"1" : L"0",
                                        win::ProgramPath(kPageSetIni)))
        win::OutputDebugStringA("Set.ini: isCheckMouseBk not written\n");
}

void MouseUI::ToggleSoundRunning() {
    auto* box = FindControl<COptionUI>(m_pm, L"check_sound", L"Option");
    if (!box)
        return;
    if (!box->IsSelected()) {
        m_MouseConfig.CurStartFlag = true;
        StartSoundWave();
        return;
    }
    m_MouseConfig.CurStartFlag = false;
    if (m_pSoundWave) {
        m_pSoundWave->SetPaintManager(m_pm);
        m_pSoundWave->SendLightSettings();
    }
}

void MouseUI::ToggleLedColourSlot(const std::wstring& name) {
    auto* box = FindControl<COptionUI>(m_pm, name, L"Option");
    const int slot = name.back() - L'0';
    if (!box || slot < 0 || slot >= kMouseLedColours)
        return;
    const std::optional<bool> toggled =
        ToggleKeepingOneOn(m_MouseConfig.ColList, kMouseLedColours, static_cast<std::size_t>(slot), *box);
    if (!toggled)
        return; // at least one colour stays on
    const bool on = *toggled;
    if (CControlUI* colour = m_pm->FindControl((L"btn_MouseLed_ColVal" + std::to_wstring(slot)).c_str()))
        colour->SetEnabled(on);
}

void MouseUI::ToggleSymmetry(CControlUI* sender) {
    auto* box = static_cast<COptionUI*>(sender->GetInterface(L"Option"));
    if (box)
        m_MouseConfig.IsSymmetry = !box->IsSelected();
}

void MouseUI::OpenMoreMenu(CControlUI* sender) {
    // The menu deletes itself when it closes; only a menu still alive is
    // closed here, so it is never freed twice.
    if (m_pMoreMenu && CMenuWnd::IsMenuAlive(m_pMoreMenu))
        m_pMoreMenu->Close();
    m_pMoreMenu = ::OpenMoreMenu(m_pm, m_hMainWnd, sender);
}

void MouseUI::OnPopupResult(TNotifyUI& msg) {
    if (msg.sType == L"popcolor_ok") {
        OnColourChosen(static_cast<DWORD>(msg.lParam));
        return;
    }
    // The panel committed (1): the selected button shows the function the
    // current profile now holds. Cancelled (2): the panel closes. Wrenfold's
    // popup closes on either.
    if (IsWrenfold() && (msg.lParam == 1 || msg.lParam == 2))
        CloseKeyPopup(false); // the popup's own notification is still running
    if (msg.lParam == 1) {
        if (!m_pSelKeyButton)
            return;
        const MouseKeyList& keys =
            m_MouseConfig.KeyLists[static_cast<std::size_t>(m_MouseConfig.CurProfile & 3)];
        const auto entry = keys.find(m_pSelKeyButton->GetName());
        if (entry != keys.end()) {
            m_pSelKeyButton->SetText(entry->second.Caption);
            // A key that takes a macro keeps the name its row showed before;
            // one that takes a function has no other name than its own.
            const std::pair<int, std::wstring> at{m_MouseConfig.CurProfile & 3, entry->first.str()};
            if (entry->second.GrpGuid.IsEmpty())
                m_BoundKeyNames.erase(at);
            else if (IsWrenfold() && !m_KeyCaptionAtOpen.IsEmpty() &&
                     entry->second.Caption != m_KeyCaptionAtOpen && m_KeyCaptionAtOpen.Find(L"M:") != 0 &&
                     m_KeyCaptionAtOpen.Find(L"C:") != 0)
                m_BoundKeyNames[at] = m_KeyCaptionAtOpen;
        }
    } else if (msg.lParam == 2 && !IsWrenfold()) {
        ShowKeyPanel(false);
    }
}

void MouseUI::SelectKeyButton(CDuiString name) {
    if (!m_pm)
        return;
    if (IsWrenfold()) {
        // The marks lit by the pointer go out.
        for (int i = 0; i < kMouseUiKeys; ++i)
            if (auto* mark = FindControl<COptionUI>(m_pm, L"btn_MouseKey_Mark" + std::to_wstring(i), L"Option");
                mark && mark->IsVisible())
                mark->Selected(false, false);
        return;
    }
    CControlUI* area = m_pm->FindControl(L"ver_mousekeysel");
    const bool editing = area && area->IsVisible();
    for (int i = 0; i < kMouseUiKeys; ++i) {
        auto* mark = FindControl<COptionUI>(m_pm, L"btn_MouseKey_Mark" + std::to_wstring(i), L"Option");
        if (!mark)
            continue;
        auto* twin = FindControl<COptionUI>(m_pm, L"btn_MouseKey2_Mark" + std::to_wstring(i), L"Option");
        if (editing && mark->IsVisible() && i == m_SelKeyIndex) {
            const CDuiString image = static_cast<std::size_t>(i) < m_MarkImages.size()
                                         ? m_MarkImages[static_cast<std::size_t>(i)]
                                         : mark->GetSelectedImage();
            SetMarkImages(mark, image);
            mark->Selected(true, false);
        } else if (editing && !mark->IsVisible()) {
            continue;
        } else {
            // The unselected look is the twin's of the second key page;
            // without that twin the mark keeps its images.
            if (twin)
                SetMarkImages(mark, twin->GetSelectedImage());
            mark->Selected(false, false);
        }
    }
    for (int i = 0; i < kMouseUiKeys; ++i) {
        auto* button = FindControl<COptionUI>(m_pm, L"btn_MouseKey_Click" + std::to_wstring(i), L"Option");
        if (!button || !button->IsVisible())
            continue;
        auto* twin = FindControl<COptionUI>(m_pm, L"btn_MouseKey2_Click" + std::to_wstring(i), L"Option");
        if (editing && i == m_SelKeyIndex) {
            SetKeyTextColours(button, m_SelKeyColour);
            button->Selected(false, false);
            button->Selected(true, false);
        } else {
            if (twin)
                SetKeyTextColours(button, twin->GetSelectedTextColor());
            button->Selected(false, false);
        }
    }
    // The pointer over a mark lights its button, and over a button its mark.
    const std::wstring& text = name.str();
    const auto checkPartner = [&](std::wstring_view own, std::wstring_view partner) {
        if (text.find(own) == std::wstring::npos || text.size() < own.size())
            return;
        auto* other = FindControl<COptionUI>(m_pm, std::wstring(partner) + text.substr(own.size()), L"Option");
        if (other && other->IsVisible())
            other->Selected(true, false);
    };
    checkPartner(L"btn_MouseKey_Mark", L"btn_MouseKey_Click");
    checkPartner(L"btn_MouseKey_Click", L"btn_MouseKey_Mark");
}

void MouseUI::CloseDropDowns() {
    if (CControlUI* list = m_pm ? m_pm->FindControl(L"btn_MouseLed_LedMode") : nullptr;
        list && list->IsVisible() && !IsWrenfold())
        list->SetVisible(false);
}

void MouseUI::OnMainWindowMouse(UINT message, CControlUI* underCursor, bool&) {
    if (message != win::WM_LBUTTONDOWN || IsWrenfold() || !m_pm)
        return;
    CControlUI* list = m_pm->FindControl(L"btn_MouseLed_LedMode");
    if (!list || !list->IsVisible())
        return;
    // A press on the list (its rows, its scroll bar) or on its button
    // leaves it to them; anywhere else closes it.
    for (CControlUI* c = underCursor; c; c = c->GetParent())
        if (c == list || c->GetName() == L"btn_MouseLed_LedModeBut")
            return;
    list->SetVisible(false);
}

void MouseUI::ToggleLedModeList() {
    auto* list = static_cast<CListUI*>(m_pm ? m_pm->FindControl(L"btn_MouseLed_LedMode") : nullptr);
    if (!list)
        return;
    if (list->IsVisible()) {
        list->SetVisible(false);
        return;
    }
    list->SetVisible(true);
    // The first showing marks the current lighting mode.
    if (!m_LedListOpened) {
        list->SelectItem(m_MouseConfig.CurSelMode, false, false);
        m_LedListOpened = 1;
    }
}

void MouseUI::OnColourChosen(DWORD colour) {
    CControlUI* button = m_pm ? m_pm->FindControl(m_ColourTarget) : nullptr;
    if (!button)
        return;
    if (SelectedDeviceKind() == 4 && !IsWrenfold())
        if (auto* label = static_cast<CLabelUI*>(button->GetInterface(L"Label")))
            label->SetTextColor(colour);
    button->SetBkColor(colour);
    const std::wstring& text = m_ColourTarget.str();
    const int index = text.back() - L'0';
    const std::wstring rest = text.substr(0, text.size() - 1);
    const int rgb = static_cast<int>(colour & 0xFFFFFF);
    if (rest == L"btn_MouseAdv_Color" && index >= 0 && index < kMouseDpiLevels) {
        m_MouseConfig.DpiList.resize(kMouseDpiLevels);
        m_MouseConfig.DpiList[static_cast<std::size_t>(index)].Colour = rgb;
    } else if (rest == L"btn_MouseLed_ColVal" && index >= 0 && index < kMouseLedColours) {
        m_MouseConfig.ColList.resize(kMouseLedColours);
        m_MouseConfig.ColList[static_cast<std::size_t>(index)].Colour = rgb;
    }
}
