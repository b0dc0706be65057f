// The manual pane's rules for links, shortcut keys and zoom steps, without a display.
#include <gtest/gtest.h>

#include "reader/find_text.h"
#include "reader/link_route.h"
#include "reader/reader_commands.h"

namespace {

// One request to follow a link and where it should end up. The first three fields go to RouteLink
// in this order in a braced list, so moving one here means moving it there too; the two bools
// would swap without a compile error.
struct RouteCase {
  const char* uri;
  bool new_window, user_gesture;
  LinkRoute expected;
};

TEST(LinkRoute, ManualPagesStayInThePaneAndEverythingElseNeedsTheReader) {
  const RouteCase cases[] = {
      {"manual-viewer://help/two.html", false, false, LinkRoute::Proceed},
      {"manual-viewer://help/two.html", true, true, LinkRoute::OpenInPane},
      {"MANUAL-VIEWER://help/two.html", true, false, LinkRoute::OpenInPane},
      // Files elsewhere on the disk are the desktop's, like web links.
      {"file:///etc/passwd", false, true, LinkRoute::Desktop},
      {"file:///etc/passwd", false, false, LinkRoute::Nowhere},
      {"file:///etc/passwd", true, false, LinkRoute::Nowhere},
      // Frames and script-made documents load in place but never become a window.
      {"about:blank", false, false, LinkRoute::Proceed},
      {"about:blank", true, true, LinkRoute::Nowhere},
      {"data:text/html,<b>x</b>", false, false, LinkRoute::Proceed},
      {"blob:manual-viewer://help/5c2e", true, true, LinkRoute::Nowhere},
      // The reader's click hands any other scheme to the desktop, in place or as a window.
      {"https://example.org/", false, true, LinkRoute::Desktop},
      {"HTTP://example.org/", true, true, LinkRoute::Desktop},
      {"mailto:reader@example.org", false, true, LinkRoute::Desktop},
      {"x-vendor-app:open?part=4", false, true, LinkRoute::Desktop},
      // A page that goes to the web by itself (redirect, frame, timer) gets nothing.
      {"https://example.org/", false, false, LinkRoute::Nowhere},
      {"mailto:reader@example.org", true, false, LinkRoute::Nowhere},
      // Not an absolute URI: nothing to hand anyone.
      {"", false, true, LinkRoute::Nowhere},
      {"two.html", false, true, LinkRoute::Nowhere},
      {":no-scheme", false, true, LinkRoute::Nowhere},
      {"1http://example.org/", false, true, LinkRoute::Nowhere},
  };
  // The message repeats both flags because several rows share one address and could not be told
  // apart by it.
  for (const RouteCase& c : cases) {
    EXPECT_EQ(RouteLink({c.uri, c.new_window, c.user_gesture}), c.expected)
        << c.uri << " new window " << c.new_window << " gesture " << c.user_gesture;
  }
}

// A key press as GDK reports it. The state is a plain guint because or-ing GDK's masks gives an
// integer in C++, which has to be cast back to GdkModifierType at the call.
struct KeyCase {
  const char* what;
  guint keyval;
  guint state;
  ReaderCommand expected;
};

// The lock and button bits are dropped first and what remains must match exactly: keypad Left with
// Alt and the locks is still Back, but Super+Alt+Right is None. Shift is forgiven for plus and 0,
// which some layouts reach only with it, and is decisive for P and F.
TEST(ReaderKeys, ShortcutsTakeTheirModifiersExactlyAndLeaveTheRestToThePage) {
  // GDK_MOD1_MASK is normally Alt, and GDK_MOD2_MASK in the next mask is normally Num Lock.
  constexpr guint ctrl = GDK_CONTROL_MASK, alt = GDK_MOD1_MASK, shift = GDK_SHIFT_MASK;
  // Locks and held buttons are part of the state but never part of a shortcut.
  constexpr guint locks = GDK_LOCK_MASK | GDK_MOD2_MASK | GDK_BUTTON1_MASK;
  // The letter's case in keyval cannot stand for Shift, since Caps Lock changes it too. GDK_KEY_P
  // with Ctrl and Caps Lock prints, while the same keyval with Ctrl and Shift does not; GDK_KEY_f
  // with Ctrl, Shift and Caps Lock still searches all pages. The Shift bit decides.
  const KeyCase cases[] = {
      {"Alt+Left", GDK_KEY_Left, alt, ReaderCommand::Back},
      {"Alt+keypad Left", GDK_KEY_KP_Left, alt | locks, ReaderCommand::Back},
      {"Alt+Right", GDK_KEY_Right, alt, ReaderCommand::Forward},
      {"Alt+keypad Right", GDK_KEY_KP_Right, alt, ReaderCommand::Forward},
      {"Ctrl+plus, shifted", GDK_KEY_plus, ctrl | shift, ReaderCommand::ZoomIn},
      {"Ctrl+=", GDK_KEY_equal, ctrl, ReaderCommand::ZoomIn},
      {"Ctrl+keypad plus", GDK_KEY_KP_Add, ctrl | locks, ReaderCommand::ZoomIn},
      {"Ctrl+minus", GDK_KEY_minus, ctrl, ReaderCommand::ZoomOut},
      {"Ctrl+keypad minus", GDK_KEY_KP_Subtract, ctrl, ReaderCommand::ZoomOut},
      {"Ctrl+0", GDK_KEY_0, ctrl, ReaderCommand::ZoomReset},
      {"Ctrl+0, shifted (French layout)", GDK_KEY_0, ctrl | shift, ReaderCommand::ZoomReset},
      {"Ctrl+keypad 0", GDK_KEY_KP_0, ctrl | locks, ReaderCommand::ZoomReset},
      {"Ctrl+P", GDK_KEY_p, ctrl, ReaderCommand::Print},
      {"Ctrl+P with Caps Lock", GDK_KEY_P, ctrl | GDK_LOCK_MASK, ReaderCommand::Print},
      // Near misses go to the page.
      {"Left", GDK_KEY_Left, 0, ReaderCommand::None},
      {"Shift+Alt+Left", GDK_KEY_Left, shift | alt, ReaderCommand::None},
      {"Ctrl+Alt+Left", GDK_KEY_Left, ctrl | alt, ReaderCommand::None},
      {"Super+Alt+Right", GDK_KEY_Right, GDK_SUPER_MASK | alt, ReaderCommand::None},
      {"Ctrl+Left", GDK_KEY_Left, ctrl, ReaderCommand::None},
      {"plus", GDK_KEY_plus, shift, ReaderCommand::None},
      {"Ctrl+Alt+plus", GDK_KEY_plus, ctrl | alt, ReaderCommand::None},
      {"Alt+0", GDK_KEY_0, alt, ReaderCommand::None},
      {"Ctrl+Shift+P", GDK_KEY_P, ctrl | shift, ReaderCommand::None},
      {"Alt+P", GDK_KEY_p, alt, ReaderCommand::None},
      {"Escape", GDK_KEY_Escape, 0, ReaderCommand::None},
      {"Ctrl+Escape", GDK_KEY_Escape, ctrl, ReaderCommand::None},
      // Finding.
      {"Ctrl+F", GDK_KEY_f, ctrl, ReaderCommand::Find},
      {"Ctrl+F with Caps Lock", GDK_KEY_F, ctrl | GDK_LOCK_MASK, ReaderCommand::Find},
      {"F3", GDK_KEY_F3, locks, ReaderCommand::FindNext},
      {"Shift+F3", GDK_KEY_F3, shift, ReaderCommand::FindPrevious},
      // Searching every page.
      {"Ctrl+Shift+F", GDK_KEY_F, ctrl | shift, ReaderCommand::SearchAllPages},
      {"Ctrl+Shift+F with Caps Lock", GDK_KEY_f, ctrl | shift | locks,
       ReaderCommand::SearchAllPages},
      {"Ctrl+Alt+Shift+F", GDK_KEY_F, ctrl | alt | shift, ReaderCommand::None},
      {"Alt+F", GDK_KEY_f, alt, ReaderCommand::None},
      {"F", GDK_KEY_f, 0, ReaderCommand::None},
      {"Ctrl+F3", GDK_KEY_F3, ctrl, ReaderCommand::None},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(CommandForKey(c.keyval, static_cast<GdkModifierType>(c.state)), c.expected) << c.what;
  }
}

// A key press while the window itself has the focus. It has a table of its own because
// WindowKeyFor answers with another type than CommandForKey.
struct WindowKeyCase {
  const char* what;
  guint keyval;
  guint state;
  WindowKey expected;
};

// Shift turns Space and Tab round but makes no shortcut of an arrow: Shift+Space is PageUp,
// Shift+Down is None. Shift+Tab is listed under two keyvals because X11 delivers it as
// GDK_KEY_ISO_Left_Tab, and both must lead backward.
TEST(ReaderKeys, ReadingKeysScrollAndTabAndF6GoIntoThePageWhileTheWindowHasTheFocus) {
  constexpr guint ctrl = GDK_CONTROL_MASK, alt = GDK_MOD1_MASK, shift = GDK_SHIFT_MASK;
  constexpr guint locks = GDK_LOCK_MASK | GDK_MOD2_MASK;
  const WindowKeyCase cases[] = {
      {"Up", GDK_KEY_Up, 0, WindowKey::LineUp},
      {"keypad Up", GDK_KEY_KP_Up, locks, WindowKey::LineUp},
      {"Down", GDK_KEY_Down, 0, WindowKey::LineDown},
      {"Page Up", GDK_KEY_Page_Up, 0, WindowKey::PageUp},
      {"Page Down", GDK_KEY_Page_Down, 0, WindowKey::PageDown},
      {"keypad Page Down", GDK_KEY_KP_Page_Down, 0, WindowKey::PageDown},
      {"Space", GDK_KEY_space, 0, WindowKey::PageDown},
      {"Shift+Space", GDK_KEY_space, shift, WindowKey::PageUp},
      {"Home", GDK_KEY_Home, 0, WindowKey::Top},
      {"End", GDK_KEY_End, locks, WindowKey::Bottom},
      {"Tab", GDK_KEY_Tab, 0, WindowKey::FocusPageForward},
      {"Shift+Tab (X11)", GDK_KEY_ISO_Left_Tab, shift, WindowKey::FocusPageBackward},
      {"Shift+Tab", GDK_KEY_Tab, shift, WindowKey::FocusPageBackward},
      {"F6", GDK_KEY_F6, 0, WindowKey::FocusPageForward},
      // Escape stays the window's: it ends the viewer. So do keys with other modifiers.
      {"Escape", GDK_KEY_Escape, 0, WindowKey::None},
      {"Shift+Escape", GDK_KEY_Escape, shift, WindowKey::None},
      {"Ctrl+Home", GDK_KEY_Home, ctrl, WindowKey::None},
      {"Alt+Down", GDK_KEY_Down, alt, WindowKey::None},
      {"Shift+Down", GDK_KEY_Down, shift, WindowKey::None},
      {"Ctrl+Tab", GDK_KEY_Tab, ctrl, WindowKey::None},
      {"Ctrl+Space", GDK_KEY_space, ctrl, WindowKey::None},
      {"Left", GDK_KEY_Left, 0, WindowKey::None},
      {"x", GDK_KEY_x, 0, WindowKey::None},
  };
  for (const WindowKeyCase& c : cases) {
    EXPECT_EQ(WindowKeyFor(c.keyval, static_cast<GdkModifierType>(c.state)), c.expected) << c.what;
  }
}

// Shift reverses Enter and F3 but makes no difference to Escape, which closes the bar either way;
// in the window's own table Shift+Escape and Escape are both None. Keys that answer None, such as
// letters and Home, are left for the text field to handle.
TEST(ReaderKeys, FindBarStepsWithEnterAndF3AndClosesOnEscape) {
  constexpr guint shift = GDK_SHIFT_MASK, ctrl = GDK_CONTROL_MASK;
  const struct {
    const char* what;
    guint keyval, state;
    FindBarKey expected;
  } cases[] = {
      {"Enter", GDK_KEY_Return, 0, FindBarKey::Next},
      {"keypad Enter", GDK_KEY_KP_Enter, GDK_MOD2_MASK, FindBarKey::Next},
      {"F3", GDK_KEY_F3, 0, FindBarKey::Next},
      {"Shift+Enter", GDK_KEY_Return, shift, FindBarKey::Previous},
      {"Shift+F3", GDK_KEY_F3, shift, FindBarKey::Previous},
      {"Escape", GDK_KEY_Escape, 0, FindBarKey::Close},
      {"Shift+Escape", GDK_KEY_Escape, shift, FindBarKey::Close},
      {"Ctrl+Enter", GDK_KEY_Return, ctrl, FindBarKey::None},
      {"a letter", GDK_KEY_a, 0, FindBarKey::None},
      {"Home moves the caret", GDK_KEY_Home, 0, FindBarKey::None},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindBarKeyFor(c.keyval, static_cast<GdkModifierType>(c.state)), c.expected) << c.what;
  }
}

