// The skin's picture button: a picture control that raises the usual click and mouse events and
// swaps its picture for the state picture files of the current directory as the pointer moves over
// it, presses, releases and leaves.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "platform/core/graphics/bitmap.h"
#include "platform/core/picture_control.h"

// The state pictures, looked up by bare name, so in the process's current directory.
inline constexpr const char* kNormalStatePicture = "res.close.bmp";
inline constexpr const char* kOverStatePicture = "res.close.over.bmp";
inline constexpr const char* kDownStatePicture = "res.close.down.bmp";

class TOrganicShapeButton : public TPictureControl {
 public:
  // Starts 105 x 105 with the normal state picture when the current directory has one; a file
  // that is there but cannot be read is reported in the error box and the button starts empty.
  explicit TOrganicShapeButton(TComponent* owner);

  // Kept for the description; neither is used in drawing or input handling.
  TBitmap& Mask() { return *mask_; }
  const TBitmap& Mask() const { return *mask_; }
  void SetMask(const TBitmap& bitmap) { mask_->Assign(bitmap); }
  TBitmap& PressedBmp() { return *pressed_bmp_; }
  const TBitmap& PressedBmp() const { return *pressed_bmp_; }
  void SetPressedBmp(const TBitmap& bitmap) { pressed_bmp_->Assign(bitmap); }

  // Settings the button stores for its description and otherwise leaves alone. Color is the
  // button's own value, apart from the colour every control has.
  TColor Color() const { return color_; }
  void SetColor(TColor color) override { color_ = color; }
  TColor InvisibleColor() const { return invisible_color_; }
  void SetInvisibleColor(TColor color) { invisible_color_ = color; }
  bool WordWrap() const { return word_wrap_; }
  void SetWordWrap(bool value) { word_wrap_ = value; }
  int Margin() const { return margin_; }
  void SetMargin(int value) { margin_ = value; }
  int TabOrder() const { return tab_order_; }
  void SetTabOrder(int value) { tab_order_ = value; }

  // The palette the button shows with: its graphic's, empty while the picture is.
  std::span<const TPaletteEntry> GetPalette() const;

  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  // The base raises OnMouseLeave first, then the normal state picture comes back.
  void MouseLeave() override;

 private:
  // Loads a state picture when the file exists (a directory of that name is no file); a read error
  // leaves the picture as it was and goes on to the caller.
  void LoadStatePicture(const char* name);

  std::unique_ptr<TBitmap> mask_;
  std::unique_ptr<TBitmap> pressed_bmp_;
  TColor color_ = clBlack;
  TColor invisible_color_ = clBlack;
  bool word_wrap_ = false;
  int margin_ = 0;
  int tab_order_ = 0;
};
