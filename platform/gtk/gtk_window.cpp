#include "platform/gtk/gtk_window.h"

#include <algorithm>
#include <vector>

#include "platform/core/glib_ptr.h"
#include "platform/gtk/browser_profile.h"
#include "platform/gtk/callback_guard.h"
#include "platform/gtk/frame_extents.h"
#include "platform/gtk/gtk_browser.h"
#include "platform/gtk/key_codes.h"
#include "platform/gtk/window_activation.h"

namespace {

GtkNativeWindow* Self(gpointer data) { return static_cast<GtkNativeWindow*>(data); }

const char* CursorName(TCursor cursor) {
  switch (cursor) {
    case TCursor::crHandPoint:
      return "pointer";
    case TCursor::crIBeam:
      return "text";
    case TCursor::crCross:
      return "crosshair";
    case TCursor::crDrag:
      return "grabbing";
    case TCursor::crDefault:
    case TCursor::crArrow:
      break;
  }
  return "default";
}

// GDK numbers the middle button 2 and the right one 3.
bool ButtonFromGdk(guint button, TMouseButton& result, TShiftState& flag) {
  switch (button) {
    case 1:
      result = TMouseButton::mbLeft;
      flag = ssLeft;
      return true;
    case 2:
      result = TMouseButton::mbMiddle;
      flag = ssMiddle;
      return true;
    case 3:
      result = TMouseButton::mbRight;
      flag = ssRight;
      return true;
    default:
      return false;
  }
}

// GDK reports the second press of a double press twice: as a plain press and, queued right
// behind it, as a double press (a copy of the same event). The core wants it once, as a double
// press, so the plain one is dropped when its double follows.
bool DoublePressFollows(const GdkEventButton* press) {
  const GOwned<GdkEvent, gdk_event_free> next(gdk_event_peek());
  if (!next) return false;
  return next->type == GDK_2BUTTON_PRESS && next->button.window == press->window &&
         next->button.button == press->button && next->button.time == press->time;
}

// The modifier a modifier key stands for, so that its own press already counts as held (and
// its release no longer does), as the core's key handlers expect.
TShiftState ModifierOfKey(std::uint16_t key) {
  switch (key) {
    case vk::Shift:
      return ssShift;
    case vk::Control:
      return ssCtrl;
    case vk::Menu:
      return ssAlt;
    default:
      return 0;
  }
}

GdkPixbuf* PixbufFromIcon(const TIconImage& image) {
  if (image.Width <= 0 || image.Height <= 0 ||
      image.Argb.size() < static_cast<std::size_t>(image.Width) * image.Height) {
    return nullptr;
  }
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, image.Width, image.Height);
  if (pixbuf == nullptr) return nullptr;
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  for (int y = 0; y < image.Height; ++y) {
    guchar* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < image.Width; ++x) {
      const std::uint32_t argb = image.Argb[static_cast<std::size_t>(y) * image.Width + x];
      row[4 * x + 0] = (argb >> 16) & 0xFF;
      row[4 * x + 1] = (argb >> 8) & 0xFF;
      row[4 * x + 2] = argb & 0xFF;
      row[4 * x + 3] = (argb >> 24) & 0xFF;
    }
  }
  return pixbuf;
}

}  // namespace

