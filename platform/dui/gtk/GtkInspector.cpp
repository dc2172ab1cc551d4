#include "platform/dui/gtk/GtkInspector.h"

#include "platform/dui/controls/Button.h"
#include "platform/dui/controls/List.h"
#include "platform/dui/core/Container.h"
#include "platform/dui/core/Control.h"
#include "platform/dui/core/PaintManager.h"
#include "platform/dui/gtk/GtkHost.h"
#include "platform/dui/gtk/GtkWindow.h"
#include "platform/dui/host/UIHost.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace DuiLib::gtk {
namespace {

// A request is one short line; anything longer is not a client of ours.
constexpr std::size_t kMaxRequest = 256;

std::string Utf8(const CDuiString& text) {
    return win::WideToUtf8(text.str());
}

nlohmann::json Rect(const RECT& rc, const POINT& origin) {
    return {rc.left + origin.x, rc.top + origin.y, rc.right + origin.x, rc.bottom + origin.y};
}

void AddControls(nlohmann::json& out, CControlUI* control, const POINT& origin, bool parentVisible) {
    const bool visible = parentVisible && control->IsVisible();
    nlohmann::json c = {
        {"name", Utf8(control->GetName())},        {"class", win::WideToUtf8(control->GetClass())},
        {"text", Utf8(control->GetText())},        {"tooltip", Utf8(control->GetToolTip())},
        {"rect", Rect(control->GetPos(), origin)}, {"visible", visible},
        {"enabled", control->IsEnabled()}};
    if (auto* option = static_cast<COptionUI*>(control->GetInterface(L"Option")))
        c["selected"] = option->IsSelected();
    else if (auto* item = static_cast<IListItemUI*>(control->GetInterface(L"ListItem")))
        c["selected"] = item->IsSelected();
    auto* container = static_cast<IContainerUI*>(control->GetInterface(L"IContainer"));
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

bool SendAll(int fd, const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

bool Refuse(std::string* error, const std::string& why) {
    if (error)
        *error = why;
    return false;
}

// Clears the way for a new socket at `path`: nothing there, or a socket of
// this user that no program answers on any more (removed).
bool PathIsFree(const std::filesystem::path& path, std::string* error) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT || Refuse(error, path.string() + ": " + std::strerror(errno));
    if (!S_ISSOCK(st.st_mode) || st.st_uid != ::getuid())
        return Refuse(error, path.string() + " exists and is not a socket of this user");
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return Refuse(error, std::string("socket: ") + std::strerror(errno));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.native().size() + 1);
    const bool answered = ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    const int reason = errno;
    ::close(probe);
    if (answered)
        return Refuse(error, path.string() + " is in use by a running program");
    if (reason != ECONNREFUSED)
        return Refuse(error, path.string() + ": " + std::strerror(reason));
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return Refuse(error, path.string() + ": " + std::strerror(errno));
    return true;
}

} // namespace

std::unique_ptr<CGtkInspector> CGtkInspector::Listen(const CGtkHost& host, const std::filesystem::path& path,
                                                     std::string* error) {
    sockaddr_un address{};
    if (path.empty() || path.native().size() >= sizeof(address.sun_path)) {
        Refuse(error, "socket path is empty or too long: " + path.string());
        return nullptr;
    }
    // The program changes its working directory after the host starts: a
    // relative path would name another place by the time the socket goes.
    if (path.is_relative()) {
        Refuse(error, "socket path is not absolute: " + path.string());
        return nullptr;
    }
    if (!PathIsFree(path, error))
        return nullptr;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        Refuse(error, std::string("socket: ") + std::strerror(errno));
        return nullptr;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.native().size() + 1);
    // Nobody can connect before listen(): the mode is set in between.
    struct stat st {};
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        Refuse(error, path.string() + ": " + std::strerror(errno));
        ::close(fd);
        return nullptr;
    }
    if (::chmod(path.c_str(), S_IRUSR | S_IWUSR) != 0 || ::lstat(path.c_str(), &st) != 0 ||
        ::listen(fd, 8) != 0) {
        Refuse(error, path.string() + ": " + std::strerror(errno));
        ::close(fd);
        ::unlink(path.c_str());
        return nullptr;
    }
    std::unique_ptr<CGtkInspector> inspector(new CGtkInspector(host, fd, path));
    inspector->m_device = st.st_dev;
    inspector->m_inode = st.st_ino;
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
    m_source = g_unix_fd_add_full(G_PRIORITY_LOW, m_fd, G_IO_IN, OnAccept, this, nullptr);
}

CGtkInspector::~CGtkInspector() {
    while (!m_clients.empty())
        Drop(m_clients.begin()->first);
    if (m_source)
        g_source_remove(m_source);
    ::close(m_fd);
    // Only the socket this inspector made (not one that replaced it).
    struct stat st {};
    if (::lstat(m_path.c_str(), &st) == 0 && st.st_dev == m_device && st.st_ino == m_inode)
        ::unlink(m_path.c_str());
}

gboolean CGtkInspector::OnAccept(gint fd, GIOCondition, gpointer self) {
    auto* inspector = static_cast<CGtkInspector*>(self);
    const int client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (client < 0)
        return G_SOURCE_CONTINUE;
    inspector->m_clients[client].source =
        g_unix_fd_add_full(G_PRIORITY_LOW, client, G_IO_IN, OnRequest, self, nullptr);
    return G_SOURCE_CONTINUE;
}

gboolean CGtkInspector::OnRequest(gint fd, GIOCondition, gpointer self) {
    auto* inspector = static_cast<CGtkInspector*>(self);
    if (!inspector->Serve(fd))
        return G_SOURCE_CONTINUE;
    // The source goes with the return value; Drop must not remove it again.
    inspector->m_clients[fd].source = 0;
    inspector->Drop(fd);
    return G_SOURCE_REMOVE;
}

bool CGtkInspector::Serve(int client) {
    std::string& request = m_clients[client].request;
    char buffer[128];
    for (;;) {
        const ssize_t n = ::recv(client, buffer, sizeof(buffer), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return false; // the rest of the line is still on its way
        if (n <= 0)
            return true; // closed before a whole line
        request.append(buffer, static_cast<std::size_t>(n));
        const std::size_t end = request.find('\n');
        if (end != std::string::npos) {
            if (request.compare(0, end, "tree") == 0 && end == 4) {
                // The answer goes out whole: the client reads it at once, and
                // a client that stops reading is given up after a while.
                ::fcntl(client, F_SETFL, ::fcntl(client, F_GETFL) & ~O_NONBLOCK);
                timeval limit{5, 0};
                ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
                SendAll(client, TreeJson() + "\n");
            }
            return true;
        }
        if (request.size() > kMaxRequest)
            return true;
    }
}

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
    std::sort(handles.begin(), handles.end(), [](HWND a, HWND b) {
        return reinterpret_cast<std::uintptr_t>(a) < reinterpret_cast<std::uintptr_t>(b);
    });
    nlohmann::json windows = nlohmann::json::array();
    for (HWND hwnd : handles) {
        if (!win::IsWindow(hwnd))
            continue;
        const POINT origin = ScreenOrigin(m_host, hwnd);
        RECT client{};
        win::GetClientRect(hwnd, &client);
        nlohmann::json controls = nlohmann::json::array();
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
    return tree.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace DuiLib::gtk
