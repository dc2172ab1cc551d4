// The macro step popups: filling them from a step, holding their number
// edits, capturing a key, and sending the step back to the main window.
#include "macro/ui/MacroStepPopups.h"

#include <algorithm>

#include "macro/KeyCodes.h"
#include "macro/MacroKeyHooks.h"
#include "macro/MacroStore.h"
#include "macro/NumberText.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"
#include "uikit/BrislingMessages.h"
#include "uikit/VerticalLayoutEx.h"

using namespace DuiLib;

namespace {

// Items of btn_Modify_ListKeyType.
enum StepKind { kKindMouse = 0, kKindKey = 1, kKindMove = 2 };

// Views the control's text with its explicit length for the number helpers that take
// std::wstring_view; the view is valid only while that CDuiString is alive and unchanged.
std::wstring_view View(const CDuiString& text) {
    return {text.GetData(), static_cast<std::size_t>(text.GetLength())};
}

// Formats a value in base 10 for an edit, e.g. 250 gives "250".
CDuiString Decimal(long long value) {
    return CDuiString(std::to_wstring(value).c_str());
}

// Find returns null for a name the skin lacks, so this helper and the two below skip a missing
// control.
void SetShown(CControlUI* control, bool shown) {
    if (control)
        control->SetVisible(shown);
}

// Only a control answering the "Option" interface can read as checked; null or any other control
// reads as unchecked.
bool IsChecked(CControlUI* control) {
    auto* option = control ? static_cast<COptionUI*>(control->GetInterface(L"Option")) : nullptr;
    return option && option->IsSelected();
}

void SetChecked(CControlUI* control, bool checked) {
    if (auto* option = control ? static_cast<COptionUI*>(control->GetInterface(L"Option")) : nullptr)
        option->Selected(checked, false);
}

} // namespace

// Inclusive range from kStepWheel to 252. A code in it makes Fill lock the kind and value
// controls, and makes Apply leave code, text and state as they were.
bool IsOpaqueStepCode(int code) {
    return code >= kStepWheel && code <= 252;
}

// ---- shared ------------------------------------------------------------------------

void MacroStepPopupBase::OnFinalMessage(HWND hWnd) {
    // The base cleanup runs first, because the popup owns itself through delete this and no member
    // may be touched after that line.
    WindowImplBase::OnFinalMessage(hWnd);
    delete this;
}

// Texts are loaded as soon as the skin is built. FillCommon loads them again once m_PopupTexts
// holds this popup's table.
void MacroStepPopupBase::InitWindow() {
    ReloadTexts();
}

// Every lookup goes through MacroPopupText with this popup's own table; the type argument is
// ignored.
LPCTSTR MacroStepPopupBase::QueryControlText(LPCTSTR lpstrId, LPCTSTR) {
    return MacroPopupText(m_PopupTexts, lpstrId);
}

// A null id gives null. The popup table is searched first, then othersUI, then macroUI, and the
// first hit wins, so a popup id shadows a main-window id of the same name. Null when no table has
// it.
LPCTSTR MacroPopupText(const TextTable& popupTexts, LPCTSTR id) {
    if (!id)
        return nullptr;
    if (const CDuiString* text = FindText(popupTexts, id))
        return text->GetData();
    // The main window's controls keep their words while the popup answers.
    const LanguageTexts& language = CurrentLanguage();
    for (const TextTable* table : {&language.othersUI, &language.macroUI})
        if (const CDuiString* text = FindText(*table, id))
            return text->GetData();
    return nullptr;
}

// Makes this window the resource manager's text source, then reloads so that controls query their
// words again through QueryControlText.
void MacroStepPopupBase::ReloadTexts() {
    CResourceManager::GetInstance()->SetTextQueryInterface(this);
    CResourceManager::GetInstance()->ReloadText();
}

