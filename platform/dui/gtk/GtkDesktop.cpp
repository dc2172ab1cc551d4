/*
 * Implements the desktop services on GTK: open, save and message dialogs built from win-style
 * requests, the double-click time, a scale-aware cursor position and work area, and cursor and
 * tooltip calls passed to the host. Both dialogs end in Run, whose response and destroy handlers
 * fill an Answer and wake the nested loop that waits on it. FileDialog rebuilds its dialog
 * whenever the user declines to replace a file reached through the default extension.
 */
#include "platform/dui/gtk/GtkDesktop.h"

#include "platform/dui/gtk/GtkHost.h"
#include "platform/dui/gtk/GtkMainLoop.h"
#include "platform/dui/gtk/GtkPtr.h"
#include "platform/dui/gtk/GtkWindow.h"
#include "platform/win/Text.h"

#include <algorithm>
#include <filesystem>

namespace DuiLib::gtk {
namespace {

// Shared by the handlers and Run's loop condition: done ends the wait, and response stays
// GTK_RESPONSE_NONE when the dialog was destroyed without answering.
struct Answer {
    int response = GTK_RESPONSE_NONE;
    bool done = false;
};

void OnResponse(GtkDialog*, gint response, gpointer data) {
    auto* answer = static_cast<Answer*>(data);
    answer->response = response;
    answer->done = true;
    WakeNestedLoop();
}

// A dialog destroyed while its loop runs answers "none".
void OnDestroyed(GtkWidget*, gpointer data) {
    auto* answer = static_cast<Answer*>(data);
    answer->done = true;
    WakeNestedLoop();
}

// The file chooser inside a dialog (null when there is none).
GtkWidget* FindChooserWidget(GtkWidget* widget) {
    if (GTK_IS_FILE_CHOOSER_WIDGET(widget))
        return widget;
    if (!GTK_IS_CONTAINER(widget))
        return nullptr;
    // Searches depth-first and stops at the first chooser; the child list belongs to the caller
    // and is freed once this level's search ends.
    GtkWidget* found = nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* child = children; child && !found; child = child->next)
        found = FindChooserWidget(GTK_WIDGET(child->data));
    g_list_free(children);
    return found;
}

// Splits on ';' and drops every space: "*.png; *.jpg;;" gives "*.png" and "*.jpg". The appended
// ';' flushes the last pattern, and empty patterns are skipped.
std::vector<std::string> SplitPatterns(const std::string& patterns) {
    std::vector<std::string> out;
    std::string one;
    for (char c : patterns + ";") {
        if (c == ';') {
            if (!one.empty())
                out.push_back(one);
            one.clear();
        } else if (c != ' ') {
            one += c;
        }
    }
    return out;
}

} // namespace

std::string WithDefaultExtension(const std::string& path, const std::string& extension) {
    if (extension.empty() || path.empty())
        return path;
    const std::filesystem::path p(path);
    // A trailing dot is not an extension: with "txt", "report" and "report." both become
    // "report.txt", while "report.csv" stays as it is.
    if (p.has_extension() && p.extension() != ".")
        return path;
    return path + (path.back() == '.' ? "" : ".") + extension;
}

CGtkDesktop::CGtkDesktop(CGtkHost& host, std::shared_ptr<win::x11::X11Display> display)
    : X11Desktop(std::move(display)), m_host(host) {}

win::UINT CGtkDesktop::GetDoubleClickTime() {
    // 400 ms stands when there are no settings or when the value read is not positive.
    gint ms = 400;
    if (GtkSettings* settings = gtk_settings_get_default())
        g_object_get(settings, "gtk-double-click-time", &ms, nullptr);
    return ms > 0 ? static_cast<win::UINT>(ms) : 400;
}

GtkWindow* CGtkDesktop::OwnerWindow(win::HWND owner) const {
    // Null for a null or unknown handle; the dialog then opens without a parent.
    CGtkWindow* window = owner ? m_host.FindWindow(owner) : nullptr;
    return window ? window->widget() : nullptr;
}

