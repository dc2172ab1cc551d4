/*
 * Serves the inspector socket from the default GLib main context. The listening descriptor and
 * each client descriptor are watched by their own low-priority source. OnAccept registers clients,
 * OnRequest feeds their bytes through Serve into a per-client CInspectRequest, and a finished
 * connection goes through Drop, which removes its source and closes it. TreeJson walks the host's
 * windows and their control trees into one JSON document, moving every rectangle to screen
 * coordinates by the window's client origin.
 */
#include "platform/dui/gtk/GtkInspector.h"

#include "platform/dui/controls/Button.h"
#include "platform/dui/controls/List.h"
#include "platform/dui/core/Container.h"
#include "platform/dui/core/Control.h"
#include "platform/dui/core/PaintManager.h"
#include "platform/dui/gtk/GtkHost.h"
#include "platform/dui/gtk/GtkWindow.h"
#include "platform/dui/host/UIHost.h"
#include "platform/win/LocalSocket.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace DuiLib::gtk {
namespace {

std::string Utf8(const CDuiString& text) {
    return win::WideToUtf8(text.str());
}

// Gives [left, top, right, bottom] shifted by the origin: a control at {10,20,110,40} in a window
// whose client area starts at {300,200} becomes [310,220,410,240].
nlohmann::json Rect(const RECT& rc, const POINT& origin) {
    return {rc.left + origin.x, rc.top + origin.y, rc.right + origin.x, rc.bottom + origin.y};
}

// Visibility is ANDed down the tree, so a shown control inside a hidden container reports false.
// Controls go into one flat array in pre-order, each parent before its children.
void AddControls(nlohmann::json& out, CControlUI* control, const POINT& origin, bool parentVisible) {
    const bool visible = parentVisible && control->IsVisible();
    nlohmann::json c = {
        {"name", Utf8(control->GetName())},        {"class", win::WideToUtf8(control->GetClass())},
        {"text", Utf8(control->GetText())},        {"tooltip", Utf8(control->GetToolTip())},
        {"rect", Rect(control->GetPos(), origin)}, {"visible", visible},
        {"enabled", control->IsEnabled()}};
    // Option is asked first, so a control that answers to both interfaces reports the option's
    // selection.
    if (auto* option = static_cast<COptionUI*>(control->GetInterface(L"Option")))
        c["selected"] = option->IsSelected();
    else if (auto* item = static_cast<IListItemUI*>(control->GetInterface(L"ListItem")))
        c["selected"] = item->IsSelected();
    auto* container = static_cast<IContainerUI*>(control->GetInterface(L"IContainer"));
    // Items are listed only when the list owner is also a container; otherwise "items" is an empty
    // array. Null rows are skipped.
    if (auto* owner = static_cast<IListOwnerUI*>(control->GetInterface(L"IListOwner"))) {
        c["cursel"] = owner->GetCurSel();
        nlohmann::json items = nlohmann::json::array();
        for (int i = 0; container && i < container->GetCount(); ++i)
            if (CControlUI* row = container->GetItemAt(i))
                items.push_back(Utf8(row->GetText()));
        c["items"] = std::move(items);
    }
    out.push_back(std::move(c));
    for (int i = 0; container && i < container->GetCount(); ++i)
        if (CControlUI* child = container->GetItemAt(i))
            AddControls(out, child, origin, visible);
}

// The client area's top-left corner on the screen (where the X server has
// the window; the window's own idea before it is realised).
POINT ScreenOrigin(const CGtkHost& host, HWND hwnd) {
    if (CGtkWindow* window = host.FindWindow(hwnd))
        if (GtkWindow* widget = window->widget())
            if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(widget))) {
                gint x = 0, y = 0;
                gdk_window_get_origin(gdk, &x, &y);
                return POINT{x, y};
            }
    RECT rc{};
    win::GetWindowRect(hwnd, &rc);
    return POINT{rc.left, rc.top};
}

} // namespace

std::unique_ptr<CGtkInspector> CGtkInspector::Listen(const CGtkHost& host, const std::filesystem::path& path,
                                                     std::string* error) {
    // Records the identity of the socket this call created, so the destructor removes only that
    // one.
    win::LocalSocketIdentity made;
    const int fd = win::ListenLocalSocket(path, &made, error);
    if (fd < 0)
        return nullptr;
    std::unique_ptr<CGtkInspector> inspector(new CGtkInspector(host, fd, path));
    inspector->m_made = made;
    return inspector;
}

std::unique_ptr<CGtkInspector> CGtkInspector::FromEnvironment(const CGtkHost& host) {
    const char* path = std::getenv("DUI_INSPECT_SOCKET");
    if (!path || !*path)
        return nullptr;
    std::string error;
    auto inspector = Listen(host, path, &error);
    if (!inspector)
        std::fprintf(stderr, "DUI_INSPECT_SOCKET refused: %s\n", error.c_str());
    return inspector;
}

CGtkInspector::CGtkInspector(const CGtkHost& host, int fd, std::filesystem::path path)
    : m_host(host), m_fd(fd), m_path(std::move(path)) {
    // No destroy notify is given, so the destructor has to remove this source itself before the
    // object goes away.
    m_source = g_unix_fd_add_full(G_PRIORITY_LOW, m_fd, G_IO_IN, OnAccept, this, nullptr);
}

