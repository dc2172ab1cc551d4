#include "platform/dui/gtk/GtkHost.h"

#include "platform/dui/core/ScreenFontOptions.h"
#include "platform/dui/gtk/GtkDesktop.h"
#include "platform/dui/gtk/GtkInspector.h"
#include "platform/dui/gtk/GtkMainLoop.h"
#include "platform/dui/gtk/GtkTrayIcon.h"
#include "platform/dui/gtk/GtkWindow.h"
#include "platform/win/Desktop.h"
#include "platform/win/Text.h"

#include <gdk/gdkx.h>
#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gsettingsbackend.h>
#include <gtk/gtk.h>

#include <sys/stat.h>

#include <string>

namespace DuiLib::gtk {
namespace {

// Whether GIO finds a session bus without starting one: the address in
// DBUS_SESSION_BUS_ADDRESS, else the socket "bus" of XDG_RUNTIME_DIR, as
// GIO itself looks before it turns to dbus-launch.
bool SessionBusKnown() {
    if (const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return true;
    const char* runtime = g_getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return false;
    struct stat st {};
    return ::stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// GTK keeps some settings of its own through GSettings (the file chooser's
// folder, sorting and size, written as it closes), by default in dconf over
// the session bus. Where there is none, dconf tries to start one through
// dbus-launch for each change and warns on stderr every time it cannot.
// There the settings are kept in memory for the run, as they could not be
// kept anyway. Someone who chose a backend keeps their choice; the choice
// made here is taken back once GIO holds it, so that programs we start do
// not inherit it.
void KeepToolkitSettingsInMemoryWithoutSessionBus() {
    if (g_getenv("GSETTINGS_BACKEND") || SessionBusKnown())
        return;
    g_setenv("GSETTINGS_BACKEND", "memory", TRUE);
    g_object_unref(g_settings_backend_get_default());
    g_unsetenv("GSETTINGS_BACKEND");
}

void KeysChanged(GdkKeymap*, gpointer host) {
    static_cast<CGtkHost*>(host)->services().layout()->Reload();
}

// The windows' frames are drawn on surfaces of the screen, which carry the
// screen's font options; the library measures text with the same ones.
void TellScreenFontOptions() {
    GdkWindow* root = gdk_get_default_root_window();
    cairo_surface_t* surface =
        root ? gdk_window_create_similar_surface(root, CAIRO_CONTENT_COLOR_ALPHA, 1, 1) : nullptr;
    if (!surface)
        return;
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_surface_get_font_options(surface, options);
    SetScreenFontOptions(options);
    cairo_font_options_destroy(options);
    cairo_surface_destroy(surface);
}

} // namespace

std::shared_ptr<CGtkHost> CGtkHost::Create() {
    // X11 only: the services below speak to the X server (XWayland on a
    // Wayland desktop).
    gdk_set_allowed_backends("x11");
    // Every window here is drawn with cairo, none with OpenGL. Left alone,
    // GDK probes GLX while it opens the display: that loads the GL driver
    // (with a software renderer, all of LLVM) and costs each start about
    // 100 ms. Someone who set GDK_GL keeps their choice, and the setting is
    // taken back after the display is open so that programs we start do
    // not inherit it.
    const bool disableGl = g_getenv("GDK_GL") == nullptr;
    if (disableGl)
        g_setenv("GDK_GL", "disable", FALSE);
    KeepToolkitSettingsInMemoryWithoutSessionBus();
    const bool opened = gtk_init_check(nullptr, nullptr);
    if (disableGl)
        g_unsetenv("GDK_GL");
    if (!opened)
        return nullptr;
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display))
        return nullptr;
    const char* name = gdk_display_get_name(display);
    auto services = win::x11::X11Services::Install(name);
    if (!services)
        return nullptr;
    std::shared_ptr<CGtkHost> host(new CGtkHost());
    host->m_services = std::move(services);
    host->m_desktop = std::make_shared<CGtkDesktop>(*host, win::x11::X11Display::Open(name));
    win::SetDesktopServices(host->m_desktop);
    AttachMessageLoopToGLib();
    TellScreenFontOptions();
    if (GdkKeymap* keymap = gdk_keymap_get_for_display(display))
        host->m_keymapHandler = g_signal_connect(keymap, "keys-changed", G_CALLBACK(KeysChanged), host.get());
    host->m_inspector = CGtkInspector::FromEnvironment(*host);
    return host;
}

CGtkHost::CGtkHost() = default;

CGtkHost::~CGtkHost() {
    SetScreenFontOptions(nullptr);
    m_inspector.reset();
    m_tray.clear();
    if (m_keymapHandler != 0) {
        if (GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default()))
            g_signal_handler_disconnect(keymap, m_keymapHandler);
    }
    // The thread's loop keeps waiting in GLib: the hooks hold nothing of the
    // host, and the thread's queue may already be gone when the host is
    // destroyed at the end of the process.
    win::SetDesktopServices(nullptr);
    m_services.reset();
}

