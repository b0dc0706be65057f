#include "app/viewer.h"

#include "platform/core/application.h"
#include "window/Unit1.h"
#include "window/startup.h"

int RunViewer(Backend& backend, std::vector<std::string> args, const Launch& launch,
              const Manual& manual, std::string_view caption) {
  int exit_code = 0;
  {
    // The classes the window description names, made by name as it is read.
    const TClassRegistry classes = WindowClasses();
    TApplication app(backend, std::move(args), &classes);
    app.Initialize();
    app.SetTitle(caption.empty() ? "User's Manual" : std::string(caption));
    try {
      app.CreateForm(Form1, TForm1Start{launch, &manual});
      // A vendor's caption replaces the description's before the window is shown.
      if (Form1 && !caption.empty()) Form1->SetCaption(std::string(caption));
    } catch (...) {
      // An error while the window is built leaves nothing to show; report it and end.
      Form1 = nullptr;
      app.HandleCurrentException(nullptr);
      exit_code = 1;
    }
    if (Form1) app.Run();
    Form1 = nullptr;
  }
  AppFolder.clear();
  AppFolder.shrink_to_fit();
  return exit_code;
}
