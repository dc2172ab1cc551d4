/*
 * Click controls. CButtonUI keeps hot, pushed and captured bits in m_uButtonState as mouse events
 * arrive. It sends "click" through Activate on a release inside the button or on Space or Return,
 * and it uses those bits to choose the text colour, background colour and fore image when
 * painting. COptionUI adds a selected flag, mirrored as UISTATE_SELECTED, and joins the paint
 * manager's option group of its group name. When it is selected, it deselects the other members
 * and can select a page of a named tab layout. CCheckBoxUI is an option under its own class and
 * interface names.
 */
#include "platform/dui/controls/Button.h"

#include "platform/dui/core/Attributes.h"
#include "platform/dui/core/ControlFactory.h"
#include "platform/dui/core/Layout.h"
#include "platform/dui/core/PaintManager.h"
#include "platform/dui/core/Render.h"
#include "platform/win/Text.h"

namespace DuiLib {
// The skin element names of the three classes.
const ControlTag<CButtonUI> kButtonTag(L"Button");
const ControlTag<COptionUI> kOptionTag(L"Option");
const ControlTag<CCheckBoxUI> kCheckBoxTag(L"CheckBox");

CButtonUI::CButtonUI() {
    // Button text is one line, centred both across and down.
    m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
}

LPCTSTR CButtonUI::GetClass() const {
    return L"ButtonUI";
}

// Answers "Button" itself and passes any other name to the label, so options and check boxes also
// answer "Button".
LPVOID CButtonUI::GetInterface(LPCTSTR name) {
    if (Is(name, L"Button"))
        return this;
    return CLabelUI::GetInterface(name);
}

UINT CButtonUI::GetControlFlags() const {
    // The button is a tab stop only while keyboard input is on. It takes the cursor only while
    // enabled, which is what lets the UIEVENT_SETCURSOR case show the hand.
    return (IsKeyboardEnabled() ? UIFLAG_TABSTOP : 0) | (IsEnabled() ? UIFLAG_SETCURSOR : 0);
}

// Sends "click" only when the base Activate succeeds. Otherwise it returns false, and
// COptionUI::Activate then changes nothing either.
bool CButtonUI::Activate() {
    if (!CControlUI::Activate())
        return false;
    if (m_pManager)
        m_pManager->SendNotify(this, DUI_MSGTYPE_CLICK);
    return true;
}

void CButtonUI::SetEnabled(bool enable) {
    CControlUI::SetEnabled(enable);
    // Clearing every bit also drops a capture, so a button-up arriving after the button is
    // disabled does not activate it.
    if (!IsEnabled())
        m_uButtonState = 0;
}

void CButtonUI::DoEvent(TEventUI& event) {
    // With mouse input off, mouse events (strictly between the begin and end markers) go to the
    // parent, so the press acts as if it landed behind the button.
    if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
        if (m_pParent)
            m_pParent->DoEvent(event);
        else
            CLabelUI::DoEvent(event);
        return;
    }
    // Hot tracking runs for every event that passes the mouse check, before the switch, and any
    // change repaints the button.
    if (TrackHotState(m_uButtonState, event, IsEnabled()))
        Invalidate();
    switch (event.Type) {
    case UIEVENT_SETFOCUS:
    // Focus changes repaint the button so that the focused text colour appears or goes.
    case UIEVENT_KILLFOCUS:
        CLabelUI::DoEvent(event);
        Invalidate();
        return;
    case UIEVENT_KEYDOWN:
        // Space and Return activate directly and never set the pushed bit, so the pushed colours
        // do not show.
        if (IsKeyboardEnabled() && (event.chKey == win::VK_SPACE || event.chKey == win::VK_RETURN)) {
            Activate();
            return;
        }
        break;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
        // A press or double-click inside an enabled button captures it. The event is consumed even
        // when the point is outside.
        if (win::PtInRect(m_rcItem, event.ptMouse) && IsEnabled()) {
            m_uButtonState |= UISTATE_PUSHED | UISTATE_CAPTURED;
            Invalidate();
        }
        return;
    case UIEVENT_MOUSEMOVE:
        // While captured, the pushed bit follows whether the pointer is inside: dragging out shows
        // the button raised, and dragging back shows it pushed.
        if (m_uButtonState & UISTATE_CAPTURED) {
            if (win::PtInRect(m_rcItem, event.ptMouse))
                m_uButtonState |= UISTATE_PUSHED;
            else
                m_uButtonState &= ~UISTATE_PUSHED;
            Invalidate();
        }
        return;
    case UIEVENT_BUTTONUP:
        // Releasing always ends the capture, but it clicks only inside. For example, pressing
        // inside, dragging out and releasing outside sends nothing.
        if (m_uButtonState & UISTATE_CAPTURED) {
            m_uButtonState &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
            Invalidate();
            if (win::PtInRect(m_rcItem, event.ptMouse))
                Activate();
        }
        return;
    case UIEVENT_SETCURSOR:
        // A hand over a button that can be clicked.
        if (m_pManager && IsEnabled())
            m_pManager->SetCursor(GetCursor() ? GetCursor() : IDC_HAND);
        return;
    default:
        break;
    }
    CLabelUI::DoEvent(event);
}

