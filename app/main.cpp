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
  // Who the program is to the desktop, as the bundle was configured: its command's name and the
  // application id its desktop entry and windows carry; and the reader's behaviour in the manual
  // pane (platform/gtk/reader/) as the browsers' shell. Its window and manual pane are
  // window/Unit1.*.
  auto backend = MakeGtkBackend(&argc, &argv,
                                {.programName = MV_PACKAGE_NAME,
                                 .applicationId = MV_APP_ID,
                                 .browserShell = MakeReaderShell()});
  std::vector<std::string> args(argv, argv + argc);
  return RunViewer(*backend, std::move(args), MV_CAPTION);
}
