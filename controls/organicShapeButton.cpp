#include "controls/organicShapeButton.h"

#include <filesystem>
#include <system_error>

#include "platform/core/application.h"
#include "platform/core/exceptions.h"

TOrganicShapeButton::TOrganicShapeButton(TComponent* owner)
    : TPictureControl(owner),
      mask_(std::make_unique<TBitmap>()),
      pressed_bmp_(std::make_unique<TBitmap>()) {
  try {
    LoadStatePicture(kNormalStatePicture);
  } catch (...) {
    // A damaged state file must not keep the window from opening: it is reported once and the
    // button goes on with the picture its description gives it. Without an application there is
    // no box to report in, so the caller hears of it.
    if (!Application) throw;
    Application->HandleCurrentException(this);
  }
}

std::span<const TPaletteEntry> TOrganicShapeButton::GetPalette() const {
  if (const TGraphic* graphic = Picture().Graphic()) return graphic->Palette();
  return {};
}

void TOrganicShapeButton::LoadStatePicture(const char* name) {
  // exists() follows symbolic links; a directory that cannot be searched counts as no file.
  std::error_code error;
  if (std::filesystem::exists(name, error)) Picture().LoadFromFile(name);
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
