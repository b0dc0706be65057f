// The skin's picture button on the recording backend, with small state picture files in a
// temporary current directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "controls/organicShapeButton.h"
#include "platform/core/class_registry.h"
#include "platform/core/description_reader.h"
#include "platform/core/description_writer.h"
#include "platform/core/exceptions.h"
#include "platform/core/graphics/canvas.h"
#include "tests/unit/skin_fixtures.h"

namespace {

using namespace skin_test;

// The three state colours and the own colour all differ, so a single pixel tells which file, or no
// file at all, supplied the picture.
constexpr TColor kNormal = RGB(200, 0, 0);
constexpr TColor kOver = RGB(0, 200, 0);
constexpr TColor kDown = RGB(0, 0, 200);
constexpr TColor kOwn = RGB(90, 90, 90);  // a picture set in code, no state file

// Shared ground for the tests. The button looks up its state pictures by bare name in the current
// directory, so each test decides what the button finds by what it writes there before making one.
class ButtonTest : public ::testing::Test {
 protected:
  // The members are already built when this body runs, so it drops the repaints recorded while the
  // form was being shown.
  ButtonTest() { window->invalidated.clear(); }

  // A button at (20, 30), 50 x 40 unless the state files resize it.
  TOrganicShapeButton* MakeButton() {
    // The constructor itself looks for the normal state file, so files that a test wants seen at
    // that point must be written before this call. The form owns the button and frees it unless
    // the test deletes it first.
    auto* b = new TOrganicShapeButton(ui.form);
    b->SetParent(ui.form);
    b->SetBounds(20, 30, 50, 40);
    return b;
  }
  // Each file has its own size as well as its own colour, which lets the auto-size test recognise
  // a picture by the button's bounds.
  static void WriteStateFiles() {
    WriteBmp(kNormalStatePicture, 30, 20, kNormal);
    WriteBmp(kOverStatePicture, 40, 25, kOver);
    WriteBmp(kDownStatePicture, 16, 16, kDown);
  }
  // The colour of the shown picture, or clNone while it is empty.
  static TColor Shown(const TOrganicShapeButton& b) {
    // The pictures used with this helper are filled with one colour, so the top-left pixel stands
    // for the whole. A picture without a bitmap gives a null pointer here and counts as empty.
    const TBitmap* bitmap = b.Picture().Bitmap();
    return bitmap && !bitmap->Empty() ? bitmap->Pixel(0, 0) : clNone;
  }
  // Gives the button a picture that comes from no state file, so a later swap, or the lack of one,
  // shows. The bitmap is a local that is gone on return, so the colour read afterwards comes from
  // what the picture itself holds.
  static void SetOwnPicture(TOrganicShapeButton& b) {
    TBitmap own(8, 8);
    own.Canvas().Brush.Color = kOwn;
    own.Canvas().FillRect({0, 0, 8, 8});
    b.Picture().SetGraphic(&own);
  }

