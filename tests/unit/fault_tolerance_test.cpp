// Faults the program survives on the recording backend: an exception from any handler, painting
// included; a state picture too large to open; and a long run of pointer events over the close
// button while its state files keep changing under it.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "controls/organicShapeButton.h"
#include "platform/core/exceptions.h"
#include "platform/core/graphics/canvas.h"
#include "tests/unit/skin_fixtures.h"

namespace {

using namespace skin_test;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizedHeap = true;
#else
constexpr bool kSanitizedHeap = false;
#endif

// Bytes the heap holds in use, and the process's resident set; both only grow with a leak.
std::int64_t HeapInUse() { return static_cast<std::int64_t>(mallinfo2().uordblks); }
std::int64_t ResidentBytes() {
  long pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return std::int64_t{resident} * sysconf(_SC_PAGESIZE);
}

// The colour of the shown picture, or clNone while it is empty.
TColor Shown(const TOrganicShapeButton& b) {
  const TBitmap* bitmap = b.Picture().Bitmap();
  return bitmap && !bitmap->Empty() ? bitmap->Pixel(0, 0) : clNone;
}

// --- an exception from any handler -----------------------------------------------------------

// A control whose painting and whose auto-size query (asked while its parent aligns it) fail on
// request.
class FailingControl : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;
  void Paint(TCanvas& canvas) override {
    if (failPaint) throw EInvalidOperation("Painting failed");
    TGraphicControl::Paint(canvas);
  }

 protected:
  bool CanAutoSize(int& newWidth, int& newHeight) override {
    if (failAutoSize) throw EInvalidOperation("Sizing failed");
    return TGraphicControl::CanAutoSize(newWidth, newHeight);
  }

 public:
  bool failPaint = false;
  bool failAutoSize = false;
};

// A shown form with one such control on it, 100 x 80 at (50, 50).
struct Scene {
  Scene() : control(new FailingControl(ui.form)) {
    control->SetParent(ui.form);
    control->SetBounds(50, 50, 100, 80);
  }
  ShownForm ui;
  FailingControl* control;
};

[[noreturn]] void Fail(const char* what) { throw EInvalidOperation(what); }

TEST(HandlerFault, ExceptionFromAnyHandlerReachesTheErrorBoxAndTheLoopGoesOn) {
  using Mouse = TMouseButton;
  struct Case {
    const char* name;
    std::function<void(Scene&)> arm;
    std::function<void(TestWindow&)> gesture;  // one whole gesture, ending off the control
  };
  const auto click = [](TestWindow& w) {
    w.MouseDown(60, 60), w.MouseUp(60, 60), w.MouseMove(5, 5);
  };
  const auto pass = [](TestWindow& w) { w.MouseMove(60, 60), w.MouseMove(5, 5); };
  const Case cases[] = {
      {"paint", [](Scene& s) { s.control->failPaint = true; }, [](TestWindow& w) { w.Paint(); }},
      {"key down",
       [](Scene& s) {
         s.ui.form->OnKeyDown = [](TObject*, std::uint16_t&, TShiftState) { Fail("K"); };
       },
       [](TestWindow& w) { w.PressKey('A'); }},
      {"key up",
       [](Scene& s) {
         s.ui.form->OnKeyUp = [](TObject*, std::uint16_t&, TShiftState) { Fail("K"); };
       },
       [](TestWindow& w) { w.host().HostKeyUp('A', 0); }},
      {"mouse enter", [](Scene& s) { s.control->OnMouseEnter = [](TObject*) { Fail("E"); }; },
       pass},
      {"mouse move",
       [](Scene& s) {
         s.control->OnMouseMove = [](TObject*, TShiftState, int, int) { Fail("M"); };
       },
       pass},
      {"mouse leave", [](Scene& s) { s.control->OnMouseLeave = [](TObject*) { Fail("L"); }; },
       [](TestWindow& w) { w.MouseMove(60, 60), w.MouseLeave(); }},
      {"mouse down",
       [](Scene& s) {
         s.control->OnMouseDown = [](TObject*, Mouse, TShiftState, int, int) { Fail("D"); };
       },
       click},
      {"mouse up",
       [](Scene& s) {
         s.control->OnMouseUp = [](TObject*, Mouse, TShiftState, int, int) { Fail("U"); };
       },
       click},
      {"click", [](Scene& s) { s.control->OnClick = [](TObject*) { Fail("C"); }; }, click},
      {"resize",
       [](Scene& s) {
         s.control->SetAlign(alClient);
         s.control->SetAutoSize(true);
         s.control->failAutoSize = true;
       },
       [](TestWindow& w) { w.Resize(w.clientWidth == 300 ? 320 : 300, 200); }},
  };
  for (const Case& c : cases) {
    Scene scene;
    c.arm(scene);
    TestBackend& backend = scene.ui.backend;
    // Twice through the loop, then the quit: the second gesture is only handled if the loop
    // carried on after the first failure.
    for (int i = 0; i < 2; ++i) backend.Queue([&] { c.gesture(*scene.ui.window); });
    backend.Queue([&] { scene.ui.app.Terminate(); });
    backend.RunLoop();
    EXPECT_TRUE(backend.loopEnded) << c.name;
    ASSERT_EQ(backend.messageBoxes.size(), 2u) << c.name;
    for (const auto& box : backend.messageBoxes) {
      EXPECT_EQ(box.Caption, "Skin") << c.name;
      EXPECT_EQ(box.Icon, TMsgDlgType::mtError) << c.name;
      EXPECT_EQ(box.Text.back(), '.') << c.name;
    }
  }
}

