#include "platform/dui/gtk/GtkWindow.h"

#include "platform/dui/core/Control.h"
#include "platform/dui/core/PaintManager.h"
#include "platform/dui/core/Render.h"
#include "platform/dui/gtk/GtkFrameLog.h"
#include "platform/dui/gtk/GtkHost.h"
#include "platform/win/Desktop.h"
#include "platform/win/KeyCapture.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Text.h"

#include <gdk/gdkx.h>

#include <algorithm>
#include <cmath>

namespace DuiLib::gtk {
namespace {

// GDK paints a window through a buffer of the window's size on the X server
// unless told otherwise. GTK 3 keeps the switch only for windows of their
// own, which every window here is.
void SetDoubleBuffered(GtkWidget* w, bool buffered) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    gtk_widget_set_double_buffered(w, buffered ? TRUE : FALSE);
#pragma GCC diagnostic pop
}

// Guards a change that GTK reported, so that the window model's echo of it
// is not sent back to GTK.
class SyncGuard {
public:
    explicit SyncGuard(bool& flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~SyncGuard() { m_flag = m_old; }
    SyncGuard(const SyncGuard&) = delete;
    SyncGuard& operator=(const SyncGuard&) = delete;

private:
    bool& m_flag;
    bool m_old;
};

int Width(const win::RECT& rc) {
    return rc.right - rc.left;
}
int Height(const win::RECT& rc) {
    return rc.bottom - rc.top;
}

// Virtual key of a key the layout table does not know (by keysym).
win::UINT VirtualKeyFromKeyval(guint keyval) {
    const guint32 ch = gdk_keyval_to_unicode(keyval);
    if (ch >= 'a' && ch <= 'z')
        return ch - 'a' + 'A';
    if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9'))
        return ch;
    switch (keyval) {
    case GDK_KEY_Return:
        return win::VK_RETURN;
    case GDK_KEY_BackSpace:
        return win::VK_BACK;
    case GDK_KEY_Tab:
        return win::VK_TAB;
    case GDK_KEY_Escape:
        return win::VK_ESCAPE;
    case GDK_KEY_space:
        return win::VK_SPACE;
    default:
        return 0;
    }
}

// The GDK name of a system cursor id.
const char* CursorNameOf(int cursor) {
    switch (cursor) {
    case win::IDC_IBEAM:
        return "text";
    case win::IDC_HAND:
        return "pointer";
    case win::IDC_WAIT:
        return "wait";
    case win::IDC_CROSS:
        return "crosshair";
    case win::IDC_SIZEWE:
        return "ew-resize";
    case win::IDC_SIZENS:
        return "ns-resize";
    case win::IDC_SIZENWSE:
        return "nwse-resize";
    case win::IDC_SIZENESW:
        return "nesw-resize";
    case win::IDC_SIZEALL:
        return "move";
    case win::IDC_NO:
        return "not-allowed";
    default:
        return "default";
    }
}

// The edge a resize drag moves for a hit-test code.
bool ResizeEdge(win::LRESULT hit, GdkWindowEdge& edge) {
    switch (hit) {
    case win::HTLEFT:
        edge = GDK_WINDOW_EDGE_WEST;
        return true;
    case win::HTRIGHT:
        edge = GDK_WINDOW_EDGE_EAST;
        return true;
    case win::HTTOP:
        edge = GDK_WINDOW_EDGE_NORTH;
        return true;
    case win::HTBOTTOM:
        edge = GDK_WINDOW_EDGE_SOUTH;
        return true;
    case win::HTTOPLEFT:
        edge = GDK_WINDOW_EDGE_NORTH_WEST;
        return true;
    case win::HTTOPRIGHT:
        edge = GDK_WINDOW_EDGE_NORTH_EAST;
        return true;
    case win::HTBOTTOMLEFT:
        edge = GDK_WINDOW_EDGE_SOUTH_WEST;
        return true;
    case win::HTBOTTOMRIGHT:
        edge = GDK_WINDOW_EDGE_SOUTH_EAST;
        return true;
    default:
        return false;
    }
}

// Whether a window's own picture lets what lies beneath it show through:
// the window is translucent as a whole, or its root's background is.
bool SeeThrough(const CPaintManagerUI& pm) {
    if (pm.GetTransparent() < 255)
        return true;
    const CControlUI* root = pm.GetRoot();
    const DWORD alpha = root ? root->GetBkColor() >> 24 : 0xFFu;
    return alpha > 0 && alpha < 0xFFu;
}

// Paints a window's controls in `paint` (its client coordinates) onto cr,
// blended with the window's opacity.
void PaintWindow(cairo_t* cr, CPaintManagerUI& pm, const win::RECT& paint) {
    // A translucent window is drawn into a group first and blended as a
    // whole. An opaque one is drawn straight into the target: a group the
    // size of the window would cost the X server another buffer and one
    // more pass over every pixel for the same picture.
    const BYTE opacity = pm.GetTransparent();
    if (opacity == 255) {
        pm.Paint(cr, paint);
        return;
    }
    cairo_push_group(cr);
    pm.Paint(cr, paint);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, opacity / 255.0);
}

} // namespace