  // Members are built in this order: the temporary directory is current before the form exists,
  // and the window pointer is taken from a form that is already shown. Destruction runs the other
  // way, so the form goes before the directory.
  TempCurrentDir cwd;
  ShownForm ui;
  TestWindow* window = ui.window;
};

TEST_F(ButtonTest, ConstructionTakesTheNormalStatePictureWhenPresent) {
  WriteBmp(kNormalStatePicture, 30, 20, kNormal);
  auto* b = new TOrganicShapeButton(ui.form);
  b->SetParent(ui.form);
  // Only the left edge is set and the top stays 0, so the 30 x 20 picture covers columns 10 to 39
  // and rows 0 to 19 of the window.
  b->SetLeft(10);
  EXPECT_EQ(b->Width(), 105);
  EXPECT_EQ(b->Height(), 105);
  EXPECT_EQ(Shown(*b), kNormal);
  // Drawn at its natural size at the top-left corner; the rest of the button shows the form.
  EXPECT_EQ(b->DestRect(), (TRect{0, 0, 30, 20}));
  // A 30 x 20 picture leaves most of the 105 x 105 button uncovered, so the control must not claim
  // to be opaque; otherwise the form behind it could be left unpainted.
  EXPECT_FALSE(b->ControlStyle() & csOpaque);
  window->Paint();
  // Column 39, row 19 is the picture's last pixel, and red 200 is 0xC8 in the top byte. The next
  // two checks step one pixel right and one pixel down, which is already the form.
  EXPECT_EQ(window->PixelAt(10 + 29, 19), 0xC80000u);
  EXPECT_EQ(window->PixelAt(10 + 30, 19), kFormPixel);
  EXPECT_EQ(window->PixelAt(10 + 29, 20), kFormPixel);
  b->SetCenter(true);
  // Centring halves the spare room and rounds down: (105 - 30) / 2 gives 37 and (105 - 20) / 2
  // gives 42; adding 30 and 20 gives the right and bottom edges.
  EXPECT_EQ(b->DestRect(), (TRect{37, 42, 67, 62}));
  EXPECT_TRUE(ui.backend.messageBoxes.empty());
}

TEST_F(ButtonTest, PictureFollowsThePointerThroughTheStateFiles) {
  WriteStateFiles();
  TOrganicShapeButton* b = MakeButton();
  SetOwnPicture(*b);
  // The steps run in order on one button, each starting from the picture the last one left. A move
  // shows the over picture even while the button is held, and a release shows the normal one
  // although the pointer is still inside.
  const struct {
    const char* step;
    std::function<void()> act;
    TColor shown;
  } steps[] = {
      {"move over", [&] { window->MouseMove(25, 35); }, kOver},
      {"press", [&] { window->MouseDown(25, 35); }, kDown},
      {"move while held", [&] { window->MouseMove(26, 35); }, kOver},
      {"release", [&] { window->MouseUp(26, 35); }, kNormal},
      {"move again", [&] { window->MouseMove(27, 36); }, kOver},
      {"leave", [&] { window->MouseMove(200, 150); }, kNormal},
      {"back in", [&] { window->MouseMove(27, 36); }, kOver},
      {"leave the window", [&] { window->MouseLeave(); }, kNormal},
  };
  for (const auto& s : steps) {
    // Cleared before each step, so a repaint from an earlier step cannot satisfy this step's
    // check.
    window->invalidated.clear();
    s.act();
    EXPECT_EQ(Shown(*b), s.shown) << s.step;
    EXPECT_FALSE(window->invalidated.empty()) << s.step << ": the swap repaints";
  }
  EXPECT_TRUE(ui.backend.messageBoxes.empty());
}

TEST_F(ButtonTest, LeftPressCapturesUntilTheReleaseWhichClicksOnlyInside) {
  WriteStateFiles();
  // The button spans columns 20 to 69 and rows 30 to 69, so (30, 40) is inside and (250, 180) is
  // not. Only the release point decides on the click: both cases wander outside first. The click
  // comes before the up event.
  const struct {
    int releaseX, releaseY;
    std::vector<std::string> events;
  } cases[] = {
      {30, 40, {"down", "move", "click", "up"}},
      {250, 180, {"down", "move", "up"}},
  };
  for (const auto& c : cases) {
    TOrganicShapeButton* b = MakeButton();
    std::vector<std::string> events;
    b->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
      events.push_back("down");
    };
    b->OnMouseMove = [&](TObject*, TShiftState, int, int) { events.push_back("move"); };
    b->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { events.push_back("up"); };
    b->OnClick = [&](TObject*) { events.push_back("click"); };

    window->MouseDown(25, 35);
    EXPECT_EQ(ui.form->MouseCapture(), b);
    EXPECT_EQ(Shown(*b), kDown);
    // Far outside the button the move still reaches it, and the down picture is gone.
    window->MouseMove(280, 190);
    EXPECT_EQ(Shown(*b), kOver);
    window->MouseUp(c.releaseX, c.releaseY);
    EXPECT_FALSE(ui.form->MouseCapture());
    EXPECT_EQ(Shown(*b), kNormal);
    EXPECT_EQ(events, c.events) << "released at " << c.releaseX << "," << c.releaseY;
    // The handlers refer to this round's event list, so the button has to go before the list does.
    delete b;
  }
}

