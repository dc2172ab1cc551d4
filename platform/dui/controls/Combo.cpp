/*
 * Implements a combo box whose items are container children of the combo, with a selection index
 * m_iCurSel, plus the popup window CComboWnd that shows them while the combo is open. Activate
 * creates the popup; on WM_CREATE the popup moves every combo item into its own vertical layout
 * under its own paint manager. When the popup closes, Detach hands the items back to the combo's
 * manager. If the popup closes on its own (focus loss, Esc, Enter), OnFinalMessage detaches and
 * calls DropDownClosed. If the combo closes it, CloseDropDown detaches at once and only posts
 * WM_CLOSE, so the popup later finds no owner and just deletes itself.
 */
#include "platform/dui/controls/Combo.h"

#include "platform/dui/core/Attributes.h"
#include "platform/dui/core/ControlFactory.h"
#include "platform/dui/core/PaintManager.h"
#include "platform/dui/core/Render.h"
#include "platform/dui/window/WindowWnd.h"
#include "platform/win/Desktop.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Text.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace DuiLib {
const ControlTag<CComboUI> kComboTag(L"Combo");

// The drop-down window: its own paint manager over a vertical layout that
// borrows the combo's items while it is open.
class CComboWnd : public CWindowWnd, public INotifyUI {
public:
    explicit CComboWnd(CComboUI* owner) : m_pOwner(owner) {}

    // Computes the popup's screen rectangle before creating it. Height is the scaled list inset
    // plus the estimated height of each visible item, capped by a positive drop-box height. For
    // example, three 24-pixel items and a one-pixel inset at 100% give 2 + 72 = 74, under the
    // default cap of 150. Returns false only when the window cannot be created.
    bool Init() {
        CPaintManagerUI* ownerPm = m_pOwner->GetManager();
        RECT rc = m_pOwner->GetPos();
        POINT pt{rc.left, rc.bottom};
        win::ClientToScreen(ownerPm->GetPaintWindow(), &pt);
        const SIZE box = m_pOwner->GetDropBoxSize();
        m_pending = MakeList();
        // The list's frame (its inset) counts: items that fit the drop box
        // with it need no scroll bar.
        const RECT inset = m_pending->GetInset();
        int height = ownerPm->ScaleValue(inset.top) + ownerPm->ScaleValue(inset.bottom);
        for (int i = 0; i < m_pOwner->GetCount(); ++i) {
            CControlUI* item = m_pOwner->GetItemAt(i);
            if (!item->IsVisible())
                continue;
            // Each item is measured at the combo's width with no height limit.
            height += item->EstimateSize(SIZE{rc.right - rc.left, 0}).cy;
        }
        // A drop-box height of zero or less means no cap.
        if (box.cy > 0)
            height = std::min(height, static_cast<int>(box.cy));
        const int width = box.cx > 0 ? box.cx : rc.right - rc.left;
        // The list stays on the screen: it opens above the combo when there
        // is no room below it.
        RECT area{};
        if (win::GetWorkArea(&area)) {
            // Flipped upward, the list's bottom edge meets the combo's top edge in screen
            // coordinates.
            if (pt.y + height > area.bottom) {
                POINT top{rc.left, rc.top};
                win::ClientToScreen(ownerPm->GetPaintWindow(), &top);
                pt.y = top.y - height;
            }
            // Keeps the right edge inside the work area, then the left edge. Because the max is
            // applied last, a list wider than the work area starts at its left. Example: right
            // 1920, width 300, x 1800 becomes min(1800, 1620) = 1620.
            pt.x = std::max(static_cast<int>(area.left), std::min(pt.x, static_cast<int>(area.right) - width));
            pt.y = std::max(static_cast<int>(area.top), pt.y);
        }
        HWND h = Create(ownerPm->GetPaintWindow(), m_pOwner->GetName(), win::WS_POPUP,
                        win::WS_EX_TOOLWINDOW | win::WS_EX_TOPMOST, pt.x, pt.y, width, std::max(1, height));
        if (!h)
            return false;
        ShowWindow(true, true);
        return true;
    }