CGtkWindow::CGtkWindow(CGtkHost& host, win::HWND hwnd) : m_host(host), m_hwnd(hwnd) {
    m_window.reset(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    GtkWidget* w = m_window.get();
    GtkWindow* window = GTK_WINDOW(w);
    gtk_window_set_decorated(window, FALSE);
    gtk_widget_set_app_paintable(w, TRUE);
    gtk_window_set_title(window, win::WideToUtf8(win::GetWindowText(hwnd)).c_str());

    // Per-pixel alpha where a compositor blends windows.
    GdkScreen* screen = gtk_widget_get_screen(w);
    if (GdkVisual* rgba = gdk_screen_get_rgba_visual(screen); rgba && gdk_screen_is_composited(screen)) {
        gtk_widget_set_visual(w, rgba);
        m_alpha = true;
    }
    // A window that nothing blends: its first frame is drawn straight onto
    // it. Nothing of it was on the screen before, so no half-drawn picture
    // replaces a whole one, and the X server is spared a buffer the size of
    // the window, filled and copied once more: on a large window that is
    // most of the time from the map to the first frame. Later frames go
    // through the buffer again, so that a repaint never flickers.
    if (!m_alpha) {
        SetDoubleBuffered(w, false);
        m_directFirstFrame = true;
    }

    const win::DWORD style = static_cast<win::DWORD>(win::GetWindowLong(hwnd, win::GWL_STYLE));
    const win::DWORD exStyle = static_cast<win::DWORD>(win::GetWindowLong(hwnd, win::GWL_EXSTYLE));
    if (exStyle & win::WS_EX_TOOLWINDOW)
        gtk_window_set_type_hint(window, (style & win::WS_POPUP) && win::GetParent(hwnd)
                                             ? GDK_WINDOW_TYPE_HINT_POPUP_MENU
                                             : GDK_WINDOW_TYPE_HINT_UTILITY);
    ApplyStyle(style, exStyle);
    if (win::HWND owner = win::GetParent(hwnd)) {
        if (CGtkWindow* parent = m_host.FindWindow(owner); parent && parent->widget())
            gtk_window_set_transient_for(window, parent->widget());
    }

    win::RECT rc{};
    win::GetWindowRect(hwnd, &rc);
    gtk_window_move(window, rc.left, rc.top);
    gtk_window_set_default_size(window, std::max(1, Width(rc)), std::max(1, Height(rc)));
    gtk_window_resize(window, std::max(1, Width(rc)), std::max(1, Height(rc)));

    gtk_widget_add_events(w, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                 GDK_LEAVE_NOTIFY_MASK | GDK_ENTER_NOTIFY_MASK | GDK_SCROLL_MASK |
                                 GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK | GDK_FOCUS_CHANGE_MASK |
                                 GDK_STRUCTURE_MASK);
    g_signal_connect(w, "draw", G_CALLBACK(SigDraw), this);
    g_signal_connect(w, "button-press-event", G_CALLBACK(SigButtonPress), this);
    g_signal_connect(w, "button-release-event", G_CALLBACK(SigButtonRelease), this);
    g_signal_connect(w, "motion-notify-event", G_CALLBACK(SigMotion), this);
    g_signal_connect(w, "leave-notify-event", G_CALLBACK(SigLeave), this);
    g_signal_connect(w, "scroll-event", G_CALLBACK(SigScroll), this);
    g_signal_connect(w, "key-press-event", G_CALLBACK(SigKey), this);
    g_signal_connect(w, "key-release-event", G_CALLBACK(SigKey), this);
    g_signal_connect(w, "focus-in-event", G_CALLBACK(SigFocusIn), this);
    g_signal_connect(w, "focus-out-event", G_CALLBACK(SigFocusOut), this);
    g_signal_connect(w, "delete-event", G_CALLBACK(SigDeleteEvent), this);
    g_signal_connect(w, "configure-event", G_CALLBACK(SigConfigure), this);
    g_signal_connect(w, "window-state-event", G_CALLBACK(SigWindowState), this);
    g_signal_connect(w, "realize", G_CALLBACK(SigRealize), this);
    g_signal_connect(w, "map-event", G_CALLBACK(SigMap), this);

    m_im.reset(gtk_im_multicontext_new());
    g_signal_connect(m_im.get(), "commit", G_CALLBACK(SigCommit), this);
    m_host.AddWindow(hwnd, this);
}

CGtkWindow::~CGtkWindow() {
    OnDestroy();
}

unsigned long CGtkWindow::xid() const {
    if (!m_window)
        return 0;
    GdkWindow* gw = gtk_widget_get_window(m_window.get());
    return gw && GDK_IS_X11_WINDOW(gw) ? GDK_WINDOW_XID(gw) : 0;
}

void CGtkWindow::ApplyStyle(win::DWORD style, win::DWORD exStyle) {
    (void)style;
    GtkWindow* window = widget();
    if (!window)
        return;
    const bool tool = (exStyle & win::WS_EX_TOOLWINDOW) != 0;
    gtk_window_set_skip_taskbar_hint(window, tool);
    gtk_window_set_skip_pager_hint(window, tool);
    gtk_window_set_keep_above(window, (exStyle & win::WS_EX_TOPMOST) != 0);
    gtk_window_set_accept_focus(window, (exStyle & win::WS_EX_NOACTIVATE) == 0);
}

bool CGtkWindow::IsClosingPopup() const {
    const auto style = static_cast<win::DWORD>(win::GetWindowLong(m_hwnd, win::GWL_STYLE));
    const auto exStyle = static_cast<win::DWORD>(win::GetWindowLong(m_hwnd, win::GWL_EXSTYLE));
    return (style & win::WS_POPUP) && (exStyle & win::WS_EX_TOOLWINDOW) && !(exStyle & win::WS_EX_NOACTIVATE);
}

void CGtkWindow::GrabPointer() {
    if (m_grabbed || !m_window)
        return;
    GdkWindow* gw = gtk_widget_get_window(m_window.get());
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(m_window.get()));
    if (!gw || !seat)
        return;
    m_grabbed = gdk_seat_grab(seat, gw, GDK_SEAT_CAPABILITY_ALL_POINTING, TRUE, nullptr, nullptr, nullptr,
                              nullptr) == GDK_GRAB_SUCCESS;
}