// --- a state picture too large to open ---------------------------------------------------------

// A valid 24-bit BMP of width x height whose pixels are a hole in the file: it takes no room on
// disk, and reading it would take gigabytes.
void WriteSparseBmp(const std::string& name, int width, int height) {
  const std::uint64_t stride = (std::uint64_t(width) * 3 + 3) / 4 * 4;
  const std::uint64_t size = 54 + stride * height;
  std::vector<unsigned char> b;
  auto put = [&](std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
  };
  b.push_back('B'), b.push_back('M');
  put(size, 4), put(0, 4), put(54, 4);
  put(40, 4), put(width, 4), put(height, 4), put(1, 2), put(24, 2), put(0, 4),
      put(stride * height, 4);
  put(2835, 4), put(2835, 4), put(0, 4), put(0, 4);
  WriteFile(name, b);
  std::filesystem::resize_file(name, size);
}

constexpr TColor kNormal = RGB(200, 0, 0);
constexpr TColor kOver = RGB(0, 200, 0);
constexpr TColor kDown = RGB(0, 0, 200);

TEST(HugeStatePicture, IsRefusedWithAClearErrorAndTheShownPictureStays) {
  TempCurrentDir cwd;
  ShownForm ui;
  const struct {
    const char* file;
    std::function<void(TestWindow&)> trigger;
  } cases[] = {
      {kOverStatePicture, [](TestWindow& w) { w.MouseMove(25, 35); }},
      {kDownStatePicture, [](TestWindow& w) { w.MouseDown(25, 35); }},
      {kNormalStatePicture, [](TestWindow& w) { w.MouseUp(25, 35); }},
  };
  WriteBmp(kNormalStatePicture, 30, 20, kNormal);
  WriteBmp(kOverStatePicture, 30, 20, kOver);
  WriteBmp(kDownStatePicture, 30, 20, kDown);
  auto* button = new TOrganicShapeButton(ui.form);
  button->SetParent(ui.form);
  button->SetBounds(20, 30, 50, 40);
  for (const auto& c : cases) {
    WriteSparseBmp(c.file, 30000, 30000);
    ui.backend.messageBoxes.clear();
    const TColor before = Shown(*button);
    const std::int64_t resident = ResidentBytes();
    c.trigger(*ui.window);
    EXPECT_LT(ResidentBytes() - resident, std::int64_t{64} << 20) << c.file;
    EXPECT_EQ(Shown(*button), before) << c.file;
    ASSERT_EQ(ui.backend.messageBoxes.size(), 1u) << c.file;
    const std::string& text = ui.backend.messageBoxes[0].Text;
    EXPECT_NE(text.find(c.file), std::string::npos) << text;
    EXPECT_NE(text.find("30000 x 30000 pixels is more than the viewer opens"), std::string::npos)
        << text;
  }

  // At construction the button starts empty, and the window still opens.
  ui.backend.messageBoxes.clear();
  TOrganicShapeButton built(ui.form);
  EXPECT_EQ(Shown(built), clNone);
  ASSERT_EQ(ui.backend.messageBoxes.size(), 1u);
  EXPECT_NE(ui.backend.messageBoxes[0].Text.find(kNormalStatePicture), std::string::npos);
}

// --- a long run of pointer events over changing state files ----------------------------------

enum class FileState { Valid, Damaged, Missing };

// Ways a state file can exist and still not be a readable bitmap.
void WriteDamagedKind(const std::string& name, int kind) {
  switch (kind) {
    case 0:
      WriteDamaged(name);  // a header cut short
      break;
    case 1: {
      auto bytes = BmpBytes(6, 6, kNormal);
      bytes.resize(bytes.size() / 2);  // pixels cut short
      WriteFile(name, bytes);
      break;
    }
    case 2:
      WriteFile(name, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 0});
      break;
    case 3:
      WriteFile(name, {});  // empty
      break;
    case 4:
      WriteSparseBmp(name, 30000, 30000);  // valid, but too large to open
      break;
    default:
      ::mkfifo(name.c_str(), 0600);  // a FIFO, which is never opened
      break;
  }
}

// The state files as the test changes them, and what the button should do with each load.
struct StateFiles {
  struct File {
    const char* name;
    FileState state = FileState::Missing;
    TColor color = clNone;
  };
  File files[3] = {{kNormalStatePicture}, {kOverStatePicture}, {kDownStatePicture}};