    void Notify(TNotifyUI& msg) override { (void)msg; }
    CPaintManagerUI& Manager() { return m_pm; }

    // The items go back to the combo (they belong to it); the window forgets
    // them and its owner, and closes on its own later.
    void Detach() {
        // Runs only while the popup still holds the items. Every control under each item is reaped
        // from the popup's paint manager before the layout lets go of them. Each combo item is
        // then re-seated under the combo's manager with the combo as parent. A second call does
        // nothing because both pointers are cleared.
        if (m_pLayout && m_pOwner) {
            for (int i = 0; i < m_pLayout->GetCount(); ++i) {
                m_pLayout->GetItemAt(i)->FindControl(
                    [](CControlUI* c, LPVOID pm) -> CControlUI* {
                        static_cast<CPaintManagerUI*>(pm)->ReapObjects(c);
                        return nullptr;
                    },
                    &m_pm, UIFIND_ALL);
            }
            m_pLayout->RemoveAll();
            for (int i = 0; i < m_pOwner->GetCount(); ++i)
                m_pOwner->GetItemAt(i)->SetManager(m_pOwner->GetManager(), m_pOwner, false);
        }
        m_pLayout = nullptr;
        m_pOwner = nullptr;
    }

protected:
    LPCTSTR GetWindowClassName() const override { return L"ComboWnd"; }

    // Skips Detach and DropDownClosed when CloseDropDown has already cleared the owner. The window
    // object deletes itself here in every case.
    void OnFinalMessage(HWND) override {
        if (CComboUI* owner = m_pOwner) {
            Detach();
            owner->DropDownClosed();
        }
        delete this;
    }

    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
        switch (uMsg) {
        case win::WM_CREATE: {
            m_pm.Init(m_hWnd);
            // Takes over the list built in Init when there is one, so the inset used for sizing is
            // the one shown. All items are added, visible or not.
            m_pLayout = m_pending ? m_pending.release() : MakeList().release();
            for (int i = 0; i < m_pOwner->GetCount(); ++i)
                m_pLayout->Add(m_pOwner->GetItemAt(i));
            m_pm.AttachDialog(m_pLayout);
            m_pm.AddNotifier(this);
            return 0;
        }
        case win::WM_KILLFOCUS:
            // wParam names the window gaining focus; focus staying within this window does not
            // close it. The close is posted rather than done inside this handler.
            if (m_hWnd != reinterpret_cast<HWND>(wParam))
                win::PostMessage(m_hWnd, win::WM_CLOSE, 0, 0);
            break;
        case win::WM_MOUSEWHEEL:
            // The wheel scrolls the open list; it chooses nothing.
            if (m_pLayout) {
                TEventUI event{};
                event.Type = UIEVENT_SCROLLWHEEL;
                // A negative wheel delta (turned toward the user) becomes 1 and anything else 0,
                // the same convention CComboUI's own wheel handling reads.
                event.wParam = static_cast<std::int16_t>(win::HIWORD(wParam)) < 0 ? 1 : 0;
                event.lParam = lParam;
                m_pLayout->DoEvent(event);
            }
            return 0;
        case win::WM_KEYDOWN:
            // Both keys only close the popup; this handler changes no selection.
            if (wParam == win::VK_ESCAPE || wParam == win::VK_RETURN) {
                win::PostMessage(m_hWnd, win::WM_CLOSE, 0, 0);
                return 0;
            }
            break;
        default:
            break;
        }
        LRESULT lRes = 0;
        // Everything else goes to the popup's paint manager first, then to default window
        // handling.
        if (m_pm.MessageHandler(uMsg, wParam, lParam, lRes))
            return lRes;
        return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
    }