void CGtkWindow::UngrabPointer() {
    m_grabOnMap = false;
    if (!m_grabbed || !m_window)
        return;
    m_grabbed = false;
    if (GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(m_window.get())))
        gdk_seat_ungrab(seat);
}

gboolean CGtkWindow::SigMap(GtkWidget*, GdkEvent*, gpointer self) {
    auto* me = static_cast<CGtkWindow*>(self);
    if (me->m_grabOnMap)
        me->GrabPointer();
    if (FrameLog* log = FrameLog::Get())
        log->Map(me->m_hwnd);
    return FALSE;
}

void CGtkWindow::WatchFrames(GtkWidget* w) {
    if (!FrameLog::Get() || m_afterPaint != 0)
        return;
    GdkWindow* gw = gtk_widget_get_window(w);
    GdkFrameClock* clock = gw ? gdk_window_get_frame_clock(gw) : nullptr;
    if (!clock)
        return;
    m_frameClock.reset(GDK_FRAME_CLOCK(g_object_ref(clock)));
    m_afterPaint = g_signal_connect(clock, "after-paint", G_CALLBACK(SigAfterPaint), this);
}

void CGtkWindow::StopWatchingFrames() {
    if (m_frameClock && m_afterPaint != 0 && g_signal_handler_is_connected(m_frameClock.get(), m_afterPaint))
        g_signal_handler_disconnect(m_frameClock.get(), m_afterPaint);
    m_afterPaint = 0;
    m_frameClock.reset();
}

void CGtkWindow::SigAfterPaint(GdkFrameClock*, gpointer self) {
    auto* me = static_cast<CGtkWindow*>(self);
    if (me->m_drawnControls < 0)
        return;
    if (FrameLog* log = FrameLog::Get())
        log->Frame(me->m_hwnd, me->m_drawnControls);
    me->m_drawnControls = -1;
}