GtkNativeWindow::GtkNativeWindow(WindowHost& host, std::shared_ptr<BrowserProfile> profile)
    : host_(host), profile_(std::move(profile)) {
  g_weak_ref_init(&view_, nullptr);
  // GTK owns toplevels; our reference keeps the pointer valid until the window goes.
  window_.reset(GTK_WIDGET(g_object_ref(gtk_window_new(GTK_WINDOW_TOPLEVEL))));

  // A GtkLayout asks for no size of its own whatever its children ask for, so the window stays
  // freely resizable, smaller than its first size too.
  surface_ = gtk_layout_new(nullptr, nullptr);
  gtk_widget_set_can_focus(surface_, FALSE);
  gtk_widget_add_events(surface_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                      GDK_POINTER_MOTION_MASK | GDK_LEAVE_NOTIFY_MASK);
  gtk_container_add(GTK_CONTAINER(window_.get()), surface_);
  gtk_widget_show(surface_);

  g_signal_connect(surface_, "draw", G_CALLBACK(&GtkNativeWindow::OnDraw), this);
  g_signal_connect(surface_, "size-allocate", G_CALLBACK(&GtkNativeWindow::OnSurfaceAllocated),
                   this);
  g_signal_connect_after(surface_, "realize", G_CALLBACK(&GtkNativeWindow::OnSurfaceRealized),
                         this);
  g_signal_connect(surface_, "button-press-event", G_CALLBACK(&GtkNativeWindow::OnButton), this);
  g_signal_connect(surface_, "button-release-event", G_CALLBACK(&GtkNativeWindow::OnButton), this);
  g_signal_connect(surface_, "motion-notify-event", G_CALLBACK(&GtkNativeWindow::OnMotion), this);
  g_signal_connect(surface_, "leave-notify-event", G_CALLBACK(&GtkNativeWindow::OnLeave), this);
  g_signal_connect(surface_, "grab-broken-event", G_CALLBACK(&GtkNativeWindow::OnGrabBroken), this);

  g_signal_connect(window_.get(), "configure-event", G_CALLBACK(&GtkNativeWindow::OnConfigure),
                   this);
  g_signal_connect(window_.get(), "delete-event", G_CALLBACK(&GtkNativeWindow::OnDelete), this);
  g_signal_connect(window_.get(), "destroy-event",
                   G_CALLBACK(&GtkNativeWindow::OnDestroyedFromOutside), this);
  g_signal_connect(window_.get(), "key-press-event", G_CALLBACK(&GtkNativeWindow::OnKey), this);
  g_signal_connect(window_.get(), "key-release-event", G_CALLBACK(&GtkNativeWindow::OnKey), this);
  g_signal_connect_after(window_.get(), "focus-in-event",
                         G_CALLBACK(&GtkNativeWindow::OnFocusEvent), this);
  g_signal_connect_after(window_.get(), "focus-out-event",
                         G_CALLBACK(&GtkNativeWindow::OnFocusEvent), this);
  g_signal_connect_after(window_.get(), "set-focus", G_CALLBACK(&GtkNativeWindow::OnSetFocus),
                         this);
}

GtkNativeWindow::~GtkNativeWindow() {
  // Destroying the window emits signals of its own (unmap, focus-out); the host must hear none.
  g_signal_handlers_disconnect_by_data(surface_, this);
  g_signal_handlers_disconnect_by_data(window_.get(), this);
  gtk_widget_destroy(window_.get());
  g_weak_ref_clear(&view_);
}

void GtkNativeWindow::SetCaption(const std::string& caption) {
  gtk_window_set_title(GTK_WINDOW(window_.get()), caption.c_str());
}

void GtkNativeWindow::SetIcon(const std::vector<TIconImage>& images) {
  std::vector<GObjectPtr<GdkPixbuf>> pixbufs;
  GListPtr list;
  for (const TIconImage& image : images) {
    if (GdkPixbuf* pixbuf = PixbufFromIcon(image)) {
      pixbufs.emplace_back(pixbuf);
      list.reset(g_list_append(list.release(), pixbuf));
    }
  }
  gtk_window_set_icon_list(GTK_WINDOW(window_.get()), list.get());
}

void GtkNativeWindow::SetClientSize(int width, int height) {
  // Before the first showing this is the size the window opens with; it sets no minimum.
  gtk_window_resize(GTK_WINDOW(window_.get()), std::max(1, width), std::max(1, height));
}

void GtkNativeWindow::SetPosition(int left, int top) {
  // With the default north-west gravity this places the outer frame's corner. On Wayland the
  // compositor places windows, and GTK drops the request.
  gtk_window_move(GTK_WINDOW(window_.get()), left, top);
}

TFrameExtents GtkNativeWindow::FrameExtents() const {
  // Known only once the window is realized: then its X window exists for the window manager to
  // frame, or GTK has chosen to draw the title bar itself.
  gtk_widget_realize(window_.get());
  return WindowFrameExtents(window_.get());
}

void GtkNativeWindow::Show(TShowState state) {
  GtkWindow* window = GTK_WINDOW(window_.get());
  const bool first = !shown_before_;
  shown_before_ = true;
  switch (state) {
    case TShowState::Maximized:
      gtk_window_maximize(window);
      gtk_window_present(window);
      break;
    case TShowState::Minimized:
      // Minimised without activation: mapped iconic, not raised or focused.
      gtk_window_iconify(window);
      gtk_widget_show(window_.get());
      break;
    case TShowState::Normal:
      if (!first) {
        gtk_window_unmaximize(window);
        gtk_window_deiconify(window);
      }
      gtk_window_present(window);
      break;
  }
  // Showing a window makes GTK move the focus to its first focusable child, the browser here.
  // The window itself holds the focus when it first comes up, so that its keys reach the core.
  if (first) gtk_window_set_focus(window, nullptr);
  // The first window the launch shows is the one the reader asked for.
  if (first && state != TShowState::Minimized) ActivateOnFirstShowing(window);
}