private:
    std::unique_ptr<CVerticalLayoutUI> MakeList() const {
        auto list = std::make_unique<CVerticalLayoutUI>();
        list->SetName(m_pOwner->GetName() + L"_list");
        list->SetVirtualWnd(m_pOwner->GetVirtualWnd());
        // Auto-destroy is off because the items belong to the combo; Detach removes them from this
        // layout.
        list->SetAutoDestroy(false);
        list->EnableScrollBar(true, false);
        // The list's own ground is the items' (a dark skin's list has no
        // white strip under its scroll bar); the drop box's attributes
        // still decide last.
        const DWORD itemBk = m_pOwner->GetListInfo()->dwBkColor;
        // An unset (zero) item background falls back to opaque white.
        list->SetBkColor(itemBk ? itemBk : 0xFFFFFFFF);
        list->SetBorderColor(0xFF808080);
        list->SetBorderSize(1);
        // Applied last, so the combo's dropbox attribute can override the colours and border set
        // above.
        if (!m_pOwner->GetDropBoxAttributeList().IsEmpty())
            list->ApplyAttributeList(m_pOwner->GetDropBoxAttributeList());
        return list;
    }

    // Becomes null after Detach; OnFinalMessage tests it to tell the two closing paths apart.
    CComboUI* m_pOwner;
    CPaintManagerUI m_pm;
    // The list made before the window exists (its inset sizes the window);
    // the window's paint manager owns it from WM_CREATE on.
    std::unique_ptr<CVerticalLayoutUI> m_pending;
    // Not owned. It is set from WM_CREATE until Detach.
    CVerticalLayoutUI* m_pLayout = nullptr;
};

CComboUI::CComboUI() {
    m_ListInfo.uTextStyle = DT_VCENTER | DT_SINGLELINE;
}

CComboUI::~CComboUI() {
    // Closing first gives the items back and clears the popup's owner, so the popup never calls
    // into a destroyed combo.
    CloseDropDown();
}

LPCTSTR CComboUI::GetClass() const {
    return L"ComboUI";
}

LPVOID CComboUI::GetInterface(LPCTSTR name) {
    if (Is(name, L"Combo"))
        return static_cast<CComboUI*>(this);
    if (Is(name, L"IListOwner"))
        return static_cast<IListOwnerUI*>(this);
    return CContainerUI::GetInterface(name);
}

UINT CComboUI::GetControlFlags() const {
    return UIFLAG_TABSTOP;
}

void CComboUI::DoInit() {}

// Empty when nothing is selected or when no item exists at the selected index.
CDuiString CComboUI::GetText() const {
    if (m_iCurSel < 0)
        return CDuiString();
    CControlUI* c = GetItemAt(m_iCurSel);
    return c ? c->GetText() : CDuiString();
}

void CComboUI::SetEnabled(bool enable) {
    CContainerUI::SetEnabled(enable);
    // A disabled combo drops any hot or pushed state so it does not stay drawn pressed.
    if (!IsEnabled())
        m_uButtonState = 0;
}

bool CComboUI::Add(CControlUI* control) {
    // Appending goes through AddAt so every insertion path reports the new row to ListRowAdded
    // together with the selection index.
    return AddAt(control, GetCount());
}

bool CComboUI::AddAt(CControlUI* control, int index) {
    if (!CContainerUI::AddAt(control, index))
        return false;
    ListRowAdded(*this, this, index, m_iCurSel);
    return true;
}

bool CComboUI::Remove(CControlUI* control, bool doNotDestroy) {
    const int index = GetItemIndex(control);
    // A control that is not an item returns false without closing the popup.
    return index >= 0 && RemoveAt(index, doNotDestroy);
}

bool CComboUI::RemoveAt(int index, bool doNotDestroy) {
    // The popup's layout must let go of the items before one of them is removed.
    CloseDropDown();
    if (!CContainerUI::RemoveAt(index, doNotDestroy))
        return false;
    ListRowRemoved(*this, index, m_iCurSel);
    return true;
}