void CGtkWindow::OnShow(bool visible, bool activate) {
    GtkWindow* window = widget();
    if (!window)
        return;
    if (!visible) {
        UngrabPointer();
        gtk_widget_hide(m_window.get());
        return;
    }
    m_grabOnMap = activate && IsClosingPopup();
    if (m_grabOnMap && gtk_widget_get_mapped(m_window.get()))
        GrabPointer();
    gtk_window_set_focus_on_map(window, activate);
    win::RECT rc{};
    win::GetWindowRect(m_hwnd, &rc);
    gtk_window_move(window, rc.left, rc.top);
    gtk_widget_show(m_window.get());
    if (activate)
        gtk_window_present(window);
}

void CGtkWindow::OnMove(const win::RECT& rect) {
    if (m_syncing || !widget())
        return;
    gtk_window_move(widget(), rect.left, rect.top);
    gtk_window_resize(widget(), std::max(1, Width(rect)), std::max(1, Height(rect)));
    gtk_widget_queue_draw(m_window.get());
}

void CGtkWindow::SetCursor(int cursor) {
    const char* name = CursorNameOf(cursor);
    m_cursorName = name;
    if (!m_window)
        return;
    GdkWindow* gw = gtk_widget_get_window(m_window.get());
    if (!gw)
        return;
    ObjectPtr<GdkCursor> shape(gdk_cursor_new_from_name(gtk_widget_get_display(m_window.get()), name));
    gdk_window_set_cursor(gw, shape.get());
}

void CGtkWindow::OnZOrder(bool topmost) {
    if (widget())
        gtk_window_set_keep_above(widget(), topmost);
}

void CGtkWindow::OnText(const std::wstring& title) {
    if (widget())
        gtk_window_set_title(widget(), win::WideToUtf8(title).c_str());
}

void CGtkWindow::OnStyle(win::DWORD style, win::DWORD exStyle) {
    ApplyStyle(style, exStyle);
}

void CGtkWindow::OnMinimize(bool minimized) {
    if (m_syncing || !widget())
        return;
    if (minimized)
        gtk_window_iconify(widget());
    else
        gtk_window_deiconify(widget());
}

void CGtkWindow::OnFlash() {
    if (widget())
        gtk_window_set_urgency_hint(widget(), TRUE);
}

void CGtkWindow::OnRaise() {
    if (!m_window)
        return;
    if (GdkWindow* gw = gtk_widget_get_window(m_window.get()))
        gdk_window_raise(gw);
}

void CGtkWindow::OnInvalidate(const win::RECT* rect) {
    // A window that shows this one beneath it shows the change too.
    m_host.OwnerInvalidated(m_hwnd, rect);
    if (!m_window || m_wholeDrawQueued)
        return;
    if (rect && !win::IsRectEmpty(*rect)) {
        gtk_widget_queue_draw_area(m_window.get(), rect->left, rect->top, Width(*rect), Height(*rect));
    } else {
        gtk_widget_queue_draw(m_window.get());
        m_wholeDrawQueued = true;
    }
}

void CGtkWindow::OnUpdate() {
    m_host.OwnerInvalidated(m_hwnd, nullptr);
    if (!m_window || m_wholeDrawQueued)
        return;
    gtk_widget_queue_draw(m_window.get());
    m_wholeDrawQueued = true;
}

void CGtkWindow::OnDestroy() {
    if (!m_window)
        return;
    UngrabPointer();
    SetDrawnOver(nullptr);
    m_host.RemoveWindow(m_hwnd);
    if (m_im) {
        g_signal_handlers_disconnect_by_data(m_im.get(), this);
        gtk_im_context_set_client_window(m_im.get(), nullptr);
        m_im.reset();
    }
    StopWatchingFrames();
    g_signal_handlers_disconnect_by_data(m_window.get(), this);
    m_window.reset();
    // The window leaves the screen now, not once the thread has done what
    // comes next (a repaint of the window below it, say).
    if (GdkDisplay* display = gdk_display_get_default())
        gdk_display_flush(display);
}

void CGtkWindow::SigRealize(GtkWidget* w, gpointer self) {
    auto* me = static_cast<CGtkWindow*>(self);
    if (me->m_im)
        gtk_im_context_set_client_window(me->m_im.get(), gtk_widget_get_window(w));
    me->WatchFrames(w);
}