int CGtkDesktop::Run(GtkDialog* dialog) {
    Answer answer;
    // The loop holds the dialog too: whatever destroys it meanwhile (its
    // owner window going, a second response), the handlers are disconnected
    // from a live object, never from a freed one.
    g_object_ref(dialog);
    // Both handlers point at answer on this frame, which is why they must be disconnected before
    // Run returns.
    const gulong handler = g_signal_connect(dialog, "response", G_CALLBACK(OnResponse), &answer);
    const gulong destroyed = g_signal_connect(dialog, "destroy", G_CALLBACK(OnDestroyed), &answer);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_window_present(GTK_WINDOW(dialog));
    RunNestedLoop([&] { return answer.done; });
    // Only handlers that are still connected are disconnected, so one already dropped by the
    // dialog's teardown is not disconnected twice.
    for (const gulong id : {handler, destroyed})
        if (g_signal_handler_is_connected(dialog, id))
            g_signal_handler_disconnect(dialog, id);
    g_object_unref(dialog);
    // GTK_RESPONSE_NONE when destruction alone ended the loop.
    return answer.response;
}

std::optional<std::wstring> CGtkDesktop::FileDialog(const win::FileDialogRequest& request) {
    const std::string title = win::WideToUtf8(request.title);
    const std::string extension = win::WideToUtf8(request.defaultExtension);
    // Each pass builds a fresh dialog; a pass ends in a return unless the user refuses to replace
    // a file that the completed name points at.
    for (;;) {
        HeldWidgetPtr widget = HoldWidget(gtk_file_chooser_dialog_new(
            title.empty() ? (request.save ? "Save" : "Open") : title.c_str(), OwnerWindow(request.owner),
            request.save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
            GTK_RESPONSE_CANCEL, request.save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr));
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(widget.get());
        // Local only, so an accepted choice has a local filename for gtk_file_chooser_get_filename
        // to return.
        gtk_file_chooser_set_local_only(chooser, TRUE);
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, request.save && request.overwritePrompt);
        for (const auto& [description, patterns] : request.filters) {
            GtkFileFilter* filter = gtk_file_filter_new();
            gtk_file_filter_set_name(filter, win::WideToUtf8(description).c_str());
            for (const auto& pattern : SplitPatterns(win::WideToUtf8(patterns)))
                gtk_file_filter_add_pattern(filter, pattern.c_str());
            // The chooser takes the new filter's floating reference, so the filter is not unreffed
            // here.
            gtk_file_chooser_add_filter(chooser, filter);
        }
        const std::string initial = win::WideToUtf8(request.initialFile);
        if (!initial.empty()) {
            const std::filesystem::path p(initial);
            // A save dialog gets the folder and the name separately, so "/tmp/a.txt" gives folder
            // "/tmp" and name "a.txt"; an open dialog selects the file itself.
            if (request.save) {
                if (p.has_parent_path())
                    gtk_file_chooser_set_current_folder(chooser, p.parent_path().c_str());
                gtk_file_chooser_set_current_name(chooser, p.filename().c_str());
            } else {
                gtk_file_chooser_set_filename(chooser, initial.c_str());
            }
        }
        // An open dialog shows its location entry from the start, so that a
        // name typed goes into a realised entry. Left to open on the first
        // key, the entry is shown by the key's press and gets its release
        // before it is realised (Gtk-CRITICAL ... WIDGET_REALIZED_FOR_EVENT).
        if (!request.save)
            if (GtkWidget* inner = FindChooserWidget(widget.get()))
                g_signal_emit_by_name(inner, "location-popup", "");
        // Cancel, closing and destruction all give nullopt.
        if (Run(GTK_DIALOG(widget.get())) != GTK_RESPONSE_ACCEPT)
            return std::nullopt;
        // Read while the dialog is still held; chooser points into it and is not used after the
        // reset.
        GCharPtr chosen(gtk_file_chooser_get_filename(chooser));
        widget.reset();
        // Null when the chosen file has no local name.
        if (!chosen)
            return std::nullopt;
        std::string path = chosen.get();
        if (!request.save)
            return win::Utf8ToWide(path);
        const std::string completed = WithDefaultExtension(path, extension);
        // The dialog asked about the name as typed; a name completed with the
        // default extension may name another file that exists.
        if (completed != path && request.overwritePrompt && std::filesystem::exists(completed)) {
            const std::wstring question =
                win::Utf8ToWide(std::filesystem::path(completed).filename().string()) +
                L" already exists.\nDo you want to replace it?";
            // Answering No rebuilds the dialog from the request, so it shows the initial file
            // again rather than the name the user typed.
            if (MessageBox(request.owner, question, request.title, win::MB_YESNO | win::MB_ICONWARNING) !=
                win::IDYES)
                continue;
        }
        return win::Utf8ToWide(completed);
    }
}