// The inputs are stored before the closing ReloadTexts, which needs m_PopupTexts. Modes 0 and 1
// get "Insert item", any other mode "Edit item". The mode goes back unchanged as the WPARAM of
// WM_MACSET_CLOSE.
void MacroStepPopupBase::FillCommon(const TextTable& texts, const MacroStepView& step, MacroStore* store,
                                    int mode) {
    m_PopupTexts = texts;
    m_Step = step;
    m_pStore = store;
    m_Mode = mode;
    if (CControlUI* title = Find(L"lab_Motify_Title"))
        title->SetText(mode == 0 || mode == 1 ? L"Insert item" : L"Edit item");
    if (CControlUI* delay = Find(L"edit_Motify_Delay"))
        delay->SetText(Decimal(step.delay));
    ReloadTexts();
}

// HeldNumberText brings the edit's text into 0..high. The text is written back only when the
// result differs, so an entry that is already valid is never rewritten.
void MacroStepPopupBase::HoldNumber(CControlUI* edit, int high) const {
    if (!edit)
        return;
    const std::wstring held = HeldNumberText(View(edit->GetText()), 0, high);
    if (edit->GetText().str() != held)
        edit->SetText(held.c_str());
}

bool MacroStepPopupBase::NotifyCommon(TNotifyUI& msg) {
    const CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
    // Keeps the delay within 0..kMacroStepDelayHigh (10000) while the user types.
    if (msg.sType == L"textchanged" && name == L"edit_Motify_Delay") {
        HoldNumber(msg.pSender, kMacroStepDelayHigh);
        return true;
    }
    // Enter moves focus to btn_Motify_Temp instead of applying, so the edit loses focus.
    if (msg.sType == L"return" && name == L"edit_Motify_Delay") {
        if (CControlUI* temp = Find(L"btn_Motify_Temp"))
            temp->SetFocus();
        return true;
    }
    if (msg.sType == L"click" && name == L"btn_Motify_Cancel") {
        // The parent is read before Close. m_bFinished makes a later Finish or Apply send nothing.
        // The cancel is sent synchronously, the page event 4 is posted to follow it, and the modal
        // result is 0.
        const HWND parent = win::GetParent(m_hWnd);
        m_bFinished = true;
        win::SendMessage(parent, brisling::WM_MACSET_CANCEL, 0, 0);
        win::PostMessage(parent, brisling::WM_PAGE_EVENT, 4, 0);
        Close(0);
        return true;
    }
    return false;
}

void MacroStepPopupBase::Finish() {
    // Finish sends at most once per popup; the cancel button also sets this flag.
    if (m_bFinished)
        return;
    m_bFinished = true;
    // The delay is the edit's leading integer clamped to 0..10000 before it is narrowed to 16
    // bits; for example, a leading 12000 is stored as 10000.
    if (CControlUI* delay = Find(L"edit_Motify_Delay"))
        m_Step.delay = static_cast<std::uint16_t>(
            std::clamp<std::int64_t>(LeadingInteger(View(delay->GetText())), 0, kMacroStepDelayHigh));
    // SendMessage rather than PostMessage, because lParam points at m_Step, which the parent may
    // read only during the send. The window closes with result 1 after the parent returns.
    win::SendMessage(win::GetParent(m_hWnd), brisling::WM_MACSET_CLOSE, static_cast<WPARAM>(m_Mode),
                     reinterpret_cast<LPARAM>(&m_Step));
    Close(1);
}

// ---- delay popup ---------------------------------------------------------------------

void PopMacroSetDelayWnd::Fill(const TextTable& texts, const MacroStepView& step, MacroStore* store,
                               int mode) {
    // The delay popup has nothing beyond the shared fields.
    FillCommon(texts, step, store, mode);
}

void PopMacroSetDelayWnd::Notify(TNotifyUI& msg) {
    // The shared controls are handled first; only Apply is left, and it sends the step with its
    // new delay.
    if (NotifyCommon(msg))
        return;
    if (msg.sType == L"click" && msg.pSender && msg.pSender->GetName() == L"btn_Motify_Apply")
        Finish();
}

// ---- step popup ----------------------------------------------------------------------

CPopMacroSetWnd::~CPopMacroSetWnd() {
    // A popup destroyed during a capture removes the key hook and the hook target that posts to
    // this window's handle.
    if (m_bCapture)
        StopCapture();
}

CControlUI* CPopMacroSetWnd::CreateControl(LPCTSTR pstrClass) {
    // Only VerticalLayoutEx is built here; null for any other class.
    if (pstrClass && std::wstring_view(pstrClass) == L"VerticalLayoutEx")
        return new CVerticalLayoutExUI;
    return nullptr;
}

