#include "platform/gtk/gtk_backend.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/core/glib_ptr.h"
#include "platform/gtk/accessible_name.h"
#include "platform/gtk/browser_profile.h"
#include "platform/gtk/desktop_theme.h"
#include "platform/gtk/executable_path.h"
#include "platform/gtk/gtk_window.h"
#include "platform/gtk/keep_no_state.h"
#include "platform/gtk/message_box.h"
#include "platform/gtk/posted_queue.h"
#include "platform/gtk/process_end.h"
#include "platform/gtk/program_name.h"
#include "platform/gtk/rendering_choices.h"
#include "platform/gtk/session_bus.h"
#include "platform/gtk/session_end.h"
#include "platform/gtk/window_activation.h"
#include "platform/gtk/windows_destroyed_elsewhere.h"

namespace {

constexpr int kDefaultPixelsPerInch = 96;

// One rectangle per monitor, in GDK's (scaled) pixels, as `read` gives it.
std::vector<TRect> MonitorRectangles(void (*read)(GdkMonitor*, GdkRectangle*)) {
  std::vector<TRect> rectangles;
  GdkDisplay* display = gdk_display_get_default();
  const int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i) {
    GdkRectangle r;
    read(gdk_display_get_monitor(display, i), &r);
    rectangles.push_back(Bounds(r.x, r.y, r.width, r.height));
  }
  return rectangles;
}

class GtkBackend final : public Backend {
 public:
  explicit GtkBackend(std::shared_ptr<BrowserShell> shell)
      : profile_(std::make_shared<BrowserProfile>(std::move(shell))),
        session_end_([this] { PostQuit(); }) {}
  GtkBackend(const GtkBackend&) = delete;
  GtkBackend& operator=(const GtkBackend&) = delete;
  ~GtkBackend() override {
    posted_.Close();
    // The browser's processes end with the profile; what they and the dialogs left empty goes.
    profile_.reset();
    RemoveStateFoldersMadeHere();
  }

  std::unique_ptr<NativeWindow> CreateWindow(WindowHost& host) override {
    return std::make_unique<GtkNativeWindow>(host, profile_);
  }

  void RunLoop() override {
    // A quit handled before the loop started (say, while a message box waited at start-up)
    // still counts: the loop has nothing left to do.
    if (!quit_handled_) {
      const GMainLoopPtr loop(g_main_loop_new(nullptr, FALSE));
      loop_ = loop.get();
      g_main_loop_run(loop.get());
      loop_ = nullptr;
    }
    // The loop ends only at the quit, and once it has, nothing is left for the program to do
    // that outlives its process (platform/gtk/process_end.h).
    if (kEndWithoutTeardown) EndProcessWithoutTeardown(0);
  }

  void Post(std::function<void()> message) override { posted_.Post(std::move(message)); }

  void PostQuit() override {
    posted_.Post([this] { HandleQuit(); });
  }

  void MessageBox(const TMessageBoxRequest& request) override {
    // The program is ending; nobody is left to read it.
    if (quit_handled_) return;
    MessageBoxWindow box(request);
    open_boxes_.push_back(&box);
    box.Run();
    open_boxes_.erase(std::find(open_boxes_.begin(), open_boxes_.end(), &box));
  }

  std::vector<TRect> Monitors() const override {
    return MonitorRectangles(&gdk_monitor_get_geometry);
  }

  std::vector<TRect> WorkAreas() const override {
    // Read from the desktop's _NET_WORKAREA on X11; a Wayland compositor tells clients nothing
    // of its panels, so there it is each monitor's whole rectangle.
    return MonitorRectangles(&gdk_monitor_get_workarea);
  }

  int ScreenPixelsPerInch() const override {
    // GTK keeps the text resolution on the screen: the desktop's setting (Xft/DPI) with
    // GDK_DPI_SCALE applied. Without a desktop setting it is unset (-1) and fonts are laid out at
    // 96 pixels per inch, still scaled by GDK_DPI_SCALE.
    const double resolution = gdk_screen_get_resolution(gdk_screen_get_default());
    if (resolution > 0) return static_cast<int>(std::lround(resolution));
    double scale = 1.0;
    if (const char* env = g_getenv("GDK_DPI_SCALE")) {
      const double parsed = g_ascii_strtod(env, nullptr);
      if (parsed > 0) scale = parsed;
    }
    return static_cast<int>(std::lround(kDefaultPixelsPerInch * scale));
  }

  TShowState LaunchShowState() const override {
    // X11 launchers pass no show command to a program.
    return TShowState::Normal;
  }

  std::string ExecutablePath() const override { return ReadExecutablePath(); }

 private:
  void HandleQuit() {
    quit_handled_ = true;
    // Nothing posted after the quit runs: the windows it might touch are about to go.
    posted_.Close();
    for (MessageBoxWindow* box : open_boxes_) box->Dismiss();
    if (loop_ != nullptr) g_main_loop_quit(loop_);
  }

  std::shared_ptr<BrowserProfile> profile_;
  DesktopTheme theme_;
  PostedQueue posted_;
  SessionEndWatch session_end_;
  std::vector<MessageBoxWindow*> open_boxes_;
  GMainLoop* loop_ = nullptr;
  bool quit_handled_ = false;
};

const std::string& DesktopName(const GtkBackendOptions& options) {
  return options.applicationId.empty() ? options.programName : options.applicationId;
}

// What every start does before anything asks for the session bus.
void PrepareProcess(const GtkBackendOptions& options) {
  // GTK names the windows by the program's name: WM_CLASS's instance on X11 (its class is the
  // program class) and the app id on Wayland. Both are the application id, which names the
  // desktop entry, so the desktop matches the windows to it whatever the executable is called.
  g_set_prgname(DesktopName(options).c_str());
  SetProgramName(options.programName);
  DoWithoutAMissingSessionBus();
}

}  // namespace

void TakeToolkitArguments(int* argc, char*** argv) { gtk_parse_args(argc, argv); }

void PrepareForSessionBus(const GtkBackendOptions& options) { PrepareProcess(options); }

std::unique_ptr<Backend> MakeGtkBackend(int* argc, char*** argv, const GtkBackendOptions& options) {
  PrepareProcess(options);
  TurnOffGraphicsDiskCache();
  RemoveWhatEndedRunsLeft();
  NoteStateFoldersBefore();
  ChooseRenderingBeforeInit();
  TakeLaunchActivation();
  gtk_init(argc, argv);
  ForgetLaunchActivationVariables();
  KeepDialogsFromRemembering();
  // gtk_init makes the class from the name with its first letter in capitals; the id as it is.
  gdk_set_program_class(DesktopName(options).c_str());
  // The windows keep the application id; the reader hears the product's name.
  const std::string& product =
      options.productName.empty() ? options.programName : options.productName;
  g_set_application_name(product.c_str());
  NameAccessibleApplication(product);
  ChooseRenderingAfterInit();
  SurviveWindowsDestroyedElsewhere();
  return std::make_unique<GtkBackend>(options.browserShell);
}
