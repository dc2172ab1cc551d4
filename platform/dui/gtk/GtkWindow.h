// The native counterpart of one window: a top-level GTK window without
// decorations that the library paints, mirroring the window's state (shown,
// position, size, title, topmost, tool window, minimised) and turning GTK's
// input events into the window's messages.
#pragma once

#include "platform/dui/gtk/GtkInputTranslate.h"
#include "platform/dui/gtk/GtkPtr.h"
#include "platform/win/Window.h"

#include <gtk/gtk.h>

namespace DuiLib::gtk {

class CGtkHost;

class CGtkWindow : public win::WindowSink {
public:
    CGtkWindow(CGtkHost& host, win::HWND hwnd);
    ~CGtkWindow() override;
    CGtkWindow(const CGtkWindow&) = delete;
    CGtkWindow& operator=(const CGtkWindow&) = delete;

    void OnShow(bool visible, bool activate) override;
    void OnMove(const win::RECT& rect) override;
    void OnZOrder(bool topmost) override;
    void OnText(const std::wstring& title) override;
    void OnStyle(win::DWORD style, win::DWORD exStyle) override;
    void OnMinimize(bool minimized) override;
    void OnFlash() override;
    void OnRaise() override;
    void OnInvalidate(const win::RECT* rect) override;
    void OnUpdate() override;
    void OnDestroy() override;

    // The pointer's shape over the window (an IDC_ id).
    void SetCursor(int cursor);
    // The shape's name as GDK knows it ("default", "pointer", "text", ...).
    const char* CursorName() const { return m_cursorName; }

    GtkWindow* widget() const { return m_window ? GTK_WINDOW(m_window.get()) : nullptr; }
    unsigned long xid() const;
    bool hasAlpha() const { return m_alpha; }
    // The owner whose picture the last draw put beneath this window's see-
    // through pixels (null when it drew none): where nothing blends windows,
    // a see-through window shows its owner by painting it itself.
    win::HWND DrawnOver() const { return m_drawnOver; }
    // The owner drew anew where `ownerRect` says (its client coordinates;
    // null: all of it): this window draws that part again.
    void OwnerInvalidated(const win::RECT* ownerRect);
    // Drop-downs and menus: popup tool windows shown with activation. They
    // hold the pointer while open, so that a press outside every window of
    // ours takes their focus away (and closes them).
    bool IsClosingPopup() const;

private:
    static gboolean SigDraw(GtkWidget*, cairo_t* cr, gpointer self);
    static gboolean SigButtonPress(GtkWidget*, GdkEventButton* event, gpointer self);
    static gboolean SigButtonRelease(GtkWidget*, GdkEventButton* event, gpointer self);
    static gboolean SigMotion(GtkWidget*, GdkEventMotion* event, gpointer self);
    static gboolean SigLeave(GtkWidget*, GdkEventCrossing* event, gpointer self);
    static gboolean SigScroll(GtkWidget*, GdkEventScroll* event, gpointer self);
    static gboolean SigKey(GtkWidget*, GdkEventKey* event, gpointer self);
    static gboolean SigFocusIn(GtkWidget*, GdkEventFocus*, gpointer self);
    static gboolean SigFocusOut(GtkWidget*, GdkEventFocus*, gpointer self);
    static gboolean SigDeleteEvent(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean SigConfigure(GtkWidget*, GdkEventConfigure* event, gpointer self);
    static gboolean SigWindowState(GtkWidget*, GdkEventWindowState* event, gpointer self);
    static void SigRealize(GtkWidget*, gpointer self);
    static gboolean SigMap(GtkWidget*, GdkEvent*, gpointer self);
    static void SigAfterPaint(GdkFrameClock*, gpointer self);
    static void SigCommit(GtkIMContext*, const gchar* text, gpointer self);

    void ApplyStyle(win::DWORD style, win::DWORD exStyle);
    win::HWND KeyTarget() const;
    void GrabPointer();
    void UngrabPointer();
    void HandleKey(GdkEventKey* event);
    void PostMouse(win::UINT message, double x, double y, unsigned state, win::WPARAM extra = 0);
    void WatchFrames(GtkWidget* w);
    // Paints the owner's picture into the part `paint` of this window, as
    // the owner lies beneath it on the screen; false when there is no owner
    // of ours to show.
    bool PaintOwnerBeneath(cairo_t* cr, const win::RECT& paint);
    void SetDrawnOver(win::HWND owner);
    void StopWatchingFrames();

    CGtkHost& m_host;
    win::HWND m_hwnd;
    WidgetPtr m_window;
    ObjectPtr<GtkIMContext> m_im;
    bool m_alpha = false;
    win::HWND m_drawnOver = nullptr; // see DrawnOver
    // The first frame goes straight onto the window (see SigDraw).
    bool m_directFirstFrame = false;
    bool m_syncing = false; // a change that came from GTK, not to be echoed back
    bool m_mouseInside = false;
    bool m_minimized = false;
    bool m_grabOnMap = false;
    bool m_grabbed = false;
    // The whole window is queued for drawing: further invalidations add
    // nothing until it is drawn (building a thousand rows invalidates
    // many times before the next frame).
    bool m_wholeDrawQueued = false;
    const char* m_cursorName = "default";
    // The frame log (only while it is on): the window's frame clock, held
    // until the handler is gone, and what the last draw showed.
    ObjectPtr<GdkFrameClock> m_frameClock;
    gulong m_afterPaint = 0;
    int m_drawnControls = -1; // -1: no draw since the last frame
};

} // namespace DuiLib::gtk