std::unique_ptr<win::WindowSink> CGtkHost::CreateNativeWindow(HWND hwnd, CPaintManagerUI* manager) {
    (void)manager;
    return std::make_unique<CGtkWindow>(*this, hwnd);
}

std::wstring CGtkHost::GetClipboardText() {
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    GCharPtr text(gtk_clipboard_wait_for_text(clipboard));
    return text ? win::Utf8ToWide(text.get()) : std::wstring();
}

void CGtkHost::SetClipboardText(const std::wstring& text) {
    const std::string utf8 = win::WideToUtf8(text);
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    gtk_clipboard_set_text(clipboard, utf8.c_str(), static_cast<gint>(utf8.size()));
    gtk_clipboard_store(clipboard);
}

void CGtkHost::SetTrayIcon(const TrayIconState& state) {
    auto& icon = m_tray[{state.owner, state.id}];
    if (icon)
        icon->Update(state);
    else
        icon = std::make_unique<CGtkTrayIcon>(state);
}

void CGtkHost::RemoveTrayIcon(HWND owner, UINT id) {
    m_tray.erase({owner, id});
}

bool CGtkHost::TrayAvailable() {
    if (SystemTrayPresent())
        return true;
    for (const auto& [key, icon] : m_tray)
        if (icon->Embedded())
            return true;
    return false;
}

bool CGtkHost::ReportTrayEvent(HWND owner, UINT id, UINT mouseMessage) {
    auto it = m_tray.find({owner, id});
    return it != m_tray.end() && it->second->Report(mouseMessage);
}

win::UINT CGtkHost::DoubleClickTime() const {
    return m_desktop ? m_desktop->GetDoubleClickTime() : 500;
}

CGtkWindow* CGtkHost::FindWindow(HWND hwnd) const {
    std::lock_guard lock(m_mutex);
    auto it = m_windows.find(hwnd);
    return it == m_windows.end() ? nullptr : it->second;
}

std::vector<HWND> CGtkHost::WindowHandles() const {
    std::lock_guard lock(m_mutex);
    std::vector<HWND> handles;
    for (const auto& [hwnd, window] : m_windows)
        handles.push_back(hwnd);
    return handles;
}

unsigned long CGtkHost::NativeWindowId(HWND hwnd) const {
    CGtkWindow* window = FindWindow(hwnd);
    return window ? window->xid() : 0;
}

void CGtkHost::OwnerInvalidated(HWND owner, const RECT* rect) {
    // Most of the time no window paints another: an invalidation, which
    // comes many times a frame, costs nothing more then.
    if (m_drawnOverCount == 0)
        return;
    std::vector<CGtkWindow*> over;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [hwnd, window] : m_windows)
            if (window->DrawnOver() == owner)
                over.push_back(window);
    }
    for (CGtkWindow* window : over)
        window->OwnerInvalidated(rect);
}

void CGtkHost::AddWindow(HWND hwnd, CGtkWindow* window) {
    std::lock_guard lock(m_mutex);
    m_windows[hwnd] = window;
}

void CGtkHost::RemoveWindow(HWND hwnd) {
    std::lock_guard lock(m_mutex);
    m_windows.erase(hwnd);
}

void RegisterGtkHost() {
    RegisterDisplayHostFactory([]() -> std::shared_ptr<IUIHost> { return CGtkHost::Create(); });
}

} // namespace DuiLib::gtk