void CComboUI::RemoveAll() {
    CloseDropDown();
    // The selection is cleared before the items go, so GetText never indexes a removed item.
    m_iCurSel = -1;
    CContainerUI::RemoveAll();
}

bool CComboUI::SelectItem(int index, bool takeFocus, bool triggerEvent) {
    // Any selection call closes an open popup, even one that keeps the current item and returns
    // true.
    if (m_pWindow)
        CloseDropDown();
    if (index == m_iCurSel)
        return true;
    const int old = m_iCurSel;
    if (old >= 0)
        if (IListItemUI* item = AsListItem(GetItemAt(old)))
            item->Select(false, false);
    // A negative index clears the selection and returns false.
    if (index < 0) {
        m_iCurSel = -1;
        Invalidate();
        return false;
    }
    IListItemUI* item = AsListItem(GetItemAt(index));
    // An index that is not a list item returns false.
    if (!item)
        return false;
    m_iCurSel = index;
    item->Select(true, false);
    if (takeFocus)
        SetFocus();
    Invalidate();
    // The notification is sent only when triggerEvent is set and a manager exists.
    if (triggerEvent && m_pManager)
        m_pManager->SendNotify(this, DUI_MSGTYPE_ITEMSELECT, static_cast<WPARAM>(m_iCurSel), old);
    return true;
}

bool CComboUI::Activate() {
    if (!CControlUI::Activate())
        return false;
    // An already open popup, or a combo without a manager, counts as success with no new window.
    if (m_pWindow || !m_pManager)
        return true;
    // Sent before the popup measures the items, so a handler can still change them.
    m_pManager->SendNotify(this, DUI_MSGTYPE_PREDROPDOWN);
    auto* wnd = new CComboWnd(this);
    // Set before Init because window creation runs WM_CREATE, which reads the owner's items.
    m_pWindow = wnd;
    if (!wnd->Init()) {
        // Creation failed: the window object was never registered.
        if (m_pWindow == wnd) {
            m_pWindow = nullptr;
            delete wnd;
        }
        return false;
    }
    m_pManager->SendNotify(this, DUI_MSGTYPE_DROPDOWN);
    Invalidate();
    return true;
}

void CComboUI::CloseDropDown() {
    if (!m_pWindow)
        return;
    // Asynchronous: this may run inside the drop-down window's own handling.
    CComboWnd* wnd = m_pWindow;
    // Clearing the pointer and detaching now means the later OnFinalMessage sees no owner and does
    // not call DropDownClosed.
    m_pWindow = nullptr;
    wnd->Detach();
    win::PostMessage(wnd->GetHWND(), win::WM_CLOSE, 0, 0);
    m_uButtonState &= ~UISTATE_PUSHED;
    Invalidate();
}

void CComboUI::DropDownClosed() {
    // Called only from the popup's OnFinalMessage, when it closed on its own.
    m_pWindow = nullptr;
    m_uButtonState &= ~UISTATE_PUSHED;
    Invalidate();
}

HWND CComboUI::GetDropDownWindow() const {
    return m_pWindow ? m_pWindow->GetHWND() : nullptr;
}

void CComboUI::SetPos(RECT rc, bool needInvalidate) {
    // The items are laid out by the drop-down window, not here.
    CControlUI::SetPos(rc, needInvalidate);
}

CControlUI* CComboUI::FindControl(FINDCONTROLPROC proc, LPVOID data, UINT flags) {
    // Hit tests stop at the combo itself, so a click over the combo never reaches its items. Other
    // searches, such as by name, still walk the items.
    if (flags & UIFIND_HITTEST)
        return CControlUI::FindControl(proc, data, flags);
    return CContainerUI::FindControl(proc, data, flags);
}

