#include "reader/webkit/find_bar.h"

#include <algorithm>
#include <memory>

#include "platform/core/translate.h"
#include "platform/gtk/callback_guard.h"
#include "platform/gtk/layout_place.h"
#include "reader/find_text.h"
#include "reader/reader_commands.h"
#include "reader/webkit/page_scripts.h"

namespace {

// The bar's scripts run in a world of their own: the page's scripts cannot see or replace what
// they use, and they see nothing of the page's variables.
constexpr char kFindWorld[] = "manual-viewer-find";

// WebKit shows the selected match as the page's selection, which is a faint grey while the focus
// is in the bar, and every other match in yellow. While the bar is open the selection is the
// current match (a new search starts from it too), so it is drawn in a strong colour of its own,
// orange with black text as browsers draw it, which stands out from the yellow ones and from
// light and dark pages alike; over the page's own selection style. Not quite opaque: WebKit
// lightens an opaque selection colour, which would then darken on a dark page. WebKit's yellow
// keeps the page's text colour, light on a dark page: the bar marks every match as a highlight
// of its own (find_mark_all.body.js) in the same yellow with black text.
constexpr char kCurrentMatchStyle[] =
    "::selection{background-color:rgba(255,150,50,.99) !important;color:#000 !important;"
    "-webkit-text-fill-color:#000 !important}";
// At the author level: WebKit applies no user-level ::highlight rule.
constexpr char kMatchesStyle[] =
    "::highlight(manual-viewer-find){background-color:#ff0 !important;color:#000 !important}";

FindBar* Self(gpointer data) { return static_cast<FindBar*>(data); }

// The arguments of the scripts that look for the text in the page as WebKit's find does: the
// text, whether case counts, and the most matches WebKit counts. Numbers as doubles: the call
// takes no booleans or unsigned integers.
GVariant* TextArguments(const std::string& text) {
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert(&arguments, "text", "s", text.c_str());
  g_variant_dict_insert(&arguments, "matchCase", "d", FindMatchesCase(text) ? 1.0 : 0.0);
  g_variant_dict_insert(&arguments, "limit", "d", static_cast<double>(kMaxFindMatches));
  return g_variant_dict_end(&arguments);
}

GtkWidget* TextButton(const char* label, const char* tooltip) {
  GtkWidget* button = gtk_button_new_with_label(label);
  gtk_widget_set_tooltip_text(button, tooltip);
  gtk_widget_set_can_default(button, FALSE);
  return button;
}

}  // namespace

FindBar::FindBar(WebKitWebView* view)
    : view_(view),
      controller_(webkit_web_view_get_find_controller(view)),
      cancellable_(g_cancellable_new()),
      current_match_style_(
          webkit_user_style_sheet_new(kCurrentMatchStyle, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                      WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr)),
      matches_style_(
          webkit_user_style_sheet_new(kMatchesStyle, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                      WEBKIT_USER_STYLE_LEVEL_AUTHOR, nullptr, nullptr)) {
  g_signal_connect(controller_, "found-text", G_CALLBACK(&FindBar::OnFound), this);
  g_signal_connect(controller_, "failed-to-find-text", G_CALLBACK(&FindBar::OnNotFound), this);
  g_signal_connect(controller_, "counted-matches", G_CALLBACK(&FindBar::OnCounted), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(&FindBar::OnLoadChanged), this);
}

FindBar::~FindBar() {
  // The view is being finalised: its own handlers and its find controller are gone already.
  g_cancellable_cancel(cancellable_.get());
  if (bar_ != nullptr) {
    g_signal_handlers_disconnect_by_data(bar_.get(), this);
    g_signal_handlers_disconnect_by_data(entry_, this);
    gtk_widget_destroy(bar_.get());
  }
}