CGtkInspector::~CGtkInspector() {
    // Drop erases the entry it is given, so taking begin() each time empties the map, removing
    // each client's source before its descriptor is closed.
    while (!m_clients.empty())
        Drop(m_clients.begin()->first);
    if (m_source)
        g_source_remove(m_source);
    ::close(m_fd);
    // Only the socket this inspector made (not one that replaced it).
    win::RemoveLocalSocket(m_path, m_made);
}

gboolean CGtkInspector::OnAccept(gint fd, GIOCondition, gpointer self) {
    auto* inspector = static_cast<CGtkInspector*>(self);
    // Clients are non-blocking so that Serve's recv returns EAGAIN instead of stalling the UI
    // thread. A failed accept leaves the listener running.
    const int client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (client < 0)
        return G_SOURCE_CONTINUE;
    // Creates the client's entry keyed by its descriptor; Serve and Drop find it by the same key.
    inspector->m_clients[client].source =
        g_unix_fd_add_full(G_PRIORITY_LOW, client, G_IO_IN, OnRequest, self, nullptr);
    return G_SOURCE_CONTINUE;
}

gboolean CGtkInspector::OnRequest(gint fd, GIOCondition, gpointer self) {
    auto* inspector = static_cast<CGtkInspector*>(self);
    // False means the line is still incomplete: the source stays and fires again when more bytes
    // arrive.
    if (!inspector->Serve(fd))
        return G_SOURCE_CONTINUE;
    // The source goes with the return value; Drop must not remove it again.
    inspector->m_clients[fd].source = 0;
    inspector->Drop(fd);
    return G_SOURCE_REMOVE;
}

bool CGtkInspector::Serve(int client) {
    // The request lives in the client's entry across calls, so a line split over several readable
    // events is assembled piece by piece.
    CInspectRequest& request = m_clients[client].request;
    char buffer[128];
    for (;;) {
        const ssize_t n = ::recv(client, buffer, sizeof(buffer), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return false; // the rest of the line is still on its way
        if (n <= 0)
            return true; // closed before a whole line
        // Each chunk of up to 128 bytes is handed to the request; Pending goes round the loop to
        // read again until recv reports EAGAIN.
        switch (request.Take(std::string_view(buffer, static_cast<std::size_t>(n)))) {
        case CInspectRequest::State::Pending:
            break;
        case CInspectRequest::State::Tree: {
            // The answer goes out whole: the client reads it at once, and
            // a client that stops reading is given up after a while.
            ::fcntl(client, F_SETFL, ::fcntl(client, F_GETFL) & ~O_NONBLOCK);
            // SO_SNDTIMEO bounds each blocked send call at 5 seconds, 0 microseconds.
            timeval limit{5, 0};
            ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
            win::SendAllText(client, TreeJson() + "\n");
            return true;
        }
        // A refused request closes the connection with no answer.
        case CInspectRequest::State::Refused:
            return true;
        }
    }
}

// A descriptor that is not in the map is ignored, so it is neither closed nor has a source
// removed.
void CGtkInspector::Drop(int client) {
    auto it = m_clients.find(client);
    if (it == m_clients.end())
        return;
    if (it->second.source)
        g_source_remove(it->second.source);
    m_clients.erase(it);
    ::close(client);
}

std::string CGtkInspector::TreeJson() const {
    std::vector<HWND> handles = m_host.WindowHandles();
    // Orders windows by the numeric value of their handles, so repeated requests list them in the
    // same order.
    std::sort(handles.begin(), handles.end(), [](HWND a, HWND b) {
        return reinterpret_cast<std::uintptr_t>(a) < reinterpret_cast<std::uintptr_t>(b);
    });
    nlohmann::json windows = nlohmann::json::array();
    for (HWND hwnd : handles) {
        // The handle list is a snapshot; windows destroyed since it was taken are left out.
        if (!win::IsWindow(hwnd))
            continue;
        const POINT origin = ScreenOrigin(m_host, hwnd);
        RECT client{};
        win::GetClientRect(hwnd, &client);
        nlohmann::json controls = nlohmann::json::array();
        // The window's own visibility seeds the effective visibility of its controls.
        const bool visible = win::IsWindowVisible(hwnd);
        if (CPaintManagerUI* manager = FindPaintManager(hwnd))
            if (CControlUI* root = manager->GetRoot())
                AddControls(controls, root, origin, visible);
        windows.push_back({{"class", win::WideToUtf8(win::GetClassName(hwnd))},
                           {"title", win::WideToUtf8(win::GetWindowText(hwnd))},
                           {"hwnd", reinterpret_cast<std::uintptr_t>(hwnd)},
                           {"visible", visible},
                           {"rect", Rect(client, origin)},
                           {"controls", std::move(controls)}});
    }
    const nlohmann::json tree = {{"windows", std::move(windows)}};
    // Compact output keeps the whole document on one line, ended by the newline the caller adds.
    // Invalid UTF-8 is replaced rather than throwing.
    return tree.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace DuiLib::gtk