void CButtonUI::SetForeImage(LPCTSTR image) {
    m_sForeImage = image;
    Invalidate();
}
void CButtonUI::SetHotForeImage(LPCTSTR image) {
    m_sHotForeImage = image;
    Invalidate();
}
void CButtonUI::SetHotBkColor(DWORD color) {
    m_dwHotBkColor = color;
    Invalidate();
}
void CButtonUI::SetDisabledBkColor(DWORD color) {
    m_dwDisabledBkColor = color;
    Invalidate();
}
void CButtonUI::SetHotTextColor(DWORD color) {
    m_dwHotTextColor = color;
    Invalidate();
}
void CButtonUI::SetPushedTextColor(DWORD color) {
    m_dwPushedTextColor = color;
    Invalidate();
}
void CButtonUI::SetFocusedTextColor(DWORD color) {
    m_dwFocusedTextColor = color;
    Invalidate();
}

void CButtonUI::SetAttribute(LPCTSTR name, LPCTSTR value) {
    // A null value is parsed as empty, while the image setters receive value unchanged.
    std::wstring_view v = value ? value : L"";
    DWORD c = 0;
    // Unlike the other images, "pushedforeimage" is stored without a repaint.
    if (Is(name, L"foreimage"))
        SetForeImage(value);
    else if (Is(name, L"hotforeimage"))
        SetHotForeImage(value);
    else if (Is(name, L"pushedforeimage"))
        m_sPushedForeImage = value;
    else if (Is(name, L"hotbkcolor")) {
        // A colour that does not parse is ignored, and the previous colour stays.
        if (ParseColor(v, c))
            SetHotBkColor(c);
    } else if (Is(name, L"disabledbkcolor")) {
        if (ParseColor(v, c))
            SetDisabledBkColor(c);
    } else if (Is(name, L"hottextcolor")) {
        if (ParseColor(v, c))
            SetHotTextColor(c);
    } else if (Is(name, L"pushedtextcolor")) {
        if (ParseColor(v, c))
            SetPushedTextColor(c);
    } else if (Is(name, L"focusedtextcolor")) {
        if (ParseColor(v, c))
            SetFocusedTextColor(c);
    } else
        TStateImagesUI::SetAttribute(name, value);
}

// The order is pushed, then hot, then focused, and a zero colour counts as unset and falls
// through. A hot, focused button with no hot colour gets the focused colour. A disabled button
// always gets the label colour.
DWORD CButtonUI::StateTextColor() const {
    if (IsEnabled()) {
        if ((m_uButtonState & UISTATE_PUSHED) && m_dwPushedTextColor)
            return m_dwPushedTextColor;
        if ((m_uButtonState & UISTATE_HOT) && m_dwHotTextColor)
            return m_dwHotTextColor;
        if (IsFocused() && m_dwFocusedTextColor)
            return m_dwFocusedTextColor;
    }
    return LabelTextColor();
}

void CButtonUI::PaintText(HDC hDC) {
    DrawLabelText(hDC, m_sText, StateTextColor());
}

void CButtonUI::PaintStatusImage(HDC hDC) {
    // The disabled colour applies only while disabled and the hot colour only while enabled. Both
    // are drawn before the images, so the images land on top.
    if (!IsEnabled() && m_dwDisabledBkColor)
        CRenderEngine::DrawColor(hDC, m_rcPaint, m_dwDisabledBkColor);
    else if (IsEnabled() && (m_uButtonState & UISTATE_HOT) && m_dwHotBkColor)
        CRenderEngine::DrawColor(hDC, m_rcPaint, m_dwHotBkColor);
    PaintStateAndForeImages(hDC);
}