gboolean CGtkWindow::SigDraw(GtkWidget* w, cairo_t* cr, gpointer self) {
    auto* me = static_cast<CGtkWindow*>(self);
    // What is invalidated from now on is drawn with the next frame.
    me->m_wholeDrawQueued = false;
    CPaintManagerUI* pm = FindPaintManager(me->m_hwnd);
    // Start from a clear surface: transparent with a compositor, black without.
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    if (!pm) {
        if (me->m_afterPaint != 0)
            me->m_drawnControls = 0;
        return TRUE;
    }
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    const win::RECT paint{static_cast<win::LONG>(std::floor(x1)), static_cast<win::LONG>(std::floor(y1)),
                          static_cast<win::LONG>(std::ceil(x2)), static_cast<win::LONG>(std::ceil(y2))};
    const win::SIZE corner = pm->GetRoundCorner();
    cairo_save(cr);
    if (me->m_alpha && (corner.cx > 0 || corner.cy > 0)) {
        const win::RECT all{0, 0, gtk_widget_get_allocated_width(w), gtk_widget_get_allocated_height(w)};
        CRenderEngine::AddRoundRectPath(cr, all, corner.cx, corner.cy);
        cairo_clip(cr);
    }
    // Where nothing blends windows, what a see-through window lets through
    // is the owner it covers (a progress window dims the main window), as
    // the owner paints itself; anything else of the screen stays black.
    const bool over = !me->m_alpha && SeeThrough(*pm) && me->PaintOwnerBeneath(cr, paint);
    me->SetDrawnOver(over ? win::GetParent(me->m_hwnd) : nullptr);
    PaintWindow(cr, *pm, paint);
    cairo_restore(cr);
    if (me->m_afterPaint != 0)
        me->m_drawnControls = FrameLog::VisibleControls(*pm);
    if (me->m_directFirstFrame) {
        me->m_directFirstFrame = false;
        SetDoubleBuffered(w, true);
    }
    return TRUE;
}

bool CGtkWindow::PaintOwnerBeneath(cairo_t* cr, const win::RECT& paint) {
    const win::HWND owner = win::GetParent(m_hwnd);
    if (!owner || !win::IsWindowVisible(owner) || win::IsIconic(owner) || !m_host.FindWindow(owner))
        return false;
    CPaintManagerUI* below = FindPaintManager(owner);
    if (!below)
        return false;
    win::RECT self{}, other{};
    win::GetWindowRect(m_hwnd, &self);
    win::GetWindowRect(owner, &other);
    const int dx = other.left - self.left;
    const int dy = other.top - self.top;
    // The part to paint in the owner's coordinates, within the owner.
    const win::RECT wanted{paint.left - dx, paint.top - dy, paint.right - dx, paint.bottom - dy};
    win::RECT part{};
    if (!win::IntersectRect(&part, wanted, win::RECT{0, 0, Width(other), Height(other)}))
        return true; // nothing of the owner lies beneath that part
    cairo_save(cr);
    cairo_translate(cr, dx, dy);
    cairo_rectangle(cr, part.left, part.top, Width(part), Height(part));
    cairo_clip(cr);
    PaintWindow(cr, *below, part);
    cairo_restore(cr);
    return true;
}

void CGtkWindow::SetDrawnOver(win::HWND owner) {
    if (owner == m_drawnOver)
        return;
    if (!m_drawnOver)
        m_host.CountDrawnOver(+1);
    else if (!owner)
        m_host.CountDrawnOver(-1);
    m_drawnOver = owner;
}

void CGtkWindow::OwnerInvalidated(const win::RECT* ownerRect) {
    if (!m_window || !m_drawnOver)
        return;
    if (!ownerRect || win::IsRectEmpty(*ownerRect)) {
        OnInvalidate(nullptr);
        return;
    }
    win::RECT self{}, other{};
    win::GetWindowRect(m_hwnd, &self);
    win::GetWindowRect(m_drawnOver, &other);
    const int dx = other.left - self.left;
    const int dy = other.top - self.top;
    const win::RECT part{ownerRect->left + dx, ownerRect->top + dy, ownerRect->right + dx,
                         ownerRect->bottom + dy};
    OnInvalidate(&part);
}

void CGtkWindow::PostMouse(win::UINT message, double x, double y, unsigned state, win::WPARAM extra) {
    const int cx = static_cast<int>(std::floor(x));
    const int cy = static_cast<int>(std::floor(y));
    win::PostMessage(m_hwnd, message, MouseKeyState(state) | extra, win::MAKELPARAM(cx, cy));
}

