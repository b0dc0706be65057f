#include "controls/organicShapeButton.h"

#include <sys/stat.h>

#include "platform/core/exceptions.h"
#include "platform/core/form.h"

TOrganicShapeButton::TOrganicShapeButton(TComponent* owner)
    : TPictureControl(owner),
      mask_(std::make_unique<TBitmap>()),
      pressed_bmp_(std::make_unique<TBitmap>()) {
  try {
    LoadStatePicture(kNormalStatePicture);
  } catch (...) {
    // A damaged state file must not keep the window from opening: it is reported once, through
    // the error handling of the form the button is made for, and the button goes on with the
    // picture its description gives it. Without a form that reports errors, the caller hears
    // of it.
    auto* form = dynamic_cast<TCustomForm*>(Owner());
    if (form == nullptr || !form->ReportCurrentError(this)) throw;
  }
}

std::span<const TPaletteEntry> TOrganicShapeButton::GetPalette() const {
  if (const TGraphic* graphic = Picture().Graphic()) return graphic->Palette();
  return {};
}

void TOrganicShapeButton::LoadStatePicture(const char* name) {
  // A state file exists when its name leads, through symbolic links, to anything but a
  // directory. The type comes from stat, without opening: a FIFO, a device or a socket of that
  // name exists but is not a bitmap, and the reader refuses it without opening or reading it.
  struct stat st {};
  if (::stat(name, &st) != 0 || S_ISDIR(st.st_mode)) return;
  Picture().LoadFromFile(name);
}

// Each handler first raises the base's event; a handler may free the button, which then must
// not be touched again.
void TOrganicShapeButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  auto alive = AliveToken();
  TPictureControl::MouseDown(button, shift, x, y);
  if (!alive.expired()) LoadStatePicture(kDownStatePicture);
}

void TOrganicShapeButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  auto alive = AliveToken();
  TPictureControl::MouseUp(button, shift, x, y);
  if (!alive.expired()) LoadStatePicture(kNormalStatePicture);
}

void TOrganicShapeButton::MouseMove(TShiftState shift, int x, int y) {
  auto alive = AliveToken();
  TPictureControl::MouseMove(shift, x, y);
  if (!alive.expired()) LoadStatePicture(kOverStatePicture);
}

void TOrganicShapeButton::MouseLeave() {
  auto alive = AliveToken();
  TPictureControl::MouseLeave();
  if (!alive.expired()) LoadStatePicture(kNormalStatePicture);
}
