/*
 * The popup menu: CMenuUI sizes the visible items, CMenuElementUI paints each item with its check
 * mark and turns a button release or Enter into Activate, and CMenuWnd builds the tree from XML
 * when its window is created, places the window inside the work area and reports the chosen item.
 * An item finds its window through GetMenuOf, which matches its paint manager against the set of
 * live menus; each CMenuWnd joins that set on construction and leaves it on destruction. Init
 * stores the XML, receiver and check states before creating the window, because WM_CREATE reads
 * them. ItemChosen notifies the receiver, posts the click message and closes the window, and
 * OnFinalMessage then deletes the object.
 */
#include "platform/dui/menu/Menu.h"

#include "platform/dui/core/Attributes.h"
#include "platform/dui/core/ControlFactory.h"
#include "platform/dui/core/DialogBuilder.h"
#include "platform/dui/core/Render.h"
#include "platform/win/Desktop.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Text.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <mutex>
#include <set>

namespace DuiLib {
namespace {
// Live menu objects. GetMenuOf and IsMenuAlive search only this set, so neither ever returns a
// menu that has already deleted itself.
std::set<const CMenuWnd*> g_menus;

// Copies at most size - 1 characters and always ends with a terminator, so a 300-character name
// placed in the 256-slot szName keeps its first 255 characters.
void CopyText(wchar_t* dst, std::size_t size, const CDuiString& text) {
    std::wcsncpy(dst, text.GetData(), size - 1);
    dst[size - 1] = 0;
}
} // namespace

const ControlTag<CMenuUI> kMenuTag(L"Menu");
const ControlTag<CMenuElementUI> kMenuElementTag(L"MenuElement");

// --- CMenuUI ------------------------------------------------------------------

CMenuUI::CMenuUI() {
    SetBkColor(0xFFFFFFFF);
    SetBorderColor(0xFFB0B0B0);
    SetBorderSize(1);
    SetInset(RECT{1, 1, 1, 1});
    m_ListInfo.dwSelectedBkColor = 0;
}

LPCTSTR CMenuUI::GetClass() const {
    return L"MenuUI";
}

LPVOID CMenuUI::GetInterface(LPCTSTR name) {
    if (Is(name, L"Menu"))
        return this;
    return CListUI::GetInterface(name);
}

// Height is the vertical insets, plus each visible item's estimated height, plus the child padding
// between items. For three 28-pixel items with padding 2 and insets 1 and 1 that is 1 + 1 + 84 + 4
// = 90. Width is the fixed width when one is set. Otherwise it is the widest item plus the
// horizontal insets. The floors of 60 by 1 keep the size positive even when no item is visible.
SIZE CMenuUI::GetContentSize() {
    int width = GetFixedWidth();
    int height = m_rcInset.top + m_rcInset.bottom;
    int visible = 0;
    for (int i = 0; i < GetCount(); ++i) {
        CControlUI* c = GetItemAt(i);
        if (!c->IsVisible())
            continue;
        // Items are offered an effectively unbounded size, so each one reports the size it wants.
        SIZE sz = c->EstimateSize(SIZE{9999, 9999});
        height += sz.cy;
        ++visible;
        if (GetFixedWidth() == 0) {
            int w = sz.cx;
            // Only menu elements return an interface here, so only they widen by their text; any
            // other control counts by its estimate alone.
            if (auto* e = static_cast<CMenuElementUI*>(c->GetInterface(L"MenuElement")))
                w = std::max(w, e->GetTextWidth());
            width = std::max(width, w + static_cast<int>(m_rcInset.left + m_rcInset.right));
        }
    }
    if (visible > 1)
        height += (visible - 1) * m_iChildPadding;
    return SIZE{std::max(width, 60), std::max(height, 1)};
}

// --- CMenuElementUI -------------------------------------------------------------

CMenuElementUI::CMenuElementUI() {
    SetMouseChildEnabled(false);
}

LPCTSTR CMenuElementUI::GetClass() const {
    return L"MenuElementUI";
}

LPVOID CMenuElementUI::GetInterface(LPCTSTR name) {
    if (Is(name, L"MenuElement"))
        return this;
    return CListContainerElementUI::GetInterface(name);
}

// Uses the item's own font, else the owning list's font, else -1. The 40 extra pixels cover the
// 24-pixel left and 8-pixel right text margins in DoPaint plus 8 spare, so 100 pixels of text
// gives 140.
int CMenuElementUI::GetTextWidth() {
    const TListInfoUI* info = m_pOwner ? m_pOwner->GetListInfo() : nullptr;
    const int font = m_iFont >= 0 ? m_iFont : (info ? info->nFont : -1);
    const SIZE text = CRenderEngine::GetTextSize(nullptr, m_pManager, m_sText, font, DT_SINGLELINE);
    return text.cx + 40;
}

// Ignores the space offered. Height is the fixed height, or 28 when none is set. Width is
// GetFixedWidth, which is 0 for an item without a fixed width, leaving GetContentSize to widen the
// menu by the text.
SIZE CMenuElementUI::EstimateSize(SIZE available) {
    (void)available;
    SIZE sz = m_cxyFixed;
    if (sz.cy == 0)
        sz.cy = 28;
    sz.cx = GetFixedWidth();
    return sz;
}

int CMenuElementUI::GetFixedWidth() const {
    // A fixed width never cuts the item's text: the item and its menu grow.
    const int fixed = CListContainerElementUI::GetFixedWidth();
    // A width of 0 means "not fixed" and stays 0; an empty text needs no widening. With a fixed 80
    // and a text width of 140, the result is 140.
    if (fixed == 0 || m_sText.IsEmpty())
        return fixed;
    return std::max(fixed, const_cast<CMenuElementUI*>(this)->GetTextWidth());
}

// Only stores the mark and repaints; notify is ignored, so no selection notification is ever sent.
void CMenuElementUI::Selected(bool select, bool notify) {
    (void)notify;
    m_bChecked = select;
    Invalidate();
}

// The item reports itself to its menu window only after the base activation succeeds. An item
// whose paint manager belongs to no live menu only activates.
bool CMenuElementUI::Activate() {
    if (!CControlUI::Activate())
        return false;
    if (CMenuWnd* menu = CMenuWnd::GetMenuOf(m_pManager))
        menu->ItemChosen(this);
    return true;
}

// Button presses never reach the list element. An item is chosen on release, and only when it is
// enabled and the pointer is still inside it. Enter chooses it too; other keys and events go to
// the list element.
void CMenuElementUI::DoEvent(TEventUI& event) {
    switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_RBUTTONDOWN:
        return;
    case UIEVENT_BUTTONUP:
        if (IsEnabled() && win::PtInRect(m_rcItem, event.ptMouse))
            Activate();
        return;
    case UIEVENT_KEYDOWN:
        if (event.chKey == win::VK_RETURN) {
            Activate();
            return;
        }
        break;
    default:
        break;
    }
    CListContainerElementUI::DoEvent(event);
}

