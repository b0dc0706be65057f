/*
 * Keeps the program's system colours in step with the GTK theme and the desktop's light or dark
 * preference. The constructor reads the colours once, then asks for the session bus; the settings
 * portal is tried first, and GNOME's key is watched only when the bus or the portal's answer
 * fails. Each source ends in Apply, which writes GTK's dark-variant property. That write raises
 * the same notification as a theme change, so both reach ReadColors through one idle callback. The
 * callbacks hold a bare pointer to the object, which is why the destructor cancels, removes or
 * disconnects them.
 */
#include "platform/gtk/desktop_theme.h"

#include <cmath>

#include "platform/core/glib_ptr.h"
#include "platform/gtk/callback_guard.h"

namespace {

constexpr char kPortal[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char kPortalSettings[] = "org.freedesktop.portal.Settings";
constexpr char kAppearance[] = "org.freedesktop.appearance";
constexpr char kColorSchemeKey[] = "color-scheme";
constexpr char kGnomeInterface[] = "org.gnome.desktop.interface";
constexpr char kPreferDark[] = "gtk-application-prefer-dark-theme";
// A portal that is slow to start is not waited for long: the theme applies when it answers.
constexpr int kPortalTimeoutMs = 5000;

DesktopTheme* Self(gpointer data) { return static_cast<DesktopTheme*>(data); }

// Scales each channel from GDK's 0.0 to 1.0 onto 0 to 255 with rounding, so 0.5 gives 127.5 and
// then 128. Alpha is dropped.
TColor ToColor(const GdkRGBA& rgba) {
  const auto channel = [](double c) { return static_cast<int>(std::lround(c * 255)); };
  return RGB(channel(rgba.red), channel(rgba.green), channel(rgba.blue));
}

// A named colour of the theme's style, or `fallback` when the theme does not name it.
TColor NamedColor(GtkStyleContext* style, const char* name, TColor fallback) {
  GdkRGBA rgba;
  return gtk_style_context_lookup_color(style, name, &rgba) ? ToColor(rgba) : fallback;
}

}  // namespace

DesktopTheme::DesktopTheme() : cancellable_(g_cancellable_new()) {
  GtkSettings* settings = gtk_settings_get_default();
  // Without GTK settings the object stays inert: no colours are read and no bus is asked for.
  if (settings == nullptr) return;
  settings_.reset(GTK_SETTINGS(g_object_ref(settings)));
  gboolean prefer_dark = FALSE;
  g_object_get(settings_.get(), kPreferDark, &prefer_dark, nullptr);
  // Must be read before the first Apply, which overwrites the property; afterwards the reader's
  // own choice could not be told from the desktop's.
  own_prefer_dark_ = prefer_dark != FALSE;
  g_signal_connect(settings_.get(), "notify::gtk-theme-name",
                   G_CALLBACK(&DesktopTheme::OnSettingChanged), this);
  g_signal_connect(settings_.get(), "notify::gtk-application-prefer-dark-theme",
                   G_CALLBACK(&DesktopTheme::OnSettingChanged), this);
  ReadColors();
  g_bus_get(G_BUS_TYPE_SESSION, cancellable_.get(), &DesktopTheme::OnBus, this);
}

DesktopTheme::~DesktopTheme() {
  // A cancelled call still runs its callback later, when this object is gone. OnBus and
  // OnPortalRead therefore test for cancellation before they touch `self`.
  g_cancellable_cancel(cancellable_.get());
  if (read_soon_ != 0) g_source_remove(read_soon_);
  if (gnome_ != nullptr) g_signal_handlers_disconnect_by_data(gnome_.get(), this);
  if (bus_ != nullptr && portal_signal_ != 0)
    g_dbus_connection_signal_unsubscribe(bus_.get(), portal_signal_);
  if (settings_ != nullptr) g_signal_handlers_disconnect_by_data(settings_.get(), this);
}

void DesktopTheme::OnSettingChanged(GObject*, GParamSpec* property, gpointer self) {
  GuardedVoid([&] {
    DesktopTheme* theme = Self(self);
    // Only a change of the dark property made from outside Apply updates the remembered choice; a
    // new theme name just leads to a fresh reading of the colours.
    if (!theme->applying_ && g_strcmp0(g_param_spec_get_name(property), kPreferDark) == 0) {
      gboolean prefer_dark = FALSE;
      g_object_get(theme->settings_.get(), kPreferDark, &prefer_dark, nullptr);
      theme->own_prefer_dark_ = prefer_dark != FALSE;
    }
    theme->ReadColorsSoon();
  });
}

void DesktopTheme::OnBus(GObject*, GAsyncResult* result, gpointer self) {
  GuardedVoid([&] {
    GErrorPtr error;
    GDBusConnection* bus = g_bus_get_finish(result, Out(error));
    if (bus == nullptr) {
      // Cancelled with the theme gone, or no session bus: then GNOME's key alone, if any.
      const bool cancelled = g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED);
      if (!cancelled) Self(self)->WatchGnome();
      return;
    }
    DesktopTheme* theme = Self(self);
    theme->bus_.reset(bus);
    // Subscribed before the first Read is sent, so a change made between the two is not missed.
    // kAppearance here filters on the signal's first argument, the settings namespace.
    theme->portal_signal_ = g_dbus_connection_signal_subscribe(
        bus, kPortal, kPortalSettings, "SettingChanged", kPortalPath, kAppearance,
        G_DBUS_SIGNAL_FLAGS_NONE, &DesktopTheme::OnPortalChanged, theme, nullptr);
    g_dbus_connection_call(bus, kPortal, kPortalPath, kPortalSettings, "Read",
                           g_variant_new("(ss)", kAppearance, kColorSchemeKey),
                           G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, kPortalTimeoutMs,
                           theme->cancellable_.get(), &DesktopTheme::OnPortalRead, theme);
  });
}

