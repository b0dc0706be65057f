// Renders the main window as its description builds it, without a display, to a PNG: a way to look
// at the skin, which the program itself keeps hidden. The browser's area shows as a plain
// placeholder.
//
//   render-window OUT.png [--show NAME]... [--size WIDTHxHEIGHT]
#include <cairo.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/application.h"
#include "platform/testing/test_backend.h"
#include "window/Unit1.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: render-window OUT.png [--show NAME]... [--size WIDTHxHEIGHT]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string out = argv[1];
  std::vector<std::string> show;
  int width = 0, height = 0;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--show") == 0 && i + 1 < argc) {
      show.push_back(argv[++i]);
    } else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc &&
               std::sscanf(argv[++i], "%dx%d", &width, &height) == 2 && width > 0 && height > 0) {
    } else {
      return Usage();
    }
  }
  try {
    TestBackend backend;
    const TClassRegistry classes = WindowClasses();
    TApplication app(backend, {"render-window"}, &classes);
    app.SetTitle("User's Manual");
    TForm1* form = nullptr;
    app.CreateForm(form);
    for (const auto& name : show) {
      auto* control = dynamic_cast<TControl*>(form->FindComponent(name));
      if (!control) {
        std::fprintf(stderr, "render-window: no control named %s\n", name.c_str());
        return 1;
      }
      control->SetVisible(true);
    }
    form->Show();
    TestWindow& window = *backend.LastWindow();
    if (width > 0) window.Resize(width, height);
    cairo_surface_t* picture = window.Paint();
    if (cairo_surface_write_to_png(picture, out.c_str()) != CAIRO_STATUS_SUCCESS) {
      std::fprintf(stderr, "render-window: cannot write %s\n", out.c_str());
      return 1;
    }
    for (const auto& box : backend.messageBoxes)
      std::fprintf(stderr, "render-window: the window reported: %s\n", box.Text.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "render-window: %s\n", e.what());
    return 1;
  }
  return 0;
}
