#include "controls/VornImageForm.h"

TVornImageForm::TVornImageForm(TComponent* owner) : TImage(owner) {
  // A changed picture is left as it is until something else makes the control follow up; the
  // progress notification stays the image control's.
  Picture().OnChange = [](TObject*) {};
}

void TVornImageForm::Render(TColor color) {
  SetTransparentColor(color);
  Render();
}