void FindBar::Build() {
  GtkWidget* surface = gtk_widget_get_parent(GTK_WIDGET(view_));
  if (!GTK_IS_LAYOUT(surface)) return;
  bar_.reset(GTK_WIDGET(g_object_ref_sink(gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6))));
  // The window's own background: on the surface the bar would otherwise show the pane's colour.
  // Its space around the controls is CSS padding, inside the background: a container's border
  // width lies outside it and showed the surface's white as a frame, and as a strip along the
  // window's bottom edge.
  GtkStyleContext* style = gtk_widget_get_style_context(bar_.get());
  gtk_style_context_add_class(style, GTK_STYLE_CLASS_BACKGROUND);
  const GObjectPtr<GtkCssProvider> padding(gtk_css_provider_new());
  gtk_css_provider_load_from_data(padding.get(), "box{padding:4px}", -1, nullptr);
  gtk_style_context_add_provider(style, GTK_STYLE_PROVIDER(padding.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_set(bar_.get(), "margin", 0, nullptr);

  entry_ = gtk_search_entry_new();
  gtk_entry_set_width_chars(GTK_ENTRY(entry_), 28);
  gtk_entry_set_placeholder_text(GTK_ENTRY(entry_), Tr("Find in page"));
  atk_object_set_name(gtk_widget_get_accessible(entry_), Tr("Find in page"));
  status_ = gtk_label_new("");
  gtk_label_set_width_chars(GTK_LABEL(status_), 12);
  // A long note gives way before the buttons after it do; a screen reader hears it whole.
  gtk_label_set_ellipsize(GTK_LABEL(status_), PANGO_ELLIPSIZE_END);
  gtk_label_set_xalign(GTK_LABEL(status_), 0);
  // A screen reader hears the count as it changes.
  AtkObject* status_accessible = gtk_widget_get_accessible(status_);
  atk_object_add_relationship(gtk_widget_get_accessible(entry_), ATK_RELATION_DESCRIBED_BY,
                              status_accessible);
  previous_ = TextButton(Tr("Previous"), Tr("Previous match (Shift+Enter)"));
  next_ = TextButton(Tr("Next"), Tr("Next match (Enter)"));
  GtkWidget* previous = previous_;
  GtkWidget* next = next_;
  all_pages_ =
      TextButton(Tr("Search all pages"), Tr("Look for the text in every page of the manual"));
  GtkWidget* close = TextButton(Tr("Close"), Tr("Close the find bar (Escape)"));

  gtk_box_pack_start(GTK_BOX(bar_.get()), entry_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(bar_.get()), previous, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(bar_.get()), next, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(bar_.get()), status_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(bar_.get()), all_pages_, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(bar_.get()), close, FALSE, FALSE, 0);
  gtk_widget_show_all(bar_.get());
  gtk_widget_set_visible(all_pages_, static_cast<bool>(search_all_pages_));
  gtk_widget_set_no_show_all(bar_.get(), TRUE);
  gtk_widget_hide(bar_.get());

  g_signal_connect(entry_, "search-changed", G_CALLBACK(&FindBar::OnChanged), this);
  // The entry first, then the bar for the keys its buttons leave.
  g_signal_connect(entry_, "key-press-event", G_CALLBACK(&FindBar::OnKey), this);
  g_signal_connect(bar_.get(), "key-press-event", G_CALLBACK(&FindBar::OnKey), this);
  g_signal_connect_swapped(
      previous, "clicked",
      G_CALLBACK(+[](gpointer self) { GuardedVoid([&] { Self(self)->Previous(); }); }), this);
  g_signal_connect_swapped(
      next, "clicked", G_CALLBACK(+[](gpointer self) { GuardedVoid([&] { Self(self)->Next(); }); }),
      this);
  g_signal_connect_swapped(
      close, "clicked",
      G_CALLBACK(+[](gpointer self) { GuardedVoid([&] { Self(self)->Close(); }); }), this);
  g_signal_connect_swapped(all_pages_, "clicked", G_CALLBACK(+[](gpointer self) {
                             GuardedVoid([&] {
                               FindBar* bar = Self(self);
                               if (bar->search_all_pages_) bar->search_all_pages_(bar->Text());
                             });
                           }),
                           this);
  gtk_layout_put(GTK_LAYOUT(surface), bar_.get(), 0, 0);
}

std::string FindBar::Text() const {
  return entry_ != nullptr ? gtk_entry_get_text(GTK_ENTRY(entry_)) : searched_;
}

void FindBar::Open() {
  if (bar_ == nullptr) Build();
  if (bar_ == nullptr) return;
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view_));
  if (!open_) {
    GtkWidget* focus =
        GTK_IS_WINDOW(toplevel) ? gtk_window_get_focus(GTK_WINDOW(toplevel)) : nullptr;
    focus_was_page_ = focus != nullptr && (focus == GTK_WIDGET(view_) ||
                                           gtk_widget_is_ancestor(focus, GTK_WIDGET(view_)));
    open_ = true;
    webkit_user_content_manager_add_style_sheet(webkit_web_view_get_user_content_manager(view_),
                                                current_match_style_.get());
    webkit_user_content_manager_add_style_sheet(webkit_web_view_get_user_content_manager(view_),
                                                matches_style_.get());
    gtk_widget_show(bar_.get());
    Layout();
    // The last text waits, selected, for the reader to type over it or to press Enter. Searching
    // now would select the match in the page, and the page's selection, becoming the X primary
    // selection, would take the entry's selection away before the reader types.
    start_at_view_ = true;
    stale_ = true;
    count_ = index_ = 0;
    gtk_label_set_text(GTK_LABEL(status_), "");
    if (results_) {
      SetEntryText(results_->query);  // a bar built only now
      ShowStatus();
    } else {
      // Its count is shown at once, though: counting selects nothing.
      CountStale();
    }
  }
  gtk_widget_grab_focus(entry_);  // Selects its text: what the reader types replaces it.
}

