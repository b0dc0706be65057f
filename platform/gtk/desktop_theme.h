// The window's colours follow the desktop: the core's system colours (the face of buttons and
// panels, the window colour, their text, the bevels' edges) are read from the GTK theme, again
// whenever it changes, and the windows repaint. The desktop's colour-scheme preference counts as
// well as the theme: GTK 3 reads neither the settings portal's org.freedesktop.appearance
// color-scheme nor GNOME's org.gnome.desktop.interface color-scheme, so a preference for dark
// turns on GTK's dark variant (gtk-application-prefer-dark-theme), which WebKit follows for the
// pages' prefers-color-scheme as well.
#pragma once

#include <gio/gio.h>
#include <gtk/gtk.h>

#include "platform/core/glib_ptr.h"
#include "platform/gtk/theme_colors.h"

// Lives from after gtk_init to the program's end.
class DesktopTheme {
 public:
  DesktopTheme();
  DesktopTheme(const DesktopTheme&) = delete;
  DesktopTheme& operator=(const DesktopTheme&) = delete;
  ~DesktopTheme();

 private:
  static void OnSettingChanged(GObject* settings, GParamSpec* property, gpointer self);
  static void OnBus(GObject* source, GAsyncResult* result, gpointer self);
  static void OnPortalRead(GObject* source, GAsyncResult* result, gpointer self);
  static void OnPortalChanged(GDBusConnection* connection, const char* sender, const char* path,
                              const char* interface, const char* signal, GVariant* parameters,
                              gpointer self);
  static void OnGnomeChanged(GSettings* settings, const char* key, gpointer self);

  // GNOME's key, where the portal does not answer.
  void WatchGnome();
  void Apply(ColorScheme scheme);
  // Reads the theme's colours once GTK has loaded the theme's style, at the next turn.
  void ReadColorsSoon();
  void ReadColors();

  GObjectPtr<GtkSettings> settings_;
  GObjectPtr<GCancellable> cancellable_;
  GObjectPtr<GDBusConnection> bus_;
  guint portal_signal_ = 0;
  GObjectPtr<GSettings> gnome_;
  guint read_soon_ = 0;
  bool own_prefer_dark_ = false;  // the reader's own GTK setting, kept when the desktop has none
  bool applying_ = false;         // our own change of that setting is not the reader's
};
