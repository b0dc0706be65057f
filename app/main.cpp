// The program entry: everything the viewer does happens inside its window's handlers.
#include <string>
#include <vector>

#include "app/viewer.h"
#include "platform/gtk/gtk_backend.h"

int main(int argc, char** argv) {
  // Who the program is to the desktop, as the bundle was configured: its command's name and the
  // application id its desktop entry and windows carry. Its window and manual pane are
  // window/Unit1.*, the reader's behaviour in the pane platform/gtk/reader/.
  auto backend =
      MakeGtkBackend(&argc, &argv, {.programName = MV_PACKAGE_NAME, .applicationId = MV_APP_ID});
  std::vector<std::string> args(argv, argv + argc);
  return RunViewer(*backend, std::move(args), MV_CAPTION);
}