void DesktopTheme::OnPortalRead(GObject* source, GAsyncResult* result, gpointer self) {
  GuardedVoid([&] {
    GErrorPtr error;
    const GVariantPtr reply(
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, Out(error)));
    if (!reply) {
      // No portal on this desktop, or one without the appearance settings.
      const bool cancelled = g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED);
      if (!cancelled) Self(self)->WatchGnome();
      return;
    }
    // The reply is a tuple around a variant, and this child is still boxed in that variant,
    // whereas OnPortalChanged passes on the unboxed content. ColorSchemeFromPortal receives both
    // forms.
    const GVariantPtr value(g_variant_get_child_value(reply.get(), 0));
    Self(self)->Apply(ColorSchemeFromPortal(value.get()));
  });
}

void DesktopTheme::OnPortalChanged(GDBusConnection*, const char*, const char*, const char*,
                                   const char*, GVariant* parameters, gpointer self) {
  GuardedVoid([&] {
    // g_variant_get needs a value that matches its format string, so a signal of another shape is
    // dropped first.
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
    const char* space = nullptr;
    const char* key = nullptr;
    GVariant* raw_value = nullptr;
    // The two strings are borrowed from `parameters`; the value comes as a new reference, which
    // the next line takes over.
    g_variant_get(parameters, "(&s&sv)", &space, &key, &raw_value);
    const GVariantPtr value(raw_value);
    if (g_strcmp0(space, kAppearance) == 0 && g_strcmp0(key, kColorSchemeKey) == 0)
      Self(self)->Apply(ColorSchemeFromPortal(value.get()));
  });
}

void DesktopTheme::WatchGnome() {
  // GSettings aborts on a schema or key that is not installed, so both are looked for first.
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  const GOwned<GSettingsSchema, g_settings_schema_unref> schema(
      source != nullptr ? g_settings_schema_source_lookup(source, kGnomeInterface, TRUE) : nullptr);
  if (!schema || !g_settings_schema_has_key(schema.get(), kColorSchemeKey)) return;
  gnome_.reset(g_settings_new(kGnomeInterface));
  g_signal_connect(gnome_.get(), "changed::color-scheme", G_CALLBACK(&DesktopTheme::OnGnomeChanged),
                   this);
  // Called by hand for the starting value. It must follow the connection: GSettings reports
  // changes of a key only once it has been read with a handler connected.
  OnGnomeChanged(gnome_.get(), kColorSchemeKey, this);
}

void DesktopTheme::OnGnomeChanged(GSettings* settings, const char*, gpointer self) {
  GuardedVoid([&] {
    const GCharPtr name(g_settings_get_string(settings, kColorSchemeKey));
    Self(self)->Apply(ColorSchemeFromName(name.get()));
  });
}

// With the reader's own setting off, PreferDark gives TRUE and any other scheme FALSE; with it on,
// the result is TRUE for every scheme.
void DesktopTheme::Apply(ColorScheme scheme) {
  if (settings_ == nullptr) return;
  // A preference for light leaves a theme that is dark by itself (Adwaita:dark) as it is.
  const gboolean prefer_dark = scheme == ColorScheme::PreferDark || own_prefer_dark_;
  // g_object_set emits its notification before it returns, so the flag covers exactly the call to
  // OnSettingChanged that this write causes.
  applying_ = true;
  g_object_set(settings_.get(), kPreferDark, prefer_dark, nullptr);
  applying_ = false;
}

void DesktopTheme::ReadColorsSoon() {
  // One pending read serves every change before it runs: a new theme name and a new dark setting
  // in the same turn cost one ReadColors.
  if (read_soon_ != 0) return;
  read_soon_ = g_idle_add(
      +[](gpointer self) -> gboolean {
        GuardedVoid([&] {
          // Cleared first, so that a change arriving during the read can schedule another, and the
          // destructor does not remove a source that has already finished.
          Self(self)->read_soon_ = 0;
          Self(self)->ReadColors();
        });
        return G_SOURCE_REMOVE;
      },
      this);
}

void DesktopTheme::ReadColors() {
  GdkScreen* screen = gdk_screen_get_default();
  if (screen == nullptr) return;
  ResetSystemColors();  // the classic values stand in for what the new theme does not name
  const GObjectPtr<GtkStyleContext> owned_style(gtk_style_context_new());
  GtkStyleContext* style = owned_style.get();
  {
    const GOwned<GtkWidgetPath, gtk_widget_path_unref> path(gtk_widget_path_new());
    // No widget stands behind this style context, so it is given the path of a plain window for
    // the theme's rules to match.
    gtk_widget_path_append_type(path.get(), GTK_TYPE_WINDOW);
    gtk_style_context_set_path(style, path.get());
  }
  // The screen is what brings in the theme's style providers, so it is set before any colour is
  // looked up.
  gtk_style_context_set_screen(style, screen);
  // The names GTK's own themes and most others define; classic values where one is missing.
  const ThemeColors colors{NamedColor(style, "theme_bg_color", ColorToRGB(clBtnFace)),
                           NamedColor(style, "theme_fg_color", ColorToRGB(clBtnText)),
                           NamedColor(style, "theme_base_color", ColorToRGB(clWindow)),
                           NamedColor(style, "theme_text_color", ColorToRGB(clWindowText))};
  SetSystemColorsFrom(colors);
  const GListPtr windows(gtk_window_list_toplevels());
  for (GList* window = windows.get(); window != nullptr; window = window->next)
    gtk_widget_queue_draw(GTK_WIDGET(window->data));
}