void FindBar::SetEntryText(const std::string& text) {
  if (entry_ == nullptr || Text() == text) return;
  g_signal_handlers_block_by_func(entry_, reinterpret_cast<gpointer>(&FindBar::OnChanged), this);
  gtk_entry_set_text(GTK_ENTRY(entry_), text.c_str());
  g_signal_handlers_unblock_by_func(entry_, reinterpret_cast<gpointer>(&FindBar::OnChanged), this);
}

void FindBar::OpenWith(const std::string& text) {
  Open();
  if (entry_ == nullptr) return;
  // Searched at once below, not again after the entry's typing delay.
  SetEntryText(text);
  from_start_ = true;
  Search();
}

void FindBar::Close() {
  if (!open_) return;
  open_ = false;
  g_cancellable_cancel(cancellable_.get());
  cancellable_.reset(g_cancellable_new());
  webkit_find_controller_search_finish(controller_);
  MarkAll({});
  webkit_user_content_manager_remove_style_sheet(webkit_web_view_get_user_content_manager(view_),
                                                 current_match_style_.get());
  webkit_user_content_manager_remove_style_sheet(webkit_web_view_get_user_content_manager(view_),
                                                 matches_style_.get());
  // The focus goes back before the bar hides, so GTK never moves it on by itself; to the page
  // when a result was chosen, whose link holds the page's focus.
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view_));
  if (focus_was_page_ || (results_ && index_ > 0)) {
    gtk_widget_grab_focus(GTK_WIDGET(view_));
  } else if (GTK_IS_WINDOW(toplevel)) {
    gtk_window_set_focus(GTK_WINDOW(toplevel), nullptr);
  }
  gtk_widget_hide(bar_.get());
  Layout();
}

void FindBar::Next() { Step(true); }
void FindBar::Previous() { Step(false); }

