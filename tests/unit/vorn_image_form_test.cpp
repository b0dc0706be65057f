// The image-form control on the recording backend: its stored settings, its rendering that does
// nothing, and the picture changes it leaves unfollowed until something else catches up.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "controls/VornImageForm.h"
#include "controls/skin_classes.h"
#include "platform/core/class_registry.h"
#include "platform/core/description_reader.h"
#include "platform/core/description_writer.h"
#include "platform/core/graphics/bitmap.h"
#include "platform/core/graphics/canvas.h"
#include "tests/unit/skin_fixtures.h"

namespace {

using namespace skin_test;

// Each test gets a shown form with one image control on it, 43 by 25 at (10, 20), so its rectangle
// is {10, 20, 53, 45} with the right and bottom edges outside. The control is created with the
// form as its owner, and the fixture does not delete it itself.
class VornTest : public ::testing::Test {
 protected:
  VornTest() {
    vorn = new TVornImageForm(ui.form);
    vorn->SetParent(ui.form);
    vorn->SetBounds(10, 20, 43, 25);
    // Placing the control may ask for repaints of its own; they are dropped so that a test sees
    // only those it causes.
    window->invalidated.clear();
  }

  // A one-colour bitmap put in as any change of picture would: the picture fires its change.
  void SetPicture(int w, int h, TColor color = RGB(255, 0, 0)) {
    TBitmap b(w, h);
    b.Canvas().Brush.Color = color;
    b.Canvas().FillRect({0, 0, w, h});
    vorn->Picture().SetGraphic(&b);
  }
  bool Opaque() const { return vorn->ControlStyle() & csOpaque; }
  // Asking also clears the record, so each call reports only what was invalidated since the one
  // before. Tests call it without using the result to forget earlier repaints.
  bool Repainted() {
    const bool any = !window->invalidated.empty();
    window->invalidated.clear();
    return any;
  }

