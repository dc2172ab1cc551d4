/*
 * Implements a single-line text field that does its own editing and drawing. The text is in
 * m_sText, and m_nCaret and m_nSelStart are character indices. The selection spans between them,
 * and equal values mean no selection. Key and character events change the text only through
 * DeleteSelection and InsertText, which apply the number-only, line-break and maximum-length
 * filters. Changed then repaints and sends textchanged. Painting measures prefixes of the shown
 * text (masked in password mode) to place the selection, the caret and click positions. The
 * clipboard is reached through UIHost.
 */
#include "platform/dui/controls/Edit.h"

#include "platform/dui/core/Attributes.h"
#include "platform/dui/core/ControlFactory.h"
#include "platform/dui/core/PaintManager.h"
#include "platform/dui/core/Render.h"
#include "platform/dui/host/UIHost.h"
#include "platform/win/Desktop.h"
#include "platform/win/Text.h"

#include <algorithm>
#include <cstdlib>

namespace DuiLib {
const ControlTag<CEditUI> kEditTag(L"Edit");

CEditUI::CEditUI() {
    m_uTextStyle = DT_SINGLELINE | DT_VCENTER;
    m_rcTextPadding = RECT{4, 3, 4, 3};
    SetBkColor(0xFFFFFFFF);
}

LPCTSTR CEditUI::GetClass() const {
    return L"EditUI";
}

LPVOID CEditUI::GetInterface(LPCTSTR name) {
    if (Is(name, L"Edit"))
        return this;
    return CLabelUI::GetInterface(name);
}

UINT CEditUI::GetControlFlags() const {
    // A disabled edit asks for no cursor and is not a tab stop.
    return IsEnabled() ? (UIFLAG_SETCURSOR | UIFLAG_TABSTOP) : 0;
}

void CEditUI::SetText(LPCTSTR text) {
    // An edit holds data, not a text id.
    m_sText = text;
    // The caret moves to the end and any selection is cleared. No textchanged is sent.
    m_nCaret = m_nSelStart = m_sText.GetLength();
    Invalidate();
}

SIZE CEditUI::EstimateSize(SIZE available) {
    (void)available;
    SIZE sz = m_cxyFixed;
    if (sz.cy == 0 && m_pManager)
        sz.cy = m_pManager->GetFontInfo(m_iFont)->iHeight + 6;
    return sz;
}

void CEditUI::SetEnabled(bool enable) {
    CControlUI::SetEnabled(enable);
    if (!IsEnabled())
        m_uButtonState = 0;
}

void CEditUI::SetMaxChar(UINT max) {
    // Only limits later inserts; text already present is not cut.
    m_uMaxChar = max;
}
void CEditUI::SetReadOnly(bool readOnly) {
    m_bReadOnly = readOnly;
    Invalidate();
}
void CEditUI::SetPasswordMode(bool password) {
    m_bPasswordMode = password;
    Invalidate();
}
void CEditUI::SetPasswordChar(wchar_t c) {
    m_cPasswordChar = c;
    Invalidate();
}

void CEditUI::SetSel(long start, long end) {
    const int len = m_sText.GetLength();
    // An end that is negative or past the text becomes the length, a negative start collapses onto
    // end, and start is capped at the length. With 5 characters, SetSel(2, -1) gives anchor 2 and
    // caret 5.
    if (end < 0 || end > len)
        end = len;
    if (start < 0)
        start = end;
    m_nSelStart = static_cast<int>(std::min<long>(start, len));
    m_nCaret = static_cast<int>(end);
    Invalidate();
}

void CEditUI::SetSelAll() {
    SetSel(0, -1);
}

void CEditUI::SetReplaceSel(LPCTSTR text) {
    DeleteSelection();
    // Replaces without sending textchanged.
    InsertText(text ? text : L"");
    Invalidate();
}

bool CEditUI::DeleteSelection() {
    // Returns false when nothing is selected. Otherwise it erases the span between the two indices
    // in either order. Example: "hello" with anchor 4 and caret 1 becomes "ho" with caret 1.
    if (m_nSelStart == m_nCaret)
        return false;
    const int a = std::min(m_nSelStart, m_nCaret);
    const int b = std::max(m_nSelStart, m_nCaret);
    std::wstring t = m_sText.str();
    t.erase(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
    m_sText = CDuiString(t);
    m_nCaret = m_nSelStart = a;
    return true;
}

void CEditUI::InsertText(std::wstring_view text) {
    std::wstring t = m_sText.str();
    std::wstring add;
    for (wchar_t c : text) {
        // Line breaks are dropped, and non-digits are dropped in number mode.
        if (c == L'\r' || c == L'\n')
            continue;
        if (m_bNumberOnly && (c < L'0' || c > L'9'))
            continue;
        // Stops at the first character that would reach the maximum. With maximum 5 and "abc",
        // inserting "1234" adds only "12".
        if (t.size() + add.size() >= m_uMaxChar)
            break;
        add += c;
    }
    if (add.empty())
        return;
    // The caret is clamped into the text before inserting. An insert that adds nothing leaves the
    // caret untouched.
    const int caret = std::clamp(m_nCaret, 0, static_cast<int>(t.size()));
    t.insert(static_cast<std::size_t>(caret), add);
    m_sText = CDuiString(t);
    m_nCaret = m_nSelStart = caret + static_cast<int>(add.size());
}

CDuiString CEditUI::ShownText() const {
    // The mask has the same length as the text, so measured positions match what is painted.
    return m_bPasswordMode
               ? CDuiString(std::wstring(static_cast<std::size_t>(m_sText.GetLength()), m_cPasswordChar))
               : m_sText;
}

// Gives the x of the boundary before character count. It measures the first count characters with
// DT_NOPREFIX so '&' counts as itself, from the item's left edge plus padding.
int CEditUI::TextX(const CDuiString& shown, int count) const {
    if (count <= 0)
        return m_rcItem.left + m_rcTextPadding.left;
    const CDuiString before = shown.Left(count);
    const SIZE sz = CRenderEngine::GetTextSize(nullptr, m_pManager, before.GetData(), m_iFont,
                                               DT_SINGLELINE | DT_NOPREFIX);
    return m_rcItem.left + m_rcTextPadding.left + sz.cx;
}

// Scans every boundary for the one nearest x. A tie keeps the earlier one: with boundaries at 4,
// 12 and 20 and x at 16, index 1 wins. Each step measures a prefix.
int CEditUI::CaretAt(int x) const {
    const CDuiString shown = ShownText();
    int best = 0;
    int bestDistance = std::abs(x - TextX(shown, 0));
    for (int i = 1; i <= shown.GetLength(); ++i) {
        const int d = std::abs(x - TextX(shown, i));
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

void CEditUI::Changed() {
    Invalidate();
    if (m_pManager)
        m_pManager->SendNotify(this, DUI_MSGTYPE_TEXTCHANGED);
}

void CEditUI::DoEvent(TEventUI& event) {
    // With the mouse disabled, mouse events go to the parent.
    if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
        if (m_pParent)
            m_pParent->DoEvent(event);
        return;
    }
    if (TrackHotState(m_uButtonState, event, IsEnabled()))
        Invalidate();
    switch (event.Type) {
    case UIEVENT_SETCURSOR:
        // The text cursor over a field that takes text.
        if (m_pManager && IsEnabled())
            m_pManager->SetCursor(GetCursor() ? GetCursor() : IDC_IBEAM);
        return;
    case UIEVENT_SETFOCUS:
        CLabelUI::DoEvent(event);
        // Focus puts the caret at the end with nothing selected.
        m_nCaret = m_nSelStart = m_sText.GetLength();
        return;
    case UIEVENT_KILLFOCUS:
        // The selection collapses to the caret before the base handler runs.
        m_nSelStart = m_nCaret;
        CLabelUI::DoEvent(event);
        return;
    case UIEVENT_BUTTONDOWN:
        // The caret goes to the character boundary nearest the pointer.
        if (IsFocused()) {
            m_nCaret = m_nSelStart = CaretAt(event.ptMouse.x);
            Invalidate();
        }
        return;
    case UIEVENT_DBLCLICK:
        SetSelAll();
        return;
    case UIEVENT_BUTTONUP:
    // Releases and moves are consumed, so dragging selects nothing.
    case UIEVENT_MOUSEMOVE:
        return;
    case UIEVENT_CHAR: {
        // Control characters and DEL are ignored here; editing keys arrive as KEYDOWN.
        if (!IsEnabled() || m_bReadOnly || event.chKey < 0x20 || event.chKey == 0x7F)
            return;
        if (m_bNumberOnly && (event.chKey < L'0' || event.chKey > L'9'))
            return;
        const CDuiString before = m_sText;
        DeleteSelection();
        wchar_t ch = event.chKey;
        InsertText(std::wstring_view(&ch, 1));
        // textchanged is sent only when the text really differs; at the maximum length with no
        // selection, typing changes nothing.
        if (!(m_sText == before))
            Changed();
        return;
    }
    case UIEVENT_KEYDOWN: {
        const bool ctrl = win::IsKeyDown(win::VK_CONTROL);
        const int len = m_sText.GetLength();
        switch (event.chKey) {
        case win::VK_RETURN:
            // Sent even when the field is read-only.
            if (m_pManager)
                m_pManager->SendNotify(this, DUI_MSGTYPE_RETURN);
            return;
        case win::VK_BACK:
            if (m_bReadOnly)
                return;
            // With no selection, the character before the caret becomes the selection and is
            // deleted: "abc" with caret 2 becomes "ac" with caret 1.
            if (!DeleteSelection()) {
                if (m_nCaret == 0)
                    return;
                m_nSelStart = m_nCaret - 1;
                DeleteSelection();
            }
            Changed();
            return;
        case win::VK_DELETE:
            if (m_bReadOnly)
                return;
            if (!DeleteSelection()) {
                if (m_nCaret >= len)
                    return;
                // With no selection, the character after the caret becomes the selection.
                m_nSelStart = m_nCaret + 1;
                DeleteSelection();
            }
            Changed();
            return;
        case win::VK_LEFT:
            // Arrows and Home/End move the caret and drop any selection; they never extend it.
            m_nCaret = m_nSelStart = std::max(0, m_nCaret - 1);
            Invalidate();
            return;
        case win::VK_RIGHT:
            m_nCaret = m_nSelStart = std::min(len, m_nCaret + 1);
            Invalidate();
            return;
        case win::VK_HOME:
            m_nCaret = m_nSelStart = 0;
            Invalidate();
            return;
        case win::VK_END:
            m_nCaret = m_nSelStart = len;
            Invalidate();
            return;
        default:
            break;
        }
        // Letter virtual-key codes equal their uppercase characters.
        if (ctrl && (event.chKey == 'A')) {
            SetSelAll();
            return;
        }
        // Copy and cut are refused in password mode, and cut also needs the field to be writable.
        if (ctrl && (event.chKey == 'C' || event.chKey == 'X') && !m_bPasswordMode) {
            const int a = std::min(m_nSelStart, m_nCaret);
            const int b = std::max(m_nSelStart, m_nCaret);
            if (b > a)
                UIHost().SetClipboardText(m_sText.Mid(a, b - a).str());
            if (event.chKey == 'X' && !m_bReadOnly && DeleteSelection())
                Changed();
            return;
        }
        if (ctrl && event.chKey == 'V' && !m_bReadOnly) {
            const std::wstring clip = UIHost().GetClipboardText();
            const CDuiString before = m_sText;
            DeleteSelection();
            // Pasted text goes through the same filters, so line breaks vanish and the maximum
            // still holds.
            InsertText(clip);
            if (!(m_sText == before))
                Changed();
            return;
        }
        return;
    }
    default:
        break;
    }
    CLabelUI::DoEvent(event);
}

void CEditUI::SetAttribute(LPCTSTR name, LPCTSTR value) {
    std::wstring_view v = value ? value : L"";
    int n = 0;
    DWORD c = 0;
    // Values that fail to parse leave the setting unchanged; maxchar ignores negatives.
    if (Is(name, L"readonly"))
        SetReadOnly(ParseBool(v));
    else if (Is(name, L"numberonly"))
        SetNumberOnly(ParseBool(v));
    else if (Is(name, L"password"))
        SetPasswordMode(ParseBool(v));
    else if (Is(name, L"passwordchar")) {
        // Only the value's first character is used.
        if (!v.empty())
            SetPasswordChar(v.front());
    } else if (Is(name, L"maxchar")) {
        if (ParseInt(v, n) && n >= 0)
            SetMaxChar(static_cast<UINT>(n));
    } else if (Is(name, L"nativebkcolor")) {
        if (ParseColor(v, c))
            SetNativeEditBkColor(c);
    } else if (Is(name, L"selbkcolor")) {
        if (ParseColor(v, c))
            m_dwSelBkColor = c;
    } else
        TStateImagesUI::SetAttribute(name, value);
}

void CEditUI::PaintStatusImage(HDC hDC) {
    // While typing the focused look wins over the hot one.
    UINT state = ImageState(m_uButtonState);
    // The hot bit is cleared only when a focused image exists, so without one the hot image still
    // shows.
    if ((state & UISTATE_FOCUSED) && !m_stateImages.focused.IsEmpty())
        state &= ~UISTATE_HOT;
    PaintStateImage(hDC, state);
}

void CEditUI::PaintText(HDC hDC) {
    const DWORD color = LabelTextColor();
    const CDuiString shown = ShownText();
    // A read-only field never shows a caret or a selection.
    const bool focused = IsFocused() && !m_bReadOnly;
    const int top = m_rcItem.top + m_rcTextPadding.top;
    const int bottom = m_rcItem.bottom - m_rcTextPadding.bottom;
    // The selection shows as a ground behind its characters, so typing over
    // it is no surprise.
    if (focused && m_nSelStart != m_nCaret) {
        const int from = TextX(shown, std::min(m_nSelStart, m_nCaret));
        // The selection band is clipped at the right padding so it stays inside the field.
        const int to = std::min(TextX(shown, std::max(m_nSelStart, m_nCaret)),
                                static_cast<int>(m_rcItem.right - m_rcTextPadding.right));
        if (to > from)
            CRenderEngine::DrawColor(hDC, RECT{from, top, to, bottom}, m_dwSelBkColor);
    }
    const UINT saved = m_uTextStyle;
    // DT_NOPREFIX is added for this draw so '&' shows literally and matches TextX's measurement;
    // the style is restored right after.
    m_uTextStyle |= DT_NOPREFIX;
    DrawLabelText(hDC, shown, color);
    m_uTextStyle = saved;
    if (focused) {
        // The caret after the text before it.
        const int x = TextX(shown, m_nCaret);
        // The caret is one pixel wide and drawn in the text colour.
        CRenderEngine::DrawColor(hDC, RECT{x, top, x + 1, bottom}, color);
    }
}

} // namespace DuiLib
