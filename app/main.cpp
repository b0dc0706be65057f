// The program entry: everything the viewer does happens inside its window's handlers.
#include <string>
#include <vector>

#include "app/viewer.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/message_language.h"

int main(int argc, char** argv) {
  // The viewer's own texts in the reader's language, from the first one on (the command line's).
  SetUpMessageLanguage(MV_TEXT_DOMAIN, MV_LOCALE_FROM_BUNDLE);
  // The program's name to the desktop; its window and manual pane are window/Unit1.*, the
  // reader's behaviour in the pane platform/gtk/reader/.
  auto backend = MakeGtkBackend(&argc, &argv, {.programName = "manual-viewer"});
  std::vector<std::string> args(argv, argv + argc);
  return RunViewer(*backend, std::move(args));
}
