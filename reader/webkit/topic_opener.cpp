#include "reader/webkit/topic_opener.h"

#include <exception>
#include <memory>

#include "platform/core/glib_ptr.h"
#include "platform/core/translate.h"
#include "platform/gtk/callback_guard.h"
#include "platform/gtk/program_name.h"
#include "reader/manual.h"
#include "reader/manual_path.h"
#include "reader/topic.h"
#include "reader/topic_pages.h"
#include "reader/webkit/manual_origin.h"

namespace {

// A bare fragment's look-up, from the window's thread to a worker and back.
struct FragmentLookup {
  GWeakRef view;
  std::string topic, fragment;
  std::shared_ptr<const Manual> manual;
  std::string page;  // the worker's answer: the path within the Help folder of the page, or empty
  FragmentLookup() { g_weak_ref_init(&view, nullptr); }
  ~FragmentLookup() { g_weak_ref_clear(&view); }
  FragmentLookup(const FragmentLookup&) = delete;
  FragmentLookup& operator=(const FragmentLookup&) = delete;
};

void LookUp(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto* lookup = static_cast<FragmentLookup*>(data);
  try {
    lookup->page = PageHoldingId(*lookup->manual, lookup->fragment);
  } catch (const std::exception& e) {
    g_printerr("%s: the manual's pages could not be read for \u201c%s\u201d: %s\n", ProgramName(),
               lookup->topic.c_str(), e.what());
  } catch (...) {
    g_printerr("%s: the manual's pages could not be read for \u201c%s\u201d\n", ProgramName(),
               lookup->topic.c_str());
  }
  g_task_return_boolean(task, TRUE);
}

void LookedUp(GObject*, GAsyncResult* result, gpointer) {
  GuardedVoid([&] {
    auto* lookup = static_cast<FragmentLookup*>(g_task_get_task_data(G_TASK(result)));
    // The pane may have gone with its window while the pages were read.
    const GObjectPtr<WebKitWebView> view(
        static_cast<WebKitWebView*>(g_weak_ref_get(&lookup->view)));
    if (view == nullptr) return;
    webkit_web_view_load_uri(view.get(),
                             lookup->page.empty()
                                 ? TopicNotFoundUri(lookup->topic).c_str()
                                 : ManualUriAtFragment(lookup->page, lookup->fragment).c_str());
  });
}

bool FileIsThere(const std::string& root, const TopicTarget& target) {
  ManualTarget file;
  file.kind = ManualTarget::Kind::File;
  file.path = target.path;
  file.trailing_slash = target.trailing_slash;
  file.with_slash = ManualUriForPath(target.path) + "/";
  const ManualFile found = FindManualFile(root, file);
  return found.kind == ManualFile::Kind::File || found.kind == ManualFile::Kind::Redirect;
}

// The URL a page topic loads: the page in the reader's language when that has it, else the
// root's; empty when neither has it.
std::string PageUri(const Manual& manual, const TopicTarget& target) {
  if (!manual.Language().empty()) {
    const TopicTarget in_language = TopicInFolder(target, manual.Language());
    if (FileIsThere(manual.Folder(), in_language)) return in_language.uri;
  }
  return FileIsThere(manual.Folder(), target) ? target.uri : std::string();
}

}  // namespace

void ReportRefusedTopic(const std::string& topic, const TopicTarget& target) {
  // The catalogue's pattern is filled by FormatText, never handed to printf.
  g_printerr("%s", FormatText(Tr("%s: the topic \u201c%s\u201d is not shown: %s.\n"),
                              {ProgramName(), topic, target.reason})
                       .c_str());
}

void OpenTopic(WebKitWebView* view, const std::string& topic) {
  const ManualOrigin* origin = ManualOriginOf(webkit_web_view_get_context(view));
  const std::string not_found = TopicNotFoundUri(topic);
  const TopicTarget target = ParseTopic(topic);
  if (origin == nullptr) {
    webkit_web_view_load_uri(view, not_found.c_str());
    return;
  }
  switch (target.kind) {
    case TopicTarget::Kind::Refused:
      ReportRefusedTopic(topic, target);
      webkit_web_view_load_uri(view, not_found.c_str());
      return;
    case TopicTarget::Kind::Page: {
      const std::string uri = PageUri(origin->GetManual(), target);
      webkit_web_view_load_uri(view, uri.empty() ? not_found.c_str() : uri.c_str());
      return;
    }
    case TopicTarget::Kind::Fragment: {
      auto lookup = std::make_unique<FragmentLookup>();
      g_weak_ref_set(&lookup->view, view);
      lookup->topic = topic;
      lookup->fragment = target.fragment;
      lookup->manual = origin->SharedManual();
      // The task keeps itself while its thread runs.
      const GObjectPtr<GTask> task(g_task_new(nullptr, nullptr, LookedUp, nullptr));
      g_task_set_task_data(task.get(), lookup.release(),
                           [](gpointer data) { delete static_cast<FragmentLookup*>(data); });
      g_task_run_in_thread(task.get(), LookUp);
      return;
    }
  }
}
