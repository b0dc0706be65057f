#include "platform/gtk/gtk_browser.h"

#include <webkit2/webkit2.h>

#include <algorithm>

#include "platform/gtk/browser_profile.h"
#include "platform/gtk/reader/manual_origin.h"
#include "platform/gtk/reader/reader_policy.h"

GtkNativeBrowser::GtkNativeBrowser(BrowserProfile& profile, GtkWidget* surface)
    : view_(profile.NewWebView()), recovery_(WEBKIT_WEB_VIEW(view_)) {
  // The size request is the browser's size on the layout; it never becomes the window's minimum,
  // since a GtkLayout asks for no room of its own.
  gtk_widget_set_size_request(view_, 0, 0);
  AttachReaderPolicy(WEBKIT_WEB_VIEW(view_));
  gtk_layout_put(GTK_LAYOUT(surface), view_, 0, 0);
  gtk_widget_show(view_);
}

GtkNativeBrowser::~GtkNativeBrowser() {
  gtk_widget_destroy(view_);
  g_object_unref(view_);
}

GtkLayout* GtkNativeBrowser::Surface() const {
  GtkWidget* parent = gtk_widget_get_parent(view_);
  return GTK_IS_LAYOUT(parent) ? GTK_LAYOUT(parent) : nullptr;
}

void GtkNativeBrowser::SetBounds(const TRect& bounds) {
  GtkLayout* surface = Surface();
  if (surface == nullptr) return;
  GtkAllocation allocation{bounds.Left, bounds.Top, std::max(0, bounds.Width()),
                           std::max(0, bounds.Height())};
  gtk_layout_move(surface, view_, allocation.x, allocation.y);
  gtk_widget_set_size_request(view_, allocation.width, allocation.height);
  // The core moves the browser while it handles the surface's own size-allocate, when a queued
  // resize would wait for a layout pass that never comes; so the view is placed at once, the
  // way the layout itself places a child (asked for its size first, then allocated).
  if (gtk_widget_get_visible(view_) && gtk_widget_get_realized(GTK_WIDGET(surface))) {
    gtk_widget_get_preferred_size(view_, nullptr, nullptr);
    gtk_widget_size_allocate(view_, &allocation);
  }
}

void GtkNativeBrowser::SetVisible(bool visible) { gtk_widget_set_visible(view_, visible); }

bool GtkNativeBrowser::Navigate(const std::string& uri) {
  // The browser takes only absolute URIs; a plain path or a relative reference is refused here
  // rather than being guessed at.
  if (g_uri_peek_scheme(uri.c_str()) == nullptr) return false;
  // A file of the manual is shown through the manual's own origin.
  WebKitWebView* view = WEBKIT_WEB_VIEW(view_);
  const ManualOrigin* origin = ManualOriginOf(webkit_web_view_get_context(view));
  webkit_web_view_load_uri(view, origin != nullptr ? origin->BrowserUri(uri).c_str() : uri.c_str());
  return true;
}

bool GtkNativeBrowser::HasFocus() const {
  GtkWidget* toplevel = gtk_widget_get_toplevel(view_);
  if (!GTK_IS_WINDOW(toplevel)) return false;
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(toplevel));
  return focus != nullptr && (focus == view_ || gtk_widget_is_ancestor(focus, view_));
}