  TempCurrentDir cwd;
  ShownForm ui;
  // Initialised from `ui`, so it has to stay declared after it.
  TestWindow* window = ui.window;
  TVornImageForm* vorn = nullptr;
};

TEST_F(VornTest, FreshControlHasTheDefaultsAndDrawsNothing) {
  // A second control without owner or parent, so that the values read are the constructor's and
  // not those the fixture has set.
  TVornImageForm fresh(nullptr);
  EXPECT_EQ(fresh.TransparentColor(), TColor(0));
  EXPECT_EQ(fresh.Tolerance(), 0);
  EXPECT_FALSE(fresh.MoveForm());
  EXPECT_FALSE(fresh.SolidControls());
  EXPECT_EQ(fresh.AutoRender(), arNone);
  EXPECT_EQ(fresh.Width(), 105);
  EXPECT_EQ(fresh.Height(), 105);
  EXPECT_EQ(fresh.Picture().Graphic(), nullptr);

  window->Paint();
  // The two points are the first and last pixel of the fixture's control, 10 + 43 - 1 = 52 and 20
  // + 25 - 1 = 44. Both show the form's own colour, so an empty control leaves its background
  // alone.
  EXPECT_EQ(window->PixelAt(10, 20), kFormPixel);
  EXPECT_EQ(window->PixelAt(52, 44), kFormPixel);
}

TEST_F(VornTest, SettersAndRenderOnlyStore) {
  // Rendering without a colour leaves every setting as the rows before it stored them, and the
  // window as it was.
  const auto untouched = [&] {
    // The values are what the earlier rows leave behind: the colour comes from the Render(Color)
    // row, which replaced clBtnFace, and the tolerance is stored as -7 without being raised to
    // zero.
    return vorn->TransparentColor() == TColor(10040064) && vorn->Tolerance() == -7 &&
           vorn->MoveForm() && vorn->SolidControls() && vorn->AutoRender() == arCenter &&
           window->clientWidth == 300 && window->clientHeight == 200 && window->visible &&
           window->updates == 0;
  };
  const struct {
    const char* name;
    std::function<void()> act;
    std::function<bool()> stored;
  } cases[] = {
      {"TransparentColor", [&] { vorn->SetTransparentColor(clBtnFace); },
       [&] { return vorn->TransparentColor() == clBtnFace; }},
      {"Tolerance", [&] { vorn->SetTolerance(-7); }, [&] { return vorn->Tolerance() == -7; }},
      {"MoveForm", [&] { vorn->SetMoveForm(true); }, [&] { return vorn->MoveForm(); }},
      {"SolidControls", [&] { vorn->SetSolidControls(true); },
       [&] { return vorn->SolidControls(); }},
      {"AutoRender", [&] { vorn->SetAutoRender(arCenter); },
       [&] { return vorn->AutoRender() == arCenter; }},
      {"Render(Color)", [&] { vorn->Render(TColor(10040064)); },
       [&] { return vorn->TransparentColor() == TColor(10040064); }},
      {"Render()", [&] { vorn->Render(); }, untouched},
      {"Render(X, Y)", [&] { vorn->Render(3, 4); }, untouched},
  };
  // The rows build on one another and must keep their order, since the last two check everything
  // stored before them. After each one the control must have asked for no repaint and kept its
  // bounds.
  for (const auto& c : cases) {
    c.act();
    EXPECT_TRUE(c.stored()) << c.name;
    EXPECT_FALSE(Repainted()) << c.name;
    EXPECT_EQ(vorn->BoundsRect(), (TRect{10, 20, 53, 45})) << c.name;
  }
}

// A new picture does not resize the control even with AutoSize on. The size is worked out only
// when something else touches the bounds or Stretch, and each row tries one such occasion.
TEST_F(VornTest, AutoSizeCatchesUpWhenTheBoundsAreSetOrStretchChanges) {
  const struct {
    const char* name;
    std::function<void()> catchUp;
  } cases[] = {
      {"width set to its own value", [&] { vorn->SetWidth(43); }},
      {"width set to another", [&] { vorn->SetWidth(7); }},
      {"Stretch changed", [&] { vorn->SetStretch(true); }},
  };
  for (const auto& c : cases) {
    // Every row needs a control that has not caught up yet, so the one used by the row before is
    // replaced.
    delete vorn;
    vorn = new TVornImageForm(ui.form);
    vorn->SetParent(ui.form);
    vorn->SetBounds(10, 20, 43, 25);
    // As a description sets it: switched on while loading, so the size is not asked yet.
    vorn->BeginLoading();
    vorn->SetAutoSize(true);
    vorn->EndLoading();
    window->invalidated.clear();
    SetPicture(100, 50);
    // The picture is 100 by 50 and AutoSize is on, yet the control is still 43 by 25.
    EXPECT_EQ(vorn->BoundsRect(), (TRect{10, 20, 53, 45})) << c.name;
    EXPECT_FALSE(Repainted()) << c.name;
    c.catchUp();
    // The picture's size wins over the width passed in: 10 + 100 = 110 and 20 + 50 = 70, whether
    // the width was set to 43 or to 7. Setting the width it already has is therefore not skipped
    // as a change of nothing.
    EXPECT_EQ(vorn->BoundsRect(), (TRect{10, 20, 110, 70})) << c.name;
  }
}

TEST_F(VornTest, OpacityAndRepaintFollowOnlyAPlacementSetting) {
  SetPicture(20, 10);
  // A covering picture alone does not make the control opaque, nor is it repainted.
  EXPECT_FALSE(Opaque());
  EXPECT_FALSE(Repainted());
  // The new picture is drawn the next time the control is painted for another reason.
  window->Paint();
  // The picture is 20 wide and starts at 10, so it fills columns 10 to 29 and column 30 still
  // shows the form.
  EXPECT_EQ(window->PixelAt(10, 20), 0xFF0000u);
  EXPECT_EQ(window->PixelAt(30, 20), kFormPixel);

  vorn->SetStretch(true);
  // Opacity is worked out when Stretch changes, and the same change asks for the repaint that the
  // new picture did not.
  EXPECT_TRUE(Opaque());
  EXPECT_TRUE(Repainted());
  window->Paint();
  EXPECT_EQ(window->PixelAt(52, 44), 0xFF0000u) << "stretched over the whole control";

  vorn->SetStretch(true);
  EXPECT_FALSE(Repainted()) << "the stored value changes nothing";

  // Replacing the picture afterwards neither recomputes opacity nor repaints, and the graphic
  // does not take the control's Transparent setting.
  vorn->SetTransparent(true);
  EXPECT_FALSE(Opaque());
  // Drops the repaint that the Transparent setting may have asked for, so the later check sees
  // only what the picture does.
  Repainted();
  SetPicture(20, 10, RGB(0, 0, 255));
  EXPECT_FALSE(vorn->Picture().Graphic()->Transparent());
  vorn->Picture().SetGraphic(nullptr);
  // This setting is what makes the control look at its picture again, and it finds none.
  vorn->SetTransparent(false);
  EXPECT_FALSE(Opaque()) << "an empty picture is not opaque once a setting catches up";
  Repainted();
  SetPicture(20, 10);
  // Stretch is on, Transparent is off and a picture is there, the same state that was opaque
  // further up. It is not opaque now because no setting has changed since the picture came in.
  EXPECT_FALSE(Opaque());
  EXPECT_FALSE(Repainted());
}

TEST_F(VornTest, PictureChangeMakesNoPaletteCheck) {
  WriteBmp("palette.bmp", 4, 4, RGB(1, 2, 3), 8);
  // Taken before loading, so that any message the picture change posts would show as a difference.
  const int posted = ui.backend.postedMessages;
  vorn->Picture().LoadFromFile("palette.bmp");
  // The flag is still set after loading, so nothing has dealt with the palette.
  EXPECT_TRUE(vorn->Picture().Graphic()->PaletteModified());
  EXPECT_EQ(ui.backend.postedMessages, posted);
  // Runs whatever is waiting, so that a check put off until later would be counted as well.
  ui.backend.Pump();
  EXPECT_EQ(window->paletteQueries, 0);
}

// MoveForm is only a stored setting: dragging with it on moves neither the window, the form nor
// the control.
TEST_F(VornTest, LeftPressWithMoveFormRaisesTheEventsAndMovesNothing) {
  vorn->SetMoveForm(true);
  std::vector<std::string> events;
  vorn->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
    events.push_back("down");
  };
  vorn->OnMouseMove = [&](TObject*, TShiftState, int, int) { events.push_back("move"); };
  vorn->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { events.push_back("up"); };
  vorn->OnClick = [&](TObject*) { events.push_back("click"); };
  const int left = window->left, top = window->top, formLeft = ui.form->Left();
  // The press at (15, 25) is inside the control and the release at (150, 120) is outside. The move
  // and the release still reach the control, but no click is raised because the button came up
  // elsewhere.
  window->MouseDown(15, 25);
  window->MouseMove(150, 120);
  window->MouseUp(150, 120);
  EXPECT_EQ(events, (std::vector<std::string>{"down", "move", "up"}));
  EXPECT_EQ(window->left, left);
  EXPECT_EQ(window->top, top);
  EXPECT_EQ(ui.form->Left(), formLeft);
  EXPECT_EQ(vorn->BoundsRect(), (TRect{10, 20, 53, 45}));
}

