// The program entry: everything the viewer does happens inside its window's handlers.
#include <string>
#include <vector>

#include "app/viewer.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/message_language.h"
#include "platform/gtk/reader/reader_shell.h"

int main(int argc, char** argv) {
  // The viewer's own texts in the reader's language, from the first one on (the command line's).
  SetUpMessageLanguage(MV_TEXT_DOMAIN, MV_LOCALE_FROM_BUNDLE);
  // The program's name to the desktop, and the reader's behaviour in the manual pane
  // (platform/gtk/reader/) as the browsers' shell; the window and its pane are window/Unit1.*.
  auto backend = MakeGtkBackend(
      &argc, &argv, {.programName = "manual-viewer", .browserShell = MakeReaderShell()});
  std::vector<std::string> args(argv, argv + argc);
  return RunViewer(*backend, std::move(args));
}