int CPopMacroSetWnd::ComboItem(const wchar_t* name) {
    auto* combo = static_cast<CComboUI*>(Find(name));
    // Current selection of the named combo, or -1 when the skin lacks it.
    return combo ? combo->GetCurSel() : -1;
}

// `kind` indexes kTypeNames, so it must be 0..2: callers pass a StepKind constant or a combo item
// already checked to 0..2. Mouse shows its button combo; key shows the value box and capture tip;
// move shows the direction combo and X/Y edits and hides the press/release pair that the other two
// show.
void CPopMacroSetWnd::ShowKind(int kind) {
    if (auto* type = static_cast<CComboUI*>(Find(L"btn_Modify_ListKeyType")))
        type->SelectItem(kind, false);
    static const wchar_t* const kTypeNames[] = {L"MouseType", L"KeyboardValue", L"XYType"};
    if (CControlUI* label = Find(L"lab_Motify_TypeName"))
        label->SetText(kTypeNames[kind]);
    SetShown(Find(L"btn_Modify_MouseType"), kind == kKindMouse);
    SetShown(Find(L"chk_Modify_KeyboardValue"), kind == kKindKey);
    SetShown(Find(L"lab_Motify_CaptureTip"), kind == kKindKey);
    SetShown(Find(L"btn_Motify_XYType"), kind == kKindMove);
    SetShown(Find(L"Layout_Motify_XYValue"), kind == kKindMove);
    SetShown(Find(L"lab_Motify_StatusText"), kind != kKindMove);
    SetShown(Find(L"btn_Motify_Status"), kind != kKindMove);
}

void CPopMacroSetWnd::SetDirection(int state) {
    // Checked X means right, checked Y means up.
    if (state < kStateMoveLeftDown || state > kStateMoveRightUp)
        return;
    // For example, kStateMoveRightUp ticks both boxes, and kStateMoveLeftDown ticks neither.
    SetChecked(Find(L"chk_Motify_XDirect"), state == kStateMoveRightDown || state == kStateMoveRightUp);
    SetChecked(Find(L"chk_Motify_YDirect"), state == kStateMoveLeftUp || state == kStateMoveRightUp);
}

void CPopMacroSetWnd::Fill(const TextTable& texts, const MacroStepView& step, MacroStore* store, int mode) {
    // m_bOpaque is set first because later capture and language messages check it. The branches
    // follow ClassifyStepCode: 1 is a mouse button, 2 is a move, anything else is a key.
    // FillCommon comes last so the texts reload after the kind's controls are shown.
    m_bOpaque = IsOpaqueStepCode(step.code);
    const int kind = ClassifyStepCode(step.code);
    if (m_bOpaque) {
        // Only the delay of such a step can be changed: its kind and value
        // stay as they are.
        ShowKind(kKindKey);
        if (CControlUI* type = Find(L"btn_Modify_ListKeyType"))
            type->SetEnabled(false);
        if (CControlUI* value = Find(L"chk_Modify_KeyboardValue")) {
            value->SetText(step.text);
            value->SetEnabled(false);
        }
        SetShown(Find(L"lab_Motify_CaptureTip"), false);
        SetShown(Find(L"lab_Motify_StatusText"), false);
        SetShown(Find(L"btn_Motify_Status"), false);
    } else if (kind == 1) {
        ShowKind(kKindMouse);
        // The code's offset from kStepMouseLeft picks the item, clamped to 0..2 so an unexpected
        // code still selects a valid one.
        if (auto* button = static_cast<CComboUI*>(Find(L"btn_Modify_MouseType")))
            button->SelectItem(std::clamp(step.code - kStepMouseLeft, 0, 2), false);
    } else if (kind == 2) {
        ShowKind(kKindMove);
        if (auto* direction = static_cast<CComboUI*>(Find(L"btn_Motify_XYType")))
            direction->SelectItem(std::clamp(step.state - kStateMoveLeftDown, 0, 3), false);
        std::uint16_t x = 0, y = 0;
        ParseMoveText(View(step.text), x, y);
        if (CControlUI* edit = Find(L"edit_Motify_Xvalue"))
            edit->SetText(Decimal(std::min<int>(x, kMacroMoveAmountHigh)));
        if (CControlUI* edit = Find(L"edit_Motify_Yvalue"))
            edit->SetText(Decimal(std::min<int>(y, kMacroMoveAmountHigh)));
        SetDirection(step.state);
    } else {
        ShowKind(kKindKey);
        if (CControlUI* value = Find(L"chk_Modify_KeyboardValue"))
            value->SetText(step.text);
    }
    if (kind != 2)
        SetChecked(Find(L"btn_Motify_Status"), step.state != kStatePress);
    FillCommon(texts, step, store, mode);
}

