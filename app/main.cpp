// The program entry: everything the viewer does happens inside its window's handlers.
#include <string>
#include <vector>

#include "app/viewer.h"
#include "platform/gtk/gtk_backend.h"

int main(int argc, char** argv) {
  // The program's name to the desktop; its window and manual pane are window/Unit1.*, the
  // reader's behaviour in the pane platform/gtk/reader/.
  auto backend = MakeGtkBackend(
      &argc, &argv,
      {.programName = "manual-viewer",
       .pageNetwork = MV_WEB_RESOURCES ? PageNetwork::kSecureAndLoopback : PageNetwork::kNone});
  std::vector<std::string> args(argv, argv + argc);
  return RunViewer(*backend, std::move(args));
}
