/*
 * Shows a progress bar over the page's top edge when a load runs long. A load's start hides the
 * bar and starts a timer; if the view is still loading when that fires, the widgets are built on
 * first need, placed and raised. Progress signals then move the bar until the load finishes. The
 * shown_ flag gates both layout and progress updates.
 */
#include "reader/webkit/load_progress.h"

#include <algorithm>

#include "platform/core/translate.h"
#include "platform/gtk/callback_guard.h"
#include "platform/gtk/layout_place.h"

namespace {

constexpr guint kDelayMs = 500;
// Matches the min-height of 3px in Build's style; a larger minimum there would keep the bar from
// shrinking to this.
constexpr int kHeight = 3;

LoadProgress* Self(gpointer data) { return static_cast<LoadProgress*>(data); }

}  // namespace

LoadProgress::LoadProgress(WebKitWebView* view) : view_(view) {
  g_signal_connect(view_, "load-changed", G_CALLBACK(&LoadProgress::OnLoadChanged), this);
  g_signal_connect(view_, "notify::estimated-load-progress", G_CALLBACK(&LoadProgress::OnProgress),
                   this);
}

LoadProgress::~LoadProgress() {
  // The view is being finalised: its own handlers are gone already.
  if (delay_ != 0) g_source_remove(delay_);
  if (box_ != nullptr) gtk_widget_destroy(box_.get());
}

void LoadProgress::Build() {
  GtkWidget* surface = gtk_widget_get_parent(GTK_WIDGET(view_));
  // With no layout as parent, box_ stays null and Show gives up; the next slow load tries again.
  if (!GTK_IS_LAYOUT(surface)) return;
  // An event box with a window of its own: the page's view has one, which would cover a bar
  // drawn on the surface itself.
  box_.reset(GTK_WIDGET(g_object_ref_sink(gtk_event_box_new())));
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(box_.get()), TRUE);
  bar_ = gtk_progress_bar_new();
  atk_object_set_name(gtk_widget_get_accessible(bar_), Tr("Loading the page"));
  // Thin: the theme's own minimum height gives way to the bar's.
  const GObjectPtr<GtkCssProvider> thin(gtk_css_provider_new());
  gtk_css_provider_load_from_data(
      thin.get(),
      "progressbar,trough,progress{min-height:3px;padding:0;margin:0;border:none;"
      "border-radius:0}",
      -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(bar_), GTK_STYLE_PROVIDER(thin.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  gtk_container_add(GTK_CONTAINER(box_.get()), bar_);
  gtk_widget_show(bar_);
  // A gtk_widget_show_all on the surface passes the box by, so only Show reveals it; bar_ is
  // therefore shown on its own above.
  gtk_widget_set_no_show_all(box_.get(), TRUE);
  gtk_layout_put(GTK_LAYOUT(surface), box_.get(), 0, 0);
}

void LoadProgress::Place(const GtkAllocation& pane) {
  pane_ = pane;
  Layout();
}

void LoadProgress::Layout() {
  if (box_ == nullptr || !shown_) return;
  // A pane 2 pixels high gets a bar of 2, not 3, so the bar never reaches below the pane.
  PlaceOnLayout(box_.get(), {pane_.x, pane_.y, pane_.width, std::min(kHeight, pane_.height)});
}

void LoadProgress::Show() {
  if (box_ == nullptr) Build();
  if (box_ == nullptr) return;
  // Set before Layout, which does nothing while this is false.
  shown_ = true;
  // OnProgress skips changes while the bar is hidden, so the fraction is caught up here.
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(bar_),
                                webkit_web_view_get_estimated_load_progress(view_));
  gtk_widget_show(box_.get());
  Layout();
  if (GdkWindow* window = gtk_widget_get_window(box_.get())) {
    gdk_window_raise(window);
    // It shows, but takes no clicks: those along the page's top edge are the page's.
    cairo_region_t* none = cairo_region_create();
    gdk_window_input_shape_combine_region(window, none, 0, 0);
    cairo_region_destroy(none);
  }
}

void LoadProgress::Hide() {
  if (delay_ != 0) {
    g_source_remove(delay_);
    delay_ = 0;
  }
  shown_ = false;
  if (box_ != nullptr) gtk_widget_hide(box_.get());
}

gboolean LoadProgress::OnDelay(gpointer self) {
  GuardedVoid([&] {
    LoadProgress* progress = Self(self);
    // Returning G_SOURCE_REMOVE ends this source, so its id is forgotten first; otherwise Hide
    // would remove a source that is gone.
    progress->delay_ = 0;
    if (webkit_web_view_is_loading(progress->view_)) progress->Show();
  });
  return G_SOURCE_REMOVE;
}

void LoadProgress::OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  GuardedVoid([&] {
    LoadProgress* progress = Self(self);
    if (event == WEBKIT_LOAD_STARTED) {
      // Drops the timer of an earlier load: with starts at 0 and 300 ms, the bar can appear at 800
      // ms, not 500.
      progress->Hide();
      progress->delay_ = g_timeout_add(kDelayMs, &LoadProgress::OnDelay, self);
    } else if (event == WEBKIT_LOAD_FINISHED) {
      progress->Hide();
    }
  });
}

void LoadProgress::OnProgress(GObject*, GParamSpec*, gpointer self) {
  GuardedVoid([&] {
    LoadProgress* progress = Self(self);
    // Also keeps bar_ from being used before Build has made it.
    if (progress->shown_)
      gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(progress->bar_),
                                    webkit_web_view_get_estimated_load_progress(progress->view_));
  });
}
