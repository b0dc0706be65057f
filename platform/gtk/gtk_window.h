// The native top-level window: a GtkWindow whose one child, a GtkLayout, is both the surface the
// core paints on and the parent of the embedded browser.
#pragma once

#include <gtk/gtk.h>

#include <memory>

#include "platform/core/backend.h"
#include "platform/core/glib_ptr.h"

class BrowserProfile;

class GtkNativeWindow final : public NativeWindow {
 public:
  GtkNativeWindow(WindowHost& host, std::shared_ptr<BrowserProfile> profile);
  GtkNativeWindow(const GtkNativeWindow&) = delete;
  GtkNativeWindow& operator=(const GtkNativeWindow&) = delete;
  ~GtkNativeWindow() override;

  void SetCaption(const std::string& caption) override;
  void SetIcon(const std::vector<TIconImage>& images) override;
  void SetClientSize(int width, int height) override;
  void SetPosition(int left, int top) override;
  TFrameExtents FrameExtents() const override;
  void Show(TShowState state) override;
  void Hide() override;
  void Invalidate(const TRect& rect) override;
  void SetCursor(TCursor cursor) override;
  void FocusSelf() override;
  std::unique_ptr<NativeBrowser> CreateBrowser() override;

 private:
  static gboolean OnDraw(GtkWidget* widget, cairo_t* cr, gpointer self);
  static void OnSurfaceAllocated(GtkWidget* widget, GdkRectangle* allocation, gpointer self);
  static void OnSurfaceRealized(GtkWidget* widget, gpointer self);
  static gboolean OnConfigure(GtkWidget* widget, GdkEventConfigure* event, gpointer self);
  static gboolean OnDelete(GtkWidget* widget, GdkEvent* event, gpointer self);
  static gboolean OnDestroyedFromOutside(GtkWidget* widget, GdkEvent* event, gpointer self);
  static gboolean OnKey(GtkWidget* widget, GdkEventKey* event, gpointer self);
  static gboolean OnButton(GtkWidget* widget, GdkEventButton* event, gpointer self);
  static gboolean OnMotion(GtkWidget* widget, GdkEventMotion* event, gpointer self);
  static gboolean OnLeave(GtkWidget* widget, GdkEventCrossing* event, gpointer self);
  static gboolean OnGrabBroken(GtkWidget* widget, GdkEventGrabBroken* event, gpointer self);
  static gboolean OnFocusEvent(GtkWidget* widget, GdkEventFocus* event, gpointer self);
  static void OnSetFocus(GtkWindow* window, GtkWidget* focus, gpointer self);

  // Whether the keyboard focus lies in a native child (the browser) rather than on the window.
  bool ChildHasFocus() const;
  // Whether an event arrived on the surface itself, not bubbled up from the browser's window.
  bool OnSurface(GdkWindow* window) const;
  void ApplyCursor();
  void ReportFocus();

  WindowHost& host_;
  std::shared_ptr<BrowserProfile> profile_;
  GObjectPtr<GtkWidget> window_;
  GtkWidget* surface_;
  // The web view this window made last (CreateBrowser), held weakly: the core owns the browser.
  GWeakRef view_;
  TCursor cursor_ = TCursor::crDefault;
  bool shown_before_ = false;
  int last_left_ = 0, last_top_ = 0;
  bool moved_before_ = false;
};
