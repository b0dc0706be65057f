// The events of a double press on the recording backend: the second press of a double press
// comes from the window in place of a plain press, with ssDouble in its shift state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/organicShapeButton.h"
#include "platform/core/control.h"
#include "tests/unit/skin_fixtures.h"

namespace {

using namespace skin_test;

// A windowless control that writes down every event it raises, in order.
class RecordingControl : public TGraphicControl {
 public:
  RecordingControl(TComponent* owner, std::vector<std::string>& events)
      : TGraphicControl(owner), events_(events) {
    OnMouseDown = [this](TObject*, TMouseButton button, TShiftState shift, int, int) {
      events_.push_back(Press("down", button, shift));
    };
    OnMouseUp = [this](TObject*, TMouseButton button, TShiftState shift, int, int) {
      events_.push_back(Press("up", button, shift));
    };
    OnClick = [this](TObject*) { events_.push_back("click"); };
    OnDblClick = [this](TObject*) { events_.push_back("dblclick"); };
  }

 private:
  static std::string Press(const char* what, TMouseButton button, TShiftState shift) {
    std::string s = what;
    if (button == TMouseButton::mbRight) s += " right";
    if (shift & ssDouble) s += " double";
    return s;
  }
  std::vector<std::string>& events_;
};

struct DoubleCase {
  const char* what;
  TControlStyle without;  // style flags taken off the control
  TMouseButton button;
  int releaseX;  // where the second press is released
  std::vector<std::string> events;
};

void PrintTo(const DoubleCase& c, std::ostream* os) { *os << c.what; }

class DoublePress : public ::testing::TestWithParam<DoubleCase> {};

TEST_P(DoublePress, RaisesTheEventsInThePlatformsOrder) {
  const DoubleCase& c = GetParam();
  ShownForm ui;
  std::vector<std::string> events;
  auto* control = new RecordingControl(ui.form, events);
  control->SetParent(ui.form);
  control->SetBounds(20, 30, 50, 40);
  control->ExcludeStyle(c.without);

  ui.window->MouseDown(25, 35, c.button);
  ui.window->MouseUp(25, 35, c.button);
  ui.window->DoubleMouseDown(25, 35, c.button);
  ui.window->MouseUp(c.releaseX, 35, c.button);
  EXPECT_EQ(events, c.events);
  EXPECT_FALSE(ui.form->MouseCapture());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DoublePress,
    ::testing::Values(
        // The double click comes before the second press's own event, and that press's release
        // clicks no more.
        DoubleCase{"left",
                   0,
                   TMouseButton::mbLeft,
                   25,
                   {"down", "click", "up", "dblclick", "down double", "up"}},
        DoubleCase{"left released outside",
                   0,
                   TMouseButton::mbLeft,
                   250,
                   {"down", "click", "up", "dblclick", "down double", "up"}},
        // A control that takes no double clicks sees two plain presses and two clicks.
        DoubleCase{"left without double clicks",
                   csDoubleClicks,
                   TMouseButton::mbLeft,
                   25,
                   {"down", "click", "up", "down", "click", "up"}},
        // Without click events there is neither a click nor a double click.
        DoubleCase{"left without click events",
                   csClickEvents,
                   TMouseButton::mbLeft,
                   25,
                   {"down", "up", "down double", "up"}},
        // Only the left button double-clicks; the others pass the double press on as such.
        DoubleCase{"right",
                   0,
                   TMouseButton::mbRight,
                   25,
                   {"down right", "up right", "down right double", "up right"}}));

TEST(DoublePress, AHandlerThatFreesTheControlEndsTheDoublePress) {
  ShownForm ui;
  std::vector<std::string> events;
  auto* control = new RecordingControl(ui.form, events);
  control->SetParent(ui.form);
  control->SetBounds(20, 30, 50, 40);
  control->OnDblClick = [&](TObject*) {
    events.push_back("dblclick");
    delete control;
  };
  ui.window->MouseDown(25, 35);
  ui.window->MouseUp(25, 35);
  ui.window->DoubleMouseDown(25, 35);
  ui.window->MouseUp(25, 35);
  EXPECT_EQ(events, (std::vector<std::string>{"down", "click", "up", "dblclick"}));
  EXPECT_FALSE(ui.form->MouseCapture());
  EXPECT_TRUE(ui.backend.messageBoxes.empty());
}

TEST(DoublePress, TheSkinButtonRaisesOnDblClickAndShowsItsDownPicture) {
  TempCurrentDir cwd;
  ShownForm ui;
  auto* button = new TOrganicShapeButton(ui.form);
  button->SetParent(ui.form);
  button->SetBounds(20, 30, 50, 40);
  std::vector<std::string> events;
  button->OnClick = [&](TObject*) { events.push_back("click"); };
  button->OnDblClick = [&](TObject*) { events.push_back("dblclick"); };
  button->OnMouseDown = [&](TObject*, TMouseButton, TShiftState shift, int, int) {
    events.push_back(shift & ssDouble ? "down double" : "down");
  };
  ui.window->MouseDown(25, 35);
  ui.window->MouseUp(25, 35);
  WriteBmp(kDownStatePicture, 16, 16, RGB(0, 0, 200));
  ui.window->DoubleMouseDown(25, 35);
  const TBitmap* shown = button->Picture().Bitmap();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->Pixel(0, 0), RGB(0, 0, 200));
  ui.window->MouseUp(25, 35);
  EXPECT_EQ(events, (std::vector<std::string>{"down", "click", "dblclick", "down double"}));
}

}  // namespace