TEST_F(ButtonTest, RightAndMiddlePressesTakeNoCapture) {
  WriteStateFiles();
  for (TMouseButton button : {TMouseButton::mbRight, TMouseButton::mbMiddle}) {
    TOrganicShapeButton* b = MakeButton();
    int moves = 0, clicks = 0, ups = 0;
    b->OnMouseMove = [&](TObject*, TShiftState, int, int) { ++moves; };
    b->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { ++ups; };
    b->OnClick = [&](TObject*) { ++clicks; };
    // This is the one move counted below. The later move to (250, 180) is off the button, and
    // without capture nothing redirects it or the release there.
    window->MouseMove(25, 35);
    window->MouseDown(25, 35, button);
    EXPECT_FALSE(ui.form->MouseCapture());
    EXPECT_EQ(Shown(*b), kDown) << "every button loads the down picture";
    window->MouseMove(250, 180);
    window->MouseUp(250, 180, button);
    EXPECT_EQ(moves, 1) << "no move reaches the button once the pointer is off it";
    EXPECT_EQ(ups, 0);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(Shown(*b), kNormal) << "leaving brings the normal picture back";
    delete b;
  }
}

TEST_F(ButtonTest, AutoSizeTakesEachStatePicturesSize) {
  WriteStateFiles();
  TOrganicShapeButton* b = MakeButton();
  // The button starts at the normal picture's 30 x 20. The pointer stays 5 pixels in from its
  // corner, which is inside even the 16 x 16 down picture, so the release still lands on the
  // button after it shrinks.
  b->SetAutoSize(true);
  const struct {
    std::function<void()> act;
    int w, h;
  } steps[] = {
      {[&] { window->MouseMove(25, 35); }, 40, 25},
      {[&] { window->MouseDown(25, 35); }, 16, 16},
      {[&] { window->MouseUp(25, 35); }, 30, 20},
      {[&] { window->MouseLeave(); }, 30, 20},
  };
  for (const auto& s : steps) {
    s.act();
    EXPECT_EQ(b->Left(), 20);
    EXPECT_EQ(b->Top(), 30);
    EXPECT_EQ(b->Width(), s.w);
    EXPECT_EQ(b->Height(), s.h);
  }
}

TEST_F(ButtonTest, EventsFireWithoutStateFilesAndThePictureStays) {
  TOrganicShapeButton* b = MakeButton();
  SetOwnPicture(*b);
  // The cursor is the button's own setting: the window should take it while the pointer is over
  // the button and fall back to the default once it is off.
  b->SetCursor(TCursor::crHandPoint);
  std::vector<std::string> events;
  b->OnMouseEnter = [&](TObject*) { events.push_back("enter"); };
  b->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) {
    // Positions are relative to the button: 25 - 20 and 35 - 30 give the 5,5 expected below.
    events.push_back("down " + std::to_string(x) + "," + std::to_string(y));
  };
  b->OnMouseMove = [&](TObject*, TShiftState, int, int) { events.push_back("move"); };
  b->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { events.push_back("up"); };
  b->OnClick = [&](TObject*) { events.push_back("click"); };
  b->OnMouseLeave = [&](TObject*) { events.push_back("leave"); };

  window->MouseMove(25, 35);
  EXPECT_EQ(window->cursor, TCursor::crHandPoint);
  window->MouseDown(25, 35);
  window->MouseUp(25, 35);
  window->MouseMove(200, 150);
  EXPECT_EQ(window->cursor, TCursor::crDefault);
  // Entering is reported before the move that caused it, and moving away brings a leave but no
  // further move. With no state files to load, the handlers still run and the picture is left
  // alone.
  EXPECT_EQ(events,
            (std::vector<std::string>{"enter", "move", "down 5,5", "click", "up", "leave"}));
  EXPECT_EQ(Shown(*b), kOwn);
}

TEST_F(ButtonTest, PaletteIsTheGraphicsOne) {
  TOrganicShapeButton* b = MakeButton();
  EXPECT_TRUE(b->GetPalette().empty());
  WriteBmp("palette.bmp", 4, 4, kNormal, 8);
  b->Picture().LoadFromFile("palette.bmp");
  // Fatal on a wrong size, because the next line indexes the first entry.
  ASSERT_EQ(b->GetPalette().size(), 2u);
  EXPECT_EQ(b->GetPalette()[0], (TPaletteEntry{200, 0, 0}));
}