void GtkNativeWindow::Hide() { gtk_widget_hide(window_.get()); }

void GtkNativeWindow::Invalidate(const TRect& rect) {
  if (rect.IsEmpty()) return;
  gtk_widget_queue_draw_area(surface_, rect.Left, rect.Top, rect.Width(), rect.Height());
}

void GtkNativeWindow::SetCursor(TCursor cursor) {
  cursor_ = cursor;
  ApplyCursor();
}

void GtkNativeWindow::ApplyCursor() {
  GdkWindow* bin = gtk_layout_get_bin_window(GTK_LAYOUT(surface_));
  if (bin == nullptr) return;  // Applied on realize.
  const GObjectPtr<GdkCursor> cursor(
      gdk_cursor_new_from_name(gdk_window_get_display(bin), CursorName(cursor_)));
  gdk_window_set_cursor(bin, cursor.get());
}

void GtkNativeWindow::FocusSelf() { gtk_window_set_focus(GTK_WINDOW(window_.get()), nullptr); }

std::unique_ptr<NativeBrowser> GtkNativeWindow::CreateBrowser() {
  auto browser = std::make_unique<GtkNativeBrowser>(*profile_, surface_);
  g_weak_ref_set(&view_, browser->View());
  return browser;
}

bool GtkNativeWindow::ChildHasFocus() const {
  return gtk_window_get_focus(GTK_WINDOW(window_.get())) != nullptr;
}

bool GtkNativeWindow::OnSurface(GdkWindow* window) const {
  return window != nullptr && window == gtk_layout_get_bin_window(GTK_LAYOUT(surface_));
}

void GtkNativeWindow::ReportFocus() {
  host_.HostFocusChanged(gtk_window_is_active(GTK_WINDOW(window_.get())), ChildHasFocus());
}

gboolean GtkNativeWindow::OnDraw(GtkWidget* widget, cairo_t* cr, gpointer self) {
  GuardedVoid([&] {
    // A GtkLayout draws once per GDK window it owns; the core paints the one its children
    // sit in, whose origin is the client area's (the layout never scrolls).
    if (!gtk_cairo_should_draw_window(cr, gtk_layout_get_bin_window(GTK_LAYOUT(widget)))) return;
    GdkRectangle clip;
    if (!gdk_cairo_get_clip_rectangle(cr, &clip)) return;
    cairo_save(cr);
    Self(self)->host_.HostPaint(cr, Bounds(clip.x, clip.y, clip.width, clip.height));
    cairo_restore(cr);
  });
  return FALSE;  // The layout's own handler then draws the browser on top.
}

void GtkNativeWindow::OnSurfaceAllocated(GtkWidget*, GdkRectangle* allocation, gpointer self) {
  GuardedVoid([&] { Self(self)->host_.HostResized(allocation->width, allocation->height); });
}

void GtkNativeWindow::OnSurfaceRealized(GtkWidget*, gpointer self) {
  GuardedVoid([&] { Self(self)->ApplyCursor(); });
}

gboolean GtkNativeWindow::OnConfigure(GtkWidget*, GdkEventConfigure*, gpointer self) {
  GuardedVoid([&] {
    GtkNativeWindow* w = Self(self);
    int left = 0, top = 0;
    gtk_window_get_position(GTK_WINDOW(w->window_.get()), &left, &top);
    if (w->moved_before_ && left == w->last_left_ && top == w->last_top_) return;
    w->moved_before_ = true;
    w->last_left_ = left;
    w->last_top_ = top;
    w->host_.HostMoved(left, top);
  });
  return FALSE;
}

gboolean GtkNativeWindow::OnDelete(GtkWidget*, GdkEvent*, gpointer self) {
  GuardedVoid([&] { Self(self)->host_.HostCloseRequested(); });
  return TRUE;  // The core decides; it ends the program through a posted quit.
}

gboolean GtkNativeWindow::OnDestroyedFromOutside(GtkWidget*, GdkEvent*, gpointer self) {
  // Another client destroyed the window (XDestroyWindow, xdotool windowclose): the reader has
  // nothing left to look at, which ends the program as a close through the frame does.
  GuardedVoid([&] { Self(self)->host_.HostCloseRequested(); });
  // Handled: the widget stays until the core destroys the window; GTK would destroy it now.
  return TRUE;
}

