// The notifications the main window hands the page: those of the page's
// controls, and "popcolor_ok" built from the colour picker's result.
#include <algorithm>
#include <cstdint>
#include <string>

#include "mouse/ui/MousePageHelpers.h"
#include "mouse/ui/MouseUI.h"

using namespace DuiLib;

namespace {

bool IsColourButton(const std::wstring& name) {
    const auto numbered = [&](std::wstring_view prefix, wchar_t last) {
        return name.size() == prefix.size() + 1 && name.compare(0, prefix.size(), prefix) == 0 &&
               name.back() >= L'0' && name.back() <= last;
    };
    return numbered(L"btn_MouseAdv_Color", L'5') || numbered(L"btn_MouseLed_ColVal", L'6');
}

bool IsDpiSwitch(const std::wstring& name) {
    constexpr std::wstring_view prefix = L"chk_MouseAdv_PDIEn";
    return name.size() == prefix.size() + 1 && name.compare(0, prefix.size(), prefix) == 0 &&
           name.back() >= L'0' && name.back() <= L'5';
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
    if (msg.sType == L"Combina_KeyDown" || msg.sType == L"Combina_KeyUp") {
        if (m_pKeyPanel)
            m_pKeyPanel->ShowRecordKey(static_cast<std::uint32_t>(msg.wParam),
                                       static_cast<std::uint32_t>(msg.lParam),
                                       msg.sType == L"Combina_KeyDown" ? 256 : 257);
        return;
    }
    if (msg.sType == L"PopSetValue") {
        // The panel committed (1): the buttons show the functions the
        // current profile now holds. Cancelled (2): the panel closes.
        if (msg.lParam == 1)
            ShowProfileKeyTexts();
        else if (msg.lParam == 2)
            ShowKeyPanel(false);
        return;
    }
    if (!text.empty() &&
        (std::find(m_KeySelCtrlNames.begin(), m_KeySelCtrlNames.end(), name) != m_KeySelCtrlNames.end() ||
         InKeyPanel(msg.pSender))) {
        if (m_pKeyPanel)
            m_pKeyPanel->Notify(msg);
        return;
    }
    if (msg.sType == L"setfocus") {
        if (IsColourButton(text)) {
            if (CControlUI* temp = m_pm ? m_pm->FindControl(L"btn_Mouse_Temp") : nullptr)
                temp->SetFocus();
            m_ColourTarget = name;
            m_ControlState.deviceFolder = m_DevicePath;
            ShowColorPopup(m_ControlState.deviceFolder, m_pm, m_hMainWnd, name);
        }
    } else if (msg.sType == L"click") {
        if (text.find(L"btn_MouseKey_Click") != std::wstring::npos ||
            text.find(L"btn_MouseKey_Mark") != std::wstring::npos)
            SelectKeyForEdit(msg.pSender, name);
        else if (IsDpiSwitch(text))
            ToggleDpiLevel(name);
        else if (text == L"btn_MouseLed_LedModeBut")
            ToggleLedModeList();
    } else if (msg.sType == L"selectchanged") {
        OnSelectChanged(msg.pSender);
    } else if (msg.sType == L"movevaluechanged" || msg.sType == L"valuechanged") {
        OnValueChanged(msg.pSender);
    } else if (msg.sType == L"itemselect") {
        OnItemSelect(msg.pSender);
    } else if (msg.sType == L"popcolor_ok") {
        OnColourChosen(static_cast<DWORD>(msg.lParam));
    }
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
    if (SelectedDeviceKind() == 4)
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