void FindBar::Step(bool forward) {
  if (results_) {
    // Another text typed over the results' query is searched for in every page.
    if (open_ && Text() != results_->query) {
      if (search_all_pages_ && !Text().empty()) search_all_pages_(Text());
      return;
    }
    StepResult(forward);
    return;
  }
  const std::string text = open_ ? Text() : searched_;
  if (text.empty()) return;
  if (text != searched_ || (open_ && stale_)) {
    Search();
    return;
  }
  if (forward) {
    webkit_find_controller_search_next(controller_);
  } else {
    webkit_find_controller_search_previous(controller_);
  }
}

void FindBar::SetSearchAllPages(std::function<void(const std::string&)> handler) {
  search_all_pages_ = std::move(handler);
  if (all_pages_ != nullptr)
    gtk_widget_set_visible(all_pages_, static_cast<bool>(search_all_pages_));
}

void FindBar::SetReaderKeys(std::function<bool(const GdkEventKey&)> handler) {
  reader_keys_ = std::move(handler);
}

void FindBar::ShowNote(const std::string& note) {
  if (status_ != nullptr) gtk_label_set_text(GTK_LABEL(status_), note.c_str());
}

void FindBar::Place(const GtkAllocation& pane) {
  pane_ = pane;
  Layout();
}

void FindBar::Layout() {
  GtkAllocation page = pane_;
  if (open_ && bar_ != nullptr) {
    int height = 0;
    gtk_widget_get_preferred_height(bar_.get(), nullptr, &height);
    height = std::min(height, pane_.height);
    page.height = pane_.height - height;
    PlaceOnLayout(bar_.get(), {pane_.x, pane_.y + page.height, pane_.width, height});
  }
  PlaceOnLayout(GTK_WIDGET(view_), page);
}

void FindBar::StepResult(bool forward) {
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert(&arguments, "forward", "d", forward ? 1.0 : 0.0);
  webkit_web_view_call_async_javascript_function(
      view_, PageScript(page_script::kFindStepResult).data(), -1, g_variant_dict_end(&arguments),
      kFindWorld, nullptr, cancellable_.get(), &FindBar::OnIndexKnown,
      new IndexAsked{this, searched_, document_});
}

void FindBar::Search() {
  // On the results page the bar speaks of the results; typing finds nothing in the page itself,
  // whose text is the query over and over.
  if (results_) {
    ShowStatus();
    return;
  }
  const std::string text = Text();
  searched_ = text;
  stale_ = false;
  count_ = index_ = 0;
  if (text.empty()) {
    webkit_find_controller_search_finish(controller_);
    MarkAll({});
    ShowStatus();
    return;
  }
  guint32 options = WEBKIT_FIND_OPTIONS_WRAP_AROUND;
  if (!FindMatchesCase(text)) options |= WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE;
  awaiting_count_ = true;  // The answer to a new search carries the count.
  if (!start_at_view_ && !from_start_) {
    webkit_find_controller_search(controller_, text.c_str(), options, kMaxFindMatches);
    return;
  }
  start_at_view_ = false;
  // The first search after opening starts at the top of what is shown.
  struct Start {
    FindBar* bar;
    std::string text;
    guint32 options;
  };
  auto* start = new Start{this, text, options};
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert(&arguments, "fromStart", "d", from_start_ ? 1.0 : 0.0);
  webkit_web_view_call_async_javascript_function(
      view_, PageScript(page_script::kFindStartAtView).data(), -1, g_variant_dict_end(&arguments),
      kFindWorld, nullptr, cancellable_.get(),
      +[](GObject* view, GAsyncResult* result, gpointer data) {
        Start* start = static_cast<Start*>(data);
        GuardedVoid([&] {
          GErrorPtr error;
          const GObjectPtr<JSCValue> value(webkit_web_view_call_async_javascript_function_finish(
              WEBKIT_WEB_VIEW(view), result, Out(error)));
          const bool cancelled =
              error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED);
          // A bar that has closed or gone, or a text typed since, asks again by itself.
          if (cancelled || start->bar->searched_ != start->text) return;
          webkit_find_controller_search(start->bar->controller_, start->text.c_str(),
                                        start->options, kMaxFindMatches);
        });
        delete start;
      },
      start);
}