void CButtonUI::PaintStateAndForeImages(HDC hDC) {
    // For the fore image, pushed comes before hot, which comes before plain. A pushed button with
    // no pushed image falls through to the hot image, then to the plain one.
    PaintStateImage(hDC, ImageState(m_uButtonState));
    if ((m_uButtonState & UISTATE_PUSHED) && !m_sPushedForeImage.IsEmpty())
        DrawImage(hDC, m_sPushedForeImage);
    else if ((m_uButtonState & UISTATE_HOT) && !m_sHotForeImage.IsEmpty())
        DrawImage(hDC, m_sHotForeImage);
    else if (!m_sForeImage.IsEmpty())
        DrawImage(hDC, m_sForeImage);
}

// --- COptionUI ----------------------------------------------------------------

COptionUI::COptionUI() = default;

// Leaving the group here keeps the manager's group from holding a pointer to the destroyed option.
COptionUI::~COptionUI() {
    if (!m_sGroupName.IsEmpty() && m_pManager)
        m_pManager->RemoveOptionGroup(m_sGroupName, this);
}

LPCTSTR COptionUI::GetClass() const {
    return L"OptionUI";
}

LPVOID COptionUI::GetInterface(LPCTSTR name) {
    if (Is(name, L"Option"))
        return this;
    return CButtonUI::GetInterface(name);
}

// Joins the group only on init, after the base has set m_pManager. This registers a group that the
// skin named before the manager was known.
void COptionUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    CButtonUI::SetManager(manager, parent, init);
    if (init && !m_sGroupName.IsEmpty() && m_pManager)
        m_pManager->AddOptionGroup(m_sGroupName, this);
}

void COptionUI::SetGroup(LPCTSTR groupName) {
    const CDuiString name(groupName);
    // Setting the same name again changes nothing, so the option is not removed and re-added.
    if (name == m_sGroupName)
        return;
    if (!m_sGroupName.IsEmpty() && m_pManager)
        m_pManager->RemoveOptionGroup(m_sGroupName, this);
    m_sGroupName = name;
    // Without a parent the option is not registered here; SetManager's init registers it later.
    if (!m_sGroupName.IsEmpty() && m_pManager && m_pParent)
        m_pManager->AddOptionGroup(m_sGroupName, this);
}

void COptionUI::Selected(bool select, bool sendNotify) {
    // An unchanged state returns at once, without a repaint or a notification.
    if (m_bSelected == select)
        return;
    m_bSelected = select;
    if (m_bSelected)
        m_uButtonState |= UISTATE_SELECTED;
    else
        m_uButtonState &= ~UISTATE_SELECTED;
    if (m_pManager) {
        if (!m_sGroupName.IsEmpty() && m_bSelected) {
            if (auto* group = m_pManager->GetOptionGroup(m_sGroupName)) {
                // The loop runs over a copy, so changes to the group during the nested calls
                // cannot disturb it.
                const std::vector<CControlUI*> members = *group;
                for (CControlUI* c : members) {
                    // Members that do not answer "Option" are skipped. The nested calls only
                    // deselect, and deselecting never walks the group, so there is no further
                    // recursion.
                    auto* option = static_cast<COptionUI*>(c->GetInterface(L"Option"));
                    if (option && option != this)
                        option->Selected(false, sendNotify);
                }
            }
        }
        // The tab page and the notification need a manager. The other members send their
        // deselection first, then this option sends its own change, with 1 for selected and 0 for
        // not.
        if (m_bSelected)
            ShowBoundTabPage();
        if (sendNotify)
            m_pManager->SendNotify(this, DUI_MSGTYPE_SELECTCHANGED, m_bSelected ? 1 : 0);
    }
    Invalidate();
}

void COptionUI::ShowBoundTabPage() {
    // A negative index or an empty layout name means the option is not bound.
    if (m_iBindTabIndex < 0 || m_sBindTabLayoutName.IsEmpty() || !m_pManager)
        return;
    CControlUI* found = m_pManager->FindControl(m_sBindTabLayoutName);
    if (auto* tab = found ? static_cast<CTabLayoutUI*>(found->GetInterface(L"TabLayout")) : nullptr)
        tab->SelectItem(m_iBindTabIndex);
}

