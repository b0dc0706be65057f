// The hidden skin of the main window: the caption bar and the banner strip as the description
// builds them, and what they would do if they were shown.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/application.h"
#include "platform/testing/test_backend.h"
#include "window/Unit1.h"

namespace {

namespace fs = std::filesystem;

// Runs a test in a fresh current directory, where the close button looks for its state pictures.
class InTempDir {
 public:
  InTempDir() : old_(fs::current_path()) {
    char tmpl[] = "/tmp/skin-test-XXXXXX";
    dir_ = mkdtemp(tmpl);
    fs::current_path(dir_);
  }
  ~InTempDir() {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }

 private:
  fs::path old_, dir_;
};

// A plain 24-bit bitmap of one colour.
void WriteBmp(const std::string& name, int w, int h) {
  const int stride = (w * 3 + 3) & ~3;
  const int size = 54 + stride * h;
  std::string b(size, '\0');
  auto put = [&](int at, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  b[0] = 'B', b[1] = 'M';
  put(2, size, 4), put(10, 54, 4), put(14, 40, 4), put(18, w, 4), put(22, h, 4);
  put(26, 1, 2), put(28, 24, 2), put(34, stride * h, 4);
  for (int i = 54; i < size; ++i) b[i] = '\x40';
  std::ofstream(name, std::ios::binary) << b;
}

struct Window {
  TestBackend backend;
  const TClassRegistry classes = WindowClasses();
  TApplication app{backend, {"manual-viewer"}, &classes};
  TForm1* form = nullptr;
  Window() {
    app.SetTitle("User's Manual");
    app.CreateForm(form);
  }
  TestWindow& ShowStrips() {
    form->Panel_Top->SetVisible(true);
    form->Panel2->SetVisible(true);
    form->Show();
    return *backend.LastWindow();
  }
};

TEST(Skin, StripsAreBuiltHiddenWithTheirPicturesAndTakeNoRoom) {
  Window w;
  EXPECT_FALSE(w.form->Panel_Top->Visible());
  EXPECT_FALSE(w.form->Panel2->Visible());
  EXPECT_EQ(w.form->Panel1->BoundsRect(), Bounds(0, 0, 944, 692));
  EXPECT_EQ(w.form->btn_Close->Picture().Width(), 18);
  EXPECT_EQ(w.form->btn_Close->Picture().Height(), 20);
  EXPECT_EQ(w.form->btn_Close->Cursor(), TCursor::crHandPoint);
  EXPECT_EQ(w.form->Vornimg_caption_R->Picture().Width(), 43);
  EXPECT_EQ(w.form->Vornimg_caption_L->Picture().Width(), 40);
  EXPECT_EQ(w.form->img_Caption_M->Picture().Width(), 40);
  EXPECT_EQ(w.form->VornImg_Caption_M->Picture().Width(), 0);
  EXPECT_EQ(w.form->img_left->Picture().Width(), 490);
  EXPECT_EQ(w.form->img_right->Picture().Width(), 165);
  EXPECT_EQ(w.form->lbl_Caption->Caption(), "");
  EXPECT_EQ(w.form->lbl_Caption->Font().Name, "Iran System");
  EXPECT_TRUE(w.form->VornImg_Caption_M->MoveForm());
}

TEST(Skin, ShownStripsStackAndTheCaptionBarWidensOnlyInTheMiddle) {
  Window w;
  TestWindow& tw = w.ShowStrips();
  EXPECT_EQ(w.form->Panel_Top->BoundsRect(), Bounds(0, 0, 944, 25));
  EXPECT_EQ(w.form->Panel2->BoundsRect(), Bounds(0, 25, 944, 36));
  EXPECT_EQ(w.form->Panel1->BoundsRect(), Bounds(0, 61, 944, 631));
  for (int width : {944, 1200, 600}) {
    tw.Resize(width, 692);
    EXPECT_EQ(w.form->Panel_Top_L->BoundsRect(), Bounds(0, 0, 40, 25));
    EXPECT_EQ(w.form->Panel_Top_R->BoundsRect(), Bounds(width - 43, 0, 43, 25));
    EXPECT_EQ(w.form->Panel_Top_M->BoundsRect(), Bounds(40, 0, width - 83, 25));
    EXPECT_EQ(w.form->img_Caption_M->BoundsRect(), Bounds(0, 0, width - 83, 25));
    EXPECT_EQ(w.form->VornImg_Caption_M->BoundsRect(), Bounds(0, 0, width - 83, 25));
    // The label keeps its margins, anchored on both sides.
    EXPECT_EQ(w.form->lbl_Caption->Width(), 852 + (width - 944));
    EXPECT_EQ(w.form->img_left->BoundsRect(), Bounds(0, 0, 490, 36));
    EXPECT_EQ(w.form->img_right->BoundsRect(), Bounds(width - 165, 0, 165, 36));
  }
}

TEST(Skin, BannerMeetsTheStripColourBetweenItsPictures) {
  Window w;
  TestWindow& tw = w.ShowStrips();
  tw.Resize(1200, 692);
  tw.Paint();
  // The strip's own colour shows between the two pictures, and both pictures' facing edges
  // carry the same colour, so there is no seam.
  for (int x : {489, 490, 700, 1034, 1035}) EXPECT_EQ(tw.PixelAt(x, 25 + 18), 0x003399u) << x;
}

TEST(Skin, CloseButtonEndsTheProgramAsEscapeDoes) {
  Window w;
  TestWindow& tw = w.ShowStrips();
  // btn_Close sits at 18, 3 inside the right end piece, which is 43 pixels from the right edge.
  tw.MouseMove(944 - 43 + 25, 10);
  EXPECT_EQ(tw.cursor, TCursor::crHandPoint);
  tw.Click(944 - 43 + 25, 10);
  EXPECT_EQ(w.backend.quitRequests, 1);
}

TEST(Skin, CloseButtonPictureFollowsTheStatePictureFiles) {
  InTempDir dir;
  WriteBmp("res.close.over.bmp", 11, 12);
  WriteBmp("res.close.down.bmp", 13, 14);
  WriteBmp("res.close.bmp", 15, 16);
  Window w;
  // The stored close glyph replaces what construction loaded from the current directory.
  EXPECT_EQ(w.form->btn_Close->Picture().Width(), 18);
  TestWindow& tw = w.ShowStrips();
  const int x = 944 - 43 + 25, y = 10;
  tw.MouseMove(x, y);
  EXPECT_EQ(w.form->btn_Close->Picture().Width(), 11);
  tw.MouseDown(x, y);
  EXPECT_EQ(w.form->btn_Close->Picture().Width(), 13);
  tw.MouseUp(x, y);
  EXPECT_EQ(w.form->btn_Close->Picture().Width(), 15);
  EXPECT_EQ(w.backend.quitRequests, 1);
}

TEST(Skin, DragOnTheMiddleAreaReachesThePicturelessImageOnTopAndMovesNothing) {
  Window w;
  TestWindow& tw = w.ShowStrips();
  const int left = tw.left, top = tw.top;
  std::vector<std::string> seen;
  w.form->VornImg_Caption_M->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
    seen.push_back("down");
  };
  w.form->VornImg_Caption_M->OnMouseMove = [&](TObject*, TShiftState, int, int) {
    seen.push_back("move");
  };
  w.form->img_Caption_M->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
    seen.push_back("wrong control");
  };
  tw.MouseDown(400, 12);
  tw.MouseMove(450, 14, ssLeft);
  tw.MouseMove(700, 200, ssLeft);
  tw.MouseUp(700, 200);
  EXPECT_EQ(seen, (std::vector<std::string>{"down", "move", "move"}));
  EXPECT_EQ(tw.left, left);
  EXPECT_EQ(tw.top, top);
  EXPECT_EQ(w.backend.quitRequests, 0);
}

}  // namespace
