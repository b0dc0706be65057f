// The program's own start-up work on the recording backend, where no display or browser adds its
// cost: building the main window from its description, and the whole start of the viewer up to
// the first message its loop handles.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "app/viewer.h"
#include "platform/core/application.h"
#include "platform/testing/test_backend.h"
#include "window/Unit1.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// Reading the description, creating every control, decoding every picture it embeds and laying
// the tree out. Only the construction is timed; tearing the window down is not start-up work.
void BM_BuildMainWindow(benchmark::State& state) {
  const TClassRegistry classes = WindowClasses();
  for (auto _ : state) {
    TestBackend backend;
    TApplication app(backend, {"manual-viewer"}, &classes);
    const auto start = Clock::now();
    auto* form = new TForm1(&app, app.FormEnvironment());  // owned by the application from here on
    const auto built = Clock::now();
    benchmark::DoNotOptimize(form);
    state.SetIterationTime(Seconds(start, built));
  }
}
BENCHMARK(BM_BuildMainWindow)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Everything the viewer does before its loop handles the first message: the application object,
// the window with its creation handler, the application folder, showing the window and sending the
// browser to the manual page. The posted quit then ends the run, which is not timed.
void BM_StartUpToFirstMessage(benchmark::State& state) {
  for (auto _ : state) {
    TestBackend backend;
    Clock::time_point first_message;
    backend.Post([&first_message, &backend] {
      first_message = Clock::now();
      backend.PostQuit();
    });
    const Manual manual = Manual::BesideExecutable(backend.executablePath, {});
    const auto start = Clock::now();
    const int code = RunViewer(backend, {"manual-viewer"}, Launch{}, manual);
    if (code != 0) state.SkipWithError("the viewer ended with an error");
    state.SetIterationTime(Seconds(start, first_message));
  }
}
BENCHMARK(BM_StartUpToFirstMessage)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
