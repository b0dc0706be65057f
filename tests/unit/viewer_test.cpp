// The whole program on the recording backend: start-up, the credits box, the manual page, the
// keys that end it and the error box.
#include "app/viewer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/core/application.h"
#include "platform/core/exceptions.h"
#include "platform/core/web_browser.h"
#include "platform/testing/test_backend.h"
#include "reader/manual.h"
#include "window/Unit1.h"
#include "window/startup.h"

namespace {

// Runs the viewer; `during` is queued as the loop's first message, with the live window.
int RunWith(TestBackend& backend, std::vector<std::string> args,
            const std::function<void(TestWindow&)>& during, std::string_view caption = {}) {
  // Queued before RunViewer, which does not return until the loop has ended. No window exists yet
  // at this point, so it is looked up when the message runs.
  backend.Post([&backend, during] {
    TestWindow* w = backend.LastWindow();
    ASSERT_NE(w, nullptr);
    during(*w);
  });
  // Has to come before args is moved into RunViewer below.
  const Launch launch = ParseLaunch(CommandLineOf(args));
  // No languages are given, so the start page is Help/Help.html. The path is read here, so a test
  // must set executablePath before calling RunWith.
  const Manual manual = Manual::BesideExecutable(backend.executablePath, {});
  return RunViewer(backend, std::move(args), launch, manual, caption);
}

TEST(Viewer, OpensTheManualPageAndEndsOnEscape) {
  TestBackend backend;
  backend.executablePath = "/opt/My Mänual/manual-viewer";
  // Copied out during the run, since AppFolder is empty again once RunViewer returns.
  std::string folder_while_running;
  const int code = RunWith(backend, {"manual-viewer"}, [&](TestWindow& w) {
    folder_while_running = AppFolder;
    EXPECT_EQ(w.caption, "User's Manual");
    // The browser's bounds below follow from this size: the right edge is 944 - 1 = 943 and the
    // bottom edge 692 - 1 = 691.
    EXPECT_EQ(w.clientWidth, 944);
    EXPECT_EQ(w.clientHeight, 692);
    EXPECT_TRUE(w.visible);
    ASSERT_EQ(w.browsers.size(), 1u);
    // The blank becomes "%20" and the "ä" its two UTF-8 bytes, "%C3%A4".
    EXPECT_EQ(w.browsers[0]->navigations,
              std::vector<std::string>{"file:///opt/My%20M%C3%A4nual/Help/Help.html"});
    // The pane fills the client area and the bevel keeps the browser one pixel inside it.
    EXPECT_EQ(w.browsers[0]->bounds, (TRect{1, 1, 943, 691}));
    EXPECT_TRUE(w.browsers[0]->visible);
    EXPECT_TRUE(w.windowFocused);
    w.PressKey(vk::Escape);
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(backend.loopEnded);
  EXPECT_EQ(backend.quitRequests, 1);
  EXPECT_TRUE(backend.messageBoxes.empty());
  EXPECT_EQ(folder_while_running, "/opt/My Mänual/");
  EXPECT_EQ(AppFolder, "");  // released when the program ends
}

// A topic on the command line is handed to the browser as a topic, in the start page's place,
// also after the credits; without one the pane shows the manual's own start page.
TEST(Viewer, ATopicTakesTheStartPagesPlaceAsATopicOfItsOwn) {
  for (const bool about : {false, true}) {
    TestBackend backend;
    backend.executablePath = "/opt/manual/manual-viewer";
    // Of two topics the first is taken; "more.html" must not turn up in the browser.
    std::vector<std::string> args{"manual-viewer", "printing.html#paper", "more.html"};
    // Goes in after the program's name and before the topics. Despite its leading slash it is read
    // as a switch, not as a topic.
    if (about) args.insert(args.begin() + 1, "/about");
    RunWith(backend, args, [&](TestWindow& w) {
      EXPECT_EQ(w.browsers[0]->topics, std::vector<std::string>{"printing.html#paper"});
      // Topics and plain navigations are recorded apart, so an empty list shows that the start
      // page was not opened first.
      EXPECT_TRUE(w.browsers[0]->navigations.empty());
      w.PressKey(vk::Escape);
    });
    EXPECT_EQ(backend.messageBoxes.size(), about ? 1u : 0u);
  }
}

TEST(Viewer, ShowsTheStartPageOfTheManualsLanguage) {
  namespace fs = std::filesystem;
  // mkdtemp writes the name it chose over the X's, so it needs a buffer it may change, and pattern
  // holds the real folder afterwards.
  std::string pattern = (fs::temp_directory_path() / "mv-viewer-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path app = fs::path(pattern) / "Mänual ü";
  for (const char* page : {"Help/Help.html", "Help/de/index.html"}) {
    fs::create_directories((app / page).parent_path());
    std::ofstream(app / page) << "<p>page</p>";
  }
  // There is no folder "de_AT", yet the German page is found. "it" has no folder at all, so the
  // start page at the top of Help is shown.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"de_AT", "de"}, "Help/de/index.html"}, {{"it"}, "Help/Help.html"}};
  for (const auto& [languages, page] : cases) {
    TestBackend backend;
    backend.executablePath = (app / "manual-viewer").string();
    // Queued by hand, as RunWith would pass no languages. The alias for page is there because not
    // every compiler lets a lambda capture a structured binding by its name.
    backend.Post([&backend, &page = page] {
      EXPECT_EQ(backend.LastWindow()->browsers[0]->navigations,
                std::vector<std::string>{LocationToUri(
                    fs::path(backend.executablePath).parent_path().string() + "/" + page)});
      backend.LastWindow()->PressKey(vk::Escape);
    });
    const Manual manual = Manual::BesideExecutable(backend.executablePath, languages);
    EXPECT_EQ(RunViewer(backend, {"manual-viewer"}, Launch{}, manual), 0);
  }
  fs::remove_all(pattern);
}

TEST(Viewer, EscapeWithAnyModifierCloses) {
  for (TShiftState shift : {TShiftState(ssShift), TShiftState(ssCtrl), TShiftState(ssAlt),
                            TShiftState(ssShift | ssCtrl | ssAlt)}) {
    TestBackend backend;
    RunWith(backend, {"manual-viewer"}, [&](TestWindow& w) { w.PressKey(vk::Escape, shift); });
    EXPECT_TRUE(backend.loopEnded) << shift;
  }
}

TEST(Viewer, OtherKeysAndEscapeInThePageLeaveItOpen) {
  TestBackend backend;
  RunWith(backend, {"manual-viewer"}, [&](TestWindow& w) {
    w.PressKey('A');
    w.PressKey(vk::Return);
    w.PressKey(vk::Tab);
    // Checked while the loop still runs, before anything below can ask it to end.
    EXPECT_EQ(backend.quitRequests, 0);
    // The point lies inside the browser's bounds, so from here on keys go to the browser and no
    // longer to the window.
    w.Click(400, 300);  // into the page, which takes the focus
    w.PressKey(vk::Escape);
    EXPECT_EQ(backend.quitRequests, 0);
    // Holds Escape alone: the three keys pressed before the click did not reach the browser.
    EXPECT_EQ(w.browsers[0]->keys, std::vector<std::uint16_t>{vk::Escape});
    // Escape no longer closes the window here, so the frame has to end the loop; this makes the
    // single quit request counted below.
    w.CloseByFrame();
  });
  EXPECT_TRUE(backend.loopEnded);
  EXPECT_EQ(backend.quitRequests, 1);
}

TEST(Viewer, QuitIsHandledAfterTheMessagesAlreadyWaiting) {
  TestBackend backend;
  std::vector<std::string> order;
  RunWith(backend, {"manual-viewer"}, [&](TestWindow& w) {
    // Already waiting when Escape queues the quit, so it still runs. The message posted after
    // Escape stands behind the quit and is dropped.
    backend.Post([&] { order.push_back("before"); });
    w.PressKey(vk::Escape);
    backend.Post([&] { order.push_back("after"); });
  });
  EXPECT_EQ(order, std::vector<std::string>{"before"});
}

TEST(Viewer, AboutShowsTheCreditsBeforeTheWindow) {
  TestBackend backend;
  // Starts as true so that the test also fails if no box ever appears.
  bool window_existed_during_box = true;
  backend.onMessageBox = [&](const TMessageBoxRequest&) {
    window_existed_during_box = backend.LastWindow() != nullptr;
  };
  RunWith(backend, {"manual-viewer", "/about"}, [&](TestWindow& w) {
    EXPECT_TRUE(w.visible);
    EXPECT_EQ(w.browsers[0]->navigations.size(), 1u);
    w.PressKey(vk::Escape);
  });
  ASSERT_EQ(backend.messageBoxes.size(), 1u);
  const auto& box = backend.messageBoxes[0];
  EXPECT_EQ(box.Caption, "User's Manual");
  // Compared character by character, with the blanks before the first "\r" and the "\r" at the
  // end.
  EXPECT_EQ(box.Text, "System Analizing and Programming by     \rDr. Tarvendel\r");
  EXPECT_EQ(box.Icon, TMsgDlgType::mtNone);
  EXPECT_FALSE(window_existed_during_box);
}

// A vendor's caption names the window and captions the credits box; the rest of the start-up is
// as without it.
TEST(Viewer, AVendorsCaptionStandsForTheUsersManual) {
  TestBackend backend;
  backend.executablePath = "/opt/acme/acme-widget-manual";
  RunWith(
      backend, {"acme-widget-manual", "/about"},
      [&](TestWindow& w) {
        // The quotes inside the caption must arrive unchanged.
        EXPECT_EQ(w.caption, "ACME \"Widget\" Manual");
        EXPECT_EQ(w.browsers[0]->navigations,
                  std::vector<std::string>{"file:///opt/acme/Help/Help.html"});
        w.PressKey(vk::Escape);
      },
      "ACME \"Widget\" Manual");
  ASSERT_EQ(backend.messageBoxes.size(), 1u);
  EXPECT_EQ(backend.messageBoxes[0].Caption, "ACME \"Widget\" Manual");
}

TEST(Viewer, RefusedNavigationIsReportedAndTheWindowStillShows) {
  TestBackend backend;
  backend.executablePath = "manual-viewer";  // no folder: the page location is relative
  RunWith(backend, {"manual-viewer"}, [&](TestWindow& w) {
    EXPECT_TRUE(w.visible);
    // The relative location is turned down before the browser is asked, so nothing is recorded.
    // Where the browser itself refuses, as in a later test, the attempt is recorded.
    EXPECT_TRUE(w.browsers[0]->navigations.empty());
    w.PressKey(vk::Escape);
  });
  ASSERT_EQ(backend.messageBoxes.size(), 1u);
  EXPECT_EQ(backend.messageBoxes[0].Icon, TMsgDlgType::mtError);
  EXPECT_EQ(backend.messageBoxes[0].Caption, "User's Manual");
  EXPECT_EQ(backend.messageBoxes[0].Text,
            "Cannot navigate to \"Help/Help.html\": it is neither an absolute path nor a URI.");
}

TEST(Viewer, UnreadableExecutablePathIsReportedAsSuchAndTheWindowStillShows) {
  TestBackend backend;
  backend.executablePath = "";  // what the backend gives when the system cannot tell it
  RunWith(backend, {"manual-viewer"}, [&](TestWindow& w) {
    EXPECT_TRUE(w.visible);
    EXPECT_TRUE(w.browsers[0]->navigations.empty());
    w.PressKey(vk::Escape);
  });
  ASSERT_EQ(backend.messageBoxes.size(), 1u);
  // An empty path gets a message of its own instead of the one about the relative
  // "Help/Help.html".
  EXPECT_EQ(backend.messageBoxes[0].Icon, TMsgDlgType::mtError);
  EXPECT_EQ(backend.messageBoxes[0].Text,
            "The program's own location could not be read, so its manual cannot be found.");
}

TEST(Viewer, BrowserRefusalIsReportedAndTheWindowStillShows) {
  TestBackend backend;
  backend.browsersRefuse = true;
  RunWith(backend, {"manual-viewer"}, [&](TestWindow& w) {
    EXPECT_TRUE(w.visible);
    // The browser was asked once and said no; the window must show all the same.
    EXPECT_EQ(w.browsers[0]->navigations.size(), 1u);
    w.PressKey(vk::Escape);
  });
  ASSERT_EQ(backend.messageBoxes.size(), 1u);
  EXPECT_EQ(backend.messageBoxes[0].Icon, TMsgDlgType::mtError);
  // The text ends in a quote, whose code is below the full stop's, so none is added.
  EXPECT_EQ(backend.messageBoxes[0].Text,
            "The browser refused to navigate to \"/opt/manual/Help/Help.html\"");
}

TEST(Viewer, ShowsWithTheLaunchersShowState) {
  // Pairs of the launcher's number and the state the window should take; 1 and 5 both give a
  // normal window.
  for (const auto& shown :
       {std::pair{1, TShowState::Normal}, std::pair{3, TShowState::Maximized},
        std::pair{7, TShowState::Minimized}, std::pair{5, TShowState::Normal}}) {
    const int command = shown.first;
    const TShowState state = shown.second;
    TestBackend backend;
    backend.showCommand = command;
    RunWith(backend, {"manual-viewer"}, [&](TestWindow& w) {
      EXPECT_EQ(w.shownState, state) << command;
      w.PressKey(vk::Escape);
    });
  }
}

TEST(Viewer, TwoRunsAreIndependent) {
  for (int i = 0; i < 2; ++i) {
    TestBackend backend;
    EXPECT_EQ(RunWith(backend, {"manual-viewer"}, [](TestWindow& w) { w.CloseByFrame(); }), 0);
    // Both are globals, so one left set would hand the second run an object of the first.
    EXPECT_EQ(Form1, nullptr);
    EXPECT_EQ(Application, nullptr);
  }
}

TEST(ErrorBox, AddsAFullStopUnlessTheTextEndsInOneOrLower) {
  // A full stop is added when the last byte is above "." (46): "?" (63) and "/" (47) get one,
  // while "," (44), "-" (45), a blank and a tab do not. The last byte of "ü" is 188 and must be
  // compared as unsigned; as a signed char it would be -68 and get none. An empty text has no last
  // byte and stays empty.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"Disk full", "Disk full."},
               {"Done.", "Done."},
               {"Why?", "Why?."},
               {"a,", "a,"},
               {"a-", "a-"},
               {"a ", "a "},
               {"tab\t", "tab\t"},
               {"", ""},
               {"Ende/", "Ende/."},
               {"Fehler: ü", "Fehler: ü."}};
  for (const auto& c : cases) EXPECT_EQ(ErrorBoxText(c.in), c.out) << c.in;
}

TEST(ErrorBox, ExceptionFromAHandlerIsShownAndTheLoopGoesOn) {
  TestBackend backend;
  RunWith(backend, {"manual-viewer"}, [&](TestWindow& w) {
    // Replaces the form's own handler, so Escape has to be dealt with here too, or nothing would
    // end the loop.
    Form1->OnKeyDown = [](TObject*, std::uint16_t& key, TShiftState) {
      if (key == 'X') throw EInvalidOperation("Broken handler");
      if (key == vk::Escape) Application->Terminate();
    };
    w.PressKey('X');
    // Reached only if the exception was caught before it could leave PressKey('X'); ending the run
    // with this key shows that the loop still handles messages.
    w.PressKey(vk::Escape);
  });
  ASSERT_EQ(backend.messageBoxes.size(), 1u);
  // The thrown text ends in "r", which is above ".", so the box adds the full stop.
  EXPECT_EQ(backend.messageBoxes[0].Text, "Broken handler.");
  EXPECT_EQ(backend.messageBoxes[0].Caption, "User's Manual");
  EXPECT_EQ(backend.messageBoxes[0].Icon, TMsgDlgType::mtError);
  EXPECT_TRUE(backend.loopEnded);
}

}  // namespace