gboolean GtkNativeWindow::OnKey(GtkWidget*, GdkEventKey* event, gpointer self) {
  return Guarded<gboolean>(FALSE, [&]() -> gboolean {
    GtkNativeWindow* w = Self(self);
    // While the browser holds the focus its keys are its own: GtkWindow's handler passes them on.
    if (w->ChildHasFocus()) return FALSE;
    // The browser shell's keys (the reader's: reading, Tab into the page, closing the find bar)
    // come first.
    BrowserShell* shell = w->profile_->Shell();
    if (shell != nullptr) {
      const GObjectPtr<WebKitWebView> view(static_cast<WebKitWebView*>(g_weak_ref_get(&w->view_)));
      if (view != nullptr && shell->TakesWindowKey(view.get(), *event)) return TRUE;
    }
    const std::uint16_t key = VirtualKeyFromEvent(*event);
    TShiftState shift = ShiftStateFromModifiers(event->state);
    const bool press = event->type == GDK_KEY_PRESS;
    if (press) {
      shift |= ModifierOfKey(key);
    } else {
      shift &= ~ModifierOfKey(key);
    }
    if (key != 0) {
      if (press) {
        w->host_.HostKeyDown(key, shift);
      } else {
        w->host_.HostKeyUp(key, shift);
      }
    }
    // Handled either way: GTK's own key navigation would move the focus into the browser.
    return TRUE;
  });
}

gboolean GtkNativeWindow::OnButton(GtkWidget*, GdkEventButton* event, gpointer self) {
  return Guarded<gboolean>(FALSE, [&]() -> gboolean {
    GtkNativeWindow* w = Self(self);
    // A triple press is an extra event after a plain one, which stands for the third press as
    // the platform counts it (a press after a double press is a plain one again).
    if (event->type == GDK_3BUTTON_PRESS) return FALSE;
    if (!w->OnSurface(event->window)) return FALSE;
    TMouseButton button;
    TShiftState flag = 0;
    if (!ButtonFromGdk(event->button, button, flag)) return FALSE;
    TShiftState shift = ShiftStateFromModifiers(event->state);
    const int x = static_cast<int>(event->x), y = static_cast<int>(event->y);
    switch (event->type) {
      case GDK_BUTTON_PRESS:
        if (!DoublePressFollows(event)) w->host_.HostMouseDown(button, shift | flag, x, y);
        break;
      case GDK_2BUTTON_PRESS:
        w->host_.HostMouseDown(button, shift | flag | ssDouble, x, y);
        break;
      case GDK_BUTTON_RELEASE:
        w->host_.HostMouseUp(button, shift & ~flag, x, y);
        break;
      default:
        return FALSE;
    }
    return TRUE;
  });
}

gboolean GtkNativeWindow::OnMotion(GtkWidget*, GdkEventMotion* event, gpointer self) {
  return Guarded<gboolean>(FALSE, [&]() -> gboolean {
    GtkNativeWindow* w = Self(self);
    if (!w->OnSurface(event->window)) return FALSE;
    w->host_.HostMouseMove(ShiftStateFromModifiers(event->state), static_cast<int>(event->x),
                           static_cast<int>(event->y));
    return TRUE;
  });
}

gboolean GtkNativeWindow::OnLeave(GtkWidget*, GdkEventCrossing* event, gpointer self) {
  return Guarded<gboolean>(FALSE, [&]() -> gboolean {
    GtkNativeWindow* w = Self(self);
    // Passing into the browser leaves the core's surface as well (an "inferior" crossing).
    if (!w->OnSurface(event->window)) return FALSE;
    w->host_.HostMouseLeave();
    return FALSE;
  });
}

gboolean GtkNativeWindow::OnGrabBroken(GtkWidget*, GdkEventGrabBroken*, gpointer self) {
  GuardedVoid([&] { Self(self)->host_.HostCaptureLost(); });
  return FALSE;
}

gboolean GtkNativeWindow::OnFocusEvent(GtkWidget*, GdkEventFocus* event, gpointer self) {
  GuardedVoid([&] {
    GtkNativeWindow* w = Self(self);
    w->host_.HostFocusChanged(event->in != 0, w->ChildHasFocus());
  });
  return FALSE;
}

void GtkNativeWindow::OnSetFocus(GtkWindow*, GtkWidget*, gpointer self) {
  GuardedVoid([&] { Self(self)->ReportFocus(); });
}