// A capital anywhere in the text is enough, not just at its start: "page 12 OF" matches case.
// Letters without case, digits and punctuation do not count as capitals.
TEST(FindText, CaseCountsOnlyWhenTheTextHoldsACapital) {
  // The invalid text is written as two literals because a hex escape takes in as many hex digits
  // as follow, and the A would become part of "\xfe".
  const struct {
    const char* text;
    bool matches_case;
  } cases[] = {
      {"", false},
      {"manual", false},
      {"Manual", true},
      {"user's manual 2", false},
      {"page 12 OF", true},
      {"\u0444\u0430\u0439\u043b", false},  // файл
      {"\u0424\u0430\u0439\u043b", true},   // Файл
      {"\u06a9\u062a\u0627\u0628", false},  // کتاب: Persian has no capitals
      {"stra\u00dfe", false},
      {"\u01c5", true},  // a title-case digraph
      {"\xff\xfe"
       "A",
       false},  // not UTF-8: searched as typed, case ignored
  };
  for (const auto& c : cases) EXPECT_EQ(FindMatchesCase(c.text), c.matches_case) << c.text;
}

// The arguments are the place of the current match, counted from 1, and the number of matches. The
// number is looked at first, so a place with no matches (5, 0) is still "Not found".
TEST(FindText, StatusSaysWhichMatchOfHowManyOrNotFound) {
  EXPECT_EQ(FindStatusText(3, 12), "3 of 12");
  EXPECT_EQ(FindStatusText(1, 1), "1 of 1");
  EXPECT_EQ(FindStatusText(0, 0), "Not found");
  EXPECT_EQ(FindStatusText(5, 0), "Not found");
  // The place not known (yet): the count alone.
  EXPECT_EQ(FindStatusText(0, 12), "12 matches");
  EXPECT_EQ(FindStatusText(0, 1), "1 match");
  // A place past the count is treated like an unknown one and left out, so "13 of 12" is never
  // shown.
  EXPECT_EQ(FindStatusText(13, 12), "12 matches");
  // Beyond the most counted.
  EXPECT_EQ(FindStatusText(7, kMaxFindMatches + 1), "7 of more than 1000");
  // The limit itself is still an exact count: 1000 matches read "1000 of 1000", and from 1001 up
  // to the largest 32-bit value the text says "more than".
  EXPECT_EQ(FindStatusText(0, 0xFFFFFFFFu), "More than 1000 matches");
  EXPECT_EQ(FindStatusText(kMaxFindMatches, kMaxFindMatches), "1000 of 1000");
}

