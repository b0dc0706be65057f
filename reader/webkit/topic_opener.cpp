#include "reader/webkit/topic_opener.h"

#include <memory>

#include "platform/core/escape_controls.h"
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

// A bare fragment's look-up, from the window's thread to the manual's index and back.
struct FragmentLookup {
  GWeakRef view;
  std::string topic, fragment;
  FragmentLookup() { g_weak_ref_init(&view, nullptr); }
  ~FragmentLookup() { g_weak_ref_clear(&view); }
  // GLib keeps track of a GWeakRef by its address, so a copied or moved look-up would leave it
  // pointing at the old place.
  FragmentLookup(const FragmentLookup&) = delete;
  FragmentLookup& operator=(const FragmentLookup&) = delete;
};

// Shows the page that holds the id (a path within the Help folder), or the not-found page when
// it is empty; on the window's thread, at its next turn.
void Show(std::shared_ptr<FragmentLookup> lookup, std::string page) {
  struct Shown {
    std::shared_ptr<FragmentLookup> lookup;
    std::string page;
  };
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      +[](gpointer data) -> gboolean {
        GuardedVoid([&] {
          const auto* shown = static_cast<Shown*>(data);
          const FragmentLookup& lookup = *shown->lookup;
          // The pane may have gone with its window while the pages were read.
          const GObjectPtr<WebKitWebView> view(
              static_cast<WebKitWebView*>(g_weak_ref_get(&shown->lookup->view)));
          if (view == nullptr) return;
          webkit_web_view_load_uri(view.get(),
                                   shown->page.empty()
                                       ? TopicNotFoundUri(lookup.topic).c_str()
                                       : ManualUriAtFragment(shown->page, lookup.fragment).c_str());
        });
        return G_SOURCE_REMOVE;
      },
      new Shown{std::move(lookup), std::move(page)},
      +[](gpointer data) { delete static_cast<Shown*>(data); });
}

// Asks the manual's folder rather than loading and seeing. A redirect counts as there, so such a
// topic loads its own URI and not the not-found page.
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
                              {ProgramName(), EscapeControls(topic), target.reason})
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
      auto lookup = std::make_shared<FragmentLookup>();
      g_weak_ref_set(&lookup->view, view);
      lookup->topic = topic;
      lookup->fragment = target.fragment;
      // Looked up in the manual's one index, on its thread; shown back on this one.
      FindPageHoldingId(origin->SharedManual(), target.fragment,
                        [lookup](std::string page) { Show(lookup, std::move(page)); });
      return;
    }
  }
}
