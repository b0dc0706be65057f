// The manual pane's rules for links, shortcut keys and zoom steps, without a display.
#include <gtest/gtest.h>

#include "platform/gtk/reader/link_route.h"
#include "platform/gtk/reader/reader_commands.h"

namespace {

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
  for (const RouteCase& c : cases) {
    EXPECT_EQ(RouteLink({c.uri, c.new_window, c.user_gesture}), c.expected)
        << c.uri << " new window " << c.new_window << " gesture " << c.user_gesture;
  }
}

struct KeyCase {
  const char* what;
  guint keyval;
  guint state;
  ReaderCommand expected;
};

TEST(ReaderKeys, ShortcutsTakeTheirModifiersExactlyAndLeaveTheRestToThePage) {
  constexpr guint ctrl = GDK_CONTROL_MASK, alt = GDK_MOD1_MASK, shift = GDK_SHIFT_MASK;
  // Locks and held buttons are part of the state but never part of a shortcut.
  constexpr guint locks = GDK_LOCK_MASK | GDK_MOD2_MASK | GDK_BUTTON1_MASK;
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
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(CommandForKey(c.keyval, static_cast<GdkModifierType>(c.state)), c.expected) << c.what;
  }
}

TEST(ReaderKeys, WheelZoomsWithCtrlAloneAndSideButtonsWalkTheHistory) {
  EXPECT_TRUE(WheelZooms(static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_MOD2_MASK)));
  EXPECT_FALSE(WheelZooms(static_cast<GdkModifierType>(0)));
  EXPECT_FALSE(WheelZooms(static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK)));
  EXPECT_EQ(CommandForButton(8), ReaderCommand::Back);
  EXPECT_EQ(CommandForButton(9), ReaderCommand::Forward);
  for (guint button : {1u, 2u, 3u, 10u}) EXPECT_EQ(CommandForButton(button), ReaderCommand::None);
}

TEST(ZoomSteps, WalkTheLadderAndStopAtItsEnds) {
  // In from the page's size and back out again, step by step.
  double level = 1.0;
  for (double expected : {1.1, 1.2, 1.33, 1.5, 1.7, 2.0, 2.4, 3.0, 3.0}) {
    level = NextZoomIn(level);
    EXPECT_DOUBLE_EQ(level, expected);
  }
  for (double expected : {2.4, 2.0, 1.7, 1.5, 1.33, 1.2, 1.1, 1.0, 0.9, 0.8, 0.67, 0.5, 0.3, 0.3}) {
    level = NextZoomOut(level);
    EXPECT_DOUBLE_EQ(level, expected);
  }
  // A level set from elsewhere joins the ladder at the next step either way, and one within a
  // hair of a step counts as that step.
  EXPECT_DOUBLE_EQ(NextZoomIn(1.05), 1.1);
  EXPECT_DOUBLE_EQ(NextZoomOut(1.05), 1.0);
  EXPECT_DOUBLE_EQ(NextZoomIn(1.0999), 1.2);
  EXPECT_DOUBLE_EQ(NextZoomOut(0.9001), 0.8);
  // Beyond the ladder a step never goes the wrong way.
  EXPECT_DOUBLE_EQ(NextZoomIn(4.0), 4.0);
  EXPECT_DOUBLE_EQ(NextZoomOut(4.0), 3.0);
  EXPECT_DOUBLE_EQ(NextZoomOut(0.2), 0.2);
  EXPECT_DOUBLE_EQ(NextZoomIn(0.2), 0.3);
}

}  // namespace
