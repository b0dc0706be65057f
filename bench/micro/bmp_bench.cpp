// Loading the window's 8-bit bitmaps from a file, and drawing them stretched, on the paths a
// picture control takes: TPicture::LoadFromFile and TCanvas::StretchDraw onto an image surface.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/core/graphics/bitmap.h"
#include "platform/core/graphics/canvas.h"
#include "platform/core/graphics/picture.h"

namespace {

// The skin's close glyph (18 x 20) and left banner (490 x 36), both 8-bit with 256 colours.
std::string AssetPath(int which) {
  const auto assets = std::filesystem::path(__FILE__).parent_path() / "../../assets";
  return (assets / (which == 0 ? "close_glyph.bmp" : "banner_left.bmp")).lexically_normal();
}

void SetLabel(benchmark::State& state, const TPicture& picture) {
  state.SetLabel(std::to_string(picture.Width()) + "x" + std::to_string(picture.Height()));
}

void BM_LoadBmpFile(benchmark::State& state) {
  const std::string path = AssetPath(static_cast<int>(state.range(0)));
  TPicture picture;
  for (auto _ : state) {
    picture.LoadFromFile(path);
    benchmark::DoNotOptimize(picture.Graphic());
  }
  SetLabel(state, picture);
}
BENCHMARK(BM_LoadBmpFile)->Arg(0)->Arg(1);

// Twice the picture's size in both directions, as a stretched image control would draw it.
void BM_StretchDraw(benchmark::State& state) {
  TPicture picture;
  picture.LoadFromFile(AssetPath(static_cast<int>(state.range(0))));
  TBitmap target(2 * picture.Width(), 2 * picture.Height());
  TCanvas& canvas = target.Canvas();
  const TRect dest{0, 0, target.Width(), target.Height()};
  for (auto _ : state) {
    canvas.StretchDraw(dest, *picture.Graphic());
    cairo_surface_flush(target.Surface());
  }
  SetLabel(state, picture);
}
BENCHMARK(BM_StretchDraw)->Arg(0)->Arg(1);

void BM_LoadAndStretchDraw(benchmark::State& state) {
  const std::string path = AssetPath(static_cast<int>(state.range(0)));
  TPicture picture;
  picture.LoadFromFile(path);
  TBitmap target(2 * picture.Width(), 2 * picture.Height());
  const TRect dest{0, 0, target.Width(), target.Height()};
  for (auto _ : state) {
    picture.LoadFromFile(path);
    target.Canvas().StretchDraw(dest, *picture.Graphic());
    cairo_surface_flush(target.Surface());
  }
  SetLabel(state, picture);
}
BENCHMARK(BM_LoadAndStretchDraw)->Arg(0)->Arg(1);

}  // namespace