// The noun follows the number of pages and not the place, so (1, 1) gives "1 of 1 page" and (2, 4)
// gives "2 of 4 pages". Zero takes the plural here and has no "Not found" of its own.
TEST(FindText, ResultsStatusCountsPagesInTheirPluralForm) {
  EXPECT_EQ(ResultsStatusText(0, 4), "4 pages");
  EXPECT_EQ(ResultsStatusText(0, 1), "1 page");
  EXPECT_EQ(ResultsStatusText(0, 0), "0 pages");
  EXPECT_EQ(ResultsStatusText(2, 4), "2 of 4 pages");
  EXPECT_EQ(ResultsStatusText(1, 1), "1 of 1 page");
  // A place beyond the list (a page numbered past its count) is not shown.
  EXPECT_EQ(ResultsStatusText(5, 4), "4 pages");
}

// As with the keys, Num Lock does not spoil Ctrl, but a further real modifier such as Shift does.
// Buttons 8 and 9 are the usual X11 numbers for a mouse's back and forward buttons.
TEST(ReaderKeys, WheelZoomsWithCtrlAloneAndSideButtonsWalkTheHistory) {
  EXPECT_TRUE(WheelZooms(static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_MOD2_MASK)));
  EXPECT_FALSE(WheelZooms(static_cast<GdkModifierType>(0)));
  EXPECT_FALSE(WheelZooms(static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK)));
  EXPECT_EQ(CommandForButton(8), ReaderCommand::Back);
  EXPECT_EQ(CommandForButton(9), ReaderCommand::Forward);
  for (guint button : {1u, 2u, 3u, 10u}) EXPECT_EQ(CommandForButton(button), ReaderCommand::None);
}

