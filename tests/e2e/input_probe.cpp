// A window on the real backend with one windowless control that prints every mouse event it
// raises, a line each, so a test can drive it with real clicks and read what the control saw.
// It runs until its window is closed or it is signalled.
#include <gtk/gtk.h>

#include <cstdio>
#include <string>

#include "platform/core/application.h"
#include "platform/core/control.h"
#include "platform/core/form.h"
#include "platform/gtk/gtk_backend.h"

namespace {

void Print(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

std::string Press(const char* what, TMouseButton button, TShiftState shift) {
  std::string s = what;
  if (button == TMouseButton::mbRight) s += " right";
  if (shift & ssDouble) s += " double";
  return s;
}

class PrintingControl : public TGraphicControl {
 public:
  explicit PrintingControl(TComponent* owner) : TGraphicControl(owner) {
    OnMouseDown = [](TObject*, TMouseButton button, TShiftState shift, int, int) {
      Print(Press("down", button, shift));
    };
    OnMouseUp = [](TObject*, TMouseButton button, TShiftState shift, int, int) {
      Print(Press("up", button, shift));
    };
    OnClick = [](TObject*) { Print("click"); };
    OnDblClick = [](TObject*) { Print("dblclick"); };
  }
};

}  // namespace

int main(int argc, char** argv) {
  auto backend = MakeGtkBackend(
      &argc, &argv, {.programName = "manual-viewer", .applicationId = {}, .browserShell = nullptr});
  // A long double-click time, so a busy machine that delays the clicks cannot split the pair.
  g_object_set(gtk_settings_get_default(), "gtk-double-click-time", 5000, nullptr);
  TApplication app(*backend, {argv[0]});
  TForm* form = nullptr;
  app.CreateForm(form);
  form->SetCaption("mv-input-probe");
  form->SetBounds(0, 0, 200, 150);
  auto* control = new PrintingControl(form);
  control->SetParent(form);
  control->SetBounds(0, 0, 200, 150);
  app.Run();
  return 0;
}