void CPopMacroSetWnd::StartCapture() {
    m_bCapture = 1;
    const HWND self = m_hWnd;
    // The hook target posts each hooked message to this window's handle, so captured keys arrive
    // in HandleCustomMessage. The hook is installed only while the store holds none (a negative
    // handle).
    SetMacroPopHookTarget(
        [self](const MacroHookMessage& m) { win::PostMessage(self, m.message, m.wParam, m.lParam); });
    if (m_pStore && m_pStore->m_hPopHook < 0)
        m_pStore->m_hPopHook = InstallKeyHook(&MacroPopHookProc);
}

void CPopMacroSetWnd::StopCapture() {
    // Reverses StartCapture and unticks the value box.
    m_bCapture = 0;
    if (m_pStore)
        RemoveKeyHook(m_pStore->m_hPopHook);
    SetMacroPopHookTarget(nullptr);
    SetChecked(Find(L"chk_Modify_KeyboardValue"), false);
}

void CPopMacroSetWnd::Capture(std::uint32_t scanCode) {
    // Each capture overwrites both the code (as a HID usage) and the display name, so the last key
    // pressed wins.
    m_Step.code = ScanCodeToHidUsage(scanCode);
    m_Step.text = GetKeyDisplayName(scanCode);
    if (CControlUI* value = Find(L"chk_Modify_KeyboardValue"))
        value->SetText(m_Step.text);
}

LRESULT CPopMacroSetWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    switch (uMsg) {
    case win::WM_KEYDOWN:
        // During a capture lParam is taken as the scan code and kept for WM_INPUTLANGCHANGE.
        // Outside one, Enter applies.
        if (m_bCapture) {
            m_LastScanCode = static_cast<std::uint32_t>(lParam);
            Capture(m_LastScanCode);
        } else if (wParam == win::VK_RETURN) {
            Apply();
        }
        // Enter and Space are always marked handled, and every key is during a capture, so the
        // default processing does not also act on them.
        if (wParam == win::VK_RETURN || wParam == win::VK_SPACE)
            bHandled = true;
        if (m_bCapture)
            bHandled = true;
        return 0;
    case win::WM_SYSKEYDOWN:
        // A system key is captured too, but m_LastScanCode keeps the previous key.
        if (m_bCapture) {
            Capture(static_cast<std::uint32_t>(lParam));
            bHandled = true;
        }
        m_bLanguageSwitch = 0;
        return 0;
    case WM_HOOK_TAB:
        // The hook's own Tab message is always marked handled; during a capture it records scan
        // code 0x0F.
        if (m_bCapture)
            Capture(0x0F);
        bHandled = true;
        return 0;
    case win::WM_KEYUP:
        m_bLanguageSwitch = 0;
        return 0;
    case win::WM_INPUTLANGCHANGE:
        // Only the name shown follows the new layout; the step keeps its key.
        if (CControlUI* value = Find(L"chk_Modify_KeyboardValue"); value && !m_bOpaque)
            value->SetText(GetKeyDisplayName(m_LastScanCode));
        return 0;
    default:
        return 0;
    }
}