int CGtkDesktop::MessageBox(win::HWND owner, const std::wstring& text, const std::wstring& caption,
                            win::UINT type) {
    GtkMessageType kind = GTK_MESSAGE_OTHER;
    // The icon bits pick the message type; any icon other than error, warning or information gets
    // GTK_MESSAGE_OTHER.
    switch (type & 0xF0u) {
    case win::MB_ICONERROR:
        kind = GTK_MESSAGE_ERROR;
        break;
    case win::MB_ICONWARNING:
        kind = GTK_MESSAGE_WARNING;
        break;
    case win::MB_ICONINFORMATION:
        kind = GTK_MESSAGE_INFO;
        break;
    default:
        break;
    }
    // The low four bits pick the buttons; any value but MB_YESNO or MB_OKCANCEL gets a single OK.
    const win::UINT buttons = type & 0x0Fu;
    HeldWidgetPtr widget = HoldWidget(gtk_message_dialog_new(
        OwnerWindow(owner), GTK_DIALOG_MODAL, kind, GTK_BUTTONS_NONE, "%s", win::WideToUtf8(text).c_str()));
    GtkDialog* dialog = GTK_DIALOG(widget.get());
    gtk_window_set_title(GTK_WINDOW(dialog), win::WideToUtf8(caption).c_str());
    if (buttons == win::MB_YESNO) {
        gtk_dialog_add_buttons(dialog, "_Yes", GTK_RESPONSE_YES, "_No", GTK_RESPONSE_NO, nullptr);
    } else if (buttons == win::MB_OKCANCEL) {
        gtk_dialog_add_buttons(dialog, "_OK", GTK_RESPONSE_OK, "_Cancel", GTK_RESPONSE_CANCEL, nullptr);
    } else {
        gtk_dialog_add_buttons(dialog, "_OK", GTK_RESPONSE_OK, nullptr);
    }
    const int response = Run(dialog);
    switch (response) {
    case GTK_RESPONSE_YES:
        return win::IDYES;
    case GTK_RESPONSE_NO:
        return win::IDNO;
    case GTK_RESPONSE_OK:
        return win::IDOK;
    default:
        // Closed without a button: as Escape would answer.
        if (buttons == win::MB_YESNO)
            return win::IDNO;
        return buttons == win::MB_OKCANCEL ? win::IDCANCEL : win::IDOK;
    }
}

int CGtkDesktop::ScaleFactor() const {
    GdkDisplay* display = gdk_display_get_default();
    // Uses the primary monitor, else the first monitor, else a factor of 1; the result is never
    // below 1, so the divisions by it below cannot divide by zero.
    GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
    if (!monitor && display && gdk_display_get_n_monitors(display) > 0)
        monitor = gdk_display_get_monitor(display, 0);
    return monitor ? std::max(1, gdk_monitor_get_scale_factor(monitor)) : 1;
}

int CGtkDesktop::GetScalePercent() {
    return ScaleFactor() * 100;
}

win::POINT CGtkDesktop::GetCursorPos() {
    const win::POINT device = X11Desktop::GetCursorPos();
    const int scale = ScaleFactor();
    // Integer division truncates: device 301,150 at scale 2 gives 150,75.
    return win::POINT{device.x / scale, device.y / scale};
}

win::RECT CGtkDesktop::GetWorkArea() {
    const win::RECT device = X11Desktop::GetWorkArea();
    const int scale = ScaleFactor();
    return win::RECT{device.left / scale, device.top / scale, device.right / scale, device.bottom / scale};
}

void CGtkDesktop::SetWindowCursor(win::HWND hwnd, int cursor) {
    // A handle the host does not know is ignored.
    if (CGtkWindow* window = m_host.FindWindow(hwnd))
        window->SetCursor(cursor);
}

void CGtkDesktop::ShowToolTip(win::HWND owner, win::POINT screenPt, const std::wstring& text) {
    m_host.ToolTip().Show(owner, screenPt, text);
}

void CGtkDesktop::HideToolTip(win::HWND owner) {
    m_host.ToolTip().Hide(owner);
}

} // namespace DuiLib::gtk
