// Owners for GTK and GLib objects: a widget is destroyed, an object unref'd.
#pragma once

#include <gtk/gtk.h>

#include <memory>

namespace DuiLib::gtk {

struct WidgetDestroyer {
    void operator()(GtkWidget* widget) const {
        if (widget)
            gtk_widget_destroy(widget);
    }
};
using WidgetPtr = std::unique_ptr<GtkWidget, WidgetDestroyer>;

// A dialog held by a reference of its own for as long as its caller uses
// it: GTK may destroy the dialog meanwhile (Escape, the window manager's
// close), which leaves a live object to read and destroy again, never a
// freed one.
struct HeldWidgetRelease {
    void operator()(GtkWidget* widget) const {
        if (!widget)
            return;
        gtk_widget_destroy(widget);
        g_object_unref(widget);
    }
};
using HeldWidgetPtr = std::unique_ptr<GtkWidget, HeldWidgetRelease>;
inline HeldWidgetPtr HoldWidget(GtkWidget* widget) {
    return HeldWidgetPtr(widget ? GTK_WIDGET(g_object_ref_sink(widget)) : nullptr);
}

struct ObjectUnref {
    void operator()(gpointer object) const {
        if (object)
            g_object_unref(object);
    }
};
template <class T> using ObjectPtr = std::unique_ptr<T, ObjectUnref>;

struct GFreeDeleter {
    void operator()(gpointer p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;

} // namespace DuiLib::gtk