void CPopMacroSetWnd::Apply() {
    // Runs once, through m_bFinished. An opaque step goes straight to Finish, so only its delay
    // changes.
    if (m_bFinished)
        return;
    if (!m_bOpaque) {
        switch (ComboItem(L"btn_Modify_ListKeyType")) {
        case kKindMouse: {
            static const std::uint8_t kCodes[] = {kStepMouseLeft, kStepMouseMiddle, kStepMouseRight};
            static const wchar_t* const kTexts[] = {L"Left Click", L"Middle Click", L"Right Click"};
            // The clamp turns a missing selection (-1) into item 0, and the item indexes kCodes
            // and kTexts in the same order.
            const int item = std::clamp(ComboItem(L"btn_Modify_MouseType"), 0, 2);
            m_Step.code = kCodes[item];
            m_Step.text = kTexts[item];
            break;
        }
        case kKindMove:
            m_Step.code = kStepMove;
            // The direction item 0..3 is stored with an offset of 3; the clamp maps -1 to item 0.
            m_Step.state = static_cast<std::uint8_t>(std::clamp(ComboItem(L"btn_Motify_XYType"), 0, 3) + 3);
            break;
        default:
            // A key keeps its code (a captured key set it).
            break;
        }
        // The move text is rebuilt from the state and both amounts, each clamped to 0..32767; a
        // missing edit counts as 0.
        if (m_Step.code == kStepMove) {
            const auto amount = [this](const wchar_t* name) {
                CControlUI* edit = Find(name);
                return static_cast<unsigned>(std::clamp<std::int64_t>(
                    edit ? LeadingInteger(View(edit->GetText())) : 0, 0, kMacroMoveAmountHigh));
            };
            m_Step.text =
                MoveStepText(m_Step.state, amount(L"edit_Motify_Xvalue"), amount(L"edit_Motify_Yvalue"));
        } else {
            // For a non-move step, a ticked status box means release.
            m_Step.state = IsChecked(Find(L"btn_Motify_Status")) ? kStateRelease : kStatePress;
        }
    }
    Finish();
}

void CPopMacroSetWnd::Notify(TNotifyUI& msg) {
    const CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
    // Toggles the capture and returns before the shared handling.
    if (msg.sType == L"click" && name == L"chk_Modify_KeyboardValue") {
        // The click comes before the check box toggles.
        if (m_bCapture)
            StopCapture();
        else
            StartCapture();
        return;
    }
    // Anything else the user does ends a capture first.
    if (m_bCapture && (msg.sType == L"click" || msg.sType == L"itemselect" || msg.sType == L"setfocus")) {
        StopCapture();
        if (msg.sType == L"setfocus")
            return;
    }
    if (NotifyCommon(msg))
        return;
    if (msg.sType == L"click" && name == L"btn_Motify_Apply") {
        // The page event is posted, so the page handles it after Apply's synchronous send.
        win::PostMessage(win::GetParent(m_hWnd), brisling::WM_PAGE_EVENT, 2, 0);
        Apply();
    } else if (msg.sType == L"itemselect" && name == L"btn_Motify_XYType") {
        const int item = ComboItem(L"btn_Motify_XYType");
        // Direction items 0..3 update the X/Y boxes at once.
        if (item >= 0 && item <= 3)
            SetDirection(item + kStateMoveLeftDown);
    } else if (msg.sType == L"itemselect" && name == L"btn_Modify_ListKeyType" && !m_bOpaque) {
        // The controls of the chosen kind show; the step changes on apply.
        const int item = ComboItem(L"btn_Modify_ListKeyType");
        if (item >= 0 && item <= 2) {
            // Only a step whose code does not classify as a key is reset to HID usage 4, so a key
            // step keeps its key.
            if (item == kKindKey && ClassifyStepCode(m_Step.code) != 0) {
                // A key step starts as the key A until a key is captured.
                m_Step.code = 4;
                m_Step.text = GetKeyDisplayName(HidUsageToScanCode(4));
                if (CControlUI* value = Find(L"chk_Modify_KeyboardValue"))
                    value->SetText(m_Step.text);
            }
            ShowKind(item);
            // Texts are queried again after the layout changes.
            ReloadTexts();
        }
    } else if (msg.sType == L"textchanged" &&
               (name == L"edit_Motify_Xvalue" || name == L"edit_Motify_Yvalue")) {
        // Move amounts are held to 0..kMacroMoveAmountHigh (32767) while the user types.
        HoldNumber(msg.pSender, kMacroMoveAmountHigh);
    }
}
