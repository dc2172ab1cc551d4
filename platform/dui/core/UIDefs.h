// Basic types of the UI library: geometry helpers, control flags and states,
// text styles, events, notifications and the listener interfaces.
#pragma once

#include "platform/dui/string/CDuiString.h"
#include "platform/win/Desktop.h"
#include "platform/win/Messages.h"
#include "platform/win/WindowTypes.h"

#include <cstdint>
#include <vector>

// Declared here so HDC can name a cairo context without this header including cairo.
typedef struct _cairo cairo_t;

namespace DuiLib {

using win::BOOL;
using win::DWORD;
using win::HWND;
using win::LONG;
using win::LPARAM;
using win::LRESULT;
using win::MSG;
using win::POINT;
using win::RECT;
using win::SIZE;
using win::UINT;
using win::UINT_PTR;
using win::WPARAM;
using HDC = cairo_t*; // a drawing context is a Cairo context
using HINSTANCE = void*;
using LPVOID = void*;
using WORD = std::uint16_t;
using BYTE = std::uint8_t;

class CControlUI;
class CPaintManagerUI;

class CDuiRect : public RECT {
public:
    CDuiRect() = default;
    // Implicit from RECT, so any RECT converts where a CDuiRect is expected.
    CDuiRect(const RECT& rc) : RECT(rc) {}
    CDuiRect(LONG l, LONG t, LONG r, LONG b) : RECT{l, t, r, b} {}
    // Width and height are plain differences, negative for an inverted rectangle until Normalize
    // swaps its edges.
    int GetWidth() const { return right - left; }
    int GetHeight() const { return bottom - top; }
    // Sets all four fields to zero, which IsNull then reports.
    void Empty() { left = top = right = bottom = 0; }
    // IsNull asks for all four fields to be zero, IsEmpty for no area: {5,5,5,9} is empty but not
    // null, and an inverted rectangle counts as empty.
    bool IsNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    void Join(const RECT& rc);
    // Moves the top-left corner to 0,0 and keeps the size: {10,20,30,50} becomes {0,0,20,30}.
    void ResetOffset() { Offset(-left, -top); }
    void Normalize();
    void Offset(int cx, int cy) {
        left += cx;
        right += cx;
        top += cy;
        bottom += cy;
    }
    // Grows each side outward, so the width gains 2*cx and the height 2*cy; Deflate passes
    // negatives to shrink.
    void Inflate(int cx, int cy) {
        left -= cx;
        right += cx;
        top -= cy;
        bottom += cy;
    }
    void Deflate(int cx, int cy) { Inflate(-cx, -cy); }
    void Union(const RECT& rc) { win::UnionRect(this, *this, rc); }
    bool Contains(POINT pt) const { return win::PtInRect(*this, pt); }
};

// The rectangle less a padding or inset on each side.
inline RECT DeflateRect(RECT rc, const RECT& by) {
    // Each side of by moves its own edge inward: {0,0,100,50} less {10,5,10,5} gives {10,5,90,45}.
    rc.left += by.left;
    rc.top += by.top;
    rc.right -= by.right;
    rc.bottom -= by.bottom;
    return rc;
}

class CDuiPoint : public POINT {
public:
    CDuiPoint() = default;
    CDuiPoint(const POINT& pt) : POINT(pt) {}
    CDuiPoint(LONG x_, LONG y_) : POINT{x_, y_} {}
    // Explicit, so a bare LPARAM is never turned into a point by accident; x and y come out of the
    // packed value through the win helpers.
    explicit CDuiPoint(LPARAM lParam) : POINT{win::GET_X_LPARAM(lParam), win::GET_Y_LPARAM(lParam)} {}
};

class CDuiSize : public SIZE {
public:
    CDuiSize() = default;
    CDuiSize(const SIZE& sz) : SIZE(sz) {}
    CDuiSize(LONG cx_, LONG cy_) : SIZE{cx_, cy_} {}
};

// FindControl flags.
constexpr UINT UIFIND_ALL = 0x00000000;
// UIFIND_ALL is zero, meaning no filter; the others are separate bits combined with |.
constexpr UINT UIFIND_VISIBLE = 0x00000001;
constexpr UINT UIFIND_ENABLED = 0x00000002;
constexpr UINT UIFIND_HITTEST = 0x00000004;
constexpr UINT UIFIND_UPDATETEST = 0x00000008;
constexpr UINT UIFIND_TOP_FIRST = 0x00000010;
constexpr UINT UIFIND_ME_FIRST = 0x80000000;

// Control flags.
constexpr UINT UIFLAG_TABSTOP = 0x00000001;
constexpr UINT UIFLAG_SETCURSOR = 0x00000002;
constexpr UINT UIFLAG_WANTRETURN = 0x00000004;

// Control states.
constexpr UINT UISTATE_FOCUSED = 0x00000001;
// Separate bits of one UINT state; CStateImages::ForState tests disabled, pushed, hot and focused
// in that order.
constexpr UINT UISTATE_SELECTED = 0x00000002;
constexpr UINT UISTATE_DISABLED = 0x00000004;
constexpr UINT UISTATE_HOT = 0x00000008;
constexpr UINT UISTATE_PUSHED = 0x00000010;
constexpr UINT UISTATE_READONLY = 0x00000020;
constexpr UINT UISTATE_CAPTURED = 0x00000040;

// Text styles (the DrawText values).
constexpr UINT DT_TOP = 0x00000000;
// DT_TOP and DT_LEFT are zero, so they cannot be tested with &: they mean that none of the other
// alignment bits is set.
constexpr UINT DT_LEFT = 0x00000000;
constexpr UINT DT_CENTER = 0x00000001;
constexpr UINT DT_RIGHT = 0x00000002;
constexpr UINT DT_VCENTER = 0x00000004;
constexpr UINT DT_BOTTOM = 0x00000008;
constexpr UINT DT_WORDBREAK = 0x00000010;
constexpr UINT DT_SINGLELINE = 0x00000020;
constexpr UINT DT_CALCRECT = 0x00000400;
constexpr UINT DT_NOPREFIX = 0x00000800;
constexpr UINT DT_END_ELLIPSIS = 0x00008000;

// Cursors (the system's ids).
using win::IDC_ARROW;
using win::IDC_CROSS;
using win::IDC_HAND;
using win::IDC_IBEAM;
using win::IDC_NO;
using win::IDC_SIZEALL;
using win::IDC_SIZENESW;
using win::IDC_SIZENS;
using win::IDC_SIZENWSE;
using win::IDC_SIZEWE;
using win::IDC_WAIT;

// Events delivered to controls.
enum EventType {
    // Values count up from 1; the double-underscore entries are not events but sit around the key
    // events, the mouse events and the whole list, so a type can be placed by comparing it with
    // them.
    UIEVENT__FIRST = 1,
    UIEVENT__KEYBEGIN,
    UIEVENT_KEYDOWN,
    UIEVENT_KEYUP,
    UIEVENT_CHAR,
    UIEVENT_SYSKEY,
    UIEVENT__KEYEND,
    UIEVENT__MOUSEBEGIN,
    UIEVENT_MOUSEMOVE,
    UIEVENT_MOUSELEAVE,
    UIEVENT_MOUSEENTER,
    UIEVENT_MOUSEHOVER,
    UIEVENT_BUTTONDOWN,
    UIEVENT_BUTTONUP,
    UIEVENT_RBUTTONDOWN,
    UIEVENT_RBUTTONUP,
    UIEVENT_DBLCLICK,
    UIEVENT_CONTEXTMENU,
    UIEVENT_SCROLLWHEEL,
    UIEVENT__MOUSEEND,
    UIEVENT_KILLFOCUS,
    UIEVENT_SETFOCUS,
    UIEVENT_WINDOWSIZE,
    UIEVENT_SETCURSOR,
    UIEVENT_TIMER,
    UIEVENT_NOTIFY,
    UIEVENT_COMMAND,
    UIEVENT__LAST,
};

// Modifier keys in TEventUI::wKeyState.
constexpr WORD MK_LBUTTON = 0x0001;
constexpr WORD MK_RBUTTON = 0x0002;
constexpr WORD MK_SHIFT = 0x0004;
constexpr WORD MK_CONTROL = 0x0008;
constexpr WORD MK_ALT = 0x0020;

// Fractions of a parent's width and height (float controls that follow
// their parent's size).
struct TPercentInfo {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

struct TEventUI {
    // Holds an EventType as an int; TrackHotState compares it with UIEVENT_MOUSEENTER and
    // UIEVENT_MOUSELEAVE.
    int Type = 0;
    CControlUI* pSender = nullptr;
    DWORD dwTimestamp = 0;
    POINT ptMouse{};
    wchar_t chKey = 0;
    WORD wKeyState = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

struct TNotifyUI {
    CDuiString sType;
    CDuiString sVirtualWnd;
    CControlUI* pSender = nullptr;
    DWORD dwTimestamp = 0;
    POINT ptMouse{};
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// Notification types.
#define DUI_MSGTYPE_WINDOWINIT L"windowinit"
#define DUI_MSGTYPE_CLICK L"click"
#define DUI_MSGTYPE_SELECTCHANGED L"selectchanged"
#define DUI_MSGTYPE_ITEMCLICK L"itemclick"
#define DUI_MSGTYPE_ITEMSELECT L"itemselect"
#define DUI_MSGTYPE_ITEMRCLICK L"itemrclick"
#define DUI_MSGTYPE_ITEMACTIVATE L"itemactivate"
#define DUI_MSGTYPE_TREEITEMDBCLICK L"treeitemdbclick"
#define DUI_MSGTYPE_TABSELECT L"tabselect"
#define DUI_MSGTYPE_VALUECHANGED L"valuechanged"
#define DUI_MSGTYPE_MOVEVALUECHANGED L"movevaluechanged"
#define DUI_MSGTYPE_TEXTCHANGED L"textchanged"
#define DUI_MSGTYPE_SETFOCUS L"setfocus"
#define DUI_MSGTYPE_KILLFOCUS L"killfocus"
#define DUI_MSGTYPE_RETURN L"return"
#define DUI_MSGTYPE_DROPDOWN L"dropdown"
#define DUI_MSGTYPE_PREDROPDOWN L"predropdown"
#define DUI_MSGTYPE_MOUSEENTER L"mouseenter"
#define DUI_MSGTYPE_MOUSELEAVE L"mouseleave"
#define DUI_MSGTYPE_SCROLL L"scroll"
#define DUI_MSGTYPE_MENU L"menu"
#define DUI_MSGTYPE_COLORCHANGED L"colorchanged"
#define DUI_MSGTYPE_TIMER L"timer"

class INotifyUI {
public:
    virtual ~INotifyUI() = default;
    virtual void Notify(TNotifyUI& msg) = 0;
};

class IMessageFilterUI {
public:
    virtual ~IMessageFilterUI() = default;
    virtual LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) = 0;
};

using FINDCONTROLPROC = CControlUI* (*)(CControlUI*, LPVOID);

// An array of untyped pointers, as the library's containers keep them.
class CStdPtrArray {
public:
    bool IsEmpty() const { return items_.empty(); }
    // The size as an int, which every bounds check of the array compares against.
    int GetSize() const { return static_cast<int>(items_.size()); }
    LPVOID GetAt(int index) const;
    // Goes through GetAt, so an index out of range yields null rather than a read past the vector.
    LPVOID operator[](int index) const { return GetAt(index); }
    int Find(LPVOID item) const;
    bool Add(LPVOID item);
    bool InsertAt(int index, LPVOID item);
    bool SetAt(int index, LPVOID item);
    bool Remove(int index);
    void Empty() { items_.clear(); }
    // Points into the vector, so it follows the vector's changes: Add or InsertAt may move it, and
    // Remove shifts the items after the index.
    LPVOID* GetData() { return items_.data(); }

private:
    // The pointers are not owned: Remove and Empty drop them without freeing what they point to.
    std::vector<LPVOID> items_;
};

} // namespace DuiLib