TEST_F(ButtonTest, InputGoesToTheTopmostVisibleEnabledButton) {
  WriteStateFiles();
  TOrganicShapeButton* lower = MakeButton();
  TOrganicShapeButton* upper = MakeButton();  // a later sibling, above the first
  const struct {
    const char* name;
    std::function<void()> arrange;
    TOrganicShapeButton* pressed;
  } cases[] = {
      {"later sibling above", [] {}, upper},
      {"disabled one is passed over", [&] { upper->SetEnabled(false); }, lower},
      {"hidden one is passed over", [&] { upper->SetVisible(false); }, lower},
  };
  for (const auto& c : cases) {
    // Both flags are put back first, because the arrangements only switch things off and would
    // otherwise pile up from case to case.
    upper->SetEnabled(true);
    upper->SetVisible(true);
    c.arrange();
    window->MouseMove(200, 150);  // off both, so no leave swaps a picture during the press
    SetOwnPicture(*lower);
    SetOwnPicture(*upper);
    window->MouseDown(25, 35);
    window->MouseUp(25, 35, TMouseButton::mbRight);  // a release that leaves no picture behind
    window->MouseUp(25, 35);
    // The press alone would leave the down picture, so the normal one shows that press and release
    // both reached this button. The other must still hold the picture set in code, which shows
    // that it got neither.
    EXPECT_EQ(Shown(*c.pressed), kNormal) << c.name;
    EXPECT_EQ(Shown(c.pressed == upper ? *lower : *upper), kOwn) << c.name;
  }
}

TEST_F(ButtonTest, DamagedStateFileIsReportedOncePerEventAndThePictureStays) {
  // Only the over file exists, so construction finds no normal file and reports nothing; the
  // messages counted below come from the two moves alone.
  WriteDamaged(kOverStatePicture);
  TOrganicShapeButton* b = MakeButton();
  SetOwnPicture(*b);
  window->MouseMove(25, 35);
  window->MouseMove(26, 35);
  // Two moves give two messages: a failed load is not remembered, and the next event tries the
  // file again.
  ASSERT_EQ(ui.backend.messageBoxes.size(), 2u);
  EXPECT_EQ(ui.backend.messageBoxes[0].Caption, "Skin");
  EXPECT_EQ(ui.backend.messageBoxes[0].Icon, TMsgDlgType::mtError);
  EXPECT_NE(ui.backend.messageBoxes[0].Text.find(kOverStatePicture), std::string::npos)
      << ui.backend.messageBoxes[0].Text;
  EXPECT_EQ(Shown(*b), kOwn);
}

// State file names that lead to something other than a regular file. A directory counts as no
// file. A FIFO, a device or a socket exists but is no bitmap: each event that looks for it reports
// it, and it is never opened, so a FIFO cannot hold the button up waiting for a writer.
enum class NotAFile { Directory, Fifo, Device, Socket };