void FindBar::CountStale() {
  const std::string text = Text();
  if (text.empty()) return;
  guint32 options = WEBKIT_FIND_OPTIONS_WRAP_AROUND;
  if (!FindMatchesCase(text)) options |= WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE;
  counting_ = text;
  webkit_find_controller_count_matches(controller_, text.c_str(), options, kMaxFindMatches);
}

void FindBar::OnCounted(WebKitFindController*, guint count, gpointer self) {
  GuardedVoid([&] {
    FindBar* bar = Self(self);
    // Only while the reopened bar still waits with the text counted.
    if (!bar->open_ || !bar->stale_ || bar->counting_ != bar->Text()) return;
    bar->count_ = count;
    bar->index_ = 0;
    gtk_label_set_text(GTK_LABEL(bar->status_), FindStatusText(0, count).c_str());
  });
}

void FindBar::AskIndex() {
  webkit_web_view_call_async_javascript_function(
      view_, PageScript(page_script::kFindMatchIndex).data(), -1, TextArguments(searched_),
      kFindWorld, nullptr, cancellable_.get(), &FindBar::OnIndexKnown,
      new IndexAsked{this, searched_, document_});
}

void FindBar::MarkAll(const std::string& text) {
  // Not cancelled with the bar: taking the marks away must reach the page after the bar closed.
  webkit_web_view_call_async_javascript_function(
      view_, PageScript(page_script::kFindMarkAll).data(), -1, TextArguments(text), kFindWorld,
      nullptr, nullptr, nullptr, nullptr);
}

void FindBar::OnIndexKnown(GObject* view, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<IndexAsked> asked(static_cast<IndexAsked*>(data));
  GuardedVoid([&] {
    GErrorPtr error;
    const GObjectPtr<JSCValue> value(webkit_web_view_call_async_javascript_function_finish(
        WEBKIT_WEB_VIEW(view), result, Out(error)));
    // Cancelled: the bar closed or has gone, and the bar with it.
    if (error) return;
    FindBar* bar = asked->bar;
    // The place among the matches of a text typed over since (the script runs in the page, which
    // may have gone on to the longer text's match meanwhile) says nothing of the current search.
    if (bar->searched_ != asked->text) return;
    // Nor does an answer asked of the page before: the script may have run in the document that
    // came after it, a results page whose text is the query over and over.
    if (asked->document != bar->document_) return;
    const int index = jsc_value_is_number(value.get()) ? jsc_value_to_int32(value.get()) : 0;
    bar->index_ = index > 0 ? static_cast<unsigned>(index) : 0;
    bar->ShowStatus();
  });
}

void FindBar::ShowStatus() {
  if (status_ == nullptr) return;
  // Another text typed over the results' query: the results shown are not its own, and Enter
  // (Step), as Previous and Next would, searches every page for it; the note takes their room.
  const bool other_text = results_ && open_ && !Text().empty() && Text() != results_->query;
  gtk_widget_set_visible(previous_, !other_text);
  gtk_widget_set_visible(next_, !other_text);
  if (other_text) {
    // Translators: in the find bar on the search results page once the reader has typed
    // another text there than the one the results are of.
    gtk_label_set_text(GTK_LABEL(status_), Tr("Enter: search all pages for this text"));
    return;
  }
  if (results_) {
    gtk_label_set_text(GTK_LABEL(status_), ResultsStatusText(index_, results_->count).c_str());
    return;
  }
  const std::string status = searched_.empty() ? "" : FindStatusText(index_, count_);
  gtk_label_set_text(GTK_LABEL(status_), status.c_str());
}

void FindBar::NotePageKey(const GdkEventKey& event) {
  page_key_ = {event.type, event.time, event.keyval, event.hardware_keycode};
}

