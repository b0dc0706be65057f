/*
 * Turns a graphic's modified flag into at most one palette request per change: the flag is cleared
 * once the form was asked, and stays set while no active form with a window is found.
 */
#include "platform/core/palette_check.h"

#include "platform/core/form.h"
#include "platform/core/graphics/graphic.h"

bool QueryPictureControlPalette(TControl& control, TGraphic* graphic, bool synchronous) {
  if (!control.Visible() || control.IsLoading() || !graphic || !graphic->PaletteModified())
    return false;
  if (!graphic->HasPalette()) {
    graphic->SetPaletteModified(false);
    return false;
  }
  TControl* top = control.IsDesigning() ? GetParentForm(control) : control.OutermostParent();
  auto* form = dynamic_cast<TCustomForm*>(top);
  if (!form || !form->Active() || !form->Native()) return false;
  form->QueryNewPalette(synchronous);
  graphic->SetPaletteModified(false);
  return true;
}