gboolean CGtkWindow::SigButtonPress(GtkWidget*, GdkEventButton* event, gpointer self) {
    auto* me = static_cast<CGtkWindow*>(self);
    // GDK's own double and triple presses: the detector below decides.
    if (event->type != GDK_BUTTON_PRESS)
        return TRUE;
    const int x = static_cast<int>(std::floor(event->x));
    const int y = static_cast<int>(std::floor(event->y));
    if (me->m_grabbed && (x < 0 || y < 0 || x >= gtk_widget_get_allocated_width(me->m_window.get()) ||
                          y >= gtk_widget_get_allocated_height(me->m_window.get()))) {
        // Outside every window of ours: the focus leaves the popup.
        me->UngrabPointer();
        if (win::GetFocus() == me->m_hwnd)
            win::SetFocus(nullptr);
        return TRUE;
    }
    const win::HWND hwnd = me->m_hwnd;
    if (!win::IsWindowEnabled(hwnd))
        return TRUE;
    // A press focuses the window (and takes the focus from an open popup).
    const auto exStyle = static_cast<win::DWORD>(win::GetWindowLong(hwnd, win::GWL_EXSTYLE));
    if (win::GetFocus() != hwnd && !(exStyle & win::WS_EX_NOACTIVATE))
        win::SetFocus(hwnd);
    // The focus change may have closed this window.
    if (!win::IsWindow(hwnd) || !me->m_window)
        return TRUE;
    if (event->button == 1) {
        // A press on the caption moves the window.
        const win::LRESULT hit = win::SendMessage(
            me->m_hwnd, win::WM_NCHITTEST, 0,
            win::MAKELPARAM(static_cast<int>(event->x_root), static_cast<int>(event->y_root)));
        if (hit == win::HTCAPTION && me->widget()) {
            me->m_host.doubleClick().Reset();
            gtk_window_begin_move_drag(me->widget(), static_cast<gint>(event->button),
                                       static_cast<gint>(event->x_root), static_cast<gint>(event->y_root),
                                       event->time);
            return TRUE;
        }
        // A press on the frame (the skin's size box) resizes the window.
        GdkWindowEdge edge{};
        if (ResizeEdge(hit, edge) && me->widget()) {
            me->m_host.doubleClick().Reset();
            gtk_window_begin_resize_drag(me->widget(), edge, static_cast<gint>(event->button),
                                         static_cast<gint>(event->x_root), static_cast<gint>(event->y_root),
                                         event->time);
            return TRUE;
        }
    }
    const bool isDouble = me->m_host.doubleClick().Press(me->m_hwnd, event->button, x, y, event->time,
                                                         me->m_host.DoubleClickTime());
    win::UINT message = 0;
    win::WPARAM pressed = 0;
    switch (event->button) {
    case 1:
        message = isDouble ? win::WM_LBUTTONDBLCLK : win::WM_LBUTTONDOWN;
        pressed = win::MK_LBUTTON;
        win::SetKeyDown(win::VK_LBUTTON, true);
        break;
    case 2:
        message = isDouble ? win::WM_MBUTTONDBLCLK : win::WM_MBUTTONDOWN;
        pressed = win::MK_MBUTTON;
        win::SetKeyDown(win::VK_MBUTTON, true);
        break;
    case 3:
        message = isDouble ? win::WM_RBUTTONDBLCLK : win::WM_RBUTTONDOWN;
        pressed = win::MK_RBUTTON;
        win::SetKeyDown(win::VK_RBUTTON, true);
        break;
    default:
        return TRUE;
    }
    me->PostMouse(message, event->x, event->y, event->state, pressed);
    return TRUE;
}

gboolean CGtkWindow::SigButtonRelease(GtkWidget*, GdkEventButton* event, gpointer self) {
    auto* me = static_cast<CGtkWindow*>(self);
    win::UINT message = 0;
    win::WPARAM released = 0;
    switch (event->button) {
    case 1:
        message = win::WM_LBUTTONUP;
        released = win::MK_LBUTTON;
        win::SetKeyDown(win::VK_LBUTTON, false);
        break;
    case 2:
        message = win::WM_MBUTTONUP;
        released = win::MK_MBUTTON;
        win::SetKeyDown(win::VK_MBUTTON, false);
        break;
    case 3:
        message = win::WM_RBUTTONUP;
        released = win::MK_RBUTTON;
        win::SetKeyDown(win::VK_RBUTTON, false);
        break;
    default:
        return TRUE;
    }
    const int x = static_cast<int>(std::floor(event->x));
    const int y = static_cast<int>(std::floor(event->y));
    win::PostMessage(me->m_hwnd, message, MouseKeyState(event->state) & ~released, win::MAKELPARAM(x, y));
    return TRUE;
}

