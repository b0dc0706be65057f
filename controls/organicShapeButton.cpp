#include "controls/organicShapeButton.h"

#include <filesystem>
#include <system_error>

#include "platform/core/application.h"
#include "platform/core/exceptions.h"
#include "platform/core/graphics/canvas.h"
#include "platform/core/image.h"
#include "platform/core/placement.h"

TOrganicShapeButton::TOrganicShapeButton(TComponent* owner)
    : TGraphicControl(owner),
      mask_(std::make_unique<TBitmap>()),
      pressed_bmp_(std::make_unique<TBitmap>()),
      picture_(std::make_unique<TPicture>()) {
  IncludeStyle(csReplicatable | csPannable);
  picture_->OnChange = [this](TObject*) { PictureChanged(); };
  picture_->OnProgress = [this](TObject* sender, TProgressStage stage, int percent, bool redraw,
                                const TRect& rect, const std::string& message) {
    PictureProgress(sender, stage, percent, redraw, rect, message);
  };
  SetHeight(105);
  SetWidth(105);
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

TOrganicShapeButton::~TOrganicShapeButton() {
  // Nothing the picture does while it goes may reach a half-destroyed button.
  picture_->OnChange = nullptr;
  picture_->OnProgress = nullptr;
}

void TOrganicShapeButton::SetFlag(bool& flag, bool value) {
  if (value == flag) return;
  flag = value;
  PictureChanged();
}

void TOrganicShapeButton::SetCenter(bool value) { SetFlag(center_, value); }
void TOrganicShapeButton::SetStretch(bool value) { SetFlag(stretch_, value); }
void TOrganicShapeButton::SetTransparent(bool value) { SetFlag(transparent_, value); }
void TOrganicShapeButton::SetProportional(bool value) { SetFlag(proportional_, value); }

TRect TOrganicShapeButton::DestRect() const {
  return PictureControlDestRect(*this, *picture_, {stretch_, proportional_, center_, transparent_});
}

void TOrganicShapeButton::PictureChanged() {
  FollowPictureChange(*this, *picture_, {stretch_, proportional_, center_, transparent_}, drawing_);
}

void TOrganicShapeButton::PictureProgress(TObject* sender, TProgressStage stage, int percentDone,
                                          bool redrawNow, const TRect& rect,
                                          const std::string& message) {
  if (incremental_display_ && redrawNow) RedrawWhileLoading(*this, *picture_, drawing_);
  if (OnProgress) OnProgress(sender, stage, percentDone, redrawNow, rect, message);
}

bool TOrganicShapeButton::CanAutoSize(int& newWidth, int& newHeight) {
  return ProposePictureSize(IsDesigning(), picture_->Width(), picture_->Height(), Align(), newWidth,
                            newHeight);
}

std::span<const TPaletteEntry> TOrganicShapeButton::GetPalette() const {
  if (const TGraphic* graphic = picture_->Graphic()) return graphic->Palette();
  return {};
}

TCanvas& TOrganicShapeButton::Canvas() { return PictureControlCanvas(*this, *picture_); }

void TOrganicShapeButton::Paint(TCanvas& canvas) {
  PaintPictureControl(*this, canvas, *picture_, DestRect(), drawing_);
}

void TOrganicShapeButton::LoadStatePicture(const char* name) {
  // exists() follows symbolic links; a directory that cannot be searched counts as no file.
  std::error_code error;
  if (std::filesystem::exists(name, error)) picture_->LoadFromFile(name);
}

// Each handler first raises the base's event; a handler may free the button, which then must
// not be touched again.
void TOrganicShapeButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  auto alive = AliveToken();
  TGraphicControl::MouseDown(button, shift, x, y);
  if (!alive.expired()) LoadStatePicture(kDownStatePicture);
}

void TOrganicShapeButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  auto alive = AliveToken();
  TGraphicControl::MouseUp(button, shift, x, y);
  if (!alive.expired()) LoadStatePicture(kNormalStatePicture);
}

void TOrganicShapeButton::MouseMove(TShiftState shift, int x, int y) {
  auto alive = AliveToken();
  TGraphicControl::MouseMove(shift, x, y);
  if (!alive.expired()) LoadStatePicture(kOverStatePicture);
}

void TOrganicShapeButton::MouseLeave() {
  auto alive = AliveToken();
  TGraphicControl::MouseLeave();
  if (!alive.expired()) LoadStatePicture(kNormalStatePicture);
}