  void Change(std::minstd_rand& random, int& colorCounter) {
    for (File& f : files) {
      if (random() % 3 != 0) continue;
      std::filesystem::remove_all(f.name);
      switch (random() % 3) {
        case 0: {
          f.state = FileState::Valid;
          ++colorCounter;
          f.color = RGB(colorCounter % 250, colorCounter / 250 % 250, 77);
          const int bits = random() % 2 ? 24 : 8;
          WriteBmp(f.name, 1 + random() % 8, 1 + random() % 8, f.color, bits);
          break;
        }
        case 1:
          f.state = FileState::Damaged;
          WriteDamagedKind(f.name, static_cast<int>(random() % 6));
          break;
        default:
          f.state = FileState::Missing;
          // Missing outright, a link to nothing, which the existence check follows, or a
          // folder of that name, which is no file.
          switch (random() % 3) {
            case 0:
              std::filesystem::create_symlink("nowhere.bmp", f.name);
              break;
            case 1:
              std::filesystem::create_directory(f.name);
              break;
            default:
              break;
          }
          break;
      }
    }
  }
  File& Named(const char* name) {
    for (File& f : files)
      if (f.name == name) return f;
    throw std::logic_error("no such state file");
  }
};

TEST(PointerStress, TenThousandEventsOverChangingStateFiles) {
  TempCurrentDir cwd;
  ShownForm ui;
  auto* button = new TOrganicShapeButton(ui.form);
  button->SetParent(ui.form);
  button->SetBounds(20, 30, 50, 40);
  StateFiles state;
  std::minstd_rand random(8);
  int colorCounter = 0;

  // The button's rules, as a model: which state file each gesture loads, in order.
  bool inside = false;   // the pointer is over the button, which is the hovered control
  bool pressed = false;  // the left button is held after a press on the button
  TColor expected = clNone;
  std::int64_t heapAfterWarmUp = 0, residentAfterWarmUp = 0;
  int damagedLoads = 0;
  constexpr int kEvents = 10000, kWarmUp = 1000;
  for (int event = 0; event < kEvents; ++event) {
    if (event == kWarmUp) heapAfterWarmUp = HeapInUse(), residentAfterWarmUp = ResidentBytes();
    state.Change(random, colorCounter);
    std::vector<const char*> loads;
    const int x_in = 20 + static_cast<int>(random() % 50),
              y_in = 30 + static_cast<int>(random() % 40);
    switch (random() % 4) {
      case 0:  // a move over the button
        ui.window->MouseMove(x_in, y_in);
        loads.push_back(kOverStatePicture);
        inside = true;
        break;
      case 1:  // a move off it: a leave, unless the button holds the capture
        ui.window->MouseMove(200, 150);
        if (pressed)
          loads.push_back(kOverStatePicture);
        else if (inside)
          loads.push_back(kNormalStatePicture);
        if (!pressed) inside = false;
        break;
      case 2:  // a press on the button, or the release of the held one where the pointer is
        if (!pressed) {
          ui.window->MouseDown(x_in, y_in);
          loads.push_back(kDownStatePicture);
          pressed = inside = true;
        } else {
          const bool over = random() % 2;
          ui.window->MouseUp(over ? x_in : 200, over ? y_in : 150);
          loads.push_back(kNormalStatePicture);
          pressed = false;
          // Released elsewhere, the pointer leaves the button too; but an error from the release
          // ends its handling before that, and the leave comes with the next move instead.
          if (!over && state.Named(kNormalStatePicture).state != FileState::Damaged) {
            loads.push_back(kNormalStatePicture);
            inside = false;
          }
        }
        break;
      default:  // a move while nothing changes hands
        ui.window->MouseMove(pressed || inside ? x_in : 250, pressed || inside ? y_in : 180);
        if (pressed || inside) loads.push_back(kOverStatePicture);
        break;
    }
    ui.backend.Pump();  // what the event posted (palette queries) is handled, as the loop would
    std::vector<const char*> damaged;
    for (const char* name : loads) {
      const StateFiles::File& f = state.Named(name);
      if (f.state == FileState::Valid) expected = f.color;
      if (f.state == FileState::Damaged) damaged.push_back(name);
    }
    damagedLoads += static_cast<int>(damaged.size());
    ASSERT_EQ(ui.backend.messageBoxes.size(), damaged.size()) << "event " << event;
    for (std::size_t i = 0; i < damaged.size(); ++i)
      ASSERT_NE(ui.backend.messageBoxes[i].Text.find(damaged[i]), std::string::npos)
          << "event " << event << ": " << ui.backend.messageBoxes[i].Text;
    ASSERT_EQ(Shown(*button), expected) << "event " << event;
    // What the recording backend keeps of each event is the test's, not the program's.
    ui.backend.messageBoxes.clear();
    ui.window->invalidated.clear();
  }
  EXPECT_GT(damagedLoads, kEvents / 10);
  // Generous bounds (a steady run grows the heap by a few kilobytes at most), which a leak of a
  // few dozen bytes per event would still pass neither of. AddressSanitizer holds freed memory
  // back on purpose, so there its leak checker does this job instead.
  if (!kSanitizedHeap) {
    EXPECT_LT(HeapInUse() - heapAfterWarmUp, std::int64_t{256} << 10);
    EXPECT_LT(ResidentBytes() - residentAfterWarmUp, std::int64_t{16} << 20);
  }
}

}  // namespace