bool COptionUI::Activate() {
    // The click goes out first, so its handlers see the state before the change.
    if (!CButtonUI::Activate())
        return false;
    // A grouped option only becomes selected on a click, the way a radio button does, while an
    // ungrouped one toggles.
    if (!m_sGroupName.IsEmpty())
        Selected(true);
    else
        Selected(!m_bSelected);
    return true;
}

void COptionUI::SetEnabled(bool enable) {
    CControlUI::SetEnabled(enable);
    // A disabled option keeps only the selected bit, so it still paints as selected.
    if (!IsEnabled())
        m_uButtonState = m_bSelected ? UISTATE_SELECTED : 0;
}

void COptionUI::SetSelectedImage(LPCTSTR image) {
    m_sSelectedImage = image;
    Invalidate();
}
void COptionUI::SetSelectedHotImage(LPCTSTR image) {
    m_sSelectedHotImage = image;
    Invalidate();
}
void COptionUI::SetSelectedTextColor(DWORD color) {
    m_dwSelectedTextColor = color;
    Invalidate();
}
void COptionUI::SetSelectedBkColor(DWORD color) {
    m_dwSelectedBkColor = color;
    Invalidate();
}

void COptionUI::SetAttribute(LPCTSTR name, LPCTSTR value) {
    std::wstring_view v = value ? value : L"";
    DWORD c = 0;
    if (Is(name, L"group"))
        SetGroup(value);
    else if (Is(name, L"selected"))
        Selected(ParseBool(v), false);
    else if (Is(name, L"bindtabindex")) {
        int n = 0;
        // An index that does not parse is ignored.
        if (ParseInt(v, n))
            SetBindTabLayoutIndex(n);
    } else if (Is(name, L"bindtablayoutname"))
        SetBindTabLayoutName(value);
    else if (Is(name, L"selectedimage"))
        SetSelectedImage(value);
    else if (Is(name, L"selectedhotimage"))
        SetSelectedHotImage(value);
    else if (Is(name, L"selectedtextcolor")) {
        if (ParseColor(v, c))
            SetSelectedTextColor(c);
    } else if (Is(name, L"selectedbkcolor")) {
        if (ParseColor(v, c))
            SetSelectedBkColor(c);
    } else
        CButtonUI::SetAttribute(name, value);
}

void COptionUI::PaintStatusImage(HDC hDC) {
    // For a selected option, the selected background colour goes first. The selected hot image
    // goes on top when hot, otherwise the selected image. If an image was drawn, only the fore
    // image goes over it.
    if (m_bSelected) {
        if (m_dwSelectedBkColor)
            CRenderEngine::DrawColor(hDC, m_rcPaint, m_dwSelectedBkColor);
        bool drawn = false;
        if ((m_uButtonState & UISTATE_HOT) && !m_sSelectedHotImage.IsEmpty())
            drawn = DrawImage(hDC, m_sSelectedHotImage);
        if (!drawn && !m_sSelectedImage.IsEmpty())
            drawn = DrawImage(hDC, m_sSelectedImage);
        if (drawn) {
            if (!m_sForeImage.IsEmpty())
                DrawImage(hDC, m_sForeImage);
            return;
        }
        // A selected option keeps its selected colour under the pointer too.
        if (m_dwSelectedBkColor) {
            // This uses the state and fore images without the button's hot background, so the
            // selected colour still shows under the pointer.
            PaintStateAndForeImages(hDC);
            return;
        }
    }
    CButtonUI::PaintStatusImage(hDC);
}

void COptionUI::PaintText(HDC hDC) {
    // The selected colour applies only while enabled. A disabled selected option falls back to the
    // button's rule, which gives the label colour.
    if (m_bSelected && m_dwSelectedTextColor && IsEnabled()) {
        DrawLabelText(hDC, m_sText, m_dwSelectedTextColor);
        return;
    }
    CButtonUI::PaintText(hDC);
}

LPCTSTR CCheckBoxUI::GetClass() const {
    return L"CheckBoxUI";
}
// A check box also answers "Option" and "Button" through its bases, so group walks treat check
// boxes as options.
LPVOID CCheckBoxUI::GetInterface(LPCTSTR name) {
    if (Is(name, L"CheckBox"))
        return this;
    return COptionUI::GetInterface(name);
}

} // namespace DuiLib