gboolean CGtkWindow::SigMotion(GtkWidget*, GdkEventMotion* event, gpointer self) {
    auto* me = static_cast<CGtkWindow*>(self);
    me->m_mouseInside = true;
    me->PostMouse(win::WM_MOUSEMOVE, event->x, event->y, event->state);
    return TRUE;
}

gboolean CGtkWindow::SigLeave(GtkWidget*, GdkEventCrossing* event, gpointer self) {
    auto* me = static_cast<CGtkWindow*>(self);
    // Leaving for a grab (a press held, a popup) is not leaving the window.
    if (event->mode != GDK_CROSSING_NORMAL || (event->state & (GDK_BUTTON1_MASK | GDK_BUTTON3_MASK)))
        return FALSE;
    if (me->m_mouseInside) {
        me->m_mouseInside = false;
        win::PostMessage(me->m_hwnd, win::WM_MOUSELEAVE, 0, 0);
    }
    return FALSE;
}

gboolean CGtkWindow::SigScroll(GtkWidget*, GdkEventScroll* event, gpointer self) {
    auto* me = static_cast<CGtkWindow*>(self);
    int delta = 0;
    if (event->direction == GDK_SCROLL_UP)
        delta = 120;
    else if (event->direction == GDK_SCROLL_DOWN)
        delta = -120;
    else if (event->direction == GDK_SCROLL_SMOOTH)
        delta = static_cast<int>(-event->delta_y * 120);
    if (delta == 0)
        return TRUE;
    const auto keys = static_cast<int>(MouseKeyState(event->state));
    win::PostMessage(me->m_hwnd, win::WM_MOUSEWHEEL, win::MAKEWPARAM(keys, delta),
                     win::MAKELPARAM(static_cast<int>(event->x_root), static_cast<int>(event->y_root)));
    return TRUE;
}

gboolean CGtkWindow::SigKey(GtkWidget*, GdkEventKey* event, gpointer self) {
    static_cast<CGtkWindow*>(self)->HandleKey(event);
    return TRUE;
}

void CGtkWindow::HandleKey(GdkEventKey* event) {
    const bool up = event->type == GDK_KEY_RELEASE;
    auto& layout = *m_host.services().layout();
    const std::uint32_t scan = layout.ScanCodeFromKeycode(event->hardware_keycode);
    win::UINT vk = scan ? layout.VirtualKeyFromScanCode(scan) : 0;
    if (vk == 0)
        vk = VirtualKeyFromKeyval(event->keyval);
    const win::UINT generic = GenericVirtualKey(vk);
    const bool repeat = !up && vk != 0 && win::IsKeyDown(vk);
    if (vk != 0) {
        win::SetKeyDown(vk, !up);
        if (generic != vk) {
            // The generic key is down while either side is.
            const bool other =
                generic == win::VK_SHIFT
                    ? win::IsKeyDown(vk == win::VK_LSHIFT ? win::VK_RSHIFT : win::VK_LSHIFT)
                : generic == win::VK_CONTROL
                    ? win::IsKeyDown(vk == win::VK_LCONTROL ? win::VK_RCONTROL : win::VK_LCONTROL)
                    : win::IsKeyDown(vk == win::VK_LMENU ? win::VK_RMENU : win::VK_LMENU);
            win::SetKeyDown(generic, !up || other);
        }
    }
    const bool alt = win::IsKeyDown(win::VK_MENU) && !win::IsKeyDown(win::VK_CONTROL);
    const win::UINT message = alt || generic == win::VK_MENU || vk == win::VK_F10
                                  ? (up ? win::WM_SYSKEYUP : win::WM_SYSKEYDOWN)
                                  : (up ? win::WM_KEYUP : win::WM_KEYDOWN);
    if (vk != 0) {
        // Key capture sees the key first and may keep it from the window.
        win::KeyEvent captured{message, vk, scan & 0xFFu, (scan & 0xE000u) != 0};
        if (win::DeliverKeyEvent(captured))
            return;
        win::PostMessage(KeyTarget(), message, generic, KeyMessageLParam(scan, up, alt, repeat));
    }
    if (m_im)
        gtk_im_context_filter_keypress(m_im.get(), event);
}

