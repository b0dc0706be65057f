// One pointer move over the skin's picture button with "res.close.over.bmp" present: the button
// looks the file up, reads and decodes it again and repaints, at every move. Beside it, the floor
// of that work: opening and reading the same file and nothing else.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>

#include "controls/organicShapeButton.h"
#include "platform/core/application.h"
#include "platform/core/form.h"
#include "platform/testing/test_backend.h"

namespace {

namespace fs = std::filesystem;

// A current directory with the over picture, the skin's 18 x 20 8-bit close glyph, as the
// program meets it.
class OverPictureDir {
 public:
  OverPictureDir() : previous_(fs::current_path()) {
    dir_ = fs::temp_directory_path() / ("button-move-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    fs::copy_file(fs::path(MV_ASSETS_DIR) / "close_glyph.bmp", dir_ / kOverStatePicture,
                  fs::copy_options::overwrite_existing);
    fs::current_path(dir_);
  }
  ~OverPictureDir() {
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }
  OverPictureDir(const OverPictureDir&) = delete;
  OverPictureDir& operator=(const OverPictureDir&) = delete;

 private:
  fs::path previous_;
  fs::path dir_;
};

// Each move goes through the window's input path: hit testing, the button's handler, the file
// lookup and read, the picture change and the invalidation.
void BM_ButtonPointerMove(benchmark::State& state) {
  OverPictureDir cwd;
  TestBackend backend;
  TApplication app(backend, {"manual-viewer"});
  TForm* form = nullptr;
  app.CreateForm(form);
  form->SetBounds(0, 0, 300, 200);
  form->Show();
  auto* button = new TOrganicShapeButton(form);
  button->SetParent(form);
  button->SetBounds(100, 50, 18, 20);
  TestWindow& window = *backend.LastWindow();

  window.MouseMove(105, 60);
  if (button->Picture().Width() != 18) state.SkipWithError("the over picture was not loaded");
  int x = 0;
  for (auto _ : state) {
    window.MouseMove(105 + (x ^= 1), 60);
    window.invalidated.clear();  // the recording only grows; it is no part of the move
  }
}
BENCHMARK(BM_ButtonPointerMove)->Unit(benchmark::kMicrosecond);

void BM_BareOpenAndRead(benchmark::State& state) {
  OverPictureDir cwd;
  std::array<char, 4096> buffer;
  for (auto _ : state) {
    const int fd = ::open(kOverStatePicture, O_RDONLY);
    if (fd < 0) {
      state.SkipWithError("cannot open the over picture");
      break;
    }
    while (::read(fd, buffer.data(), buffer.size()) > 0) {
    }
    ::close(fd);
    benchmark::DoNotOptimize(buffer);
  }
}
BENCHMARK(BM_BareOpenAndRead)->Unit(benchmark::kMicrosecond);

}  // namespace