// Both loops share level, so their order matters: the way out starts from the 3.0 where the way in
// stopped.
TEST(ZoomSteps, WalkTheLadderAndStopAtItsEnds) {
  // In from the page's size and back out again, step by step.
  double level = 1.0;
  // The last value stands twice because a step in from the top rung must stay at 3.0.
  for (double expected : {1.1, 1.2, 1.33, 1.5, 1.7, 2.0, 2.4, 3.0, 3.0}) {
    level = NextZoomIn(level);
    EXPECT_DOUBLE_EQ(level, expected);
  }
  // The way out passes through 1.0 to the lower half of the ladder, and 0.3 stands twice for the
  // same reason as 3.0 above.
  for (double expected : {2.4, 2.0, 1.7, 1.5, 1.33, 1.2, 1.1, 1.0, 0.9, 0.8, 0.67, 0.5, 0.3, 0.3}) {
    level = NextZoomOut(level);
    EXPECT_DOUBLE_EQ(level, expected);
  }
  // A level set from elsewhere joins the ladder at the next step either way, and one within a
  // hair of a step counts as that step.
  EXPECT_DOUBLE_EQ(NextZoomIn(1.05), 1.1);
  EXPECT_DOUBLE_EQ(NextZoomOut(1.05), 1.0);
  // 1.0999 is taken for the rung 1.1, so the next step in is 1.2; a plain search for the next
  // larger rung would give 1.1, a step nobody could see. In the same way 0.9001 counts as 0.9 and
  // goes out to 0.8.
  EXPECT_DOUBLE_EQ(NextZoomIn(1.0999), 1.2);
  EXPECT_DOUBLE_EQ(NextZoomOut(0.9001), 0.8);
  // Beyond the ladder a step never goes the wrong way.
  EXPECT_DOUBLE_EQ(NextZoomIn(4.0), 4.0);
  // From outside, a step towards the ladder lands on its nearest end, 3.0 from above and 0.3 from
  // below, while a step away from it leaves the level as it is.
  EXPECT_DOUBLE_EQ(NextZoomOut(4.0), 3.0);
  EXPECT_DOUBLE_EQ(NextZoomOut(0.2), 0.2);
  EXPECT_DOUBLE_EQ(NextZoomIn(0.2), 0.3);
}

}  // namespace