TEST_F(VornTest, DescriptionAlwaysStoresTheFiveSettings) {
  const TClassRegistry classes = SkinClasses();
  TForm root(nullptr);
  ReadDescription(root,
                  "object F: TForm\n"
                  "  object v: TVornImageForm\n"
                  "    Width = 43\n"
                  "    Stretch = True\n"
                  "    TransparentColor = clBlack\n"
                  "    Tolerance = 5\n"
                  "    MoveForm = False\n"
                  "    SolidControls = False\n"
                  "    AutoRender = arTopRight\n"
                  "  end\n"
                  "end\n",
                  "vorn", classes);
  auto* v = dynamic_cast<TVornImageForm*>(root.FindComponent("v"));
  // The pointer is null when the component is missing or of another class, and the lines below
  // would then dereference it.
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(v->Stretch()) << "the image control's own settings are read too";
  EXPECT_EQ(v->Tolerance(), 5);
  EXPECT_EQ(v->AutoRender(), arTopRight);

  // These are the values a fresh control starts with, so a writer that leaves out defaults would
  // drop them. All five settings must be written even so.
  v->SetTolerance(0);
  v->SetAutoRender(arNone);
  std::vector<std::string> names;
  const TObjectDesc written = WriteDescription(root, "TForm", classes);
  for (const auto& p : written.children.at(0).properties) names.push_back(p.name);
  // Stretch is in this list for another reason: it was read as True and so differs from its
  // default.
  for (const char* always :
       {"TransparentColor", "Tolerance", "MoveForm", "SolidControls", "AutoRender", "Stretch"})
    EXPECT_NE(std::find(names.begin(), names.end(), always), names.end()) << always;
  // The description did not mention these four, so they still have their defaults and are left
  // out.
  for (const char* left_out : {"Center", "Proportional", "Transparent", "AutoSize"})
    EXPECT_EQ(std::find(names.begin(), names.end(), left_out), names.end()) << left_out;
}

}  // namespace