void CComboUI::DoEvent(TEventUI& event) {
    if (TrackHotState(m_uButtonState, event, IsEnabled()))
        Invalidate();
    switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
        if (IsEnabled()) {
            m_uButtonState |= UISTATE_PUSHED | UISTATE_CAPTURED;
            Invalidate();
        }
        return;
    case UIEVENT_BUTTONUP:
        if (m_uButtonState & UISTATE_CAPTURED) {
            m_uButtonState &= ~UISTATE_CAPTURED;
            // Releasing inside the combo opens the popup and leaves it drawn pushed until it
            // closes. Releasing outside clears the pushed state.
            if (win::PtInRect(m_rcItem, event.ptMouse))
                Activate();
            else
                m_uButtonState &= ~UISTATE_PUSHED;
            Invalidate();
        }
        return;
    case UIEVENT_MOUSEMOVE:
        // Mouse moves are consumed here and not passed to the base handler.
        return;
    case UIEVENT_KEYDOWN:
        if (event.chKey == win::VK_UP)
            SelectItem(FindSelectable(m_iCurSel - 1, false), false, true);
        else if (event.chKey == win::VK_DOWN)
            SelectItem(FindSelectable(m_iCurSel + 1, true), false, true);
        else if (event.chKey == win::VK_RETURN || event.chKey == win::VK_SPACE)
            Activate();
        return;
    case UIEVENT_SCROLLWHEEL:
        // wParam 0 moves back and nonzero moves forward, with a matching search direction.
        // Example: current 3 and wParam 1 give FindSelectable(4, true).
        SelectItem(FindSelectable(m_iCurSel + (event.wParam == 0 ? -1 : 1), event.wParam != 0), false, true);
        return;
    default:
        CControlUI::DoEvent(event);
    }
}

void CComboUI::SetAttribute(LPCTSTR name, LPCTSTR value) {
    std::wstring_view v = value ? value : L"";
    SIZE sz{};
    RECT rc{};
    DWORD c = 0;
    int n = 0;
    // List-info attribute names are tried first and never reach the checks below. Values that fail
    // to parse are ignored.
    if (SetListInfoAttribute(m_ListInfo, name, value))
        return;
    if (Is(name, L"textpadding")) {
        if (ParseRect(v, rc))
            SetTextPadding(rc);
    } else if (Is(name, L"textcolor")) {
        if (ParseColor(v, c))
            m_dwTextColor = c;
    } else if (Is(name, L"font")) {
        if (ParseInt(v, n))
            m_iFont = n;
    } else if (Is(name, L"dropboxsize")) {
        if (ParseSize(v, sz))
            SetDropBoxSize(sz);
    } else if (Is(name, L"dropbox"))
        m_sDropBoxAttributes = value;
    else
        TStateImagesUI::SetAttribute(name, value);
}

bool CComboUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* stopControl) {
    // Paints only the combo's own look, never its items, which the popup draws while open.
    return CControlUI::DoPaint(hDC, rcPaint, stopControl);
}

void CComboUI::PaintStatusImage(HDC hDC) {
    PaintStateImage(hDC, ImageState(m_uButtonState));
}

void CComboUI::PaintText(HDC hDC) {
    const CDuiString text = GetText();
    if (text.IsEmpty())
        return;
    RECT rc = DeflateRect(m_rcItem, m_rcTextPadding);
    // Colour fallback chain: the combo's own text colour, then the list text colour, then the
    // manager default. A disabled combo always uses the list's disabled colour. The font is the
    // combo's own when it is 0 or more, otherwise the list font.
    DWORD color = m_dwTextColor ? m_dwTextColor : m_ListInfo.dwTextColor;
    if (color == 0 && m_pManager)
        color = m_pManager->GetDefaultFontColor();
    if (!IsEnabled())
        color = m_ListInfo.dwDisabledTextColor;
    CRenderEngine::DrawText(hDC, m_pManager, rc, text, color, m_iFont >= 0 ? m_iFont : m_ListInfo.nFont,
                            DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
}

} // namespace DuiLib
