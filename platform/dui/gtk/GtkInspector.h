// A look into the running program for tests that drive it from outside:
// with DUI_INSPECT_SOCKET naming a path, the GTK host listens on a Unix
// stream socket there (mode 0600). A client sends the line "tree" and gets
// one JSON document, then the connection closes: every window of ours with
// its class, title, handle, visibility and screen rectangle, and every
// control of its tree with name, class, text, tooltip, screen rectangle,
// effective visibility, enabled state, selection, and for lists and combos
// the selected index and the items' texts.
//
// The socket is served by a GLib source of the UI thread's main context, at
// a lower priority than input: a request sent after input has reached the X
// server is answered once the program has handled that input. Nothing else
// touches the controls.
#pragma once

#include "platform/dui/host/InspectRequest.h"
#include "platform/win/LocalSocket.h"

#include <glib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace DuiLib::gtk {

class CGtkHost;

class CGtkInspector {
public:
    // Listens at `path`, which must be absolute, in a folder of this user
    // with mode 0700. A socket of this user left at the path by a program
    // that ended is replaced; anything else there (a file, a folder, a
    // socket that still answers, another user's socket), or a folder others
    // can reach, is refused: null, and *error says why.
    static std::unique_ptr<CGtkInspector> Listen(const CGtkHost& host, const std::filesystem::path& path,
                                                 std::string* error = nullptr);
    // Listens where DUI_INSPECT_SOCKET says; null without the variable (a
    // refused path is reported on stderr).
    static std::unique_ptr<CGtkInspector> FromEnvironment(const CGtkHost& host);

    ~CGtkInspector();
    CGtkInspector(const CGtkInspector&) = delete;
    CGtkInspector& operator=(const CGtkInspector&) = delete;

    // The JSON document a "tree" request is answered with.
    std::string TreeJson() const;

private:
    CGtkInspector(const CGtkHost& host, int fd, std::filesystem::path path);
    static gboolean OnAccept(gint fd, GIOCondition condition, gpointer self);
    static gboolean OnRequest(gint fd, GIOCondition condition, gpointer self);
    // Reads what the client sent; true when the connection is done with.
    bool Serve(int client);
    void Drop(int client);

    const CGtkHost& m_host;
    int m_fd = -1;
    std::filesystem::path m_path;
    win::LocalSocketIdentity m_made;
    guint m_source = 0;
    struct Client {
        guint source = 0;
        CInspectRequest request;
    };
    std::map<int, Client> m_clients; // by descriptor
};

} // namespace DuiLib::gtk