win::HWND CGtkWindow::KeyTarget() const {
    // Keys go to the window that has our focus (a popup of this window while
    // the X focus is still here), else to this window.
    const win::HWND focus = win::GetFocus();
    return focus && m_host.FindWindow(focus) ? focus : m_hwnd;
}

void CGtkWindow::SigCommit(GtkIMContext*, const gchar* text, gpointer self) {
    auto* me = static_cast<CGtkWindow*>(self);
    for (wchar_t ch : win::Utf8ToWide(text ? text : ""))
        win::PostMessage(me->KeyTarget(), win::WM_CHAR, static_cast<win::WPARAM>(ch), 1);
}

gboolean CGtkWindow::SigFocusIn(GtkWidget*, GdkEventFocus*, gpointer self) {
    auto* me = static_cast<CGtkWindow*>(self);
    if (me->m_im)
        gtk_im_context_focus_in(me->m_im.get());
    // The X server may hand the focus back to the owner of a popup that is
    // opening (a menu opened by a press): the popup keeps our focus.
    const win::HWND focus = win::GetFocus();
    if (focus && focus != me->m_hwnd && win::GetParent(focus) == me->m_hwnd) {
        if (CGtkWindow* popup = me->m_host.FindWindow(focus); popup && popup->IsClosingPopup())
            return FALSE;
    }
    win::PostMessage(me->m_hwnd, win::WM_ACTIVATE, win::WA_ACTIVE, 0);
    if (focus != me->m_hwnd)
        win::SetFocus(me->m_hwnd);
    return FALSE;
}

gboolean CGtkWindow::SigFocusOut(GtkWidget*, GdkEventFocus*, gpointer self) {
    auto* me = static_cast<CGtkWindow*>(self);
    if (me->m_im)
        gtk_im_context_focus_out(me->m_im.get());
    // Keys held while the focus left are up for us from now on.
    for (win::UINT vk : {win::VK_SHIFT, win::VK_LSHIFT, win::VK_RSHIFT, win::VK_CONTROL, win::VK_LCONTROL,
                         win::VK_RCONTROL, win::VK_MENU, win::VK_LMENU, win::VK_RMENU})
        win::SetKeyDown(vk, false);
    // A popup that holds the pointer closes on a press outside, a choice or
    // Escape, not on the X focus moving (to its owner while it opens).
    if (me->m_grabbed || me->m_grabOnMap)
        return FALSE;
    win::PostMessage(me->m_hwnd, win::WM_ACTIVATE, win::WA_INACTIVE, 0);
    if (win::GetFocus() == me->m_hwnd)
        win::SetFocus(nullptr);
    return FALSE;
}

gboolean CGtkWindow::SigDeleteEvent(GtkWidget*, GdkEvent*, gpointer self) {
    auto* me = static_cast<CGtkWindow*>(self);
    win::PostMessage(me->m_hwnd, win::WM_SYSCOMMAND, win::SC_CLOSE, 0);
    return TRUE;
}

gboolean CGtkWindow::SigConfigure(GtkWidget*, GdkEventConfigure* event, gpointer self) {
    auto* me = static_cast<CGtkWindow*>(self);
    if (!me->widget())
        return FALSE;
    int x = 0, y = 0;
    gtk_window_get_position(me->widget(), &x, &y);
    win::RECT rc{};
    win::GetWindowRect(me->m_hwnd, &rc);
    const win::RECT now{x, y, x + event->width, y + event->height};
    if (now != rc && !me->m_minimized) {
        SyncGuard guard(me->m_syncing);
        win::SetWindowPos(me->m_hwnd, nullptr, now.left, now.top, Width(now), Height(now),
                          win::SWP_NOZORDER | win::SWP_NOACTIVATE);
    }
    return FALSE;
}

gboolean CGtkWindow::SigWindowState(GtkWidget*, GdkEventWindowState* event, gpointer self) {
    auto* me = static_cast<CGtkWindow*>(self);
    if (!(event->changed_mask & GDK_WINDOW_STATE_ICONIFIED))
        return FALSE;
    me->m_minimized = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    if (me->m_minimized != win::IsIconic(me->m_hwnd) && win::IsWindowVisible(me->m_hwnd)) {
        SyncGuard guard(me->m_syncing);
        win::ShowWindow(me->m_hwnd, me->m_minimized ? win::SW_SHOWMINNOACTIVE : win::SW_RESTORE);
    }
    return FALSE;
}

} // namespace DuiLib::gtk
