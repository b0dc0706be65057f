// The program entry: everything the viewer does happens inside its window's handlers.
#include <string>
#include <vector>

#include "app/viewer.h"
#include "platform/gtk/gtk_backend.h"

int main(int argc, char** argv) {
  auto backend = MakeGtkBackend(&argc, &argv);
  std::vector<std::string> args(argv, argv + argc);
  return RunViewer(*backend, std::move(args));
}
