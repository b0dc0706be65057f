// The image control behind the caption bar's picture pieces: an image control with five settings
// of its own that it only stores, and rendering operations that do nothing. Its picture changes
// are not followed up: size, opacity and repaint catch up only when a placement setting changes,
// the bounds are set or the control is painted for another reason.
#pragma once

#include <cstdint>

#include "platform/core/image.h"

enum TAutoRender : std::uint8_t {
  arNone,
  arColor,
  arTopLeft,
  arTopRight,
  arBottomLeft,
  arBottomRight,
  arCenter
};

class TVornImageForm : public TImage {
 public:
  explicit TVornImageForm(TComponent* owner);

  // Stored for the description; none of them changes what the control shows or does.
  TColor TransparentColor() const { return transparent_color_; }
  void SetTransparentColor(TColor color) { transparent_color_ = color; }
  int Tolerance() const { return tolerance_; }
  void SetTolerance(int value) { tolerance_ = value; }
  // The window does not follow the pointer, whatever this says.
  bool MoveForm() const { return move_form_; }
  void SetMoveForm(bool value) { move_form_ = value; }
  bool SolidControls() const { return solid_controls_; }
  void SetSolidControls(bool value) { solid_controls_ = value; }
  TAutoRender AutoRender() const { return auto_render_; }
  void SetAutoRender(TAutoRender value) { auto_render_ = value; }

  // The window's region and shape stay as they are: rendering does nothing.
  void Render() {}
  // Takes the colour as the transparent colour, then renders (nothing).
  void Render(TColor color);
  void Render(int /*x*/, int /*y*/) {}

 private:
  TColor transparent_color_ = clBlack;
  int tolerance_ = 0;
  bool move_form_ = false;
  bool solid_controls_ = false;
  TAutoRender auto_render_ = arNone;
};