struct NotAFileCase {
  const char* what;
  NotAFile kind;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes.
void PrintTo(const NotAFileCase& c, std::ostream* os) { *os << c.what; }

// Adds a parameter to the button fixture through the separate interface class, so the plain tests
// can go on using ButtonTest without one.
class StateFileNotRegular : public ButtonTest, public ::testing::WithParamInterface<NotAFileCase> {
 protected:
  // Returns void because the fatal assertions inside need it; a failing one leaves this function
  // only, and the calling test carries on.
  static void Make(const char* name, NotAFile kind) {
    switch (kind) {
      case NotAFile::Directory:
        std::filesystem::create_directory(name);
        break;
      case NotAFile::Fifo:
        ASSERT_EQ(::mkfifo(name, 0600), 0);
        break;
      case NotAFile::Device:
        // Endless to read, so a reader that tried would never finish.
        std::filesystem::create_symlink("/dev/zero", name);
        break;
      case NotAFile::Socket: {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        // Zeroed first and then filled with at most one byte less than the array holds, so the
        // path always ends in a null byte.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, name, sizeof address.sun_path - 1);
        // Binding to a path creates the entry in the current directory, and closing the descriptor
        // does not remove it, so the name is still there when the button looks.
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
        break;
      }
    }
  }
};

TEST_P(StateFileNotRegular, IsNeverOpenedAndADirectoryIsNoFile) {
  const NotAFile kind = GetParam().kind;
  for (const char* name : {kNormalStatePicture, kOverStatePicture, kDownStatePicture})
    Make(name, kind);
  // A reader opening a FIFO shows as a reader to a writer that does not wait; the watcher notes
  // that and lets a blocked open go on, so a fault fails the test instead of hanging it.
  std::atomic<bool> done{false}, opened{false};
  // Runs beside the test until done is set. It uses the locals by reference, so it must be joined
  // before they go out of scope. The checks made while it runs are non-fatal ones: returning early
  // with the thread unjoined would end the whole program.
  std::thread watcher([&] {
    while (!done) {
      for (const char* name : {kNormalStatePicture, kOverStatePicture, kDownStatePicture}) {
        // Opening a FIFO for writing without waiting fails while nobody has it open for reading,
        // so a valid descriptor means that a reader is there. For the other kinds nothing is
        // opened and the watcher idles.
        const int fd = kind == NotAFile::Fifo ? ::open(name, O_WRONLY | O_NONBLOCK) : -1;
        if (fd >= 0) opened = true, ::close(fd);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });

  TOrganicShapeButton* b = MakeButton();
  EXPECT_EQ(b->Picture().Graphic(), nullptr);
  SetOwnPicture(*b);
  window->MouseMove(25, 35);
  window->MouseDown(25, 35);
  window->MouseUp(25, 35);
  // Set before joining, or the watcher's loop would never end; the result is read only after the
  // join.
  done = true;
  watcher.join();
  EXPECT_FALSE(opened);
  EXPECT_EQ(Shown(*b), kOwn);
  if (kind == NotAFile::Directory) {
    EXPECT_TRUE(ui.backend.messageBoxes.empty());
    return;
  }
  // Construction, move, press and release each looked for their file once.
  const char* expected[] = {kNormalStatePicture, kOverStatePicture, kDownStatePicture,
                            kNormalStatePicture};
  ASSERT_EQ(ui.backend.messageBoxes.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    const std::string& text = ui.backend.messageBoxes[i].Text;
    // The quotes are part of the search, so the message must give exactly this name, and in the
    // order in which the events looked for their files.
    EXPECT_NE(text.find("\"" + std::string(expected[i]) + "\""), std::string::npos) << text;
    EXPECT_NE(text.find("not a regular file"), std::string::npos) << text;
  }
}

// The last argument builds the test names from the case names, which therefore have to be unique
// and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Kinds, StateFileNotRegular,
                         ::testing::Values(NotAFileCase{"directory", NotAFile::Directory},
                                           NotAFileCase{"fifo", NotAFile::Fifo},
                                           NotAFileCase{"device", NotAFile::Device},
                                           NotAFileCase{"socket", NotAFile::Socket}),
                         [](const auto& info) { return std::string(info.param.what); });

// The description a window would give a button: its picture, bitmaps and stored settings.
constexpr const char* kButtonDescription =
    "object F: TForm\n"
    "  object btn: TOrganicShapeButton\n"
    "    Left = 5\n"
    "    Top = 6\n"
    "    Width = 24\n"
    "    Height = 24\n"
    "    Cursor = crHandPoint\n"
    "    Picture.Data = asset('glyph.bmp')\n"
    "    Transparent = True\n"
    "    Mask.Data = asset('mask.bmp')\n"
    "    PressedBmp.Data = asset('pressed.bmp')\n"
    "    Color = clBtnFace\n"
    "    InvisibleColor = 16711935\n"
    "    WordWrap = False\n"
    "    Margin = 0\n"
    "    TabOrder = 0\n"
    "  end\n"
    "end\n";

// Serves the description's assets by name. The returned span owns nothing, so the bytes are
// static: built on the first call and valid from then on. An unknown name gives an empty span.
std::span<const unsigned char> DescriptionAsset(std::string_view name) {
  static const auto glyph = BmpBytes(24, 24, RGB(255, 255, 255), 8);
  static const auto mask = BmpBytes(24, 24, RGB(0, 0, 0), 8);
  static const auto pressed = BmpBytes(24, 24, RGB(128, 0, 0), 8);
  if (name == "glyph.bmp") return glyph;
  if (name == "mask.bmp") return mask;
  if (name == "pressed.bmp") return pressed;
  return {};
}

TEST_F(ButtonTest, DescriptionStoresItsSettingsAndItsPictureWins) {
  // Written before the description is read, so the button's constructor picks up this red picture
  // first and the stored one has to replace it.
  WriteBmp(kNormalStatePicture, 30, 20, kNormal);
  const TClassRegistry classes = SkinClasses();
  TForm root(nullptr);
  ReadDescription(root, kButtonDescription, "button", classes, DescriptionAsset);
  auto* b = dynamic_cast<TOrganicShapeButton*>(root.FindComponent("btn"));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Shown(*b), RGB(255, 255, 255)) << "the stored picture replaces res.close.bmp";
  EXPECT_EQ(b->Mask().Width(), 24);
  EXPECT_EQ(b->PressedBmp().Pixel(0, 0), RGB(128, 0, 0));
  EXPECT_TRUE(b->Picture().Graphic()->Transparent());
  EXPECT_EQ(b->Color(), clBtnFace);
  // The number is 0xFF00FF, full red and blue without green.
  EXPECT_EQ(b->InvisibleColor(), TColor(16711935));

  // Written back, every stored setting comes again; the ordinal ones at their default do not,
  // except those that declare none.
  const TObjectDesc out = WriteDescription(root, "TForm", classes);
  ASSERT_EQ(out.children.size(), 1u);
  std::vector<std::string> names;
  for (const auto& p : out.children[0].properties) names.push_back(p.name);
  for (const char* stored :
       {"Left", "Top", "Width", "Height", "Cursor", "Mask.Data", "Picture.Data", "PressedBmp.Data",
        "Transparent", "Color", "InvisibleColor", "WordWrap", "Margin", "TabOrder"})
    EXPECT_NE(std::find(names.begin(), names.end(), stored), names.end()) << stored;
  for (const char* left_out : {"Center", "Stretch", "Proportional", "IncrementalDisplay",
                               "AutoSize", "Align", "Enabled", "Visible"})
    EXPECT_EQ(std::find(names.begin(), names.end(), left_out), names.end()) << left_out;
  // Compares the whole button as text, so a value altered on the way through fails here even
  // though its name passed the checks above.
  EXPECT_EQ(FormatDescription(out.children[0]),
            FormatDescription(ParseDescription(kButtonDescription, "b").children[0]));
}

TEST_F(ButtonTest, DamagedNormalStateFileAtConstructionIsReportedOnceAndTheWindowOpens) {
  WriteDamaged(kNormalStatePicture);
  // Reported through the error handling of the form the button is made for: the application's.
  TForm root(nullptr, ui.app.FormEnvironment());
  {
    // Owned by the root but living on the stack: the block ends its life before the root's, so the
    // owner is not left holding it.
    TOrganicShapeButton inCode(&root);
    EXPECT_EQ(inCode.Picture().Graphic(), nullptr);
  }
  ASSERT_EQ(ui.backend.messageBoxes.size(), 1u);
  EXPECT_EQ(ui.backend.messageBoxes[0].Icon, TMsgDlgType::mtError);
  // Without a form that reports errors, whoever makes the button hears of it.
  EXPECT_THROW(TOrganicShapeButton{nullptr}, Exception);

  const TClassRegistry classes = SkinClasses();
  EXPECT_NO_THROW(ReadDescription(root, kButtonDescription, "button", classes, DescriptionAsset));
  // The count runs on from the first button: one message for that one and one for the button made
  // by the reader. The button made without an owner threw instead and added none.
  EXPECT_EQ(ui.backend.messageBoxes.size(), 2u);
  auto* b = dynamic_cast<TOrganicShapeButton*>(root.FindComponent("btn"));
  ASSERT_NE(b, nullptr);
  // The failed state file stops neither the constructor nor the reader, so the stored picture is
  // still applied afterwards.
  EXPECT_EQ(Shown(*b), RGB(255, 255, 255));
}

}  // namespace
