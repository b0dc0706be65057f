// Owners for what GLib's calls hand over: one unique_ptr with the matching release function, so
// that every path, early returns and exceptions included, gives each reference and string back.
// GLib lies below both the core (through pango and gdk-pixbuf) and the GTK backend, so the owners
// live here, where both reach them.
#pragma once

#include <glib-object.h>

#include <memory>

// Releases with the given function, which takes the pointer (or any pointer, as gpointer).
template <auto Release>
struct GReleaseBy {
  template <class T>
  void operator()(T* object) const {
    Release(object);
  }
};

// An owner of T released by Release: GOwned<WebKitUserScript, webkit_user_script_unref>. The C
// libraries beside GLib (cairo, pango, GDK's events, WebKit's lists) are held the same way.
template <class T, auto Release>
using GOwned = std::unique_ptr<T, GReleaseBy<Release>>;

template <class T>
using GObjectPtr = GOwned<T, g_object_unref>;  // a reference of a GObject
using GCharPtr = GOwned<gchar, g_free>;        // a string (or any block) of g_malloc
using GStrvPtr = GOwned<gchar*, g_strfreev>;   // a NULL-ended array of strings
using GErrorPtr = GOwned<GError, g_error_free>;
using GVariantPtr = GOwned<GVariant, g_variant_unref>;
using GListPtr = GOwned<GList, g_list_free>;  // the list's links only, not what they point to
using GMainLoopPtr = GOwned<GMainLoop, g_main_loop_unref>;
using GMainContextPtr = GOwned<GMainContext, g_main_context_unref>;
using GSourcePtr = GOwned<GSource, g_source_unref>;  // a reference; destroy it to take it off
using GDirPtr = GOwned<GDir, g_dir_close>;

// Fills an owner through a C out-parameter, as std::out_ptr does:
//   GErrorPtr error;  g_file_copy(..., Out(error));
// The owner holds what the call left once the full expression has ended.
template <class Owner>
class OutParam {
 public:
  explicit OutParam(Owner& owner) : owner_(owner) {}
  OutParam(const OutParam&) = delete;
  OutParam& operator=(const OutParam&) = delete;
  ~OutParam() { owner_.reset(raw_); }
  operator typename Owner::pointer *() { return &raw_; }

 private:
  Owner& owner_;
  typename Owner::pointer raw_ = nullptr;
};

template <class Owner>
OutParam<Owner> Out(Owner& owner) {
  return OutParam<Owner>(owner);
}
