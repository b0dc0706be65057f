// The skin's close button as the pointer passes: entering it swaps in the "over" state picture,
// leaving it brings the normal one back, each read from its file in the current directory.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "controls/organicShapeButton.h"
#include "platform/core/application.h"
#include "platform/core/form.h"
#include "platform/testing/test_backend.h"

namespace {

namespace fs = std::filesystem;

// A current directory holding the three state pictures, made from the skin's own close glyphs so
// the files are the size the program meets.
class StatePictureDir {
 public:
  StatePictureDir() : previous_(fs::current_path()) {
    dir_ = fs::temp_directory_path() / ("button-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    const fs::path assets = MV_ASSETS_DIR;
    fs::copy_file(assets / "close_glyph.bmp", dir_ / kNormalStatePicture,
                  fs::copy_options::overwrite_existing);
    fs::copy_file(assets / "close_pressed.bmp", dir_ / kOverStatePicture,
                  fs::copy_options::overwrite_existing);
    fs::copy_file(assets / "close_pressed.bmp", dir_ / kDownStatePicture,
                  fs::copy_options::overwrite_existing);
    fs::current_path(dir_);
  }
  ~StatePictureDir() {
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }
  StatePictureDir(const StatePictureDir&) = delete;
  StatePictureDir& operator=(const StatePictureDir&) = delete;

 private:
  fs::path previous_;
  fs::path dir_;
};

// One pass of the pointer: into the button, then out onto the form beside it. The two moves go
// through the window's input path, so hit testing and the enter and leave tracking are included.
void BM_CloseButtonPointerPass(benchmark::State& state) {
  StatePictureDir cwd;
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

  window.MouseMove(108, 60);
  if (window.invalidated.empty()) state.SkipWithError("the button did not swap its picture");
  window.MouseMove(20, 20);

  for (auto _ : state) {
    window.MouseMove(108, 60);
    window.MouseMove(20, 20);
    window.invalidated.clear();  // the recording only grows; it is no part of the swap
  }
  state.SetItemsProcessed(2 * state.iterations());  // picture swaps
}
BENCHMARK(BM_CloseButtonPointerPass)->Unit(benchmark::kMicrosecond);

}  // namespace
