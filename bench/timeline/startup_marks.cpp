// A preloaded library that writes down when a GTK + WebKitGTK program passes the milestones of
// its start-up, for the start-up timeline of run_timeline.py. It changes nothing the program does:
// it wraps a few library calls to note the time, and a thread notes when each process of the
// program's tree appears or changes its name (an exec), which is how the sandbox's helpers and
// the web process inside the sandbox show up.
//
// The marks go to the file named by MV_TIMELINE_FILE, one "<CLOCK_MONOTONIC ns> <what>" per line.
// The library takes itself out of the environment at once, so no child process loads it.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

int g_out = -1;
std::atomic<bool> g_stop{false};

void Mark(const char* what) {
  if (g_out < 0) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  char line[256];
  const int n =
      std::snprintf(line, sizeof line, "%lld %s\n",
                    static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec, what);
  if (n > 0) (void)!write(g_out, line, static_cast<size_t>(n));
}

template <typename F>
F Next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

std::string ReadSmall(const std::string& path) {
  char buffer[4096];
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  const ssize_t n = read(fd, buffer, sizeof buffer - 1);
  close(fd);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

// Children of every thread of a process.
std::vector<int> ChildrenOf(int pid) {
  std::vector<int> children;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (dir == nullptr) return children;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    const std::string list = ReadSmall(tasks + "/" + entry->d_name + "/children");
    const char* p = list.c_str();
    char* end = nullptr;
    for (long child = std::strtol(p, &end, 10); end != p; child = std::strtol(p, &end, 10)) {
      children.push_back(static_cast<int>(child));
      p = end;
    }
  }
  closedir(dir);
  return children;
}

// Notes every process of this program's tree the first time it is seen under each name.
void WatchProcesses() {
  std::map<int, std::string> seen;
  const timespec pause{0, 500000};  // 0.5 ms
  for (int round = 0; round < 20000 && !g_stop; ++round) {
    std::vector<int> stack = ChildrenOf(getpid());
    while (!stack.empty()) {
      const int pid = stack.back();
      stack.pop_back();
      std::string comm = ReadSmall("/proc/" + std::to_string(pid) + "/comm");
      if (!comm.empty() && comm.back() == '\n') comm.pop_back();
      if (!comm.empty() && seen[pid] != comm) {
        seen[pid] = comm;
        Mark(("process " + comm + " " + std::to_string(pid)).c_str());
      }
      for (int child : ChildrenOf(pid)) stack.push_back(child);
    }
    nanosleep(&pause, nullptr);
  }
}

__attribute__((constructor)) void Start() {
  if (const char* path = std::getenv("MV_TIMELINE_FILE"))
    g_out = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  unsetenv("MV_TIMELINE_FILE");
  unsetenv("LD_PRELOAD");
  Mark("library loaded");
  std::thread(WatchProcesses).detach();
}

void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      Mark("load started");
      break;
    case WEBKIT_LOAD_COMMITTED:
      Mark("load committed (first byte)");
      break;
    case WEBKIT_LOAD_FINISHED:
      Mark("load finished");
      g_stop = true;
      break;
    default:
      break;
  }
}

gboolean OnFirstDraw(GtkWidget* widget, cairo_t*, gpointer) {
  Mark("window first drawn");
  g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(&OnFirstDraw), nullptr);
  return FALSE;
}

void NoteShown(GtkWidget* widget) {
  static bool shown = false;
  if (shown || !GTK_IS_WINDOW(widget)) return;
  shown = true;
  Mark("window shown");
  g_signal_connect(widget, "draw", G_CALLBACK(&OnFirstDraw), nullptr);
}

}  // namespace

extern "C" {

void gtk_init(int* argc, char*** argv) {
  Mark("gtk_init called");
  Next<void (*)(int*, char***)>("gtk_init")(argc, argv);
  Mark("GTK initialised");
}

GtkWidget* gtk_window_new(GtkWindowType type) {
  static bool first = true;
  if (first) Mark("first window made");
  first = false;
  return Next<GtkWidget* (*)(GtkWindowType)>("gtk_window_new")(type);
}

WebKitWebContext* webkit_web_context_new_with_website_data_manager(
    WebKitWebsiteDataManager* manager) {
  Mark("web context made");
  return Next<WebKitWebContext* (*)(WebKitWebsiteDataManager*)>(
      "webkit_web_context_new_with_website_data_manager")(manager);
}

void webkit_web_view_load_uri(WebKitWebView* view, const gchar* uri) {
  static bool first = true;
  if (first) {
    Mark("navigation asked");
    g_signal_connect(view, "load-changed", G_CALLBACK(&OnLoadChanged), nullptr);
  }
  first = false;
  Next<void (*)(WebKitWebView*, const gchar*)>("webkit_web_view_load_uri")(view, uri);
}

void gtk_widget_show(GtkWidget* widget) {
  NoteShown(widget);
  Next<void (*)(GtkWidget*)>("gtk_widget_show")(widget);
}

void gtk_widget_show_all(GtkWidget* widget) {
  NoteShown(widget);
  Next<void (*)(GtkWidget*)>("gtk_widget_show_all")(widget);
}

void gtk_window_present(GtkWindow* window) {
  NoteShown(GTK_WIDGET(window));
  Next<void (*)(GtkWindow*)>("gtk_window_present")(window);
}

}  // extern "C"
