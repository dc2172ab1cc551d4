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