gboolean FindBar::OnKey(GtkWidget*, GdkEventKey* event, gpointer self) {
  return Guarded<gboolean>(FALSE, [&]() -> gboolean {
    FindBar* bar = Self(self);
    if (event->type == bar->page_key_.type && event->time == bar->page_key_.time &&
        event->keyval == bar->page_key_.keyval &&
        event->hardware_keycode == bar->page_key_.keycode) {
      bar->page_key_.type = GDK_NOTHING;
      gtk_widget_event(GTK_WIDGET(bar->view_), reinterpret_cast<GdkEvent*>(event));
      return TRUE;
    }
    const auto state = static_cast<GdkModifierType>(event->state);
    switch (FindBarKeyFor(event->keyval, state)) {
      case FindBarKey::Next:
        // Typed text not searched yet goes first.
        bar->Next();
        return TRUE;
      case FindBarKey::Previous:
        bar->Previous();
        return TRUE;
      case FindBarKey::Close:
        bar->Close();
        return TRUE;
      case FindBarKey::None:
        break;
    }
    // Every other shortcut of the reader works here as in the page; the rest is the entry's.
    return bar->reader_keys_ && bar->reader_keys_(*event) ? TRUE : FALSE;
  });
}

void FindBar::OnChanged(GtkSearchEntry*, gpointer self) {
  GuardedVoid([&] {
    FindBar* bar = Self(self);
    // The entry tells of a change after a delay, also of a text the bar put in itself and
    // searched for at once meanwhile: searching again would go on to the next match.
    if (!bar->stale_ && !bar->results_ && bar->Text() == bar->searched_) return;
    bar->Search();
  });
}

void FindBar::OnFound(WebKitFindController*, guint count, gpointer self) {
  GuardedVoid([&] {
    FindBar* bar = Self(self);
    // Next and previous report one match each time; the count is the first search's.
    const bool new_search = bar->awaiting_count_;
    if (bar->awaiting_count_) {
      bar->awaiting_count_ = false;
      bar->count_ = count;
    }
    // The bar finds nothing in a results page (it speaks of the results there): this is the end
    // of a search of the page before, which must not give the results a place.
    if (!bar->open_ || bar->results_) return;
    if (new_search) bar->MarkAll(bar->searched_);
    bar->index_ = 0;
    bar->ShowStatus();
    bar->AskIndex();
  });
}

void FindBar::OnNotFound(WebKitFindController*, gpointer self) {
  GuardedVoid([&] {
    FindBar* bar = Self(self);
    bar->awaiting_count_ = false;
    bar->count_ = bar->index_ = 0;
    bar->MarkAll({});
    bar->ShowStatus();
  });
}

void FindBar::SetResultsOf(std::function<std::optional<ResultsShown>(const char*)> results_of) {
  results_of_ = std::move(results_of);
}

void FindBar::NoteResults() {
  ++document_;
  const char* uri = webkit_web_view_get_uri(view_);
  results_ = results_of_ && uri != nullptr ? results_of_(uri) : std::nullopt;
  index_ = 0;
  if (!results_) {
    // Back from the note of another text than the results' query, which took their room.
    if (previous_ != nullptr) {
      gtk_widget_show(previous_);
      gtk_widget_show(next_);
    }
    return;
  }
  // The bar holds the query of the results it speaks of.
  SetEntryText(results_->query);
  if (open_) {
    webkit_find_controller_search_finish(controller_);
    ShowStatus();
  }
}

void FindBar::OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  GuardedVoid([&] {
    FindBar* bar = Self(self);
    if (event == WEBKIT_LOAD_COMMITTED) bar->NoteResults();
    if (bar->results_) return;
    // A new page while the bar is open shows its own matches.
    if (event == WEBKIT_LOAD_FINISHED && bar->open_ && !bar->Text().empty()) {
      bar->start_at_view_ = true;
      bar->Search();
    }
    // Searches from the page's start end with the search of the whole page.
    if (event == WEBKIT_LOAD_FINISHED) bar->from_start_ = false;
  });
}