// Stops if the base paint returns false. The text is inset 24 pixels on the left, which leaves
// room for the check mark, and 8 on the right, and is cut with an ellipsis when too long.
bool CMenuElementUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* stopControl) {
    if (!CListContainerElementUI::DoPaint(hDC, rcPaint, stopControl))
        return false;
    RECT rc = m_rcItem;
    rc.left += 24;
    rc.right -= 8;
    // The item's own colour and font, else the menu's item colours and font.
    const TListInfoUI* info = m_pOwner ? m_pOwner->GetListInfo() : nullptr;
    DWORD color = 0;
    // A disabled item never uses its own colour, so it falls back to the list's disabled colour.
    // With neither a list nor a paint manager, the colour stays 0.
    if (m_dwTextColor && IsEnabled())
        color = m_dwTextColor;
    else if (info)
        color = ListItemTextColor(*info, m_pManager, IsEnabled(), false, (m_uButtonState & UISTATE_HOT) != 0);
    else if (m_pManager)
        color = IsEnabled() ? m_pManager->GetDefaultFontColor() : m_pManager->GetDefaultDisabledColor();
    const int font = m_iFont >= 0 ? m_iFont : (info ? info->nFont : -1);
    CRenderEngine::DrawText(hDC, m_pManager, rc, m_sText, color, font,
                            DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    if (m_bChecked) {
        const int cy = (m_rcItem.top + m_rcItem.bottom) / 2;
        // The check mark is a 6-by-6 square, 8 to 14 pixels in from the left edge and centred
        // vertically, drawn in the text colour.
        CRenderEngine::DrawColor(hDC, RECT{m_rcItem.left + 8, cy - 3, m_rcItem.left + 14, cy + 3}, color);
    }
    return true;
}

// A value that does not parse leaves the old font or colour. "checked" and "selected" both set the
// check mark, and any other name goes to the list element.
void CMenuElementUI::SetAttribute(LPCTSTR name, LPCTSTR value) {
    std::wstring_view v = value ? value : L"";
    int n = 0;
    DWORD c = 0;
    if (Is(name, L"font")) {
        if (ParseInt(v, n))
            m_iFont = n;
    } else if (Is(name, L"textcolor")) {
        if (ParseColor(v, c))
            m_dwTextColor = c;
    } else if (Is(name, L"checked") || Is(name, L"selected"))
        Selected(ParseBool(v), false);
    else
        CListContainerElementUI::SetAttribute(name, value);
}

// --- CMenuWnd -------------------------------------------------------------------

CMenuWnd::CMenuWnd() {
    g_menus.insert(this);
}

CMenuWnd::~CMenuWnd() {
    g_menus.erase(this);
}

bool CMenuWnd::IsMenuAlive(const CMenuWnd* menu) {
    return g_menus.count(menu) != 0;
}

CMenuWnd* CMenuWnd::GetMenuOf(CPaintManagerUI* pm) {
    for (const CMenuWnd* m : g_menus)
        if (&m->m_pm == pm)
            return const_cast<CMenuWnd*>(m);
    return nullptr;
}

// owner is not used. The receiver's window becomes the popup's parent. The window starts at 1-by-1
// at point, and ResizeMenu gives it its real size once WM_CREATE has built the layout. Returns
// false when Create yields no window.
bool CMenuWnd::Init(CMenuElementUI* owner, LPCTSTR xml, POINT point, CPaintManagerUI* receiver,
                    std::map<CDuiString, bool>* checkInfo, DWORD alignment) {
    (void)owner;
    m_sXml = xml ? xml : L"";
    m_ptBase = point;
    m_pReceiver = receiver;
    m_hReceiver = receiver ? receiver->GetPaintWindow() : nullptr;
    m_dwAlignment = alignment;
    if (checkInfo)
        m_checks = *checkInfo;
    HWND h = Create(m_hReceiver, L"MenuWnd", win::WS_POPUP, win::WS_EX_TOOLWINDOW | win::WS_EX_TOPMOST,
                    point.x, point.y, 1, 1);
    if (!h)
        return false;
    ResizeMenu();
    ShowWindow(true, true);
    return true;
}

void CMenuWnd::MoveMenu(POINT point, DWORD alignment) {
    m_ptBase = point;
    m_dwAlignment = alignment;
    ResizeMenu();
}

// Does nothing before WM_CREATE has built the layout. The Right and Bottom flags put point at the
// menu's right or bottom edge. The menu is then pushed back inside the work area; the left and top
// clamps run last, so a menu larger than the area is pinned at its top-left. Example: with the
// area's right edge at 1920, x at 1850 and a width of 150, x becomes 1770.
void CMenuWnd::ResizeMenu() {
    if (!m_pLayout || !m_hWnd)
        return;
    const SIZE sz = m_pLayout->GetContentSize();
    int x = m_ptBase.x;
    int y = m_ptBase.y;
    if (m_dwAlignment & eMenuAlignment_Right)
        x -= sz.cx;
    if (m_dwAlignment & eMenuAlignment_Bottom)
        y -= sz.cy;
    RECT area{};
    win::GetWorkArea(&area);
    if (x + sz.cx > area.right)
        x = area.right - sz.cx;
    if (y + sz.cy > area.bottom)
        y = area.bottom - sz.cy;
    x = std::max(x, static_cast<int>(area.left));
    y = std::max(y, static_cast<int>(area.top));
    win::SetWindowPos(m_hWnd, win::HWND_TOPMOST, x, y, sz.cx, sz.cy, win::SWP_NOACTIVATE);
}

void CMenuWnd::Notify(TNotifyUI& msg) {
    // Clicks on other controls of a menu (options, buttons) are the
    // receiver's to handle; items report through ItemChosen.
    if (msg.sType != DUI_MSGTYPE_CLICK || !msg.pSender || msg.pSender->GetInterface(L"MenuElement"))
        return;
    if (m_pReceiver && CPaintManagerUI::IsAlive(m_pReceiver))
        m_pReceiver->SendNotify(msg.pSender, DUI_MSGTYPE_CLICK, msg.wParam, msg.lParam);
}

// m_bChosen ensures the item is reported once, even if an item activates again before the window
// is gone.
void CMenuWnd::ItemChosen(CMenuElementUI* item) {
    if (m_bChosen || !item)
        return;
    m_bChosen = true;
    auto cmd = std::make_shared<MenuCmd>();
    CopyText(cmd->szName, 256, item->GetName());
    CopyText(cmd->szUserData, 1024, item->GetUserData());
    CopyText(cmd->szText, 1024, item->GetText());
    cmd->bChecked = item->IsChecked() ? 1 : 0;
    // The receiver's paint manager may be gone with its window.
    bool receiverAlive = false;
    // Searching the live paint managers avoids calling through a receiver that no longer exists.
    for (CPaintManagerUI* pm : CPaintManagerUI::GetPaintManagers())
        if (pm == m_pReceiver)
            receiverAlive = true;
    if (receiverAlive && m_hReceiver && win::IsWindow(m_hReceiver)) {
        // The notification gets a copy that lives only for the call; the shared record goes with
        // the posted message.
        MenuCmd copy = *cmd;
        m_pReceiver->SendNotify(item, DUI_MSGTYPE_MENU, reinterpret_cast<WPARAM>(&copy), 0);
    }
    // The message is posted even when the receiver's paint manager is gone, as long as a receiver
    // window was given.
    if (m_hReceiver)
        win::PostMessageOwned(m_hReceiver, UIMSG_MENUCLICK, cmd, 0);
    // Nothing touches members after Close, because closing leads to OnFinalMessage deleting this
    // object.
    Close(0);
}

LRESULT CMenuWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    switch (uMsg) {
    case win::WM_CREATE: {
        m_pm.Init(m_hWnd);
        // A menu skin without fonts of its own (a bare "Menu" root) uses the
        // fonts and text colours of the window it reports to.
        if (m_pReceiver && CPaintManagerUI::IsAlive(m_pReceiver))
            m_pm.TakeFontsFrom(*m_pReceiver);
        CDialogBuilder builder;
        // A root that does not expose the Menu interface fails the build: the error is printed,
        // the tree is deleted, and -1 aborts window creation, so Init returns false.
        CControlUI* root = builder.Create(m_sXml.GetData(), nullptr, nullptr, &m_pm);
        m_pLayout = root ? static_cast<CMenuUI*>(root->GetInterface(L"Menu")) : nullptr;
        if (!m_pLayout) {
            std::fprintf(stderr, "dui: cannot build menu '%s': %s\n", win::WideToUtf8(m_sXml.str()).c_str(),
                         win::WideToUtf8(builder.GetLastErrorMessage().str()).c_str());
            delete root;
            return -1;
        }
        // Check states from Init are applied by name, and only to items directly under the root.
        for (int i = 0; i < m_pLayout->GetCount(); ++i) {
            CControlUI* c = m_pLayout->GetItemAt(i);
            auto it = m_checks.find(c->GetName());
            if (it != m_checks.end())
                if (auto* e = static_cast<CMenuElementUI*>(c->GetInterface(L"MenuElement")))
                    e->SetChecked(it->second);
        }
        m_pm.AttachDialog(m_pLayout);
        // Registering as a notifier is what routes clicks on non-item controls to Notify.
        m_pm.AddNotifier(this);
        return 0;
    }
    case win::WM_KILLFOCUS:
        // Losing focus to any other window closes the menu. The close is posted, so it runs after
        // the current message has been handled.
        if (reinterpret_cast<HWND>(wParam) != m_hWnd)
            win::PostMessage(m_hWnd, win::WM_CLOSE, 0, 0);
        break;
    case win::WM_KEYDOWN:
        if (wParam == win::VK_ESCAPE) {
            Close(0);
            return 0;
        }
        break;
    default:
        break;
    }
    // Every other message goes to the menu's paint manager first, then to the base window.
    LRESULT lRes = 0;
    if (m_pm.MessageHandler(uMsg, wParam, lParam, lRes))
        return lRes;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

// The destructor removes the menu from g_menus here, so callers holding a pointer must check
// IsMenuAlive.
void CMenuWnd::OnFinalMessage(HWND hWnd) {
    (void)hWnd;
    delete this;
}

} // namespace DuiLib
